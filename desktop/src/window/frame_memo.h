// What a frame works out from a text it draws (the text cut or broken to a width), kept while frames draw
// it: a frame that changes nothing works nothing out again. The key holds all the value depends on: the
// text, the font and its size, the width. What no frame used since the last one is dropped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "imgui.h"
#include "window/context_record.h"

namespace telvar::desktop {

// A text drawn in a font at a size in a width; the memo keeps its own copy of the text.
template <class Text>
struct TextKeyOf {
  Text text;
  const void* font = nullptr;
  float size = 0;
  float width = 0;
};
using FrameTextKey = TextKeyOf<std::string_view>;

namespace detail {

using KeptTextKey = TextKeyOf<std::string>;

// Transparent: a lookup by a FrameTextKey copies no text.
struct TextKeyHash {
  using is_transparent = void;
  template <class K>
  std::size_t operator()(const K& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(std::string_view(k.text));
    for (const std::size_t part : {std::hash<const void*>{}(k.font), std::hash<float>{}(k.size),
                                   std::hash<float>{}(k.width)})
      h = h * 1000003u ^ part;
    return h;
  }
};
struct TextKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return a.font == b.font && a.size == b.size && a.width == b.width &&
           std::string_view(a.text) == std::string_view(b.text);
  }
};

struct FrameMemoTotal {
  std::size_t made = 0;
};

template <class Tag, class Value>
struct FrameMemo {
  struct Entry {
    Value value;
    int used = 0;
  };
  std::unordered_map<KeptTextKey, Entry, TextKeyHash, TextKeyEqual> kept;
  int frame = -1;
};

}  // namespace detail

// The rule of every store of what frames work out: each entry notes the frame that last used it
// (`used_of(entry)`), and the first call in a frame drops from `kept` what no frame used since the last
// one; `swept` is the frame that last did. Gives the current frame.
template <class Kept, class UsedOf>
int frame_memo_sweep(Kept& kept, int& swept, UsedOf used_of) {
  const int frame = ImGui::GetFrameCount();
  // Calls outside frames (no frame count moves) must not grow it without end either.
  constexpr std::size_t k_most = 4096;
  if (frame != swept || kept.size() >= k_most) {
    std::erase_if(kept, [&](const auto& entry) { return used_of(entry) < frame - 1; });
    if (kept.size() >= k_most) kept.clear();
    swept = frame;
  }
  return frame;
}

// The value kept under `key` in the memo `Tag` of the current context, made by `make()` when none is.
// The reference holds until the next call.
template <class Tag, class Value, class Make>
const Value& frame_memo(const FrameTextKey& key, Make make) {
  ImGuiContext& context = *ImGui::GetCurrentContext();
  auto& memo = context_record<detail::FrameMemo<Tag, Value>>(context);
  const int frame = frame_memo_sweep(memo.kept, memo.frame, [](const auto& kept) { return kept.second.used; });
  if (const auto found = memo.kept.find(key); found != memo.kept.end()) {
    found->second.used = frame;
    return found->second.value;
  }
  ++context_record<detail::FrameMemoTotal>(context).made;
  detail::KeptTextKey kept{std::string(key.text), key.font, key.size, key.width};
  return memo.kept.emplace(std::move(kept), typename detail::FrameMemo<Tag, Value>::Entry{make(), frame})
      .first->second.value;
}

// How many values the memos of `context` made.
inline std::size_t frame_memo_made(ImGuiContext& context) {
  return context_record<detail::FrameMemoTotal>(context).made;
}

}  // namespace telvar::desktop
