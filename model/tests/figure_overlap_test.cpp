// Figure text that a person can read: on every figure of every worked example, and of inputs at the
// poles and across the antimeridian, no two texts overlap, no text runs past the canvas, and no label
// sits on a drawn line where a place beside it was free. Texts are measured with the figure fonts'
// advance widths (the routine the layouts use), boxes as tall as the capitals and descenders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "base/num.h"
#include "fig_svg_elements.h"
#include "figure_context_support.h"
#include "figures/entry.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "drawings/polar_room.h"
#include "runner/model_data.h"
#include "runner/registration.h"
#include "solve/engine.h"

namespace telvar::model {
namespace {

struct Box {
  double left, top, right, bottom;
};

struct Segment {
  double x1, y1, x2, y2;
};

struct PlacedText {
  std::string text;
  std::string class_name;
  Box box;
};

struct Drawing {
  double width = 520, height = 340;
  std::vector<PlacedText> texts;
  std::vector<Segment> lines;
  // Plates drawn under a text, and node discs with their number inside: a line under those is meant.
  std::vector<Box> grounds;
  std::vector<Box> plates;  // the boxes of kop-ka (legend boxes)
  // Each opaque plate in the card's colour (kop-vp) with the number of lines drawn before it: it hides
  // those, not the lines drawn after it.
  std::vector<std::pair<Box, std::size_t>> opaque;
  // Each marker ring (kop-m, radius 6) with the index of the text written right after it, its label.
  std::vector<std::pair<Box, std::size_t>> marked;
  std::vector<Segment> leaders;  // kop-ld: a label tied to its far mark
  // Every disc or dot (not a marker ring: `marked`) with the index of the text written right after it.
  std::vector<std::pair<Box, std::size_t>> labelled;
  // Every small filled dot and every marker ring (radius under 8): no text is written over one.
  std::vector<Box> marks;
  // Each bar (kop-b…) with the index of the bold text written right after it, its value.
  std::vector<std::pair<Box, std::size_t>> bars;
};

// --- Reading the SVG ---

std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + key.size();
  return tag.substr(from, tag.find('"', from) - from);
}

double number(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

double attribute_number(std::string_view tag, std::string_view name, double fallback = 0) {
  const auto value = attribute(tag, name);
  return value ? number(*value) : fallback;
}

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    const std::string_view entity = text.substr(i + 1, end - i - 1);
    out += entity == "lt" ? "<" : entity == "gt" ? ">" : entity == "amp" ? "&" : entity == "quot" ? "\"" : "'";
    i = end;
  }
  return out;
}

// The segments of path data: moves and lines (absolute or relative), curves by their end points.
void path_segments(std::string_view d, double dy, std::vector<Segment>& out) {
  double x = 0, y = 0, sx = 0, sy = 0;
  char command = 'M';
  std::size_t i = 0;
  auto read = [&]() {
    while (i < d.size() && (d[i] == ' ' || d[i] == ',')) ++i;
    char* end = nullptr;
    const std::string rest(d.substr(i, 32));
    const double v = std::strtod(rest.c_str(), &end);
    i += static_cast<std::size_t>(end - rest.c_str());
    return v;
  };
  while (i < d.size()) {
    while (i < d.size() && (d[i] == ' ' || d[i] == ',')) ++i;
    if (i >= d.size()) break;
    if (std::isalpha(static_cast<unsigned char>(d[i]))) command = d[i++];
    const bool relative = std::islower(static_cast<unsigned char>(command));
    double nx = x, ny = y;
    switch (std::toupper(static_cast<unsigned char>(command))) {
      case 'Z': nx = sx, ny = sy; break;
      case 'H': nx = read() + (relative ? x : 0); break;
      case 'V': ny = read() + (relative ? y : 0); break;
      case 'C': for (int k = 0; k < 4; ++k) read(); [[fallthrough]];
      case 'S': case 'Q': if (std::toupper(command) != 'C') for (int k = 0; k < 2; ++k) read(); [[fallthrough]];
      case 'M': case 'L': case 'T': nx = read() + (relative ? x : 0), ny = read() + (relative ? y : 0); break;
      case 'A': for (int k = 0; k < 5; ++k) read(); nx = read() + (relative ? x : 0), ny = read() + (relative ? y : 0); break;
      default: return;
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    if (upper == 'M') {
      sx = nx, sy = ny;
      command = relative ? 'l' : 'L';
    } else {
      out.push_back({x, y + dy, nx, ny + dy});
    }
    x = nx, y = ny;
    if (upper == 'Z') break;
  }
}

// Clips a segment to a box; false when nothing of it is inside.
bool clip(Segment& s, const Box& b) {
  const auto kept = fig_segment_clip({s.x1, s.y1, s.x2, s.y2}, b.left, b.top, b.right, b.bottom);
  if (!kept) return false;
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const auto [t0, t1] = *kept;
  s = {s.x1 + t0 * dx, s.y1 + t0 * dy, s.x1 + t1 * dx, s.y1 + t1 * dy};
  return true;
}

// The lines a label must keep off; the faint grid behind the plot is not one of them.
bool stroked(std::string_view class_name) {
  for (std::string_view c : {"kop-f", "kop-c", "kop-c2", "kop-c3", "kop-c4", "kop-k"})
    if (class_name == c || class_name.starts_with(std::string(c) + " ")) return true;
  return false;
}

// With `rings`, a stroked circle of radius 20 or more is a drawn line too.
Drawing read_drawing(std::string_view svg, bool rings = false) {
  Drawing d;
  const std::size_t root_end = svg.find('>');
  const std::string_view root = svg.substr(0, root_end);
  d.width = attribute_number(root, "width", 520);
  d.height = attribute_number(root, "height", 340);
  std::vector<std::pair<double, bool>> groups;  // vertical offset, clipped
  std::optional<Box> clip_box;
  double dy = 0;
  bool clipped = false;
  for (std::size_t at = svg.find('<', root_end); at != std::string_view::npos; at = svg.find('<', at + 1)) {
    const std::size_t end = svg.find('>', at);
    const std::string_view tag = svg.substr(at, end - at);
    if (tag.starts_with("<clipPath")) {
      const std::size_t rect = svg.find("<rect", at);
      const std::string_view r = svg.substr(rect, svg.find('>', rect) - rect);
      const double x = attribute_number(r, "x"), y = attribute_number(r, "y");
      clip_box = Box{x, y, x + attribute_number(r, "width"), y + attribute_number(r, "height")};
      at = svg.find("</clipPath>", at);
      continue;
    }
    if (tag.starts_with("<g")) {
      groups.emplace_back(dy, clipped);
      if (const auto t = attribute(tag, "transform"); t && t->starts_with("translate(0,"))
        dy += number(t->substr(12));
      clipped = clipped || attribute(tag, "clip-path").has_value();
      continue;
    }
    if (tag.starts_with("</g")) {
      if (!groups.empty()) std::tie(dy, clipped) = groups.back(), groups.pop_back();
      continue;
    }
    const std::string class_name(attribute(tag, "class").value_or(""));
    std::vector<Segment> found;
    if (tag.starts_with("<circle") && !stroked(class_name) && attribute_number(tag, "r") < 8) {
      const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy") + dy, r = attribute_number(tag, "r");
      d.marks.push_back({x - r, y - r, x + r, y + r});
    }
    // A mark followed by a text (a drawn ring is no mark).
    if (tag.starts_with("<circle") && class_name != "kop-m" && !(stroked(class_name) && attribute_number(tag, "r") >= 20) &&
        svg.substr(svg.find('>', at) + 1).starts_with("<text")) {
      const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy") + dy, r = attribute_number(tag, "r");
      d.labelled.push_back({{x - r, y - r, x + r, y + r}, d.texts.size()});
    }
    if (tag.starts_with("<line") && class_name == "kop-ld") {
      d.leaders.push_back({attribute_number(tag, "x1"), attribute_number(tag, "y1") + dy, attribute_number(tag, "x2"),
                           attribute_number(tag, "y2") + dy});
    } else if (tag.starts_with("<line") && stroked(class_name)) {
      found.push_back({attribute_number(tag, "x1"), attribute_number(tag, "y1") + dy, attribute_number(tag, "x2"),
                       attribute_number(tag, "y2") + dy});
    } else if (tag.starts_with("<path") && stroked(class_name) && !attribute(tag, "transform")) {
      path_segments(attribute(tag, "d").value_or(""), dy, found);
    } else if (tag.starts_with("<rect") && class_name == "kop-ka") {
      const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y") + dy;
      d.grounds.push_back({x, y, x + attribute_number(tag, "width"), y + attribute_number(tag, "height")});
      d.plates.push_back(d.grounds.back());
    } else if (tag.starts_with("<rect") && class_name == "kop-vp") {
      const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y") + dy;
      d.grounds.push_back({x, y, x + attribute_number(tag, "width"), y + attribute_number(tag, "height")});
      d.opaque.emplace_back(d.grounds.back(), d.lines.size());
    } else if (rings && tag.starts_with("<circle") && stroked(class_name) && attribute_number(tag, "r") >= 20) {
      // A drawn ring (not one round a node, which frames its disc), as a polygon of 64 sides.
      const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy") + dy, r = attribute_number(tag, "r");
      for (int k = 0; k < 64; ++k) {
        const double a = 2 * M_PI * k / 64, b = 2 * M_PI * (k + 1) / 64;
        found.push_back({x + r * std::cos(a), y + r * std::sin(a), x + r * std::cos(b), y + r * std::sin(b)});
      }
    } else if (tag.starts_with("<circle") && class_name == "kop-m" && attribute_number(tag, "r") == 6 &&
               svg.substr(svg.find('>', at) + 1).starts_with("<text")) {
      const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy") + dy;
      d.marked.push_back({{x - 6, y - 6, x + 6, y + 6}, d.texts.size()});
    } else if (tag.starts_with("<circle") && attribute_number(tag, "r") >= 8) {
      const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy") + dy, r = attribute_number(tag, "r");
      d.grounds.push_back({x - r, y - r, x + r, y + r});
    } else if (tag.starts_with("<rect") && class_name.starts_with("kop-b") &&
               svg.substr(svg.find('>', at) + 1).starts_with("<text class=\"kop-bt\"")) {
      const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y") + dy;
      d.bars.push_back({{x, y, x + attribute_number(tag, "width"), y + attribute_number(tag, "height")}, d.texts.size()});
    } else if (tag.starts_with("<rect") && class_name == "kop-f") {
      const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y") + dy;
      const double w = attribute_number(tag, "width"), h = attribute_number(tag, "height");
      found = {{x, y, x + w, y}, {x + w, y, x + w, y + h}, {x + w, y + h, x, y + h}, {x, y + h, x, y}};
    } else if (tag.starts_with("<text")) {
      const std::size_t close = svg.find("</text>", end);
      const std::string text = unescape(svg.substr(end + 1, close - end - 1));
      FigFont font = fig_class_font(class_name).value_or(k_plain_font);
      font.size = attribute_number(tag, "font-size", font.size);
      if (const auto style = attribute(tag, "style"); style && style->starts_with("font-size:"))
        font.size = number(style->substr(10));
      if (attribute(tag, "font-weight").value_or("") == "600" && font.face == FigFace::sans) font.face = FigFace::sans_bold;
      const double w = fig_text_width(text, font);
      const std::string_view anchor = attribute(tag, "text-anchor").value_or("start");
      const double shift = anchor == "middle" ? -w / 2 : anchor == "end" ? -w : 0;
      // Capital height above the baseline and the descenders below it.
      const double above = 0.73 * font.size, below = 0.22 * font.size;
      Box box{};
      if (const auto t = attribute(tag, "transform"); t && t->find("rotate(-90)") != std::string_view::npos) {
        const std::size_t comma = t->find(',');
        const double tx = number(t->substr(10)), ty = number(t->substr(comma + 1)) + dy;
        box = {tx - above, ty - shift - w, tx + below, ty - shift};
      } else {
        const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y") + dy;
        box = {x + shift, y - above, x + shift + w, y + below};
      }
      if (!text.empty()) d.texts.push_back({text, class_name, box});
      at = close;
      continue;
    }
    for (Segment s : found)
      if (!clipped || !clip_box || clip(s, Box{clip_box->left, clip_box->top + dy, clip_box->right, clip_box->bottom + dy}))
        d.lines.push_back(s);
  }
  return d;
}

// --- Checking ---

constexpr double k_slack = 0.5;  // what anti-aliasing hides

bool overlap(const Box& a, const Box& b) {
  return std::min(a.right, b.right) - std::max(a.left, b.left) > k_slack &&
         std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > k_slack;
}

bool crosses(const Segment& s, const Box& box) {
  const Box inner{box.left + k_slack, box.top + k_slack, box.right - k_slack, box.bottom - k_slack};
  if (inner.left >= inner.right || inner.top >= inner.bottom) return false;
  return fig_segment_crosses({s.x1, s.y1, s.x2, s.y2}, inner.left, inner.top, inner.right, inner.bottom);
}

bool inside(const Box& b, const Drawing& d) {
  return b.left >= -k_slack && b.top >= -k_slack && b.right <= d.width + k_slack && b.bottom <= d.height + k_slack;
}

bool free_at(const Box& b, const Drawing& d, std::size_t self) {
  if (!inside(b, d)) return false;
  for (std::size_t j = 0; j < d.texts.size(); ++j)
    if (j != self && overlap(b, d.texts[j].box)) return false;
  return std::none_of(d.lines.begin(), d.lines.end(), [&](const Segment& s) { return crosses(s, b); });
}

// The faults of one drawing, each a line naming the texts.
std::vector<std::string> text_faults(const Drawing& d) {
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < d.texts.size(); ++i) {
    const PlacedText& t = d.texts[i];
    if (!inside(t.box, d)) faults.push_back("\"" + t.text + "\" runs past the canvas");
    for (std::size_t j = i + 1; j < d.texts.size(); ++j)
      if (overlap(t.box, d.texts[j].box)) faults.push_back("\"" + t.text + "\" overlaps \"" + d.texts[j].text + "\"");
    // Ticks and axis titles sit at their places by rule; a label may move.
    if (t.class_name == "kop-t" || t.class_name == "kop-l") continue;
    const double cx = (t.box.left + t.box.right) / 2, cy = (t.box.top + t.box.bottom) / 2;
    if (std::any_of(d.grounds.begin(), d.grounds.end(),
                    [&](const Box& g) { return g.left <= cx && cx <= g.right && g.top <= cy && cy <= g.bottom; }))
      continue;
    const auto on_line = std::find_if(d.lines.begin(), d.lines.end(), [&](const Segment& s) { return crosses(s, t.box); });
    if (on_line == d.lines.end()) continue;
    const double w = t.box.right - t.box.left, h = t.box.bottom - t.box.top;
    const std::array<std::pair<double, double>, 4> moves{{{-(w + 10), 0}, {w + 10, 0}, {0, -(h + 6)}, {0, h + 6}}};
    for (const auto& [mx, my] : moves) {
      const Box moved{t.box.left + mx, t.box.top + my, t.box.right + mx, t.box.bottom + my};
      if (free_at(moved, d, i)) {
        faults.push_back("\"" + t.text + "\" sits on a line with a free place beside it");
        break;
      }
    }
  }
  return faults;
}

std::vector<std::string> figure_faults(std::string_view request) {
  std::vector<std::string> faults;
  const Result<Json> figures = json_parse(fig_entry(model_get(), request));
  if (!figures || !figures->is_array()) return {"no figures reply"};
  for (const Json& f : figures->items())
    for (const std::string& fault : text_faults(read_drawing(f.string_or("svg"))))
      faults.push_back(std::string(f.string_or("slug")) + ": " + fault);
  return faults;
}

// --- The checker itself ---

TEST(FigureOverlap, CheckerFindsEachFault) {
  auto faults_of = [](std::string_view body) {
    return text_faults(read_drawing("<svg width=\"520\" height=\"340\">" + std::string(body) + "</svg>"));
  };
  EXPECT_TRUE(faults_of("<text class=\"kop-lt\" x=\"100\" y=\"100\">apart</text>"
                        "<text class=\"kop-lt\" x=\"100\" y=\"130\">apart</text>")
                  .empty());
  // "0.7391" at 13 px mono is 47 px wide: a second one 40 px on runs into it.
  EXPECT_EQ(faults_of("<text class=\"kop-vt\" x=\"100\" y=\"100\">0.7391</text>"
                      "<text class=\"kop-vt\" x=\"140\" y=\"100\">0.7391</text>"),
            std::vector<std::string>{"\"0.7391\" overlaps \"0.7391\""});
  EXPECT_EQ(faults_of("<text class=\"kop-t\" x=\"520\" y=\"300\" text-anchor=\"middle\">10000</text>"),
            std::vector<std::string>{"\"10000\" runs past the canvas"});
  EXPECT_EQ(faults_of("<line class=\"kop-c4\" x1=\"0\" y1=\"96\" x2=\"520\" y2=\"96\"/>"
                      "<text class=\"kop-bt\" x=\"200\" y=\"100\">Paris</text>"),
            std::vector<std::string>{"\"Paris\" sits on a line with a free place beside it"});
  // The faint grid behind a plot and a plate under the text are no such line.
  EXPECT_TRUE(faults_of("<line class=\"kop-g\" x1=\"0\" y1=\"96\" x2=\"520\" y2=\"96\"/>"
                        "<rect class=\"kop-ka\" x=\"190\" y=\"86\" width=\"60\" height=\"18\"/>"
                        "<line class=\"kop-c4\" x1=\"0\" y1=\"96\" x2=\"520\" y2=\"96\"/>"
                        "<text class=\"kop-bt\" x=\"200\" y=\"100\">Paris</text>")
                  .empty());
  // A line clipped away by the plot frame strikes nothing; a turned axis title is measured along y.
  EXPECT_TRUE(faults_of("<clipPath id=\"c\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
                        "<g clip-path=\"url(#c)\"><path class=\"kop-c\" d=\"M0,20 L520,20\"/></g>"
                        "<text class=\"kop-bt\" x=\"200\" y=\"24\">Paris</text>"
                        "<text class=\"kop-l\" transform=\"translate(16,161) rotate(-90)\" "
                        "text-anchor=\"middle\">northing (m)</text>")
                  .empty());
}

// --- Every figure ---

// The catalog's example of a capability as a figures request.
std::string worked_request(std::string_view key, const Json& example) {
  Json inputs = Json::object();
  for (const auto& [name, entry] : example.pairs()) {
    if (!entry.is_array() || entry.size() != 2 || !entry.items()[0].is_string()) continue;
    std::string text = entry.items()[0].as_string();
    if (entry.items()[1].is_string() && !entry.items()[1].as_string().empty()) text += " " + entry.items()[1].as_string();
    inputs.set(name, Json(std::move(text)));
  }
  return json_write(Json::object({{"key", Json(key)}, {"inputs", std::move(inputs)}, {"clock", Json(false)}}));
}

// Every worked example, and inputs over a pole, along a meridian, round a pole, across the antimeridian,
// at long distances; arrows over a grid of values.
// Moran's I on a 6 x 6 rook grid whose values rise from 1.1 to 4.3 million unit by unit.
std::string moran_grid_request() {
  std::string W, y;
  for (int i = 0; i < 36; ++i) {
    for (int j = 0; j < 36; ++j) {
      const bool rook = (j == i + 6 || j == i - 6 || (j == i + 1 && i % 6 != 5) || (j == i - 1 && i % 6 != 0));
      W += std::string(j == 0 ? (i == 0 ? "" : "; ") : " ") + (rook ? "1" : "0");
    }
    y += (i == 0 ? "" : ", ") + std::to_string(1100000 + 3200000 * i / 35);
  }
  return R"({"key":"orv_morans_i","inputs":{"y":")" + y + R"(","W":")" + W + R"(","transform":"row"}})";
}

std::vector<std::string> hard_requests() {
  const Result<Json> catalog = json_parse(embedded_catalog_text());
  std::vector<std::string> requests;
  if (!catalog) return requests;
  for (const auto& [key, cap] : catalog->find("caps")->pairs())
    if (const Json* example = cap.find("example"); example && example->is_object())
      requests.push_back(worked_request(key, *example));
  const std::string extra[] = {
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"85","lon1":"0","azimuth":"0","distance":"800 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"40","lon1":"0","azimuth":"0","distance":"8000 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"-30","lon1":"175","azimuth":"80","distance":"2000 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"52.2","lon1":"0.12","azimuth":"45","distance":"15000 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_midpoint","inputs":{"lat1":"85","lon1":"0","lat2":"85","lon2":"180","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_midpoint","inputs":{"lat1":"10","lon1":"170","lat2":"-10","lon2":"-170","ellipsoid":"WGS84"}})",
      R"({"key":"orv_rhumb_line_destination","inputs":{"lat1":"75","lon1":"0","bearing":"30","distance":"1000 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_rhumb_line_inverse","inputs":{"lat1":"20","lon1":"170","lat2":"30","lon2":"-170","ellipsoid":"WGS84"}})",
      // A downslope arrow along a column and along a diagonal runs through the values of the cells.
      R"({"key":"orv_slope_aspect_horn","inputs":{"window":"0 0 0; 1 1 1; 2 2 2","cell_size":"10"}})",
      R"({"key":"orv_slope_aspect_horn","inputs":{"window":"1 0 -1; 2 1 0; 3 2 1","cell_size":"10"}})",
      // A polygon a thousand times longer than wide: its scores in six digits are wider than their column.
      R"({"key":"orv_polygon_compactness","inputs":{"x":"0, 1000, 1000, 0","y":"0, 0, 0.001, 0.001"}})",
      // Over 50 km the ground drops below the sight lines it hides.
      R"({"key":"orv_line_of_sight_profile","inputs":{"d":"0, 10000, 20000, 30000, 40000, 50000","z":"100, 104, 112, 103, 101, 109","observer_height":"2","target_height":"2","curvature":"earth_refraction"}})",
      // 36 units of a 6 x 6 rook grid in millions, numbered by their dots along one crowded line.
      moran_grid_request(),
  };
  requests.insert(requests.end(), std::begin(extra), std::end(extra));
  return requests;
}

TEST(FigureOverlap, EveryFigureKeepsItsTextsApart) {
  const std::vector<std::string> requests = hard_requests();
  ASSERT_GE(requests.size(), 109u);
  for (const std::string& request : requests) {
    std::string listed;
    for (const std::string& fault : figure_faults(request)) listed += "\n  " + fault;
    EXPECT_TRUE(listed.empty()) << request << listed;
  }
}

// --- Figures that tell the truth ---

// The figures of a request, each read as drawn.
struct DrawnFigure {
  std::string slug, kind, svg;
  Drawing drawing;
  std::string caption;
};
std::vector<DrawnFigure> drawn_figures(std::string_view request, bool rings = false) {
  std::vector<DrawnFigure> out;
  const Result<Json> figures = json_parse(fig_entry(model_get(), request));
  if (!figures || !figures->is_array()) return out;
  for (const Json& f : figures->items()) {
    std::string svg(f.string_or("svg"));
    Drawing d = read_drawing(svg, rings);
    out.push_back({std::string(f.string_or("slug")), std::string(f.string_or("kind")), std::move(svg), std::move(d),
                   std::string(f.string_or("caption"))});
  }
  return out;
}

// The gap between two boxes (0 when they touch or overlap).
double gap(const Box& a, const Box& b) {
  const double dx = std::max({0.0, a.left - b.right, b.left - a.right});
  const double dy = std::max({0.0, a.top - b.bottom, b.top - a.bottom});
  return std::hypot(dx, dy);
}

// Whether a label sits within its own height of its mark, or a leader runs from the one to the other.
bool by_its_mark(const Drawing& d, const Box& mark, const Box& label) {
  if (gap(label, mark) <= label.bottom - label.top) return true;
  const auto near = [](double x, double y, const Box& b) { return gap({x, y, x, y}, b) <= 1; };
  return std::any_of(d.leaders.begin(), d.leaders.end(), [&](const Segment& s) {
    return (near(s.x1, s.y1, mark) && near(s.x2, s.y2, label)) || (near(s.x2, s.y2, mark) && near(s.x1, s.y1, label));
  });
}

// Data to pixels along one axis, from its grid lines and the tick written after each.
struct AxisMap {
  double offset = 0, scale = 0;
  double px(double v) const { return offset + scale * v; }
};
std::optional<AxisMap> axis_map(std::string_view svg, bool across) {
  std::vector<std::pair<double, double>> ticks;  // value, pixel
  for (std::size_t at = svg.find("<line class=\"kop-g\""); at != std::string_view::npos;
       at = svg.find("<line class=\"kop-g\"", at + 1)) {
    const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
    const bool vertical = attribute_number(tag, "x1") == attribute_number(tag, "x2");
    const std::size_t end = svg.find('>', at) + 1;
    if (vertical != across || !svg.substr(end).starts_with("<text class=\"kop-t\"")) continue;
    const std::size_t text = svg.find('>', end) + 1;
    std::string value(svg.substr(text, svg.find('<', text) - text));
    std::erase(value, ',');
    // A drawn minus sign reads as the sign.
    if (value.starts_with("\u2212")) value.replace(0, 3, "-");
    ticks.emplace_back(number(value), attribute_number(tag, across ? "x1" : "y1"));
  }
  // A longitude axis drawn on across 180° writes its ticks as longitudes (175, 180, −175): read on, they
  // are 185 and the rest.
  if (across)
    for (std::size_t k = 1; k < ticks.size(); ++k)
      while (ticks[k].first < ticks[k - 1].first && ticks[k].second > ticks[k - 1].second) ticks[k].first += 360;
  if (ticks.size() < 2 || ticks.front().first == ticks.back().first) return std::nullopt;
  const double scale = (ticks.back().second - ticks.front().second) / (ticks.back().first - ticks.front().first);
  return AxisMap{ticks.front().second - scale * ticks.front().first, scale};
}

// The drawn route follows the geodesic the model computes: every stretch of it lies within 3 px of the
// model's own destinations at 400 steps of the distance, it ends on the answer, and the answer's label
// sits within its own height of its marker. Over a pole, the worked example, at 15,000 km, across the
// antimeridian and along a meridian.
TEST(TruthFiguresRoutes, GeodesicRouteFollowsTheModelsPoints) {
  struct Case {
    double lat1, lon1, azimuth, km;
  };
  const Case cases[] = {{85, 0, 0, 800}, {52.2, 0.12, 45, 100}, {52.2, 0.12, 45, 15000}, {-30, 175, 80, 2000},
                        {40, 0, 0, 8000}};
  for (const Case& c : cases) {
    const auto num = [](double v) { return num_format_sig(v, 17); };
    const std::string request = R"({"key":"orv_geodesic_destination","clock":false,"inputs":{"lat1":")" +
                                num(c.lat1) + R"(","lon1":")" + num(c.lon1) + R"(","azimuth":")" + num(c.azimuth) +
                                R"(","distance":")" + num(c.km) + R"( km","ellipsoid":"WGS84"}})";
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const auto map = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& f) { return f.slug.ends_with("-map-2"); });
    ASSERT_NE(map, figures.end()) << request;
    const auto xs = axis_map(map->svg, true), ys = axis_map(map->svg, false);
    ASSERT_TRUE(xs && ys) << request;
    std::vector<std::array<double, 2>> model_points{{xs->px(c.lon1), ys->px(c.lat1)}};
    for (int k = 1; k <= 400; ++k) {
      const NamedInput inputs[] = {{"lat1", InputValue::real(c.lat1)}, {"lon1", InputValue::real(c.lon1)},
                                   {"azimuth", InputValue::real(c.azimuth)},
                                   {"distance", InputValue::text(num(c.km * k / 400) + " km")},
                                   {"ellipsoid", InputValue::text("WGS84")}};
      const Answer a = engine_solve(model_get(), "orv_geodesic_destination", inputs, std::nullopt);
      const auto lat = engine_answer_number(a, "lat2"), lon = engine_answer_number(a, "lon2");
      ASSERT_TRUE(lat && lon) << a.message;
      double x = *lon;
      while (x > c.lon1 + 180) x -= 360;
      while (x <= c.lon1 - 180) x += 360;
      model_points.push_back({xs->px(x), ys->px(*lat)});
    }
    const std::size_t at = map->svg.find("<path class=\"kop-c\" d=\"");
    ASSERT_NE(at, std::string::npos) << request;
    std::vector<Segment> route;
    const std::size_t d = at + 24;
    path_segments(std::string_view(map->svg).substr(d, map->svg.find('"', d) - d), 0, route);
    ASSERT_FALSE(route.empty());
    const auto off_by = [&](double x, double y) {
      double best = 1e300;
      for (const auto& [mx, my] : model_points) best = std::min(best, std::hypot(mx - x, my - y));
      return best;
    };
    // On these axes the line of latitude ±90 is the pole, one point: a route over the pole runs along it
    // from the meridian it arrives by to the one it leaves by, and every point of that stretch is the pole.
    const auto at_pole = [&](double y) {
      return std::fabs(y - ys->px(90)) < 0.1 || std::fabs(y - ys->px(-90)) < 0.1;
    };
    for (const Segment& s : route)
      for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double x = s.x1 + t * (s.x2 - s.x1), y = s.y1 + t * (s.y2 - s.y1);
        if (at_pole(s.y1) && at_pole(s.y2)) continue;
        EXPECT_LE(off_by(x, y), 3) << request << " at " << x << ", " << y;
      }
    const auto [end_x, end_y] = model_points.back();
    EXPECT_LE(std::hypot(route.back().x2 - end_x, route.back().y2 - end_y), 1) << request;
    ASSERT_EQ(map->drawing.marked.size(), 1u) << request;
    const auto& [ring, label] = map->drawing.marked.front();
    EXPECT_TRUE(by_its_mark(map->drawing, ring, map->drawing.texts[label].box)) << request;
  }
}

// A marked point's label (written right after its ring in the marks' font) sits within its own height of
// the ring, or a leader joins them, on every model figure (a sweep writes its marked value as the plot's
// headline, in a corner by rule).
TEST(TruthFiguresLabels, MarkerLabelsSitByTheirMarkers) {
  for (const std::string& request : hard_requests())
    for (const DrawnFigure& f : drawn_figures(request))
      if (f.slug.find("-live-") == std::string::npos)
        for (const auto& [ring, label] : f.drawing.marked) {
        const PlacedText& t = f.drawing.texts[label];
        EXPECT_TRUE(!t.class_name.starts_with("kop-mt") || by_its_mark(f.drawing, ring, t.box))
            << f.slug << ": " << t.text;
      }
}

// On a Moran scatter of 36 units (a 6 x 6 rook grid, values 1.2 to 4.7 million) each unit's number sits
// within its height of the unit's dot, or a leader joins them.
TEST(TruthFiguresLabels, UnitNumbersByTheirDots) {
  std::string y, w;
  for (int i = 0; i < 36; ++i) {
    y += (i ? ", " : "") + std::to_string(1200000 + i * 97331 % 3500000);
    for (int j = 0; j < 36; ++j) {
      const int dr = std::abs(i / 6 - j / 6), dc = std::abs(i % 6 - j % 6);
      w += (j ? " " : i ? "; " : "") + std::string(dr + dc == 1 ? "1" : "0");
    }
  }
  const std::string request = R"({"key":"orv_morans_i","clock":false,"inputs":{"transform":"row","y":")" + y +
                              R"(","W":")" + w + R"("}})";
  const std::vector<DrawnFigure> figures = drawn_figures(request);
  const auto scatter = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& f) { return f.kind == "scatter"; });
  ASSERT_NE(scatter, figures.end());
  std::vector<Box> dots;
  const std::string_view svg = scatter->svg;
  for (std::size_t at = svg.find("<circle class=\"kop-d"); at != std::string_view::npos;
       at = svg.find("<circle class=\"kop-d", at + 1)) {
    const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
    const double x = attribute_number(tag, "cx"), yy = attribute_number(tag, "cy");
    dots.push_back({x - 3.2, yy - 3.2, x + 3.2, yy + 3.2});
  }
  ASSERT_EQ(dots.size(), 36u);
  // A number with no room by its dot but over another dot is left out and named in the caption, for most
  // of the units at most.
  const std::size_t note = scatter->caption.find("not numbered in the picture");
  const std::string named = note == std::string::npos ? "" : scatter->caption.substr(0, note);
  std::size_t numbered = 0;
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const auto label = std::find_if(scatter->drawing.texts.begin(), scatter->drawing.texts.end(),
                                    [&](const PlacedText& t) { return t.text == std::to_string(i + 1) && t.class_name == "kop-lt"; });
    if (label == scatter->drawing.texts.end()) {
      const std::regex unit("(Units?|,| and) " + std::to_string(i + 1) + "\\b");
      EXPECT_TRUE(std::regex_search(named.substr(named.rfind(". Unit") == std::string::npos ? 0 : named.rfind(". Unit")), unit))
          << "unit " << i + 1 << " neither numbered nor named: " << scatter->caption;
      continue;
    }
    ++numbered;
    EXPECT_TRUE(by_its_mark(scatter->drawing, dots[i], label->box)) << "unit " << i + 1;
  }
  EXPECT_GE(numbered, 24u);
}

// A label ("8: demand 40", "1: I = 1.06667", "z = 9.03") is read as the label of the mark nearest to it:
// on a p-median and a Shimbel network of 16 nodes, a local Moran scatter of a 3 x 3 lattice and the sample
// map of 30 points, each label lies nearer its own node or dot than any other (a network's label from its
// middle too), or a leader joins them, and covers no other mark.
TEST(TruthFiguresLabels, LabelsNearestTheirOwnMark) {
  const std::string net16 =
      "0-1 4; 0-2 2.5; 2-3 3; 0-4 4; 0-5 7; 3-6 2.5; 4-7 2; 3-8 5; 7-9 4; 8-10 3; 6-11 5; 2-12 2; 10-13 2; "
      "13-14 4; 6-15 5; 0-10 1; 5-12 1; 9-12 1; 8-7 9; 13-6 9; 4-14 6; 3-0 3; 15-3 6";
  const auto numbered = [](int first, int n) {
    std::vector<std::string> starts;
    for (int k = 0; k < n; ++k) starts.push_back(std::to_string(k + first) + ": ");
    return starts;
  };
  const double z[] = {17.66, 12.15, 18.34, 8.51,  13.72, 13.62, 16.56, 13.15, 9.03,  17.74,
                      15.85, 13.56, 14.42, 16.73, 13.17, 13.63, 16.66, 25.81, 21.62, 15.72,
                      25.16, 11.93, 23.86, 17.92, 13.24, 14.72, 10.14, 24.07, 17.54, 19.74};
  std::vector<std::string> z_labels;
  for (const double v : z) z_labels.push_back("z = " + num_format_sig(v, 6));
  const struct {
    std::string request, slug;
    std::vector<std::string> starts;  // the start of the label of each mark, in drawing order
  } cases[] = {
      {R"({"key":"orv_p_median","inputs":{"edges":")" + net16 +
           R"(","demand":[10,20,15,30,5,25,8,12,40,3,17,22,9,11,6,14],"candidates":[0,2,3,6,8,12,13],"p":3}})",
       "-network", numbered(0, 16)},
      {R"({"key":"orv_shimbel_index","inputs":{"edges":"0-1 8; 1-2 9; 2-3 8; 3-4 8; 4-5 9; 5-6 4; 6-7 3; 7-8 9; 8-9 8; 9-10 3; 10-11 2; 11-12 8; 12-13 5; 13-14 3; 14-15 2; 15-0 9; 0-5 1; 3-8 7; 6-11 8; 9-14 3; 12-1 1; 15-4 9"}})",
       "-network", numbered(0, 16)},
      {R"({"key":"orv_local_morans_i","inputs":{"y":[9,8,7,6,5,4,3,2,1],"W":"0 1 0 1 0 0 0 0 0; 1 0 1 0 1 0 0 0 0; 0 1 0 0 0 1 0 0 0; 1 0 0 0 1 0 1 0 0; 0 1 0 1 0 1 0 1 0; 0 0 1 0 1 0 0 0 1; 0 0 0 1 0 0 0 1 0; 0 0 0 0 1 0 1 0 1; 0 0 0 0 0 1 0 1 0"}})",
       "scatter", numbered(1, 9)},
      {R"({"key":"orv_empirical_semivariogram","inputs":{"x":[32.38,15.08,65.09,7.24,53.59,36.57,5.8,50.74,3.75,43.36,6.99,9.07,42.45,82.69,12.38,22.32,62.74,94.77,57.71,39.67,97.63,4.66,85.85,28.96,14.43,11.78,30.85,81.61,18.07,58.16],"y":[63.89,37.24,54.77,6.28,5.96,20.6,68.04,42.76,31.41,58.56,45.32,29.98,79.44,69.9,24.41,57.44,52.52,87.51,72.94,28.79,98.02,11.81,41.81,75.71,15.2,48.9,3.92,66.82,76.46,57.3],"z":[17.66,12.15,18.34,8.51,13.72,13.62,16.56,13.15,9.03,17.74,15.85,13.56,14.42,16.73,13.17,13.63,16.66,25.81,21.62,15.72,25.16,11.93,23.86,17.92,13.24,14.72,10.14,24.07,17.54,19.74],"bin_edges":[0,10,20,30,40,50,60]}})",
       "", z_labels},
  };
  for (const auto& c : cases) {
    const std::vector<DrawnFigure> figures = drawn_figures(c.request);
    ASSERT_FALSE(figures.empty()) << c.request;
    const auto f = std::find_if(figures.begin(), figures.end(), [&](const DrawnFigure& g) {
      return c.slug.empty() || g.slug.ends_with(c.slug) || g.kind == c.slug;
    });
    ASSERT_NE(f, figures.end()) << c.request;
    // The filled discs and dots of the data, in drawing order (legend keys at the foot are none).
    std::vector<std::pair<Box, double>> dots;  // box, radius
    const std::string_view svg = f->svg;
    for (std::size_t at = svg.find("<circle class=\"kop-d"); at != std::string_view::npos && dots.size() < c.starts.size();
         at = svg.find("<circle class=\"kop-d", at + 1)) {
      const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
      const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy"), r = attribute_number(tag, "r");
      if (y + r > f->drawing.height - 30) continue;
      dots.push_back({{x - r, y - r, x + r, y + r}, r});
    }
    ASSERT_EQ(dots.size(), c.starts.size()) << f->slug;
    std::size_t checked = 0;
    for (const PlacedText& t : f->drawing.texts) {
      const auto found = std::find_if(c.starts.begin(), c.starts.end(), [&](const std::string& s) {
        return t.text.starts_with(s) && (s.ends_with(": ") || t.text == s);
      });
      if (found == c.starts.end()) continue;
      const auto own = static_cast<std::size_t>(found - c.starts.begin());
      ++checked;
      const bool led = by_its_mark(f->drawing, dots[own].first, t.box) &&
                       gap(t.box, dots[own].first) > t.box.bottom - t.box.top;
      for (std::size_t k = 0; k < dots.size(); ++k) {
        if (k == own) continue;
        EXPECT_FALSE(overlap(t.box, dots[k].first)) << f->slug << ": \"" << t.text << "\" over the mark of " << c.starts[k];
        if (!led) {
          const auto middle_to = [&](const Box& b) {
            return std::hypot((t.box.left + t.box.right - b.left - b.right) / 2,
                              (t.box.top + t.box.bottom - b.top - b.bottom) / 2);
          };
          EXPECT_GT(gap(t.box, dots[k].first), gap(t.box, dots[own].first))
              << f->slug << ": \"" << t.text << "\" nearer the mark of " << c.starts[k];
          // A network's label is centred nearer its own disc too (a plot's text stands beside its dot).
          if (dots[k].second >= 8) {
            EXPECT_GT(middle_to(dots[k].first), middle_to(dots[own].first))
                << f->slug << ": \"" << t.text << "\" centred nearer the mark of " << c.starts[k];
          }
        }
      }
    }
    EXPECT_GE(checked, 9u) << f->slug;
  }
}

// The bars of a list with one entry per node are the nodes as the edges number them, from 0 (the tallest
// bar of gravity accessibility on 16 nodes is node 12, not "entry 13"); the rows and columns of a grid
// whose inputs count them from 0 are numbered from 0.
// On busy rings (20 nodes with chords) a node's label that has to go far from its disc is tied to it by a
// leader that passes through no other text: not another node's label, not an edge's weight.
TEST(TruthFiguresLabels, LeadersPassThroughNoOtherText) {
  const std::string_view requests[] = {
      R"({"key":"orv_p_median","inputs":{"edges":"0-1 5; 1-2 2; 2-3 6; 3-4 15; 4-5 17; 5-6 14; 6-7 18; 7-8 8; 8-9 17; 9-10 15; 10-11 8; 11-12 17; 12-13 1; 13-14 13; 14-15 19; 15-16 11; 16-17 14; 17-18 2; 18-19 10; 19-0 5; 1-9 3; 2-9 30; 9-5 14; 18-8 5; 0-17 29","demand":"[3, 38, 14, 37, 30, 11, 40, 33, 3, 25, 13, 23, 7, 14, 37, 28, 38, 13, 32, 7]","candidates":"[0, 3, 6, 9, 12, 15, 18]","p":"2"}})",
      R"({"key":"orv_p_median","inputs":{"edges":"0-1 19; 1-2 3; 2-3 16; 3-4 8; 4-5 10; 5-6 1; 6-7 14; 7-8 5; 8-9 13; 9-10 9; 10-11 6; 11-12 3; 12-13 1; 13-14 12; 14-15 9; 15-16 14; 16-17 18; 17-18 10; 18-19 5; 19-0 15; 8-15 6; 14-16 2; 8-16 4; 18-13 3; 11-2 22; 14-0 6; 16-5 23; 2-12 21; 8-9 7; 16-6 8","demand":"[22, 18, 5, 5, 34, 24, 30, 33, 36, 4, 11, 20, 36, 18, 23, 40, 15, 26, 36, 26]","candidates":"[0, 3, 6, 9, 12, 15, 18]","p":"2"}})",
      // Node 0's leader ran up through the label of node 19, placed after it over the leader's plate.
      R"({"key":"orv_p_median","inputs":{"edges":"0-1 2; 0-2 5.9; 2-3 10.8; 0-4 9.5; 3-5 10.4; 3-6 11.8; 3-7 9; 7-8 5.7; 3-9 12; 3-10 1.7; 4-11 8.1; 5-12 11.1; 4-13 9.3; 1-14 2.2; 6-15 2.9; 10-16 2.7; 15-17 6.6; 2-18 11.6; 18-19 11.9; 10-19 10.6; 15-19 8.9; 2-14 12.7; 8-15 10.6; 1-2 11.1; 9-18 14.9; 9-14 10.9; 0-11 14.1; 5-11 9.4; 1-15 3.7","demand":"[1000, 5000, 9000, 2000, 6000, 10000, 3000, 7000, 11000, 4000, 8000, 1000, 5000, 9000, 2000, 6000, 10000, 3000, 7000, 11000]","candidates":"[0, 2, 4, 6, 8, 10, 12, 14]","p":"3"}})",
      // Node 1's leader ran up past the end of "0: 255.071", the only places nearest its own disc; and the
      // leaders of nodes 1 and 14 ran through both ends of "0: 0.000392593".
      R"({"key":"orv_gravity_accessibility","inputs":{"edges":"0-1 2; 0-2 5.9; 2-3 10.8; 0-4 9.5; 3-5 10.4; 3-6 11.8; 3-7 9; 7-8 5.7; 3-9 12; 3-10 1.7; 4-11 8.1; 5-12 11.1; 4-13 9.3; 1-14 2.2; 6-15 2.9; 10-16 2.7; 15-17 6.6; 2-18 11.6; 18-19 11.9; 10-19 10.6; 15-19 8.9; 2-14 12.7; 8-15 10.6; 1-2 11.1; 9-18 14.9; 9-14 10.9; 0-11 14.1; 5-11 9.4; 1-15 3.7","opportunities":"[1000, 5000, 9000, 2000, 6000, 10000, 3000, 7000, 11000, 4000, 8000, 1000, 5000, 9000, 2000, 6000, 10000, 3000, 7000, 11000]","beta":"1.5","impedance":"exponential"}})",
      R"({"key":"orv_two_step_floating_catchment","inputs":{"edges":"0-1 1; 0-2 1; 1-3 1; 3-4 1; 0-5 1; 3-6 1; 6-7 1; 6-8 1; 2-9 1; 2-10 1; 8-11 1; 7-12 1; 9-13 1; 12-14 1; 2-14 1; 9-11 1; 0-8 1; 8-10 1; 7-8 1; 8-14 1; 3-14 1; 0-12 1","population":"[1000, 5000, 9000, 2000, 6000, 10000, 3000, 7000, 11000, 4000, 8000, 1000, 5000, 9000, 2000]","supply_nodes":"[1, 7, 13]","capacity":"[5, 12, 3]","threshold":"2"}})",
  };
  std::size_t leaders = 0;
  for (const std::string_view request : requests)
    for (const DrawnFigure& f : drawn_figures(request)) {
      for (const Segment& leader : f.drawing.leaders) {
        ++leaders;
        for (const PlacedText& t : f.drawing.texts) {
          // Its own label: the leader ends on that text's box.
          const Box& b = t.box;
          if (leader.x2 >= b.left - 1 && leader.x2 <= b.right + 1 && leader.y2 >= b.top - 1 && leader.y2 <= b.bottom + 1)
            continue;
          EXPECT_FALSE(crosses(leader, b)) << f.slug << ": a leader through \"" << t.text << "\"";
        }
      }
    }
  EXPECT_GT(leaders, 0u);  // the rings are busy enough to need them
}

TEST(TruthFiguresLabels, NodesAndRowsNumberedAsTheInputs) {
  const std::string edges =
      "0-1 4; 0-2 2.5; 2-3 3; 0-4 4; 0-5 7; 3-6 2.5; 4-7 2; 3-8 5; 7-9 4; 8-10 3; 6-11 5; 2-12 2; 10-13 2; "
      "13-14 4; 6-15 5; 0-10 1; 5-12 1; 9-12 1; 8-7 9; 13-6 9; 4-14 6; 3-0 3; 15-3 6";
  const std::vector<DrawnFigure> figures = drawn_figures(
      R"({"key":"orv_gravity_accessibility","inputs":{"edges":")" + edges +
      R"(","opportunities":[100,50,80,20,10,60,30,90,40,70,15,25,35,45,55,65],"beta":2,"impedance":"power"}})");
  const auto bars = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& f) { return f.kind == "series"; });
  ASSERT_NE(bars, figures.end());
  std::vector<std::string> under;  // the texts under the plot: the bars' names and the axis title
  for (const PlacedText& t : bars->drawing.texts)
    if (t.box.top >= k_plot_frame.bottom) under.push_back(t.text);
  EXPECT_NE(std::find(under.begin(), under.end(), "Node"), under.end());
  EXPECT_NE(std::find(under.begin(), under.end(), "0"), under.end());
  EXPECT_EQ(std::find(under.begin(), under.end(), "16"), under.end());
  EXPECT_EQ(std::find(under.begin(), under.end(), "Entry"), under.end());
  EXPECT_NE(bars->caption.find("nodes numbered from 0"), std::string::npos) << bars->caption;

  // The watershed's mask on a 9 x 9 grid whose inputs count rows from 0 at the north: rows 0 to 8.
  std::string dem;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) dem += (c ? ", " : r ? "; " : "") + std::to_string(100 + 10 * r + (c - 4) * (c - 4));
  const std::vector<DrawnFigure> masks = drawn_figures(
      R"({"key":"orv_watershed_delineation","inputs":{"dem":")" + dem + R"(","cell_size":"30 m","row":8,"col":4}})");
  const auto matrix = std::find_if(masks.begin(), masks.end(), [](const DrawnFigure& f) { return f.kind == "matrix"; });
  ASSERT_NE(matrix, masks.end());
  std::vector<std::string> texts;
  for (const PlacedText& t : matrix->drawing.texts) texts.push_back(t.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "8"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "9"), texts.end());
  EXPECT_NE(matrix->caption.find("numbered from 0"), std::string::npos) << matrix->caption;
}

// A value printed in a grid cell stays inside that cell (a 9 x 9 elevation grid of values like 101.3 ran
// them over the borders: "101.397.6"), with fewer digits where the cell is narrow.
TEST(TruthFiguresLabels, GridValuesInsideTheirCells) {
  std::string dem;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c)
      dem += (c ? ", " : r ? "; " : "") + num_format_fixed(101.3 + 40.7 * r * r / 8.0 - 3.1 * c + 0.1 * ((r + c) % 3), 1);
  for (const char* key : {"orv_d8_flow_direction", "orv_d8_flow_accumulation"}) {
    const std::vector<DrawnFigure> figures = drawn_figures(std::string(R"({"key":")") + key +
                                                           R"(","inputs":{"dem":")" + dem + R"(","cell_size":"30 m"}})");
    std::size_t inside = 0;
    for (const DrawnFigure& f : figures) {
      std::vector<Box> cells;
      for (std::size_t at = f.svg.find("<rect"); at != std::string::npos; at = f.svg.find("<rect", at + 1)) {
        const std::string_view tag = std::string_view(f.svg).substr(at, f.svg.find('>', at) - at);
        if (!attribute(tag, "fill-opacity")) continue;
        const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y");
        cells.push_back({x, y, x + attribute_number(tag, "width"), y + attribute_number(tag, "height")});
      }
      for (const PlacedText& t : f.drawing.texts) {
        const double cx = (t.box.left + t.box.right) / 2, cy = (t.box.top + t.box.bottom) / 2;
        const auto cell = std::find_if(cells.begin(), cells.end(), [&](const Box& b) {
          return b.left <= cx && cx <= b.right && b.top <= cy && cy <= b.bottom;
        });
        if (cell == cells.end()) continue;
        ++inside;
        EXPECT_GE(t.box.left, cell->left - k_slack) << f.slug << ": " << t.text;
        EXPECT_LE(t.box.right, cell->right + k_slack) << f.slug << ": " << t.text;
      }
    }
    EXPECT_GE(inside, 81u) << key;
  }
}

// The pictures where labels crowded their marks: the local Gi network of the worked example, the sky plot
// of the look angles, a map scale of 1:50,000,000 (wide y ticks beside the axis title), the graticules
// whose point labels were pushed far off, the compasses, the weighted mean centre (a weight under the
// centre's marker) and the distance band's overlapping circles. On each no text lies over another or over
// a dot or marker, no text is crossed by a drawn line (rings and circles included), and every label
// written right after its disc, dot or marker ring sits within its own height of it or is joined to it by
// a leader; a crowded figure still labels most of its marks.
TEST(TruthFiguresLabels, CrowdedFiguresKeepLabelsClearAndByTheirMarks) {
  struct Case {
    std::string_view request, slug;
    bool labelled = true;    // whether the figure labels marks at all
    std::size_t least = 0;  // the fewest marks it labels
  };
  const Case cases[] = {
      {R"({"key":"orv_local_getis_ord_gi","inputs":{"y":"10, 12, 11, 2, 3, 2","W":"0 1 1 0 0 0; 1 0 1 0 0 0; 1 1 0 1 0 0; 0 0 1 0 1 1; 0 0 0 1 0 1; 0 0 0 1 1 0","statistic":"gi_star"}})",
       "-network"},
      {R"({"key":"orv_look_angles","inputs":{"lat0":"40","lon0":"-105","h0":"1600","lat":"0","lon":"-100","h":"35786000","ellipsoid":"WGS84"}})",
       "-sky"},
      // Low over the horizon: the track runs close round the rim, through the compass and ring names.
      {R"({"key":"orv_look_angles","inputs":{"lat0":"60","lon0":"0","h0":"0","lat":"0","lon":"40","h":"35786000","ellipsoid":"WGS84"}})",
       "-sky"},
      {R"({"key":"orv_map_scale_ground_distance","inputs":{"map_distance":"0.042","scale":"50000000"}})", "-field", false},
      {R"({"key":"orv_lambert_conformal_conic_forward","inputs":{"lat":"40","lon":"-100","lat1":"33","lat2":"45","lat0":"23","lon0":"-96","ellipsoid":"GRS80"}})",
       "-graticule"},
      {R"({"key":"orv_orthographic_forward","inputs":{"lat":"30","lon":"-80","lat0":"40","lon0":"-100","R":"6371000"}})",
       "-graticule"},
      {R"({"key":"orv_polar_stereographic_forward","inputs":{"lat":"75","lon":"-20","pole":"north","lat_ts":"70","lon0":"-45","ellipsoid":"WGS84"}})",
       "-graticule"},
      {R"({"key":"orv_azimuthal_equidistant_forward","inputs":{"lat":"40.71","lon":"-74.01","lat0":"51.5","lon0":"-0.13","ellipsoid":"WGS84"}})",
       "-graticule"},
      // Eleven points on rings 42 px apart, most of them nearer each other than their names are wide.
      {R"({"key":"orv_azimuthal_equidistant_forward","inputs":{"lat":"40.71","lon":"-74.01","lat0":"51.5","lon0":"-0.13","ellipsoid":"WGS84"}})",
       "-compass", true, 9},
      {R"({"key":"orv_hillshade","inputs":{"window":"2453.25, 2463, 2473.75; 2450, 2461, 2472; 2447.75, 2459, 2470.25","cell_size":"5 m","sun_azimuth":"315","sun_altitude":"45"}})",
       "-compass", false},
      {R"({"key":"orv_weighted_mean_center","inputs":{"x":"[1, 10, 20]","y":"[0, 0, 10]","w":"[100, 50, 50]"}})", "-map"},
      {R"({"key":"orv_weighted_mean_center","inputs":{"x":"0, 10, 20","y":"0, 0, 10","w":"100, 50, 50"}})", "-map", true, 4},
      // Five points in a row, the first three inside each other's circles.
      {R"({"key":"orv_distance_band_weights","inputs":{"x":"0, 1, 3, 6, 10","y":"0, 0, 0, 0, 0","threshold":"2.5"}})",
       "-map", true, 3},
      {R"({"key":"orv_distance_band_weights","inputs":{"x":"0, 0.5, 1, 1.5, 2, 2.5","y":"0, 0.5, 0, 0.5, 0, 0.5","threshold":"1"}})",
       "-map"},
  };
  for (const Case& c : cases) {
    const std::vector<DrawnFigure> figures = drawn_figures(c.request, true);
    const auto f = std::find_if(figures.begin(), figures.end(), [&](const DrawnFigure& g) { return g.slug.ends_with(c.slug); });
    ASSERT_NE(f, figures.end()) << c.request;
    const Drawing& d = f->drawing;
    std::size_t labels = 0;
    for (std::size_t i = 0; i < d.texts.size(); ++i) {
      const PlacedText& t = d.texts[i];
      for (std::size_t j = i + 1; j < d.texts.size(); ++j)
        EXPECT_FALSE(overlap(t.box, d.texts[j].box)) << f->slug << ": \"" << t.text << "\" over \"" << d.texts[j].text << "\"";
      for (const Segment& s : d.lines)
        EXPECT_FALSE(crosses(s, t.box)) << f->slug << ": \"" << t.text << "\" crossed at " << s.x1 << ", " << s.y1;
      for (const Box& m : d.marks)
        EXPECT_FALSE(overlap(t.box, m)) << f->slug << ": \"" << t.text << "\" over a mark at " << m.left << ", " << m.top;
    }
    // A marker ring's label is in the marks' font (a heat map writes its key after its ring).
    for (const auto& [pairs, marker] : {std::pair{&d.labelled, false}, std::pair{&d.marked, true}})
      for (const auto& [mark, label] : *pairs)
        if (label < d.texts.size() && (!marker || d.texts[label].class_name.starts_with("kop-mt"))) {
          ++labels;
          EXPECT_TRUE(by_its_mark(d, mark, d.texts[label].box)) << f->slug << ": \"" << d.texts[label].text << "\"";
        }
    EXPECT_EQ(labels > 0, c.labelled) << f->slug;
    EXPECT_GE(labels, c.least) << f->slug;
  }
}

// Seven network indices side by side: no formula turns its small e into E under a bar (E reads as another
// quantity), and no name is cut: where the meanings do not fit, the indices' own names (each a word) do.
TEST(TruthFiguresBars, FormulaNamesKeepTheirCase) {
  const std::vector<DrawnFigure> figures = drawn_figures(
      R"({"key":"orv_network_connectivity_indices","inputs":{"edges":"0-1; 1-2; 2-3; 3-4; 4-5; 5-6; 6-7; 7-8; 8-9; 9-10; 10-11; 12-13; 13-14; 14-12; 3-7; 0-5"}})");
  const auto bars = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& f) { return f.kind == "bars"; });
  ASSERT_NE(bars, figures.end());
  std::vector<std::string> names;
  for (const PlacedText& t : bars->drawing.texts)
    if (t.class_name == "kop-t" && t.box.top >= k_plot_frame.bottom) names.push_back(t.text);
  EXPECT_NE(std::find(names.begin(), names.end(), "beta"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "E / v"), names.end());
  for (const std::string& name : names) EXPECT_EQ(name.find("\u2026"), std::string::npos) << name;
}

// A bar's value is written inside the plot frame and off its bar, however tall the bar.
TEST(TruthFiguresBars, ValuesInsideTheFrame) {
  std::size_t values = 0;
  for (const std::string& request : hard_requests())
    for (const DrawnFigure& f : drawn_figures(request))
      for (const auto& [bar, label] : f.drawing.bars) {
        const PlacedText& t = f.drawing.texts[label];
        ++values;
        // The frame of the bar's own panel, where bars of far-apart sizes stand in panels 340 high.
        const double panel = 340 * std::floor(bar.top / 340);
        EXPECT_GE(t.box.top, panel + k_plot_frame.top + k_slack) << f.slug << ": " << t.text;
        EXPECT_LE(t.box.bottom, panel + k_plot_frame.bottom - k_slack) << f.slug << ": " << t.text;
        EXPECT_FALSE(overlap(t.box, bar)) << f.slug << ": " << t.text;
      }
  EXPECT_GT(values, 100u);
}

// A bar's name is drawn under its bar (its lines joined), whole where the room holds it; where it is cut
// ("…"), each kept piece of it is in the caption, which names every bar in full.
TEST(TruthFiguresBars, NamesWholeOrInTheCaption) {
  const auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
  };
  std::size_t names = 0, cut = 0, two_lines = 0;
  for (const std::string& request : hard_requests())
    for (const DrawnFigure& f : drawn_figures(request)) {
      if (f.drawing.bars.empty()) continue;
      std::vector<std::pair<double, std::string>> under;  // each name's centre and its lines joined
      for (const PlacedText& t : f.drawing.texts) {
        if (t.class_name != "kop-t" || t.box.top < k_plot_frame.bottom) continue;
        const double centre = (t.box.left + t.box.right) / 2;
        if (!under.empty() && std::fabs(under.back().first - centre) < 0.5) {
          under.back().second += " " + t.text;
          ++two_lines;
        } else {
          under.emplace_back(centre, t.text);
        }
      }
      const std::string caption = lower(f.caption);
      for (const auto& [centre, name] : under) {
        ++names;
        EXPECT_EQ(name.find("..."), std::string::npos) << f.slug << ": \"" << name << "\" cut by a count of characters";
        if (name.find("\u2026") == std::string::npos) continue;
        ++cut;
        std::string rest = lower(name);
        for (std::size_t at; (at = rest.find("\u2026")) != std::string::npos || !rest.empty();) {
          const std::string piece = rest.substr(0, at);
          rest = at == std::string::npos ? "" : rest.substr(at + 3);
          EXPECT_NE(caption.find(piece), std::string::npos) << f.slug << ": \"" << name << "\" not in " << f.caption;
        }
      }
    }
  EXPECT_GT(names, 80u);
  EXPECT_GT(cut, 5u);
  EXPECT_GT(two_lines, 10u);
}

// A legend box covers no drawn line.
TEST(TruthFiguresLegends, LegendBoxesOffDrawnLines) {
  for (const std::string& request : hard_requests())
    for (const DrawnFigure& f : drawn_figures(request))
      for (const Box& plate : f.drawing.plates)
        for (const Segment& s : f.drawing.lines)
          EXPECT_FALSE(crosses(s, plate)) << f.slug << " at " << plate.left << ", " << plate.top;
}

// What a key or caption names can be seen: a series drawn under an equal one is named with it ("same
// as"), a path under another says so, a target below the horizon is not called marked, refused cells are
// in the key, and a flat window is not shaded as if it stood out. Each row: a request, texts that must be
// drawn or captioned, texts that must not, and opacities no cell may have.
TEST(TruthFiguresLegends, WhatAKeyNamesCanBeSeen) {
  const struct {
    std::string request;
    std::vector<std::string> present, absent;
  } cases[] = {
      {R"({"key":"orv_geodesic_destination","clock":false,"inputs":{"lat1":"52.2","lon1":"0.12","azimuth":"45","distance":"100 km","ellipsoid":"WGS84"}})",
       {"rhumb line, 100.001 km, under the geodesic"}, {}},
      {R"({"key":"orv_geodesic_destination","clock":false,"inputs":{"lat1":"52.2","lon1":"0.12","azimuth":"45","distance":"8000 km","ellipsoid":"WGS84"}})",
       {}, {"under the geodesic"}},
      {R"({"key":"orv_local_getis_ord_gi","clock":false,"inputs":{"y":"10, 12, 11, 2, 3, 2","W":"0 1 1 0 0 0; 1 0 1 0 0 0; 1 1 0 1 0 0; 0 0 1 0 1 1; 0 0 0 1 0 1; 0 0 0 1 1 0","statistic":"gi_star"}})",
       {">Gs₁ (same as Gs₂)<"}, {">Gs₂<"}},
      {R"({"key":"orv_look_angles","clock":false,"inputs":{"lat0":"40","lon0":"-105","h0":"1600","lat":"0","lon":"80","h":"35786000","ellipsoid":"WGS84"}})",
       {"Not marked, below the horizon"}, {"Marked: longitude"}},
      {R"({"key":"orv_meridian_arc","clock":false,"inputs":{"lat1":"0","lat2":"-30","ellipsoid":"WGS84"}})",
       {"; grey: no answer<"}, {}},
      {R"({"key":"orv_terrain_ruggedness","clock":false,"inputs":{"window":"50 50 50; 50 50 50; 50 50 50"}})",
       {}, {"fill-opacity=\"0.61\""}},
  };
  for (const auto& c : cases) {
    const std::vector<DrawnFigure> figures = drawn_figures(c.request);
    ASSERT_FALSE(figures.empty()) << c.request;
    std::string all;
    for (const DrawnFigure& f : figures) {
      all += f.caption + "\n" + f.svg + "\n";
      for (const PlacedText& t : f.drawing.texts) all += ">" + t.text + "<\n";
    }
    for (const std::string& text : c.present) EXPECT_NE(all.find(text), std::string::npos) << c.request << ": " << text;
    for (const std::string& text : c.absent) EXPECT_EQ(all.find(text), std::string::npos) << c.request << ": " << text;
  }
}

// --- Numbers ---

// Where a figure repeats a number a person reads against the answer (a key's ends, a value by its mark, a
// p-value in a caption), it writes it as the answer does: grouped digits, six significant ones, and a
// tiny p-value as its digits, never 0. Each row: a request, texts that must be drawn or captioned, and
// texts that must not.
TEST(TruthFiguresNumbers, KeysMarksAndCaptionsReadAsTheAnswer) {
  const struct {
    std::string request;
    std::vector<std::string> present, absent;
  } cases[] = {
      {R"({"key":"orv_ordinary_kriging","clock":false,"inputs":{"x":"0, 10, 0, 10","y":"0, 0, 10, 10","z":"346000, 350000, 340000, 352000","px":"4","py":"6","model":"spherical","nugget":"0","sill":"2000","range":"20"}})",
       {">345,856<", "estimate: faint 340,077 to strong 351,942"},
       {">345856<", "faint 3.401e+05"}},
      {R"({"key":"orv_kernel_density","clock":false,"inputs":{"x":"0, 1, 2, 5","y":"0, 1, 0, 5","px":"1","py":"0.5","bandwidth":"2","kernel":"gaussian"}})",
       {"density: faint 4.34886 × 10⁻⁵ to strong 0.0266591"},
       {"faint 4.349e-05"}},
      {moran_grid_request(), {"p = 2.20499 × 10⁻¹³"}, {"p = 0 ", "p = 0."}},
      // An area in the unit the answer card writes, m² (not the program's m^2).
      {R"({"key":"orv_watershed_delineation","clock":false,"inputs":{"dem":"78 72 69 71; 74 67 56 49; 69 53 44 37; 64 58 55 22","cell_size":"10","row":"3","col":"3"}})",
       {"16 cells, 1,600 m²"}, {"m^2"}},
      // One cell is one cell, in the panel and in the caption.
      {R"({"key":"orv_watershed_delineation","clock":false,"inputs":{"dem":"1 2 3; 2 3 4; 3 4 5","cell_size":"10","row":"2","col":"2"}})",
       {"1 cell, 100 m²", "9 cells, 900 m²"}, {"1 cells"}},
  };
  for (const auto& c : cases) {
    const std::vector<DrawnFigure> figures = drawn_figures(c.request);
    ASSERT_FALSE(figures.empty()) << c.request;
    std::string all;
    for (const DrawnFigure& f : figures) {
      all += f.caption + "\n";
      for (const PlacedText& t : f.drawing.texts) all += ">" + t.text + "<\n";
    }
    for (const std::string& text : c.present) EXPECT_NE(all.find(text), std::string::npos) << c.request << ": " << text;
    for (const std::string& text : c.absent) EXPECT_EQ(all.find(text), std::string::npos) << c.request << ": " << text;
  }
}

// --- Profiles ---

// The sight lines of a line-of-sight profile meet the ground the verdict was reached on: every dashed
// (hidden) line passes through or under some drawn ground point before its target, and every solid one
// passes above all of them. Over 50 km the curvature-and-refraction drop hides the 20 km peak; drawn
// raw, the dashed line to it ran clear above the ground.
TEST(TruthFiguresProfiles, SightLinesMeetTheGroundTheVerdictWasReachedOn) {
  const std::string profile = R"("d":"0, 10000, 20000, 30000, 40000, 50000","z":"100, 104, 112, 103, 101, 109")";
  std::size_t hidden = 0;
  for (const char* curvature : {"earth_refraction", "none"}) {
    const std::string request = R"({"key":"orv_line_of_sight_profile","clock":false,"inputs":{)" + profile +
                                R"(,"observer_height":"2","target_height":"2","curvature":")" + curvature + R"("}})";
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const auto f = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& d) { return d.kind == "profile"; });
    ASSERT_NE(f, figures.end()) << curvature;
    const auto path_after = [&](std::string_view head, std::size_t from) {
      std::vector<Segment> out;
      const std::size_t at = f->svg.find(head, from);
      if (at == std::string::npos) return std::pair{out, at};
      const std::size_t d = f->svg.find(" d=\"", at) + 4;
      path_segments(std::string_view(f->svg).substr(d, f->svg.find('"', d) - d), 0, out);
      return std::pair{out, d};
    };
    const std::vector<Segment> ground = path_after("<path class=\"kop-s4\"", 0).first;
    ASSERT_GE(ground.size(), 5u);
    std::size_t lines = 0;
    for (const std::string_view head : {"<path class=\"kop-c2\"", "<path class=\"kop-c\" stroke-dasharray"}) {
      const bool dashed = head.find("dash") != std::string_view::npos;
      for (auto [line, at] = path_after(head, 0); !line.empty(); std::tie(line, at) = path_after(head, at)) {
        const Segment& s = line.front();
        bool meets = false;  // a ground point between the eye and the target on or above the line (y grows down)
        for (const Segment& g : ground) {
          if (!(g.x1 > s.x1 + 1 && g.x1 < s.x2 - 1)) continue;
          const double on_line = s.y1 + (s.y2 - s.y1) * (g.x1 - s.x1) / (s.x2 - s.x1);
          meets = meets || g.y1 <= on_line + 0.5;
        }
        EXPECT_EQ(meets, dashed) << curvature << ": the line to x = " << s.x2;
        ++lines;
        hidden += dashed;
      }
    }
    EXPECT_EQ(lines, 5u) << curvature;
  }
  EXPECT_GE(hidden, 6u);
}

// --- Sweeps ---

// The varied values at the ends of each drawn stretch of a curve figure's first line, read back through
// its x ticks; a break in the line joins nothing.
std::vector<std::pair<double, double>> drawn_sweep_stretches(const DrawnFigure& f) {
  std::vector<std::pair<double, double>> out;
  const auto xs = axis_map(f.svg, true);
  const std::size_t at = f.svg.find("<path class=\"kop-c\" d=\"");
  if (!xs || at == std::string::npos) return out;
  std::vector<Segment> line;
  const std::size_t d = at + 24;
  path_segments(std::string_view(f.svg).substr(d, f.svg.find('"', d) - d), 0, line);
  for (const Segment& s : line) out.emplace_back((s.x1 - xs->offset) / xs->scale, (s.x2 - xs->offset) / xs->scale);
  return out;
}

// A curve whose output repeats faster than its samples is not drawn as an aliased saw: between each two
// neighbouring drawn samples the model's own value (at an irrational share of the way) lies on the line
// drawn between them, within a twentieth of the output's spread, but for the few stretches that hold a
// step of the repeat. Decimal to DMS, whose seconds repeat every 1/60 degree.
TEST(TruthFiguresSweeps, RepeatingOutputIsNotAliased) {
  struct Case {
    const char *decimal, *axis;
  };
  const Case cases[] = {{"51.477222", "latitude"}, {"-0.1275", "longitude"}, {"12.5", "latitude"},
                        {"179.99", "longitude"}};
  std::size_t checked = 0;
  for (const Case& c : cases) {
    const std::string request = R"({"key":"orv_decimal_to_dms","clock":false,"inputs":{"decimal":")" +
                                std::string(c.decimal) + R"(","axis":")" + c.axis + R"("}})";
    const auto seconds = [&](double decimal) -> std::optional<double> {
      const NamedInput inputs[] = {{"decimal", InputValue::real(decimal)}, {"axis", InputValue::text(c.axis)}};
      return engine_answer_number(engine_solve(model_get(), "orv_decimal_to_dms", inputs, std::nullopt), "seconds");
    };
    for (const DrawnFigure& f : drawn_figures(request)) {
      if (f.kind != "curve" || f.svg.find("Seconds") == std::string::npos) continue;
      const std::vector<std::pair<double, double>> stretches = drawn_sweep_stretches(f);
      ASSERT_GE(stretches.size(), 8u) << request;
      std::vector<std::pair<double, double>> ends;
      double low = 60, high = 0;
      for (const auto& [a, b] : stretches) {
        ends.emplace_back(seconds(a).value_or(0), seconds(b).value_or(0));
        low = std::min({low, ends.back().first, ends.back().second});
        high = std::max({high, ends.back().first, ends.back().second});
      }
      const double spread = high - low;
      std::size_t off = 0;
      for (std::size_t i = 0; i < stretches.size(); ++i) {
        const double t = 0.3819660113, m = stretches[i].first + t * (stretches[i].second - stretches[i].first);
        const std::optional<double> v = seconds(m);
        ASSERT_TRUE(v) << m;
        off += std::fabs(*v - ((1 - t) * ends[i].first + t * ends[i].second)) > 0.05 * spread;
      }
      EXPECT_LE(off, std::max<std::size_t>(2, stretches.size() / 10)) << request << ": " << off << " of "
                                                                      << stretches.size() << " stretches";
      ++checked;
    }
  }
  EXPECT_GE(checked, 2u);
}

// A wrap of a repeating output is drawn as a break and its peak shows: no drawn stretch of the seconds
// joins the two sides of a wrap (the model's value near both ends differs by less than half a minute), and
// the drawn samples reach within a second of the 60 the seconds climb to. A date-line longitude just under
// 180, where the user's own 179.999999 must also not read as 180.
TEST(TruthFiguresSweeps, AWrapIsABreakAndItsPeakShows) {
  for (const char* decimal : {"179.999999", "51.477222", "-0.1275"}) {
    const std::string request = R"({"key":"orv_decimal_to_dms","clock":false,"inputs":{"decimal":")" +
                                std::string(decimal) + R"(","axis":"longitude"}})";
    const auto seconds = [&](double x) {
      const NamedInput inputs[] = {{"decimal", InputValue::real(x)}, {"axis", InputValue::text("longitude")}};
      return engine_answer_number(engine_solve(model_get(), "orv_decimal_to_dms", inputs, std::nullopt), "seconds")
          .value_or(-1);
    };
    std::size_t curves = 0;
    for (const DrawnFigure& f : drawn_figures(request)) {
      for (const PlacedText& t : f.drawing.texts)
        EXPECT_EQ(t.text.find("decimal = 180"), std::string::npos) << decimal << ": " << t.text;
      EXPECT_EQ(f.caption.find(" 180 gives"), std::string::npos) << f.caption;
      if (f.kind != "curve" || f.svg.find("Seconds") == std::string::npos) continue;
      ++curves;
      double peak = 0;
      for (const auto& [a, b] : drawn_sweep_stretches(f)) {
        // Just inside the ends: a drawn end read back from the picture's coordinates may lie a hair past
        // the wrap it was solved beside.
        const double sa = seconds(a + 0.02 * (b - a)), sb = seconds(b - 0.02 * (b - a));
        EXPECT_LT(std::fabs(sb - sa), 30) << decimal << ": a line across the wrap from " << a << " to " << b;
        peak = std::max({peak, sa, sb});
      }
      EXPECT_GT(peak, 59) << decimal;
    }
    EXPECT_EQ(curves, 1u) << decimal;
  }
}

// A sweep of a location's coordinate spans the data's own extent: the x axis of each curve over "x of the
// location" (or y) lies within the samples' range and a quarter of it beside each end, and holds the
// user's value. Kriging, IDW and kernel density on coordinates of the size of a projected grid, and on
// the worked example's small ones.
TEST(TruthFiguresSweeps, LocationSweepsSpanTheirData) {
  const std::string utm_x = "500000, 501000, 502000, 500500, 501500";
  const std::string utm_y = "4100000, 4100500, 4101000, 4102000, 4101500";
  const std::string utm = R"("x":")" + utm_x + R"(","y":")" + utm_y + R"(")";
  const std::string small = R"("x":"0, 10, 0, 10","y":"0, 0, 10, 10")";
  const std::string kriging = R"(,"z":"12, 15, 9, 20, 14","model":"exponential","nugget":"0.5","sill":"10")";
  const struct {
    std::string request;
    double x_low, x_high, y_low, y_high, px, py;
  } cases[] = {
      {R"({"key":"orv_ordinary_kriging","clock":false,"inputs":{)" + utm + kriging +
           R"(,"range":"1500","px":"500800","py":"4100900"}})",
       500000, 502000, 4100000, 4102000, 500800, 4100900},
      {R"({"key":"orv_ordinary_kriging","clock":false,"inputs":{)" + small +
           R"(,"z":"1, 2, 3, 4","px":"4","py":"6","model":"spherical","nugget":"0","sill":"2","range":"20"}})",
       0, 10, 0, 10, 4, 6},
      {R"({"key":"orv_idw_interpolation","clock":false,"inputs":{)" + utm +
           R"(,"z":"12, 15, 9, 20, 14","px":"500800","py":"4100900","power":"2"}})",
       500000, 502000, 4100000, 4102000, 500800, 4100900},
      {R"({"key":"orv_kernel_density","clock":false,"inputs":{)" + utm +
           R"(,"px":"500800","py":"4100900","bandwidth":"600","kernel":"gaussian"}})",
       500000, 502000, 4100000, 4102000, 500800, 4100900},
  };
  std::size_t checked = 0;
  for (const auto& c : cases) {
    for (const DrawnFigure& f : drawn_figures(c.request)) {
      if (f.kind != "curve") continue;
      const bool along_x = f.svg.find("X of the location") != std::string::npos;
      if (!along_x && f.svg.find("Y of the location") == std::string::npos) continue;
      const auto xs = axis_map(f.svg, true);
      ASSERT_TRUE(xs) << f.slug;
      const double low = (k_plot_frame.left - xs->offset) / xs->scale;
      const double high = (k_plot_frame.right - xs->offset) / xs->scale;
      const double data_low = along_x ? c.x_low : c.y_low, data_high = along_x ? c.x_high : c.y_high;
      const double margin = 0.25 * (data_high - data_low), value = along_x ? c.px : c.py;
      EXPECT_GE(low, data_low - margin) << f.slug << ": " << c.request;
      EXPECT_LE(high, data_high + margin) << f.slug << ": " << c.request;
      EXPECT_TRUE(low <= value && value <= high) << f.slug << ": " << c.request;
      ++checked;
    }
  }
  EXPECT_GE(checked, 3u);
}


// --- Figures drawn where the values are ---

// The figure among a request's whose slug ends so; nothing when none does.
const DrawnFigure* figure_ending(const std::vector<DrawnFigure>& figures, std::string_view suffix) {
  const auto f = std::find_if(figures.begin(), figures.end(), [&](const DrawnFigure& d) { return d.slug.ends_with(suffix); });
  return f == figures.end() ? nullptr : &*f;
}

// Each element that starts with `head`, as its tag text.
std::vector<std::string_view> tags(std::string_view svg, std::string_view head) {
  std::vector<std::string_view> out;
  for (std::size_t at = svg.find(head); at != std::string_view::npos; at = svg.find(head, at + 1))
    out.push_back(svg.substr(at, svg.find('>', at) - at));
  return out;
}

// The tile map shades each tile between its own edges, inside the map's ±180°: every shaded rectangle's
// sides, read back through the axes, are tile edges (or the grid's own ends), and the marker lies inside
// the one rectangle of the answer's tile. Zoom 3 by the antimeridian, zoom 1, zoom 2 in the far south.
TEST(TruthFiguresPositions, TileEdgesWhereTheTilesEnd) {
  struct Case {
    double lat, lon;
    int zoom;
  };
  for (const Case& c : {Case{-60, 170, 3}, Case{10, 100, 1}, Case{-81.5, -142.7, 2}, Case{52.2, 0.12, 10}}) {
    const std::string request = R"({"key":"orv_web_map_tile","clock":false,"inputs":{"lat":)" + num_format_sig(c.lat, 17) +
                                R"(,"lon":)" + num_format_sig(c.lon, 17) + R"(,"zoom":)" + std::to_string(c.zoom) + "}}";
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const DrawnFigure* f = figure_ending(figures, "-tiles");
    ASSERT_TRUE(f) << request;
    const auto xs = axis_map(f->svg, true), ys = axis_map(f->svg, false);
    ASSERT_TRUE(xs && ys) << request;
    const double n = std::pow(2.0, c.zoom), lon_step = 360 / n;
    const auto lat_of_row = [&](double row) { return std::atan(std::sinh(M_PI * (1 - 2 * row / n))) * 180 / M_PI; };
    const auto on_lon_edge = [&](double px) {
      const double lon = (px - xs->offset) / xs->scale;
      return std::fabs(xs->px(lon_step * std::round(lon / lon_step)) - px) < 1;
    };
    const auto on_lat_edge = [&](double py) {
      for (double row = 0; row <= n; ++row)
        if (std::fabs(ys->px(lat_of_row(row)) - py) < 1) return true;
      return false;
    };
    // Sides (left, top, right, bottom) of the shaded rectangles; the grid's own ends are the outermost.
    std::vector<std::pair<std::array<double, 4>, bool>> rects;
    const std::string svg_text = f->svg;
    for (const std::string_view tag : tags(svg_text, "<rect class=\"kop-h")) {
      if (!attribute(tag, "fill-opacity")) continue;
      const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y");
      rects.push_back({{x, y, x + attribute_number(tag, "width") - 0.4, y + attribute_number(tag, "height") - 0.4},
                       tag.starts_with("<rect class=\"kop-hp\"")});
    }
    ASSERT_GE(rects.size(), 2u) << request;
    std::array<double, 4> ends{1e9, 1e9, -1e9, -1e9};
    for (const auto& [r, own] : rects)
      ends = {std::min(ends[0], r[0]), std::min(ends[1], r[1]), std::max(ends[2], r[2]), std::max(ends[3], r[3])};
    EXPECT_GE(ends[0], xs->px(-180) - 0.2) << request;
    EXPECT_LE(ends[2], xs->px(180) + 0.2) << request;
    std::size_t own = 0;
    for (const auto& [r, mine] : rects) {
      for (const double px : {r[0], r[2]})
        EXPECT_TRUE(on_lon_edge(px) || px == ends[0] || px == ends[2]) << request << ": side at " << px;
      for (const double py : {r[1], r[3]})
        EXPECT_TRUE(on_lat_edge(py) || py == ends[1] || py == ends[3]) << request << ": side at " << py;
      if (!mine) continue;
      ++own;
      const double mx = xs->px(c.lon), my = ys->px(c.lat);
      EXPECT_TRUE(r[0] <= mx && mx <= r[2] && r[1] <= my && my <= r[3]) << request;
    }
    EXPECT_EQ(own, 1u) << request;
  }
}

// The square the MGRS answer names at a point, and the two-letter text the figure writes nearest its
// marker; the caption never gives the northern band 88°.
void expect_mgrs_marker_in_its_square(double lat, double lon) {
  const std::string request = R"({"key":"orv_mgrs_encode","clock":false,"inputs":{"lat":)" + num_format_sig(lat, 17) +
                              R"(,"lon":)" + num_format_sig(lon, 17) + "}}";
  const NamedInput inputs[] = {{"lat", InputValue::real(lat)}, {"lon", InputValue::real(lon)}};
  const Answer a = engine_solve(model_get(), "orv_mgrs_encode", inputs, std::nullopt);
  std::string mgrs(a.values.empty() ? "" : a.values.front().value.string_or(""));
  for (const AnswerValue& v : a.values)
    if (v.name == "mgrs" && v.value.is_string()) mgrs = v.value.as_string();
  std::size_t digits = 0;
  while (digits < mgrs.size() && std::isdigit(static_cast<unsigned char>(mgrs[digits]))) ++digits;
  ASSERT_GE(mgrs.size(), digits + 3) << mgrs;
  const std::string square = mgrs.substr(digits + 1, 2);
  const std::vector<DrawnFigure> figures = drawn_figures(request);
  const DrawnFigure* f = figure_ending(figures, "-zones");
  ASSERT_TRUE(f) << request;
  const auto xs = axis_map(f->svg, true), ys = axis_map(f->svg, false);
  ASSERT_TRUE(xs && ys) << request;
  const Box marker{xs->px(lon) - 6, ys->px(lat) - 6, xs->px(lon) + 6, ys->px(lat) + 6};
  const PlacedText* nearest = nullptr;
  for (const PlacedText& t : f->drawing.texts)
    if (t.text.size() == 2 && (!nearest || gap(t.box, marker) < gap(nearest->box, marker))) nearest = &t;
  ASSERT_TRUE(nearest) << request;
  EXPECT_EQ(nearest->text, square) << request << " answers " << mgrs;
  EXPECT_EQ(f->caption.find("88°"), std::string::npos) << f->caption;
}

// The MGRS figure prints beside the marker the square the answer names, inside the grid zone's true band
// (the northernmost runs to 84°, not 88°).
TEST(TruthFiguresMarkers, MgrsMarkerInItsSquare) {
  for (const auto& [lat, lon] : {std::pair{83.9, -30.5}, std::pair{50.0, 10.0}, std::pair{-79.7, 100.3},
                                 std::pair{71.9, 20.6}})
    expect_mgrs_marker_in_its_square(lat, lon);
}

// The same across the zones widened and left out by the grid's exceptions: 32V (56° to 64° N, 3° to 12° E)
// and 31X to 37X (72° to 84° N), on both sides of their edges.
TEST(TruthFiguresMarkers, MgrsMarkerInItsSquareInTheWidenedZones) {
  for (const double lat : {56.2, 60.0, 63.9})
    for (const double lon : {2.9, 3.1, 5.5, 6.1, 11.9, 12.1}) expect_mgrs_marker_in_its_square(lat, lon);
  for (const double lat : {72.1, 78.0, 83.9})
    for (const double lon : {0.5, 8.9, 9.1, 20.9, 21.1, 32.9, 33.1, 41.9, 42.1}) expect_mgrs_marker_in_its_square(lat, lon);
}

// Among many hidden sight lines the one visible line is drawn after them all (on top), so that it shows.
TEST(TruthFiguresLayers, VisibleSightLineOverTheHiddenOnes) {
  std::string d, z = "100, 1000";
  for (int i = 0; i <= 40; ++i) d += (i ? ", " : "") + std::to_string(i * 10000);
  for (int i = 2; i <= 40; ++i) z += ", 200";
  const std::string request = R"({"key":"orv_line_of_sight_profile","clock":false,"inputs":{"d":")" + d + R"(","z":")" +
                              z + R"(","observer_height":"2 m","target_height":"2 m","curvature":"none"}})";
  const std::vector<DrawnFigure> figures = drawn_figures(request);
  const DrawnFigure* f = figure_ending(figures, "-profile");
  ASSERT_TRUE(f);
  EXPECT_NE(f->caption.find("1 of the 40 other points are visible"), std::string::npos) << f->caption;
  const std::size_t last_hidden = f->svg.rfind("stroke-dasharray");
  const std::size_t visible = f->svg.find("<path class=\"kop-c2\"");
  ASSERT_NE(visible, std::string::npos);
  ASSERT_NE(last_hidden, std::string::npos);
  EXPECT_GT(visible, last_hidden);
}

// Labels at their points: the rhumb destination's label keeps off the start where the rays meet, and on
// the detour map every node's name lies nearer its own node than any other (or a leader joins them).
TEST(TruthFiguresLabels, NamesNearerTheirOwnPoints) {
  const std::vector<DrawnFigure> rhumb = drawn_figures(
      R"({"key":"orv_rhumb_line_destination","clock":false,"inputs":{"lat1":-60,"lon1":-170,"bearing":250,"distance":"3000 km","ellipsoid":"WGS84"}})");
  const DrawnFigure* map = figure_ending(rhumb, "-map");
  ASSERT_TRUE(map);
  const std::vector<std::string_view> marked = tags(map->svg, "<path class=\"kop-c\" d=\"M");
  ASSERT_FALSE(marked.empty());
  const std::vector<double> line = testing_support::svg_path_numbers(map->svg, "<path class=\"kop-c\" d=\"").front();
  ASSERT_GE(line.size(), 4u);
  const Box start{line[0] - 3, line[1] - 3, line[0] + 3, line[1] + 3};
  ASSERT_EQ(map->drawing.marked.size(), 1u);
  EXPECT_GT(gap(map->drawing.texts[map->drawing.marked.front().second].box, start), 0);

  // Twelve nodes, 10 and 11 close together.
  const std::vector<DrawnFigure> detour = drawn_figures(
      R"({"key":"orv_detour_index","clock":false,"inputs":{"coords":[[0,0],[2,0.5],[4,0],[6,0.5],[8,0],[0,3],[2,3.5],[4,3],[6,3.5],[8,3],[5,1.6],[5.15,1.75]],"edges":"0-1; 1-2; 2-3; 3-4; 0-5; 5-6; 6-7; 7-8; 8-9; 4-9; 2-10; 10-11; 11-8; 1-6; 3-8","origin":0,"destination":11}})");
  const DrawnFigure* net = figure_ending(detour, "-map");
  ASSERT_TRUE(net);
  std::vector<Box> dots;
  for (const std::string_view tag : tags(net->svg, "<circle class=\"kop-d4\"")) {
    const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy"), r = attribute_number(tag, "r");
    dots.push_back({x - r, y - r, x + r, y + r});
  }
  ASSERT_EQ(dots.size(), 12u);
  std::size_t named = 0;
  for (const PlacedText& t : net->drawing.texts) {
    if (t.class_name != "kop-lt" || t.text.empty() || !std::isdigit(static_cast<unsigned char>(t.text[0]))) continue;
    const std::size_t node = std::stoul(t.text);
    ASSERT_LT(node, dots.size()) << t.text;
    ++named;
    bool nearest = true;
    for (std::size_t k = 0; k < dots.size(); ++k)
      if (k != node && gap(t.box, dots[k]) < gap(t.box, dots[node])) nearest = false;
    EXPECT_TRUE(nearest || by_its_mark(net->drawing, dots[node], t.box)) << t.text;
    for (const Box& dot : dots) EXPECT_GT(gap(t.box, dot), 0) << t.text << " stands on a node";
  }
  EXPECT_GE(named, 10u);
}

// Shapes as stated: a polygon across 180° is drawn as wide as its continuous longitudes (not across the
// world), and the title counts the latitudes drawn (an Antarctic shape has no room to move 60° south).
TEST(TruthFiguresPositions, PolygonCellsKeepTheirShape) {
  const std::vector<DrawnFigure> fiji = drawn_figures(
      R"({"key":"orv_geodesic_polygon_area","clock":false,"inputs":{"lats":[-16.0,-16.2,-16.6,-17.0,-17.4,-17.8,-18.2,-18.6,-18.9,-18.5,-18.0,-17.4,-16.8,-16.3],"lons":[178.2,179.0,179.7,-179.8,-179.5,-179.9,179.8,179.2,178.4,177.6,177.3,177.4,177.6,177.9],"ellipsoid":"WGS84"}})");
  const DrawnFigure* f = figure_ending(fiji, "-polygons");
  ASSERT_TRUE(f);
  const std::vector<double> outline = testing_support::svg_path_numbers(f->svg, "<path class=\"kop-c\" d=\"").front();
  double x_lo = 1e9, x_hi = -1e9, y_lo = 1e9, y_hi = -1e9;
  for (std::size_t i = 0; i + 1 < outline.size(); i += 2) {
    x_lo = std::min(x_lo, outline[i]), x_hi = std::max(x_hi, outline[i]);
    y_lo = std::min(y_lo, outline[i + 1]), y_hi = std::max(y_hi, outline[i + 1]);
  }
  // Continuous longitudes 177.3 .. 180.5 (3.2°) against latitudes -18.9 .. -16 (2.9°).
  EXPECT_NEAR((x_hi - x_lo) / (y_hi - y_lo), 3.2 / 2.9, 0.05);

  const std::vector<DrawnFigure> south = drawn_figures(
      R"({"key":"orv_geodesic_polygon_area","clock":false,"inputs":{"lats":[-65,-66,-67,-68,-70,-72,-75,-78,-80,-82,-82,-81,-80,-78,-76,-72,-70,-67],"lons":[0,10,20,30,40,50,60,70,80,90,60,40,20,10,5,3,2,1],"ellipsoid":"WGS84"}})");
  const DrawnFigure* g = figure_ending(south, "-polygons");
  ASSERT_TRUE(g);
  EXPECT_EQ(tags(g->svg, "<rect class=\"kop-b").size(), 1u);
  EXPECT_NE(g->svg.find("Geodesic area of one shape at one latitude"), std::string::npos);
  EXPECT_NE(g->caption.find("Not drawn: moved 30° and 60°"), std::string::npos) << g->caption;
}

// The marked point lies among the graticule drawn round it: a gnomonic map about a pole draws every
// meridian, and the web Mercator inverse at the map's corner draws its window there, not across the world.
std::string utm_inverse_request(const char* easting, const char* northing, int zone, const char* hemisphere) {
  return std::string(R"({"key":"orv_utm_inverse","clock":false,"inputs":{"easting":")") + easting +
         R"( m","northing":")" + northing + R"( m","zone":)" + std::to_string(zone) + R"(,"hemisphere":")" + hemisphere +
         R"(","ellipsoid":"WGS84"}})";
}

std::string polar_request(double lat, double lat_ts) {
  return R"({"key":"orv_polar_stereographic_forward","clock":false,"inputs":{"lat":)" + num_format_sig(lat, 17) +
         R"(,"lon":30,"pole":")" + (lat > 0 ? "north" : "south") + R"(","lat_ts":)" + num_format_sig(lat_ts, 17) +
         R"(,"lon0":0,"ellipsoid":"WGS84"}})";
}

// The marked point lies among the lines drawn round it: the UTM inverse at the edges of what it takes
// (its zone's first and last eastings, the southern grid's equator, past 80° S, zones 1 and 60 beside
// 180°), and on a polar map within its outermost parallel, the equator's neighbour included.
TEST(TruthFiguresPositions, MarkerAmongItsGraticule) {
  std::vector<std::string> requests = {
      R"({"key":"orv_gnomonic_forward","clock":false,"inputs":{"lat":-60,"lon":150,"lat0":-89,"lon0":0,"R":"6371000 m"}})",
      R"({"key":"orv_web_mercator_inverse","clock":false,"inputs":{"x":-20037508.34,"y":-19900000}})",
      R"({"key":"orv_web_mercator_inverse","clock":false,"inputs":{"x":13358.34,"y":6836369.12}})"};
  for (const int zone : {1, 60})
    for (const char* easting : {"500000", "166000", "834000"}) {
      requests.push_back(utm_inverse_request(easting, "9999999", zone, "S"));
      requests.push_back(utm_inverse_request(easting, "0", zone, "N"));
      requests.push_back(utm_inverse_request(easting, "5000000", zone, "N"));
    }
  requests.push_back(utm_inverse_request("500000", "1000000", 60, "S"));  // 81.3° S
  for (const double lat : {-60.0, -45.0, -89.9999, -0.5})
    for (const double lat_ts : {-71.0, -89.99}) {
      requests.push_back(polar_request(lat, lat_ts));
      requests.push_back(polar_request(-lat, -lat_ts));
    }
  for (const std::string& request : requests) {
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const DrawnFigure* f = figure_ending(figures, "-graticule");
    ASSERT_TRUE(f) << request;
    ASSERT_EQ(f->drawing.marked.size(), 1u) << request;
    const Box ring = f->drawing.marked.front().first;
    const double mx = (ring.left + ring.right) / 2, my = (ring.top + ring.bottom) / 2;
    double x_lo = 1e9, x_hi = -1e9, y_lo = 1e9, y_hi = -1e9;
    for (const Segment& s : f->drawing.lines) {
      x_lo = std::min({x_lo, s.x1, s.x2}), x_hi = std::max({x_hi, s.x1, s.x2});
      y_lo = std::min({y_lo, s.y1, s.y2}), y_hi = std::max({y_hi, s.y1, s.y2});
    }
    // Within the lines' box, and the lines fill a fair share of the plot round it.
    EXPECT_TRUE(x_lo - 3 <= mx && mx <= x_hi + 3 && y_lo - 3 <= my && my <= y_hi + 3) << request;
    EXPECT_GT(std::max(x_hi - x_lo, y_hi - y_lo), 100) << request;
    // On a polar map the point is no farther from the pole than the outermost parallel.
    if (request.find("polar") != std::string::npos) {
      const auto xs = axis_map(f->svg, true), ys = axis_map(f->svg, false);
      ASSERT_TRUE(xs && ys);
      const double px = xs->px(0), py = ys->px(0);
      double reach = 0;
      for (const Segment& s : f->drawing.lines)
        reach = std::max({reach, std::hypot(s.x1 - px, s.y1 - py), std::hypot(s.x2 - px, s.y2 - py)});
      EXPECT_LE(std::hypot(mx - px, my - py), reach + 3) << request;
    }
    // Every quarter round the gnomonic centre has lines.
    if (request.find("gnomonic") != std::string::npos) {
      const auto xs = axis_map(f->svg, true), ys = axis_map(f->svg, false);
      ASSERT_TRUE(xs && ys);
      EXPECT_LT(x_lo, xs->px(0) - 100);
      EXPECT_GT(x_hi, xs->px(0) + 100);
    }
  }
}

// The point's label on a graticule is struck through by none of its lines: it is placed off them, or
// where every place near the point lies on one (a dense grid round it), a plate drawn over those lines
// hides them. Inside Norway's widened zone 32, on a zone edge and on the equator of a southern grid.
TEST(TruthFiguresLabels, GraticuleLabelClearOfItsLines) {
  for (const std::string& request : std::vector<std::string>{
           R"({"key":"orv_utm_forward","clock":false,"inputs":{"lat":60.39,"lon":5.32,"ellipsoid":"WGS84"}})",
        R"({"key":"orv_utm_forward","clock":false,"inputs":{"lat":52,"lon":6,"ellipsoid":"WGS84"}})",
        R"({"key":"orv_utm_forward","clock":false,"inputs":{"lat":60.5,"lon":3,"ellipsoid":"WGS84"}})",
        R"({"key":"orv_utm_forward","clock":false,"inputs":{"lat":78.5,"lon":9,"ellipsoid":"WGS84"}})",
        utm_inverse_request("500000", "9999999", 60, "S")}) {
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const DrawnFigure* f = figure_ending(figures, "-graticule");
    ASSERT_TRUE(f) << request;
    ASSERT_EQ(f->drawing.marked.size(), 1u) << request;
    const Box label = f->drawing.texts[f->drawing.marked.front().second].box;
    const double cx = (label.left + label.right) / 2, cy = (label.top + label.bottom) / 2;
    std::size_t hidden = 0;  // the lines drawn before a plate under the label
    for (const auto& [plate, before] : f->drawing.opaque)
      if (plate.left <= label.left && label.right <= plate.right && plate.top <= cy && cy <= plate.bottom &&
          plate.left <= cx)
        hidden = std::max(hidden, before);
    for (std::size_t i = hidden; i < f->drawing.lines.size(); ++i)
      EXPECT_FALSE(crosses(f->drawing.lines[i], label)) << request << ": a line strikes the point's label";
  }
}

// A geodesic over the pole comes back on the map and ends where the rhumb line and the marker are.
TEST(TruthFiguresRoutes, GeodesicOverThePoleEndsAtTheMarker) {
  const std::vector<DrawnFigure> figures = drawn_figures(
      R"({"key":"orv_geodesic_destination","clock":false,"inputs":{"lat1":-77.85,"lon1":166.67,"azimuth":180,"distance":"1500 km","ellipsoid":"WGS84"}})");
  const DrawnFigure* f = figure_ending(figures, "-map");
  ASSERT_TRUE(f);
  const std::vector<double> geodesic = testing_support::svg_path_numbers(f->svg, "<path class=\"kop-c\" d=\"").front();
  const std::vector<double> rhumb = testing_support::svg_path_numbers(f->svg, "<path class=\"kop-c2\" d=\"").front();
  ASSERT_GE(geodesic.size(), 4u);
  ASSERT_GE(rhumb.size(), 4u);
  const double gx = geodesic[geodesic.size() - 2], gy = geodesic.back();
  EXPECT_LT(std::hypot(gx - rhumb[rhumb.size() - 2], gy - rhumb.back()), 1.5);
  ASSERT_EQ(f->drawing.marked.size(), 1u);
  const Box ring = f->drawing.marked.front().first;
  EXPECT_LT(std::hypot(gx - (ring.left + ring.right) / 2, gy - (ring.top + ring.bottom) / 2), 1.5);
  // The piece after the pole is a line, not a lone point.
  std::vector<Segment> route;
  const std::size_t at = f->svg.find("<path class=\"kop-c\" d=\"") + 23;
  path_segments(std::string_view(f->svg).substr(at, f->svg.find('"', at) - at), 0, route);
  ASSERT_FALSE(route.empty());
  EXPECT_LT(std::hypot(route.back().x2 - gx, route.back().y2 - gy), 0.5);
}

// 30 samples spread over 100 x 100 with a trend in x, as the texts of a request (z raised by `lift`).
struct Samples {
  std::string x, y, z;
};
Samples thirty_samples(double lift) {
  Samples s;
  for (int i = 0; i < 30; ++i) {
    const double a = (i * 37 % 100) + 0.5, b = (i * 53 % 100) + 0.25;
    s.x += (i ? ", " : "") + num_format_sig(a, 6);
    s.y += (i ? ", " : "") + num_format_sig(b, 6);
    s.z += (i ? ", " : "") + num_format_sig(50 + 0.3 * a + (i * 7 % 11) + lift, 6);
  }
  return s;
}

// Each semivariogram bar carries its own pair count: read back through the axis, every count lies over its
// own bin and names that bin's count (30 samples in 8 bins of 10).
TEST(TruthFiguresLabels, PairCountsInTheirOwnBars) {
  const auto [x, y, z] = thirty_samples(0);
  const std::string request = R"({"key":"orv_empirical_semivariogram","clock":false,"inputs":{"x":")" + x + R"(","y":")" +
                              y + R"(","z":")" + z + R"(","bin_edges":"0, 10, 20, 30, 40, 50, 60, 70, 80"}})";
  const std::vector<DrawnFigure> figures = drawn_figures(request);
  const DrawnFigure* f = figure_ending(figures, "-variogram");
  ASSERT_TRUE(f);
  const std::size_t counts_at = f->caption.find("number of pairs ([");
  ASSERT_NE(counts_at, std::string::npos) << f->caption;
  std::vector<double> counts;
  for (const char* p = f->caption.c_str() + counts_at + 18; *p && *p != ']';) {
    char* end = nullptr;
    std::string digits;
    while (*p && *p != ',' && *p != ']') {
      if (*p != ' ') digits += *p;
      ++p;
    }
    counts.push_back(std::strtod(digits.c_str(), &end));
    if (*p == ',') ++p;
  }
  ASSERT_EQ(counts.size(), 8u);
  const std::string_view svg = f->svg;
  const std::string_view bars = svg.substr(svg.rfind("<g transform=\"translate(0,"));
  const auto xs = axis_map(bars, true);
  ASSERT_TRUE(xs);
  std::size_t placed = 0;
  for (const std::string_view tag : tags(bars, "<text class=\"kop-lt\"")) {
    const std::size_t from = bars.find(tag) + tag.size() + 1;
    const std::string text(bars.substr(from, bars.find('<', from) - from));
    const double lag = (attribute_number(tag, "x") - xs->offset) / xs->scale;
    if (lag < 0 || lag > 80) continue;
    const auto bin = static_cast<std::size_t>(lag / 10);
    ASSERT_LT(bin, counts.size());
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), counts[bin]) << text << " over the bin from " << bin * 10;
    ++placed;
  }
  EXPECT_GE(placed, 6u);
}


// The Mercator map of a geodesic over a pole says which of its points the projection refused: every
// latitude it names is one the model's Mercator projection refuses, and a path that stays on the map
// names none.
TEST(TruthFiguresRoutes, MercatorCaptionNamesTheRefusedLatitudes) {
  struct Case {
    double lat1, lon1, azimuth, km;
  };
  const Case cases[] = {{85, 0, 0, 1000},   {-77.85, 166.67, 180, 1500}, {88, 10, 30, 800},
                        {-89, 0, 90, 500}, {86, 120, 0, 900},      {52.2, 0.12, 45, 100}};
  std::size_t named = 0;
  for (const Case& c : cases) {
    const std::string request = R"({"key":"orv_geodesic_destination","clock":false,"inputs":{"lat1":)" +
                                num_format_sig(c.lat1, 17) + R"(,"lon1":)" + num_format_sig(c.lon1, 17) +
                                R"(,"azimuth":)" + num_format_sig(c.azimuth, 17) + R"(,"distance":")" +
                                num_format_sig(c.km, 17) + R"( km","ellipsoid":"WGS84"}})";
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const DrawnFigure* f = figure_ending(figures, "-map");
    ASSERT_TRUE(f) << request;
    const std::size_t at = f->caption.find("projection refuses ");
    if (at == std::string::npos) continue;
    const std::size_t open = f->caption.find('(', at), close = f->caption.find(',', open);
    ASSERT_NE(close, std::string::npos) << f->caption;
    // "(at latitude A" or "(from latitude A to B"
    std::vector<double> lats;
    std::string_view part = std::string_view(f->caption).substr(open + 1, close - open - 1);
    for (std::size_t word = part.find_first_of("-0123456789"); word != std::string_view::npos;
         word = part.find_first_of("-0123456789", word)) {
      const std::size_t end = part.find(' ', word);
      lats.push_back(number(part.substr(word, end == std::string_view::npos ? part.npos : end - word)));
      word = end;
    }
    ASSERT_FALSE(lats.empty()) << f->caption;
    for (const double lat : lats) {
      const NamedInput inputs[] = {{"lat", InputValue::real(lat)}, {"lon", InputValue::real(c.lon1)}};
      const Answer a = engine_solve(model_get(), "orv_mercator_forward", inputs, std::nullopt);
      EXPECT_NE(a.outcome, Outcome::Solved) << lat << " named as refused in: " << f->caption;
      ++named;
    }
    EXPECT_GE(std::fabs(c.lat1), 60) << "a path far from the poles names refused points: " << f->caption;
  }
  EXPECT_GE(named, 2u);
}

// Texts of panels side by side (the watershed panels' outlets and sizes, on 9 x 9 grids of small and
// large cells) keep apart by at least three blanks' width, and stay on the canvas.
TEST(TruthFiguresLabels, PanelTextsDoNotRunIntoTheirNeighbours) {
  std::string dem = "[";
  for (int r = 0; r < 9; ++r) {
    dem += r ? ", [" : "[";
    for (int c = 0; c < 9; ++c) dem += (c ? ", " : "") + std::to_string(100 - 3 * r - 2 * c + (r * 7 + c * 3) % 5);
    dem += "]";
  }
  dem += "]";
  const double blank = fig_text_width(" ", k_value_font);
  for (const char* cell : {"1 m", "30 m", "2.5 km"}) {
    const std::string request = R"({"key":"orv_watershed_delineation","clock":false,"inputs":{"dem":")" + dem +
                                R"(","cell_size":")" + cell + R"(","row":8,"col":8}})";
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const DrawnFigure* f = figure_ending(figures, "-mask");
    ASSERT_TRUE(f) << request;
    const std::vector<PlacedText>& texts = f->drawing.texts;
    std::size_t beside = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(texts[i].box.left >= 0 && texts[i].box.right <= f->drawing.width) << texts[i].text;
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const Box& a = texts[i].box;
        const Box& b = texts[j].box;
        if (a.bottom <= b.top || b.bottom <= a.top) continue;  // not on one line
        ++beside;
        EXPECT_GE(std::max(b.left - a.right, a.left - b.right), 3 * blank)
            << cell << ": \"" << texts[i].text << "\" and \"" << texts[j].text << "\"";
      }
    }
    EXPECT_GE(beside, 3u) << cell;
  }
}

// Each semivariogram bar shows the semivariance the answer gives, with the answer's six digits, over its
// own bin, however narrow the bins (30 samples in 8 and in 16 bins).
TEST(TruthFiguresNumbers, SemivarianceBarsWriteTheAnswersDigits) {
  const auto [x, y, z] = thirty_samples(0.123);
  for (const int bins : {8, 16}) {
    const double first = bins == 8 ? 0 : 20;  // bins that each hold a pair
    const auto edge = [&](int k) { return first + k * 80.0 / bins; };
    std::string edges;
    for (int k = 0; k <= bins; ++k) edges += (k ? ", " : "") + num_format_sig(edge(k), 6);
    const std::string inputs = R"("x":")" + x + R"(","y":")" + y + R"(","z":")" + z + R"(","bin_edges":")" + edges + "\"";
    const NamedInput named[] = {{"x", InputValue::text(x)}, {"y", InputValue::text(y)}, {"z", InputValue::text(z)},
                                {"bin_edges", InputValue::text(edges)}};
    const Answer a = engine_solve(model_get(), "orv_empirical_semivariogram", named, std::nullopt);
    const std::optional<std::vector<double>> gamma = figkit_value_numbers(a.values, "gamma");
    ASSERT_TRUE(gamma && gamma->size() == static_cast<std::size_t>(bins)) << a.message;
    const std::vector<DrawnFigure> figures =
        drawn_figures(R"({"key":"orv_empirical_semivariogram","clock":false,"inputs":{)" + inputs + "}}");
    const DrawnFigure* f = figure_ending(figures, "-variogram");
    ASSERT_TRUE(f);
    const std::string_view bars = std::string_view(f->svg).substr(f->svg.rfind("<g transform=\"translate(0,"));
    const auto xs = axis_map(bars, true);
    ASSERT_TRUE(xs);
    for (int k = 0; k < bins; ++k) {
      const std::string six = num_format_sig((*gamma)[static_cast<std::size_t>(k)], 6);
      const double left = xs->px(edge(k)), right = xs->px(edge(k + 1));
      const bool shown = std::any_of(f->drawing.texts.begin(), f->drawing.texts.end(), [&](const PlacedText& t) {
        const double middle = (t.box.left + t.box.right) / 2;
        return t.text == six && middle > left && middle < right;
      });
      EXPECT_TRUE(shown) << bins << " bins: " << six << " over the bin " << k;
    }
    for (const PlacedText& t : f->drawing.texts)
      for (const double g : *gamma)
        for (int digits = 2; digits < 6; ++digits)
          if (t.text.find('.') != std::string::npos && t.text != num_format_sig(g, 6) && t.text == num_format_sig(g, digits))
            ADD_FAILURE() << "\"" << t.text << "\" is " << num_format_sig(g, 6) << " shortened";
  }
}

// The curve of a sweep, as the segments of its first series.
std::vector<Segment> curve_segments(const DrawnFigure& f) {
  std::vector<Segment> out;
  const std::size_t at = f.svg.find("<path class=\"kop-c\" d=\"");
  if (at == std::string::npos) return out;
  const std::size_t d = at + 23;
  path_segments(std::string_view(f.svg).substr(d, f.svg.find('"', d) - d), 0, out);
  return out;
}

// Steps drawn as steps, wraps as breaks: the central meridian over a wide sweep of longitude runs level
// between its steps (no stretch of the curve climbs), and the seconds of a DMS split never fall along a
// line (each wrap is a break, not a slope through values that never occur).
TEST(TruthFiguresSteps, StairsAndSawtoothsHaveNoSlopesAcrossTheirJumps) {
  std::size_t level = 0;
  for (const DrawnFigure& f :
       drawn_figures(R"({"key":"orv_utm_zone","clock":false,"budget":400,"inputs":{"lat":51.5,"lon":100}})"))
    if (f.kind == "curve" && f.svg.find("as longitude") != std::string::npos) {
      const std::vector<Segment> segments = curve_segments(f);
      ASSERT_GE(segments.size(), 5u) << f.slug;
      for (const Segment& s : segments) EXPECT_LT(std::fabs(s.y2 - s.y1), 0.5) << f.slug << " at " << s.x1;
      ++level;
    }
  EXPECT_EQ(level, 1u);
  std::size_t rising = 0;
  for (const std::string value : {"51.4772", "12.5", "0.2"})
    for (const DrawnFigure& f :
         drawn_figures(R"({"key":"orv_decimal_to_dms","clock":false,"inputs":{"decimal":)" + value + R"(,"axis":"latitude"}})"))
      if (f.kind == "curve" && f.svg.find("Seconds as") != std::string::npos) {
        const std::vector<Segment> segments = curve_segments(f);
        ASSERT_FALSE(segments.empty()) << f.slug;
        // Screen y grows downward: a falling value is a segment whose y grows.
        for (const Segment& s : segments) EXPECT_LE(s.y2 - s.y1, 0.5) << value << " at " << s.x1;
        ++rising;
      }
  EXPECT_GE(rising, 1u);
}

// A sweep names an entry of a vector over the nodes by its node ("demand at node 3" is node 3's demand, 30), and a
// sweep over a vector answer draws its largest entry (the dominant store of a Huff model among five).
TEST(TruthFiguresLabels, SweepsNameTheNodeAndKeepTheDominantEntry) {
  bool named = false;
  for (const DrawnFigure& f : drawn_figures(
           R"({"key":"orv_maximal_covering_location","clock":false,"inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4; 4-5 2; 1-5 7","demand":"10, 20, 15, 30, 5, 25","candidates":"0, 1, 2, 3, 4, 5","p":2,"coverage":3}})"))
    if (f.caption.find("as demand at node ") != std::string::npos) {
      EXPECT_NE(f.caption.find("demand at node 3 = 30"), std::string::npos) << f.caption;
      EXPECT_EQ(f.caption.find("demand at node 4 = 30"), std::string::npos) << f.caption;
      named = true;
    }
  EXPECT_TRUE(named);
  bool dominant = false;
  constexpr const char* k_entries[] = {"₁", "₂", "₃", "₄", "₅"};
  for (const DrawnFigure& f : drawn_figures(
           R"({"key":"orv_huff_model","clock":false,"budget":400,"inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1; 1-3 5; 3-4 2; 4-5 1; 0-5 1","origin":0,"stores":"1, 2, 3, 4, 5","attractiveness":"5000, 12000, 8000, 3000, 20000","alpha":1,"beta":2}})"))
    if (f.kind == "sensitivity" && std::any_of(std::begin(k_entries), std::end(k_entries), [&](const char* e) {
          return f.svg.find(std::string(">probabilities") + e) != std::string::npos;
        })) {
      EXPECT_NE(f.svg.find(">probabilities₅<"), std::string::npos) << f.slug;  // P = 0.870322
      dominant = true;
    }
  EXPECT_TRUE(dominant);
}


// --- Inputs of a user's own size ---

// A connected network of n nodes: a tree whose node i hangs from an earlier node, then `extra` chords,
// weights 1 to 60, all from a fixed linear congruential sequence.
std::string user_network(int n, int extra, unsigned seed) {
  unsigned state = seed;
  const auto next = [&](int below) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(below));
  };
  std::vector<std::array<int, 2>> ends;
  std::string edges;
  const auto add = [&](int a, int b) {
    for (const auto& e : ends)
      if ((e[0] == a && e[1] == b) || (e[0] == b && e[1] == a)) return;
    ends.push_back({a, b});
    edges += (edges.empty() ? "" : "; ") + std::to_string(a) + "-" + std::to_string(b) + " " +
             std::to_string(1 + next(60));
  };
  for (int i = 1; i < n; ++i) add(next(i), i);
  for (int k = 0; k < extra; ++k) {
    const int a = next(n), b = next(n);
    if (a != b) add(std::min(a, b), std::max(a, b));
  }
  return edges;
}

// A ring 0-1-…-(n-1)-0 with the chords, weights 3 to 13.
std::string user_ring(int n, std::initializer_list<std::array<int, 2>> chords) {
  std::string edges;
  for (int i = 0; i < n; ++i)
    edges += (i ? "; " : "") + std::to_string(i) + "-" + std::to_string((i + 1) % n) + " " + std::to_string(3 + i * 7 % 11);
  int w = 8;
  for (const auto& [a, b] : chords) edges += "; " + std::to_string(a) + "-" + std::to_string(b) + " " + std::to_string(w++);
  return edges;
}

// n numbers from `low` upward, scattered by a fixed sequence, joined with ", ".
std::string user_values(int n, int low, int spread, unsigned seed, int tenths = 0) {
  std::string out;
  unsigned state = seed;
  for (int i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    const int v = low * (tenths ? 10 : 1) + static_cast<int>((state >> 16) % static_cast<unsigned>(spread * (tenths ? 10 : 1)));
    out += (i ? ", " : "") + (tenths ? num_format_sig(v / 10.0, 6) : std::to_string(v));
  }
  return out;
}

// An n x n grid of values: a slope with a ripple, or scattered values.
std::string user_grid(int n, bool scattered) {
  std::string out;
  unsigned state = 5;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      state = state * 1103515245u + 12345u;
      const int v = scattered ? 20 + static_cast<int>((state >> 16) % 80u) : 100 + 3 * (r + c) + (r * 7 + c * 3) % 5;
      out += std::string(c ? " " : r ? "; " : "") + std::to_string(v);
    }
  return out;
}

std::string user_rook_chain(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out += std::string(j ? " " : i ? "; " : "") + (std::abs(i - j) == 1 ? "1" : "0");
  return out;
}

// Networks of 12 to 20 nodes, 9 x 9 grids and 30 scattered points, as a user types them.
std::vector<std::string> user_sized_requests() {
  const std::string x30 = user_values(30, 0, 100, 3, 1), y30 = user_values(30, 0, 100, 4, 1),
                    z30 = user_values(30, 10, 70, 6, 1);
  std::vector<std::string> requests;
  // A ring of 15 with three chords across it, whose chords cross near the middle.
  requests.push_back(R"({"key":"orv_closest_facility","inputs":{"edges":")" + user_ring(15, {{0, 7}, {3, 11}, {5, 13}}) +
                     R"(","facilities":"[3, 7]"}})");
  for (const auto& [n, extra, seed] : {std::tuple{12, 4, 1u}, {15, 6, 7u}, {20, 8, 9u}, {30, 8, 11u}}) {
    const std::string edges = user_network(n, extra, seed);
    requests.push_back(R"({"key":"orv_closest_facility","inputs":{"edges":")" + edges + R"(","facilities":"[0, 7]"}})");
    requests.push_back(R"({"key":"orv_gravity_accessibility","inputs":{"edges":")" + edges + R"(","opportunities":"[)" +
                       user_values(n, 10, 900, seed) + R"(]","beta":"1","impedance":"power"}})");
    requests.push_back(R"({"key":"orv_two_step_floating_catchment","inputs":{"edges":")" + edges +
                       R"(","population":"[)" + user_values(n, 100, 5000, seed) +
                       R"(]","supply_nodes":"[1, 5, 9]","capacity":"[5, 8, 3]","threshold":"60"}})");
  }
  requests.push_back(R"({"key":"orv_bivariate_morans_i","inputs":{"x":")" + user_values(30, 1, 40, 12) + R"(","y":")" +
                     user_values(30, 1, 40, 13) + R"(","W":")" + user_rook_chain(30) + R"("}})");
  requests.push_back(R"({"key":"orv_knn_weights","inputs":{"x":")" + x30 + R"(","y":")" + y30 + R"(","k":"3"}})");
  requests.push_back(R"({"key":"orv_ordinary_kriging","inputs":{"x":")" + x30 + R"(","y":")" + y30 + R"(","z":")" + z30 +
                     R"(","px":"50","py":"50","model":"spherical","nugget":"0","sill":"300","range":"60"}})");
  requests.push_back(R"({"key":"orv_empirical_semivariogram","inputs":{"x":")" + x30 + R"(","y":")" + y30 + R"(","z":")" +
                     z30 + R"(","bin_edges":"0, 10, 20, 30, 40, 50, 60, 70"}})");
  for (const bool scattered : {false, true}) {
    const std::string dem = user_grid(9, scattered);
    requests.push_back(R"({"key":"orv_d8_flow_direction","inputs":{"dem":")" + dem + R"(","cell_size":"10"}})");
    requests.push_back(R"({"key":"orv_watershed_delineation","inputs":{"dem":")" + dem +
                       R"(","cell_size":"10","row":"0","col":"0"}})");
  }
  return requests;
}

// On user-sized inputs no text overlaps another or runs off the canvas, and two numbers side by side keep
// a space between them (so "33" and "29" never read as "3329"); no marker ring lies over a text but its own
// label, and no text shows a power in the program's caret form ("m^2").
TEST(TruthLabelsUserSized, TextsKeepApart) {
  for (const std::string& request : user_sized_requests())
    for (const DrawnFigure& f : drawn_figures(request)) {
      const Drawing& d = f.drawing;
      for (const std::string& text : {f.svg, f.caption})
        for (std::size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + 1))
          EXPECT_FALSE(at + 1 < text.size() && (std::isdigit(static_cast<unsigned char>(text[at + 1])) || text[at + 1] == '-'))
              << f.slug << ": " << text.substr(at > 20 ? at - 20 : 0, 40);
      for (const auto& [ring, own] : d.marked)
        for (std::size_t i = 0; i < d.texts.size(); ++i)
          EXPECT_TRUE(i == own || !overlap(ring, d.texts[i].box)) << f.slug << ": the marker covers \"" << d.texts[i].text << "\"";
      for (std::size_t i = 0; i < d.texts.size(); ++i) {
        const PlacedText& t = d.texts[i];
        EXPECT_TRUE(inside(t.box, d)) << f.slug << ": \"" << t.text << "\" runs past the canvas";
        for (std::size_t j = i + 1; j < d.texts.size(); ++j) {
          const PlacedText& u = d.texts[j];
          EXPECT_FALSE(overlap(t.box, u.box)) << f.slug << ": \"" << t.text << "\" overlaps \"" << u.text << "\"";
          // On one baseline, a gap under a third of a digit reads as one number.
          const bool same_row = std::fabs(t.box.bottom - u.box.bottom) < 3;
          EXPECT_FALSE(same_row && !overlap(t.box, u.box) && gap(t.box, u.box) < 2.5)
              << f.slug << ": \"" << t.text << "\" runs into \"" << u.text << "\"";
          // Two node labels of words on one row ("8: → 7, 8" and "7 facility") need two spaces to part.
          const auto worded = [](const std::string& x) { return x.find_first_of(":abcdefghijklmnopqrstuvwxyz") != std::string::npos; };
          EXPECT_FALSE(same_row && t.class_name == "kop-bt" && u.class_name == "kop-bt" && worded(t.text) &&
                       worded(u.text) && !overlap(t.box, u.box) && gap(t.box, u.box) < 6)
              << f.slug << ": \"" << t.text << "\" reads on with \"" << u.text << "\"";
        }
      }
    }
}


// The nearest distance between a segment and a box (0 when it passes through).
double reach(const std::array<double, 4>& s, const Box& b) {
  if (fig_segment_crosses(s, b.left, b.top, b.right, b.bottom)) return 0;
  const auto to_box = [&](double x, double y) {
    return std::hypot(std::max({b.left - x, 0.0, x - b.right}), std::max({b.top - y, 0.0, y - b.bottom}));
  };
  const auto to_segment = [&](double x, double y) {
    const double dx = s[2] - s[0], dy = s[3] - s[1];
    const double t = std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / std::max(dx * dx + dy * dy, 1e-12), 0.0, 1.0);
    return std::hypot(s[0] + t * dx - x, s[1] + t * dy - y);
  };
  return std::min({to_box(s[0], s[1]), to_box(s[2], s[3]), to_segment(b.left, b.top), to_segment(b.right, b.top),
                   to_segment(b.left, b.bottom), to_segment(b.right, b.bottom)});
}

// A weight written beside its edge on a ring of a user's size reads as that edge's: no other line passes
// nearer to it, even where chords cross near the middle.
TEST(TruthLabelsUserSized, EdgeWeightsNearestTheirOwnEdge) {
  std::vector<std::string> networks{user_ring(15, {{0, 7}, {3, 11}, {5, 13}})};
  for (const auto& [n, extra, seed] : {std::tuple{12, 4, 1u}, {15, 6, 7u}, {20, 8, 9u}, {30, 8, 11u}})
    networks.push_back(user_network(n, extra, seed));
  std::size_t written = 0;
  for (const std::string& edges : networks) {
    std::vector<std::array<int, 2>> ends;
    int n = 0;
    for (std::size_t at = 0; at < edges.size();) {
      const int a = std::atoi(edges.c_str() + at), b = std::atoi(edges.c_str() + edges.find('-', at) + 1);
      ends.push_back({a, b});
      n = std::max({n, a + 1, b + 1});
      at = edges.find("; ", at);
      at = at == std::string::npos ? edges.size() : at + 2;
    }
    std::vector<std::array<double, 4>> lines, taken;
    const auto spot = [&](int i) {
      const double t = 2 * M_PI * i / n - M_PI / 2;
      return std::array<double, 2>{260 + 140 * std::cos(t), 200 + 140 * std::sin(t)};
    };
    for (int i = 0; i < n; ++i) taken.push_back({spot(i)[0] - 15, spot(i)[1] - 15, spot(i)[0] + 15, spot(i)[1] + 15});
    for (const auto& [a, b] : ends) lines.push_back({spot(a)[0], spot(a)[1], spot(b)[0], spot(b)[1]});
    for (std::size_t e = 0; e < lines.size(); ++e) {
      const double hw = 7;  // two digits
      const auto [cx, cy] = figkit_beside_segment(lines[e], hw, 6.5, lines, taken);
      taken.push_back({cx - hw - 4, cy - 6.5, cx + hw + 4, cy + 6.5});
      const Box box{cx - hw, cy - 6.5, cx + hw, cy + 6.5};
      const double own = reach(lines[e], box);
      double other = 1e9;
      for (std::size_t k = 0; k < lines.size(); ++k)
        if (k != e) other = std::min(other, reach(lines[k], box));
      ++written;
      // Up to 15 nodes (the ring with crossing chords among them) every weight has its own edge nearest.
      if (n <= 15) {
        EXPECT_GT(other, own + 2) << n << " nodes, edge " << ends[e][0] << "-" << ends[e][1];
      }
      // On a crowded ring at least no other line passes through the text.
      EXPECT_GT(other, 0) << n << " nodes, edge " << ends[e][0] << "-" << ends[e][1];
    }
  }
  EXPECT_GT(written, 100u);
}

// A count over a whole-number input (catchment cells as the outlet row of a 9 x 9 grid varies) ticks at
// whole numbers on both axes and stands as points: no slope joins two rows, for no row lies between.
TEST(TruthLabelsUserSized, CountsOverWholeNumbersTickWhole) {
  std::size_t seen = 0;
  for (const DrawnFigure& f : drawn_figures(R"({"key":"orv_watershed_delineation","clock":false,"inputs":{"dem":")" +
                                            user_grid(9, false) + R"(","cell_size":"10","row":"0","col":"0"}})"))
    if (f.svg.find("Outlet row") != std::string::npos) {
      ++seen;
      std::size_t ticks = 0;
      for (const PlacedText& t : f.drawing.texts)
        if (t.class_name == "kop-t") {
          ++ticks;
          EXPECT_EQ(t.text.find('.'), std::string::npos) << f.slug << ": tick " << t.text;
        }
      EXPECT_GE(ticks, 6u) << f.slug;
      EXPECT_EQ(f.svg.find("<path class=\"kop-c"), std::string::npos) << f.slug;
    }
  EXPECT_EQ(seen, 1u);
}

// A value's name above the plot is whole where the line fits the note ("…the nearest facility = 1.4",
// not "Mean distance to the... = 1.4"), and still cut where it would not.
TEST(TruthLabelsUserSized, NoteNamesWholeWhereTheyFit) {
  bool seen = false;
  for (const DrawnFigure& f : drawn_figures(R"({"key":"orv_closest_facility","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4","facilities":"[0, 3]"}})"))
    for (const PlacedText& t : f.drawing.texts)
      if (t.class_name == "kop-mt" && t.text.starts_with("Mean distance")) {
        EXPECT_EQ(t.text, "Mean distance to the nearest facility = 1.4") << f.slug;
        EXPECT_TRUE(inside(t.box, f.drawing)) << f.slug;
        seen = true;
      }
  EXPECT_TRUE(seen);
}

// The network drawing fills exactly the nodes the answer names in a list of nodes, though the model
// writes them as numbers with a point ("4.0"), and no node for a measure (the farthest distance): a
// service area on user networks of 12 and 30 nodes.
TEST(TruthFiguresLabels, FilledNodesAreTheNodesTheAnswerNames) {
  for (const auto& [n, seed] : {std::pair{12, 3u}, std::pair{30, 7u}}) {
    const std::string edges = user_network(n, n / 2, seed);
    const NamedInput inputs[] = {{"edges", InputValue::text(edges)}, {"source", InputValue::integer(0)},
                                 {"cutoff", InputValue::integer(60)}};
    const Answer a = engine_solve(model_get(), "orv_service_area", inputs, std::nullopt);
    const std::optional<std::vector<double>> reachable = figkit_value_numbers(a.values, "reachable");
    ASSERT_TRUE(reachable) << a.message;
    std::vector<std::string> named;
    for (const double r : *reachable) named.push_back(std::to_string(static_cast<int>(r)));
    std::sort(named.begin(), named.end());
    const std::vector<DrawnFigure> figures = drawn_figures(R"({"key":"orv_service_area","clock":false,"inputs":{"edges":")" +
                                                           edges + R"(","source":0,"cutoff":60}})");
    const auto drawing = std::find_if(figures.begin(), figures.end(),
                                      [](const DrawnFigure& f) { return f.svg.find("class=\"kop-nt\"") != std::string::npos; });
    ASSERT_NE(drawing, figures.end());
    std::vector<std::string> filled;
    const std::string_view svg = drawing->svg;
    for (std::size_t at = svg.find("<circle class=\"kop-d\""); at != std::string_view::npos;
         at = svg.find("<circle class=\"kop-d\"", at + 1)) {
      const std::size_t text = svg.find("<text class=\"kop-nt\"", at);
      if (text == std::string_view::npos || text != svg.find('>', at) + 1) continue;
      const std::size_t from = svg.find('>', text) + 1;
      filled.emplace_back(svg.substr(from, svg.find('<', from) - from));
    }
    std::sort(filled.begin(), filled.end());
    EXPECT_EQ(filled, named) << n << " nodes: " << edges;
    EXPECT_GE(named.size(), 3u);
  }
}

// On a crowded ring (30 nodes) every node's value is written, beside its node or in the list under the
// ring by node number, and no value is struck through by an edge.
TEST(TruthFiguresLabels, CrowdedRingWritesEveryValueClearOfTheEdges) {
  for (const unsigned seed : {5u, 9u}) {
    const std::string edges = user_network(30, 15, seed);
    std::string opportunities;
    for (int i = 0; i < 30; ++i) opportunities += (i ? ", " : "") + std::to_string(10 + (i * 37) % 190);
    const NamedInput inputs[] = {{"edges", InputValue::text(edges)}, {"opportunities", InputValue::text(opportunities)},
                                 {"beta", InputValue::integer(1)}, {"impedance", InputValue::text("power")}};
    const Answer a = engine_solve(model_get(), "orv_gravity_accessibility", inputs, std::nullopt);
    const std::optional<std::vector<double>> values = figkit_value_numbers(a.values, "accessibility");
    ASSERT_TRUE(values && values->size() == 30) << a.message;
    const std::vector<DrawnFigure> figures =
        drawn_figures(R"({"key":"orv_gravity_accessibility","clock":false,"inputs":{"edges":")" + edges +
                      R"(","opportunities":")" + opportunities + R"(","beta":1,"impedance":"power"}})");
    const auto ring = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& f) {
      return f.svg.find("class=\"kop-nt\"") != std::string::npos;
    });
    ASSERT_NE(ring, figures.end());
    std::size_t written = 0;
    for (std::size_t k = 0; k < 30; ++k) {
      const std::string six = num_format_sig((*values)[k], 6), listed = std::to_string(k) + ": " + six;
      written += std::any_of(ring->drawing.texts.begin(), ring->drawing.texts.end(),
                             [&](const PlacedText& t) { return t.text == six || t.text == listed; });
    }
    EXPECT_EQ(written, 30u) << ring->caption;
    for (const PlacedText& t : ring->drawing.texts) {
      if (t.class_name != "kop-vt") continue;
      for (const Segment& line : ring->drawing.lines) {
        EXPECT_FALSE(crosses(line, t.box)) << "\"" << t.text << "\" struck by an edge";
      }
    }
  }
}

// The UTM zone figure draws each zone as wide as the model's answer has it: the straight way from the
// marked point to the text of its own zone and band crosses no drawn zone or band edge, in the widened
// and narrowed zones of bands V and X, beside their edges, and across the antimeridian.
TEST(TruthFiguresPositions, UtmPointInsideItsOwnZonesCell) {
  const std::array<double, 2> points[] = {{78, 8.99}, {78, 9.01}, {72.5, 20.9}, {83.9, 41.9}, {60.5, 4.2},
                                          {56.1, 2.99}, {63.9, 11.9}, {51.5, -0.13}, {-79.9, 179.9}, {0.5, -179.5}};
  for (const auto& [lat, lon] : points) {
    const std::string request = R"({"key":"orv_utm_zone","clock":false,"inputs":{"lat":)" + num_format_sig(lat, 17) +
                                R"(,"lon":)" + num_format_sig(lon, 17) + "}}";
    const NamedInput inputs[] = {{"lat", InputValue::real(lat)}, {"lon", InputValue::real(lon)}};
    const Answer a = engine_solve(model_get(), "orv_utm_zone", inputs, std::nullopt);
    const auto zone = engine_answer_number(a, "zone");
    const std::optional<std::string> band = figkit_value_text(a.values, "band");
    ASSERT_TRUE(zone && band) << a.message;
    const std::string own = std::to_string(static_cast<int>(*zone)) + *band;
    const std::vector<DrawnFigure> figures = drawn_figures(request);
    const DrawnFigure* f = figure_ending(figures, "-zones");
    ASSERT_TRUE(f) << request;
    const std::size_t ring = f->svg.find("<circle class=\"kop-m\"");
    ASSERT_NE(ring, std::string::npos) << request;
    const std::string_view tag = std::string_view(f->svg).substr(ring, f->svg.find('>', ring) - ring);
    const double mx = attribute_number(tag, "cx"), my = attribute_number(tag, "cy");
    const auto label = std::find_if(f->drawing.texts.begin(), f->drawing.texts.end(),
                                    [&](const PlacedText& t) { return t.text == own; });
    ASSERT_NE(label, f->drawing.texts.end()) << request << ": no " << own;
    const Segment way{mx, my, (label->box.left + label->box.right) / 2, (label->box.top + label->box.bottom) / 2};
    // The dashed central meridian runs through cells; only the zone and band edges part them.
    const std::size_t dashed = f->svg.find("stroke-dasharray=\"6 4\" d=\"M");
    ASSERT_NE(dashed, std::string::npos) << request;
    const double meridian_x = number(std::string_view(f->svg).substr(dashed + 27, 12));
    std::size_t crossed = 0;
    for (const Segment& edge : f->drawing.lines) {
      const bool vertical = std::fabs(edge.x1 - edge.x2) < 0.1, horizontal = std::fabs(edge.y1 - edge.y2) < 0.1;
      if ((!vertical && !horizontal) || (vertical && std::fabs(edge.x1 - meridian_x) < 0.2)) continue;
      crossed += mfig_segments_cross({way.x1, way.y1, way.x2, way.y2}, {edge.x1, edge.y1, edge.x2, edge.y2});
    }
    EXPECT_EQ(crossed, 0u) << request << ": the way from the point to " << own << " crosses " << crossed << " edges";
  }
}

// A node the answer names as one value is filled though the model writes it with a point (5.0): the
// most accessible node of a 14-node network.
TEST(TruthFiguresLabels, ScalarNodeAnswerIsFilled) {
  std::string edges;
  for (int i = 0; i < 14; ++i) edges += (i ? "; " : "") + std::to_string(i) + "-" + std::to_string((i + 1) % 14) + " " + std::to_string(2 + i % 5);
  edges += "; 0-7 5; 3-10 4";
  const NamedInput inputs[] = {{"edges", InputValue::text(edges)}};
  const Answer a = engine_solve(model_get(), "orv_shimbel_index", inputs, std::nullopt);
  const auto most = engine_answer_number(a, "most_accessible");
  ASSERT_TRUE(most) << a.message;
  const std::string node = std::to_string(static_cast<int>(*most));
  bool seen = false;
  for (const DrawnFigure& f : drawn_figures(R"({"key":"orv_shimbel_index","clock":false,"inputs":{"edges":")" + edges + R"("}})"))
    if (f.caption.find("Filled: nodes named by the answer") != std::string::npos) {
      EXPECT_NE(f.caption.find("Filled: nodes named by the answer (" + node + ")"), std::string::npos) << f.caption;
      seen = true;
    }
  EXPECT_TRUE(seen);
}

// A legend box on a scatter of a user's size covers no label and no dot: the local Moran's I of 12 and
// 16 units, labelled with their values.
TEST(TruthFiguresLegends, LegendCoversNoLabelOrDot) {
  for (const int n : {12, 16, 25}) {
    const std::string request = R"({"key":"orv_local_morans_i","clock":false,"inputs":{"y":")" + user_values(n, 1, 50, n) +
                                R"(","W":")" + user_rook_chain(n) + R"("}})";
    for (const DrawnFigure& f : drawn_figures(request)) {
      const Drawing& d = f.drawing;
      for (const Box& plate : d.plates) {
        for (const PlacedText& t : d.texts) {
          const bool inside_plate = t.box.left >= plate.left && t.box.right <= plate.right + 1 &&
                                    t.box.top >= plate.top - 1 && t.box.bottom <= plate.bottom + 1;
          EXPECT_TRUE(inside_plate || !overlap(plate, t.box)) << f.slug << ": the legend covers \"" << t.text << "\"";
        }
        for (const Box& m : d.marks) EXPECT_FALSE(overlap(plate, m)) << f.slug << ": the legend covers a dot";
      }
    }
  }
}

// A count swept over a continuous input (the vertices a simplification keeps as its tolerance varies, on
// a 20-vertex line of a user's own) is drawn in level treads: no stretch of the curve climbs or falls.
TEST(TruthFiguresSteps, CountsOverAContinuousInputAreStairs) {
  const std::string y = "-0.87, -2.83, -2.83, -1.32, -1.44, 1.16, 2.74, -0.32, 2.62, 2.93, 2.73, -0.81, -1.68, -1.64, "
                        "-1.82, -1.77, 0.74, 2.4, 2.04, -0.12";
  std::size_t seen = 0;
  for (const DrawnFigure& f : drawn_figures(
           R"({"key":"orv_douglas_peucker_simplification","clock":false,"budget":400,"inputs":{"x":"0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19","y":")" +
           y + R"(","tolerance":"1"}})"))
    if ((f.kind == "curve" || f.kind == "sensitivity") && f.svg.find("kept vertices") != std::string::npos) {
      const std::vector<Segment> segments = curve_segments(f);
      ASSERT_GE(segments.size(), 2u) << f.slug;
      for (const Segment& s : segments) EXPECT_LT(std::fabs(s.y2 - s.y1), 0.5) << f.slug << " at " << s.x1;
      ++seen;
    }
  EXPECT_GE(seen, 1u);
}

// A text no line strikes through: each line across its box is drawn before an opaque plate under it.
bool unstruck(const Drawing& d, const Box& box) {
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    if (!crosses(d.lines[i], box)) continue;
    const bool hidden = std::any_of(d.opaque.begin(), d.opaque.end(), [&](const auto& plate) {
      const Box& p = plate.first;
      return plate.second > i && p.left <= box.left && p.right >= box.right && p.top <= box.top + 1 &&
             p.bottom >= box.bottom - 1;
    });
    if (!hidden) return false;
  }
  return true;
}

// The stream network of a user's elevation grid writes every cell's count as the answer has it, in
// its own cell, and no stream line strikes a count through: on grids of 5 x 7 to 14 x 14 cells, rising
// to one corner with noise, so that many streams meet.
TEST(TruthFiguresPlates, StreamCountsReadAsTheAnswerOverTheirLines) {
  for (const auto& [rows, cols, seed] : {std::tuple{9, 9, 3u}, {5, 7, 11u}, {14, 14, 5u}, {9, 9, 17u}}) {
    std::string dem;
    unsigned state = seed;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        state = state * 1103515245u + 12345u;
        const int noise = static_cast<int>(state >> 16) % 13 - 6;
        dem += (c ? ", " : r ? "; " : "") + std::to_string(100 + 3 * r + 2 * c + noise);
      }
    const NamedInput inputs[] = {{"dem", InputValue::text(dem)}, {"cell_size", InputValue::text("10 m")}};
    const Answer a = engine_solve(model_get(), "orv_d8_flow_accumulation", inputs, std::nullopt);
    const Json* counts = nullptr;
    for (const AnswerValue& v : a.values)
      if (v.name == "accumulation") counts = &v.value;
    ASSERT_TRUE(counts && counts->is_array()) << a.message;
    const std::vector<DrawnFigure> figures = drawn_figures(
        R"({"key":"orv_d8_flow_accumulation","clock":false,"inputs":{"dem":")" + dem + R"(","cell_size":"10 m"}})");
    const DrawnFigure* f = figure_ending(figures, "-flow");
    ASSERT_TRUE(f) << dem;
    // The cells are the frame rectangles in row order; each holds one count.
    std::vector<Box> cells;
    for (const test::SvgElement& rect : test::fig_elements(f->svg, "rect"))
      if (rect.attribute("class") == k_frame_class) {
        const double x = rect.number("x"), y = rect.number("y");
        cells.push_back({x, y, x + rect.number("width"), y + rect.number("height")});
      }
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(rows * cols));
    std::size_t k = 0;
    for (const Json& row : counts->items())
      for (const Json& count : row.items()) {
        const Box& cell = cells[k++];
        const std::string want = num_format_sig(count.as_double(), 6);
        const auto written = std::find_if(f->drawing.texts.begin(), f->drawing.texts.end(), [&](const PlacedText& t) {
          return t.class_name == "kop-vt" && t.text == want && t.box.left >= cell.left && t.box.right <= cell.right &&
                 t.box.top >= cell.top && t.box.bottom <= cell.bottom;
        });
        ASSERT_NE(written, f->drawing.texts.end()) << rows << "x" << cols << ": cell " << k - 1 << " lacks " << want;
        EXPECT_TRUE(unstruck(f->drawing, written->box)) << rows << "x" << cols << ": " << want << " struck through";
      }
  }
}

// The discs of a network's nodes, in the order drawn: its circles of the dot colours.
std::vector<test::SvgElement> node_discs(std::string_view svg) {
  std::vector<test::SvgElement> discs = test::fig_elements(svg, "circle");
  std::erase_if(discs, [](const test::SvgElement& c) {
    return std::ranges::find(k_dot_colours.classes, c.attribute("class")) == k_dot_colours.classes.end();
  });
  return discs;
}

// A network drawn at its coordinates with nodes nearer than their discs (two nearly on one place, a
// third beside them) writes every node's number on a disc of its own: no two discs overlap, and the
// caption says how far a node was moved, no farther than any disc moved.
TEST(TruthFiguresPlates, NodeDiscsAtCoordinatesStandApart) {
  std::string coords, edges;
  for (int i = 0; i < 15; ++i) {
    const double x = i == 3 ? 5.05 : i == 9 ? 5.3 : (i * 37 % 100) / 10.0, y = i == 3 ? 4.04 : i == 9 ? 4.2 : (i * 61 % 100) / 10.0;
    coords += (i ? "; " : "") + num_format_sig(i == 2 ? 5.0 : x, 6) + ", " + num_format_sig(i == 2 ? 4.0 : y, 6);
    if (i) edges += (i > 1 ? "; " : "") + std::to_string(i - 1) + "-" + std::to_string(i);
  }
  const std::vector<DrawnFigure> figures =
      drawn_figures(R"({"key":"orv_detour_index","clock":false,"inputs":{"coords":")" + coords + R"(","edges":")" + edges +
                    R"(","origin":0,"destination":14}})");
  const auto graph = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& f) {
    return f.svg.find("class=\"kop-nt\"") != std::string::npos;
  });
  ASSERT_NE(graph, figures.end());
  const std::vector<test::SvgElement> discs = node_discs(graph->svg);
  ASSERT_EQ(discs.size(), 15u);
  for (std::size_t i = 0; i < discs.size(); ++i)
    for (std::size_t j = i + 1; j < discs.size(); ++j) {
      const test::SvgElement &a = discs[i], &b = discs[j];
      EXPECT_GE(std::hypot(a.number("cx") - b.number("cx"), a.number("cy") - b.number("cy")), a.number("r") + b.number("r"))
          << "nodes " << i << " and " << j << " overlap";
    }
  EXPECT_NE(graph->caption.find("moved apart, none by more than"), std::string::npos) << graph->caption;
}

// On a facility network of 16 to 24 nodes, each node's label ("k: demand d") lies nearer its own disc
// than any other: a label beside a neighbour's disc read as that node's.
TEST(TruthFiguresPlates, NodeLabelsNearestTheirOwnDiscs) {
  for (const auto& [n, seed] : {std::pair{20, 2u}, {16, 7u}, {24, 11u}}) {
    std::string demand, candidates;
    for (int i = 0; i < n; ++i) {
      demand += (i ? ", " : "") + std::to_string(5 + (i * 17) % 46);
      candidates += (i ? ", " : "") + std::to_string(i);
    }
    const std::vector<DrawnFigure> figures = drawn_figures(
        R"({"key":"orv_p_median","clock":false,"inputs":{"edges":")" + user_network(n, 8, seed) + R"(","demand":")" +
        demand + R"(","candidates":")" + candidates + R"(","p":3}})");
    const auto ring = std::find_if(figures.begin(), figures.end(), [](const DrawnFigure& f) {
      return f.svg.find(": demand ") != std::string::npos;
    });
    ASSERT_NE(ring, figures.end());
    std::vector<test::SvgElement> discs = node_discs(ring->svg);  // node k's disc, in the order drawn
    std::erase_if(discs, [](const test::SvgElement& c) { return c.number("r") != 10; });
    ASSERT_EQ(discs.size(), static_cast<std::size_t>(n));
    std::size_t labels = 0;
    for (const PlacedText& t : ring->drawing.texts) {
      const std::size_t colon = t.text.find(": demand ");
      if (colon == std::string::npos) continue;
      ++labels;
      const std::size_t own = std::stoul(t.text.substr(0, colon));
      const auto gap_to = [&](const test::SvgElement& c) {
        const double x = c.number("cx"), y = c.number("cy");
        return gap(t.box, {x, y, x, y});
      };
      for (std::size_t k = 0; k < discs.size(); ++k)
        EXPECT_TRUE(k == own || gap_to(discs[k]) >= gap_to(discs[own]))
            << n << " nodes: \"" << t.text << "\" lies nearer node " << k;
    }
    EXPECT_EQ(labels, static_cast<std::size_t>(n));
  }
}

// The DMS scale writes the seconds with every digit of the answer, near a minute's end and elsewhere.
TEST(TruthFiguresNumbers, DmsSecondsWrittenAsTheAnswer) {
  for (const char* decimal : {"12.99999999", "-33.016666", "89.9999", "51.477222", "0.00000001"}) {
    const NamedInput inputs[] = {{"decimal", InputValue::text(decimal)}, {"axis", InputValue::text("latitude")}};
    const Answer a = engine_solve(model_get(), "orv_decimal_to_dms", inputs, std::nullopt);
    const auto seconds = engine_answer_number(a, "seconds");
    ASSERT_TRUE(seconds) << a.message;
    std::string written;
    for (const AnswerValue& v : a.values)
      if (v.name == "seconds") written = json_write(v.value);
    const std::vector<DrawnFigure> figures = drawn_figures(
        R"({"key":"orv_decimal_to_dms","clock":false,"inputs":{"decimal":")" + std::string(decimal) + R"(","axis":"latitude"}})");
    const DrawnFigure* f = figure_ending(figures, "-scale");
    ASSERT_TRUE(f) << decimal;
    EXPECT_NE(f->svg.find(">" + written + "″<"), std::string::npos) << decimal << " answers " << written;
  }
}

// A point's number on the k-nearest-neighbour map keeps off the arrowheads too, not only the shafts: a
// head reaches 4.5 px to each side of its shaft and was drawn over numbers placed beside the shaft.
TEST(TruthFiguresVLabels, KnnNumbersClearOfTheArrowheads) {
  std::size_t numbers = 0, heads = 0;
  for (const auto& [xs, ys, k] : {std::tuple{3u, 4u, "3"}, {21u, 22u, "3"}, {5u, 6u, "4"}}) {
    const std::string request = R"({"key":"orv_knn_weights","inputs":{"x":")" + user_values(30, 0, 100, xs, 1) +
                                R"(","y":")" + user_values(30, 0, 100, ys, 1) + R"(","k":")" + k + R"("}})";
    for (const DrawnFigure& f : drawn_figures(request)) {
      if (f.kind != "map") continue;
      std::vector<std::array<double, 4>> edges;
      for (std::size_t at = f.svg.find(" Z\""); at != std::string::npos; at = f.svg.find(" Z\"", at + 1)) {
        const std::size_t d = f.svg.rfind(" d=\"M", at);
        std::array<double, 6> v{};
        if (std::sscanf(f.svg.c_str() + d + 5, "%lf,%lf L%lf,%lf L%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
          continue;
        ++heads;
        edges.push_back({v[0], v[1], v[2], v[3]});
        edges.push_back({v[2], v[3], v[4], v[5]});
        edges.push_back({v[4], v[5], v[0], v[1]});
      }
      for (const PlacedText& t : f.drawing.texts) {
        if (t.class_name != "kop-bt") continue;
        ++numbers;
        for (const auto& e : edges) EXPECT_GT(reach(e, t.box), 0.5) << f.slug << ": a head on \"" << t.text << "\"";
      }
    }
  }
  EXPECT_GT(numbers, 60u);
  EXPECT_GT(heads, 200u);
}

// The weighted mean centre's label, the answer, is written over no weight's text and no weight over it:
// placed after 30 weights it found no room and sat on "w = 48". The first row is the set that showed it.
TEST(TruthFiguresVLabels, WeightedCentreLabelClearOfTheWeights) {
  struct Row {
    std::string x, y, w;
  };
  const Row rows[] = {
      {"13.4, 84.7, 76.4, 25.5, 49.5, 44.9, 65.2, 78.9, 9.4, 2.8, 83.6, 43.3, 76.2, 0.2, 44.5, 72.2, 22.9, 94.5, 90.1, "
       "3.1, 2.5, 54.1, 93.9, 38.1, 21.7, 42.2, 2.9, 22.2, 43.8, 49.6",
       "23.3, 23.1, 21.9, 46.0, 29.0, 2.1, 83.8, 55.6, 64.2, 18.6, 99.3, 86.0, 12.1, 33.3, 72.1, 71.1, 93.6, 42.2, 83.0, "
       "67.0, 30.3, 58.8, 88.2, 84.6, 50.5, 58.9, 3.5, 24.3, 79.7, 41.4",
       "12, 24, 36, 57, 45, 50, 44, 48, 24, 6, 29, 43, 33, 7, 50, 11, 34, 54, 26, 24, 32, 47, 2, 31, 3, 20, 46, 55, 40, 38"},
      {"95.6, 94.8, 5.7, 8.5, 83.5, 73.6, 67.0, 30.8, 60.6, 60.7, 58.1, 15.8, 43.1, 39.4, 72.3, 99.5, 94.9, 54.4, 44.5, "
       "26.8, 3.6, 2.7, 46.5, 31.8, 38.0, 89.2, 52.6, 56.1, 23.6, 2.4",
       "32.5, 13.7, 51.0, 99.9, 67.4, 18.2, 89.4, 79.7, 73.4, 90.7, 76.3, 79.0, 35.4, 98.1, 96.2, 16.1, 75.4, 71.5, 46.1, "
       "53.0, 49.0, 92.5, 50.1, 83.2, 35.4, 88.3, 90.0, 46.1, 56.8, 92.0",
       "47, 30, 32, 43, 15, 21, 53, 45, 54, 11, 57, 59, 40, 18, 50, 59, 31, 20, 20, 52, 46, 54, 33, 36, 34, 33, 42, 40, 38, 27"},
      {user_values(30, 0, 100, 3, 1), user_values(30, 0, 100, 4, 1), user_values(30, 1, 60, 5)},
  };
  for (const Row& row : rows) {
    const std::string request = R"({"key":"orv_weighted_mean_center","inputs":{"x":")" + row.x + R"(","y":")" + row.y +
                                R"(","w":")" + row.w + R"("}})";
    std::size_t centres = 0;
    for (const DrawnFigure& f : drawn_figures(request)) {
      if (f.kind != "map") continue;
      for (const PlacedText& t : f.drawing.texts) {
        if (t.class_name != "kop-mt") continue;
        ++centres;
        for (const PlacedText& u : f.drawing.texts)
          EXPECT_TRUE(&u == &t || !overlap(t.box, u.box)) << "\"" << t.text << "\" over \"" << u.text << "\"";
      }
    }
    EXPECT_EQ(centres, 1u) << row.w;
  }
}

// Where a user's chords cross on every side of an edge, its weight is still never struck through: a line
// across it is drawn before a plate under it. In the model's own network figure and in the engine's
// drawing of the edges, on rings of 12 to 24 nodes, with lengths of a few units and of road metres (six
// digits, written as numbers are, never "2.537e+05", and whole on the canvas).
TEST(TruthFiguresLabels, EdgeWeightsOnCrowdedRingsNeverStruck) {
  // The same network with every length times 10007.
  const auto in_metres = [](const std::string& edges) {
    std::string out;
    for (std::size_t at = 0; at < edges.size();) {
      const std::size_t space = edges.find(' ', at), end = std::min(edges.find("; ", at), edges.size());
      out += (out.empty() ? "" : "; ") + edges.substr(at, space - at) + " " +
             std::to_string(10007 * std::atoi(edges.c_str() + space + 1));
      at = end == edges.size() ? end : end + 2;
    }
    return out;
  };
  std::size_t weights = 0;
  for (const auto& [n, extra, seed, metres] :
       {std::tuple{12, 6, 3u, false}, {14, 6, 11u, false}, {16, 8, 5u, false}, {18, 9, 13u, false},
        {20, 10, 7u, false}, {24, 12, 9u, false}, {16, 8, 5u, true}, {20, 10, 7u, true}}) {
    const std::string edges = metres ? in_metres(user_network(n, extra, seed)) : user_network(n, extra, seed);
    for (const std::string& request :
         {R"({"key":"orv_shimbel_index","clock":false,"inputs":{"edges":")" + edges + R"("}})",
          R"({"key":"orv_closest_facility","clock":false,"inputs":{"edges":")" + edges + R"(","facilities":"[0]"}})"})
      for (const DrawnFigure& f : drawn_figures(request)) {
        if (f.kind != "network" && f.kind != "graph") continue;
        for (const PlacedText& t : f.drawing.texts) {
          if (t.class_name != "kop-lt" || t.text.find_first_of("0123456789") != 0) continue;
          ++weights;
          EXPECT_EQ(t.text.find_first_not_of("0123456789.,"), std::string::npos) << f.slug << ": weight " << t.text;
          EXPECT_TRUE(unstruck(f.drawing, t.box)) << n << " nodes, " << f.slug << ": weight " << t.text;
          EXPECT_TRUE(inside(t.box, f.drawing)) << n << " nodes, " << f.slug << ": weight " << t.text << " cut";
        }
      }
  }
  EXPECT_GT(weights, 400u);
}

// Every entry of a long list stands in its figure: the 81 sums of a 9 x 9 grid's nodes, drawn as dots
// with no line through them, are 81 dots (the first 64 alone hid the grid's last rows).
TEST(TruthFiguresValues, EveryEntryOfALongListIsADot) {
  for (const int side : {9, 7}) {
    std::string edges;
    for (int i = 0; i < side * side; ++i) {
      if (i % side + 1 < side) edges += (edges.empty() ? "" : "; ") + std::to_string(i) + "-" + std::to_string(i + 1) + " " + std::to_string(1 + i * 7 % 5);
      if (i + side < side * side) edges += "; " + std::to_string(i) + "-" + std::to_string(i + side) + " " + std::to_string(2 + i % 3);
    }
    std::size_t series = 0;
    for (const DrawnFigure& f : drawn_figures(R"({"key":"orv_shimbel_index","clock":false,"inputs":{"edges":")" + edges + R"("}})")) {
      if (f.kind != "series") continue;
      ++series;
      std::size_t dots = 0;
      for (std::size_t at = f.svg.find("<circle class=\"kop-d\""); at != std::string::npos;
           at = f.svg.find("<circle class=\"kop-d\"", at + 1))
        ++dots;
      EXPECT_EQ(dots, static_cast<std::size_t>(side * side)) << f.caption;
    }
    EXPECT_EQ(series, 1u) << side;
  }
}

// The total demand's line is named where no covered demand's dot lies under the name: a user's network
// whose facilities cover nearly all of it puts the dots of the larger p along that line.
TEST(TruthFiguresLabels, TotalDemandNamedOffTheDots) {
  std::size_t named = 0;
  for (const auto& [n, extra, seed] : {std::tuple{16, 8, 5u}, {12, 6, 3u}, {20, 10, 7u}})
    for (const char* coverage : {"40", "60", "90"}) {
      const std::string request = R"({"key":"orv_maximal_covering_location","clock":false,"inputs":{"edges":")" +
                                  user_network(n, extra, seed) + R"(","demand":")" +
                                  "[" + user_values(n, 1, 90, seed) + "]" + R"(","candidates":"[0, 1, 2, 3, 4, 5, 6, 7]","p":2,"coverage":)" +
                                  coverage + "}}";
      for (const DrawnFigure& f : drawn_figures(request))
        for (const PlacedText& t : f.drawing.texts) {
          if (!t.text.starts_with("all demand")) continue;
          ++named;
          for (const Box& m : f.drawing.marks) EXPECT_FALSE(overlap(t.box, m)) << n << " nodes, coverage " << coverage;
        }
    }
  EXPECT_GE(named, 5u);
}


// A list taken at each entry of an input list stands over that input's values, not over the entries'
// numbers: K at d = 1.5, 3 and 12 puts its third point six times as far past the second as the second
// lies past the first.
TEST(TruthFiguresValues, ListTakenAtAnInputStandsOverItsValues) {
  for (const auto& [d, ratio] : {std::pair{"[1.5, 3, 12]", 6.0}, {"[12, 1.5, 3]", 6.0}, {"[1, 2, 4, 8]", 2.0}}) {
    const std::string request = std::string(R"({"key":"orv_ripley_k","clock":false,"inputs":{"x":"[0, 1, 2, 8, 9, 10]",)") +
                                R"("y":"[0, 1, 0, 9, 10, 9]","d":")" + d + R"("}})";
    std::size_t series = 0;
    for (const DrawnFigure& f : drawn_figures(request)) {
      if (f.kind != "series") continue;
      ++series;
      std::vector<double> xs;
      static const std::regex dot(R"re(<circle class="kop-d" cx="([-0-9.]+)")re");
      for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), dot); it != std::sregex_iterator(); ++it)
        xs.push_back(number((*it)[1].str()));
      std::sort(xs.begin(), xs.end());
      ASSERT_GE(xs.size(), 3u) << d;
      EXPECT_NEAR((xs[2] - xs[1]) / (xs[1] - xs[0]), ratio, 0.05 * ratio) << d << ": " << f.caption;
      for (const PlacedText& t : f.drawing.texts) EXPECT_NE(t.text, "Entry") << d;
    }
    EXPECT_EQ(series, 1u) << d;
  }
}

// Labels over sample points keep apart and off the points: two texts on one row keep a couple of pixels
// of air ("60°79.99°, 179.9°" over Tissot's columns), and a marked value stands off every dot (a
// density's over a kernel's event).
TEST(TruthFiguresLabels, SampleLabelsKeepApartAndOffTheDots) {
  const std::string_view requests[] = {
      R"({"key":"orv_kernel_density","clock":false,"inputs":{"x":"[463.0, 373.3, 138.5, 866.6, 6.4, 502.8, 898.3, 80.8, 554.3, 616.7, 40.9, 379.0, 703.5, 452.0, 725.1, 157.2, 238.0, 110.9, 506.3, 923.8, 590.4, 774.2, 383.7, 746.1, 101.7, 291.2, 674.2, 725.7, 421.8, 87.7]","y":"[266.7, 209.9, 281.2, 809.5, 199.5, 886.4, 879.4, 54.8, 378.8, 491.7, 23.5, 424.7, 906.4, 112.0, 596.8, 121.2, 578.7, 895.3, 203.1, 8.3, 83.5, 539.8, 17.5, 84.8, 496.7, 920.9, 420.1, 398.1, 638.7, 93.4]","px":"500","py":"500","bandwidth":"150","kernel":"epanechnikov"}})",
      R"({"key":"orv_trend_surface","clock":false,"inputs":{"x":"[463.0, 373.3, 138.5, 866.6, 6.4, 502.8, 898.3, 80.8, 554.3, 616.7, 40.9, 379.0, 703.5, 452.0, 725.1, 157.2, 238.0, 110.9, 506.3, 923.8, 590.4, 774.2, 383.7, 746.1, 101.7, 291.2, 674.2, 725.7, 421.8, 87.7]","y":"[266.7, 209.9, 281.2, 809.5, 199.5, 886.4, 879.4, 54.8, 378.8, 491.7, 23.5, 424.7, 906.4, 112.0, 596.8, 121.2, 578.7, 895.3, 203.1, 8.3, 83.5, 539.8, 17.5, 84.8, 496.7, 920.9, 420.1, 398.1, 638.7, 93.4]","z":"[115.97, 109.82, 96.59, 119.89, 91.84, 99.46, 122.12, 104.63, 120.54, 119.25, 106.5, 107.04, 109.23, 115.95, 117.78, 102.03, 94.29, 75.54, 120.15, 153.62, 124.66, 124.21, 120.49, 132.54, 89.27, 85.34, 122.39, 122.41, 109.68, 104.13]","order":2}})",
      R"({"key":"orv_tissot_indicatrix","clock":false,"inputs":{"projection":"mollweide","lat":"79.99","lon":"179.9"}})",
  };
  std::size_t labels = 0;
  for (const std::string_view request : requests)
    for (const DrawnFigure& f : drawn_figures(request)) {
      const Drawing& d = f.drawing;
      std::vector<Box> dots;
      for (const Box& m : d.marks)
        if (m.right - m.left < 7) dots.push_back(m);
      for (std::size_t i = 0; i < d.texts.size(); ++i) {
        const PlacedText& t = d.texts[i];
        if (t.class_name == "kop-t") continue;
        ++labels;
        for (std::size_t j = i + 1; j < d.texts.size(); ++j) {
          const Box& o = d.texts[j].box;
          if (d.texts[j].class_name == "kop-t" || std::min(t.box.bottom, o.bottom) <= std::max(t.box.top, o.top)) continue;
          EXPECT_GE(std::max(o.left - t.box.right, t.box.left - o.right), 2.0)
              << f.slug << ": \"" << t.text << "\" against \"" << d.texts[j].text << "\"";
        }
        if (t.class_name.starts_with("kop-mt")) {
          for (const Box& dot : dots) EXPECT_FALSE(overlap(t.box, dot)) << f.slug << ": \"" << t.text << "\" over a dot";
        }
      }
    }
  EXPECT_GT(labels, 60u);
}

// Inputs that differ are written apart where a caption states them: "red = 0.2, nir = 0.2" beside an
// NDVI of 2.5e-7 said the index of two equal reflectances is not 0.
TEST(TruthFiguresNumbers, StatedInputsThatDifferReadApart) {
  const std::string request =
      R"({"key":"orv_vegetation_indices","clock":false,"inputs":{"red":"0.2000001","nir":"0.2000002","blue":"0.2","L":"0.5"}})";
  std::size_t stated = 0;
  for (const DrawnFigure& f : drawn_figures(request)) {
    static const std::regex pair(R"(\(red = ([^,]+), nir = ([^,]+),)");
    std::smatch m;
    if (!std::regex_search(f.caption, m, pair)) continue;
    ++stated;
    EXPECT_NE(m[1].str(), m[2].str()) << f.slug << ": " << f.caption;
  }
  EXPECT_GE(stated, 1u);
}

// The notes over a sweep say each value once and whole: a header of the marked value alone is not drawn
// beside the note by the mark that says it too, the note is not cut where the rows above the plot hold
// it, and the shading's key of a field gives its ends in their unit.
TEST(TruthFiguresNotes, SweepNotesWholeAndOnce) {
  const std::string_view requests[] = {
      R"({"key":"orv_map_scale_ground_distance","clock":false,"inputs":{"map_distance":"7.5 cm","scale":"25000"}})",
      R"({"key":"orv_brightness_temperature","clock":false,"inputs":{"radiance":"10.2","K1":"774.8853","K2":"1321.0789"}})",
      // A header of two values, the marked one first: "geocentric = 89.99899;  reduced = 89.999" over
      // "geocentric = 89.999 at lat = 89.999".
      R"({"key":"orv_auxiliary_latitudes","clock":false,"inputs":{"lat":"89.999","ellipsoid":"WGS84"}})",
  };
  std::size_t notes = 0, keys = 0;
  for (const std::string_view request : requests)
    for (const DrawnFigure& f : drawn_figures(request)) {
      std::vector<std::string> said;
      for (const PlacedText& t : f.drawing.texts) {
        if (t.class_name.find("kop-mt") == std::string::npos) continue;
        ++notes;
        EXPECT_EQ(t.text.find("\u2026"), std::string::npos) << f.slug << ": " << t.text;
        // Each value of a header of several ("a = 1;  b = 2") by its name.
        std::string_view rest = t.text;
        for (std::size_t cut; !rest.empty(); rest = cut == std::string_view::npos ? "" : rest.substr(cut + 3)) {
          cut = rest.find(";  ");
          const std::string_view item = rest.substr(0, cut);
          said.emplace_back(item.substr(0, item.find(" = ")));
        }
      }
      // "T = 304.157 K" and "T = 304.157 at K2 = ...": the same value named twice, with its number or not.
      for (std::size_t i = 0; i < said.size(); ++i)
        for (std::size_t j = i + 1; j < said.size(); ++j) EXPECT_NE(said[i], said[j]) << f.slug;
      for (const PlacedText& t : f.drawing.texts) {
        if (!t.text.starts_with("faint ")) continue;
        ++keys;
        static const std::regex ends(R"(^faint [-0-9.,]+ m to strong [-0-9.,]+ m$)");
        EXPECT_TRUE(std::regex_match(t.text, ends)) << f.slug << ": " << t.text;
      }
    }
  EXPECT_GE(notes, 4u);
  EXPECT_EQ(keys, 1u);
}

}  // namespace
}  // namespace telvar::model
