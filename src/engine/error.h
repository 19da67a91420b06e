// The record database engine's one program-wide error number. Every engine operation sets it:
// 0 after a success, the code of the first failure otherwise. Negative codes are the engine's
// own (-1..-8 block file, -21..-29 record file, -41..-49 index, -61..-69 database); positive
// codes are the system's error numbers (2 not found, 11 locked, 12 out of memory, 13 access
// denied, 17 exists, 22 invalid argument, 28 no space left ...).
#pragma once

extern int engine_error;

// A short English description of an engine error code, for tools and test messages.
const char* engine_error_text(int code);
