// The action language and the sentence reader on any bytes. The first byte chooses the reader (its two
// low bits: a text line, a JSON step or a sentence) and, for a sentence, the saved window snapshot it is
// read against (the bits above); the rest is the input. Every action that a reader gives must read back
// from its canonical text as the same action, as far as the text holds it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "action/action_parse.h"
#include "base/json.h"
#include "base/unicode.h"
#include "fuzz_bounds.h"
#include "intent/intent_sentence.h"
#include "solve/engine_start.h"

namespace {

using namespace telvar;
using namespace telvar::desktop;

std::vector<Json>& snapshots() {
  static std::vector<Json> saved;
  return saved;
}

void check_read_back(const Action& action, std::string_view from) {
  const std::string text = action_to_text(action);
  auto again = action_parse_text(text);
  if (again && *again == action_text_form(action)) return;
  std::fprintf(stderr, "the canonical text does not read back\n  input: %.*s\n  text:  %s\n  read:  %s\n",
               static_cast<int>(from.size()), from.data(), text.c_str(),
               again ? action_to_text(*again).c_str() : ("! " + again.error()).c_str());
  std::abort();
}

}  // namespace

// The engine's start-up and the saved snapshots, once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine_start();
  // In name order: an input picks its snapshot by number, the same on every machine.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(TELVAR_FUZZ_SNAPSHOTS))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto snapshot = json_parse(text.str());
    if (!snapshot) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), snapshot.error().message.c_str());
      std::abort();
    }
    snapshots().push_back(std::move(*snapshot));
  }
  if (snapshots().empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::bound_input();
  switch (choice & 3) {
    case 1: {
      auto value = json_parse(input);
      if (!value) return 0;
      if (auto step = action_parse_json(*value)) check_read_back(step->action, input);
      return 0;
    }
    case 2: {
      // The sentence reader takes UTF-8 without U+0000 only: the control input, the step readers and the
      // command line see to it.
      if (!unicode::utf8_valid(input) || input.find('\0') != std::string_view::npos) return 0;
      const Json& snapshot = snapshots()[(choice >> 2) % snapshots().size()];
      auto reading = intent_read_sentence(input, snapshot);
      if (!reading) return 0;
      for (const Action& action : reading->actions) check_read_back(action, input);
      return 0;
    }
    default: {
      // Any bytes are read without fault; the control input refuses a line that is not UTF-8 first.
      auto action = action_parse_text(input);
      if (action && unicode::utf8_valid(input)) check_read_back(*action, input);
      return 0;
    }
  }
}
