// The figures entry and the planner on the toy model: reading the request, the reply's form, the answer
// memo, the references, text value and headline of the plan, the model figures kept from the dispatcher,
// and requests that give no figures; then the driver on the embedded model.
#include "figures/planner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_run.h"
#include "fig_render.h"
#include "fig_toy_model.h"
#include "figures/entry.h"
#include "figures/plot_kit.h"
#include "figures/text_width.h"
#include "solve/answer_memo.h"
#include "solve/engine.h"

namespace telvar {
namespace {

using fig_test::t_toy_dispatch;
using fig_test::t_toy_model_figures;
using fig_test::t_toy_runs;
using fig_test::toy_model;
using fig_test::toy_model_dispatching;

Json parse(std::string_view text) {
  auto parsed = json_parse(text);
  if (!parsed) throw Defect("test JSON: " + parsed.error().message);
  return std::move(*parsed);
}

// The reply's figures as (slug, kind, title, caption); every document must render.
struct Shown {
  std::string slug, kind, title, caption;
};
std::vector<Shown> shown(const std::string& reply) {
  std::vector<Shown> out;
  const Json figures = parse(reply);
  for (const Json& f : figures.items()) {
    EXPECT_TRUE(test::fig_renders(f.find("svg")->as_string())) << f.find("slug")->as_string();
    out.push_back({f.find("slug")->as_string(), f.find("kind")->as_string(), f.find("title")->as_string(),
                   f.find("caption")->as_string()});
  }
  return out;
}

// --- Reading the request ---

TEST(FigEntry, RequestMembers) {
  struct Row {
    const char* request;
    std::optional<std::uint64_t> budget;
    std::optional<double> ms;
    bool clock;
  };
  const Row rows[] = {
      {R"({"budget": 0, "ms": 3})", 0, 3.0, true},
      {R"({"budget": 1000, "ms": 0, "clock": false})", 1000, std::nullopt, false},
      {R"({"budget": 12.5, "ms": -5, "clock": "false"})", std::nullopt, std::nullopt, true},
      {R"({"budget": "12", "ms": "3", "clock": 0})", std::nullopt, std::nullopt, true},
      {R"({"budget": 1e2, "ms": 1e999})", std::nullopt, std::nullopt, true},
      {R"({"budget": -3, "ms": 0.25})", std::nullopt, 0.25, true},
      {R"({"budget": 18446744073709551615})", UINT64_MAX, std::nullopt, true},
      {R"({"budget": 18446744073709551616})", std::nullopt, std::nullopt, true},
      {R"([1, 2])", std::nullopt, std::nullopt, true},
  };
  for (const Row& row : rows) {
    const Json request = parse(row.request);
    EXPECT_EQ(fig_request_budget(request), row.budget) << row.request;
    EXPECT_EQ(fig_request_ms(request), row.ms) << row.request;
    EXPECT_EQ(fig_request_clock(request), row.clock) << row.request;
  }
}

TEST(FigEntry, InputsReadAsTheSolveReadsThemAtMostSixtyFour) {
  const SolveRequest read =
      engine_request_read(parse(R"({"inputs": [["a", 1], ["b"], [2, 3], "c"]})"), 64);
  ASSERT_EQ(read.inputs.size(), 4u);
  EXPECT_EQ(read.inputs[0].name, "a");
  EXPECT_EQ(read.inputs[0].value, InputValue::integer(1));
  EXPECT_EQ(read.inputs[1].name, "b");
  EXPECT_EQ(read.inputs[1].value, InputValue::json(Json()));
  EXPECT_EQ(read.inputs[2].name, "");
  EXPECT_EQ(read.inputs[2].value, InputValue::integer(3));
  EXPECT_EQ(read.inputs[3].name, "");
  EXPECT_EQ(read.inputs[3].value, InputValue::json(Json()));

  std::string pairs, members;
  for (int i = 0; i < 70; ++i) {
    pairs += (i ? ",[\"x" : "[\"x") + std::to_string(i) + "\"," + std::to_string(i) + "]";
    members += (i ? ",\"x" : "\"x") + std::to_string(i) + "\":" + std::to_string(i);
  }
  for (const std::string& request : {"{\"inputs\":[" + pairs + "]}", "{\"inputs\":{" + members + "}}"}) {
    const SolveRequest many = engine_request_read(parse(request), 64);
    ASSERT_EQ(many.inputs.size(), 64u);
    EXPECT_EQ(many.inputs.back().name, "x63");
  }
}

TEST(FigEntry, RepliesWithoutFigures) {
  for (const char* request : {"hello", "{}", "[1, 2]", R"({"key": "t_nope"})",
                              R"({"key": "t_echo", "inputs": {"out": "not json"}})",  // INVALID_INPUT
                              R"({"key": "t_echo", "inputs": {"out": "{}"}})"})       // SOLVED without values
    EXPECT_EQ(fig_entry(toy_model(), request), "[]") << request;
}

TEST(FigEntry, ReplyFormAndInputsSentence) {
  const std::string reply =
      // Written with decimals, the numbers of the text are no inputs to vary: no curve comes first.
      fig_entry(toy_model(), R"({"key": "t_echo", "inputs": {"out": "{\"r\": 5.0, \"s\": 100.0}"}, "clock": false})");
  const std::string head =
      R"([{"slug":"t-echo-live-1","kind":"bars","title":"The computed values side by side","svg":"<svg )";
  ASSERT_EQ(reply.rfind(head, 0), 0u) << reply;
  EXPECT_EQ(reply.find("\n"), std::string::npos);
  const std::vector<Shown> figures = shown(reply);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].caption,
            "Every answer of one unit for your inputs: r (radius of the toy) = 5; s (span) = 100. "
            "Your inputs: out = {\"r\": 5.0, \"s\": 100.0}.");
  EXPECT_EQ(parse(reply).items()[0].pairs().size(), 5u);
}

TEST(FigEntry, MemoOfTheSameRequestOnly) {
  const Model& model = toy_model();
  // The memo key leaves out the clock and the budget. The numbers of "out" have decimals, so "work" is the
  // only input to vary; probing it costs 7 solves (it moves nothing), with or without the memo.
  const char* solved = R"({"key": "t_echo", "inputs": {"out": "{\"r\": 5.0}", "work": 1}, "target": null})";
  (void)engine_solve_json(model, parse(solved));
  struct Row {
    const char* inputs;
    std::uint64_t runs;
  };
  const Row rows[] = {
      {R"({"out": "{\"r\": 5.0}", "work": 1})", 7},
      {R"({"work": 1, "out": "{\"r\": 5.0}"})", 8},    // member order
      {R"({"out": "{\"r\": 5.0}", "work": 1.0})", 8},  // 1.0, not 1
  };
  for (const Row& row : rows) {
    const std::string request = std::string(R"({"key": "t_echo", "inputs": )") + row.inputs +
                                R"(, "target": null, "clock": false, "budget": 120})";
    const std::uint64_t before = t_toy_runs;
    EXPECT_NE(fig_entry(model, request), "[]") << request;
    EXPECT_EQ(t_toy_runs - before, row.runs) << request;
  }

  // A memo whose answer is not SOLVED leads to one solve, which decides.
  const std::vector<NamedInput> inputs{{"out", InputValue::text("{\"r\": 5.0}")}};
  AnswerMemoHit failed{Answer{}, 5000};
  const std::uint64_t before = t_toy_runs;
  EXPECT_EQ(fig_plan(model, "t_echo", inputs, std::nullopt, std::nullopt, std::nullopt, failed, false).size(), 1u);
  const std::vector<NamedInput> bad{{"out", InputValue::text("[]")}};
  EXPECT_TRUE(fig_plan(model, "t_echo", bad, std::nullopt, std::nullopt, std::nullopt, failed, false).empty());
  EXPECT_EQ(t_toy_runs - before, 2u);
}

// --- The plan ---

FigValue value(const char* name, const char* json, const char* unit = "") {
  return FigValue{name, parse(json), unit, {}, false};
}

std::string refs_text(const std::vector<FigValueRef>& refs) {
  std::string out;
  for (const FigValueRef& ref : refs) {
    if (!out.empty()) out += ",";
    out += ref.index ? ref.name + "[" + std::to_string(*ref.index) + "]" : ref.name;
  }
  return out;
}

TEST(FigPlan, References) {
  struct Row {
    std::vector<FigValue> values;
    const char* primary;
    const char* refs;
  };
  const Row rows[] = {
      {{value("r", "5", "m"), value("s", "100", "m"), value("t", "200", "m")}, "r", "r,s"},  // 20 within 30, 40 not
      {{value("r", "5", "1"), value("s", "100", "1")}, "r", "r"},
      {{value("r", "5"), value("s", "6")}, "r", "r"},
      {{value("a", "1", "m"), value("b", "2", "m"), value("c", "3", "m"), value("d", "4", "m")}, "b", "b,a,c"},
      {{value("a", "1", "m"), value("b", "2", "s"), value("c", "0", "m")}, "z", "a"},
      {{value("r", "0", "m"), value("s", "1", "m")}, "r", "r"},
      // The four largest entries, in their order: the one that dominates is never left out.
      {{value("r", "[1, 2, 3, 4, 5]"), value("n", "\"x\"")}, "r", "r[1],r[2],r[3],r[4]"},
      {{value("r", "[0.12, 0.05, 0.04, 0.03, 0.76]")}, "r", "r[0],r[1],r[2],r[4]"},
      {{value("r", "[1, 2, 3, 4, 5, 6, 7]")}, "r", ""},
      {{value("r", "[1, \"x\"]"), value("r", "[8, 9]")}, "r", "r[0],r[1]"},
      {{value("r", "1e999", "m"), value("s", "\"x\"")}, "r", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(refs_text(fig_plan_references(row.values, row.primary)), row.refs) << row.refs;
}

TEST(FigPlan, TextValueAndHeadline) {
  EXPECT_EQ(fig_plan_text_value(std::vector{value("in_form", "\"x\""), value("y_exact", "\"1/3\""),
                                            value("n", "2"), value("ok", "true")}),
            "ok");
  EXPECT_EQ(fig_plan_text_value(std::vector{value("n", "2"), value("s", "\"\"")}), std::nullopt);

  const std::string long_text(48, 'a');
  struct Row {
    std::vector<FigValue> values;
    const char* primary;
    std::string headline;
  };
  const Row rows[] = {
      {{value("r", "5", "m"), value("s", "100", "m")}, "r", "r = 5 m;  s = 100 m"},
      {{value("out", "\"Uryyb\""), value("n", "10")}, "out", "out = Uryyb;  n = 10"},
      {{value("output", ("\"" + long_text + "\"").c_str()), value("n", "10")}, "output",
       "n = 10;  output = " + long_text},  // the number first, so that a cut to the room spares it
      {{value("a_long_name_for_the_radius", "12345.678", "m"), value("s", "1")}, "a_long_name_for_the_radius",
       "a_long_name_for_the_radius = 12,345.7 m;  s = 1"},  // as the answer writes it, both in the room
      {{value("a_long_name_for_the_radius", "12345.678", "m"), value("another_long_name", ("\"" + long_text + "\"").c_str())},
       "a_long_name_for_the_radius", "a_long_name_for_the_radius = 12,345.7 m"},  // the second would not fit
      {{value("r", "[1, 2, 3, 4, 5]", "m"), value("ok", "false")}, "r", "r = [1, 2, 3, 4, ...] m;  ok = no"},
  };
  for (const Row& row : rows) {
    const std::vector<FigValueRef> refs = fig_plan_references(row.values, row.primary);
    EXPECT_EQ(fig_plan_headline(row.values, row.primary, refs), row.headline);
  }
}

// The header's numbers are each read as they are: two that differ are not written alike ("89.999" for
// 89.99899326 and 89.99899664), and a list after a number keeps whole items in the row, never one cut
// inside ("3.568…" for 3.56812).
TEST(FigPlan, HeadlineNumbersReadApartAndWhole) {
  const std::vector<FigValue> alike{value("geocentric", "89.99899326"), value("reduced", "89.99899664")};
  const std::string h = fig_plan_headline(alike, "geocentric", fig_plan_references(alike, "geocentric"));
  const std::size_t join = h.find(";  ");
  ASSERT_NE(join, std::string::npos) << h;
  const auto number = [](std::string_view line) { return line.substr(line.find(" = ") + 3); };
  EXPECT_NE(number(std::string_view(h).substr(0, join)), number(std::string_view(h).substr(join + 3))) << h;

  for (const char* list : {"[134004.123, 402011.456, 1608042.789, 3500000.5, 5123456.25]",
                           "[0, 2.13304e-08, 3.56812e-08, 7.26567e-08]"}) {
    const std::vector<FigValue> values{value("K", list), value("area", "34304902")};
    const std::string line = fig_plan_headline(values, "K", fig_plan_references(values, "K"));
    EXPECT_LE(fig_text_width(line, k_mark_font), k_top_note_room) << line;
    EXPECT_EQ(line.find("\u2026"), std::string::npos) << line;
    EXPECT_NE(line.find("area = 34,304,902"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("]")) << line;
  }
}

Figure model_figure(std::string slug, std::string svg) {
  return Figure{std::move(slug), "map", "A model figure", std::move(svg), "Drawn by the model."};
}

TEST(FigPlan, ModelFiguresComeFirstAndCleanOnly) {
  const std::string clean = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 520 340\"></svg>";
  t_toy_model_figures = {model_figure("m1", clean), model_figure("m2", R"(<svg><text x="inf">a</text></svg>)"),
                         model_figure("m3", clean), model_figure("m4", clean), model_figure("m5", clean),
                         model_figure("m6", clean)};
  t_toy_dispatch = {};
  // Numbers with decimals: none to vary inside the text.
  const char* request = R"({"key": "t_echo", "inputs": {"out": "{\"r\": 5.0, \"o\": {\"a\": 1.0}}"}, "clock": false})";
  const std::vector<Shown> figures = shown(fig_entry(toy_model_dispatching(), request));
  t_toy_model_figures.clear();
  std::string slugs;
  for (const Shown& f : figures) slugs += f.slug + " ";
  // Beside model figures the bars of o's one number are not drawn; those of the one answer are.
  EXPECT_EQ(slugs, "m1 m3 m4 m5 t-echo-live-1 ");
  EXPECT_EQ(figures.back().title, "The computed radius of the toy");
  const std::vector<Shown> alone = shown(fig_entry(toy_model(), request));
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].caption.rfind("O for your inputs: a 1.", 0), 0u) << alone[0].caption;
  EXPECT_EQ(t_toy_dispatch.calls, 1);
  EXPECT_EQ(t_toy_dispatch.key, "t_echo");
  EXPECT_EQ(t_toy_dispatch.solves, 0u);
  EXPECT_EQ(t_toy_dispatch.limit, 400u);
  EXPECT_TRUE(t_toy_dispatch.answer);

  std::vector<Figure> marked;
  for (const char* svg : {"a NaN b", "x=\"inf\"", "y=\"-inf\"", "z=\"1\""}) marked.push_back(model_figure(svg, svg));
  const std::vector<Figure> kept = fig_keep_model_figures(marked);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].slug, "z=\"1\"");
}

TEST(FigPlan, BudgetOfOneLeavesWhatTheAnswerShows) {
  const Model& model = toy_model();
  const std::uint64_t before = t_toy_runs;
  const std::vector<Shown> one = shown(fig_entry(
      model, R"({"key": "t_pick", "inputs": {"x": "2 m", "mode": "Linear"}, "budget": 1, "clock": false})"));
  EXPECT_EQ(t_toy_runs - before, 1u);  // the answer solve alone
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].kind, "bars");
  EXPECT_EQ(one[0].title, "The computed result length (scaled)");
  EXPECT_EQ(one[0].caption,
            "The answer for your inputs: y (result length (scaled)) = 2. Your inputs: x = 2 m, mode = Linear.");
}

// --- The driver, on the embedded model ---

TEST(FigEntryDriver, PrintsTheReply) {
  const auto word = test::run_engine_driver("figures", "hello");
  EXPECT_EQ(word.status, 2);
  EXPECT_EQ(word.out, "");
  // A request naming no capability has no figures: the reason, not an empty list.
  const auto empty = test::run_engine_driver("figures", "{}");
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.out, "");

  const std::string request =
      R"({"key":"orv_geodesic_destination","inputs":{"lat1":"52.2","lon1":"0.12","azimuth":"45",)"
      R"("distance":"100 km","ellipsoid":"WGS84"},"target":null,"clock":false,"budget":120})";
  const auto first = test::run_engine_driver("figures", request);
  EXPECT_EQ(first.status, 0);
  const std::vector<Shown> figures = shown(first.out);
  const Json reply = parse(first.out);
  // The model's own figures lead; the engine's first figure is the first whose document id is the engine's.
  std::size_t e = 0;
  while (e < figures.size() &&
         reply.items()[e].find("svg")->as_string().find(R"(aria-labelledby="kor-)") == std::string::npos)
    ++e;
  ASSERT_LT(e, figures.size());
  EXPECT_EQ(figures[e].slug, "orv-geodesic-destination-live-1");
  const std::string svg_head =
      R"(<svg class="kop" viewBox="0 0 520 340" role="img" aria-labelledby="kor-orv-geodesic-destination-1-t")";
  EXPECT_EQ(reply.items()[e].find("svg")->as_string().rfind(svg_head, 0), 0u);
  for (const Shown& f : figures)
    EXPECT_TRUE(f.caption.ends_with(
        " Your inputs: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km, ellipsoid = WGS84."));
  // The answer moves with its inputs: the engine's first figure is a curve over the input that moves it most.
  EXPECT_EQ(figures[e].kind, "curve");
  EXPECT_TRUE(figures[e].title.ends_with(" varies")) << figures[e].title;
  EXPECT_EQ(test::run_engine_driver("figures", request).out, first.out);

  // With the clock on, only the form is certain.
  const auto timed = test::run_engine_driver("figures", R"({"key":"orv_geodesic_destination","inputs":)"
                                                        R"({"lat1":"52.2","lon1":"0.12","azimuth":"45",)"
                                                        R"("distance":"100 km","ellipsoid":"WGS84"}})");
  EXPECT_EQ(timed.status, 0);
  const std::size_t n = shown(timed.out).size();
  EXPECT_GE(n, 1u);
  EXPECT_LE(n, 8u);
}

// A network capability of the model draws its edges before the value bars.
TEST(FigEntryDriver, DrawsTheNetworkOfANetworkCapability) {
  const auto reply = test::run_engine_driver(
      "figures", R"({"key":"orv_network_connectivity_indices","inputs":{"edges":"0-1; 1-2; 2-3; 3-0; 0-2"},)"
                 R"("target":null,"clock":false,"budget":120})");
  EXPECT_EQ(reply.status, 0);
  const std::vector<Shown> figures = shown(reply.out);
  ASSERT_GE(figures.size(), 1u);
  EXPECT_EQ(figures[0].kind, "graph");
  EXPECT_EQ(figures[0].title, "The network of edges (4 nodes, 5 edges)");
  EXPECT_TRUE(figures[0].caption.starts_with("The 5 edges as given, drawn with the nodes on a circle."))
      << figures[0].caption;
}

}  // namespace
}  // namespace telvar
