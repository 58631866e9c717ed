// Recordings that could not be what their report says: names that record nowhere or into no container,
// videos without a frame, an encoder that fails, and a run killed before its video was finished.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <string>
#include <vector>

#include <signal.h>

#include "automation/automation_entry.h"
#include "base/json.h"
#include "base/unicode.h"
#include "platform/platform_process.h"
#include "desktop_test_support.h"
#include "platform/platform_init.h"
#include "platform/platform_signals.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"
#include "record/recording.h"
#include "test_timing.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

RecordPicture grey(std::uint8_t value) { return RecordPicture{std::vector<std::uint8_t>(32 * 20 * 4, value), 32, 20}; }

// Refused when the script is read, not after the whole run.
TEST(HostileRecordNames, NamesThatRecordNowhereAreRefusedAtTheStart) {
  const char* no_container = R"("record": the video {} names no container: end it in .mp4, .m4v, .mov or .mkv)";
  const auto refusal = [&](const char* name) { return fmt::format(fmt::runtime(no_container), name); };
  struct Case {
    const char* script;
    std::string error;  // empty: read
  };
  const Case cases[] = {
      {R"({"record": {"file": 5}, "steps": []})", R"("file" in "record" is the video's file name, such as "tour.mp4")"},
      {R"({"record": {"file": null}, "steps": []})", R"("file" in "record" is the video's file name, such as "tour.mp4")"},
      {R"({"record": "x", "steps": []})", refusal("x")},
      {R"({"record": {"file": "x.txt"}, "steps": []})", refusal("x.txt")},
      {R"({"record": {"file": "dir.mp4/"}, "steps": []})", refusal("dir.mp4/")},
      {R"({"record": {"file": "Tour.MP4"}, "steps": []})", ""},
      {R"({"record": {"file": "a/b.mkv", "fps": 24}, "steps": []})", ""},
      {R"({"record": "", "steps": []})", ""},  // records nowhere, as asked
  };
  for (const Case& c : cases) {
    auto script = script_parse(c.script);
    EXPECT_EQ(script ? std::string() : script.error(), c.error) << c.script;
  }
  // A record start step names no container either: refused before a frame is taken.
  auto started = record_start(RecordStartSettings{"clip.txt", 30}, false, grey(1));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "the video clip.txt names no container: end it in .mp4, .m4v, .mov or .mkv");
  // Nor does one whose name is taken by a folder or a pipe, which the stop could never replace.
  const fs::path folder = testing::make_temp_folder("telvar-record-names-");
  fs::create_directories(folder / "dir.mp4");
  ASSERT_EQ(::mkfifo((folder / "pipe.mp4").c_str(), 0600), 0);
  for (const auto& [name, error] : {std::pair{"dir.mp4", "is a folder"}, {"pipe.mp4", "is not a regular file"}}) {
    const std::string video = (folder / name).string();
    auto taken = record_start(RecordStartSettings{video, 30}, false, grey(1));
    ASSERT_FALSE(taken) << name;
    EXPECT_EQ(taken.error(), "the video " + video + " " + error);
  }
  EXPECT_TRUE(fs::is_directory(folder / "dir.mp4"));
  EXPECT_TRUE(fs::is_fifo(folder / "pipe.mp4"));
  fs::remove_all(folder);
}

// Names ffmpeg would read as options or protocols record under those very names; whatever is planted at
// the partial name (a link, a folder, a pipe) is refused at the start and left alone.
TEST(HostileRecordNames, NamesOfEveryShapeAndPlantedPartialFiles) {
  platform::ignore_write_signals();
  // Relative to this test process's own folder, as the current folder is for a run without --out.
  for (const char* name : {"-i.mp4", "-y.mkv", "pipe:1.mp4"}) {
    auto recording = record_start(RecordStartSettings{name, 30}, false, grey(90));
    ASSERT_TRUE(recording) << name << ": " << recording.error();
    ASSERT_TRUE(record_hold(*recording, 0.2f));
    auto report = record_stop(std::move(*recording));
    ASSERT_TRUE(report) << name << ": " << report.error();
    EXPECT_GT(fs::file_size(name), 0u) << name;
    fs::remove(name);
  }

  const fs::path folder = testing::make_temp_folder("telvar-record-planted-");
  const fs::path target = folder / "target.txt";
  testing::write_file(target, "someone's file");
  const fs::path partial = folder / "v.partial.mp4";
  struct Case {
    const char* what;
    void (*plant)(const fs::path& partial, const fs::path& target);
    const char* error;
  };
  const Case cases[] = {
      {"a link", [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }, "it is a symbolic link"},
      {"a dangling link", [](const fs::path& p, const fs::path& t) { fs::create_symlink(t.string() + ".new", p); },
       "it is a symbolic link"},
      {"a folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, "it is a folder"},
      {"a pipe", [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    c.plant(partial, target);
    auto refused = record_start(RecordStartSettings{(folder / "v.mp4").string(), 30}, false, grey(90));
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error(), "the video's partial file " + partial.string() + ": " + c.error) << c.what;
    EXPECT_EQ(testing::read_file(target), "someone's file") << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".new")) << c.what;
    EXPECT_FALSE(fs::exists(folder / "v.mp4")) << c.what;
    fs::remove(partial);
  }
  // A partial file a killed run left is a regular file: taken over.
  testing::write_file(partial, "left by a killed run");
  auto again = record_start(RecordStartSettings{(folder / "v.mp4").string(), 30}, false, grey(90));
  ASSERT_TRUE(again) << again.error();
  ASSERT_TRUE(record_hold(*again, 0.2f));
  ASSERT_TRUE(record_stop(std::move(*again)));
  EXPECT_TRUE(fs::exists(folder / "v.mp4"));
  EXPECT_FALSE(fs::exists(partial));
  fs::remove_all(folder);
}

// ffmpeg writes under a partial name until the stop; a video without a frame, or one ffmpeg could not
// finish, is a failure naming why, and no file takes the video's name.
TEST(HostileRecordStop, OnlyAFinishedVideoTakesItsName) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-stop-");
  const fs::path video = folder / "v.mp4";
  const fs::path partial = folder / "v.partial.mp4";
  EXPECT_EQ(record_partial_path(video), partial);

  auto recording = record_start(RecordStartSettings{video.string(), 30}, false, grey(90));
  ASSERT_TRUE(recording) << recording.error() << " (ffmpeg is needed here)";
  ASSERT_TRUE(record_hold(*recording, 0.5f));
  EXPECT_FALSE(fs::exists(video));
  auto report = record_stop(std::move(*recording));
  ASSERT_TRUE(report) << report.error();
  EXPECT_TRUE(fs::exists(video));
  EXPECT_FALSE(fs::exists(partial));

  fs::remove(video);
  auto empty = record_start(RecordStartSettings{video.string(), 30}, false, grey(90));
  ASSERT_TRUE(empty);
  auto nothing = record_stop(std::move(*empty));
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "no frame was recorded: " + video.string() + " is not written");
  EXPECT_FALSE(fs::exists(video));
  EXPECT_FALSE(fs::exists(partial));

  // A disk that fills: ffmpeg fails at its end and says why on its error output.
  testing::write_file(folder / "ffmpeg",
                      "#!/bin/sh\ncat >/dev/null\necho 'Error writing trailer: No space left on device' >&2\nexit 1\n");
  fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
  testing::EnvPatch fake("TELVAR_FFMPEG", (folder / "ffmpeg").string());
  auto full = record_start(RecordStartSettings{video.string(), 30}, false, grey(90));
  ASSERT_TRUE(full);
  ASSERT_TRUE(record_hold(*full, 0.5f));
  auto failed = record_stop(std::move(*full));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "ffmpeg could not write " + video.string() +
                                " (exit status 1): Error writing trailer: No space left on device");
  EXPECT_FALSE(fs::exists(video));
}

// A disk that fills while the video is written: ffmpeg may still exit 0 ("Error writing trailer"). The
// video is checked whole before it takes its name; otherwise the stop names why, and the older video
// stays with its own subtitles and chapters; without an older video no side file is left.
TEST(HostileRecordStop, AVideoCutShortNeverReplacesTheOlderOne) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-full-");
  const fs::path video = folder / "v.mp4";
  // A picture of noise, so that the video is far larger than the file size limit below.
  RecordPicture noise{std::vector<std::uint8_t>(320 * 200 * 4), 320, 200};
  std::uint32_t seed = 1;
  for (std::uint8_t& byte : noise.rgba) byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  const auto record = [&](std::uint64_t frames, const std::string& caption) -> Result<Json, std::string> {
    auto recording = record_start(RecordStartSettings{video.string(), 30}, false, noise);
    if (!recording) return recording.error();
    record_add_chapter(*recording, caption);
    recording->caption_cues.push_back(CaptionCue{0, frames, caption});
    for (std::uint64_t i = 0; i < frames; ++i) {
      RecordPicture next = noise;
      next.rgba[i] ^= 0xff;
      record_set_picture(*recording, std::move(next));
      if (auto held = record_hold(*recording, 1.0f / 30); !held) return held.error();
    }
    return record_stop(std::move(*recording));
  };
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return fmt::format("{}", fmt::join(found, " "));
  };
  auto good = record(10, "older");
  ASSERT_TRUE(good) << good.error();
  const std::string older = testing::read_file(video);
  const char* const sides[] = {"v.srt", "v.vtt", "v.chapters.txt"};
  std::vector<std::string> older_sides;
  for (const char* side : sides) older_sides.push_back(testing::read_file(folder / side));
  ASSERT_NE(older_sides[0].find("older"), std::string::npos) << older_sides[0];

  struct Case {
    const char* what;
    std::string ffmpeg;  // a script standing for ffmpeg
    std::string error;
  };
  const Case cases[] = {
      // The real ffmpeg under a file size limit (a full disk): it exits 0 once it has said why.
      {"a file size limit", "#!/bin/sh\nulimit -f 16\nexec ffmpeg \"$@\"\n", "File too large"},
      {"an error word only",
       "#!/bin/sh\nfor a; do out=$a; done\ncat >/dev/null\nhead -c 3000 /dev/urandom >\"$out\"\n"
       "echo 'av_interleaved_write_frame(): No space left on device' >&2\n",
       "ffmpeg could not write " + video.string() + ": av_interleaved_write_frame(): No space left on device"},
      {"no word at all", "#!/bin/sh\nfor a; do out=$a; done\ncat >/dev/null\nhead -c 3000 /dev/urandom >\"$out\"\n",
       "the video " + video.string() + " is not whole"},
  };
  for (const Case& c : cases) {
    testing::write_file(folder / "ffmpeg", c.ffmpeg);
    fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
    testing::EnvPatch fake("TELVAR_FFMPEG", (folder / "ffmpeg").string());
    auto cut = record(10, "newer");
    ASSERT_FALSE(cut) << c.what;
    EXPECT_NE(cut.error().find(c.error), std::string::npos) << c.what << ": " << cut.error();
    EXPECT_TRUE(testing::read_file(video) == older) << c.what;
    for (std::size_t i = 0; i < std::size(sides); ++i)
      EXPECT_EQ(testing::read_file(folder / sides[i]), older_sides[i]) << c.what << ": " << sides[i];
    EXPECT_EQ(names(), "ffmpeg v.chapters.txt v.mp4 v.srt v.vtt") << c.what;
  }
  for (const char* old : {"v.mp4", "v.srt", "v.vtt", "v.chapters.txt"}) fs::remove(folder / old);
  testing::EnvPatch fake("TELVAR_FFMPEG", (folder / "ffmpeg").string());
  ASSERT_FALSE(record(10, "newer"));
  EXPECT_EQ(names(), "ffmpeg");
  fs::remove_all(folder);
}

// An ffmpeg that stops reading its input: the frame it does not take fails at the frame deadline, naming
// ffmpeg and the deadline, and the stop after it does not wait on the ended encoder either.
TEST(HostileRecordStop, AnFfmpegThatReadsNothingIsEndedAtItsDeadline) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-stall-");
  const fs::path fake = folder / "ffmpeg";
  testing::write_file(fake, "#!/bin/sh\nexec sleep 120\n");
  fs::permissions(fake, fs::perms::owner_all);
  testing::EnvPatch use_fake("TELVAR_FFMPEG", fake.string());
  RecordStartSettings settings{(folder / "v.mp4").string(), 30};
  settings.frame_write_seconds = 1;
  // A frame of a megabyte fills the pipe at once.
  auto recording = record_start(settings, false, RecordPicture{std::vector<std::uint8_t>(640 * 400 * 4, 90), 640, 400});
  ASSERT_TRUE(recording) << recording.error();

  const auto began = std::chrono::steady_clock::now();
  const auto seconds_since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
  auto held = record_hold(*recording, 2.0f);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), "ffmpeg stopped taking frames: " + fake.string() + " ran past its deadline of 1 s and was ended");
  EXPECT_GE(seconds_since(), 1.0);
  EXPECT_LT(seconds_since(), test::k_hang_seconds);
  auto stopped = record_stop(std::move(*recording));
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "ffmpeg could not write " + settings.file + " (exit status 137)");
  EXPECT_LT(seconds_since(), test::k_hang_seconds);
  EXPECT_FALSE(fs::exists(settings.file));
}

// A recorded run stopped by SIGTERM, SIGINT or SIGHUP (a closed terminal) ends as its end would: the video is finished under its name
// and the report says why the run stopped. One killed outright leaves only the partial file.
TEST(HostileRecordSignal, AStoppedRunFinishesItsVideo) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-record-signal-");
  // The second step holds ten minutes of video: the signal comes long before it ends.
  testing::write_file(folder / "tour.json",
                      R"({"size":"1280x800","record":"tour.mp4","steps":["home",{"action":"home","hold":600}]})");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    const fs::path out = folder / fmt::format("out{}", signal);
    platform::SpawnOptions options = testing::display_spawn_options(display.display(), folder);
    options.stdin_mode = platform::StreamMode::Null;
    options.stderr_mode = platform::StreamMode::Null;
    auto child = platform::process_spawn(testing::telvar_program(), {"--script", "tour.json", "--out", out.string()},
                                         options);
    ASSERT_TRUE(child);
    std::vector<std::string> lines;
    const auto next_line = [&] {
      auto line = child->read_stdout_line(platform::deadline_in(120));
      if (line && *line) lines.push_back(**line);
      return line && *line;
    };
    ASSERT_TRUE(next_line() && next_line()) << signal;  // record start and the first step: the hold runs
    ::kill(child->pid(), signal);
    while (next_line()) {
    }
    const int status = child->wait();
    if (signal == SIGKILL) {
      EXPECT_EQ(status, 128 + SIGKILL);
      EXPECT_FALSE(fs::exists(out / "tour.mp4")) << "a killed run left a complete-looking video";
      continue;
    }
    EXPECT_EQ(status, 128 + signal);
    const std::string why = fmt::format("stopped by a signal ({})", platform::stop_signal_name(signal));
    // The hold that was running fails under the same words, or the signal came between two steps.
    ASSERT_GE(lines.size(), 4u) << fmt::format("{}", fmt::join(lines, ""));
    auto stop = json_parse(lines[lines.size() - 2]);
    ASSERT_TRUE(stop) << lines[lines.size() - 2];
    EXPECT_EQ(stop->string_or("action"), "record stop");
    EXPECT_EQ(stop->string_or("note"), why);
    ASSERT_NE(stop->find("recording"), nullptr);
    auto closing = json_parse(lines.back());
    ASSERT_TRUE(closing) << lines.back();
    EXPECT_EQ(json_write(*closing->find("ok")), "false");
    EXPECT_EQ(closing->string_or("error"), why);
    EXPECT_TRUE(fs::exists(out / "tour.mp4"));
    EXPECT_FALSE(fs::exists(out / "tour.partial.mp4"));
  }
}

// Frames that a narration still owes end at a stop signal, at the stop and in a narration's own wait:
// minutes of owed video never hold a stopped run.
TEST(HostileRecordSignal, OwedFramesEndAtAStopSignal) {
  platform::stop_signals_install();
  platform::stop_signal_reset();
  ::kill(::getpid(), SIGTERM);
  ASSERT_EQ(platform::stop_signal(), SIGTERM);
  auto recording = record_start(RecordStartSettings{"", 30}, false, grey(1));
  ASSERT_TRUE(recording) << recording.error();
  bool shown = false;
  // Silent: 400 words are 160 s of narration to wait for.
  std::string words;
  for (int i = 0; i < 400; ++i) words += "word ";
  auto waited = narrate_speak(&*recording, NarrationSettings{}, shown, words, std::nullopt, true);
  const std::uint64_t placed = recording->frames;
  platform::stop_signal_reset();
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error(), "stopped by a signal (SIGTERM)");
  EXPECT_EQ(placed, 0u);
  EXPECT_EQ(recording->narration_until, 4800u + 14u);  // 160 s and the pad, all still owed

  recording->narration_until = 480000;  // what a clip of hours would have owed
  ::kill(::getpid(), SIGTERM);
  auto stopped = record_stop(std::move(*recording));
  platform::stop_signal_reset();
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ(json_write(*stopped->find("frames")), "0");
}

// A speech program's own child ends with the run however the run ends: stopped by a hang-up, or killed
// outright, when nothing of telvar runs to end it.
TEST(HostileRecordSignal, ASpeechProgramsChildEndsWithTheRun) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-record-speech-signal-");
  for (const int signal : {SIGHUP, SIGKILL}) {
    const fs::path out = folder / fmt::format("out{}", signal);
    const fs::path child_pid = folder / fmt::format("child{}", signal);
    testing::write_file(folder / "tour.json",
                        R"({"size":"1280x800","record":"tour.mp4","narration":{"command":["sh","-c",)"
                        R"("sleep 1093 & echo $! > \"$1\"; cat >/dev/null; sleep 1000","{wav}",")" +
                            child_pid.string() + R"("]},"steps":["home","narrate Hello there."]})");
    platform::SpawnOptions options = testing::display_spawn_options(display.display(), folder);
    options.stdin_mode = platform::StreamMode::Null;
    options.stderr_mode = platform::StreamMode::Null;
    auto run = platform::process_spawn(testing::telvar_program(), {"--script", "tour.json", "--out", out.string()},
                                       options);
    ASSERT_TRUE(run);
    if (!testing::wait_for_text(child_pid, "\n", test::k_hang_seconds)) {
      run->kill();
      auto said = run->communicate("", platform::deadline_in(test::k_hang_seconds));
      FAIL() << "the speech program never started in the run for " << signal << ": " << (said ? said->out : "");
    }
    ::kill(run->pid(), signal);
    auto ended = run->communicate("", platform::deadline_in(test::k_hang_seconds));
    ASSERT_TRUE(ended) << ended.error().message;
    EXPECT_EQ(ended->status, 128 + signal);
    if (signal == SIGHUP) {
      EXPECT_NE(ended->out.find("stopped by a signal (SIGHUP)"), std::string::npos) << ended->out;
    }
    const std::string pid(unicode::trim_white_space(testing::read_file(child_pid)));
    const bool gone = test::process_ends(pid);
    EXPECT_TRUE(gone) << "the speech program's sleep " << pid << " outlived the run ended by " << signal;
    if (!gone) ::kill(std::stoi(pid), SIGKILL);
  }
}

// A stop signal while the stop makes the frames a narration still owes (here 50 s of them) cuts them: the
// video and its sound end there, and the run says it was stopped.
TEST(HostileRecordSignal, AStopSignalCutsTheFramesTheNarrationOwes) {
  testing::VirtualDisplay display{"1600x1000x24"};
  ASSERT_FALSE(display.display().empty()) << "Xvfb could not start: " << display.error();
  const fs::path folder = testing::make_temp_folder("telvar-record-owed-signal-");
  std::vector<std::int16_t> tone(8000 * 50);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(i % 40 < 20 ? 6000 : -6000);
  testing::write_file(folder / "long.wav", narration_wav_bytes(WavSound{tone, 8000}));
  const std::string text(100, 'w');
  testing::write_file(folder / "tour.json",
                      R"({"size":"1280x800","record":"tour.mp4","narration":{"command":["cp","long.wav","{wav}"]},)"
                      R"("steps":["home",{"action":"narrate","text":")" + text + R"(","block":false}]})");
  platform::SpawnOptions options = testing::display_spawn_options(display.display(), folder);
  options.stdin_mode = platform::StreamMode::Null;
  options.stderr_mode = platform::StreamMode::Null;
  auto run = platform::process_spawn(testing::telvar_program(), {"--script", "tour.json", "--out", "o"}, options);
  ASSERT_TRUE(run);
  std::vector<std::string> lines;
  for (;;) {
    auto line = run->read_stdout_line(platform::deadline_in(120));
    ASSERT_TRUE(line && *line) << fmt::format("{}", fmt::join(lines, ""));
    lines.push_back(**line);
    if (lines.back().find("\"action\":\"narrate") != std::string::npos) break;
  }
  ::kill(run->pid(), SIGTERM);
  auto ended = run->communicate("", platform::deadline_in(test::k_hang_seconds));
  ASSERT_TRUE(ended) << ended.error().message;
  EXPECT_EQ(ended->status, 128 + SIGTERM) << ended->out;
  auto stop = json_parse(ended->out.substr(0, ended->out.find('\n')));
  ASSERT_TRUE(stop) << ended->out;
  EXPECT_EQ(stop->string_or("note"), "stopped by a signal (SIGTERM)");
  const Json* frames = stop->find("recording") ? stop->find("recording")->find("frames") : nullptr;
  ASSERT_NE(frames, nullptr) << ended->out;
  EXPECT_LT(frames->as_double(), 30 * 50) << "the 50 s the narration owed were all made";
  // Both streams end with the frames made.
  auto probe = testing::run_in(folder, "ffprobe", {"-v", "error", "-show_entries", "stream=duration", "-of", "csv=p=0",
                                                   "o/tour.mp4"});
  ASSERT_EQ(probe.status, 0) << probe.err;
  const std::string video = probe.out.substr(0, probe.out.find('\n'));
  const std::string sound = std::string(unicode::trim_white_space(probe.out.substr(probe.out.find('\n') + 1)));
  EXPECT_NEAR(std::stod(video), frames->as_double() / 30, 0.01) << probe.out;
  EXPECT_NEAR(std::stod(sound), frames->as_double() / 30, 0.05) << probe.out;
}

}  // namespace
}  // namespace telvar::desktop
