// Message and prompt windows (being built; these bodies only keep callers linking).
#include "ui/windows.h"

void RingBells() {}
void DrawWindowFrame(int x, int y, int w, int h, int fill) {}
void DrawWindowTitle(const char* title, int x, int y) {}
int ShowMessage(int code) { return 0; }
int AskAnswer(int kind, int height) { return 2; }
void DrawAnswerButtons(int code, int x, int y) {}
void DrawAnswerHint(int kind, int y) {}
void ShowBusyMessage(int kind) {}
void ShowPleaseWait(int y) {}
void ShowHourglass(int kind) {}
void ShowSelectionPrompt(int kind, int x, int y) {}
void AskEditExisting(int item_kind) {}
void ShowStartNotice(int code) {}
