/*
 * Turns a formula tree into one box. A node is a JSON array whose first element is a tag; the
 * dispatcher picks a layout by that tag, and rows, scripts and fractions call it again for their
 * parts, then put the resulting boxes into their own with math_place. Since placing leaves the
 * width alone, each layout tracks its horizontal extent and sets the width at the end. The style
 * passed down carries the current size, the formula's base size and the display flag. Values that
 * are not nodes and unknown tags give an empty box instead of an error.
 */
#include "typeset/layout.h"

#include <cmath>

#include "base/unicode.h"
#include "typeset/shapes.h"

// --- Reading nodes ---
// --- Dispatch ---
// --- Rows ---
// --- Scripts ---
// --- Fractions ---

namespace telvar::desktop {

// --- Reading nodes ---

bool math_is_node(const Json& value) {
  // This check must come before tag_of, which reads the first element as a string without testing
  // it.
  return value.is_array() && value.size() > 0 && value.items()[0].is_string();
}

// Index 0 is the tag, so the arguments start at 1. The pointer refers into the node and lasts only
// as long as that element stays in place.
const Json* math_part(const Json& node, std::size_t i) {
  if (!node.is_array() || i >= node.size()) return nullptr;
  return &node.items()[i];
}

// Missing and non-string parts both read as empty text. The view points into the node's string and
// must not outlive it.
std::string_view math_text_part(const Json& node, std::size_t i) {
  const Json* part = math_part(node, i);
  return part != nullptr && part->is_string() ? std::string_view(part->as_string()) : std::string_view();
}

Json math_group_node(std::vector<Json> items) {
  Json list = Json::array();
  list.items() = std::move(items);
  return Json::array({Json("g"), std::move(list)});
}

namespace {

// Lets part_or_null return a reference for a missing part; laid out as a node, it gives an empty
// box.
const Json k_null;

const Json& part_or_null(const Json& node, std::size_t i) {
  const Json* part = math_part(node, i);
  return part != nullptr ? *part : k_null;
}

std::string_view tag_of(const Json& node) { return node.items()[0].as_string(); }

}  // namespace

// --- Dispatch ---

MathBox math_layout_node(const Json& node, const MathContext& context, MathStyle style) {
  if (!math_is_node(node)) return {};
  const std::string_view tag = tag_of(node);
  const float size = style.size;
  // The one tag of two characters, so it is matched before the length test below. Its subscript
  // comes before its superscript.
  if (tag == "^_") return math_layout_scripts(part_or_null(node, 1), math_part(node, 2), math_part(node, 3), context, style);
  if (tag.size() != 1) return {};
  switch (tag[0]) {
    case 'i': {
      const std::string_view text = math_text_part(node, 1);
      MathBox box = math_text_run(text, "math-it", size, context.color);
      // Marks a lone italic letter, after which scripts and primes are set further right.
      box.single_letter = unicode::utf8_count(text) == 1;
      return box;
    }
    case 'n':
    case 'o':
    case 'p':
    case 'r':
      return math_text_run(math_text_part(node, 1), "math", size, context.color);
    case 'k':
      return math_text_run(math_text_part(node, 1), "math-bf", size, context.color);
    case 't':
      return math_text_run(math_text_part(node, 1), "prose", 0.94f * size, context.text_color);
    case 's': {
      MathBox box;
      const Json* em = math_part(node, 1);
      // An infinite or NaN width would spoil the position of everything after it in the row.
      // Negative spaces pass: -0.2 at size 20 moves back by 4.
      if (em != nullptr && em->is_number() && std::isfinite(em->as_double()))
        box.width = static_cast<float>(em->as_double()) * size;
      return box;
    }
    case 'g': {
      const Json* items = math_part(node, 1);
      if (items == nullptr || !items->is_array()) return {};
      return math_layout_row(items->items(), context, style);
    }
    case 'f': {
      const Json* bar = math_part(node, 3);
      // The bar is dropped only for a numeric 0; a missing or non-numeric part keeps it.
      const bool no_bar = bar != nullptr && bar->is_number() && bar->as_int64() == 0;
      return math_layout_fraction(part_or_null(node, 1), part_or_null(node, 2), !no_bar, context, style);
    }
    case '^':
      return math_layout_scripts(part_or_null(node, 1), nullptr, math_part(node, 2), context, style);
    case '_':
      return math_layout_scripts(part_or_null(node, 1), math_part(node, 2), nullptr, context, style);
    case 'd': {
      MathBox body = math_layout_node(part_or_null(node, 3), context, style);
      return math_layout_fenced(context.color, math_text_part(node, 1), math_text_part(node, 2), std::move(body),
                                size);
    }
    case 'q':
      return math_layout_root(part_or_null(node, 1), math_part(node, 2), context, style);
    case 'L':
      return math_layout_large_op(math_text_part(node, 1), math_part(node, 2), math_part(node, 3), context, style);
    case 'a':
      return math_layout_accent(math_text_part(node, 1), part_or_null(node, 2), context, style);
    case 'm': {
      const Json* align = math_part(node, 4);
      return math_layout_matrix(part_or_null(node, 1), math_text_part(node, 2), math_text_part(node, 3),
                                align != nullptr && align->is_string() ? std::string_view(align->as_string()) : "c",
                                context, size, style.base_size);
    }
    default:
      return {};
  }
}

// --- Rows ---

namespace {

constexpr std::u32string_view k_binary_ops = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";

// Classes after which a function name gets a thin space (also the tags that get one after it).
bool spaced_before_function(std::string_view cls) {
  static constexpr std::string_view k_classes[] = {"close", "^_", "^", "_", "a", "d", "f", "g", "i", "k", "n", "q"};
  for (std::string_view c : k_classes)
    if (c == cls) return true;
  return false;
}

bool is_function_name(std::string_view text) {
  if (unicode::utf8_count(text) < 2) return false;
  for (std::size_t pos = 0; pos < text.size();)
    if (!unicode::is_alphabetic(unicode::utf8_next(text, pos))) return false;
  return true;
}

}  // namespace

// Walks the items with x as the pen position and cls as the class of the previous node, which
// decides the spacing. Items that are not nodes are skipped and leave cls as it was.
MathBox math_layout_row(const std::vector<Json>& items, const MathContext& context, MathStyle style) {
  const float v = style.size;
  // Rows in script sizes, below 99 % of the base size and outside display style, get operator gaps
  // cut to 60 %.
  const bool full = style.display || v >= 0.99f * style.base_size;
  MathBox row;
  float x = 0;
  std::string_view cls;  // empty: none yet
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Json& item = items[k];
    if (!math_is_node(item)) continue;
    const std::string_view tag = tag_of(item);
    const std::string_view text = math_text_part(item, 1);
    if (tag == "o") {
      // With no term before it, an operator from k_binary_ops is a sign and gets no gap, as the
      // minus in "(−b".
      const bool unary = cls.empty() || cls == "open" || cls == "o" || cls == "p" || cls == "s";
      float e = 0.28f;
      if (unicode::utf8_count(text) == 1) {
        std::size_t pos = 0;
        // At size 20 a binary "+" gets 4.4 on each side, while operators outside the list keep 5.6
        // in either position.
        if (k_binary_ops.find(unicode::utf8_next(text, pos)) != std::u32string_view::npos) e = unary ? 0 : 0.22f;
      }
      e *= v;
      if (!full) e *= 0.6f;
      x += e;
      MathBox op = math_text_run(text, "math", v, context.color);
      const float width = op.width;
      math_place(row, std::move(op), x, 0);
      x += width + e;
      cls = "o";
      continue;
    }
    const bool function = tag == "r" && is_function_name(text);
    // At size 20 "2 sin x" gets 4 on both sides of "sin". After an operator nothing is added,
    // since the operator has its own gap.
    if (function && spaced_before_function(cls)) x += 0.2f * v;
    MathBox box = math_layout_node(item, context, style);
    const float width = box.width;
    math_place(row, std::move(box), x, 0);
    x += width;
    if (tag == "p") x += 0.17f * v;
    if (function) {
      // The next node of the row, skipping nothing: only an adjacent item counts.
      if (k + 1 < items.size() && math_is_node(items[k + 1]) && spaced_before_function(tag_of(items[k + 1])))
        x += 0.2f * v;
    }
    // Brackets arrive as plain "r" text, so they are classed here: a sign after "(" then counts as
    // unary, and a function name after ")" gets its thin space.
    if (tag == "r" && text.size() == 1) {
      const char c = text[0];
      cls = c == '(' || c == '[' || c == '{' ? "open" : c == ')' || c == ']' || c == '}' ? "close" : "r";
    } else {
      cls = tag;
    }
  }
  row.width = x;
  row.ascent = math_max(row.ascent, 0);
  row.depth = math_max(row.depth, 0);
  return row;
}

// --- Scripts ---

namespace {

bool is_prime_text(std::string_view p) { return p == "′" || p == "″" || p == "‴"; }

bool is_prime_node(const Json& node) {
  return math_is_node(node) && tag_of(node) == "r" && is_prime_text(math_text_part(node, 1));
}

}  // namespace

MathBox math_layout_scripts(const Json& base, const Json* sub, const Json* sup, const MathContext& context,
                            MathStyle style) {
  // Scripts on a large operator become its limits, so that layout takes over entirely.
  if (math_is_node(base) && tag_of(base) == "L")
    return math_layout_large_op(math_text_part(base, 1), sub, sup, context, style);
  const float F = style.size;
  MathBox box = math_layout_node(base, context, style);
  bool s = box.single_letter;
  float x0 = box.width;
  // Copied before a prime is placed, because placing it can grow the box; script heights follow
  // the bare base.
  const MathBox base_metrics{{}, box.width, box.ascent, box.depth, false};

  // Declared at this level because sup may point to it until the scripts are laid out.
  Json rest;  // what remains of a superscript that began with a prime
  if (sup != nullptr) {
    const Json* prime = nullptr;
    bool group = false;
    if (is_prime_node(*sup)) {
      prime = sup;
    } else if (math_is_node(*sup) && tag_of(*sup) == "g") {
      const Json* items = math_part(*sup, 1);
      if (items != nullptr && items->is_array() && items->size() > 0 && is_prime_node(items->items()[0])) {
        prime = &items->items()[0];
        group = true;
        if (items->size() > 1)
          rest = math_group_node(std::vector<Json>(items->items().begin() + 1, items->items().end()));
      }
    }
    if (prime != nullptr) {
      MathBox mark = math_text_run(math_text_part(*prime, 1), "math", 0.92f * F, context.color);
      // At size 20 the mark stands 3.4 after a single letter and 0.8 after any other base.
      const float px = x0 + (s ? 0.17f : 0.04f) * F;
      const float width = mark.width;
      math_place(box, std::move(mark), px, -0.06f * F);
      x0 = px + width;
      // The prime is already drawn, so only the items after it remain as superscript: for a prime
      // followed by 2, the 2 is set to the right of the mark.
      sup = group && !rest.is_null() ? &rest : nullptr;
      if (sup == nullptr && sub == nullptr) {
        box.width = x0;
        box.single_letter = false;
        return box;
      }
      // The scripts now follow the mark, not the letter, so the wider shift no longer applies.
      s = false;
    }
  }

  const MathStyle script = math_script_style(style);
  const float j = s ? 0.06f : 0.02f;
  float extent = 0;
  if (sup != nullptr && sub != nullptr) {
    MathBox up = math_layout_node(*sup, context, script);
    MathBox down = math_layout_node(*sub, context, script);
    // The highest of three demands: a least raise, a raise that follows a tall base, and one that
    // keeps the superscript's bottom 0.25 F above the baseline. With F = 20, base ascent 10.8 and
    // script depth 0.28 they are 8.4, 4.8 and 5.28, so u is 8.4.
    const float u = math_max(math_max(0.42f * F, base_metrics.ascent - 0.3f * F), up.depth + 0.25f * F);
    float d = math_max(math_max(0.18f * F, base_metrics.depth + 0.06f * F), down.ascent - 0.55f * F);
    d = math_max(d, 0.25f * F);
    const float gap = (u - up.depth) - (down.ascent - d);
    // Too small a gap is made up by lowering the subscript alone. With F = 20 the least gap is
    // 2.4, so a gap of 1 adds 1.4 to d.
    if (gap < 0.12f * F) d += 0.12f * F - gap;
    // The two scripts stand one above the other, so the wider one sets the extent; starting from 0
    // keeps scripts of negative width from pulling the box in.
    extent = math_max(math_max(0, j * F + up.width), 0.02f * F + down.width);
    math_place(box, std::move(up), x0 + j * F, -u);
    math_place(box, std::move(down), x0 + 0.02f * F, d);
  } else if (sup != nullptr) {
    MathBox up = math_layout_node(*sup, context, script);
    const float u = math_max(math_max(0.42f * F, base_metrics.ascent - 0.3f * F), up.depth + 0.25f * F);
    extent = math_max(0, j * F + up.width);
    math_place(box, std::move(up), x0 + j * F, -u);
  } else if (sub != nullptr) {
    MathBox down = math_layout_node(*sub, context, script);
    const float d = math_max(math_max(0.18f * F, base_metrics.depth + 0.06f * F), down.ascent - 0.55f * F);
    extent = math_max(0, 0.02f * F + down.width);
    math_place(box, std::move(down), x0 + 0.02f * F, d);
  }
  box.width = x0 + extent + 0.04f * F;
  box.single_letter = false;
  return box;
}

// --- Fractions ---

MathBox math_layout_fraction(const Json& num, const Json& den, bool bar, const MathContext& context,
                             MathStyle style) {
  const float F = style.size;
  // In display style the parts keep their size but lose the display flag, so a fraction inside a
  // fraction shrinks: 20, then 14.2.
  const MathStyle inner = style.display ? MathStyle{F, style.base_size, false} : math_script_style(style);
  MathBox n = math_layout_node(num, context, inner);
  MathBox d = math_layout_node(den, context, inner);
  const float t = math_max(0.055f * F, 1.0f);
  const float g = (style.display ? 0.16f : 0.10f) * F;
  const float p = 0.12f * F;
  const float W = math_max(n.width, d.width) + 2 * p;
  MathBox box;
  // The bar's centre line lies 0.3 F above the baseline, and both parts keep the distance g from
  // its edges. At F = 20 in display style, t is 1.1 and g is 3.2, so a numerator of depth 0.4 gets
  // ny = -10.15, its bottom 3.2 above the bar.
  const float nx = (W - n.width) / 2, ny = -(0.3f * F + t / 2 + g + n.depth);
  const float dx = (W - d.width) / 2, dy = g + t / 2 - 0.3f * F + d.ascent;
  math_place(box, std::move(n), nx, ny);
  math_place(box, std::move(d), dx, dy);
  // The bar stops p / 2 short of each side. Without it the parts keep the same positions.
  if (bar) box.pieces.push_back(MathRect{{p / 2, -0.3f * F - t / 2}, {W - p / 2, -0.3f * F + t / 2}});
  box.width = W;
  return box;
}

}  // namespace telvar::desktop
