/*
 * Reads a unit text into a factor to SI, an offset and a vector of exact fractional exponents.
 * units_parse folds typographic characters, cuts the text into tokens and runs a two-level
 * recursive descent: a product calls factors, and a parenthesised factor calls back into a
 * product. Both levels advance one shared cursor, which must have reached the end of the tokens
 * when the outermost product returns. Exponent arithmetic is checked for overflow, and failures
 * travel back as an empty optional or an Error in a Result.
 */
#include "units.h"

// --- Exact exponents ---
// --- Unit table ---
// --- Folding and tokens ---
// --- Grammar ---
// --- Entry point ---

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/num.h"
#include "base/unicode.h"

namespace telvar {

namespace {

Error unit_error(std::string message) { return Error{"UnitError", std::move(message)}; }

Error not_a_unit(std::string_view source) { return unit_error("not a unit: " + std::string(source)); }

// Negating INT64_MIN as a signed number would overflow; the unsigned subtraction wraps instead and
// gives its true magnitude, 2^63.
std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Euclid's algorithm: (6, 4) becomes (4, 2), then (2, 0), and gives 2. The result is zero only for
// two zeros, which ratio_make rules out before it divides by it.
std::uint64_t gcd_u64(std::uint64_t a, std::uint64_t b) {
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

// Cross-multiplies and lets ratio_make reduce: 1/2 + 1/3 is (3 + 2)/6 = 5/6. Overflow is judged on
// the products before reduction.
std::optional<Ratio> ratio_add(Ratio a, Ratio b, bool subtract) {
  std::int64_t ad = 0, cb = 0, bd = 0, num = 0;
  if (__builtin_mul_overflow(a.num, b.den, &ad) || __builtin_mul_overflow(b.num, a.den, &cb) ||
      __builtin_mul_overflow(a.den, b.den, &bd))
    return std::nullopt;
  if (subtract ? __builtin_sub_overflow(ad, cb, &num) : __builtin_add_overflow(ad, cb, &num)) return std::nullopt;
  return ratio_make(num, bd);
}

std::optional<Ratio> ratio_mul(Ratio a, Ratio b) {
  std::int64_t num = 0, den = 0;
  if (__builtin_mul_overflow(a.num, b.num, &num) || __builtin_mul_overflow(a.den, b.den, &den)) return std::nullopt;
  return ratio_make(num, den);
}

// Multiplying units adds their exponents and dividing subtracts them; one exponent out of range
// makes the whole result empty.
std::optional<Dimension> dim_combine(const Dimension& a, const Dimension& b, bool subtract) {
  Dimension out;
  for (std::size_t i = 0; i < k_base_dim_count; ++i) {
    auto r = ratio_add(a.exps[i], b.exps[i], subtract);
    if (!r) return std::nullopt;
    out.exps[i] = *r;
  }
  return out;
}

}  // namespace

// --- Exact exponents ---

std::optional<Ratio> ratio_make(std::int64_t num, std::int64_t den) {
  if (den == 0) return std::nullopt;
  // Ratios are compared member by member, so zero needs a single form; 0/5 must equal 0/1.
  if (num == 0) return Ratio{0, 1};
  const std::uint64_t g = gcd_u64(magnitude(num), magnitude(den));
  // Divide the magnitudes so that INT64_MIN stays representable until the sign is settled.
  const std::uint64_t n = magnitude(num) / g, d = magnitude(den) / g;
  // The sign moves to the numerator, so -2/-4 becomes 1/2 and 2/-4 becomes -1/2.
  const bool negative = (num < 0) != (den < 0);
  if (d > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  // A negative numerator may reach 2^63 in magnitude, a positive one only 2^63 - 1.
  if (n > (negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX))) return std::nullopt;
  const std::int64_t signed_n = negative ? static_cast<std::int64_t>(std::uint64_t{0} - n) : static_cast<std::int64_t>(n);
  return Ratio{signed_n, static_cast<std::int64_t>(d)};
}

std::optional<Ratio> units_ratio_parse(std::string_view text) {
  text = unicode::trim_white_space(text);
  // The slash is looked for before the point, and its two parts are read as integers, so a mixture
  // such as "1.5/2" is not an exponent.
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const auto p = num_read_int64(unicode::trim_white_space(text.substr(0, slash)));
    const auto q = num_read_int64(unicode::trim_white_space(text.substr(slash + 1)));
    if (!p || !q) return std::nullopt;
    return ratio_make(*p, *q);
  }
  if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(point + 1);
    while (!whole.empty() && (whole[0] == '+' || whole[0] == '-')) whole.remove_prefix(1);
    // 10^18 is the largest power of ten that fits in a signed 64-bit integer, so this limit keeps
    // the loop that builds den from overflowing.
    if (fraction.size() > 18) return std::nullopt;
    // The digits on both sides of the point are joined into one integer over a power of ten:
    // "-1.25" gives 125 over 100, then with the sign taken from the text -125/100, reduced to
    // -5/4.
    std::string digits(whole);
    digits += fraction;
    const auto n = num_read_int64(digits);
    if (!n) return std::nullopt;
    std::int64_t den = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) den *= 10;
    if (text[0] != '-') return ratio_make(*n, den);
    if (*n == INT64_MIN) return std::nullopt;
    return ratio_make(-*n, den);
  }
  const auto n = num_read_int64(text);
  if (!n) return std::nullopt;
  // An integer over 1 is already in lowest terms, so ratio_make is not needed, and zero comes out
  // as 0/1.
  return Ratio{*n, 1};
}

// Serves powers and roots alike: m^2 scaled by 1/2 gives m^1 exactly, which floating-point
// exponents could not promise for every fraction.
std::optional<Dimension> units_dim_scale(const Dimension& dim, Ratio pq) {
  Dimension out;
  for (std::size_t i = 0; i < k_base_dim_count; ++i) {
    auto r = ratio_mul(dim.exps[i], pq);
    if (!r) return std::nullopt;
    out.exps[i] = *r;
  }
  return out;
}

// --- Unit table ---

namespace {

struct TableEntry {
  std::string_view symbol;
  BaseUnit unit;
};

//                            kg  m   s   A  K mol cd rad
constexpr std::array<std::int8_t, 8> k_none{0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_kg{1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_m{0, 1, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_s{0, 0, 1, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_amp{0, 0, 0, 1, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_kelvin{0, 0, 0, 0, 1, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_mol{0, 0, 0, 0, 0, 1, 0, 0};
constexpr std::array<std::int8_t, 8> k_cd{0, 0, 0, 0, 0, 0, 1, 0};
constexpr std::array<std::int8_t, 8> k_rad{0, 0, 0, 0, 0, 0, 0, 1};
constexpr std::array<std::int8_t, 8> k_coulomb{0, 0, 1, 1, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_farad{-1, -2, 4, 2, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_henry{1, 2, -2, -2, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_energy{1, 2, -2, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_volume{0, 3, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_force{1, 1, -2, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_siemens{-1, -2, 3, 2, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_tesla{1, 0, -2, -1, 0, 0, 0, 0};
// Derived units are spelled out in base exponents: a volt is a watt per ampere, so the power row
// 1, 2, -3, 0 becomes 1, 2, -3, -1.
constexpr std::array<std::int8_t, 8> k_volt{1, 2, -3, -1, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_power{1, 2, -3, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_pressure{1, -1, -2, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_hertz{0, 0, -1, 0, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_ohm{1, 2, -3, -2, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_weber{1, 2, -2, -1, 0, 0, 0, 0};
constexpr std::array<std::int8_t, 8> k_speed{0, 1, -1, 0, 0, 0, 0, 0};
// The radian counts as a dimension of its own here, so rpm (rad/s) and Hz (1/s) have different
// dimensions.
constexpr std::array<std::int8_t, 8> k_angular_speed{0, 0, -1, 0, 0, 0, 0, 1};

constexpr TableEntry k_base_table[] = {
    {"%", {0.01, k_none, false}},
    {"A", {1, k_amp, true}},
    {"C", {1, k_coulomb, true}},
    {"F", {1, k_farad, true}},
    {"H", {1, k_henry, true}},
    {"J", {1, k_energy, true}},
    {"K", {1, k_kelvin, true}},
    {"L", {0.001, k_volume, true}},
    {"N", {1, k_force, true}},
    {"S", {1, k_siemens, true}},
    {"T", {1, k_tesla, true}},
    {"V", {1, k_volt, true}},
    {"W", {1, k_power, true}},
    {"g", {0.001, k_kg, true}},
    {"h", {3600, k_s, false}},
    {"m", {1, k_m, true}},
    {"s", {1, k_s, true}},
    {"t", {1000, k_kg, false}},
    {"kg", {1, k_kg, false}},
    {"cd", {1, k_cd, false}},
    {"hr", {3600, k_s, false}},
    {"Pa", {1, k_pressure, true}},
    {"Hz", {1, k_hertz, true}},
    {"\u03A9", {1, k_ohm, true}},
    {"Wb", {1, k_weber, true}},
    {"eV", {1.602176634e-19, k_energy, true}},
    {"Wh", {3600, k_energy, true}},
    {"Nm", {1, k_energy, false}},
    {"ft", {0.3048, k_m, false}},
    {"mi", {1609.344, k_m, false}},
    {"yd", {0.9144, k_m, false}},
    {"hp", {745.6998715822702, k_power, false}},
    {"yr", {31557600, k_s, false}},
    {"VA", {1, k_power, true}},
    {"mol", {1, k_mol, true}},
    {"rad", {1, k_rad, true}},
    {"min", {60, k_s, false}},
    {"day", {86400, k_s, false}},
    {"atm", {101325, k_pressure, false}},
    {"bar", {100000, k_pressure, true}},
    {"ohm", {1, k_ohm, true}},
    {"mph", {0.44704, k_speed, false}},
    {"cal", {4.184, k_energy, true}},
    {"Cal", {4184, k_energy, false}},
    {"rpm", {0.10471975511965977, k_angular_speed, false}},  // 2π/60
    {"var", {1, k_power, true}},
    {"VAr", {1, k_power, true}},
    {"mho", {1, k_siemens, false}},
    {"mmHg", {133.322387415, k_pressure, false}},
};
// Adding or removing a row means changing this count too.
static_assert(std::size(k_base_table) == 49);

constexpr double k_deg = 0.017453292519943295;  // π/180
// Added after scaling: 25 °C is 25 * 1 + 273.15 = 298.15 K. The factor is 1 because a step of one
// degree Celsius equals one kelvin.
constexpr double k_celsius_zero = 273.15;

// The symbols outside the table; they take no prefix.
struct SpecialEntry {
  std::string_view symbol;
  double factor;
  std::array<std::int8_t, 8> exps;
  // A nonzero value bars the unit from products and powers, which the grammar functions check.
  double offset;
};
constexpr SpecialEntry k_special_table[] = {
    {"\u00B0", k_deg, k_rad, 0},
    {"deg", k_deg, k_rad, 0},
    {"rev", 6.283185307179586, k_rad, 0},  // 2π
    {"\u00B0C", 1, k_kelvin, k_celsius_zero},
    {"degC", 1, k_kelvin, k_celsius_zero},
};

struct Prefix {
  char32_t ch;
  double value;
};
// Micro has three spellings: the letter u, the micro sign U+00B5 and the Greek mu U+03BC. Each
// character is listed once, and resolve_word relies on that when it stops at the first row that
// matches.
constexpr Prefix k_prefixes[] = {
    {U'G', 1e9},  {U'M', 1e6},       {U'k', 1000},     {U'c', 0.01},  {U'm', 0.001}, {U'u', 1e-6},
    {U'\u00B5', 1e-6}, {U'\u03BC', 1e-6}, {U'n', 1e-9}, {U'p', 1e-12}, {U'f', 1e-15},
};

Dimension dimension_of(const std::array<std::int8_t, 8>& exps) {
  Dimension d;
  for (std::size_t i = 0; i < k_base_dim_count; ++i) d.exps[i] = Ratio{exps[i], 1};
  return d;
}

// Whole symbols are tried before any prefix is split off, so "min" is the minute from its own row,
// while "km", which neither table holds, becomes k and m with factor 1000 * 1.
Result<Unit> resolve_word(std::string_view word) {
  if (auto base = units_base_lookup(word)) return Unit{dimension_of(base->exps), base->factor, 0.0};
  for (const SpecialEntry& e : k_special_table)
    if (e.symbol == word) return Unit{dimension_of(e.exps), e.factor, e.offset};
  std::size_t rest = 0;
  // Decoding moves rest past the first character, which takes two bytes for a micro sign, so that
  // the remainder starts on a character boundary.
  const char32_t first = unicode::utf8_next(word, rest);
  // A prefix needs something after it; a lone "k" ends as an unknown unit.
  if (rest < word.size()) {
    for (const Prefix& p : k_prefixes) {
      if (p.ch != first) continue;
      auto base = units_base_lookup(word.substr(rest));
      // "mg" gives 0.001 * 0.001 = 1e-6 kg. "kmin" finds the minute row, but that row takes no
      // prefix, so the word is unknown.
      if (base && base->prefix_allowed) return Unit{dimension_of(base->exps), p.value * base->factor, 0.0};
      break;
    }
  }
  return unit_error("unknown unit: " + std::string(word));
}

}  // namespace

std::optional<BaseUnit> units_base_lookup(std::string_view symbol) {
  // The rows in byte order of their symbols, the first of equal symbols kept (as the table is read
  // from the top): worked out once, then searched by halves.
  static const std::vector<const TableEntry*> by_symbol = [] {
    // The pointers stay valid for the life of the program because k_base_table has static storage.
    std::vector<const TableEntry*> rows;
    for (const TableEntry& e : k_base_table) rows.push_back(&e);
    // The sort must be stable: std::unique keeps the first of equal neighbours, and only a stable
    // sort makes that the row nearest the top of the table.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TableEntry* a, const TableEntry* b) { return a->symbol < b->symbol; });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const TableEntry* a, const TableEntry* b) { return a->symbol == b->symbol; }),
               rows.end());
    return rows;
  }();
  const auto it = std::lower_bound(by_symbol.begin(), by_symbol.end(), symbol,
                                   [](const TableEntry* e, std::string_view s) { return e->symbol < s; });
  // lower_bound gives the first symbol not less than the one sought, which may be a different
  // symbol or the end.
  if (it != by_symbol.end() && (*it)->symbol == symbol) return (*it)->unit;
  return std::nullopt;
}

// --- Folding and tokens ---

std::u32string units_fold_char(char32_t c) {
  // The result is a string because a superscript becomes two characters. Superscripts not listed,
  // such as a raised 4 or a raised minus, pass through and later fit no token.
  switch (c) {
    case U'\u00B2': return U"^2";
    case U'\u00B3': return U"^3";
    case U'\u00B7':
    case U'\u22C5': return U"*";
    case U'\u2212': return U"-";
    default: return std::u32string(1, c);
  }
}

namespace {

// The degree, micro, mu and omega characters count as letters because table symbols and prefixes
// contain them. The percent sign does not; it is always a token by itself.
bool is_word_char(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'\u00B0' || c == U'\u00B5' ||
         c == U'\u03BC' || c == U'\u03A9';
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Cuts the folded, trimmed text into tokens; nothing when a character fits no token.
std::optional<std::vector<UnitToken>> cut_tokens(std::u32string_view s) {
  std::vector<UnitToken> tokens;
  const std::size_t n = s.size();
  auto skip_white = [&](std::size_t& i) {
    while (i < n && unicode::is_white_space(s[i])) ++i;
  };
  auto digits = [&](std::size_t& i) {
    const std::size_t start = i;
    while (i < n && is_ascii_digit(s[i])) ++i;
    return i > start;
  };
  // Tokens go back to UTF-8 because the symbol tables are compared byte by byte.
  auto emit = [&](UnitTokenKind kind, std::size_t from, std::size_t to) {
    tokens.push_back(UnitToken{kind, unicode::utf8_encode(s.substr(from, to - from))});
  };
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = s[i];
    // White space separates tokens but does not multiply: "N m" yields two words, and units_parse
    // then rejects the second as left over.
    if (unicode::is_white_space(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    switch (c) {
      case U'(': emit(UnitTokenKind::Open, i, i + 1); ++i; continue;
      case U')': emit(UnitTokenKind::Close, i, i + 1); ++i; continue;
      case U'*': emit(UnitTokenKind::Star, i, i + 1); ++i; continue;
      case U'/': emit(UnitTokenKind::Slash, i, i + 1); ++i; continue;
      case U'%': emit(UnitTokenKind::Percent, i, i + 1); ++i; continue;
      default: break;
    }
    // 1 is the only number allowed as a factor, as in "1/s". Looking at the next character refuses
    // "10", "1.5" and "1m" here.
    if (c == U'1') {
      if (i + 1 < n) {
        const char32_t next = s[i + 1];
        if (unicode::is_alphabetic(next) || unicode::is_numeric(next) || next == U'.' || next == U'_')
          return std::nullopt;
      }
      emit(UnitTokenKind::One, i, i + 1);
      ++i;
      continue;
    }
    // The whole exponent, parentheses included, goes into one Power token, so the grammar never
    // sees those parentheses. Blanks are accepted only inside them: "m^( 1 / 2 )" passes, "m^ 2"
    // does not.
    if (c == U'^') {
      ++i;
      if (i < n && s[i] == U'(') {
        ++i;
        skip_white(i);
        if (i < n && s[i] == U'-') ++i;
        if (!digits(i)) return std::nullopt;
        // j looks ahead for a slash, and i follows only once a denominator has been read. The
        // minus may stand before the numerator alone, and a decimal is refused inside parentheses:
        // "m^0.5" is a token, "m^(0.5)" is not.
        std::size_t j = i;
        skip_white(j);
        if (j < n && s[j] == U'/') {
          ++j;
          skip_white(j);
          if (!digits(j)) return std::nullopt;
          i = j;
        }
        skip_white(i);
        if (i >= n || s[i] != U')') return std::nullopt;
        ++i;
      } else {
        if (i < n && s[i] == U'-') ++i;
        if (!digits(i)) return std::nullopt;
        // The point is taken only with a digit after it; in "m^2." it stays behind and then fits
        // no token.
        if (i + 1 < n && s[i] == U'.' && is_ascii_digit(s[i + 1])) {
          ++i;
          digits(i);
        }
      }
      emit(UnitTokenKind::Power, start, i);
      continue;
    }
    if (is_word_char(c)) {
      while (i < n && is_word_char(s[i])) ++i;
      // A run of letters is one word, so "kWh" reaches resolve_word whole and is never read as a
      // product.
      emit(UnitTokenKind::Word, start, i);
      continue;
    }
    return std::nullopt;
  }
  return tokens;
}

// The exponent text of a power token: "^" dropped, blanks and parentheses stripped from both ends, then
// every remaining blank removed.
std::string power_text(std::string_view token) {
  std::string_view t = token.substr(1);
  auto strip = [](char ch) { return ch == ' ' || ch == '(' || ch == ')'; };
  while (!t.empty() && strip(t.front())) t.remove_prefix(1);
  while (!t.empty() && strip(t.back())) t.remove_suffix(1);
  std::string out;
  out.reserve(t.size());
  for (char ch : t)
    if (ch != ' ') out += ch;
  return out;
}

}  // namespace

// --- Grammar ---

Result<Unit> units_parse_product(UnitCursor& cur) {
  // Operators apply from left to right: "J/mol/K" divides twice, while "J/mol*K" multiplies by K
  // after dividing. The loop stops at any other token without an error and leaves the caller to
  // judge it.
  auto first = units_parse_factor(cur);
  if (!first) return first;
  Unit acc = std::move(*first);
  while (cur.pos < cur.tokens.size()) {
    const UnitTokenKind op = cur.tokens[cur.pos].kind;
    if (op != UnitTokenKind::Star && op != UnitTokenKind::Slash) break;
    ++cur.pos;
    auto next = units_parse_factor(cur);
    if (!next) return next;
    // A shifted zero has no meaning inside a product, so both operands are checked. A lone "°C" or
    // "(°C)" never gets here and keeps its offset.
    if (acc.offset != 0.0 || next->offset != 0.0)
      return unit_error("an offset unit cannot be combined with another unit");
    const bool divide = op == UnitTokenKind::Slash;
    auto dim = dim_combine(acc.dimension, next->dimension, divide);
    if (!dim) return not_a_unit(cur.source);  // exponents beyond 64 bits
    acc.dimension = *dim;
    // For "km/h" this is 1000 / 3600, about 0.2778, while the exponents become m^1 s^-1.
    acc.factor = divide ? acc.factor / next->factor : acc.factor * next->factor;
    acc.offset = 0.0;
  }
  return acc;
}

Result<Unit> units_parse_factor(UnitCursor& cur) {
  // A trailing operator, as in "m/", leads here with no token left.
  if (cur.pos >= cur.tokens.size()) return not_a_unit(cur.source);
  // The reference outlasts the recursive call because the cursor's token vector is const and only
  // pos moves.
  const UnitToken& tok = cur.tokens[cur.pos++];
  Unit unit;
  switch (tok.kind) {
    case UnitTokenKind::One: break;
    case UnitTokenKind::Open: {
      // Each nested parenthesis recurses once more; the length limit in units_parse bounds that
      // depth.
      auto inner = units_parse_product(cur);
      if (!inner) return inner;
      if (cur.pos >= cur.tokens.size() || cur.tokens[cur.pos].kind != UnitTokenKind::Close)
        return unit_error("unbalanced parenthesis");
      ++cur.pos;
      unit = std::move(*inner);
      break;
    }
    case UnitTokenKind::Close:
    case UnitTokenKind::Star:
    case UnitTokenKind::Slash:
    case UnitTokenKind::Power: return not_a_unit(cur.source);
    case UnitTokenKind::Percent:
    case UnitTokenKind::Word: {
      auto resolved = resolve_word(tok.text);
      if (!resolved) return resolved;
      unit = std::move(*resolved);
      break;
    }
  }
  // One power at most is taken: in "m^2^3" the second stays unread, and units_parse rejects it as
  // left over.
  if (cur.pos < cur.tokens.size() && cur.tokens[cur.pos].kind == UnitTokenKind::Power) {
    const auto pq = units_ratio_parse(power_text(cur.tokens[cur.pos].text));
    ++cur.pos;
    if (!pq) return not_a_unit(cur.source);
    if (unit.offset != 0.0) return unit_error("an offset unit cannot be raised to a power");
    auto dim = units_dim_scale(unit.dimension, *pq);
    if (!dim) return not_a_unit(cur.source);
    // "cm^(1/2)" gives 0.01^0.5 = 0.1 with exponent 1/2 on m. The table and prefix factors are all
    // positive, so a fractional power has a real value.
    unit.factor = std::pow(unit.factor, static_cast<double>(pq->num) / static_cast<double>(pq->den));
    unit.dimension = *dim;
  }
  return unit;
}

// --- Entry point ---

Result<Unit> units_parse(std::string_view text) {
  // A word of ASCII letters (most units typed: "km", "deg") folds to itself and is one Word token: its
  // unit, or its error, is the word's.
  if (!text.empty() && text.size() <= 60 &&
      std::all_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }))
    return resolve_word(text);
  std::u32string folded;
  folded.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) folded += units_fold_char(unicode::utf8_next(text, pos));
  // Runs after folding, so "m**2" becomes "m^2" and a pair of multiplication dots, by then two
  // stars, is treated the same way.
  std::u32string replaced;
  replaced.reserve(folded.size());
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] == U'*' && i + 1 < folded.size() && folded[i + 1] == U'*') {
      replaced += U'^';
      ++i;
    } else {
      replaced += folded[i];
    }
  }
  std::size_t begin = 0, end = replaced.size();
  while (begin < end && unicode::is_white_space(replaced[begin])) ++begin;
  while (end > begin && unicode::is_white_space(replaced[end - 1])) --end;
  const std::u32string_view trimmed = std::u32string_view(replaced).substr(begin, end - begin);
  // The limit counts characters after folding and trimming, not bytes; a raised 2 therefore counts
  // as two.
  if (trimmed.empty() || trimmed.size() > 60) return unit_error("empty or oversized unit");

  const auto tokens = cut_tokens(trimmed);
  if (!tokens) return not_a_unit(text);
  // The cursor refers to the vector inside tokens, which must outlive it.
  UnitCursor cur{*tokens, 0, text};
  auto unit = units_parse_product(cur);
  if (!unit) return unit;
  // Tokens left over mean that the text went on after a complete product, as in "m s" or "m)".
  if (cur.pos < tokens->size()) return not_a_unit(text);
  return unit;
}

}  // namespace telvar
