// The texts of the figures panel and of the enlarged figure: a figure's chip title, the line shown
// when there is no figure, and the position of the enlarged one. Their geometry is in page_geometry.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvar::desktop {

inline constexpr std::string_view k_figure_not_drawn = "This figure could not be drawn.";

// A title of 35 characters or more shows its first 32 and "…".
std::string app_figure_chip_title(std::string_view title);

// The line of a panel without figures.
std::string_view app_figures_empty_line(bool computing, bool has_answer, bool solved);

// "2 of 3" for the second of three (index from 0).
std::string app_figure_position_text(std::size_t index, std::size_t count);

}  // namespace telvar::desktop
