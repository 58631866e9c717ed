// Applying an interface action to the App (its canonical text is in action_canonical.cpp).
#include "app/action.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>

#include "app/action_names.h"
#include "app/app.h"
#include "app/input_set.h"
#include "app/navigation_panel.h"
#include "base/unicode.h"
#include "data/capability_spec.h"
#include "window/platform_window.h"
#include "search/capability_search.h"
#include "theme/theme.h"

namespace telvar::desktop {

// --- Applying ---

namespace {

using Applied = Result<Json, std::string>;

// The message is copied into a std::string, which makes the Result hold its error side; a Json
// makes it hold success.
Applied fail(std::string_view message) { return std::string(message); }
// A null Json means success with nothing to report.
Applied done() { return Json(); }

// std::visit picks the overload for the action's type, so a new alternative in Action needs an
// operator() here before the program compiles; that is why the step runner's kinds have empty
// ones. The operators are const, yet they change the App, since app is a reference. Each handler
// returns its failures before its own writes to the App, so keep checks ahead of changes when
// adding one.
struct Apply {
  App& app;

  Applied operator()(const act::Home&) const {
    app.page = HomePage{};
    // Reading and CloseReading look at not_read before anything else, so if it stayed set they
    // would still act on it from the home page.
    app.not_read.reset();
    return done();
  }
  Applied operator()(const act::Search& a) const {
    app.search_text = a.query;
    // A position in the old list means nothing for a new query, so the selection goes back to the
    // first hit.
    app.search_selected = 0;
    Json result = Json::object();
    // Only the number of hits is reported, and it can't exceed k_search_results_most; the hits
    // themselves are not kept.
    result.set("results", Json(search_capabilities(a.query, k_search_results_most).size()));
    return result;
  }
  Applied operator()(const act::Choose& a) const {
    // Search does not store its hits, so the list is built again from search_text. The limit must
    // stay the same as in Search, or a position within the reported count could be refused here.
    const std::vector<SearchHit> hits = search_capabilities(app.search_text, k_search_results_most);
    // The index is unsigned and counts from 1: 0 must be refused before the subtraction below,
    // which would wrap round. With no hits, every index fails.
    if (a.index < 1 || a.index > hits.size()) return fail(action_choose_error(hits.size(), a.index));
    // Index 3 selects hits[2].
    app.search_selected = static_cast<std::size_t>(a.index - 1);
    const SearchHit& hit = hits[app.search_selected];
    app_open_capability_fresh(app, hit.model_id, hit.key);
    return done();
  }
  Applied operator()(const act::Open& a) const {
    // The model is looked up before the page changes, so an unknown name leaves the user where
    // they were.
    auto model = action_find_model(a.model);
    if (!model) return fail(model.error());
    if (!a.capability) {
      app.page = HomePage{};
      app.not_read.reset();
      app.open_model = std::string(*model);
      app.open_capability = std::string();
      return done();
    }
    auto cap = action_find_capability(*model, *a.capability);
    if (!cap) return fail(cap.error());
    app_open_capability_fresh(app, *model, *cap);
    // A row already in view stays where it is: the tree is not moved to reveal it.
    if (action_nav_row_visible(app.last_rects.nav_entries, *model, *cap)) app.open_capability.reset();
    return done();
  }
  Applied operator()(const act::Ask& a) const {
    // Trimming serves only this test; the question is stored as given, outer white space included.
    if (unicode::trim_white_space(a.question).empty()) return fail("give a question");
    app.ask_text = a.question;
    // The reading is started with nothing but the App, so ask_text has to be set first.
    app_start_reading(app);
    return done();
  }
  Applied operator()(const act::Set& a) const {
    auto page = action_open_page(app);
    if (!page) return fail(page.error());
    auto field = app_set_input((*page)->spec, a);
    if (!field) return fail(field.error());
    // The symbol comes from the field that was found, not from the text in the action.
    action_show_input(app, (*field)->symbol);
    (*page)->edited = true;
    // Setting an input records the edit and its time but starts no computation here, unlike
    // Compute and Reset.
    app.edit_time = Clock::now();
    return done();
  }
  Applied operator()(const act::Find& a) const {
    auto page = action_open_page(app);
    if (!page) return fail(page.error());
    if (!(*page)->spec.relation)
      return fail("this capability is a procedure: its outputs are fixed (find is for a formula)");
    const InputField* field = action_find_input((*page)->spec.inputs, a.symbol);
    if (field == nullptr) return fail(fmt::format("the formula has no symbol \"{}\"", unicode::echo_cut(a.symbol)));
    (*page)->spec.target = field->symbol;
    (*page)->edited = true;
    app.edit_time = Clock::now();
    return done();
  }
  Applied operator()(const act::Compute&) const {
    auto page = action_open_page(app);
    if (!page) return fail(page.error());
    (*page)->person_computed = true;
    app_start_compute(app);
    return done();
  }
  Applied operator()(const act::Reset&) const {
    auto page = action_open_page(app);
    if (!page) return fail(page.error());
    // The inputs go back and the flags are set before the computation starts, since
    // app_start_compute is handed only the App.
    data_reset_spec((*page)->spec);
    (*page)->edited = false;
    (*page)->person_computed = true;
    app_start_compute(app);
    return done();
  }
  Applied operator()(const act::Tab& a) const {
    auto page = action_open_page(app);
    if (!page) return fail(page.error());
    (*page)->tab = static_cast<std::uint8_t>(a.tab);
    // Two fields follow the tab: Figures sets tab 1 and right_tab 0, Explanation sets tab 2 and
    // right_tab 1. Inputs sets tab 0 and leaves right_tab as it was.
    if (a.tab == ActionTab::Figures) (*page)->right_tab = 0;
    if (a.tab == ActionTab::Explanation) (*page)->right_tab = 1;
    return done();
  }
  // The position on the open page that a figure choice names.
  Result<std::size_t, std::string> picked(const ActionChoice& choice) const {
    auto titles = action_figure_titles(app);
    if (!titles) return titles.error();
    // A choice counts from 1 or gives words of a title, while the result is a position from 0 that
    // callers use directly as an index.
    return action_pick_on_screen(choice, *titles);
  }
  Applied operator()(const act::Figure& a) const {
    auto index = picked(a.choice);
    if (!index) return fail(index.error());
    app.cap_page()->figure_index = *index;
    return done();
  }
  Applied operator()(const act::Enlarge& a) const {
    auto index = picked(a.choice);
    if (!index) return fail(index.error());
    // The page's own figure_index is left alone, so closing the enlarged figure returns to the
    // figure chosen before.
    app.enlarged = *index;
    return done();
  }
  Applied step(bool forward) const {
    auto titles = action_figure_titles(app);
    if (!titles) return fail(titles.error());
    // A reference, so that the assignment below moves the enlarged figure when there is one and
    // the page's figure otherwise, never both.
    std::size_t& at = app.enlarged ? *app.enlarged : app.cap_page()->figure_index;
    at = action_step_figure(forward, titles->size(), at);
    return done();
  }
  Applied operator()(const act::NextFigure&) const { return step(true); }
  Applied operator()(const act::PreviousFigure&) const { return step(false); }
  Applied operator()(const act::Reading& a) const {
    // The choice is made among the closest capabilities when a question was not read, and among
    // the other readings of a question that was.
    if (app.not_read) {
      auto index = action_pick_on_screen(a.choice, action_alternative_names(app.not_read->closest));
      if (!index) return fail(action_closest_error(index.error()));
      // Copied, because the call below can change the App and with it the list that holds this
      // hit.
      const SearchHit hit = app.not_read->closest[*index];
      app_open_capability(app, hit.model_id, hit.key, true);
      return done();
    }
    const ReadAs* read = action_reading_on_screen(app);
    const CapPage* page = app.cap_page();
    if (read == nullptr || page == nullptr) return fail("no question's reading is on screen");
    // A page without a model counts as belonging to k_model_id. The list holds pointers, so the
    // chosen hit is copied before the App is changed.
    const std::vector<const SearchHit*> others =
        app_other_readings(*app.reading, page->model != nullptr ? page->model->id : k_model_id, page->key);
    auto index = action_pick_on_screen(a.choice, action_collect_names(others));
    if (!index) return fail(action_other_readings_error(index.error()));
    const SearchHit hit = *others[*index];
    app_open_reading(app, hit.model_id, hit.key);
    return done();
  }
  Applied operator()(const act::CloseReading&) const {
    // One call closes one banner, the one for an unread question first.
    if (app.not_read) {
      app.not_read.reset();
      return done();
    }
    if (action_reading_on_screen(app) != nullptr) {
      // Only the marker is cleared; app.reading itself stays.
      app.reading_marker.reset();
      return done();
    }
    return fail("no question's banner is on screen");
  }
  Applied operator()(const act::Close&) const {
    // One call closes one thing: with an enlarged figure and the About box both open, the first
    // call closes the figure and the second the box.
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
    // Without a context only the flag changes.
    if (app.context != nullptr) {
      app_apply_theme(*app.context, app.dark);
      // This comes after the theme, so that it has the last word on the style.
      if (app.automated) app_style_no_animation(*app.context);
    }
    return done();
  }
  Applied operator()(const act::Nav& a) const {
    if (a.show == ActionShow::Toggle) {
      // Toggle goes by whether the navigation is visible at the present window width, not by the
      // stored value, and leaves an explicit 0 or 1.
      app.nav_shown = app_nav_visible(app, ImGui::GetIO().DisplaySize.x) ? 0 : 1;
    } else {
      app.nav_shown = a.show == ActionShow::Show ? 1 : 0;
    }
    return done();
  }
  Applied operator()(const act::Scroll& a) const {
    const auto& areas = app.last_rects.scroll_offsets;
    std::string region = a.region;
    // The home page is the model's list of topics, whose card is the "model" area.
    if (region == "home" && std::holds_alternative<HomePage>(app.page)) region = "model";
    Json result;
    if (!areas.contains(region)) {
      // A region that is not on screen falls back to scrolling the page, with a note in the result
      // saying so; it is an error only when the page scroll area is missing too.
      if (!areas.contains(k_page_scroll)) return fail(fmt::format("the {} region is not on screen", a.region));
      result = Json::object({{"note", Json(fmt::format("the {} region is not on screen; the page scrolled", a.region))}});
      region = k_page_scroll;
    }
    // Nothing moves here: the request is only stored, and a later one replaces it. The kind is
    // passed as its number: 0 points, 1 top, 2 bottom.
    app.scroll_request = ScrollRequest{region, static_cast<std::uint8_t>(a.by.kind), a.by.points};
    return result;
  }
  Applied operator()(const act::Resize& a) const {
    platform_window_resize(a.width, a.height);
    return done();
  }
  Applied operator()(const act::CopyAnswer&) const {
    const CapPage* page = app.cap_page();
    if (page == nullptr) return fail("no capability is open");
    if (!page->answer || !page->answer->solved || page->answer->values.empty())
      return fail("there is no answer to copy");
    const ValueView& first = page->answer->values.front();
    // Only the first value is copied. A raw text of "12.5" with unit "m" gives "12.5 m"; without a
    // unit there is no trailing space.
    const std::string text = first.unit.empty() ? first.raw : first.raw + " " + first.unit;
    app_set_clipboard(text);
    Json copied = Json::object();
    copied.set("copied", Json(text));
    return copied;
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

// Search and CopyAnswer return an object on success, and Scroll does when it falls back to the
// page; the other kinds return null.
Result<Json, std::string> action_apply_ui(App& app, const Action& action) { return std::visit(Apply{app}, action); }

}  // namespace telvar::desktop
