// Recorded runs of the step runner in the headless driver, pictures handed in by the test, the
// recording writing PNG frames: video time of steps, the record stop lines, and the steps that show
// only in a video.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "automation/step_report.h"
#include "action/action_parse.h"
#include "automation/step_runner.h"
#include "platform/platform_env.h"
#include "platform/platform_process.h"
#include "window/platform_window_internal.h"
#include "record/narration_track.h"
#include "record/recording.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessApp;
using testing::read_file;

WindowPicture picture_of(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  return WindowPicture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, shade), {}};
}

ScriptStep step(Action action) { return {std::move(action), std::nullopt, true}; }

class RecordingRun : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    folder_ = testing::make_temp_folder("telvar-record-");
  }
  void TearDown() override { HeadlessApp::TearDown(); }

  // Runs the steps with a recording of `video` in frames mode, every picture 8 × 6 of one shade;
  // gives the lines written.
  std::vector<std::string> run(std::vector<ScriptStep> steps, const std::string& video = "v.mp4",
                               NarrationSettings narration = {}) {
    LaunchOptions options;
    Script script;
    script.steps = std::move(steps);
    script.narration = std::move(narration);
    script.record = RecordSettings{video, 30, 1.2f, true, true};
    options.automation = AutomationStart{std::move(script), folder_.string(), true};
    start(options);
    ::testing::internal::CaptureStdout();
    std::uint8_t shade = 10;
    const bool finished = frames_until([&] {
      if (detail::take_picture_request()) detail::deliver_picture(picture_of(8, 6, shade += 10));
      detail::begin_frame_picture();
      const StepRunner& runner = dynamic_cast<const RunnerDriver&>(*app_->automation).runner;
      return std::holds_alternative<runner::Finished>(runner.state);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(finished) << out;
    return testing::printed_lines(out);
  }

  fs::path folder_;
};

TEST_F(RecordingRun, AWaitIsVideoTimeAndTheEndStopsTheRecording) {
  const auto lines = run({step(act::Wait{1500})});
  const std::string video = (folder_ / "v.mp4").string();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"step":1,"action":"record start v.mp4 30","ok":true,"recording":")" + video +
                          R"(","width":8,"height":6,"fps":30,"video_seconds":0.0})");
  EXPECT_EQ(lines[1], R"({"step":2,"action":"wait 1500","ok":true,"video_seconds":1.5})");
  EXPECT_TRUE(lines[2].starts_with(R"({"action":"record stop","ok":true,"recording":{"frames":45,"fps":30,"seconds":1.5,)"))
      << lines[2];
  EXPECT_NE(lines[2].find(R"("frames_written":1,)"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], R"({"done":true,"steps":2,"ok":true})");
  EXPECT_EQ(read_file(folder_ / "v_frames" / "frames.txt"),
            "ffconcat version 1.0\nfile 'f000001.png'\noption framerate 30\nduration 1.500000\nfile 'f000001.png'\n"
            "option framerate 30\n");
  EXPECT_EQ(app_->automation->exit_status(), 0);
}

TEST_F(RecordingRun, StepsHoldTheirPictureAndVideoOnlyStepsMakeFrames) {
  ScriptStep home = step(act::Home{});
  home.hold = 0.5f;
  const auto lines = run({home, step(act::Caption{"Hello there", 1.0f}), step(act::Title{"A title", "", {}, {}, 1.0f}),
                          step(act::Zoom{std::string("0,0,4,3"), 0.0f}), step(act::Highlight{"0,0,2,2", 0.5f}),
                          step(act::Chapter{"Middle"}), step(act::RecordStop{}), step(act::RecordStop{})});
  ASSERT_EQ(lines.size(), 10u);
  // The pointer glides to the home button and clicks (21 + 11 frames), then the step is held.
  EXPECT_EQ(lines[1], R"({"step":2,"action":"home","ok":true,"video_seconds":1.567})");
  EXPECT_EQ(lines[2], R"({"step":3,"action":"caption \"Hello there\" 1s","ok":true,"video_seconds":1.567})");
  // The title first lets the caption end.
  EXPECT_EQ(lines[3], R"({"step":4,"action":"title \"A title\" 1s","ok":true,"video_seconds":3.567})");
  EXPECT_EQ(lines[4], R"({"step":5,"action":"zoom 0,0,4,3 0s","ok":true,"video_seconds":3.6})");
  EXPECT_EQ(lines[5], R"({"step":6,"action":"highlight 0,0,2,2 0.5s","ok":true,"video_seconds":4.1})");
  EXPECT_TRUE(lines[7].starts_with(R"({"step":8,"action":"record stop","ok":true,"recording":{"frames":123,)")) << lines[7];
  // The title card's second, and the half second it fades into the window.
  EXPECT_NE(lines[7].find(R"("title_cards":[[2.567,4.067]])"), std::string::npos) << lines[7];
  EXPECT_EQ(lines[8], R"({"step":9,"action":"record stop","ok":false,"error":"nothing is being recorded"})");
}

TEST_F(RecordingRun, TextIsTypedAFewWordsAPicture) {
  ScriptStep search = step(act::Search{"a b c d"});
  search.hold = 0.0f;
  const auto lines = run({search});
  ASSERT_EQ(lines.size(), 4u);
  // The glide to the box and its click (32 frames), then four prefixes of 0.4 s.
  EXPECT_EQ(lines[1], R"({"step":2,"action":"search a b c d","ok":true,"results":1,"video_seconds":2.667})");
  EXPECT_EQ(app_->search_text, "a b c d");
}

// An input on screen is not brought into view first: the step is the glide and its click alone.
TEST_F(RecordingRun, AShownInputIsSetAfterTheGlide) {
  ScriptStep set = step(act::Set{"AZIMUTH", "50", std::nullopt});
  set.hold = 0.0f;
  const auto lines = run({step(act::Open{"orvalis", "orv_geodesic_destination"}), set});
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], R"({"step":2,"action":"open orvalis/orv_geodesic_destination","ok":true,"video_seconds":2.267})");
  EXPECT_EQ(lines[2], R"({"step":3,"action":"set AZIMUTH 50","ok":true,"video_seconds":3.333})");
}

// An input below the window's edge is first brought into view and held for 0.4 s; the set step then
// runs as usual, reported once under one number. The same step later is not brought into view again.
TEST_F(RecordingRun, AHiddenInputIsBroughtIntoViewOnce) {
  ImGui::GetIO().DisplaySize = ImVec2(1320, 560);  // the inputs card shows its first rows only
  ScriptStep set = step(act::Set{"distance", "1000", std::nullopt});
  set.hold = 0.0f;
  const auto lines = run({step(act::Open{"orvalis", "orv_geodesic_destination"}), set});
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], R"({"step":2,"action":"open orvalis/orv_geodesic_destination","ok":true,"video_seconds":1.2})");
  // 12 frames of the input brought into view, then the glide and click (32 frames); with the input
  // on screen from the start the step would end at 2.267.
  EXPECT_EQ(lines[2], R"({"step":3,"action":"set distance 1000","ok":true,"video_seconds":2.667})");
  EXPECT_TRUE(lines[3].starts_with(R"({"action":"record stop","ok":true,"recording":{"frames":80,)")) << lines[3];
  EXPECT_EQ(lines[4], R"({"done":true,"steps":3,"ok":true})");
  EXPECT_TRUE(app_->last_rects.rectangles.contains("input:distance"));
}

// Narration without a speech program: the texts are placed silently by their words, the first one
// says why on the error stream, and the stop writes the subtitles and the narration script (into the
// frames folder, beside the video that make_video makes there).
class NarrationRun : public RecordingRun {};

TEST_F(NarrationRun, WithoutSpeechTextsArePlacedSilently) {
  const auto saved = platform::env_get("TELVAR_PIPER");
  const std::string piper = (folder_ / "no-piper").string();
  platform::env_set("TELVAR_PIPER", piper);
  auto narration = narrate_settings_parse(std::nullopt, folder_);
  platform::env_set("TELVAR_PIPER", saved);
  ASSERT_TRUE(narration.ok()) << narration.error();

  auto captioned = action_parse_json(*json_parse(R"({"action": "narrate", "text": "Three more words", "caption": true, "block": true})"));
  ASSERT_TRUE(captioned.ok()) << captioned.error();
  ::testing::internal::CaptureStderr();
  const auto lines = run({step(act::Narrate{"Hello", std::nullopt, false}), *captioned,
                          step(act::Title{"T", "", std::string("one two three four five"), std::nullopt, 1.0f}),
                          step(act::RecordStop{}), step(act::Narrate{"Hello", std::nullopt, false})},
                         "n.mp4", std::move(*narration));
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string why = "the Piper program " + piper + " is not there";
  const std::string note = why + ": the video stays silent here; the text goes into the subtitles and the narration script";
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], R"({"step":2,"action":"narrate Hello","ok":true,"seconds":1.25,"spoken":false,"note":")" + note +
                          R"(","video_seconds":0.0})");
  // It starts when the first clip's 38 frames have passed and holds the step for its 1.65 s (50 frames).
  EXPECT_EQ(lines[2], R"({"step":3,"action":"narrate Three more words","ok":true,"seconds":1.65,"spoken":false,)"
                      R"("note":")" + note + R"(","video_seconds":2.933})");
  // The card is spoken over from its first frame and lasts as long as its narration (2.45 s).
  EXPECT_EQ(lines[3].substr(lines[3].rfind(',')), R"(,"video_seconds":5.4})");
  const auto stop = json_parse(lines[4]);
  ASSERT_TRUE(stop) << lines[4];
  const Json& report = *stop->find("recording");
  EXPECT_EQ(json_write(*report.find("frames")), "162");
  EXPECT_EQ(json_write(*report.find("subtitles")),
            R"({"srt":")" + (folder_ / "n_frames" / "n.srt").string() + R"(","vtt":")" + (folder_ / "n_frames" / "n.vtt").string() +
                R"(","cues":3,"from":"narration"})");
  EXPECT_EQ(json_write(*report.find("narration")),
            R"({"texts":3,"script":")" + (folder_ / "n_frames" / "n.narration.txt").string() + R"(","spoken":0,"voice":null,"note":")" +
                why + R"(: 3 of 3 texts were not spoken (their time is estimated from the words); the subtitles and the )"
                      R"(narration script are written"})");
  EXPECT_EQ(report.find("audio"), nullptr);
  EXPECT_EQ(lines[5], R"({"step":6,"action":"narrate Hello","ok":true,"note":"not recording: this shows only in a video"})");
  EXPECT_EQ(err, "narration: " + why + "; the video is made silent, with subtitles and a narration script\n");
  EXPECT_EQ(read_file(folder_ / "n_frames" / "n.srt"), "1\n00:00:00,000 --> 00:00:01,100\nHello\n\n"
                                          "2\n00:00:01,267 --> 00:00:02,767\nThree more words\n\n"
                                          "3\n00:00:02,933 --> 00:00:05,233\none two three four five\n\n");
}

}  // namespace
}  // namespace telvar::desktop

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

using testing::run_in;

std::string probe(const fs::path& folder, const std::string& video) {
  return run_in(folder, "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                    "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", video})
      .out;
}

// The built program run in `folder` on the virtual display, its data folder inside `folder`.
testing::RunResult run_program(const fs::path& folder, const std::vector<std::string>& args,
                               const testing::VirtualDisplay& display) {
  return run_in(folder, testing::telvar_program(), args,
                {{"DISPLAY", display.display()}, {"WAYLAND_DISPLAY", ""}, {"LOCALAPPDATA", (folder / "local").string()},
                 {"TELVAR_RENDERER", "glow"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}});
}

// The printed make_video command run by a shell in the frames folder makes the named video, whatever its
// name.
TEST(RecordingMakeVideo, TheShellMakesTheNamedVideo) {
  const fs::path folder = testing::make_temp_folder("telvar-make-video-");
  for (const std::string name : {"t.mp4", "it's $x.mp4"}) {
    auto recording = record_start(RecordStartSettings{(folder / name).string(), 30, 1.2f, true, true}, false,
                                  RecordPicture{std::vector<std::uint8_t>(16 * 10 * 4, 120), 16, 10});
    ASSERT_TRUE(recording) << recording.error();
    ASSERT_TRUE(record_hold(*recording, 0.5f));
    auto report = record_stop(std::move(*recording));
    ASSERT_TRUE(report) << report.error();
    const std::string frames = std::string(report->string_or("frames_folder"));
    const auto made = run_in(frames, "sh", {"-c", std::string(report->string_or("make_video"))});
    ASSERT_EQ(made.status, 0) << made.err;
    // The video lands where it was named, beside the frames folder, with every frame of the recording.
    EXPECT_EQ(probe(folder, name), fmt::format("h264,16,10,{}\n", json_write(*report->find("frames")))) << name;
  }
}

// The built program records a tour on a virtual display into an MP4 with every frame.
TEST(RecordingProgram, ATourBecomesAnMp4) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-record-program-");
  testing::write_file(folder / "tour.json",
                      R"({"size":"1280x800","steps":["open orvalis/orv_geodesic_destination","wait idle",)"
                      R"("screenshot page.png","tab figures","wait idle","screenshot figures.png","state state.json"]})");
  const auto tour = run_program(folder, {"--script", "tour.json", "--out", "out", "--record", "tour.mp4"}, display);
  EXPECT_EQ(tour.status, 0) << tour.err;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = tour.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(tour.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), 10u) << tour.out;
  EXPECT_EQ(lines[0], R"({"step":1,"action":"record start tour.mp4 30","ok":true,"recording":"out/tour.mp4",)"
                      R"("width":1280,"height":800,"fps":30,"video_seconds":0.0})");
  for (std::size_t i = 1; i < 8; ++i) EXPECT_NE(lines[i].find(R"("video_seconds":)"), std::string::npos) << lines[i];
  auto stop = json_parse(lines[8]);
  ASSERT_TRUE(stop) << lines[8];
  const Json* report = stop->find("recording");
  ASSERT_NE(report, nullptr) << lines[8];
  EXPECT_EQ(report->string_or("file"), "out/tour.mp4");
  EXPECT_EQ(lines[9], R"({"done":true,"steps":8,"ok":true})");
  EXPECT_EQ(probe(folder, "out/tour.mp4"), fmt::format("h264,1280,800,{}\n", json_write(*report->find("frames"))));
}

// The picture after a step is taken once the figures that the step brought have been drawn and two
// frames in a row have laid out the same (an answer card's height is found a frame late): two
// frames-mode runs of one script give the same frames.
TEST(RecordingExact, TwoRunsOfOneScriptGiveTheSameFrames) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-record-steady-");
  testing::write_file(folder / "steady.json",
                      R"({"size":"1280x720","record":{"file":"clip.mp4","frames":true},"steps":[)"
                      R"("open orvalis/orv_geodesic_destination","tab figures","next figure",)"
                      R"("open orvalis/orv_spatial_lag","tab figures","open orvalis/orv_utm_zone"]})");
  std::string digests[2];
  for (int run = 0; run < 2; ++run) {
    const auto steady = run_program(folder, {"--script", "steady.json", "--out", fmt::format("out{}", run)}, display);
    ASSERT_EQ(steady.status, 0) << steady.out << steady.err;
    const auto lines = testing::printed_lines(steady.out);
    ASSERT_GE(lines.size(), 2u) << steady.out;
    auto stop = json_parse(lines[lines.size() - 2]);
    ASSERT_TRUE(stop && stop->find("recording") != nullptr) << lines[lines.size() - 2];
    const Json& report = *stop->find("recording");
    digests[run] = json_write(*report.find("digest")) + " " + json_write(*report.find("distinct_frames"));
  }
  EXPECT_EQ(digests[0], digests[1]);
}

// The decoded frames of a video, one digest each.
std::vector<std::string> frame_digests(const fs::path& video) {
  const auto listed = run_in({}, "ffmpeg", {"-loglevel", "error", "-i", video.string(), "-f", "framemd5", "-"});
  std::vector<std::string> digests;
  for (const std::string& line : testing::printed_lines(listed.out))
    if (!line.starts_with("#")) digests.push_back(line.substr(line.rfind(',') + 1));
  return digests;
}

// The video that the printed make_video builds from a frames-mode recording shows each frame where the
// direct recording of the same script does: the frames' durations are read at the recording's rate.
TEST(RecordingExact, TheFramesModeVideoIsTheDirectRecording) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-record-frames-video-");
  const std::string steps = R"("steps":["open orvalis/orv_geodesic_destination","tab figures","highlight answer 0.5s"]})";
  testing::write_file(folder / "frames.json", R"({"size":"640x480","record":{"file":"clip.mp4","frames":true},)" + steps);
  testing::write_file(folder / "direct.json", R"({"size":"640x480","record":{"file":"clip.mp4"},)" + steps);
  std::string make_video;
  std::vector<std::string> recorded;  // the digests of the frames as recorded
  for (const char* name : {"frames", "direct"}) {
    const auto ran = run_program(folder, {"--script", std::string(name) + ".json", "--out", name}, display);
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    const auto lines = testing::printed_lines(ran.out);
    ASSERT_GE(lines.size(), 2u) << ran.out;
    auto stop = json_parse(lines[lines.size() - 2]);
    ASSERT_TRUE(stop && stop->find("recording") != nullptr) << lines[lines.size() - 2];
    if (const std::string* command = stop->find("recording")->find_string("make_video")) make_video = *command;
    recorded.emplace_back(stop->find("recording")->string_or("digest"));
  }
  ASSERT_FALSE(make_video.empty());
  ASSERT_EQ(recorded[0], recorded[1]) << "the two runs recorded different frames";
  const auto made = run_in(folder / "frames" / "clip_frames", "sh", {"-c", make_video});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::vector<std::string> built = frame_digests(folder / "frames" / "clip.mp4");
  const std::vector<std::string> direct = frame_digests(folder / "direct" / "clip.mp4");
  ASSERT_EQ(built.size(), direct.size());
  ASSERT_GT(built.size(), 30u);
  for (std::size_t i = 0; i < built.size(); ++i) EXPECT_EQ(built[i], direct[i]) << "frame " << i;
}

// The built program speaks a narrate step with espeak-ng, and ffmpeg mixes it into the video at the
// loudness that the same measurement of the finished file gives.
TEST(NarrationProgram, ANarratedTourGetsNormalisedSound) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-narration-program-");
  testing::write_file(folder / "narrated.json",
                      R"({"size":"1280x800","narration":{"command":["espeak-ng","--stdin","-w","{wav}"]},)"
                      R"("record":"tour.mp4","steps":["open orvalis/orv_geodesic_destination",)"
                      R"("narrate A geodesic from the stated point.","screenshot page.png"]})");
  const auto tour = run_program(folder, {"--script", "narrated.json", "--out", "out"}, display);
  ASSERT_EQ(tour.status, 0) << tour.out << tour.err;
  const auto lines = testing::printed_lines(tour.out);
  ASSERT_EQ(lines.size(), 6u) << tour.out;
  EXPECT_NE(lines[2].find(R"("spoken":true)"), std::string::npos) << lines[2];
  auto stop = json_parse(lines[4]);
  ASSERT_TRUE(stop) << lines[4];
  const Json& report = *stop->find("recording");
  const Json& narration = *report.find("narration");
  EXPECT_EQ(json_write(*narration.find("spoken")), "1");
  EXPECT_EQ(narration.string_or("voice"), "espeak-ng");
  const Json& audio = *report.find("audio");
  EXPECT_TRUE(json_write(audio).starts_with(R"({"codec":"aac","rate":48000,"loudness_target_lufs":-16.0,"loudness_lufs":)"))
      << json_write(audio);
  const double loudness = audio.find("loudness_lufs")->as_double();
  EXPECT_GE(loudness, -19.0);
  EXPECT_LE(loudness, -13.0);
  const auto measured = run_in(folder, "ffmpeg", {"-hide_banner", "-nostats", "-i", "out/tour.mp4", "-vn", "-af",
                                                  "loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json", "-f", "null", "-"});
  ASSERT_EQ(measured.status, 0) << measured.err;
  const auto input_i = narrate_loudnorm_value(narrate_find_json(measured.err).value_or(Json()), "input_i");
  ASSERT_TRUE(input_i) << measured.err;
  EXPECT_EQ(loudness, std::round(*input_i * 10.0) / 10.0);
  EXPECT_EQ(run_in(folder, "ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate", "-of", "csv=p=0",
                                       "out/tour.mp4"}).out,
            "h264\naac,48000\n");
  for (const char* side : {"tour.srt", "tour.vtt", "tour.narration.txt"}) EXPECT_TRUE(fs::exists(folder / "out" / side)) << side;
  EXPECT_FALSE(fs::exists(folder / "out" / "tour.narration.wav"));
  EXPECT_FALSE(fs::exists(folder / "out" / "tour.mux.mp4"));
  std::vector<fs::path> cached;
  for (const auto& entry : fs::directory_iterator(folder / "out" / "tts-cache")) cached.push_back(entry.path());
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].extension(), ".wav");
}

}  // namespace
}  // namespace telvar::desktop
