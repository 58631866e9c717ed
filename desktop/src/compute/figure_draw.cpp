#include "compute/figure_draw.h"

// --- The card's colours ---
// --- Drawing ---
// --- Figures of an answer ---

#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

#include "data/capability_spec.h"
#include "figures/entry.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "platform/platform_thread.h"
#include "theme/figure_fonts.h"
#include "theme/palette.h"

namespace telvar::desktop {

// --- The card's colours ---

namespace {

// The light card is lighter than the sheet's text greys and its green were chosen for: every text darkens
// to 4.5:1 or more on the card and on a pale band or legend tint under it. Lines and dots keep their
// colours.
constexpr FigSheetColours k_light_card{"6c6976", "5a5764", k_sheet_colours.grey, "0b6443",
                                       k_sheet_colours.shade_text, k_sheet_colours.plate};
// On the dark card the greys lighten, and the green of written values as far, for a pale band under it;
// values on heat cells, which the dark card darkens, turn light. A value's plate is the card itself (given
// where the card's colour is known): opaque, so the lines under it stop at its edge.
constexpr FigSheetColours k_dark_card{"b4b1bf", "b9b6c4", "a19eac", "2bc48a", "eeedf3", ""};

}  // namespace

FigSheetColours compute_card_colours(bool dark) {
  if (!dark) return k_light_card;
  static const std::string card_hex = [] {
    const Colour card = app_palette(true)[PaletteColour::card];
    return fmt::format("{:02x}{:02x}{:02x}", card & 0xff, card >> 8 & 0xff, card >> 16 & 0xff);
  }();
  FigSheetColours colours = k_dark_card;
  colours.plate = card_hex;
  return colours;
}

// --- Drawing ---

namespace {

constexpr std::uint32_t k_max_side = 4096;

}  // namespace

// Text is laid out by pango through this thread's default font map; it is pointed at the font set's
// embedded faces before every drawing, so no picture ever shows a font of the computer.
bool compute_use_svg_fonts(const SvgOptions& fonts) {
  // Two threads, and room for the layout and a figure's pixels beside them.
  constexpr std::size_t k_layout_threads = 2, k_layout_room = std::size_t{64} << 20;
  if (!platform::memory_room_for(k_layout_threads, k_layout_room)) return false;
  struct FontMaps {
    std::vector<std::pair<FcConfig*, PangoFontMap*>> maps;  // one per font set
    ~FontMaps() {
      for (auto& [config, map] : maps) g_object_unref(map);
    }
  };
  thread_local FontMaps own;
  FcConfig* config = fonts.fontdb->fontconfig;
  auto found = std::find_if(own.maps.begin(), own.maps.end(), [config](const auto& m) { return m.first == config; });
  if (found == own.maps.end()) {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    own.maps.emplace_back(config, map);
    found = std::prev(own.maps.end());
  }
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(found->second));
  return true;
}

namespace {

std::uint32_t pixel_side(float length, float scale) {
  const float wanted = std::ceil(length * scale);
  std::uint32_t side = 0;
  if (wanted >= static_cast<float>(k_max_side)) side = k_max_side;  // also +inf
  else if (wanted > 0.0f) side = static_cast<std::uint32_t>(wanted);  // NaN and negatives stay 0
  return std::clamp<std::uint32_t>(side, 1, k_max_side);
}

// The document's own size: its width and height, else its viewBox, else the reader's default size.
std::array<float, 2> document_size(RsvgHandle* handle, const SvgOptions& options) {
  gdouble width = 0, height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height))
    return {static_cast<float>(width), static_cast<float>(height)};
  gboolean has_width = FALSE, has_height = FALSE, has_viewbox = FALSE;
  RsvgLength w{}, h{};
  RsvgRectangle viewbox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
  if (has_viewbox) return {static_cast<float>(viewbox.width), static_cast<float>(viewbox.height)};
  return {options.default_width, options.default_height};
}

std::uint8_t straight(std::uint8_t premultiplied, std::uint8_t alpha) {
  const float c = static_cast<float>(premultiplied) / (static_cast<float>(alpha) / 255.0f) + 0.5f;
  return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 255.0f));
}

}  // namespace

// The figure fonts' own measure of a text.

FigMeasure compute_figure_measure() {
  struct Layout {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoLayout* layout = pango_layout_new(context);
    ~Layout() {
      g_object_unref(layout);
      g_object_unref(context);
    }
  };
  return [own = std::make_shared<Layout>()](std::string_view text, const FigFont& font, bool bold) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.face == FigFace::mono ? "DejaVu Sans Mono" : "DejaVu Sans");
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
    pango_layout_set_font_description(own->layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(own->layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical{};
    pango_layout_get_extents(own->layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
  };
}

namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct HandleFree {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};

FigureNotDrawn memory_refused(std::string what) { return FigureNotDrawn{std::move(what), true}; }

// The drawing itself; memory refused anywhere in it (its texts, its pixels) throws and is named by
// compute_draw_svg and compute_draw_figure.
Result<FigureBitmap, FigureNotDrawn> draw_svg(std::string_view svg, float scale) {
  if (svg.empty()) return FigureNotDrawn{"it has no drawing"};
  const SvgOptions& options = data_figure_fonts_mono();
  if (auto ready = compute_text_layout_ready(options); !ready) return std::move(ready).error();

  GError* error = nullptr;
  const std::unique_ptr<RsvgHandle, HandleFree> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (error != nullptr) g_error_free(error);
  if (!handle) return FigureNotDrawn{"its drawing did not read"};
  rsvg_handle_set_dpi(handle.get(), options.dpi);
  const std::array<float, 2> size = document_size(handle.get(), options);
  FigureBitmap bitmap;
  bitmap.size[0] = size[0];
  bitmap.size[1] = size[1];
  bitmap.width = pixel_side(size[0], scale);
  bitmap.height = pixel_side(size[1], scale);

  auto made = compute_picture_surface(bitmap.width, bitmap.height);
  if (!made) return std::move(made).error();
  const std::unique_ptr<cairo_surface_t, SurfaceFree> surface(*made);
  cairo_t* cr = cairo_create(surface.get());
  cairo_scale(cr, scale, scale);
  const RsvgRectangle viewport{0, 0, size[0], size[1]};
  error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_NO_MEMORY) return memory_refused("the system refused the memory to draw it");
  if (!drawn) return FigureNotDrawn{"librsvg could not draw it"};

  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  bitmap.rgba.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
  std::uint8_t* to = bitmap.rgba.data();
  for (std::uint32_t row = 0; row < bitmap.height; ++row) {
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(row) * stride);
    for (std::uint32_t column = 0; column < bitmap.width; ++column, to += 4) {
      const std::uint32_t argb = pixels[column];  // premultiplied, native byte order
      const auto a = static_cast<std::uint8_t>(argb >> 24);
      const auto r = static_cast<std::uint8_t>(argb >> 16), g = static_cast<std::uint8_t>(argb >> 8),
                 b = static_cast<std::uint8_t>(argb);
      if (a == 255) {
        to[0] = r, to[1] = g, to[2] = b, to[3] = a;
      } else if (a == 0) {
        to[0] = to[1] = to[2] = to[3] = 0;
      } else {
        to[0] = straight(r, a), to[1] = straight(g, a), to[2] = straight(b, a), to[3] = a;
      }
    }
  }
  return bitmap;
}

}  // namespace

std::string compute_not_drawn_message(const FigureNotDrawn& why) {
  return why.memory_refused ? why.reason + " (MemoryError)" : why.reason;
}

Result<std::monostate, FigureNotDrawn> compute_text_layout_ready(const SvgOptions& fonts) {
  if (!compute_use_svg_fonts(fonts))
    return memory_refused("the system refused the memory for the threads that lay out its text");
  return std::monostate{};
}

Result<cairo_surface_t*, FigureNotDrawn> compute_picture_surface(std::uint32_t width, std::uint32_t height) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  const cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  const std::string size = fmt::format("{} x {} pixels, {:.0f} MB", width, height,
                                       static_cast<double>(width) * height * 4 / (1 << 20));
  if (status == CAIRO_STATUS_NO_MEMORY)
    return memory_refused(fmt::format("the system refused the memory for its picture ({})", size));
  return FigureNotDrawn{fmt::format("cairo makes no picture of {}: {}", size, cairo_status_to_string(status))};
}

Result<FigureBitmap, FigureNotDrawn> compute_draw_svg(std::string_view svg, float scale) {
  try {
    return draw_svg(svg, scale);
  } catch (const std::bad_alloc&) {
    return memory_refused("the system refused the memory to draw it");
  }
}

Result<FigureBitmap, FigureNotDrawn> compute_draw_figure(const FigDocumentParts& parts, bool dark, float scale,
                                                         float least_text) {
  try {
    // Texts are measured by the layout they are drawn with.
    if (auto ready = compute_text_layout_ready(data_figure_fonts_mono()); !ready) return std::move(ready).error();
    FigCardOptions options{compute_card_colours(dark), 0, compute_figure_measure(), true};
    // In units of the document: the pixels the drawing's scale gives each.
    if (least_text > 0 && scale > 0) options.least_text = least_text / scale;
    return draw_svg(fig_card_document(parts, options), scale);
  } catch (const std::bad_alloc&) {
    return memory_refused("the system refused the memory to draw it");
  }
}

// --- Figures of an answer ---

std::vector<FigureImage> compute_figures_drawn(std::vector<Figure> figures, bool dark, float scale) {
  std::vector<FigureImage> images;
  images.reserve(figures.size());
  for (Figure& figure : figures) {
    FigureImage image{std::move(figure.slug), std::move(figure.title), std::move(figure.caption),
                      std::move(figure.svg), nullptr, std::move(figure.kind), std::nullopt,
                      std::make_shared<const FigDocumentParts>(std::move(figure.parts))};
    if (auto bitmap = compute_draw_figure(*image.parts, dark, scale))
      image.bitmap = std::make_shared<const FigureBitmap>(std::move(*bitmap));
    else
      image.not_drawn = std::move(bitmap).error();
    images.push_back(std::move(image));
  }
  return images;
}

std::vector<FigureImage> compute_figures(const ModelEntry& entry, std::string_view request, bool dark, float scale) {
  return compute_figures_drawn(fig_entry_figures(entry.model_record(), compute_figures_request(request)), dark, scale);
}

}  // namespace telvar::desktop
