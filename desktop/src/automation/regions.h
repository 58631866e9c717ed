// What a step acts on, on screen: the named element of an action, a region (a name the frame recorded,
// or "x,y,w,h" in pixels) as a rectangle of the window's picture, and the growing prefixes in which a
// text is typed into a box on video.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "app/action.h"
#include "base/result.h"

namespace telvar::desktop {

struct App;

// A rectangle of the window's picture in whole pixels, from its top-left corner.
struct PixelRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The region named exactly in the last frame's rectangles (points times `pixels_per_point`), else four
// numbers "x,y,w,h" in pixels (pieces that are not numbers are skipped); cut to the picture of
// `width` x `height` pixels. Errors name the region and the names on screen, or say it lies outside.
Result<PixelRect, std::string> action_find_region(std::string_view region, const App& app, float pixels_per_point,
                                                  std::uint32_t width, std::uint32_t height);

// A region of the window in pixels (x, y, width, height): the window's size is its size in points
// times pixels_per_point, and action_find_region does the rest.
Result<std::array<float, 4>, std::string> action_region_pixels(const App& app, std::string_view region);

// The element on screen that `action` acts on, when the last frame recorded one.
std::optional<std::string> action_target_element(App& app, const Action& action);

// The prefixes in which `text` is typed: at most 14, spread evenly over its words, the last the whole
// text.
std::deque<std::string> action_typing_prefixes(std::string_view text);

}  // namespace telvar::desktop
