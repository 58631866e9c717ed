// Frame composition: keys, the base frame, the overlays drawn with cairo, zoom and highlight.
#include "record/record_compose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>
#include <fmt/format.h>

namespace telvar::desktop {

namespace {

using Done = Result<std::monostate, std::string>;

// Writes the values into a frame key. fmt gives each float its shortest text that reads back as
// the same value, so a slight move of the view or pointer changes the key. Example: {0, 0, 1, 1}
// becomes "[0, 0, 1, 1]".
std::string list_text(const float* values, std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += fmt::format("{}{}", i ? ", " : "", values[i]);
  return text + "]";
}

// Pixel sizes here are meant for a frame 1080 high; at 2160 the factor is 2, so a 12 pixel margin
// becomes 24.
float frame_scale(const Recording& recording) { return static_cast<float>(recording.height) / 1080.0f; }

// A point of the picture in frame pixels, through the view.
std::array<double, 2> to_frame(const Recording& r, float x, float y) {
  // The view is x, y, width and height in fractions of the picture. Example: x = 0.5 in a view
  // from 0.25 with width 0.5 lands at half of the frame, 960 of 1920. The view's sides must not be
  // zero.
  return {static_cast<double>((x - r.view[0]) / r.view[2] * static_cast<float>(r.width)),
          static_cast<double>((y - r.view[1]) / r.view[3] * static_cast<float>(r.height))};
}

}  // namespace

// Tests the box at its low place, not where it has slid to. The answer therefore does not flip
// back as soon as the box has moved out of the way.
bool record_caption_over_target(const Recording& r, const CaptionBox& box) {
  if (!r.pointer_target) return false;
  const RecordRect& t = *r.pointer_target;
  const auto p0 = to_frame(r, t[0], t[1]);
  const auto p1 = to_frame(r, t[0] + t[2], t[1] + t[3]);
  const double m = 12.0 * frame_scale(r);
  const double x = box.x, w = box.picture.width, h = box.picture.height, y = box.y_bottom;
  return p1[0] > x - m && p0[0] < x + w + m && p0[1] < y + h + m && p1[1] > y - m;
}

// Tries y_top first, then the places just above and just below each heading line, and takes the
// clear one nearest to y_top that fits in the frame. When none fits, y_top is used in spite of the
// lines.
float record_caption_high_place(const Recording& r, const CaptionBox& box) {
  const double m = 12.0 * frame_scale(r);
  const double x = box.x, w = box.picture.width, h = box.picture.height;
  struct Span {
    double top, bottom;
  };
  // The lines' heights in frame pixels, of those that the box's columns cross.
  std::vector<Span> lines;
  for (const RecordRect& t : r.heading_lines) {
    const auto p0 = to_frame(r, t[0], t[1]);
    const auto p1 = to_frame(r, t[0] + t[2], t[1] + t[3]);
    if (p1[0] > x - m && p0[0] < x + w + m && p1[1] > 0) lines.push_back({p0[1], p1[1]});
  }
  // Strict comparisons let a box exactly m away count as clear, which the candidates below rely
  // on. Example with m = 12 and h = 60: a line from 100 to 140 gives 28 and 152, and at 28 the
  // test 100 < 28 + 60 + 12 fails. Floor and ceil round away from the line.
  const auto clear = [&](double y) {
    return std::none_of(lines.begin(), lines.end(), [&](const Span& l) { return l.top < y + h + m && l.bottom > y - m; });
  };
  const double wanted = box.y_top;
  if (clear(wanted)) return box.y_top;
  std::optional<double> best;
  for (const Span& l : lines)
    for (const double y : {std::floor(l.top - m - h), std::ceil(l.bottom + m)})
      if (y >= 0 && y + h <= r.height && clear(y) && (!best || std::abs(y - wanted) < std::abs(*best - wanted)))
        best = y;
  return best ? static_cast<float>(*best) : box.y_top;
}

namespace {

// What frame_key found for one frame, for the drawing that follows. An empty member is not drawn;
// ring, fade and caption are opacities, click_t is the part of the click's time that has passed.
struct Overlays {
  std::optional<float> ring;
  std::optional<double> click_t;
  std::optional<float> fade;
  std::optional<float> caption;
};

// The overlays of frame f and its key; moves the caption's slide and drops an ended fade.
std::string frame_key(Recording& r, Overlays& shown) {
  const std::uint64_t f = r.frames;
  // record_compose_frame repeats the last pixels when the key is equal, so what changes the
  // drawing has to change the key. The picture enters only through r.pictures, not through its
  // bytes.
  std::string key = fmt::format("{}:{}:{}", r.pictures, list_text(r.view.data(), 4),
                                r.pointer ? list_text(r.pointer->data(), 2) : std::string("none"));
  // The assignment is meant: the test asks whether there is a ring, not whether its opacity is
  // above 0.
  if ((shown.ring = record_ring_opacity(r, f)))
    key += fmt::format(":ring{}{:.3f}", list_text(r.highlight->rect.data(), 4), *shown.ring);
  // The click ring lasts d frames and click_t stays below 1: with d = 20 it runs from 0 to 0.95.
  const std::uint64_t d = record_animation_frames(r.fps, 0.35f);
  if (r.click && f >= r.click->start_frame && f < r.click->start_frame + d) {
    shown.click_t = static_cast<double>(f - r.click->start_frame) / static_cast<double>(d);
    key += fmt::format(":click{}", f - r.click->start_frame);
  }
  if (r.caption) {
    CaptionBox& box = *r.caption;
    const std::uint64_t n = record_animation_frames(r.fps, 0.25f);
    // The slide is state carried from frame to frame: each call moves it one step towards 1 while
    // the box would cover the target, or back towards 0. It moves also while the caption itself is
    // not showing.
    const float target = record_caption_over_target(r, box) ? 1.0f : 0.0f;
    const float step = 1.0f / static_cast<float>(record_animation_frames(r.fps, 0.35f));
    if (target > box.slide) box.slide = std::min(1.0f, box.slide + step);
    else if (target < box.slide) box.slide = std::max(0.0f, box.slide - step);
    if (f >= box.start_frame && f < box.end_frame) {
      // Counting starts at 1, so the first and last frames are already faintly visible. Example
      // with n = 10 and frames 100 to 160: frame 100 and frame 159 both get 0.1, frame 130 gets 1.
      // A caption shorter than both fades does not reach 1.
      const std::uint64_t in = std::min(f - box.start_frame + 1, n), out = std::min(box.end_frame - f, n);
      shown.caption = static_cast<float>(std::min(in, out)) / static_cast<float>(n);
      key += fmt::format(":cap{}:{}:{:.3f}:{:.3f}", box.start_frame, box.end_frame, *shown.caption, box.slide);
    }
  }
  if (r.fade) {
    const std::uint64_t n = record_fade_frames(r.fps);
    if (f < r.fade->start_frame + n) {
      // Dividing by n + 1 leaves out both full and zero opacity: n = 3 gives 0.75, 0.5, 0.25.
      // start_frame must not lie after f, since the difference is unsigned.
      shown.fade = 1.0f - static_cast<float>(f - r.fade->start_frame + 1) / static_cast<float>(n + 1);
      key += fmt::format(":fade{:.4f}", *shown.fade);
    } else {
      // Frees the card's picture once its fade is over.
      r.fade.reset();
    }
  }
  key += r.dark ? ":d" : ":l";
  return key;
}

// Corners as quarter circles through cubic curves.
void rounded_rect(cairo_t* cr, double x0, double y0, double x1, double y1, double radius) {
  // Distance from the corner to the curve's control points, 4.48 for a radius of 10. The radius
  // must not exceed half the shorter side, or the straight edges would run backwards.
  const double k = radius * (1.0 - 0.5522848);
  cairo_new_path(cr);
  cairo_move_to(cr, x0 + radius, y0);
  cairo_line_to(cr, x1 - radius, y0);
  cairo_curve_to(cr, x1 - k, y0, x1, y0 + k, x1, y0 + radius);
  cairo_line_to(cr, x1, y1 - radius);
  cairo_curve_to(cr, x1, y1 - k, x1 - k, y1, x1 - radius, y1);
  cairo_line_to(cr, x0 + radius, y1);
  cairo_curve_to(cr, x0 + k, y1, x0, y1 - k, x0, y1 - radius);
  cairo_line_to(cr, x0, y0 + radius);
  cairo_curve_to(cr, x0, y0 + k, x0 + k, y0, x0 + radius, y0);
  cairo_close_path(cr);
}

// The outline starts at the tip, and dx, dy shift the whole shape, which the shadow uses. At s = 1
// the arrow is 22.5 wide and 36.25 high.
void pointer_path(cairo_t* cr, double tip_x, double tip_y, double s, double dx, double dy) {
  static constexpr double k_points[7][2] = {{0, 0}, {0, 25}, {6, 19.5}, {10.5, 29}, {14.5, 27.2}, {10.2, 18}, {18, 18}};
  const double unit = 1.25 * s;
  cairo_new_path(cr);
  // The first cairo_line_to after cairo_new_path acts as a move, so no separate start is needed.
  for (const auto& p : k_points) cairo_line_to(cr, tip_x + dx + p[0] * unit, tip_y + dy + p[1] * unit);
  cairo_close_path(cr);
}

// Drops to a whole 8-bit step: 70 × 0.25 = 17.5 becomes 17 / 255.
double alpha_of(double value) { return std::floor(std::clamp(value, 0.0, 255.0)) / 255.0; }

// Rings and the pointer, drawn through cairo on the opaque frame.
void draw_vectors(const Recording& r, const Overlays& shown, std::vector<std::uint8_t>& frame) {
  const bool pointer = r.pointer && r.show_pointer;
  // Spares a frame without vectors the two conversions of all its pixels.
  if (!shown.ring && !shown.click_t && !pointer) return;
  const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      // Cairo wants 32-bit words with alpha on top, while the frame holds bytes in the order R, G,
      // B, A. With alpha at 255 premultiplied and plain colours are the same.
      argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride / 4) + static_cast<std::size_t>(x)] =
          0xff000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
  // The surface draws straight into argb without a copy, so the vector must neither be resized nor
  // go away before the surface is destroyed.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb.data()),
                                                                 CAIRO_FORMAT_ARGB32, w, h, stride);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 4);
  const double s = frame_scale(r);
  const double red = r.dark ? 240 : 200, green = r.dark ? 52 : 21, blue = r.dark ? 122 : 90;
  if (shown.ring) {
    const RecordRect& q = r.highlight->rect;
    const auto p0 = to_frame(r, q[0], q[1]);
    const auto p1 = to_frame(r, q[0] + q[2], q[1] + q[3]);
    const double x0 = p0[0] - 6 * s, y0 = p0[1] - 6 * s, x1 = p1[0] + 6 * s, y1 = p1[1] + 6 * s;
    // Small elements get smaller corners: a box 16 pixels high at scale 1 has radius 8 instead of
    // 10.
    const double radius = std::max(0.0, std::min({10 * s, (x1 - x0) / 2, (y1 - y0) / 2}));
    rounded_rect(cr, x0, y0, x1, y1, radius);
    cairo_set_source_rgba(cr, red / 255, green / 255, blue / 255, alpha_of(70.0 * *shown.ring));
    cairo_set_line_width(cr, 9 * s);
    // Keeps the path, so the narrow strong line runs along the middle of the wide faint one.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, red / 255, green / 255, blue / 255, alpha_of(255.0 * *shown.ring));
    cairo_set_line_width(cr, 3 * s);
    cairo_stroke(cr);
  }
  if (shown.click_t) {
    const double t = *shown.click_t;
    const auto c = to_frame(r, r.click->pos[0], r.click->pos[1]);
    // The ring grows from 10 towards 36 while its alpha falls from 220 towards 0; at t = 0.5 they
    // are 23 and 110.
    const double radius = (26 * t + 10) * s;
    if (std::isfinite(c[0] - radius) && std::isfinite(c[0] + radius) && std::isfinite(c[1] - radius) &&
        std::isfinite(c[1] + radius)) {
      cairo_new_path(cr);
      cairo_arc(cr, c[0], c[1], radius, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, red / 255, green / 255, blue / 255, alpha_of((1 - t) * 220));
      cairo_set_line_width(cr, 3.5 * s);
      cairo_stroke(cr);
    }
  }
  // Drawn last, so the pointer lies above both rings; its shadow goes first, shifted by 2 and 3
  // pixels at scale 1.
  if (pointer) {
    const auto tip = to_frame(r, (*r.pointer)[0], (*r.pointer)[1]);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    pointer_path(cr, tip[0], tip[1], s, 2 * s, 3 * s);
    cairo_set_source_rgba(cr, 0, 0, 0, 70.0 / 255);
    cairo_fill(cr);
    pointer_path(cr, tip[0], tip[1], s, 0, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 20.0 / 255, 20.0 / 255, 28.0 / 255, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.6 * s);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  // Cairo must finish pending drawing before argb is read directly below.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride / 4) + static_cast<std::size_t>(x)];
      std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(v >> 16);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v);
      p[3] = 255;
    }
}

double round_half_away(double v) { return std::round(v); }

}  // namespace

// Unlike the caption, the ring counts in from 0, so its first frame is fully transparent. Example
// with n = 10 and frames 100 to 160: frame 100 gets 0, 105 gets 0.5, 159 gets 0.1, and 160 has no
// ring.
std::optional<float> record_ring_opacity(const Recording& r, std::uint64_t f) {
  if (!r.highlight || f < r.highlight->start_frame || f >= r.highlight->end_frame) return std::nullopt;
  const std::uint64_t n = record_animation_frames(r.fps, 0.25f);
  const std::uint64_t in = std::min(f - r.highlight->start_frame, n), out = std::min(r.highlight->end_frame - f, n);
  return static_cast<float>(std::min(in, out)) / static_cast<float>(n);
}

// Not a mere query: it moves the caption's slide a step and drops an ended fade, just as composing
// a frame does.
std::string record_frame_key(Recording& recording) {
  Overlays shown;
  return frame_key(recording, shown);
}

std::vector<std::uint8_t> record_base_frame(const Recording& r) {
  const std::uint32_t W = r.width, H = r.height, pw = r.picture_width, ph = r.picture_height;
  const RecordRect plain{0, 0, 1, 1};
  // An unzoomed picture of the frame's size is copied byte for byte; the view must equal 0, 0, 1,
  // 1 exactly.
  if (r.view == plain && pw == W && ph == H) return r.picture;
  // Starts as opaque white. The loops write only three channels, so alpha stays 255, and an empty
  // picture gives a white frame.
  std::vector<std::uint8_t> out(std::size_t{W} * H * 4, 255);
  if (pw == 0 || ph == 0) return out;
  const auto px = [&](std::uint32_t x, std::uint32_t y, int c) {
    return static_cast<float>(r.picture[(std::size_t{y} * pw + x) * 4 + static_cast<std::size_t>(c)]);
  };
  for (std::uint32_t j = 0; j < H; ++j) {
    // Maps pixel centres to pixel centres, hence the two halves. Example: 100 rows shown on 200
    // give row 3 the place 3.5 × 0.5 - 0.5 = 1.25, a mix of three quarters of row 1 and one
    // quarter of row 2.
    float sy = r.view[1] * static_cast<float>(ph) + (static_cast<float>(j) + 0.5f) * (r.view[3] * static_cast<float>(ph) / static_cast<float>(H)) - 0.5f;
    // Row 0 of that example comes to -0.25. The clamp repeats the edge row and keeps the cast to
    // unsigned in range.
    sy = std::clamp(sy, 0.0f, static_cast<float>(ph - 1));
    const std::uint32_t y0 = static_cast<std::uint32_t>(std::floor(sy)), y1 = std::min(y0 + 1, ph - 1);
    const float fy = sy - static_cast<float>(y0);
    for (std::uint32_t i = 0; i < W; ++i) {
      float sx = r.view[0] * static_cast<float>(pw) + (static_cast<float>(i) + 0.5f) * (r.view[2] * static_cast<float>(pw) / static_cast<float>(W)) - 0.5f;
      sx = std::clamp(sx, 0.0f, static_cast<float>(pw - 1));
      const std::uint32_t x0 = static_cast<std::uint32_t>(std::floor(sx)), x1 = std::min(x0 + 1, pw - 1);
      const float fx = sx - static_cast<float>(x0);
      std::uint8_t* o = &out[(std::size_t{j} * W + i) * 4];
      for (int c = 0; c < 3; ++c) {
        // The 0.5 makes the cast below round to the nearest value instead of down.
        const float v = 0.5f + ((1 - fx) * px(x0, y0, c) + fx * px(x1, y0, c)) * (1 - fy) +
                        ((1 - fx) * px(x0, y1, c) + fx * px(x1, y1, c)) * fy;
        o[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
  return out;
}

void record_draw_over(std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t height,
                      const RecordPicture& picture, std::int64_t x, std::int64_t y, float opacity) {
  const float a = std::clamp(opacity, 0.0f, 1.0f);
  for (std::uint32_t j = 0; j < picture.height; ++j) {
    const std::int64_t fy = y + j;
    // Parts of the picture outside the frame are skipped, so x and y may be negative.
    if (fy < 0 || fy >= height) continue;
    for (std::uint32_t i = 0; i < picture.width; ++i) {
      const std::int64_t fx = x + i;
      if (fx < 0 || fx >= width) continue;
      const std::uint8_t* s = &picture.rgba[(std::size_t{j} * picture.width + i) * 4];
      std::uint8_t* d = &frame[(static_cast<std::size_t>(fy) * width + static_cast<std::size_t>(fx)) * 4];
      // The picture is premultiplied, so its colour is scaled by the opacity only. Example: colour
      // 128 with alpha 128 at opacity 0.5 over 200 keeps 0.749 of the frame and gives 64 + 149.8,
      // stored as 214.
      const float keep = 1.0f - static_cast<float>(s[3]) / 255.0f * a;
      for (int c = 0; c < 3; ++c)
        d[c] = static_cast<std::uint8_t>(std::clamp(static_cast<float>(s[c]) * a + static_cast<float>(d[c]) * keep + 0.5f, 0.0f, 255.0f));
    }
  }
}

Done record_compose_frame(Recording& r) {
  Overlays shown;
  // Called once per frame, because each call moves the caption's slide.
  std::string key = frame_key(r, shown);
  if (r.last_frame && r.last_frame->key == key) {
    // Copied, not moved, so last_frame still has its pixels while the frame is written.
    std::vector<std::uint8_t> copy = r.last_frame->pixels;
    return record_write_frame(r, std::move(copy), std::move(key));
  }
  std::vector<std::uint8_t> frame = record_base_frame(r);
  draw_vectors(r, shown, frame);
  // The order sets what covers what: the fading card lies over the rings and pointer, the caption
  // over everything.
  if (shown.fade && r.fade) record_draw_over(frame, r.width, r.height, r.fade->picture, 0, 0, *shown.fade);
  if (shown.caption && r.caption) {
    const CaptionBox& box = *r.caption;
    const float u = std::clamp(box.slide, 0.0f, 1.0f);
    // Eases the slide at both ends. Example: u = 0.25 gives 0.156, so a box going from 900 to 100
    // stands at 775.
    const float e = (3 - 2 * u) * u * u;
    const double top = round_half_away(box.y_bottom + (record_caption_high_place(r, box) - box.y_bottom) * e);
    record_draw_over(frame, r.width, r.height, box.picture, box.x, static_cast<std::int64_t>(top), *shown.caption);
  }
  return record_write_frame(r, std::move(frame), std::move(key));
}

RecordRect record_zoom_target(const std::optional<RecordRect>& region) {
  if (!region) return {0, 0, 1, 1};
  const auto [x, y, w, h] = *region;
  // One side for both axes keeps the picture's proportions. It leaves some room around the region
  // and stays between 0.32 and 1: a region 0.5 wide and 0.2 high gives 0.58.
  const float z = std::min(1.0f, std::max({1.16f * h, 1.16f * w, 0.32f}));
  const auto place = [z](float v) {
    // Centres the view on the region but keeps it inside the picture. std::clamp passes NaN
    // through, so that case is set to 0.
    const float c = std::clamp(v, 0.0f, 1.0f - z);
    return std::isnan(c) ? 0.0f : c;
  };
  return {place(x + w / 2 - z / 2), place(y + h / 2 - z / 2), z, z};
}

// Composes n frames with an eased view. When a frame fails, the view stays where that frame had
// it.
Done record_zoom(Recording& r, const std::optional<RecordRect>& region, float seconds) {
  const RecordRect target = record_zoom_target(region);
  const RecordRect from = r.view;
  const std::uint64_t n = record_animation_frames(r.fps, seconds);
  for (std::uint64_t k = 1; k <= n; ++k) {
    const float t = std::min(static_cast<float>(k) / static_cast<float>(n), 1.0f);
    const float e = (3 - 2 * t) * t * t;
    for (int i = 0; i < 4; ++i) r.view[static_cast<std::size_t>(i)] = from[static_cast<std::size_t>(i)] + e * (target[static_cast<std::size_t>(i)] - from[static_cast<std::size_t>(i)]);
    if (auto made = record_compose_frame(r); !made) return made;
  }
  // Sets the exact numbers, since the eased sum can be off by a rounding; record_base_frame copies
  // the picture only for an exact full view.
  r.view = target;
  return std::monostate{};
}

Done record_highlight(Recording& r, const RecordRect& region, float seconds) {
  const std::uint64_t n = record_frame_count(static_cast<float>(r.fps), std::max(seconds, 0.0f));
  // The end is exclusive, so the ring covers just the n frames composed below.
  r.highlight = Highlight{region, r.frames, r.frames + n};
  for (std::uint64_t i = 0; i < n; ++i)
    if (auto made = record_compose_frame(r); !made) return made;
  return std::monostate{};
}

// Moves the pointer to the element, lights the element up on the way and ends with a click ring.
Done record_pointer_glide(Recording& r, const RecordRect& element, bool typed_into) {
  const auto [x, y, w, h] = element;
  // Example: an element at 0.2, 0.4 sized 0.5 × 0.1 is clicked at 0.45, 0.45, or at 0.63, 0.46
  // when typed into.
  const RecordPoint target = typed_into ? RecordPoint{x + 0.86f * w, y + 0.6f * h} : RecordPoint{x + 0.5f * w, y + 0.5f * h};
  const RecordPoint start = r.pointer.value_or(RecordPoint{0.5f, 0.62f});
  const float fps = static_cast<float>(r.fps);
  // At least one frame, so that the last step, with e = 1, puts the pointer on the target.
  const std::uint64_t n = std::max<std::uint64_t>(1, record_frame_count(fps, 0.7f));
  const std::uint64_t f = r.frames;
  // The ring starts halfway through the glide and lasts 1.4 seconds past it, longer than the click
  // below, so frames composed after this method still show it.
  r.highlight = Highlight{element, f + n / 2, f + n + record_frame_count(fps, 1.4f)};
  // Set before the glide, so a caption over the element begins to slide away with the first frame.
  r.pointer_target = element;
  for (std::uint64_t i = 1; i <= n; ++i) {
    const float t = std::min(1.0f, static_cast<float>(i) / static_cast<float>(n));
    const float e = (3 - 2 * t) * t * t;
    r.pointer = RecordPoint{start[0] + (target[0] - start[0]) * e, start[1] + (target[1] - start[1]) * e};
    if (auto made = record_compose_frame(r); !made) return made;
  }
  // Set only after the glide, so that r.frames is the frame at which the pointer has arrived.
  r.click = ClickRing{target, r.frames};
  const std::uint64_t clicks = record_frame_count(fps, 0.35f);
  for (std::uint64_t i = 0; i < clicks; ++i)
    if (auto made = record_compose_frame(r); !made) return made;
  return std::monostate{};
}

}  // namespace telvar::desktop
