// Checking the catalog's math trees before they are laid out, and the self-test's check of one formula.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace telvar::desktop {

// Nothing for a valid tree, else the first fault met, depth first ("not a node: 42", "s: em", ...).
std::optional<std::string> math_validate_tree(const Json& tree);

// A formula's extent, or why it cannot be shown (a validation message, or "empty or not finite: ...").
struct MathCheck {
  float width = 0;
  float height = 0;
  float depth = 0;
  std::optional<std::string> failure;
};

// Lays the tree out at `size` in display style, as the formula display does; needs a GUI context with the
// fonts installed, not a window.
MathCheck math_check_formula(const Json& tree, float size);

}  // namespace telvar::desktop
