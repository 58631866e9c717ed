// Mathematics in a text of the model's data (a method, a condition, a purpose, an explanation, an
// input's or output's meaning) written as a reader reads it, not as a program does: powers raised
// (a^2 is a², t^n is tⁿ), Greek letters named in words written as letters (phi is φ, lambda0 is λ₀,
// dlambda is Δλ), subscripts after "_" lowered where the fonts have them (w_ij is wᵢⱼ), sqrt as √, a sum
// sign for sum before a term, a middle dot for "*" and for an "x" that multiplies ("255 x max(0, s)"),
// × for one between sizes ("3 x 3"), and ≤, ≥, ≠ for "<=", ">=", "!=".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace telvar {

// The text as a reader reads it. Names in `keep` (the page's own input and output names, which the
// reader types as they are) and placeholders in braces ("{in:lat_ts}") stay as written.
std::string reader_math(std::string_view text, std::span<const std::string> keep = {});

}  // namespace telvar
