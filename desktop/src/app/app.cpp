// --- Index ---
// Records            app_record_rect, app_record_visible, app_record_elements
// Creation           app_new
// Scroll areas       app_scroll_area, app_remember_scroll
#include "app/app.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/action_names.h"
#include "base/unicode.h"
#include "diagnostics/log.h"
#include "platform/platform_env.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace telvar::desktop {

// --- Records ---

void app_record_rect(ElementRects& rects, std::string_view name, UiRect rect, UiRect clip) {
  const UiRect cut{std::max(rect.left, clip.left), std::max(rect.top, clip.top), std::min(rect.right, clip.right),
                   std::min(rect.bottom, clip.bottom)};
  if (!(cut.right > cut.left) || !(cut.bottom > cut.top)) return;
  auto found = rects.rectangles.find(name);
  if (found != rects.rectangles.end()) found->second = cut;
  else rects.rectangles.emplace(std::string(name), cut);
}

void app_record_visible(ElementRects& rects, std::string_view name, UiRect rect) {
  app_record_rect(rects, name, rect, app_ui_rect(app_visible_area()));
}

void app_record_elements(ElementRects& rects, const ElementList& elements, UiRect clip) {
  for (const auto& [name, r] : elements) app_record_rect(rects, name, app_ui_rect(r), clip);
}

// --- Creation ---

namespace {

// The theme that a --theme text chooses; the toolkit here follows no operating-system theme, so any
// other text gives its own default, dark.
bool theme_is_dark(const std::optional<std::string>& theme) { return !(theme && *theme == "light"); }

// The crash reporter's own test hook, set by TELVAR_CRASH_TEST (README, "Switches for developers"):
// "panic" panics; "native" faults on purpose by a write to address 0 in this program's own code, since
// the report names the module of the faulting instruction, which a raised signal would place in the C
// library. Any other value, or none, does nothing.
void crash_test_hook(const std::optional<std::string>& which) {
  if (which == "panic") app_panic("crash test (TELVAR_CRASH_TEST=panic)");
  if (which == "native") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
}

}  // namespace

std::unique_ptr<App> app_new(ImGuiContext& context, const AppOptions& options, Renderer renderer, RedrawHandle redraw,
                             std::unique_ptr<AppDriver> automation) {
  app_install_fonts(context);
  if (options.scale && *options.scale != app_zoom(context)) {
    app_set_zoom(context, *options.scale);
    redraw.request();
  }
  const bool dark = theme_is_dark(options.theme);
  app_apply_theme(context, dark);
  if (automation != nullptr) app_style_no_animation(context);
  log_line(fmt::format("window open (renderer {})", renderer_name(renderer)));
  crash_test_hook(platform::env_get("TELVAR_CRASH_TEST"));

  auto app = std::make_unique<App>();
  auto [tx, rx] = Channel<WorkerMsg>::make();
  app->worker_tx = std::move(tx);
  app->worker_rx = std::move(rx);
  // A driven window keeps its hands off the person's input.
  app->automated = automation != nullptr;
  app->automation = std::move(automation);
  app->enlarge_pending = options.enlarge;
  app->dark = dark;
  app->focus_ask = !app->automated;
  app->renderer = renderer;
  app->context = &context;
  app->redraw = std::move(redraw);

  app_spawn_worker(app_warm_up);

  // Read as the open action reads a name; the command line has refused one that names nothing.
  if (options.open) {
    const std::string_view open = *options.open;
    const std::size_t slash = open.find('/');
    const std::string_view cap = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
    if (action_find_model(open.substr(0, slash))) {
      if (unicode::trim_white_space(cap).empty()) {
        app->page = ModelPage{k_model_id};
        app->open_model = std::string(k_model_id);
        app->open_capability = std::string();
      } else if (const auto cap_id = action_find_capability(k_model_id, cap)) {
        app_open_capability(*app, k_model_id, *cap_id, true);
      }
    }
  }
  if (options.ask) {
    app->ask_text = *options.ask;
    app_start_reading(*app);
  }
  return app;
}

// --- Scroll areas ---

std::optional<float> app_scroll_area(App& app, std::string_view area) {
  if (!app.scroll_request || app.scroll_request->region != area) return std::nullopt;
  const ScrollRequest request = std::move(*app.scroll_request);
  app.scroll_request.reset();
  const auto found = app.last_rects.scroll_offsets.find(area);
  const float remembered = found != app.last_rects.scroll_offsets.end() ? found->second : 0.0f;
  switch (request.kind) {
    case 0: return std::max(remembered + request.amount, 0.0f);
    case 1: return 0.0f;
    default: return 10000000.0f;
  }
}

void app_remember_scroll(App& app, std::string_view area, float offset) {
  auto found = app.rects.scroll_offsets.find(area);
  if (found != app.rects.scroll_offsets.end()) found->second = offset;
  else app.rects.scroll_offsets.emplace(std::string(area), offset);
}

}  // namespace telvar::desktop
