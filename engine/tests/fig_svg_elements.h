// Support of the figure tests that check layout as properties: the elements of one tag in a figure's
// body, each with its attributes and text, read in document order; the legend row above a plot.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "figures/document.h"
#include "figures/style.h"
#include "figures/text_width.h"

namespace telvar::test {

struct SvgElement {
  std::map<std::string, std::string, std::less<>> attributes;
  std::string text;  // up to the closing tag, as written

  double number(std::string_view name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? 0.0 : std::strtod(found->second.c_str(), nullptr);
  }
  std::string attribute(std::string_view name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
  }
};

// Every `<tag …>` of the body; attributes are written name="value" by the figure builders.
// A position as path data writes it, one decimal each: "x,y". A test builds the expected path from the
// plot frame's edges with it rather than writing the frame's numbers out again.
inline std::string fig_at(double x, double y) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f,%.1f", x, y);
  return text;
}

inline std::vector<SvgElement> fig_elements(std::string_view body, std::string_view tag) {
  std::vector<SvgElement> out;
  const std::string open = "<" + std::string(tag) + " ";
  for (std::size_t at = body.find(open); at != std::string_view::npos; at = body.find(open, at + 1)) {
    const std::size_t end = body.find('>', at);
    if (end == std::string_view::npos) break;
    SvgElement element;
    std::string_view rest = body.substr(at + open.size(), end - at - open.size());
    while (true) {
      const std::size_t equals = rest.find("=\"");
      if (equals == std::string_view::npos) break;
      const std::size_t name_from = rest.find_last_of(' ', equals);
      const std::string_view name = rest.substr(name_from == std::string_view::npos ? 0 : name_from + 1,
                                                equals - (name_from == std::string_view::npos ? 0 : name_from + 1));
      const std::size_t value_end = rest.find('"', equals + 2);
      element.attributes.emplace(std::string(name), std::string(rest.substr(equals + 2, value_end - equals - 2)));
      rest = rest.substr(value_end + 1);
    }
    if (body[end - 1] != '/') {
      const std::size_t close = body.find("</" + std::string(tag) + ">", end);
      element.text = std::string(body.substr(end + 1, close - end - 1));
    }
    out.push_back(std::move(element));
  }
  return out;
}

// The legend row over the plot: the entries from the last one, given as shown with their key classes; the
// row ends at most 8 px inside the plot's right edge, each key stands just before its text and each entry
// left of, and clear of, the one written before it, all on one line above the plot.
inline void fig_expect_legend_row(std::string_view body, const std::vector<std::string>& shown,
                                  const std::vector<std::string>& classes) {
  std::vector<SvgElement> keys = fig_elements(body, "rect"), labels = fig_elements(body, "text");
  std::erase_if(keys, [](const SvgElement& r) { return r.number("width") != 12 || r.number("y") >= k_plot_frame.top; });
  std::erase_if(labels, [](const SvgElement& t) {
    return t.attribute("class") != k_legend_text || t.number("y") >= k_plot_frame.top;
  });
  ASSERT_EQ(keys.size(), shown.size());
  ASSERT_EQ(labels.size(), shown.size());
  const double end = labels[0].number("x") + fig_text_width(shown[0], k_legend_font);
  EXPECT_LE(end, k_plot_frame.right);
  EXPECT_GE(end, k_plot_frame.right - 8);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(labels[k].text, fig_xml_escape(shown[k]));
    EXPECT_EQ(keys[k].attribute("class"), classes[k]);
    EXPECT_EQ(keys[k].number("y"), keys[0].number("y"));
    EXPECT_EQ(labels[k].number("y"), labels[0].number("y"));
    EXPECT_GT(labels[k].number("y"), keys[k].number("y"));
    const double key_end = keys[k].number("x") + keys[k].number("width");
    EXPECT_LE(key_end, labels[k].number("x"));
    EXPECT_GE(key_end, labels[k].number("x") - 6);
    if (k > 0) {
      EXPECT_LT(labels[k].number("x") + fig_text_width(shown[k], k_legend_font), keys[k - 1].number("x"));
    }
  }
}

}  // namespace telvar::test
