/*
 * Copies what the window shows into a plain record, so that a sentence can be planned on without
 * touching the window. The parts that hold on any page are filled first; an open capability page
 * then adds its form, answer, figures and other readings. Nothing in the app is changed.
 */
#include "automation/intent_view.h"

#include <fmt/format.h>

#include "action/state_snapshot.h"
#include "app/action_names.h"
#include "app/app.h"
#include "app/navigation_panel.h"

namespace telvar::desktop {

// The record is built by value from one moment of the app and has to be taken again after the app
// changes.
IntentScreen action_intent_screen(const App& app) {
  IntentScreen screen;
  const CapPage* page = nullptr;
  if (const auto* cap = std::get_if<std::unique_ptr<CapPage>>(&app.page)) page = cap->get();
  std::string_view model_id = k_model_id;
  if (page != nullptr && page->model != nullptr) model_id = page->model->id;
  // The id falls back to the built-in model when the page names none.
  if (const auto* model_page = std::get_if<ModelPage>(&app.page)) model_id = model_page->model_id;
  const IndexModel* model = index_find_model(data_model_index(), model_id);
  screen.view = page != nullptr ? "capability" : "model";
  screen.model_id = std::string(model_id);
  screen.app_version = k_version;
  screen.dark = app.dark;
  screen.about_open = app.about_open;
  // A model absent from the index is shown by its id.
  screen.path_names.emplace_back(model != nullptr ? std::string_view(model->display) : model_id);
  intent_screen_search(screen, app.search_text);
  if (app.not_read)
    for (const SearchHit& hit : app.not_read->closest) screen.closest.push_back(hit.title);
  screen.banner_shown = app.not_read.has_value();
  for (const auto& rect : app.last_rects.rectangles) screen.regions.push_back(rect.first);
  // On other pages the capability's fields keep their defaults.
  if (page == nullptr) return screen;

  screen.capability_open = fmt::format("{}/{}", model_id, page->key);
  screen.capability_name = page->title;
  screen.path_names.push_back(page->title);
  if (const std::optional<std::string_view> tab = action_state_tab(app, *page)) {
    screen.tab_shown = true;
    screen.tab = std::string(*tab);
  }
  screen.form = page->spec;
  screen.find_shown = page->spec.relation;
  screen.fields = intent_form_fields(page->spec);
  if (!page->answer) {
    screen.answer_state = "computing";
  } else {
    const AnswerView& answer = *page->answer;
    // While a new computation runs the state reads "computing", though the values copied below are
    // still those of the previous answer.
    screen.answer_state = page->computing ? "computing" : answer.solved ? "answer" : "refused";
    if (!answer.solved) screen.answer_message = answer.message;
    if (answer.solved)
      for (const ValueView& value : answer.values)
        screen.answer_values.push_back({value.name, value.meaning, value.text, value.unit});
    if (answer.solved && answer.explanation) screen.explanation_text = *answer.explanation;
  }
  for (const FigureView& figure : page->figures) screen.figure_titles.push_back(figure.figure.title);
  const bool one_at_a_time = app.last_rects.figures_one_at_a_time;
  screen.figures_one_at_a_time = one_at_a_time && !page->figures.empty();
  // Figures are counted from 1 in the record and from 0 in the page: index 0 becomes 1.
  if (one_at_a_time) screen.current_figure = page->figure_index + 1;
  if (app.enlarged && *app.enlarged < page->figures.size()) screen.enlarged_figure = *app.enlarged + 1;
  if (action_reading_on_screen(app) != nullptr) {
    screen.banner_shown = true;
    for (const SearchHit* hit : app_other_readings(*app.reading, model_id, page->key)) screen.other_readings.push_back(hit->title);
  }
  return screen;
}

}  // namespace telvar::desktop
