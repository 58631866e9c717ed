// The `eval` verb: one Python expression per line of standard input, one line of output each (the
// repr of the value, or the error as CPython prints a traceback's last line). Empty lines are
// skipped; a line longer than a request may be is answered with an error line and not kept.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "evaluator/pyeval.h"
#include "solve/engine.h"
#include "verbs.h"

namespace {

// Standard input cut into lines, read in blocks. A line of more than `most` bytes is not kept: its
// bytes are dropped as they come, so that one endless line never fills the memory.
class LineReader {
 public:
  enum class Got { Line, TooLong, End };

  Got next(std::string& line, std::size_t most) {
    line.clear();
    bool too_long = false;
    for (;;) {
      if (at_ == end_) {
        at_ = 0;
        end_ = std::fread(block_, 1, sizeof block_, stdin);
        if (end_ == 0) return too_long ? Got::TooLong : line.empty() ? Got::End : Got::Line;  // no line end at the end
      }
      const char* start = block_ + at_;
      const auto* found = static_cast<const char*>(std::memchr(start, '\n', end_ - at_));
      const std::size_t length = static_cast<std::size_t>((found != nullptr ? found : block_ + end_) - start);
      at_ += length + (found != nullptr ? 1 : 0);
      if (!too_long && length <= most - line.size()) {
        line.append(start, length);
      } else {
        too_long = true;
        line.clear();
      }
      if (found != nullptr) return too_long ? Got::TooLong : Got::Line;
    }
  }

 private:
  char block_[1 << 16];
  std::size_t at_ = 0, end_ = 0;
};

}  // namespace

int run_eval_verb() {
  std::ios::sync_with_stdio(false);
  LineReader in;
  std::string line;
  for (LineReader::Got got; (got = in.next(line, telvar::k_request_max_bytes)) != LineReader::Got::End;) {
    if (got == LineReader::Got::TooLong) {
      std::cout << "Unsupported: the line holds more than " << telvar::k_request_max_bytes
                << " bytes (16 MiB), the most a line may hold\n";
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a CRLF line end
    if (line.empty()) continue;
    std::cout << telvar::pyeval::pyeval_line(line) << '\n';
  }
  std::cout.flush();
  return 0;
}
