// The codes that `last_key` holds for the keys the screens act on: characters as themselves,
// function and cursor keys as their extended scan codes.
#pragma once

#include "platform/input.h"

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;

inline constexpr int kF1 = 59;
inline constexpr int kF2 = 60;
inline constexpr int kF3 = 61;
inline constexpr int kF4 = 62;
inline constexpr int kF5 = 63;
inline constexpr int kF6 = 64;
inline constexpr int kF7 = 65;
inline constexpr int kF8 = 66;
inline constexpr int kF9 = 67;
inline constexpr int kF10 = 68;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;

// The desktop closed the window: the field editor ends its field with this key (the text kept,
// as for a function key), and every screen leaves as with Esc, those with changes not saved
// after asking whether to save them.
inline constexpr int kWindowClose = platform::kScanWindowClose;
