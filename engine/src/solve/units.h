// Units of measure: reading a unit text ("km", "J/(mol*K)", "°C", "m^(1/2)") into a factor to SI, an
// offset and a dimension of eight exact exponents. Everything here is a pure function of its arguments.
//
// --- Exact exponents ---
// --- Dimension and Unit ---
// --- Parsing ---
// --- Grammar levels ---
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace telvar {

// --- Exact exponents ---

// A fraction in lowest terms with a positive denominator; zero is 0/1.
struct Ratio {
  std::int64_t num = 0;
  std::int64_t den = 1;
  friend bool operator==(const Ratio&, const Ratio&) = default;
};

// num/den reduced with a positive denominator; nothing when den is 0 or the result leaves 64 bits.
std::optional<Ratio> ratio_make(std::int64_t num, std::int64_t den);

// An exponent text: "p/q" (each part a signed 64-bit integer), a decimal "-1.25" (at most 18 digits after
// the point) or an integer; white space around the text and around each part of "p/q" is allowed.
// Nothing for any other text, a zero denominator or a value beyond 64 bits.
std::optional<Ratio> units_ratio_parse(std::string_view text);

// --- Dimension and Unit ---

// Exponents over the base units kg, m, s, A, K, mol, cd and rad, in that order.
enum class BaseDim : std::uint8_t { Kg, M, S, A, K, Mol, Cd, Rad };
inline constexpr std::size_t k_base_dim_count = 8;

struct Dimension {
  std::array<Ratio, k_base_dim_count> exps{};
  Ratio& operator[](BaseDim d) { return exps[static_cast<std::size_t>(d)]; }
  const Ratio& operator[](BaseDim d) const { return exps[static_cast<std::size_t>(d)]; }
  bool dimensionless() const { return *this == Dimension{}; }
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

// Every exponent multiplied by p/q exactly; nothing when an exponent leaves 64 bits.
std::optional<Dimension> units_dim_scale(const Dimension& dim, Ratio pq);

// A value v written in the unit is v * factor + offset in SI. Only "°C" and "degC" have an offset; a unit
// made by combining or raising units has none.
struct Unit {
  Dimension dimension;
  double factor = 1.0;
  double offset = 0.0;
};

// The value in SI of v given in `unit`; a difference quantity (a temperature difference) takes no offset.
inline double units_to_si(double v, const Unit& unit, bool difference) {
  return difference ? v * unit.factor : v * unit.factor + unit.offset;
}

// One entry of the table of unit symbols.
struct BaseUnit {
  double factor;
  std::array<std::int8_t, k_base_dim_count> exps;
  bool prefix_allowed;
};

// The symbol looked up exactly (byte for byte) in the table of unit symbols; nothing when absent.
std::optional<BaseUnit> units_base_lookup(std::string_view symbol);

// --- Parsing ---

// The replacement text of one character before parsing: "²" -> "^2", "³" -> "^3", "·" and "⋅" -> "*",
// "−" (minus sign) -> "-"; any other character stands for itself.
std::u32string units_fold_char(char32_t c);

// A unit text to its Unit. Failures have kind "UnitError" and one of the messages "empty or oversized unit",
// "not a unit: {text}" (the caller's text as given), "unknown unit: {word}", "unbalanced parenthesis",
// "an offset unit cannot be combined with another unit", "an offset unit cannot be raised to a power".
Result<Unit> units_parse(std::string_view text);

// --- Grammar levels ---
// The token list of a folded, trimmed unit text and the parse position shared by the two levels of the
// grammar; `source` is the caller's text for "not a unit" messages.

enum class UnitTokenKind : std::uint8_t { Open, Close, Star, Slash, Percent, One, Power, Word };

struct UnitToken {
  UnitTokenKind kind;
  std::string text;  // UTF-8; the whole token ("^(1/2)", "kWh")
};

struct UnitCursor {
  const std::vector<UnitToken>& tokens;
  std::size_t pos = 0;
  std::string_view source;
};

// product := factor (("*" | "/") factor)*
Result<Unit> units_parse_product(UnitCursor& cur);
// factor := "1" | "(" product ")" | word, then at most one power
Result<Unit> units_parse_factor(UnitCursor& cur);

}  // namespace telvar
