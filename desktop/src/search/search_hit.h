// Search hits of the desktop's search, their one fixed order, and the memo of the last search, so that the
// same query always lists the same capabilities in the same places and a repeated query costs no search.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvar::desktop {

struct SearchHit {
  std::string key;    // capability id
  std::string title;
  std::string topic;
  std::string model_display;
  std::string model_id;
  float score = 0.0f;  // never NaN: a missing or non-finite score is read as 0
};

// less: the first hit goes before the second. Higher score first, then the smaller model id, then the
// smaller capability id, both as byte strings; equal hits are left to the stability of the sort.
std::weak_ordering search_hit_order(const SearchHit& first, const SearchHit& second);

// Puts hits in search_hit_order (stable) and keeps the first `limit`.
void order_search_hits(std::vector<SearchHit>& hits, std::size_t limit);

// The last search: its trimmed text, its limit and its ordered, cut hits. The lock is held only while the
// entry is compared, copied or replaced, never while a search runs. An exception that leaves a holder of
// the lock (a copy that ran out of memory) may have left the entry half written: the memo is then broken
// and skipped for good, and searches go on without it.
class SearchMemo {
 public:
  // A copy of the entry's hits when `text` and `limit` are the entry's.
  std::optional<std::vector<SearchHit>> find(std::string_view text, std::size_t limit);
  void replace(std::string text, std::size_t limit, std::vector<SearchHit> hits);

  // Runs `work` under the lock unless the memo is broken; an exception from it breaks the memo and goes on.
  void hold(const std::function<void()>& work);
  bool broken() const;

 private:
  mutable std::mutex lock_;
  bool broken_ = false;
  bool filled_ = false;
  std::string text_;
  std::size_t limit_ = 0;
  std::vector<SearchHit> hits_;
};

// The process-wide memo of the desktop's search.
SearchMemo& search_memo();

// The search through a memo: the text trimmed of white space at both ends; an empty text gives no hits; a
// text and limit equal to the memo's give a copy of its hits; otherwise `search` runs, its hits are ordered,
// cut to the limit and stored in the memo.
using EngineSearch = std::function<std::vector<SearchHit>(std::string_view text)>;
std::vector<SearchHit> search_with_memo(std::string_view text, std::size_t limit, const EngineSearch& search,
                                        SearchMemo& memo);

}  // namespace telvar::desktop
