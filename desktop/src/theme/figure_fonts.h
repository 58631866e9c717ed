// The two font sets with which SVG figures are turned into pixels: every figure's text is drawn with
// the embedded faces only, never with the fonts installed on the computer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "theme/embedded_fonts.h"

typedef struct _FcConfig FcConfig;

namespace telvar::desktop {

// One face of a font database, as its name table describes it.
struct FontFace {
  EmbeddedFont source;
  std::string family;  // "DejaVu Sans"
  std::string style;   // "Book", "Bold"
  int weight = 400;    // weight class, 100..900
};

// The faces in the order they were added, and the family that each generic family names. A generic
// family whose name no face carries finds no face of its own; the text layout then picks its nearest.
struct FontDatabase {
  std::vector<FontFace> faces;
  std::string serif = "Times New Roman";
  std::string sans_serif = "Arial";
  std::string cursive = "Comic Sans MS";
  std::string fantasy = "Impact";
  std::string monospace = "Courier New";
  // The text layout's font configuration: these faces (from private copies of their files, as the
  // layout loads faces by path) and the generic families above, nothing of the system's.
  FcConfig* fontconfig = nullptr;

  FontDatabase() = default;
  FontDatabase(const FontDatabase&) = delete;
  FontDatabase& operator=(const FontDatabase&) = delete;
  ~FontDatabase();
};

// What the SVG parser is given. Only the default family and the database differ from its defaults.
struct SvgOptions {
  std::string font_family = "Times New Roman";  // for text that names no family
  float dpi = 96;
  float font_size = 12;
  float default_width = 100;
  float default_height = 100;
  std::vector<std::string> languages{"en"};
  std::shared_ptr<const FontDatabase> fontdb;
};

// Liberation Sans regular and bold, DejaVu Sans book and bold; sans-serif is "Liberation Sans".
// For the recording's cards and the measuring of their lines. Built on first use, then shared.
const SvgOptions& data_figure_fonts();

// DejaVu Sans book and bold, DejaVu Sans Mono; serif and sans-serif are "DejaVu Sans", monospace
// "DejaVu Sans Mono". For the answer figures. Built on first use, then shared.
const SvgOptions& data_figure_fonts_mono();

}  // namespace telvar::desktop
