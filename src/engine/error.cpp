// The engine's error number and the words that describe its codes.
#include "engine/error.h"

#include <cstring>

// Holds the engine's process-wide error number and turns a code into an English phrase. The number
// is a plain global, one value for all threads rather than one per thread as errno is, so a later
// operation can overwrite it. The lookup works only from its argument and does not read or change
// the global, so a saved code can be described at any time.
int engine_error = 0;

const char* engine_error_text(int code) {
  switch (code) {
    case 0: return "success";
    case -1: return "all block-file slots are in use";
    case -2: return "block file not open for the access asked";
    case -5: return "range reaches past the block or header";
    case -6: return "block past the end of the file, no header, corrupt free list or short read";
    case -7: return "header or block too small for a free list";
    case -8: return "internal inconsistency or short write";
    case -21: return "all record-file slots are in use";
    case -22: return "record file left in the middle of an update";
    case -23: return "record file not open for the access asked";
    case -25: return "record file not locked as the operation needs";
    case -26: return "no current record";
    case -27: return "range reaches past the record";
    case -29: return "record file internal error or damaged record chain";
    case -41: return "all index slots are in use";
    case -42: return "index left in the middle of an update";
    case -43: return "index not open for the access asked";
    case -45: return "index not locked as the operation needs";
    case -46: return "no current key, key not found or empty index";
    case -47: return "key already in the index";
    case -48: return "file too short for an index header";
    case -49: return "index internal inconsistency or damaged tree";
    case -61: return "all database slots are in use";
    case -62: return "database damaged: update flag set or index out of step";
    case -63: return "database not open for the access asked";
    case -64: return "database not locked as the operation needs";
    case -65: return "no current record";
    case -66: return "field is not a key field";
    case -67: return "value of a unique key field already in use";
    case -68: return "replace refused: a key field differs from the current record's";
    case -69: return "index key size does not match its field";
    // Codes without a phrase leave the switch for the sign test below: -3 ends as "unknown engine
    // error", while 2 goes to strerror.
    default: break;
  }
  // Zero was answered above, so only system error numbers get here. Unlike the literals,
  // strerror's text may be overwritten by a later strerror call.
  if (code > 0) return std::strerror(code);
  return "unknown engine error";
}
