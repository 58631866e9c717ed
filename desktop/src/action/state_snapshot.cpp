// --- Index ---
// Entries            measured, nav_row_json (the list entries are in state_entries.cpp)
// Window sections    app_json, window_json, model_json, capability_json, search_json, not_read_json,
//                    model_page_json, window_idle, rects_json
// Page sections      reading_json, answer_json, inputs_json, figures_json, explanation_json, enlarged_json
// The snapshot       action_state_snapshot, action_state_echo_cut
#include "action/state_snapshot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>

#include "app/action_names.h"
#include "app/answer_panel.h"
#include "app/app.h"
#include "app/navigation_panel.h"
#include "app/reading_area.h"
#include "app/top_bar.h"
#include "base/unicode.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "imgui_internal.h"
#include "search/capability_search.h"

namespace telvar::desktop {

// --- Entries ---

namespace {

// A measured value rounded half away from zero in 32-bit arithmetic; a value that is not finite
// writes null.
Json measured(float value) { return Json(std::round(value)); }

// The form that the "open" verb reads. read_open divides unquoted text at its first slash, so the
// result reads back correctly only while model_id holds no slash.
std::string open_text(std::string_view model_id, std::string_view cap_id) {
  return fmt::format("{}/{}", model_id, cap_id);
}

}  // namespace

namespace {

// Some members appear only where they apply: a row without a target has no "open", and an
// unselected row has no "selected" rather than a false one.
Json nav_row_json(const NavEntry& row) {
  Json entry = Json::object();
  entry.set("kind", Json(row.kind));
  entry.set("text", Json(row.label));
  if (row.target) entry.set("open", Json(*row.target));
  // 1 gives true and 0 gives false; 2 or more writes no member, so a reader can tell a closed row
  // from one with no such state.
  if (row.open <= 1) entry.set("expanded", Json(row.open == 1));
  if (row.current) entry.set("selected", Json(true));
  return entry;
}

// --- Window sections ---

// What the context reports of the screen, read once.
struct Screen {
  float width = 0;
  float height = 0;
  // Multiplies the rectangles in rects_json, while width and height are written without it. To
  // compare a rectangle with the window, one of the two has to be converted.
  float pixels_per_point = 1;
};

Json app_json() {
  Json entry = Json::object();
  entry.set("title", Json(app_name()));
  entry.set("version", Json(k_version));
  entry.set("models", Json(1));
  return entry;
}

// Shared by the window and about sections, so both name the renderer in the same words.
std::string_view renderer_text() { return app_renderer_display_name(app_renderer_in_use()); }

Json window_json(const App& app, const Screen& screen, bool navigation) {
  Json entry = Json::object();
  entry.set("width", measured(screen.width));
  entry.set("height", measured(screen.height));
  // Written as it is: rounding through `measured` would turn a scale of 1.5 into 2, and the
  // rectangles could no longer be converted back.
  entry.set("pixels_per_point", Json(screen.pixels_per_point));
  entry.set("theme", Json(app.dark ? "dark" : "light"));
  entry.set("navigation", Json(navigation));
  entry.set("renderer", Json(renderer_text()));
  return entry;
}

// `model` is null when the index doesn't hold the id. The id then stands in for the name, and
// field and version hold an empty Json(); the four members are present either way.
Json model_json(std::string_view model_id, const IndexModel* model) {
  Json entry = Json::object();
  entry.set("id", Json(model_id));
  // Both arms have to be one type, hence the explicit string_view; nothing is copied before Json
  // takes it.
  entry.set("name", Json(model != nullptr ? std::string_view(model->display) : model_id));
  entry.set("field", model != nullptr ? Json(model->field) : Json());
  entry.set("version", model != nullptr ? Json(model->version) : Json());
  return entry;
}

// One step of the page's path: the name to show, and the text that opens it.
Json path_entry(std::string_view name, std::string open) {
  Json entry = Json::object();
  entry.set("name", Json(name));
  entry.set("open", Json(std::move(open)));
  return entry;
}

Json capability_json(const App& app, const CapPage& page, std::string_view model_id) {
  Json entry = Json::object();
  entry.set("id", Json(page.key));
  entry.set("name", Json(page.title));
  entry.set("topic", Json(page.topic));
  entry.set("open", Json(open_text(model_id, page.key)));
  // A page may have no cap_data; the purpose is then an empty text, as it is in explanation_json.
  entry.set("purpose", Json(page.cap_data != nullptr ? page.cap_data->purpose : std::string()));
  entry.set("worked_example", Json(!page.edited));
  entry.set("layout", Json(app.last_rects.layout_name));
  // Depends on the same layout name that is written above it, and is absent for a layout without
  // tabs.
  const std::optional<std::string_view> tab = action_state_tab(app, page);
  entry.set("tab", tab ? Json(*tab) : Json());
  return entry;
}

Json search_json(const App& app) {
  Json results = Json::array();
  // The search is run here from the text in the box, not taken from a stored list, so building a
  // snapshot costs one search. The limit is k_search_results_most.
  const std::vector<SearchHit> hits = search_capabilities(app.search_text, k_search_results_most);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    Json hit = action_state_hit_json(hits[i], i);
    // search_selected counts from 0 while the written index counts from 1: a selection of 0 marks
    // the entry with index 1. A selection beyond the list marks none.
    if (i == app.search_selected) hit.set("selected", Json(true));
    results.push_back(std::move(hit));
  }
  Json entry = Json::object();
  entry.set("text", Json(app.search_text));
  entry.set("results", std::move(results));
  return entry;
}

Json navigation_json(const App& app, bool shown) {
  Json rows = Json::array();
  // A search text that isn't blank empties the rows, though "show" may still be true; a reader
  // shouldn't take an empty list as a hidden panel.
  if (shown && unicode::trim_white_space(app.search_text).empty()) {
    // Pointers into app.last_rects, so sorting moves no entries. They hold because `app` is const
    // here and nothing changes the list before the rows are written.
    std::vector<const NavEntry*> listed;
    for (const NavEntry& row : app.last_rects.nav_entries)
      if (row.visible) listed.push_back(&row);
    // Orders the rows from top to bottom; rows at the same height keep the order they were
    // recorded in. std::strong_order ranks every float, even a NaN, whereas a plain < with a NaN
    // would break the consistent order that sorting requires.
    std::stable_sort(listed.begin(), listed.end(), [](const NavEntry* a, const NavEntry* b) {
      return std::strong_order(a->rect.top, b->rect.top) < 0;
    });
    for (const NavEntry* row : listed) rows.push_back(nav_row_json(*row));
  }
  Json entry = Json::object();
  entry.set("show", Json(shown));
  entry.set("rows", std::move(rows));
  return entry;
}

Json ask_json(const App& app) {
  Json entry = Json::object();
  entry.set("text", Json(app.ask_text));
  entry.set("placeholder", Json("Ask in words, e.g. " + app_example_question(app)));
  // A boolean inside "ask", not to be confused with the snapshot's own "reading" member, which
  // describes a sentence already read.
  entry.set("reading", Json(app.reading_busy));
  return entry;
}

// The index starts from 1 within this list, independent of the numbers in the search results.
Json hits_json(const std::vector<SearchHit>& hits) {
  Json list = Json::array();
  for (std::size_t i = 0; i < hits.size(); ++i) list.push_back(action_state_hit_json(hits[i], i));
  return list;
}

// The member stays in the snapshot with an empty Json() when there is no such sentence. The
// question comes from app.read_question, the same field that reading_json uses.
Json not_read_json(const App& app) {
  if (!app.not_read) return Json();
  Json entry = Json::object();
  entry.set("question", Json(app.read_question));
  entry.set("message", Json(app.not_read->message));
  entry.set("closest", hits_json(app.not_read->closest));
  return entry;
}

Json model_page_json(const App& app, const IndexModel& model) {
  std::size_t count = 0;
  Json topics = Json::array();
  for (const IndexTopic& topic : model.topics) {
    // Adds up the topics' lists: topics of 3 and 4 give 7. A capability listed under two topics
    // would count twice.
    count += topic.caps.size();
    Json caps = Json::array();
    for (const IndexCap& cap : topic.caps) {
      Json entry = Json::object();
      entry.set("name", Json(cap.title));
      entry.set("open", Json(open_text(model.id, cap.id)));
      // Visible means that last_rects has a rectangle under this name. rects_json writes the same
      // map, so a visible capability's position is found in "rects" under "capability:" and its
      // id.
      entry.set("visible", Json(app.last_rects.rectangles.contains("capability:" + cap.id)));
      caps.push_back(std::move(entry));
    }
    Json entry = Json::object();
    entry.set("name", Json(topic.name));
    entry.set("capabilities", std::move(caps));
    topics.push_back(std::move(entry));
  }
  Json entry = Json::object();
  entry.set("name", Json(model.display));
  entry.set("field", Json(model.field));
  entry.set("summary", Json(model.summary));
  entry.set("version", Json(model.version));
  entry.set("capabilities", Json(count));
  entry.set("topics", std::move(topics));
  return entry;
}

// True only when none of the things tested here is outstanding. One action left in app.actions is
// enough to make it false, whatever the page is doing.
bool window_idle(const App& app, const CapPage* page) {
  if (app.reading_busy || app.edit_time || app.scroll_request || !app.actions.empty()) return false;
  if (page == nullptr) return true;
  if (page->computing) return false;
  // Both slots count, so a figure pending for the window keeps the state busy even when its panel
  // slot is done. With no figures none_of is true.
  return std::none_of(page->figures.begin(), page->figures.end(), [](const FigureView& figure) {
    return figure.panel_slot.pending.has_value() || figure.window_slot.pending.has_value();
  });
}

Json about_json(const App& app) {
  if (!app.about_open) return Json();
  Json entry = Json::object();
  entry.set("title", Json(app_name()));
  entry.set("version", Json(k_version));
  entry.set("renderer", Json(renderer_text()));
  return entry;
}

// Writes left, top, width and height in pixels: edges at 10 and 30 points with a scale of 2 give
// left 20 and width 40. The numbers are rounded separately, so left plus width can miss the
// rounded right edge: edges at 0.5 and 2 with a scale of 1 give left 1 and width 2.
Json rects_json(const App& app, float ppp) {
  Json entry = Json::object();
  for (const auto& [name, r] : app.last_rects.rectangles) {
    entry.set(name, Json::array({measured(r.left * ppp), measured(r.top * ppp), measured((r.right - r.left) * ppp),
                                 measured((r.bottom - r.top) * ppp)}));
  }
  return entry;
}

// --- Page sections ---

Json reading_json(const App& app, const CapPage& page, std::string_view model_id) {
  const ReadAs* read = action_reading_on_screen(app);
  if (read == nullptr) return Json();
  // Whether the page shown is the one the sentence was read as. On another page the reading's
  // values and message are left out, and "your_choice" is true.
  const bool own = read->hit.model_id == model_id && read->hit.key == page.key;
  // Needs three things at once: this page, a reading without an answer, and an outcome that
  // app_reading_open_outcome accepts. Otherwise the status is "read as".
  const bool closest = own && !read->answered && app_reading_open_outcome(read->outcome);
  Json values = Json::array();
  if (own) {
    for (const ReadValue& value : read->values) {
      Json entry = Json::object();
      entry.set("symbol", Json(value.name));
      entry.set("value", Json(app_trim_point_zero(value.value)));
      entry.set("unit", Json(value.unit));
      values.push_back(std::move(entry));
    }
  }
  // A refused answer that says the same already shows the message: it is written once, there.
  const bool on_screen = page.answer && !page.answer->solved &&
                         unicode::trim_white_space(page.answer->message) == unicode::trim_white_space(read->message);
  Json others = Json::array();
  // app.reading is dereferenced without a test of its own; this relies on action_reading_on_screen
  // having returned a reading above.
  const std::vector<const SearchHit*> other = app_other_readings(*app.reading, model_id, page.key);
  for (std::size_t i = 0; i < other.size(); ++i) others.push_back(action_state_hit_json(*other[i], i));

  Json entry = Json::object();
  entry.set("question", Json(app.read_question));
  entry.set("status", Json(closest ? "closest match" : "read as"));
  entry.set("capability", Json(page.title));
  entry.set("your_choice", Json(!own));
  entry.set("values", std::move(values));
  // Written only for the reading's own page, when it has no answer, and when the refused answer
  // doesn't already carry the same words. The comparison ignores white space at the ends.
  entry.set("message", own && !read->answered && !read->message.empty() && !on_screen ? Json(read->message) : Json());
  entry.set("other_readings", std::move(others));
  return entry;
}

// Its members depend on the state: without an answer only state and title, for a refusal a message
// but no values, for a solved answer the values and what belongs to them.
Json answer_json(const CapPage& page) {
  Json entry = Json::object();
  if (!page.answer) {
    entry.set("state", Json("computing"));
    entry.set("title", Json("Computing"));
    return entry;
  }
  const AnswerView& answer = *page.answer;
  // `computing` wins over the answer still held, so during a new computation the state says
  // "computing" while the title, outcome and values below are still those of that answer.
  entry.set("state", Json(page.computing ? "computing" : answer.solved ? "answer" : "refused"));
  entry.set("title", Json(answer.solved ? std::string_view("Answer") : search_outcome_heading(answer.outcome)));
  entry.set("outcome", Json(outcome_word(answer.outcome)));
  entry.set("worked_example", Json(!page.edited));
  if (!answer.solved) {
    entry.set("message", Json(answer.message));
    return entry;
  }
  Json values = Json::array();
  for (const ValueView& value : answer.values) {
    Json item = Json::object();
    item.set("symbol", Json(value.name));
    item.set("meaning", Json(value.meaning));
    item.set("value", Json(value.text));
    item.set("unit", Json(value.unit));
    item.set("digits", Json(value.raw));
    values.push_back(std::move(item));
  }
  entry.set("values", std::move(values));
  entry.set("method", Json(answer.headline));
  entry.set("assumptions", action_state_texts_json(answer.assumptions));
  // Left out when there are none, unlike assumptions, which is written even as an empty list.
  if (!answer.notes.empty()) entry.set("notes", action_state_texts_json(answer.notes));
  return entry;
}

Json inputs_json(const CapPage& page) {
  const CapSpec& spec = page.spec;
  Json find;
  // Only a relation has something to find; for other pages "find" stays an empty Json().
  if (spec.relation) {
    find = Json::object();
    const std::string symbol = spec.target.value_or(std::string());
    // Without a target the test fails for every input, so the search runs to the end and both
    // symbol and meaning are empty texts.
    const auto field = std::find_if(spec.inputs.begin(), spec.inputs.end(),
                                    [&](const InputField& f) { return spec.target && f.symbol == *spec.target; });
    find.set("symbol", Json(symbol));
    find.set("meaning", Json(field != spec.inputs.end() ? field->meaning : std::string()));
  }
  Json fields = Json::array();
  // action_state_field_json moves `at` itself and gives one field per call, stepping over the
  // target, until it reaches the end and the loop stops. With inputs a, b, c and the target b the
  // fields are a and c.
  auto at = spec.inputs.cbegin();
  while (std::optional<Json> field = action_state_field_json(at, spec.inputs.cend(), spec.target))
    fields.push_back(std::move(*field));
  Json entry = Json::object();
  entry.set("find", std::move(find));
  entry.set("fields", std::move(fields));
  return entry;
}

Json figures_json(const App& app, const CapPage& page) {
  const bool one_at_a_time = app.last_rects.figures_one_at_a_time;
  Json items = Json::array();
  for (std::size_t i = 0; i < page.figures.size(); ++i) {
    const FigureImage& figure = page.figures[i].figure;
    Json item = Json::object();
    // Counts from 1, as the number in the "figure" and "enlarge" actions does.
    item.set("index", Json(i + 1));
    item.set("title", Json(figure.title));
    item.set("kind", Json(figure.kind));
    item.set("caption", Json(figure.caption));
    items.push_back(std::move(item));
  }
  Json entry = Json::object();
  entry.set("count", Json(page.figures.size()));
  // An empty page is "none" whatever the layout says, so that test comes first.
  entry.set("shown", Json(page.figures.empty() ? "none" : one_at_a_time ? "one at a time" : "all"));
  // figure_index counts from 0 and is written from 1. When the figures are shown together there is
  // no current one, and the member holds an empty Json().
  entry.set("current", one_at_a_time ? Json(page.figure_index + 1) : Json());
  entry.set("items", std::move(items));
  return entry;
}

Json explanation_json(const CapPage& page) {
  // Null when there is no answer yet; the purpose, formula and conditions come from cap_data and
  // don't wait for it.
  const AnswerView* answer = page.answer ? &*page.answer : nullptr;
  const CapData* data = page.cap_data;
  Json formula;
  if (data != nullptr) {
    const std::string text(unicode::trim_white_space(eq_plain_text(data->eq)));
    // A blank equation leaves `formula` as an empty Json() instead of an empty text.
    if (!text.empty()) formula = Json(text);
  }
  Json holds = Json::array();
  if (data != nullptr)
    for (const Json& condition : data->conditions) holds.push_back(Json(condition_text(condition)));
  Json entry = Json::object();
  // Needs a solved answer that has an explanation; a refused one gives an empty Json().
  entry.set("text", answer != nullptr && answer->solved && answer->explanation ? Json(*answer->explanation) : Json());
  entry.set("formula", std::move(formula));
  entry.set("purpose", Json(data != nullptr ? data->purpose : std::string()));
  entry.set("holds_when", std::move(holds));
  return entry;
}

Json enlarged_json(const App& app, const CapPage& page) {
  // An index at or past the end counts as nothing enlarged. The test has to stay ahead of the
  // subscript below, since the stored index is not otherwise checked here against the page's
  // figures.
  if (!app.enlarged || *app.enlarged >= page.figures.size()) return Json();
  const FigureImage& figure = page.figures[*app.enlarged].figure;
  Json entry = Json::object();
  entry.set("index", Json(*app.enlarged + 1));
  entry.set("of", Json(page.figures.size()));
  entry.set("title", Json(figure.title));
  entry.set("caption", Json(figure.caption));
  return entry;
}

}  // namespace

// --- The snapshot ---

std::optional<std::string_view> action_state_tab(const App& app, const CapPage& page) {
  // The layout is recognised by its exact name, so renaming one where last_rects is filled means
  // changing it here as well; an unknown name gives no tab.
  const std::string& layout = app.last_rects.layout_name;
  if (layout == "wide, figures and explanation as tabs") return page.right_tab == 1 ? "explanation" : "figures";
  if (layout != "narrow") return std::nullopt;
  static constexpr std::string_view k_tabs[] = {"inputs", "figures", "explanation"};
  // Capped at the last entry, so a tab number of 5 gives "explanation" instead of reading past the
  // table. The views point at literals and outlive the call.
  return k_tabs[std::min<std::size_t>(page.tab, 2)];
}

Json action_state_snapshot(const App& app, ImGuiContext& context) {
  Screen screen;
  screen.width = context.IO.DisplaySize.x;
  screen.height = context.IO.DisplaySize.y;
  screen.pixels_per_point = app_pixels_per_point(context);
  // Worked out once and handed to both the window and the navigation section, so the two can't
  // disagree within one snapshot.
  const bool navigation = app_nav_visible(app, screen.width);

  const auto* cap = std::get_if<std::unique_ptr<CapPage>>(&app.page);
  // Null on a model page; the rest of the function uses this as its test for which kind of page is
  // shown.
  const CapPage* page = cap != nullptr ? cap->get() : nullptr;
  // Starts from the built-in id, which a capability page's model or a model page then replaces.
  // The view points into the page, which stays in place during the call.
  std::string_view model_id = k_model_id;
  if (page != nullptr && page->model != nullptr) model_id = page->model->id;
  if (const auto* model_page = std::get_if<ModelPage>(&app.page)) model_id = model_page->model_id;
  const IndexModel* model = index_find_model(data_model_index(), model_id);

  Json snapshot = Json::object();
  snapshot.set("app", app_json());
  snapshot.set("window", window_json(app, screen, navigation));
  snapshot.set("view", Json(page != nullptr ? "capability" : "model"));
  snapshot.set("model", model_json(model_id, model));
  Json path = Json::array();
  // The path begins with the model, shown under its id when the index doesn't know it; a
  // capability page adds its own step.
  path.push_back(path_entry(model != nullptr ? std::string_view(model->display) : model_id, std::string(model_id)));
  if (page != nullptr) {
    snapshot.set("capability", capability_json(app, *page, model_id));
    path.push_back(path_entry(page->title, open_text(model_id, page->key)));
  }
  snapshot.set("path", std::move(path));
  snapshot.set("search", search_json(app));
  snapshot.set("navigation", navigation_json(app, navigation));
  snapshot.set("ask", ask_json(app));
  snapshot.set("not_read", not_read_json(app));
  // The page sections depend on the view: a model page has "model_page" if the index knows the
  // model, and a capability page has the six sections below. A reader has to expect the others to
  // be missing altogether.
  if (page == nullptr) {
    if (model != nullptr) snapshot.set("model_page", model_page_json(app, *model));
  } else {
    snapshot.set("reading", reading_json(app, *page, model_id));
    snapshot.set("answer", answer_json(*page));
    snapshot.set("inputs", inputs_json(*page));
    snapshot.set("figures", figures_json(app, *page));
    snapshot.set("explanation", explanation_json(*page));
    snapshot.set("enlarged", enlarged_json(app, *page));
  }
  snapshot.set("about", about_json(app));
  snapshot.set("idle", Json(window_idle(app, page)));
  snapshot.set("rects", rects_json(app, screen.pixels_per_point));
  return snapshot;
}

// Works on its own copy and returns it, shortening the typed texts: the two boxes, the questions
// and the input values. Other members stay as they are.
Json action_state_echo_cut(Json snapshot) {
  const auto cut = [](Json* text) {
    if (text != nullptr && text->is_string()) *text = Json(unicode::echo_cut(text->as_string()));
  };
  // Passes a null on, so a lookup through a section the snapshot lacks, such as "inputs" on a
  // model page, ends in `cut` doing nothing.
  const auto member = [](Json* object, std::string_view key) { return object != nullptr ? object->find(key) : nullptr; };
  for (const char* box : {"search", "ask"}) cut(member(member(&snapshot, box), "text"));
  for (const char* banner : {"not_read", "reading"}) cut(member(member(&snapshot, banner), "question"));
  // The list test comes before items() is used, and a field without a "value" is passed over by
  // `cut`.
  if (Json* fields = member(member(&snapshot, "inputs"), "fields"); fields != nullptr && fields->is_array())
    for (Json& field : fields->items()) cut(field.find("value"));
  return snapshot;
}

}  // namespace telvar::desktop
