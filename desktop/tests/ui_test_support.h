// A Dear ImGui context without a window: the fonts and theme installed, frames run by hand with a
// pointer and keys the test moves. ImGui needs no renderer to lay out and build its draw lists.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "imgui.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace telvar::desktop::testing {

class HeadlessUi : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1000, 700);
    io.DeltaTime = 1.0f / 60;
    io.KeyMap[ImGuiKey_Escape] = k_escape;
    app_install_fonts(*context_);
    app_apply_theme(*context_, false);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);  // what a renderer does before its first frame
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One frame with `body` drawn inside a plain window at the top left.
  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 500));
    ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    body();
    ImGui::End();
    ImGui::Render();
  }

  void pointer(ImVec2 at, bool down) {
    ImGui::GetIO().MousePos = at;
    ImGui::GetIO().MouseDown[0] = down;
  }
  void escape(bool down) { ImGui::GetIO().KeysDown[k_escape] = down; }

  static constexpr int k_escape = 300;
  ImGuiContext* context_ = nullptr;
};

}  // namespace telvar::desktop::testing
