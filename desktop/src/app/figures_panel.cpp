#include "app/figures_panel.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace telvar::desktop {

std::string app_figure_chip_title(std::string_view title) {
  constexpr std::size_t k_cut_from = 35, k_kept = 32;
  if (unicode::utf8_count(title) < k_cut_from) return std::string(title);
  return std::string(title.substr(0, unicode::utf8_offset(title, k_kept))) + "\xE2\x80\xA6";
}

std::string_view app_figures_empty_line(bool computing, bool has_answer, bool solved) {
  if (computing) return "Drawing the figures";
  if (!has_answer) return "The figures appear with the answer.";
  if (solved) return "No figure is drawn for these inputs.";
  return "No figure: these inputs were not computed.";
}

std::string app_figure_position_text(std::size_t index, std::size_t count) {
  return fmt::format("{} of {}", index + 1, count);
}

}  // namespace telvar::desktop
