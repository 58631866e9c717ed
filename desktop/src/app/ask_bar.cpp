#include "app/ask_bar.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"

namespace telvar::desktop {

AskKeysDone app_ask_keys(const AskKeys& keys, std::string& ask_text, const std::vector<std::string>& history,
                         std::optional<std::size_t>& cursor) {
  AskKeysDone done;
  if (keys.enter && !keys.shift && !keys.ctrl) {
    done.took_enter = true;
    done.submitted = true;
  }
  const bool one_line = ask_text.find('\n') == std::string::npos;
  if (keys.up && !keys.ctrl && one_line && !history.empty() && (ask_text.empty() || cursor)) {
    done.took_up = true;
    cursor = cursor ? (*cursor > 0 ? *cursor - 1 : 0) : history.size() - 1;
    ask_text = history[*cursor];
  }
  if (keys.down && !keys.ctrl && cursor) {
    done.took_down = true;
    if (*cursor + 1 < history.size()) {
      cursor = *cursor + 1;
      ask_text = history[*cursor];
    } else {
      cursor.reset();
      ask_text.clear();
    }
  }
  return done;
}

bool app_ask_submittable(std::string_view ask_text) { return !unicode::trim_white_space(ask_text).empty(); }

std::string app_ask_hint(std::string_view example, bool narrow, float row_width) {
  constexpr float k_row_less = 108, k_char_width = 7.4f;
  constexpr double k_prefix_chars = 18, k_least_chars = 20;
  std::string shown(example);
  if (narrow) {
    const double fit = std::floor(std::max(row_width - k_row_less, 0.0f) / k_char_width);
    const auto most = static_cast<std::size_t>(std::max(std::max(fit - k_prefix_chars, 0.0), k_least_chars));
    if (unicode::utf8_count(example) > most) {
      std::string_view head = example.substr(0, unicode::utf8_offset(example, most));
      // Trailing white space goes before the ellipsis; the leading stays.
      const std::string_view kept = unicode::trim_white_space(head);
      head = kept.empty() ? std::string_view{} : head.substr(0, kept.data() + kept.size() - head.data());
      shown = std::string(head) + "\xE2\x80\xA6";
    }
  }
  return "Ask in words, e.g. " + shown;
}

float app_ask_margin(float width) {
  constexpr float k_column_most = 1040, k_grid = 32;
  const float margin = std::max((width - std::min(width, k_column_most)) / 2, 0.0f);
  return std::round(margin * k_grid) / k_grid;
}

}  // namespace telvar::desktop
