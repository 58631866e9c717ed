// The program's one JSON value: requests, answers, the model's data, scripts and reports all pass through it.
// Objects keep their keys in insertion order; numbers keep the text they were written with and whether they
// were integers, so an integer of any size keeps every digit and 40 stays distinct from 40.0.
//
// --- Kinds and styles ---
// --- Json ---
// --- Reading and writing ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "result.h"

namespace telvar {

// --- Kinds and styles ---

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// Compact: no blank anywhere. Indented: two spaces per level, one item per line, "key": value.
enum class JsonStyle : std::uint8_t { Compact, Indented };

class Json;
using JsonPair = std::pair<std::string, Json>;
class JsonSaxBuilder;

// --- Json ---

class Json {
 public:
  Json() = default;  // null
  Json(std::nullptr_t) {}
  // A template so that pointers and other scalars never slip into a boolean.
  template <class B>
    requires std::is_same_v<B, bool>
  Json(B b) : kind_(JsonKind::Bool), flag_(b) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Json(I n) {
    if constexpr (std::is_signed_v<I>)
      set_int64(static_cast<std::int64_t>(n));
    else
      set_uint64(static_cast<std::uint64_t>(n));
  }
  // A float written in its shortest form (json_float_text); a non-finite one becomes null.
  Json(double x);
  // The shortest text that reads back as the same 32-bit float.
  Json(float x);
  Json(std::string s) : kind_(JsonKind::String), body_(std::move(s)) {}
  Json(std::string_view s) : kind_(JsonKind::String), body_(std::string(s)) {}
  Json(const char* s) : kind_(JsonKind::String), body_(std::string(s)) {}

  // An integer given as decimal text of any length: an optional "-" and digits without leading zeros.
  // Other text is a defect of the caller.
  static Json integer_text(std::string_view digits);
  static Json array();
  static Json array(std::initializer_list<Json> items);
  static Json object();
  // A key given twice keeps its first position and takes the later value.
  static Json object(std::initializer_list<JsonPair> pairs);

  JsonKind kind() const { return kind_; }
  bool is_null() const { return kind_ == JsonKind::Null; }
  bool is_bool() const { return kind_ == JsonKind::Bool; }
  bool is_number() const { return kind_ == JsonKind::Number; }
  bool is_string() const { return kind_ == JsonKind::String; }
  bool is_array() const { return kind_ == JsonKind::Array; }
  bool is_object() const { return kind_ == JsonKind::Object; }

  // The accessors below expect the matching kind; any other kind is a defect of the caller.
  bool as_bool() const;
  const std::string& as_string() const;
  const std::string& number_text() const;
  // A number written without ".", "e" or "E".
  bool is_integer() const;
  // The correctly rounded double of the number's text; beyond the double range it is ±inf or ±0.0.
  double as_double() const;
  // Nothing for a non-integer (or a non-number) and for an integer outside the 64-bit range.
  std::optional<std::int64_t> as_int64() const;

  // Items of an array, pairs of an object in insertion order; 0 for every other kind.
  std::size_t size() const;
  const std::vector<Json>& items() const;
  std::vector<Json>& items();
  const std::vector<JsonPair>& pairs() const;
  std::vector<JsonPair>& pairs();  // the values may change; changing a key is a defect of the caller

  // Object lookup; nullptr when the key is absent or this is not an object.
  const Json* find(std::string_view key) const;
  Json* find(std::string_view key);
  // The text of a string member; nullptr when the key is absent, its value is not a string, or this is not
  // an object.
  const std::string* find_string(std::string_view key) const;
  // That text, or `fallback` when there is none.
  std::string_view string_or(std::string_view key, std::string_view fallback = {}) const;
  // The value under the key, appended as null when missing (objects only).
  Json& operator[](std::string_view key);
  // Replaces the value in its place, or appends the pair when the key is new (objects only).
  void set(std::string_view key, Json value);
  void push_back(Json value);  // arrays only

  // Structural: same kind, numbers by text and integer flag, arrays item by item, objects pair by pair in
  // order (the key order is part of what this program writes).
  friend bool operator==(const Json& a, const Json& b);

 private:
  friend class JsonSaxBuilder;
  void set_int64(std::int64_t n);
  void set_uint64(std::uint64_t n);
  static Json number(std::string text, bool integer);

  // One body per value, for the kind that uses it: a large request holds a value per number, and its size is
  // most of what reading one costs.
  std::string& text_() { return std::get<0>(body_); }
  const std::string& text_() const { return std::get<0>(body_); }
  std::vector<Json>& items_() { return std::get<1>(body_); }
  const std::vector<Json>& items_() const { return std::get<1>(body_); }
  std::vector<JsonPair>& pairs_() { return std::get<2>(body_); }
  const std::vector<JsonPair>& pairs_() const { return std::get<2>(body_); }

  JsonKind kind_ = JsonKind::Null;
  bool flag_ = false;  // Bool: the value; Number: written as an integer
  // String: the text; Number: the text as written (null and booleans keep an empty text); Array: the items;
  // Object: the pairs, keys unique.
  std::variant<std::string, std::vector<Json>, std::vector<JsonPair>> body_;
};

// --- Reading and writing ---

// Reads one JSON text (surrounding white space allowed, nothing else after the value). Errors have the kind
// "JSONError" and a message with the line and column and what was wrong. A key given twice keeps its first
// position and takes the later value. Nesting deeper than json_max_depth is refused.
Result<Json> json_parse(std::string_view text);
inline constexpr std::size_t json_max_depth = 1000;

std::string json_write(const Json& value, JsonStyle style = JsonStyle::Compact);

// The JSON text of a finite double: its shortest round-trip digits, always with a "." or an exponent
// ("40.0", "0.00001", "1e+16", "1.5e-7"). A non-finite value gives "null".
// The JSON library's error text without its "[json.exception.parse_error.101] " tag: the rest names the
// place and the fault, with the token it quotes cut as unicode::echo_cut cuts. For readers that drive
// the library themselves.
std::string json_library_message(std::string_view what);

std::string json_float_text(double x);
// The same layout for the shortest digits that read back as the same 32-bit float.
std::string json_float_text(float x);

}  // namespace telvar
