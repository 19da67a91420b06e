// kavro-db init DIR: a ready data directory with the files the suite's other programs would
// have made: the organizer parameters, the month table, an empty phone list, the help texts,
// the swap directory VIDEOBUF and the six fonts.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "engine/block_file.h"
#include "platform/dos.h"
#include "tool.h"
#include "ui/dates.h"

namespace fs = std::filesystem;

namespace {

// Fills a directory with the databases, fonts and swap folder the organizer starts from. The
// record builders make fixed-size records in memory, and make_database writes them unless the data
// file is already there; the fonts are copied one by one under the same rule. Each step reports
// its own result and a failed step does not stop the later ones, so the command can be run again
// to add just what is missing. The exit status gathers all the results.
const char* const init_help =
    "usage: kavro-db init DIR\n"
    "\n"
    "Makes DIR a ready data directory for the organizer (DIR is created when missing):\n"
    "  KAVPARAM.KDB  organizer parameters: keycon bar shown, video mode 3, no area code,\n"
    "                printer not tested yet\n"
    "  MONTHS.KDB    the weekday of the first day of every month 1994 ... 2093\n"
    "  PHONE.KDB     an empty phone list (fill it with kavro-db import-phones)\n"
    "  KAVHELP.KDB   the help screens of every screen (kavro-db import-help replaces them)\n"
    "  VIDEOBUF      the directory of the screen swap files\n"
    "  *.GFT         the six font files, copied from the fonts folder beside kavro-db\n"
    "                (installed: PREFIX/share/kavro/fonts)\n"
    "Files that exist already are left alone.\n";

const char* const font_files[] = {"HLV13.GFT", "HLV16.GFT",  "HLV20.GFT",
                                  "SSM15.GFT", "BIT5X8.GFT", "BIT5X7.GFT"};

// Writes two bytes at the offset, so the record must already reach offset + 2; nothing here checks
// or extends it.
void put_int16(std::string& record, int offset, int value) {
  put_u16(reinterpret_cast<std::uint8_t*>(record.data()) + offset,
          static_cast<std::uint16_t>(value));
}

std::vector<std::string> parameters_records() {
  // The record starts as zeros, so the fields not set below are stored as zero.
  std::string record(kavparam_record_size, '\0');
  record[0] = '2';
  put_int16(record, 2, 0);   // keycon bar shown
  put_int16(record, 4, 3);   // video mode 3, the colour text mode
  put_int16(record, 12, 2);  // printer not tested yet
  return {record};
}

// One record per year index 1 (1994) ... 100 (2093): the index, then the weekday of the first
// of each month, 0 = Sunday.
std::vector<std::string> months_records() {
  using namespace std::chrono;
  std::vector<std::string> records;
  for (int index = 1; index <= kYearCount; ++index) {
    std::string record(months_record_size, '\0');
    // Bytes 0 and 1 hold the index; the twelve weekdays follow from byte 2, two bytes each, with
    // December at byte 24.
    put_int16(record, 0, index);
    for (unsigned month = 1; month <= 12; ++month) {
      // Index 1 gives 1994, whose 1 January was a Saturday, stored as 6.
      weekday first{sys_days{year{1993 + index} / std::chrono::month{month} / 1}};
      put_int16(record, 2 + 2 * static_cast<int>(month - 1), static_cast<int>(first.c_encoding()));
    }
    records.push_back(record);
  }
  return records;
}

// Makes one database unless its data file exists. False when it could not be made.
bool make_database(const fs::path& dir, const DatabaseSchema& schema,
                   const std::vector<std::string>& records) {
  fs::path data = dir / schema.data_file;
  // Only the data file is looked for. One that exists is neither opened nor compared with the
  // records, and counts as success.
  if (fs::exists(data)) {
    std::cout << schema.data_file << ": exists, left alone\n";
    return true;
  }
  std::string problem;
  if (!write_database(data.string(), schema, records, problem)) {
    fail("init", problem);
    return false;
  }
  std::cout << schema.data_file << ": made with " << counted(records.size(), "record", "records")
            << "\n";
  return true;
}

bool copy_fonts(const fs::path& dir) {
  fs::path fonts = fs::path(platform::shared_files_directory()) / "fonts";
  if (!fs::is_directory(fonts)) {
    std::cout << "fonts: no fonts folder in " << fonts.parent_path().string() << " ("
              << fonts.string()
              << "); copy the six .GFT files into " << dir.string() << " yourself\n";
    // A missing fonts folder is not a failure: the databases are usable by then, and the message
    // tells the user what to copy.
    return true;
  }
  bool all_good = true;
  for (const char* name : font_files) {
    fs::path target = dir / name;
    if (fs::exists(target)) {
      std::cout << name << ": exists, left alone\n";
      continue;
    }
    // A single missing font is reported but, like a missing folder, leaves the status alone. Only
    // a failed read or write changes it.
    if (!fs::exists(fonts / name)) {
      std::cout << name << ": not in " << fonts.string() << "\n";
      continue;
    }
    std::string bytes;
    std::string problem;
    // The font is read whole before the target is written, so an unreadable source creates no
    // empty target, which a later run would take for an existing font.
    if (!read_file((fonts / name).string(), bytes, problem) ||
        !write_file(target.string(), bytes, problem)) {
      fail("init", problem);
      all_good = false;
      // The remaining fonts are still tried.
      continue;
    }
    std::cout << name << ": copied\n";
  }
  return all_good;
}

}  // namespace

int run_init(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("init", argc, argv, {}, init_help, arguments)) return 1;
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("init", "give one directory (see --help)");
  fs::path dir = arguments.words[0];
  std::error_code error;
  // With an error code no exception is thrown. The return value is not used, because it is also
  // false when the directory exists already.
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir)) {
    return fail("init", "cannot make the directory " + dir.string() +
                            (error ? ": " + error.message() : ""));
  }

  bool all_good = make_database(dir, *find_database_schema("KAVPARAM.KDB"), parameters_records());
  // The call stands to the left of &&, here and below, so it runs even after an earlier step has
  // failed; the other way round it would be skipped.
  all_good = make_database(dir, *find_database_schema("MONTHS.KDB"), months_records()) && all_good;
  // No records: the phone list is made valid but empty.
  all_good = make_database(dir, *find_database_schema("PHONE.KDB"), {}) && all_good;
  all_good = make_help_database(dir.string()) && all_good;
  if (fs::is_directory(dir / "VIDEOBUF")) {
    std::cout << "VIDEOBUF: exists, left alone\n";
  } else if (fs::create_directory(dir / "VIDEOBUF", error); error) {
    all_good = false;
    fail("init", "cannot make " + (dir / "VIDEOBUF").string() + ": " + error.message());
  } else {
    std::cout << "VIDEOBUF: made\n";
  }
  all_good = copy_fonts(dir) && all_good;
  return all_good ? 0 : 1;
}
