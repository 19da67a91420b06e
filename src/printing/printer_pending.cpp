// Stand-in for the printer test until printer output is built: the right click on the printer
// keycon does nothing. This file goes when printer output arrives.
#include "printing/printer.h"

void toggle_printer() {}
