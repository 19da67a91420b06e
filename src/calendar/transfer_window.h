// The event-transfer window of the Calendar and Activity Tickler day screens: it asks the user
// to choose the events to move ("Select Events" / "to Transfer") and then the places for them
// on the target day, and the question before an occupied slot is replaced.
#pragma once

// Opens the window in its selecting state (transfer_state 7777 Calendar, 6666 Tickler).
void OpenTransferWindow();

// Closes the window and gives back the screen under it.
void CloseTransferWindow();

// Asks whether the event already in row (1-based slot or line) of the target day is to be
// replaced; a refusal leaves screen_result 93.
void AskReplaceEvent(int row);
