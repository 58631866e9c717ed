// Laying out the catalog's math trees (a JSON list: a short tag, then the node's parts) into boxes: text
// runs, spaces, rows with their spacing, scripts with primes, and fractions; the node kinds that draw shapes
// of their own are in typeset/shapes.h. Trees are checked with math_validate_tree first; the layout itself
// reports nothing and lays out what is no node as the empty box.
#pragma once

#include <string_view>
#include <vector>

#include "base/json.h"
#include "typeset/box.h"

namespace telvar::desktop {

MathBox math_layout_node(const Json& node, const MathContext& context, MathStyle style);
MathBox math_layout_row(const std::vector<Json>& items, const MathContext& context, MathStyle style);
// `sub` and `sup` may be null: absent.
MathBox math_layout_scripts(const Json& base, const Json* sub, const Json* sup, const MathContext& context,
                            MathStyle style);
MathBox math_layout_fraction(const Json& num, const Json& den, bool bar, const MathContext& context,
                             MathStyle style);

// ["g", items].
Json math_group_node(std::vector<Json> items);

// Reading nodes. A node is a list whose first item is a text; part i counts from 1 after the tag.
bool math_is_node(const Json& value);
// Nothing when the node has no part i.
const Json* math_part(const Json& node, std::size_t i);
// The empty text when part i is missing or not a text.
std::string_view math_text_part(const Json& node, std::size_t i);

}  // namespace telvar::desktop
