// Support of the figure tests that check layout as properties: the elements of one tag in a figure's
// body, each with its attributes and text, read in document order.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace telvar::test
