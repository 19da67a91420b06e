// The phone list ("Dial Phone Number Select Name Menu"): one page of sixteen people of
// PHONE.KDB at a time, in key order, with its scroll bars, picked by letter or click; and the
// chosen person's card on the "Dial Phone Number" screen, over which the dialer opens.
#include "phone/phone_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/record_file.h"
#include "engine/schemas/database_windows.h"
#include "engine/schemas/databases.h"
#include "frame/shared_state.h"
#include "phone/dialer.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"
#include "ui/key_pages.h"
#include "ui/screen_input.h"
#include "ui/scroll_list.h"
#include "ui/selection_list.h"
#include "ui/windows.h"

namespace {

// The list keeps an entry's key in the last 31 bytes of its customer_names slot, so that the
// planner's keys in bytes 0..73 stay as they are.
constexpr int kPhoneKeyAt = 74;
constexpr int kPhoneKeyLength = 25;

char* EntryKey(int entry) { return shared_state.customer_names[entry] + kPhoneKeyAt; }

Database* OpenPhones() {
  return Database::open("PHONE.KDB", "r", phone_field_count, phone_fields);
}

// ---------------------------------------------------------------------------------------------
// The list.

void DrawListedPhone(int entry) {
  const int x = ListEntryTextX(entry);
  const int y = ListEntryTextY(entry);
  platform::set_fill_mask(nullptr);
  FilledBox(15, x, y - 1, x + 206, y + 12);
  const char* key = EntryKey(entry);
  if (key[0] == '\0') return;
  SetBodyStyle(5, 2);
  platform::set_text_clip(x, y, x + 206, y + 16);
  platform::draw_text(x, y, ShownPhoneName(key).c_str());
  platform::clear_text_clip();
}

// Where the list's last page began: the next page is read from there.
KeyPageMark phone_page_mark;

// False once a page of the list could not be read; the list then has nothing to choose.
bool pages_readable = true;

// Reads the page of the list's position into the entries and draws them. A position past the
// last person shows the last page. A list that cannot be read is reported (message 399 for a
// missing one, the database error window otherwise) and leaves action_code 99.
void FillPhonePage(std::int32_t count) {
  for (int entry = 0; entry < 16; ++entry) std::memset(EntryKey(entry), 0, 105 - kPhoneKeyAt);
  pages_readable = false;
  Database* phones = OpenPhones();
  if (phones == nullptr) {
    ShowMessage(399);
    shared_state.action_code = kActionLeave;
    return;
  }
  if (lock_with_retry(phones, 3) != 0) {
    show_database_error(12);
    Database::close(phones);
    shared_state.action_code = kActionLeave;
    return;
  }
  const std::int32_t last_page = std::max<std::int32_t>(0, (count - 1) / 16);
  const std::int32_t page = std::clamp<std::int32_t>(ListPage() - 1, 0, last_page);
  char keys[16][105];
  const bool read = ReadListPage(phones, page, keys, &phone_page_mark) >= 0;
  if (read) {
    for (int entry = 0; entry < 16; ++entry) {
      std::memcpy(EntryKey(entry), keys[entry], kPhoneKeyLength);
    }
  }
  for (int entry = 0; entry < 16; ++entry) DrawListedPhone(entry);
  const bool closed = Database::close(phones) == 0;
  if (!read || !closed) {
    show_database_error(read ? 32 : 100);
    shared_state.action_code = kActionLeave;
    return;
  }
  pages_readable = true;
  platform::pause_ticks(4);
  ShowSelectionPrompt(1, 100, 255);
}

bool PhoneEntryEmpty(int entry) {
  return !platform::cp437_printable(static_cast<std::uint8_t>(EntryKey(entry)[0]));
}

// ---------------------------------------------------------------------------------------------
// The card.

// Reads the card of the chosen entry into phone_record. False, after the database error
// window, when it cannot be read.
bool ReadChosenCard() {
  char key[26] = {};
  std::memcpy(key, EntryKey(shared_state.customer_slot), kPhoneKeyLength);
  Database* phones = OpenPhones();
  if (phones == nullptr) {
    show_database_error(2);
    return false;
  }
  bool read = false;
  if (lock_with_retry(phones, 3) != 0) {
    show_database_error(12);
  } else if (Database::key_search(phones, 0, key) != 1) {
    show_database_error(100);
  } else {
    // The record goes through a buffer of the file's record size: a longer stored record
    // never runs past phone_record.
    std::vector<char> stored(RecordFile::record_size(phones->records), '\0');
    read = Database::get_record(phones, stored.data()) == 0;
    if (read) {
      std::memset(shared_state.phone_record, 0, sizeof shared_state.phone_record);
      std::memcpy(shared_state.phone_record, stored.data(),
                  std::min(stored.size(), sizeof shared_state.phone_record));
    } else {
      show_database_error(100);
    }
  }
  if (Database::close(phones) != 0 && read) {
    show_database_error(32);
    read = false;
  }
  return read;
}

// The text of a field of phone_record, cut so that it is at most `width` pixels wide in the
// current font.
std::string CutToWidth(const char* text, std::size_t length, int width) {
  std::string cut(text, strnlen(text, length));
  while (!cut.empty() && platform::text_width(cut.c_str()) > width) cut.pop_back();
  return cut;
}

}  // namespace

std::string ShownPhoneName(const char* key) {
  const std::string stored(key, strnlen(key, kPhoneKeyLength));
  const std::size_t space = stored.find(' ');
  std::string shown = stored;
  if (space != std::string::npos) {
    shown = stored.substr(space + 1) + " " + stored.substr(0, space);
    shown.resize(stored.size());
  }
  if (shown.size() > 30) shown.resize(30);
  return shown;
}

std::int32_t CountPhones() {
  std::int32_t count = 0;
  if (Database* phones = OpenPhones(); phones != nullptr) {
    if (lock_with_retry(phones, 3) == 0) {
      count = static_cast<std::int32_t>(RecordFile::record_count(phones->records));
    }
    Database::close(phones);
  }
  ShowFoundCount(count, 320, 80);
  return count;
}

void RunPhoneList() {
  SetUpPointingHand(620, 300);
  DrawListScreen(" Dial Phone Number Select Name Menu ", 320);
  const std::int32_t count = CountPhones();
  DrawScrollBars(count);
  phone_page_mark = {};
  FillPhonePage(count);
  if (!pages_readable) return;

  // The name list's hover texts ("... to Select Name 'a'"), as on the plan list.
  const SelectionList list = {count, FillPhonePage, PhoneEntryEmpty, 309, "074", 301,
                              {400, 401, 402}, {20, 36, 32, 33}};
  const int entry = RunSelectionList(list);
  if (entry < 0 || !pages_readable) {
    shared_state.action_code = kActionLeave;
    return;
  }
  shared_state.customer_slot = static_cast<std::int8_t>(entry);
  if (KeyconDisplayOn()) PressKeycon();
  ShowSelectionPrompt(200, 100, 255);
  shared_state.program_code = kProgramPhoneList;
  MarkEntry('a' + entry);
  platform::pause_ticks(12);
}

void DrawPhoneCard(int x, int y) {
  static const char* const kLabels[5] = {"Name:", "Title:", "Company:", "Phone Number:",
                                         "FAX Number:"};
  SolidDrawing();
  SetBodyStyle(5);
  for (int k = 0; k < 5; ++k) {
    EngravedText(x + 34, y + 35 * k, kLabels[k]);
    FilledBox(15, x + 145, y + 35 * k, x + 500, y + 35 * k + 14);
    OutlineBox(5, x + 145, y + 35 * k, x + 500, y + 35 * k + 14);
  }
  SetBodyStyle(5);
  platform::draw_text(x + 147, y, ShownPhoneName(shared_state.phone_record).c_str());
  DrawPhoneCardFields(1, x + 147, y);
}

void DrawPhoneCardFields(int first_field, int x, int y) {
  SetBodyStyle(5);
  for (int field = std::max(first_field, 1); field < phone_field_count; ++field) {
    const FieldDef& def = phone_fields[field];
    const std::string text = CutToWidth(shared_state.phone_record + def.offset, def.length, 270);
    platform::draw_text(x, y + 35 * field, text.c_str());
  }
}

void ShowPhoneCard() {
  SetUpPointingHand(620, 300);
  ClearWorkArea(7);
  DrawScreenTitle(" Dial Phone Number ", 320, 50);
  shared_state.screen_code = kScreenDialer;
  if (!ReadChosenCard()) return;
  DrawPhoneCard(53, 90);
  platform::pause_ticks(4);
  RunDialer();
}
