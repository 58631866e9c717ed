#include "theme/palette.h"

namespace telvar::desktop {

Palette app_palette(bool dark) {
  // Every text colour reads at 4.5 : 1 or more on each fill it is drawn on (faint on a hovered or
  // selected row, the accent on a selected row in the dark theme are the closest).
  static constexpr std::uint32_t k_light[14] = {0xf6f4ef, 0xefece5, 0xffffff, 0xf7f5f1, 0xece8e0,
                                                0xe2ded5, 0x19171f, 0x57545f, 0x6b6772, 0xc8155a,
                                                0xfbe4ed, 0x0f8055, 0xb03528, 0xfcece9};
  static constexpr std::uint32_t k_dark[14] = {0x0b0b10, 0x101017, 0x15151d, 0x1c1c26, 0x22222e,
                                               0x262631, 0xeeedf3, 0xa4a1ad, 0x8b8895, 0xf14887,
                                               0x3a1628, 0x3ddc97, 0xff867a, 0x34181a};
  Palette palette;
  palette.dark = dark;
  const std::uint32_t* hex = dark ? k_dark : k_light;
  for (std::size_t i = 0; i < palette.colours.size(); ++i) palette.colours[i] = rgb_hex(hex[i]);
  return palette;
}

}  // namespace telvar::desktop
