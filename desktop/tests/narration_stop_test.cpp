// Record stop with narration: the side files, the narration track, and the passes of a stand-in ffmpeg
// (named by TELVAR_FFMPEG) that logs its arguments, prints a loudnorm measurement and writes its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_test_support.h"
#include "desktop_test_support.h"
#include "platform/platform_env.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"
#include "record/record_compose.h"
#include "record/recording.h"

namespace telvar::desktop {
namespace {

constexpr const char* k_limiter = "aresample=192000,alimiter=limit=1:level=0:latency=1:attack=1:release=100,aresample=48000";
constexpr const char* k_short_note =
    "the sound reaches -20.0 LUFS at a true peak of -3.0 dBTP, short of the target -16 LUFS: a limiter holds its peaks under -1.5 dBTP, and more than the 24 dB of gain it was given would only squeeze the speech";

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

class NarrationStop : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::make_temp_folder("telvar-narration-stop-");
    saved_ffmpeg_ = platform::env_get("TELVAR_FFMPEG");
    saved_path_ = platform::env_get("PATH");
    write_file(folder_ / "ffmpeg",
               "#!/bin/sh\necho \"$@\" >> \"" + (folder_ / "log").string() +
                   "\"\nfor last; do :; done\nbytes=$(wc -c)\n"
                   // The frames it took, for the stand-in ffprobe to count: 16 x 10 RGBA a frame.
                   "[ \"$bytes\" -gt 0 ] && echo $((bytes / 640)) > \"" + (folder_ / "frames").string() + "\"\n"
                   "if [ \"$last\" = - ]; then\n"
                   "  printf '{\\n\"input_i\" : \"-20.04\",\\n\"input_tp\" : \"-3.00\",\\n\"input_lra\" : \"2.00\",\\n"
                   "\"input_thresh\" : \"-30.00\",\\n\"target_offset\" : \"0.10\"\\n}\\n' >&2\n"
                   "else\n  echo made > \"$last\"\nfi\n");
    fs::permissions(folder_ / "ffmpeg", fs::perms::owner_all);
    write_file(folder_ / "ffprobe", "#!/bin/sh\ncat \"" + (folder_ / "frames").string() + "\"\n");
    fs::permissions(folder_ / "ffprobe", fs::perms::owner_all);
    platform::env_set("TELVAR_FFMPEG", (folder_ / "ffmpeg").string());
    // The stand-in speech program copies a clip of 1.5 s at 8000 Hz.
    write_file(folder_ / "clip.wav", narration_wav_bytes(WavSound{std::vector<std::int16_t>(12000, 3000), 8000}));
    speech_.command = std::vector<std::string>{"sh", "-c", "cat >/dev/null; cp \"$0\" \"$1\"",
                                               (folder_ / "clip.wav").string(), "{wav}"};
    speech_.voice = "stand-in";
    speech_.cache = folder_ / "cache";
  }
  void TearDown() override {
    platform::env_set("TELVAR_FFMPEG", saved_ffmpeg_);
    platform::env_set("PATH", saved_path_);
  }

  // A recording of `video` with one spoken narration, 2 s long.
  Recording narrated(const std::string& video, bool frames_mode) {
    auto recording = record_start(RecordStartSettings{(folder_ / video).string(), 30, 1.2f, true, frames_mode}, false,
                                  RecordPicture{std::vector<std::uint8_t>(16 * 10 * 4, 60), 16, 10});
    EXPECT_TRUE(recording.ok()) << recording.error();
    recording->narration = narrate_settings_clone(speech_);
    bool shown = false;
    auto spoken = narrate_speak(&*recording, speech_, shown, "Hello there", std::nullopt, true);
    EXPECT_TRUE(spoken.ok()) << spoken.error();
    return std::move(*recording);
  }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    const std::string log = read_file(folder_ / "log");
    for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(log.substr(start, end - start));
    return lines;
  }

  fs::path folder_;
  NarrationSettings speech_;
  std::optional<std::string> saved_ffmpeg_, saved_path_;
};

// Measured, muxed and measured again; the track is gone and the report tells the loudness.
TEST_F(NarrationStop, TheTrackIsNormalisedIntoTheVideoAndDeleted) {
  const fs::path video = folder_ / "t.mp4";
  Recording recording = narrated("t.mp4", false);
  const RecordWorkFiles work = std::get<sink::Ffmpeg>(recording.sink).work;  // named after the run
  auto report = record_stop(std::move(recording));
  ASSERT_TRUE(report.ok()) << report.error();
  std::vector<std::string> keys;
  for (const auto& [key, value] : report->pairs()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames", "digest",
                                            "title_cards", "file", "subtitles", "narration", "audio"}));
  EXPECT_EQ(json_write(*report->find("frames")), "59");  // 1.5 s and the pad
  EXPECT_EQ(json_write(*report->find("narration")),
            R"({"texts":1,"script":")" + (folder_ / "t.narration.txt").string() +
                R"(","spoken":1,"voice":"stand-in"})");
  EXPECT_EQ(json_write(*report->find("audio")),
            R"({"codec":"aac","rate":48000,"loudness_target_lufs":-16.0,"loudness_lufs":-20.0,"loudness_note":")" +
                std::string(k_short_note) + "\"}");
  // The frames; then, while the encoder finishes: the measurement, which tells that loudnorm's linear gain
  // would lift the peaks past the limit, so the track is encoded as it is, cut to the video's 59 frames,
  // and measured; then the 4.04 LU missing: 1.30 dB of trim after the limiter, as the -3.0 dBTP peaks
  // leave room for, and 2.74 dB of gain before it, and the measurement of that; more rounds while the
  // stand-in's sound stays at -20 LUFS; the sound as it was, nearest the target, made again; last the mux,
  // which copies both streams.
  const auto passes = log_lines();
  ASSERT_EQ(passes.size(), 23u);
  const std::string track = work.track.string();
  const std::string sound = work.audio.string();
  EXPECT_EQ(work.track.parent_path(), folder_);
  EXPECT_TRUE(work.track.filename().string().starts_with("t.")) << work.track;
  EXPECT_TRUE(work.track.filename().string().ends_with(".narration.wav")) << work.track;
  EXPECT_TRUE(work.audio.filename().string().ends_with(".narration.m4a")) << work.audio;
  const std::string measure = " -af loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json -f null -";
  EXPECT_EQ(passes[1], "-hide_banner -nostats -i " + track + measure);
  EXPECT_NE(passes[2].find(" -i " + track + " -af aresample=48000,atrim=end_sample=94400 -c:a aac "), std::string::npos)
      << passes[2];
  EXPECT_TRUE(passes[2].ends_with(" " + sound)) << passes[2];
  EXPECT_EQ(passes[3], "-hide_banner -nostats -i " + sound + " -vn" + measure);
  EXPECT_NE(passes[4].find(" -af aresample=48000,aformat=channel_layouts=mono,volume=2.74dB," + std::string(k_limiter) +
                           ",volume=1.30dB,atrim=end_sample=94400 "),
            std::string::npos)
      << passes[4];
  EXPECT_EQ(passes[20], passes[2]);
  EXPECT_EQ(passes[5], passes[3]);
  // The mux works on the partial video, which takes its name after it.
  EXPECT_EQ(passes[22], "-y -hide_banner -loglevel error -i " + work.partial.string() + " -i " + sound +
                           " -map 0:v -map 1:a -c copy -map_metadata -1 -fflags +bitexact -movflags +faststart " +
                           work.mux.string());
  EXPECT_EQ(read_file(video), "made\n");
  EXPECT_FALSE(fs::exists(track));
  EXPECT_FALSE(fs::exists(sound));
  EXPECT_FALSE(fs::exists(work.mux));
  EXPECT_FALSE(fs::exists(work.partial));
  EXPECT_TRUE(fs::exists(folder_ / "t.srt"));
}

TEST_F(NarrationStop, LoudnessOffMeasuresNothingAndAMissingFfmpegFails) {
  speech_.loudness.reset();
  auto report = record_stop(narrated("quiet.mp4", false));
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_EQ(json_write(*report->find("audio")),
            R"({"codec":"aac","rate":48000,"loudness_target_lufs":null,"loudness_lufs":null})");
  const auto passes = log_lines();
  ASSERT_EQ(passes.size(), 3u);  // the frames, the sound, the mux
  EXPECT_NE(passes[1].find(" -af aresample=48000,atrim=end_sample=94400 "), std::string::npos) << passes[1];
  EXPECT_NE(passes[2].find(" -c copy "), std::string::npos) << passes[2];

  // ffmpeg gone by the stop: the track the run made goes with the rest of its work.
  Recording recording = narrated("gone.mp4", false);
  const RecordWorkFiles work = std::get<sink::Ffmpeg>(recording.sink).work;
  platform::env_set("TELVAR_FFMPEG", (folder_ / "none").string());
  platform::env_set("PATH", (folder_ / "cache").string());
  auto gone = record_stop(std::move(recording));
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "ffmpeg went away");
  EXPECT_FALSE(fs::exists(work.track));
  EXPECT_FALSE(fs::exists(work.partial));
}

// A frames folder keeps the track in it and prints the command that mixes it in.
TEST_F(NarrationStop, AFramesFolderKeepsTheTrackAndPrintsTheMux) {
  auto report = record_stop(narrated("f.mp4", true));
  ASSERT_TRUE(report.ok()) << report.error();
  std::vector<std::string> keys;
  for (const auto& [key, value] : report->pairs()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames", "digest",
                                            "title_cards", "subtitles", "narration", "audio", "frames_folder",
                                            "frames_written",
                                            "make_video", "note"}));
  const fs::path track = folder_ / "f_frames" / "f.narration.wav";
  EXPECT_EQ(json_write(*report->find("audio")),
            json_write(Json::object({{"track", track.string()},
                                     {"mux_command", "ffmpeg -y -i \"" + (folder_ / "f.mp4").string() + "\" -i \"" +
                                                         track.string() +
                                                         "\" -map 0:v -map 1:a -c:v copy -af aresample=48000,"
                                                         "atrim=end_sample=94400,aformat=channel_layouts=stereo "
                                                         "-c:a aac -b:a 160k -ac 2 "
                                                         "-shortest narrated.mp4"},
                                     {"loudness_note", k_short_note}})));
  // 59 frames of track at 8000 Hz, padded to the 3 s that loudnorm needs.
  auto written = narrate_read_wav(read_file(track));
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written->samples.size(), 24000u);
  EXPECT_EQ(written->samples[0], 3000);
  // One pass measures the command's sound (-20.04 LUFS here), then rounds of limited gain, which the
  // stand-in's fixed answer never brings nearer -16: the command takes no gain, and the report says
  // what the sound reaches.
  const std::vector<std::string> passes = log_lines();
  ASSERT_EQ(passes.size(), 10u);
  EXPECT_NE(passes[0].find("aformat=channel_layouts=stereo,loudnorm=I=-16:"), std::string::npos) << passes[0];

  // Without ffmpeg to measure the track the command is loudnorm's single pass, and the note says how
  // far short it lands and how to measure it.
  Recording unmeasured = narrated("g.mp4", true);
  platform::env_set("TELVAR_FFMPEG", (folder_ / "none").string());
  platform::env_set("PATH", (folder_ / "cache").string());
  auto printed = record_stop(std::move(unmeasured));
  ASSERT_TRUE(printed.ok()) << printed.error();
  const Json* audio = printed->find("audio");
  ASSERT_TRUE(audio);
  EXPECT_NE(audio->find("mux_command")->as_string().find(" -af loudnorm=I=-16:TP=-1.5:LRA=11,"), std::string::npos);
  EXPECT_TRUE(audio->find("loudness_note")->as_string().starts_with(
      "the track's loudness could not be measured (ffmpeg was not found, and TELVAR_FFMPEG names a missing file, " +
      (folder_ / "none").string() +
      "): the command normalises it in loudnorm's single pass, which lands short of the target -16 LUFS on speech "
      "(0.5 to 1.5 LU short"))
      << json_write(*audio);
}

// --- Real ffmpeg and speech ---

// Durations of a file by ffprobe, in seconds: the file's, then each stream's in order.
std::vector<double> durations(const fs::path& file) {
  const auto probed = testing::run_in({}, "ffprobe", {"-v", "error", "-show_entries", "format=duration:stream=duration",
                                                      "-of", "default=nw=1:nk=1", file.string()});
  std::vector<double> seconds;
  for (const std::string& line : testing::printed_lines(probed.out)) seconds.push_back(std::stod(line));
  // ffprobe lists the streams before the format: put the file first.
  if (!seconds.empty()) std::rotate(seconds.begin(), seconds.end() - 1, seconds.end());
  return seconds;
}

// The integrated loudness of a file's sound by ffmpeg's EBU R 128 meter, a meter other than the one the
// recording measures with.
double ebur128_loudness(const fs::path& file) {
  const auto metered = testing::run_in({}, "ffmpeg", {"-hide_banner", "-nostats", "-i", file.string(), "-vn", "-af",
                                                      "ebur128", "-f", "null", "-"});
  const auto at = metered.err.rfind("I:");
  return at == std::string::npos ? NAN : std::stod(metered.err.substr(at + 2));
}

// A recording at 800 x 600 with "Hi." spoken by espeak-ng and a loudness target of -16 LUFS.
Result<Recording, std::string> spoken_hi(const fs::path& video, bool frames_mode) {
  auto recording = record_start(RecordStartSettings{video.string(), 30, 1.2f, true, frames_mode}, false,
                                RecordPicture{std::vector<std::uint8_t>(800 * 600 * 4, 90), 800, 600});
  if (!recording) return recording.error();
  NarrationSettings speech;
  speech.command = std::vector<std::string>{"espeak-ng", "--stdin", "-w", "{wav}"};
  speech.cache = video.parent_path() / "cache";
  speech.loudness = -16.0f;
  recording->narration = narrate_settings_clone(speech);
  bool shown = false;
  auto spoken = narrate_speak(&*recording, speech, shown, "Hi.", std::nullopt, true);
  if (!spoken) return spoken.error();
  return std::move(*recording);
}

// A narration shorter than loudnorm's window: the file, its video and its sound are as long as the
// report says, and the sound lies at the target loudness.
TEST(RecordingExact, AShortNarratedClipIsAsLongAsItsVideo) {
  const fs::path folder = testing::make_temp_folder("telvar-recording-exact-");
  const fs::path video = folder / "hi.mp4";
  auto recording = spoken_hi(video, false);
  ASSERT_TRUE(recording) << recording.error() << " (ffmpeg and espeak-ng are needed here)";
  auto report = record_stop(std::move(*recording));
  ASSERT_TRUE(report) << report.error();
  const double seconds = report->find("seconds")->as_double();
  EXPECT_LT(seconds, 3.0);
  const std::vector<double> measured = durations(video);
  ASSERT_EQ(measured.size(), 3u) << "file, video, sound";
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(measured[i], seconds, 1.0 / 30) << i;
  const double loudness = report->find("audio")->find("loudness_lufs")->as_double();
  EXPECT_NEAR(loudness, -16.0, 0.5);
  EXPECT_NEAR(ebur128_loudness(video), -16.0, 0.5);
  EXPECT_FALSE(fs::exists(folder / "hi.narration.m4a"));
}

// In frames mode the printed commands, run one after the other in the frames folder, make the narrated
// video, with as many frames as the recording.
TEST(RecordingExact, FramesModeCommandsChain) {
  const fs::path folder = testing::make_temp_folder("telvar-recording-chain-");
  const fs::path video = folder / "out" / "clip.mp4";
  auto recording = spoken_hi(video, true);
  ASSERT_TRUE(recording) << recording.error() << " (espeak-ng is needed here)";
  record_set_picture(*recording, RecordPicture{std::vector<std::uint8_t>(800 * 600 * 4, 200), 800, 600});
  ASSERT_TRUE(record_hold(*recording, 0.5f));
  auto report = record_stop(std::move(*recording));
  ASSERT_TRUE(report) << report.error();
  const std::string frames = json_write(*report->find("frames"));
  const std::string chain = fmt::format("{} && {}", report->string_or("make_video"),
                                        report->find("audio")->string_or("mux_command"));
  // A second run in the same folder replaces what the first made: no question stops it.
  for (int run = 0; run < 2; ++run) {
    const auto made = testing::run_in(report->string_or("frames_folder"), "sh", {"-c", chain});
    ASSERT_EQ(made.status, 0) << run << ": " << chain << "\n" << made.err;
  }
  const auto count = [](const fs::path& file) {
    return testing::run_in({}, "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                           "stream=nb_read_frames", "-of", "csv=p=0", file.string()})
        .out;
  };
  EXPECT_EQ(count(video), frames + "\n");
  const fs::path narrated = folder / "out" / "clip_frames" / "narrated.mp4";
  EXPECT_EQ(count(narrated), frames + "\n");
  const std::vector<double> measured = durations(narrated);
  ASSERT_EQ(measured.size(), 3u);
  for (double d : measured) EXPECT_NEAR(d, report->find("seconds")->as_double(), 1.0 / 30);
  // The command meets the loudness a recording meets.
  EXPECT_NEAR(ebur128_loudness(narrated), -16.0, 0.5);
}

}  // namespace
}  // namespace telvar::desktop
