// The keycon bar: the strip of large key buttons along the bottom of most screens, their
// labels, the sixteen small letter keys of the list screens, and the press feedback that shows
// a chosen keycon pushed down for a moment.
#pragma once

// Whether the keycons are shown (keycon_display 9 hides them: the bar's boxes stay blank and
// the pop-up keycons move to the bottom of the screen).
bool KeyconDisplayOn();

// The names of the sales cycle's five phases, Prospect first: the labels of the plan screens'
// previous and next keycons, and the planner's phase table.
inline constexpr const char* kPhaseNames[5] = {"Prospect", "Qualify", "Verify", "Commit",
                                                "Closing"};

// Looks of DrawBarKeycons; each is also the picture's offset in pixels.
inline constexpr int kBarLookPressed = 0;
inline constexpr int kBarLookRaised = 3;
inline constexpr int kBarLookBlank = 5;

// Labels of the screen's bar (argument 5 list screens, 11 plan screens, 54 day screens,
// 40 a screen of another program under a pop-up), the bar's set-up in the shared variables,
// then a full draw in the raised look.
void DrawKeyconBar(int p);

// Draws the bar keycons and small keys of shared_state.keycon_bar_layout in look L: mode 1
// all of them (0 .. keycon_last, then 0 .. keycon_bar_param_c), mode 0 only the one whose key
// is shared_state.last_key.
void DrawBarKeycons(int mode, int look);

// The press feedback of the keycon chosen by shared_state.last_key: pressed, then raised.
void PressKeycon();

// A large key cap on its green base, state L + 5 (5 pressed); picture x - 7 .. x + 37,
// y .. y + 31.
void DrawBarKeyCap(int state, int x, int y);

// A small key cap on its base, state L + 5 (5 pressed); picture x - 3 .. x + 13, y .. y + 12.
void DrawSmallKeyCap(int state, int x, int y);

// The help of a screen with a keycon bar, asked for with F10, the bar's F10 keycon, or the help
// keycon at (525, 45) that stands in the display switch's place while the display is off: the
// F10 keycon's press feedback (display on) or the help keycon highlighted, the help screens of
// help_topic, then the pointer kept in the work area again.
void ShowScreenHelp(bool from_help_keycon);
