// Record stop with narration: the side files, the narration track, and the passes of a stand-in ffmpeg
// (named by TELVAR_FFMPEG) that logs its arguments, prints a loudnorm measurement and writes its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop_test_support.h"
#include "platform/platform_env.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"
#include "record/record_compose.h"
#include "record/recording.h"

namespace telvar::desktop {
namespace {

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
                   "\"\nfor last; do :; done\ncat >/dev/null\n"
                   "if [ \"$last\" = - ]; then\n"
                   "  printf '{\\n\"input_i\" : \"-20.04\",\\n\"input_tp\" : \"-3.00\",\\n\"input_lra\" : \"2.00\",\\n"
                   "\"input_thresh\" : \"-30.00\",\\n\"target_offset\" : \"0.10\"\\n}\\n' >&2\n"
                   "else\n  echo made > \"$last\"\nfi\n");
    fs::permissions(folder_ / "ffmpeg", fs::perms::owner_all);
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
  auto report = record_stop(narrated("t.mp4", false));
  ASSERT_TRUE(report.ok()) << report.error();
  std::vector<std::string> keys;
  for (const auto& [key, value] : report->pairs()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames", "digest",
                                            "file", "subtitles", "narration", "audio"}));
  EXPECT_EQ(json_write(*report->find("frames")), "59");  // 1.5 s and the pad
  EXPECT_EQ(json_write(*report->find("narration")),
            R"({"texts":1,"script":")" + (folder_ / "t.narration.txt").string() +
                R"(","spoken":1,"voice":"stand-in"})");
  EXPECT_EQ(json_write(*report->find("audio")),
            R"({"codec":"aac","rate":48000,"loudness_target_lufs":-16.0,"loudness_lufs":-20.0})");
  const auto passes = log_lines();
  ASSERT_EQ(passes.size(), 4u);  // the frames, the measuring pass, the mux, the verification
  const std::string track = (folder_ / "t.narration.wav").string();
  EXPECT_EQ(passes[1], "-hide_banner -nostats -i " + track + " -af loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json -f null -");
  EXPECT_NE(passes[2].find(" -af loudnorm=I=-16:TP=-1.5:LRA=11:measured_I=-20.04:measured_TP=-3.00:measured_LRA=2.00:"
                           "measured_thresh=-30.00:offset=0.10:linear=true,aresample=48000 "),
            std::string::npos)
      << passes[2];
  // The finished video is measured before it takes its name.
  EXPECT_EQ(passes[3], "-hide_banner -nostats -i " + (folder_ / "t.partial.mp4").string() +
                           " -vn -af loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json -f null -");
  EXPECT_EQ(read_file(video), "made\n");
  EXPECT_FALSE(fs::exists(track));
  EXPECT_FALSE(fs::exists(folder_ / "t.mux.mp4"));
  EXPECT_FALSE(fs::exists(folder_ / "t.partial.mux.mp4"));
  EXPECT_FALSE(fs::exists(folder_ / "t.partial.mp4"));
  EXPECT_TRUE(fs::exists(folder_ / "t.srt"));
}

TEST_F(NarrationStop, LoudnessOffIsOneMuxPassAndAMissingFfmpegFails) {
  speech_.loudness.reset();
  auto report = record_stop(narrated("quiet.mp4", false));
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_EQ(json_write(*report->find("audio")),
            R"({"codec":"aac","rate":48000,"loudness_target_lufs":null,"loudness_lufs":null})");
  const auto passes = log_lines();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_NE(passes[1].find(" -af aresample=48000 "), std::string::npos) << passes[1];

  // ffmpeg gone by the stop: the track stays for another try.
  Recording recording = narrated("gone.mp4", false);
  platform::env_set("TELVAR_FFMPEG", (folder_ / "none").string());
  platform::env_set("PATH", (folder_ / "cache").string());
  auto gone = record_stop(std::move(recording));
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "ffmpeg went away");
  EXPECT_TRUE(fs::exists(folder_ / "gone.narration.wav"));
}

// A frames folder keeps the track beside it and prints the command that mixes it in.
TEST_F(NarrationStop, AFramesFolderKeepsTheTrackAndPrintsTheMux) {
  auto report = record_stop(narrated("f.mp4", true));
  ASSERT_TRUE(report.ok()) << report.error();
  std::vector<std::string> keys;
  for (const auto& [key, value] : report->pairs()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames", "digest",
                                            "subtitles", "narration", "audio", "frames_folder", "frames_written",
                                            "make_video", "note"}));
  const fs::path track = folder_ / "f.narration.wav";
  EXPECT_EQ(json_write(*report->find("audio")),
            json_write(Json::object({{"track", track.string()},
                                     {"mux_command", "ffmpeg -i \"" + (folder_ / "f.mp4").string() + "\" -i \"" +
                                                         track.string() +
                                                         "\" -map 0:v -map 1:a -c:v copy -af loudnorm=I=-16:TP=-1.5:"
                                                         "LRA=11,aresample=48000 -c:a aac -b:a 160k -ac 2 -shortest "
                                                         "narrated.mp4"}})));
  // 59 frames of track at 8000 Hz, padded to the 3 s that loudnorm needs.
  auto written = narrate_read_wav(read_file(track));
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written->samples.size(), 24000u);
  EXPECT_EQ(written->samples[0], 3000);
  EXPECT_FALSE(fs::exists(folder_ / "log"));  // no ffmpeg pass
}

}  // namespace
}  // namespace telvar::desktop
