#include "typeset/formula_view.h"

#include <algorithm>

#include "imgui.h"
#include "theme/fonts.h"
#include "typeset/layout.h"
#include "typeset/validate.h"

// --- Lines ---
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
    float size = k_formula_size;
    if (box.width > W) {
      size = k_formula_size * std::max(W / box.width, 0.7f);
      box = math_layout_node(line, context, {size, size, true});
    }
    lines.push_back({std::move(box), size});
  }
  return lines;
}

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
  if (cap.math && !math_validate_tree(*cap.math)) {
    for (const MathLine& line : math_formula_lines(*cap.math, W, MathContext{text, text}))
      reserve_and_paint(line.box, std::min(line.box.width, W), line.box.ascent + line.box.depth + 4,
                        2 + line.box.ascent, text);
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
  MathBox box = math_layout_node(*tree, context, {k_condition_size, k_condition_size, false});
  if (box.width > W) {
    const float size = std::max(k_condition_size * W / box.width, 11.625f);
    box = math_layout_node(*tree, context, {size, size, false});
  }
  reserve_and_paint(box, std::min(box.width, W), box.ascent + box.depth + 2, 1 + box.ascent, text_colour);
}

}  // namespace telvar::desktop
