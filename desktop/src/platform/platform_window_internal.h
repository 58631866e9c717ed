// Shared only by the platform_window*.cpp files.
#pragma once

#include <string>
#include <variant>

#include "platform/platform_window.h"

struct GLFWwindow;

namespace telvar::desktop::detail {

// GLFW started for one attempt, with its last error text kept; terminated when destroyed.
class GlfwSession {
 public:
  GlfwSession();
  ~GlfwSession();
  GlfwSession(const GlfwSession&) = delete;
  GlfwSession& operator=(const GlfwSession&) = delete;
  bool ok() const { return ok_; }
  // The last error GLFW reported, or `fallback` when it reported none.
  static std::string last_error(const char* fallback);

 private:
  bool ok_ = false;
};

// Window hints and the window itself, as every renderer makes it; nullptr with the error in `error`.
GLFWwindow* create_window(const WindowSpec& spec, std::string& error);

// Runs the GL renderers (Gl, Glow with its OpenGL 2 fallback) and the Vulkan one.
Result<std::monostate, std::string> run_gl(Renderer renderer, const WindowSpec& spec, const WindowHooks& hooks);
Result<std::monostate, std::string> run_vulkan(const WindowSpec& spec, const WindowHooks& hooks);

// Waits for input, or a short while so that work from other threads shows without a redraw request.
void wait_for_events();

}  // namespace telvar::desktop::detail
