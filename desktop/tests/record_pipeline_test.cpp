// The recording pipeline: frame hashes and the digest, frame counts in video time, the frames folder
// with its ffconcat list, the record stop report, and ffmpeg fed raw frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "platform/platform_init.h"
#include "platform/platform_process.h"
#include "record/record_compose.h"
#include "record/recording.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::EnvPatch;
using testing::read_file;

RecordPicture solid(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
  return RecordPicture{std::vector<std::uint8_t>(std::size_t{width} * height * 4, value), width, height};
}

// A member of a report as written, "" when missing.
std::string member(const Json& report, std::string_view name) {
  const Json* value = report.find(name);
  return value != nullptr ? json_write(*value) : std::string();
}

// The hash, recomputed here straight from its definition over the bytes.
std::uint64_t reference_hash(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = bytes.size() ^ 0x9e3779b97f4a7c15ULL;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w = 0;
    for (std::size_t b = 0; b < 8; ++b) w |= std::uint64_t{bytes[i + b]} << (8 * b);
    h ^= w;
    h *= 0x100000001b3ULL;
    h = (h << 23) | (h >> 41);
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001b3ULL;
  return h;
}

TEST(RecordingHash, WordsThenTailBytes) {
  for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 16u, 23u}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    EXPECT_EQ(record_frame_hash(bytes), reference_hash(bytes)) << size;
  }
  EXPECT_EQ(record_frame_hash(std::vector<std::uint8_t>{}), 0x9e3779b97f4a7c15ULL);
  EXPECT_EQ(record_fold_digest(k_digest_start, 0), 0xaf63bd4c8601b7dfULL);  // FNV-1a of one zero byte
}

TEST(RecordingTime, FramesAreCountedInSinglePrecision) {
  struct Case {
    float fps, seconds;
    std::uint64_t frames;
  } const cases[] = {{30, 0.35f, 11}, {30, 1.5f, 45}, {30, -1, 0}, {30, std::nanf(""), 0}, {30, 0.01f, 0}, {24, 1.2f, 29}};
  for (const Case& c : cases) EXPECT_EQ(record_frame_count(c.fps, c.seconds), c.frames) << c.seconds;
  EXPECT_EQ(record_animation_frames(30, 0), 1u);

  auto recording = record_start(RecordStartSettings{"", 30}, false, solid(4, 2, 9));
  ASSERT_TRUE(recording);
  for (auto [ms, frames] : {std::pair{500u, 15u}, {50u, 2u}, {10u, 0u}}) {
    const std::uint64_t before = recording->frames;
    ASSERT_TRUE(record_wait_ms(ms, *recording));
    EXPECT_EQ(recording->frames - before, frames) << ms;
  }
}

TEST(RecordingFolder, NamesFromTheVideoPath) {
  EXPECT_EQ(record_frames_folder("out/tour.mp4"), fs::path("out/tour_frames"));
  EXPECT_EQ(record_frames_folder("clip"), fs::path("clip_frames"));
  EXPECT_EQ(record_frames_folder(".hidden"), fs::path(".hidden_frames"));
  EXPECT_EQ(record_frames_folder("a/.."), fs::path("a/../video_frames"));
  // The video is made in the folder at the recording's frame count, then takes the named video's place
  // beside it with the run's side files, those of an older run going.
  const std::string made =
      "ffmpeg -y -f concat -safe 0 -i frames.txt -vf \"fps=30,pad=ceil(iw/2)*2:ceil(ih/2)*2\" -frames:v 7 -c:v libx264 "
      "-crf 18 -pix_fmt yuv420p -movflags +faststart \"./t.mp4\"";
  EXPECT_EQ(record_make_video_command(30, "x/t.mp4", 7, true), made);
  // The side files are copied whole under work names of the run before anything beside takes a new name;
  // those of an older run go last, once the video has its name.
  const std::string work = std::regex_replace(record_make_video_command(30, "x/t.mp4", 7, false, {"t.srt", "t.vtt"}),
                                              std::regex("\\.[0-9a-f]{8}\\.partial"), ".TAG.partial");
  EXPECT_EQ(work, made + " && { cp -f \"./t.srt\" \"../t.srt.TAG.partial\" && cp -f \"./t.vtt\" \"../t.vtt.TAG.partial\" || "
                         "{ rm -f \"../t.srt.TAG.partial\" \"../t.vtt.TAG.partial\"; false; }; } && { mv -fT \"./t.mp4\" "
                         "\"../t.mp4\" || { rm -f \"../t.srt.TAG.partial\" \"../t.vtt.TAG.partial\"; false; }; } && mv -fT "
                         "\"../t.srt.TAG.partial\" \"../t.srt\" && mv -fT \"../t.vtt.TAG.partial\" \"../t.vtt\" && rm -f "
                         "\"../t.narration.wav\" \"../t.chapters.txt\" \"../t.narration.txt\"");
  EXPECT_NE(record_make_video_command(25, "a/..", 1).find("\"./video.mp4\" \"../video.mp4\" ||"), std::string::npos);
  EXPECT_EQ(record_frames_video("x/t.mp4"), fs::path("x/t.mp4"));
  EXPECT_EQ(record_frames_video("a/.."), fs::path("a/../video.mp4"));
  // Names handed to ffmpeg start at a folder, so "-v.mp4" is no option and "a:b" no protocol; a name that
  // does already keeps its one "./" (messages named "././o/v.00ab.narration.wav").
  const std::pair<fs::path, fs::path> program_paths[] = {
      {"v.mp4", "./v.mp4"},     {"-v.mp4", "./-v.mp4"},     {"a:b/v.mp4", "./a:b/v.mp4"},
      {"./o/v.mp4", "./o/v.mp4"}, {"../v.mp4", "../v.mp4"}, {"/tmp/v.mp4", "/tmp/v.mp4"}};
  for (const auto& [given, handed] : program_paths) EXPECT_EQ(record_program_path(given), handed) << given;
  // A name the shell reads inside double quotes is single-quoted instead.
  EXPECT_NE(record_make_video_command(30, "it's $x.mp4", 1).find(" '../it'\\''s $x.mp4' ||"), std::string::npos);
}

// Five frames of one content, then two of another, in frames mode at 30 frames a second.
TEST(RecordingFrames, RunsOfEqualFramesShareOneFile) {
  const fs::path folder = testing::make_temp_folder("telvar-record-frames-");
  RecordStartSettings settings{(folder / "clip.mp4").string(), 30, 1.2f, true, true};
  auto recording = record_start(settings, false, solid(6, 4, 40));
  ASSERT_TRUE(recording) << recording.error();
  ASSERT_TRUE(record_hold(*recording, 5.0f / 30));
  record_set_picture(*recording, solid(6, 4, 200));
  ASSERT_TRUE(record_hold(*recording, 2.0f / 30));
  auto report = record_stop(std::move(*recording));
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(read_file(folder / "clip_frames" / "frames.txt"),
            "ffconcat version 1.0\nfile 'f000001.png'\noption framerate 30\nduration 0.166667\n"
            "file 'f000002.png'\noption framerate 30\nduration 0.066667\nfile 'f000002.png'\noption framerate 30\n");
  EXPECT_EQ(member(*report, "frames"), "7");
  EXPECT_EQ(member(*report, "frames_written"), "2");
  EXPECT_EQ(member(*report, "distinct_frames"), "2");
  EXPECT_EQ(report->string_or("frames_folder"), (folder / "clip_frames").string());
  EXPECT_TRUE(fs::exists(folder / "clip_frames" / "f000002.png"));
  EXPECT_FALSE(fs::exists(folder / "clip_frames" / "f000003.png"));
  // ffmpeg was not looked for: the note says why the frames are there.
  EXPECT_EQ(report->string_or("note"), "frames were asked for: the frames and frames.txt are written; run make_video in that folder");
  fs::remove_all(folder);
}

TEST(RecordingReport, EmptyNameWritesNothingAndDigestRepeats) {
  std::string digest[2];
  for (std::string& d : digest) {
    auto recording = record_start(RecordStartSettings{"", 30}, true, solid(8, 8, 77));
    ASSERT_TRUE(recording);
    ASSERT_TRUE(record_hold(*recording, 37.0f / 30));
    auto report = record_stop(std::move(*recording));
    ASSERT_TRUE(report);
    std::vector<std::string> names;
    for (const auto& pair : report->pairs()) names.push_back(pair.first);
    EXPECT_EQ(names, (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames", "digest",
                                              "title_cards"}));
    EXPECT_EQ(member(*report, "seconds"), "1.233");
    d = std::string(report->string_or("digest"));
  }
  EXPECT_EQ(digest[0], digest[1]);
  EXPECT_EQ(digest[0].size(), 16u);
}

TEST(RecordingFfmpeg, FallsBackToFramesWithoutFfmpeg) {
  const fs::path folder = testing::make_temp_folder("telvar-record-noffmpeg-");
  EnvPatch missing("TELVAR_FFMPEG", (folder / "no-such-ffmpeg").string());
  EnvPatch path("PATH", folder.string());
  EXPECT_FALSE(record_find_ffmpeg());
  auto recording = record_start(RecordStartSettings{(folder / "t.mp4").string(), 30}, false, solid(4, 4, 1));
  ASSERT_TRUE(recording) << recording.error();
  EXPECT_TRUE(std::holds_alternative<sink::Frames>(recording->sink));
  ASSERT_TRUE(record_hold(*recording, 0.1f));
  auto report = record_stop(std::move(*recording));
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->string_or("note"), "ffmpeg was not found, and TELVAR_FFMPEG names a missing file, " +
                                           (folder / "no-such-ffmpeg").string() +
                                           ": the frames and frames.txt are written; run make_video in that folder");
  fs::remove_all(folder);
}

TEST(RecordingFfmpeg, SaysWhyAnFfmpegOnThePathIsNotUsed) {
  // An ffmpeg that fails at -version is there but unusable: the note must not say it was not found.
  const fs::path folder = testing::make_temp_folder("telvar-record-badffmpeg-");
  {
    std::ofstream fake(folder / "ffmpeg");
    fake << "#!/bin/sh\nexit 3\n";
  }
  fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
  EnvPatch unset("TELVAR_FFMPEG", "");
  EnvPatch path("PATH", folder.string());
  EXPECT_FALSE(record_find_ffmpeg());
  EXPECT_EQ(record_ffmpeg_fault(), "failed at -version (status 3)");
  auto recording = record_start(RecordStartSettings{(folder / "t.mp4").string(), 30}, false, solid(4, 4, 1));
  ASSERT_TRUE(recording) << recording.error();
  ASSERT_TRUE(record_hold(*recording, 0.1f));
  auto report = record_stop(std::move(*recording));
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->string_or("note"),
            "ffmpeg failed at -version (status 3): the frames and frames.txt are written; run make_video in that folder");
  fs::remove_all(folder);
}

// ffprobe's line for the video stream: codec, width, height and the frames it read.
std::string probe(const fs::path& video) {
  platform::SpawnOptions options;
  options.stdin_mode = platform::StreamMode::Null;
  auto child = platform::process_spawn("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                   "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                                                   "-of", "csv=p=0", video.string()},
                                       options);
  if (!child) return "ffprobe: " + child.error().message;
  auto out = child->communicate("");
  return out ? out->out : std::string("ffprobe failed");
}

TEST(RecordingFfmpeg, EncodesEveryFrame) {
  ASSERT_TRUE(record_find_ffmpeg()) << "ffmpeg is missing (scripts/deps installs it)";
  const fs::path folder = testing::make_temp_folder("telvar-record-mp4-");
  auto recording = record_start(RecordStartSettings{(folder / "sub" / "v.mp4").string(), 30}, false, solid(33, 20, 90));
  ASSERT_TRUE(recording) << recording.error();
  ASSERT_TRUE(record_hold(*recording, 1.0f));
  record_set_picture(*recording, solid(33, 20, 10));
  ASSERT_TRUE(record_hold(*recording, 0.5f));
  auto report = record_stop(std::move(*recording));
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->string_or("file"), (folder / "sub" / "v.mp4").string());
  EXPECT_EQ(probe(folder / "sub" / "v.mp4"), "h264,34,20,45\n");
  fs::remove_all(folder);
}

TEST(RecordingFfmpeg, ADeadEncoderIsAnError) {
  platform::ignore_write_signals();  // as the program does at its start
  const fs::path folder = testing::make_temp_folder("telvar-record-dead-");
  EnvPatch fake("TELVAR_FFMPEG", "/bin/true");
  auto recording = record_start(RecordStartSettings{(folder / "v.mp4").string(), 30}, false, solid(64, 64, 5));
  ASSERT_TRUE(recording) << recording.error();
  Result<std::monostate, std::string> last = std::monostate{};
  for (int i = 0; i < 200 && last; ++i) {
    record_set_picture(*recording, solid(64, 64, static_cast<std::uint8_t>(i)));
    last = record_hold(*recording, 1.0f / 30);
  }
  ASSERT_FALSE(last);
  EXPECT_TRUE(last.error().starts_with("ffmpeg stopped taking frames: ")) << last.error();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace telvar::desktop
