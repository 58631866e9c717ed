// The 14 colours of the window for one theme, named by number and by name. Built every frame from
// the theme flag and handed to every panel.
#pragma once

#include <array>
#include <cstddef>

#include "theme/colour.h"

namespace telvar::desktop {

enum class PaletteColour : std::size_t {
  bg = 0,
  panel = 1,
  card = 2,
  raised = 3,
  hover = 4,
  border = 5,
  text = 6,
  muted = 7,
  faint = 8,
  accent = 9,
  accent_soft = 10,
  green = 11,
  red = 12,
  red_soft = 13,
};

struct Palette {
  std::array<Colour, 14> colours{};
  bool dark = false;

  Colour operator[](std::size_t number) const { return colours[number]; }
  Colour operator[](PaletteColour name) const { return colours[static_cast<std::size_t>(name)]; }
};

Palette app_palette(bool dark);

}  // namespace telvar::desktop
