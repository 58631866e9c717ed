// Support of the figure tests: every document they build is parsed and rendered with librsvg, so that a
// figure whose XML or style sheet is malformed fails its test.
#pragma once

#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <string>
#include <string_view>

namespace telvar::test {

inline ::testing::AssertionResult fig_renders(std::string_view svg) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    std::string message = error ? error->message : "no handle";
    if (error) g_error_free(error);
    return ::testing::AssertionFailure() << "librsvg cannot parse: " << message;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 340);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, 520, 340};
  const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
  std::string message = ok || !error ? "" : error->message;
  if (error) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  if (!ok) return ::testing::AssertionFailure() << "librsvg cannot render: " << message;
  return ::testing::AssertionSuccess();
}

// How often `what` occurs in `text`, overlapping occurrences included.
inline std::size_t fig_count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

}  // namespace telvar::test
