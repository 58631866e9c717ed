// The node kinds that draw shapes of their own: fences, roots, large operators, accents and matrices.
// Strokes and filled shapes scale with the size and with what they go with; they are not font glyphs.
#pragma once

#include <string_view>

#include "base/json.h"
#include "typeset/box.h"

namespace telvar::desktop {

// A fence reaching `top` above and `bottom` below the baseline; texts without a drawn shape stay glyphs.
MathBox math_tall_fence(Colour color, std::string_view text, float top, float bottom, float size);
MathBox math_layout_fenced(Colour color, std::string_view open, std::string_view close, MathBox body, float size);
// `index` may be null: no index.
MathBox math_layout_root(const Json& body, const Json* index, const MathContext& context, MathStyle style);
// A limit that is null (or absent) is left out.
MathBox math_layout_large_op(std::string_view op, const Json* lower, const Json* upper, const MathContext& context,
                             MathStyle style);
MathBox math_layout_accent(std::string_view name, const Json& body, const MathContext& context, MathStyle style);
MathBox math_layout_matrix(const Json& rows, std::string_view open, std::string_view close, std::string_view align,
                           const MathContext& context, float size, float base_size);

}  // namespace telvar::desktop
