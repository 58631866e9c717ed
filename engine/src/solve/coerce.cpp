#include "coerce.h"

// --- Texts of values ---
// --- Items and numbers ---
// --- text, choice, boolean ---
// --- integer ---
// --- vector and matrix ---
// --- edges ---
// --- Dispatch ---

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "explain.h"
#include "base/num.h"
#include "pack.h"
#include "runtime/iter.h"
#include "runtime/text.h"
#include "runtime/modules/pyre.h"
#include "base/unicode.h"

namespace telvar {

namespace {

using CoerceResult = Result<Coerced, CoerceError>;
using Items = std::vector<InputValue>;

constexpr std::string_view k_minus_sign = "\u2212";

CoerceError message(std::string text) { return CoerceError::message_of(std::move(text)); }

// "{symbol}: {rest}" without a temporary per part.
std::string about(std::string_view symbol, std::string_view rest) {
  std::string out;
  out.reserve(symbol.size() + 2 + rest.size());
  out += symbol;
  out += ": ";
  out += rest;
  return out;
}

}  // namespace

// --- Texts of values ---

std::string coerce_value_text(const InputValue& value) {
  switch (value.kind()) {
    case InputValueKind::Text: return value.as_text();
    case InputValueKind::Int: return py_int_to_decimal(value.as_int());
    case InputValueKind::Float: return py_float_repr(value.as_float());
    case InputValueKind::Json: break;
  }
  return json_literal_text(value.as_json());
}

std::string coerce_value_display(const InputValue& value) {
  if (value.is_text()) return py_str_repr(unicode::echo_cut(value.as_text()));
  return unicode::echo_cut(coerce_value_text(value));
}

namespace {

// "[a, b, c]" of the items' displays, cut as unicode::echo_cut cuts (the items past the cut are not read).
std::string list_display(const Items& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size() && out.size() <= 4 * unicode::k_echo_max_chars; ++i) {
    if (i) out += ", ";
    out += coerce_value_display(items[i]);
  }
  out += ']';
  return unicode::echo_cut(out);
}

bool is_json_bool(const InputValue& value) { return value.is_json() && value.as_json().is_bool(); }

const char* bool_literal(const InputValue& value) { return value.as_json().as_bool() ? "True" : "False"; }

// The length check shared by text, vector and edges.
std::optional<CoerceError> check_length(const InputSpec& spec, std::size_t n) {
  if (spec.min_length && n < *spec.min_length)
    return message(spec.symbol + ": needs at least " + std::to_string(*spec.min_length) + " entries, got " +
                   std::to_string(n));
  if (spec.max_length && n > *spec.max_length)
    return message(spec.symbol + ": allows at most " + std::to_string(*spec.max_length) + " entries, got " +
                   std::to_string(n));
  return std::nullopt;
}

// The text trimmed and fully lowercased: the key that choices and boolean words are compared with.
std::string folded_key(const InputValue& value) { return unicode::lower(unicode::trim_white_space(coerce_value_text(value))); }

}  // namespace

// --- Items and numbers ---

std::optional<std::vector<InputValue>> coerce_json_items(const InputValue& value) {
  if (!value.is_json()) return std::nullopt;
  const Json& j = value.as_json();
  Items items;
  if (j.is_array()) {
    items.reserve(j.size());
    for (const Json& item : j.items()) items.push_back(engine_input_value_from_json(item));
    return items;
  }
  if (j.is_object()) {
    items.reserve(j.size());
    for (const auto& [key, item] : j.pairs()) items.push_back(InputValue::text(key));
    return items;
  }
  return std::nullopt;
}

std::vector<std::string> coerce_split_items(std::string_view text) {
  std::string_view s = unicode::trim_white_space(text);
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  const auto cut = [&](std::size_t end) {
    if (end > start) pieces.emplace_back(s.substr(start, end - start));
  };
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t at = pos;
    if (s[pos] == ',' || s[pos] == ';') {
      ++pos;
    } else if (!unicode::skip_white_space(s, pos)) {
      unicode::utf8_next(s, pos);
      continue;
    }
    cut(at);
    start = pos;
  }
  cut(s.size());
  return pieces;
}

Result<double, std::string> coerce_read_number(const InputValue& value, std::string_view symbol) {
  double x = 0.0;
  switch (value.kind()) {
    case InputValueKind::Int: x = static_cast<double>(value.as_int()); break;
    case InputValueKind::Float: x = value.as_float(); break;
    case InputValueKind::Text: {
      const std::string& text = value.as_text();
      std::string cleaned;
      cleaned.reserve(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') continue;
        if (text.compare(i, k_minus_sign.size(), k_minus_sign) == 0) {
          cleaned += '-';
          i += k_minus_sign.size() - 1;
          continue;
        }
        cleaned += text[i];
      }
      const std::optional<double> read = coerce_parse_float(cleaned);
      if (!read) return about(symbol, coerce_value_display(value) + " is not a number");
      x = *read;
      break;
    }
    case InputValueKind::Json:
      if (is_json_bool(value)) return about(symbol, std::string("expected a number, got ") + bool_literal(value));
      return about(symbol, coerce_value_display(value) + " is not a number");
  }
  if (!std::isfinite(x)) return about(symbol, coerce_value_display(value) + " is not a finite number");
  return x;
}

namespace {

// Every item read as a number, in order; the first failure is the result.
Result<std::vector<double>, CoerceError> read_numbers(const Items& items, std::string_view symbol) {
  std::vector<double> numbers;
  numbers.reserve(items.size());
  for (const InputValue& item : items) {
    auto x = coerce_read_number(item, symbol);
    if (!x) return message(std::move(x).error());
    numbers.push_back(*x);
  }
  return numbers;
}

// The items of a JSON list read as numbers, as read_numbers reads them, each taken as it is read: a copy
// of them all first would hold a long request twice.
Result<std::vector<double>, CoerceError> read_json_numbers(const Json& list, std::string_view symbol) {
  std::vector<double> numbers;
  numbers.reserve(list.size());
  for (const Json& item : list.items()) {
    auto x = coerce_read_number(engine_input_value_from_json(item), symbol);
    if (!x) return message(std::move(x).error());
    numbers.push_back(*x);
  }
  return numbers;
}

// A JSON list of numbers read straight to floats, each as its item would read alone (an integer of 64
// bits through the integer, any other number through its text). Nothing when an item is not a number or
// not finite: the item-by-item reading then gives the refusal.
std::optional<std::vector<double>> json_number_list(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<double> numbers;
  numbers.reserve(list.size());
  for (const Json& item : list.items()) {
    if (!item.is_number()) return std::nullopt;
    const std::optional<std::int64_t> n = item.as_int64();
    const double x = n ? static_cast<double>(*n) : item.as_double();
    if (!std::isfinite(x)) return std::nullopt;
    numbers.push_back(x);
  }
  return numbers;
}

// A JSON list of lists of numbers read straight to rows of floats; nothing as json_number_list.
std::optional<Coerced::Matrix> json_number_rows(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  Coerced::Matrix rows;
  rows.reserve(list.size());
  for (const Json& item : list.items()) {
    std::optional<std::vector<double>> row = json_number_list(item);
    if (!row) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

Items text_items(std::vector<std::string> pieces) {
  Items items;
  items.reserve(pieces.size());
  for (std::string& piece : pieces) items.push_back(InputValue::text(std::move(piece)));
  return items;
}

// One row of a JSON matrix or one JSON edge: a text gives its characters, an array or object its items,
// anything else nothing.
std::optional<Items> nested_items(const InputValue& item) {
  if (item.is_text()) {
    const std::string_view s = item.as_text();
    Items chars;
    for (std::size_t pos = 0; pos < s.size();) {
      const std::size_t at = pos;
      unicode::utf8_next(s, pos);
      chars.push_back(InputValue::text(std::string(s.substr(at, pos - at))));
    }
    return chars;
  }
  return coerce_json_items(item);
}

// Every item of a JSON list read by nested_items; nothing when the value or any item is unreadable.
std::optional<std::vector<Items>> nested_json_items(const InputValue& value) {
  std::optional<Items> outer = coerce_json_items(value);
  if (!outer) return std::nullopt;
  std::vector<Items> rows;
  rows.reserve(outer->size());
  for (const InputValue& item : *outer) {
    std::optional<Items> row = nested_items(item);
    if (!row) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

// --- text, choice, boolean ---

CoerceResult coerce_text(const InputSpec& spec, const InputValue& value) {
  if (!value.is_text()) return message(spec.symbol + ": expected text, got " + coerce_value_display(value));
  if (auto refused = check_length(spec, unicode::utf8_count(value.as_text()))) return *std::move(refused);
  return Coerced::text(value.as_text());
}

CoerceResult coerce_choice(const InputSpec& spec, const InputValue& value) {
  const std::string key = folded_key(value);
  for (const std::string& choice : spec.choices)
    if (unicode::lower(choice) == key) return Coerced::text(choice);
  std::string text = spec.symbol + ": one of ";
  for (std::size_t i = 0; i < spec.choices.size(); ++i) {
    if (i) text += ", ";
    text += spec.choices[i];
  }
  text += "; got ";
  text += coerce_value_display(value);
  return message(std::move(text));
}

CoerceResult coerce_boolean(const InputSpec& spec, const InputValue& value) {
  if (is_json_bool(value)) return Coerced::boolean(value.as_json().as_bool());
  const std::string key = folded_key(value);
  if (key == "1" || key == "yes" || key == "true") return Coerced::boolean(true);
  if (key == "0" || key == "no" || key == "false") return Coerced::boolean(false);
  return message(spec.symbol + ": expected true or false, got " + coerce_value_display(value));
}

// --- integer ---

// The trimmed text when it has the shape of an integer: an optional sign ("+", "-" or "−"), an ASCII digit,
// then only ASCII digits, "," and "_".
std::optional<std::string_view> integer_shape(std::string_view text) {
  const std::string_view s = unicode::trim_white_space(text);
  std::size_t pos = 0;
  if (s.starts_with(k_minus_sign))
    pos = k_minus_sign.size();
  else if (!s.empty() && (s[0] == '+' || s[0] == '-'))
    pos = 1;
  if (pos >= s.size() || s[pos] < '0' || s[pos] > '9') return std::nullopt;
  for (; pos < s.size(); ++pos)
    if (!((s[pos] >= '0' && s[pos] <= '9') || s[pos] == ',' || s[pos] == '_')) return std::nullopt;
  return s;
}

// The integer text read exactly: "," and "_" dropped, "−" read as "-"; nothing beyond 64 bits.
std::optional<std::int64_t> read_integer_exactly(std::string_view s) {
  bool negative = false;
  std::size_t pos = 0;
  if (s.starts_with(k_minus_sign)) {
    negative = true;
    pos = k_minus_sign.size();
  } else if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    pos = 1;
  }
  // Accumulate towards the negative side so that the most negative integer fits.
  std::int64_t w = 0;
  for (; pos < s.size(); ++pos) {
    if (s[pos] == ',' || s[pos] == '_') continue;
    const int digit = s[pos] - '0';
    if (__builtin_mul_overflow(w, 10, &w) || __builtin_sub_overflow(w, digit, &w)) return std::nullopt;
  }
  if (negative) return w;
  if (w == INT64_MIN) return std::nullopt;
  return -w;
}

// 2^53: every whole double up to this magnitude is an exact integer and reads back unchanged.
constexpr double k_exact_whole_limit = 9007199254740992.0;

CoerceResult coerce_integer(const InputSpec& spec, const InputValue& value) {
  const auto not_exact = [&] {
    return message(spec.symbol + ": expected a whole number written exactly, got " + coerce_value_display(value));
  };
  if (is_json_bool(value)) return message(spec.symbol + ": expected a whole number, got " + bool_literal(value));

  std::int64_t w = 0;
  if (value.is_int()) {
    w = value.as_int();
  } else if (const auto shape = value.is_text() ? integer_shape(value.as_text()) : std::nullopt) {
    const std::optional<std::int64_t> read = read_integer_exactly(*shape);
    if (!read) return not_exact();
    w = *read;
  } else {
    auto x = coerce_read_number(value, spec.symbol);
    if (!x) return message(std::move(x).error());
    if (*x != std::trunc(*x) || std::fabs(*x) > k_exact_whole_limit) return not_exact();
    w = static_cast<std::int64_t>(*x);
  }

  const double wx = static_cast<double>(w);
  if (spec.min && wx < spec.min->value)
    return message(spec.symbol + ": must be at least " + spec.min->text + ", got " + num_format_sig(wx, 6));
  if (spec.max && wx > spec.max->value)
    return message(spec.symbol + ": must be at most " + spec.max->text + ", got " + num_format_sig(wx, 6));
  return Coerced::integer(w);
}

// --- vector and matrix ---

// The numbers of a vector read item by item.
Result<std::vector<double>, CoerceError> read_vector_items(const InputSpec& spec, const InputValue& value) {
  if (value.is_json() && value.as_json().is_array()) return read_json_numbers(value.as_json(), spec.symbol);
  Items items;
  if (value.is_text()) {
    items = text_items(coerce_split_items(value.as_text()));
  } else if (auto json_items = coerce_json_items(value)) {
    items = std::move(*json_items);
  } else {
    return CoerceError::unreadable();
  }
  return read_numbers(items, spec.symbol);
}

CoerceResult coerce_vector(const InputSpec& spec, const InputValue& value) {
  std::optional<std::vector<double>> numbers;
  if (value.is_json()) numbers = json_number_list(value.as_json());
  if (!numbers) {
    auto read = read_vector_items(spec, value);
    if (!read) return std::move(read).error();
    numbers = std::move(*read);
  }
  if (auto refused = check_length(spec, numbers->size())) return *std::move(refused);
  return Coerced::vector(std::move(*numbers));
}

// The "]" at `pos` when it closes one row and opens the next: followed by optional white space, an optional
// ",", optional white space and "[". Gives the position after that "[".
std::optional<std::size_t> row_break_end(std::string_view s, std::size_t pos) {
  pos = unicode::skip_white_spaces(s, pos + 1);
  if (pos < s.size() && s[pos] == ',') pos = unicode::skip_white_spaces(s, pos + 1);
  if (pos < s.size() && s[pos] == '[') return pos + 1;
  return std::nullopt;
}

// The row texts of a typed matrix: "[[1, 2], [3, 4]]" or "[[1 2] [3 4]]" by brackets, else "1 2; 3 4" by
// ";". Blank rows are dropped.
std::vector<std::string_view> matrix_row_texts(std::string_view text) {
  std::string_view s = unicode::trim_white_space(text);
  std::vector<std::string_view> rows;
  const auto keep = [&rows](std::string_view row) {
    if (!unicode::trim_white_space(row).empty()) rows.push_back(row);
  };
  if (s.starts_with("[[")) {
    while (!s.empty() && s.front() == '[') s.remove_prefix(1);
    while (!s.empty() && s.back() == ']') s.remove_suffix(1);
    std::size_t start = 0;
    for (std::size_t pos = s.find(']'); pos != std::string_view::npos; pos = s.find(']', pos + 1)) {
      const std::optional<std::size_t> next = row_break_end(s, pos);
      if (!next) continue;
      keep(s.substr(start, pos - start));
      start = *next;
      pos = *next - 1;
    }
    keep(s.substr(start));
    return rows;
  }
  std::size_t start = 0;
  for (std::size_t pos = s.find(';'); pos != std::string_view::npos; pos = s.find(';', start)) {
    keep(s.substr(start, pos - start));
    start = pos + 1;
  }
  keep(s.substr(start));
  return rows;
}

// A matrix of `rows`, each read by `read` (its numbers or the refusal that ends the reading) as it comes.
template <typename Rows, typename Read>
Result<Coerced::Matrix, CoerceError> matrix_of_rows(const Rows& rows, Read read) {
  Coerced::Matrix matrix;
  matrix.reserve(rows.size());
  for (const auto& row : rows) {
    auto numbers = read(row);
    if (!numbers) return std::move(numbers).error();
    matrix.push_back(std::move(*numbers));
  }
  return matrix;
}

// The rows of a matrix read item by item.
Result<Coerced::Matrix, CoerceError> read_matrix_items(const InputSpec& spec, const InputValue& value) {
  if (value.is_json() && value.as_json().is_array()) {
    // As nested_json_items reads it, a row at a time: every row must be readable before any is read.
    const std::vector<Json>& json_rows = value.as_json().items();
    for (const Json& row : json_rows)
      if (!row.is_string() && !row.is_array() && !row.is_object()) return CoerceError::unreadable();
    return matrix_of_rows(json_rows, [&](const Json& row) {
      return row.is_array() ? read_json_numbers(row, spec.symbol)
                            : read_numbers(*nested_items(engine_input_value_from_json(row)), spec.symbol);
    });
  }
  // Each row of a text read as it is split: the items of every row held at once took several times the text.
  if (value.is_text())
    return matrix_of_rows(matrix_row_texts(value.as_text()), [&](std::string_view row) {
      return read_numbers(text_items(coerce_split_items(row)), spec.symbol);
    });
  auto rows = nested_json_items(value);
  if (!rows) return CoerceError::unreadable();
  return matrix_of_rows(*rows, [&](const Items& row) { return read_numbers(row, spec.symbol); });
}

// A matrix's length bound holds for its rows and for the entries of each row.
std::optional<CoerceError> check_matrix_bound(const InputSpec& spec, std::size_t rows, std::size_t longest) {
  if (!spec.max_length || (rows <= *spec.max_length && longest <= *spec.max_length)) return std::nullopt;
  const std::string bound = std::to_string(*spec.max_length);
  return message(spec.symbol + ": allows at most " + bound + " rows of at most " + bound + " entries, got " +
                 (rows > *spec.max_length ? std::to_string(rows) + " rows" : "a row of " + std::to_string(longest) + " entries"));
}

CoerceResult coerce_matrix(const InputSpec& spec, const InputValue& value) {
  // Rows past the bound are refused before their numbers are read.
  if (value.is_json() && value.as_json().is_array())
    if (auto refused = check_matrix_bound(spec, value.as_json().items().size(), 0)) return *std::move(refused);
  std::optional<Coerced::Matrix> numbers;
  if (value.is_json()) numbers = json_number_rows(value.as_json());
  if (!numbers) {
    auto read = read_matrix_items(spec, value);
    if (!read) return std::move(read).error();
    numbers = std::move(*read);
  }
  const Coerced::Matrix& matrix = *numbers;
  std::size_t longest = 0;
  for (const auto& row : matrix) longest = std::max(longest, row.size());
  if (auto refused = check_matrix_bound(spec, matrix.size(), longest)) return *std::move(refused);
  bool rectangular = !matrix.empty() && !matrix.front().empty();
  for (const auto& row : matrix) rectangular = rectangular && row.size() == matrix.front().size();
  if (!rectangular) return message(spec.symbol + ": expected a rectangular matrix (rows of equal length)");
  return Coerced::matrix(std::move(*numbers));
}

// --- edges ---

// The separators between written edges, and the two forms of one edge: node names joined by a dash or an
// en dash ("A-B 4", "A–B") or separated by white space ("A B 4"), each with an optional weight.
constexpr std::string_view k_edge_separator = R"([;,]\s*)";
constexpr std::string_view k_edge_dash =
    R"(\s*([^\s\-–]+)\s*[-–]\s*([^\s\-–]+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";
constexpr std::string_view k_edge_space = R"(\s*(\S+)\s+(\S+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";

// The groups of the first pattern that fully matches the piece, those that took part, as Texts. Nothing
// when neither matches; an error of the runtime's calls is Unreadable.
Result<std::optional<Items>, CoerceError> match_edge(const PyValue& piece) {
  for (std::string_view pattern_text : {k_edge_dash, k_edge_space}) {
    PyResult pattern = pyre_compile(pattern_text);
    if (!pattern) return CoerceError::unreadable();
    PyResult match = pyre_match(py_as_pattern(*pattern), "fullmatch", piece, 0);
    if (!match) return CoerceError::unreadable();
    if (match->is_none()) continue;
    PyResult groups = pyre_match_method(py_as_match(*match), "groups", {});
    if (!groups) return CoerceError::unreadable();
    auto group_values = py_iter(*groups);
    if (!group_values) return CoerceError::unreadable();
    Items items;
    for (const PyValue& group : *group_values)
      if (group.is_str()) items.push_back(InputValue::text(std::string(group.str_view())));
    return std::optional<Items>(std::move(items));
  }
  return std::optional<Items>();
}

// One written edge checked and made: two node names and, when given, a number for its weight.
Result<CoercedEdge, CoerceError> edge_of_items(const InputSpec& spec, const Items& items) {
  if (items.size() != 2 && items.size() != 3)
    return message(spec.symbol + ": each edge is (u, v) or (u, v, weight); got " + list_display(items));
  CoercedEdge edge;
  edge.from = unicode::trim_white_space(coerce_value_text(items[0]));
  edge.to = unicode::trim_white_space(coerce_value_text(items[1]));
  if (edge.from.empty() || edge.to.empty())
    return message(spec.symbol + ": an edge needs two node names; got " + list_display(items));
  if (items.size() == 3) {
    auto weight = coerce_read_number(items[2], spec.symbol);
    if (!weight) return message(std::move(weight).error());
    edge.weight = *weight;
  }
  return edge;
}

// Edges as they are made: the first `keep` of them, how many there are, and whether some have a weight
// and some not. Past `keep` only the count grows, so a text of millions of edges holds no more than that.
struct EdgeTally {
  Coerced::Edges edges;
  std::size_t count = 0;
  bool some_weighted = false, some_unweighted = false;

  void add(CoercedEdge edge, std::size_t keep) {
    (edge.weight ? some_weighted : some_unweighted) = true;
    if (count++ < keep) edges.push_back(std::move(edge));
  }
};

// The written edges of a text, each made as it is read: the item texts of every edge held at once took
// several times the text. An edge that cannot be read is refused before any edge that reads but is wrong.
Result<EdgeTally, CoerceError> edge_texts(const InputSpec& spec, std::string_view text, std::size_t keep) {
  PyResult separator = pyre_compile(k_edge_separator);
  if (!separator) return CoerceError::unreadable();
  PyResult split = pyre_split(py_as_pattern(*separator), unicode::trim_white_space(text));
  if (!split) return CoerceError::unreadable();
  auto pieces = py_iter(*split);
  if (!pieces) return CoerceError::unreadable();
  EdgeTally tally;
  std::optional<CoerceError> first_wrong;
  for (const PyValue& piece : *pieces) {
    if (!piece.is_str()) return CoerceError::unreadable();
    const std::string_view trimmed = unicode::trim_white_space(piece.str_view());
    if (trimmed.empty()) continue;
    auto items = match_edge(piece);
    if (!items) return std::move(items).error();
    if (!*items)
      return message(spec.symbol + ": cannot read the edge " + py_str_repr(trimmed) +
                     "; write 'A-B 4' or 'A B 4'");
    if (first_wrong) continue;
    auto edge = edge_of_items(spec, **items);
    if (!edge) {
      first_wrong = std::move(edge).error();
      continue;
    }
    tally.add(std::move(*edge), keep);
  }
  if (first_wrong) return *std::move(first_wrong);
  return tally;
}

CoerceResult coerce_edges(const InputSpec& spec, const InputValue& value) {
  // One past the most allowed is enough to refuse the rest by their count.
  const std::size_t keep =
      spec.max_length ? std::min<std::uint64_t>(*spec.max_length, SIZE_MAX - 1) + 1 : SIZE_MAX;
  EdgeTally tally;
  if (value.is_text()) {
    auto from_text = edge_texts(spec, value.as_text(), keep);
    if (!from_text) return std::move(from_text).error();
    tally = std::move(*from_text);
  } else if (auto written = nested_json_items(value)) {
    for (const Items& items : *written) {
      auto edge = edge_of_items(spec, items);
      if (!edge) return std::move(edge).error();
      tally.add(std::move(*edge), keep);
    }
  } else {
    return CoerceError::unreadable();
  }

  if (tally.some_weighted && tally.some_unweighted)
    return message(spec.symbol + ": give a weight for every edge or for none");
  if (auto refused = check_length(spec, tally.count)) return *std::move(refused);
  return Coerced::edges(std::move(tally.edges));
}

}  // namespace

// --- Dispatch ---

CoerceResult coerce_input(const InputSpec& spec, const InputValue& value) {
  const std::string& type = spec.type;
  if (type == "text") return coerce_text(spec, value);
  if (type == "edges") return coerce_edges(spec, value);
  if (type == "vector") return coerce_vector(spec, value);
  if (type == "matrix") return coerce_matrix(spec, value);
  if (type == "choice") return coerce_choice(spec, value);
  if (type == "integer") return coerce_integer(spec, value);
  if (type == "boolean") return coerce_boolean(spec, value);
  return message(spec.symbol + ": unknown input type " + py_str_repr(type));
}

}  // namespace telvar
