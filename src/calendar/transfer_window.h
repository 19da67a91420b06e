// The event-transfer windows of the Calendar and Activity Tickler day screens: the request to
// choose the events to move ("Select Events" / "to Transfer"), the notices that nothing was
// chosen or that the chosen rows are empty, and the question before an occupied row of the
// target day is replaced.
#pragma once

// The selecting state has begun (transfer_state 7777 Calendar, 6666 Tickler): asks the user
// to choose the events, and waits for a key.
void OpenTransferWindow();

// The selection ended with no event chosen: "No Events" / "Selected", and waits for a key.
void CloseTransferWindow();

// The chosen rows hold no text: "Selected Events" / "Contain No Information".
void ShowEmptyTransferNotice();

// Asks whether the event already in row (1-based slot or line) of the target day is to be
// replaced ("9:00 AM Event Entry ?" on the Calendar, "Event 3 Entry ?" on the Tickler); a
// refusal leaves screen_result 93, a yes 97.
void AskReplaceEvent(int row);

// The hour of Calendar slot 0 ... 15 as the screens name it: "5:00 AM" ... "12:00 PM" ...
// "8:00 PM".
const char* SlotHourText(int slot);
