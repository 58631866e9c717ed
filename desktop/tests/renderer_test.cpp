/*
 * Checks how the renderer is chosen at start and how a GUI frame ends when memory runs out. The
 * table tests take the choice in stages: a name becomes a renderer, the text of the avoid file
 * becomes a list, and request and list together become an order to try. The window start test then
 * runs those stages through a real file and an environment variable, state that outlives the test
 * unless it is put back. The last test needs a live ImGui context, which its fixture supplies.
 */
#include "window/renderer.h"

#include <gtest/gtest.h>

#include "desktop_test_support.h"
#include "launch/window_start.h"
#include "platform/platform_env.h"
#include "window/platform_window_internal.h"
#include "imgui_internal.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using R = Renderer;

// Case and surrounding whitespace are ignored, but a space inside a name is not. "gl" and "opengl"
// are different renderers: the first gives Gl, the second Glow.
TEST(RendererParse, NamesAndAliases) {
  struct Case {
    const char* text;
    std::optional<Renderer> expected;
  };
  const Case cases[] = {
      {"dx12", R::Dx12},     {"D3D12", R::Dx12},   {"directx", R::Dx12}, {"vk", R::Vulkan},
      {" Vulkan\t", R::Vulkan}, {"gl", R::Gl},      {"GLES", R::Gl},      {"wgpu-gl", R::Gl},
      {"glow", R::Glow},     {"OpenGL", R::Glow},  {"", std::nullopt},   {"metal", std::nullopt},
      {"g l", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(app_renderer_parse(c.text), c.expected) << c.text;
}

TEST(RendererFile, AvoidLinesAreRead) {
  struct Case {
    const char* text;
    std::vector<Renderer> expected;
  };
  const Case cases[] = {
      {"avoid=vulkan,dx12\n", {R::Vulkan, R::Dx12}},
      {" avoid=dx12\nAVOID=glow\n", {}},                 // only lines that begin with exactly "avoid="
      {"avoid= DX12 , , unknown", {R::Dx12}},            // trimmed, any case, unknown pieces skipped
      {"avoid=glow\r\nother\navoid=glow,vk", {R::Glow, R::Glow, R::Vulkan}},  // both lines, duplicates kept
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(renderer_avoid_list_from_text(c.text), c.expected) << c.text;
}

// Avoided renderers move to the back instead of being dropped, so there is still something to try.
// An explicit request stays first even when it is on the avoid list, and Gl appears only when
// requested.
TEST(RendererTryList, RequestFirstAvoidedLast) {
  struct Case {
    std::optional<Renderer> requested;
    std::vector<Renderer> avoid;
    std::vector<Renderer> expected;
    // True only when the avoid list covers the whole default order, which leaves nothing to
    // prefer.
    bool reset;
  };
  const Case cases[] = {
      {std::nullopt, {}, {R::Dx12, R::Vulkan, R::Glow}, false},
      {std::nullopt, {R::Dx12}, {R::Vulkan, R::Glow, R::Dx12}, false},
      {std::nullopt, {R::Dx12, R::Vulkan, R::Glow}, {R::Dx12, R::Vulkan, R::Glow}, true},
      {R::Gl, {}, {R::Gl, R::Dx12, R::Vulkan, R::Glow}, false},
      {R::Glow, {}, {R::Glow, R::Dx12, R::Vulkan}, false},
      {R::Vulkan, {R::Vulkan}, {R::Vulkan, R::Dx12, R::Glow}, false},
  };
  for (const Case& c : cases) {
    bool reset = false;
    EXPECT_EQ(renderer_try_list(c.requested, c.avoid, reset), c.expected);
    EXPECT_EQ(reset, c.reset);
  }
}

TEST(RendererFile, WindowStartReadsAndResetsTheFile) {
  testing::test_local_app_data();
  const auto saved = platform::env_get("TELVAR_RENDERER");
  // An inherited value would count as a request and change the orders expected below.
  platform::env_set("TELVAR_RENDERER", std::nullopt);

  log_write_avoid_renderers({R::Vulkan, R::Dx12});
  EXPECT_EQ(testing::read_file(log_renderer_file_path()), "avoid=vulkan,dx12\n");
  EXPECT_EQ(log_read_avoid_renderers(), (std::vector{R::Vulkan, R::Dx12}));
  // Glow is the only one not avoided, so it leads; the other two follow in default order, not in
  // the file's order.
  EXPECT_EQ(app_renderers_to_try(std::nullopt), (std::vector{R::Glow, R::Dx12, R::Vulkan}));

  testing::write_file(log_renderer_file_path(), "avoid=dx12,vulkan,glow\n");
  // An unknown name counts as no request. With all three avoided the default order returns, and
  // the call itself rewrites the file with an empty list.
  EXPECT_EQ(app_renderers_to_try(std::string("nonsense")), (std::vector{R::Dx12, R::Vulkan, R::Glow}));
  EXPECT_EQ(testing::read_file(log_renderer_file_path()), "avoid=\n");

  // The environment names the renderer when the command line does not; the command line wins.
  platform::env_set("TELVAR_RENDERER", "opengl");
  EXPECT_EQ(app_renderers_to_try(std::nullopt), (std::vector{R::Glow, R::Dx12, R::Vulkan}));
  EXPECT_EQ(app_renderers_to_try(std::string("gles")), (std::vector{R::Gl, R::Dx12, R::Vulkan, R::Glow}));
  // The checks above are EXPECT, not ASSERT, so a failed one still reaches this cleanup.
  platform::env_set("TELVAR_RENDERER", saved);
  std::filesystem::remove(log_renderer_file_path());
}

// Memory refused inside a frame's GUI calls, with a window, a child and an id open: the frame ends
// where it stood, the hook hears it once, and the next frame starts and ends whole.
class ReliabilityWindowFrame : public testing::HeadlessUi {};

TEST_F(ReliabilityWindowFrame, RefusedMemoryInTheGuiCallsEndsTheFrame) {
  int told = 0;
  WindowHooks hooks;
  hooks.memory_refused = [&] { ++told; };
  EXPECT_FALSE(detail::run_frame_guarded(hooks, [] {
    ImGui::NewFrame();
    ImGui::Begin("w");
    ImGui::BeginChild("c", ImVec2(100, 100));
    ImGui::PushID(1);
    // Thrown at the deepest point, so the id, the child and the window all miss their closing
    // calls.
    throw std::bad_alloc();
  }));
  EXPECT_EQ(told, 1);
  // NewFrame sets this flag and EndFrame clears it, so false shows that the broken frame was
  // really closed.
  EXPECT_FALSE(ImGui::GetCurrentContext()->WithinFrameScope);
  EXPECT_TRUE(detail::run_frame_guarded(hooks, [&] { frame([] { ImGui::TextUnformatted("next"); }); }));
  EXPECT_EQ(told, 1);
  // Draw lists show that the second frame was rendered, not merely ended without an error.
  EXPECT_GT(ImGui::GetDrawData()->CmdListsCount, 0);
}

}  // namespace
}  // namespace telvar::desktop
