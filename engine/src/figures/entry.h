// The engine's one entry for answer figures: a figures request as JSON text in, the figures as one JSON
// array out. The request and reply formats are fixed here; everything behind it works on typed values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"

namespace telvar {

class Json;
struct Model;

// Request keys, every one optional: "key", "target", "inputs" (at most 64 read), "budget", "ms", "clock".
// The reply is a compact array of {slug, kind, title, svg, caption} objects; "[]" for text that is not
// JSON. Reuses this thread's answer memo when it holds the answer of exactly this request. Never fails.
std::string fig_entry(const Model& model, std::string_view request);
// The same figures as typed records, for a caller in this process: none for text that is not JSON.
std::vector<Figure> fig_entry_figures(const Model& model, std::string_view request);

// The request's "budget": a number written with decimal digits alone that fits 64 unsigned bits.
std::optional<std::uint64_t> fig_request_budget(const Json& request);
// The request's "ms": a number that reads as a finite float above 0.
std::optional<double> fig_request_ms(const Json& request);
// The request's "clock": a JSON boolean as given; on for any other form or none.
bool fig_request_clock(const Json& request);

}  // namespace telvar
