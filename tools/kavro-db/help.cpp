// kavro-db import-help DIR: the help database KAVHELP.KDB compiled from a folder of help
// sources, one file a topic; and the help database that kavro-db init makes from the sources
// built into the tool.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "help/help_text.h"
#include "help_texts.h"
#include "input.h"
#include "tool.h"

namespace fs = std::filesystem;

namespace {

// Compiles help sources into the records of the help database. The sources come either from a
// folder or from the texts built into the tool, but both are first gathered as pairs of file name
// and text, and compile_sources treats them alike: it checks the name, converts the text to code
// page 437, compiles it and refuses a topic given twice. The database is written after all sources
// have passed, so a bad source leaves nothing half made.
const char* const import_help =
    "usage: kavro-db import-help DIR [--dir TARGET]\n"
    "\n"
    "Compiles every help source DIR/*.txt into the help database KAVHELP.KDB of the current\n"
    "directory (or of TARGET), which then holds exactly those topics. A source is named by\n"
    "its topic's three digits, a dash and a name (\"065-phase-menu.txt\"), one file a topic;\n"
    "its lines are\n"
    "  # a comment\n"
    "  CCCC|text        the four-character line code, '|', up to 80 characters of text\n"
    "and the text must end with a line of type 9. The sources are UTF-8; the help database\n"
    "holds code page 437, the PC's character set, so a character it lacks is refused. Every\n"
    "problem is reported with its file (and its line, where one line is wrong), and nothing\n"
    "is written unless every source is good.\n";

// A source in UTF-8 as the help database's bytes; false with the file, line and column of the
// first character that cannot be stored.
bool source_in_code_page(const std::string& name, std::string_view text, std::string& bytes,
                         std::string& problem) {
  // Some editors put a byte-order mark first; it is dropped so that it is not taken for part of
  // the first line. Offsets below count from after it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  platform::Utf8Failure failure;
  if (platform::utf8_to_cp437(text, &bytes, &failure)) return true;
  const std::string_view before = text.substr(0, failure.byte);
  const std::size_t newline = before.rfind('\n');
  const std::size_t from = newline == std::string_view::npos ? 0 : newline + 1;
  InputProblem found;
  found.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  // The column counts characters, not bytes, so accented letters earlier in the line do not shift
  // it.
  found.column = column_at(text.substr(from), failure.byte - from);
  found.message = utf8_problem(failure);
  problem = problem_text(name, found);
  return false;
}

// A source is named by its topic's three digits, a dash and a name: "065-phase-menu.txt".
bool IsSourceName(const std::string& name) {
  const std::string base = fs::path(name).filename().string();
  const auto digit = [&](int i) { return base[i] >= '0' && base[i] <= '9'; };
  // Three digits, the dash and .txt make 8 characters, so more than 8 means the name part is not
  // empty: 065-.txt is refused. The length is tested first because the digit tests index into the
  // name.
  return base.size() > 8 && digit(0) && digit(1) && digit(2) && base[3] == '-' &&
         base.compare(base.size() - 4, 4, ".txt") == 0;
}

// Compiles the sources into records by topic; false with the first problem.
bool compile_sources(const std::vector<std::pair<std::string, std::string>>& sources,
                     std::vector<std::string>& records, std::string& problem) {
  // Kept so that the message about a repeated topic can name both files.
  std::map<std::string, std::string> by_topic;  // topic -> file that gave it
  for (const auto& [name, text] : sources) {
    if (!IsSourceName(name)) {
      problem = name + ": a help source is named by its topic's three digits, a dash and a " +
                "name, as 065-phase-menu.txt";
      return false;
    }
    std::string record;
    std::string bytes;
    // Conversion must come first: the compiler is given code page 437 bytes, not the UTF-8 source.
    if (!source_in_code_page(name, text, bytes, problem) ||
        !CompileHelpSource(name, bytes, record, problem)) {
      return false;
    }
    // The topic is taken from the compiled record, whose first three characters are its key here.
    const std::string topic = record.substr(0, 3);
    if (auto taken = by_topic.find(topic); taken != by_topic.end()) {
      problem = name + ": topic " + topic + " is given by " + taken->second +
                " already; each topic has one source";
      return false;
    }
    by_topic[topic] = name;
    records.push_back(record);
  }
  return true;
}

}  // namespace

bool make_help_database(const std::string& dir) {
  const fs::path data = fs::path(dir) / "KAVHELP.KDB";
  // An existing help database may hold topics the user imported, so it is kept and counts as
  // success.
  if (fs::exists(data)) {
    std::cout << "KAVHELP.KDB: exists, left alone\n";
    return true;
  }
  std::vector<std::pair<std::string, std::string>> sources;
  for (int i = 0; i < embedded_help_text_count; ++i) {
    sources.emplace_back(embedded_help_texts[i].file_name, embedded_help_texts[i].text);
  }
  std::vector<std::string> records;
  std::string problem;
  // The write is reached only when all the sources compile; either step leaves its reason in the
  // same string.
  if (!compile_sources(sources, records, problem) ||
      !write_database(data.string(), *find_database_schema("KAVHELP.KDB"), records, problem)) {
    // Reported under init, the command this function serves.
    fail("init", problem);
    return false;
  }
  std::cout << "KAVHELP.KDB: made with " << records.size() << " help topics\n";
  return true;
}

int run_import_help(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("import-help", argc, argv, {"--dir"}, import_help, arguments)) return 1;
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("import-help", "give one folder (see --help)");
  const fs::path folder = arguments.words[0];
  if (!fs::is_directory(folder)) return fail("import-help", "no folder " + folder.string());

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Subfolders are not searched, and other files are passed over without a message. A .txt file
    // with a wrong name is not passed over: compile_sources refuses it.
    if (entry.is_regular_file() && entry.path().extension() == ".txt") {
      files.push_back(entry.path());
    }
  }
  // A directory is listed in no fixed order. Sorting makes the record order, and which of two
  // files with the same topic is blamed, the same on each run.
  std::sort(files.begin(), files.end());
  // Without this, a wrong folder would replace the help database with an empty one.
  if (files.empty()) return fail("import-help", "no help sources (*.txt) in " + folder.string());
  std::vector<std::pair<std::string, std::string>> sources;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves the stream failed but not at its end, which is what this
    // catches.
    if (!in && !in.eof()) return fail("import-help", "cannot read " + file.string());
    sources.emplace_back(file.string(), text.str());
  }
  std::vector<std::string> records;
  std::string problem;
  if (!compile_sources(sources, records, problem)) return fail("import-help", problem);

  const fs::path target = (arguments.dir.empty() ? fs::path(".") : fs::path(arguments.dir));
  const fs::path data = target / "KAVHELP.KDB";
  // Unlike make_help_database, this does not stop for an existing database: replacing it is the
  // purpose of the command.
  if (!write_database(data.string(), *find_database_schema("KAVHELP.KDB"), records, problem)) {
    return fail("import-help", problem);
  }
  std::cout << data.string() << ": " << records.size() << " help topics\n";
  return 0;
}
