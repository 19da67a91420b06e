// The field layouts of the module's databases as the data tool shows them.
#include "layouts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "csv.h"
#include "engine/block_file.h"
#include "planner/plan_records.h"
#include "platform/code_page.h"

namespace {

// Describes the fields of seven databases and converts records between their fixed bytes and text.
// Going out, ListingText::add walks the layout and appends a record as CSV or JSON; csv_text and
// json_text wrap it for a ready list of records. Coming in, csv_field_texts sorts the columns of a
// row by field, and record_from_texts writes the texts into a fresh record and collects problems.
// csv_columns, column_name, csv_field_texts and add must agree on the number and order of columns,
// where a plan key takes two.
const std::vector<DatabaseLayout>& layouts() {
  // Field f is paired by position with schema->fields[f], whose offset the code below uses, so the
  // fields must stay in the order of the schema; a swapped pair would read the wrong bytes without
  // an error. The table is static, which keeps the pointers given out by find_layout valid.
  static const std::vector<DatabaseLayout> all = {
      {&program_databases[0],
       {{"plan_key", FieldShape::plan_key, 1, 74},
        {"prospect", FieldShape::slots, 15, 26},
        {"qualify_answer", FieldShape::slots, 6, 26},
        {"qualify_name", FieldShape::slots, 6, 26},
        {"verify", FieldShape::slots, 8, 26},
        {"commit", FieldShape::slots, 5, 26},
        {"closing", FieldShape::slots, 3, 26}}},
      {&program_databases[1],
       {{"name", FieldShape::text, 1, 26},
        {"title", FieldShape::text, 1, 26},
        {"company", FieldShape::text, 1, 71},
        {"phone", FieldShape::text, 1, 26},
        {"fax", FieldShape::text, 1, 26}}},
      {&program_databases[2],
       {{"day_key", FieldShape::text, 1, 5},
        {"date", FieldShape::text, 1, 9},
        {"slot", FieldShape::slots, 16, 41}}},
      {&program_databases[3],
       {{"day_key", FieldShape::text, 1, 5},
        {"date", FieldShape::text, 1, 9},
        {"activity", FieldShape::slots, 8, 61}}},
      {&program_databases[4],
       {{"year_index", FieldShape::number, 1, 2}, {"first_weekday", FieldShape::numbers, 12, 2}}},
      {&program_databases[5],
       {{"topic", FieldShape::text, 1, 4},
        {"line_code", FieldShape::slots, 30, 4},
        {"line", FieldShape::slots, 30, 81}}},
      {&program_databases[6],
       {{"key", FieldShape::text, 1, 2},
        {"keycon_display", FieldShape::number, 1, 2},
        {"video_mode", FieldShape::number, 1, 2},
        {"area_code", FieldShape::text, 1, 4},
        {"field4", FieldShape::number, 1, 2},
        {"printer_state", FieldShape::number, 1, 2},
        {"field6", FieldShape::text, 1, 3}}},
  };
  return all;
}

// The size bounds the search, so a text that fills its slot without a NUL does not run on into the
// next slot.
std::string text_at(const unsigned char* bytes, int size) {
  const char* text = reinterpret_cast<const char*>(bytes);
  return std::string(text, strnlen(text, static_cast<std::size_t>(size)));
}

std::string number_at(const unsigned char* bytes) {
  // The cast to a signed type comes before the conversion: 0xFFFF gives -1, not 65535.
  return std::to_string(static_cast<std::int16_t>(get_u16(bytes)));
}

bool is_list(FieldShape shape) {
  return shape == FieldShape::slots || shape == FieldShape::numbers;
}
bool is_number(FieldShape shape) {
  return shape == FieldShape::number || shape == FieldShape::numbers;
}

// A text as a JSON string, escaped where JSON needs it: each byte the character the code page
// shows for it, written in UTF-8, or (raw) the character of the byte's own number, 127 and up as
// \u escapes.
void append_json_string(std::string& out, const char* text, std::size_t size, bool raw) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x80 && !raw) {
      platform::append_utf8(&out, platform::cp437_to_unicode(c));
    } else if (c < 0x20 || c >= 0x7F) {
      const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      out.append(escape, sizeof escape);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// A field as a CSV column, in UTF-8 or (raw) in the file's own bytes: quoted when it holds a
// comma, a quote or a line break.
void append_csv_field(std::string& out, const char* text, std::size_t size, bool raw) {
  std::string utf8;
  if (!raw) {
    utf8 = platform::cp437_to_utf8(std::string_view(text, size));
    text = utf8.data();
    size = utf8.size();
  }
  const char* end = text + size;
  bool plain = std::none_of(text, end, [](char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
  });
  if (plain) {
    out.append(text, size);
    return;
  }
  out += '"';
  for (const char* c = text; c != end; ++c) {
    if (*c == '"') out += '"';
    out += *c;
  }
  out += '"';
}

void append_number(std::string& out, const unsigned char* bytes) {
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int16_t>(get_u16(bytes)));
  out.append(digits, end.ptr);
}

// The bytes of a text slot up to its first NUL.
std::size_t text_length(const unsigned char* bytes, int size) {
  return strnlen(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

// The value of one field of a record: one text for text and number fields, one per slot or
// number for the list shapes.
struct FieldValue {
  const FieldLayout* layout;
  std::vector<std::string> values;
};

std::vector<FieldValue> record_values(const DatabaseLayout& layout, const std::string& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
  std::vector<FieldValue> values;
  for (std::size_t f = 0; f < layout.fields.size(); ++f) {
    const FieldLayout& field = layout.fields[f];
    const unsigned char* start = bytes + layout.schema->fields[f].offset;
    FieldValue value{&field, {}};
    for (int i = 0; i < field.count; ++i) {
      const unsigned char* part = start + i * field.size;
      value.values.push_back(is_number(field.shape) ? number_at(part) : text_at(part, field.size));
    }
    values.push_back(std::move(value));
  }
  return values;
}

// The customer name and the plan number of a plan key, so that a CSV reader never meets the
// key's separator byte; a key without the separator gives its whole text and no number.
std::vector<std::string> plan_key_columns(const std::string& key) {
  std::string number;
  // The mark is looked for first because a key without it has no number to parse; the column then
  // stays empty. std::to_string gives the number without padding zeros, and plan_key_of puts them
  // back.
  if (key.find(kPlanNumberMark) != std::string::npos) number = std::to_string(PlanNumber(key.c_str()));
  return {PlanCustomerName(key.c_str()), number};
}

}  // namespace

// The header must name as many columns as ListingText::add writes for a record. For the plans that
// is 2 for the key and 15 + 6 + 6 + 8 + 5 + 3 for the slots, 45 in all.
std::vector<std::string> csv_columns(const DatabaseLayout& layout) {
  std::vector<std::string> columns;
  for (const FieldLayout& field : layout.fields) {
    if (field.shape == FieldShape::plan_key) {
      columns.insert(columns.end(), {"customer", "plan_number"});
      continue;
    }
    if (!is_list(field.shape)) {
      columns.push_back(field.name);
      continue;
    }
    for (int i = 1; i <= field.count; ++i) {
      columns.push_back(std::string(field.name) + "_" + std::to_string(i));
    }
  }
  return columns;
}

namespace {

// The name of value i of a field as its CSV column has it.
std::string column_name(const FieldLayout& field, int i) {
  if (field.shape == FieldShape::plan_key) return i == 0 ? "customer" : "plan_number";
  return is_list(field.shape) ? std::string(field.name) + "_" + std::to_string(i + 1) : field.name;
}

// A text of at most `size` bytes without a NUL (which would end it early), or a problem.
bool fits(const std::string& name, const std::string& text, std::size_t size,
          std::vector<std::string>& problems) {
  if (text.find('\0') != std::string::npos) {
    problems.push_back(name + " holds a NUL byte");
  } else if (text.size() > size) {
    problems.push_back(name + " is " + std::to_string(text.size()) + " characters long; at most " +
                       std::to_string(size) + " fit");
  } else {
    return true;
  }
  return false;
}

// A whole number of at most nine digits, with a minus sign when allowed.
bool whole_number(const std::string& text, bool sign, long& value) {
  std::size_t digits = sign && !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == digits || text.size() - digits > 9) return false;
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // Nine digits reach 999999999 at most, which fits even a 32-bit long, so stol cannot throw for
  // range; the loop above has ruled out text it could not parse.
  value = std::stol(text);
  return true;
}

// The plan key of a customer and a plan number as the planner forms it (0x7F, then the number
// in at least five digits), or the customer alone when the number is empty.
bool plan_key_of(const std::vector<std::string>& texts, std::string& key,
                 std::vector<std::string>& problems) {
  const std::string& customer = texts[0];
  if (customer.find(kPlanNumberMark) != std::string::npos) {
    problems.push_back("customer holds the byte 127, which ends the customer in a plan key");
    return false;
  }
  if (!fits("customer", customer, kPlanKeyLength, problems)) return false;
  key = customer;
  if (texts[1].empty()) return true;
  long number = 0;
  if (!whole_number(texts[1], false, number)) {
    problems.push_back("plan_number is not a number: \"" + texts[1] + "\"");
    return false;
  }
  char digits[16];
  // A customer of 10 bytes with number 7 gives the customer, 0x7F and 00007: 10 + 1 + 5 = 16
  // bytes. A number above 99999 is not cut but takes more digits, so the length is checked after
  // joining.
  std::snprintf(digits, sizeof digits, "%05ld", number);
  key += kPlanNumberMark;
  key += digits;
  if (key.size() > static_cast<std::size_t>(kPlanKeyLength)) {
    problems.push_back("customer and plan_number take " + std::to_string(key.size()) +
                       " bytes; a plan key has " + std::to_string(kPlanKeyLength));
    return false;
  }
  return true;
}

}  // namespace

FieldTexts csv_field_texts(const DatabaseLayout& layout, const std::vector<std::string>& row) {
  FieldTexts texts;
  std::size_t at = 0;
  for (const FieldLayout& field : layout.fields) {
    std::size_t count = field.shape == FieldShape::plan_key ? 2 : static_cast<std::size_t>(field.count);
    std::vector<std::string> values;
    // A short row leaves the later lists short or empty, and columns beyond the last field are not
    // looked at, so checking the width of a row is up to the caller.
    for (std::size_t i = 0; i < count && at < row.size(); ++i) values.push_back(row[at++]);
    texts.push_back(std::move(values));
  }
  return texts;
}

std::string record_from_texts(const DatabaseLayout& layout, const FieldTexts& texts,
                              std::vector<std::string>& problems) {
  // Starts as NULs, so a shorter text is ended and padded without further work, and a slot with no
  // text given stays empty or zero.
  std::string record(layout.schema->record_size, '\0');
  for (std::size_t f = 0; f < layout.fields.size() && f < texts.size(); ++f) {
    const FieldLayout& field = layout.fields[f];
    std::size_t offset = layout.schema->fields[f].offset;
    if (field.shape == FieldShape::plan_key) {
      // JSON gives the key whole, CSV as its customer and number.
      bool whole = texts[f].size() == 1;
      std::string key = whole ? texts[f][0] : "";
      bool good = whole ? fits(field.name, key, field.size, problems)
                        : plan_key_of(texts[f], key, problems);
      if (good) record.replace(offset, key.size(), key);
      continue;
    }
    for (int i = 0; i < field.count && i < static_cast<int>(texts[f].size()); ++i) {
      const std::string& text = texts[f][i];
      std::size_t at = offset + static_cast<std::size_t>(i) * field.size;
      long number = 0;
      if (!is_number(field.shape)) {
        if (fits(column_name(field, i), text, field.size, problems)) record.replace(at, text.size(), text);
      } else if (whole_number(text, true, number) && number >= -32768 && number <= 32767) {
        put_u16(reinterpret_cast<unsigned char*>(record.data() + at),
                static_cast<std::uint16_t>(number));
      } else {
        problems.push_back(column_name(field, i) + " is not a number from -32768 to 32767: \"" +
                           text + "\"");
      }
    }
  }
  // A text with a problem has left its bytes at NUL, so the caller has to look at problems before
  // it uses the record.
  return record;
}

std::string key_description(const DatabaseLayout& layout, const std::string& record) {
  FieldValue key = record_values(layout, record).front();
  if (key.layout->shape == FieldShape::plan_key) {
    std::vector<std::string> columns = plan_key_columns(key.values.front());
    return "customer \"" + platform::cp437_to_utf8(columns[0]) + "\"" +
           (columns[1].empty() ? "" : " plan_number " + columns[1]);
  }
  if (is_number(key.layout->shape)) return std::string(key.layout->name) + " " + key.values.front();
  return std::string(key.layout->name) + " \"" + platform::cp437_to_utf8(key.values.front()) + "\"";
}

const DatabaseLayout* find_layout(const std::string& data_file_name) {
  const DatabaseSchema* schema = find_database_schema(data_file_name.c_str());
  for (const DatabaseLayout& layout : layouts()) {
    // Compares addresses, not names, so it relies on find_database_schema returning an entry of
    // program_databases. A null schema matches no layout and gives nullptr.
    if (layout.schema == schema) return &layout;
  }
  return nullptr;
}

namespace {

// How much text a streamed listing holds before it gives it to its stream.
constexpr std::size_t listing_chunk = 64 * 1024;

}  // namespace

ListingText::ListingText(const DatabaseLayout& layout, bool json, bool raw, std::ostream* out)
    : layout_(layout), json_(json), raw_(raw), out_(out) {
  clear();
}

void ListingText::clear() {
  count_ = 0;
  // The CSV header or the opening bracket is written here, not with the first record, so a listing
  // without records is still well formed.
  text_ = json_ ? std::string(1, '[') : csv_line(csv_columns(layout_));
}

// Room for the records' text at about half their size, so that a large listing seldom grows by
// copying.
void ListingText::expect(std::uint32_t count) {
  if (out_ != nullptr) return;
  text_.reserve(text_.size() + static_cast<std::size_t>(count) * layout_.schema->record_size / 2);
}

void ListingText::add(const std::string& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
  if (json_) text_ += count_ == 0 ? "\n  {" : ",\n  {";
  ++count_;
  for (std::size_t f = 0; f < layout_.fields.size(); ++f) {
    const FieldLayout& field = layout_.fields[f];
    const unsigned char* start = bytes + layout_.schema->fields[f].offset;
    if (!json_ && field.shape == FieldShape::plan_key) {
      std::vector<std::string> columns =
          plan_key_columns(std::string(reinterpret_cast<const char*>(start), text_length(start, field.size)));
      if (f > 0) text_ += ',';
      append_csv_field(text_, columns[0].data(), columns[0].size(), raw_);
      text_ += ',';
      append_csv_field(text_, columns[1].data(), columns[1].size(), raw_);
      continue;
    }
    if (json_) {
      if (f > 0) text_ += ", ";
      append_json_string(text_, field.name, std::strlen(field.name), raw_);
      text_ += ": ";
      if (is_list(field.shape)) text_ += '[';
    }
    for (int i = 0; i < field.count; ++i) {
      const unsigned char* part = start + i * field.size;
      if (f > 0 || i > 0) text_ += json_ ? (i > 0 ? ", " : "") : ",";
      if (is_number(field.shape)) {
        append_number(text_, part);
      } else if (json_) {
        append_json_string(text_, reinterpret_cast<const char*>(part),
                           text_length(part, field.size), raw_);
      } else {
        append_csv_field(text_, reinterpret_cast<const char*>(part),
                         text_length(part, field.size), raw_);
      }
    }
    if (json_ && is_list(field.shape)) text_ += ']';
  }
  text_ += json_ ? "}" : "\n";
  if (out_ != nullptr && text_.size() >= listing_chunk) {
    out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }
}

const std::string& ListingText::finish() {
  // Call this once, after the last add: for JSON a second call would append the closing bracket
  // again. With no records the result is [] on one line.
  if (json_) text_ += count_ == 0 ? "]\n" : "\n]\n";
  return text_;
}

std::string csv_text(const DatabaseLayout& layout, const std::vector<std::string>& records,
                     bool raw) {
  ListingText text(layout, false, raw);
  for (const std::string& record : records) text.add(record);
  return text.finish();
}

std::string json_text(const DatabaseLayout& layout, const std::vector<std::string>& records,
                      bool raw) {
  ListingText text(layout, true, raw);
  for (const std::string& record : records) text.add(record);
  return text.finish();
}
