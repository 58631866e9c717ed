#include "json.h"

// --- Json: construction and access ---
// --- Float text ---
// --- Reading: SAX builder ---
// --- Reading: numbers beyond the double range ---
// --- Reading: entry ---
// --- Writing ---

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "num.h"
#include "unicode.h"

namespace telvar {

namespace {

[[noreturn]] void wrong_kind(const char* what) { throw Defect(std::string("Json: ") + what); }

bool text_is_integer(std::string_view text) { return text.find_first_of(".eE") == std::string_view::npos; }

// The JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (digits() == 0) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

// The double of a JSON number text (±inf and ±0.0 beyond the range); nothing for other text.
std::optional<double> number_text_double(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::optional<double> x = num_read_decimal(negative ? text.substr(1) : text);
  if (!x) return std::nullopt;
  return negative ? -*x : *x;
}

}  // namespace

// --- Json: construction and access ---

Json::Json(double x) {
  if (!std::isfinite(x)) return;
  kind_ = JsonKind::Number;
  text_() = json_float_text(x);
}

Json::Json(float x) {
  if (!std::isfinite(x)) return;
  kind_ = JsonKind::Number;
  text_() = json_float_text(x);
}

void Json::set_int64(std::int64_t n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  kind_ = JsonKind::Number;
  flag_ = true;
  text_().assign(buf, r.ptr);
}

void Json::set_uint64(std::uint64_t n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  kind_ = JsonKind::Number;
  flag_ = true;
  text_().assign(buf, r.ptr);
}

Json Json::number(std::string text, bool integer) {
  Json j;
  j.kind_ = JsonKind::Number;
  j.flag_ = integer;
  j.text_() = std::move(text);
  return j;
}

Json Json::integer_text(std::string_view digits) {
  const std::string_view body = !digits.empty() && digits.front() == '-' ? digits.substr(1) : digits;
  const bool canonical = !body.empty() && (body.size() == 1 || body.front() != '0') &&
                         body.find_first_not_of("0123456789") == std::string_view::npos;
  if (!canonical) throw Defect("Json::integer_text: not a decimal integer: " + std::string(digits));
  return number(std::string(digits), true);
}

Json Json::array() {
  Json j;
  j.kind_ = JsonKind::Array;
  j.body_.emplace<1>();
  return j;
}

Json Json::array(std::initializer_list<Json> items) {
  Json j = array();
  j.items_().assign(items.begin(), items.end());
  return j;
}

Json Json::object() {
  Json j;
  j.kind_ = JsonKind::Object;
  j.body_.emplace<2>();
  return j;
}

Json Json::object(std::initializer_list<JsonPair> pairs) {
  Json j = object();
  j.pairs_().reserve(pairs.size());
  for (const JsonPair& p : pairs) j.set(p.first, p.second);
  return j;
}

bool Json::as_bool() const {
  if (kind_ != JsonKind::Bool) wrong_kind("as_bool on a value that is not a boolean");
  return flag_;
}

const std::string& Json::as_string() const {
  if (kind_ != JsonKind::String) wrong_kind("as_string on a value that is not a string");
  return text_();
}

const std::string& Json::number_text() const {
  if (kind_ != JsonKind::Number) wrong_kind("number_text on a value that is not a number");
  return text_();
}

bool Json::is_integer() const { return kind_ == JsonKind::Number && flag_; }

double Json::as_double() const {
  if (kind_ != JsonKind::Number) wrong_kind("as_double on a value that is not a number");
  const std::optional<double> x = number_text_double(text_());
  if (!x) throw Defect("Json: a number holds the text " + text_());
  return *x;
}

std::optional<std::int64_t> Json::as_int64() const {
  if (kind_ != JsonKind::Number || !flag_) return std::nullopt;
  std::int64_t n = 0;
  const auto r = std::from_chars(text_().data(), text_().data() + text_().size(), n);
  if (r.ec != std::errc() || r.ptr != text_().data() + text_().size()) return std::nullopt;
  return n;
}

std::size_t Json::size() const {
  if (kind_ == JsonKind::Array) return items_().size();
  if (kind_ == JsonKind::Object) return pairs_().size();
  return 0;
}

const std::vector<Json>& Json::items() const {
  if (kind_ != JsonKind::Array) wrong_kind("items of a value that is not an array");
  return items_();
}

std::vector<Json>& Json::items() {
  if (kind_ != JsonKind::Array) wrong_kind("items of a value that is not an array");
  return items_();
}

const std::vector<JsonPair>& Json::pairs() const {
  if (kind_ != JsonKind::Object) wrong_kind("pairs of a value that is not an object");
  return pairs_();
}

std::vector<JsonPair>& Json::pairs() {
  if (kind_ != JsonKind::Object) wrong_kind("pairs of a value that is not an object");
  return pairs_();
}

const Json* Json::find(std::string_view key) const {
  if (kind_ != JsonKind::Object) return nullptr;
  for (const JsonPair& p : pairs_())
    if (p.first == key) return &p.second;
  return nullptr;
}

Json* Json::find(std::string_view key) {
  if (kind_ != JsonKind::Object) return nullptr;
  for (JsonPair& p : pairs_())
    if (p.first == key) return &p.second;
  return nullptr;
}

const std::string* Json::find_string(std::string_view key) const {
  const Json* v = find(key);
  return v && v->kind_ == JsonKind::String ? &v->text_() : nullptr;
}

std::string_view Json::string_or(std::string_view key, std::string_view fallback) const {
  const std::string* text = find_string(key);
  return text ? std::string_view(*text) : fallback;
}

Json& Json::operator[](std::string_view key) {
  if (kind_ != JsonKind::Object) wrong_kind("key lookup on a value that is not an object");
  if (Json* v = find(key)) return *v;
  return pairs_().emplace_back(std::string(key), Json()).second;
}

void Json::set(std::string_view key, Json value) { (*this)[key] = std::move(value); }

void Json::push_back(Json value) {
  if (kind_ != JsonKind::Array) wrong_kind("push_back on a value that is not an array");
  items_().push_back(std::move(value));
}

bool operator==(const Json& a, const Json& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case JsonKind::Null: return true;
    case JsonKind::Bool: return a.flag_ == b.flag_;
    case JsonKind::Number: return a.flag_ == b.flag_ && a.text_() == b.text_();
    case JsonKind::String: return a.text_() == b.text_();
    case JsonKind::Array: return a.items_() == b.items_();
    case JsonKind::Object: return a.pairs_() == b.pairs_();
  }
  return false;
}

// --- Float text ---

namespace {

// `sci` is std::to_chars' shortest scientific form of a finite value: "-d.ddde+XX" or "de-XX".
// With the digits d1…dn and e the power of ten of d1:
//   e in [-5, -1]:             "0." then -e-1 zeros then the digits
//   e in [0, 15], n <= e + 1:  the digits, zeros up to e+1 digits, ".0"
//   e in [0, 15], n > e + 1:   the digits with the point after e+1 of them
//   otherwise:                 d1, "." and d2…dn when n > 1, "e", the sign of e ("+" or "-"), |e|
std::string lay_out_float(std::string_view sci) {
  // Laid out in a buffer and made a string once: the longest layout ("-0.0000" and 17 digits) is 24 bytes.
  char out[40];
  std::size_t n_out = 0;
  const auto put = [&](char c) { out[n_out++] = c; };
  const auto put_n = [&](const char* from, std::size_t count) {
    std::memcpy(out + n_out, from, count);
    n_out += count;
  };
  if (sci.front() == '-') {
    put('-');
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  char digits[24];
  std::size_t n_digits = 0;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits[n_digits++] = c;
  int e = 0;
  const char* exp_begin = sci.data() + e_at + 1;
  if (*exp_begin == '+') ++exp_begin;
  std::from_chars(exp_begin, sci.data() + sci.size(), e);
  const int n = static_cast<int>(n_digits);

  if (e >= -5 && e <= -1) {
    put('0');
    put('.');
    for (int i = 0; i < -e - 1; ++i) put('0');
    put_n(digits, n_digits);
  } else if (e >= 0 && e <= 15 && n <= e + 1) {
    put_n(digits, n_digits);
    for (int i = 0; i < e + 1 - n; ++i) put('0');
    put('.');
    put('0');
  } else if (e >= 0 && e <= 15) {
    put_n(digits, static_cast<std::size_t>(e + 1));
    put('.');
    put_n(digits + e + 1, n_digits - static_cast<std::size_t>(e + 1));
  } else {
    put(digits[0]);
    if (n > 1) {
      put('.');
      put_n(digits + 1, n_digits - 1);
    }
    put('e');
    put(e < 0 ? '-' : '+');
    const auto r = std::to_chars(out + n_out, out + sizeof out, e < 0 ? -e : e);
    n_out = static_cast<std::size_t>(r.ptr - out);
  }
  return std::string(out, n_out);
}

template <class F>
std::string float_text(F x) {
  if (!std::isfinite(x)) return "null";
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  return lay_out_float(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

}  // namespace

std::string json_library_message(std::string_view what) {
  if (!what.empty() && what.front() == '[') {
    const std::size_t close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  // The library quotes the whole token it stopped in, which may be most of the input (a text that
  // never closes): the token is cut as echoed input is.
  constexpr std::string_view k_last_read = "last read: '";
  const std::size_t open = what.find(k_last_read);
  if (open == std::string_view::npos) return std::string(what);
  const std::size_t from = open + k_last_read.size();
  std::size_t close = what.rfind("'; expected ");
  if (close == std::string_view::npos || close < from) close = what.back() == '\'' ? what.size() - 1 : what.size();
  std::string out(what.substr(0, from));
  out += unicode::echo_cut(what.substr(from, close - from));
  out += what.substr(close);
  return out;
}

std::string json_float_text(double x) { return float_text(x); }
std::string json_float_text(float x) { return float_text(x); }

// --- Reading: SAX builder ---

namespace {

// A number whose value lies beyond the double range, which the reader would refuse, together with the
// count of numbers before it in the text (its ordinal).
struct NumberOverride {
  std::size_t ordinal;
  std::string text;
};

enum class ParseStop { None, Error, Overflow, TooDeep };

}  // namespace

// Builds the Json value straight from nlohmann's SAX events, never through its own values.
class JsonSaxBuilder {
 public:
  using nl = nlohmann::json;

  explicit JsonSaxBuilder(const std::vector<NumberOverride>& overrides) : overrides_(overrides) {}

  bool null() { return place(Json()), true; }
  bool boolean(bool b) { return place(Json(b)), true; }
  bool number_integer(nl::number_integer_t n) { return number(Json(static_cast<std::int64_t>(n))); }
  bool number_unsigned(nl::number_unsigned_t n) { return number(Json(static_cast<std::uint64_t>(n))); }
  // Also receives integers too large for 64 bits, with every digit in `text`.
  bool number_float(nl::number_float_t, const nl::string_t& text) {
    std::string kept = text;
    // The reader writes the locale's decimal point into the text; ours is always ".".
    for (char& c : kept)
      if ((c < '0' || c > '9') && c != '-' && c != '+' && c != 'e' && c != 'E') c = '.';
    const bool integer = text_is_integer(kept);
    return number(Json::number(std::move(kept), integer));
  }
  bool string(nl::string_t& s) { return place(Json(s)), true; }
  bool binary(nl::binary_t&) { return false; }  // never produced by the JSON text reader

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  // The items and pairs, gathered in this depth's reused list, are moved once into a list of their exact
  // size: growing each container in place would touch about twice the memory it keeps.
  bool end_object() { return close(stack_.back().node->pairs_(), scratch_[stack_.size() - 1].pairs); }
  bool end_array() { return close(stack_.back().node->items_(), scratch_[stack_.size() - 1].items); }

  bool key(nl::string_t& k) {
    Frame& f = stack_.back();
    std::vector<JsonPair>& pairs = scratch_[stack_.size() - 1].pairs;
    if (f.index) {
      const auto [it, inserted] = f.index->try_emplace(k, pairs.size());
      if (!inserted) return f.slot = it->second, true;
    } else {
      for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].first == k) return f.slot = i, true;
    }
    f.slot = pairs.size();
    pairs.emplace_back(k, Json());
    // Duplicate keys are looked for at every key: beyond a few keys a hash index keeps that linear.
    if (!f.index && pairs.size() > k_linear_keys) {
      f.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < pairs.size(); ++i) f.index->emplace(pairs[i].first, i);
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& ex) {
    if (ex.id == k_number_overflow_id) {
      stop_ = ParseStop::Overflow;
      overflow_end_ = position;
      message_ = "number overflow parsing '" + last_token + "'";
      return false;
    }
    stop_ = ParseStop::Error;
    message_ = json_library_message(ex.what());
    return false;
  }

  ParseStop stop() const { return stop_; }
  const std::string& message() const { return message_; }
  std::size_t overflow_end() const { return overflow_end_; }
  Json& root() { return root_; }

 private:
  static constexpr int k_number_overflow_id = 406;
  static constexpr std::size_t k_linear_keys = 16;
  static constexpr std::size_t k_kept_as_gathered = 4096;

  struct Frame {
    Json* node;
    std::size_t slot = 0;  // objects: the pair that the next value fills
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  // The items or pairs of the open container at each depth gather in that depth's lists until it ends;
  // an open container is always the last of its parent's, so the pointers on the stack stay valid.
  Json& place(Json value) {
    if (stack_.empty()) return root_ = std::move(value);
    Frame& f = stack_.back();
    Gathered& gathered = scratch_[stack_.size() - 1];
    if (f.node->kind_ == JsonKind::Array) return gathered.items.emplace_back(std::move(value));
    return gathered.pairs[f.slot].second = std::move(value);
  }

  template <class T>
  bool close(std::vector<T>& kept, std::vector<T>& gathered) {
    if (gathered.size() >= k_kept_as_gathered) {
      // A long list is kept as it was gathered: a copy would hold it twice at once, and the room past its
      // end, in blocks of this size, is never written.
      kept = std::move(gathered);
      gathered = std::vector<T>();
    } else {
      kept.assign(std::make_move_iterator(gathered.begin()), std::make_move_iterator(gathered.end()));
      gathered.clear();
    }
    stack_.pop_back();
    return true;
  }

  bool open(Json container) {
    // Values are released and written recursively: refuse depths that could exhaust a thread's stack.
    if (stack_.size() >= json_max_depth) {
      stop_ = ParseStop::TooDeep;
      return false;
    }
    stack_.push_back(Frame{&place(std::move(container)), 0, nullptr});
    if (scratch_.size() < stack_.size()) scratch_.emplace_back();
    return true;
  }

  bool number(Json value) {
    if (next_override_ < overrides_.size() && overrides_[next_override_].ordinal == numbers_seen_) {
      value.text_() = overrides_[next_override_].text;
      value.flag_ = text_is_integer(value.text_());
      ++next_override_;
    }
    ++numbers_seen_;
    place(std::move(value));
    return true;
  }

  const std::vector<NumberOverride>& overrides_;
  std::size_t next_override_ = 0;
  std::size_t numbers_seen_ = 0;
  struct Gathered {
    std::vector<Json> items;
    std::vector<JsonPair> pairs;
  };

  std::vector<Frame> stack_;
  std::vector<Gathered> scratch_;  // by depth
  Json root_;
  ParseStop stop_ = ParseStop::None;
  std::string message_;
  std::size_t overflow_end_ = 0;
};

// --- Reading: numbers beyond the double range ---

namespace {

// The reader refuses a number whose value overflows a double ("1e400", an integer of more than 308 digits),
// though its text is valid JSON and must be kept. Such numbers are replaced by a zero of the same length
// ("0e000"), so that positions in later error messages still hold, and their text is handed to the builder by
// ordinal. Number tokens are the runs of number characters outside strings; where the text is not valid JSON
// this count may drift, but only after the point where the reader stops anyway.
std::vector<NumberOverride> replace_overflowing_numbers(std::string& text) {
  std::vector<NumberOverride> overrides;
  std::size_t ordinal = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && std::string_view("0123456789+-.eE").find(text[i]) != std::string_view::npos) ++i;
    const std::string_view token(text.data() + start, i - start);
    const std::optional<double> x = is_json_number(token) ? number_text_double(token) : std::nullopt;
    if (x && std::isinf(*x) && token.size() >= 3) {
      overrides.push_back({ordinal, std::string(token)});
      text.replace(start, token.size(), "0e" + std::string(token.size() - 2, '0'));
    }
    ++ordinal;
  }
  return overrides;
}

// Line and column (both from 1) of the byte at `offset`, counted as the reader counts them.
std::string place_text(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where nesting first exceeds json_max_depth; the text up to there was read as valid JSON.
std::size_t too_deep_offset(std::string_view text) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > json_max_depth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

// --- Reading: entry ---

namespace {

Result<Json> run_parse(std::string_view text, const std::vector<NumberOverride>& overrides, bool& overflow) {
  JsonSaxBuilder builder(overrides);
  const bool ok = nlohmann::json::sax_parse(text, &builder);
  overflow = builder.stop() == ParseStop::Overflow;
  if (ok) return std::move(builder.root());
  if (builder.stop() == ParseStop::TooDeep)
    return Error{"JSONError", "parse error at " + place_text(text, too_deep_offset(text)) +
                                  ": nesting deeper than " + std::to_string(json_max_depth) + " levels"};
  if (builder.stop() == ParseStop::Overflow)
    return Error{"JSONError",
                 "parse error at " + place_text(text, builder.overflow_end() - 1) + ": " + builder.message()};
  return Error{"JSONError", builder.message()};
}

}  // namespace

namespace {

Result<Json> parse_with_overflow(std::string_view text) {
  static const std::vector<NumberOverride> k_none;
  bool overflow = false;
  Result<Json> first = run_parse(text, k_none, overflow);
  if (!overflow) return first;
  std::string patched(text);
  const std::vector<NumberOverride> overrides = replace_overflowing_numbers(patched);
  // Only a token that the reader cuts differently (invalid JSON such as "1e400e") still overflows here.
  return run_parse(patched, overrides, overflow);
}

}  // namespace

Result<Json> json_parse(std::string_view text) {
  Result<Json> parsed = parse_with_overflow(text);
  if (!parsed) return parsed;
  // The library's reader takes a NUL byte for the end of the input, so a value followed by a NUL and
  // anything else would pass. A NUL inside the value fails on its own (it is no JSON character), so
  // one found here lies after the value.
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return parsed;
  return Error{"JSONError", "parse error at " + place_text(text, nul) +
                                ": syntax error while parsing value - unexpected NUL byte; expected end of input"};
}

// --- Writing ---

namespace {

// Each ill-formed part as one U+FFFD (utf8_next reads a maximal subpart as one), the rest unchanged.
std::string with_replacements(std::string_view s) {
  std::string repaired;
  repaired.reserve(s.size() + 2);
  for (std::size_t pos = 0; pos < s.size();) unicode::utf8_append(repaired, unicode::utf8_next(s, pos));
  return repaired;
}

void write_string(std::string& out, std::string_view s) {
  static constexpr char k_hex[] = "0123456789abcdef";
  // Bytes that are not UTF-8 (a file name, a line from outside) would make the whole text no JSON.
  if (!unicode::utf8_valid(s)) {
    write_string(out, with_replacements(s));
    return;
  }
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out.push_back(k_hex[c >> 4]);
        out.push_back(k_hex[c & 0xF]);
    }
  }
  out.append(s, run);
  out.push_back('"');
}

void new_line(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write_value(std::string& out, const Json& v, JsonStyle style, int depth) {
  const bool indented = style == JsonStyle::Indented;
  switch (v.kind()) {
    case JsonKind::Null: out += "null"; return;
    case JsonKind::Bool: out += v.as_bool() ? "true" : "false"; return;
    case JsonKind::Number: out += v.number_text(); return;
    case JsonKind::String: write_string(out, v.as_string()); return;
    case JsonKind::Array: {
      const std::vector<Json>& items = v.items();
      out.push_back('[');
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        if (indented) new_line(out, depth + 1);
        write_value(out, items[i], style, depth + 1);
      }
      if (indented && !items.empty()) new_line(out, depth);
      out.push_back(']');
      return;
    }
    case JsonKind::Object: {
      const std::vector<JsonPair>& pairs = v.pairs();
      out.push_back('{');
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) out.push_back(',');
        if (indented) new_line(out, depth + 1);
        write_string(out, pairs[i].first);
        out += indented ? ": " : ":";
        write_value(out, pairs[i].second, style, depth + 1);
      }
      if (indented && !pairs.empty()) new_line(out, depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string json_write(const Json& value, JsonStyle style) {
  std::string out;
  write_value(out, value, style, 0);
  return out;
}

}  // namespace telvar
