// kavro-db import-phones and export-phones: the phone list PHONE.KDB as a CSV file with the
// header row name,title,company,phone,fax.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "csv.h"
#include "layouts.h"
#include "phones.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

// Moves people between a CSV file and the phone list in both directions. An import opens its input
// first, then begins a load that holds the list, turns rows into records one at a time, and ends
// by putting a new list in place or leaving the old one alone. Row problems do not stop the
// reading: they are printed and counted in the load, and a count above zero keeps the new list
// from being written. An export gathers the records in memory before it writes any text.
const char* const import_help =
    "usage: kavro-db import-phones FILE.csv [--dir DIR] [--raw] [--replace]\n"
    "\n"
    "Adds the people of FILE.csv to the phone list PHONE.KDB of the current directory (or of\n"
    "DIR; the file is made when missing). The first row must be the header\n"
    "  name,title,company,phone,fax\n"
    "and every other row five fields: name 25 characters at most, title 25, company 70,\n"
    "phone 25, fax 25; blanks at the ends of a name are dropped and blanks between its words\n"
    "become one; the name must not be empty and must not be on the list already.\n"
    "The list keeps names surname first (\"Roe Jane\") and shows them first name first.\n"
    "Fields may be quoted with \"; a quote inside a quoted field is written twice.\n"
    "The file is UTF-8 (\"Müller Jürgen\"), and the list keeps its texts in code page 437, the\n"
    "character set of the files: a character the code page lacks is reported with its line\n"
    "and column. With --raw the file's bytes are stored as they are.\n"
    "With --replace the phone list becomes exactly the people of the file.\n"
    "Every problem is reported with its line number, and nothing is written unless the whole\n"
    "file is good. A phone list that kavro-db check finds damaged is not changed: the faults\n"
    "are named, and kavro-db repair mends it first.\n";

const char* const export_help =
    "usage: kavro-db export-phones FILE.csv [--dir DIR] [--raw] [--salvage]\n"
    "\n"
    "Writes the phone list PHONE.KDB of the current directory (or of DIR) to FILE.csv in name\n"
    "order, with the header row name,title,company,phone,fax (FILE.csv - writes to the\n"
    "standard output), in UTF-8, or with --raw in the list's own bytes (code page 437).\n"
    "kavro-db import-phones reads the file back.\n"
    "A phone list that kavro-db check finds damaged is refused (status 1); with --salvage the\n"
    "people that can still be read are written all the same, with a warning, and the status\n"
    "is still 1, since the file may not hold the whole list. kavro-db repair mends the list.\n";

// The name must stay one that find_layout knows, since its result is used without a test for null.
const DatabaseLayout& phone_layout() { return *find_layout("PHONE.KDB"); }

// A name as the day screens keep a typed line: no blanks at its ends, one blank between words,
// so that "Roe  Jane " and "Roe Jane" are one person, listed first name first.
std::string tidy_name(const std::string& name) {
  // A blank is only remembered, and written when another character follows it. In " Roe  Jane "
  // the first blank is forgotten because tidy is still empty, the two in the middle become one
  // when J arrives, and the last is never written, which gives "Roe Jane".
  std::string tidy;
  bool blank = false;
  for (char c : name) {
    if (c == ' ') {
      blank = !tidy.empty();
      continue;
    }
    if (blank) tidy += ' ';
    blank = false;
    tidy += c;
  }
  return tidy;
}

}  // namespace

// Without --dir the path is ./PHONE.KDB; with --dir data it is data/PHONE.KDB.
fs::path phone_path(const Arguments& arguments) {
  return (arguments.dir.empty() ? fs::path(".") : fs::path(arguments.dir)) / "PHONE.KDB";
}

// The name is read from the very start of the record, up to its NUL or the length of the field,
// whichever comes first.
std::string name_of(const std::string& record) {
  return std::string(record.c_str(), strnlen(record.c_str(), phone_fields[0].length));
}

// The fields of texts, lines, phone_fields and the layout go by the same index, so their order
// must agree, with the name at 0. Every text is checked even after one has failed, so one call can
// report several problems. The record comes back in full size either way; it is fit to store only
// when no problem was added.
std::string phone_record_of(const std::vector<std::string>& texts, const std::vector<int>& lines,
                            std::vector<InputProblem>& problems) {
  const DatabaseLayout& layout = phone_layout();
  std::string record(phone_record_size, '\0');
  // Tidying comes before the length check, so blanks that will be dropped do not count against the
  // room for the name.
  const std::string name_text = tidy_name(texts[0]);
  for (std::size_t f = 0; f < texts.size(); ++f) {
    const std::string& text = f == 0 ? name_text : texts[f];
    const FieldDef& field = phone_fields[f];
    const std::string name = layout.fields[f].name;
    // Each text is stored with its NUL, so one byte of the field is taken by it.
    const std::size_t room = field.length - 1u;
    // With a field of 26 bytes the room is 25: a text of 25 characters fits and one of 26 is
    // reported. Sizes are counted in bytes of the text as it will be stored.
    if (text.size() > room) {
      problems.push_back({lines[f], name + " is " + std::to_string(text.size()) +
                                        " characters long; at most " + std::to_string(room) +
                                        " fit"});
      continue;
    }
    bool control = false;
    // The bytes are taken as unsigned, so accented letters from 0x80 up pass; as signed values
    // they would be below 0x20 and be refused.
    for (unsigned char c : text) control = control || c < 0x20 || c == 0x7F;
    if (control) {
      problems.push_back({lines[f], name + " holds a control character (a tab or line break)"});
      continue;
    }
    // Exactly as many bytes are replaced as the text has, so the record keeps its size and the
    // rest of the field stays zero, which ends the text.
    record.replace(field.offset, text.size(), text);
  }
  // An empty name passes both checks of the loop, so it has to be caught here.
  if (name_text.empty()) {
    problems.push_back(
        {lines[0], texts[0].empty() ? "name is empty" : "name is empty (blanks only)"});
  }
  return record;
}

// True does not promise that the person was added: when writing fails, load_record returns -1 and
// leaves the reason in loading.failure, which the caller must look at. Only a name already taken
// gives false. A holder line of 0 means a person kept from the old list.
bool add_person(Loading& loading, const std::string& record, int line, InputProblem& problem) {
  int holder_line = 0;
  if (load_record(loading, record, line, holder_line) != 1) return true;
  problem = {line, "name \"" + platform::cp437_to_utf8(name_of(record)) + "\" is already " +
                       (holder_line == 0 ? "on the phone list"
                                         : "on line " + std::to_string(holder_line))};
  return false;
}

int end_import(Loading& loading) {
  if (!end_loading(loading)) return 1;
  // The count takes in the people copied from the old list. With 40 kept and 3 added it is 43, and
  // the message says 3 imported and 43 on the list. With --replace nothing is kept, so both
  // numbers are equal.
  const std::uint32_t count = loading.database.count;
  std::cout << "imported " << counted(count - loading.kept, "person", "people") << " into "
            << loading.path << " (" << count << " on the list)\n";
  return 0;
}

bool read_phone_list(const std::string& command, const Arguments& arguments,
                     std::vector<std::string>& records, bool& complete) {
  return read_for_listing(command, phone_path(arguments).string(),
                          *find_database_schema("PHONE.KDB"), arguments.salvage, records, complete);
}

int write_export(const std::string& command, const std::string& file, const std::string& text,
                 std::size_t people, bool complete) {
  // A partial list is still written, but its status stays 1 even when the writing succeeds.
  const int status = complete ? 0 : 1;
  // Nothing is said about the count here, as the message would land in the CSV itself. The flush
  // brings out a write error while the status can still tell of it.
  if (file == "-") {
    std::cout << text;
    return std::cout.flush() ? status : 1;
  }
  std::string problem;
  if (!write_file(file, text, problem)) return fail(command, problem);
  std::cout << (complete ? "exported " : "wrote the ") << counted(people, "person", "people")
            << (complete ? "" : " that could still be read") << " to " << file << "\n";
  return status;
}

namespace {

// Checks one row and builds its record; the problems go to the list.
std::string phone_record(const CsvRow& row, std::vector<CsvProblem>& problems) {
  // The count is checked first because phone_record_of uses one index for texts and fields alike.
  // The blank record returned here is not stored, since the caller skips a row that has problems.
  if (row.fields.size() != phone_layout().fields.size()) {
    problems.push_back({row.line, "has " + counted(row.fields.size(), "field", "fields") +
                                      "; a row has 5 (name,title,company,phone,fax)"});
    return std::string(phone_record_size, '\0');
  }
  return phone_record_of(row.fields, std::vector<int>(row.fields.size(), row.line), problems);
}

}  // namespace

// The CSV is read a row at a time and each good row goes straight into the new files; the
// problems are reported as they are met, in line order.
int run_import_phones(int argc, char** argv) {
  // Declared before the other locals, so it is destroyed last and the locks go only after the load
  // and its files are done with, on every return.
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("import-phones", argc, argv, {"--dir", "--raw", "--replace"}, import_help,
                       arguments)) {
    return 1;
  }
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("import-phones", "give one CSV file (see --help)");
  const std::string file = arguments.words[0];
  // The input is opened before the list is locked, so a wrong file name costs no wait for the
  // lock.
  InputBytes input(file);
  if (!input.opened()) return fail("import-phones", "cannot read " + file + ": " + input.failure());
  if (!arguments.raw) input.read_utf8();
  const fs::path path = phone_path(arguments);
  Loading loading;
  if (!begin_loading("import-phones", path.string(), *find_database_schema("PHONE.KDB"),
                     arguments.replace, loading)) {
    return 1;
  }
  auto report = [&](const CsvProblem& found) {
    std::cerr << problem_text(file, found) << "\n";
    ++loading.problems;
  };
  CsvReader reader(input);
  CsvRow row;
  std::vector<CsvProblem> problems;
  for (bool first = true; loading.failure.empty(); first = false) {
    problems.clear();
    bool more = reader.next(row, problems);
    // A failed read must be told apart from the end of the input, or the rows read so far would be
    // committed as the whole list.
    if (!input.failure().empty()) {
      loading.failure = "cannot read " + file + ": " + input.failure();
      break;
    }
    if (first) {
      // The header row is taken in any case of letters, and only from line 1.
      std::vector<std::string> header;
      if (more && row.line == 1) header = row.fields;
      for (std::string& word : header) {
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (header != std::vector<std::string>{"name", "title", "company", "phone", "fax"}) {
        // The header's problem goes in front of those the reader found, to keep line order. An
        // empty input ends up here as well, since its header stays empty.
        problems.insert(problems.begin(), {1, "the first row must be name,title,company,phone,fax"});
      }
      if (more && row.line == 1) {
        for (const CsvProblem& found : problems) report(found);
        continue;
      }
    }
    std::string record;
    if (more) record = phone_record(row, problems);
    for (const CsvProblem& found : problems) report(found);
    // The problems are reported before this test because the last call of the reader may add some
    // while giving no row.
    if (!more) break;
    if (!problems.empty()) continue;
    InputProblem taken;
    if (!add_person(loading, record, row.line, taken)) report(taken);
  }
  return end_import(loading);
}

int run_export_phones(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("export-phones", argc, argv, {"--dir", "--raw", "--salvage"}, export_help,
                       arguments))
    return 1;
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("export-phones", "give one CSV file (see --help)");
  std::vector<std::string> records;
  bool complete = false;
  // The list is read before the output is touched, so a refused or unreadable list leaves an
  // existing CSV file as it was.
  if (!read_phone_list("export-phones", arguments, records, complete)) return 1;
  return write_export("export-phones", arguments.words[0],
                      csv_text(phone_layout(), records, arguments.raw), records.size(), complete);
}
