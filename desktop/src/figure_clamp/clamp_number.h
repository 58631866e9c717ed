// The clamp of numbers in figure attributes, so that no huge coordinate reaches the SVG reader.
#pragma once

#include <string>

namespace telvar::desktop {

// Appends the pending number `token` to `out` and empties it: unchanged when it does not read as a
// decimal number or lies within ±100000; "0" when it reads as infinite; else "100000" or "-100000".
void compute_clamp_number(std::string& token, std::string& out);

}  // namespace telvar::desktop
