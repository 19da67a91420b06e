// The keycon bar: layouts, labels, the three looks of bar keycons and small keys, and the
// press feedback.
#include "ui/keycon_bar.h"

void DrawKeyconBar(int) {}
void DrawBarKeycons(int, int) {}
void PressKeycon() {}
void DrawBarKeyCap(int, int, int) {}
void DrawSmallKeyCap(int, int, int) {}
