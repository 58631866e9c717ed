/*
 * Turns launch options into a running window. It works out an ordered list of renderers and tries
 * them in turn, each with fresh application state, until a window has run and closed or a start
 * fails for lack of memory. The window calls back through hooks that share the attempt's locals:
 * one builds the application, others feed it input and frames, and the closing one collects the
 * exit status and destroys it.
 */
#include "launch/window_start.h"

#include <fmt/format.h>

#include "app/app.h"
#include "automation/step_runner.h"
#include "diagnostics/identity.h"
#include "diagnostics/log.h"
#include "platform/platform_env.h"
#include "window/platform_window.h"

namespace telvar::desktop {

std::unique_ptr<App> app_new_launched(ImGuiContext& context, const LaunchOptions& options, Renderer renderer,
                                      RedrawHandle redraw) {
  // The driver is made before the return statement because that one moves `redraw` away.
  std::unique_ptr<AppDriver> automation = options.automation ? action_driver_new(*options.automation, redraw) : nullptr;
  return app_new(context, options, renderer, std::move(redraw), std::move(automation));
}

// A requested name wins over TELVAR_RENDERER, which is read only when no name was given. A name
// that does not parse counts as no request and does not fall back to the variable.
std::vector<Renderer> app_renderers_to_try(const std::optional<std::string>& requested_name) {
  std::optional<std::string> name = requested_name;
  if (!name) name = platform::env_get("TELVAR_RENDERER");
  const std::optional<Renderer> requested = name ? app_renderer_parse(*name) : std::nullopt;
  bool reset_avoid_file = false;
  std::vector<Renderer> list = renderer_try_list(requested, log_read_avoid_renderers(), reset_avoid_file);
  if (reset_avoid_file) log_write_avoid_renderers({});
  return list;
}

Result<int, std::string> app_run_window(LaunchOptions options) {
  const std::vector<Renderer> list = app_renderers_to_try(options.renderer);
  std::string names;
  for (Renderer r : list) names += (names.empty() ? "" : ", ") + std::string(renderer_name(r));
  log_line(fmt::format("start {} {}; renderers to try: {}", app_name(), k_version, names));

  WindowSpec spec;
  spec.title = app_name();
  spec.app_id = app_id_text();
  spec.frames_on_request = options.automation.has_value();
  if (options.size) {
    spec.width = options.size->first;
    spec.height = options.size->second;
  }
  std::optional<std::string> last_error;
  for (Renderer renderer : list) {
    app_set_renderer_in_use(renderer);
    // Each attempt creates its application state from its own copy of the options.
    LaunchOptions attempt = options;
    std::unique_ptr<App> app;
    const RedrawHandle redraw(platform_window_wake);
    WindowHooks hooks;
    hooks.created = [&] { app = app_new_launched(*ImGui::GetCurrentContext(), attempt, renderer, redraw); };
    hooks.raw_input = [&] {
      if (app) app_raw_input_hook(*app, ImGui::GetIO());
    };
    bool refused = false;
    hooks.frame = [&] {
      // A false result from the update means the frame was refused: the flag turns the coming
      // close into status 1.
      if (!app || app_update_guarded(*app)) return;
      refused = true;
      platform_window_close();
    };
    hooks.memory_refused = [&] {
      refused = true;
      if (app) app_memory_refused(*app);
    };
    // Workers may still run: their wake-ups end here, and their late messages are dropped.
    int status = 0;
    // The status must be read before the reset, which destroys the driver along with the
    // application. Without automation it stays 0.
    hooks.closing = [&] {
      redraw.switch_off();
      if (app && app->automation) status = app->automation->exit_status();
      app.reset();
    };
    auto ran = platform_window_run(renderer, spec, hooks);
    if (ran && refused) {
      // Closed cleanly, without the frame it could not draw. A script's closing line says so too; a
      // control run's stream has no closing line, so standard error is where every run learns it.
      fmt::print(stderr, "{}: {}; the window was closed.\n", k_maker, k_window_memory_refused);
      return 1;
    }
    if (ran) {
      log_line(fmt::format("closed normally (renderer {})", renderer_name(renderer)));
      return status;
    }
    log_line(fmt::format("renderer {} did not start: {}", renderer_name(renderer), ran.error()));
    // A memory refusal ends the search at once, leaving the remaining renderers untried.
    if (ran.error() == k_window_start_memory_refused) return ran.error();
    last_error = ran.error();
  }
  // If two renderers fail, the second one's error is returned; the fixed text is reached only with
  // an empty list.
  if (last_error) return *last_error;
  return std::string("no renderer could start");
}

}  // namespace telvar::desktop
