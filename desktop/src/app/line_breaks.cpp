#include "app/line_breaks.h"

// --- Pieces ---
// --- Lines ---
// --- Drawing and the log ---

#include <algorithm>
#include <cfloat>

#include "imgui_internal.h"
#include "window/context_record.h"
#include "window/frame_memo.h"

namespace telvar::desktop {

namespace {

constexpr std::string_view k_ellipsis = "\xE2\x80\xA6";  // "…"

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// --- Pieces ---

// A run that no line may break inside, with the blanks after it, which vanish at the end of a line.
struct Piece {
  std::size_t begin, shown_end, end;
};

// The piece that starts at `begin` of `line`: up to and through a blank run, or through a comma that
// separates items and the blanks after it.
Piece piece_at(std::string_view line, std::size_t begin) {
  std::size_t at = begin;
  while (at < line.size()) {
    const char c = line[at];
    if (is_blank(c)) break;
    ++at;
    const bool grouping = at >= 2 && at < line.size() && is_digit(line[at - 2]) && is_digit(line[at]);
    if (c == ',' && !grouping) {
      std::size_t end = at;
      while (end < line.size() && is_blank(line[end])) ++end;
      return {begin, at, end};
    }
  }
  std::size_t end = at;
  while (end < line.size() && is_blank(line[end])) ++end;
  return {begin, at, end};
}

bool has_digit(std::string_view text) { return std::any_of(text.begin(), text.end(), is_digit); }

// The byte length of the longest prefix of `text` that ends on a character and is at most `room`
// wide, but at least one character (a line always moves on).
std::size_t fitting_prefix(std::string_view text, float room, const TextMeasure& measure) {
  std::vector<std::size_t> ends;  // byte offset after each character
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    at = std::min(at + length, text.size());
    ends.push_back(at);
  }
  if (ends.empty()) return 0;
  std::size_t low = 0, high = ends.size() - 1;  // ends[low] always kept
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (measure(text.substr(0, ends[middle])) <= room) low = middle;
    else high = middle - 1;
  }
  return ends[low];
}

// --- Lines ---

// One paragraph (no line feed) broken greedily into `out`.
void break_paragraph(std::string_view line, float width, const TextMeasure& measure, BrokenText& out) {
  std::string current;
  float current_width = 0;  // through the blanks of its last piece
  bool holds_piece = false;
  auto close_line = [&] {
    while (!current.empty() && is_blank(current.back())) current.pop_back();
    out.text += current;
    out.text += '\n';
    current.clear();
    current_width = 0;
    holds_piece = false;
  };
  std::size_t at = 0;
  while (at < line.size()) {
    Piece piece = piece_at(line, at);
    at = piece.end;
    std::string_view shown = line.substr(piece.begin, piece.shown_end - piece.begin);
    std::string_view blanks = line.substr(piece.shown_end, piece.end - piece.shown_end);
    float shown_width = measure(shown);
    if (holds_piece && current_width + shown_width > width) close_line();
    while (!holds_piece && shown_width > width && !shown.empty()) {
      if (has_digit(shown)) {
        // Never a break inside a number: the piece keeps its line, cut with "…".
        const std::size_t kept = fitting_prefix(shown, width - measure(k_ellipsis), measure);
        current.append(shown.substr(0, kept));
        current += k_ellipsis;
        out.cut = true;
        shown = {};
        blanks = {};
        close_line();
        break;
      }
      const std::size_t kept = fitting_prefix(shown, width, measure);
      current.append(shown.substr(0, kept));
      close_line();
      shown.remove_prefix(kept);
      shown_width = measure(shown);
    }
    if (shown.empty() && blanks.empty()) continue;
    current.append(shown);
    current.append(blanks);
    current_width += shown_width + measure(blanks);
    holds_piece = true;
  }
  if (holds_piece) close_line();
}

}  // namespace

BrokenText app_break_lines(std::string_view text, float width, const TextMeasure& measure) {
  BrokenText out;
  out.text.reserve(text.size() + 8);
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = text.find('\n', start);
    const std::string_view line = text.substr(start, feed == std::string_view::npos ? text.npos : feed - start);
    const std::size_t before = out.text.size();
    break_paragraph(line, width, measure, out);
    if (out.text.size() == before) out.text += '\n';
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  out.text.pop_back();  // the last line's feed
  return out;
}

BrokenText app_break_lines(std::string_view text, float width, const FontAt& at) {
  return app_break_lines(text, width, [&at](std::string_view run) { return ui_text_extent(at, run); });
}

// --- Drawing and the log ---

namespace {

struct WrapLog {
  bool on = false;
  std::vector<WrappedTextRecord> records;
};

}  // namespace

bool app_wrapped_text(std::string_view text, float width, std::string_view whole) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // As the toolkit's wrapped text: at the pushed wrap position, else at the contents' right edge.
  if (!(width > 0)) width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, std::max(window->DC.TextWrapPos, 0.0f));
  const FontAt at{ImGui::GetFont(), ImGui::GetFontSize()};
  struct Broken;
  const BrokenText& broken =
      frame_memo<Broken, BrokenText>({text, at.font, at.size, width}, [&] { return app_break_lines(text, width, at); });
  ImGui::PushTextWrapPos(-1.0f);  // the lines are made: no second wrapping by the toolkit
  ImGui::TextUnformatted(broken.text.data(), broken.text.data() + broken.text.size());
  ImGui::PopTextWrapPos();
  if (broken.cut && ImGui::IsItemHovered()) {
    const std::string_view shown = whole.empty() ? text : whole;
    ImGui::SetTooltip("%.*s", static_cast<int>(shown.size()), shown.data());
  }
  WrapLog& log = context_record<WrapLog>(*ImGui::GetCurrentContext());
  if (log.on) log.records.push_back({std::string(text), width, broken.text});
  return broken.cut;
}

void app_wrap_log_start(ImGuiContext& context) {
  WrapLog& log = context_record<WrapLog>(context);
  log.on = true;
  log.records.clear();
}

std::vector<WrappedTextRecord> app_wrap_log_take(ImGuiContext& context) {
  WrapLog& log = context_record<WrapLog>(context);
  log.on = false;
  return std::move(log.records);
}

}  // namespace telvar::desktop
