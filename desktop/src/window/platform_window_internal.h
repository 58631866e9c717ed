// Shared only by the platform_window*.cpp files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "window/platform_window.h"

struct GLFWwindow;

namespace telvar::desktop::detail {

// What every renderer clears a frame to before the interface draws over it (red, green, blue, alpha).
struct ClearColour {
  float r, g, b, a;
};
inline constexpr ClearColour k_clear_colour{0.1f, 0.1f, 0.12f, 1.0f};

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

// Whether the last GLFW session could not start.
bool no_display();

// Window hints and the window itself, as every renderer makes it; nullptr with the error in `error`.
GLFWwindow* create_window(const WindowSpec& spec, std::string& error);

// Runs the GL renderers (Gl, Glow with its OpenGL 2 fallback) and the Vulkan one.
Result<std::monostate, std::string> run_gl(Renderer renderer, const WindowSpec& spec, const WindowHooks& hooks);
Result<std::monostate, std::string> run_vulkan(const WindowSpec& spec, const WindowHooks& hooks);

// Waits for input, a wake-up, a redraw that falls due, or, unless the window draws frames only on request,
// a short while so that work from other threads shows without a wake-up.
void wait_for_events();
// How long that wait may last, in seconds (infinity: until an event), with a redraw due at `wake_at` (infinity
// when none is) and the clock at `now`.
double frame_wait_seconds(double wake_at, double now, bool on_request);

// After the platform's new frame: the zoom-in pointer's stand-in when the last frame asked for it; the
// GUI works in points, the renderer draws pixels (zoom x the monitor's content scale per point); then
// the raw-input hook.
void begin_frame_input(GLFWwindow* window, const WindowHooks& hooks);

// A window runs, for wake-ups from other threads, drawing frames only on request or not. Starting a
// window also forgets the requests and pictures of an earlier attempt.
void mark_running(bool frames_on_request);
// No window runs.
void mark_stopped();

// Whether a picture of the frame just drawn was asked for; taking it clears the request.
bool take_picture_request();
// Hands the picture of the frame just drawn to the window, which gives it to the next frame.
void deliver_picture(WindowPicture picture);
// At the start of a frame: the picture delivered since the last frame becomes this frame's.
void begin_frame_picture();
// Whether the interface asked the window to close.
bool close_asked();
// The inner size in points that the interface asked for, taken once.
std::optional<std::pair<float, float>> take_resize_request();

// Calls the closing hook once, also when a hook threw: the App goes before the window does.
struct ClosingGuard {
  const WindowHooks& hooks;
  bool done = false;
  void close() {
    if (!done && hooks.closing) hooks.closing();
    done = true;
  }
  ~ClosingGuard() { close(); }
};

// Makes the GUI library's allocations throw std::bad_alloc when the system refuses them (it would write
// through the null pointer otherwise). Called before its context is made.
void gui_allocations_checked();
// Runs one frame's GUI calls. Memory the system refuses inside them ends the frame where it stood (the
// GUI's open windows and stacks closed, so that nothing after it finds a frame half made) and calls the
// memory_refused hook; false then, and the window should close.
bool run_frame_guarded(const WindowHooks& hooks, const std::function<void()>& frame);
// Runs the window's created hook; memory the system refuses for it (the fonts of a large window) is the
// window's failure to start, told with its reason, not the program's end.
Result<std::monostate, std::string> run_created_hook(const std::function<void()>& created);

}  // namespace telvar::desktop::detail
