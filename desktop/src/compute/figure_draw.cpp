#include "compute/figure_draw.h"

// --- The card's colours ---
// --- Readable text sizes ---
// --- Drawing ---
// --- Texts that fit ---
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
#include <span>

#include "base/json.h"
#include "base/num.h"
#include "base/unicode.h"
#include "data/capability_spec.h"
#include "figures/budget.h"
#include "figures/document.h"
#include "figures/entry.h"
#include "figures/style.h"
#include "figures/svg_guard.h"
#include "figures/text_width.h"
#include "platform/platform_thread.h"
#include "solve/pack.h"
#include "theme/figure_fonts.h"
#include "theme/palette.h"

namespace telvar::desktop {

// --- The card's colours ---

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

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

FigSheetColours card_colours(bool dark) {
  if (!dark) return k_light_card;
  static const std::string card_hex = [] {
    const Colour card = app_palette(true)[PaletteColour::card];
    return fmt::format("{:02x}{:02x}{:02x}", card & 0xff, card >> 8 & 0xff, card >> 16 & 0xff);
  }();
  FigSheetColours colours = k_dark_card;
  colours.plate = card_hex;
  return colours;
}

}  // namespace

std::string compute_card_svg(std::string_view svg, bool dark) {
  std::string out(svg);
  const std::string_view sheet = fig_style_sheet();
  if (const std::size_t at = out.find(sheet); at != std::string::npos) {
    out.replace(at, sheet.size(), fig_style_sheet(card_colours(dark)));
  }
  return out;
}

// --- Readable text sizes ---

namespace {

// A number written at `at` ("14", "14.5"); the end of it goes to `end`.
std::optional<double> number_at(std::string_view text, std::size_t at, std::size_t& end) {
  end = at;
  while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
  if (end == at) return std::nullopt;
  return num_read_decimal(text.substr(at, end - at));
}

// Every size after one of the markers raised to `least`.
std::string raise_sizes(std::string_view svg, std::span<const std::string_view> markers, double least) {
  std::string out(svg);
  for (const std::string_view marker : markers) {
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
      std::size_t end = 0;
      const std::size_t start = at + marker.size();
      const std::optional<double> size = number_at(out, start, end);
      if (size && *size < least) out.replace(start, end - start, fig_number_text(least));
    }
  }
  return out;
}

struct TickText {
  std::size_t begin, end;  // of the element in the text
  double x, y;
  std::size_t characters;
  bool across;  // a tick of the axis across (centred under it), else of the axis up (ended before it)
};

std::optional<double> attribute_number(std::string_view element, std::string_view name) {
  const std::size_t at = element.find(name);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t end = 0;
  return number_at(element, at + name.size(), end);
}

// The whole class attribute of an element's head; empty when it has none.
std::string_view class_attribute(std::string_view head) {
  const std::size_t at = head.find(" class=\"");
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + 8;
  return head.substr(from, head.find('"', from) - from);
}

// The first class an element's head names; empty when it names none.
std::string_view first_class(std::string_view head) {
  const std::string_view classes = class_attribute(head);
  return classes.substr(0, classes.find(' '));
}

std::vector<TickText> tick_texts(std::string_view svg) {
  std::vector<TickText> ticks;
  const std::string open = "<text class=\"" + std::string(k_tick_text) + "\"";
  constexpr std::string_view close = "</text>";
  for (std::size_t at = svg.find(open); at != std::string_view::npos; at = svg.find(open, at + 1)) {
    const std::size_t stop = svg.find(close, at);
    const std::size_t head_end = svg.find('>', at);
    if (stop == std::string_view::npos || head_end > stop) break;
    const std::string_view head = svg.substr(at, head_end - at);
    const std::optional<double> x = attribute_number(head, " x=\""), y = attribute_number(head, " y=\"");
    if (!x || !y) continue;
    const bool across = head.find("text-anchor=\"middle\"") != std::string_view::npos;
    const bool up = head.find("text-anchor=\"end\"") != std::string_view::npos;
    if (!across && !up) continue;
    const std::string_view content = svg.substr(head_end + 1, stop - head_end - 1);
    const auto characters = static_cast<std::size_t>(
        std::count_if(content.begin(), content.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    ticks.push_back({at, stop + close.size(), *x, *y, characters, across});
  }
  return ticks;
}

// Tick labels of one axis thinned to every k-th, k the least that keeps the raised labels apart. A label
// of two lines under one place (a bar's name) is one tick: its lines go or stay together.
void thin_ticks(std::vector<TickText>& ticks, double size, std::vector<std::pair<std::size_t, std::size_t>>& dropped) {
  for (const bool across : {true, false}) {
    std::vector<std::vector<const TickText*>> axis;
    for (const TickText& tick : ticks) {
      if (tick.across != across) continue;
      if (across && !axis.empty() && std::fabs(axis.back().front()->x - tick.x) < 0.5) axis.back().push_back(&tick);
      else axis.push_back({&tick});
    }
    if (axis.size() < 2) continue;
    double gap = 1e9;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < axis.size(); ++i) {
      for (const TickText* line : axis[i]) widest = std::max(widest, line->characters);
      const TickText &here = *axis[i].front(), &before = *axis[i > 0 ? i - 1 : 0].front();
      if (i > 0) gap = std::min(gap, across ? std::fabs(here.x - before.x) : std::fabs(here.y - before.y));
    }
    // Monospaced digits are 0.6 of the size wide; a line needs 1.2 of it.
    const double needed = across ? (static_cast<double>(widest) * 0.6 + 1.0) * size : 1.2 * size;
    if (gap <= 0) continue;
    const auto step = static_cast<std::size_t>(std::ceil(needed / gap));
    if (step <= 1) continue;
    for (std::size_t i = 0; i < axis.size(); ++i)
      if (i % step != 0)
        for (const TickText* line : axis[i]) dropped.emplace_back(line->begin, line->end);
  }
}

// The four entities fig_xml_escape writes read back in one pass; any other "&" stays.
std::string xml_unescape(std::string_view text) {
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto entity = std::find_if(std::begin(entities), std::end(entities),
                                     [&](const auto& e) { return text.substr(i).starts_with(e.first); });
    if (entity == std::end(entities)) {
      out += text[i++];
    } else {
      out += entity->second;
      i += entity->first.size();
    }
  }
  return out;
}

// The size a text is drawn at: its own style's, else its class's font's.
std::optional<double> own_size(std::string_view head) {
  if (const std::optional<double> own = attribute_number(head, "font-size:")) return own;
  if (const std::optional<double> own = attribute_number(head, " font-size=\"")) return own;
  const std::optional<FigFont> font = fig_class_font(class_attribute(head));
  if (!font) return std::nullopt;
  return font->size;
}

// Each tick label ended before its axis gets the size it may grow to, in the order of tick_texts: the
// labels of an axis share the largest size at which all of them keep clear of the turned axis title to
// their left, never less than their own. Labels without such a title, or with room for `least`, grow to
// `least` (none is given).
std::vector<std::optional<double>> clear_of_title_sizes(std::string_view svg, std::span<const TickText> ticks,
                                                        double least) {
  // The turned titles' right edges: the baseline runs up at x, the descent reaches right of it.
  constexpr double k_descent = 0.24, k_gap = 4;
  std::vector<double> title_edges;
  const std::string title_open = "<text class=\"" + std::string(k_title_text) + "\"";
  constexpr std::string_view turned = "translate(";
  for (std::size_t at = svg.find(title_open); at != std::string_view::npos; at = svg.find(title_open, at + 1)) {
    const std::string_view head = svg.substr(at, svg.find('>', at) - at);
    const std::size_t translate = head.find(turned);
    if (translate == std::string_view::npos || head.find("rotate(-90)") == std::string_view::npos) continue;
    std::size_t end = 0;
    const std::optional<double> x = number_at(head, translate + turned.size(), end);
    const std::optional<double> size = own_size(head);
    if (x && size) title_edges.push_back(*x + k_descent * std::max(*size, least));
  }
  const FigFont unit{1, fig_class_font(k_tick_text).value_or(k_tick_font).face};
  std::vector<std::optional<double>> sizes(ticks.size());
  std::vector<std::pair<double, double>> caps;  // (title edge, the size its labels share)
  std::vector<std::pair<std::size_t, double>> owned;  // (tick, title edge) of the ticks a title bounds
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const TickText& tick = ticks[i];
    if (tick.across) continue;
    double edge = -1;
    for (const double e : title_edges)
      if (e < tick.x) edge = std::max(edge, e);
    if (edge < 0) continue;
    const std::size_t head_end = svg.find('>', tick.begin);
    const std::string text = xml_unescape(svg.substr(head_end + 1, svg.find('<', head_end) - head_end - 1));
    const double unit_width = fig_text_width(text, unit);
    if (!(unit_width > 0)) continue;
    const double cap = (tick.x - edge - k_gap) / unit_width;
    auto known = std::find_if(caps.begin(), caps.end(), [&](const auto& c) { return c.first == edge; });
    if (known == caps.end()) caps.emplace_back(edge, cap);
    else known->second = std::min(known->second, cap);
    owned.emplace_back(i, edge);
  }
  for (const auto& [i, edge] : owned) {
    const double cap = std::find_if(caps.begin(), caps.end(), [&](const auto& c) { return c.first == edge; })->second;
    const double own =
        own_size(svg.substr(ticks[i].begin, svg.find('>', ticks[i].begin) - ticks[i].begin)).value_or(least);
    if (cap < least && own < least) sizes[i] = std::max(own, std::floor(cap * 10) / 10);
  }
  return sizes;
}

// The tick labels given a size drawn at it, through their own style.
void size_ticks(std::string& svg, std::span<const std::optional<double>> sizes) {
  const std::vector<TickText> ticks = tick_texts(svg);
  if (ticks.size() != sizes.size()) return;
  for (std::size_t i = ticks.size(); i-- > 0;) {
    if (!sizes[i]) continue;
    const std::size_t head_end = svg.find('>', ticks[i].begin);
    const std::string_view head = std::string_view(svg).substr(ticks[i].begin, head_end - ticks[i].begin);
    const std::string value = fig_number_text(*sizes[i]);
    if (const std::size_t at = head.find("font-size:"); at != std::string_view::npos) {
      std::size_t end = 0;
      const std::size_t start = ticks[i].begin + at + 10;
      if (number_at(svg, start, end)) svg.replace(start, end - start, value);
    } else if (const std::size_t style = head.find(" style=\""); style != std::string_view::npos) {
      svg.insert(ticks[i].begin + style + 8, "font-size:" + value + "px;");
    } else {
      svg.insert(head_end, " style=\"font-size:" + value + "px\"");
    }
  }
}

}  // namespace

std::string compute_least_text_size(std::string_view svg, double least) {
  if (!(least > 0)) return std::string(svg);
  std::string out(svg);
  if (k_tick_font.size < least) {
    std::vector<TickText> ticks = tick_texts(out);
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
    thin_ticks(ticks, least, dropped);
    std::sort(dropped.rbegin(), dropped.rend());
    for (const auto& [begin, end] : dropped) out.erase(begin, end - begin);
  }
  // Labels before an axis grow only as far as the turned title beside them leaves room.
  const std::vector<std::optional<double>> clear = clear_of_title_sizes(out, tick_texts(out), least);
  constexpr std::string_view markers[] = {"font-size:", "font-size=\""};
  out = raise_sizes(out, markers, least);
  size_ticks(out, clear);
  return out;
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

// --- Texts that fit ---

namespace {

struct TextLook {
  FigFont font = k_plain_font;
  bool bold = false;
};

// The font and weight the figures draw a class attribute's text in.
TextLook look_of(std::string_view classes) {
  return {fig_class_font(classes).value_or(k_plain_font), fig_class_bold(classes)};
}

// The width of the text as the figure fonts lay it out, in units of the document.
double text_width(PangoLayout* layout, std::string_view text, const TextLook& look) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description,
                                    look.font.face == FigFace::mono ? "DejaVu Sans Mono" : "DejaVu Sans");
  pango_font_description_set_weight(description, look.bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(description, look.font.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

// The room of a text on the canvas: a centred one twice its distance to the nearer edge, another as far
// as the edge it runs to; a turned one (an axis title up the side) along the height.
double room_of(std::string_view head, double width, double height) {
  double along = 0, extent = width;
  if (const std::size_t turned = head.find("translate("); turned != std::string_view::npos) {
    std::size_t end = 0;
    const std::size_t comma = head.find(',', turned);
    along = comma == std::string_view::npos ? height / 2 : number_at(head, comma + 1, end).value_or(height / 2);
    extent = height;
  } else {
    along = attribute_number(head, " x=\"").value_or(0);
  }
  if (head.find("text-anchor=\"middle\"") != std::string_view::npos) return 2 * std::min(along, extent - along);
  if (head.find("text-anchor=\"end\"") != std::string_view::npos) return along;
  return extent - along;
}

}  // namespace

// How far, in units of the document, a label may step in from the edge to show whole.
constexpr double k_nudge_most = 24;

std::string compute_fit_texts(std::string_view svg, double least) {
  if (!compute_use_svg_fonts(data_figure_fonts_mono())) return std::string(svg);
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(context);
  const std::string_view root = svg.substr(0, svg.find('>'));
  const double width = attribute_number(root, " width=\"").value_or(520);
  const double height = attribute_number(root, " height=\"").value_or(340);
  constexpr std::string_view opening = "<text class=\"";
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = svg.find(opening, pos);
    const std::size_t head_end = at == std::string_view::npos ? at : svg.find('>', at);
    const std::size_t stop = head_end == std::string_view::npos ? head_end : svg.find("</text>", head_end);
    if (stop == std::string_view::npos) break;
    const std::string_view head = svg.substr(at, head_end - at);
    const std::string_view written = svg.substr(head_end + 1, stop - head_end - 1);
    out.append(svg.substr(pos, at - pos));
    pos = stop;
    // Texts turned some other way than up an axis, and texts of several pieces, stay as they are.
    const bool turned = head.find("transform=") != std::string_view::npos;
    // So are single words (numbers, mostly) outside the titles, notes and legends, which may move.
    const std::string name(first_class(head));
    const bool may_move = name == k_title_text || name == k_mark_text || name == k_legend_text;
    if ((turned && head.find("translate(") == std::string_view::npos) || written.find('<') != std::string_view::npos ||
        (!may_move && written.find(' ') == std::string_view::npos)) {
      out.append(head);
      out += '>';
      out.append(written);
      continue;
    }
    TextLook look = look_of(class_attribute(head));
    look.font.size = std::max(look.font.size, least);
    // A size of the text's own overrides its class's.
    for (const std::string_view own : {std::string_view(" font-size=\""), std::string_view("font-size:")})
      if (const std::optional<double> size = attribute_number(head, own)) look.font.size = *size;
    const std::string text = xml_unescape(written);
    double room = room_of(head, width, height);
    const double wide = text_width(layout, text, look);
    std::string moved(head);
    constexpr std::string_view x_is = " x=\"";
    const std::size_t x_at = head.find(x_is);
    if (wide > room && !turned && x_at != std::string_view::npos && wide + 8 <= width) {
      std::optional<double> x;
      if (head.find("text-anchor=\"middle\"") != std::string_view::npos) {
        // A centred text across the canvas moves sideways when that is enough.
        x = std::clamp(attribute_number(head, x_is).value_or(width / 2), wide / 2 + 4, width - wide / 2 - 4);
      } else if (wide - room <= k_nudge_most) {
        // A label by its mark that runs a little past the edge steps back inside, whole, rather than lose
        // the end that tells it apart ("5: y=3, z=-2.21007", not "5: y=3…").
        const bool end = head.find("text-anchor=\"end\"") != std::string_view::npos;
        x = attribute_number(head, x_is).value_or(0) + (end ? 1 : -1) * (wide - room + 4);
      }
      if (x) {
        const std::size_t value = x_at + x_is.size();
        moved.replace(value, head.find('"', value) - value, fig_number_text(*x));
        room = wide;
      }
    }
    out += moved;
    out += '>';
    const std::string fitted =
        room > 0 ? fig_cut_at_word(text, room, [&](std::string_view t) { return text_width(layout, t, look); }) : text;
    if (fitted == text) out.append(written);
    else fig_xml_escape_to(out, fitted);
  }
  out.append(svg.substr(pos));
  g_object_unref(layout);
  g_object_unref(context);
  return out;
}

namespace {

// The fill of a text element: its own fill="…", else the one its classes take on the card.
std::optional<std::string> text_fill(std::string_view head, bool dark) {
  constexpr std::string_view own = " fill=\"";
  if (const std::size_t at = head.find(own); at != std::string_view::npos) {
    const std::size_t from = at + own.size(), to = head.find('"', from);
    if (to != std::string_view::npos && to != from) return std::string(head.substr(from, to - from));
  }
  return fig_class_fill(class_attribute(head), card_colours(dark));
}

}  // namespace

std::string compute_visible_underscores(std::string_view svg, bool dark) {
  constexpr std::string_view k_text_end = "</text>";
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = svg.find("<text", pos);
    const std::size_t head_end = at == std::string_view::npos ? at : svg.find('>', at);
    const std::size_t stop = head_end == std::string_view::npos ? head_end : svg.find(k_text_end, head_end);
    if (stop == std::string_view::npos) break;
    const std::string_view content = svg.substr(head_end + 1, stop - head_end - 1);
    out.append(svg.substr(pos, head_end + 1 - pos));
    const std::optional<std::string> fill =
        content.find('_') == std::string_view::npos ? std::nullopt : text_fill(svg.substr(at, head_end - at), dark);
    if (!fill || fill->find_first_of("\"<>&") != std::string::npos) {
      out.append(content);
    } else {
      for (const char c : content) {
        if (c != '_') {
          out += c;
          continue;
        }
        out += "<tspan stroke=\"";
        out += *fill;
        out += "\" stroke-width=\"0.6\">_</tspan>";
      }
    }
    pos = stop;
  }
  out.append(svg.substr(pos));
  return out;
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
// compute_draw_figure.
Result<FigureBitmap, FigureNotDrawn> draw_figure(std::string_view svg, bool dark, float scale, float least_text) {
  if (svg.empty()) return FigureNotDrawn{"it has no drawing"};
  std::string guarded = compute_card_svg(svg, dark);
  // The least size as the text gives it, so that texts are measured at the size they are drawn.
  double least = 0;
  if (least_text > 0 && scale > 0) {
    least = num_read_decimal(fig_number_text(least_text / scale)).value_or(0);
    guarded = compute_least_text_size(guarded, least_text / scale);
  }
  guarded = compute_visible_underscores(compute_fit_texts(guarded, least), dark);
  const SvgOptions& options = data_figure_fonts_mono();
  if (auto ready = compute_text_layout_ready(options); !ready) return std::move(ready).error();

  GError* error = nullptr;
  const std::unique_ptr<RsvgHandle, HandleFree> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(guarded.data()), guarded.size(), &error));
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

Result<FigureBitmap, FigureNotDrawn> compute_draw_figure(std::string_view svg, bool dark, float scale,
                                                         float least_text) {
  try {
    return draw_figure(svg, dark, scale, least_text);
  } catch (const std::bad_alloc&) {
    return memory_refused("the system refused the memory to draw it");
  }
}

// --- Figures of an answer ---

std::vector<FigureImage> compute_figures_read(std::string_view reply, bool dark, float scale) {
  std::vector<FigureImage> images;
  Result<Json> parsed = json_parse(reply);
  if (!parsed || !parsed->is_array()) return images;
  images.reserve(parsed->size());
  for (const Json& figure : parsed->items()) {
    FigureImage image{pack_string(figure, "slug"), pack_string(figure, "title"), pack_string(figure, "caption"),
                      pack_string(figure, "svg"), nullptr, pack_string(figure, "kind"), std::nullopt};
    if (auto bitmap = compute_draw_figure(image.svg, dark, scale))
      image.bitmap = std::make_shared<const FigureBitmap>(std::move(*bitmap));
    else
      image.not_drawn = std::move(bitmap).error();
    images.push_back(std::move(image));
  }
  return images;
}

std::vector<FigureImage> compute_figures(const ModelEntry& entry, std::string_view request, bool dark, float scale) {
  return compute_figures_read(fig_entry(entry.model_record(), compute_figures_request(request)), dark, scale);
}

}  // namespace telvar::desktop
