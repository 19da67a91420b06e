// The field entry editor: the module's single input loop. It edits one line of text in
// shared_state.edit_buffer and, while it waits, turns clicks on keycons into their keys,
// starts the pop-up programs, shows the help screens and the hover help, switches the mouse
// help and the keycon display, and reports clicks on the fields of the current form.
#pragma once

// Edits edit_buffer with the text's top left at (x, y); the visible field ends at the pixel
// limit r and the field ends by itself at n characters. How it ended is left in last_key,
// field_exit, field_nav, field_back, clicked_field and field_x. With action_code 5 the text
// already in the buffer is edited, otherwise the buffer starts empty; with field_nav 4 the
// character in last_key is typed first; field_exit 8 keeps the mouse pointer where it is.
void EditField(int n, int x, int y, int r);

// The rule of every item loop over EditField: an item the user leaves by any way but Esc
// (Enter, Tab, the arrows, a click into another box, a command key or keycon) keeps what its
// field now holds, and a field the user emptied stays empty. Call it after EditField; true
// when edit_buffer is to be stored into the item, in the screen's own form of the text.
bool FieldEditKept();

// Forgets the field that last filled up and ended by itself, for a caller that took a click of
// its own after it: the next Enter or Tab is then the user's own, not that field's confirmation.
void ForgetFilledField();
