/*
 * Pins how search hits are ranked and how a repeated query is answered. Small helpers build hits
 * and flatten a list to its keys, so that an order can be compared as one string. The ordering
 * cases sort and cut such lists; the memo test drives a counting search through one shared memo,
 * so its calls build on each other and their order matters.
 */
#include "search/search_hit.h"

#include <gtest/gtest.h>

namespace telvar::desktop {
namespace {

SearchHit hit(const char* key, float score, const char* model = "orvalis") {
  return SearchHit{key, std::string("title of ") + key, "topic", "Orvalis", model, score};
}

std::string keys(const std::vector<SearchHit>& hits) {
  std::string out;
  for (const SearchHit& h : hits) out += (out.empty() ? "" : " ") + h.key;
  return out;
}

TEST(SearchHitOrder, Table) {
  struct Case {
    std::vector<SearchHit> hits;
    const char* expected;
  };
  const Case cases[] = {
      {{hit("orv_a", 0.25f), hit("orv_z", 0.5f)}, "orv_z orv_a"},  // score first, whatever the ids
      {{hit("orv_geodesic_polygon_area", 1), hit("orv_geodesic_midpoint", 1), hit("orv_geodesic_destination", 1)},
       "orv_geodesic_destination orv_geodesic_midpoint orv_geodesic_polygon_area"},
      {{hit("orv_utm_zone_x", 1), hit("orv_utm_zone", 1)}, "orv_utm_zone orv_utm_zone_x"},  // a prefix first
      {{hit("orv_b", 1, "zeta"), hit("orv_c", 1, "alpha")}, "orv_c orv_b"},           // model id before key
      {{hit("orv_\xc3\xa9", 1), hit("orv_z", 1)}, "orv_z orv_\xc3\xa9"},             // unsigned bytes
      {{hit("orv_b", -1), hit("orv_a", 0), hit("orv_c", 2)}, "orv_c orv_a orv_b"},
      {{}, ""},
      {{hit("orv_only", 0)}, "orv_only"},
  };
  for (const Case& c : cases) {
    std::vector<SearchHit> hits = c.hits;
    order_search_hits(hits, 10);
    EXPECT_EQ(keys(hits), c.expected);
  }
}

TEST(SearchHitOrder, EqualHitsKeepTheirOrderAndTheLimitCuts) {
  // These two compare equal although their titles differ, so the titles can show afterwards that
  // neither overtook the other.
  SearchHit first = hit("orv_a", 1), second = hit("orv_a", 1);
  second.title = "second";
  EXPECT_EQ(search_hit_order(first, second), std::weak_ordering::equivalent);
  std::vector<SearchHit> hits = {hit("orv_c", 0), first, second, hit("orv_b", 3)};
  // The scores 3, 1, 1 and 0 meet a limit of 3, which drops `orv_c`.
  order_search_hits(hits, 3);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].key, "orv_b");
  EXPECT_EQ(hits[1].title, "title of orv_a");
  EXPECT_EQ(hits[2].title, "second");
}

TEST(SearchMemo, RepeatedQueryIsAnsweredWithoutASearch) {
  SearchMemo memo;
  int searches = 0;
  std::string asked;
  const EngineSearch search = [&](std::string_view text) {
    ++searches;
    asked = text;
    return std::vector<SearchHit>{hit("orv_b", 1), hit("orv_a", 1), hit("orv_c", 2)};
  };
  EXPECT_TRUE(search_with_memo(" \t ", 5, search, memo).empty());
  EXPECT_EQ(searches, 0);
  // Scores b=1, a=1, c=2 rank as c, a, b, and the limit of 2 then drops b. The search receives the
  // text already trimmed.
  EXPECT_EQ(keys(search_with_memo("  geodesic ", 2, search, memo)), "orv_c orv_a");
  EXPECT_EQ(asked, "geodesic");
  EXPECT_EQ(keys(search_with_memo("geodesic", 2, search, memo)), "orv_c orv_a");
  EXPECT_EQ(searches, 1);
  // An answer is remembered together with its limit: two kept hits cannot serve a request for
  // three.
  EXPECT_EQ(keys(search_with_memo("geodesic", 3, search, memo)), "orv_c orv_a orv_b");  // another limit
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(keys(*memo.find("geodesic", 3)), "orv_c orv_a orv_b");
  EXPECT_FALSE(memo.find("geodesic", 2));  // replaced
  EXPECT_FALSE(memo.find("Geodesic", 3));
}

}  // namespace
}  // namespace telvar::desktop
