// --- Index ---
// Messages           app_handle_message
// Keys               pressed, consumed
// Panels             panel frames of the window
// Ask bar            ask_keys, ask_bar_contents
// Overlays           enlarged figure, About
// The frame          drive, app_update, app_update_guarded, app_nav_visible
// Raw input          app_raw_input_hook
#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>

#include "app/app.h"
#include "app/ask_bar.h"
#include "app/central_panel.h"
#include "app/figures_panel.h"
#include "app/navigation_panel.h"
#include "app/top_bar.h"
#include "diagnostics/log.h"
#include "imgui_internal.h"
#include "theme/palette.h"

namespace telvar::desktop {

// --- Messages ---

namespace {

// Makes the first view of a figure from a solve. Without a bitmap the slot has no texture and
// carries the reason in `not_drawn`. The sides are held to at least 1, and `figure` is moved last
// because the lines above still read it.
FigureView figure_view_of(FigureImage figure, std::uint64_t job, std::size_t index, bool dark) {
  FigureView view;
  if (figure.bitmap) {
    const FigureBitmap& bitmap = *figure.bitmap;
    view.panel_slot.texture = app_texture_from_pixels(fmt::format("fig-{}-{}-first", job, index), bitmap);
    view.panel_slot.width = bitmap.width;
    view.size[0] = std::max(bitmap.size[0], 1.0f);
    view.size[1] = std::max(bitmap.size[1], 1.0f);
  }
  view.panel_slot.dark = dark;
  view.panel_slot.not_drawn = figure.not_drawn;
  view.figure = std::move(figure);
  return view;
}

void handle(App& app, ReadMsg&& message) {
  // The answer to an outdated question is dropped before the busy flag is touched, as the newer
  // question is still being read.
  if (message.job != app.reading_job) return;
  app.reading_busy = false;
  app.read_question = std::move(message.question);
  if (auto* read = std::get_if<ReadAs>(&message.reading)) {
    app.not_read.reset();
    // The ids are copied because the reading is moved into `app` on the way. That move has to come
    // before app_open_reading, which takes the question's values from app.reading.
    const std::string model = read->hit.model_id;
    const std::string key = read->hit.key;
    app.reading = std::move(message.reading);
    app_open_reading(app, model, key);
    return;
  }
  auto& not_read = std::get<NotRead>(message.reading);
  app.reading.reset();
  app.not_read = NotReadBanner{std::move(not_read.message), std::move(not_read.closest)};
  if (!app.not_read->closest.empty()) {
    // The hit is copied out of the banner, and the page opens with its own values, since an unread
    // question has none to place.
    const SearchHit first = app.not_read->closest.front();
    // The closest capability already open stays as the user set it.
    const CapPage* open = app.cap_page();
    if (open == nullptr || !app_page_is(*open, first.model_id, first.key))
      app_open_capability(app, first.model_id, first.key, true);
  }
}

void handle(App& app, ComputedMsg&& message) {
  CapPage* page = app.cap_page();
  // A result counts only for the latest solve and while a capability page is open; otherwise
  // nothing of the page changes.
  if (message.job != app.compute_job || page == nullptr) return;
  page->computing = false;
  page->answer = std::move(message.answer);
  // The asked value moves to the front and the others keep their order: with a, b, c and c asked,
  // the page shows c, a, b. The unit step after it checks the front value's name, because the
  // answer may not hold the asked output at all.
  if (page->asked_output && page->answer)
    std::stable_partition(page->answer->values.begin(), page->answer->values.end(),
                          [&](const ValueView& value) { return value.name == *page->asked_output; });
  if (page->asked_output && page->asked_unit && page->answer && !page->answer->values.empty() &&
      page->answer->values.front().name == *page->asked_output)
    compute_value_in_unit(page->answer->values.front(), *page->asked_unit);
  page->figures.clear();
  page->figures.reserve(message.figures.size());
  for (std::size_t i = 0; i < message.figures.size(); ++i)
    page->figures.push_back(figure_view_of(std::move(message.figures[i]), message.job, i, message.dark));
  // The chosen figure survives a new solve as long as its index still exists; otherwise the first
  // one is shown.
  if (page->figure_index >= page->figures.size()) page->figure_index = 0;
  // The request to enlarge is taken out, so the first result accepted settles it and later solves
  // do not open the overlay again. With 3 figures, 2 opens the last one, while 3 is reported as
  // missed with the range 0 to 2.
  const std::optional<std::uint64_t> pending = std::exchange(app.enlarge_pending, std::nullopt);
  if (pending && *pending < page->figures.size()) app.enlarged = static_cast<std::size_t>(*pending);
  if (pending && *pending >= page->figures.size()) {
    app.enlarge_missed = page->figures.empty()
                             ? fmt::format("--enlarge {}: this page has no figures", *pending)
                             : fmt::format("--enlarge {}: this page has {} figures (0 to {})", *pending,
                                           page->figures.size(), page->figures.size() - 1);
    log_line(*app.enlarge_missed);
    const std::string line = *app.enlarge_missed + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

void handle(App& app, FigurePixelsMsg&& message) {
  CapPage* page = app.cap_page();
  // The figures are replaced with each accepted solve, so the job must match before the index
  // means anything, and the index is still checked against the present count.
  if (message.job != app.compute_job || page == nullptr || message.index >= page->figures.size()) return;
  FigureView& view = page->figures[message.index];
  FigureSlot& slot = message.enlarged ? view.window_slot : view.panel_slot;
  // The request is over whether or not it brought a picture.
  slot.pending.reset();
  // A drawing that failed keeps the picture the slot had, at its older size.
  if (message.bitmap)
    slot.texture = app_texture_from_pixels(
        fmt::format("fig-{}-{}-{}", message.job, message.index, message.enlarged ? "true" : "false"),
        *message.bitmap);
  slot.not_drawn = std::move(message.not_drawn);
  // Width and theme are stored even when no bitmap came, so they describe the last drawing that
  // was answered, not necessarily the texture the slot still holds.
  slot.width = message.width;
  slot.dark = message.dark;
}

}  // namespace

void app_handle_message(App& app, WorkerMsg message) {
  // Overload resolution picks the handler, so a new kind of message needs its own `handle` before
  // this compiles.
  std::visit([&app](auto&& m) { handle(app, std::move(m)); }, std::move(message));
}

// --- Keys ---

namespace {

// Letters are indexed by their upper-case ASCII code, as the window's GLFW input gives them.
constexpr int k_key_k = 'K';
constexpr int k_key_l = 'L';

// ImGui marks an unmapped key with -1. `pressed` accepts that and says no, but `consume` writes to
// the array with the index, so it may be called only for a key known to be pressed.
int key_index(ImGuiKey key) { return ImGui::GetIO().KeyMap[key]; }

// The `false` turns key repeat off: a key held down counts once.
bool pressed(int index) { return index >= 0 && ImGui::IsKeyPressed(index, false); }

// The press is taken: no widget drawn later in the frame sees it. The key stays down, so it is not
// seen as pressed again in the next frame either.
void consume(int index) { ImGui::GetIO().KeysDownDuration[index] = FLT_MIN; }

// For keys that belong to the window rather than to a widget. It has to run before the widgets are
// drawn, or they will have seen the press already.
bool take(int index) {
  if (!pressed(index)) return false;
  consume(index);
  return true;
}

}  // namespace

// --- Panels ---

namespace {

// Without an outline the border is drawn with zero width. The four margins are applied by `panel`
// itself, since it sets ImGui's window padding to zero.
struct PanelStyle {
  Colour fill = 0;
  std::optional<Colour> outline;
  float left = 0, right = 0, top = 0, bottom = 0;
};

// A panel that appears (the navigation after its slide) takes no keyboard focus from the ask box.
constexpr ImGuiWindowFlags k_panel_flags = ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoTitleBar |
                                           ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar |
                                           ImGuiWindowFlags_NoScrollWithMouse;

// One panel of the window: a frame at `area`, its contents inset by the margins. Gives the panel's
// rectangle as drawn.
UiRect panel(const char* id, ImVec2 pos, ImVec2 size, const PanelStyle& style, ImGuiWindowFlags extra,
             ImVec2 min_size, ImVec2 max_size, const std::function<void()>& contents = {}) {
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
  // A fixed panel is given its size in every frame and so follows the window. A resizable one gets
  // it once, so that the width the user drags it to is not overwritten.
  if (extra & ImGuiWindowFlags_NoResize) ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  else ImGui::SetNextWindowSize(size, ImGuiCond_Once);
  // The limits apply to both kinds of panel. Equal minimum and maximum heights, as the navigation
  // passes, keep its height tied to the window while its width can vary.
  ImGui::SetNextWindowSizeConstraints(min_size, max_size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, style.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, style.outline.value_or(0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, style.outline ? 1.0f : 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin(id, nullptr, k_panel_flags | extra);
  const ImVec2 at = ImGui::GetWindowPos();
  const ImVec2 drawn = ImGui::GetWindowSize();
  ImGui::SetCursorPos(ImVec2(style.left, style.top));
  // At least 1 point is left, because BeginChild reads zero or a negative size as relative to the
  // space remaining, not as an empty area.
  const ImVec2 inner(std::max(drawn.x - style.left - style.right, 1.0f),
                     std::max(drawn.y - style.top - style.bottom, 1.0f));
  ImGui::BeginChild("contents", inner, false, ImGuiWindowFlags_NoBackground);
  if (contents) contents();
  // ImGui wants EndChild and End called whatever their Begin calls returned, so neither result is
  // looked at. The pops below must match the three style variables and two colours pushed above.
  ImGui::EndChild();
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  return app_ui_rect(at, ImVec2(at.x + drawn.x, at.y + drawn.y));
}

float window_width_of(const char* id, float fallback) {
  const ImGuiWindow* window = ImGui::FindWindowByName(id);
  return window != nullptr ? window->Size.x : fallback;
}

// A panel whose height follows its contents, which are known only once drawn: each frame takes the
// height that the last frame's contents needed.
ImGuiID height_key() { return ImHashStr("contents height"); }

float remembered_height(const char* id, float fallback) {
  ImGuiWindow* window = ImGui::FindWindowByName(id);
  // The height is kept in the window's own storage, which does not exist before the panel is first
  // drawn; until then the fallback holds.
  return window != nullptr ? window->StateStorage.GetFloat(height_key(), fallback) : fallback;
}

// Gives whether the height changed.
bool remember_height(const char* id, float height) {
  ImGuiWindow* window = ImGui::FindWindowByName(id);
  if (window == nullptr) return false;
  // The default of -1 is no real height, so the first one stored counts as a change and brings
  // another frame.
  const float before = window->StateStorage.GetFloat(height_key(), -1);
  window->StateStorage.SetFloat(height_key(), height);
  return before != height;
}

constexpr float k_top_bar_height = 52;
constexpr float k_nav_width = 280, k_nav_min = 230, k_nav_max = 440;
constexpr float k_ask_bar_min = 20;
constexpr float k_ask_bar_top = 8, k_ask_bar_bottom = 10;
constexpr float k_narrow_ask_bar = 800;
// About 0.083 s, or five frames at 60 frames a second.
constexpr float k_nav_slide_seconds = 1.0f / 12;

}  // namespace

// --- Ask bar ---

namespace {

// The ask box's keys while it has the focus: Enter asks, ↑ and ↓ step through the questions asked
// before. The keys they use are taken from the box. Gives whether Enter asked.
bool ask_keys(App& app) {
  // Runs before the box is drawn in the same frame, so a key consumed here never reaches the text
  // field. app_ask_keys decides which keys to take and may change the text and the place in the
  // history.
  const ImGuiIO& io = ImGui::GetIO();
  const int enter = key_index(ImGuiKey_Enter), pad_enter = key_index(ImGuiKey_KeyPadEnter);
  const int up = key_index(ImGuiKey_UpArrow), down = key_index(ImGuiKey_DownArrow);
  const AskKeys keys{pressed(enter) || pressed(pad_enter), io.KeyShift, io.KeyCtrl || io.KeySuper, pressed(up),
                     pressed(down)};
  const AskKeysDone done = app_ask_keys(keys, app.ask_text, app.history, app.history_cursor);
  // Both Enter keys are checked again, as either may be the one not pressed, or not mapped at all.
  if (done.took_enter)
    for (int index : {enter, pad_enter})
      if (pressed(index)) consume(index);
  if (done.took_up) consume(up);
  if (done.took_down) consume(down);
  return done.submitted;
}

// The bar's card and key line; gives the height its contents took.
float ask_bar_contents(App& app, const Palette& palette, bool box_focused, bool& submitted, UiRect screen) {
  const std::string example = app_example_question(app);
  const AskBarLook look{.box_focused = box_focused,
                        .narrow = ImGui::GetIO().DisplaySize.x < k_narrow_ask_bar,
                        .reading_busy = app.reading_busy};
  ElementList elements;
  app_ask_bar(palette, look, example, {app.ask_text, app.focus_ask, app.history_cursor, submitted}, app.ask_box_id,
              elements);
  // This must directly follow app_ask_bar: ImGui reports the size of the last item submitted.
  // app_update turns the height into the panel's height for the next frame.
  const float height = ImGui::GetItemRectSize().y;
  app_record_elements(app.rects, elements, screen);
  return height;
}

}  // namespace

// --- Overlays ---

namespace {

// A modal overlay framed as a card: fill card, a 1-point outline in border, corner radius 16.
ModalFrame card_overlay(const Palette& palette, Colour backdrop, float padding) {
  ModalFrame frame;
  frame.backdrop = backdrop;
  frame.fill = palette[PaletteColour::card];
  frame.border = palette[PaletteColour::border];
  frame.padding = padding;
  frame.rounding = 16;
  return frame;
}

std::size_t figure_count(App& app) {
  const CapPage* page = app.cap_page();
  // Zero away from a capability page makes any index too large, so the enlarged overlay closes
  // itself there before it would use the page.
  return page != nullptr ? page->figures.size() : 0;
}

void enlarged_overlay(App& app, const Palette& palette, UiRect screen) {
  if (!app.enlarged) return;
  // A new solve can leave fewer figures than before, so the index is checked in every frame ahead
  // of its use below.
  if (*app.enlarged >= figure_count(app)) {
    app.enlarged.reset();
    return;
  }
  std::optional<Action> pending;
  const bool ctrl = ImGui::GetIO().KeyCtrl;
  // The arrows are taken before the figure window and its widgets are drawn. With Ctrl held they
  // are left alone. If both are pressed in one frame, the left one wins.
  if (!ctrl && take(key_index(ImGuiKey_RightArrow))) pending = act::NextFigure{};
  if (!ctrl && take(key_index(ImGuiKey_LeftArrow))) pending = act::PreviousFigure{};
  ElementList elements;
  if (app_begin_modal("enlarged", card_overlay(palette, rgba(0, 0, 0, app.dark ? 190 : 120), 20))) {
    app_enlarged_figure_window(app.cap_page()->figures, *app.enlarged, ImVec2(screen.right, screen.bottom), palette,
                               elements, pending, app_figure_drawing(app), app.rects.figures_lost);
  }
  const ModalResult result = app_end_modal();
  // Moving to another figure goes before closing, so one frame queues at most one action from
  // here.
  if (result.close_asked && !pending) pending = act::Close{};
  app_record_rect(app.rects, "enlarged", app_ui_rect(result.min, result.max), screen);
  app_record_elements(app.rects, elements, screen);
  if (pending) app.actions.push_back(std::move(*pending));
}

void about_overlay(App& app, const Palette& palette, UiRect screen) {
  if (!app.about_open) return;
  app_begin_modal("about", card_overlay(palette, ModalFrame{}.backdrop, 24));
  const bool close_clicked = app_about_contents(palette, app.renderer);
  const ModalResult result = app_end_modal();
  app_record_rect(app.rects, "about", app_ui_rect(result.min, result.max), screen);
  if (result.close_asked || close_clicked) app.actions.push_back(act::Close{});
}

// The top bar's row; its clicks become actions.
void top_bar_contents(App& app, const Palette& palette, bool nav_shown, UiRect screen) {
  ElementList elements;
  std::optional<std::string> title;
  // Pages other than a capability page give the bar no title.
  if (const CapPage* page = app.cap_page()) title = page->title;
  const PageRect whole{ImVec2(screen.left, screen.top), ImVec2(screen.right, screen.bottom)};
  switch (app_top_bar(palette, {.navigation_shown = nav_shown, .dark = app.dark}, title, whole, elements)) {
    case TopBarClick::Navigation:
      // The click asks for the opposite of what this frame shows, also when the window's width and
      // not the user decided that. Like the other clicks it is only queued, and applied at the end
      // of app_update.
      app.actions.push_back(act::Nav{nav_shown ? ActionShow::Hide : ActionShow::Show});
      break;
    case TopBarClick::Home: app.actions.push_back(act::Home{}); break;
    case TopBarClick::Theme:
      app.actions.push_back(act::Theme{app.dark ? ActionTheme::Light : ActionTheme::Dark});
      break;
    case TopBarClick::About: app.actions.push_back(act::About{}); break;
    case TopBarClick::None: break;
  }
  app_record_elements(app.rects, elements, screen);
}

// The automation's turn in the frame: it is lent the App, and is out of the App meanwhile so that what
// it does to the App cannot reach the driver itself.
void drive(App& app) {
  if (!app.automation) return;
  struct LentBack {
    App& app;
    std::unique_ptr<AppDriver> driver;
    // The destructor gives the driver back even when `frame` throws. After a refused allocation
    // app_memory_refused therefore still finds it and can end the run.
    ~LentBack() { app.automation = std::move(driver); }
  } lent{app, std::move(app.automation)};
  lent.driver->frame(app);
}

}  // namespace

// --- The frame ---

bool app_nav_visible(const App& app, float width) {
  // 0 hides the navigation and 1 shows it, whatever the width. Any value above 1 leaves it to the
  // window's width.
  if (app.nav_shown <= 1) return app.nav_shown == 1;
  return width >= k_nav_auto_width;
}

void app_update(App& app) {
  while (std::optional<WorkerMsg> message = app.worker_rx.try_receive()) app_handle_message(app, std::move(*message));

  // The places of the last frame's elements are set aside before this frame records its own, so
  // the driver, whose turn comes before any drawing, still has a complete set to go by.
  app.last_rects = std::move(app.rects);
  app.rects = ElementRects{};
  drive(app);

  // Read after the driver's turn, so a theme it changes there already colours this frame.
  const Palette palette = app_palette(app.dark);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const UiRect screen{0, 0, display.x, display.y};

  if (ImGui::GetIO().KeyCtrl && take(k_key_k)) app.focus_search = true;
  if (ImGui::GetIO().KeyCtrl && take(k_key_l)) app.focus_ask = true;
  if (!app.enlarged && app.cap_page() != nullptr) {
    const int enter = key_index(ImGuiKey_Enter);
    const int pad_enter = key_index(ImGuiKey_KeyPadEnter);
    // Ctrl+Enter solves even while a text field is active, and the press is taken, so the ask box
    // does not see it too. Plain Enter solves only when no widget is active, since it would
    // otherwise belong to that widget.
    if (ImGui::GetIO().KeyCtrl && (take(enter) || take(pad_enter))) {
      app.actions.push_back(act::Compute{});
    } else if (!ImGui::IsAnyItemActive() && (pressed(enter) || pressed(pad_enter))) {
      app.actions.push_back(act::Compute{});
    }
  }

  if (app.edit_time) {
    const Clock::time_point now = Clock::now();
    // An edit time ahead of the clock counts as just now, so the wait never exceeds the full
    // delay.
    const auto since = now > *app.edit_time ? now - *app.edit_time : Clock::duration::zero();
    if (since < k_recompute_delay) {
      // Without this request no frame might come once the user stops typing, and the solve would
      // not start. If the delay were 400 ms and the edit 150 ms old, it would ask for a frame in
      // 250 ms.
      app.redraw.request_after(std::chrono::duration<double>(k_recompute_delay - since).count());
    } else {
      app_start_compute(app);
    }
  }

  const bool nav_shown = app_nav_visible(app, display.x);

  PanelStyle top_style{palette[PaletteColour::panel], palette[PaletteColour::border], 14, 14, 0, 0};
  const UiRect top = panel("top_bar", ImVec2(0, 0), ImVec2(display.x, k_top_bar_height), top_style,
                           ImGuiWindowFlags_NoResize, ImVec2(0, 0), ImVec2(FLT_MAX, FLT_MAX),
                           [&] { top_bar_contents(app, palette, nav_shown, screen); });
  app_record_rect(app.rects, "top_bar", top, screen);

  const float below_top = display.y - k_top_bar_height;
  // An automated run gets no slide: the navigation is fully there or gone at once, so its elements
  // do not move between frames.
  const float slide = app_animate_toward(ImGui::GetID("navigation-shown"), nav_shown,
                                         app.automated ? 0.0f : k_nav_slide_seconds);
  float nav_right = 0;
  if (slide > 0) {
    PanelStyle nav_style{palette[PaletteColour::panel], palette[PaletteColour::border], 12, 10, 14, 10};
    if (slide >= 1) {
      // In an automated run the width is fixed at 280; otherwise the user can drag it between 230
      // and 440.
      const ImGuiWindowFlags resize = app.automated ? ImGuiWindowFlags_NoResize : 0;
      const UiRect nav =
          panel("navigation", ImVec2(0, k_top_bar_height), ImVec2(k_nav_width, below_top), nav_style, resize,
                ImVec2(k_nav_min, below_top), ImVec2(k_nav_max, below_top),
                [&] { app_navigation_panel(app, palette); });
      app_record_rect(app.rects, "navigation", nav, screen);
      nav_right = nav.right;
    } else {
      // While sliding, an empty panel under another id stands in. The real window keeps the width
      // the user gave it, and its contents are not squeezed. At half the slide a 301-point
      // navigation gives floor(150.5) = 150.
      const float width = std::floor(window_width_of("navigation", k_nav_width) * slide);
      const UiRect sliding = panel("navigation-sliding", ImVec2(0, k_top_bar_height), ImVec2(width, below_top),
                                   nav_style, ImGuiWindowFlags_NoResize, ImVec2(0, 0), ImVec2(FLT_MAX, FLT_MAX));
      nav_right = sliding.right;
    }
  }

  // The ask bar and the content share what the navigation leaves: a 1200-point window with 280
  // taken has 920. At least 1 remains in a very narrow window.
  const float rest = std::max(display.x - nav_right, 1.0f);
  // ImGui's active id is 0 when nothing is active, so a box id not yet set would otherwise pass
  // for a focused box.
  const bool ask_focused = app.ask_box_id != 0 && ImGui::GetActiveID() == app.ask_box_id;
  bool submitted = ask_focused && ask_keys(app);
  PanelStyle ask_style{palette[PaletteColour::bg], std::nullopt, 18, 18, k_ask_bar_top, k_ask_bar_bottom};
  const float ask_height = std::max(remembered_height("ask_bar", k_ask_bar_min), k_ask_bar_min);
  float ask_contents = 0;
  panel("ask_bar", ImVec2(nav_right, display.y - ask_height), ImVec2(rest, ask_height), ask_style,
        ImGuiWindowFlags_NoResize, ImVec2(0, k_ask_bar_min), ImVec2(FLT_MAX, FLT_MAX),
        [&] { ask_contents = ask_bar_contents(app, palette, ask_focused, submitted, screen); });
  // The bar was drawn at the height of the last frame, so a change needs one more frame to show.
  // Contents of 61.4 give 61.4 + 8 + 10 = 79.4, rounded up to 80. The call must follow the panel,
  // whose window holds the stored height.
  if (remember_height("ask_bar", std::ceil(ask_contents + k_ask_bar_top + k_ask_bar_bottom))) app.redraw.request();
  if (submitted && app_ask_submittable(app.ask_text)) app.actions.push_back(act::Ask{app.ask_text});

  PanelStyle central_style{palette[PaletteColour::bg], std::nullopt, 18, 18, 16, 6};
  // Uses the same `ask_height` as the bar, so the two meet without a gap: in an 800-point window
  // with an 80-point bar, 800 - 52 - 80 = 668.
  const float central_height = std::max(display.y - k_top_bar_height - ask_height, 1.0f);
  const UiRect content =
      panel("content", ImVec2(nav_right, k_top_bar_height), ImVec2(rest, central_height), central_style,
            ImGuiWindowFlags_NoResize, ImVec2(0, 0), ImVec2(FLT_MAX, FLT_MAX), [&] { app_central_panel(app, palette); });
  app_record_rect(app.rects, "content", content, screen);

  enlarged_overlay(app, palette, screen);
  about_overlay(app, palette, screen);

  // The queue is emptied before it is worked through. An action queued while another is applied
  // waits for the next frame and cannot disturb this loop.
  std::vector<Action> queued = std::exchange(app.actions, {});
  if (!queued.empty()) app_retry_refused_figures(app);
  for (const Action& action : queued) {
    Result<Json, std::string> applied = action_apply_ui(app, action);
    // A refused action is logged and the ones after it still run.
    if (!applied) log_line(fmt::format("{}: {}", action_to_text(action), applied.error()));
    // The panels of this frame were drawn before the action, so its effect needs another frame to
    // be seen.
    app.redraw.request();
  }
}

bool app_update_guarded(App& app) {
  // Only a refused allocation is caught here; any other exception goes on to the caller.
  try {
    app_update(app);
    return true;
  } catch (const std::bad_alloc&) {
  }
  // The exception may have left windows, children and pushed styles open, as `panel` closes them
  // only on its normal path. ImGui has to unwind them before the frame can be ended.
  ImGui::ErrorCheckEndFrameRecover(nullptr);
  app_memory_refused(app);
  return false;
}

void app_memory_refused(App& app) {
  // The log line too may find no memory: the run's end matters more than its line.
  const auto note = [](std::string_view line) {
    // Copying the line into a string allocates as well, so the copy is made inside the try.
    try {
      log_line(std::string(line));
    } catch (const std::bad_alloc&) {
    }
  };
  note(k_window_memory_refused);
  if (!app.automation) return;
  try {
    // The driver is there even if its own turn threw, because `drive` puts it back. Building the
    // reason may fail again, in which case the failure is noted and the function still returns
    // normally.
    app.automation->abandon(std::string(k_window_memory_refused));
  } catch (const std::bad_alloc&) {
    note("the run could not be ended either: the system refused its memory too");
  }
}

// --- Raw input ---

void app_raw_input_hook(const App& app, ImGuiIO& io) {
  // In an automated run a person's keys, clicks, typed characters and wheel are wiped, so a hand
  // on the mouse cannot change what the run does. Otherwise the input passes untouched.
  if (!app.automated) return;
  std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
  std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
  io.InputQueueCharacters.resize(0);
  io.MouseWheel = 0;
  io.MouseWheelH = 0;
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);  // the pointer has left the window
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
}

}  // namespace telvar::desktop
