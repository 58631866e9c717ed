// The window on this platform: GLFW with Dear ImGui drawn by one of the renderers. One attempt per
// call; the window start chooses the renderers and the order in which they are tried.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "window/renderer.h"
#include "base/result.h"

namespace telvar::desktop {

struct WindowSpec {
  std::string title;
  std::string app_id;
  float width = 1320;  // inner size in points
  float height = 860;
  float min_width = 640;
  float min_height = 480;
  // A frame only when something asks for one (input, a wake-up, a redraw that falls due): a driven
  // window's runner asks for every frame it needs, so one that waits on a worker draws nothing. A
  // person's window also draws every tenth of a second.
  bool frames_on_request = false;
};

struct WindowHooks {
  std::function<void()> created;    // once, when the window and the GUI context exist
  std::function<void()> raw_input;  // before each frame, with the frame's input in ImGui's IO
  std::function<void()> frame;      // builds one frame of the GUI, between NewFrame and Render
  std::function<void()> closing;    // once, before the window and the renderer are torn down
  // Once, when the system refused memory inside a frame's GUI calls (the library's own allocations, a
  // large window's draw lists): that frame is dropped and the window closes after the hook.
  std::function<void()> memory_refused;
};

// Asks the running window for a new frame after `seconds` (0: at once). Any thread; a window that is
// not running ignores it.
void platform_window_wake(double seconds);

// A picture of the window as drawn: rows from the top, four bytes a pixel (red, green, blue, alpha).
// Pixels that do not cover width x height mean the renderer could not read the frame back.
struct WindowPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  std::string missing;  // why there are no pixels, when that is known (the system refused their memory)
};

// The reason a picture of `width` x `height` pixels has none when the system refused their memory.
std::string window_picture_refused(std::uint32_t width, std::uint32_t height);

// Why a window did not start when the system refused the memory for its fonts and state: another
// renderer would need the same memory, so none is tried after it.
inline constexpr std::string_view k_window_start_memory_refused =
    "the system refused the memory for the window's fonts and state (MemoryError)";


// Asks for a picture of the next frame the window draws. The renderer reads the frame back after
// drawing it, and the picture arrives with a later frame (platform_window_frame_picture). Interface
// thread only, as are the two below.
void platform_window_request_picture();
// The picture that arrived with the frame being built, none in most frames.
std::shared_ptr<const WindowPicture> platform_window_frame_picture();
// Closes the running window after the frame being built.
void platform_window_close();
// Gives the running window an inner size of `width` x `height` points at the start of the next frame
// (points x the context's pixels per point, in the platform's window units).
void platform_window_resize(float width, float height);

// Whether the last attempt to open a window found no display to open it on: the windowing system
// itself could not start (on Linux: no X server to connect to).
bool platform_window_no_display();

// Opens the window with `renderer` and runs its event loop on the calling (main) thread until the
// window is closed. An error when the renderer or the window cannot start; its text goes to the log.
Result<std::monostate, std::string> platform_window_run(Renderer renderer, const WindowSpec& spec,
                                                        const WindowHooks& hooks);

}  // namespace telvar::desktop
