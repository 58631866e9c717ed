// The headless frame driver: a GUI context without a window (CPU font atlas, stand-in textures) that
// runs the App's frames by hand, with keys and a window size the test sets, and reads what the frames
// recorded. The workers are real: frames are run until their messages have arrived.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include "app/app.h"
#include "desktop_test_support.h"
#include "launch/window_start.h"
#include "ui_test_support.h"

namespace telvar::desktop::testing {

class HeadlessApp : public HeadlessUi {
 protected:
  void SetUp() override {
    test_local_app_data();
    HeadlessUi::SetUp();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1320, 860);
    // The window's GLFW input indexes keys by GLFW key code; the driver does the same.
    io.KeyMap[ImGuiKey_Enter] = 257;
    io.KeyMap[ImGuiKey_Escape] = 256;
    io.KeyMap[ImGuiKey_RightArrow] = 262;
    io.KeyMap[ImGuiKey_LeftArrow] = 263;
    io.KeyMap[ImGuiKey_DownArrow] = 264;
    io.KeyMap[ImGuiKey_UpArrow] = 265;
    io.KeyMap[ImGuiKey_KeyPadEnter] = 335;
  }
  void TearDown() override {
    // Workers still running send into a channel whose receiver is gone: their messages are dropped.
    redraw_.switch_off();
    app_.reset();
    // The process's statics outlive no worker: wait for them before the test ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (app_workers_running() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    HeadlessUi::TearDown();
  }

  App& start(const LaunchOptions& options = {}) {
    app_ = app_new_launched(*context_, options, Renderer::Glow, redraw_);
    return *app_;
  }

  // One frame: the raw-input hook, then the App's update.
  void run_frame() {
    app_raw_input_hook(*app_, ImGui::GetIO());
    ImGui::NewFrame();
    app_update(*app_);
    ImGui::Render();
  }

  // Frames until `done` holds, at most `seconds` long.
  bool frames_until(const std::function<bool()>& done, double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      run_frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Frames until no reading or computation of the App runs.
  bool frames_until_idle(double seconds = 60) {
    return frames_until([this] {
      const CapPage* page = app_->cap_page();
      return !app_->reading_busy && (page == nullptr || !page->computing);
    }, seconds);
  }

  void key(int index, bool down, bool ctrl = false) {
    ImGui::GetIO().KeysDown[index] = down;
    ImGui::GetIO().KeyCtrl = ctrl;
  }

  // A key pressed in one frame and let go in the next.
  void press(int index) {
    key(index, true);
    run_frame();
    key(index, false);
    run_frame();
  }

  // A click on the middle of `r`, pressed in one frame and let go in the next.
  void click(const UiRect& r) {
    const ImVec2 middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pointer(middle, true);
    run_frame();
    pointer(middle, false);
    run_frame();
  }

  // A click on the middle of what the last frame recorded under `name`.
  void click(const std::string& name) {
    const auto found = app_->last_rects.rectangles.find(name);
    ASSERT_NE(found, app_->last_rects.rectangles.end()) << name;
    click(found->second);
  }

  std::unique_ptr<App> app_;
  std::atomic<int> redraws_{0};
  std::atomic<double> last_delay_{-1};
  RedrawHandle redraw_{[this](double seconds) {
    ++redraws_;
    last_delay_ = seconds;
  }};
};

// The lines of what a run printed, each without its line feed (a last line without one is dropped).
inline std::vector<std::string> printed_lines(const std::string& out) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  return lines;
}

}  // namespace telvar::desktop::testing
