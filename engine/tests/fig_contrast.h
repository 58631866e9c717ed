// Support of the figure tests that check legibility: the fill of a style-sheet class, the relative
// luminance of an sRGB colour and the contrast ratio of two luminances (text wants 4.5 : 1).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace telvar::test {

// The sRGB channels (0 to 1) of the first "fill:#rrggbb" in the rule of class `name` in `sheet`; a test
// failure and black when the sheet has no such rule.
inline std::array<double, 3> fig_class_fill(std::string_view sheet, std::string_view name) {
  const std::size_t rule = sheet.find("." + std::string(name) + "{");
  const std::size_t fill = rule == std::string_view::npos ? rule : sheet.find("fill:#", rule);
  if (fill == std::string_view::npos || fill + 12 > sheet.size()) {
    ADD_FAILURE() << "no fill for ." << name;
    return {};
  }
  std::array<double, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i)
    rgb[i] = std::stoi(std::string(sheet.substr(fill + 6 + 2 * i, 2)), nullptr, 16) / 255.0;
  return rgb;
}

inline double fig_luminance(const std::array<double, 3>& srgb) {
  constexpr double k_weights[] = {0.2126, 0.7152, 0.0722};
  double l = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const double c = srgb[i];
    l += k_weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return l;
}

inline double fig_contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The contrast of the fills of two classes of `sheet`.
inline double fig_class_contrast(std::string_view sheet, std::string_view a, std::string_view b) {
  return fig_contrast(fig_luminance(fig_class_fill(sheet, a)), fig_luminance(fig_class_fill(sheet, b)));
}

}  // namespace telvar::test
