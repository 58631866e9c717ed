// The step runner: drives the window from a script's steps or the control input's lines (a do step's
// actions going first), one step at a time, inside the frame's update on the interface thread. It never blocks the frame: waiting for the window to settle or for
// its picture is a state of the runner looked at again on the next frame. Every step ends with one
// report line on standard output (step_report.h).
//
// --- States ---
// --- The runner ---
// --- Settling ---
// --- Resizing ---
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/app_options.h"
#include "app/panel_kit.h"
#include "app/worker_channel.h"
#include "automation/automation_entry.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/platform_signals.h"
#include "record/recording.h"

namespace telvar::desktop {


// The outcome of one step: a JSON value (an object's members go into the report line) or an error.
using StepResult = Result<Json, std::string>;
using RunnerClock = std::chrono::steady_clock;

// --- States ---

namespace runner {

// What a picture of the settled window is taken for.
struct SaveScreenshot {
  std::filesystem::path file;         // resolved against the run's output folder
  std::optional<std::string> region;  // a region name or "x,y,w,h" in pixels, cut out of the picture
};
// The first picture of a recording, with the settings it starts with.
struct StartRecording {
  std::string file;  // resolved against the output folder; empty: nothing is written
  std::uint32_t fps = 30;
  float hold = 1.2f;
  bool show_pointer = true;
  bool frames_mode = false;
};
struct Idle {};
// A search or ask step typing its text on video, a few words a picture.
struct Typing {
  std::deque<std::string> prefixes;  // still to show
  ScriptStep step;                   // its hold resolved
  float seconds = 0;                 // of video for each prefix
  bool ask = false;                  // the ask box, else the search box
};
// The window after a step, held on video for `hold` seconds; then the step is reported, or the run
// goes on with `then` and nothing is reported.
struct StepFrames {
  Result<Json, std::string> result;
  float hold = 0;
  std::optional<std::variant<Idle, Typing>> then;
};
using PicturePurpose = std::variant<SaveScreenshot, StartRecording, StepFrames>;

// What a settled window goes on with.
struct TakePicture {
  PicturePurpose purpose;
};
struct Report {
  StepResult result;
};
// The state snapshot, written to the file when there is one, else put into the report.
struct SaveState {
  std::optional<std::filesystem::path> file;
};
// A do or plan step's sentence, read against the settled window.
struct ReadIntent {
  std::string sentence;
  bool run = true;
};
using AfterSettle = std::variant<TakePicture, Report, SaveState, ReadIntent>;

struct Settling {
  AfterSettle after;
  RunnerClock::time_point last_busy;
  RunnerClock::time_point began;
  std::uint32_t frames = 0;
  bool wait = true;  // false: done at the first visit, busy or not
  std::uint32_t quiet_frames = 0;  // visits in a row that found the window idle
  std::optional<std::uint64_t> layout;  // the last visit's action_layout_digest
  std::uint32_t free_frames = 0;  // visits in a row that found no work under way (action_window_busy false)
  std::vector<std::uint64_t> unrest;  // the layouts seen since a layout without work went on moving
  // The last visit found the layout still and only work that wakes the window when it ends (a worker, the
  // recomputation's delay): no frame is asked for until then.
  bool asleep = false;
};
struct Waiting {
  RunnerClock::time_point deadline;
};
struct Resizing {
  RunnerClock::time_point began;
  std::uint32_t frames = 0;
  float width = 0;  // wanted, in points
  float height = 0;
  std::optional<float> hold;  // the step's own hold
};
struct AwaitingPicture {
  PicturePurpose purpose;
  RunnerClock::time_point needed_since;
  bool requested = false;
};
struct Finished {};

}  // namespace runner

using RunnerState = std::variant<runner::Idle, runner::Settling, runner::Waiting, runner::Resizing,
                                 runner::AwaitingPicture, runner::Typing, runner::Finished>;

// One message of the control input: a line without its line ending, or nothing at the end of input.
using ControlMsg = std::optional<std::string>;
using ControlSender = Channel<ControlMsg>::Sender;
using ControlReceiver = Channel<ControlMsg>::Receiver;

// Where new steps come from: the script's remaining steps, or the lines of the control input.
using StepSource = std::variant<std::deque<ScriptStep>, ControlReceiver>;

// A sentence read into actions against what the window shows, with the reader's reply if any.
struct SentenceReading {
  std::vector<Action> actions;
  std::optional<std::string> say;
  std::optional<std::string> unread;  // the clauses not understood: the plan is shown, nothing runs
};
using SentenceReader =
    std::function<Result<SentenceReading, std::string>(const std::string& sentence, const App& app)>;

// The intent reader: the sentence read against the window's state, planned whole or refused with a message.
Result<SentenceReading, std::string> action_read_sentence(const std::string& sentence, const App& app);

// --- The runner ---

struct StepRunner {
  std::deque<ScriptStep> front_queue;  // steps taken before the source's next: a do step's actions
  std::string last_action_text;        // canonical text of the step being run: the report's "action"
  std::string out_folder;              // files named by steps are resolved against it
  StepSource source;
  SentenceReader read_sentence = action_read_sentence;
  RunnerState state;
  std::uint64_t step_count = 0;        // steps taken so far: the report's "step"
  RecordSettings record;               // the next recording's settings
  NarrationSettings narration;         // copied into each recording
  std::optional<Recording> recording;  // the video being recorded
  std::optional<std::string> focused_text;  // the last set step whose input was brought into view on video
  bool any_failed = false;
  bool asking = false;                 // the step being run is an ask: its report follows the answer's outcome
  bool script_mode = true;             // false when the control stream gives the steps
  // What the program exits with once the window closes: a script's run that never reaches its end fails,
  // so 1 until its closing line; 128 plus the signal that stopped a run.
  int exit_status = 0;
  bool silent_note_shown = false;      // the first narration that stays silent says why, once a run
};

// The runner of a window that `start` drives, with the script's record settings (30 frames a second,
// 1.2 s held, pointer on, no frames folder without them). A control run's runner takes its lines from
// `control`.
StepRunner action_runner_new(const AutomationStart& start, ControlReceiver control = {});

// One frame of the run: takes at most one step, or looks again at what the runner waits for, then asks
// the window for the next frame (none once the run has finished). A step whose allocation the system
// refuses (std::bad_alloc) fails with k_step_memory_refused.
void action_run_step(StepRunner& runner, App& app);
inline constexpr std::string_view k_step_memory_refused = "the system refused the memory this step needs (MemoryError)";

// The App's driver while the automation drives the window: its runner, one step a frame.
struct RunnerDriver final : AppDriver {
  explicit RunnerDriver(StepRunner start) : runner(std::move(start)) {}
  void frame(App& app) override { action_run_step(runner, app); }
  void abandon(const std::string& reason) override;
  int exit_status() const override { return runner.exit_status; }
  StepRunner runner;
  // A window that waits on a worker sleeps until it is woken: a stop signal wakes it too.
  std::unique_ptr<platform::StopSignalWatch> signal_watch;
};

// The driver of a window that `start` drives. A control run starts the
// "control-input" thread, which reads `start.control_input` (standard input when none).
std::unique_ptr<AppDriver> action_driver_new(const AutomationStart& start, const RedrawHandle& redraw);

// The body of the "control-input" thread: sends every line of `input` without its line ending (LF, or
// CR LF), and after each asks the window for a frame; at the end of input or a read error (bytes that
// are not UTF-8 among them) sends the end. A send refused because the window has gone ends it at once.
void control_read_lines(std::FILE* input, const ControlSender& sender, const RedrawHandle& redraw);

// Waits for the window to settle, then does `after`; both times start now.
void action_settle_then(StepRunner& runner, runner::AfterSettle after, bool wait = true);

// An applied interface step: its result is reported once the window has settled (on the next frame
// when `wait` is false). While a recording runs, the settled window is first held on video for the
// step's hold (the recording's default when none).
void action_settle_report(StepRunner& runner, bool wait, StepResult result, std::optional<float> hold = std::nullopt);

// The report of a record stop as a step's result: {"recording": report}.
Json action_record_stop_result(Json report);

// While a recording runs and shows the pointer, the pointer glides to the element that `action` acts
// on and clicks it; nothing when the element is not on screen.
Result<std::monostate, std::string> action_move_pointer(StepRunner& runner, App& app, const Action& action);

// Notes where the last frame drew the page's kicker and title in the recording's picture (nothing when
// it drew none), for a raised caption to keep clear of.
void action_note_page_heading(Recording& recording, const App& app);

// "could not write {path}: {the system's message for errno `error`}".
std::string app_write_error_text(const std::string& path, int error);
// Writes the whole text as the file, replacing an older one only once it is whole (platform::
// write_file_replacing); the error reads "could not write {path}: {reason}".
Result<std::monostate, std::string> app_write_text_file(const std::filesystem::path& path, std::string_view text);

// --- Resizing ---

inline constexpr std::uint32_t k_resize_frames = 600;
inline constexpr std::chrono::seconds k_resize_limit{10};

// A resize step's result with the size the window took ({"width", "height"} in whole points, and a
// note when that is not the size asked for).
Json action_resize_result(float width, float height, bool matched);

// --- Settling ---

// The window is busy while a question is read, an edited input waits for its recomputation, actions
// wait in the queue, a scroll is pending, or the open capability computes or draws a figure.
bool action_window_busy(const App& app);
// Busy only with work that asks for a frame itself when it ends: a question being read, the open
// capability computing or drawing a figure, an edited input waiting for its recomputation. Frames drawn
// meanwhile would show nothing new.
bool action_window_awaits_wake(const App& app);

enum class SettleOutcome : std::uint8_t { Waiting, Done, TimedOut };

inline constexpr std::uint32_t k_settle_frames = 6;
inline constexpr std::chrono::milliseconds k_settle_quiet{120};
// A visit comes before the frame lays out its panels, so what the frame's messages start (a figure that
// has just arrived begins its drawing) shows only at the next visit: one slow quiet frame is not enough.
inline constexpr std::uint32_t k_settle_quiet_frames = 3;
inline constexpr std::chrono::seconds k_settle_limit{120};
inline constexpr std::chrono::seconds k_picture_limit{20};

// One visit of a settling state at `now`: counts the frame and the last time seen busy. Done when the
// step does not wait, or after at least k_settle_frames frames and k_settle_quiet of quiet over at least
// k_settle_quiet_frames visits; timed out after more than k_settle_limit.
SettleOutcome action_settle_visit(runner::Settling& settling, bool busy, RunnerClock::time_point now);
// The frame's layout as one number: the name and the edges of every panel, card and control it placed,
// where each drawing area stood, its size, its contents' size, its scroll and its scroll bars, and the
// heights the page remembers from one frame to the next. A visit whose layout differs from the last
// visit's counts as busy: a card whose height is found a frame late has not settled, though nothing
// computes.
std::uint64_t action_layout_digest(const App& app);

// A layout that goes on moving this many visits after the last work ended measures itself a frame late
// and never agrees with itself. Its picture is not left to the clock: the runner notes the layouts of
// k_unrest_seen more visits, and the picture is taken after the next visit whose layout is the least of
// them, so that every run shows the same phase of the round. Any other settling is done at once.
inline constexpr std::uint32_t k_unrest_frames = 60;
inline constexpr std::size_t k_unrest_seen = 32;

// What a settling state sees of the last frame.
struct SettleFrame {
  bool working = false;          // the window had work under way
  std::uint64_t layout = 0;      // the frame's layout digest
  bool picture_follows = false;  // a picture is taken once settled
};
// One visit of a settling state with the last frame: the window is busy while it works or its layout
// moves (action_settle_visit), and a layout that moves without work ends as k_unrest_frames says.
SettleOutcome action_settle_layout_visit(runner::Settling& settling, SettleFrame frame, RunnerClock::time_point now);

}  // namespace telvar::desktop
