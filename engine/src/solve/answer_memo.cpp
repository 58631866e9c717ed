#include "answer_memo.h"

#include <utility>

#include "base/json.h"

namespace telvar {

namespace {

struct MemoEntry {
  Answer answer;
  std::string key;
  std::uint64_t work = 0;
};

// Made empty on the thread's first use and released with the thread.
thread_local std::optional<MemoEntry> t_answer_memo;

}  // namespace

std::string engine_request_memo_key(const Json& request) {
  // The text of [key, inputs, target], written piece by piece: a copy of a large request's inputs would cost
  // more than the solve.
  std::string out = "[";
  for (std::string_view member : {"key", "inputs", "target"}) {
    if (out.size() > 1) out += ',';
    const Json* value = request.find(member);
    out += value ? json_write(*value) : "null";
  }
  out += ']';
  return out;
}

void engine_answer_memo_store(const Answer& answer, std::string memo_key, std::uint64_t work) {
  if (answer.outcome != Outcome::Solved) {
    t_answer_memo.reset();
    return;
  }
  t_answer_memo = MemoEntry{answer, std::move(memo_key), work};
}

std::optional<AnswerMemoHit> engine_answer_memo_lookup(std::string_view memo_key) {
  if (!t_answer_memo || t_answer_memo->key != memo_key) return std::nullopt;
  return AnswerMemoHit{t_answer_memo->answer, t_answer_memo->work};
}

}  // namespace telvar
