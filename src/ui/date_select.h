// The Select Date Menu: a year from the year boxes (twenty pages of five years), a month from
// twelve boxes, then a day on the month grid with the stored days marked, by letters, digits
// or clicks.
#pragma once

// Runs the menu for the program in use (program_code 7 Calendar, 8 Activity Tickler). A
// chosen day becomes the working date (date_year_index, date_month, date_day,
// date_day_of_year, day_serial). Esc leaves with last_key 27, action_code and
// saved_action_code 99, transfer_count and transfer_state 0 and screen_result 11111.
// screen_code and program_code are kept.
void SelectDate();
