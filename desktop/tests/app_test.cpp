/*
 * Tests the desktop app's state without a real window: a test starts an App, hands it messages or
 * actions directly, or runs single frames, and then reads the fields that changed. Work done on
 * other threads comes back as messages carrying a job number, and a message counts only while its
 * number is the app's current one, so many tests set compute_job or reading_job just before
 * handing one over. Tests that let real workers run go through frames until the app is idle before
 * they read results. The suites are aliases of one fixture, which supplies the app, the frame
 * loop, the redraw handle and the count of redraws.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/app.h"
#include "app_test_support.h"
#include "automation/step_runner.h"
#include "data/capability_spec.h"
#include "figures/entry.h"
#include "search/question_reading.h"
#include "said_by_child.h"
#include "test_timing.h"
#include "theme/palette.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessApp;
using namespace std::chrono_literals;

constexpr std::string_view k_destination = "orv_geodesic_destination";

// A solved-looking answer and `count` figures without pixels, as a worker would send them.
ComputedMsg computed(std::uint64_t job, std::size_t count) {
  // The figures have slugs f0, f1 and so on but no bitmap, so their slots stay without a texture
  // until a test adds pixels.
  ComputedMsg message;
  message.answer.outcome = Outcome::Solved;
  message.answer.solved = true;
  message.job = job;
  for (std::size_t i = 0; i < count; ++i) {
    FigureImage& figure = message.figures.emplace_back();
    figure.slug = fmt::format("f{}", i);
  }
  return message;
}

FigureBitmap bitmap(std::uint32_t width, std::uint32_t height) {
  FigureBitmap pixels;
  pixels.width = width;
  pixels.height = height;
  // The reported size is half the pixel size, as for a picture drawn at two pixels per point:
  // bitmap(8, 6) says 4 by 3. Tests use the difference to tell which of the two a field was filled
  // from.
  pixels.size[0] = static_cast<float>(width) / 2;
  pixels.size[1] = static_cast<float>(height) / 2;
  // Four bytes a pixel, all 255, so opaque white. Widening width first makes the whole product a
  // std::size_t and not a 32-bit number.
  pixels.rgba.assign(std::size_t{width} * height * 4, 255);
  return pixels;
}

// Counts overlapping matches too, since the search moves on by one character after each hit: "aa"
// is found twice in "aaa".
std::size_t count_in(const std::string& text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// --- Messages and job numbers ---

using AppMessages = HeadlessApp;

TEST_F(AppMessages, OnlyTheCurrentJobIsTakenAndComputedNeedsACapabilityPage) {
  App& app = start();
  app.compute_job = 3;
  // The number matches the current job, so the missing capability page is the only reason to drop
  // this one.
  app_handle_message(app, computed(3, 2));  // the Home page: dropped
  EXPECT_EQ(app.cap_page(), nullptr);

  // With false as the last argument the page opens without starting a computation, so no worker
  // answers in between and the test can choose the job number itself.
  app_open_capability(app, k_model_id, k_destination, false);
  app.compute_job = 3;
  app.cap_page()->computing = true;
  app_handle_message(app, computed(2, 1));  // an older computation
  EXPECT_TRUE(app.cap_page()->computing);
  EXPECT_FALSE(app.cap_page()->answer);
  app_handle_message(app, computed(3, 2));
  EXPECT_FALSE(app.cap_page()->computing);
  ASSERT_EQ(app.cap_page()->figures.size(), 2u);

  struct Case {
    std::uint64_t job;
    std::size_t index;
    bool taken;
  };
  // An older job, then an index just past the two figures, then a message that fits on both
  // counts.
  for (const Case& c : {Case{2, 0, false}, Case{3, 2, false}, Case{3, 1, true}}) {
    SCOPED_TRACE(fmt::format("job {} index {}", c.job, c.index));
    // Index 2 has no figure of its own, so that case watches figure 1: pixels for a figure past
    // the end must not land in the last one either. Each case starts from an emptied slot, so a
    // texture found there came from its own message.
    app.cap_page()->figures[c.index < 2 ? c.index : 1].panel_slot = FigureSlot{};
    app_handle_message(app, FigurePixelsMsg{bitmap(4, 2), c.job, c.index, 4, false, true, std::nullopt});
    const FigureSlot& slot = app.cap_page()->figures[c.index < 2 ? c.index : 1].panel_slot;
    EXPECT_EQ(slot.texture.has_value(), c.taken);
    if (c.taken) {
      EXPECT_EQ((*slot.texture)->name, "fig-3-1-false");
    }
  }

  // Readings have their own counter, apart from compute_job. The message carries 4 while 5 is
  // current, so neither its question nor its refusal reaches the app.
  app.reading_job = 5;
  app_handle_message(app, ReadMsg{"old question", NotRead{"not read", {}}, 4});
  EXPECT_FALSE(app.not_read);
  EXPECT_EQ(app.read_question, "");
}

// An answer may bring bitmaps for some of its figures only. Here figure 0 has none and figure 1
// has one, so both ways of making a view are seen side by side.
TEST_F(AppMessages, FigureViewsComeFromTheFirstBitmaps) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  app.compute_job = 7;
  ComputedMsg message = computed(7, 2);
  message.figures[1].bitmap = std::make_shared<const FigureBitmap>(bitmap(8, 6));
  message.dark = true;
  // An index left from an earlier answer, past the two figures that come now. Taking the answer
  // must set it back to 0, or the page would point at a figure that does not exist.
  app.cap_page()->figure_index = 4;
  app_handle_message(app, std::move(message));
  const CapPage& page = *app.cap_page();
  EXPECT_EQ(page.figure_index, 0u);
  EXPECT_FALSE(page.figures[0].panel_slot.texture);
  // Without a bitmap to measure, the view takes 520 by 340 until its pixels come.
  EXPECT_EQ(page.figures[0].size[0], 520);
  EXPECT_EQ(page.figures[0].size[1], 340);
  ASSERT_TRUE(page.figures[1].panel_slot.texture);
  EXPECT_EQ((*page.figures[1].panel_slot.texture)->name, "fig-7-1-first");
  EXPECT_EQ(page.figures[1].panel_slot.width, 8u);
  EXPECT_TRUE(page.figures[1].panel_slot.dark);
  // The size in points, 8 / 2 = 4, and not the 8 pixels that the slot's width holds.
  EXPECT_EQ(page.figures[1].size[0], 4);
  // The first bitmap serves the panel alone; the enlarged window has a slot of its own, which is
  // still empty.
  EXPECT_FALSE(page.figures[1].window_slot.texture);
}

TEST_F(AppMessages, APendingEnlargementIsUsedByTheNextAnswerOnly) {
  struct Case {
    std::uint64_t pending;
    std::optional<std::size_t> enlarged;
  };
  // The launch option counts figures from 0, unlike the enlarge action, which counts from 1. With
  // four figures, 0 and 3 are the first and the last, and 5 names none.
  for (const Case& c : {Case{5, std::nullopt}, Case{0, 0}, Case{3, 3}}) {
    SCOPED_TRACE(c.pending);
    LaunchOptions options;
    options.enlarge = c.pending;
    App& app = start(options);
    app_open_capability(app, k_model_id, k_destination, false);
    app.compute_job = 1;
    app_handle_message(app, computed(1, 4));
    EXPECT_EQ(app.enlarged, c.enlarged);
    // The request is used up by the first answer even when it named no figure, as 5 does here.
    EXPECT_FALSE(app.enlarge_pending);
    app.enlarged.reset();
    // The enlargement was cleared by hand above, so if this second answer enlarged a figure, the
    // old request would have been kept.
    app.compute_job = 2;
    app_handle_message(app, computed(2, 4));
    EXPECT_FALSE(app.enlarged);
  }
}

TEST_F(AppMessages, TheSameDrawingAskedTwiceStartsOneThread) {
  auto [tx, rx] = Channel<WorkerMsg>::make();
  const auto parts = std::make_shared<const FigDocumentParts>(
      FigDocumentParts{"d", "d", "d", R"(<rect width="520" height="340"/>)", 340});
  FigureSlot slot;
  // Both calls ask for the same picture. The first marks the slot as pending, and the second must
  // see that mark and start nothing.
  for (int i = 0; i < 2; ++i) app_start_figure_drawing(slot, parts, 520, 260, true, 9, 0, FigureShown::panel, tx, redraw_);
  EXPECT_EQ(slot.pending, std::optional<bool>(true));
  std::optional<WorkerMsg> first;
  // The drawing comes from another thread at a time of its own, so the test polls for it, with a
  // limit that turns a lost message into a failure and not an endless wait.
  const auto until = std::chrono::steady_clock::now() + test::k_hang_time;
  while (!first && std::chrono::steady_clock::now() < until) {
    first = rx.try_receive();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(first);
  const auto& pixels = std::get<FigurePixelsMsg>(*first);
  EXPECT_EQ(pixels.width, 260u);
  ASSERT_TRUE(pixels.bitmap);
  EXPECT_EQ(pixels.bitmap->width, 260u);
  // That no second message comes can only be shown by waiting: a second thread would have had this
  // long to send its picture.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(rx.try_receive());

  // A current picture starts nothing.
  slot.pending.reset();
  // The slot now holds a texture of the width and the dark setting that the next call asks for. A
  // difference in either would be a reason to draw again.
  slot.texture = app_texture_from_pixels("fig", *pixels.bitmap);
  slot.width = 260;
  slot.dark = true;
  app_start_figure_drawing(slot, parts, 520, 260, true, 9, 0, FigureShown::panel, tx, redraw_);
  EXPECT_FALSE(slot.pending);
}

// A figure drawn under an address-space limit with no room for the text layout's threads: the worker's
// message has no picture and says that the system refused that memory.
TEST(ReliabilityFigureDrawing, RefusedMemoryIsSaidWithTheDrawing) {
  // The drawing needs a text element, because the refusal looked for happens when text is laid
  // out; a plain rectangle would not get there.
  const auto parts = std::make_shared<const FigDocumentParts>(
      FigDocumentParts{"m", "m", "m", R"(<text x="9" y="30">Moran</text>)", 340});
  const auto drawn_under_limit = [&](std::size_t room) {
    // The limit holds for a whole process, so it is set in a child and the other tests keep their
    // memory. The child answers with one short text for each way it can end, so a failed
    // comparison names the step that went wrong.
    return test::said_by_child([&] {
      auto [tx, rx] = Channel<WorkerMsg>::make();
      // The fonts are read, and this thread's layout made, before the limit.
      compute_figure_worker(parts, 1.0f, 520, false, 1, 0, FigureShown::panel, tx, RedrawHandle{});
      const std::optional<WorkerMsg> first = rx.try_receive();
      // The drawing must work before the limit is set; otherwise a later failure would say nothing
      // about memory.
      if (!first || !std::get<FigurePixelsMsg>(*first).bitmap) return std::string("no first picture");
      if (!test::limit_address_space_to_held_and(room)) return std::string("no limit");
      // The same figure at twice the scale and width, 1040 for 520, so this is new drawing work
      // and not the picture made before.
      compute_figure_worker(parts, 2.0f, 1040, false, 1, 0, FigureShown::panel, tx, RedrawHandle{});
      const std::optional<WorkerMsg> message = rx.try_receive();
      if (!message) return std::string("no message");
      const auto& pixels = std::get<FigurePixelsMsg>(*message);
      if (pixels.bitmap) return std::string("drawn");
      if (!pixels.not_drawn) return std::string("no reason");
      return (pixels.not_drawn->memory_refused ? "memory: " : "other: ") + pixels.not_drawn->reason;
    });
  };
  // One shifted by 20 is 1,048,576 bytes of address space beyond what the child already holds.
  EXPECT_EQ(drawn_under_limit(std::size_t{1} << 20),
            "memory: the system refused the memory for the threads that lay out its text");
}

TEST_F(AppMessages, APanickingComputationAnswersInternalErrorAndTheFramesGoOn) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  // An entry whose model function throws as soon as it is called, with the real catalogue beside
  // it, so the failure comes from the computation and not from a missing description.
  static const ModelEntry broken{k_model_id, [] () -> const Model& { throw std::runtime_error("broken model"); },
                                 data_model_entry().catalog_json};
  app.compute_job = 1;
  // Called directly on the test's own thread, so its message is in the channel when it returns and
  // one frame is enough to take it. An exception that got out of the worker would end the test
  // here.
  compute_worker(app.cap_page()->spec, &broken, 1, true, app.worker_tx, redraw_);
  run_frame();
  const CapPage& page = *app.cap_page();
  ASSERT_TRUE(page.answer);
  EXPECT_EQ(page.answer->outcome, Outcome::InternalError);
  EXPECT_EQ(page.answer->message, "This computation stopped unexpectedly. Try other inputs.");
  EXPECT_FALSE(page.answer->solved);
  EXPECT_TRUE(page.figures.empty());
  // One more frame after the failure: the page must still be drawn, not just hold the error.
  run_frame();
  EXPECT_TRUE(app.rects.rectangles.contains("content"));
}

TEST_F(AppMessages, AWindowClosedDuringAComputationDropsItsLateAnswer) {
  LaunchOptions options;
  options.open = fmt::format("orvalis/{}", k_destination);
  options.ask = "How far is it from Paris to Rome?";
  start(options);
  // A copy of the sender outlives the app, as a worker's own copy does when the window closes
  // first.
  WorkerSender late = app_->worker_tx;
  // Redraws are switched off before the count is read, so workers that end later cannot change it.
  // In the other order a redraw could fall between the two lines and fail the last check.
  redraw_.switch_off();
  const int redraws = redraws_.load();
  app_.reset();
  late.send(ComputedMsg{});  // into a channel without a receiver: dropped
  // At most 24000 waits of 5 ms, about two minutes, for the workers that the open and ask options
  // started. The loop ends as soon as none is running.
  for (int i = 0; i < 24000 && app_workers_running() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(app_workers_running(), 0u);
  EXPECT_EQ(redraws_.load(), redraws);
}

// --- Creation ---

using AppCreation = HeadlessApp;

TEST_F(AppCreation, ThemeAndScale) {
  struct Case {
    std::optional<std::string> theme;
    bool dark;
  };
  // A window without a theme option starts dark, and of these texts only "light" makes it light.
  for (const Case& c : {Case{std::nullopt, true}, Case{"Dark", true}, Case{"light", false}, Case{"dark", true}}) {
    SCOPED_TRACE(c.theme.value_or("none"));
    LaunchOptions options;
    options.theme = c.theme;
    EXPECT_EQ(start(options).dark, c.dark);
  }
  EXPECT_EQ(app_palette(start().dark)[PaletteColour::bg], rgb_hex(0x0b0b10));
  EXPECT_TRUE(app_->focus_ask);
  EXPECT_EQ(app_pixels_per_point(*context_), 1);
  LaunchOptions scaled;
  scaled.scale = 2;
  start(scaled);
  EXPECT_EQ(app_pixels_per_point(*context_), 2);
}

TEST_F(AppCreation, OpenShowsTheModelPageOrNothingForOtherTexts) {
  struct Case {
    const char* open;
    bool model_page;
  };
  // A slash with nothing after it and a capital letter still name the model. Another model, or a
  // capability the model does not have, leaves the window on the Home page and raises no error.
  for (const Case& c : {Case{"orvalis", true}, Case{"orvalis/", true}, Case{"Orvalis", true},
                        Case{"other/orv_geodesic_destination", false}, Case{"orvalis/no_such_capability", false}}) {
    SCOPED_TRACE(c.open);
    LaunchOptions options;
    options.open = c.open;
    App& app = start(options);
    EXPECT_EQ(std::holds_alternative<ModelPage>(app.page), c.model_page);
    if (!c.model_page) {
      EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
    }
    // Neither the model page nor the Home page has anything to solve, so no job number is used up.
    EXPECT_EQ(app.compute_job, 0u);
  }
}

// The command line's name is read as the open action reads one.
TEST_F(AppCreation, OpenReadsACapabilityAsTheOpenActionDoes) {
  // Between them the three spellings differ from the key in letter case, in hyphens for
  // underscores and in spaces around both parts, and all must end at the same key.
  for (const char* open : {"Orvalis/orv_geodesic_destination", "orvalis/orv-geodesic-destination",
                           " orvalis / ORV_GEODESIC_DESTINATION "}) {
    SCOPED_TRACE(open);
    LaunchOptions options;
    options.open = open;
    App& app = start(options);
    ASSERT_NE(app.cap_page(), nullptr);
    EXPECT_EQ(app.cap_page()->key, "orv_geodesic_destination");
  }
}

TEST_F(AppCreation, OpenComputesOnAWorkerAndThePageHoldsTheAnswerAFewFramesLater) {
  LaunchOptions options;
  options.open = fmt::format("orvalis/{}", k_destination);
  App& app = start(options);
  ASSERT_NE(app.cap_page(), nullptr);
  // Looked at before any frame has run: the page already says it is computing, while its answer
  // can only arrive through a later frame.
  EXPECT_TRUE(app.cap_page()->computing);
  EXPECT_EQ(app.cap_page()->title, "Geodesic destination point on the ellipsoid (direct problem)");
  ASSERT_TRUE(frames_until_idle());
  const CapPage& page = *app.cap_page();
  ASSERT_TRUE(page.answer);
  EXPECT_EQ(page.answer->outcome, Outcome::Solved) << page.answer->message;
  EXPECT_FALSE(page.answer->values.empty());
  EXPECT_FALSE(page.figures.empty());
  for (const FigureView& view : page.figures) {
    ASSERT_TRUE(view.figure.bitmap);
    ASSERT_TRUE(view.panel_slot.texture);
    // The texture is made from the bitmap that came with the answer, so the panel has its picture
    // without asking for a second drawing.
    EXPECT_EQ(view.panel_slot.width, view.figure.bitmap->width);
  }
  // The worker has to ask for a redraw when it is done; a window at rest would otherwise not run
  // the frame that takes the answer.
  EXPECT_GT(redraws_.load(), 0);
}

// A driven window's figures must be the same on every machine: it plans them by their work alone, never by
// the time they take.
TEST_F(AppCreation, ADrivenWindowPlansItsFiguresByTheirWorkAlone) {
  const CapSpec spec = *data_capability_spec("orv_utm_zone");
  // The figures of the answer as this thread's memo holds it (as the worker asks for them after its solve),
  // with the engine's clock off and at most `solves` re-solves.
  const auto figures_of = [&](std::uint64_t solves) {
    const AnswerView answer = compute_answer(data_model_entry(), spec);
    // Starts from the request that the answer itself carries and changes only the clock and the
    // budget, so the figures belong to the same solve as the window's.
    Json request = *json_parse(answer.request);
    request.set("clock", Json(false));
    request.set("budget", Json(solves));
    std::vector<std::string> svgs;
    for (const Figure& figure : fig_entry_figures(data_model_entry().model_record(), json_write(request)))
      svgs.push_back(figure.svg);
    return svgs;
  };
  // All the re-solves that the window allows, whatever time they take.
  const std::vector<std::string> counted = figures_of(400);
  // These figures change with the number of re-solves they get, so they show which plan the window used:
  // a clock that cut the re-solves short (to the engine's 120 without a clock, say) would give others.
  ASSERT_FALSE(counted.empty());
  // The comparison stands inside ASSERT_TRUE because ASSERT_NE would print every SVG text in full
  // when it fails. The last check of this test does the same and prints only the counts.
  ASSERT_TRUE(counted != figures_of(120));

  LaunchOptions driven;
  driven.open = "orvalis/orv_utm_zone";
  // An automation option, even an empty one, is what makes the window a driven one.
  driven.automation = AutomationStart{};
  App& app = start(driven);
  ASSERT_TRUE(frames_until_idle());
  std::vector<std::string> shown;
  for (const FigureView& view : app.cap_page()->figures) shown.push_back(view.figure.svg);
  EXPECT_TRUE(shown == counted) << shown.size() << " figures shown, " << counted.size() << " counted";
}

// --- Opening, computing and reading ---

using AppState = HeadlessApp;

// Only a lone zero after the point goes, and only when a plain whole number stands before it:
// "12.0" becomes "12". "2.50" keeps its digits, "1e3.0" has an exponent before the point, and ".0"
// would leave nothing to show.
TEST_F(AppState, TrimPointZero) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"12.0", "12"}, Case{"-3.0", "-3"}, Case{"2.50", "2.50"}, Case{"1e3.0", "1e3.0"},
                        Case{".0", ".0"}, Case{"-.0", "-.0"}, Case{"45.5", "45.5"}, Case{"0", "0"}}) {
    EXPECT_EQ(app_trim_point_zero(c.in), c.out) << c.in;
  }
}

TEST_F(AppState, HistoryKeepsTheLastHundredWithoutARepeatAtItsEnd) {
  App& app = start();
  // Questions 0 to 100 are 101 entries, one more than the history holds, so question 0 falls out
  // at the front. The spaces around each text are trimmed before it is kept.
  for (int i = 0; i < 101; ++i) {
    app.ask_text = fmt::format(" question {} ", i);
    app_start_reading(app);
  }
  ASSERT_EQ(app.history.size(), 100u);
  EXPECT_EQ(app.history.front(), "question 1");
  EXPECT_EQ(app.history.back(), "question 100");
  // The same text as the newest entry is not stored again, but it is still read: the job number
  // goes from 101 to 102.
  app.ask_text = "question 100";
  app_start_reading(app);
  EXPECT_EQ(app.history.size(), 100u);
  EXPECT_EQ(app.reading_job, 102u);
  EXPECT_TRUE(app.ask_text.empty());
  // Blank text starts no reading, and unlike a question that was sent it stays in the box.
  app.ask_text = "   ";
  app_start_reading(app);
  EXPECT_EQ(app.ask_text, "   ");
  EXPECT_EQ(app.reading_job, 102u);
  // The readings above started workers, so frames run until they are done before the fixture is
  // taken down.
  frames_until_idle();
}

TEST_F(AppState, ComputeOnHomeDoesNothingAndAnUnknownCapabilityOpensNothing) {
  App& app = start();
  app_start_compute(app);
  EXPECT_EQ(app.compute_job, 0u);
  // First an unknown key in the known model, then a known key under an unknown model id. Asking to
  // compute changes nothing when no page can be opened.
  app_open_capability(app, k_model_id, "orv_no_such_capability", true);
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
  app_open_capability(app, "other", k_destination, true);
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
}

// A reading of the destination capability with the given values, as the reading thread gives it.
ReadAs reading_of(std::vector<ReadValue> values, bool answered, std::vector<std::string> needs = {}) {
  ReadAs read;
  read.hit.key = std::string(k_destination);
  read.hit.model_id = k_model_id;
  read.values = std::move(values);
  // With no values, this flag decides what the page shows: false gives the worked example, true
  // gives emptied inputs.
  read.answered = answered;
  read.needs = std::move(needs);
  return read;
}

TEST_F(AppState, AReadingCarriesItsValuesOverOrComputesTheWorkedExample) {
  App& app = start();
  // A reading without values that was not answered computes the worked example.
  app.reading_job = 1;
  // The destination page was not open before, so it starts from the worked example, and as nothing
  // was read into it the page does not count as edited.
  app_handle_message(app, ReadMsg{"q", reading_of({}, false), 1});
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_FALSE(app.cap_page()->edited);
  EXPECT_FALSE(app.focus_input);
  EXPECT_EQ(app.compute_job, 1u);
  EXPECT_FALSE(app.cap_page()->spec.inputs.front().value.empty());

  // Answered without values, read on another page: the inputs are cleared and the first empty required
  // input takes the focus.
  app.page = HomePage{};
  app.reading_job = 2;
  app_handle_message(app, ReadMsg{"q", reading_of({}, true), 2});
  const CapSpec& cleared = app.cap_page()->spec;
  EXPECT_TRUE(app.cap_page()->edited);
  EXPECT_TRUE(cleared.inputs.front().value.empty());
  EXPECT_EQ(app.focus_input, cleared.inputs.front().symbol);

  // Two read values fill their inputs (45.0 shown as 45), the rest are emptied, and a needed input
  // takes the focus.
  const std::string first = cleared.inputs[0].symbol;
  // Both symbols are copied, because `cleared` refers into the page that the next line replaces.
  const std::string last = cleared.inputs.back().symbol;
  // Going Home first makes the reading open a new page. Were the destination page still open, the
  // inputs that the reading does not name would keep their values.
  app.page = HomePage{};
  app.reading_job = 3;
  app_handle_message(app, ReadMsg{"q", reading_of({{first, "45.0", ""}, {last, "45.5", ""}}, false, {"needed"}), 3});
  const CapSpec& filled = app.cap_page()->spec;
  EXPECT_EQ(filled.inputs.front().value, "45");
  EXPECT_EQ(filled.inputs.back().value, "45.5");
  EXPECT_TRUE(filled.inputs[1].value.empty());
  // The name given in `needs` takes the focus as it stands, ahead of inputs[1], although that
  // input is empty.
  EXPECT_EQ(app.focus_input, "needed");
  EXPECT_EQ(app.reading_marker, std::pair(std::string(k_model_id), std::string(k_destination)));
  frames_until_idle();
}

// A question whose written values went on no input is not answered with the worked example's values.
class WordsQuestionsWindow : public AppState {};

TEST_F(WordsQuestionsWindow, ValuesThatWentNowhereEmptyTheInputsInsteadOfTheWorkedExample) {
  App& app = start();
  // No values and not answered would by itself compute the worked example. The unplaced texts
  // added next are what change the outcome to empty inputs.
  ReadAs read = reading_of({}, false, {"lat1", "lon1"});
  read.unplaced = {"40.7128 N", "74.0060 W"};
  app.reading_job = 1;
  app_handle_message(app, ReadMsg{"q", read, 1});
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_TRUE(app.cap_page()->edited);
  for (const InputField& field : app.cap_page()->spec.inputs) EXPECT_TRUE(field.value.empty()) << field.symbol;
  // Of the two needed inputs, the first one listed gets the focus.
  EXPECT_EQ(app.focus_input, "lat1");
  frames_until_idle();
}

// A question that leaves out inputs its asked result does not use is answered on its page as asking it
// answers: the page's own solve of the emptied inputs would want them. An edit solves the page itself.
TEST_F(WordsQuestionsWindow, AQuestionLeavingOutUnusedInputsShowsTheAnswerAskingGives) {
  App& app = start();
  // A real reading made on this thread, not a hand-built one, because the answer that comes with
  // it is what the page must show.
  Reading reading = search_read_question("ndvi for red 0.1 and nir 0.5");
  const ReadAs* read = std::get_if<ReadAs>(&reading);
  // `read` points into `reading`, so it may not be used after the reading is moved into the
  // message below.
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->outcome, Outcome::Solved);
  app.reading_job = 1;
  app_handle_message(app, ReadMsg{"q", std::move(reading), 1});
  ASSERT_TRUE(frames_until_idle());
  const CapPage* page = app.cap_page();
  ASSERT_TRUE(page != nullptr && page->answer);
  EXPECT_EQ(page->answer->outcome, Outcome::Solved);
  ASSERT_FALSE(page->answer->values.empty());
  EXPECT_EQ(page->answer->values.front().name, "NDVI");
  // NDVI is (nir - red) / (nir + red): (0.5 - 0.1) / (0.5 + 0.1) = 0.4 / 0.6 = 0.666667.
  EXPECT_EQ(page->answer->values.front().text, "0.666667");
  // EVI uses the blue band the question left out: it is not shown.
  for (const ValueView& value : page->answer->values) EXPECT_NE(value.name, "EVI");
  // After an edit the page solves its own inputs, and the one that the question left out is still
  // empty, so the result is now a request for input and no longer the answer the question got.
  app.cap_page()->spec.inputs.front().value = "0.2";
  app_start_compute(app);
  ASSERT_TRUE(frames_until_idle());
  EXPECT_EQ(app.cap_page()->answer->outcome, Outcome::NeedsInput);
  frames_until_idle();
}

// Asking never throws away what the user set on the page open: a reading of that very capability
// fills the inputs it names and keeps the others, and a question not read whose closest capability is
// the open page leaves the page as it is.
TEST_F(AppState, AReadingOfTheOpenPageKeepsTheInputsItDoesNotName) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  std::vector<InputField>& inputs = app.cap_page()->spec.inputs;
  ASSERT_GE(inputs.size(), 3u);
  // Values set by hand on the open page, which none of the readings below name.
  inputs[0].value = "40.7128";
  inputs[1].value = "-74.006";
  const std::string named = inputs[2].symbol;
  const std::string unnamed = inputs.back().symbol;
  const std::string unnamed_value = inputs.back().value;
  // The flag that clears the inputs on a new page must not do so on the page that is already open,
  // so both of its values are tried in turn.
  for (const bool answered : {false, true}) {
    app.reading_job += 1;
    app_handle_message(app, ReadMsg{"q", reading_of({{named, "12", ""}}, answered), app.reading_job});
    const CapSpec& spec = app.cap_page()->spec;
    EXPECT_EQ(spec.inputs[0].value, "40.7128");
    EXPECT_EQ(spec.inputs[1].value, "-74.006");
    EXPECT_EQ(spec.inputs[2].value, "12");
    EXPECT_EQ(spec.inputs.back().symbol, unnamed);
    EXPECT_EQ(spec.inputs.back().value, unnamed_value);
  }
  // Read without a value at all: still nothing is lost.
  app.reading_job += 1;
  app_handle_message(app, ReadMsg{"q", reading_of({}, false), app.reading_job});
  EXPECT_EQ(app.cap_page()->spec.inputs[0].value, "40.7128");

  // The model id and the key of the closest hit are those of the open page; opening that page
  // afresh would lose the two values set by hand.
  SearchHit closest;
  closest.model_id = k_model_id;
  closest.key = std::string(k_destination);
  app.reading_job += 1;
  app_handle_message(app, ReadMsg{"which zone am i in", NotRead{"not read", {closest}}, app.reading_job});
  ASSERT_TRUE(app.not_read);
  EXPECT_EQ(app.cap_page()->spec.inputs[0].value, "40.7128");
  EXPECT_EQ(app.cap_page()->spec.inputs[1].value, "-74.006");
  frames_until_idle();
}

// A question that asks for one output of a capability of several is answered with that output first,
// where the card shows its value large; a page opened without a question keeps the outputs' order.
TEST_F(AppState, TheAnswerLeadsWithTheOutputTheQuestionAsked) {
  App& app = start();
  const auto answer_with = [&](std::uint64_t job) {
    // The values always arrive as lat2, lon2, azimuth2, so another order on the page was made when
    // the message was taken.
    ComputedMsg message = computed(job, 0);
    for (const char* name : {"lat2", "lon2", "azimuth2"}) message.answer.values.push_back(ValueView{name, "", "1", "1", ""});
    app.compute_job = job;
    app_handle_message(app, std::move(message));
    std::vector<std::string> names;
    for (const ValueView& value : app.cap_page()->answer->values) names.push_back(value.name);
    return names;
  };
  ReadAs read = reading_of({}, true);
  read.asked = "azimuth2";
  app.reading_job = 1;
  app_handle_message(app, ReadMsg{"q", std::move(read), 1});
  ASSERT_NE(app.cap_page(), nullptr);
  // The output asked for moves to the front and the other two keep their order between them.
  EXPECT_EQ(answer_with(app.compute_job), (std::vector<std::string>{"azimuth2", "lat2", "lon2"}));
  // Opening the page again without a question forgets the output that was asked for, so the next
  // answer keeps the order it came in.
  app_open_capability(app, k_model_id, k_destination, false);
  EXPECT_EQ(answer_with(app.compute_job + 1), (std::vector<std::string>{"lat2", "lon2", "azimuth2"}));
  frames_until_idle();
}

TEST_F(AppState, AnAlternativeOpenedFromAReadingGetsOnlyTheValuesItsInputsName) {
  App& app = start();
  // The reading is put in place directly, as if its message had been taken already. Its one value
  // names no input of the midpoint capability, so that page keeps its worked example and computes
  // it.
  app.reading = reading_of({{"no_such_input", "3", ""}}, true);
  app_open_reading(app, k_model_id, "orv_geodesic_midpoint");
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_EQ(app.cap_page()->key, "orv_geodesic_midpoint");
  EXPECT_FALSE(app.cap_page()->edited);
  EXPECT_FALSE(app.cap_page()->spec.inputs.front().value.empty());
  EXPECT_EQ(app.compute_job, 1u);
  frames_until_idle();
}

// --- The frame ---

using AppFrame = HeadlessApp;

TEST_F(AppFrame, ScrollRequests) {
  struct Case {
    std::uint8_t kind;
    float amount;
    float offset;
  };
  App& app = start();
  // Kind 0 moves from the last offset: 300 + 120 = 420, and 300 - 500 stops at 0. Kind 1 goes to
  // the top, and kind 2 gives a very large offset and not a measured one.
  for (const Case& c : {Case{0, 120, 420}, Case{0, -500, 0}, Case{1, 0, 0}, Case{2, 0, 10000000}}) {
    app.last_rects.scroll_offsets["answer"] = 300;
    app.scroll_request = ScrollRequest{"answer", c.kind, c.amount};
    // An area that the request does not name gets no offset and leaves the request waiting. The
    // area it does name takes it once and clears it.
    EXPECT_FALSE(app_scroll_area(app, "inputs"));
    EXPECT_EQ(app_scroll_area(app, "answer"), c.offset);
    EXPECT_FALSE(app.scroll_request);
  }
  app.last_rects.scroll_offsets.clear();
  app.scroll_request = ScrollRequest{"answer", 0, 50};
  // With no offset remembered from the last frame, the move starts from 0.
  EXPECT_EQ(app_scroll_area(app, "answer"), 50);
  // The offset is stored with the rectangles of the frame being drawn, while the requests above
  // start from those of the last frame.
  app_remember_scroll(app, "answer", 12);
  EXPECT_EQ(app.rects.scroll_offsets.at("answer"), 12);
}

TEST_F(AppFrame, OneComputation350msAfterTheLastEdit) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  run_frame();  // the window's first frame asks for another at once, as its ask bar takes its height
  app.edit_time = Clock::now() - 100ms;
  run_frame();
  EXPECT_EQ(app.compute_job, 0u);
  // An edit 100 ms old leaves 250 ms to wait, so the frame must ask to be run again within 0.25 s.
  // The lower bound allows 50 ms for a slow machine.
  EXPECT_GT(last_delay_.load(), 0.2);
  EXPECT_LE(last_delay_.load(), 0.25);
  app.edit_time = Clock::now() + 1s;  // a clock that reads earlier counts as no time passed
  run_frame();
  EXPECT_EQ(app.compute_job, 0u);
  // Exactly at the limit the computation starts. The edit time is then cleared, so the following
  // frame does not start a second one.
  app.edit_time = Clock::now() - 350ms;
  run_frame();
  EXPECT_EQ(app.compute_job, 1u);
  EXPECT_FALSE(app.edit_time);
  run_frame();
  EXPECT_EQ(app.compute_job, 1u);
  frames_until_idle();
}

TEST_F(AppFrame, TheAutomaticNavigationShowsFrom900Points) {
  struct Case {
    float width;
    std::uint8_t nav_shown;
    bool shown;
  };
  App& app = start();
  // 2 follows the width and shows the navigation from 900 on, so 899 is just too narrow. 1 shows
  // it even at 700, and 0 hides it even at 1300.
  for (const Case& c : {Case{899, 2, false}, Case{900, 2, true}, Case{700, 1, true}, Case{1300, 0, false}}) {
    SCOPED_TRACE(fmt::format("{} {}", c.width, c.nav_shown));
    ImGui::GetIO().DisplaySize = ImVec2(c.width, 700);
    app.nav_shown = c.nav_shown;
    for (int i = 0; i < 30; ++i) run_frame();  // past the slide
    EXPECT_EQ(app.rects.rectangles.contains("navigation"), c.shown);
    EXPECT_TRUE(app.rects.rectangles.contains("top_bar"));
    EXPECT_TRUE(app.rects.rectangles.contains("content"));
    // The frame before the last must agree as well, which shows that the slide has come to rest.
    EXPECT_EQ(app.last_rects.rectangles.contains("navigation"), c.shown);
  }
  EXPECT_EQ(app.rects.rectangles.at("top_bar").bottom, 52);
}

TEST_F(AppFrame, AFailedActionLeavesOneLogLine) {
  App& app = start();
  const auto log = testing::test_data_folder() / "telvar.log";
  // The text begins at the space before the action's name, so whatever the log writes in front of
  // it does not matter.
  const std::string line = " compute: no capability is open (open one first)\n";
  // The log may already hold the same line, so only the difference is checked.
  const std::size_t before = count_in(testing::read_file(log), line);
  app.actions.push_back(act::Compute{});
  // Queued behind the action that fails: a failure must not stop the actions after it in the same
  // frame.
  app.actions.push_back(act::About{});
  run_frame();
  EXPECT_EQ(count_in(testing::read_file(log), line), before + 1);
  EXPECT_TRUE(app.about_open);
  // The About box is looked for after one more frame, since the flag that opens it was set while
  // the first one ran.
  run_frame();
  EXPECT_TRUE(app.rects.rectangles.contains("about"));
}

TEST_F(AppFrame, CtrlEnterComputesOnACapabilityPageAndAScriptedWindowIgnoresKeys) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  key(257, true, true);
  run_frame();
  // The key is let go, so that it does not count as held in the frames that follow.
  key(257, false);
  EXPECT_EQ(app.compute_job, 1u);
  frames_until_idle();

  LaunchOptions scripted;
  scripted.automation = AutomationStart{};
  App& automated = start(scripted);
  // An ordinary window starts with the focus in the ask box; a scripted one does not.
  EXPECT_FALSE(automated.focus_ask);
  app_open_capability(automated, k_model_id, k_destination, false);
  // This press would move the focus to the search in an ordinary window; here it must change
  // nothing and start no computation.
  key('K', true, true);
  run_frame();
  key('K', false);
  EXPECT_FALSE(automated.focus_search);
  EXPECT_EQ(automated.compute_job, 0u);
}

// What a driven window shows never depends on when its picture is taken: standing still, it draws the
// same frame an instant after a change as more than a second later (no blinking caret in a focused box,
// no backdrop fading in behind the About box).
TEST_F(AppFrame, AStillDrivenWindowDrawsTheSameFrameAsTimePasses) {
  LaunchOptions driven;
  driven.open = "orvalis/orv_utm_zone";
  driven.automation = AutomationStart{};
  App& app = start(driven);
  // The still state is reached first, as an answer or a picture that came during the comparison
  // would change the frame for a good reason.
  ASSERT_TRUE(frames_until([&] { return !action_window_busy(app); }));
  const auto drawn = [] {
    // An FNV-1a hash over the vertices and indices of each draw list, so a changed position,
    // colour or glyph gives another number. It reads the draw data of the last frame run.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&](const void* data, std::size_t size) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    };
    const ImDrawData& data = *ImGui::GetDrawData();
    for (int i = 0; i < data.CmdListsCount; ++i) {
      const ImDrawList& list = *data.CmdLists[i];
      mix(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
      mix(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    }
    return hash;
  };
  const std::function<void()> changes[] = {[&] { app.focus_input = "lon"; }, [&] { app.about_open = true; }};
  ImGuiIO& io = ImGui::GetIO();
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    // Five frames of 1 ms are 5 ms after the change; the 13 frames of 0.1 s that follow add 1.3 s,
    // long enough for a caret to blink or a fade to end.
    io.DeltaTime = 0.001f;
    for (int frame = 0; frame < 5; ++frame) run_frame();
    const std::uint64_t at_once = drawn();
    io.DeltaTime = 0.1f;
    for (int frame = 0; frame < 13; ++frame) run_frame();
    EXPECT_EQ(drawn(), at_once);
  }
  io.DeltaTime = 1.0f / 60;
}

// A banner above the cards that, drawn whole, makes the page scroll folds for good: the scroll bar that
// narrows the page does not make it forget its fold and draw whole again, round after round, so a driven
// window's layout comes to rest (at these sizes both banners went round every three frames).
TEST_F(AppFrame, ABannerThatMakesThePageScrollFoldsOnceAndTheLayoutRests) {
  struct Case {
    ImVec2 size;
    const char* question;
  };
  const Case cases[] = {
      {ImVec2(900, 700), "Ripley's K for x = [0, 1, 2, 8], y = [0, 1, 0, 9]"},  // read, a value missing
      {ImVec2(1280, 720), "how far is it from 52.2, 0.12 to 48.85, 2.35"},       // not read
  };
  ImGuiIO& io = ImGui::GetIO();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    // The size is set before the app starts, so the very first layout is already made at the size
    // under test.
    io.DisplaySize = c.size;
    LaunchOptions driven;
    driven.automation = AutomationStart{};
    App& app = start(driven);
    app.ask_text = c.question;
    app_start_reading(app);
    std::optional<std::uint64_t> last;
    int still = 0;
    const bool rests = frames_until([&] {
      const std::uint64_t layout = action_layout_digest(app);
      // Counts frames in a row with the same layout and no work going on, and any change starts
      // again from 0. Five are needed because a layout that goes round every three frames can
      // never repeat that often.
      still = layout == last && !action_window_busy(app) ? still + 1 : 0;
      last = layout;
      return still >= 5;
    });
    EXPECT_TRUE(rests);
  }
  io.DisplaySize = ImVec2(1320, 860);
}

// --- Actions ---

using AppActions = HeadlessApp;

TEST_F(AppActions, CanonicalTexts) {
  struct Case {
    Action action;
    const char* text;
  };
  // Quotes appear where the plain text would be read differently or lose something: the space at
  // the end of "gravity ", or the value "5 km", which unquoted would look like value 5 with unit
  // km. A question goes to the end of the line and needs none. An empty search is the bare word.
  const Case cases[] = {
      {act::Search{"gravity "}, "search \"gravity \""},
      {act::Search{""}, "search"},
      {act::Open{"orvalis", std::nullopt}, "open orvalis"},
      {act::Open{"orvalis", "orv_x"}, "open orvalis/orv_x"},
      {act::Ask{"how far?"}, "ask how far?"},
      {act::Set{"r", "5", "km"}, "set r 5 km"},
      {act::Set{"r", "5 km", std::nullopt}, "set r \"5 km\""},
      {act::Set{"r", "1/2", "km"}, "set r \"1/2\" km"},
      {act::Tab{ActionTab::Explanation}, "tab explanation"},
      {act::Figure{ActionChoice{std::uint64_t{3}}}, "figure 3"},
      {act::Enlarge{ActionChoice{std::string("ground track")}}, "enlarge ground track"},
      {act::NextFigure{}, "next figure"},
      {act::CloseReading{}, "close reading"},
      {act::Theme{ActionTheme::Toggle}, "theme toggle"},
      {act::Nav{ActionShow::Hide}, "nav hide"},
      {act::CopyAnswer{}, "copy answer"},
      {act::Choose{2}, "choose 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(action_to_text(c.action), c.text);
}

TEST_F(AppActions, ErrorsAndEffects) {
  App& app = start();
  struct Case {
    Action action;
    const char* error;
  };
  // All of these run on the Home page of a new window, with no capability, no answer and nothing
  // enlarged. Compute and CopyAnswer differ in their wording, so the texts are compared whole.
  const Case failures[] = {
      {act::Compute{}, "no capability is open (open one first)"},
      {act::Reset{}, "no capability is open (open one first)"},
      {act::Close{}, "nothing to close (no enlarged figure, no About box)"},
      {act::CopyAnswer{}, "no capability is open"},
      {act::Figure{ActionChoice{std::uint64_t{1}}}, "no capability is open"},
      {act::NextFigure{}, "no capability is open"},
      {act::Ask{"  "}, "give a question"},
      {act::Find{"r"}, "no capability is open (open one first)"},
      {act::Scroll{"answer", {}}, "the answer region is not on screen"},
  };
  for (const Case& c : failures) {
    auto applied = action_apply_ui(app, c.action);
    ASSERT_FALSE(applied) << action_to_text(c.action);
    EXPECT_EQ(applied.error(), c.error);
  }
  // The kinds the step runner carries out itself leave the window as it is; a resize goes to the window.
  for (const Action& action : {Action{act::Wait{5}}, Action{act::Screenshot{"a.png"}}, Action{act::Quit{}},
                               Action{act::Intent{"compute", true}}, Action{act::Highlight{"answer", 1.0f}},
                               Action{act::Resize{1600, 1000}}}) {
    auto applied = action_apply_ui(app, action);
    ASSERT_TRUE(applied) << action_to_text(action);
    // Success without anything to report is a JSON null, not an error.
    EXPECT_TRUE(applied->is_null());
  }

  app_open_capability(app, k_model_id, k_destination, false);
  // A page is open now but has no answer yet, so the reasons for refusing change from those on the
  // Home page.
  for (const Action& action : {Action{act::CopyAnswer{}}, Action{act::Enlarge{ActionChoice{std::uint64_t{1}}}}}) {
    auto applied = action_apply_ui(app, action);
    ASSERT_FALSE(applied);
  }
  EXPECT_EQ(action_apply_ui(app, act::CopyAnswer{}).error(), "there is no answer to copy");
  EXPECT_EQ(action_apply_ui(app, act::PreviousFigure{}).error(), "there is no figure on screen");

  app.compute_job = 4;
  ComputedMsg message = computed(4, 3);
  message.answer.values.push_back(ValueView{"s", "", "12.3", "12.345", "km"});
  message.figures[2].title = "Ground track of the line";
  app_handle_message(app, std::move(message));
  auto copied = action_apply_ui(app, act::CopyAnswer{});
  ASSERT_TRUE(copied);
  // The longer text of the value is copied with its unit, not the shorter 12.3.
  EXPECT_EQ(ImGui::GetClipboardText(), std::string("12.345 km"));
  // A figure can be chosen by part of its title in any letter case; this text matches only the
  // third figure, index 2.
  ASSERT_TRUE(action_apply_ui(app, act::Figure{ActionChoice{std::string("ground TRACK")}}));
  EXPECT_EQ(app.cap_page()->figure_index, 2u);
  // Going on from the last of three figures comes round to the first: from 2 to 0.
  ASSERT_TRUE(action_apply_ui(app, act::NextFigure{}));
  EXPECT_EQ(app.cap_page()->figure_index, 0u);
  // Numbers in actions count from 1, so 4 is one past the three figures and is refused, while 1
  // below means index 0.
  EXPECT_FALSE(action_apply_ui(app, act::Enlarge{ActionChoice{std::uint64_t{4}}}));
  ASSERT_TRUE(action_apply_ui(app, act::Enlarge{ActionChoice{std::uint64_t{1}}}));
  // While a figure is enlarged, moving changes the enlarged one, from 0 round to 2, and the page's
  // own index stays at 0.
  ASSERT_TRUE(action_apply_ui(app, act::PreviousFigure{}));
  EXPECT_EQ(app.enlarged, 2u);
  EXPECT_EQ(app.cap_page()->figure_index, 0u);
  ASSERT_TRUE(action_apply_ui(app, act::Close{}));
  EXPECT_FALSE(app.enlarged);

  ASSERT_TRUE(action_apply_ui(app, act::Tab{ActionTab::Explanation}));
  EXPECT_EQ(app.cap_page()->right_tab, 1);
  ASSERT_TRUE(action_apply_ui(app, act::Theme{ActionTheme::Toggle}));
  // The app started dark by default, so one toggle makes it light.
  EXPECT_FALSE(app.dark);
  ASSERT_TRUE(action_apply_ui(app, act::Home{}));
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
}

}  // namespace
}  // namespace telvar::desktop
