#include "typeset/formula_view.h"

#include <algorithm>
#include <iterator>

#include "imgui.h"
#include "window/context_record.h"
#include "window/frame_memo.h"
#include "theme/fonts.h"
#include "typeset/layout.h"
#include "typeset/validate.h"

// --- Lines ---
// --- Kept layouts ---
// --- Drawing ---

namespace telvar::desktop {

// --- Lines ---

namespace {

bool is_wide_space(const Json& item) {
  if (!math_is_node(item) || item.items()[0].as_string() != "s") return false;
  const Json* em = math_part(item, 1);
  return em != nullptr && em->is_number() && em->as_double() >= 0.99;
}

}  // namespace

std::vector<Json> math_formula_segments(const Json& tree) {
  const Json* items = math_is_node(tree) && tree.items()[0].as_string() == "g" ? math_part(tree, 1) : nullptr;
  if (items == nullptr || !items->is_array()) return {tree};
  std::vector<Json> segments;
  std::vector<Json> current;
  for (const Json& item : items->items()) {
    if (is_wide_space(item) && !current.empty()) {
      segments.push_back(math_group_node(std::move(current)));
      current.clear();
      continue;
    }
    current.push_back(item);
  }
  if (!current.empty()) segments.push_back(math_group_node(std::move(current)));
  return segments;
}

namespace {

constexpr float k_least_share = 0.7f;  // lines shrink to 70 % of the formula size, no further

bool tagged(const Json& item, std::string_view tag) {
  return math_is_node(item) && item.items()[0].as_string() == tag;
}

// The items of a row with its inner rows spread out, and with `open_fences` also the fences whose body is
// one line of text: their brackets become text around the body's items so the body can break as well.
void spread_items(const Json& item, bool open_fences, std::vector<Json>& out) {
  if (tagged(item, "g")) {
    const Json* items = math_part(item, 1);
    if (items != nullptr && items->is_array())
      for (const Json& inner : items->items()) spread_items(inner, open_fences, out);
    return;
  }
  const Json* body = math_part(item, 3);
  if (open_fences && tagged(item, "d") && body != nullptr && tagged(*body, "g")) {
    out.push_back(Json::array({Json("r"), Json(std::string(math_text_part(item, 1)))}));
    spread_items(*body, open_fences, out);
    out.push_back(Json::array({Json("r"), Json(std::string(math_text_part(item, 2)))}));
    return;
  }
  out.push_back(item);
}

// The runs of a row between its break points: before an operator that stands between two terms (a
// relation or a binary sign, never a leading sign), before a wide space and after a comma.
std::vector<std::vector<Json>> breakable_runs(std::vector<Json> items) {
  std::vector<std::vector<Json>> runs(1);
  bool after_term = false;
  for (Json& item : items) {
    const bool op = tagged(item, "o"), comma = tagged(item, "p"), space = tagged(item, "s");
    if (((op && after_term) || is_wide_space(item)) && !runs.back().empty()) runs.emplace_back();
    runs.back().push_back(std::move(item));
    after_term = !op && !comma && !space;
    if (comma) runs.emplace_back();
  }
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

MathBox row_box(const std::vector<Json>& items, float size, const MathContext& context) {
  return math_layout_row(items, context, {size, size, true});
}

// A line too wide for W even at its least size, broken at its operators and commas onto further lines
// at full size, each line after the first indented by one em. Lines that stay too wide shrink like the
// others; a fence is opened only when a run inside it is still too wide.
std::vector<MathLine> broken_lines(const Json& line, float W, const MathContext& context) {
  std::vector<MathLine> lines;
  for (const bool open_fences : {false, true}) {
    std::vector<Json> items;
    spread_items(line, open_fences, items);
    lines.clear();
    std::vector<Json> current;
    bool fits = true;
    auto close = [&] {
      const float indent = lines.empty() ? 0 : k_formula_size;
      const float room = W - indent;
      MathBox box = row_box(current, k_formula_size, context);
      float size = k_formula_size;
      if (box.width > room) {
        fits = fits && box.width * k_least_share <= room;
        size = k_formula_size * std::max(room / box.width, k_least_share);
        box = row_box(current, size, context);
      }
      lines.push_back({std::move(box), size, indent});
      current.clear();
    };
    for (std::vector<Json>& run : breakable_runs(std::move(items))) {
      if (!current.empty()) {
        std::vector<Json> longer = current;
        longer.insert(longer.end(), run.begin(), run.end());
        const float room = W - (lines.empty() ? 0 : k_formula_size);
        if (row_box(longer, k_formula_size, context).width > room) close();
      }
      auto first = run.begin();
      if (current.empty() && !lines.empty()) {  // a continued line starts with no space
        while (first != run.end() && is_wide_space(*first)) ++first;
        // and keeps its leading sign spaced as between two terms
        if (first != run.end() && tagged(*first, "o")) current.push_back(Json::array({Json("r"), Json("")}));
      }
      current.insert(current.end(), std::make_move_iterator(first), std::make_move_iterator(run.end()));
    }
    if (!current.empty()) close();
    if (fits) break;
  }
  return lines;
}

}  // namespace

std::vector<MathLine> math_formula_lines(const Json& tree, float available, const MathContext& context) {
  const float W = std::max(available, 80.0f);
  const MathStyle full{k_formula_size, k_formula_size, true};
  std::vector<MathLine> lines;
  MathBox whole = math_layout_node(tree, context, full);
  if (whole.width <= W) {
    lines.push_back({std::move(whole), k_formula_size});
    return lines;
  }
  std::vector<std::vector<Json>> groups;
  float t = 0;
  for (Json& segment : math_formula_segments(tree)) {
    const float w = math_layout_node(segment, context, full).width;
    if (!groups.empty() && !groups.back().empty() && W < k_formula_size + t + w) {
      groups.emplace_back();
      t = 0;
    }
    if (groups.empty()) groups.emplace_back();
    if (!groups.back().empty()) {
      groups.back().push_back(Json::array({Json("s"), Json(1)}));
      t += k_formula_size;
    }
    groups.back().push_back(std::move(segment));
    t += w;
  }
  for (auto& items : groups) {
    const Json line = math_group_node(std::move(items));
    MathBox box = math_layout_node(line, context, full);
    if (box.width * k_least_share > W) {
      // Shrinking alone would cut the line off: it breaks instead.
      for (MathLine& part : broken_lines(line, W, context)) lines.push_back(std::move(part));
      continue;
    }
    float size = k_formula_size;
    if (box.width > W) {
      size = k_formula_size * std::max(W / box.width, k_least_share);
      box = math_layout_node(line, context, {size, size, true});
    }
    lines.push_back({std::move(box), size});
  }
  return lines;
}

// --- Kept layouts ---

namespace {

// A layout the views made, with all it was made from: the tree, the room, the colours, and the fonts
// whose atlas its pieces point into. Laying out a long formula costs more than the rest of a page's
// frame, and a page that changes nothing draws the same lines in every frame.
struct KeptLayout {
  Json tree;  // a copy: what was laid out, not where it was held
  bool condition = false;
  float width = 0;
  MathContext context;
  ImFont* font = nullptr;
  bool valid = false;  // the tree validated; the lines are empty when not
  std::vector<MathLine> lines;
  int drawn = 0;  // the frame that last drew it
};

struct KeptLayouts {
  std::vector<KeptLayout> kept;
  int frame = -1;
  std::size_t made = 0;
};

// The kept layout of `tree` drawn in `width` points, made by `make` when none matches; the layouts no
// frame drew since the last one are dropped, as the frame memos drop their texts. Kept apart from those
// memos because the key is a tree, compared whole, not a text. The reference holds until the next call.
template <class Make>
const KeptLayout& kept_layout(const Json& tree, bool condition, float width, const MathContext& context,
                              Make make) {
  KeptLayouts& layouts = context_record<KeptLayouts>(*ImGui::GetCurrentContext());
  const int frame = frame_memo_sweep(layouts.kept, layouts.frame, [](const KeptLayout& kept) { return kept.drawn; });
  ImFont* const font = ui_font(FontFamily::Math, k_formula_size).font;
  for (KeptLayout& kept : layouts.kept)
    if (kept.condition == condition && kept.width == width && kept.font == font &&
        kept.context.color == context.color && kept.context.text_color == context.text_color &&
        kept.tree == tree) {
      kept.drawn = frame;
      return kept;
    }
  KeptLayout made;
  made.tree = tree;
  made.condition = condition;
  made.width = width;
  made.context = context;
  made.font = font;
  make(made);
  made.drawn = frame;
  ++layouts.made;
  layouts.kept.push_back(std::move(made));
  return layouts.kept.back();
}

}  // namespace

std::size_t math_view_layouts(ImGuiContext& context) { return context_record<KeptLayouts>(context).made; }

// --- Drawing ---

namespace {

// Reserves `width` by `height` at the cursor and paints the box with its baseline `above` points below the
// reserved top, clipped to the reserved room grown by 2 on every side.
void reserve_and_paint(const MathBox& box, float width, float height, float above, Colour colour) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, height));
  if (!ImGui::IsItemVisible()) return;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.PushClipRect(ImVec2(top_left.x - 2, top_left.y - 2), ImVec2(top_left.x + width + 2, top_left.y + height + 2),
                    true);
  math_paint_pieces(draw, top_left.x, top_left.y + above, box.pieces, colour);
  draw.PopClipRect();
}

void draw_text(FontAt at, ImVec2 at_point, Colour colour, std::string_view text) {
  if (text.empty()) return;
  ImGui::GetWindowDrawList()->AddText(at.font, at.size, at_point, colour, text.data(), text.data() + text.size());
}

// The equation as one label: raised runs at the top of the line, lowered runs at its bottom.
void equation_runs(const std::vector<EqRun>& eq, Colour colour) {
  const FontAt normal = ui_font(FontFamily::Proportional, 20);
  const FontAt small = ui_font(FontFamily::Proportional, 13.2f);
  const float line = 20, small_line = 13.2f;
  float width = 0;
  for (const EqRun& run : eq) width += ui_text_extent(run.style == 1 || run.style == 2 ? small : normal, run.text);
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, line));
  if (!ImGui::IsItemVisible()) return;
  float x = top_left.x;
  for (const EqRun& run : eq) {
    const bool scripted = run.style == 1 || run.style == 2;
    const FontAt& at = scripted ? small : normal;
    const float y = run.style == 2 ? top_left.y + line - small_line : top_left.y;
    draw_text(at, ImVec2(x, y), colour, run.text);
    x += ui_text_extent(at, run.text);
  }
}

}  // namespace

void math_formula_view(const CapData& cap, const Palette& palette) {
  const Colour text = palette[6];
  const float W = std::max(ImGui::GetContentRegionAvail().x, 80.0f);
  const MathContext context{text, text};
  const KeptLayout* laid = !cap.math ? nullptr : &kept_layout(*cap.math, false, W, context, [&](KeptLayout& made) {
    made.valid = !math_validate_tree(*cap.math);
    if (made.valid) made.lines = math_formula_lines(*cap.math, W, context);
  });
  if (laid != nullptr && laid->valid) {
    for (const MathLine& line : laid->lines) {
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + line.indent);
      reserve_and_paint(line.box, std::min(line.box.width, W - line.indent), line.box.ascent + line.box.depth + 4,
                        2 + line.box.ascent, text);
    }
    return;
  }
  equation_runs(cap.eq, text);
}

void math_condition_line(const Json& condition, const Json* tree, Colour text_colour, Colour bullet_colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, bullet_colour);
  ImGui::TextUnformatted("\xE2\x80\xA2");  // "•"
  ImGui::PopStyleColor();
  ImGui::SameLine();
  if (tree == nullptr) {
    ImGui::PushStyleColor(ImGuiCol_Text, text_colour);
    const std::string shown = condition_text(condition);
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    ImGui::PopStyleColor();
    return;
  }
  const float W = std::max(ImGui::GetContentRegionAvail().x, 80.0f);
  const MathContext context{text_colour, text_colour};
  const KeptLayout& laid = kept_layout(*tree, true, W, context, [&](KeptLayout& made) {
    MathBox box = math_layout_node(*tree, context, {k_condition_size, k_condition_size, false});
    float size = k_condition_size;
    if (box.width > W) {
      size = std::max(k_condition_size * W / box.width, 11.625f);
      box = math_layout_node(*tree, context, {size, size, false});
    }
    made.valid = true;
    made.lines.push_back({std::move(box), size});
  });
  const MathBox& box = laid.lines.front().box;
  reserve_and_paint(box, std::min(box.width, W), box.ascent + box.depth + 2, 1 + box.ascent, text_colour);
}

}  // namespace telvar::desktop
