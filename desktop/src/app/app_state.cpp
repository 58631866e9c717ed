// --- Index ---
// Opening            app_open_capability, app_page_is, app_open_capability_fresh, app_open_reading
// Computing          app_start_compute
// Reading            app_start_reading, app_other_readings
// Texts              app_example_question, app_trim_point_zero
#include <algorithm>

#include "app/app.h"
#include "app/explanation_panel.h"
#include "base/unicode.h"
#include "data/capability_spec.h"
#include "data/catalog.h"
#include "data/model_index.h"

namespace telvar::desktop {

// --- Opening ---

void app_open_capability(App& app, std::string_view model_id, std::string_view cap_id, bool compute) {
  // An unknown model or capability leaves `app` as it was. The new page is built apart from `app`
  // and moved in at the end, so no half-filled page is ever open.
  if (model_id != k_model_id) return;
  std::optional<CapSpec> spec = data_capability_spec(cap_id);
  if (!spec) return;
  auto page = std::make_unique<CapPage>();
  page->key = std::string(cap_id);
  page->spec = std::move(*spec);
  page->model = &data_model_entry();
  if (const Catalog* catalog = data_catalog(model_id)) page->cap_data = catalog_cap(*catalog, cap_id);
  app_read_page_texts(*page);
  if (page->cap_data != nullptr) {
    page->title = page->cap_data->name;
  } else {
    page->title = page->key;
    // A page without catalog data is titled from its key, so "kinetic_energy" reads "kinetic
    // energy".
    std::replace(page->title.begin(), page->title.end(), '_', ' ');
  }
  if (const IndexModel* model = index_find_model(data_model_index(), model_id)) {
    for (const IndexTopic& topic : model->topics) {
      const bool lists = std::any_of(topic.caps.begin(), topic.caps.end(),
                                     [&](const IndexCap& cap) { return cap.id == cap_id; });
      if (lists) {
        page->topic = topic.name;
        break;
      }
    }
  }
  app.page = std::move(page);
  app.open_model = std::string(k_model_id);
  app.open_capability = std::string(cap_id);
  // These three belong to the page just replaced. A figure index would point into the new page's
  // figures, and an edit still waiting for its delay would start a second solve in app_update.
  // Callers that want a marker must set it after this call.
  app.reading_marker.reset();
  app.enlarged.reset();
  app.edit_time.reset();
  if (compute) app_start_compute(app);
}

bool app_page_is(const CapPage& page, std::string_view model_id, std::string_view cap_id) {
  // A page with no model counts as a page of k_model_id.
  return page.key == cap_id && (page.model != nullptr ? page.model->id : std::string(k_model_id)) == model_id;
}

void app_open_capability_fresh(App& app, std::string_view model_id, std::string_view cap_id) {
  // The not-read banner goes away here because the user chose a page. The handler of an unread
  // question calls app_open_capability directly, and so keeps its banner.
  app.not_read.reset();
  app_open_capability(app, model_id, cap_id, true);
}

void app_open_reading(App& app, std::string_view model_id, std::string_view cap_id) {
  if (!app.reading) {
    app.not_read.reset();
    app_open_capability(app, model_id, cap_id, true);
    return;
  }
  const ReadAs* read = std::get_if<ReadAs>(&*app.reading);
  // `same` is false when the page being opened is not the reading's own hit, as for one of its
  // alternatives. It can be true only with a non-null `read`, which the focus step below relies
  // on.
  const bool same = read != nullptr && read->hit.model_id == model_id && read->hit.key == cap_id;
  // A question read as the page already open keeps every input it does not name: asking never throws
  // away what the user set.
  std::vector<InputField> kept;
  // The inputs are copied, because app_open_capability destroys the open page when it puts the new
  // one in place.
  if (const CapPage* open = app.cap_page(); open != nullptr && app_page_is(*open, model_id, cap_id))
    kept = open->spec.inputs;
  // No solve starts yet: the inputs still hold the spec's own values and are filled in below.
  app_open_capability(app, model_id, cap_id, false);
  app.reading_marker = std::pair{std::string(model_id), std::string(cap_id)};
  CapPage* page = app.cap_page();
  if (page == nullptr) return;
  CapSpec& spec = page->spec;
  const std::vector<ReadValue> no_values;
  const std::vector<ReadValue>& values = read != nullptr ? read->values : no_values;
  // What the question asks for is kept in two ways. A plain capability notes the output and unit,
  // which the ComputedMsg handler uses to put that value first; a relation takes the asked symbol
  // as its target, provided it is one of its inputs.
  if (read != nullptr && !spec.relation) {
    page->asked_output = read->asked;
    page->asked_unit = read->asked_unit;
  }
  if (read != nullptr && spec.relation && read->target) {
    const bool names_input = std::any_of(spec.inputs.begin(), spec.inputs.end(),
                                         [&](const InputField& field) { return field.symbol == *read->target; });
    if (names_input) spec.target = read->target;
  }
  // A relation's target is the unknown, so it is neither filled, counted nor given the focus.
  // Without a target every field is an input.
  const auto is_input = [&](const InputField& field) { return !(spec.target && field.symbol == *spec.target); };
  const auto value_of = [&](const InputField& field) -> const ReadValue* {
    for (const ReadValue& value : values)
      if (value.name == field.symbol) return &value;
    return nullptr;
  };
  const auto filled = std::count_if(spec.inputs.begin(), spec.inputs.end(), [&](const InputField& field) {
    return is_input(field) && value_of(field) != nullptr;
  });
  const bool answered = read != nullptr && read->answered;
  // Values the question wrote but the reading could not place: the worked example would answer a question
  // nobody asked, so the inputs are emptied instead.
  const bool own_values_lost = read != nullptr && !answered && !read->unplaced.empty();
  // The spec's own values are solved as they stand when the question placed none, did not answer
  // this very page, left no earlier inputs to keep and lost no values. One placed value is enough
  // to go on to the filling below.
  if (filled == 0 && !(same && answered) && kept.empty() && !own_values_lost) {
    app_start_compute(app);
    return;
  }
  page->edited = true;
  for (InputField& field : spec.inputs) {
    if (!is_input(field)) continue;
    const auto old = std::find_if(kept.begin(), kept.end(), [&](const InputField& k) { return k.symbol == field.symbol; });
    // The question's value comes first, then the one the user had, then empty. If the question
    // gives m as "3.0" and the open page had v as "4", m becomes "3", v stays "4" with its unit,
    // and a third input is cleared.
    if (const ReadValue* value = value_of(field)) {
      field.value = app_trim_point_zero(value->value);
      if (!data_input_unitless(field)) field.unit = value->unit;
    } else if (old != kept.end()) {
      field.value = old->value;
      field.unit = old->unit;
    } else {
      field.value.clear();
    }
  }
  std::optional<std::string> focus;
  // The cursor goes to the first input the reading says it needs, or else to the first required
  // input left blank. With none, the optional stays empty and any earlier focus request is
  // dropped.
  if (same && !read->needs.empty()) {
    focus = read->needs.front();
  } else {
    for (const InputField& field : spec.inputs) {
      if (is_input(field) && field.required && unicode::trim_white_space(field.value).empty()) {
        focus = field.symbol;
        break;
      }
    }
  }
  app.focus_input = std::move(focus);
  // The question solved with inputs it left out empty (its result does not use them): the page shows that
  // answer, as asking the same words gives it, not a solve that misses them.
  const bool left_out = std::any_of(spec.inputs.begin(), spec.inputs.end(), [&](const InputField& field) {
    return is_input(field) && field.required && unicode::trim_white_space(field.value).empty();
  });
  // This must be set before app_start_compute, which takes it out of the page and hands it to the
  // worker.
  if (answered && left_out && !read->solved_answer.empty()) page->read_answer = read->solved_answer;
  app_start_compute(app);
}

// --- Computing ---

void app_start_compute(App& app) {
  CapPage* page = app.cap_page();
  if (page == nullptr) return;
  // A higher number makes results of earlier solves stale: the message handlers drop those whose
  // job differs from app.compute_job.
  const std::uint64_t job = ++app.compute_job;
  // Clearing the edit time is what stops app_update from starting the same delayed solve again in
  // the next frame.
  app.edit_time.reset();
  page->computing = true;
  // The worker gets its own copy of the spec, so the user can go on editing the page meanwhile.
  // The read answer is taken out of the page, so it serves this solve alone and a later edit is
  // solved afresh.
  app_spawn_worker([spec = page->spec, model = page->model, job, dark = app.dark, tx = app.worker_tx,
                    redraw = app.redraw, read = std::exchange(page->read_answer, std::nullopt)]() mutable {
    compute_worker(std::move(spec), model, job, dark, std::move(tx), std::move(redraw), std::move(read));
  });
}

// --- Reading ---

void app_start_reading(App& app) {
  const std::string question(unicode::trim_white_space(app.ask_text));
  if (question.empty()) return;
  // Only a repeat of the latest question is skipped: A, A is stored once, while A, B, A is stored
  // in full. Past the limit the oldest question is dropped.
  if (app.history.empty() || app.history.back() != question) {
    app.history.push_back(question);
    if (app.history.size() > k_history_limit) app.history.erase(app.history.begin());
  }
  app.history_cursor.reset();
  app.ask_text.clear();
  // As with solves, a newer question outdates the one still being read. The busy flag stays set
  // until the answer with this number arrives.
  const std::uint64_t job = ++app.reading_job;
  app.reading_busy = true;
  app_spawn_worker([question, job, tx = app.worker_tx, redraw = app.redraw]() mutable {
    search_read_worker(std::move(question), job, std::move(tx), std::move(redraw));
  });
}

// The reading's own hit comes first, then its alternatives in their order, without the page given.
// The pointers lead into `reading`, so they must not outlive it or a change to it.
std::vector<const SearchHit*> app_other_readings(const Reading& reading, std::string_view model_id,
                                                 std::string_view cap_key) {
  std::vector<const SearchHit*> others;
  const ReadAs* read = std::get_if<ReadAs>(&reading);
  if (read == nullptr) return others;
  const auto keep = [&](const SearchHit& hit) {
    if (!(hit.model_id == model_id && hit.key == cap_key)) others.push_back(&hit);
  };
  keep(read->hit);
  for (const SearchHit& hit : read->alternatives) keep(hit);
  return others;
}

// --- Texts ---

std::string app_example_question(const App& app) {
  std::optional<std::string> question;
  if (std::holds_alternative<HomePage>(app.page)) {
    question = data_model_example_question(k_model_id);
  } else if (const auto* model = std::get_if<ModelPage>(&app.page)) {
    question = data_model_example_question(model->model_id);
  } else if (const auto* page = std::get_if<std::unique_ptr<CapPage>>(&app.page)) {
    const CapPage& cap = **page;
    // A capability without a question of its own falls back to its model's, and a model without
    // one to the fixed sentence at the end.
    if (cap.cap_data != nullptr && !cap.cap_data->question.empty()) question = cap.cap_data->question;
    else question = data_model_example_question(cap.model != nullptr ? cap.model->id : k_model_id);
  }
  if (question) return *question;
  return "A 3 kg object moves at 4 m/s. What is its kinetic energy?";
}

// Drops a single ".0" after a whole number: "3.0" gives "3" and "-12.0" gives "-12". Text such as
// "2.50", "3.00", "1e5.0" or ".0" comes back unchanged, since what precedes the ending must be
// digits with at most a leading minus.
std::string app_trim_point_zero(std::string_view text) {
  if (text.size() < 2 || !text.ends_with(".0")) return std::string(text);
  std::string_view head = text.substr(0, text.size() - 2);
  std::string_view digits = head.starts_with('-') ? head.substr(1) : head;
  const bool whole = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  return std::string(whole ? head : text);
}

}  // namespace telvar::desktop
