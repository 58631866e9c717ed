// Units as a reader writes them, wherever the data's typed form would reach a person.
#pragma once

#include <string>
#include <string_view>

namespace telvar::unicode {

// Powers raised (m²) and the typed "um" of a micrometre as "µm" where it stands as a unit word (after a
// digit, a blank, "(" or "/"; before ")", a blank, a stop or the end).
std::string readers_units(std::string_view text);

}  // namespace telvar::unicode
