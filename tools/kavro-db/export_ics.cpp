// kavro-db export-ics: the Calendar's stored days as an iCalendar file (RFC 5545), each filled
// hour slot a one-hour event at floating local time, so that a desktop calendar shows it at
// the hour the user typed it under. Each event's UID is made from its day and hour: importing
// a later export again updates the events instead of adding them twice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "calendar/day_records.h"
#include "content_lines.h"
#include "tool.h"
#include "ui/dates.h"

namespace {

// Exports a Calendar database by reading all its day records into memory, building the whole
// iCalendar text from them and writing it in one go. Each record passes through AppendDay, which
// turns its filled slots into events and tells by its result whether the day was usable. The text
// is complete before the output is touched, so a database that is refused leaves an existing file
// as it was. Days left out do not stop the export but do change the exit status.
const char* const export_ics_help =
    "usage: kavro-db export-ics CALENDAR.KDB FILE.ics [--salvage]\n"
    "\n"
    "Writes every filled hour of the Calendar's stored days to FILE.ics (\"-\" for standard\n"
    "output) as an iCalendar event of one hour, at the local time of the hour (5:00 ... 20:00)\n"
    "without a time zone. Each event's UID is made from its date and hour, so importing the\n"
    "file again after a later export updates the events rather than doubling them. Texts are\n"
    "read in code page 437 and written in UTF-8. DTSTAMP is the time of the export (UTC), or the\n"
    "time of SOURCE_DATE_EPOCH when that is set. A day whose key names no date of 1994 ...\n"
    "2093 is left out with a warning, and the status is then 1. A damaged database is refused\n"
    "(kavro-db repair mends it); with --salvage the days that can still be read are written.\n";

// Slot 0 is 5:00 and slot 15 is 20:00, so the last event ends at 21:00 and no event runs past
// midnight.
constexpr int kSlots = 16;
constexpr int kSlotSize = 41;
constexpr int kFirstHour = 5;

// An empty SOURCE_DATE_EPOCH counts as unset. With a fixed value, two exports of the same records
// give the same bytes, since nothing else in the text depends on the clock.
std::string Stamp() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  }
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The stamp is 16 characters for a four-digit year, as 19970314T090000Z, plus the NUL.
  char text[20];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// "19970314T090000" for an hour of a day.
std::string LocalTime(const PlainDate& date, int hour) {
  char text[40];
  std::snprintf(text, sizeof text, "%s%02d%02dT%02d0000", YearText(date.year_index), date.month,
                date.day, hour);
  return text;
}

// The events of one stored day: how many, or -1 when its key names no day the Calendar holds.
int AppendDay(const std::string& record, const std::string& stamp, std::string& out) {
  PlainDate date;
  // The key is tested before anything is appended, so a day that is refused leaves no partial
  // event in the text.
  if (!DateOfSerial(SerialOfDayKey(record.data() + kDayKeyOffset), &date)) return -1;
  int events = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    const char* text = record.data() + kDayRowsOffset + kSlotSize * slot;
    // A slot's text is at most 40 bytes and may fill them without a NUL before the slot's last
    // byte; strnlen keeps the read inside the slot.
    const std::string summary(text, strnlen(text, kSlotSize - 1));
    if (summary.empty()) continue;
    // Slot 4 is hour 9, so on 14 March 1997 its event starts at 19970314T090000 and ends at
    // 19970314T100000.
    const int hour = kFirstHour + slot;
    const std::string start = LocalTime(date, hour);
    out += folded_line("BEGIN:VEVENT");
    // Built from day and hour alone, not from the text: an edited entry keeps its UID, while one
    // moved to another hour gets a new one.
    out += folded_line("UID:calendar-" + start + "@kavro11");
    out += folded_line("DTSTAMP:" + stamp);
    out += folded_line("DTSTART:" + start);
    out += folded_line("DTEND:" + LocalTime(date, hour + 1));
    // Escaped before folding, because the backslashes and the longer UTF-8 characters count
    // towards the line length.
    out += folded_line("SUMMARY:" + escaped_text(summary));
    out += folded_line("END:VEVENT");
    ++events;
  }
  return events;
}

}  // namespace

int run_export_ics(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("export-ics", argc, argv, {"--salvage"}, export_ics_help, arguments))
    return 1;
  if (arguments.help) return 0;
  if (arguments.words.size() != 2) {
    return fail("export-ics", "give CALENDAR.KDB and the .ics file (see --help)");
  }
  const std::string& path = arguments.words[0];
  const DatabaseSchema* schema = schema_of("export-ics", path);
  if (schema == nullptr) return 1;
  // schema_of accepts the module's other databases too, but the slot offsets used here fit the
  // Calendar's records alone.
  if (std::string(schema->data_file) != "CALENDAR.KDB") {
    return fail("export-ics", path + " is not the Calendar's database CALENDAR.KDB");
  }
  std::vector<std::string> records;
  bool complete = false;
  if (!read_for_listing("export-ics", path, *schema, arguments.salvage, records, complete))
    return 1;

  // Taken once, so all events of an export carry the same DTSTAMP.
  const std::string stamp = Stamp();
  std::string text = folded_line("BEGIN:VCALENDAR") + folded_line("VERSION:2.0") +
                     folded_line("PRODID:-//Kavro//Sales Cycle Planner Calendar//EN") +
                     folded_line("CALSCALE:GREGORIAN");
  std::size_t skipped = 0;
  std::size_t events = 0;
  std::size_t days = 0;  // the days of which an event is written
  for (const std::string& record : records) {
    const int written = AppendDay(record, stamp, text);
    // A result of 0 is a valid day without entries: it is neither counted nor warned about.
    if (written > 0) {
      events += static_cast<std::size_t>(written);
      ++days;
    }
    if (written < 0) {
      ++skipped;
      // Warnings go to the error stream, so they cannot mix with the calendar when that is written
      // to standard output.
      std::cerr << "kavro-db export-ics: warning: a day stored under the key \""
                << std::string(record.c_str(), strnlen(record.c_str(), 5))
                << "\" names no date of 1994 ... 2093 and is left out\n";
    }
  }
  text += folded_line("END:VCALENDAR");

  // The file is still written when days were left out or the read was incomplete; the status of 1
  // is what tells a script so.
  const int status = complete && skipped == 0 ? 0 : 1;
  const std::string& file = arguments.words[1];
  // No summary line is printed here, as it would become part of the calendar text.
  if (file == "-") {
    std::cout << text;
    return std::cout.flush() ? status : 1;
  }
  std::string problem;
  if (!write_file(file, text, problem)) return fail("export-ics", problem);
  std::cout << "exported " << counted(events, "event", "events") << " of "
            << counted(days, "day", "days") << " to " << file << "\n";
  return status;
}
