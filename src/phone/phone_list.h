// The phone list: the "Dial Phone Number Select Name Menu" that pages through the people of
// PHONE.KDB sixteen at a time, and the chosen person's card on the "Dial Phone Number" screen,
// from which the dialer calls the number. The list is read-only here.
#pragma once

#include <cstdint>
#include <string>

// The name list. A choice leaves the entry's index (0..15, letter 'a' + index) in
// customer_slot, its key in bytes 74..104 of that customer_names entry, and program_code 2;
// ESC, a missing phone list or a database error leaves action_code 99.
void RunPhoneList();

// The number of people in PHONE.KDB; 0 when it cannot be opened or locked.
std::int32_t CountPhones();

// The "Dial Phone Number" screen of the chosen person, then the dialer. A card that cannot be
// read is reported through the database error window and the screen ends.
void ShowPhoneCard();

// The card's five labels and boxes with the shown name at (x, y), and the other four fields
// of phone_record from `first_field` on, each cut to at most 270 pixels.
void DrawPhoneCard(int x, int y);
void DrawPhoneCardFields(int first_field, int x, int y);

// A key as the list and the card show it: its first word moved to the end ("Smith John" is
// shown "John Smith"), as long as the key and at most 30 characters.
std::string ShownPhoneName(const char* key);
