// --- Index ---
// Creation           action_runner_new, action_driver_new
// Control input      control_read_lines
// Settling           action_window_busy, action_settle_visit, action_settle_then, action_settle_report
// Resizing           action_resize_result
// Pictures           the picture's purposes
// Sentences          action_read_sentence
// One frame          RunnerDriver::abandon, action_run_step
#include "automation/step_runner.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "action/state_snapshot.h"
#include "app/action_names.h"
#include "app/app.h"
#include "platform/platform_fs.h"
#include "platform/platform_signals.h"
#include "window/png_file.h"
#include "automation/regions.h"
#include "automation/step_report.h"
#include "base/unicode.h"
#include "automation/intent_view.h"
#include "intent/intent_sentence.h"
#include "platform/platform_thread.h"
#include "window/platform_window.h"
#include "window/window_services.h"
#include "record/record_cards.h"
#include "record/narration_speech.h"
#include "record/record_compose.h"

namespace telvar::desktop {

// --- Creation ---

StepRunner action_runner_new(const AutomationStart& start, ControlReceiver control) {
  StepRunner runner;
  runner.out_folder = start.out_folder;
  runner.script_mode = start.script.has_value();
  runner.exit_status = runner.script_mode ? 1 : 0;
  if (!start.script) {
    runner.source = std::move(control);
    // No narration object: defaults, and the speech program is looked for. That cannot fail.
    auto narration = narrate_settings_parse(std::nullopt, start.out_folder);
    if (narration) runner.narration = std::move(*narration);
    if (!runner.narration.cache) runner.narration.cache = std::filesystem::path(start.out_folder) / k_speech_cache_folder;
    return runner;
  }
  runner.narration = narrate_settings_clone(start.script->narration);
  std::deque<ScriptStep> steps(start.script->steps.begin(), start.script->steps.end());
  if (start.script->record) {
    runner.record = *start.script->record;
    // The recording starts before the first step; one still running at the end is stopped by the end
    // of the run, so nothing is put behind the steps.
    steps.push_front(ScriptStep{act::RecordStart{start.script->record->file, start.script->record->fps}, std::nullopt, true});
  }
  runner.source = std::move(steps);
  return runner;
}

std::unique_ptr<AppDriver> action_driver_new(const AutomationStart& start, const RedrawHandle& redraw) {
  // A run stopped by a signal finishes its recording and ends its children as its end would.
  platform::stop_signals_install();
  const auto watched = [&redraw](std::unique_ptr<RunnerDriver> driver) {
    driver->signal_watch = std::make_unique<platform::StopSignalWatch>([redraw] { redraw.request(); });
    return driver;
  };
  if (start.script) {
    return watched(std::make_unique<RunnerDriver>(action_runner_new(start)));
  }
  auto [sender, receiver] = Channel<ControlMsg>::make();
  std::FILE* input = start.control_input != nullptr ? start.control_input : stdin;
  // The thread may stay blocked in its read when the window closes; it holds nothing the exit needs.
  auto thread = platform::thread_start("control-input", 0, [input, sender = std::move(sender), redraw] {
    control_read_lines(input, sender, redraw);
  });
  if (!thread) throw std::runtime_error("the control-input thread could not start: " + thread.error().message);
  thread->detach();
  return watched(std::make_unique<RunnerDriver>(action_runner_new(start, std::move(receiver))));
}

// --- Control input ---

void control_read_lines(std::FILE* input, const ControlSender& sender, const RedrawHandle& redraw) {
  std::string line;
  for (;;) {
    line.clear();
    int c = 0;
    while ((c = std::fgetc(input)) != EOF) {
      line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    // A line that is not UTF-8 still goes: the runner reports it as a failed step and reads on.
    const bool read_failed = c == EOF && std::ferror(input) != 0;
    if (line.empty() || read_failed) break;
    if (line.ends_with('\n')) {
      line.pop_back();
      if (line.ends_with('\r')) line.pop_back();
    }
    if (!sender.send(line)) return;
    redraw.request();
  }
  sender.send(std::nullopt);
  redraw.request();
}

// --- Settling ---

namespace {

bool figure_drawing(const FigureView& view) { return view.panel_slot.pending || view.window_slot.pending; }

bool worker_running(const App& app) {
  if (app.reading_busy) return true;
  const auto* page = std::get_if<std::unique_ptr<CapPage>>(&app.page);
  if (page == nullptr || *page == nullptr) return false;
  return (*page)->computing || std::any_of((*page)->figures.begin(), (*page)->figures.end(), figure_drawing);
}

}  // namespace

bool action_window_busy(const App& app) {
  return app.edit_time || !app.actions.empty() || app.scroll_request || worker_running(app);
}

bool action_window_awaits_wake(const App& app) {
  return app.actions.empty() && !app.scroll_request && (app.edit_time || worker_running(app));
}

SettleOutcome action_settle_visit(runner::Settling& settling, bool busy, RunnerClock::time_point now) {
  ++settling.frames;
  if (busy) settling.last_busy = now;
  settling.quiet_frames = busy ? 0 : settling.quiet_frames + 1;
  if (!settling.wait) return SettleOutcome::Done;
  if (!busy && settling.frames >= k_settle_frames && now - settling.last_busy >= k_settle_quiet &&
      settling.quiet_frames >= k_settle_quiet_frames)
    return SettleOutcome::Done;
  if (now - settling.began > k_settle_limit) return SettleOutcome::TimedOut;
  return SettleOutcome::Waiting;
}

std::uint64_t action_layout_digest(const App& app) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto mix = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
  };
  for (const auto& [name, rect] : app.last_rects.rectangles) {
    mix(name.data(), name.size() + 1);  // with its terminating zero, so that names cannot run together
    const float edges[] = {rect.left, rect.top, rect.right, rect.bottom};
    mix(edges, sizeof edges);
  }
  // A scroll bar shows, and the text beside it wraps, a frame after its contents outgrew the area: the
  // areas' own measures change before any rectangle does.
  if (app.context != nullptr) {
    for (const ImGuiWindow* window : app.context->Windows) {
      if (!window->WasActive) continue;
      mix(window->Name, std::strlen(window->Name) + 1);
      const ImVec2 contents(window->DC.CursorMaxPos.x - window->DC.CursorStartPos.x,
                            window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y);
      const float measures[] = {window->Pos.x,    window->Pos.y,    window->Size.x,
                                window->Size.y,   window->Scroll.x, window->Scroll.y,
                                contents.x,       contents.y,       window->ScrollbarX ? 1.0f : 0.0f,
                                window->ScrollbarY ? 1.0f : 0.0f};
      mix(measures, sizeof measures);
    }
  }
  const auto* page = std::get_if<std::unique_ptr<CapPage>>(&app.page);
  if (page != nullptr && *page != nullptr) {
    const CapPage& shown = **page;
    const float remembered[] = {shown.answer_needed, shown.figures_needed, shown.reading_fold.whole,
                                shown.reading_fold.width};
    mix(remembered, sizeof remembered);
  }
  const float banner[] = {app.not_read_fold.whole, app.not_read_fold.width};
  mix(banner, sizeof banner);
  return hash;
}

SettleOutcome action_settle_layout_visit(runner::Settling& settling, SettleFrame frame, RunnerClock::time_point now) {
  const bool working = frame.working;
  const std::uint64_t layout = frame.layout;
  const bool moved = settling.layout != layout;
  settling.layout = layout;
  settling.free_frames = working ? 0 : settling.free_frames + 1;
  if (working) settling.unrest.clear();
  const SettleOutcome outcome = action_settle_visit(settling, working || moved, now);
  if (outcome != SettleOutcome::Waiting || settling.free_frames < k_unrest_frames) return outcome;
  if (!frame.picture_follows) return SettleOutcome::Done;
  // How many frames ran before the work ended, and so the phase the round had reached then, depends on
  // the machine; the least layout of the round does not.
  settling.unrest.push_back(layout);
  if (settling.unrest.size() <= k_unrest_seen) return SettleOutcome::Waiting;
  const auto seen_end = settling.unrest.begin() + static_cast<std::ptrdiff_t>(k_unrest_seen);
  const bool least = layout == *std::min_element(settling.unrest.begin(), seen_end);
  return least || settling.unrest.size() >= 2 * k_unrest_seen ? SettleOutcome::Done : SettleOutcome::Waiting;
}

void action_settle_then(StepRunner& runner, runner::AfterSettle after, bool wait) {
  const RunnerClock::time_point now = RunnerClock::now();
  runner.state = runner::Settling{std::move(after), now, now, 0, wait, 0, std::nullopt, 0, {}};
}

void action_settle_report(StepRunner& runner, bool wait, StepResult result, std::optional<float> hold) {
  if (runner.recording) {
    action_settle_then(runner, runner::TakePicture{runner::StepFrames{std::move(result), hold.value_or(runner.record.hold), std::nullopt}});
    return;
  }
  action_settle_then(runner, runner::Report{std::move(result)}, wait);
}

namespace {

// A region of the window as fractions of the recording's picture.
Result<RecordRect, std::string> region_fractions(const App& app, const Recording& recording, std::string_view region) {
  auto pixels = action_region_pixels(app, region);
  if (!pixels) return pixels.error();
  const float w = recording.picture_width == 0 ? 1.0f : static_cast<float>(recording.picture_width);
  const float h = recording.picture_height == 0 ? 1.0f : static_cast<float>(recording.picture_height);
  return RecordRect{(*pixels)[0] / w, (*pixels)[1] / h, (*pixels)[2] / w, (*pixels)[3] / h};
}

}  // namespace

void action_note_page_heading(Recording& recording, const App& app) {
  recording.heading_lines.clear();
  // The strip of how a question was read counts as part of the heading while it shows: a caption about
  // the question must not cover it.
  for (const std::string_view region : {"breadcrumb", "page_heading", "reading"})
    if (auto lines = region_fractions(app, recording, region)) recording.heading_lines.push_back(*lines);
}

Result<std::monostate, std::string> action_move_pointer(StepRunner& runner, App& app, const Action& action) {
  if (!runner.recording || !runner.recording->show_pointer) return std::monostate{};
  const std::optional<std::string> element = action_target_element(app, action);
  if (!element) return std::monostate{};
  auto rect = region_fractions(app, *runner.recording, *element);
  if (!rect) return rect.error();
  const bool typed_into = std::holds_alternative<act::Search>(action) || std::holds_alternative<act::Ask>(action);
  return record_pointer_glide(*runner.recording, *rect, typed_into);
}

Json action_record_stop_result(Json report) { return Json::object({{"recording", std::move(report)}}); }

// --- Resizing ---

Json action_resize_result(float width, float height, bool matched) {
  Json result = Json::object({{"width", Json(static_cast<double>(std::round(width)))},
                              {"height", Json(static_cast<double>(std::round(height)))}});
  if (!matched) result.set("note", Json("the window could not take that size here (the screen may be smaller)"));
  return result;
}

// --- Pictures ---

namespace {

StepResult failed(std::string message) { return message; }

}  // namespace

std::string app_write_error_text(const std::string& path, int error) {
  return fmt::format("could not write {}: {}", unicode::echo_cut(path), std::strerror(error));
}

Result<std::monostate, std::string> app_write_text_file(const std::filesystem::path& path, std::string_view text) {
  if (auto written = platform::write_file_replacing(path, text); !written)
    return fmt::format("could not write {}: {}", unicode::echo_cut(path.string()), written.error().message);
  return std::monostate{};
}

namespace {

// The rows and columns of `cut` out of the picture.
WindowPicture cut_out(const WindowPicture& picture, const PixelRect& cut) {
  WindowPicture part{cut.width, cut.height, {}, {}};
  part.rgba.reserve(std::size_t{cut.width} * cut.height * 4);
  for (std::uint32_t row = cut.y; row < cut.y + cut.height; ++row) {
    const auto from = picture.rgba.begin() + static_cast<std::ptrdiff_t>((std::size_t{row} * picture.width + cut.x) * 4);
    part.rgba.insert(part.rgba.end(), from, from + static_cast<std::ptrdiff_t>(std::size_t{cut.width} * 4));
  }
  return part;
}

RecordPicture record_picture_of(const WindowPicture& picture) {
  return RecordPicture{picture.rgba, picture.width, picture.height};
}

bool picture_has_pixels(const WindowPicture& picture) {
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  return pixels != 0 && picture.rgba.size() == pixels * 4;
}

StepResult no_pixels(const WindowPicture& picture) {
  return failed(picture.missing.empty() ? std::string("the picture has no pixels") : picture.missing);
}

// The figures a picture of the window lacks because the system refused their memory, within `cut` (in
// pixels, `per_point` pixels a point) when only a part is taken: "figures 1 and 2 could not be drawn:
// why", those of one reason named together.
std::optional<std::string> figures_lost_in(const std::vector<ElementRects::FigureLost>& lost,
                                           const std::optional<PixelRect>& cut, float per_point) {
  std::vector<std::pair<std::string, std::vector<std::size_t>>> reasons;
  for (const ElementRects::FigureLost& figure : lost) {
    if (cut) {
      const float left = static_cast<float>(cut->x), top = static_cast<float>(cut->y);
      const float right = left + static_cast<float>(cut->width), bottom = top + static_cast<float>(cut->height);
      if (!(figure.rect.right * per_point > left && figure.rect.left * per_point < right &&
            figure.rect.bottom * per_point > top && figure.rect.top * per_point < bottom))
        continue;
    }
    auto same = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) { return r.first == figure.reason; });
    if (same == reasons.end()) same = reasons.insert(reasons.end(), {figure.reason, {}});
    if (std::find(same->second.begin(), same->second.end(), figure.number) == same->second.end())
      same->second.push_back(figure.number);
  }
  if (reasons.empty()) return std::nullopt;
  std::string said;
  for (const auto& [reason, numbers] : reasons) {
    if (!said.empty()) said += "; ";
    std::string list;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      list += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    said += fmt::format("{} {} could not be drawn: {}", numbers.size() == 1 ? "figure" : "figures", list, reason);
  }
  return said;
}

struct UsePicture {
  StepRunner& runner;
  const App& app;
  const WindowPicture& picture;

  // The figures the whole picture lacks for want of memory, as figures_lost_in says them.
  std::optional<std::string> figures_lost() const {
    return figures_lost_in(app.last_rects.figures_lost, std::nullopt, 1.0f);
  }

  StepResult operator()(const runner::StartRecording& start) const {
    if (!picture_has_pixels(picture)) return no_pixels(picture);
    if (auto lost = figures_lost()) return failed(fmt::format("the recording does not start: {}", *lost));
    RecordStartSettings settings{start.file, start.fps, start.hold, start.show_pointer, start.frames_mode};
    auto recording = record_start(settings, app.dark, record_picture_of(picture));
    if (!recording) return failed(recording.error());
    runner.recording = std::move(*recording);
    action_note_page_heading(*runner.recording, app);
    runner.recording->narration = narrate_settings_clone(runner.narration);
    return Json::object({{"recording", Json(unicode::echo_cut(start.file))},
                         {"width", Json(runner.recording->width)},
                         {"height", Json(runner.recording->height)},
                         {"fps", Json(start.fps)}});
  }
  StepResult operator()(const runner::StepFrames& frames) const {
    if (!picture_has_pixels(picture)) return no_pixels(picture);
    if (runner.recording) {
      // A frame without a figure the window was to show is never put into the video, and a video that
      // lacks the step's frames is not the run's: it never takes its name.
      if (auto lost = figures_lost()) {
        if (!runner.recording->spoiled)
          runner.recording->spoiled = fmt::format("the video lacks step {}: {}", runner.step_count, *lost);
        return failed(fmt::format("{}: the video is not given its name", *lost));
      }
      record_set_picture(*runner.recording, record_picture_of(picture));
      action_note_page_heading(*runner.recording, app);
      runner.recording->dark = app.dark;
      if (auto held = record_hold(*runner.recording, frames.hold); !held) return failed(held.error());
    }
    return frames.result;
  }

  StepResult operator()(const runner::SaveScreenshot& purpose) const {
    if (!picture_has_pixels(picture)) return no_pixels(picture);
    if (app.enlarge_missed) return failed(*app.enlarge_missed);
    WindowPicture saved;
    const WindowPicture* shown = &picture;
    const float per_point = app.context != nullptr ? app_pixels_per_point(*app.context) : 1.0f;
    std::optional<PixelRect> cut;
    if (purpose.region) {
      auto found = action_find_region(*purpose.region, app, per_point, picture.width, picture.height);
      if (!found) return failed(found.error());
      cut = *found;
      saved = cut_out(picture, *cut);
      shown = &saved;
    }
    const auto not_saved = [&](const std::string& why) {
      return failed(fmt::format("could not save {}: {}", unicode::echo_cut(purpose.file.string()), why));
    };
    // A picture without a figure the system refused memory for is not the one asked for: the file
    // already at the name stays as it was.
    if (auto lost = figures_lost_in(app.last_rects.figures_lost, cut, per_point)) return not_saved(*lost);
    auto written = action_write_png(purpose.file, shown->width, shown->height, shown->rgba);
    if (!written) return not_saved(written.error());
    Json result = action_result_file(purpose.file);
    result.set("width", Json(shown->width));
    result.set("height", Json(shown->height));
    result.set("renderer", Json(renderer_name(app.renderer)));
    return result;
  }
};

}  // namespace

// --- Sentences ---

Result<SentenceReading, std::string> action_read_sentence(const std::string& sentence, const App& app) {
  auto reading = intent_read_sentence(sentence, action_intent_screen(app));
  if (!reading) return std::move(reading).error();
  return SentenceReading{std::move(reading.value().actions), std::move(reading.value().reply),
                         std::move(reading.value().unread)};
}

// --- One frame ---

namespace {

const char* const k_video_only_note = "not recording: this shows only in a video";

Json snapshot_of(const App& app) {
  return app.context != nullptr ? action_state_snapshot(app, *app.context) : Json::object();
}

// The state step's file: the snapshot indented, then a line feed.
StepResult save_state(const App& app, const std::optional<std::filesystem::path>& file) {
  Json snapshot = snapshot_of(app);
  if (!file) return Json::object({{"state", action_state_echo_cut(std::move(snapshot))}});
  if (auto written = app_write_text_file(*file, json_write(snapshot, JsonStyle::Indented) + "\n"); !written)
    return failed(written.error());
  return action_result_file(*file);
}

// A do step's actions are the next steps taken, in their order, ahead of anything queued. A sentence
// read only in part fails, and shows the plan of what was read without running it.
void read_intent(StepRunner& runner, const App& app, const runner::ReadIntent& intent) {
  auto reading = runner.read_sentence(intent.sentence, app);
  if (!reading) return action_report_step(runner, app, failed(reading.error()));
  Json plan = Json::array();
  for (const std::string& line : action_plan_lines(reading->actions)) plan.push_back(Json(unicode::echo_cut(line)));
  if (reading->unread)
    return action_report_step(runner, app, failed(*reading->unread),
                              Json::object({{"plan", std::move(plan)}, {"runs", Json(false)}}));
  Json result = Json::object({{"plan", std::move(plan)}, {"runs", Json(intent.run)}});
  if (reading->say) result.set("say", Json(*reading->say));
  if (intent.run)
    for (auto action = reading->actions.rbegin(); action != reading->actions.rend(); ++action)
      runner.front_queue.push_front(ScriptStep{*action, std::nullopt, true});
  action_report_step(runner, app, result);
}

template <class Kind>
constexpr bool k_video_only = std::is_same_v<Kind, act::Caption> || std::is_same_v<Kind, act::Title> ||
                              std::is_same_v<Kind, act::Narrate> || std::is_same_v<Kind, act::Chapter> ||
                              std::is_same_v<Kind, act::Zoom> || std::is_same_v<Kind, act::Highlight>;

// Carries out a step that has just been taken: the runner's own kinds here, every other one applied
// to the App at once.
struct CarryOut {
  StepRunner& runner;
  App& app;
  const ScriptStep& step;

  void operator()(const act::Screenshot& shot) const {
    auto path = action_out_path(runner.out_folder, shot.file);
    if (!path) return action_report_step(runner, app, failed(path.error()));
    runner::SaveScreenshot save{std::move(*path), shot.region};
    action_settle_then(runner, runner::TakePicture{std::move(save)});
  }
  void operator()(const act::State& state) const {
    std::optional<std::filesystem::path> file;
    if (state.file) {
      auto path = action_out_path(runner.out_folder, *state.file);
      if (!path) return action_report_step(runner, app, failed(path.error()));
      file = std::move(*path);
    }
    action_settle_then(runner, runner::SaveState{std::move(file)}, step.wait);
  }
  void operator()(const act::Intent& intent) const {
    action_settle_then(runner, runner::ReadIntent{intent.sentence, intent.run});
  }
  void operator()(const act::Wait& wait) const {
    if (runner.recording) {
      auto made = record_wait_ms(wait.ms, *runner.recording);
      action_report_step(runner, app, made ? StepResult(Json()) : failed(made.error()));
      return;
    }
    runner.state = runner::Waiting{RunnerClock::now() + std::chrono::milliseconds(wait.ms)};
  }
  // Adds no video of its own, recording or not.
  void operator()(const act::WaitIdle&) const { action_settle_then(runner, runner::Report{Json()}); }
  void operator()(const act::Quit&) const {
    action_report_step(runner, app, Json());
    if (!std::holds_alternative<runner::Finished>(runner.state)) action_finish_script(runner);
  }
  void operator()(const act::RecordStart& start) const {
    if (runner.recording) {
      action_report_step(runner, app, failed("a recording is running already (record stop first)"));
      return;
    }
    std::string file;
    if (!start.file.empty()) {
      auto path = action_out_path(runner.out_folder, start.file);
      if (!path) return action_report_step(runner, app, failed(path.error()));
      file = path->string();
    }
    if (start.fps) runner.record.fps = *start.fps;  // a refused start changes nothing
    runner::StartRecording begin{file, runner.record.fps, runner.record.hold, runner.record.pointer, runner.record.frames};
    action_settle_then(runner, runner::TakePicture{std::move(begin)});
  }
  void operator()(const act::RecordStop&) const {
    if (!runner.recording) {
      action_report_step(runner, app, failed("nothing is being recorded"));
      return;
    }
    Recording recording = std::move(*runner.recording);
    runner.recording.reset();
    auto report = record_stop(std::move(recording));
    action_report_step(runner, app, report ? StepResult(action_record_stop_result(std::move(*report))) : failed(report.error()));
  }
  void operator()(const act::Caption& caption) const {
    if (!video_only()) return;
    const float seconds = caption.seconds.value_or(caption_default_seconds(caption.text));
    action_note_page_heading(*runner.recording, app);
    done(record_caption(*runner.recording, caption.text, seconds));
  }
  void operator()(const act::Title& title) const {
    if (title.narrate && !within_bounds(narration_fault(*title.narrate))) return;
    if (!video_only()) return;
    float seconds = title.seconds.value_or(3.0f);
    if (title.narrate) {
      // The card stays at least as long as its narration.
      auto spoken = speak(*title.narrate, std::nullopt, false);
      if (!spoken) return action_report_step(runner, app, failed(spoken.error()));
      const Json* length = spoken->find("seconds");
      const float narrated = length == nullptr ? 0.0f : length->is_number() ? static_cast<float>(length->as_double()) : NAN;
      seconds = std::fmax(seconds, narrated);
    }
    runner.recording->dark = app.dark;
    done(record_title_card(*runner.recording, title.title, title.subtitle, seconds, title.chapter));
  }
  void operator()(const act::Narrate& narrate) const {
    if (!within_bounds(narration_fault(narrate.text))) return;
    if (!video_only()) return;
    action_report_step(runner, app, speak(narrate.text, narrate.caption, narrate.block));
  }
  void operator()(const act::Chapter& chapter) const {
    if (!video_only()) return;
    done(record_chapter(*runner.recording, chapter.title));
  }
  void operator()(const act::Zoom& zoom) const {
    if (!video_only()) return;
    std::optional<RecordRect> region;
    if (zoom.region) {
      auto fractions = region_fractions(app, *runner.recording, *zoom.region);
      if (!fractions) return action_report_step(runner, app, failed(fractions.error()));
      region = *fractions;
    }
    done(record_zoom(*runner.recording, region, zoom.seconds.value_or(0.9f)));
  }
  void operator()(const act::Highlight& highlight) const {
    if (!video_only()) return;
    auto fractions = region_fractions(app, *runner.recording, highlight.region);
    if (!fractions) return action_report_step(runner, app, failed(fractions.error()));
    done(record_highlight(*runner.recording, *fractions, highlight.seconds.value_or(1.5f)));
  }

  StepResult speak(const std::string& text, const std::optional<std::string>& caption, bool block) const {
    return narrate_speak(runner.recording ? &*runner.recording : nullptr, runner.narration, runner.silent_note_shown,
                         text, caption, block);
  }

  // Both bounds of what is spoken: the text as written, and as the pronunciations make it.
  std::optional<std::string> narration_fault(const std::string& text) const {
    if (auto fault = narration_text_fault(text)) return fault;
    return narration_spoken_fault(runner.narration.pronunciations, text);
  }

  // A step's bounds hold with a recording or without, so a script that passes unrecorded records too.
  bool within_bounds(const std::optional<std::string>& fault) const {
    if (!fault) return true;
    action_report_step(runner, app, failed(*fault));
    return false;
  }

  // Without a recording a video-only step succeeds with a note and shows nothing.
  bool video_only() const {
    if (runner.recording) return true;
    action_report_step(runner, app, Json::object({{"note", Json(k_video_only_note)}}));
    return false;
  }
  void done(const Result<std::monostate, std::string>& made) const {
    action_report_step(runner, app, made ? StepResult(Json()) : failed(made.error()));
  }
  void operator()(const act::Resize& resize) const {
    // The video keeps the size it started with: a window of another size would be stretched into it,
    // round markers drawn as ovals.
    const ImVec2 size = app.context != nullptr ? app.context->IO.DisplaySize : ImVec2(0, 0);
    if (runner.recording && (std::fabs(size.x - resize.width) >= 1 || std::fabs(size.y - resize.height) >= 1)) {
      action_report_step(runner, app,
                         failed(fmt::format("the window keeps its size of {}x{} while a recording runs, as another "
                                            "size would stretch the video; give the size with --size, or resize "
                                            "before \"record start\" or after \"record stop\"",
                                            std::lround(size.x), std::lround(size.y))));
      return;
    }
    StepResult applied = action_apply_ui(app, step.action);
    if (!applied) {
      action_report_step(runner, app, applied);
      return;
    }
    runner.state = runner::Resizing{RunnerClock::now(), 0, resize.width, resize.height, step.hold};
  }
  void operator()(const act::Search& search) const { type_on_video(search.query, false); }
  void operator()(const act::Ask& ask) const { type_on_video(ask.question, true); }
  void operator()(const act::Set& set) const {
    if (runner.recording && bring_into_view(set)) return;
    apply();
  }

  // With a recording, the pointer goes to the box and the text shows up a few words at a time.
  void type_on_video(const std::string& text, bool ask) const {
    if (!runner.recording || unicode::trim_white_space(text).empty()) return apply();
    if (auto moved = action_move_pointer(runner, app, step.action); !moved) {
      action_report_step(runner, app, failed(moved.error()));
      return;
    }
    std::deque<std::string> prefixes = action_typing_prefixes(text);
    const float seconds = 1.6f / static_cast<float>(prefixes.size());
    ScriptStep typed = step;
    typed.hold = step.hold.value_or(runner.record.hold);
    runner.state = runner::Typing{std::move(prefixes), std::move(typed), seconds, ask};
  }

  // An input off screen is first brought into view and held for 0.4 s; the step then runs again under
  // the same number.
  bool bring_into_view(const act::Set& set) const {
    const auto* page = std::get_if<std::unique_ptr<CapPage>>(&app.page);
    if (page == nullptr || *page == nullptr) return false;
    const InputField* field = action_find_input_ci((*page)->spec.inputs, set.input);
    std::optional<std::string> input;
    if (field != nullptr) input = field->symbol;
    const bool on_screen = action_target_element(app, step.action).has_value();
    const auto focus = action_set_needs_focus(input, on_screen, runner.focused_text, runner.last_action_text);
    if (!focus) return false;
    action_show_input(app, *focus);
    runner.focused_text = runner.last_action_text;
    --runner.step_count;
    runner.front_queue.push_front(step);
    action_settle_then(runner, runner::TakePicture{runner::StepFrames{Json(), 0.4f, runner::Idle{}}});
    return true;
  }

  void apply() const {
    if (auto moved = action_move_pointer(runner, app, step.action); !moved) {
      action_report_step(runner, app, failed(moved.error()));
      return;
    }
    StepResult applied = action_apply_ui(app, step.action);
    if (!applied) {
      action_report_step(runner, app, applied);
      return;
    }
    if (runner.recording) runner.recording->dark = app.dark;
    action_settle_report(runner, step.wait, std::move(applied), step.hold);
  }

  template <class Kind>
  void operator()(const Kind&) const {
    if constexpr (k_video_only<Kind>) {
      action_report_step(runner, app, Json::object({{"note", Json(k_video_only_note)}}));
    } else {
      apply();
    }
  }
};

// The step a control line gives; an error is the parser's message.
Result<ScriptStep, std::string> read_control_line(std::string_view line) {
  if (auto decoded = unicode::utf8_decode(line); !decoded)
    return fmt::format("the line is not UTF-8: {}", decoded.error().message);
  if (line.starts_with('{') || line.starts_with('"')) {
    auto value = json_parse(line);
    if (!value) return fmt::format("not valid JSON: {}", value.error().message);
    return action_parse_json(*value);
  }
  auto action = action_parse_text(line);
  if (!action) return action.error();
  return ScriptStep{std::move(*action), std::nullopt, true};
}

struct Visit {
  StepRunner& runner;
  App& app;
  const std::shared_ptr<const WindowPicture>& picture;
  RunnerClock::time_point now;

  // The next step: from the front queue, else from the source. Nothing when there is none this frame,
  // or when the run has ended.
  std::optional<ScriptStep> next_step() const {
    if (!runner.front_queue.empty()) {
      ScriptStep step = std::move(runner.front_queue.front());
      runner.front_queue.pop_front();
      return step;
    }
    if (auto* steps = std::get_if<std::deque<ScriptStep>>(&runner.source)) {
      if (steps->empty()) {
        action_finish_script(runner);
        return std::nullopt;
      }
      ScriptStep step = std::move(steps->front());
      steps->pop_front();
      return step;
    }
    auto& control = std::get<ControlReceiver>(runner.source);
    std::optional<ControlMsg> message = control.try_receive();
    if (!message && !control.senders_gone()) return std::nullopt;
    if (!message || !*message) {
      action_finish_script(runner);
      return std::nullopt;
    }
    const std::string line(unicode::trim_white_space(**message));
    if (line.empty()) return std::nullopt;
    auto step = read_control_line(line);
    if (!step) {
      // A line that does not read counts as a step and fails under its own text.
      ++runner.step_count;
      runner.last_action_text = line;  // the report line writes bad bytes as U+FFFD
      action_report_step(runner, app, failed(step.error()));
      return std::nullopt;
    }
    return std::move(*step);
  }

  void operator()(runner::Idle&&) const {
    const std::optional<ScriptStep> step = next_step();
    if (!step) return;
    // Each step gives a figure refused memory a new try: its picture is taken once that has ended.
    app_retry_refused_figures(app);
    ++runner.step_count;
    runner.last_action_text = action_to_text(step->action);
    runner.asking = std::holds_alternative<act::Ask>(step->action);
    std::visit(CarryOut{runner, app, *step}, step->action);
  }

  void operator()(runner::Settling&& settling) const {
    const bool picture = std::holds_alternative<runner::TakePicture>(settling.after);
    const std::uint64_t layout = action_layout_digest(app);
    const bool still = settling.layout == layout;
    const SettleFrame frame{.working = action_window_busy(app), .layout = layout, .picture_follows = picture};
    const SettleOutcome outcome = action_settle_layout_visit(settling, frame, now);
    if (outcome == SettleOutcome::Waiting) {
      settling.asleep = still && action_window_awaits_wake(app);
      runner.state = std::move(settling);
      return;
    }
    // A picture, a state snapshot or a sentence goes ahead after the time limit: it shows what the
    // window has come to.
    if (auto* take = std::get_if<runner::TakePicture>(&settling.after)) {
      runner.state = runner::AwaitingPicture{std::move(take->purpose), now, false};
    } else if (auto* state = std::get_if<runner::SaveState>(&settling.after)) {
      action_report_step(runner, app, save_state(app, state->file));
    } else if (auto* intent = std::get_if<runner::ReadIntent>(&settling.after)) {
      read_intent(runner, app, *intent);
    } else if (outcome == SettleOutcome::TimedOut) {
      action_report_step(runner, app, failed("the window did not become idle within 120 s"));
    } else {
      action_report_step(runner, app, std::get<runner::Report>(settling.after).result);
    }
  }

  void operator()(runner::Waiting&& waiting) const {
    if (now >= waiting.deadline) {
      action_settle_then(runner, runner::Report{Json()}, false);
      return;
    }
    app.redraw.request_after(std::chrono::duration<double>(waiting.deadline - now).count());
    runner.state = std::move(waiting);
  }

  void operator()(runner::Resizing&& resizing) const {
    const ImVec2 size = app.context != nullptr ? app.context->IO.DisplaySize : ImVec2(0, 0);
    const bool matched = std::fabs(size.x - resizing.width) < 1 && std::fabs(size.y - resizing.height) < 1;
    if (resizing.frames > k_resize_frames || matched || now - resizing.began > k_resize_limit) {
      action_settle_report(runner, true, action_resize_result(size.x, size.y, matched), resizing.hold);
      return;
    }
    ++resizing.frames;
    runner.state = std::move(resizing);
  }

  void operator()(runner::AwaitingPicture&& awaiting) const {
    // A picture that arrives before this state asked for one shows an older frame.
    if (!awaiting.requested || !picture) {
      if (!awaiting.requested) {
        platform_window_request_picture();
        awaiting.requested = true;
      } else if (now - awaiting.needed_since > k_picture_limit) {
        action_report_step(runner, app, failed("the renderer gave no picture of the window"));
        return;
      }
      runner.state = std::move(awaiting);
      return;
    }
    auto* frames = std::get_if<runner::StepFrames>(&awaiting.purpose);
    if (frames != nullptr && frames->then) {
      StepResult held = UsePicture{runner, app, *picture}(*frames);
      if (!held) {
        action_report_step(runner, app, held);
        return;
      }
      std::visit([this](auto&& next) { runner.state = std::move(next); }, std::move(*frames->then));
      return;
    }
    action_report_step(runner, app, std::visit(UsePicture{runner, app, *picture}, awaiting.purpose));
  }

  void operator()(runner::Typing&& typing) const {
    if (typing.prefixes.empty()) {
      StepResult applied = action_apply_ui(app, typing.step.action);
      if (!applied) {
        action_report_step(runner, app, applied);
        return;
      }
      if (runner.recording) runner.recording->dark = app.dark;
      action_settle_report(runner, typing.step.wait, std::move(applied), typing.step.hold);
      return;
    }
    std::string prefix = std::move(typing.prefixes.front());
    typing.prefixes.pop_front();
    if (typing.ask) {
      app.ask_text = std::move(prefix);
    } else {
      app.search_text = std::move(prefix);
      app.search_selected = 0;
    }
    const float seconds = typing.seconds;
    action_settle_then(runner, runner::TakePicture{runner::StepFrames{Json(), seconds, std::move(typing)}});
  }

  void operator()(runner::Finished&&) const { runner.state = runner::Finished{}; }
};

constexpr double k_control_poll_seconds = 0.05;

}  // namespace

void RunnerDriver::abandon(const std::string& reason) { action_abandon_run(runner, reason); }

void action_run_step(StepRunner& runner, App& app) {
  if (const int signal = platform::stop_signal();
      signal != 0 && !std::holds_alternative<runner::Finished>(runner.state)) {
    action_stop_by_signal(runner, signal);
    return;
  }
  const std::shared_ptr<const WindowPicture> picture = platform_window_frame_picture();
  RunnerState state = std::exchange(runner.state, runner::Idle{});
  try {
    std::visit(Visit{runner, app, picture, RunnerClock::now()}, std::move(state));
  } catch (const std::bad_alloc&) {
    // The step is dropped, not the run: a script ends as after any failed step, its recording kept.
    action_report_step(runner, app, failed(std::string(k_step_memory_refused)));
  }
  if (std::holds_alternative<runner::Finished>(runner.state)) return;
  if (std::holds_alternative<runner::Idle>(runner.state) && !runner.script_mode) {
    app.redraw.request_after(k_control_poll_seconds);
    return;
  }
  if (const auto* settling = std::get_if<runner::Settling>(&runner.state); settling && settling->asleep) {
    // The work under way wakes the window when it ends; until then only the time limit needs a frame.
    const auto left = settling->began + k_settle_limit - RunnerClock::now();
    app.redraw.request_after(std::max(std::chrono::duration<double>(left).count(), 0.0) + 0.001);
    return;
  }
  app.redraw.request();
}

}  // namespace telvar::desktop
