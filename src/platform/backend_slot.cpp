// The slot of the backend, apart from the backends themselves: the clock reads it, and a
// program that starts no graphics links the clock without any backend.
#include "platform/backend.h"

namespace platform {

std::unique_ptr<Backend>& backend_slot() {
  static std::unique_ptr<Backend> slot;
  return slot;
}

Backend* current_backend() { return backend_slot().get(); }

}  // namespace platform
