// kavro-db load: builds one of the module's databases from what kavro-db dump printed, as CSV
// or JSON, read a record at a time.
#include <filesystem>
#include <iostream>
#include <optional>

#include "csv.h"
#include "layouts.h"
#include "tool.h"

namespace fs = std::filesystem;

namespace {

// Most limits named here are checked elsewhere: text lengths and number ranges in
// record_from_texts, the CSV header row in run_load, the fields of an object in json_field_texts.
// A change to one of those checks needs the same change in this text.
const char* const load_help =
    "usage: kavro-db load FILE.KDB [--format csv|json] [--raw] [--replace] [INPUT]\n"
    "\n"
    "Adds the records of INPUT (the standard input when it is left out or -) to FILE.KDB, one\n"
    "of SALESPLN, PHONE, CALENDAR, TICKLER, MONTHS, KAVHELP or KAVPARAM.KDB (made with its\n"
    "index when missing). INPUT is what kavro-db dump prints, in the same format (csv, the\n"
    "default, or json): the CSV header row must name the dump's columns, each JSON object\n"
    "must hold the dump's fields. Texts fit their slots, numbers are -32768 to 32767, and no\n"
    "key may be in the database or the input already. With --replace the database becomes\n"
    "exactly the records of INPUT, so kavro-db dump of it prints INPUT again.\n"
    "INPUT is UTF-8, and its texts are stored in code page 437, the character set of the\n"
    "files; a character the code page lacks is reported with its line and column. With --raw\n"
    "INPUT is what kavro-db dump --raw prints: the files' own bytes.\n"
    "Every problem is reported with its line number, and nothing is written unless the whole\n"
    "input is good. A database that kavro-db check finds damaged is not changed: the faults\n"
    "are named, and kavro-db repair mends it first.\n";

// A JSON value of a dump: a text (in the files' bytes), a number (its literal), or a list of
// them. A raw text with a character past 255 carries the problem instead.
struct JsonValue {
  // The kind stays other for true, false and null, which read_value accepts as JSON but
  // json_field_texts then refuses for a field.
  enum class Kind { text, number, list, other } kind = Kind::other;
  // For a number this is the literal as written, such as -12 or 1.5; record_from_texts converts it
  // and refuses what is not a whole number in range.
  std::string text;
  std::vector<JsonValue> items;
  // Set by read_text for raw input only. Reading goes on after it, and json_field_texts reports it
  // with the name of the field.
  std::string problem;
};

struct JsonObject {
  // The line of the opening brace, where run_load reports the problems of the object's fields and
  // of its key.
  int line = 0;
  // A list of pairs and not a map, so that a name given twice is still there twice for
  // json_field_texts to report.
  std::vector<std::pair<std::string, JsonValue>> members;
};

// Reads the dump's JSON, an array of objects, one object at a time. What is not JSON is
// reported once and ends the input. Its texts come as the files' bytes: read from UTF-8 by the
// input, their \u escapes as the code page's characters; raw, each character is the byte of its
// number.
class JsonReader {
 public:
  // Holds the input by reference, so the input must outlive the reader.
  JsonReader(InputBytes& input, bool raw) : input_(input), raw_(raw) {}

  // The next object of the array; false at its end or after a problem (then `problem` is set).
  bool next(JsonObject& object) {
    // Once ended_ is set, further calls read nothing more; problem_ keeps what it held.
    if (ended_) return false;
    skip_space();
    if (!started_) {
      started_ = true;
      if (!expect('[')) return false;
      skip_space();
      // An empty array is good input: it ends here with no object and no problem.
      if (input_.peek() == ']') return finish();
    } else if (input_.peek() == ',') {
      input_.get();
      skip_space();
    } else if (input_.peek() == ']') {
      return finish();
    } else {
      return stop("expected , or ] after an object");
    }
    // Starts afresh, because the caller passes the same object each time and members would
    // otherwise pile up.
    object = JsonObject{};
    object.line = line_;
    if (!expect('{')) return false;
    skip_space();
    if (input_.peek() == '}') {
      input_.get();
      return true;
    }
    while (true) {
      skip_space();
      std::string name;
      JsonValue value;
      // A comma leads back here, so a closing brace right after one, as in {"a": 1,}, is refused.
      if (input_.peek() != '"') return stop("expected the name of a field in \"");
      if (!read_text(name)) return false;
      skip_space();
      if (!expect(':')) return false;
      if (!read_value(value, true)) return false;
      object.members.emplace_back(std::move(name), std::move(value));
      skip_space();
      int c = input_.get();
      if (c == '}') return true;
      if (c != ',') return stop("expected , or } in an object");
    }
  }

  int line() const { return line_; }
  const std::string& problem() const { return problem_; }
  // The \u escapes of characters the code page lacks met so far, taken out.
  std::vector<InputProblem> take_problems() {
    std::vector<InputProblem> taken;
    taken.swap(escape_problems_);
    return taken;
  }

 private:
  // Newlines must be taken through here and not straight from input_, or line_ falls behind and
  // problems are reported on the wrong line.
  int get() {
    int c = input_.get();
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if (c >= 0) {
      ++column_;
    }
    return c;
  }
  void skip_space() {
    for (int c = input_.peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = input_.peek()) {
      get();
    }
  }
  // Keeps the first problem and ends the reading. It returns false so that a caller can stop and
  // pass the failure up in one statement.
  bool stop(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
    ended_ = true;
    return false;
  }
  // Takes the character only when it is the wanted one. At the end of the input the message says
  // so instead of naming a character.
  bool expect(char wanted) {
    if (input_.peek() == wanted) {
      get();
      return true;
    }
    return stop(input_.peek() < 0 ? std::string("the input ends early")
                                  : std::string("expected ") + wanted);
  }
  // Called with the closing ] as the next character. Only white space may follow it; either way
  // the result is false, and problem() tells a good end from a bad one.
  bool finish() {
    get();
    skip_space();
    ended_ = true;
    if (input_.peek() >= 0) return stop("text after the closing ]");
    return false;
  }

  // Four hexadecimal digits of a \u escape.
  bool hex4(long& value) {
    // Each digit shifts the earlier ones up by four bits: 00e9 gives 0, 0, 14 and then 14 * 16 + 9
    // = 233. The end of the input comes as -1, which is no digit, and so stops here too.
    value = 0;
    for (int i = 0; i < 4; ++i) {
      int c = get();
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return stop("a \\u escape needs four hexadecimal digits");
      value = value * 16 + digit;
    }
    return true;
  }

  // The code page's byte of the character of a \u escape that began at column; '?' and a
  // problem when it has none. A first half of a surrogate pair takes the second from the input.
  bool escaped_byte(long character, int column, char& byte) {
    if (character >= 0xD800 && character <= 0xDBFF && input_.peek() == '\\' &&
        input_.peek(1) == 'u') {
      get();
      get();
      long low = 0;
      if (!hex4(low)) return false;
      character = low >= 0xDC00 && low <= 0xDFFF
                      ? 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00)
                      : -1;
    }
    std::uint8_t code = '?';
    const bool half = character >= 0xD800 && character <= 0xDFFF;
    if (character < 0 || half) {
      escape_problems_.push_back({line_, "a \\u escape gives half a character (a lone surrogate)",
                                  column});
    } else if (!platform::unicode_to_cp437(static_cast<char32_t>(character), &code)) {
      platform::Utf8Failure failure;
      failure.code_point = static_cast<char32_t>(character);
      escape_problems_.push_back({line_, utf8_problem(failure), column});
      // Set again, so that the '?' does not depend on what a failed conversion leaves in code.
      code = '?';
    }
    // A character without a byte still returns true: its problem is kept for take_problems, and
    // the reading goes on to find further ones. Only a malformed escape ends the input.
    byte = static_cast<char>(code);
    return true;
  }

  // A text in quotes; raw, its characters are bytes 0..255, written as \u escapes or in UTF-8.
  bool read_text(std::string& text, std::string* problem = nullptr) {
    get();
    while (true) {
      const int column = column_;
      int c = get();
      if (c < 0) return stop("a text is not closed");
      if (c == '"') return true;
      long character = c;
      if (c == '\\' && !raw_ && input_.peek() == 'u') {
        get();
        char byte = 0;
        if (!hex4(character) || !escaped_byte(character, column, byte)) return false;
        text += byte;
        continue;
      }
      if (c == '\\') {
        int e = get();
        switch (e) {
          case '"': case '\\': case '/': character = e; break;
          case 'b': character = '\b'; break;
          case 'f': character = '\f'; break;
          case 'n': character = '\n'; break;
          case 'r': character = '\r'; break;
          case 't': character = '\t'; break;
          case 'u':
            if (!hex4(character)) return false;
            break;
          default: return stop("an unknown escape in a text");
        }
      } else if (c >= 0x80 && raw_) {
        // UTF-8: a lead byte and its continuation bytes.
        int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Keeps the payload bits of the lead byte, and each continuation byte adds six more: C3 A9
        // gives 3, then 3 * 64 + 41 = 233, the byte E9.
        character = more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
        for (int i = 0; i < more; ++i) {
          int next = input_.peek();
          // The byte is only looked at, so a quote after a cut sequence still closes the text. The
          // -1 at the end of the input fails this test as well.
          if ((next & 0xC0) != 0x80) {
            more = -1;
            break;
          }
          character = character * 64 + (get() & 0x3F);
        }
        if (more < 0) character = -1;
      }
      // Keeps only the first problem of a text and reads on to its closing quote, so that the rest
      // of the object can still be parsed.
      if ((character < 0 || character > 0xFF) && problem != nullptr && problem->empty()) {
        *problem = "holds a character that is no byte (past \\u00ff, or not UTF-8)";
      }
      text += static_cast<char>(character);
    }
  }

  bool read_value(JsonValue& value, bool list_allowed) {
    skip_space();
    int c = input_.peek();
    if (c == '"') {
      value.kind = JsonValue::Kind::text;
      return read_text(value.text, &value.problem);
    }
    // Gathers any run of characters a number may have without checking their order; something like
    // 1-2 is refused later by whole_number.
    if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonValue::Kind::number;
      for (c = input_.peek(); c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' ||
                              (c >= '0' && c <= '9');
           c = input_.peek()) {
        value.text += static_cast<char>(get());
      }
      return true;
    }
    if (c == '[' && list_allowed) {
      value.kind = JsonValue::Kind::list;
      get();
      skip_space();
      if (input_.peek() == ']') {
        get();
        return true;
      }
      while (true) {
        value.items.emplace_back();
        // Passing false keeps lists one level deep, so a list within a list ends the input as a
        // problem and the recursion goes no further.
        if (!read_value(value.items.back(), false)) return false;
        skip_space();
        int after = get();
        if (after == ']') return true;
        if (after != ',') return stop("expected , or ] in a list");
      }
    }
    // The word is checked letter by letter from its first one, which has only been looked at so
    // far. The value's kind is left as other.
    for (const char* word : {"true", "false", "null"}) {
      if (c != word[0]) continue;
      for (const char* w = word; *w != '\0'; ++w) {
        if (get() != *w) return stop("expected a text, a number or a list");
      }
      return true;
    }
    return stop("expected a text, a number or a list");
  }

  InputBytes& input_;
  bool raw_;
  int line_ = 1;
  int column_ = 1;
  bool started_ = false;
  bool ended_ = false;
  std::string problem_;
  std::vector<InputProblem> escape_problems_;
};

// The values of an object's fields, checked against the layout: every field there once, with
// a text, a number or a list of count of them as the dump writes it.
std::optional<FieldTexts> json_field_texts(const DatabaseLayout& layout, const JsonObject& object,
                                           std::vector<std::string>& problems) {
  FieldTexts texts(layout.fields.size());
  std::vector<bool> seen(layout.fields.size(), false);
  // Success is judged by whether problems has grown, so messages already in the list do not count
  // against this object.
  std::size_t before = problems.size();
  for (const auto& [name, value] : object.members) {
    std::size_t f = 0;
    while (f < layout.fields.size() && name != layout.fields[f].name) ++f;
    if (f == layout.fields.size()) {
      problems.push_back("\"" + name + "\" is no field of " + layout.schema->data_file);
      continue;
    }
    if (seen[f]) {
      problems.push_back(name + " is given twice");
      continue;
    }
    // Marked before the value is checked, so that a field with a bad value is not reported as
    // missing too.
    seen[f] = true;
    const FieldLayout& field = layout.fields[f];
    bool number = field.shape == FieldShape::number || field.shape == FieldShape::numbers;
    bool list = field.shape == FieldShape::slots || field.shape == FieldShape::numbers;
    JsonValue::Kind kind = number ? JsonValue::Kind::number : JsonValue::Kind::text;
    const char* wanted = number ? "a number" : "a text";
    std::vector<const JsonValue*> values;
    // A plan key takes this way as a single text, and record_from_texts knows the whole key by
    // there being just one text.
    if (!list) {
      values.push_back(&value);
    } else if (value.kind != JsonValue::Kind::list) {
      problems.push_back(name + " must be a list of " + std::to_string(field.count));
      continue;
    } else if (value.items.size() != static_cast<std::size_t>(field.count)) {
      problems.push_back(name + " has " + std::to_string(value.items.size()) + " values; it has " +
                         std::to_string(field.count));
      continue;
    } else {
      for (const JsonValue& item : value.items) values.push_back(&item);
    }
    for (const JsonValue* one : values) {
      if (one->kind != kind) {
        problems.push_back(name + " must hold " + wanted);
        // One message per field is enough; the texts gathered so far are dropped, as the problem
        // makes the result empty.
        break;
      }
      if (!one->problem.empty()) {
        problems.push_back(name + " " + one->problem);
        break;
      }
      texts[f].push_back(one->text);
    }
  }
  for (std::size_t f = 0; f < layout.fields.size(); ++f) {
    if (!seen[f]) problems.push_back(std::string(layout.fields[f].name) + " is missing");
  }
  if (problems.size() != before) return std::nullopt;
  return texts;
}

// Takes the row by value because it lowers its letters. The layouts' names are in lower case, so
// Name matches name, but the order and the number of columns must be the same.
bool same_columns(std::vector<std::string> row, const std::vector<std::string>& columns) {
  for (std::string& word : row) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return row == columns;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ",") + word;
  return text;
}

}  // namespace

int run_load(int argc, char** argv) {
  // Declared first, so it is destroyed last, after the input and the loading below.
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("load", argc, argv, {"--format", "--raw", "--replace"}, load_help,
                       arguments)) {
    return 1;
  }
  if (arguments.help) return 0;
  if (arguments.words.empty() || arguments.words.size() > 2) {
    return fail("load", "give one .KDB file and at most one input (see --help)");
  }
  // An empty format means that none was given.
  const std::string format = arguments.format.empty() ? "csv" : arguments.format;
  if (format != "csv" && format != "json") {
    return fail("load", "the format is csv or json, not " + format);
  }
  const std::string path = arguments.words[0];
  const DatabaseSchema* schema = schema_of("load", path);
  if (schema == nullptr) return 1;
  // The result is used without a null check, so each schema that schema_of can give needs its
  // entry in layouts().
  const DatabaseLayout& layout = *find_layout(schema->data_file);
  InputBytes input(arguments.words.size() == 2 ? arguments.words[1] : "-");
  // Checked before begin_loading, so an input that cannot be opened ends the command before the
  // loading starts.
  if (!input.opened()) return fail("load", "cannot read " + input.name() + ": " + input.failure());
  // Must come before the first byte is taken, since the conversion applies from the start of the
  // input.
  if (!arguments.raw) input.read_utf8();
  Loading loading;
  if (!begin_loading("load", path, *schema, arguments.replace, loading)) return 1;

  // Problems met in this loop are printed and counted through here; the count stays in loading,
  // which end_loading receives.
  auto report_at = [&](const InputProblem& found) {
    std::cerr << problem_text(input.name(), found) << "\n";
    ++loading.problems;
  };
  auto report = [&](int line, const std::string& message) { report_at({line, message}); };
  const std::vector<std::string> columns = csv_columns(layout);
  CsvReader csv(input);
  JsonReader json(input, arguments.raw);
  CsvRow row;
  JsonObject object;
  std::vector<CsvProblem> csv_problems;
  std::vector<std::string> problems;
  // Ends early when load_record leaves a failure in loading; otherwise the breaks below end it.
  for (bool first = true; loading.failure.empty(); first = false) {
    problems.clear();
    csv_problems.clear();
    std::optional<FieldTexts> texts;
    int line = 0;
    bool more = false;
    if (format == "csv") {
      more = csv.next(row, csv_problems);
      for (const CsvProblem& found : csv_problems) {
        // A failed read can look to the reader like an input that ends too soon, so its problems
        // are held back and only the failure is told.
        if (input.failure().empty()) report_at(found);
      }
      line = row.line;
      // An empty input gives no row and is reported here too, then leaves the loop at the test of
      // more.
      if (first && (!more || row.line != 1 || !same_columns(row.fields, columns))) {
        report(1, "the first row must be " + joined(columns));
      }
      if (first && more && row.line == 1) continue;
      if (more && row.fields.size() != columns.size()) {
        report(line, "has " + counted(row.fields.size(), "field", "fields") + "; a row has " +
                         std::to_string(columns.size()));
        continue;
      }
      if (more) texts = csv_field_texts(layout, row.fields);
    } else {
      more = json.next(object);
      line = object.line;
      std::vector<InputProblem> found = input.take_problems();
      for (InputProblem& escape : json.take_problems()) found.push_back(std::move(escape));
      order_problems(found);
      if (input.failure().empty()) {
        for (const InputProblem& one : found) report_at(one);
      }
      if (!json.problem().empty() && input.failure().empty()) report(json.line(), json.problem());
      if (more) texts = json_field_texts(layout, object, problems);
    }
    // Tested before more, because a failed read also ends the records and would otherwise pass for
    // the normal end of the input.
    if (!input.failure().empty()) {
      loading.failure = "cannot read " + input.name() + ": " + input.failure();
      break;
    }
    if (!more) break;
    std::string record;
    // When texts is empty here, json_field_texts has added at least one problem, so the empty
    // record never gets to load_record.
    if (texts) record = record_from_texts(layout, *texts, problems);
    for (const std::string& problem : problems) report(line, problem);
    // A bad record is left out but the loop goes on, so one run reports the problems of the later
    // records as well.
    if (!problems.empty()) continue;
    int holder_line = 0;
    // A result of 1 means that the key is already taken. holder_line then tells by whom: 0 for a
    // record of the database, else the line of the input that gave it.
    if (load_record(loading, record, line, holder_line) == 1) {
      report(line, key_description(layout, record) + " is already " +
                       (holder_line == 0 ? "in " + path : "on line " + std::to_string(holder_line)));
    }
  }
  if (!end_loading(loading)) return 1;
  const std::uint32_t count = loading.database.count;
  // Records that were kept are not counted as loaded: with a count of 12 and 10 kept, it prints 2
  // records loaded and 12 in the database.
  std::cout << "loaded " << counted(count - loading.kept, "record", "records") << " into " << path
            << " (" << count << " in the database)\n";
  return 0;
}
