// The keycon pictures: the small clickable key buttons of the pop-up programs, the mouse-help
// and keycon-display switches, the help and printer keycons, and the key cap drawn inside many
// of them. States: 5 normal, 10 highlighted, and 3 (dim, no printer) for the printer.
#pragma once

inline constexpr int kKeyconNormal = 5;
inline constexpr int kKeyconHighlighted = 10;
inline constexpr int kKeyconDim = 3;

void DrawTicklerKeycon(int state, int x, int y);
void DrawCalendarKeycon(int state, int x, int y);
void DrawPhoneKeycon(int state, int x, int y);
void DrawMouseHelpKeycon(int state, int x, int y);
void DrawPrinterKeycon(int state, int x, int y);
// The printer keycon's look for printer_state: dim only while reports go to a text file (0);
// a ready printer (1) and one not tested yet (2) show it normal.
int PrinterKeyconState();
void DrawHelpKeycon(int state, int x, int y);

// A key seen from above, 26 x 19 pixels over x - 4 .. x + 21, y .. y + 18, labelled by code:
// 0 "OFF", 9 "ON", 15/17 "F5", 20/22 "F11", 25/27 "F12", 30/32/100/102 "F6", 40/42 "F9",
// 1/8 "?". Codes 2..9, 17, 22, 27, 32, 42 and 102 are the dark caps.
void DrawKeyCap(int code, int x, int y);
// The same key without a label, dark (colour 5) or light (15); the help screens label it.
void DrawKeyCapFace(bool dark, int x, int y);

// A keycon box holding one key cap: 40 pixels wide for codes below 30, 80 for 30..99, 90 for
// 100 and up. Codes 10, 17, 22, 27, 32, 42 and 102 are highlighted; codes below 10 show "OFF",
// code 10 the dark "ON" (the keycon-display switch is code 5 or 10).
void DrawKeyKeycon(int code, int x, int y);

// The pop-up program keycons: 0 tickler, 1 calendar, 2 phone. Each is drawn as the key that
// starts its program (F12, F11, F5) while its keycon_shows_key flag is set, else as its
// picture; at y 305 (x 158, 300, 442) when the keycon display is off (keycon_display 9),
// otherwise at y 45 (x 25, 75, 125; on the Calendar's and the Tickler's day screens the other
// two programs' keycons at x 100 and 148). State 10 (program active) highlights either form, the
// key as F12, F11, F5 dark caps.
void DrawPopupKeycon(int which, int state = kKeyconNormal);
void DrawPopupKeycons();  // all three in the normal state

// Whether pop-up keycon `which` is on the screen: the Calendar's and the Tickler's screens show
// only the other programs' keycons. DrawPopupKeycons draws the shown ones.
bool PopupKeyconShown(int which);

// The left edge of pop-up keycon `which` and the top of their band, in the place above that
// the keycon display gives them.
int PopupKeyconX(int which);
int PopupKeyconY();
