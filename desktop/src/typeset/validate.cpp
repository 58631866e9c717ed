/*
 * Walks a tree recursively and checks each node's tag, its number of parts and their kinds,
 * handing the first fault up as a text through every level. The formula check runs this walk
 * first, and only a tree that passes is laid out and measured. Parts beyond those a tag needs are
 * mostly left unchecked, so passing says nothing about them.
 */
#include "typeset/validate.h"

#include <cmath>

#include "typeset/layout.h"

namespace telvar::desktop {

namespace {

std::optional<std::string> unknown(std::string_view tag, std::size_t parts) {
  return "unknown node " + std::string(tag) + " with " + std::to_string(parts) + " arguments";
}

std::optional<std::string> text_fault(std::string_view tag) { return std::string(tag) + ": text"; }

// False for a missing part as well as for one of another kind, so callers need no count check
// before it.
bool is_text(const Json& node, std::size_t i) {
  const Json* part = math_part(node, i);
  return part != nullptr && part->is_string();
}

// Callers make sure that `list` is an array before they come here.
std::optional<std::string> check_list_of_nodes(const Json& list) {
  for (const Json& item : list.items())
    if (auto fault = math_validate_tree(item)) return fault;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> math_validate_tree(const Json& tree) {
  if (!math_is_node(tree)) return "not a node: " + json_write(tree);
  // The node test above guarantees a first item that is a text, so neither the access nor the
  // subtraction needs a check.
  const std::string& tag = tree.items()[0].as_string();
  const std::size_t parts = tree.size() - 1;
  // Checks parts `from` to `to`, both included. It indexes without looking at the count, so each
  // case compares `parts` first.
  const auto nodes = [&](std::size_t from, std::size_t to) -> std::optional<std::string> {
    for (std::size_t i = from; i <= to; ++i)
      if (auto fault = math_validate_tree(tree.items()[i])) return fault;
    return std::nullopt;
  };
  if (tag.size() == 1) {
    switch (tag[0]) {
      case 'i':
      case 'k':
      case 'n':
      case 'o':
      case 'p':
      case 'r':
      case 't':
        return is_text(tree, 1) ? std::nullopt : text_fault(tag);
      case 's':
        return parts >= 1 && tree.items()[1].is_number() ? std::nullopt : std::optional<std::string>("s: em");
      case 'g':
        if (parts < 1 || !tree.items()[1].is_array()) return "g: row";
        return check_list_of_nodes(tree.items()[1]);
      case '^':
      case '_':
        return parts == 2 ? nodes(1, 2) : unknown(tag, parts);
      case 'f':
        return parts >= 2 ? nodes(1, 2) : unknown(tag, parts);
      case 'q':
        // The body, then the index if there is one. A null index is not accepted here, unlike the
        // limits of 'L': it would be reported as no node.
        return parts >= 1 ? nodes(1, parts >= 2 ? 2 : 1) : unknown(tag, parts);
      case 'a':
        if (parts != 2) return unknown(tag, parts);
        return is_text(tree, 1) ? nodes(2, 2) : text_fault(tag);
      case 'd':
        if (parts != 3) return unknown(tag, parts);
        return is_text(tree, 1) && is_text(tree, 2) ? nodes(3, 3) : text_fault(tag);
      case 'L':
        if (parts != 3) return unknown(tag, parts);
        if (!is_text(tree, 1)) return text_fault(tag);
        // A limit may be null, meaning absent, but its place must be there, as the count of
        // exactly 3 demands.
        for (std::size_t i = 2; i <= 3; ++i)
          if (!tree.items()[i].is_null())
            if (auto fault = math_validate_tree(tree.items()[i])) return fault;
        return std::nullopt;
      case 'm': {
        // Rows, opening and closing fence are required; a fourth part may follow and is not looked
        // at.
        if (parts < 3) return unknown(tag, parts);
        const Json& rows = tree.items()[1];
        if (!rows.is_array()) return "m: rows";
        for (const Json& row : rows.items()) {
          if (!row.is_array()) return "m: row";
          if (auto fault = check_list_of_nodes(row)) return fault;
        }
        return is_text(tree, 2) && is_text(tree, 3) ? std::nullopt : text_fault(tag);
      }
      default:
        break;
    }
  } else if (tag == "^_") {
    return parts == 3 ? nodes(1, 3) : unknown(tag, parts);
  }
  return unknown(tag, parts);
}

namespace {

// Names the values that are not finite itself, so that json_float_text gets only finite numbers.
std::string extent_text(float x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  return json_float_text(x);
}

}  // namespace

MathCheck math_check_formula(const Json& tree, float size) {
  MathCheck check;
  if (auto fault = math_validate_tree(tree)) {
    check.failure = std::move(fault);
    // The extents stay 0 here; in the failure below they hold what was measured.
    return check;
  }
  constexpr Colour white = rgba(255, 255, 255);
  const MathBox box = math_layout_node(tree, MathContext{white, white}, MathStyle{size, size, true});
  check.width = box.width;
  check.height = box.ascent;
  check.depth = box.depth;
  // Written as a negation so that a NaN width fails too; `box.width <= 0` would let it through.
  if (!(box.width > 0) || !std::isfinite(box.width) || !std::isfinite(box.ascent) || !std::isfinite(box.depth))
    check.failure = "empty or not finite: " + extent_text(box.width) + " x " + extent_text(box.ascent) + "+" +
                    extent_text(box.depth);
  return check;
}

}  // namespace telvar::desktop
