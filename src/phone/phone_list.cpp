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
#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "help/help_screens.h"
#include "help/hover_help.h"
#include "menus/main_menu.h"
#include "phone/dialer.h"
#include "planner/plan_records.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/scroll_list.h"
#include "ui/windows.h"

namespace {

// The list keeps an entry's key in the last 31 bytes of its customer_names slot, so that the
// planner's keys in bytes 0..73 stay as they are.
constexpr int kPhoneKeyAt = 74;
constexpr int kPhoneKeyLength = 25;

char* EntryKey(int entry) { return shared_state.customer_names[entry] + kPhoneKeyAt; }

void SetHelpTopic(const char* topic) { std::memcpy(shared_state.help_topic, topic, 4); }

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

// Reads the page of the list's position into the entries and draws them. A position past the
// last person shows the last page. False (action_code 99) when the list cannot be read.
bool FillPhonePage(std::int32_t count) {
  Database* phones = OpenPhones();
  if (phones == nullptr) {
    ShowMessage(399);
    shared_state.action_code = 99;
    return false;
  }
  if (lock_with_retry(phones, 3) != 0) {
    show_database_error(12);
    Database::close(phones);
    shared_state.action_code = 99;
    return false;
  }
  const std::int32_t last_page = std::max<std::int32_t>(0, (count - 1) / 16);
  const std::int32_t page = std::clamp<std::int32_t>(ListPage() - 1, 0, last_page);
  char keys[16][105];
  const bool read = ReadPlanPage(phones, page, keys) >= 0;
  for (int entry = 0; entry < 16; ++entry) {
    std::memset(EntryKey(entry), 0, 105 - kPhoneKeyAt);
    if (read) std::memcpy(EntryKey(entry), keys[entry], kPhoneKeyLength);
  }
  if (!read) {
    show_database_error(100);
    Database::close(phones);
    shared_state.action_code = 99;
    return false;
  }
  for (int entry = 0; entry < 16; ++entry) DrawListedPhone(entry);
  if (Database::close(phones) != 0) {
    show_database_error(32);
    shared_state.action_code = 99;
    return false;
  }
  platform::pause_ticks(4);
  ShowSelectionPrompt(1, 100, 255);
  return true;
}

void DrawPhoneListScreen() {
  ClearWorkArea(15);
  DrawScreenTitle(" Dial Phone Number Select Name Menu ", 320, 50);
  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 575,
                      45);
  shared_state.screen_code = 99;
  DrawKeyconBar(5);
  if (KeyconDisplayOn()) {
    DrawKeyKeycon(5, 525, 45);
  } else {
    FilledBox(15, 11, 290, 629, 339);
    DrawHelpKeycon(kKeyconNormal, 525, 45);
    DrawKeyKeycon(10, 575, 305);
  }
  ResetListPosition();
}

// One page up or down with the right bar's arrows; the wrap into the next turn of 111 pages
// is taken here on lists too short for the left bar, so every person can be reached.
bool TurnPhonePage(bool down, std::int32_t count) {
  const int t = shared_state.list_scrollbar_y;
  const int page = ListPage();
  if (!down && page <= 1) return true;
  if (down && static_cast<long>(page) * 16 >= count) return true;
  const int end = down ? t + 111 : t + 1;
  if (shared_state.page_thumb != end || (count > 2000 && shared_state.coarse_page > 0)) {
    if (down) {
      ScrollPageDown(kRightScrollBarX + 1, t, kRightScrollBarX, kLeftScrollBarX, count);
    } else {
      ScrollPageUp(kRightScrollBarX + 1, t, kRightScrollBarX, kLeftScrollBarX, count);
    }
  } else {
    platform::mouse_hide();
    if (shared_state.last_key == (down ? kF6 : kF4) && KeyconDisplayOn()) PressKeycon();
    shared_state.page_thumb_old = shared_state.page_thumb;
    shared_state.page_thumb = static_cast<std::int16_t>(down ? t + 1 : t + 111);
    shared_state.coarse_page =
        static_cast<std::int16_t>(shared_state.coarse_page + (down ? 1 : -1));
    shared_state.page_moved = 1;
    shared_state.page_redraw = 1;
    RedrawListArea(kRightScrollBarX, kLeftScrollBarX);
  }
  return FillPhonePage(count);
}

// A click on a scroll bar. Taken is set when the click was on a bar; the result is false when
// the list could not be read again.
bool TakeScrollBarClick(int px, int py, std::int32_t count, bool& taken) {
  const int t = shared_state.list_scrollbar_y;
  const bool right = count > 16 && px >= kRightScrollBarX + 1 && px <= kRightScrollBarX + 20;
  const bool left = count > 2000 && px >= kLeftScrollBarX + 1 && px <= kLeftScrollBarX + 20;
  taken = (right || left) && py >= t - 15 && py <= t + 141;
  if (!taken) return true;
  const int thumb = right ? shared_state.page_thumb : shared_state.coarse_thumb;
  shared_state.last_key = 0;
  if (py >= thumb && py <= thumb + 14) {
    DragScrollThumb(px, py, kRightScrollBarX, kLeftScrollBarX);
    return FillPhonePage(count);
  }
  if (right) return TurnPhonePage(py > thumb + 14, count);
  const int page = ListPage();
  if (py < thumb && page > 1) {
    ScrollPageUp(px, py, kRightScrollBarX, kLeftScrollBarX, count);
    return FillPhonePage(count);
  }
  if (py > thumb + 14 && static_cast<long>(page) * 16 < count) {
    ScrollPageDown(px, py, kRightScrollBarX, kLeftScrollBarX, count);
    return FillPhonePage(count);
  }
  return true;
}

int PhoneEntryAt(int px, int py) {
  for (int row = 0; row < 8; ++row) {
    if (Inside(px, py, 62, 110 + 17 * row, 290, 123 + 17 * row)) return 2 * row;
    if (Inside(px, py, 326, 110 + 17 * row, 554, 123 + 17 * row)) return 2 * row + 1;
  }
  return -1;
}

// The hover box open on the list: 46..49 the top icons, 400..402 the right bar, 8020..8023
// the bottom keycons, 321..338 an entry.
struct ListHover {
  int state = 0;
  int entry = -1;
};

void UpdatePhoneListHover(int px, int py, ListHover& hover, std::int32_t count) {
  if (hover.state == 0 || (hover.state >= 46 && hover.state <= 49)) {
    hover.state = update_top_icon_hover(px, py, hover.state);
    if (hover.state != 0) return;
  }
  if (count > 16 && (hover.state == 0 || (hover.state >= 400 && hover.state <= 402))) {
    hover.state = UpdateScrollBarHover(px, py, hover.state, 400, 401, 402);
    if (hover.state != 0) return;
  }
  if (hover.state == 0 || (hover.state >= 8020 && hover.state <= 8023)) {
    hover.state = UpdateBarHover4(px, py, hover.state, 20, 36, 32, 33);
    if (hover.state != 0) return;
  }
  const int entry = PhoneEntryAt(px, py);
  if (hover.state == 0) {
    if (entry < 0) return;
    const int code = (entry % 2 == 0 ? 321 : 331) + entry / 2;
    ShowEntryHoverBox(code, 245, 145);
    hover = {code, entry};
    return;
  }
  if (entry != hover.entry && !platform::key_waiting()) {
    show_hover_help(kHoverClose, shared_state.help_box_x, shared_state.help_box_y);
    hover = {};
  }
}

void ClosePhoneListHover(ListHover& hover) {
  if (hover.state == 0) return;
  show_hover_help(kHoverClose, shared_state.help_box_x, shared_state.help_box_y);
  hover = {};
}

void ShowPhoneListHelp(bool from_help_keycon) {
  shared_state.last_key = kF10;
  if (KeyconDisplayOn() && !from_help_keycon) {
    PressKeycon();
  } else if (!KeyconDisplayOn()) {
    DrawHelpKeycon(kKeyconHighlighted, 525, 45);
  }
  SetHelpTopic("074");
  show_help();
  platform::mouse_set_range(10, 40, 630, 340);
  shared_state.last_key = 0;
  if (!KeyconDisplayOn()) DrawHelpKeycon(kKeyconNormal, 525, 45);
}

bool TakeTopSwitchClick(int px, int py, int& pause) {
  if (Inside(px, py, 575, 45, 625, 73)) {
    shared_state.hover_help_on = shared_state.hover_help_on == 1 ? 0 : 1;
    DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal,
                        575, 45);
    pause = 9;
    return true;
  }
  if (!KeyconDisplayOn() && Inside(px, py, 575, 305, 615, 333)) {
    DrawKeyKeycon(5, 525, 45);
    FilledBox(15, 11, 290, 629, 339);
    shared_state.keycon_display = 0;
    shared_state.skip_letter_keys = 20;
    DrawKeyconBar(5);
    shared_state.skip_letter_keys = 0;
    save_parameters(0, 0, 0, 0);
    pause = 9;
    return true;
  }
  if (Inside(px, py, 525, 45, 565, 73)) {
    if (KeyconDisplayOn()) {
      SwitchKeyconDisplayOff(290);
      pause = 9;
    } else {
      ShowPhoneListHelp(true);
    }
    return true;
  }
  return false;
}

unsigned char PhoneListBarKeyAt(int px, int py) {
  if (!KeyconDisplayOn() || py < 300 || py > 331) return 0;
  if (px > 100 && px < 146) return kEsc;
  if (px > 232 && px < 278) return kF4;
  if (px > 364 && px < 410) return kF6;
  if (px > 496 && px < 542) return kF10;
  return 0;
}

// What the list does with a key (F-keys as 0x100 | scan code). True when the list ends.
bool TakePhoneListKey(int key, std::int32_t count) {
  if (key >= 'A' && key <= 'P') key = key - 'A' + 'a';
  if (key >= 'a' && key <= 'p') {
    const int entry = key - 'a';
    const unsigned char first = static_cast<unsigned char>(EntryKey(entry)[0]);
    if (first < ' ' || first >= 127) {
      ShowMessage(309);
      return false;
    }
    shared_state.customer_slot = static_cast<std::int8_t>(entry);
    shared_state.last_key = static_cast<unsigned char>(key);
    if (KeyconDisplayOn()) PressKeycon();
    ShowSelectionPrompt(200, 100, 255);
    shared_state.program_code = 2;
    MarkEntry(key);
    platform::pause_ticks(12);
    return true;
  }
  switch (key) {
    case kEsc:
      shared_state.last_key = kEsc;
      if (KeyconDisplayOn()) PressKeycon();
      shared_state.action_code = 99;
      return true;
    case 0x100 | kF4:
    case 0x100 | kF6:
      shared_state.last_key = static_cast<unsigned char>(key & 0xFF);
      return !TurnPhonePage((key & 0xFF) == kF6, count);
    case 0x100 | kF10:
      ShowPhoneListHelp(false);
      return false;
    default:
      if ((key & 0x100) == 0) ShowMessage(1);
      return false;
  }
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
  SetUpScreenPointer(620, 300);
  DrawPhoneListScreen();
  const std::int32_t count = CountPhones();
  DrawScrollBars(count);
  if (!FillPhonePage(count)) return;

  ListHover hover;
  int pause = 4;
  while (true) {
    platform::pause_ticks(pause);
    pause = 6;
    platform::mouse_show();
    bool have_key = false;
    bool right_button = false;
    platform::ButtonEvents click{};
    while (true) {
      if (platform::key_waiting()) {
        have_key = true;
        break;
      }
      click = platform::mouse_presses(0);
      if (click.count > 0) break;
      click = platform::mouse_presses(1);
      if (click.count > 0) {
        right_button = true;
        break;
      }
      const platform::MouseState mouse = platform::mouse_state();
      if (shared_state.hover_help_on == 1) UpdatePhoneListHover(mouse.x, mouse.y, hover, count);
    }
    platform::mouse_hide();

    if (have_key) {
      const int first = platform::read_key();
      const int key = first == 0 ? 0x100 | platform::read_key() : first;
      if (hover.state != 0) {
        ClosePhoneListHover(hover);
        platform::mouse_set_position(620, 300);
      }
      if (TakePhoneListKey(key, count)) return;
      continue;
    }

    ClosePhoneListHover(hover);
    const int entry = PhoneEntryAt(click.x, click.y);
    if (right_button) {
      if (entry >= 0 && TakePhoneListKey('a' + entry, count)) return;
      continue;
    }
    if (TakeTopSwitchClick(click.x, click.y, pause)) continue;
    bool on_bar = false;
    if (!TakeScrollBarClick(click.x, click.y, count, on_bar)) return;
    if (on_bar) continue;
    if (const unsigned char bar_key = PhoneListBarKeyAt(click.x, click.y); bar_key != 0) {
      if (TakePhoneListKey(bar_key == kEsc ? kEsc : 0x100 | bar_key, count)) return;
      continue;
    }
    if (entry >= 0 && TakePhoneListKey('a' + entry, count)) return;
  }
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
  SetUpScreenPointer(620, 300);
  ClearWorkArea(7);
  DrawScreenTitle(" Dial Phone Number ", 320, 50);
  shared_state.screen_code = 221;
  if (!ReadChosenCard()) return;
  DrawPhoneCard(53, 90);
  platform::pause_ticks(4);
  RunDialer();
}
