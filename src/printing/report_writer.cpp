// The print and export file writer: DOS text, as the run-time's text mode wrote it, with every
// write checked up to the close.
#include "printing/report_writer.h"

#include <cstdio>

#include "frame/shared_state.h"
#include "platform/dos.h"
#include "ui/windows.h"

namespace {

// The file being written, for deleting it when it could not be written whole.
std::string report_file;

}  // namespace

bool OpenReport(const char* file_name) {
  report_file = file_name;
  shared_state.print_stream = platform::open_file(file_name, "w");
  if (shared_state.print_stream != nullptr) return true;
  ShowMessage(407);
  return false;
}

void WriteReport(const std::string& text) {
  std::FILE* stream = shared_state.print_stream;
  if (stream == nullptr) return;
  for (char c : text) {
    if (c == '\n') std::fputc('\r', stream);
    std::fputc(c, stream);
  }
}

void WriteReportLineFeeds(int count) { WriteReport(std::string(count, '\n')); }

bool CloseReport() {
  std::FILE* stream = shared_state.print_stream;
  if (stream == nullptr) return false;
  shared_state.print_stream = nullptr;
  const bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
  if (std::fclose(stream) == 0 && written) return true;
  platform::delete_file(report_file);
  ShowMessage(407);
  return false;
}
