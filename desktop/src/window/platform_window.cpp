// --- Index ---
// GLFW session        start, errors, window creation
// Window requests     pictures of the window, closing
// OpenGL renderers    gl (OpenGL ES 3), glow (OpenGL 3.3, else OpenGL 2)
// Dispatch            platform_window_run
#include "window/platform_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl2.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_opengles3.h"
#include "imgui_internal.h"
#include "window/platform_window_internal.h"
#include "window/window_icon.h"
#include "window/window_services.h"

namespace telvar::desktop::detail {

// --- GLFW session ---

namespace {

// GLFW runs on the main thread only, so its last error needs no guard.
std::string g_glfw_error;
bool g_no_display = false;

void on_glfw_error(int code, const char* description) {
  g_glfw_error = description != nullptr ? description : "GLFW error " + std::to_string(code);
}

}  // namespace

GlfwSession::GlfwSession() {
  g_glfw_error.clear();
  glfwSetErrorCallback(on_glfw_error);
  ok_ = glfwInit() == GLFW_TRUE;
  // GLFW starts whenever it can reach a display; everything else fails later, with the window.
  g_no_display = !ok_;
}

namespace {

// GLFW has no zoom-in cursor: its crosshair stands in over a figure that a click enlarges. Made once per
// GLFW session; glfwTerminate frees it.
GLFWcursor* g_zoom_in_cursor = nullptr;

}  // namespace

GlfwSession::~GlfwSession() {
  g_zoom_in_cursor = nullptr;
  if (ok_) glfwTerminate();
}

bool no_display() { return g_no_display; }

std::string GlfwSession::last_error(const char* fallback) {
  return g_glfw_error.empty() ? std::string(fallback) : g_glfw_error;
}

GLFWwindow* create_window(const WindowSpec& spec, std::string& error) {
  glfwWindowHintString(GLFW_X11_CLASS_NAME, spec.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, spec.app_id.c_str());
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  g_glfw_error.clear();
  GLFWwindow* window = glfwCreateWindow(static_cast<int>(spec.width), static_cast<int>(spec.height),
                                        spec.title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    error = GlfwSession::last_error("the window could not be created");
    return nullptr;
  }
  glfwSetWindowSizeLimits(window, static_cast<int>(spec.min_width), static_cast<int>(spec.min_height),
                          GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (const std::optional<PngPixels>& icon = window_icon()) {
    // GLFW copies the pixels; a platform without window icons reports an error that is no failure here.
    GLFWimage image{static_cast<int>(icon->width), static_cast<int>(icon->height),
                    const_cast<unsigned char*>(icon->rgba.data())};
    glfwSetWindowIcon(window, 1, &image);
    g_glfw_error.clear();
  }
  return window;
}

namespace {

// When a delayed redraw is due, in glfwGetTime seconds; infinity when none is asked for.
std::atomic<double> g_wake_at{INFINITY};
std::atomic<bool> g_running{false};
std::atomic<bool> g_frames_on_request{false};

}  // namespace

double frame_wait_seconds(double wake_at, double now, bool on_request) {
  // Other threads' results arrive with a wake-up; in a person's window a short timeout is the safety net.
  constexpr double k_idle_seconds = 0.1;
  const double due = std::max(wake_at - now, 0.0);
  return on_request ? due : std::min(due, k_idle_seconds);
}

void wait_for_events() {
  const double wait = frame_wait_seconds(g_wake_at.load(), glfwGetTime(), g_frames_on_request.load());
  if (std::isinf(wait))
    glfwWaitEvents();
  else
    glfwWaitEventsTimeout(wait);
  // Only the redraw that fell due is forgotten: an earlier one asked for meanwhile by another thread stays.
  double due = g_wake_at.load();
  if (glfwGetTime() >= due) g_wake_at.compare_exchange_strong(due, INFINITY);
}

void begin_frame_input(GLFWwindow* window, const WindowHooks& hooks) {
  begin_frame_picture();
  ImGuiContext& context = *ImGui::GetCurrentContext();
  // The platform's new frame has just set the pointer shape the last frame asked for.
  if (app_pointer_zoom_in_asked()) {
    if (g_zoom_in_cursor == nullptr) g_zoom_in_cursor = glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
    if (g_zoom_in_cursor != nullptr) glfwSetCursor(window, g_zoom_in_cursor);
  }
  float scale_x = 1, scale_y = 1;
  glfwGetWindowContentScale(window, &scale_x, &scale_y);
  app_set_monitor_scale(context, scale_x);
  const float ppp = app_pixels_per_point(context);
  int pixels_w = 0, pixels_h = 0, window_w = 0, window_h = 0;
  glfwGetFramebufferSize(window, &pixels_w, &pixels_h);
  glfwGetWindowSize(window, &window_w, &window_h);
  if (const auto size = take_resize_request(); size && pixels_w > 0 && pixels_h > 0) {
    // GLFW sizes a window in screen units, which are pixels on some platforms and not on others.
    const float units_w = size->first * ppp * static_cast<float>(window_w) / static_cast<float>(pixels_w);
    const float units_h = size->second * ppp * static_cast<float>(window_h) / static_cast<float>(pixels_h);
    glfwSetWindowSize(window, static_cast<int>(std::lround(units_w)), static_cast<int>(std::lround(units_h)));
    glfwGetFramebufferSize(window, &pixels_w, &pixels_h);
    glfwGetWindowSize(window, &window_w, &window_h);
  }
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(pixels_w) / ppp, static_cast<float>(pixels_h) / ppp);
  io.DisplayFramebufferScale = ImVec2(ppp, ppp);
  if (window_w > 0 && io.MousePos.x > -FLT_MAX) {
    const float to_points = static_cast<float>(pixels_w) / static_cast<float>(window_w) / ppp;
    io.MousePos = ImVec2(io.MousePos.x * to_points, io.MousePos.y * to_points);
  }
  if (hooks.raw_input) hooks.raw_input();
}

// --- Window requests ---

namespace {

// The interface thread's requests to its window; that thread also runs the window, so no guard.
bool g_picture_asked = false;
std::shared_ptr<const WindowPicture> g_delivered_picture;
std::shared_ptr<const WindowPicture> g_frame_picture;
bool g_close_asked = false;
std::optional<std::pair<float, float>> g_resize_asked;  // points

}  // namespace

void mark_running(bool frames_on_request) {
  g_frames_on_request.store(frames_on_request);
  g_wake_at.store(0.0);  // the first frame is drawn at once, whatever events come
  g_picture_asked = false;
  g_delivered_picture.reset();
  g_frame_picture.reset();
  g_close_asked = false;
  g_resize_asked.reset();
  g_running.store(true);
}

void mark_stopped() {
  g_frames_on_request.store(false);
  g_running.store(false);
}

bool take_picture_request() { return std::exchange(g_picture_asked, false); }

void deliver_picture(WindowPicture picture) {
  g_delivered_picture = std::make_shared<const WindowPicture>(std::move(picture));
}

void begin_frame_picture() { g_frame_picture = std::exchange(g_delivered_picture, nullptr); }

bool close_asked() { return g_close_asked; }

std::optional<std::pair<float, float>> take_resize_request() {
  return std::exchange(g_resize_asked, std::nullopt);
}

namespace {

// The frame just drawn, read from the back buffer before it is shown. GL's rows run from the bottom;
// the framebuffer may keep no alpha, and the window is opaque.
WindowPicture read_gl_picture(int width, int height) {
  WindowPicture picture;
  picture.width = static_cast<std::uint32_t>(std::max(width, 0));
  picture.height = static_cast<std::uint32_t>(std::max(height, 0));
  const std::size_t row = std::size_t{picture.width} * 4;
  // A large window's two copies are tens of megabytes: memory the system refuses fails the step that
  // asked for the picture, not the window.
  std::vector<std::uint8_t> bottom_up;
  try {
    bottom_up.resize(row * picture.height);
    picture.rgba.reserve(bottom_up.size());
  } catch (const std::bad_alloc&) {
    picture.missing = window_picture_refused(picture.width, picture.height);
    return picture;
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  if (glGetError() != GL_NO_ERROR) return picture;
  picture.rgba.resize(bottom_up.size());
  for (std::size_t y = 0; y < picture.height; ++y)
    std::memcpy(picture.rgba.data() + y * row, bottom_up.data() + (picture.height - 1 - y) * row, row);
  for (std::size_t alpha = 3; alpha < picture.rgba.size(); alpha += 4) picture.rgba[alpha] = 255;
  return picture;
}

}  // namespace

// Textures of the GL renderers: straight RGBA, linear filtering, clamped edges, no mipmaps.
TextureMaker gl_texture_maker() {
  TextureMaker maker;
  maker.create = [](const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
  };
  maker.destroy = [](ImTextureID id) {
    const GLuint texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
    glDeleteTextures(1, &texture);
  };
  return maker;
}

// --- OpenGL renderers ---

namespace {

enum class GlFlavour { Es3, Gl33, Gl2 };

void hint_flavour(GlFlavour flavour) {
  glfwDefaultWindowHints();
  switch (flavour) {
    case GlFlavour::Es3:
      glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
      break;
    case GlFlavour::Gl33:
      glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
      glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
      break;
    case GlFlavour::Gl2:
      glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
      break;
  }
}

bool init_backend(GlFlavour flavour) {
  switch (flavour) {
    case GlFlavour::Es3: return ImGui_ImplOpenGLES3_Init("#version 300 es");
    case GlFlavour::Gl33: return ImGui_ImplOpenGL3_Init("#version 330");
    case GlFlavour::Gl2: return ImGui_ImplOpenGL2_Init();
  }
  return false;
}

void backend_new_frame(GlFlavour flavour) {
  switch (flavour) {
    case GlFlavour::Es3: ImGui_ImplOpenGLES3_NewFrame(); break;
    case GlFlavour::Gl33: ImGui_ImplOpenGL3_NewFrame(); break;
    case GlFlavour::Gl2: ImGui_ImplOpenGL2_NewFrame(); break;
  }
}

void backend_render(GlFlavour flavour, ImDrawData* data) {
  switch (flavour) {
    case GlFlavour::Es3: ImGui_ImplOpenGLES3_RenderDrawData(data); break;
    case GlFlavour::Gl33: ImGui_ImplOpenGL3_RenderDrawData(data); break;
    case GlFlavour::Gl2: ImGui_ImplOpenGL2_RenderDrawData(data); break;
  }
}

void backend_shutdown(GlFlavour flavour) {
  switch (flavour) {
    case GlFlavour::Es3: ImGui_ImplOpenGLES3_Shutdown(); break;
    case GlFlavour::Gl33: ImGui_ImplOpenGL3_Shutdown(); break;
    case GlFlavour::Gl2: ImGui_ImplOpenGL2_Shutdown(); break;
  }
}

// Tears down what one GL attempt set up, in reverse order, also when a hook throws.
struct GlTeardown {
  GLFWwindow* window = nullptr;
  GlFlavour flavour = GlFlavour::Gl33;
  bool context = false, platform = false, renderer = false;
  ~GlTeardown() {
    mark_stopped();
    app_set_texture_maker({});
    if (renderer) backend_shutdown(flavour);
    if (platform) ImGui_ImplGlfw_Shutdown();
    if (context) ImGui::DestroyContext();
    if (window != nullptr) glfwDestroyWindow(window);
  }
};

}  // namespace

Result<std::monostate, std::string> run_gl(Renderer renderer, const WindowSpec& spec, const WindowHooks& hooks) {
  GlfwSession glfw;
  if (!glfw.ok()) return "GLFW could not start: " + GlfwSession::last_error("no display");
  // glow falls back to an OpenGL 2 context when the driver has no OpenGL 3.3: the last resort.
  const std::vector<GlFlavour> flavours =
      renderer == Renderer::Gl ? std::vector{GlFlavour::Es3} : std::vector{GlFlavour::Gl33, GlFlavour::Gl2};
  GlTeardown down;
  std::string error;
  for (GlFlavour flavour : flavours) {
    hint_flavour(flavour);
    down.window = create_window(spec, error);
    if (down.window != nullptr) {
      down.flavour = flavour;
      break;
    }
  }
  if (down.window == nullptr) return error;
  glfwMakeContextCurrent(down.window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  gui_allocations_checked();
  ImGui::CreateContext();
  down.context = true;
  ImGui::GetIO().IniFilename = nullptr;  // the window keeps no layout file
  down.platform = ImGui_ImplGlfw_InitForOpenGL(down.window, true);
  if (!down.platform) return std::string("the GLFW backend could not start");
  down.renderer = init_backend(down.flavour);
  if (!down.renderer) return std::string("the OpenGL backend could not start");

  app_set_texture_maker(gl_texture_maker());
  mark_running(spec.frames_on_request);
  ClosingGuard closing{hooks};
  if (auto created = run_created_hook(hooks.created); !created) return created.error();
  while (!glfwWindowShouldClose(down.window) && !close_asked()) {
    wait_for_events();
    // The first frame makes the font texture: refused memory for it is the window's failure to start.
    try {
      backend_new_frame(down.flavour);
    } catch (const std::bad_alloc&) {
      return std::string(k_window_start_memory_refused);
    }
    const bool drawn = run_frame_guarded(hooks, [&] {
      ImGui_ImplGlfw_NewFrame();
      begin_frame_input(down.window, hooks);
      ImGui::NewFrame();
      if (hooks.frame) hooks.frame();
      ImGui::Render();
      int width = 0, height = 0;
      glfwGetFramebufferSize(down.window, &width, &height);
      glViewport(0, 0, width, height);
      glClearColor(k_clear_colour.r, k_clear_colour.g, k_clear_colour.b, k_clear_colour.a);
      glClear(GL_COLOR_BUFFER_BIT);
      backend_render(down.flavour, ImGui::GetDrawData());
      if (take_picture_request()) deliver_picture(read_gl_picture(width, height));
    });
    if (!drawn) break;
    glfwSwapBuffers(down.window);
  }
  closing.close();
  return std::monostate{};
}

}  // namespace telvar::desktop::detail

namespace telvar::desktop {

namespace detail {

void gui_allocations_checked() {
  ImGui::SetAllocatorFunctions(
      [](std::size_t bytes, void*) -> void* {
        void* at = std::malloc(bytes);
        if (at == nullptr && bytes != 0) throw std::bad_alloc();
        return at;
      },
      [](void* at, void*) { std::free(at); });
}

bool run_frame_guarded(const WindowHooks& hooks, const std::function<void()>& frame) {
  try {
    frame();
    return true;
  } catch (const std::bad_alloc&) {
  }
  // Ended, so that the closing and the GUI's teardown find no frame half made; its end may be refused too.
  if (ImGuiContext* context = ImGui::GetCurrentContext(); context != nullptr && context->WithinFrameScope) {
    try {
      ImGui::ErrorCheckEndFrameRecover(nullptr);
      ImGui::EndFrame();
    } catch (const std::bad_alloc&) {
    }
  }
  if (hooks.memory_refused) hooks.memory_refused();
  return false;
}

Result<std::monostate, std::string> run_created_hook(const std::function<void()>& created) {
  if (!created) return std::monostate{};
  try {
    created();
  } catch (const std::bad_alloc&) {
    return std::string(k_window_start_memory_refused);
  }
  return std::monostate{};
}

}  // namespace detail

std::string window_picture_refused(std::uint32_t width, std::uint32_t height) {
  const double megabytes = static_cast<double>(width) * height * 4 / (1 << 20);
  return fmt::format("the system refused the memory for a picture of the window ({} x {} pixels, {:.0f} MB) "
                     "(MemoryError)",
                     width, height, megabytes);
}

bool platform_window_no_display() { return detail::no_display(); }

void platform_window_wake(double seconds) {
  // Called under the redraw link's lock, which the window takes before it closes: never after.
  if (!detail::g_running.load()) return;
  if (seconds <= 0) {
    glfwPostEmptyEvent();
    return;
  }
  const double at = glfwGetTime() + seconds;
  double current = detail::g_wake_at.load();
  while (at < current && !detail::g_wake_at.compare_exchange_weak(current, at)) {
  }
  glfwPostEmptyEvent();
}

void platform_window_request_picture() { detail::g_picture_asked = true; }

std::shared_ptr<const WindowPicture> platform_window_frame_picture() { return detail::g_frame_picture; }

void platform_window_close() { detail::g_close_asked = true; }

void platform_window_resize(float width, float height) { detail::g_resize_asked = std::pair{width, height}; }

// --- Dispatch ---

Result<std::monostate, std::string> platform_window_run(Renderer renderer, const WindowSpec& spec,
                                                        const WindowHooks& hooks) {
  switch (renderer) {
    case Renderer::Dx12: return std::string("Direct3D 12 is not available on this platform");
    case Renderer::Vulkan: return detail::run_vulkan(spec, hooks);
    case Renderer::Gl:
    case Renderer::Glow: return detail::run_gl(renderer, spec, hooks);
  }
  return std::string("unknown renderer");
}

}  // namespace telvar::desktop
