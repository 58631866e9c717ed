// The desktop's search hits and the reading of ask replies, with canned replies, and a few real searches.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/json.h"
#include "search/capability_search.h"
#include "search/question_reading.h"

namespace telvar::desktop {
namespace {

// Joins the keys with single spaces, so that one string comparison checks which hits came back,
// how many and in what order. An empty list gives an empty string.
std::string keys(const std::vector<SearchHit>& hits) {
  std::string out;
  for (const SearchHit& h : hits) out += (out.empty() ? "" : " ") + h.key;
  return out;
}

// A text is split only where a complete number is followed by white space and a unit. "1e3 m"
// gives "1e3" and "m", while "12km" has no space, "1e m" has no exponent digits and "+. m" has no
// digits at all, so these stay whole with an empty unit. Values that are not texts are written
// out: null and an empty list as nothing, a flat list joined with ", ", but a list holding another
// list as compact JSON.
TEST(BridgeSearch, ValueAndUnitSplit) {
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {R"("52.2 deg")", {"52.2", "deg"}},
      {R"("1e3 m")", {"1e3", "m"}},
      {R"("-.5  m/s")", {"-.5", "m/s"}},
      {R"("12km")", {"12km", ""}},
      {R"(" 100 km ")", {"100", "km"}},
      {R"("100\u00a0km")", {"100", "km"}},  // any Unicode white space
      {R"("WGS84")", {"WGS84", ""}},
      {R"("1e m")", {"1e m", ""}},
      {R"("1e+5 Pa")", {"1e+5", "Pa"}},
      {R"("+. m")", {"+. m", ""}},
      {R"("52.2")", {"52.2", ""}},
      {R"(null)", {"", ""}},
      {R"(true)", {"true", ""}},
      {R"([1,"a",true,null])", {"1, a, true, null", ""}},
      {R"([])", {"", ""}},
      {R"([1,[2]])", {"[1,[2]]", ""}},
      {R"(1.50)", {"1.50", ""}},
      {R"({"a":1})", {R"({"a":1})", ""}},
  };
  for (const auto& [json, expected] : cases) {
    // The cases are JSON texts and are parsed first, because the function takes a JSON value. That
    // is how the bare number 1.50 can be checked to keep its last zero.
    const auto [value, unit] = search_value_and_unit(*json_parse(json));
    EXPECT_EQ(value, expected.first) << json;
    EXPECT_EQ(unit, expected.second) << json;
  }
}

// The title comes from the index, then from the engine's name, then from the key itself. The index
// entry is found by model and key together, so the known key under the model "elsewhere" gets no
// index title. A model that is not indexed shows its id as its display name.
TEST(BridgeSearch, HitsTakeTheIndexNamesAndFallBackToTheEngines) {
  const SearchHit known = search_hit_build("orvalis", "orv_geodesic_destination", "engine name", "engine topic", 2.5f);
  EXPECT_EQ(known.title, "Geodesic destination point on the ellipsoid (direct problem)");
  EXPECT_EQ(known.topic, "Ellipsoidal geodesy");
  EXPECT_EQ(known.model_display, "Orvalis");
  EXPECT_EQ(known.model_id, "orvalis");
  EXPECT_EQ(known.score, 2.5f);

  const SearchHit unknown = search_hit_build("orvalis", "orv_not_indexed", "engine name", "engine topic", 0);
  EXPECT_EQ(unknown.title, "engine name");
  EXPECT_EQ(unknown.topic, "engine topic");
  EXPECT_EQ(unknown.model_display, "Orvalis");
  EXPECT_EQ(search_hit_build("orvalis", "orv_not_indexed", "", "", 0).title, "orv_not_indexed");

  const SearchHit other = search_hit_build("elsewhere", "orv_geodesic_destination", "", "t", 0);
  EXPECT_EQ(other.title, "orv_geodesic_destination");
  EXPECT_EQ(other.topic, "t");
  EXPECT_EQ(other.model_display, "elsewhere");

  // A hit needs a text as its key, so the entry with key 3 and the one without a key are dropped.
  // A score that can't be used does not drop the hit: "high" is no number and 1e999 is beyond the
  // range of a float, so both become 0.
  const std::vector<SearchHit> hits = search_hits_from_reply(
      R"([{"key":"orv_b","name":"B","score":0.5},{"key":3,"score":9},{"name":"no key"},)"
      R"({"key":"orv_a","score":"high"},{"key":"orv_c","score":1e999},{"key":"orv_d","topic":"T","score":-2}])");
  ASSERT_EQ(keys(hits), "orv_b orv_a orv_c orv_d");  // the reply's order: the search orders them
  EXPECT_EQ(hits[0].score, 0.5f);
  EXPECT_EQ(hits[1].score, 0.0f);
  EXPECT_EQ(hits[2].score, 0.0f);
  EXPECT_EQ(hits[3].score, -2.0f);
  EXPECT_EQ(hits[3].topic, "T");
  // Valid JSON that is no list and text that is not JSON both give an empty result, so the caller
  // has no error to handle.
  EXPECT_TRUE(search_hits_from_reply("{}").empty());
  EXPECT_TRUE(search_hits_from_reply("[").empty());
}

TEST(BridgeSearch, RealSearchesAreOrderedAndRemembered) {
  // The ideographic space U+3000 counts as blank too, so a text made of it gives no hits.
  EXPECT_TRUE(search_capabilities(" \u3000\t", 60).empty());
  const std::vector<SearchHit> hits = search_capabilities("  geodesic destination ", 60);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().key, "orv_geodesic_destination");
  // The order function is a three-way comparison, and a result of 0 or less means that the left
  // hit may stand before the right one. Comparing neighbours is enough to check the whole list.
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_TRUE(search_hit_order(hits[i - 1], hits[i]) <= 0);
  // White space around the words must not change the hits or their order.
  EXPECT_EQ(keys(search_capabilities("geodesic destination", 60)), keys(hits));
  EXPECT_EQ(search_capabilities("geodesic destination", 1).size(), 1u);
}

// Once an exception has left the memo broken, it must neither answer a lookup nor be used again,
// while searching still works. The counter shows this: one search before the break and one for
// each of the two calls after it make 3. A memo that was merely emptied would answer the last call
// itself and leave the count at 2.
TEST(BridgeSearch, ABrokenMemoIsSkippedAndSearchesGoOn) {
  SearchMemo memo;
  int searches = 0;
  const EngineSearch search = [&](std::string_view) {
    ++searches;
    return std::vector<SearchHit>{search_hit_build("orvalis", "orv_a", "A", "", 1)};
  };
  EXPECT_EQ(keys(search_with_memo("x", 5, search, memo)), "orv_a");
  // The exception must reach the caller with its own type as well as mark the memo as broken.
  EXPECT_THROW(memo.hold([] { throw std::runtime_error("out of memory"); }), std::runtime_error);
  EXPECT_TRUE(memo.broken());
  EXPECT_FALSE(memo.find("x", 5));
  EXPECT_EQ(keys(search_with_memo("x", 5, search, memo)), "orv_a");
  EXPECT_EQ(keys(search_with_memo("x", 5, search, memo)), "orv_a");
  EXPECT_EQ(searches, 3);
}

// A canned ask result; a text that is not JSON stands for a result that is no object.
Json reply_json(std::string_view text) {
  Result<Json> parsed = json_parse(text);
  return parsed ? std::move(*parsed) : Json();
}

// Canned engine searches: the score search answers `score_reply`; the desktop's search lists seven hits.
struct Searches {
  // The destination stands second with 1.25, behind another key with 3. A reading that took the
  // first score instead of looking up its own key would show 3.
  std::string score_reply = R"([{"key":"orv_other","score":3},{"key":"orv_geodesic_destination","score":1.25}])";
  int engine_calls = 0;
  std::vector<std::pair<std::string, std::size_t>> capability_calls;
  // Both functions capture this object by pointer, so it must outlive the returned searches. The
  // tests keep it as a local variable for that reason.
  ReadingSearches get() {
    return {[this](std::string_view, std::size_t limit) {
              ++engine_calls;
              // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be
              // used in a function that returns one.
              EXPECT_EQ(limit, 20u);
              return score_reply;
            },
            [this](std::string_view text, std::size_t limit) {
              capability_calls.emplace_back(std::string(text), limit);
              std::vector<SearchHit> hits;
              for (const char* key : {"orv_s1", "orv_s2", "orv_s3", "orv_s4", "orv_s5", "orv_s6", "orv_s7"})
                hits.push_back(search_hit_build("orvalis", key, "", "", 1));
              // Seven hits are prepared and then cut to the limit asked for, so "orv_s7" is
              // missing from a result only if the caller passed 6 or less.
              hits.resize(std::min(hits.size(), limit));
              return hits;
            }};
  }
};

// "... in nautical miles": the unit asked, and the output it is asked of when the question named none.
TEST(BridgeReading, TheUnitAskedAndItsOutput) {
  Searches searches;
  const Reading reading = search_reading_from_reply(
      reply_json(R"({"capability":"orv_geodesic_midpoint","outcome":"SOLVED","target":null,)"
                 R"("answer":{"outcome":"SOLVED"},"asked":{"output":"distance","value":474.99,"unit":"nmi"}})"),
      "q", searches.get());
  ASSERT_TRUE(std::holds_alternative<ReadAs>(reading));
  EXPECT_EQ(std::get<ReadAs>(reading).asked, "distance");
  EXPECT_EQ(std::get<ReadAs>(reading).asked_unit, "nmi");
}

TEST(BridgeReading, ReadAsACapability) {
  Searches searches;
  // The reply mixes good and bad entries on purpose. The request's inputs win over the top-level
  // ones, so "ignored" must not show up among the values, and the 3 in "needs" is skipped because
  // it is no text.
  const Reading reading = search_reading_from_reply(reply_json(
      R"({"capability":"orv_geodesic_destination","name":"Geodesic destination","outcome":"SOLVED","message":"",)"
      R"("request":{"inputs":{"lat1":52.2,"distance":"100 km","ellipsoid":"WGS84"},"target":"lat2"},)"
      R"("inputs":{"ignored":1},"needs":["x",3,"y"],"answer":{"outcome":"SOLVED"},)"
      R"("alternatives":[{"capability":"orv_a","name":"A"},{"capability":"orv_geodesic_destination"},)"
      R"({"capability":"orv_a"},{"capability":7},{"capability":"orv_b"},{"capability":"orv_c"},)"
      R"({"capability":"orv_d"},{"capability":"orv_e"},{"capability":"orv_f"},{"capability":"orv_g"}]})"),
      "geodesic destination", searches.get());
  ASSERT_TRUE(std::holds_alternative<ReadAs>(reading));
  const ReadAs& read = std::get<ReadAs>(reading);
  EXPECT_EQ(read.hit.key, "orv_geodesic_destination");
  EXPECT_EQ(read.hit.title, "Geodesic destination point on the ellipsoid (direct problem)");  // the index's
  EXPECT_EQ(read.hit.score, 1.25f);
  ASSERT_EQ(read.values.size(), 3u);
  EXPECT_EQ(read.values[0].name, "lat1");
  // The reply holds 52.2 as a bare number, and the reading turns it into text.
  EXPECT_EQ(read.values[0].value, "52.2");
  EXPECT_EQ(read.values[1].value, "100");
  EXPECT_EQ(read.values[1].unit, "km");
  EXPECT_EQ(read.values[2].value, "WGS84");
  // Ten alternatives go in. The capability already read, the second "orv_a" and the key 7 are left
  // out, which leaves seven, and the limit of six then cuts "orv_g".
  EXPECT_EQ(keys(read.alternatives), "orv_a orv_b orv_c orv_d orv_e orv_f");
  EXPECT_EQ(read.alternatives[0].title, "A");
  EXPECT_EQ(read.alternatives[0].score, 0.0f);
  EXPECT_EQ(read.outcome, Outcome::Solved);
  EXPECT_EQ(read.needs, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(read.target, "lat2");
  EXPECT_TRUE(read.answered);
  // One score search is enough for the reading. The desktop's own search is only needed when there
  // is nothing to offer from the reply.
  EXPECT_EQ(searches.engine_calls, 1);
  EXPECT_TRUE(searches.capability_calls.empty());
}

TEST(BridgeReading, ReadAsRules) {
  struct Case {
    const char* reply;
    float score;
    const char* values;  // name=value|unit, ...
    bool answered;
    std::optional<std::string> target;
  };
  // The second case has a list where the request's inputs should be an object, so the top-level
  // inputs serve, and its target 5 is no text and is dropped. An answer counts when it is present
  // and not null, even if it is an empty object, but not when the reply's own outcome is
  // AMBIGUOUS, as the third case shows.
  const Case cases[] = {
      // The top-level inputs serve when the request has none; an unlisted capability scores 0.
      {R"({"capability":"orv_z","inputs":{"a":"1 m"},"answer":null,"outcome":"NEEDS_INPUT"})", 0, "a=1|m", false,
       std::nullopt},
      {R"({"capability":"orv_z","request":{"inputs":[1],"target":5},"inputs":{"b":[1,2]},"answer":{}})", 0,
       "b=1, 2|", true, std::nullopt},
      {R"({"capability":"orv_other","outcome":"AMBIGUOUS","answer":{"outcome":"SOLVED"}})", 3, "", false,
       std::nullopt},
      {R"({"capability":"orv_other","request":{"target":"x"}})", 3, "", false, "x"},
  };
  for (const Case& c : cases) {
    Searches searches;
    const Reading reading = search_reading_from_reply(reply_json(c.reply), "q", searches.get());
    ASSERT_TRUE(std::holds_alternative<ReadAs>(reading)) << c.reply;
    const ReadAs& read = std::get<ReadAs>(reading);
    EXPECT_EQ(read.hit.score, c.score) << c.reply;
    std::string values;
    for (const ReadValue& v : read.values) values += (values.empty() ? "" : ", ") + v.name + "=" + v.value + "|" + v.unit;
    EXPECT_EQ(values, c.values) << c.reply;
    EXPECT_EQ(read.answered, c.answered) << c.reply;
    EXPECT_EQ(read.target, c.target) << c.reply;
  }
  // A score search whose reply can't be read must not spoil the reading: the capability stays and
  // its score is 0.
  Searches broken;
  broken.score_reply = "not json";
  const Reading reading = search_reading_from_reply(reply_json(R"({"capability":"orv_other"})"), "q", broken.get());
  // If the reading were not a ReadAs, std::get would throw and the test would fail here.
  EXPECT_EQ(std::get<ReadAs>(reading).hit.score, 0.0f);
  EXPECT_EQ(std::get<ReadAs>(reading).hit.title, "orv_other");  // no index entry, no engine name
}

// The reply's message is shown only if the outcome is AMBIGUOUS and the message is a text;
// otherwise the fixed message replaces it, as with "engine words". The reply's alternatives become
// the closest hits, at most six, and the desktop's search runs only if there are none. Unlike in a
// ReadAs, a repeated alternative stays, so "orv_b" appears twice in the third case.
TEST(BridgeReading, NotReadBanners) {
  struct Case {
    const char* reply;
    const char* message;
    const char* closest;
    bool searched;
  };
  const Case cases[] = {
      {"{}", k_not_read_message.data(), "orv_s1 orv_s2 orv_s3 orv_s4 orv_s5 orv_s6", true},
      {"not json", k_not_read_message.data(), "orv_s1 orv_s2 orv_s3 orv_s4 orv_s5 orv_s6", true},
      {R"({"capability":null,"outcome":"AMBIGUOUS","message":"Which one?",)"
       R"("alternatives":[{"capability":"orv_b"},{"capability":"orv_a"},{"capability":"orv_b"}]})",
       "Which one?", "orv_b orv_a orv_b", false},
      {R"({"outcome":"OUT_OF_SCOPE","message":"engine words","alternatives":[{"capability":"orv_a"}]})",
       k_not_read_message.data(), "orv_a", false},
      {R"({"outcome":"AMBIGUOUS","message":7,"alternatives":[{"capability":"a"},{"capability":"b"},)"
       R"({"capability":"c"},{"capability":"d"},{"capability":"e"},{"capability":"f"},{"capability":"g"}]})",
       k_not_read_message.data(), "a b c d e f", false},
      {R"({"outcome":"AMBIGUOUS","message":"Which one?","alternatives":[]})", "Which one?",
       "orv_s1 orv_s2 orv_s3 orv_s4 orv_s5 orv_s6", true},
  };
  for (const Case& c : cases) {
    Searches searches;
    const Reading reading = search_reading_from_reply(reply_json(c.reply), "what is it", searches.get());
    ASSERT_TRUE(std::holds_alternative<NotRead>(reading)) << c.reply;
    EXPECT_EQ(std::get<NotRead>(reading).message, c.message) << c.reply;
    EXPECT_EQ(keys(std::get<NotRead>(reading).closest), c.closest) << c.reply;
    EXPECT_EQ(searches.capability_calls.size(), c.searched ? 1u : 0u) << c.reply;
    // The fallback search gets the question as typed and a limit of 6. The case's own flag guards
    // the access, because the list of calls is empty in the other cases.
    if (c.searched) {
      EXPECT_EQ(searches.capability_calls[0], (std::pair<std::string, std::size_t>{"what is it", 6}));
    }
    // With no capability read there is no score to look up.
    EXPECT_EQ(searches.engine_calls, 0);
  }
}

// A blank question gets its own message and an empty list of closest hits. Spaces, a tab and the
// em space U+2003 all count as blank.
TEST(BridgeReading, ABlankQuestionAsksNothing) {
  for (const char* question : {"", "   ", "\t\u2003"}) {
    const Reading reading = search_read_question(question);
    ASSERT_TRUE(std::holds_alternative<NotRead>(reading));
    EXPECT_EQ(std::get<NotRead>(reading).message, "Type a question, e.g. one of the worked examples.");
    EXPECT_TRUE(std::get<NotRead>(reading).closest.empty());
  }
}

}  // namespace
}  // namespace telvar::desktop

namespace telvar::desktop {
namespace {

TEST(BridgeReading, RealQuestions) {
  const Reading worked = search_read_question(
      "  Geodesic destination: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km, ellipsoid = WGS84 ");
  ASSERT_TRUE(std::holds_alternative<ReadAs>(worked));
  const ReadAs& read = std::get<ReadAs>(worked);
  EXPECT_EQ(read.hit.key, "orv_geodesic_destination");
  EXPECT_EQ(read.hit.topic, "Ellipsoidal geodesy");
  EXPECT_EQ(read.outcome, Outcome::Solved);
  EXPECT_TRUE(read.answered);
  std::string values;
  for (const ReadValue& v : read.values) values += v.name + "=" + v.value + (v.unit.empty() ? "" : " " + v.unit) + ";";
  // The inputs come in alphabetical order, not in the order of the question, and 45 comes back as
  // "45.0". Only the distance was given with a unit.
  EXPECT_EQ(values, "azimuth=45.0;distance=100 km;ellipsoid=WGS84;lat1=52.2;lon1=0.12;");
  for (const SearchHit& alternative : read.alternatives) EXPECT_NE(alternative.key, read.hit.key);

  // One word is enough to pick a capability but gives no input values, so the reading has no
  // answer and lists what it still needs.
  const Reading partial = search_read_question("geodesic");
  ASSERT_TRUE(std::holds_alternative<ReadAs>(partial));
  const ReadAs& guess = std::get<ReadAs>(partial);
  EXPECT_FALSE(guess.answered);
  EXPECT_FALSE(guess.needs.empty());
  EXPECT_GT(guess.hit.score, 0.0f);  // found among the 20 best hits of the same words
  EXPECT_LE(guess.alternatives.size(), 6u);
  for (const SearchHit& alternative : guess.alternatives) EXPECT_NE(alternative.key, guess.hit.key);

  const Reading unread = search_read_question("zzzz qqqq");
  ASSERT_TRUE(std::holds_alternative<NotRead>(unread));
  EXPECT_EQ(std::get<NotRead>(unread).message, k_not_read_message);
  // The closest hits must be the same as a direct search with limit 6, in the same order.
  // Comparing the two keeps the test independent of which keys these are.
  EXPECT_EQ(keys(std::get<NotRead>(unread).closest), keys(search_capabilities("zzzz qqqq", 6)));
}

}  // namespace
}  // namespace telvar::desktop
