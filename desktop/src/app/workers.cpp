// --- Index ---
// Starting            app_spawn_worker
// Thread bodies       search_read_worker, compute_worker, compute_figure_worker, app_warm_up
// Figure drawings     app_start_figure_drawing, app_retry_refused_figures, app_texture_from_pixels
//
// Workers are detached and never joined. Each owns copies of its inputs; what they share (the model
// record, the ask index, the catalog, the figure fonts, the log) lives until the process ends, and the
// program ends through quick_exit, so no static destructor runs under a worker still going.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>

#include "app/app.h"
#include "ask/search.h"
#include "diagnostics/log.h"
#include "platform/platform_thread.h"
#include "runner/registration.h"

namespace telvar::desktop {

// --- Starting ---

namespace {

std::atomic<std::size_t> g_running{0};

}  // namespace

void app_spawn_worker(std::function<void()> body) {
  // Kept here too: a thread the system refuses (no memory, no threads left) loses what it was given.
  auto shared = std::make_shared<std::function<void()>>(std::move(body));
  ++g_running;
  std::optional<std::string> refused;
  try {
    auto started = platform::thread_start("", k_worker_stack_bytes, [shared] {
      (*shared)();
      --g_running;
    });
    if (started)
      started->detach();
    else
      refused = started.error().message;
  } catch (const std::bad_alloc&) {
    refused = "no memory for it";
  }
  if (!refused) return;
  --g_running;
  // The work is done here then, on this thread: slower, and its message comes as a worker's would.
  // Every body guards itself, so what fails in it becomes its own failed answer or drawing.
  log_line(fmt::format("a worker thread could not start ({}): its work runs on this thread", *refused));
  (*shared)();
}

std::size_t app_workers_running() { return g_running.load(); }

// --- Thread bodies ---

void search_read_worker(std::string question, std::uint64_t job, WorkerSender tx, RedrawHandle redraw) {
  std::optional<Reading> reading;
  if (!app_panic_guard([&] { reading = search_read_question(question); }))
    reading = NotRead{"Reading this question stopped unexpectedly. Try other words.", {}};
  tx.send(ReadMsg{std::move(question), std::move(*reading), job});
  redraw.request();
}

void compute_worker(CapSpec spec, const ModelEntry* model, std::uint64_t job, bool dark, WorkerSender tx,
                    RedrawHandle redraw, std::optional<std::string> read_answer) {
  AnswerView answer;
  std::vector<FigureImage> figures;
  const bool ran = app_panic_guard([&] {
    // A question's own answer, of fewer inputs than the page's figures need, is shown as the engine gave it.
    if (read_answer) {
      answer = compute_answer_given(*model, spec, *read_answer);
      return;
    }
    answer = compute_answer(*model, spec);
    // The figures take the answer just solved from the engine's one-slot memo of this thread (keyed by the
    // request's text) instead of solving it again. That coupling is sound because both calls run here, on
    // one thread, one after the other: a figure request anywhere else misses the memo and solves afresh.
    // The memo holds a whole answer, so it is not passed along by hand.
    if (answer.solved) figures = compute_figures(*model, answer.request, dark, 2.0f);
  });
  if (!ran) {
    answer = AnswerView{};
    answer.outcome = Outcome::InternalError;
    answer.message = "This computation stopped unexpectedly. Try other inputs.";
    figures.clear();
  }
  tx.send(ComputedMsg{std::move(answer), std::move(figures), job, dark});
  redraw.request();
}

void compute_figure_worker(std::shared_ptr<const FigDocumentParts> parts, float scale, std::uint32_t width, bool dark,
                           std::uint64_t job, std::size_t index, FigureShown shown, WorkerSender tx,
                           RedrawHandle redraw, float least_text) {
  std::optional<FigureBitmap> bitmap;
  std::optional<FigureNotDrawn> not_drawn;
  const bool ran = app_panic_guard([&] {
    if (!parts) {
      not_drawn = FigureNotDrawn{"it has no drawing"};
      return;
    }
    auto drawn = compute_draw_figure(*parts, dark, scale, least_text);
    if (drawn)
      bitmap = std::move(*drawn);
    else
      not_drawn = std::move(drawn).error();
  });
  if (!ran) {
    bitmap.reset();
    not_drawn = FigureNotDrawn{"its drawing stopped unexpectedly"};
  }
  tx.send(FigurePixelsMsg{std::move(bitmap), job, index, width, shown == FigureShown::enlarged, dark,
                          std::move(not_drawn)});
  redraw.request();
}

void app_warm_up() {
  app_panic_guard([] {
    // Only ahead of time: memory refused here leaves the work to the first search, which fails as a step.
    try {
      const Model& model = model::model_get();
      (void)ask_search(model, "energy", 1);
    } catch (const std::bad_alloc&) {
      log_line("the search index was not built ahead: the system refused its memory");
    }
  });
}

// --- Figure drawings ---

void app_start_figure_drawing(FigureSlot& slot, const std::shared_ptr<const FigDocumentParts>& parts,
                              float nominal_width, std::uint32_t wanted, bool dark, std::uint64_t job,
                              std::size_t index, FigureShown shown, const WorkerSender& tx,
                              const RedrawHandle& redraw, float least_text) {
  // A drawing that failed at this width and theme counts as done too: no texture must not mean a new
  // drawing every frame (one refused memory is asked again by app_retry_refused_figures).
  if (slot.width == wanted && slot.dark == dark) return;
  if (slot.pending) return;
  slot.wanted_width = wanted;
  slot.pending = dark;
  const float scale = static_cast<float>(wanted) / std::max(nominal_width, 1.0f);
  app_spawn_worker([parts, scale, wanted, dark, job, index, shown, tx, redraw, least_text]() mutable {
    compute_figure_worker(std::move(parts), scale, wanted, dark, job, index, shown, std::move(tx),
                          std::move(redraw), least_text);
  });
}

void app_retry_refused_figures(App& app) {
  CapPage* page = app.cap_page();
  if (page == nullptr) return;
  for (FigureView& view : page->figures)
    for (FigureSlot* slot : {&view.panel_slot, &view.window_slot})
      if (slot->not_drawn && slot->not_drawn->memory_refused) slot->width = 0;  // no width is drawn at 0
}

UiTexture app_texture_from_pixels(std::string name, const FigureBitmap& bitmap) {
  return app_texture_from_rgba(std::move(name), bitmap.rgba, bitmap.width, bitmap.height);
}

}  // namespace telvar::desktop
