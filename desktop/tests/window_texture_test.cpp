// Textures painted through a renderer's bind callback, as the Vulkan window paints figures.

#include <gtest/gtest.h>

#include "imgui.h"
#include "ui_test_support.h"
#include "window/window_services.h"

namespace telvar::desktop {
namespace {

void bind_nothing(const ImDrawList*, const ImDrawCmd*) {}

class WindowTexture : public testing::HeadlessUi {
 protected:
  void TearDown() override {
    app_set_texture_maker({});
    HeadlessUi::TearDown();
  }
};

// A figure painted last in a window's draw list: ImGui trims the empty last command when the frame
// ends, and dimming behind the enlarged figure's window then changes the clip of whatever command is
// last. A callback left last made that abort.
TEST_F(WindowTexture, APaintedTextureLeavesNoCallbackLastOnceTheListIsTrimmed) {
  app_set_texture_maker({[](const std::uint8_t*, std::uint32_t, std::uint32_t) { return ImTextureID(nullptr); },
                         [](ImTextureID) {}, bind_nothing});
  bool callback_last = true;
  frame([&] {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    app_paint_texture(draw, ImTextureID(reinterpret_cast<void*>(7)), ImVec2(10, 10), ImVec2(110, 60));
    draw._PopUnusedDrawCmd();
    callback_last = draw.CmdBuffer.back().UserCallback != nullptr;
    draw.PushClipRect(ImVec2(0, 0), ImVec2(50, 50));  // aborted here
    draw.PopClipRect();
  });
  EXPECT_FALSE(callback_last);
}

}  // namespace
}  // namespace telvar::desktop
