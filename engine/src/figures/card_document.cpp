#include "card_document.h"

// --- The document on its card ---
// --- Readable text sizes ---
// --- Texts that fit ---
// --- Underscores that show ---

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/num.h"
#include "svg_guard.h"

namespace telvar {

// --- The document on its card ---

std::string fig_card_document(const FigDocumentParts& parts, const FigCardOptions& options) {
  std::string out = fig_svg_document(parts.id, parts.title, parts.caption, parts.body, parts.height, options.colours);
  // The least size as the text gives it, so that texts are measured at the size they are drawn.
  double least = 0;
  if (options.least_text > 0) {
    least = num_read_decimal(fig_number_text(options.least_text)).value_or(0);
    out = fig_least_text_size(out, options.least_text);
  }
  if (options.measure) out = fig_fit_texts(out, options.measure, least);
  if (options.visible_underscores) out = fig_visible_underscores(out, options.colours);
  return out;
}

// --- Readable text sizes ---

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

std::string fig_least_text_size(std::string_view svg, double least) {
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

// --- Texts that fit ---

namespace {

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

std::string fig_fit_texts(std::string_view svg, const FigMeasure& measure, double least) {
  if (!measure) return std::string(svg);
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
    const std::string_view classes = class_attribute(head);
    FigFont font = fig_class_font(classes).value_or(k_plain_font);
    const bool bold = fig_class_bold(classes);
    font.size = std::max(font.size, least);
    // A size of the text's own overrides its class's.
    for (const std::string_view own : {std::string_view(" font-size=\""), std::string_view("font-size:")})
      if (const std::optional<double> size = attribute_number(head, own)) font.size = *size;
    const std::string text = xml_unescape(written);
    double room = room_of(head, width, height);
    const double wide = measure(text, font, bold);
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
        room > 0 ? fig_cut_at_word(text, room, [&](std::string_view t) { return measure(t, font, bold); }) : text;
    if (fitted == text) out.append(written);
    else fig_xml_escape_to(out, fitted);
  }
  out.append(svg.substr(pos));
  return out;
}

// --- Underscores that show ---

namespace {

// The fill of a text element: its own fill="…", else the one its classes take on the card.
std::optional<std::string> text_fill(std::string_view head, const FigSheetColours& colours) {
  constexpr std::string_view own = " fill=\"";
  if (const std::size_t at = head.find(own); at != std::string_view::npos) {
    const std::size_t from = at + own.size(), to = head.find('"', from);
    if (to != std::string_view::npos && to != from) return std::string(head.substr(from, to - from));
  }
  return fig_class_fill(class_attribute(head), colours);
}

}  // namespace

std::string fig_visible_underscores(std::string_view svg, const FigSheetColours& colours) {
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
        content.find('_') == std::string_view::npos ? std::nullopt : text_fill(svg.substr(at, head_end - at), colours);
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

}  // namespace telvar
