// The speech program at its worst: clips cut short or too short for their words, a program that hangs or
// floods its error output, a damaged clip in the cache, and output folders whose names a shell would read.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/json.h"
#include "base/unicode.h"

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
       "0.100 s of sound is too short for 8 words (at least 0.800 s)"},
      {"not a WAV", "RIFF", "one", "not a WAV file"},
      // Text where a clip should be: no header's sizes to be cut short of.
      {"text", std::string("Hello there, this is no sound.\n"), "one", "not a WAV file"},
      // A header that is no speech: 96 KB at 0 Hz would be taken for hours of narration.
      {"rate 0", wav(800).replace(24, 4, le32(0)), "one", "its sample rate is 0 Hz: speech has at least 8000 Hz"},
      {"rate 1", wav(800).replace(24, 4, le32(1)), "one", "its sample rate is 1 Hz: speech has at least 8000 Hz"},
      {"rate 7999", wav(800).replace(24, 4, le32(7999)), "one",
       "its sample rate is 7999 Hz: speech has at least 8000 Hz"},
      {"no channels", wav(800).replace(22, 2, le16(0)), "one", "its header gives no channels"},
      {"far too long", wav(8000 * 31), "one", "31.000 s of sound is far too long for 3 characters (at most 30.750 s)"},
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
  // A damaged clip already in the cache, or one that is no speech, is spoken again rather than failing (or
  // lasting hours in) every run.
  const fs::path cache = folder / "cache";
  const fs::path sample = folder / "sample.wav";
  testing::write_file(sample, wav(1600));
  const std::vector<std::string> command = {"sh", "-c", "cat >/dev/null; cp \"$0\" \"$1\"", sample.string(), "{wav}"};
  const fs::path cached = cache / (speech_cache_key(command, "one") + ".wav");
  for (const std::string& kept : {wav(1600, 4000), wav(48000).replace(24, 4, le32(0))}) {
    testing::write_file(cached, kept);
    auto again = narrate_synthesize(command, cache, "one");
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->sample_rate, 8000u);
    EXPECT_EQ(testing::read_file(cached), wav(1600));
  }
  // A program writing to a stream leaves the sizes it could not go back to (espeak-ng's --stdout writes
  // these two): the clip is whole, and is read to its end.
  testing::write_file(sample, wav(1600).replace(4, 4, le32(0x7ffff024)).replace(40, 4, le32(0x7ffff000)));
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

// "{wav}" never enters a shell's script, however the script quotes it or the shell is started: there it
// reads the variable that holds the path, fit for the quotes around it. Everywhere else it is the path.
TEST(HostileChildSpeech, NoPathEntersAShellScript) {
  const fs::path wav_path = "/o p/it's $(touch P).wav";
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{"sh", "-c", "speak -w {wav}"}, {"-c", "speak -w \"$TELVAR_WAV\""}},
      {{"sh", "-c", "speak -w '{wav}'"}, {"-c", "speak -w ''\"$TELVAR_WAV\"''"}},
      {{"sh", "-c", "speak -w \"{wav}\" 'it''s' \\'{wav}"}, {"-c", "speak -w \"${TELVAR_WAV}\" 'it''s' \\'\"$TELVAR_WAV\""}},
      {{"/bin/bash", "-ec", "speak -w {wav}"}, {"-ec", "speak -w \"$TELVAR_WAV\""}},
      {{"env", "sh", "-c", "speak -w '{wav}'"}, {"sh", "-c", "speak -w ''\"$TELVAR_WAV\"''"}},
      {{"nice", "-n", "5", "bash", "-c", "speak -w {wav}"}, {"-n", "5", "bash", "-c", "speak -w \"$TELVAR_WAV\""}},
      // After the script the arguments are the script's own: passed as they are.
      {{"sh", "-c", "speak -w \"$0\"", "{wav}"}, {"-c", "speak -w \"$0\"", wav_path.string()}},
      {{"sh", "speak.sh", "{wav}"}, {"speak.sh", wav_path.string()}},
      {{"espeak-ng", "-c", "{wav}"}, {"-c", wav_path.string()}},
      {{"espeak-ng", "--stdin", "-w", "{wav}"}, {"--stdin", "-w", wav_path.string()}},
  };
  for (const Case& c : cases) EXPECT_EQ(narrate_command_args(c.command, wav_path), c.args) << c.command.back();
}

// Shell commands, quoting "{wav}" or not and started directly or through env, flock or script, speak into
// output folders whose names hold what a shell would run, split or end; none of it runs.
TEST(HostileChildSpeech, ShellCommandsSpeakIntoAnyFolder) {
  const fs::path folder = testing::make_temp_folder("telvar-speech-quoting-");
  const std::vector<std::vector<std::string>> commands = {
      {"sh", "-c", "espeak-ng --stdin -w {wav}"},
      {"sh", "-c", "espeak-ng --stdin -w '{wav}'"},
      {"sh", "-c", "espeak-ng --stdin -w \"{wav}\""},
      {"env", "sh", "-c", "espeak-ng --stdin -w '{wav}'"},
      // Programs that hand a text to a shell in ways no rule about "-c" can know: the path they are given
      // is plain, whatever the output folder's name.
      {"sh", "-c", "--", "espeak-ng --stdin -w {wav}"},
      {"sh", "-c", "-e", "espeak-ng --stdin -w {wav}"},
      {"bash", "-c", "-x", "espeak-ng --stdin -w {wav}"},
      {"env", "-S", "sh -c 'espeak-ng --stdin -w {wav}'"},
      {"flock", (folder / "lock").string(), "-c", "espeak-ng --stdin -w {wav}"},
      {"script", "-qec", "espeak-ng --stdin -w {wav}", "/dev/null"},
  };
  for (const auto& command : commands) {
    for (const char* name : {"o$(touch PWN)b", "o p", "it's", "o\"$(touch PWN)\"b"}) {
      const fs::path cache = folder / name / "tts-cache";
      auto spoken = narrate_synthesize(command, cache, "Hello there.");
      ASSERT_TRUE(spoken) << command.back() << " in " << name << ": " << spoken.error()
                          << " (espeak-ng is needed here)";
      EXPECT_GT(spoken->samples.size(), 1000u) << name;
      EXPECT_TRUE(fs::exists(cache / (speech_cache_key(command, "Hello there.") + ".wav"))) << name;
    }
  }
  // A temp folder whose name a shell would run is not where the program writes.
  const fs::path hostile_temp = folder / "t$(touch PWN)p";
  fs::create_directories(hostile_temp);
  {
    testing::EnvPatch temp("TMPDIR", hostile_temp.string());
    auto spoken = narrate_synthesize({"sh", "-c", "-e", "espeak-ng --stdin -w {wav}"}, folder / "plain-cache",
                                     "Hello there.");
    ASSERT_TRUE(spoken) << spoken.error();
  }
  EXPECT_TRUE(fs::is_empty(hostile_temp));
  for (const fs::path& where : {fs::current_path(), folder, folder / "o$(touch PWN)b", folder / "o p"})
    EXPECT_FALSE(fs::exists(where / "PWN")) << where;
}

// What a program leaves at "{wav}" that is no file (a folder, a link to a clip or to a file of the user's,
// a pipe) never enters the cache, and what it names is left alone; such a thing at a finished clip's name
// (an older version renamed it in) is removed and the text spoken again.
TEST(HostileChildSpeech, WhatIsNoClipFileNeverEntersTheCache) {
  const fs::path folder = testing::make_temp_folder("telvar-speech-no-file-");
  const fs::path sample = folder / "sample.wav";
  testing::write_file(sample, wav(1600));
  struct Case {
    const char* leaves;  // the shell's command, with the clip's path in $0 and the sample's in $1
    const char* error;
  };
  const Case cases[] = {
      {"mkdir \"$0\"; cp \"$1\" \"$0/inside.wav\"", "it left a folder in place of the clip"},
      {"ln -s \"$1\" \"$0\"", "it left a symbolic link in place of the clip"},
      {"ln -s /nonexistent/clip.wav \"$0\"", "it left a symbolic link in place of the clip"},
      {"mkfifo \"$0\"", "it left something other than a file in place of the clip"},
  };
  const fs::path cache = folder / "cache";
  for (const Case& c : cases) {
    const std::vector<std::string> command = {"sh", "-c", std::string("cat >/dev/null; ") + c.leaves, "{wav}",
                                              sample.string()};
    auto spoken = narrate_synthesize(command, cache, "one");
    ASSERT_FALSE(spoken) << c.leaves;
    EXPECT_EQ(spoken.error(), std::string("the text-to-speech program sh wrote a bad clip: ") + c.error);
    EXPECT_EQ(files_in(cache), std::vector<std::string>{}) << c.leaves;
  }
  EXPECT_EQ(testing::read_file(sample), wav(1600));
  const std::vector<std::string> command = {"sh", "-c", "cat >/dev/null; cp \"$0\" \"$1\"", sample.string(), "{wav}"};
  const fs::path finished = cache / (speech_cache_key(command, "one") + ".wav");
  const fs::path users = folder / "users.wav";
  testing::write_file(users, wav(2400));
  for (int planted = 0; planted < 2; ++planted) {
    if (planted == 0) {
      fs::create_directories(finished / "inside");
    } else {
      fs::create_symlink(users, finished);
    }
    auto spoken = narrate_synthesize(command, cache, "one");
    ASSERT_TRUE(spoken) << spoken.error();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(finished))) << planted;
    EXPECT_EQ(testing::read_file(finished), wav(1600)) << planted;
    fs::remove(finished);
  }
  EXPECT_EQ(testing::read_file(users), wav(2400));
}

// Runs that share a cache each write their clip under a name of their own: a slow program in two runs at
// once gives both their clip, and leaves only the finished one.
TEST(HostileChildSpeech, RunsSharingACacheKeepEachOthersClips) {
  const fs::path folder = testing::make_temp_folder("telvar-speech-shared-");
  const fs::path sample = folder / "sample.wav";
  testing::write_file(sample, wav(8000));
  const std::vector<std::string> command = {"sh", "-c", "cat >/dev/null; sleep 1; cp \"$0\" \"$1\"", sample.string(),
                                            "{wav}"};
  const fs::path cache = folder / "cache";
  Result<WavSound, std::string> first = std::string("not run"), second = std::string("not run");
  std::thread other([&] { first = narrate_synthesize(command, cache, "one"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  second = narrate_synthesize(command, cache, "one");
  other.join();
  EXPECT_TRUE(first) << first.error();
  EXPECT_TRUE(second) << second.error();
  EXPECT_EQ(files_in(cache), std::vector<std::string>{speech_cache_key(command, "one") + ".wav"});
  // What a killed run left is removed by the next run that speaks the same text; a running one's stays.
  const std::string key = speech_cache_key(command, "two");
  const std::string ended = key + ".999999999-0.part.wav", running = key + "." + std::to_string(::getppid()) + "-0.part.wav";
  testing::write_file(cache / ended, "cut");
  testing::write_file(cache / running, "being written");
  ASSERT_TRUE(narrate_synthesize(command, cache, "two"));
  EXPECT_FALSE(fs::exists(cache / ended));
  EXPECT_TRUE(fs::exists(cache / running));
}

// A speech program is done when it exits: what it left running (holding its error output) does not keep
// the clip waiting to its deadline, and is ended with it, also when it left the program's group and
// session (setsid).
TEST(HostileChildSpeech, WhatAProgramLeavesRunningEndsWithIt) {
  const fs::path folder = testing::make_temp_folder("telvar-speech-background-");
  const fs::path sample = folder / "sample.wav";
  testing::write_file(sample, wav(8000));
  const fs::path pid_file = folder / "pid";
  for (const char* leaves : {"sleep 1000 &", "setsid sleep 1000 &", "(setsid sh -c 'sleep 1000 & echo $! >\"$0\"; wait' \"$2\" &);"}) {
    fs::remove(pid_file);
    const std::vector<std::string> command = {
        "sh", "-c", std::string(leaves) + " [ -e \"$2\" ] || echo $! >\"$2\"; cat >/dev/null; sleep 0.2; cp \"$0\" \"$1\"",
        sample.string(), "{wav}", pid_file.string()};
    auto spoken = narrate_synthesize(command, folder / "cache", std::to_string(std::hash<std::string>{}(leaves)), 60);
    ASSERT_TRUE(spoken) << leaves << ": " << spoken.error();  // not ended at its deadline, waiting on the sleep
    const std::string pid(unicode::trim_white_space(testing::read_file(pid_file)));
    ASSERT_FALSE(pid.empty()) << leaves;
    EXPECT_TRUE(test::process_ends(pid)) << "sleep " << pid << " outlived the speech program: " << leaves;
  }
}

// A clip cut short though its program exited 0 (espeak-ng under a file size limit, as on a full disk)
// never enters the cache; the narrated text is bounded, and so is the program's deadline.
TEST(HostileChildSpeech, ClipsCutShortAndTextsTooLong) {
  const fs::path folder = testing::make_temp_folder("telvar-speech-cut-");
  const std::string sentence = "This sentence is spoken into a cache on a disk that fills before its end.";
  auto cut = narrate_synthesize({"sh", "-c", "ulimit -f 8; exec espeak-ng --stdin -w {wav}"}, folder / "cache", sentence);
  ASSERT_FALSE(cut);
  EXPECT_NE(cut.error().find("wrote a bad clip"), std::string::npos) << cut.error();
  EXPECT_EQ(files_in(folder / "cache"), std::vector<std::string>{});

  EXPECT_EQ(narration_text_fault(std::string(4000, 'w')), std::nullopt);
  EXPECT_EQ(narration_text_fault(" " + std::string(4001, 'w') + " "),
            "the narration has 4001 characters: at most 4000 are spoken in one step");
  EXPECT_EQ(narrate_speech_deadline(std::string(1 << 20, 'w')), k_speech_most_seconds);
  EXPECT_LT(narrate_speech_deadline(std::string(100, 'w')), k_speech_most_seconds);
  bool shown = false;
  auto refused = narrate_speak(nullptr, NarrationSettings{}, shown, std::string(5000, 'w'), std::nullopt, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the narration has 5000 characters: at most 4000 are spoken in one step");

  // Pronunciations lengthen a text within bounds: what is spoken is counted before it is made, and a
  // pronunciation file is read only up to its bound.
  NarrationSettings settings;
  settings.pronunciations = {{"a", std::string(1000000, 'x')}, {"km", "kilometres"}};
  std::string as;
  for (int i = 0; i < 1000; ++i) as += i == 0 ? "a" : " a";  // 1999 characters
  std::string kms;
  for (int i = 0; i < 1000; ++i) kms += "5km ";  // 4000 characters, 13000 spoken
  struct Case {
    std::string text;
    const char* error;  // empty: spoken (here: placed nowhere)
  };
  const Case cases[] = {
      {as, "the narration has 1000000999 characters once its pronunciations are applied: at most 12000 are spoken in "
           "one step"},
      {kms.substr(0, 4 * 923), ""},  // 11999 characters spoken
      {kms, "the narration has 13000 characters once its pronunciations are applied: at most 12000 are spoken in one "
            "step"},
  };
  for (const Case& c : cases) {
    auto said = narrate_speak(nullptr, settings, shown, c.text, std::nullopt, false);
    ASSERT_FALSE(said);
    EXPECT_EQ(said.error(), *c.error ? c.error : "nothing is being recorded") << c.text.size();
  }
  testing::write_file(folder / "long.json", "{\"a\": \"" + std::string(k_pronunciation_file_limit, 'x') + "\"}");
  auto parsed = narrate_settings_parse(*json_parse(R"({"pronunciations": "long.json", "command": ["tts", "{wav}"]})"),
                                       folder);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), fmt::format("could not read {}: {} bytes, more than the limit of {} bytes",
                                        (folder / "long.json").string(), k_pronunciation_file_limit + 9,
                                        k_pronunciation_file_limit));
}

}  // namespace
}  // namespace telvar::desktop
