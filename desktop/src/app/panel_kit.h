// The small widgets that the panels share, and the few pieces of Dear ImGui's missing vocabulary that
// they need (pill-shaped buttons, pointer shapes, elided text, an animated value, a modal overlay
// with a backdrop). None keeps state of its own between frames or changes the App: buttons return
// what the toolkit reports, and the panel that owns one decides what a click queues. Every function
// here, widget, layout or adaptation, is named app_*.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/action.h"
#include "app/page_geometry.h"
#include "imgui.h"
#include "window/window_services.h"
#include "theme/fonts.h"
#include "theme/palette.h"

namespace telvar::desktop {

// What a widget reports for this frame.
struct UiResponse {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  bool hovered = false;
  bool clicked = false;
};

// What the panels of a capability page report in one frame: the actions to queue, in order, and
// whether an input was edited.
struct PanelEvents {
  std::vector<Action> actions;
  bool edited = false;
};

// --- Widgets ---

UiResponse app_chip_button(const Palette& palette, std::string_view text, bool selected);
void app_section_heading(Colour colour, std::string_view text);
// One line of text in a family, size and colour.
void app_label(std::string_view text, FontFamily family, float size, Colour colour);
bool app_outline_button(Colour border, Colour text_colour, std::string_view text);
// Its height: 28 points, or the style's frame height at its text size when taller.
float app_outline_button_height();
// A frameless "✕" in `colour`, with the tooltip "Close"; true when clicked.
inline constexpr std::string_view k_close_cross = "\xE2\x9C\x95";
bool app_close_cross(Colour colour);
UiResponse app_primary_button(const Palette& palette, std::string_view label, ImVec2 min_size, bool enabled);
// How a list row reads: plain, the row of the page shown (filled, with a bar), or a link in the accent colour.
enum class ListRowLook : std::uint8_t { plain, selected, accent };
UiResponse ui_list_row(const Palette& palette, std::string_view text, ListRowLook look);
// Paints the text cut at a word to `max_width`; whether it was cut.
bool ui_paint_elided_text(ImVec2 position, std::string_view text, float size, Colour colour, float max_width,
                          bool bold);

// --- Layout and colours of the widgets (pure, for the panels and the tests) ---

inline constexpr float k_chip_text_size = 13;
inline constexpr float k_chip_height = 28;
inline constexpr float k_chip_padding_x = 12;
// A chip's size from its text's size: the same whether selected or not.
ImVec2 app_chip_size(ImVec2 text_size);

struct ChipColours {
  Colour text, fill, outline;
};
ChipColours app_chip_colours(const Palette& palette, bool selected);

struct PrimaryColours {
  Colour fill, label;
};
PrimaryColours app_primary_button_colours(const Palette& palette, bool enabled);
// The shade laid over an enabled primary button under the pointer, a deeper one while it is held.
Colour app_primary_button_shade(bool held);

// "Holds when" -> "HOLDS WHEN" (Unicode upper-casing).
std::string app_section_heading_text(std::string_view text);
// Text in capitals for headings and kickers: Greek letters keep their case, for they are symbols here
// (φ is a latitude, Φ something else).
std::string app_capitals(std::string_view text);

struct ListRowLayout {
  ImVec2 min, max;              // the clickable area, the available width by 27 high
  ImVec2 bar_min, bar_max;      // the accent bar of a selected row
  ImVec2 text_position;         // top left of the text
  float text_max_width = 0;
};
inline constexpr float k_list_row_height = 27;
inline constexpr float k_list_row_text_size = 13.5f;
ListRowLayout app_list_row_layout(ImVec2 top_left, float width);

// The text cut at a character boundary so that it and a final "…" fit in `max_width` (never taken
// below 10) at `size` points in the proportional or the bold family; unchanged when it fits.
std::string app_elide_to_width(std::string_view text, float size, float max_width, bool bold);
// The text cut at the end of a word as the figures cut theirs (fig_cut_at_word), so that no word is
// shown in part; a text whose first word alone does not fit is cut inside it.
std::string app_elide_at_word(std::string_view text, float size, float max_width, bool bold);
// The same cut with each character counted one: whole when it has at most `room` characters, else cut
// at a word so that it and "…" count at most `room`.
std::string app_cut_to_characters(std::string_view text, std::size_t room);

// Texts of one place (a page's figure chips, its figure titles), each as `cut` gives it (whole, or cut at
// a word with "…"). Texts whose cuts would read alike are cut again, to what `fits` takes, keeping what
// tells them apart: their start and their end from the last word that differs ("Moran's I as values at…
// entry 2"), else their first word and the words from the first that differs ("Top-of-atmosphere… band
// mean…"); texts still alike show whole.
// `ends`, when given, makes the start-and-end form of a text in place of the one by words.
std::vector<std::string> app_cut_apart(const std::vector<std::string_view>& texts,
                                       const std::function<std::string(std::string_view)>& cut,
                                       const std::function<bool(std::string_view)>& fits,
                                       const std::function<std::string(std::string_view)>& ends = {});

// A label cut at a word to `width` (app_elide_at_word) that shows the whole text where the pointer rests
// on it when it was cut.
void app_cut_label(std::string_view text, FontFamily family, float size, float width, Colour colour);

// --- Adaptations of the toolkit ---

// A value moving toward `target` (0 or 1) over `seconds`, kept under `id` in the current window's
// storage; gives the current value, 0..1. Zero seconds jumps at once, as does every animation once
// app_style_no_animation has been applied.
float app_animate_toward(ImGuiID id, bool target, float seconds);

// Switches the animations off in both themes' styles, for a window that a script or the control stream
// drives, so that what a picture shows never depends on when it was taken: the window's animations
// above jump at once, a text box's caret stays lit instead of blinking, and a modal overlay's backdrop
// is at its full shade from its first frame (app_begin_modal).
void app_style_no_animation(ImGuiContext& context);

// A drop-down whose list is at most the theme's combo height tall (the toolkit counts items instead).
// Call ImGui::EndCombo() when it returns true.
bool app_begin_combo(const char* label, const char* preview);

// A modal overlay: a backdrop over the whole window that takes the pointer, and a centred frame
// holding the contents. Call both in every frame the overlay is up, with its contents between them:
// `app_begin_modal` opens the overlay when it is not yet open; `app_end_modal` reports the frame's
// rectangle and whether the user asked to close it, and the caller decides whether to show it again.
struct ModalFrame {
  Colour backdrop = rgba(0, 0, 0, 100);
  Colour fill = 0;
  Colour border = 0;
  float padding = 20;
  float rounding = 16;
};
struct ModalResult {
  ImVec2 min, max;        // the frame
  bool close_asked = false;  // backdrop clicked, or Escape while this overlay is on top
};
// `app_begin_modal` gives whether the contents are to be drawn in this frame.
bool app_begin_modal(const char* id, const ModalFrame& frame);
ModalResult app_end_modal();

// A spinner of `radius` points in `colour`, turning with the frame time; takes its square's room.
void app_spinner(float radius, Colour colour);

// The soft shadow of a card: the rounded rectangle moved `offset` points down and faded out over
// `blur` points, in `colour` (its alpha at the card's edge).
void app_paint_shadow(ImVec2 min, ImVec2 max, float rounding, float offset, float blur, Colour colour);

// A single-line text box editing `text`, with `hint` while it is empty; a text replaced from outside (an
// action setting the input) shows even while the person edits the box. Returns whether the text changed.
bool app_input_with_hint(const char* id, const char* hint, std::string& text);

// A multi-line text box without a frame of its own, editing `text`, with `hint` painted in `hint_colour`
// while it is empty (the toolkit's hint is for single-line boxes only). Its line break is what the
// toolkit's box makes of Enter and Shift+Enter; a caller that asks with Enter takes that key before the
// box sees it. The hint stays inside the box: wrapped at words when its lines fit the box's height,
// else one line cut with "…"; `hint_rect`, when given, gets what it covers (nothing while the box
// holds text). Returns whether the text changed in this frame.
bool app_multiline_with_hint(const char* id, std::string& text, std::string_view hint, Colour hint_colour,
                             ImVec2 size, std::optional<PageRect>* hint_rect = nullptr);

// Scrolls the current scroll area so that the rectangle, when it is not wholly in view, comes into it.
void app_scroll_into_view(ImVec2 min, ImVec2 max);

// Puts the next item on the current line when `item_width` points of it are left, else on a new line.
void app_wrap_before(float item_width);

// A frame as wide as the available width around contents inset by `margin`, painted behind them once
// their height is known; the contents' available width is the frame's less the margins. Gives the
// frame's corners; the cursor goes on below it.
struct InsetFrame {
  Colour fill = 0;
  std::optional<Colour> stroke;  // 1 point wide
  float rounding = 0;
  ImVec2 margin{0, 0};
};
std::pair<ImVec2, ImVec2> app_inset_frame(const InsetFrame& frame, const std::function<void()>& body);

// --- Window services ---

// Lets any thread ask the window for a new frame, now or after a delay. The window switches the link
// off before it is torn down; a request after that is dropped. Copies share one link.
class RedrawHandle {
 public:
  using Wake = std::function<void(double seconds)>;
  RedrawHandle() = default;
  explicit RedrawHandle(Wake wake);
  void request() const { request_after(0); }
  void request_after(double seconds) const;
  // Switches every copy off; waits for a request under way to finish.
  void switch_off() const;

 private:
  struct Link {
    std::mutex lock;
    Wake wake;
  };
  std::shared_ptr<Link> link_;
};

// A texture of the window's renderer (window/window_services.h); `rgba` holds width x height x 4 bytes,
// rows top to bottom, and anything else is a panic.
UiTexture app_texture_from_rgba(std::string name, const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                std::uint32_t height);

// The toolkit's clipboard.
void app_set_clipboard(std::string_view text);

}  // namespace telvar::desktop
