/*
 * Checks how a narration text becomes a placed clip: a speech program is run, or a cached clip
 * found, its WAV is read and trimmed, and the result is put on the recording's frame timeline. The
 * WAV builders at the top make exact bytes for the reader and for shell scripts that stand in for
 * the speech program. Those scripts receive the text on standard input and put their clip where
 * the "{wav}" argument points. Successive calls share the recording, whose narration end decides
 * where the next text starts, and a flag that lets the warning about silence appear once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "desktop_test_support.h"
#include "platform/platform_env.h"
#include "platform/platform_process.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// The two characters are given as a list, so a zero byte is kept rather than ending the string.
std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(static_cast<std::uint16_t>(v & 0xffff)) + le16(static_cast<std::uint16_t>(v >> 16)); }

// A WAV with one fmt chunk (format, channels, rate, bits) and one data chunk.
std::string wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& data, const std::string& extra_chunk = {}) {
  // The derived fields must agree with the others: 24000 Hz mono at 16 bits gives 48000 bytes a
  // second and 2 bytes a frame.
  const std::string fmt_body = le16(format) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                               le16(static_cast<std::uint16_t>(channels * bits / 8)) + le16(bits);
  // An extra chunk goes before "fmt ", so the reader has to step over chunks it does not know.
  const std::string body = "WAVE" + extra_chunk + "fmt " + le32(16) + fmt_body + "data" +
                           le32(static_cast<std::uint32_t>(data.size())) + data;
  // The RIFF size counts what follows the size field, from "WAVE" on.
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string samples16(std::initializer_list<int> values) {
  std::string out;
  // Going through int16_t gives two's complement: -2 becomes 0xfffe, stored as fe ff.
  for (int v : values) out += le16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  return out;
}

TEST(NarrationSpeechCache, KeyIsFnv1aOverTheCommandAndText) {
  // Reference: FNV-1a 64 over b"p\x01--x\x01{wav}\x01hi", computed in python3.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // Each hex escape ends at its two digits because '-', '{' and 'h' are not hex digits. The bytes
  // are taken as unsigned so none is sign-extended, and the product wraps at 64 bits.
  for (unsigned char c : std::string("p\x01--x\x01{wav}\x01hi")) h = (h ^ c) * 0x100000001b3ULL;
  EXPECT_EQ(speech_cache_key({"p", "--x", "{wav}"}, "hi"), fmt::format("{:016x}", h));
  EXPECT_EQ(speech_cache_key({"p", "--x", "{wav}"}, "hi"), "0ee4c2963e1d5a63");
  // The separator after each argument keeps differently split commands apart, which would
  // otherwise share a clip.
  EXPECT_NE(speech_cache_key({"p", "--x"}, "hi"), speech_cache_key({"p--x"}, "hi"));
  // Leading zeros are kept, so the key, which names the cached file, has a fixed length.
  EXPECT_EQ(speech_cache_key({}, "").size(), 16u);
}

TEST(NarrationWav, ReadsSixteenBitPcmAndMixesDown) {
  auto mono = narrate_read_wav(wav(1, 1, 22050, 16, samples16({1, -2, 32767})));
  ASSERT_TRUE(mono.ok()) << mono.error();
  EXPECT_EQ(mono->sample_rate, 22050u);
  EXPECT_EQ(mono->samples, (std::vector<std::int16_t>{1, -2, 32767}));
  // Stereo frames (100, -101) and (-3, 0) truncate toward zero; the partial frame is dropped.
  auto stereo = narrate_read_wav(wav(1, 2, 8000, 16, samples16({100, -101, -3, 0, 7}), "LIST" + le32(3) + std::string("abc\0", 4)));
  ASSERT_TRUE(stereo.ok()) << stereo.error();
  // 100 - 101 = -1 halves to 0 and -3 + 0 halves to -1. The LIST chunk before them has an odd
  // length of 3 and a padding byte, which the reader must skip as well to find "fmt ".
  EXPECT_EQ(stereo->samples, (std::vector<std::int16_t>{0, -1}));
  // 65534 is the extensible format tag: it is accepted like plain PCM when the samples have 16
  // bits, even with a 16-byte fmt chunk.
  auto extensible = narrate_read_wav(wav(65534, 1, 8000, 16, samples16({5})));
  ASSERT_TRUE(extensible.ok());
}

TEST(NarrationWav, RefusalsHaveTheirMessages) {
  // The order of chunks matters: data arriving before any fmt is refused as "no fmt chunk". "bad
  // fmt" comes from a chunk that claims 16 bytes where 4 follow.
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {wav(1, 1, 8000, 8, "\x01\x02"), "only 16-bit PCM is read (format 1, 8 bits)"},
      {wav(3, 1, 8000, 32, "\0\0\0\0"), "only 16-bit PCM is read (format 3, 32 bits)"},
      {wav(1, 0, 8000, 16, ""), "its header gives no channels"},
      {"RIFF" + le32(4) + "WAVX", "not a WAV file"},
      {"RIFF" + le32(4) + "WAV", "not a WAV file"},
      {"RIFF" + le32(8) + "WAVEfmt ", "no fmt chunk"},
      {"RIFF" + le32(20) + "WAVEfmt " + le32(16) + "1234", "bad fmt"},
      {"RIFF" + le32(20) + "WAVEdata" + le32(2) + "ab", "no fmt chunk"},
      {"RIFF" + le32(20) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16),
       "no data chunk"},
  };
  for (const Case& c : cases) {
    auto read = narrate_read_wav(c.bytes);
    ASSERT_FALSE(read.ok()) << c.message;
    EXPECT_EQ(read.error(), c.message);
  }
}

TEST(NarrationWav, TrimKeepsFiftyMillisecondsAroundTheLoudPart) {
  // 180 is the loudest value that still counts as quiet, in either sign. A clip with nothing
  // louder is returned whole, not emptied.
  std::vector<std::int16_t> quiet(24000, 180);
  quiet[100] = -180;
  EXPECT_EQ(narrate_trim_quiet(quiet, 24000).size(), 24000u);
  std::vector<std::int16_t> loud = quiet;
  // 50 ms at 24000 Hz is 1200 samples, so 5000 - 1200 to 5000 + 1200 are kept, both ends included,
  // and the loud sample lands at index 1200.
  loud[5000] = -181;
  const auto kept = narrate_trim_quiet(loud, 24000);
  ASSERT_EQ(kept.size(), 2401u);  // samples 3800 to 6200
  EXPECT_EQ(kept[1200], -181);
  // The margins stop at the clip's ends when the loud samples lie closer than 50 ms to them.
  std::vector<std::int16_t> edges(10, 0);
  edges[0] = edges[9] = 1000;
  EXPECT_EQ(narrate_trim_quiet(edges, 24000).size(), 10u);
}

TEST(NarrationPlacement, FramesOfClipAndPad) {
  struct Case {
    float seconds, pad;
    std::uint32_t fps;
    std::uint64_t until, end;
    std::string json_seconds;
  } cases[] = {
      {2.0f, 0.45f, 30, 100 + 74, 100 + 69, "2.45"},
      {0.8f, 0.45f, 30, 100 + 38, 100 + 33, "1.25"},  // one silent word
      {0.0f, 0.0f, 30, 101, 101, "0.0"},             // never less than one frame
      {1.0f, 5.0f, 24, 100 + 144, 100 + 31, "6.0"},
  };
  for (const Case& c : cases) {
    // The place starts at frame 100. For 2 s and a pad of 0.45 s, 2.45 * 30 = 73.5 goes up to 74
    // frames, while the subtitle ends at 69, inside the pad. With no pad the subtitle ends
    // together with the place.
    const NarrationPlace place = narration_place(100, c.seconds, c.pad, c.fps);
    EXPECT_EQ(place.until, c.until) << c.seconds;
    EXPECT_EQ(place.end_frame, c.end) << c.seconds;
    // The seconds are clip plus pad, written without the extra digits a float sum would show.
    EXPECT_EQ(json_write(place.seconds), c.json_seconds);
  }
  // 300 frames from here would run past the 64-bit range, so the end stops at the largest value
  // instead of wrapping to a small one.
  EXPECT_EQ(narration_place(UINT64_MAX - 2, 10.0f, 0.0f, 30).until, UINT64_MAX);
  EXPECT_FLOAT_EQ(narration_silent_seconds("Hello"), 0.8f);
  // Five words: the tab and the no-break space part words as a plain space does, and the outer
  // spaces add none.
  EXPECT_FLOAT_EQ(narration_silent_seconds("  one\ttwo three\u00a0four five  "), 2.0f);
}

TEST(NarrationPlacement, SilentTextsAndFailedProgramsAreWorded) {
  NarrationSettings settings;
  EXPECT_EQ(narration_silent_note(settings),
            "no text-to-speech program: the video stays silent here; the text goes into the subtitles and the "
            "narration script");
  // Once a problem is set, it takes the place of the general "no text-to-speech program" wording.
  settings.problem = "the Piper program /x is not there";
  EXPECT_EQ(narration_silent_line(settings),
            "narration: the Piper program /x is not there; the video is made silent, with subtitles and a narration "
            "script\n");
  EXPECT_EQ(narrate_exit_text(3), "exit code: 3");
  // A negative code is shown as its 32 bits in hex: 2^32 - 1073741819 = 0xc0000005.
  EXPECT_EQ(narrate_exit_text(-1073741819), "exit code: 0xc0000005");
  // The last line that is not blank is taken; its trailing space goes, its leading spaces stay.
  EXPECT_EQ(narrate_last_error_line("a\n  b c \n\n"), "  b c");
  EXPECT_EQ(narrate_last_error_line(" \n"), "");
}

// The speech program is a small shell script here; espeak-ng runs in the test after it.
class NarrationSpeech : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::make_temp_folder("telvar-narration-speech-"); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// A recording that writes nothing, 160 × 90, at frame 100.
Recording recording_at_frame_100() {
  auto recording = record_start(RecordStartSettings{"", 30, 1.2f, true, false}, false,
                                RecordPicture{std::vector<std::uint8_t>(160 * 90 * 4, 90), 160, 90});
  // EXPECT is used because ASSERT cannot return from a function with a result. Holding 100/30 s at
  // 30 frames a second gives the 100 frames the later numbers count from.
  EXPECT_TRUE(recording.ok());
  EXPECT_TRUE(record_hold(*recording, 100.0f / 30.0f).ok());
  EXPECT_EQ(recording->frames, 100u);
  return std::move(*recording);
}

std::string file_text(std::FILE* file) {
  // The stream stands at its end after the writes, and must be repositioned before it may be read.
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// Narrate calls on a recording: a 2 s clip with pad 0.45, then silent ones, each starting once the
// previous clip, its pad and any caption have passed.
TEST_F(NarrationSpeech, CallsArePlacedOneAfterTheOther) {
  const fs::path sample = folder_ / "two-seconds.wav";
  // 48000 samples at 24000 Hz last 2 s. Each is 0x1010 = 4112, well over the quiet limit, so
  // trimming takes nothing away.
  std::ofstream(sample, std::ios::binary) << wav(1, 1, 24000, 16, std::string(48000 * 2, '\x10'));
  NarrationSettings speaking;
  // With sh -c the arguments after the script become $0 and $1: the sample and the clip to write.
  // The cat takes in the text first, so the sender does not meet a closed pipe.
  speaking.command = std::vector<std::string>{"sh", "-c", "cat >/dev/null; cp \"$0\" \"$1\"", sample.string(), "{wav}"};
  speaking.cache = folder_ / "cache";
  NarrationSettings silent;
  silent.problem = "the Piper program /x is not there";
  Recording recording = recording_at_frame_100();
  // Passed to all the calls, so the second silent one knows that the warning has been printed.
  bool shown = false;
  std::FILE* err = std::tmpfile();

  auto spoken = narrate_speak(&recording, speaking, shown, " Two seconds ", std::nullopt, false, err);
  ASSERT_TRUE(spoken.ok()) << spoken.error();
  EXPECT_EQ(json_write(*spoken), R"({"seconds":2.45,"spoken":true})");
  EXPECT_EQ(recording.frames, 100u);  // not blocking: the step adds no frames
  EXPECT_EQ(recording.narration_until, 174u);
  ASSERT_EQ(recording.narration_cues.size(), 1u);
  EXPECT_EQ(recording.narration_cues[0].end_frame, 169u);
  EXPECT_EQ(recording.narration_cues[0].text, "Two seconds");
  ASSERT_EQ(recording.narration_clips.size(), 1u);
  EXPECT_EQ(recording.narration_clips[0].start_frame, 100u);
  EXPECT_EQ(recording.narration_clips[0].samples.size(), 48000u);

  const std::string note =
      R"("note":"the Piper program /x is not there: the video stays silent here; the text goes into the subtitles )"
      R"(and the narration script"})";
  // One silent word lasts 0.8 s: 38 frames with the pad; a blank caption draws no box.
  auto first = narrate_speak(&recording, silent, shown, "Hello", std::string("  "), false, err);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(json_write(*first), R"({"seconds":1.25,"spoken":false,)" + note);
  // The recording still stands at frame 100, but the first clip with its pad holds the time up to
  // 174, so this text queues behind it: 174 + 38 = 212.
  EXPECT_EQ(recording.narration_cues.back().start_frame, 174u);
  EXPECT_EQ(recording.narration_until, 212u);
  EXPECT_FALSE(recording.caption);
  // With a caption for the clip and its pad, blocking until they have passed.
  auto second = narrate_speak(&recording, silent, shown, "Hello", std::string("Hello & more"), true, err);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(json_write(*second), R"({"seconds":1.25,"spoken":false,)" + note);
  EXPECT_EQ(recording.narration_cues.back().start_frame, 212u);
  // Blocking adds frames until the place has passed: 212 + 38 = 250. The caption covers the same
  // span, pad included.
  EXPECT_EQ(recording.frames, 250u);
  ASSERT_EQ(recording.caption_cues.size(), 1u);
  EXPECT_EQ(recording.caption_cues[0].start_frame, 212u);
  EXPECT_EQ(recording.caption_cues[0].end_frame, 250u);
  EXPECT_EQ(recording.caption_cues[0].text, "Hello & more");
  EXPECT_EQ(recording.silent_clips, 2u);
  // Silent texts are counted and get cues, but add no clip to the sound.
  EXPECT_EQ(recording.narration_clips.size(), 1u);
  EXPECT_EQ(file_text(err), "narration: the Piper program /x is not there; the video is made silent, with subtitles "
                            "and a narration script\n");  // once per run
  std::fclose(err);
}

// Without a recording nothing is placed, but a spoken clip stays in the cache for the next run.
TEST_F(NarrationSpeech, NothingIsRecordedButTheCacheKeepsTheClip) {
  const fs::path sample = folder_ / "short.wav";
  std::ofstream(sample, std::ios::binary) << wav(1, 1, 8000, 16, std::string(2 * 800, '\0') + samples16({5000}));
  NarrationSettings settings;
  settings.command = std::vector<std::string>{"sh", "-c", "cat >/dev/null; cp \"$0\" \"$1\"", sample.string(), "{wav}"};
  settings.cache = folder_ / "cache";
  bool shown = false;
  // The speech is made before the missing recording is reported, which is why the clip is found in
  // the cache afterwards.
  auto none = narrate_speak(nullptr, settings, shown, "hi", std::nullopt, true);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "nothing is being recorded");
  EXPECT_TRUE(fs::exists(folder_ / "cache" / (speech_cache_key(*settings.command, "hi") + ".wav")));
  settings.command.reset();
  EXPECT_EQ(narrate_speak(nullptr, settings, shown, "hi", std::nullopt, true).error(), "nothing is being recorded");
  // With nothing to record, the warning about silence is neither printed nor marked as shown.
  EXPECT_FALSE(shown);
}

TEST_F(NarrationSpeech, FailuresOfTheProgram) {
  const fs::path cache = folder_ / "cache";
  auto missing = narrate_synthesize({"/nonexistent/tts", "{wav}"}, cache, "hi");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("could not start the text-to-speech program /nonexistent/tts: "))
      << missing.error();
  // Of the error output only the last line is quoted, with its two leading spaces after the colon.
  auto failing = narrate_synthesize({"sh", "-c", "echo first >&2; echo '  broke' >&2; exit 3"}, cache, "hi");
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(failing.error(), "the text-to-speech program failed (exit code: 3):   broke");
  // Exit code 0 is not enough: a program that leaves no clip counts as failed.
  auto no_file = narrate_synthesize({"sh", "-c", "cat >/dev/null"}, cache, "hi");
  EXPECT_EQ(no_file.error(), "the text-to-speech program failed (exit code: 0): it wrote no clip at {wav}");
  // This script saves the text itself as the clip, so the WAV reader's refusal is what comes back,
  // with the program's name before it.
  auto bad = narrate_synthesize({"sh", "-c", "cat > \"$0\"", "{wav}"}, cache, "not a wav");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "the text-to-speech program sh wrote a bad clip: not a WAV file");
}

TEST_F(NarrationSpeech, EspeakSpeaksOnceAndTheCacheAnswersAfter) {
  const std::vector<std::string> command{"espeak-ng", "--stdin", "-w", "{wav}"};
  const fs::path cache = folder_ / "tts-cache";
  auto first = narrate_synthesize(command, cache, "A geodesic from the stated point.");
  ASSERT_TRUE(first.ok()) << first.error() << " (espeak-ng is needed here)";
  EXPECT_EQ(first->sample_rate, 22050u);
  // More than half a second of sound shows that speech remains after trimming.
  EXPECT_GT(first->samples.size(), 22050u / 2);
  const fs::path clip = cache / (speech_cache_key(command, "A geodesic from the stated point.") + ".wav");
  ASSERT_TRUE(fs::exists(clip));
  const auto written = fs::last_write_time(clip);
  // The second call finds the finished clip and runs nothing: the file is left as it was.
  auto again = narrate_synthesize(command, cache, "A geodesic from the stated point.");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->samples, first->samples);
  EXPECT_EQ(fs::last_write_time(clip), written);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(cache)) ++files;
  // A single file also shows that no temporary clip was left beside the finished one.
  EXPECT_EQ(files, 1u);
}

TEST_F(NarrationSpeech, RewrittenTextsAndThePrivateFallbackCache) {
  const auto saved = platform::env_get("TMPDIR");
  // No cache folder is set in these settings, so the clip goes into a folder under the temporary
  // directory, here the test's own.
  platform::env_set("TMPDIR", folder_.string());
  NarrationSettings settings;
  // The stand-in program copies a fixed WAV and keeps the text it was given.
  const fs::path sample = folder_ / "sample.wav";
  // 0.2 s, as long as its two words can be; the 50 ms on either side of the loud sample are kept.
  std::ofstream(sample, std::ios::binary) << wav(1, 1, 8000, 16, std::string(1600, '\0') + samples16({5000}) + std::string(1600, '\0'));
  const fs::path said = folder_ / "said.txt";
  // $0 is the sample, $1 the clip to write and $2 the file that records what the program was told.
  settings.command = std::vector<std::string>{"sh", "-c", "cat > \"$2\"; cp \"$0\" \"$1\"", sample.string(), "{wav}",
                                              said.string()};
  settings.pronunciations = {{"km", "kilometres"}};
  auto clip = narrate_clip(settings, "5km");
  // Restored before the first ASSERT, which may leave the test early and would let the changed
  // variable reach later tests.
  platform::env_set("TMPDIR", saved);
  ASSERT_TRUE(clip.ok()) << clip.error();
  // 50 ms at 8000 Hz is 400 samples: 400 before the loud one, itself, and 400 after.
  ASSERT_EQ(clip->samples.size(), 801u);
  EXPECT_EQ(clip->samples[400], 5000);
  const fs::path cache = folder_ / "telvar-tts-cache";
  // The fallback cache must be open to its owner alone, as the temporary directory may be shared.
  EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all, fs::perms::owner_all);
  // The key is made from the rewritten text, so a changed pronunciation gives a new clip. The
  // newline the program receives after the text is not part of the key.
  const std::string key = speech_cache_key(*settings.command, "5 kilometres");
  EXPECT_EQ(testing::read_file(said), "5 kilometres\n");
  EXPECT_TRUE(fs::exists(cache / (key + ".wav")));
}

}  // namespace
}  // namespace telvar::desktop
