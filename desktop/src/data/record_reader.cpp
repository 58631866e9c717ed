/*
 * Turns JSON text into a RawJson tree that keeps repeated keys, then checks records and picks
 * their fields out of it. The parser's events drive a builder that puts each value into the
 * innermost open container. The record readers hand out pointers and references into that tree, so
 * it must outlive them, and they report a wrong shape by throwing RecordFault. raw_to_json
 * converts a part of the tree into the general Json value.
 */
#include "record_reader.h"

// --- Reading JSON as written ---
// --- Records ---

#include <nlohmann/json.hpp>

namespace telvar::desktop {

// --- Reading JSON as written ---

namespace {

// Builds RawJson straight from the reader's SAX events.
class RawJsonBuilder {
 public:
  using nl = nlohmann::json;

  bool null() { return place(RawJson{}), true; }
  bool boolean(bool b) {
    RawJson v;
    v.kind = JsonKind::Bool;
    v.flag = b;
    return place(std::move(v)), true;
  }
  // The library hands integers over as values without their text, so the text is made again from
  // the value.
  bool number_integer(nl::number_integer_t n) { return number(std::to_string(n)); }
  bool number_unsigned(nl::number_unsigned_t n) { return number(std::to_string(n)); }
  bool number_float(nl::number_float_t, const nl::string_t& text) {
    std::string kept = text;
    // The reader writes the locale's decimal point into the text; ours is always ".".
    for (char& c : kept)
      if ((c < '0' || c > '9') && c != '-' && c != '+' && c != 'e' && c != 'E') c = '.';
    return number(std::move(kept));
  }
  bool string(nl::string_t& s) {
    RawJson v;
    v.kind = JsonKind::String;
    v.text = std::move(s);
    return place(std::move(v)), true;
  }
  bool binary(nl::binary_t&) { return false; }  // never produced by the JSON text reader
  bool start_object(std::size_t) { return open(JsonKind::Object); }
  bool start_array(std::size_t) { return open(JsonKind::Array); }
  bool end_object() { return stack_.pop_back(), true; }
  bool end_array() { return stack_.pop_back(), true; }
  bool key(nl::string_t& k) {
    // The pair goes in with a null value, which the next value event replaces through place. A
    // repeated key just adds another pair.
    stack_.back()->pairs.push_back({std::move(k), RawJson{}});
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    message_ = json_library_message(ex.what());
    return false;
  }

  const std::string& message() const { return message_; }
  RawJson& root() { return root_; }

 private:
  // An open container is always the last item of its parent, so the pointers on the stack stay valid.
  RawJson& place(RawJson value) {
    // With no container open, the value is the whole document.
    if (stack_.empty()) return root_ = std::move(value);
    RawJson& parent = *stack_.back();
    if (parent.kind == JsonKind::Array) return parent.items.emplace_back(std::move(value));
    // key has already pushed the pair, so the last one is waiting for this value.
    return parent.pairs.back().second = std::move(value);
  }
  // Puts an empty container into its parent, then makes it the innermost one. The depth check
  // comes first, so json_max_depth containers may be open at once and one more ends the parse.
  bool open(JsonKind kind) {
    // Values are released recursively: refuse depths that could exhaust a thread's stack.
    if (stack_.size() >= json_max_depth) {
      message_ = "nesting deeper than " + std::to_string(json_max_depth) + " levels";
      return false;
    }
    RawJson v;
    v.kind = kind;
    // The stack needs the address inside the tree that place returns; the local v is gone after
    // this call.
    stack_.push_back(&place(std::move(v)));
    return true;
  }
  bool number(std::string text) {
    RawJson v;
    v.kind = JsonKind::Number;
    v.text = std::move(text);
    return place(std::move(v)), true;
  }

  std::vector<RawJson*> stack_;
  RawJson root_;
  std::string message_;
};

}  // namespace

Result<RawJson> raw_json_parse(std::string_view text) {
  RawJsonBuilder builder;
  // The parse stops as soon as an event returns false, so a syntax error and too deep nesting both
  // arrive below with their message set.
  if (nlohmann::json::sax_parse(text, &builder)) return std::move(builder.root());
  return Error{"JSONError", builder.message()};
}

Json raw_to_json(const RawJson& raw) {
  switch (raw.kind) {
    case JsonKind::Null: return Json();
    case JsonKind::Bool: return Json(raw.flag);
    case JsonKind::String: return Json(raw.text);
    case JsonKind::Number: {
      // The general reader keeps the number's text and kind exactly as written.
      auto number = json_parse(raw.text);
      if (!number) throw Defect("a number the JSON reader accepted does not read again: " + raw.text);
      return std::move(*number);
    }
    case JsonKind::Array: {
      Json out = Json::array();
      for (const RawJson& item : raw.items) out.push_back(raw_to_json(item));
      return out;
    }
    case JsonKind::Object: {
      Json out = Json::object();
      for (const auto& [key, value] : raw.pairs) out.set(key, raw_to_json(value));
      return out;
    }
  }
  return Json();
}

// --- Records ---

void record_fault(const std::string& where, std::string_view what) {
  throw RecordFault{(where.empty() ? std::string() : where + ": ") + std::string(what)};
}

std::vector<const RawJson*> record_fields(const RawJson& value, std::span<const std::string_view> names,
                                          const std::string& where) {
  std::vector<const RawJson*> fields(names.size(), nullptr);
  if (value.kind == JsonKind::Array) {
    if (value.items.size() > names.size())
      record_fault(where, "a record written as a list has more items than fields");
    // A shorter list leaves the remaining fields absent: with three names and two items, fields[2]
    // stays nullptr.
    for (std::size_t i = 0; i < value.items.size(); ++i) fields[i] = &value.items[i];
    return fields;
  }
  if (value.kind != JsonKind::Object) record_fault(where, "a record must be an object or a list");
  for (const auto& [key, field] : value.pairs) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] != key) continue;
      // A key given as null still sets a pointer, so null followed by a value counts as given
      // twice too.
      if (fields[i]) record_fault(where, "the key \"" + key + "\" is given twice");
      fields[i] = &field;
    }
  }
  return fields;
}

std::string record_text(const RawJson* value, const std::string& where, bool required) {
  // `required` concerns only an absent field. A present empty text passes, and a present JSON null
  // fails the kind check below.
  if (!value) {
    if (required) record_fault(where, "a required text is missing");
    return std::string();
  }
  if (value->kind != JsonKind::String) record_fault(where, "must be a text");
  return value->text;
}

namespace {

const RawJson& empty_of(JsonKind kind) {
  // Static, so the reference returned for an absent field stays valid after the call.
  static const RawJson k_list{JsonKind::Array, false, {}, {}, {}};
  static const RawJson k_map{JsonKind::Object, false, {}, {}, {}};
  return kind == JsonKind::Array ? k_list : k_map;
}

}  // namespace

const RawJson& record_list(const RawJson* value, const std::string& where) {
  if (!value) return empty_of(JsonKind::Array);
  if (value->kind != JsonKind::Array) record_fault(where, "must be a list");
  return *value;
}

const RawJson& record_map(const RawJson* value, const std::string& where) {
  if (!value) return empty_of(JsonKind::Object);
  if (value->kind != JsonKind::Object) record_fault(where, "must be an object");
  return *value;
}

std::vector<std::string> record_text_tuple(const RawJson& value, std::size_t n, const std::string& where) {
  // Kind and length are checked before the loop indexes the items, and the loop stops at the first
  // item that is no text.
  bool ok = value.kind == JsonKind::Array && value.items.size() == n;
  for (std::size_t i = 0; ok && i < n; ++i) ok = value.items[i].kind == JsonKind::String;
  if (!ok) record_fault(where, "must be a list of exactly " + std::to_string(n) + " texts");
  std::vector<std::string> out;
  out.reserve(n);
  for (const RawJson& item : value.items) out.push_back(item.text);
  return out;
}

}  // namespace telvar::desktop
