#include "search_hit.h"

#include <algorithm>

namespace telvar::desktop {

std::weak_ordering search_hit_order(const SearchHit& first, const SearchHit& second) {
  if (first.score > second.score) return std::weak_ordering::less;
  if (first.score < second.score) return std::weak_ordering::greater;
  // std::string compares its bytes as unsigned char, the shorter of two prefixes first.
  if (const int by_model = first.model_id.compare(second.model_id); by_model != 0)
    return by_model < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
  const int by_key = first.key.compare(second.key);
  if (by_key != 0) return by_key < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

void order_search_hits(std::vector<SearchHit>& hits, std::size_t limit) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const SearchHit& a, const SearchHit& b) { return search_hit_order(a, b) < 0; });
  if (hits.size() > limit) hits.resize(limit);
}

std::optional<std::vector<SearchHit>> SearchMemo::find(std::string_view text, std::size_t limit) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (!filled_ || limit != limit_ || text != text_) return std::nullopt;
  return hits_;
}

void SearchMemo::replace(std::string text, std::size_t limit, std::vector<SearchHit> hits) {
  std::lock_guard<std::mutex> hold(lock_);
  filled_ = true;
  text_ = std::move(text);
  limit_ = limit;
  hits_ = std::move(hits);
}

SearchMemo& search_memo() {
  static SearchMemo memo;
  return memo;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<SearchHit> search_with_memo(std::string_view text, std::size_t limit, const EngineSearch& search,
                                        SearchMemo& memo) {
  const std::string_view query = trimmed(text);
  if (query.empty()) return {};
  if (auto hits = memo.find(query, limit)) return std::move(*hits);
  std::vector<SearchHit> hits = search(query);
  order_search_hits(hits, limit);
  memo.replace(std::string(query), limit, hits);
  return hits;
}

}  // namespace telvar::desktop
