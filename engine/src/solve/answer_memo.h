// The thread's one-slot memo of its last SOLVED answer, so that the figures asked right after a
// computation on the same thread take its answer instead of solving again. The compute path stores after
// every solve; the figure entry only looks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "answer.h"

namespace telvar {

class Json;

// The compact JSON text of [key, inputs, target] of a request object, each member unchanged (null when
// absent): the same inputs in another order give another key.
std::string engine_request_memo_key(const Json& request);

// After a solve: a SOLVED answer replaces the slot's entry with a copy of it, the request's memo key and the
// work units the solve cost; any other outcome empties the slot.
void engine_answer_memo_store(const Answer& answer, std::string memo_key, std::uint64_t work);

struct AnswerMemoHit {
  Answer answer;
  std::uint64_t work = 0;
};
// A copy of the slot's answer and its work when the slot's key is byte-equal to `memo_key`; the slot is
// left as it was.
std::optional<AnswerMemoHit> engine_answer_memo_lookup(std::string_view memo_key);

}  // namespace telvar
