/*
 * Exercises the path from spoken clips to a video with sound: clips are mixed into one mono track,
 * written as a WAV beside the video, measured and encoded by ffmpeg, then muxed into the picture.
 * The early tests check exact samples, argument lists and printed text without starting a program.
 * The fixture tests run programs in a temporary folder, first a shell script that logs its calls,
 * later the real ffmpeg, ffprobe and espeak-ng found on the PATH. Encoding has to come before
 * muxing, because the mux copies the encoded sound file as it is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "desktop_test_support.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"
#include "record/recording.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// Takes the rate before the samples so that sample lists read last in the tests, while
// NarrationClip itself is filled as start, samples, rate. The start is a video frame, not a sample
// index.
NarrationClip clip(std::uint64_t start, std::uint32_t rate, std::vector<std::int16_t> samples) {
  return NarrationClip{start, std::move(samples), rate};
}

// Binary mode keeps byte counts exact. A file that cannot be opened reads as an empty string, so a
// later size or content check fails instead of this helper.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NarrationTrack, ClipsLandAtTheirFrameAndEndWithTheVideo) {
  std::vector<std::int16_t> ramp(60000);
  // Values run from 1 to 1000 and repeat, never 0, so any sample of the clip can be told from
  // silence.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i % 1000 + 1);
  // Frame 30 at 30 frames a second is one second in, which is sample 24000. The 90 frames make
  // three seconds, 72000 samples, so 48000 are left for a clip of 60000.
  const WavSound track = narration_track_samples({clip(30, 24000, ramp)}, 90, 30);
  EXPECT_EQ(track.sample_rate, 24000u);
  ASSERT_EQ(track.samples.size(), 72000u);
  EXPECT_EQ(track.samples[23999], 0);
  EXPECT_EQ(track.samples[24000], 1);
  EXPECT_EQ(track.samples[71999], ramp[47999]);  // only the first 48000 samples fit
  // fps 0 counts as 1; padding only lengthens.
  EXPECT_EQ(narration_track_samples({clip(0, 10, {1})}, 2, 0, 5).samples.size(), 20u);
  // Two frames at one a second are 20 samples at 10 Hz. The last argument is a minimum length: 30
  // lengthens the track to 30, while the 5 above left it at 20.
  EXPECT_EQ(narration_track_samples({clip(0, 10, {1})}, 2, 1, 30).samples.size(), 30u);
  // Without clips there is no rate to build on, and the result is empty rather than three seconds
  // of silence.
  EXPECT_TRUE(narration_track_samples({}, 90, 30).samples.empty());
}

TEST(NarrationTrack, OverlapsAddAndClampAndOtherRatesAreInterpolated) {
  // One frame at 30 a second is 3.33 samples at 100 Hz, rounded up to 4 so the track covers the
  // whole frame.
  const WavSound sum = narration_track_samples(
      {clip(0, 100, {30000, -30000, 5}), clip(0, 100, {30000, -30000, 6})}, 1, 30);  // 4 samples
  // The sums of 60000 and -60000 stop at the 16-bit limits instead of wrapping round, 5 + 6 gives
  // 11, and the sample past both clips stays silent.
  EXPECT_EQ(sum.samples, (std::vector<std::int16_t>{32767, -32768, 11, 0}));
  // A 50 Hz clip in a 100 Hz track: floor(4 x 100 / 50) = 8 samples, halfway values rounded away from zero.
  const WavSound stretched =
      narration_track_samples({clip(0, 100, {0}), clip(0, 50, {0, 3, -3, 10})}, 30, 30);  // 100 samples
  // The first clip only sets the track's rate. Each 50 Hz sample then spans two track samples:
  // halfway between 0 and 3 is 1.5, giving 2, and between -3 and 10 is 3.5, giving 4. Past the
  // last sample there is nothing to blend with, so 10 is held once, and the ninth value is silence
  // again.
  EXPECT_EQ(std::vector<std::int16_t>(stretched.samples.begin(), stretched.samples.begin() + 9),
            (std::vector<std::int16_t>{0, 2, 3, 0, -3, 4, 10, 10, 0}));
  // 22050 Hz after 24000 Hz: floor(count x 24000 / 22050) track samples.
  const WavSound odd = narration_track_samples({clip(0, 24000, {1}), clip(0, 22050, std::vector<std::int16_t>(22050, 7))},
                                               60, 30);
  // One second at 22050 Hz becomes 24000 track samples. Blending equal values must give exactly 7,
  // so a count below 23999 would show a rounding slip or a lost sample at the end.
  std::size_t sevens = 0;
  for (const std::int16_t s : odd.samples) sevens += s == 7;
  EXPECT_EQ(sevens, 24000u - 1);  // the first sample holds 1 + 7
}

TEST(NarrationTrack, FileNamesAndTheWrittenWav) {
  // The video's extension is replaced, not added to, and a name without one simply gains the
  // suffix.
  EXPECT_EQ(narration_track_path("out/tour.mp4"), fs::path("out/tour.narration.wav"));
  EXPECT_EQ(narration_track_path("tour"), fs::path("tour.narration.wav"));

  const fs::path folder = testing::make_temp_folder("telvar-narration-track-");
  const fs::path video = folder / "tour.mp4";
  // Having nothing to say is a success that holds no path, so callers must check the inner
  // optional as well as the result. No file may be left behind either.
  auto none = narrate_build_track({}, 90, 30, video, -16.0f);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
  EXPECT_FALSE(fs::exists(narration_track_path(video)));
  // Two seconds of video: loudness on pads the track to three seconds, loudness off does not.
  for (const auto& [loudness, samples] : {std::pair{std::optional<float>(-16.0f), 3 * 8000},
                                         std::pair{std::optional<float>(), 2 * 8000}}) {
    // Sixty frames at 30 a second are 16000 samples at 8000 Hz. With a loudness target the track
    // grows to 24000.
    auto built = narrate_build_track({clip(0, 8000, {100, -200})}, 60, 30, video, loudness);
    ASSERT_TRUE(built.ok()) << built.error();
    ASSERT_EQ(**built, narration_track_path(video));
    const std::string bytes = file_bytes(**built);
    // A 44-byte header is followed by two bytes for each mono sample, so the padded file is 48044
    // bytes and the other 32044.
    ASSERT_EQ(bytes.size(), 44u + 2 * samples);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    auto read = narrate_read_wav(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->sample_rate, 8000u);
    EXPECT_EQ(read->samples[1], -200);
  }
  // The parent folder is not created on demand. The error names the track's path, not the video's,
  // and carries the system's own reason.
  auto unwritable = narrate_build_track({clip(0, 8000, {1})}, 1, 30, folder / "missing" / "v.mp4", std::nullopt);
  ASSERT_FALSE(unwritable.ok());
  EXPECT_EQ(unwritable.error(),
            "could not write " + (folder / "missing" / "v.narration.wav").string() + ": No such file or directory");
  fs::remove_all(folder);
}

TEST(NarrationLoudnorm, MeasurementsAndFilters) {
  // Shaped like the text loudnorm logs: a prefix line, then an object whose numbers are quoted
  // strings. The padded 7.10 and the -inf are there to test the parsing.
  const std::string output = "[Parsed_loudnorm_0 @ 0x1] \n{\n\t\"input_i\" : \"-23.54\",\n\t\"input_tp\" : \"-inf\",\n"
                             "\t\"input_lra\" : \" 7.10 \",\n\t\"input_thresh\" : \"-34.0\",\n"
                             "\t\"target_offset\" : \"0.40\"\n}\n";
  // An earlier object stands in front, so the search has to settle on the last one; taking the
  // first would find no input_i below.
  const auto json = narrate_find_json("{\"early\": 1}\n" + output);
  ASSERT_TRUE(json);
  EXPECT_EQ(narrate_loudnorm_value(*json, "input_i"), -23.54);
  // Silence measures as minus infinity, which must stay a value and not be mistaken for a missing
  // one.
  EXPECT_EQ(narrate_loudnorm_value(*json, "input_tp"), -INFINITY);
  EXPECT_EQ(narrate_loudnorm_value(*json, "input_lra"), 7.1);
  // Quoted or bare numbers are accepted. Other JSON types and text that is no number give an empty
  // value instead of 0, which would pass for a real level.
  EXPECT_EQ(narrate_loudnorm_value(*json_parse(R"({"a": true})"), "a"), std::nullopt);
  EXPECT_EQ(narrate_loudnorm_value(*json_parse(R"({"a": -3})"), "a"), -3.0);
  EXPECT_EQ(narrate_loudnorm_value(*json_parse(R"({"a": "x"})"), "a"), std::nullopt);
  EXPECT_FALSE(narrate_find_json("no object"));
  // A closing brace before the opening one must not be paired with it, and braces around something
  // that does not parse count as no object.
  EXPECT_FALSE(narrate_find_json("} {\"a\": 1"));
  EXPECT_FALSE(narrate_find_json("{not json}"));

  // Measured values are parsed and printed again with two decimals, which is why -34.0 comes out
  // as -34.00. The closing resample matters because loudnorm can put out 192 kHz.
  auto second = narrate_second_pass_filter(*json, -14.5f);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second,
            "loudnorm=I=-14.5:TP=-1.5:LRA=11:measured_I=-23.54:measured_TP=-inf:measured_LRA=7.10:"
            "measured_thresh=-34.00:offset=0.40:linear=true,aresample=48000");
  // Four of the five measurements are present, so the error has to name exactly the one that is
  // absent.
  auto missing = narrate_second_pass_filter(*json_parse(R"({"input_i": "-1", "input_tp": "-1", "input_lra": "1",
                                                            "input_thresh": "-30"})"), -16.0f);
  EXPECT_EQ(missing.error().message, "loudnorm gave no target_offset");

  // The null output discards the sound, since only the log is wanted. The log level is left alone
  // here because loudnorm prints its JSON as an info message, which an error-only level would
  // hide.
  EXPECT_EQ(narrate_measure_args("t.wav", -16.0f),
            (std::vector<std::string>{"-hide_banner", "-nostats", "-i", "t.wav", "-af",
                                      "loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json", "-f", "null", "-"}));
  // The picture comes from the first input and the sound from the second, both copied without
  // encoding again. Dropped metadata and the bitexact flag keep the output repeatable, and
  // faststart puts the index at the front of the file.
  EXPECT_EQ(narrate_mux_args("out/v.mp4", "out/v.narration.m4a", "out/v.mux.mp4"),
            (std::vector<std::string>{"-y", "-hide_banner", "-loglevel", "error", "-i", "out/v.mp4", "-i",
                                      "out/v.narration.m4a", "-map", "0:v", "-map", "1:a", "-c", "copy",
                                      "-map_metadata", "-1", "-fflags", "+bitexact", "-movflags", "+faststart",
                                      "out/v.mux.mp4"}));
  const auto encode = narrate_encode_args("t.wav", "aresample=48000", "t.m4a");
  // Skips the first four arguments and compares the next twelve; the output path is checked on its
  // own, as ffmpeg expects it last.
  EXPECT_EQ(std::vector<std::string>(encode.begin() + 4, encode.begin() + 16),
            (std::vector<std::string>{"-i", "t.wav", "-af", "aresample=48000", "-c:a", "aac", "-b:a", "160k", "-ar",
                                      "48000", "-ac", "2"}));
  EXPECT_EQ(encode.back(), "t.m4a");
  EXPECT_EQ(narrate_verify_args("v.mp4").size(), 10u);
  // The sound is cut at the video's end: 25 frames at 30 a second are 40000 samples at 48 kHz.
  EXPECT_EQ(narrate_video_samples(25, 30), 40000u);
  EXPECT_EQ(narrate_video_samples(1, 0), 48000u);  // no frame rate counts as one a second
  // A video of no frames still yields one sample, so the length handed to the trim filter is not
  // zero.
  EXPECT_EQ(narrate_video_samples(0, 30), 1u);
}

TEST(NarrationLoudnorm, ReportAndPrintedCommand) {
  // Levels are rounded to one decimal, -16.65 to -16.7, and a whole target keeps its .0.
  EXPECT_EQ(json_write(narration_audio_json(-16.0f, -16.65)),
            R"({"codec":"aac","rate":48000,"loudness_target_lufs":-16.0,"loudness_lufs":-16.7})");
  EXPECT_EQ(json_write(narration_audio_json(std::nullopt, std::nullopt)),
            R"({"codec":"aac","rate":48000,"loudness_target_lufs":null,"loudness_lufs":null})");
  // JSON has no way to write infinity, so the level of a silent sound becomes null, just like one
  // that was not measured.
  EXPECT_EQ(json_write(narration_audio_json(-16.0f, -INFINITY)),
            R"({"codec":"aac","rate":48000,"loudness_target_lufs":-16.0,"loudness_lufs":null})");
  // A measured gain, else loudnorm's single pass toward the target, else the sound as spoken.
  const std::string head = "ffmpeg -y -i \"/o/v.mp4\" -i \"/o/v.narration.wav\" -map 0:v -map 1:a -c:v copy -af ";
  const std::string chain = "aresample=48000,atrim=end_sample=40000,aformat=channel_layouts=stereo";
  const std::string tail = " -c:a aac -b:a 160k -ac 2 -shortest narrated.mp4";
  // In a LimitedGain the first number is applied before the limiter and the second after it. The
  // limiter runs at 192 kHz so that it also sees peaks between the 48 kHz samples. A second gain
  // of 0 drops its volume step altogether, and an empty MuxGain means measured but with nothing to
  // apply, so loudnorm is not added.
  const std::tuple<std::optional<float>, std::optional<MuxGain>, std::string> mixes[] = {
      {-16.0f, MuxGain{LimitedGain{4.041, 1.355}, {}},
       "aresample=48000,atrim=end_sample=40000,aformat=channel_layouts=mono,volume=4.04dB,aresample=192000,"
       "alimiter=limit=1:level=0:latency=1:attack=1:release=100,aresample=48000,volume=1.35dB,"
       "aformat=channel_layouts=stereo"},
      {-16.0f, MuxGain{LimitedGain{4.0, 0}, {}},
       "aresample=48000,atrim=end_sample=40000,aformat=channel_layouts=mono,volume=4.00dB,aresample=192000,"
       "alimiter=limit=1:level=0:latency=1:attack=1:release=100,aresample=48000,aformat=channel_layouts=stereo"},
      {-16.0f, MuxGain{}, chain},
      {-16.0f, std::nullopt, "loudnorm=I=-16:TP=-1.5:LRA=11," + chain},
      {std::nullopt, std::nullopt, chain},
  };
  for (const auto& [target, measured, sound] : mixes)
    EXPECT_EQ(narrate_mux_command("/o/v.mp4", "/o/v.narration.wav", 40000, target, measured), head + sound + tail);
  // Relative paths are made absolute: the command runs from any folder. A path a shell would expand
  // inside double quotes is single-quoted instead.
  EXPECT_TRUE(narrate_mux_command("out/v.mp4", "t.wav", 1, -16.0f, std::nullopt).starts_with("ffmpeg -y -i \"" + (fs::current_path() / "out/v.mp4").string() + "\" "));
  // The dollar sign forces single quotes, and the apostrophe inside is written by closing the
  // quotes, escaping it and opening them again. The 32 characters run through the space after the
  // first input.
  EXPECT_EQ(narrate_mux_command("/a$b/it's.mp4", "/t.wav", 1, -16.0f, std::nullopt).substr(0, 32), "ffmpeg -y -i '/a$b/it'\\''s.mp4' ");
}

// A stand-in ffmpeg that logs its arguments and writes the mux file it is given last.
class NarrationMux : public ::testing::Test {
 protected:
  // Each test gets its own folder, and googletest calls TearDown even after a failed ASSERT, so
  // early returns in a test leave nothing behind.
  void SetUp() override { folder_ = testing::make_temp_folder("telvar-narration-mux-"); }
  void TearDown() override { fs::remove_all(folder_); }
  // The sound encoded beside the video, then muxed into it as a recording's stop does.
  static Result<std::optional<SoundLevel>, std::string> encode_and_mux(const fs::path& ffmpeg, const fs::path& video,
                                                                       const fs::path& track,
                                                                       std::optional<float> target,
                                                                       std::uint64_t samples) {
    // The work file names depend on the video and the tag, which lets the tests ask for the same
    // names afterwards and check that the files are gone.
    const RecordWorkFiles work = record_work_files(video, k_tag);
    // A failed encode returns before the mux starts, so the video is not touched.
    auto level = narrate_encode_audio(ffmpeg, track, work.audio, samples, target);
    if (!level) return level;
    if (auto muxed = narrate_mux_audio(ffmpeg, video, work.audio, work.mux); !muxed) return muxed.error();
    fs::remove(work.audio);
    // With no target this is a success holding no level, so callers must look inside before
    // reading it.
    return level;
  }
  static constexpr std::string_view k_tag = "0000ab01";
  fs::path folder_;
};

TEST_F(NarrationMux, LoudnessOffIsOneSoundAndOneMuxPass) {
  const fs::path fake = folder_ / "ffmpeg";
  // Each run appends one line of arguments to the log, so lines count runs. The empty loop leaves
  // the last argument in the variable, and that is the output path in both passes.
  std::ofstream(fake) << "#!/bin/sh\necho \"$@\" >> \"" << (folder_ / "log").string()
                      << "\"\nfor last; do :; done\necho muxed > \"$last\"\n";
  fs::permissions(fake, fs::perms::owner_all);
  std::ofstream(folder_ / "v.mp4") << "silent";
  auto result = encode_and_mux(fake, folder_ / "v.mp4", folder_ / "v.narration.wav", std::nullopt, 48000);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(*result);
  const std::string log = file_bytes(folder_ / "log");
  // One line for the encode and one for the mux: without a target no measuring pass may run.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_NE(log.find(" -af aresample=48000,atrim=end_sample=48000 "), std::string::npos) << log;
  // The mux writes to its work file, which then takes the video's place, so the word silent
  // written above must be gone.
  EXPECT_EQ(file_bytes(folder_ / "v.mp4"), "muxed\n");
  EXPECT_FALSE(fs::exists(record_work_files(folder_ / "v.mp4", k_tag).mux));
  EXPECT_FALSE(fs::exists(record_work_files(folder_ / "v.mp4", k_tag).audio));
  // The command false exits with 1 and prints nothing, hence the empty text after the colon.
  auto failing = encode_and_mux("false", folder_ / "v.mp4", folder_ / "t.wav", -16.0f, 1);
  EXPECT_EQ(failing.error(), "ffmpeg failed (exit code: 1): ");
  // One that exits 0 and writes nothing is named for that, not taken for a filter that measured nothing.
  EXPECT_EQ(encode_and_mux("true", folder_ / "v.mp4", folder_ / "t.wav", -16.0f, 1).error(),
            "ffmpeg (true) exited 0 and wrote nothing: no loudness measurement");
  // Without a target the encode is the first pass to run, so the complaint is about the sound file
  // and not about a measurement.
  EXPECT_EQ(encode_and_mux("true", folder_ / "v.mp4", folder_ / "t.wav", std::nullopt, 1).error(),
            "ffmpeg (true) exited 0 and wrote nothing into " + record_work_files(folder_ / "v.mp4", k_tag).audio.string());
  auto missing = encode_and_mux(folder_ / "none", folder_ / "v.mp4", folder_ / "t.wav", -16.0f, 1);
  EXPECT_TRUE(missing.error().starts_with("could not start ffmpeg: ")) << missing.error();
}

// An ffmpeg pass gets a minute and a second for each 16,000 bytes it reads; a size that cannot be read
// (no file, a folder) leaves the minute.
TEST_F(NarrationMux, APassIsGivenTimeForTheSizeOfWhatItReads) {
  const fs::path track = folder_ / "t.wav";
  // The file must exist before resize_file can grow it. 480,000 bytes at 16,000 a second add 30
  // seconds to the 60.
  std::ofstream(track).close();
  fs::resize_file(track, 30 * 16000);
  EXPECT_DOUBLE_EQ(narrate_pass_deadline(track), 90);
  EXPECT_DOUBLE_EQ(narrate_pass_deadline(folder_ / "none.wav"), 60);
  EXPECT_DOUBLE_EQ(narrate_pass_deadline(folder_), 60);
}

TEST_F(NarrationMux, EspeakAndFfmpegMakeANormalisedVideo) {
  const fs::path video = folder_ / "tour.mp4";
  // Four seconds at 30 frames a second give the 120 frames that the track and sample counts below
  // rely on.
  auto made = narrate_run_ffmpeg("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                            "color=c=gray:s=64x64:r=30:d=4", "-c:v", "libx264", "-pix_fmt",
                                            "yuv420p", video.string()});
  ASSERT_TRUE(made.ok()) << made.error().message << " (ffmpeg is needed here)";
  auto spoken = narrate_synthesize({"espeak-ng", "--stdin", "-w", "{wav}"}, folder_ / "tts-cache",
                                   "A geodesic from the stated point.");
  ASSERT_TRUE(spoken.ok()) << spoken.error() << " (espeak-ng is needed here)";
  auto track = narrate_build_track({clip(0, spoken->sample_rate, spoken->samples)}, 120, 30, video, -16.0f);
  ASSERT_TRUE(track.ok() && *track);
  auto loudness = encode_and_mux("ffmpeg", video, **track, -16.0f, narrate_video_samples(120, 30));
  ASSERT_TRUE(loudness.ok()) << loudness.error();
  ASSERT_TRUE(*loudness);
  EXPECT_NEAR((*loudness)->lufs, -16.0, 0.5);
  // The same measurement run again on the finished file agrees.
  auto again = narrate_run_ffmpeg("ffmpeg", narrate_verify_args(video));
  ASSERT_TRUE(again.ok());
  // Compared exactly, not within a tolerance: the mux copies the encoded sound, so measuring the
  // finished video must print the same figure.
  EXPECT_EQ(narrate_loudnorm_value(*narrate_find_json(*again), "input_i"), (*loudness)->lufs);
  // The helper hands back what the program writes to its error stream, where ffmpeg logs, so
  // ffprobe is told to write there as well.
  auto streams = narrate_run_ffmpeg("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate",
                                               "-of", "csv=p=0", "-o", "/dev/stderr", video.string()});
  ASSERT_TRUE(streams.ok()) << streams.error().message;
  EXPECT_EQ(*streams, "h264\naac,48000\n");
  EXPECT_FALSE(fs::exists(record_work_files(video, k_tag).mux));

  // Each video stays in the container its name asks for once its narration is in.
  const fs::path matroska = folder_ / "tour.mkv";
  ASSERT_TRUE(narrate_run_ffmpeg("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                            "color=c=gray:s=64x64:r=30:d=4", "-c:v", "libx264", "-pix_fmt",
                                            "yuv420p", matroska.string()}).ok());
  track = narrate_build_track({clip(0, spoken->sample_rate, spoken->samples)}, 120, 30, matroska, std::nullopt);
  ASSERT_TRUE(track.ok() && *track);
  auto plain = encode_and_mux("ffmpeg", matroska, **track, std::nullopt, narrate_video_samples(120, 30));
  ASSERT_TRUE(plain.ok()) << plain.error();
  for (const auto& [file, format] : {std::pair{video, "mov,mp4,m4a,3gp,3g2,mj2"}, std::pair{matroska, "matroska,webm"}}) {
    // Bare values are printed one to a line, streams before the format, which also proves that
    // there is exactly one picture and one sound stream.
    auto probed = narrate_run_ffmpeg("ffprobe", {"-v", "error", "-show_entries", "format=format_name:stream=codec_name",
                                                "-of", "default=nw=1:nk=1", "-o", "/dev/stderr", file.string()});
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_EQ(*probed, fmt::format("h264\naac\n{}\n", format)) << file;
  }
  EXPECT_FALSE(fs::exists(record_work_files(matroska, k_tag).mux));
}


// Speech that already peaks at full scale, brought to targets from the usual to the very loud: the sound
// reaches its target within 0.5 LU with its true peak under -1 dBTP, or the note says what it reached and
// why; never a clipped sample. The same for the sound the frames folder's command makes.
class HostileLoudness : public NarrationMux {};

TEST_F(HostileLoudness, ReachesItsTargetWithoutClipping) {
  auto spoken = narrate_synthesize({"espeak-ng", "--stdin", "-w", "{wav}"}, folder_ / "tts-cache",
                                   "The geodesic destination is computed from the start point, the azimuth and the "
                                   "distance along the ellipsoid, with its units and formula.");
  ASSERT_TRUE(spoken.ok()) << spoken.error() << " (espeak-ng is needed here)";
  // Starting at 1 avoids a division by zero if the speech were all silence. Widening to int lets
  // -32768 have a positive counterpart.
  int peak = 1;
  for (const std::int16_t s : spoken->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // The product is at most 32768 x 32620, about 1.07 billion, and fits an int. Multiplying before
  // dividing keeps the precision: with a peak of 16310 each sample is doubled.
  for (std::int16_t& s : spoken->samples) s = static_cast<std::int16_t>(s * 32620 / peak);  // -0.04 dBFS
  // Adds one second of silence after the speech: five seconds of sound give 150 + 30 = 180 frames.
  const std::uint64_t frames = spoken->samples.size() * 30 / spoken->sample_rate + 30;
  const fs::path track = folder_ / "t.wav";
  testing::write_file(track, narration_wav_bytes(narration_track_samples({clip(0, spoken->sample_rate, spoken->samples)},
                                                                         frames, 30)));
  const std::uint64_t samples = narrate_video_samples(frames, 30);
  // Starts far below any real level so the first target passes. The targets must stay ordered from
  // soft to loud for the comparison to mean anything.
  double softer = -100;
  for (const float target : {-16.0f, -10.0f, -5.0f}) {
    const fs::path audio = folder_ / fmt::format("a{}.m4a", target);
    auto level = narrate_encode_audio("ffmpeg", track, audio, samples, target);
    ASSERT_TRUE(level.ok()) << level.error();
    ASSERT_TRUE(*level && (*level)->true_peak);
    EXPECT_LE(*(*level)->true_peak, -1.5) << target;
    // A louder target never gives a quieter sound than a softer one reached.
    EXPECT_GE((*level)->lufs, softer - 0.3) << target;
    softer = (*level)->lufs;
    const std::optional<std::string> note = narration_loudness_note(target, **level);
    if (target != -5.0f) {
      EXPECT_NEAR((*level)->lufs, target, 0.5);
    }
    // A target of -5 may be missed, but then a note has to say so. Inside 0.5 there must be none,
    // so the note and the tolerance have to change together.
    if (std::fabs((*level)->lufs - target) > 0.5) {
      EXPECT_TRUE(note) << target << ": " << (*level)->lufs;
    } else {
      EXPECT_FALSE(note) << note.value_or("");
    }

    // Works out the gain for the printed command, which runs apart from the encode above, so its
    // predicted level is held to the same limits.
    auto command = narrate_mux_gain("ffmpeg", track, samples, target);
    ASSERT_TRUE(command) << target;
    ASSERT_TRUE(command->level.true_peak);
    EXPECT_LE(*command->level.true_peak, -1.5) << target;
    if (target != -5.0f) {
      EXPECT_NEAR(command->level.lufs, target, 0.5);
    }
    EXPECT_EQ(narration_loudness_note(target, command->level).has_value(), std::fabs(command->level.lufs - target) > 0.5);
  }
  const std::string expected = "the sound reaches -9.4 LUFS at a true peak of -2.7 dBTP, short of the target -5 LUFS: a "
                               "limiter holds its peaks under -1.5 dBTP, and more than the 24 dB of gain it was given "
                               "would only squeeze the speech";
  // The note rounds to one decimal, -9.43 to -9.4 and -2.66 to -2.7. A peak under the limit
  // selects the wording about the limiter.
  EXPECT_EQ(narration_loudness_note(-5.0f, SoundLevel{-9.43, -2.66}), expected);
  // Only 0.4 away from the target, so nothing is reported.
  EXPECT_FALSE(narration_loudness_note(-16.0f, SoundLevel{-16.4, -3.0}));
  // Peaks no gain held are told as such, never as held.
  EXPECT_EQ(narration_loudness_note(-5.0f, SoundLevel{-16.0, -0.3}),
            "the sound reaches -16.0 LUFS at a true peak of -0.3 dBTP, off the target -5 LUFS: no gain tried held its "
            "peaks under the -1.5 dBTP allowed");
  // With no target there is nothing to miss, however quiet the sound is.
  EXPECT_FALSE(narration_loudness_note(std::nullopt, SoundLevel{-30, -3.0}));
}

}  // namespace
}  // namespace telvar::desktop
