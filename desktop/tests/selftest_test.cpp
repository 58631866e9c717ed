// The self-test: the worker on a fake model whose steps answer, refuse, throw and draw as each case says,
// the report's lines, cuts and verdict, the whole run on fake sources, and the built program's own run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "base/result.h"
#include "desktop_test_support.h"
#include "platform/platform_env.h"
#include "platform/platform_thread.h"
#include "runner/registration.h"
#include "selftest/selftest_run.h"

namespace telvar::desktop {
namespace {

// --- A fake model ---

enum class Does { NoForm, Solved, Explained, NeedsInput, ComputeThrows, FiguresThrow };

// What one capability of the fake model does at each step. The defaults make `{"a"}` a capability
// that is solved and explained, has no figures and takes 1 ms.
struct FakeCap {
  FakeCap(std::string id, Does does = Does::Explained, std::vector<bool> figures = {}, std::uint64_t cost_ms = 1)
      : id(std::move(id)), does(does), figures(std::move(figures)), cost_ms(cost_ms) {}
  std::string id;
  Does does;
  std::vector<bool> figures;  // one per figure: whether it has pixels
  std::uint64_t cost_ms;      // the time its form step takes on the fake clock
};

// A figure counts as drawn when it has a bitmap, here a single opaque black pixel of four RGBA
// bytes. Without `drawn` the pointer stays null, which is how a figure without pixels reaches the
// worker.
FigureImage fake_figure(std::string slug, bool drawn) {
  FigureImage figure;
  figure.slug = std::move(slug);
  if (drawn) {
    auto bitmap = std::make_shared<FigureBitmap>();
    bitmap->rgba = {0, 0, 0, 255};
    bitmap->width = bitmap->height = 1;
    figure.bitmap = std::move(bitmap);
  }
  return figure;
}

// The fake clock, one per thread, so that a capability's time is its own whatever runs beside it.
thread_local std::uint64_t t_fake_now_ns = 0;

// Models of fake capabilities, with steps that do what each capability says and a clock that only the
// form step moves. The steps may run on several workers at once: nothing they change is shared unguarded.
class FakeModels {
 public:
  // Registers a model in three places that must agree: the model list, the index the worker walks,
  // and the map the steps look capabilities up in. The name is moved only at the end, because the
  // map keys are built from it first.
  void add(std::string model, std::vector<FakeCap> caps) {
    IndexModel entry;
    entry.id = model;
    entry.topics.push_back(IndexTopic{"first", {}});
    entry.topics.push_back(IndexTopic{"second", {}});
    for (std::size_t i = 0; i < caps.size(); ++i) {
      // Splits the capabilities over both topics, the first taking the extra one: of six, 0 to 2
      // go to "first" and 3 to 5 to "second"; of five, 0 to 2 and then 3 to 4. A single one leaves
      // "second" empty.
      entry.topics[i * 2 < caps.size() ? 0 : 1].caps.push_back(IndexCap{caps[i].id, caps[i].id, "procedure"});
      caps_.insert_or_assign(model + "/" + caps[i].id, caps[i]);
    }
    index_.push_back(std::move(entry));
    models_.push_back(std::move(model));
  }

  // The steps hold `this` and a pointer to `index_`, so the FakeModels must outlive them and stay
  // where it is. The model list is a copy, so a test can append a name to it that the index does
  // not have; models should be added before this call, or the copy misses them.
  SelftestSteps steps() {
    SelftestSteps steps;
    steps.models = models_;
    steps.index = &index_;
    steps.form = [this](std::string_view model, std::string_view id) -> std::optional<CapSpec> {
      const FakeCap* cap = find(model, id);
      if (cap == nullptr) return std::nullopt;
      // The clock moves before the NoForm check, so a capability without a form still costs its
      // time: 7 ms adds 7,000,000 ns. This is what lets `unknown_to_data` be the slowest.
      t_fake_now_ns += cap->cost_ms * 1000000;
      if (cap->does == Does::NoForm) return std::nullopt;
      CapSpec form;
      // The id travels from step to step: the form's key finds the capability again in `compute`,
      // and the answer's request finds it in `figures`. Both dereference the result of `find`
      // unchecked, so they need an id that `form` accepted.
      form.key = cap->id;
      form.model = std::string(model);
      return form;
    };
    steps.compute = [this](std::string_view model, const CapSpec& form) {
      const FakeCap& cap = *find(model, form.key);
      if (cap.does == Does::ComputeThrows) throw Defect("the fake compute broke");
      AnswerView answer;
      // Everything but NeedsInput is solved here, FiguresThrow included, so that its failure comes
      // only when the figures are asked for.
      answer.outcome = cap.does == Does::NeedsInput ? Outcome::NeedsInput : Outcome::Solved;
      answer.message = cap.does == Does::NeedsInput ? "Give the radius." : "";
      answer.solved = answer.outcome == Outcome::Solved;
      if (cap.does == Does::Explained) answer.explanation = "because";
      answer.request = cap.id;
      return answer;
    };
    steps.figures = [this](std::string_view model, std::string_view request) {
      // Counted before anything can throw, so a call that fails is counted too.
      ++figure_calls;
      const FakeCap& cap = *find(model, request);
      if (cap.does == Does::FiguresThrow) throw std::runtime_error("the fake drawing broke");
      std::vector<FigureImage> figures;
      // Slugs count from 1, so the second figure of `drawn` is reported as `fake/drawn#f2`.
      for (std::size_t i = 0; i < cap.figures.size(); ++i)
        figures.push_back(fake_figure(fmt::format("f{}", i + 1), cap.figures[i]));
      return figures;
    };
    // Reads the calling thread's own variable, so a worker sees only the time its own form steps
    // added.
    steps.clock_ns = [] { return t_fake_now_ns; };
    return steps;
  }

  // Atomic because workers on different threads may ask for figures at once.
  std::atomic<int> figure_calls{0};

 private:
  // Null for an unknown capability. The pointer leads into the map, whose entries do not move when
  // others are added. Workers only read the map, so they need no lock.
  const FakeCap* find(std::string_view model, std::string_view id) const {
    const auto found = caps_.find(fmt::format("{}/{}", model, id));
    return found == caps_.end() ? nullptr : &found->second;
  }

  std::vector<std::string> models_;
  std::vector<IndexModel> index_;
  std::map<std::string, FakeCap> caps_;
};

// --- Worker ---

// Every kind of result once, in index order across two topics; the times tie for the slowest at 7 ms.
TEST(SelftestWorker, CountsEachKindOfResult) {
  FakeModels fake;
  fake.add("fake", {
                       {"drawn", Does::Explained, {true, false}, 3},
                       {"unknown_to_data", Does::NoForm, {}, 7},
                       {"asks_more", Does::NeedsInput, {true}, 7},  // as slow as the one before: that one stays
                       {"compute_throws", Does::ComputeThrows, {}, 2},
                       {"drawing_throws", Does::FiguresThrow, {true}, 1},
                       {"plain", Does::Solved, {}, 1},
                   });
  const SelftestCase run = selftest_run_model(fake.steps(), "fake", false);
  EXPECT_EQ(run.capabilities, 6u);
  // `drawn` and `plain`. `drawing_throws` had a solved answer too, but its exception puts it among
  // the crashed and not here.
  EXPECT_EQ(run.solved, 2u);
  EXPECT_EQ(run.explained, 1u);
  // Both figures of `drawn`, the one without pixels included; that one is listed as not drawn as
  // well.
  EXPECT_EQ(run.figures, 2u);
  EXPECT_EQ(run.capabilities_with_figures, 1u);
  EXPECT_EQ(run.not_answered, (std::vector<std::string>{"fake/unknown_to_data: not in the model's data",
                                                        "fake/asks_more: NEEDS_INPUT Give the radius."}));
  EXPECT_EQ(run.crashed, (std::vector<std::string>{"fake/compute_throws", "fake/drawing_throws"}));
  EXPECT_EQ(run.figures_not_drawn, (std::vector<std::string>{"fake/drawn#f2"}));
  EXPECT_EQ(run.slowest, "fake/unknown_to_data");
  EXPECT_EQ(run.slowest_ms, 7.0);
  // 3 + 7 + 7 + 2 + 1 + 1: refused and crashed capabilities add their time too.
  EXPECT_EQ(run.ms, 21.0);
  // The three calls are for `drawn`, `drawing_throws` and `plain`.
  EXPECT_EQ(fake.figure_calls.load(), 3);  // solved answers only: never for NEEDS_INPUT
}

TEST(SelftestWorker, ModelMissingFromTheIndexGivesAnEmptyCase) {
  FakeModels fake;
  fake.add("fake", {{"one"}});
  SelftestSteps steps = fake.steps();
  // Put into the model list only, so the worker meets a name that the index has no entry for.
  steps.models.push_back("absent");
  const SelftestCase run = selftest_run_model(steps, "absent", false);
  EXPECT_EQ(run.capabilities, 0u);
  EXPECT_EQ(run.ms, 0.0);
  EXPECT_EQ(run.slowest, "");
}

// Each model goes to exactly one of several workers; workers without a model end without a case.
TEST(SelftestWorker, EveryModelOnceWhateverTheWorkers) {
  // Four workers face one model, so at least three go without, and then five, so at least one
  // worker must come back for another.
  for (const std::size_t model_count : {std::size_t{1}, std::size_t{5}}) {
    FakeModels fake;
    for (std::size_t m = 0; m < model_count; ++m) fake.add(fmt::format("m{}", m), {{"a"}, {"b"}});
    const SelftestSteps steps = fake.steps();
    SelftestShared shared;
    {
      // The workers use `steps` and `shared` by reference, so both are declared outside this
      // block. The results are read without a lock after it, which relies on the threads having
      // ended once the vector is gone.
      std::vector<platform::Thread> workers;
      for (int i = 0; i < 4; ++i)
        workers.push_back(*platform::thread_start("w", 0, [&] { selftest_worker(steps, shared); }));
    }
    ASSERT_EQ(shared.results.size(), model_count);
    std::vector<bool> seen(model_count, false);
    // As many results as models, each position in range and none seen twice: together these mean
    // that every model was run exactly once.
    for (const auto& [position, run] : shared.results) {
      ASSERT_LT(position, model_count);
      EXPECT_FALSE(seen[position]) << position;
      seen[position] = true;
      EXPECT_EQ(run.capabilities, 2u);
    }
  }
}

// Quiet: nothing on standard error, even for a capability that throws. Verbose: the start line and the
// panic as every panic is reported.
TEST(SelftestWorker, VerboseModeSaysWhatItDoes) {
  for (const bool verbose : {false, true}) {
    FakeModels fake;
    fake.add("fake", {{"compute_throws", Does::ComputeThrows}, {"fine"}});
    const SelftestSteps steps = fake.steps();
    SelftestShared shared;
    shared.verbose = verbose;
    ::testing::internal::CaptureStderr();
    selftest_worker(steps, shared);
    // The capture ends before the first ASSERT, which would otherwise leave the test with standard
    // error still redirected.
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(shared.results.size(), 1u);
    // The crash is recorded the same way in both modes; only what is printed differs.
    EXPECT_EQ(shared.results[0].second.crashed, std::vector<std::string>{"fake/compute_throws"});
    if (!verbose) {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_TRUE(err.starts_with("start fake\n")) << err;
    EXPECT_NE(err.find("panicked at"), std::string::npos) << err;
    EXPECT_NE(err.find("the fake compute broke"), std::string::npos) << err;
  }
}

// --- Report ---

TEST(SelftestReport, ThreadsForTheProcessors) {
  // Zero processors gives 2 threads, more than the single thread for one processor. Sixteen
  // processors get no more threads than eight.
  const std::pair<unsigned, unsigned> cases[] = {{0, 2}, {1, 1}, {2, 2}, {8, 8}, {16, 8}};
  for (const auto& [processors, threads] : cases) EXPECT_EQ(selftest_thread_count(processors), threads) << processors;
}

TEST(SelftestReport, TableRowsAddUpAndTheFirstSlowestStays) {
  SelftestCase first;
  first.capabilities = 3;
  first.solved = 2;
  first.figures = 4;
  first.capabilities_with_figures = 1;
  first.explained = 2;
  first.ms = 1234.5;
  first.slowest_ms = 80;
  first.slowest = "alpha/slow";
  first.not_answered = {"alpha/x: not in the model's data"};
  // The copy ties with the first at 80 ms, so `alpha/slow` must win by coming first. It also
  // carries the `not_answered` entry along, which is why the totals hold two of them.
  SelftestCase second = first;
  // A zero time prints as a bare 0, while 1234.5 keeps its decimal.
  second.ms = 0;
  second.slowest = "beta/as_slow";
  second.crashed = {"beta/y"};
  SelftestTotals totals;
  const auto lines = selftest_table_lines({{0, first}, {1, second}}, {"alpha", "beta"}, totals);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "model                       caps  solved  figures  explain        ms",
                       "alpha                          3       2        4        2    1234.5",
                       "beta                           3       2        4        2         0",
                   }));
  EXPECT_EQ(totals.capabilities, 6u);
  EXPECT_EQ(totals.capabilities_with_figures, 2u);
  EXPECT_EQ(totals.slowest, "alpha/slow");
  EXPECT_EQ(totals.not_answered.size(), 2u);
  EXPECT_EQ(totals.crashed, std::vector<std::string>{"beta/y"});
}

// Numbers from 0, so the last entry that fits a cut at 40 ends in 39.
std::vector<std::string> numbered(std::string_view stem, std::size_t count) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back(fmt::format("{}{}", stem, i));
  return entries;
}

std::size_t lines_starting(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

// The long lists print their first lines only; crashed lines are never cut; the summary counts everything.
TEST(SelftestReport, LongListsAreCutButCountedInFull) {
  // The sizes lie around the cut of 40 lines: 50 and 41 are over it and get cut, the latter by a
  // single line, and 45 crashed entries are over it too but all print.
  SelftestTotals totals;
  totals.capabilities = 100;
  totals.solved = 50;
  totals.not_answered = numbered("m/na", 50);
  totals.crashed = numbered("m/cr", 45);
  totals.figures_not_drawn = numbered("m/fig#", 41);
  const auto failures = selftest_failure_lines(totals);
  EXPECT_EQ(lines_starting(failures, "  not answered: "), 40u);
  EXPECT_EQ(lines_starting(failures, "  crashed: "), 45u);
  EXPECT_EQ(lines_starting(failures, "  figure not drawn: "), 40u);
  EXPECT_EQ(failures.front(), "  not answered: m/na0");
  // The 41st figure, `m/fig#40`, is dropped. The figures come after the crashed lines, and those
  // after the ones not answered.
  EXPECT_EQ(failures.back(), "  figure not drawn: m/fig#39");

  SelftestFormulas formulas;
  // 5 of 30 is 16.67%, and the other 25 count as shown as text. The 25 failures print 20 lines, so
  // the MATH line, which comes last, is the 21st.
  formulas.formulas = 30;
  formulas.typeset = 5;
  formulas.failures = numbered("m/f: why ", 25);
  const auto math = selftest_math_lines(formulas);
  ASSERT_EQ(math.size(), 21u);
  EXPECT_EQ(math[19], "  formula not typeset: m/f: why 19");
  EXPECT_EQ(math[20],
            "MATH formulas=30 typeset=5 (16.67%) shown_as_text=25 conditions=0 conditions_with_typeset_math=0 "
            "failed=25");
  // The counts are the full lengths of the lists, not the lines printed. 2.26 seconds round to
  // 2.3, and with no slowest capability the brackets stay empty.
  EXPECT_EQ(selftest_summary_line(1, totals, formulas, 2.26, 2),
            "SUMMARY models=1 capabilities=100 solved=50 not_answered=50 crashed=45 figures=0 (capabilities with "
            "figures 0) figures_not_drawn=41 explained=0 slowest=0ms () total=2.3s threads=2 => FAIL");
}

TEST(SelftestReport, EmptyCountsPrintZeroPercent) {
  // With no questions and no formulas the shares have a zero denominator and must still print as
  // zero. The ASK line rounds to one decimal (1 of 3 is 33.3%), the MATH line to two.
  EXPECT_EQ(selftest_ask_line({}), "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)");
  EXPECT_EQ(selftest_math_lines({}), std::vector<std::string>{"MATH formulas=0 typeset=0 (0.00%) shown_as_text=0 "
                                                               "conditions=0 conditions_with_typeset_math=0 failed=0"});
  EXPECT_EQ(selftest_ask_line({3, 1, 2}),
            "ASK example_questions=3 read_as_own_capability=1 (33.3%) own_in_top6=2 (66.7%)");
}

TEST(SelftestReport, PassNeedsEverythingSolvedDrawnAndTypeset) {
  // Each case starts from a run that passes and changes one thing in it, so a wrong verdict points
  // at one condition.
  struct Case {
    const char* what;
    void (*spoil)(SelftestTotals&, SelftestFormulas&);
    bool passes;
  } cases[] = {
      {"all good", [](SelftestTotals&, SelftestFormulas&) {}, true},
      {"one not solved", [](SelftestTotals& t, SelftestFormulas&) { t.solved -= 1; }, false},
      {"one crashed", [](SelftestTotals& t, SelftestFormulas&) { t.crashed = {"m/c"}; }, false},
      {"one figure not drawn", [](SelftestTotals& t, SelftestFormulas&) { t.figures_not_drawn = {"m/c#f"}; }, false},
      {"one formula failed", [](SelftestTotals&, SelftestFormulas& f) { f.failures = {"m/c: why"}; }, false},
      {"formulas shown as text", [](SelftestTotals&, SelftestFormulas& f) { f.formulas = 9; }, true},
  };
  // The baseline is 4 of 4 solved, empty failure lists and no formulas. Taking one from `solved`
  // must fail even though `not_answered` stays empty, so the verdict cannot rest on the lists
  // alone. Nine formulas with none typeset still pass: showing a formula as text is no failure,
  // only an entry in `failures` is.
  for (const Case& c : cases) {
    SelftestTotals totals;
    totals.capabilities = totals.solved = 4;
    SelftestFormulas formulas;
    c.spoil(totals, formulas);
    EXPECT_EQ(selftest_passed(totals, formulas), c.passes) << c.what;
  }
}

// --- The whole run on fake sources ---

Json math_tree(std::string_view text) { return *json_parse(text); }

// A catalog entry with one equation. `conditions` and `cond_math` grow together so that an index
// means the same condition in both; an empty optional stands for an equation or condition that has
// no math tree.
CapData catalog_cap_with(std::string question, std::optional<Json> math, std::vector<std::optional<Json>> conditions) {
  CapData cap;
  cap.question = std::move(question);
  cap.eq = {EqRun{"x = 1", 0}};
  cap.math = std::move(math);
  for (auto& condition : conditions) {
    cap.conditions.push_back(Json("a condition"));
    cap.cond_math.push_back(std::move(condition));
  }
  return cap;
}

// The status starts at -1, which is neither the 0 of a pass nor the 1 of a failure.
struct RunOutput {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs the whole self-test on the fake steps and collects the lines it would print. Only the model
// named "fake" gets the catalog, any other gets null. The catalog is held by reference, which is
// enough because the run is over before this returns.
RunOutput run_fake(FakeModels& fake, const Catalog& catalog, SelftestReader reader, unsigned threads = 3) {
  SelftestSources sources;
  sources.steps = fake.steps();
  sources.catalog = [&catalog](std::string_view model) { return model == "fake" ? &catalog : nullptr; };
  sources.read_question = std::move(reader);
  RunOutput out;
  out.status = selftest_run_with(sources, SelftestOptions{"FAKE", threads, false},
                                 [&](const std::string& line) { out.lines.push_back(line); });
  return out;
}

const SelftestReader k_reads_nothing = [](std::string_view) -> Reading { return NotRead{}; };

TEST(SelftestRun, FigureWithoutPixelsFails) {
  FakeModels fake;
  fake.add("fake", {{"a", Does::Explained, {true}}, {"b", Does::Explained, {true, false}}});
  const RunOutput out = run_fake(fake, Catalog{}, k_reads_nothing);
  EXPECT_EQ(out.status, 1);
  ASSERT_GE(out.lines.size(), 6u);
  EXPECT_EQ(out.lines[0], "FAKE 1.5.0 self-test: 1 models");
  // Failure lines follow the title, the header and the single model row, and come before the ASK
  // line.
  EXPECT_EQ(out.lines[3], "  figure not drawn: fake/b#f2");
  EXPECT_EQ(out.lines[4], "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)");
  // `b` still counts as solved and explained, and its missing figure is among the three; the run
  // fails through `figures_not_drawn` alone.
  EXPECT_TRUE(out.lines.back().starts_with("SUMMARY models=1 capabilities=2 solved=2 not_answered=0 crashed=0 "
                                           "figures=3 (capabilities with figures 2) figures_not_drawn=1 explained=2 "))
      << out.lines.back();
  EXPECT_TRUE(out.lines.back().ends_with(" threads=3 => FAIL")) << out.lines.back();
}

// Rows follow the model list whichever worker finishes first, and a model with no index entry has a
// row of zeros; all solved and drawn passes.
TEST(SelftestRun, RowsInModelOrderAndPass) {
  FakeModels fake;
  fake.add("fake", {{"a", Does::Explained, {true}, 30}});
  fake.add("quick", {{"a", Does::Solved, {}, 1}});
  SelftestSources sources;
  sources.steps = fake.steps();
  sources.steps.models.push_back("unindexed");
  const Catalog empty;
  sources.catalog = [&](std::string_view) { return &empty; };
  sources.read_question = k_reads_nothing;
  std::vector<std::string> lines;
  const int status = selftest_run_with(sources, SelftestOptions{"FAKE", 3, false},
                                       [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(status, 0);
  // Title, header, three rows, ASK, MATH and SUMMARY: with nothing failed, no failure lines come
  // between them.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "FAKE 1.5.0 self-test: 3 models");
  EXPECT_EQ(lines[2], "fake                           1       1        1        1        30");
  EXPECT_EQ(lines[3], "quick                          1       1        0        0         1");
  EXPECT_EQ(lines[4], "unindexed                      0       0        0        0         0");
  EXPECT_TRUE(lines[7].ends_with(" => PASS")) << lines[7];
  EXPECT_NE(lines[7].find(" slowest=30ms (fake/a) "), std::string::npos) << lines[7];
}

// Questions read as the capability itself, as one of its alternatives, as another capability, or not at
// all; formulas and conditions laid out in the run's own GUI context, the failures cut at 20.
TEST(SelftestRun, QuestionsAndFormulasOfTheCatalog) {
  FakeModels fake;
  fake.add("fake", {{"own"}});
  Catalog catalog;
  const Json good = math_tree(R"j(["g", [["i", "x"], ["o", "="], ["n", "1"]]])j");
  const Json bad = math_tree(R"j(["s", "x"])j");
  // Each of the 29 entries counts as one formula. `own` and `listed` are typeset, which leaves 27
  // as text: the 24 broken ones and the three without a tree. Of the three conditions only the
  // first of `own` is typeset. The 25 failures are the 24 broken formulas and the condition of
  // `listed`; a missing tree is not a failure.
  catalog.caps["own"] = catalog_cap_with("own question", good, {good, std::nullopt});
  catalog.caps["listed"] = catalog_cap_with("listed question", good, {bad});
  catalog.caps["other"] = catalog_cap_with("other question", std::nullopt, {});
  catalog.caps["unread"] = catalog_cap_with("unread question", std::nullopt, {});
  catalog.caps["silent"] = catalog_cap_with("", std::nullopt, {});
  for (int i = 0; i < 24; ++i) catalog.caps[fmt::format("broken{:02}", i)] = catalog_cap_with("", bad, {});
  const SelftestReader reader = [](std::string_view question) -> Reading {
    const auto hit = [](const char* model, const char* key) {
      SearchHit h;
      h.model_id = model;
      h.key = key;
      return h;
    };
    if (question == "unread question") return NotRead{};
    // Every question that is read gets `fake/own` as its main hit, so only "own question" is read
    // as its own capability. "listed question" finds itself second among the alternatives. "other
    // question" finds its key under another model only, which does not count. Hence 1 and 2 of the
    // 4 questions; entries with an empty question are left out.
    ReadAs reading;
    reading.hit = hit("fake", "own");
    if (question == "listed question") reading.alternatives = {hit("elsewhere", "listed"), hit("fake", "listed")};
    if (question == "other question") reading.alternatives = {hit("elsewhere", "other")};
    return reading;
  };
  const RunOutput out = run_fake(fake, catalog, reader);
  EXPECT_EQ(out.status, 1);
  // Found by its prefix, and the lines after it are checked relative to it: 20 formula failures
  // and then the MATH line at offset 21.
  const auto ask = std::find_if(out.lines.begin(), out.lines.end(), [](auto& l) { return l.starts_with("ASK "); });
  ASSERT_NE(ask, out.lines.end());
  EXPECT_EQ(*ask, "ASK example_questions=4 read_as_own_capability=1 (25.0%) own_in_top6=2 (50.0%)");
  EXPECT_EQ(lines_starting(out.lines, "  formula not typeset: "), 20u);
  EXPECT_EQ(ask[1], "  formula not typeset: fake/broken00: s: em");
  EXPECT_EQ(ask[20], "  formula not typeset: fake/broken19: s: em");
  EXPECT_EQ(ask[21],
            "MATH formulas=29 typeset=2 (6.90%) shown_as_text=27 conditions=3 conditions_with_typeset_math=1 "
            "failed=25");
  // The capability itself was answered without a crash, so the formula failures alone make the run
  // fail.
  EXPECT_NE(out.lines.back().find(" not_answered=0 crashed=0 "), std::string::npos) << out.lines.back();
  EXPECT_TRUE(out.lines.back().ends_with(" => FAIL")) << out.lines.back();
}

TEST(SelftestRun, VerboseWhenTheVariableIsSetEvenEmpty) {
  // The environment belongs to the whole process, so the value is put back at the end for the
  // tests that follow. The loop uses EXPECT, which carries on after a failure and so still reaches
  // that step.
  const auto saved = platform::env_get("TELVAR_SELFTEST_VERBOSE");
  const std::pair<std::optional<std::string>, bool> cases[] = {{std::nullopt, false}, {"", true}, {"0", true}};
  for (const auto& [value, verbose] : cases) {
    platform::env_set("TELVAR_SELFTEST_VERBOSE", value);
    EXPECT_EQ(selftest_own_options().verbose, verbose) << value.value_or("(unset)");
  }
  platform::env_set("TELVAR_SELFTEST_VERBOSE", saved);
  EXPECT_EQ(selftest_own_options().display_name, "TELVAR Orvalis");
}

// --- The program ---

// The program's own run, with no display at all: every capability of the model answers, draws and
// typesets.
TEST(SelftestProgram, EveryCapabilityPassesWithoutADisplay) {
  // The program gets a fresh folder as its LOCALAPPDATA, so the run does not depend on what the
  // user's own one holds.
  const auto folder = testing::make_temp_folder("telvar-selftest-");
  const auto run = testing::run_telvar(
      {"--selftest"}, {{"LOCALAPPDATA", folder.string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines;
  std::istringstream text(run.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Exactly the title, header, one row, ASK, MATH and SUMMARY; a single failure line would make it
  // seven.
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[0], "TELVAR Orvalis 1.5.0 self-test: 1 models");
  EXPECT_EQ(lines[1], "model                       caps  solved  figures  explain        ms");
  // Taken from the linked model, so the expected counts follow when capabilities are added or
  // removed.
  const std::size_t n = model::model_get().procedures.size();
  EXPECT_TRUE(lines[2].starts_with(fmt::format("orvalis                     {:4}    {:4} ", n, n))) << lines[2];
  // The explain column starts at 49, after 28 characters of name, 4 of caps, 8 of solved and 9 of
  // figures, and is 9 wide. The figures column is skipped because its number is not fixed here.
  EXPECT_EQ(lines[2].substr(49, 9), fmt::format("{:9}", n)) << lines[2];  // every capability explains its answer
  EXPECT_EQ(lines[3],
            fmt::format("ASK example_questions={0} read_as_own_capability={0} (100.0%) own_in_top6={0} (100.0%)", n));
  EXPECT_TRUE(lines[4].starts_with(fmt::format("MATH formulas={0} typeset={0} (100.00%) shown_as_text=0 ", n)))
      << lines[4];
  EXPECT_TRUE(lines[4].ends_with(" failed=0")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with(
      fmt::format("SUMMARY models=1 capabilities={0} solved={0} not_answered=0 crashed=0 figures=", n)))
      << lines[5];
  // The number of figures is left open; what must hold is that none of them lacks pixels.
  EXPECT_NE(lines[5].find(fmt::format(" figures_not_drawn=0 explained={} slowest=", n)), std::string::npos)
      << lines[5];
  EXPECT_TRUE(lines[5].ends_with(" => PASS")) << lines[5];
}

}  // namespace
}  // namespace telvar::desktop
