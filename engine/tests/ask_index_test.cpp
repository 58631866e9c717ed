/*
 * Small models built in place go through ask_index_build, and the tests check what the index then
 * holds: weighted word fields, rarity weights, name words, and the input signatures that group
 * capabilities by the data they take. The cache tests share state across the process:
 * ask_index_get hands out one index per model until other models crowd it out, so the order of
 * those tests matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <stdexcept>

#include "ask/index.h"
#include "ask_test_pack.h"
#include "solve/pack.h"

namespace telvar {
namespace {

Capability capability(std::string key, std::string name, std::vector<InputSpec> inputs = {}) {
  Capability c;
  c.key = std::move(key);
  c.name = std::move(name);
  c.inputs = std::move(inputs);
  return c;
}

InputSpec input(std::string symbol, std::string kind, std::string type = "", bool required = true) {
  InputSpec in;
  in.symbol = std::move(symbol);
  in.kind = std::move(kind);
  in.type = std::move(type);
  in.required = required;
  return in;
}

// The logarithm is taken in double and rounded to float once, so EXPECT_EQ can ask for the very
// float the index holds.
float ln_float(double x) { return static_cast<float>(std::log(x)); }

// Keywords and topic are left unset to show that their fields stay in place, empty. The missing
// topic still becomes "other" on the entry, but adds no word to the topic field.
TEST(AskIndex, FieldsOfAProcedure) {
  Model model;
  Capability c = capability("orv_azimuthal_equidistant_forward", "Azimuthal projection", {input("r", "length")});
  c.method = "Series.";
  c.templates = {"Project lat = 1"};
  model.procedures.push_back(c);
  const AskIndex index = ask_index_build(model);
  ASSERT_EQ(index.entries.size(), 1u);
  const AskIndexEntry& e = index.entries[0];
  ASSERT_EQ(e.fields.size(), 7u);
  const float weights[] = {4.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.7f};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(e.fields[i].weight, weights[i]);
  EXPECT_EQ(e.fields[1].words, (AskWordSet{"orv", "azimuthal", "equidistant", "forward"}));
  EXPECT_TRUE(e.fields[2].words.empty());  // no keywords
  EXPECT_TRUE(e.fields[3].words.empty());  // no topic
  EXPECT_EQ(e.topic, "other");
  EXPECT_EQ(e.kind, "procedure");
  EXPECT_EQ(e.phrases, (std::vector<std::string>{"Project lat = 1", "Series."}));
  EXPECT_EQ(index.symbols, AskWordSet{"r"});
  EXPECT_TRUE(std::is_sorted(index.vocabulary_words.begin(), index.vocabulary_words.end()));
  EXPECT_EQ(index.vocabulary_words.size(), index.vocabulary.size());
}

// A relation's entry precedes the procedure's and has six fields instead of seven, with none of
// weight 3.0. Symbol words come from the description and from the kind, split at underscores; the
// name V goes in lower case to index.symbols instead.
TEST(AskIndex, FormulasComeFirst) {
  Model model;
  Relation r;
  r.key = "ohm_law";
  r.name = "Ohm law";
  r.equation = "V = I*R";
  r.family = "";
  r.examples = {"Voltage across a resistor"};
  r.assumptions = {"linear conductor"};
  RelationSymbol v;
  v.name = "V";
  v.kind = "electric_potential";
  v.desc = "voltage";
  r.symbols = {v};
  model.relations.push_back(r);
  model.procedures.push_back(capability("p_first", "First"));
  const AskIndex index = ask_index_build(model);
  ASSERT_EQ(index.entries.size(), 2u);
  const AskIndexEntry& e = index.entries[0];
  EXPECT_EQ(e.kind, "formula");
  EXPECT_EQ(e.topic, "formulas");
  ASSERT_EQ(e.fields.size(), 6u);
  const float weights[] = {4.0f, 3.5f, 2.0f, 1.5f, 1.0f, 0.7f};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(e.fields[i].weight, weights[i]);
  EXPECT_EQ(e.fields[3].words, (AskWordSet{"voltage", "electric", "potential"}));
  EXPECT_EQ(e.fields[5].words, (AskWordSet{"linear", "conductor"}));
  EXPECT_EQ(e.phrases, (std::vector<std::string>{"Voltage across a resistor", "V = I*R"}));
  EXPECT_EQ(e.method, "V = I*R");
  EXPECT_EQ(index.entries[1].key, "p_first");
  EXPECT_TRUE(index.symbols.contains("v"));
}

// The expected weights fit ln(1 + N / n) for N entries of which n hold the word. All 99 entries
// hold "orv", giving ln(1 + 99/99) = ln 2; one holds "lonely", giving ln(1 + 99/1) = ln 100. With
// two entries, "road" gets ln 2 and "one" gets ln 3.
TEST(AskIndex, WordWeightsFollowRarity) {
  Model many;
  for (int i = 0; i < 99; ++i)
    many.procedures.push_back(capability("orv_c" + std::to_string(i), i == 0 ? "Lonely word" : "Common"));
  const AskIndex big = ask_index_build(many);
  EXPECT_EQ(big.vocabulary.at("orv"), ln_float(2.0));
  EXPECT_NEAR(big.vocabulary.at("orv"), 0.6931, 1e-4);
  EXPECT_EQ(big.vocabulary.at("lonely"), ln_float(100.0));
  EXPECT_NEAR(big.vocabulary.at("lonely"), 4.6052, 1e-4);

  Model two;
  // "ring" stands in two fields of the first entry: it still counts once.
  two.procedures = {capability("ring_one", "Ring road"), capability("other_two", "Road")};
  two.procedures[0].method = "A ring.";
  const AskIndex small = ask_index_build(two);
  EXPECT_EQ(small.vocabulary.at("road"), ln_float(2.0));
  EXPECT_EQ(small.vocabulary.at("one"), ln_float(3.0));
  EXPECT_NEAR(small.vocabulary.at("one"), 1.0986, 1e-4);
  EXPECT_EQ(small.vocabulary.at("ring"), ln_float(3.0));
}

// Name words are lowercased, freed of duplicates and sorted. A name made of filler words keeps its
// slot, empty and with weight 0, so name_words stays in step with the procedures.
TEST(AskIndex, NameWords) {
  Model model;
  model.procedures = {capability("a_b", "Grid grid cell"), capability("c_d", "the of a")};
  const AskIndex index = ask_index_build(model);
  ASSERT_EQ(index.name_words.size(), 2u);
  EXPECT_EQ(index.name_words[0].words, (std::vector<std::string>{"cell", "grid"}));
  EXPECT_EQ(index.name_words[0].weight_total, index.vocabulary.at("cell") + index.vocabulary.at("grid"));
  EXPECT_TRUE(index.name_words[1].words.empty());
  EXPECT_EQ(index.name_words[1].weight_total, 0.0f);
}

TEST(AskIndex, Signatures) {
  Model model;
  model.procedures = {
      capability("p1", "One", {input("x", "length"), input("y", "angle", "number"), input("o", "angle", "", false)}),
      capability("p2", "Two", {input("b", "angle"), input("a", "length")}),
      capability("p3", "Three", {input("a", "length"), input("b", "angle"), input("c", "angle", "", false)}),
      capability("p4", "Four", {input("a", "length"), input("a2", "length")}),
      capability("p5", "Five", {input("a", "length", "", false)}),
      // The same data as p1's required inputs, with a choice of how to treat it.
      capability("p6", "Six", {input("a", "length"), input("b", "angle"), input("t", "number", "choice")}),
  };
  const AskIndex index = ask_index_build(model);
  using Keys = std::vector<std::string>;
  // Signatures are sorted (type, kind) pairs in which an empty type reads as "number", so p2
  // matches p1 although its inputs stand in the other order. Optional inputs are left out, while
  // p6's required choice keeps it apart.
  const AskInputSignature required = {{"number", "angle"}, {"number", "length"}};
  EXPECT_EQ(ask_input_signature(model.procedures[0].inputs, true), required);
  EXPECT_EQ(index.signatures.at(required), (Keys{"p1", "p2", "p3"}));
  // The signature over all inputs ends with a marker pair, placed after the sorted ones, so it
  // cannot be mistaken for a list of required inputs in the same map. Counting the optional input,
  // p1 and p3 have two angles and a length; p2 has one angle.
  AskInputSignature all = {{"number", "angle"}, {"number", "angle"}, {"number", "length"}, {"*", "all"}};
  EXPECT_EQ(index.signatures.at(all), (Keys{"p1", "p3"}));
  EXPECT_EQ(index.signatures.at(AskInputSignature{}), (Keys{"p5"}));
  // Capabilities alike in all inputs come first, p1 and p3, then p2, which is alike only in the
  // required ones.
  EXPECT_EQ(ask_same_input_capabilities(index, model.procedures[0].inputs), (Keys{"p1", "p3", "p2"}));
  EXPECT_EQ(ask_same_input_capabilities(index, model.procedures[3].inputs), (Keys{"p4"}));
  // Asked to look past the choices, a capability that differs by one comes after the exact ones, and both
  // ways round; never without asking.
  EXPECT_EQ(ask_same_input_capabilities(index, model.procedures[0].inputs, true), (Keys{"p1", "p3", "p2", "p6"}));
  EXPECT_EQ(ask_same_input_capabilities(index, model.procedures[5].inputs, true), (Keys{"p6", "p1", "p2", "p3"}));
  EXPECT_EQ(ask_same_input_capabilities(index, model.procedures[5].inputs), (Keys{"p6"}));
  EXPECT_EQ(ask_same_input_capabilities(index, model.procedures[3].inputs, true), (Keys{"p4"}));
}

TEST(AskIndex, TestPackKeepsItsDocumentedQuestions) {
  const AskIndex index = ask_index_build(ask_test::test_pack());
  EXPECT_EQ(index.entries.size(), ask_test::test_pack().procedures.size());
  EXPECT_FALSE(index.form_patterns.empty());
  EXPECT_LE(index.form_patterns.size(), ask_test::test_pack().forms.size());
}

TEST(AskIndexCache, SharesAndEvicts) {
  const Model& pack = ask_test::test_pack();
  auto first = ask_index_get(pack);
  EXPECT_EQ(first.get(), ask_index_get(pack).get());

  // Copies have other addresses: 64 of them push the test pack's record out.
  std::deque<Model> copies(64, pack);
  for (const Model& copy : copies) ask_index_get(copy);
  auto rebuilt = ask_index_get(pack);
  // The old index is still held by first, so the new one cannot reuse its address and the
  // comparison is reliable.
  EXPECT_NE(rebuilt.get(), first.get());
  EXPECT_EQ(first->entries.size(), pack.procedures.size());  // the evicted index stays usable
  EXPECT_EQ(rebuilt.get(), ask_index_get(pack).get());
}

TEST(AskIndexCache, FingerprintCoversIdentifyingTexts) {
  const Model& pack = ask_test::test_pack();
  const std::uint64_t base = ask_model_fingerprint(pack);
  EXPECT_EQ(ask_model_fingerprint(Model(pack)), base);
  // Each edit is made on a fresh copy and must change the fingerprint by itself. The edits need a
  // test pack with at least three procedures, an input on the second one and one form.
  const std::function<void(Model&)> changes[] = {
      [](Model& m) { m.version = "2"; },
      [](Model& m) { m.procedures[0].name += "!"; },
      [](Model& m) { m.procedures[1].inputs.pop_back(); },
      [](Model& m) { m.procedures[2].templates.push_back("t"); },
      [](Model& m) { m.forms.pop_back(); },
  };
  for (const auto& change : changes) {
    Model m = pack;
    change(m);
    EXPECT_NE(ask_model_fingerprint(m), base);
  }
  // An output's meaning lies outside the fingerprint, so models that differ only there share one
  // value.
  Model meaning = pack;
  meaning.procedures[0].outputs[0].meaning = "something else";
  EXPECT_EQ(ask_model_fingerprint(meaning), base);
}

// Runs last in this file: poisoning is for the rest of the process.
TEST(AskIndexCache, PoisonedLockStillGivesIndexes) {
  const Model& pack = ask_test::test_pack();
  EXPECT_THROW(ask_index_cache_fail_while_held([] { throw std::runtime_error("fail"); }), std::runtime_error);
  // After the failure each call builds its own index. Both pointers are held at once, so different
  // addresses mean different objects, while the contents still agree.
  auto a = ask_index_get(pack);
  auto b = ask_index_get(pack);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->vocabulary_words, b->vocabulary_words);
  EXPECT_EQ(a->entries.size(), pack.procedures.size());
}

}  // namespace
}  // namespace telvar
