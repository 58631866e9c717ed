// Reading the desktop's embedded data texts into records. A general JSON reader merges a key given twice,
// but these records refuse one inside a record while a map keeps the later value, so the texts are first
// read into RawJson, which keeps every pair as written; the record readers then apply the rules.
// Shared by the readers of the model index and the catalog only.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

struct RawJsonPair;

// A JSON value as written: numbers keep their text, objects every pair in order, repeated keys included.
struct RawJson {
  JsonKind kind = JsonKind::Null;
  bool flag = false;  // Bool: the value
  std::string text;   // String: the text; Number: the number as written
  std::vector<RawJson> items;
  // A struct of its own, not std::pair: a pair cannot be named over RawJson before RawJson is complete.
  std::vector<RawJsonPair> pairs;
};

struct RawJsonPair {
  std::string first;  // the key
  RawJson second;
};

// One JSON text, nothing but white space after the value. The error's message names the line and column.
Result<RawJson> raw_json_parse(std::string_view text);

// The generic value, for parts that are held as JSON (math trees); a repeated key keeps the later value.
Json raw_to_json(const RawJson& raw);

// A fault of a record, with the place it was found ("caps.orv_x.eq[2]"); the readers throw it inside and
// turn it into an error at their boundary.
struct RecordFault {
  std::string message;
};

[[noreturn]] void record_fault(const std::string& where, std::string_view what);

// The values of a record's fields by position (nullptr where absent), the record written either as an
// object (unknown keys skipped, a key given twice refused) or as a list of its field values in order (no
// more items than fields). Anything else is refused.
std::vector<const RawJson*> record_fields(const RawJson& value, std::span<const std::string_view> names,
                                          const std::string& where);

// Field readers: `value` may be nullptr (absent). A JSON null is refused by all but the optional ones.
std::string record_text(const RawJson* value, const std::string& where, bool required);
const RawJson& record_list(const RawJson* value, const std::string& where);  // absent reads as empty
const RawJson& record_map(const RawJson* value, const std::string& where);   // absent reads as empty
// A list of exactly `n` texts (the pairs and triples of the data).
std::vector<std::string> record_text_tuple(const RawJson& value, std::size_t n, const std::string& where);

}  // namespace telvar::desktop
