// The pack loader on small packs: what it tolerates, what it refuses and with which message, and how it
// reads numbers (bounds, length limits, relation defaults).
#include "solve/pack.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace telvar {
namespace {

// A minimal valid pack with `extra` spliced into the top-level object (leading ", " included by caller).
std::string pack_with(const std::string& kinds, const std::string& relations, const std::string& extra = "") {
  // The separator stays empty until a member has been written, so any part may be left out without
  // a stray comma. An empty argument drops its member altogether: ("", "[]") gives {"relations":
  // []}, which is how the tests build a pack that lacks its kinds.
  std::string text = "{";
  std::string sep;
  if (!kinds.empty()) text += "\"kinds\": " + kinds, sep = ", ";
  if (!relations.empty()) text += sep + "\"relations\": " + relations, sep = ", ";
  if (!extra.empty()) text += sep + extra;
  return text + "}";
}

// Gives the refusal message for a pack that should fail. The kind check does not stop the test, so
// the message is still returned and compared by the caller.
std::string load_error(const std::string& text) {
  auto model = pack_load(text);
  // A pack that loads by mistake yields this marker, which matches no expected message, so the
  // caller's comparison fails with a readable text.
  if (model) return "(loaded)";
  EXPECT_EQ(model.error().kind, "PackError");
  return model.error().message;
}

// Returns a value, so it cannot use the ASSERT macros, which need a void function. A refused pack
// is recorded as a failure and an empty Model comes back; callers therefore assert list sizes
// before they index into them.
Model load_ok(const std::string& text) {
  auto model = pack_load(text);
  if (!model) ADD_FAILURE() << model.error().message << " in " << text;
  return model ? std::move(*model) : Model{};
}

// A pack with one procedure whose inputs are `inputs`.
Model load_inputs(const std::string& inputs) {
  // Empty kinds and relations are enough for the loader, which refuses a pack only when they are
  // missing or of the wrong type.
  return load_ok(pack_with("{}", "[]", "\"procedures\": [{\"key\": \"k\", \"inputs\": " + inputs + "}]"));
}

// A pack with one relation built from `body` (its other required parts filled in when absent).
std::string relation_pack(const std::string& body) {
  // The body must hold at least one member, because a comma is written before it. The key "rel" is
  // fixed here and shows up in messages such as "rel: bad default".
  return pack_with("{}", "[{\"key\": \"rel\", \"residual_terms\": [], \"residual_bounded\": [], " + body + "}]");
}

// The symbol has to be named in "order" as well as in "symbols", since only ordered names are
// read. It ends up as symbols[0] of the one relation.
std::string symbol_pack(const std::string& symbol) {
  return relation_pack("\"order\": [\"a\"], \"symbols\": {\"a\": " + symbol + "}, \"forms\": {}");
}

TEST(PackLoad, StructuralFaultsHaveFixedMessages) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A form with all its required parts. The case that uses it is built without relation_pack, so
  // that relation has no residual lists, while the form itself gives no cause for refusal.
  const std::string x_form = "{\"form\": {\"s\": \"x\"}, \"terms\": [], \"bounded_terms\": []}";
  const Case cases[] = {
      {pack_with("", "[]"), "no kinds"},
      {pack_with("[]", "[]"), "no kinds"},
      {pack_with("{\"k\": {\"dim\": [\"1\", \"x\"]}}", "[]"), "bad dimension of k"},
      {pack_with("{}", ""), "no relations"},
      {pack_with("{}", "{}"), "no relations"},
      {relation_pack("\"forms\": {}"), "no symbols"},
      {relation_pack("\"symbols\": {}"), "no forms"},
      {relation_pack("\"symbols\": {}, \"forms\": {\"x\": {}}"), "bad forms"},
      {relation_pack("\"symbols\": {}, \"forms\": {\"x\": [{\"form\": {\"s\": \"x\"}, \"bounded_terms\": []}]}"),
       "expected a list"},
      {relation_pack("\"symbols\": {}, \"forms\": {\"x\": [{\"form\": {\"s\": \"x\"}, \"terms\": {}, "
                     "\"bounded_terms\": []}]}"),
       "expected a list"},
      {relation_pack("\"symbols\": {}, \"forms\": {\"x\": [{\"terms\": [], \"bounded_terms\": []}]}"),
       "an expression node must be an object"},
      {pack_with("{}", "[{\"symbols\": {}, \"forms\": {\"x\": [" + x_form + "]}}]"), "expected a list"},
      // An order name that the symbols lack fails the load like any other structural fault.
      {relation_pack("\"order\": [\"b\"], \"symbols\": {\"a\": {}}, \"forms\": {}"), "no entry found for key"},
      {symbol_pack("{\"default\": {\"value\": \"abc\"}}"), "invalid float literal"},
      {symbol_pack("{\"default\": {\"value\": \" \\t \"}}"), "cannot parse float from empty string"},
      {symbol_pack("{\"default\": {\"value\": \"\"}}"), "cannot parse float from empty string"},
      {symbol_pack("{\"default\": {\"value\": true}}"), "rel: bad default"},
      {symbol_pack("{\"default\": {\"unit\": \"m\"}}"), "rel: bad default"},
      {pack_with("{}", "[]", "\"procedures\": [{\"outputs\": [{\"symbol\": \"y\", \"expr\": 5}]}]"),
       "an expression node must be an object"},
      {pack_with("{}", "[]", "\"procedures\": [{\"conditions\": [{\"text\": \"t\", \"op\": \">\"}]}]"),
       "an expression node must be an object"},
      {pack_with("{}", "[]", "\"procedures\": [{\"equations\": [{\"lhs\": {\"s\": \"x\"}}]}]"),
       "an expression node must be an object"},
  };
  // Messages are compared whole, so changing the wording in the loader breaks this table. The pack
  // text is printed to tell the cases apart.
  for (const Case& c : cases) EXPECT_EQ(load_error(c.text), c.message) << c.text;

  // The JSON reader's own message comes through, with its position.
  const std::string syntax = load_error("{\"kinds\": {}, ");
  EXPECT_NE(syntax.find("line 1"), std::string::npos) << syntax;
}

TEST(PackLoad, EmptyPackAndTopLevelFields) {
  const Model empty = load_ok(pack_with("{}", "[]"));
  EXPECT_TRUE(empty.procedures.empty());
  EXPECT_TRUE(empty.relations.empty());
  EXPECT_TRUE(empty.forms.empty());
  // Missing terms read as JSON null, not as an empty object.
  EXPECT_TRUE(empty.terms.is_null());
  EXPECT_EQ(empty.model, "");
  EXPECT_EQ(empty.procedure_runner, nullptr);
  EXPECT_EQ(empty.figure_dispatcher, nullptr);

  // Besides fields of the right type, this pack has some of the wrong type and one the loader does
  // not know, "skipped". None of them makes the load fail.
  const Model m = load_ok(pack_with("{}", "[]",
                                    "\"model\": \"m\", \"distribution\": \"m-d\", \"version\": 1, "
                                    "\"forms\": [{\"q\": \"a\"}, 3], \"terms\": {\"sign\": [\"minus\"]}, "
                                    "\"procedures\": {\"k\": {}}, \"skipped\": 7"));
  EXPECT_EQ(m.model, "m");
  EXPECT_EQ(m.distribution, "m-d");
  EXPECT_EQ(m.version, "");  // a number where a text belongs counts as missing
  ASSERT_EQ(m.forms.size(), 2u);  // forms are kept unchanged, whatever their shape
  // json_write puts no spaces after colons and commas, so the expected text is tighter than the
  // source although the value is the same.
  EXPECT_EQ(json_write(m.forms[0]), "{\"q\":\"a\"}");
  EXPECT_EQ(json_write(m.terms), "{\"sign\":[\"minus\"]}");
  EXPECT_TRUE(m.procedures.empty());  // "procedures" that is not a list means none
}

// A pack whose forms list alone is read on first use.
Result<Model> pack_load_forms_later(std::string_view text, std::string_view forms) {
  // The other places (terms, procedure list, procedure records) stay empty, so those parts are
  // read during the load itself. The forms view must point into the characters of text, not at an
  // equal string elsewhere.
  return pack_load(text, PackPlaces{forms, {}, {}, {}});
}

// Forms read on first use hold what a whole read holds, for every reader and every copy; a place that is
// not the top-level forms list inside the text falls back to reading everything at once.
TEST(PackLoad, FormsReadOnFirstUse) {
  const std::string text = pack_with("{}", "[]", "\"forms\": [{\"q\": \"a\"}, 3, [\"x\"]], \"model\": \"m\"");
  const std::string_view view = text;
  const std::string list = "[{\"q\": \"a\"}, 3, [\"x\"]]";
  // Cut from the view of the pack and not from the separate list string, so that it points into
  // the pack's own storage.
  const std::string_view forms = view.substr(text.find(list), list.size());
  const std::string expected = "[{\"q\":\"a\"},3,[\"x\"]]";
  // Walking the forms is what sets off the deferred read, so calling this is the first use. The
  // comma is added once out holds more than the opening bracket.
  auto written = [](const PackForms& f) {
    std::string out = "[";
    for (const Json& form : f) out += (out.size() > 1 ? "," : "") + json_write(form);
    return out + "]";
  };

  auto lazy = pack_load_forms_later(text, forms);
  ASSERT_TRUE(lazy) << lazy.error().message;
  EXPECT_EQ(lazy->model, "m");
  // Sized before the threads start, so no slot moves while a thread holds a reference to it. Each
  // thread writes its own slot, and the slots are read only after all threads are joined.
  std::vector<std::string> seen(4);
  std::vector<std::thread> readers;
  // Nothing has touched the forms yet, so the four threads compete for the first read. Capturing
  // out by reference binds to the vector element, which outlives the loop step.
  for (std::string& out : seen) readers.emplace_back([&] { out = written(lazy->forms); });
  for (std::thread& t : readers) t.join();
  for (const std::string& out : seen) EXPECT_EQ(out, expected);

  // A second load is needed because the threads have already caused the first read in the other
  // model.
  auto fresh = pack_load_forms_later(text, forms);
  ASSERT_TRUE(fresh);
  Model copy = *fresh;  // a copy reads its source first
  Model moved = std::move(*fresh);
  // Shortening the copy must not reach the model it came from: the moved one still has three forms
  // afterwards.
  copy.forms.pop_back();
  EXPECT_EQ(written(copy.forms), "[{\"q\":\"a\"},3]");
  EXPECT_EQ(written(moved.forms), expected);

  const std::string other = "[" + list + "]";  // the same list, but not in the pack
  // Three places that must not be believed: the right characters in another string, a stretch of
  // the pack that is not the list (its first five characters, {"kin), and no place at all.
  const std::string_view places[] = {std::string_view(other).substr(1, list.size()), view.substr(0, 5), {}};
  for (std::string_view place : places) {
    auto whole = pack_load_forms_later(text, place);
    ASSERT_TRUE(whole);
    EXPECT_EQ(written(whole->forms), expected);
  }
  // The rest of the pack is read with its faults as before.
  const std::string broken = "{\"forms\": [1], \"kinds\": 1}";
  // Offset 10 is the opening bracket after {"forms": and a length of 3 covers [1]. The place is
  // right, yet the load still fails, because kinds are checked at load time even when forms are
  // put off.
  auto refused = pack_load_forms_later(broken, std::string_view(broken).substr(10, 3));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no kinds");
}

// Procedures and terms read on first use hold what a whole read holds. A solve's lookup reads its own
// record only (a broken record elsewhere is not touched until the list is walked), and places that are not
// where they are said to be fall back to reading everything at once.
TEST(PackLoad, ProceduresAndTermsReadOnFirstUse) {
  const std::string a = "{\"inputs\": [{\"symbol\": \"x\", \"type\": \"number\"}], \"key\": \"p_a\", \"name\": \"A\"}";
  // An output expression must be an object or null, so the number 1 breaks this record, but only
  // once the record is read.
  const std::string b = "{\"key\": \"p_b\", \"name\": \"B\", \"outputs\": [{\"expr\": 1}]}";
  const std::string list = "[" + a + ", " + b + "]";
  const std::string terms = "{\"unsupported\": [\"u\"]}";
  const std::string text = pack_with("{}", "[]", "\"procedures\": " + list + ", \"terms\": " + terms);
  const std::string_view view = text;
  // Finds the first occurrence, so each part passed in has to appear in the pack unchanged, and
  // the first match must be the wanted one.
  const auto place = [&](const std::string& part) { return view.substr(text.find(part), part.size()); };
  // Searches within the record only and returns the bare key without its quotes, as a view into
  // the pack.
  const auto key = [&](const std::string& record, const char* k) {
    const std::string_view r = place(record);
    return r.substr(r.find(k), std::string_view(k).size());
  };
  // In order: no forms, the terms, the whole procedure list, then one pair of key and record for
  // each procedure, in list order.
  const PackPlaces places{{}, place(terms), place(list), {{key(a, "p_a"), place(a)}, {key(b, "p_b"), place(b)}}};
  auto whole = pack_load(text);
  ASSERT_FALSE(whole);  // b's output is no expression
  const std::string fixed = "{\"key\": \"p_b\", \"name\": \"B\", \"outputs\": [{\"expr\": null}]}";

  auto lazy = pack_load(text, places);
  ASSERT_TRUE(lazy) << lazy.error().message;
  // The count comes without reading the records; b is broken, and a full read would throw as it
  // does below.
  EXPECT_EQ(lazy->procedures.size(), 2u);
  const Capability* found = pack_capability(*lazy, "p_a");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "A");
  ASSERT_EQ(found->inputs.size(), 1u);
  EXPECT_EQ(found->inputs[0].symbol, "x");
  // An unknown key is answered with null and no throw, so a failed lookup does not go on to read
  // the broken record.
  EXPECT_EQ(pack_capability(*lazy, "p_c"), nullptr);
  EXPECT_EQ(pack_string_list(lazy->terms, "unsupported"), std::vector<std::string>{"u"});
  // The load has already succeeded, so a fault found this late can no longer come back as a
  // Result; it is thrown as a Defect.
  EXPECT_THROW((void)pack_capability(*lazy, "p_b"), Defect);
  // Asking for all items reads every record, so b's fault surfaces here even though a is sound.
  EXPECT_THROW((void)lazy->procedures.items(), Defect);

  std::string good = text;
  // The replacement has another length and lives in another string, so views into the first pack
  // are of no use here. Every place is worked out again below from the new text.
  good.replace(good.find(b), b.size(), fixed);
  const std::string_view gview = good;
  const auto gplace = [&](const std::string& part) { return gview.substr(good.find(part), part.size()); };
  const std::string glist = "[" + a + ", " + fixed + "]";
  const auto gkey = [&](const std::string& record, const char* k) {
    const std::string_view r = gplace(record);
    return r.substr(r.find(k), std::string_view(k).size());
  };
  const PackPlaces gplaces{{}, gplace(terms), gplace(glist), {{gkey(a, "p_a"), gplace(a)}, {gkey(fixed, "p_b"), gplace(fixed)}}};
  auto expected = pack_load(good);
  ASSERT_TRUE(expected) << expected.error().message;
  // A failed ASSERT inside this lambda leaves only the lambda, and the test goes on. The size
  // check comes first so that indexing both lists stays in range.
  const auto same = [&](const Model& m) {
    ASSERT_EQ(m.procedures.size(), expected->procedures.size());
    for (std::size_t i = 0; i < m.procedures.size(); ++i) {
      EXPECT_EQ(m.procedures[i].key, expected->procedures[i].key);
      EXPECT_EQ(m.procedures[i].outputs.size(), expected->procedures[i].outputs.size());
    }
    EXPECT_EQ(m.terms.value(), expected->terms.value());
  };

  auto fresh = pack_load(good, gplaces);
  ASSERT_TRUE(fresh);
  std::vector<const Capability*> seen(4);
  std::vector<std::thread> readers;
  // All four threads ask for the same unread record. Comparing the pointers and not just the
  // contents checks that they share one stored record and that its address does not change between
  // readers.
  for (const Capability*& out : seen) readers.emplace_back([&] { out = pack_capability(*fresh, "p_b"); });
  for (std::thread& t : readers) t.join();
  for (const Capability* cap : seen) EXPECT_EQ(cap, seen[0]);
  Model copy = *fresh;  // a copy reads its source first
  same(copy);
  same(*fresh);
  Capability added;
  added.key = "p_c";
  copy.procedures.push_back(added);  // a changed list is what it holds
  // The lookup in a changed copy has to search the list it now holds; the places in the pack text
  // know nothing of p_c.
  EXPECT_NE(pack_capability(copy, "p_c"), nullptr);
  EXPECT_EQ(pack_capability(*fresh, "p_c"), nullptr);

  // A record outside the list, a key outside its record or a list that is no list: everything is read now.
  const std::string_view outside = std::string_view(fixed);
  // In the first entry the record is a view of the separate string fixed, where offset 9 and
  // length 3 give p_b: the right text in the wrong storage. The second pairs b's key with a's
  // record. The third points terms and list at fragments of the pack's opening.
  const PackPlaces wrong[] = {
      {{}, gplace(terms), gplace(glist), {{gkey(a, "p_a"), gplace(a)}, {outside.substr(9, 3), outside}}},
      {{}, gplace(terms), gplace(glist), {{gkey(fixed, "p_b"), gplace(a)}}},
      {{}, gview.substr(1, 5), gview.substr(0, 4), {}},
  };
  for (const PackPlaces& w : wrong) {
    auto now = pack_load(good, w);
    ASSERT_TRUE(now);
    same(*now);
  }
}

TEST(PackLoad, KindsReadTheirDimensions) {
  // Dimension texts are taken by position: the first is Kg, the second M and the eighth Rad.
  // Missing trailing positions count as zero, so a short list is valid.
  const Model m = load_ok(pack_with(
      "{\"length\": {\"unit\": \"m\", \"dim\": [\"0\", \"1\", \"0\", \"0\", \"0\", \"0\", \"0\", \"0\"]},"
      " \"half\": {\"dim\": [\"1\", \"1/2\"]}, \"root\": {\"dim\": [\"0.5\"]},"
      " \"nine\": {\"dim\": [\"0\", \"0\", \"0\", \"0\", \"0\", \"0\", \"0\", \"1\", \"x\"]},"
      " \"mixed\": {\"dim\": [1, \"2\"], \"difference\": \"yes\"},"
      " \"dt\": {\"unit\": \"K\", \"dim\": [], \"difference\": true}}",
      "[]"));
  ASSERT_EQ(m.kinds.size(), 6u);
  const Kind& length = m.kinds.at("length");
  EXPECT_EQ(length.name, "length");
  EXPECT_EQ(length.unit, "m");
  EXPECT_EQ(length.dim[BaseDim::M], (Ratio{1, 1}));
  EXPECT_FALSE(length.difference);
  EXPECT_EQ(m.kinds.at("half").dim[BaseDim::M], (Ratio{1, 2}));
  // A decimal text becomes an exact ratio, 0.5 giving 1/2, the same value as the text "1/2" would
  // give.
  EXPECT_EQ(m.kinds.at("root").dim[BaseDim::Kg], (Ratio{1, 2}));
  EXPECT_EQ(m.kinds.at("nine").dim[BaseDim::Rad], (Ratio{1, 1}));  // the ninth text is not read
  const Kind& mixed = m.kinds.at("mixed");                          // the number is skipped: ["2"]
  EXPECT_EQ(mixed.dim[BaseDim::Kg], (Ratio{2, 1}));
  // Skipping the number moves "2" from the second position to the first, which leaves M at zero.
  EXPECT_EQ(mixed.dim[BaseDim::M], (Ratio{0, 1}));
  EXPECT_FALSE(mixed.difference);
  EXPECT_TRUE(m.kinds.at("dt").difference);
  // An empty list is a valid dimension, with every exponent zero.
  EXPECT_TRUE(m.kinds.at("dt").dim.dimensionless());

  EXPECT_EQ(pack_kind_unit(m, "length"), "m");
  // Names that are not among the pack's kinds give an empty unit, not a failure.
  EXPECT_EQ(pack_kind_unit(m, "number"), "");
  EXPECT_EQ(pack_kind_unit(m, "text"), "");
  EXPECT_EQ(pack_kind_unit(m, "half"), "");  // a kind without a unit text
}

TEST(PackLoad, InputsAreReadTolerantly) {
  const Model m = load_inputs(
      "[{\"symbol\": \"a\", \"kind\": \"length\", \"meaning\": \"m\", \"type\": \"number\","
      "  \"choices\": [\"x\", 1, \"y\"], \"min\": 1, \"max\": 0.5, \"min_length\": 2, \"max_length\": 30},"
      " {\"symbol\": \"b\", \"required\": \"no\", \"min\": \"1\", \"max\": 1e-6,"
      "  \"min_length\": -1, \"max_length\": 2.5},"
      " {\"symbol\": \"c\", \"required\": false, \"min\": -3, \"max\": 1e400, \"max_length\": 1e3,"
      "  \"min_length\": 18446744073709551616},"
      " {\"min\": 12345678901234567890, \"max\": 100.0, \"max_length\": 18446744073709551615},"
      " 7]");
  ASSERT_EQ(m.procedures.size(), 1u);
  const auto& in = m.procedures[0].inputs;
  // The bare 7 at the end still takes up an entry, so the positions of the inputs match those in
  // the pack.
  ASSERT_EQ(in.size(), 5u);

  EXPECT_EQ(in[0].symbol, "a");
  EXPECT_EQ(in[0].kind, "length");
  EXPECT_TRUE(in[0].required);
  EXPECT_EQ(in[0].choices, (std::vector<std::string>{"x", "y"}));
  ASSERT_TRUE(in[0].min && in[0].max);
  EXPECT_EQ(in[0].min->value, 1.0);
  EXPECT_EQ(in[0].min->text, "1");
  // The maximum lies below the minimum of 1 and both are kept: the loader does not compare the
  // bounds with each other.
  EXPECT_EQ(in[0].max->value, 0.5);
  EXPECT_EQ(in[0].max->text, "0.5");
  EXPECT_EQ(in[0].min_length, 2u);
  EXPECT_EQ(in[0].max_length, 30u);

  EXPECT_TRUE(in[1].required);  // not a boolean: stays required
  EXPECT_FALSE(in[1].min);      // a string is no bound
  ASSERT_TRUE(in[1].max);
  // The text is written from the value read, not copied from the pack: 1e-6 comes out as 1e-06.
  EXPECT_EQ(in[1].max->text, "1e-06");
  // A length limit must be a whole number that is not negative, so -1 here and 2.5 below leave the
  // limits unset without failing the load.
  EXPECT_FALSE(in[1].min_length);
  EXPECT_FALSE(in[1].max_length);

  EXPECT_FALSE(in[2].required);
  ASSERT_TRUE(in[2].min);
  EXPECT_EQ(in[2].min->text, "-3");
  EXPECT_FALSE(in[2].max);  // beyond the float range
  // 1e3 equals a whole number but is written as a float, and that is not accepted as a length.
  EXPECT_FALSE(in[2].max_length);
  EXPECT_FALSE(in[2].min_length);  // one past the 64-bit range

  ASSERT_TRUE(in[3].min && in[3].max);
  EXPECT_EQ(in[3].min->value, 12345678901234567890.0);  // past int64: read as a float
  EXPECT_EQ(in[3].min->text, "1.2345678901234567e+19");
  // A float keeps its decimal part in the text, while the integer 1 above stays "1".
  EXPECT_EQ(in[3].max->text, "100.0");
  // Lengths use the whole unsigned 64-bit range, so its largest value is kept exactly, unlike a
  // bound of that size, which turns into a float.
  EXPECT_EQ(in[3].max_length, 18446744073709551615u);

  EXPECT_EQ(in[4].symbol, "");  // not an object: every field takes its default
  EXPECT_TRUE(in[4].required);
}

TEST(PackLoad, CapabilitiesOutputsAndLabels) {
  const Model m = load_ok(pack_with(
      "{}", "[]",
      "\"procedures\": [{\"key\": \"orv_a\", \"name\": \"A\", \"method\": \"M\", \"primary\": \"y\","
      " \"native\": true, \"topic\": \"t\", \"assumptions\": [\"as\"], \"structured_example\": \"s\","
      " \"templates\": [\"q1\", null], \"questions\": [\"q1\", \"q2\"], \"keywords\": [],"
      " \"outputs\": [{\"symbol\": \"y\", \"kind\": \"text\", \"expr\": null}, {\"symbol\": \"z\"},"
      "  {\"symbol\": \"w\", \"expr\": {\"s\": \"x\"}}],"
      " \"conditions\": [{\"text\": \"x > 0\", \"diff\": {\"s\": \"x\"}, \"op\": \">\"}],"
      " \"equations\": [{\"lhs\": {\"s\": \"y\"}, \"rhs\": {\"s\": \"x\"}}]},"
      " {\"key\": \"orv_b\", \"native\": \"yes\", \"inputs\": {}, \"outputs\": 3}, 5],"
      " \"labels\": {\"distance\": [\"length\", \"distance\"], \"odd\": [\"length\", 3],"
      "  \"one\": [\"length\"], \"three\": [\"a\", \"b\", \"c\"], \"obj\": {}}"));
  ASSERT_EQ(m.procedures.size(), 3u);
  const Capability& a = m.procedures[0];
  EXPECT_EQ(a.key, "orv_a");
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.method, "M");
  EXPECT_EQ(a.primary, "y");
  EXPECT_TRUE(a.native);
  EXPECT_EQ(a.topic, "t");
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"as"}));
  EXPECT_EQ(a.structured_example, "s");
  // Entries that are not texts are dropped one by one; the null does not spoil the rest of the
  // list.
  EXPECT_EQ(a.templates, (std::vector<std::string>{"q1"}));
  EXPECT_EQ(a.questions.size(), 2u);
  ASSERT_EQ(a.outputs.size(), 3u);
  EXPECT_EQ(a.outputs[0].kind, "text");
  // An expression that is null and one that is missing, as in the next output, both mean there is
  // none. Any other value that is not an object refuses the whole pack.
  EXPECT_FALSE(a.outputs[0].expr);
  EXPECT_FALSE(a.outputs[1].expr);
  EXPECT_TRUE(a.outputs[2].expr);
  ASSERT_EQ(a.conditions.size(), 1u);
  EXPECT_EQ(a.conditions[0].op, ">");
  EXPECT_EQ(a.equations.size(), 1u);

  EXPECT_FALSE(m.procedures[1].native);  // not a boolean
  // An object or a number where a list belongs counts as an empty list for inputs and outputs.
  EXPECT_TRUE(m.procedures[1].inputs.empty());
  EXPECT_TRUE(m.procedures[1].outputs.empty());
  EXPECT_EQ(m.procedures[2].key, "");

  // Five labels go in and two stay: a label has to be a list of exactly two items, so "one",
  // "three" and "obj" are left out silently.
  ASSERT_EQ(m.labels.size(), 2u);
  EXPECT_EQ(m.labels.at("distance").kind, "length");
  EXPECT_EQ(m.labels.at("distance").role, "distance");
  EXPECT_EQ(m.labels.at("odd").kind, "length");
  // Two items are enough to keep the label; the number in the role's place reads as an empty text.
  EXPECT_EQ(m.labels.at("odd").role, "");
}

TEST(PackLoad, RelationsSymbolsDefaultsAndForms) {
  const Model m = load_ok(relation_pack(
      "\"name\": \"N\", \"equation\": \"y = x\", \"lhs\": \"y\", \"family\": \"f\", \"examples\": [\"e\"],"
      " \"requires\": [\"r\"], \"excludes\": [\"x\"], \"dimensions_consistent\": true,"
      " \"order\": [\"x\", \"y\", \"z\", \"w\"],"
      " \"symbols\": {\"x\": {\"kind\": \"length\", \"role\": \"\", \"desc\": \"d\","
      "                      \"default\": {\"value\": \"2.5\", \"unit\": \"m\", \"assumption\": \"A\","
      "                                    \"unless\": [\"y\"]}},"
      "               \"y\": {\"default\": {\"value\": \" 3 \"}, \"sign\": \"positive\"},"
      "               \"z\": {\"default\": {\"value\": 1e999}}, \"w\": 4, \"unused\": {}},"
      " \"forms\": {\"y\": [{\"form\": {\"s\": \"x\"}, \"terms\": [{\"s\": \"x\"}], \"bounded_terms\": [],"
      "                    \"alt\": [{\"s\": \"x\"}]},"
      "                   {\"form\": {\"s\": \"x\"}, \"terms\": [], \"bounded_terms\": [],"
      "                    \"variants\": [{\"s\": \"x\"}], \"alt\": {\"s\": \"x\"}}]}"));
  ASSERT_EQ(m.relations.size(), 1u);
  const Relation& r = m.relations[0];
  EXPECT_EQ(r.key, "rel");
  EXPECT_EQ(r.equation, "y = x");
  EXPECT_EQ(r.requires_, (std::vector<std::string>{"r"}));
  EXPECT_TRUE(r.dimensions_consistent);
  ASSERT_EQ(r.symbols.size(), 4u);  // in "order"; names it does not list are ignored

  const RelationSymbol& x = r.symbols[0];
  EXPECT_EQ(x.name, "x");
  // An empty role is treated like a missing one and becomes "plain".
  EXPECT_EQ(x.role, "plain");
  EXPECT_EQ(x.sign, "any");
  ASSERT_TRUE(x.default_);
  EXPECT_EQ(x.default_->value, 2.5);
  EXPECT_EQ(x.default_->unit, "m");
  EXPECT_EQ(x.default_->assumption, "A");
  EXPECT_EQ(x.default_->unless, (std::vector<std::string>{"y"}));

  ASSERT_TRUE(r.symbols[1].default_);
  // A default may be a text, and the spaces around the number are trimmed before it is parsed.
  EXPECT_EQ(r.symbols[1].default_->value, 3.0);
  // A missing assumption is left unset, which callers can tell apart from an empty text.
  EXPECT_FALSE(r.symbols[1].default_->assumption);
  EXPECT_EQ(r.symbols[1].sign, "positive");
  // The overflowing number keeps its default, with the value 0.0, whereas an overflowing input
  // bound is dropped.
  EXPECT_EQ(r.symbols[2].default_->value, 0.0);  // a number that is not a finite float
  EXPECT_EQ(r.symbols[3].name, "w");              // not an object: defaults
  EXPECT_EQ(r.symbols[3].role, "plain");
  EXPECT_FALSE(r.symbols[3].default_);

  const auto& forms = r.forms.at("y");
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_FALSE(forms[0].alt);  // a list is not an alternative
  // A form without variants is fine, unlike one without terms or bounded_terms, which is refused.
  // The ignored alt list is not taken as variants either.
  EXPECT_TRUE(forms[0].variants.empty());
  EXPECT_EQ(forms[0].terms.size(), 1u);
  EXPECT_TRUE(forms[1].alt);
  EXPECT_EQ(forms[1].variants.size(), 1u);
}

TEST(PackLoad, FloatTextsOfDefaults) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"-1.5e3", -1500.0}, {"+.5", 0.5}, {"7.", 7.0}, {"\\u00a012\\u2003", 12.0}};
  for (const Case& c : cases) {
    const Model m = load_ok(symbol_pack(std::string("{\"default\": {\"value\": \"") + c.text + "\"}}"));
    ASSERT_EQ(m.relations.size(), 1u);
    EXPECT_EQ(m.relations[0].symbols[0].default_->value, c.value) << c.text;
  }
  const Model inf = load_ok(symbol_pack("{\"default\": {\"value\": \"-Infinity\"}}"));
  // An infinity spelled out as text is kept as such, unlike the JSON number 1e999, which becomes
  // 0.0.
  EXPECT_EQ(inf.relations[0].symbols[0].default_->value, -std::numeric_limits<double>::infinity());
  // Digit separators, hexadecimal, a blank between digits, a doubled sign and an exponent without
  // digits are all refused, so the whole trimmed text has to be one plain decimal number.
  for (const char* bad : {"1_000", "0x10", "1 2", "--1", "e5"})
    EXPECT_EQ(load_error(symbol_pack(std::string("{\"default\": {\"value\": \"") + bad + "\"}}")),
              "invalid float literal")
        << bad;
}

TEST(PackStrings, ReadersOfTextsAndExpressionLists) {
  auto obj = json_parse("{\"a\": \"x\", \"b\": 3, \"l\": [\"p\", 1, \"q\", null], \"m\": \"no\"}");
  ASSERT_TRUE(obj);
  EXPECT_EQ(pack_string(*obj, "a"), "x");
  EXPECT_EQ(pack_string(*obj, "b"), "");
  EXPECT_EQ(pack_string(*obj, "zz"), "");
  // Asking a value that is not an object for a member gives an empty text and does not throw.
  EXPECT_EQ(pack_string(Json::array({"a"}), "a"), "");
  EXPECT_EQ(pack_string_list(*obj, "l"), (std::vector<std::string>{"p", "q"}));
  // A single text is not taken as a list of one.
  EXPECT_TRUE(pack_string_list(*obj, "m").empty());
  EXPECT_TRUE(pack_string_list(Json("l"), "l").empty());

  EXPECT_EQ(pack_expr_list(Json()).error().message, "expected a list");
  EXPECT_EQ(pack_expr_list(Json::object()).error().message, "expected a list");
  auto list = json_parse("[{\"s\": \"x\"}, {\"s\": 1}]");
  // One bad element fails the whole list, in contrast to pack_string_list, which skips what it
  // cannot use.
  EXPECT_EQ(pack_expr_list(*list).error().message, "bad symbol");
  // An empty list is valid, so only a missing or mistyped one is refused.
  EXPECT_EQ(pack_expr_list(Json::array()).value().size(), 0u);
}

}  // namespace
}  // namespace telvar
