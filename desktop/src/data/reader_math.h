// Mathematics in a text of the model's data (a method, a condition, a purpose, an explanation) written
// as a reader reads it, not as a program does: powers raised (a^2 is a², t^n is tⁿ), Greek letters
// named in words written as letters (phi is φ, lambda0 is λ₀, dlambda is Δλ), subscripts after "_"
// lowered where the fonts have them (w_ij is wᵢⱼ), sqrt as √, a sum sign for sum before a term, a
// middle dot for "*", and ≤, ≥, ≠ for "<=", ">=", "!=". The card's texts from the data pass here once.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvar::desktop {

// The text as a reader reads it. Names in `keep` (the page's own input and output names, which the
// reader types as they are) and placeholders in braces ("{in:lat_ts}") stay as written.
std::string data_reader_math(std::string_view text, std::span<const std::string> keep = {});

struct CapSpec;
struct CapData;
// The names a page's reader types as they are: its inputs' and its outputs' symbols.
std::vector<std::string> data_page_names(const CapSpec& spec, const CapData* cap);

}  // namespace telvar::desktop
