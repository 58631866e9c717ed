// --- Index ---
// Creation           action_runner_new, action_driver_new
// Settling           action_window_busy, action_settle_visit, action_settle_then, action_settle_report
// Pictures           the picture's purposes
// One frame          action_run_step
#include "automation/step_runner.h"

#include <fmt/format.h>

#include <type_traits>
#include <utility>

#include "app/app.h"
#include "automation/png_file.h"
#include "automation/step_report.h"
#include "platform/platform_window.h"

namespace telvar::desktop {

// --- Creation ---

StepRunner action_runner_new(const AutomationStart& start) {
  StepRunner runner;
  runner.out_folder = start.out_folder;
  runner.script_mode = start.script.has_value();
  if (start.script) {
    runner.source.assign(start.script->steps.begin(), start.script->steps.end());
    if (start.script->record) runner.record = *start.script->record;
  }
  return runner;
}

std::unique_ptr<AppDriver> action_driver_new(const AutomationStart& start) {
  auto driver = std::make_unique<RunnerDriver>(action_runner_new(start));
  if (driver->runner.script_mode) app_exit_status.store(1);
  return driver;
}

// --- Settling ---

namespace {

bool figure_drawing(const FigureView& view) { return view.panel_slot.pending || view.window_slot.pending; }

}  // namespace

bool action_window_busy(const App& app) {
  if (app.reading_busy || app.edit_time || !app.actions.empty() || app.scroll_request) return true;
  const auto* page = std::get_if<std::unique_ptr<CapPage>>(&app.page);
  if (page == nullptr || *page == nullptr) return false;
  return (*page)->computing || std::any_of((*page)->figures.begin(), (*page)->figures.end(), figure_drawing);
}

SettleOutcome action_settle_visit(runner::Settling& settling, bool busy, RunnerClock::time_point now) {
  ++settling.frames;
  if (busy) settling.last_busy = now;
  if (!settling.wait) return SettleOutcome::Done;
  if (!busy && settling.frames >= k_settle_frames && now - settling.last_busy >= k_settle_quiet)
    return SettleOutcome::Done;
  if (now - settling.began > k_settle_limit) return SettleOutcome::TimedOut;
  return SettleOutcome::Waiting;
}

void action_settle_then(StepRunner& runner, runner::AfterSettle after, bool wait) {
  const RunnerClock::time_point now = RunnerClock::now();
  runner.state = runner::Settling{std::move(after), now, now, 0, wait};
}

void action_settle_report(StepRunner& runner, bool wait, StepResult result) {
  action_settle_then(runner, runner::Report{std::move(result)}, wait);
}

// --- Pictures ---

namespace {

StepResult failed(std::string message) { return message; }

struct UsePicture {
  const App& app;
  const WindowPicture& picture;

  StepResult operator()(const runner::SaveScreenshot& purpose) const {
    const std::size_t pixels = std::size_t{picture.width} * picture.height;
    if (pixels == 0 || picture.rgba.size() != pixels * 4) return failed("the picture has no pixels");
    auto written = action_write_png(purpose.file, picture.width, picture.height, picture.rgba);
    if (!written) return failed(fmt::format("could not save {}: {}", purpose.file.string(), written.error()));
    Json result = action_result_file(purpose.file);
    result.set("width", Json(picture.width));
    result.set("height", Json(picture.height));
    result.set("renderer", Json(renderer_name(app.renderer)));
    return result;
  }
};

}  // namespace

// --- One frame ---

namespace {

// The runner's own kinds besides screenshots and sentences, which this build does not carry out yet: a
// step of one of them fails rather than passes as done.
template <class Kind>
constexpr bool k_runner_kind_not_built =
    std::is_same_v<Kind, act::Wait> || std::is_same_v<Kind, act::WaitIdle> || std::is_same_v<Kind, act::State> ||
    std::is_same_v<Kind, act::Quit> || std::is_same_v<Kind, act::RecordStart> ||
    std::is_same_v<Kind, act::RecordStop> || std::is_same_v<Kind, act::Caption> || std::is_same_v<Kind, act::Title> ||
    std::is_same_v<Kind, act::Narrate> || std::is_same_v<Kind, act::Chapter> || std::is_same_v<Kind, act::Zoom> ||
    std::is_same_v<Kind, act::Highlight>;

// Carries out a step that has just been taken.
void carry_out(StepRunner& runner, App& app, const ScriptStep& step) {
  if (const auto* screenshot = std::get_if<act::Screenshot>(&step.action)) {
    runner::SaveScreenshot save{action_out_path(runner.out_folder, screenshot->file)};
    action_settle_then(runner, runner::TakePicture{std::move(save)});
    return;
  }
  if (std::holds_alternative<act::Intent>(step.action)) {
    action_report_step(runner, failed("reading a sentence into actions is not available in this build"));
    return;
  }
  if (std::visit([](const auto& kind) { return k_runner_kind_not_built<std::decay_t<decltype(kind)>>; }, step.action)) {
    action_report_step(runner, failed(fmt::format("{} is not available in this build", action_to_text(step.action))));
    return;
  }
  StepResult applied = action_apply_ui(app, step.action);
  if (!applied) {
    action_report_step(runner, applied);
    return;
  }
  action_settle_report(runner, step.wait, std::move(applied));
}

struct Visit {
  StepRunner& runner;
  App& app;
  const std::shared_ptr<const WindowPicture>& picture;
  RunnerClock::time_point now;

  void operator()(runner::Idle&&) const {
    if (runner.source.empty()) {
      action_finish_script(runner);
      return;
    }
    const ScriptStep step = std::move(runner.source.front());
    runner.source.pop_front();
    ++runner.step_count;
    runner.last_action_text = action_to_text(step.action);
    carry_out(runner, app, step);
  }

  void operator()(runner::Settling&& settling) const {
    const SettleOutcome outcome = action_settle_visit(settling, action_window_busy(app), now);
    if (outcome == SettleOutcome::Waiting) {
      runner.state = std::move(settling);
      return;
    }
    if (auto* take = std::get_if<runner::TakePicture>(&settling.after)) {
      // A picture goes ahead after the time limit: it shows what the window has come to.
      runner.state = runner::AwaitingPicture{std::move(take->purpose), now, false};
      return;
    }
    auto& report = std::get<runner::Report>(settling.after);
    if (outcome == SettleOutcome::TimedOut) {
      action_report_step(runner, failed("the window did not become idle within 120 s"));
      return;
    }
    action_report_step(runner, report.result);
  }

  void operator()(runner::AwaitingPicture&& awaiting) const {
    // A picture that arrives before this state asked for one shows an older frame.
    if (!awaiting.requested || !picture) {
      if (!awaiting.requested) {
        platform_window_request_picture();
        awaiting.requested = true;
      } else if (now - awaiting.needed_since > k_picture_limit) {
        action_report_step(runner, failed("the renderer gave no picture of the window"));
        return;
      }
      runner.state = std::move(awaiting);
      return;
    }
    action_report_step(runner, std::visit(UsePicture{app, *picture}, awaiting.purpose));
  }

  void operator()(runner::Finished&&) const { runner.state = runner::Finished{}; }
};

constexpr double k_control_poll_seconds = 0.05;

}  // namespace

void action_run_step(StepRunner& runner, App& app) {
  const std::shared_ptr<const WindowPicture> picture = platform_window_frame_picture();
  RunnerState state = std::exchange(runner.state, runner::Idle{});
  std::visit(Visit{runner, app, picture, RunnerClock::now()}, std::move(state));
  if (std::holds_alternative<runner::Finished>(runner.state)) return;
  if (std::holds_alternative<runner::Idle>(runner.state) && !runner.script_mode) {
    app.redraw.request_after(k_control_poll_seconds);
    return;
  }
  app.redraw.request();
}

}  // namespace telvar::desktop
