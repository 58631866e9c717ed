// What the window lends the interface: textures made by its renderer, the zoom-in pointer, and the zoom
// and content scale that turn the interface's points into the renderer's pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imgui.h"

namespace telvar::desktop {

// --- Textures ---

// A texture made from straight-alpha RGBA pixels under a name; freed when the last holder lets go.
struct UiTextureRecord {
  std::string name;
  ImTextureID id = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::function<void(ImTextureID)> release;
  ~UiTextureRecord() {
    if (release) release(id);
  }
};
using UiTexture = std::shared_ptr<const UiTextureRecord>;

// How the running window's renderer makes and frees textures (interface thread only). Without one
// installed, textures are stand-ins with made-up ids, which is all that a window-less frame needs.
struct TextureMaker {
  std::function<ImTextureID(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height)> create;
  std::function<void(ImTextureID)> destroy;
  // Run by a draw list before it draws one of these textures, with the id as its data; none when the
  // renderer binds textures by their id itself.
  ImDrawCallback bind = nullptr;
};
// Installs the renderer's maker; an empty one uninstalls it, after which the textures it made are
// never freed through it (their renderer is gone).
void app_set_texture_maker(TextureMaker maker);
// A texture of the installed maker; `rgba` holds width x height x 4 bytes (the caller checks), rows top
// to bottom; linear filtering, clamped edges, no mipmaps.
UiTexture window_texture_new(std::string name, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

// Paints a texture over [min, max] in `draw`, through the installed maker's bind callback when it has one.
void app_paint_texture(ImDrawList& draw, ImTextureID id, ImVec2 min, ImVec2 max);

// --- The pointer ---

// The zoom-in pointer, over a figure. The toolkit has no such shape: it is told the pointing hand, and
// the window's platform layer puts its own stand-in in place when the last frame asked for it.
void app_pointer_zoom_in();
bool app_pointer_zoom_in_asked();

// --- Points and pixels ---

// The zoom factor and the monitor's content scale of a GUI context: one point is
// zoom x content scale pixels. The window draws in points and hands the renderer pixels.
void app_set_zoom(ImGuiContext& context, float zoom);
float app_zoom(ImGuiContext& context);
void app_set_monitor_scale(ImGuiContext& context, float scale);
float app_pixels_per_point(ImGuiContext& context);

}  // namespace telvar::desktop
