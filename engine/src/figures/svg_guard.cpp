/*
 * Brings far coordinates in SVG text back within bounds, working on the text itself rather than on
 * a parsed document. Two remedies are used: straight geometry is cut at a clip rectangle, which
 * keeps its direction, and whatever cannot be cut has each number held on its own.
 * fig_hold_numbers is the entry for a whole document; it first cuts the line elements, then walks
 * the attributes and sends path data to fig_clip_path and the other checked values to
 * fig_clamp_attribute_numbers. Nothing is kept between calls.
 */
#include "svg_guard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "base/num.h"

namespace telvar {

namespace {

constexpr double k_clamp_limit = 100000.0;

// A number of a path or an attribute as a float: an optional sign and a decimal literal (beyond the
// range: ±inf, or a signed zero).
std::optional<double> read_signed_decimal(std::string_view token) {
  // The sign is taken off here and put back on the result, so num_read_decimal is handed the
  // digits without their leading sign.
  const bool negative = !token.empty() && token.front() == '-';
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) token.remove_prefix(1);
  const std::optional<double> value = num_read_decimal(token);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

}  // namespace

// The buffer is emptied on the way out because the scanning caller goes on collecting its next
// number in the same string. A number within the limit is copied as text, not reformatted, so its
// digits stay exactly as written.
void fig_clamp_number(std::string& token, std::string& out) {
  if (token.empty()) return;
  const std::optional<double> value = read_signed_decimal(token);
  if (!value || std::fabs(*value) <= k_clamp_limit) {
    out += token;
  } else if (!std::isfinite(*value)) {
    out += '0';
  } else {
    out += *value > 0 ? "100000" : "-100000";
  }
  token.clear();
}

std::string fig_number_text(double value) {
  // Zeros go before the point, and the first loop stops at the point, so a whole number keeps its
  // own zeros: 100 becomes "100.00", then "100.", then "100".
  std::string text = num_format_fixed(value, 2);
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty() || text == "-") return "0";
  return text;
}

std::string fig_clamp_attribute_numbers(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  std::string run;
  for (const char c : value) {
    // A sign belongs to a number only at its start or straight after an exponent letter. In
    // "5-200000" the minus ends the run "5" and goes out as plain text, then "200000" is held by
    // itself, giving "5-100000"; the limit is the same on both sides, so the lost sign does no
    // harm.
    const bool run_open_for_sign = run.empty() || run.back() == 'e' || run.back() == 'E';
    if ((c >= '0' && c <= '9') || c == '.') {
      run += c;
    } else if ((c == '+' || c == '-') && run_open_for_sign) {
      run += c;
    } else if ((c == 'e' || c == 'E') && !run.empty()) {
      run += c;
    } else {
      fig_clamp_number(run, out);
      out += c;
    }
  }
  // A value that ends in a digit still has its last number pending here; without this call that
  // number would vanish from the output.
  fig_clamp_number(run, out);
  return out;
}

namespace {

// Beyond this size a coordinate counts as far. The clip rectangle below reaches further out, 4000
// units past each side of the 520 x 340 canvas, so the ends made by cutting lie well out of view.
constexpr double k_simple_limit = 3000.0;
constexpr double k_clip_x0 = -4000.0, k_clip_x1 = 4520.0, k_clip_y0 = -4000.0, k_clip_y1 = 4340.0;

struct PathCommand {
  char letter;
  std::vector<double> numbers;
};

// The commands of a path of straight lines only; nothing when any part is something else.
std::optional<std::vector<PathCommand>> simple_path(std::string_view d) {
  // Scans the whole text even after `simple` has turned false and decides at the end. Relative
  // commands, curves and a closing Z all make the path not simple, and so do the letters of "inf"
  // or "nan", because only capital M and L are accepted.
  std::vector<PathCommand> commands;
  std::string pending;
  bool simple = true;
  auto end_number = [&] {
    if (pending.empty()) return;
    const std::optional<double> value = read_signed_decimal(pending);
    pending.clear();
    // A number ahead of the first command has nothing to belong to, so it also rules the path out.
    if (!value || commands.empty()) {
      simple = false;
      return;
    }
    // By value: GCC 12 takes a reference into the optional for one that may dangle.
    const double number = value.value();
    commands.back().numbers.emplace_back(number);
  };
  for (const char c : d) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The letter e is left to the number being collected, since "1e5" is one number and not a
    // command.
    if (letter && c != 'e' && c != 'E') {
      end_number();
      if (c != 'M' && c != 'L') simple = false;
      commands.push_back(PathCommand{c, {}});
    } else if (c == ' ' || c == ',') {
      // A minus that does not follow an exponent letter starts a new number without any separator:
      // "10-20" reads as 10 and -20.
      end_number();
    } else if (c == '-' && !pending.empty() && pending.back() != 'e' && pending.back() != 'E') {
      end_number();  // which empties `pending`
      pending += '-';
    } else {
      pending += c;
    }
  }
  end_number();
  // Coordinates come in pairs, and clipped_path steps through them two at a time, so an odd count
  // is refused here.
  for (const PathCommand& command : commands)
    if (command.numbers.size() % 2 != 0) simple = false;
  if (!simple) return std::nullopt;
  return commands;
}

struct Point {
  double x, y;
  bool operator==(const Point&) const = default;
};

// The edges count as inside. A NaN coordinate fails the comparisons and so counts as outside.
bool inside(Point p) { return p.x >= k_clip_x0 && p.x <= k_clip_x1 && p.y >= k_clip_y0 && p.y <= k_clip_y1; }

// Liang-Barsky against the clip rectangle; nothing when the segment lies wholly outside.
std::optional<std::pair<Point, Point>> clip_segment(Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // One entry for each edge in the order left, right, top, bottom. A negative p means the segment
  // heads into the rectangle across that edge and can raise t0; a positive p means it heads out
  // and can lower t1. From (0,0) to (10000,0) the right edge gives 4520 / 10000, so t1 is 0.452
  // and the end becomes (4520,0).
  const std::array<double, 4> p = {-dx, dx, -dy, dy};
  const std::array<double, 4> q = {a.x - k_clip_x0, k_clip_x1 - a.x, a.y - k_clip_y0, k_clip_y1 - a.y};
  double t0 = 0.0, t1 = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      // With p zero the segment runs parallel to this edge, so it is either wholly beyond it or
      // not limited by it at all.
      if (q[i] < 0.0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return std::nullopt;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return std::nullopt;
      t1 = std::min(t1, r);
    }
  }
  // The ends that need no cut stay exactly as given, so a pen left there is recognised.
  auto at = [&](double t) { return t == 0.0 ? a : t == 1.0 ? b : Point{a.x + t * dx, a.y + t * dy}; };
  const Point start = at(t0), end = at(t1);
  // Far-off or infinite ends make the arithmetic undefined; such a piece is not drawn.
  if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y))
    return std::nullopt;
  return std::pair{start, end};
}

void write_point(std::string& out, char command, Point p) {
  out += command;
  out += fig_number_text(p.x);
  out += ',';
  out += fig_number_text(p.y);
  out += ' ';
}

// `previous` is the last point of the source path and `pen` the last point written; they part as
// soon as a segment is cut. "M0,0 L9000,0 L9000,50 L0,50" becomes "M0,0 L4520,0 M4520,50 L0,50":
// the middle segment lies outside, and the last one needs its own move to come back in.
std::string clipped_path(const std::vector<PathCommand>& commands) {
  std::string out;
  Point pen{0, 0}, previous{0, 0};
  bool has_pen = false, has_previous = false;
  for (const PathCommand& command : commands) {
    for (std::size_t i = 0; i + 1 < command.numbers.size(); i += 2) {
      const Point point{command.numbers[i], command.numbers[i + 1]};
      // Further pairs after an M are lines by the SVG rules, hence the test on i. An L with no
      // point before it is treated as a move.
      const bool line_end = (command.letter == 'L' && has_previous) || (command.letter == 'M' && i > 0);
      if (!line_end) {
        // A move to a point outside writes nothing; the next segment that enters the rectangle
        // writes its own move.
        has_pen = inside(point);
        if (has_pen) {
          write_point(out, 'M', point);
          pen = point;
        }
      } else if (auto piece = clip_segment(previous, point)) {
        if (!has_pen || !(pen == piece->first)) write_point(out, 'M', piece->first);
        write_point(out, 'L', piece->second);
        pen = piece->second;
        has_pen = true;
      }
      previous = point;
      has_previous = true;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? std::string("M0,0") : out;
}

}  // namespace

std::string fig_clip_path(std::string_view d) {
  const std::optional<std::vector<PathCommand>> commands = simple_path(d);
  // Anything but straight lines cannot be cut by clip_segment, so its numbers are held one by one.
  if (!commands) return fig_clamp_attribute_numbers(d);
  const bool far = std::any_of(commands->begin(), commands->end(), [](const PathCommand& command) {
    return std::any_of(command.numbers.begin(), command.numbers.end(),
                       [](double x) { return !(std::fabs(x) <= k_simple_limit); });
  });
  if (!far) return std::string(d);
  return clipped_path(*commands);
}

namespace {

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Names are compared whole. The hyphen counts as a name character, so "stroke-width" is not taken
// for "width".
bool is_checked_attribute(std::string_view name) {
  static constexpr std::string_view names[] = {"x",  "y",  "r",  "d",  "cx",    "cy",     "x1",    "y1",
                                               "x2", "y2", "rx", "ry", "width", "height", "points"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

namespace {

// The value of attribute `name` within an element's text, with where it starts; nothing when absent.
std::optional<std::pair<std::size_t, std::string_view>> attribute_in(std::string_view element, std::string_view name) {
  // The leading blank keeps a short name from matching the tail of a longer one. The offset
  // returned counts from the start of the element, which is what the rewriting in clip_far_lines
  // needs.
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = element.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t close = element.find('"', start);
  if (close == std::string_view::npos) return std::nullopt;
  return std::pair{start, element.substr(start, close - start)};
}

// A straight line with a far end is cut where it leaves the clip rectangle, as a path's segment is, so
// that it keeps its direction (holding each number on its own would turn it); one wholly outside is not
// drawn.
std::string clip_far_lines(std::string_view svg) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = svg.find("<line ", pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = svg.find("/>", open);
    // A tag that closes before the next "/>" is not self-closed; the pass ends there and the
    // remaining text is appended as it stands.
    if (close == std::string_view::npos || svg.find('>', open) < close) break;
    const std::string_view element = svg.substr(open, close + 2 - open);
    out.append(svg.substr(pos, open - pos));
    pos = close + 2;
    std::array<std::optional<std::pair<std::size_t, std::string_view>>, 4> ends;
    std::array<double, 4> at{};
    bool read = true, far = false;
    const std::array<std::string_view, 4> names = {"x1", "y1", "x2", "y2"};
    for (std::size_t i = 0; i < 4 && read; ++i) {
      ends[i] = attribute_in(element, names[i]);
      const std::optional<double> value = ends[i] ? read_signed_decimal(ends[i]->second) : std::nullopt;
      read = value.has_value();
      if (read) {
        at[i] = *value;
        far = far || !(std::fabs(*value) <= k_simple_limit);
      }
    }
    if (!read || !far) {
      out.append(element);
      continue;
    }
    // From (0,0) to (200000,50000) the cut end is (4520,1130), still a slope of one in four;
    // holding the numbers singly would give (100000,50000).
    const std::optional<std::pair<Point, Point>> piece = clip_segment({at[0], at[1]}, {at[2], at[3]});
    // `pos` is already past the element, so going on without appending is what leaves it out.
    if (!piece) continue;
    const std::array<double, 4> cut = {piece->first.x, piece->first.y, piece->second.x, piece->second.y};
    // Rewritten from the last attribute back, so that the earlier offsets still hold.
    std::array<std::size_t, 4> order = {0, 1, 2, 3};
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ends[a]->first > ends[b]->first; });
    std::string rewritten(element);
    for (const std::size_t i : order)
      rewritten.replace(ends[i]->first, ends[i]->second.size(), fig_number_text(cut[i]));
    out += rewritten;
  }
  out.append(svg.substr(pos));
  return out;
}

}  // namespace

std::string fig_hold_numbers(std::string_view svg_in) {
  // Lines must be cut before the attribute walk, which would otherwise hold their ends number by
  // number and turn them.
  const std::string lines_held = clip_far_lines(svg_in);
  const std::string_view svg = lines_held;
  std::string out;
  out.reserve(svg.size() + svg.size() / 16);
  std::size_t pos = 0;
  while (pos < svg.size()) {
    const std::size_t equals = svg.find("=\"", pos);
    if (equals == std::string_view::npos) break;
    std::size_t name_start = equals;
    while (name_start > pos && is_name_char(svg[name_start - 1])) --name_start;
    const std::string_view name = svg.substr(name_start, equals - name_start);
    const std::size_t value_start = equals + 2;
    const std::size_t close = svg.find('"', value_start);
    if (close == std::string_view::npos) break;  // the rest goes out unchanged
    out.append(svg.substr(pos, value_start - pos));
    const std::string_view value = svg.substr(value_start, close - value_start);
    if (is_checked_attribute(name) && name_start > 0 && svg[name_start - 1] == ' ')
      out += name == "d" ? fig_clip_path(value) : fig_clamp_attribute_numbers(value);
    else
      out.append(value);
    out += '"';
    // Continuing behind the closing quote keeps opening and closing quotes paired, so text within
    // a value is never searched for attributes.
    pos = close + 1;
  }
  out.append(svg.substr(pos));
  return out;
}

}  // namespace telvar
