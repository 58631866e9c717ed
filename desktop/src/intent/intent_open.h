// Opening a model or a capability by name ("open up the spatial lag calculator", "go to Orvalis"):
// one Open when a model's name or one capability fits or is clearly named, a message naming the pages
// and asking which when several fit as well, a message when none does.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

struct SearchHit;

// The verb phrases, in their order.
std::span<const std::string_view> intent_open_verbs();
// The verb phrases that only open a page ("open", "go to", "load"), never ask of one.
std::span<const std::string_view> intent_plain_open_verbs();
// Words that ask for a page rather than describe it ("where's", "I need", "calculator").
std::span<const std::string_view> intent_asking_words();
// The word without its apostrophes, as names are indexed: "moran's" is looked up as "morans".
IntentWord intent_without_apostrophes(const IntentWord& word);
// `symbols` are the input symbols that the later clauses of the sentence name; they pick among hits. A
// name that holds too few of a hit's words still opens the search's first hit when it leads clearly,
// unless a capability is open and the verb does not plainly ask to open another ("show me ...").
IntentAnswer intent_read_open(const std::vector<IntentWord>& words, std::span<const std::string> symbols,
                              bool capability_open = false);
// The word keys of a hit's title, capability id, topic and model name.
std::vector<std::string> intent_hit_words(const SearchHit& hit);
// True when a hit holds at least two thirds of the query words.
bool intent_hit_holds(const SearchHit& hit, const std::vector<std::string>& query);
// True when the first score wins outright over the second.
bool intent_score_wins(float first, float second);
// The pages that words describing a capability without a verb fit, best first: "where's the slippy map
// tile calculator?", "how do I find the catchment that drains to an outlet", "Zipf's law for city sizes".
// The words of asking ("where's", "how do I", "calculator") are left out; a page fits when its name holds
// most of the rest, or when the search finds it by far first and its name holds one of them.
std::vector<SearchHit> intent_pages_described(const std::vector<IntentWord>& words, std::string_view sentence);
// A page named without a verb by what the catalog says of it (what it is for, what it gives): an Open of
// the one page holding most of the words' keys (at least two and two thirds of them), a search where
// several hold as many, none where no page does. "A to B" and "I have A and want B" keep their way round.
std::optional<IntentAnswer> intent_open_by_catalog(const std::vector<IntentWord>& words);
// Of several pages that fit, the one the query keys clearly name: its key word for word, the only title or
// key holding them in the order typed, or the only title whose own name (before a qualifier) they are.
std::optional<std::size_t> intent_clearly_named(const std::vector<const SearchHit*>& hits,
                                                const std::vector<std::string>& query);
// Several pages fit `name` and none is clearly named: a search for it, with a reply naming the first four
// and how to choose.
IntentAnswer intent_several_fit(std::string_view name, const std::vector<const SearchHit*>& hits);

}  // namespace telvar::desktop
