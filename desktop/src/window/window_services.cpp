// --- Index ---
// Textures           app_set_texture_maker, window_texture_new, app_paint_texture
// The pointer        app_pointer_zoom_in, app_pointer_zoom_in_asked
// Points and pixels  app_set_zoom, app_zoom, app_set_monitor_scale, app_pixels_per_point
#include "window/window_services.h"

#include <utility>

#include "window/context_record.h"

namespace telvar::desktop {

// --- Textures ---

namespace {

// The installed maker, shared with the textures it made so that they can tell whether it is gone.
struct InstalledMaker {
  TextureMaker maker;
  bool live = true;
};
std::shared_ptr<InstalledMaker> g_maker;  // interface thread only
std::uintptr_t g_stand_in_id = 0;

}  // namespace

void app_set_texture_maker(TextureMaker maker) {
  if (g_maker) g_maker->live = false;
  g_maker = maker.create ? std::make_shared<InstalledMaker>(InstalledMaker{std::move(maker), true}) : nullptr;
}

UiTexture window_texture_new(std::string name, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
  auto record = std::make_shared<UiTextureRecord>();
  record->name = std::move(name);
  record->width = width;
  record->height = height;
  if (g_maker) {
    record->id = g_maker->maker.create(rgba, width, height);
    record->release = [maker = g_maker](ImTextureID id) {
      if (maker->live && maker->maker.destroy) maker->maker.destroy(id);
    };
  } else {
    record->id = reinterpret_cast<ImTextureID>(++g_stand_in_id);
  }
  return record;
}

void app_paint_texture(ImDrawList& draw, ImTextureID id, ImVec2 min, ImVec2 max) {
  const ImDrawCallback bind = g_maker ? g_maker->maker.bind : nullptr;
  if (bind != nullptr) draw.AddCallback(bind, id);
  draw.AddImage(id, min, max);
  if (bind == nullptr) return;
  draw.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  // The command that follows a callback is empty, and merging a split draw list (a table, an enlarged
  // figure's window) drops an empty last command: the callback would then be last, and the next clip
  // change trips ImGui's assertion that a callback's command is never reused. An invisible, zero-area
  // triangle keeps the command that follows it.
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  draw.PrimReserve(3, 3);
  for (int corner = 0; corner < 3; ++corner) draw.PrimVtx(min, uv, IM_COL32(0, 0, 0, 0));
}

// --- The pointer ---

namespace {

int g_zoom_in_frame = -1;  // interface thread only

}  // namespace

void app_pointer_zoom_in() {
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  g_zoom_in_frame = ImGui::GetFrameCount();
}

bool app_pointer_zoom_in_asked() { return g_zoom_in_frame == ImGui::GetFrameCount(); }

// --- Points and pixels ---

namespace {

struct PixelScale {
  float zoom = 1;           // the user's zoom factor
  float monitor_scale = 1;  // the monitor's content scale, as the window last saw it
};

}  // namespace

void app_set_zoom(ImGuiContext& context, float zoom) { context_record<PixelScale>(context).zoom = zoom; }
float app_zoom(ImGuiContext& context) { return context_record<PixelScale>(context).zoom; }
void app_set_monitor_scale(ImGuiContext& context, float scale) {
  context_record<PixelScale>(context).monitor_scale = scale > 0 ? scale : 1;
}
float app_pixels_per_point(ImGuiContext& context) {
  const PixelScale& scale = context_record<PixelScale>(context);
  return scale.zoom * scale.monitor_scale;
}

}  // namespace telvar::desktop
