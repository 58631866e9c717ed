#include "frame_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "drawings/polar_room.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/figure_context.h"

namespace telvar::model {

void mfig_reference_line(PlotFrame& frame, double y, std::string_view label, bool at_start) {
  if (!std::isfinite(y) || y < frame.y.low || y > frame.y.high) return;
  const double py = mfig_py(frame, y);
  fig_fragment(frame.body, "<path class=\"{c}\" stroke-dasharray=\"5 4\" d=\"M{:.0},{} L{:.0},{}\"/>",
               {k_plot_frame.left, py, k_plot_frame.right, py}, {k_line_colours.muted()});
  // The line and its text kept for the labels placed after them (a reference line's label sat on it).
  frame.strokes.push_back({k_plot_frame.left, py, k_plot_frame.right, py});
  mfig_reference_label(frame, y, label, at_start);
}

void mfig_reference_label(PlotFrame& frame, double y, std::string_view label, bool at_start) {
  if (label.empty() || !std::isfinite(y) || y < frame.y.low || y > frame.y.high) return;
  const double py = mfig_py(frame, y);
  const double ly = py - 5 < 56 ? py + 15 : py - 5;  // below the line when it runs into the legend row
  const double other_ly = ly == py + 15 ? py - 5 : py + 15;
  const double start_x = k_plot_frame.left + k_frame_inset, end_x = k_plot_frame.right - k_frame_inset;
  const MfigPlace asked{at_start ? start_x : end_x, ly, at_start ? "start" : "end"};
  // Where asked, unless a dot drawn before lies under the text (the covered demand of many facilities
  // runs just under the total's line): the other end, then the other side of the line, then a row or
  // more farther below it.
  const MfigPlace other_end{at_start ? end_x : start_x, ly, at_start ? "end" : "start"};
  std::vector<MfigPlace> places{asked, other_end, {asked.x, other_ly, asked.anchor}, {other_end.x, other_ly, other_end.anchor}};
  for (int row = 1; row <= 3; ++row)
    for (const MfigPlace& p : {asked, other_end}) places.push_back({p.x, std::max(ly, other_ly) + 12.0 * row, p.anchor});
  // Off the dots and the texts, air or lines aside (its own line runs beside it), within the plot's height.
  const MfigPlace place = mfig_free_place(frame, places, label, k_legend_font,
                                          {.lines = false, .marks = false, .dots = true, .text_air = 0, .sides = false})
                              .value_or(asked);
  mfig_append_text(frame.overlay, k_legend_text, place.x, place.y, place.anchor, label);
  mfig_keep_text_box(frame, place, label, k_legend_font);
}

void mfig_line_with_dots(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot,
                         std::string_view label) {
  mfig_frame_line(frame, points, slot, label);
  if (points.size() <= 60) mfig_frame_dots(frame, points, slot, "");
}

std::vector<std::string> mfig_pair_texts(std::span<const MfigPoint> pairs) {
  std::vector<std::string> texts;
  texts.reserve(pairs.size());
  for (const MfigPoint& p : pairs) texts.push_back("p = " + mfig_num6(p.x) + ": " + mfig_num6(p.y));
  return texts;
}

std::optional<double> mfig_answer_number(const FigureContext& ctx, std::string_view name) {
  if (const std::optional<double> v = engine_si_find(ctx.answer->si, name)) return v;
  const std::optional<Coerced> stated = engine_ctx_input(ctx, name);
  if (!stated) return std::nullopt;
  if (stated->kind() == CoercedKind::Integer) return static_cast<double>(stated->as_integer());
  if (stated->kind() == CoercedKind::Number && std::isfinite(stated->as_number())) return stated->as_number();
  return std::nullopt;
}

namespace {

// Whether a text's box covers another dot of the frame or lies as near one as to its own mark at the pixel
// (px, py): a reader pairs a text with the dot nearest to it.
bool nearer_another_dot(const PlotFrame& frame, const std::array<double, 4>& box, double px, double py) {
  const double own = fig_box_gap(box, px, py);
  return std::any_of(frame.dots.begin(), frame.dots.end(), [&](const auto& d) {
    const double cx = (d[0] + d[2]) / 2, cy = (d[1] + d[3]) / 2;
    return std::hypot(cx - px, cy - py) > 1 && (fig_boxes_overlap(box, d) || fig_box_gap(box, cx, cy) <= own + 0.01);
  });
}

}  // namespace

bool mfig_text_at(PlotFrame& frame, double x, double y, double dx, double dy, std::string_view anchor,
                  std::string_view class_name, std::string_view text) {
  if (text.empty() || !mfig_drawable(frame, x, y)) return false;
  const FigFont font = fig_class_font(class_name).value_or(k_plain_font);
  const double px = mfig_px(frame, x) + dx, py = mfig_py(frame, y) + dy;
  // Where asked, unless that runs off the plot, onto a drawn line or another text while the other side,
  // the other height or both are free.
  const std::string_view mirrored = anchor == "start" ? "end" : anchor == "end" ? "start" : anchor;
  const double other_y = py + (dy < 0 ? 20 : -20);
  // A text centred over or under its point may also stand beside it; last, the asked place (and the
  // other height) moved by its own width or height.
  const bool centred = anchor == "middle" && dx == 0;
  const double w = fig_text_width(text, font), h = font.size;
  const MfigPlace asked_places[] = {{px, py, anchor},
                              {px - 2 * dx, py, mirrored},
                              {px, other_y, anchor},
                              {px - 2 * dx, other_y, mirrored},
                              {centred ? px + 8 : px, centred ? py : other_y, centred ? "start" : anchor},
                              {centred ? px - 8 : px, centred ? py : other_y, centred ? "end" : anchor},
                              {px + w + 10, py, anchor},
                              {px - w - 10, py, anchor},
                              {px, py - h - 6, anchor},
                              {px, py + h + 6, anchor},
                              {px + w + 10, other_y, anchor},
                              {px - w - 10, other_y, anchor}};
  // Off the lines and texts with a leader that crosses nothing; else farther out, off the lines, with
  // such a leader; else off the lines and texts; else at least off the texts; else where asked, kept on
  // the canvas.
  const double mark_x = px - dx, mark_y = py - dy;
  const auto leader_clear = [&](const MfigPlace& place) {
    const std::optional<std::array<double, 4>> leader = mfig_leader_to(mark_x, mark_y, 4, mfig_text_box(place, text, font));
    return !leader || !mfig_leader_crosses(frame, *leader, mark_x, mark_y);
  };
  // Only places nearer the text's own point than any other dot, in every search below.
  std::vector<MfigPlace> places;
  for (const MfigPlace& place : asked_places)
    if (!nearer_another_dot(frame, mfig_text_box(place, text, font), mark_x, mark_y)) places.push_back(place);
  std::optional<MfigPlace> free;
  for (const MfigPlace& place : places)
    if (mfig_free_place(frame, std::span(&place, 1), text, font) && leader_clear(place)) {
      free = place;
      break;
    }
  // Farther out only for a point inside the plot: one outside it keeps its text at the plot's edge.
  const bool in_plot = mark_x >= k_plot_frame.left && mark_x <= k_plot_frame.right && mark_y >= k_plot_frame.top &&
                       mark_y <= k_plot_frame.bottom;
  if (!free && in_plot && mfig_text_near(frame, x, y, 4, class_name, text)) return true;
  if (!free) free = mfig_free_place(frame, places, text, font);
  if (!free) free = mfig_free_place(frame, places, text, font, {.lines = false});
  if (!free) {
    const double left = anchor == "end" ? px - w : anchor == "middle" ? px - w / 2 : px;
    const double shift = left < 4 ? 4 - left : left + w > 516 ? 516 - left - w : 0.0;
    const MfigPlace asked{px + shift, std::clamp(py, 54.0, 292.0), anchor};
    // Where asked only when no other text lies there; else not at all: two texts never print over each
    // other (the place farther out was sought above).
    const std::array<double, 4> box = mfig_text_box(asked, text, font);
    // Nor on a kept mark: a text over another point reads as that point's.
    const auto on = [&](const auto& b) { return fig_boxes_overlap(box, b); };
    // Nor run into another text: a few pixels of air keep two texts from reading as one.
    const auto beside = [&](const auto& b) { return fig_boxes_overlap(box, b, k_text_air); };
    const bool covered = std::any_of(frame.text_boxes.begin(), frame.text_boxes.end(), beside) ||
                         std::any_of(frame.marks.begin(), frame.marks.end(), on) ||
                         nearer_another_dot(frame, box, mark_x, mark_y);
    if (covered) return false;
    free = asked;
  }
  mfig_append_text(frame.overlay, class_name, free->x, free->y, free->anchor, text);
  mfig_keep_text_box(frame, *free, text, font);
  mfig_leader(frame, mark_x, mark_y, 4);
  return true;
}

bool mfig_leader_crosses(const PlotFrame& frame, const std::array<double, 4>& leader, double px, double py) {
  const auto own = [&](const std::array<double, 4>& b) { return b[0] <= px && px <= b[2] && b[1] <= py && py <= b[3]; };
  const auto crossed = [&](const std::array<double, 4>& b) {
    return !own(b) && fig_segment_crosses(leader, b[0], b[1], b[2], b[3]);
  };
  return std::any_of(frame.text_boxes.begin(), frame.text_boxes.end(), crossed) ||
         std::any_of(frame.marks.begin(), frame.marks.end(), crossed) ||
         std::any_of(frame.leaders.begin(), frame.leaders.end(),
                     [&](const auto& s) { return mfig_segments_cross(leader, s); });
}

namespace {

std::vector<std::array<double, 2>> drawn_points(const PlotFrame& frame, std::span<const MfigPoint> path) {
  std::vector<std::array<double, 2>> out;
  for (const MfigPoint& p : path)
    if (mfig_drawable(frame, p.x, p.y)) out.push_back({mfig_px(frame, p.x), mfig_py(frame, p.y)});
  return out;
}

// The largest distance from a point of `from` to the nearest segment of `to`.
double farthest_from(const std::vector<std::array<double, 2>>& from, const std::vector<std::array<double, 2>>& to) {
  double farthest = 0;
  for (const auto& [px, py] : from) {
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k + 1 < to.size(); ++k) {
      const auto [ax, ay] = to[k];
      const auto [bx, by] = to[k + 1];
      const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
      const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
      nearest = std::min(nearest, std::hypot(px - (ax + t * dx), py - (ay + t * dy)));
    }
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

}  // namespace

std::optional<double> mfig_paths_apart_px(const PlotFrame& frame, std::span<const MfigPoint> a,
                                          std::span<const MfigPoint> b) {
  const auto pa = drawn_points(frame, a), pb = drawn_points(frame, b);
  if (pa.size() < 2 || pb.size() < 2) return std::nullopt;
  return std::max(farthest_from(pa, pb), farthest_from(pb, pa));
}

std::string mfig_unnumbered_note(std::span<const std::size_t> numbers, std::string_view what) {
  if (numbers.empty()) return {};
  std::string list;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    list += (k == 0 ? "" : k + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[k]);
  // One mark is named in the singular ("Unit 26 is ... by its dot"), `what` being the plural.
  if (numbers.size() == 1 && what.ends_with('s')) what.remove_suffix(1);
  return " " + std::string(what) + " " + list +
         (numbers.size() == 1 ? " is not numbered in the picture: no room by its dot."
                              : " are not numbered in the picture: no room by their dots.");
}

bool mfig_text_near(PlotFrame& frame, double x, double y, double r, std::string_view class_name,
                    std::string_view text, double reach) {
  if (text.empty() || !mfig_drawable(frame, x, y)) return false;
  const FigFont font = fig_class_font(class_name).value_or(k_plain_font);
  const double px = mfig_px(frame, x), py = mfig_py(frame, y), w = fig_text_width(text, font);
  // 2 px of air round the text, that a dashed stroke beside it does not read as touching it.
  const auto near = [](const std::array<double, 4>& a, const std::array<double, 4>& b) { return fig_boxes_overlap(a, b, 2, 2); };
  // Only the strokes within reach of a place can touch it: a crowded figure has thousands.
  const std::array<double, 4> room{px - reach - w - 4, py - reach - font.size - 4, px + reach + w + 4,
                                   py + reach + font.size + 4};
  std::vector<std::array<double, 4>> strokes;
  for (const auto& s : frame.strokes)
    if (std::max(s[0], s[2]) >= room[0] && std::min(s[0], s[2]) <= room[2] && std::max(s[1], s[3]) >= room[1] &&
        std::min(s[1], s[3]) <= room[3])
      strokes.push_back(s);
  for (const auto& [tx, ty] : mfig_places_round(px, py, r, w, font.size, reach)) {
    const MfigPlace place{tx, ty, "middle"};
    const std::array<double, 4> box{tx - w / 2, ty - 0.76 * font.size, tx + w / 2, ty + 0.24 * font.size};
    if (box[0] < k_plot_frame.left || box[2] > k_plot_frame.right || box[1] < k_plot_frame.top ||
        box[3] > k_plot_frame.bottom ||
        std::any_of(frame.marks.begin(), frame.marks.end(), [&](const auto& b) { return near(box, b); }) ||
        std::any_of(frame.text_boxes.begin(), frame.text_boxes.end(),
                    [&](const auto& b) { return near(box, b) || fig_boxes_overlap(box, b, k_text_air); }) ||
        std::any_of(strokes.begin(), strokes.end(),
                    [&](const auto& s) { return fig_segment_crosses(s, box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2); }))
      continue;
    const std::optional<std::array<double, 4>> leader = mfig_leader_to(px, py, r, box);
    // A leader over another text, mark or leader would pair the text with the wrong point; without a
    // leader, so would a place nearer another dot.
    if (leader ? mfig_leader_crosses(frame, *leader, px, py) ||
                     std::any_of(frame.dots.begin(), frame.dots.end(), [&](const auto& b) { return near(box, b); })
               : nearer_another_dot(frame, box, px, py))
      continue;
    mfig_append_text(frame.overlay, class_name, tx, ty, "middle", text);
    mfig_keep_text_box(frame, place, text, font);
    if (leader) {
      fig_fragment(frame.overlay, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                   {(*leader)[0], (*leader)[1], (*leader)[2], (*leader)[3]}, {k_leader_class});
      frame.strokes.push_back(*leader);
      frame.leaders.push_back(*leader);
    }
    return true;
  }
  return false;
}

bool mfig_equal_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> mfig_input_text(std::span<const AnswerValue> values, std::string_view name) {
  const auto found = std::find_if(values.begin(), values.end(), [&](const AnswerValue& v) { return v.name == name; });
  if (found == values.end()) return std::nullopt;
  const Json& v = found->value;
  if (v.is_bool()) return std::string(v.as_bool() ? "yes" : "no");
  if (v.is_string()) return v.as_string();
  if (v.is_number()) {
    const std::optional<double> x = fig_json_finite(v);
    if (x) return mfig_num6(*x);
  }
  return std::nullopt;
}

}  // namespace telvar::model
