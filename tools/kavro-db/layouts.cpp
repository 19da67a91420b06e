// The field layouts of the module's databases as the data tool shows them.
#include "layouts.h"

#include <cstdio>
#include <cstring>

#include "csv.h"
#include "engine/block_file.h"
#include "planner/plan_records.h"

namespace {

const std::vector<DatabaseLayout>& layouts() {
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

std::string text_at(const unsigned char* bytes, int size) {
  const char* text = reinterpret_cast<const char*>(bytes);
  return std::string(text, strnlen(text, static_cast<std::size_t>(size)));
}

std::string number_at(const unsigned char* bytes) {
  return std::to_string(static_cast<std::int16_t>(get_u16(bytes)));
}

bool is_list(FieldShape shape) {
  return shape == FieldShape::slots || shape == FieldShape::numbers;
}
bool is_number(FieldShape shape) {
  return shape == FieldShape::number || shape == FieldShape::numbers;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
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
  if (key.find(kPlanNumberMark) != std::string::npos) number = std::to_string(PlanNumber(key.c_str()));
  return {PlanCustomerName(key.c_str()), number};
}

// A list field gives the columns NAME_1 .. NAME_count.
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

std::vector<std::string> csv_fields(const DatabaseLayout& layout, const std::string& record) {
  std::vector<std::string> fields;
  for (FieldValue& value : record_values(layout, record)) {
    if (value.layout->shape == FieldShape::plan_key) value.values = plan_key_columns(value.values.front());
    for (std::string& text : value.values) fields.push_back(std::move(text));
  }
  return fields;
}

// A record as one JSON object.
std::string json_object(const DatabaseLayout& layout, const std::string& record) {
  std::string out = "{";
  bool first = true;
  for (const FieldValue& value : record_values(layout, record)) {
    out += first ? "" : ", ";
    first = false;
    out += json_string(value.layout->name) + ": ";
    bool number = is_number(value.layout->shape);
    auto one = [number](const std::string& text) { return number ? text : json_string(text); };
    if (!is_list(value.layout->shape)) {
      out += one(value.values.front());
      continue;
    }
    out += "[";
    for (std::size_t i = 0; i < value.values.size(); ++i) {
      out += (i == 0 ? "" : ", ") + one(value.values[i]);
    }
    out += "]";
  }
  return out + "}";
}

}  // namespace

const DatabaseLayout* find_layout(const std::string& data_file_name) {
  const DatabaseSchema* schema = find_database_schema(data_file_name.c_str());
  for (const DatabaseLayout& layout : layouts()) {
    if (layout.schema == schema) return &layout;
  }
  return nullptr;
}

std::string csv_text(const DatabaseLayout& layout, const std::vector<std::string>& records) {
  std::string text = csv_line(csv_columns(layout));
  for (const std::string& record : records) text += csv_line(csv_fields(layout, record));
  return text;
}

std::string json_text(const DatabaseLayout& layout, const std::vector<std::string>& records) {
  std::string text = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    text += i == 0 ? "\n  " : ",\n  ";
    text += json_object(layout, records[i]);
  }
  return text + (records.empty() ? "]\n" : "\n]\n");
}
