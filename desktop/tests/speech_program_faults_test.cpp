// The speech program at its worst: clips cut short or too short for their words, a program that hangs or
// floods its error output, a damaged clip in the cache, and output folders whose names a shell would read.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop_test_support.h"
#include "record/narration_speech.h"
#include "test_timing.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) {
  return le16(static_cast<std::uint16_t>(v & 0xffff)) + le16(static_cast<std::uint16_t>(v >> 16));
}

// A mono 16-bit WAV at 8000 Hz of `samples` samples of 3000, whose header may claim more sound than it holds.
std::string wav(std::uint32_t samples, std::uint32_t claimed_extra = 0) {
  const std::string data(samples * 2, '\x0b');
  const std::uint32_t data_size = samples * 2 + claimed_extra;
  const std::string body = "WAVE" "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) +
                           le16(16) + "data" + le32(data_size) + data;
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size()) + claimed_extra) + body;
}

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// Only a clip that reads whole and is long enough for its words enters the cache; a failing one, and the
// part file it was written as, are gone, and the next run asks the program again.
TEST(HostileChildSpeech, BadClipsNeverEnterTheCache) {
  const fs::path folder = testing::make_temp_folder("telvar-speech-faults-");
  struct Case {
    const char* what;
    std::string clip;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      // A full disk: the program exits 0 and its header claims what never reached the disk.
      {"header claims more", wav(800, 4000), "one", "cut short: it holds 1644 of its 5644 bytes"},
      {"data claims more", wav(800).replace(40, 4, le32(1600 + 4000)), "one",
       "cut short: its sound holds 1600 of its 5600 bytes"},
      // A header put right after the disk filled: whole, but far too short for its words.
      {"too short", wav(800), "a narration of eight words, spoken in full",
       "0.100 s of sound is too short for 8 words (at least 0.320 s)"},
      {"not a WAV", "RIFF", "one", "not a WAV file"},
  };
  for (const Case& c : cases) {
    const fs::path cache = folder / "cache";
    const fs::path sample = folder / "sample.wav";
    testing::write_file(sample, c.clip);
    const std::vector<std::string> command = {"sh", "-c", "cat >/dev/null; cp \"$0\" \"$1\"", sample.string(), "{wav}"};
    auto spoken = narrate_synthesize(command, cache, c.text);
    ASSERT_FALSE(spoken) << c.what;
    EXPECT_EQ(spoken.error(), std::string("the text-to-speech program sh wrote a bad clip: ") + c.error) << c.what;
    EXPECT_EQ(files_in(cache), std::vector<std::string>{}) << c.what;
  }
  // A damaged clip already in the cache is spoken again rather than failing every run.
  const fs::path cache = folder / "cache";
  const fs::path sample = folder / "sample.wav";
  testing::write_file(sample, wav(800));
  const std::vector<std::string> command = {"sh", "-c", "cat >/dev/null; cp \"$0\" \"$1\"", sample.string(), "{wav}"};
  const fs::path cached = cache / (speech_cache_key(command, "one") + ".wav");
  testing::write_file(cached, wav(800, 4000));
  auto again = narrate_synthesize(command, cache, "one");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(testing::read_file(cached), wav(800));
  // A program writing to a stream leaves the sizes it could not go back to (espeak-ng's --stdout writes
  // these two): the clip is whole, and is read to its end.
  testing::write_file(sample, wav(800).replace(4, 4, le32(0x7ffff024)).replace(40, 4, le32(0x7ffff000)));
  auto streamed = narrate_synthesize(command, folder / "streamed", "one");
  ASSERT_TRUE(streamed) << streamed.error();
  EXPECT_EQ(streamed->sample_rate, 8000u);
}

// A program that hangs is ended at its deadline and named; one that floods its error output is drained
// and its last line reported.
TEST(HostileChildSpeech, HangingAndFloodingPrograms) {
  const fs::path cache = testing::make_temp_folder("telvar-speech-hang-") / "cache";
  const auto start = std::chrono::steady_clock::now();
  auto hung = narrate_synthesize({"sleep", "30"}, cache, "hello", 0.5);
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::k_hang_time);
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error(), "text-to-speech: sleep ran past its deadline of 0.5 s and was ended");
  EXPECT_EQ(files_in(cache), std::vector<std::string>{});

  // 100 kB of text, unread, with 20 MB of error output: neither pipe may stall the other.
  auto flooded = narrate_synthesize({"sh", "-c", "yes flood | head -n 3000000 >&2; echo '  out of voices' >&2; exit 4"},
                                    cache, std::string(100000, 'w'), 30);
  ASSERT_FALSE(flooded);
  EXPECT_EQ(flooded.error(), "the text-to-speech program failed (exit code: 4):   out of voices");
  EXPECT_GT(narrate_speech_deadline(std::string(1000, 'w')), narrate_speech_deadline("w"));
}

// "{wav}" goes into a shell's script quoted, and everywhere else as it is.
TEST(HostileChildSpeech, TheClipPathIsQuotedOnlyForAShellScript) {
  const fs::path wav_path = "/o p/it's $(touch P).wav";
  const std::string quoted = "'/o p/it'\\''s $(touch P).wav'";
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{"sh", "-c", "speak -w {wav}"}, {"-c", "speak -w " + quoted}},
      {{"/bin/bash", "-ec", "speak -w {wav}"}, {"-ec", "speak -w " + quoted}},
      // After the script the arguments are the script's own: passed as they are.
      {{"sh", "-c", "speak -w \"$0\"", "{wav}"}, {"-c", "speak -w \"$0\"", wav_path.string()}},
      {{"sh", "speak.sh", "{wav}"}, {"speak.sh", wav_path.string()}},
      {{"espeak-ng", "-c", "{wav}"}, {"-c", wav_path.string()}},
      {{"espeak-ng", "--stdin", "-w", "{wav}"}, {"--stdin", "-w", wav_path.string()}},
  };
  for (const Case& c : cases) EXPECT_EQ(narrate_command_args(c.command, wav_path), c.args) << c.command[2];
}

// A shell command speaks into output folders whose names hold what a shell would run, split or end.
TEST(HostileChildSpeech, ShellCommandsSpeakIntoAnyFolder) {
  const fs::path folder = testing::make_temp_folder("telvar-speech-quoting-");
  const std::vector<std::string> command = {"sh", "-c", "espeak-ng --stdin -w {wav}"};
  for (const char* name : {"o$(touch P)", "o p", "it's"}) {
    const fs::path cache = folder / name / "tts-cache";
    auto spoken = narrate_synthesize(command, cache, "Hello there.");
    ASSERT_TRUE(spoken) << name << ": " << spoken.error() << " (espeak-ng is needed here)";
    EXPECT_GT(spoken->samples.size(), 1000u) << name;
    EXPECT_TRUE(fs::exists(cache / (speech_cache_key(command, "Hello there.") + ".wav"))) << name;
  }
  EXPECT_FALSE(fs::exists("P"));
  EXPECT_FALSE(fs::exists(folder / "P"));
  EXPECT_FALSE(fs::exists(folder / "o$(touch P)" / "P"));
}

}  // namespace
}  // namespace telvar::desktop
