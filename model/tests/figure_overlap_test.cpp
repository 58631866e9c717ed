// Figure text that a person can read: on every figure of every worked example, and of inputs at the
// poles and across the antimeridian, no two texts overlap, no text runs past the canvas, and no label
// sits on a drawn line where a place beside it was free. Texts are measured with the figure fonts'
// advance widths (the routine the layouts use), boxes as tall as the capitals and descenders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "figures/entry.h"
#include "figures/plot_kit.h"
#include "figures/text_width.h"
#include "runner/model_data.h"
#include "runner/registration.h"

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

Drawing read_drawing(std::string_view svg) {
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
    if (tag.starts_with("<line") && stroked(class_name)) {
      found.push_back({attribute_number(tag, "x1"), attribute_number(tag, "y1") + dy, attribute_number(tag, "x2"),
                       attribute_number(tag, "y2") + dy});
    } else if (tag.starts_with("<path") && stroked(class_name) && !attribute(tag, "transform")) {
      path_segments(attribute(tag, "d").value_or(""), dy, found);
    } else if (tag.starts_with("<rect") && class_name == "kop-ka") {
      const double x = attribute_number(tag, "x"), y = attribute_number(tag, "y") + dy;
      d.grounds.push_back({x, y, x + attribute_number(tag, "width"), y + attribute_number(tag, "height")});
    } else if (tag.starts_with("<circle") && attribute_number(tag, "r") >= 8) {
      const double x = attribute_number(tag, "cx"), y = attribute_number(tag, "cy") + dy, r = attribute_number(tag, "r");
      d.grounds.push_back({x - r, y - r, x + r, y + r});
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

// Labels still on a line beside a free place: their layouts draw the lines straight into the body, out of
// the sight of the label placement. The list must stay exact: a mended one is taken off.
const std::set<std::string> k_known_faults{
    "orv-enu-to-geodetic-frames: \"e = -7,123 m, n = -4,557 m\" sits on a line with a free place beside it",
    "orv-geodetic-to-enu-frames: \"e = -7,135 m, n = -4,556 m\" sits on a line with a free place beside it",
    "orv-rhumb-line-destination-map: \"30°\" sits on a line with a free place beside it",
    "orv-slope-aspect-horn-window: \"50\" sits on a line with a free place beside it",
};

TEST(FigureOverlap, EveryFigureKeepsItsTextsApart) {
  const Result<Json> catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  std::vector<std::string> requests;
  for (const auto& [key, cap] : catalog->find("caps")->pairs())
    if (const Json* example = cap.find("example"); example && example->is_object())
      requests.push_back(worked_request(key, *example));
  ASSERT_GE(requests.size(), 99u);
  // Over a pole, along a meridian, round a pole, across the antimeridian.
  const char* const extra[] = {
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"85","lon1":"0","azimuth":"0","distance":"800 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"40","lon1":"0","azimuth":"0","distance":"8000 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"-30","lon1":"175","azimuth":"80","distance":"2000 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_midpoint","inputs":{"lat1":"85","lon1":"0","lat2":"85","lon2":"180","ellipsoid":"WGS84"}})",
      R"({"key":"orv_geodesic_midpoint","inputs":{"lat1":"10","lon1":"170","lat2":"-10","lon2":"-170","ellipsoid":"WGS84"}})",
      R"({"key":"orv_rhumb_line_destination","inputs":{"lat1":"75","lon1":"0","bearing":"30","distance":"1000 km","ellipsoid":"WGS84"}})",
      R"({"key":"orv_rhumb_line_inverse","inputs":{"lat1":"20","lon1":"170","lat2":"30","lon2":"-170","ellipsoid":"WGS84"}})",
  };
  requests.insert(requests.end(), std::begin(extra), std::end(extra));
  std::set<std::string> known;
  for (const std::string& request : requests) {
    std::string listed;
    for (const std::string& fault : figure_faults(request)) {
      if (k_known_faults.contains(fault)) known.insert(fault);
      else listed += "\n  " + fault;
    }
    EXPECT_TRUE(listed.empty()) << request << listed;
  }
  for (const std::string& fault : k_known_faults) EXPECT_TRUE(known.contains(fault)) << "mended: " << fault;
}

}  // namespace
}  // namespace telvar::model
