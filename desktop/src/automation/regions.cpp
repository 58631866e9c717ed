// --- Index ---
// Regions            action_find_region
// Elements           action_target_element
// Typing             action_typing_prefixes
#include "automation/regions.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "app/action_names.h"
#include "app/app.h"
#include "base/unicode.h"
#include "window/window_services.h"

namespace telvar::desktop {

// --- Regions ---

namespace {

// Below 0 gives 0, fractions are dropped, beyond the 32-bit range gives its largest value.
std::uint32_t whole_pixels(double value) {
  // Written as a negated comparison so that NaN, which compares false with everything, also gives
  // 0.
  if (!(value > 0)) return 0;
  // The limit is applied while the value is still a double, because converting one beyond the
  // 32-bit range is undefined. 12.9 gives 12.
  return static_cast<std::uint32_t>(std::min(std::trunc(value), double{std::numeric_limits<std::uint32_t>::max()}));
}

// Accepts a piece only when all of it is one finite number: " 12.5 " gives 12.5, while "12px",
// "inf" and an empty piece give none. from_chars takes a point as the decimal sign whatever the
// locale.
std::optional<double> decimal(std::string_view piece) {
  piece = unicode::trim_white_space(piece);
  double value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

// Looks the text up among the names recorded for the last frame first and reads it as four numbers
// only when no name matches. Names are recorded in points and scaled here; typed numbers are taken
// as pixels already. Both then go through the same checks and the same cut.
Result<PixelRect, std::string> action_find_region(std::string_view region, const App& app, float pixels_per_point,
                                                  std::uint32_t width, std::uint32_t height) {
  double x = 0, y = 0, w = 0, h = 0;
  const auto& rectangles = app.last_rects.rectangles;
  if (const auto named = rectangles.find(region); named != rectangles.end()) {
    const UiRect& r = named->second;
    // At a scale of 1.5 a left edge of 10.5 points gives 15.75 and so pixel 16. The width is
    // scaled and rounded by itself, not taken from the rounded edges.
    const auto pixels = [&](float points) { return std::round(double{points} * pixels_per_point); };
    x = pixels(r.left);
    y = pixels(r.top);
    w = pixels(r.right - r.left);
    h = pixels(r.bottom - r.top);
  } else {
    std::vector<double> numbers;
    for (std::size_t start = 0;;) {
      const std::size_t comma = region.find(',', start);
      // For the last piece comma is npos, and substr cuts the oversized length to the end of the
      // text. A piece that is no number is left out, so "10,20,x,40" collects three and ends in
      // the message below.
      if (const auto number = decimal(region.substr(start, comma - start))) numbers.push_back(*number);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (numbers.size() != 4) {
      std::vector<std::string_view> names;
      for (const auto& entry : rectangles) names.push_back(entry.first);
      return fmt::format("no region \"{}\" on screen: give x,y,w,h in pixels or one of {}", unicode::echo_cut(region),
                         fmt::join(names, ", "));
    }
    x = numbers[0];
    y = numbers[1];
    w = numbers[2];
    h = numbers[3];
  }
  PixelRect rect{whole_pixels(x), whole_pixels(y), whole_pixels(w), whole_pixels(h)};
  // A picture of no pixels is nothing to save or to zoom to.
  if (rect.width == 0 || rect.height == 0)
    return fmt::format("the region \"{}\" is empty: give a width and a height of at least 1 pixel",
                       unicode::echo_cut(region));
  // A rectangle reaching past the picture is cut to it.
  rect.width = std::min(rect.width, rect.x < width ? width - rect.x : 0);
  // In a picture 600 high, a region from 500 with a height of 200 keeps 100. The comparison comes
  // first because the unsigned subtraction would wrap round for a start past the edge.
  rect.height = std::min(rect.height, rect.y < height ? height - rect.y : 0);
  // An empty region was refused above, so a zero here can only come from the cut.
  if (rect.width == 0 || rect.height == 0) return fmt::format("the region \"{}\" is outside the window", unicode::echo_cut(region));
  return rect;
}

// --- Elements ---

namespace {

// Gives the figure's number counted from 1, as the element names spell it: the pick at index 0
// gives 1. No titles and no match both give none.
std::optional<std::size_t> figure_number(App& app, const ActionChoice& choice) {
  auto titles = action_figure_titles(app);
  if (!titles) return std::nullopt;
  auto picked = action_pick_on_screen(choice, *titles);
  if (!picked) return std::nullopt;
  return *picked + 1;
}

const char* tab_name(ActionTab tab) {
  switch (tab) {
    case ActionTab::Inputs: return "inputs";
    case ActionTab::Figures: return "figures";
    case ActionTab::Explanation: return "explanation";
  }
  return "inputs";
}

// The element's name as the frame records it; none for actions that act on no one element.
struct ElementName {
  // Held by reference, so the visitor must not outlive the app; it is made for a single visit.
  App& app;

  std::optional<std::string> operator()(const act::Home&) const { return "home_button"; }
  std::optional<std::string> operator()(const act::Search&) const { return "search_box"; }
  std::optional<std::string> operator()(const act::Choose& a) const { return fmt::format("result:{}", a.index); }
  std::optional<std::string> operator()(const act::Open& a) const {
    // Opening a model alone points at no capability.
    if (!a.capability) return std::nullopt;
    // A name that does not resolve gives a name no element bears.
    auto model = action_find_model(a.model);
    if (!model) return "capability:";
    auto cap = action_find_capability(*model, *a.capability);
    return fmt::format("capability:{}", cap ? *cap : std::string_view());
  }
  std::optional<std::string> operator()(const act::Ask&) const { return "ask_box"; }
  std::optional<std::string> operator()(const act::Set& a) const { return fmt::format("input:{}", a.input); }
  std::optional<std::string> operator()(const act::Find&) const { return "find"; }
  std::optional<std::string> operator()(const act::Compute&) const { return "compute_button"; }
  std::optional<std::string> operator()(const act::Reset&) const { return "reset_button"; }
  std::optional<std::string> operator()(const act::Tab& a) const { return fmt::format("tab:{}", tab_name(a.tab)); }
  std::optional<std::string> operator()(const act::Figure& a) const {
    const auto number = figure_number(app, a.choice);
    if (!number) return std::nullopt;
    // Choosing a figure points at its tab, whereas enlarging points at the figure itself.
    return fmt::format("figure_tab:{}", *number);
  }
  std::optional<std::string> operator()(const act::Enlarge& a) const {
    const auto number = figure_number(app, a.choice);
    if (!number) return std::nullopt;
    return fmt::format("figure:{}", *number);
  }
  std::optional<std::string> operator()(const act::NextFigure&) const { return "next_button"; }
  std::optional<std::string> operator()(const act::PreviousFigure&) const { return "previous_button"; }
  std::optional<std::string> operator()(const act::Reading& a) const {
    // Only a choice by number can be turned into a name here.
    const auto* number = std::get_if<std::uint64_t>(&a.choice);
    if (number == nullptr) return std::nullopt;
    std::string closest = fmt::format("closest:{}", *number);
    // Two lists can offer readings. The closest matches are tried first; whether the other name is
    // on screen is left to the caller's check.
    if (app.last_rects.rectangles.contains(closest)) return closest;
    return fmt::format("reading:{}", *number);
  }
  std::optional<std::string> operator()(const act::Close&) const { return "close_button"; }
  std::optional<std::string> operator()(const act::About&) const { return "about_button"; }
  std::optional<std::string> operator()(const act::Theme&) const { return "theme_button"; }
  std::optional<std::string> operator()(const act::Nav&) const { return "nav_button"; }
  std::optional<std::string> operator()(const act::CopyAnswer&) const { return "copy_button"; }
  // Overload resolution prefers the exact functions above, so this takes only the kinds they do
  // not name. A new kind of action therefore compiles without an entry and gets no element.
  template <class Kind>
  std::optional<std::string> operator()(const Kind&) const {
    return std::nullopt;
  }
};

}  // namespace

// Gives x, y, width and height in pixels. Without an ImGui context the window counts as 0 by 0, so
// even a well-formed region is refused as outside it.
Result<std::array<float, 4>, std::string> action_region_pixels(const App& app, std::string_view region) {
  const float per_point = app.context != nullptr ? app_pixels_per_point(*app.context) : 1.0f;
  const ImVec2 size = app.context != nullptr ? app.context->IO.DisplaySize : ImVec2(0, 0);
  // The display size is in points, while the region is cut in pixels: 1280 points at 1.5 make
  // 1920.
  const auto side = [per_point](float points) { return whole_pixels(std::round(double{points} * per_point)); };
  auto found = action_find_region(region, app, per_point, side(size.x), side(size.y));
  if (!found) return found.error();
  return std::array<float, 4>{static_cast<float>(found->x), static_cast<float>(found->y),
                              static_cast<float>(found->width), static_cast<float>(found->height)};
}

// Finds the recorded name of the element an action points at, or none when the last frame did not
// show it.
std::optional<std::string> action_target_element(App& app, const Action& action) {
  const auto& rectangles = app.last_rects.rectangles;
  // An input is found as the frame spells it, whatever case the step gives, unless two inputs differ
  // only in case: then the one spelt as the step spells it.
  if (const auto* set = std::get_if<act::Set>(&action)) {
    // The exact spelling is tried first, which is what tells inputs "n" and "N" apart.
    if (rectangles.contains("input:" + set->input)) return "input:" + set->input;
    std::vector<std::string> folded;
    for (const auto& [name, rect] : rectangles)
      if (name.starts_with("input:") && action_ascii_equal(std::string_view(name).substr(6), set->input))
        folded.push_back(name);
    // With no match or several, the step's own spelling goes on to the visitor, and the check
    // below then gives none.
    if (folded.size() == 1) return folded.front();
  }
  std::optional<std::string> name = std::visit(ElementName{app}, action);
  // The visitor only composes names; this lookup is what ties them to the screen, and it also
  // turns away the names made for unresolved capabilities.
  if (!name || !rectangles.contains(*name)) return std::nullopt;
  return name;
}

// --- Typing ---

std::deque<std::string> action_typing_prefixes(std::string_view text) {
  // Holds the position of each space and then the end of the text, so a prefix stops before the
  // space. "mass of a star" gives 4, 7, 9 and 14.
  std::vector<std::size_t> word_ends;
  for (std::size_t at = 0; at < text.size(); ++at)
    if (text[at] == ' ') word_ends.push_back(at);
  word_ends.push_back(text.size());
  const std::size_t count = word_ends.size();
  // The end of the text is in the list, so the count is at least 1 and the division below is never
  // by zero. An empty text gives one empty prefix.
  const std::size_t steps = std::min<std::size_t>(count, 14);
  std::deque<std::string> prefixes;
  // Spreads the steps evenly by rounding j * count / steps up. For 20 words in 14 steps, the first
  // prefix has 2 words, the second 3, and the last all 20, so the typing ends on the full text.
  // With 14 words or fewer each step adds one word.
  for (std::size_t j = 1; j <= steps; ++j)
    prefixes.emplace_back(text.substr(0, word_ends[(j * count + steps - 1) / steps - 1]));
  return prefixes;
}

}  // namespace telvar::desktop
