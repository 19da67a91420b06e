// Stand-ins for the event-transfer window until the day screens are built: the window is not
// drawn and an occupied slot is replaced without asking. This file goes when the day screens
// arrive.
#include "calendar/transfer_window.h"

void OpenTransferWindow() {}

void CloseTransferWindow() {}

void AskReplaceEvent(int) {}
