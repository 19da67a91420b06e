// The stored-date list of the Calendar and the Activity Tickler ("Select Date Menu" of the
// Edit and Print actions): sixteen stored days a page in key order, paged to the last one,
// picked by letter or click.
#pragma once

// Program 0 the Calendar, 1 the Activity Tickler. On return customer_slot holds the letter
// ("a" ... "p") of the chosen entry of the list table, whose date text lies at byte 74; or
// action_code is 99 when the user left with Esc (or nothing is stored).
void choose_stored_date(int program);
