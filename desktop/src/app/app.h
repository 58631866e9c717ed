// The application state: the one record that holds the window's state, its page, the per-frame record
// of named rectangles that the automation reads, the messages of the worker threads, and the
// operations that open, compute and read. The GUI thread alone changes it; workers get copies and
// answer over the worker channel, and job numbers decide which answers still count.
//
// --- Records ---
// --- Worker messages and figure views ---
// --- The App ---
// --- Creation and scroll areas ---
// --- Workers ---
// --- Opening, computing and reading ---
// --- The frame ---
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/action.h"
#include "app/app_options.h"
#include "app/page_geometry.h"
#include "app/panel_kit.h"
#include "app/worker_channel.h"
#include "compute/answer_view.h"
#include "compute/figure_draw.h"
#include "data/capability_spec.h"
#include "diagnostics/identity.h"
#include "window/renderer.h"
#include "search/question_reading.h"

namespace telvar::desktop {

struct CapData;

inline constexpr std::size_t k_history_limit = 100;
inline constexpr std::size_t k_worker_stack_bytes = 64u << 20;
inline constexpr std::chrono::milliseconds k_recompute_delay{350};
inline constexpr float k_nav_auto_width = 900;

// --- Records ---

struct UiRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const UiRect&) const = default;
};

inline UiRect app_ui_rect(ImVec2 min, ImVec2 max) { return {min.x, min.y, max.x, max.y}; }
inline UiRect app_ui_rect(const PageRect& r) { return app_ui_rect(r.min, r.max); }

struct NavEntry {
  std::string label;
  std::string_view kind;  // "overview", "topic" or "capability"
  std::optional<std::string> target;
  UiRect rect;
  bool visible = false;
  bool current = false;
  std::uint8_t open = 2;
};

// What the window reported about itself in one frame.
struct ElementRects {
  std::vector<NavEntry> nav_entries;
  std::map<std::string, float, std::less<>> scroll_offsets;
  std::string layout_name;
  std::map<std::string, UiRect, std::less<>> rectangles;
  bool figures_one_at_a_time = false;
  // Figures shown without their picture because the system refused its memory: a picture of the window
  // that holds one of them lacks what was asked for.
  struct FigureLost {
    std::size_t number = 0;  // from 1, as the figure's region names it
    UiRect rect;
    std::string reason;  // as a message says it
  };
  std::vector<FigureLost> figures_lost;
};

// Records `rect` under `name` cut to `clip`, only when the cut part has a positive width and height.
void app_record_rect(ElementRects& rects, std::string_view name, UiRect rect, UiRect clip);
// Records `rect` under `name` cut to the visible area of the current drawing area.
void app_record_visible(ElementRects& rects, std::string_view name, UiRect rect);
// Records each of `elements` under its name, cut to `clip` as app_record_rect does.
void app_record_elements(ElementRects& rects, const ElementList& elements, UiRect clip);

// --- Worker messages and figure views ---

struct FigureSlot {
  std::optional<UiTexture> texture;
  std::uint32_t wanted_width = 0;
  std::optional<bool> pending;  // the theme (dark) of the drawing under way
  std::uint32_t width = 0;
  bool dark = false;
  std::optional<FigureNotDrawn> not_drawn;  // why the last drawing gave no picture
};

struct FigureView {
  FigureSlot panel_slot;
  FigureSlot window_slot;
  FigureImage figure;
  float size[2] = {520, 340};
};

struct ReadMsg {
  std::string question;
  Reading reading;
  std::uint64_t job = 0;
};
struct ComputedMsg {
  AnswerView answer;
  std::vector<FigureImage> figures;
  std::uint64_t job = 0;
  bool dark = false;
};
struct FigurePixelsMsg {
  std::optional<FigureBitmap> bitmap;
  std::uint64_t job = 0;
  std::size_t index = 0;
  std::uint32_t width = 0;
  bool enlarged = false;
  bool dark = false;
  std::optional<FigureNotDrawn> not_drawn;  // why there is no bitmap
};
using WorkerMsg = std::variant<ReadMsg, ComputedMsg, FigurePixelsMsg>;
using WorkerSender = Channel<WorkerMsg>::Sender;
using WorkerReceiver = Channel<WorkerMsg>::Receiver;

// --- The App ---

struct CapPage {
  std::string key;
  std::string title;
  std::string topic;
  CapSpec spec;
  std::vector<FigureView> figures;
  std::optional<AnswerView> answer;
  const ModelEntry* model = nullptr;
  const CapData* cap_data = nullptr;
  // The purpose and the conditions as a reader reads them, worked out once where the page opens.
  std::string purpose_read;
  std::vector<std::string> conditions_read;
  std::size_t figure_index = 0;
  bool computing = false;
  std::optional<std::string> scroll_to_input;
  bool edited = false;
  bool person_computed = false;  // the person asked for a computation (Compute or Reset) on this page
  std::uint8_t tab = 0;
  std::uint8_t right_tab = 0;
  float answer_needed = 0;  // the answer card's height that showed all of it when last drawn
  float figures_needed = 0;  // the figures box's height that showed its one figure whole when last drawn
  BannerFold reading_fold;  // the reading's frame above the cards
  // The output a question read on this page asked for: the answer card leads with it, not with the
  // capability's first output.
  std::optional<std::string> asked_output;
  // The answer a question read as this page came with, when it left out inputs its asked result does not
  // use: shown by the first computation instead of a solve that would miss them (without a time: it was
  // not solved here); that computation uses it up, and every later one solves the page as it stands.
  std::optional<std::string> read_answer;
  // The unit that question asked the output in: the answer card states it in that unit.
  std::optional<std::string> asked_unit;
};

struct HomePage {};
struct ModelPage {
  std::string_view model_id;
};
using Page = std::variant<HomePage, ModelPage, std::unique_ptr<CapPage>>;

// The scroll that the automation asked for: kind 0 by `amount` points, 1 to the top, 2 to the bottom.
// The scroll area of the page as a whole, which no step names: a step naming a region that is not on
// screen moves it.
inline constexpr std::string_view k_page_scroll = "page";

struct ScrollRequest {
  std::string region;
  std::uint8_t kind = 0;
  float amount = 0;
};

struct NotReadBanner {
  std::string message;
  std::vector<SearchHit> closest;
};

using Clock = std::chrono::steady_clock;

struct App {
  std::optional<std::size_t> history_cursor;
  std::optional<std::size_t> enlarged;
  std::optional<std::uint64_t> enlarge_pending;
  // Why the figure --enlarge named was not enlarged (the page has fewer figures); the next screenshot
  // fails with it, so a picture of the page without it is never reported as the picture asked for.
  std::optional<std::string> enlarge_missed;
  Page page = HomePage{};
  WorkerSender worker_tx;
  WorkerReceiver worker_rx;
  std::unique_ptr<AppDriver> automation;  // a script's run, driven one step a frame
  std::string search_text;
  std::string ask_text;
  std::vector<std::string> history;
  std::string read_question;
  std::vector<Action> actions;
  ElementRects rects;
  ElementRects last_rects;
  std::optional<ScrollRequest> scroll_request;
  // A scroll of the page taken this frame, which the figures' own scrolling list follows (its figures
  // would stay below the fold of a small window otherwise).
  std::optional<ScrollRequest> page_scrolled;
  bool automated = false;
  std::optional<Reading> reading;
  std::optional<NotReadBanner> not_read;
  BannerFold not_read_fold;
  std::optional<std::string> focus_input;
  std::optional<std::pair<std::string, std::string>> reading_marker;
  std::optional<std::string> open_model;
  std::optional<std::string> open_capability;  // empty when only the model page was opened
  std::optional<Clock::time_point> edit_time;
  std::size_t search_selected = 0;
  std::uint64_t reading_job = 0;
  std::uint64_t compute_job = 0;
  bool dark = true;
  bool focus_search = false;
  bool focus_ask = false;
  ImGuiID ask_box_id = 0;  // the ask box's widget id: the frame's keys go to the box while it has the focus
  bool reading_busy = false;
  bool about_open = false;
  std::uint8_t nav_shown = 2;
  Renderer renderer = Renderer::Glow;

  ImGuiContext* context = nullptr;
  RedrawHandle redraw;

  CapPage* cap_page() {
    auto* page_ptr = std::get_if<std::unique_ptr<CapPage>>(&page);
    return page_ptr != nullptr ? page_ptr->get() : nullptr;
  }
};

// --- Creation and scroll areas ---

// The App of a window that has just been created; `redraw` is the window's wake-up link. With an
// `automation`, the window is driven: it keeps its hands off the person's input.
std::unique_ptr<App> app_new(ImGuiContext& context, const AppOptions& options, Renderer renderer, RedrawHandle redraw,
                             std::unique_ptr<AppDriver> automation);

// The vertical offset a named scroll area is to take this frame, when a scroll request names it.
std::optional<float> app_scroll_area(App& app, std::string_view area);
void app_remember_scroll(App& app, std::string_view area, float offset);

// --- Workers ---

// Starts a detached worker with a 64 MiB stack and no name; a thread that cannot start is a panic.
void app_spawn_worker(std::function<void()> body);
// How many workers have started and not yet ended.
std::size_t app_workers_running();

void search_read_worker(std::string question, std::uint64_t job, WorkerSender tx, RedrawHandle redraw);
void compute_worker(CapSpec spec, const ModelEntry* model, std::uint64_t job, bool dark, WorkerSender tx,
                    RedrawHandle redraw, std::optional<std::string> read_answer = std::nullopt);
// Where a figure's picture is shown: in its cell of the figures panel or in the enlarged window.
enum class FigureShown { panel, enlarged };
void compute_figure_worker(std::shared_ptr<const FigDocumentParts> parts, float scale, std::uint32_t width, bool dark,
                           std::uint64_t job, std::size_t index, FigureShown shown, WorkerSender tx,
                           RedrawHandle redraw, float least_text = 0);
void app_warm_up();

// Starts a drawing of the slot when it needs a new picture and none is coming; its text no smaller than
// `least_text` pixels.
void app_start_figure_drawing(FigureSlot& slot, const std::shared_ptr<const FigDocumentParts>& parts,
                              float nominal_width, std::uint32_t wanted, bool dark, std::uint64_t job,
                              std::size_t index, FigureShown shown, const WorkerSender& tx,
                              const RedrawHandle& redraw, float least_text = 0);

// The figures of the open page whose last drawing the system refused memory for are drawn again when
// next shown: memory refused once may be there the next time, so the refusal is not kept as the figure's
// lasting fault. Called where something new is asked of the window (a user's action, a step of a run),
// never every frame.
void app_retry_refused_figures(App& app);

UiTexture app_texture_from_pixels(std::string name, const FigureBitmap& bitmap);

// --- Opening, computing and reading ---

void app_open_capability(App& app, std::string_view model_id, std::string_view cap_id, bool compute);
void app_open_capability_fresh(App& app, std::string_view model_id, std::string_view cap_id);
void app_open_reading(App& app, std::string_view model_id, std::string_view cap_id);
// True when the page shows that capability of that model.
bool app_page_is(const CapPage& page, std::string_view model_id, std::string_view cap_id);
void app_start_compute(App& app);
void app_start_reading(App& app);
std::string app_example_question(const App& app);
std::string app_trim_point_zero(std::string_view text);

// The reading's own capability, then its alternatives, without the page's own capability.
std::vector<const SearchHit*> app_other_readings(const Reading& reading, std::string_view model_id,
                                                 std::string_view cap_key);

// --- The frame ---

void app_handle_message(App& app, WorkerMsg message);
void app_update(App& app);
// The frame of the window: app_update, except that an allocation the system refuses (std::bad_alloc)
// drops the frame instead of ending the program. The GUI's open windows and stacks are then closed so
// that the frame still ends, an automation ends its run (a recording is kept), and it returns false:
// the window should close.
bool app_update_guarded(App& app);
// The window's frame was dropped for memory the system refused: an automation ends its run (a recording
// is kept), and the log says why.
void app_memory_refused(App& app);
inline constexpr std::string_view k_window_memory_refused =
    "the system refused the memory the window needs (MemoryError)";
// Before each frame, with the toolkit's input for it: a scripted window sees no person's input.
void app_raw_input_hook(const App& app, ImGuiIO& io);
// Whether the navigation shows in a window `width` points wide.
bool app_nav_visible(const App& app, float width);

}  // namespace telvar::desktop
