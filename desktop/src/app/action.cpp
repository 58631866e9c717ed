// --- Index ---
// Canonical text     action_to_text, action_quote_text, action_seconds_suffix, action_float_text
// Choices            figure_of_choice
// Applying           action_apply_ui
#include "app/action.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "app/navigation_panel.h"
#include "base/unicode.h"
#include "data/capability_spec.h"
#include "search/capability_search.h"
#include "theme/theme.h"

namespace telvar::desktop {

// --- Canonical text ---

namespace {

std::string choice_text(const ActionChoice& choice) {
  if (const auto* number = std::get_if<std::uint64_t>(&choice)) return std::to_string(*number);
  return std::get<std::string>(choice);
}

struct TextOf {
  std::string operator()(const act::Home&) const { return "home"; }
  std::string operator()(const act::Search& a) const {
    std::string text = "search " + a.query;
    text.resize(unicode::trim_white_space("x" + text).size() - 1);
    return text;
  }
  std::string operator()(const act::Choose& a) const { return fmt::format("choose {}", a.index); }
  std::string operator()(const act::Open& a) const {
    return a.capability ? fmt::format("open {}/{}", a.model, *a.capability) : "open " + a.model;
  }
  std::string operator()(const act::Ask& a) const { return "ask " + a.question; }
  std::string operator()(const act::Set& a) const {
    return a.unit ? fmt::format("set {} {} {}", a.input, a.value, *a.unit) : fmt::format("set {} {}", a.input, a.value);
  }
  std::string operator()(const act::Find& a) const { return "find " + a.symbol; }
  std::string operator()(const act::Compute&) const { return "compute"; }
  std::string operator()(const act::Reset&) const { return "reset"; }
  std::string operator()(const act::Tab& a) const {
    static constexpr const char* k_words[] = {"inputs", "figures", "explanation"};
    return fmt::format("tab {}", k_words[static_cast<int>(a.tab)]);
  }
  std::string operator()(const act::Figure& a) const { return "figure " + choice_text(a.choice); }
  std::string operator()(const act::Enlarge& a) const { return "enlarge " + choice_text(a.choice); }
  std::string operator()(const act::NextFigure&) const { return "next figure"; }
  std::string operator()(const act::PreviousFigure&) const { return "previous figure"; }
  std::string operator()(const act::Reading& a) const { return "reading " + choice_text(a.choice); }
  std::string operator()(const act::CloseReading&) const { return "close reading"; }
  std::string operator()(const act::Close&) const { return "close"; }
  std::string operator()(const act::About&) const { return "about"; }
  std::string operator()(const act::Theme& a) const {
    static constexpr const char* k_words[] = {"light", "dark", "toggle"};
    return fmt::format("theme {}", k_words[static_cast<int>(a.theme)]);
  }
  std::string operator()(const act::Nav& a) const {
    static constexpr const char* k_words[] = {"hide", "show", "toggle"};
    return fmt::format("nav {}", k_words[static_cast<int>(a.show)]);
  }
  std::string operator()(const act::Scroll& a) const {
    switch (a.by.kind) {
      case ActionScroll::Kind::Top: return fmt::format("scroll {} top", a.region);
      case ActionScroll::Kind::Bottom: return fmt::format("scroll {} bottom", a.region);
      case ActionScroll::Kind::Points: break;
    }
    return fmt::format("scroll {} {}", a.region, action_float_text(a.by.points));
  }
  std::string operator()(const act::Resize& a) const {
    return fmt::format("resize {}x{}", action_float_text(a.width), action_float_text(a.height));
  }
  std::string operator()(const act::Wait& a) const { return fmt::format("wait {}", a.ms); }
  std::string operator()(const act::WaitIdle&) const { return "wait idle"; }
  // A file with white space is quoted so that it reads back whole, not as a file and a region.
  std::string operator()(const act::Screenshot& a) const {
    std::string text = "screenshot " + action_quote_text(a.file);
    return a.region ? text + " " + *a.region : text;
  }
  std::string operator()(const act::CopyAnswer&) const { return "copy answer"; }
  std::string operator()(const act::State& a) const { return a.file ? "state " + *a.file : "state"; }
  std::string operator()(const act::Quit&) const { return "quit"; }
  std::string operator()(const act::Intent& a) const { return (a.run ? "do " : "plan ") + a.sentence; }
  std::string operator()(const act::RecordStart& a) const {
    const std::string file = action_quote_text(a.file);
    return a.fps ? fmt::format("record start {} {}", file, *a.fps) : "record start " + file;
  }
  std::string operator()(const act::RecordStop&) const { return "record stop"; }
  std::string operator()(const act::Caption& a) const {
    return fmt::format("caption \"{}\"{}", a.text, action_seconds_suffix(a.seconds));
  }
  // The narration and the chapter have no text of their own: reading it back names the chapter
  // after the title.
  std::string operator()(const act::Title& a) const {
    if (a.subtitle.empty()) return fmt::format("title \"{}\"{}", a.title, action_seconds_suffix(a.seconds));
    return fmt::format("title \"{} | {}\"{}", a.title, a.subtitle, action_seconds_suffix(a.seconds));
  }
  std::string operator()(const act::Narrate& a) const { return "narrate " + a.text; }
  std::string operator()(const act::Chapter& a) const { return "chapter " + a.title; }
  std::string operator()(const act::Zoom& a) const {
    return fmt::format("zoom {}{}", a.region ? *a.region : "out", action_seconds_suffix(a.seconds));
  }
  std::string operator()(const act::Highlight& a) const {
    return fmt::format("highlight {}{}", a.region, action_seconds_suffix(a.seconds));
  }
};

}  // namespace

std::string action_to_text(const Action& action) { return std::visit(TextOf{}, action); }

std::string action_quote_text(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    std::size_t at = pos;
    if (unicode::skip_white_space(text, at)) return fmt::format("\"{}\"", text);
  }
  return std::string(text);
}

std::string action_seconds_suffix(std::optional<float> seconds) {
  return seconds ? fmt::format(" {}s", action_float_text(*seconds)) : std::string();
}

std::string action_float_text(float value) {
  char buffer[64];
  const auto written = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
  return std::string(buffer, written.ptr);
}

std::string action_ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

// --- Choices ---

namespace {

using Applied = Result<Json, std::string>;

Applied fail(std::string_view message) { return std::string(message); }
Applied done() { return Json(); }

constexpr std::string_view k_no_capability = "no capability is open";
constexpr std::string_view k_no_capability_open_one = "no capability is open (open one first)";

// The figure a choice names: a number from 1, or words that all appear in one title (the first such).
Result<std::size_t, std::string> figure_of_choice(const CapPage& page, const ActionChoice& choice) {
  const std::size_t count = page.figures.size();
  if (const auto* number = std::get_if<std::uint64_t>(&choice)) {
    if (*number >= 1 && *number <= count) return static_cast<std::size_t>(*number - 1);
    return fmt::format("there is no figure {} (the page shows {})", *number, count);
  }
  const std::string& words = std::get<std::string>(choice);
  const std::string_view trimmed = unicode::trim_white_space(words);
  if (!trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return figure_of_choice(page, ActionChoice{std::stoull(std::string(trimmed))});
  const std::string wanted = action_ascii_lower(trimmed);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string title = action_ascii_lower(page.figures[i].figure.title);
    bool all = !wanted.empty();
    std::size_t start = 0;
    while (all && start < wanted.size()) {
      const std::size_t end = std::min(wanted.find(' ', start), wanted.size());
      if (end > start && title.find(wanted.substr(start, end - start)) == std::string::npos) all = false;
      start = end + 1;
    }
    if (all) return i;
  }
  return fmt::format("no figure is titled \"{}\"", words);
}

// The page with figures that the four figure actions need.
Result<CapPage*, std::string> page_with_figures(App& app) {
  CapPage* page = app.cap_page();
  if (page == nullptr) return std::string(k_no_capability);
  if (page->figures.empty()) return std::string("there is no figure on screen");
  return page;
}

// --- Applying ---

struct Apply {
  App& app;

  Applied operator()(const act::Home&) const {
    app.page = HomePage{};
    app.not_read.reset();
    return done();
  }
  Applied operator()(const act::Search& a) const {
    app.search_text = a.query;
    app.search_selected = 0;
    return done();
  }
  Applied operator()(const act::Choose& a) const {
    const std::vector<SearchHit> hits = search_capabilities(app.search_text, k_search_results_most);
    if (a.index < 1 || a.index > hits.size())
      return fail(fmt::format("there is no search result {} ({} found)", a.index, hits.size()));
    app.search_selected = static_cast<std::size_t>(a.index - 1);
    const SearchHit& hit = hits[app.search_selected];
    app_open_capability_fresh(app, hit.model_id, hit.key);
    return done();
  }
  Applied operator()(const act::Open& a) const {
    if (!a.capability) {
      app.page = HomePage{};
      app.not_read.reset();
      app.open_model = a.model;
      app.open_capability = std::string();
      return done();
    }
    app_open_capability_fresh(app, a.model, *a.capability);
    // A row already in view stays where it is: the tree is not moved to reveal it.
    const std::string target = fmt::format("{}/{}", a.model, *a.capability);
    const std::vector<NavEntry>& rows = app.last_rects.nav_entries;
    if (std::any_of(rows.begin(), rows.end(), [&](const NavEntry& e) { return e.visible && e.target == target; }))
      app.open_capability.reset();
    return done();
  }
  Applied operator()(const act::Ask& a) const {
    if (unicode::trim_white_space(a.question).empty()) return fail("give a question");
    app.ask_text = a.question;
    app_start_reading(app);
    return done();
  }
  Applied operator()(const act::Set& a) const {
    CapPage* page = app.cap_page();
    if (page == nullptr) return fail(k_no_capability_open_one);
    auto field = std::find_if(page->spec.inputs.begin(), page->spec.inputs.end(),
                              [&](const InputField& f) { return f.symbol == a.input; });
    if (field == page->spec.inputs.end()) return fail(fmt::format("there is no input {}", a.input));
    field->value = a.value;
    if (a.unit) field->unit = *a.unit;
    page->scroll_to_input = field->symbol;
    page->edited = true;
    app.edit_time = Clock::now();
    return done();
  }
  Applied operator()(const act::Compute&) const {
    CapPage* page = app.cap_page();
    if (page == nullptr) return fail(k_no_capability_open_one);
    page->person_computed = true;
    app_start_compute(app);
    return done();
  }
  Applied operator()(const act::Reset&) const {
    CapPage* page = app.cap_page();
    if (page == nullptr) return fail(k_no_capability_open_one);
    data_reset_spec(page->spec);
    page->edited = false;
    page->person_computed = true;
    app_start_compute(app);
    return done();
  }
  Applied operator()(const act::Tab& a) const {
    CapPage* page = app.cap_page();
    if (page == nullptr) return fail(k_no_capability_open_one);
    page->tab = static_cast<std::uint8_t>(a.tab);
    if (a.tab == ActionTab::Figures) page->right_tab = 0;
    if (a.tab == ActionTab::Explanation) page->right_tab = 1;
    return done();
  }
  Applied operator()(const act::Figure& a) const {
    auto page = page_with_figures(app);
    if (!page) return fail(page.error());
    auto index = figure_of_choice(**page, a.choice);
    if (!index) return fail(index.error());
    (*page)->figure_index = *index;
    return done();
  }
  Applied operator()(const act::Enlarge& a) const {
    auto page = page_with_figures(app);
    if (!page) return fail(page.error());
    auto index = figure_of_choice(**page, a.choice);
    if (!index) return fail(index.error());
    app.enlarged = *index;
    return done();
  }
  Applied step(bool forward) const {
    auto page = page_with_figures(app);
    if (!page) return fail(page.error());
    const std::size_t count = (*page)->figures.size();
    std::size_t& at = app.enlarged ? *app.enlarged : (*page)->figure_index;
    at = forward ? (at + 1) % count : (at + count - 1) % count;
    return done();
  }
  Applied operator()(const act::NextFigure&) const { return step(true); }
  Applied operator()(const act::PreviousFigure&) const { return step(false); }
  Applied operator()(const act::Reading& a) const {
    const auto* number = std::get_if<std::uint64_t>(&a.choice);
    if (app.not_read) {
      const std::vector<SearchHit>& closest = app.not_read->closest;
      if (number == nullptr || *number < 1 || *number > closest.size())
        return fail(fmt::format("there is no reading {}", choice_text(a.choice)));
      const SearchHit hit = closest[*number - 1];
      app_open_capability(app, hit.model_id, hit.key, true);
      return done();
    }
    CapPage* page = app.cap_page();
    if (!app.reading || page == nullptr) return fail("there is no reading on screen");
    const std::vector<const SearchHit*> others =
        app_other_readings(*app.reading, page->model != nullptr ? page->model->id : k_model_id, page->key);
    if (number == nullptr || *number < 1 || *number > others.size())
      return fail(fmt::format("there is no reading {}", choice_text(a.choice)));
    const SearchHit hit = *others[*number - 1];
    app_open_reading(app, hit.model_id, hit.key);
    return done();
  }
  Applied operator()(const act::CloseReading&) const {
    if (app.not_read) {
      app.not_read.reset();
      return done();
    }
    const CapPage* page = app.cap_page();
    const ReadAs* read = app.reading ? std::get_if<ReadAs>(&*app.reading) : nullptr;
    if (read != nullptr && page != nullptr && read->hit.key == page->key &&
        read->hit.model_id == (page->model != nullptr ? page->model->id : k_model_id)) {
      app.reading_marker.reset();
      return done();
    }
    return fail("there is no reading to close");
  }
  Applied operator()(const act::Close&) const {
    if (app.enlarged) {
      app.enlarged.reset();
      return done();
    }
    if (app.about_open) {
      app.about_open = false;
      return done();
    }
    return fail("nothing to close (no enlarged figure, no About box)");
  }
  Applied operator()(const act::About&) const {
    app.about_open = true;
    return done();
  }
  Applied operator()(const act::Theme& a) const {
    app.dark = a.theme == ActionTheme::Toggle ? !app.dark : a.theme == ActionTheme::Dark;
    if (app.context != nullptr) app_apply_theme(*app.context, app.dark);
    return done();
  }
  Applied operator()(const act::Nav& a) const {
    if (a.show == ActionShow::Toggle) {
      app.nav_shown = app_nav_visible(app, ImGui::GetIO().DisplaySize.x) ? 0 : 1;
    } else {
      app.nav_shown = a.show == ActionShow::Show ? 1 : 0;
    }
    return done();
  }
  Applied operator()(const act::CopyAnswer&) const {
    const CapPage* page = app.cap_page();
    if (page == nullptr) return fail(k_no_capability);
    if (!page->answer || !page->answer->solved || page->answer->values.empty())
      return fail("there is no answer to copy");
    const ValueView& first = page->answer->values.front();
    const std::string text = first.unit.empty() ? first.raw : first.raw + " " + first.unit;
    app_set_clipboard(text);
    Json copied = Json::object();
    copied.set("copied", Json(text));
    return copied;
  }
  Applied operator()(const act::Find&) const { return not_built("find"); }
  Applied operator()(const act::Scroll&) const { return not_built("scroll"); }
  Applied operator()(const act::Resize&) const { return not_built("resize"); }
  static Applied not_built(std::string_view verb) {
    return fail(fmt::format("{} is not available in this build", verb));
  }

  // The step runner's own kinds.
  Applied operator()(const act::Wait&) const { return done(); }
  Applied operator()(const act::WaitIdle&) const { return done(); }
  Applied operator()(const act::Screenshot&) const { return done(); }
  Applied operator()(const act::State&) const { return done(); }
  Applied operator()(const act::Quit&) const { return done(); }
  Applied operator()(const act::Intent&) const { return done(); }
  Applied operator()(const act::RecordStart&) const { return done(); }
  Applied operator()(const act::RecordStop&) const { return done(); }
  Applied operator()(const act::Caption&) const { return done(); }
  Applied operator()(const act::Title&) const { return done(); }
  Applied operator()(const act::Narrate&) const { return done(); }
  Applied operator()(const act::Chapter&) const { return done(); }
  Applied operator()(const act::Zoom&) const { return done(); }
  Applied operator()(const act::Highlight&) const { return done(); }
};

}  // namespace

Result<Json, std::string> action_apply_ui(App& app, const Action& action) { return std::visit(Apply{app}, action); }

}  // namespace telvar::desktop
