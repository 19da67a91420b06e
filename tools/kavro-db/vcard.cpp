// kavro-db import-vcard and export-vcard: the phone list PHONE.KDB to and from the vCard files
// of today's address books. vCard 3.0 (RFC 2426) and 4.0 (RFC 6350) are read, 4.0 is written.
// A card gives a person's name (from N, or else FN), title (TITLE), company (ORG), phone (the
// first TEL that is no fax) and fax (the first TEL of TYPE fax); everything else on a card is
// left alone.
#include <cctype>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "content_lines.h"
#include "input.h"
#include "phones.h"
#include "platform/code_page.h"
#include "tool.h"

namespace {

const char* const import_help =
    "usage: kavro-db import-vcard FILE.vcf [--dir DIR] [--replace]\n"
    "\n"
    "Adds the people of the vCards in FILE.vcf (vCard 3.0 or 4.0, as address books export\n"
    "them, several cards a file) to the phone list PHONE.KDB of the current directory (or of\n"
    "DIR; the file is made when missing). Of each card the phone list takes\n"
    "  N or FN   the name, kept surname first (\"Müller Jürgen\"), as the list keeps names\n"
    "  TITLE     the title, 25 characters at most\n"
    "  ORG       the company, 70 characters at most\n"
    "  TEL       the first number that is not a fax is the phone, the first of TYPE=fax the\n"
    "            fax, 25 characters each\n"
    "and nothing else. The name is N's family name, given and other names; a card without a\n"
    "family name gives FN with its last word moved to the front. A name has 25 characters at\n"
    "most and must not be on the list already. The file is UTF-8; the list keeps code page\n"
    "437, the PC's character set, so a character it lacks is reported with its line and\n"
    "column. With --replace the phone list becomes exactly the people of the file.\n"
    "Every problem is reported with its line number, and nothing is written unless the whole\n"
    "file is good. A phone list that kavro-db check finds damaged is not changed: the faults\n"
    "are named, and kavro-db repair mends it first.\n";

const char* const export_help =
    "usage: kavro-db export-vcard FILE.vcf [--dir DIR] [--salvage]\n"
    "\n"
    "Writes the phone list PHONE.KDB of the current directory (or of DIR) to FILE.vcf (\"-\"\n"
    "for the standard output) as vCard 4.0, one card a person in name order: FN the name as\n"
    "the list shows it (first name first), N the surname and the rest, TITLE, ORG, and the\n"
    "phone and fax numbers as TEL of TYPE voice and fax. kavro-db import-vcard reads the file\n"
    "back into the same list.\n"
    "A phone list that kavro-db check finds damaged is refused (status 1); with --salvage the\n"
    "people that can still be read are written all the same, with a warning, and the status\n"
    "is still 1, since the file may not hold the whole list. kavro-db repair mends the list.\n";

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A content line of the file, unfolded, with where each of its pieces lies in the file.
struct ContentLine {
  struct Piece {
    std::size_t start;  // the byte of text where the piece begins
    int line;           // its line of the file
    int column;         // the column of its first character there
  };
  std::string text;
  std::vector<Piece> pieces;

  int line() const { return pieces.front().line; }
  // The place in the file of the character at byte `at` of text.
  InputProblem place(std::size_t at, const std::string& message) const {
    std::size_t p = pieces.size() - 1;
    while (p > 0 && pieces[p].start > at) --p;
    const Piece& piece = pieces[p];
    const std::string_view from_piece = std::string_view(text).substr(piece.start);
    return {piece.line, message, piece.column - 1 + column_at(from_piece, at - piece.start)};
  }
};

// Takes the content lines of an input one at a time: a line that begins with a blank or a tab
// goes on the one before it (RFC 6350 3.2); line ends are LF or CR LF; empty lines are skipped.
class ContentLineReader {
 public:
  explicit ContentLineReader(InputBytes& input) : input_(input) {}

  bool next(ContentLine& content) {
    if (!started_) {
      started_ = true;
      if (input_.peek() == 0xEF && input_.peek(1) == 0xBB && input_.peek(2) == 0xBF) {
        for (int i = 0; i < 3; ++i) input_.get();
      }
    }
    content = ContentLine{};
    while (input_.peek() >= 0) {
      const int c = input_.peek();
      const bool folded = c == ' ' || c == '\t';
      if (folded && !content.pieces.empty()) {
        input_.get();
        content.pieces.push_back({content.text.size(), line_, 2});
      } else if (!content.pieces.empty()) {
        return true;
      } else {
        content.pieces.push_back({0, line_, 1});
      }
      for (int b = input_.get(); b >= 0 && b != '\n'; b = input_.get()) {
        content.text += static_cast<char>(b);
      }
      if (!content.text.empty() && content.text.back() == '\r') content.text.pop_back();
      ++line_;
      if (content.text.empty()) content = ContentLine{};
    }
    return !content.pieces.empty();
  }

 private:
  InputBytes& input_;
  int line_ = 1;
  bool started_ = false;
};

// A property of a card: NAME;PARAMETER=VALUE,...:VALUE, the group ("item1.") left out.
struct Property {
  std::string name;                // in upper case
  std::vector<std::string> types;  // the TYPE values in lower case (bare ones of 2.1 as well)
  std::string value_type;          // VALUE, in lower case
  std::string encoding;            // ENCODING
  std::string charset;             // CHARSET
  std::size_t value_start = 0;     // where the value begins in the line's text
};

void add_types(const std::string& values, std::vector<std::string>& types) {
  std::size_t start = 0;
  while (start <= values.size()) {
    std::size_t comma = values.find(',', start);
    if (comma == std::string::npos) comma = values.size();
    types.push_back(lower(values.substr(start, comma - start)));
    start = comma + 1;
  }
}

// Takes a content line apart; false when it is not NAME[;PARAMETERS]:VALUE.
bool parse_property(const std::string& text, Property& property) {
  property = Property{};
  std::size_t at = 0;
  while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) ||
                              text[at] == '-' || text[at] == '.')) {
    ++at;
  }
  std::string name = text.substr(0, at);
  if (name.find('.') != std::string::npos) name = name.substr(name.rfind('.') + 1);
  if (name.empty()) return false;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  property.name = name;
  while (at < text.size() && text[at] == ';') {
    // One parameter: a name, and after '=' values that may be quoted.
    const std::size_t start = ++at;
    bool quoted = false;
    while (at < text.size() && (quoted || (text[at] != ';' && text[at] != ':'))) {
      if (text[at] == '"') quoted = !quoted;
      ++at;
    }
    std::string parameter = text.substr(start, at - start);
    std::string value;
    const std::size_t equals = parameter.find('=');
    if (equals != std::string::npos) {
      for (char c : parameter.substr(equals + 1)) {
        if (c != '"') value += c;
      }
      parameter = parameter.substr(0, equals);
    }
    if (equals == std::string::npos) {
      add_types(parameter, property.types);
    } else if (same_word(parameter, "TYPE")) {
      add_types(value, property.types);
    } else if (same_word(parameter, "VALUE")) {
      property.value_type = lower(value);
    } else if (same_word(parameter, "ENCODING")) {
      property.encoding = value;
    } else if (same_word(parameter, "CHARSET")) {
      property.charset = value;
    }
  }
  if (at >= text.size() || text[at] != ':') return false;
  property.value_start = at + 1;
  return true;
}

// The parts of a value split at each separator that is not escaped, their escapes kept.
std::vector<std::string> split_value(const std::string& value, char separator) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i++, 2);
    } else if (value[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

// A value with its escapes (\\ \, \; \n) undone.
std::string unescaped(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char e = value[++i];
      text += e == 'n' || e == 'N' ? '\n' : e;
    } else {
      text += value[i];
    }
  }
  return text;
}

// The parts of a value split at each separator that is not escaped, each unescaped.
std::vector<std::string> unescaped_parts(const std::string& value, char separator) {
  std::vector<std::string> parts = split_value(value, separator);
  for (std::string& part : parts) part = unescaped(part);
  return parts;
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
  std::string text;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    text += (text.empty() ? "" : between) + word;
  }
  return text;
}

// The name as the list keeps it, surname first, from the components of N: family name, given
// names and other names (the prefix and the suffix are left out); the several values of a
// component are one text.
std::string name_of_n(const std::string& value) {
  std::vector<std::string> components = split_value(value, ';');
  components.resize(3);
  std::vector<std::string> words;
  for (const std::string& component : components) {
    words.push_back(joined(unescaped_parts(component, ','), " "));
  }
  if (words[0].empty()) return "";
  return joined(words, " ");
}

// FN as the list keeps a name: its last word first ("Jürgen Müller" is kept "Müller Jürgen"),
// so that the list, which shows the first word last, shows FN as the card has it.
std::string name_of_fn(const std::string& value) {
  std::string name = unescaped(value);
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  const std::size_t last_space = name.rfind(' ');
  if (last_space == std::string::npos) return name;
  const std::size_t before_end = name.find_last_not_of(' ', last_space);
  return name.substr(last_space + 1) + " " + name.substr(0, before_end + 1);
}

// A TEL's number: a tel: URI of vCard 4.0 without its scheme, an extension as " ext. ".
std::string number_of_tel(const std::string& value, const Property& property) {
  if (property.value_type == "text") return unescaped(value);
  std::string number = value;
  if (number.size() >= 4 && same_word(number.substr(0, 4), "tel:")) number = number.substr(4);
  if (const std::size_t ext = lower(number).find(";ext="); ext != std::string::npos) {
    number = number.substr(0, ext) + " ext. " + number.substr(ext + 5);
  }
  return property.value_type.empty() ? unescaped(number) : number;
}

// A text of a card in the files' bytes and the line it came from.
struct CardText {
  std::string text;
  int line = 0;
  bool given = false;
};

// What a card gives the phone list so far.
struct Card {
  int line = 0;  // of BEGIN:VCARD
  CardText from_n, from_fn, title, company, phone, fax;
};

}  // namespace

int run_import_vcard(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("import-vcard", argc, argv, {"--dir", "--replace"}, import_help,
                       arguments)) {
    return 1;
  }
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("import-vcard", "give one vCard file (see --help)");
  const std::string file = arguments.words[0];
  InputBytes input(file);
  if (!input.opened()) return fail("import-vcard", "cannot read " + file + ": " + input.failure());
  const std::filesystem::path path = phone_path(arguments);
  Loading loading;
  if (!begin_loading("import-vcard", path.string(), *find_database_schema("PHONE.KDB"),
                     arguments.replace, loading)) {
    return 1;
  }
  auto report = [&](const InputProblem& found) {
    std::cerr << problem_text(file, found) << "\n";
    ++loading.problems;
  };

  // The value of a property in the files' bytes, or a problem at the character that has no
  // place there.
  auto value_in_code_page = [&](const ContentLine& content, const Property& property,
                                CardText& to) {
    if (to.given) return;
    to.given = true;
    to.line = content.line();
    if (!property.encoding.empty() && !same_word(property.encoding, "8bit")) {
      report({content.line(), property.name + " is encoded (ENCODING=" + property.encoding +
                                  "), which is not read; export the cards as plain text"});
      return;
    }
    if (!property.charset.empty() && !same_word(property.charset, "utf-8")) {
      report({content.line(), property.name + " is in the character set " + property.charset +
                                  "; only UTF-8 is read"});
      return;
    }
    const std::string_view value = std::string_view(content.text).substr(property.value_start);
    platform::Utf8Failure failure;
    if (!platform::utf8_to_cp437(value, &to.text, &failure)) {
      report(content.place(property.value_start + failure.byte, utf8_problem(failure)));
    }
  };

  auto end_card = [&](Card& card) {
    std::vector<InputProblem> problems;
    const CardText* name = nullptr;
    std::string name_text;
    if (card.from_n.given && !name_of_n(card.from_n.text).empty()) {
      name = &card.from_n;
      name_text = name_of_n(card.from_n.text);
    } else if (card.from_fn.given) {
      name = &card.from_fn;
      name_text = name_of_fn(card.from_fn.text);
    }
    if (name == nullptr) {
      report({card.line, "the card has no name (FN or N)"});
      return;
    }
    const std::vector<std::string> texts = {
        name_text, unescaped(card.title.text),
        joined(unescaped_parts(card.company.text, ';'), ", "), card.phone.text, card.fax.text};
    const std::vector<int> lines = {name->line, card.title.line, card.company.line,
                                    card.phone.line, card.fax.line};
    const std::string record = phone_record_of(texts, lines, problems);
    for (const InputProblem& found : problems) report(found);
    InputProblem taken;
    if (problems.empty() && !add_person(loading, record, name->line, taken)) report(taken);
  };

  ContentLineReader reader(input);
  ContentLine content;
  Property property;
  Card card;
  bool in_card = false;
  while (loading.failure.empty() && reader.next(content)) {
    if (!parse_property(content.text, property)) {
      report({content.line(), "not a vCard line (NAME:VALUE, or NAME;PARAMETERS:VALUE)"});
      continue;
    }
    const std::string value = content.text.substr(property.value_start);
    if (property.name == "BEGIN" && same_word(value, "VCARD")) {
      if (in_card) report({content.line(), "a card begins inside the card of line " +
                                               std::to_string(card.line) + " (no END:VCARD)"});
      card = Card{};
      card.line = content.line();
      in_card = true;
      continue;
    }
    if (!in_card) {
      report({content.line(), "a line outside a card (BEGIN:VCARD ... END:VCARD)"});
      continue;
    }
    if (property.name == "END" && same_word(value, "VCARD")) {
      end_card(card);
      in_card = false;
    } else if (property.name == "VERSION" && value != "3.0" && value != "4.0") {
      report({content.line(), "vCard " + value + " is not read; vCard 3.0 and 4.0 are"});
    } else if (property.name == "N") {
      value_in_code_page(content, property, card.from_n);
    } else if (property.name == "FN") {
      value_in_code_page(content, property, card.from_fn);
    } else if (property.name == "TITLE") {
      value_in_code_page(content, property, card.title);
    } else if (property.name == "ORG") {
      value_in_code_page(content, property, card.company);
    } else if (property.name == "TEL") {
      bool fax = false;
      for (const std::string& type : property.types) fax = fax || type == "fax";
      CardText& number = fax ? card.fax : card.phone;
      const bool first = !number.given;
      value_in_code_page(content, property, number);
      if (first) number.text = number_of_tel(number.text, property);
    }
  }
  if (!input.failure().empty()) {
    loading.failure = "cannot read " + file + ": " + input.failure();
  } else if (in_card && loading.failure.empty()) {
    report({card.line, "the card has no END:VCARD"});
  }
  return end_import(loading);
}

namespace {

// One person of the list as a vCard 4.0.
std::string card_of(const std::string& record) {
  auto field = [&](int f) {
    const char* text = record.data() + phone_fields[f].offset;
    return std::string(text, strnlen(text, phone_fields[f].length));
  };
  const std::string name = field(0);
  const std::size_t space = name.find(' ');
  const std::string surname = name.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : name.substr(space + 1);
  // The list shows a name with its first word moved to the end.
  const std::string shown = rest.empty() ? surname : rest + " " + surname;
  std::string card = folded_line("BEGIN:VCARD") + folded_line("VERSION:4.0") +
                     folded_line("PRODID:-//Kavro//Sales Cycle Planner Phone List//EN") +
                     folded_line("FN:" + escaped_text(shown)) +
                     folded_line("N:" + escaped_text(surname) + ";" + escaped_text(rest) + ";;;");
  if (!field(1).empty()) card += folded_line("TITLE:" + escaped_text(field(1)));
  if (!field(2).empty()) card += folded_line("ORG:" + escaped_text(field(2)));
  if (!field(3).empty()) card += folded_line("TEL;TYPE=voice;VALUE=text:" + escaped_text(field(3)));
  if (!field(4).empty()) card += folded_line("TEL;TYPE=fax;VALUE=text:" + escaped_text(field(4)));
  return card + folded_line("END:VCARD");
}

}  // namespace

int run_export_vcard(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("export-vcard", argc, argv, {"--dir", "--salvage"}, export_help,
                       arguments)) {
    return 1;
  }
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("export-vcard", "give one vCard file (see --help)");
  std::vector<std::string> records;
  bool complete = false;
  if (!read_phone_list("export-vcard", arguments, records, complete)) return 1;
  std::string text;
  for (const std::string& record : records) text += card_of(record);
  return write_export("export-vcard", arguments.words[0], text, records.size(), complete);
}
