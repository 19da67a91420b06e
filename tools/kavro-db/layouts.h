// How the data tool shows the records of the module's seven databases: each field of a record
// as a text, a list of fixed slots of text, a 16-bit number or a list of them, with the names
// used for CSV columns and JSON keys.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/schemas/databases.h"
#include "tool.h"

enum class FieldShape {
  text,     // one text, up to its first NUL
  slots,    // count slots of size bytes, each a text up to its first NUL
  number,   // one signed 16-bit little-endian number
  numbers,  // count of them
  plan_key, // a plan's key: shown in CSV as the customer name and the plan number
};

struct FieldLayout {
  const char* name;
  FieldShape shape;
  int count;  // slots or numbers in the field (1 for text and number)
  int size;   // bytes of one slot or number
};

struct DatabaseLayout {
  const DatabaseSchema* schema;
  std::vector<FieldLayout> fields;  // one per field of the schema, in order
};

// The layout of one of the seven databases by its data file name, or null.
const DatabaseLayout* find_layout(const std::string& data_file_name);

// The CSV column names: a list field gives NAME_1 .. NAME_count, a plan key the two columns
// customer and plan_number.
std::vector<std::string> csv_columns(const DatabaseLayout& layout);

// The values of each field of a record as the dump shows them, one list per field: one text
// for a text or a number, count of them for a list; a plan key as customer and plan number
// (CSV) or as one text, the whole key (JSON).
using FieldTexts = std::vector<std::vector<std::string>>;

// A CSV row of the dump's columns split into the values of each field.
FieldTexts csv_field_texts(const DatabaseLayout& layout, const std::vector<std::string>& row);

// Builds the record the values show, the way back from the dump: texts (in the database files'
// bytes) of at most the bytes of their slot without a NUL, numbers -32768 to 32767, a plan key
// from its customer and its number. Each problem is added as a message naming its column.
std::string record_from_texts(const DatabaseLayout& layout, const FieldTexts& texts,
                              std::vector<std::string>& problems);

// The key of a record as a message names it: name "Ada", customer "Acme" plan_number 3.
std::string key_description(const DatabaseLayout& layout, const std::string& record);

// A listing of records as the dump shows them, made a record at a time into one text: CSV (the
// header row of column names, then one row per record) or a JSON array of objects, one per
// line. Texts are written in UTF-8, each byte the character code page 437 shows for it; raw,
// CSV keeps the bytes as they are and JSON gives each byte as the character 0..255 of its
// number (\u escapes where needed).
// Given a stream, the text goes out to it as it grows, a few pages at a time, so that a listing
// of any length takes the same memory; it is then not cleared once any of it has gone out.
class ListingText : public RecordSink {
 public:
  ListingText(const DatabaseLayout& layout, bool json, bool raw, std::ostream* out = nullptr);
  void expect(std::uint32_t count) override;
  void add(const std::string& record) override;
  void clear() override;
  std::size_t count() const { return count_; }
  // The whole text, ended (or, given a stream, what it has not yet been given); nothing is
  // added after it.
  const std::string& finish();

 private:
  const DatabaseLayout& layout_;
  bool json_;
  bool raw_;
  std::ostream* out_;
  std::size_t count_ = 0;
  std::string text_;
};

// The records as CSV: the header row of column names, then one row per record.
std::string csv_text(const DatabaseLayout& layout, const std::vector<std::string>& records,
                     bool raw);
// The records as a JSON array of objects, one per line.
std::string json_text(const DatabaseLayout& layout, const std::vector<std::string>& records,
                      bool raw);
