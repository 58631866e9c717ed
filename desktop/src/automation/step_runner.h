// The step runner: drives the window from a script's steps, one step at a time, inside the frame's
// update on the interface thread. It never blocks the frame: waiting for the window to settle or for
// its picture is a state of the runner looked at again on the next frame. Every step ends with one
// report line on standard output (step_report.h).
//
// --- States ---
// --- The runner ---
// --- Settling ---
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "app/app_options.h"
#include "automation/automation_entry.h"
#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {


// The outcome of one step: a JSON value (an object's members go into the report line) or an error.
using StepResult = Result<Json, std::string>;
using RunnerClock = std::chrono::steady_clock;

// --- States ---

namespace runner {

// What a picture of the settled window is taken for.
struct SaveScreenshot {
  std::filesystem::path file;  // resolved against the run's output folder
};
using PicturePurpose = std::variant<SaveScreenshot>;

// What a settled window goes on with.
struct TakePicture {
  PicturePurpose purpose;
};
struct Report {
  StepResult result;
};
using AfterSettle = std::variant<TakePicture, Report>;

struct Idle {};
struct Settling {
  AfterSettle after;
  RunnerClock::time_point last_busy;
  RunnerClock::time_point began;
  std::uint32_t frames = 0;
  bool wait = true;  // false: done at the first visit, busy or not
};
struct AwaitingPicture {
  PicturePurpose purpose;
  RunnerClock::time_point needed_since;
  bool requested = false;
};
struct Finished {};

}  // namespace runner

using RunnerState = std::variant<runner::Idle, runner::Settling, runner::AwaitingPicture, runner::Finished>;

// --- The runner ---

struct StepRunner {
  std::string last_action_text;        // canonical text of the step being run: the report's "action"
  std::string out_folder;              // files named by steps are resolved against it
  std::deque<ScriptStep> source;       // the script's remaining steps
  RunnerState state;
  std::uint64_t step_count = 0;        // steps taken so far: the report's "step"
  RecordSettings record;               // the next recording's settings
  bool any_failed = false;
  bool script_mode = true;             // false when the control stream gives the steps
};

// The runner of a window that `start` drives, with the script's record settings (30 frames a second,
// 1.2 s held, pointer on, no frames folder without them).
StepRunner action_runner_new(const AutomationStart& start);

// One frame of the run: takes at most one step, or looks again at what the runner waits for, then asks
// the window for the next frame (none once the run has finished).
void action_run_step(StepRunner& runner, App& app);

// The App's driver while the automation drives the window: its runner, one step a frame.
struct RunnerDriver final : AppDriver {
  explicit RunnerDriver(StepRunner start) : runner(std::move(start)) {}
  void frame(App& app) override { action_run_step(runner, app); }
  StepRunner runner;
};

// The driver of a window that `start` drives. A script's run that never reaches its end fails: from
// here on the exit status is 1 until the script's closing line sets it.
std::unique_ptr<AppDriver> action_driver_new(const AutomationStart& start);

// Waits for the window to settle, then does `after`; both times start now.
void action_settle_then(StepRunner& runner, runner::AfterSettle after, bool wait = true);

// An applied interface step: its result is reported once the window has settled (on the next frame
// when `wait` is false).
void action_settle_report(StepRunner& runner, bool wait, StepResult result);

// --- Settling ---

// The window is busy while a question is read, an edited input waits for its recomputation, actions
// wait in the queue, a scroll is pending, or the open capability computes or draws a figure.
bool action_window_busy(const App& app);

enum class SettleOutcome : std::uint8_t { Waiting, Done, TimedOut };

inline constexpr std::uint32_t k_settle_frames = 6;
inline constexpr std::chrono::milliseconds k_settle_quiet{120};
inline constexpr std::chrono::seconds k_settle_limit{120};
inline constexpr std::chrono::seconds k_picture_limit{20};

// One visit of a settling state at `now`: counts the frame and the last time seen busy. Done when the
// step does not wait, or after at least k_settle_frames frames and k_settle_quiet of quiet; timed out
// after more than k_settle_limit.
SettleOutcome action_settle_visit(runner::Settling& settling, bool busy, RunnerClock::time_point now);

}  // namespace telvar::desktop
