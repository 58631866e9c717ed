// Recordings that could not be what their report says: names that record nowhere or into no container,
// videos without a frame, an encoder that fails, and a run killed before its video was finished.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <string>
#include <vector>

#include <signal.h>

#include "automation/automation_entry.h"
#include "base/json.h"
#include "base/unicode.h"
#include "course/course_thumbnails.h"
#include "platform/platform_process.h"
#include "desktop_test_support.h"
#include "platform/platform_init.h"
#include "platform/platform_signals.h"
#include "record/narration_side_files.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"
#include "record/recording.h"
#include "test_timing.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

RecordPicture grey(std::uint8_t value) { return RecordPicture{std::vector<std::uint8_t>(32 * 20 * 4, value), 32, 20}; }

std::string names_in(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());
  return fmt::format("{}", fmt::join(found, " "));
}

// Half a second of a tone placed at the start, as a narrate step places its clip.
void add_narration(Recording& recording) {
  NarrationClip clip{recording.frames, std::vector<std::int16_t>(8000), 16000};
  for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = static_cast<std::int16_t>((i % 40) * 400 - 8000);
  recording.narration_clips.push_back(std::move(clip));
  recording.narration_until = recording.frames + 15;
}

const RecordWorkFiles& work_of(const Recording& recording) { return std::get<sink::Ffmpeg>(recording.sink).work; }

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
      // Every system call would cut the name at the NUL and record over "keep".
      {R"({"record": {"file": "keep\u0000.mp4"}, "steps": []})",
       "\"record\": the file name keep\u2400.mp4 holds U+0000 (NUL), which no file name can hold"},
  };
  for (const Case& c : cases) {
    auto script = script_parse(c.script);
    EXPECT_EQ(script ? std::string() : script.error(), c.error) << c.script;
  }
  // The narration's files the same, before any is read or its folder made.
  for (const char* key : {"piper", "voice", "pronunciations", "cache"}) {
    auto settings = narrate_settings_parse(*json_parse(fmt::format(R"({{"{}": "tts\u0000x"}})", key)), ".");
    ASSERT_FALSE(settings) << key;
    EXPECT_EQ(settings.error(),
              fmt::format("\"{}\": the file name tts\u2400x holds U+0000 (NUL), which no file name can hold", key));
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
  testing::write_file(folder / "keep", "the user's file");
  auto cut = record_start(RecordStartSettings{(folder / "keep").string() + std::string(1, '\0') + ".mp4", 30}, false,
                          grey(1));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "the file name " + (folder / "keep").string() + "\u2400.mp4 holds U+0000 (NUL), which no file name can hold");
  EXPECT_EQ(testing::read_file(folder / "keep"), "the user's file");

  // A name that fits, beside which a side or work file would not (a file name holds 255 bytes here): the
  // recording is refused before it starts, not at the stop when all of it is at stake.
  const std::string stem(243, 's');
  for (const bool frames : {false, true}) {
    RecordStartSettings settings{(folder / (stem + ".mp4")).string(), 30};
    settings.frames_mode = frames;
    auto refused = record_start(settings, false, grey(1));
    ASSERT_FALSE(refused) << frames;
    EXPECT_EQ(refused.error(), fmt::format("the video {} is too long a name: the recording makes {}, a name of 256 "
                                           "bytes, and its folder takes at most 255",
                                           unicode::echo_cut(settings.file), "\u2026" + std::string(27, 's') + ".chapters.txt"))
        << frames;
  }
  // With room for every name the run makes, it records.
  const std::string longest(255 - std::string_view(".01234567.narration.wav").size(), 'l');
  auto fits = record_start(RecordStartSettings{(folder / (longest + ".mp4")).string(), 30}, false, grey(1));
  ASSERT_TRUE(fits) << fits.error();
  ASSERT_TRUE(record_hold(*fits, 0.1f));
  auto fitted = record_stop(std::move(*fits));
  ASSERT_TRUE(fitted) << fitted.error();
  std::string too_long = longest + "l.mp4";
  auto over = record_start(RecordStartSettings{(folder / too_long).string(), 30}, false, grey(1));
  ASSERT_FALSE(over);
  EXPECT_NE(over.error().find(".narration.wav, a name of 256 bytes"), std::string::npos) << over.error();
  EXPECT_EQ(names_in(folder), fmt::format("dir.mp4 keep {}.mp4 pipe.mp4", longest));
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

  // What is planted at the work names of another run (the names of older versions among them) is left
  // alone: each run takes names of its own that nothing has, and a narrated video is made all the same.
  const fs::path folder = testing::make_temp_folder("telvar-record-planted-");
  const fs::path target = folder / "target.txt";
  testing::write_file(target, "someone's file");
  const fs::path planted[] = {folder / "v.partial.mp4", folder / "v.narration.wav", folder / "v.narration.m4a",
                              folder / "v.partial.mux.mp4"};
  struct Plant {
    const char* what;
    void (*plant)(const fs::path& name, const fs::path& target);
  };
  const Plant plants[] = {
      {"a link", [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }},
      {"a dangling link", [](const fs::path& p, const fs::path& t) { fs::create_symlink(t.string() + ".new", p); }},
      {"a folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }},
      {"a pipe", [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  const auto narrated = [&]() -> Result<Json, std::string> {
    auto recording = record_start(RecordStartSettings{(folder / "v.mp4").string(), 30}, false, grey(90));
    if (!recording) return recording.error();
    add_narration(*recording);
    if (auto held = record_hold(*recording, 0.2f); !held) return held.error();
    return record_stop(std::move(*recording));
  };
  for (const Plant& p : plants) {
    for (const fs::path& name : planted) p.plant(name, target);
    auto report = narrated();
    ASSERT_TRUE(report) << p.what << ": " << report.error();
    EXPECT_NE(report->find("audio"), nullptr) << p.what;
    EXPECT_EQ(testing::read_file(target), "someone's file") << p.what;
    EXPECT_FALSE(fs::exists(target.string() + ".new")) << p.what;
    EXPECT_EQ(names_in(folder), "target.txt v.mp4 v.narration.m4a v.narration.wav v.partial.mp4 v.partial.mux.mp4")
        << p.what;
    for (const fs::path& name : planted) fs::remove(name);
  }

  // Planted at this run's own names while it records: never written through nor deleted; the stop fails
  // naming it and removes only what the run made, the older video kept.
  const std::string older = testing::read_file(folder / "v.mp4");
  for (const Plant& p : plants) {
    for (const auto& [which, error] : {std::pair{&RecordWorkFiles::track, "could not write {}: it exists already"},
                                       std::pair{&RecordWorkFiles::audio, "could not make {}: it exists already"},
                                       std::pair{&RecordWorkFiles::mux, "could not make {}: it exists already"}}) {
      auto recording = record_start(RecordStartSettings{(folder / "v.mp4").string(), 30}, false, grey(90));
      ASSERT_TRUE(recording) << recording.error();
      add_narration(*recording);
      const fs::path own = work_of(*recording).*which;
      p.plant(own, target);
      ASSERT_TRUE(record_hold(*recording, 0.2f));
      auto stopped = record_stop(std::move(*recording));
      ASSERT_FALSE(stopped) << p.what << " at " << own;
      EXPECT_EQ(stopped.error(), fmt::format(fmt::runtime(error), own.string())) << p.what;
      EXPECT_EQ(testing::read_file(target), "someone's file") << p.what;
      EXPECT_TRUE(fs::exists(fs::symlink_status(own))) << p.what << " at " << own << " was removed";
      EXPECT_EQ(testing::read_file(folder / "v.mp4"), older) << p.what;
      fs::remove(own);
      // The track stays for another try after a failed stop; nothing else of the run does.
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".narration.wav")) fs::remove(entry.path(), ignored);
      EXPECT_EQ(names_in(folder), "target.txt v.mp4") << p.what << " at " << own;
    }
  }
  fs::remove_all(folder);
}

// A link at the video's name is written through, as a screenshot's or a state file's is: the file it leads
// to takes the finished video, in place of the link, and the link stays; a frames run's make_video too.
TEST(HostileRecordNames, ALinkAtTheVideoNameIsWrittenThrough) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-link-");
  fs::create_directory(folder / "real");
  fs::create_symlink("real/r.mp4", folder / "v.mp4");
  for (const bool frames : {false, true}) {
    testing::write_file(folder / "real" / "r.mp4", "older");
    auto recording =
        record_start(RecordStartSettings{(folder / "v.mp4").string(), 30, 1.2f, true, frames}, false, grey(90));
    ASSERT_TRUE(recording) << recording.error();
    ASSERT_TRUE(record_hold(*recording, 0.2f));
    auto report = record_stop(std::move(*recording));
    ASSERT_TRUE(report) << report.error();
    if (frames) {
      const auto made = testing::run_in(std::string(report->string_or("frames_folder")), "sh",
                                        {"-c", std::string(report->string_or("make_video"))});
      ASSERT_EQ(made.status, 0) << made.err;
    }
    EXPECT_EQ(fs::read_symlink(folder / "v.mp4"), fs::path("real/r.mp4")) << frames;
    EXPECT_GT(fs::file_size(folder / "real" / "r.mp4"), 100u) << frames;
    EXPECT_EQ(names_in(folder / "real"), "r.mp4") << frames;
  }
  fs::remove_all(folder);
}

// Two runs that record one name into one folder at once: each writes its own work files, both stops
// succeed and the last one finished takes the name; a stop that fails removes only its own run's files.
TEST(HostileRecordNames, TwoRunsRecordingOneNameKeepTheirOwnWork) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-two-");
  const std::string video = (folder / "v.mp4").string();
  auto first = record_start(RecordStartSettings{video, 30}, false, grey(40));
  auto second = record_start(RecordStartSettings{video, 30}, false, grey(200));
  ASSERT_TRUE(first && second);
  EXPECT_NE(work_of(*first).partial, work_of(*second).partial);
  for (Recording* recording : {&*first, &*second}) {
    add_narration(*recording);
    ASSERT_TRUE(record_hold(*recording, 0.5f));
  }
  auto first_report = record_stop(std::move(*first));
  ASSERT_TRUE(first_report) << first_report.error();
  const std::string first_video = testing::read_file(video);
  auto second_report = record_stop(std::move(*second));
  ASSERT_TRUE(second_report) << second_report.error();
  EXPECT_NE(testing::read_file(video), first_video);
  EXPECT_EQ(names_in(folder), "v.mp4");

  // The second run's encoder fails: the first run, recording meanwhile, finishes as if alone.
  testing::write_file(folder / "ffmpeg", "#!/bin/sh\ncat >/dev/null\necho 'No space left on device' >&2\nexit 1\n");
  fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
  auto running = record_start(RecordStartSettings{video, 30}, false, grey(90));
  ASSERT_TRUE(running);
  std::optional<Result<Recording, std::string>> failing;
  {
    testing::EnvPatch fake("TELVAR_FFMPEG", (folder / "ffmpeg").string());
    failing.emplace(record_start(RecordStartSettings{video, 30}, false, grey(90)));
  }
  ASSERT_TRUE(*failing);
  const fs::path own_partial = work_of(*running).partial;
  ASSERT_TRUE(record_hold(**failing, 0.2f));
  ASSERT_TRUE(record_hold(*running, 0.2f));
  ASSERT_FALSE(record_stop(std::move(**failing)));
  EXPECT_TRUE(fs::exists(own_partial));
  auto finished = record_stop(std::move(*running));
  ASSERT_TRUE(finished) << finished.error();
  EXPECT_EQ(names_in(folder), "ffmpeg v.mp4");
  fs::remove_all(folder);
}

// ffmpeg writes under a partial name until the stop; a video without a frame, or one ffmpeg could not
// finish, is a failure naming why, and no file takes the video's name.
TEST(HostileRecordStop, OnlyAFinishedVideoTakesItsName) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-stop-");
  const fs::path video = folder / "v.mp4";
  auto recording = record_start(RecordStartSettings{video.string(), 30}, false, grey(90));
  ASSERT_TRUE(recording) << recording.error() << " (ffmpeg is needed here)";
  const fs::path partial = work_of(*recording).partial;
  EXPECT_EQ(partial.parent_path(), folder);
  EXPECT_TRUE(partial.filename().string().starts_with("v.")) << partial;
  EXPECT_TRUE(partial.filename().string().ends_with(".partial.mp4")) << partial;
  ASSERT_TRUE(record_hold(*recording, 0.5f));
  EXPECT_FALSE(fs::exists(video));
  EXPECT_TRUE(fs::is_regular_file(partial));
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
  EXPECT_EQ(names_in(folder), "");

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

// Each failure names its cause: ffmpeg's line that tells of the failed write (never the count of repeats
// after it), the variable that names an ffmpeg that cannot run, and the frames a full disk let through.
TEST(HostileRecordStop, FailuresNameTheirCause) {
  platform::ignore_write_signals();
  struct Reason {
    const char* err;
    const char* reason;
  };
  const Reason reasons[] = {
      {"[png @ 0x1] frame 1\nav_interleaved_write_frame(): No space left on device\n    Last message repeated 14 times\n",
       "av_interleaved_write_frame(): No space left on device"},
      {"Invalid data found\n    Last message repeated 3 times\n    Last message repeated 1 times\n", "Invalid data found"},
      {"    Last message repeated 2 times\n", ""},
      {"Conversion failed!\n", "Conversion failed!"},
  };
  for (const Reason& r : reasons) EXPECT_EQ(record_ffmpeg_reason(r.err), r.reason) << r.err;

  // The thumbnail step on a full disk.
  const fs::path folder = testing::make_temp_folder("telvar-record-causes-");
  testing::write_file(folder / "full", std::string("#!/bin/sh\necho 'av_interleaved_write_frame(): No space left on device' >&2\n") +
                                           "echo '    Last message repeated 14 times' >&2\nexit 1\n");
  fs::permissions(folder / "full", fs::perms::owner_all);
  auto grabbed = course_grab_frames((folder / "full").string(), folder / "v.mp4",
                                    {FrameGrab{0.0, 64, 36, folder / "grab.png"}});
  ASSERT_FALSE(grabbed);
  EXPECT_EQ(grabbed.error(), "ffmpeg failed: av_interleaved_write_frame(): No space left on device");
  // A grab's name that something holds is never written through, nor deleted.
  testing::write_file(folder / "target", "kept");
  fs::create_symlink(folder / "target", folder / "grab.png");
  grabbed = course_grab_frames("ffmpeg", folder / "v.mp4", {FrameGrab{0.0, 64, 36, folder / "grab.png"}});
  ASSERT_FALSE(grabbed);
  EXPECT_EQ(grabbed.error(), "could not make " + (folder / "grab.png").string() + ": it exists already");
  EXPECT_EQ(testing::read_file(folder / "target"), "kept");
  EXPECT_TRUE(fs::is_symlink(folder / "grab.png"));
  fs::remove(folder / "grab.png");
  fs::remove(folder / "target");

  // An ffmpeg that cannot run, named by TELVAR_FFMPEG: the variable and the path are named, and the
  // partial video made for it is gone.
  fs::create_directory(folder / "tools");
  for (const auto& [program, why] : {std::pair{std::string("/etc/passwd"), "Permission denied"},
                                     std::pair{(folder / "tools").string(), "it is a folder"}}) {
    testing::EnvPatch unusable("TELVAR_FFMPEG", program);
    auto refused = record_start(RecordStartSettings{(folder / "v.mp4").string(), 30}, false, grey(1));
    ASSERT_FALSE(refused) << program;
    EXPECT_EQ(refused.error(), fmt::format("could not start ffmpeg: TELVAR_FFMPEG names {}, which cannot run: {}", program, why));
    auto thumbnail = course_run_ffmpeg(program, {"-version"}, 10);
    ASSERT_FALSE(thumbnail) << program;
    EXPECT_EQ(thumbnail.error(), refused.error());
  }
  EXPECT_EQ(names_in(folder), "full tools");

  // Frames asked for, on a disk that fills after three pictures (a file size limit stands for it): the
  // report counts the files that are there, and the list names only them.
  RecordPicture noise{std::vector<std::uint8_t>(320 * 200 * 4), 320, 200};
  std::uint32_t seed = 7;
  for (std::uint8_t& byte : noise.rgba) byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  RecordStartSettings frames_settings{(folder / "f.mp4").string(), 30};
  frames_settings.frames_mode = true;
  auto frames = record_start(frames_settings, false, noise);
  ASSERT_TRUE(frames) << frames.error();
  const auto next_picture = [&](std::size_t i) {
    RecordPicture next = noise;
    next.rgba[i] ^= 0xff;
    record_set_picture(*frames, std::move(next));
    return record_hold(*frames, 1.0f / 30);
  };
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(next_picture(i));
  struct rlimit saved {}, small {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto full = next_picture(3);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_FALSE(full);
  EXPECT_NE(full.error().find("File too large"), std::string::npos) << full.error();
  auto report = record_stop(std::move(*frames));
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(json_write(*report->find("frames_written")), "3");
  EXPECT_EQ(names_in(folder / "f_frames"), "f000001.png f000002.png f000003.png frames.txt");
  const std::string list = testing::read_file(folder / "f_frames" / "frames.txt");
  EXPECT_EQ(list.find("f000004.png"), std::string::npos) << list;
  fs::remove_all(folder);
}

// An ffmpeg at TELVAR_FFMPEG that notes each start in started.txt and reads nothing, and the settings of
// a recording of v.mp4 beside it whose frames it must take within a second.
struct StalledEncoder {
  static fs::path made(const fs::path& fake) {
    testing::write_file(fake, "#!/bin/sh\necho \"$@\" >> '" + (fake.parent_path() / "started.txt").string() +
                                  "'\nexec sleep 120\n");
    fs::permissions(fake, fs::perms::owner_all);
    return fake;
  }
  StalledEncoder() { settings.frame_write_seconds = 1; }
  // A frame of a megabyte fills the pipe at once.
  Result<Recording, std::string> start() const {
    platform::ignore_write_signals();
    return record_start(settings, false, RecordPicture{std::vector<std::uint8_t>(640 * 400 * 4, 90), 640, 400});
  }
  fs::path folder = testing::make_temp_folder("telvar-record-stall-");
  fs::path fake = made(folder / "ffmpeg");
  testing::EnvPatch use_fake{"TELVAR_FFMPEG", fake.string()};
  RecordStartSettings settings{(folder / "v.mp4").string(), 30};
};

// An ffmpeg that stops reading its input: the frame it does not take fails at the frame deadline, naming
// ffmpeg and the deadline, and the stop after it does not wait on the ended encoder either.
TEST(HostileRecordStop, AnFfmpegThatReadsNothingIsEndedAtItsDeadline) {
  const StalledEncoder stalled;
  const fs::path& fake = stalled.fake;
  const RecordStartSettings& settings = stalled.settings;
  auto recording = stalled.start();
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

// An encoder that stopped taking frames finishes no video: the stop fails with why, as every frame after
// it does, and starts no ffmpeg to make the narration's sound (each pass would wait out its own deadline).
TEST(ReliabilityRecordStall, AStalledEncoderGetsNoSoundMade) {
  const StalledEncoder encoder;
  auto recording = encoder.start();
  ASSERT_TRUE(recording) << recording.error();
  // A spoken clip whose end the stop still owes frames for.
  recording->narration_clips.push_back(NarrationClip{0, std::vector<std::int16_t>(22050, 1000), 22050});
  recording->narration_until = 60;
  const std::string stalled =
      "ffmpeg stopped taking frames: " + encoder.fake.string() + " ran past its deadline of 1 s and was ended";
  auto held = record_hold(*recording, 2.0f);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), stalled);
  auto stopped = record_stop(std::move(*recording));
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), stalled);
  const std::string starts = testing::read_file(encoder.folder / "started.txt");
  EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 1) << starts;
  EXPECT_EQ(names_in(encoder.folder), "ffmpeg started.txt");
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
    // The video kept aside is not the one asked for: the stop line is no success either.
    EXPECT_EQ(json_write(*stop->find("ok")), "false") << lines[lines.size() - 2];
    EXPECT_EQ(stop->string_or("error"), stop->find("recording")->string_or("kept"));
    ASSERT_NE(stop->find("recording"), nullptr);
    auto closing = json_parse(lines.back());
    ASSERT_TRUE(closing) << lines.back();
    EXPECT_EQ(json_write(*closing->find("ok")), "false");
    EXPECT_EQ(closing->string_or("error"), why);
    // Finished, but under its work name: a stopped run never replaces an older video.
    EXPECT_FALSE(fs::exists(out / "tour.mp4"));
    const fs::path kept(stop->find("recording")->string_or("file"));
    EXPECT_TRUE(kept.filename().string().ends_with(".partial.mp4")) << kept;
    EXPECT_TRUE(fs::is_regular_file(kept)) << kept;
    EXPECT_EQ(stop->find("recording")->string_or("kept"),
              why + ": the video is kept as " + kept.string() + ", and " + (out / "tour.mp4").string() +
                  " is left as it was");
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
    // The window's start on a loaded machine takes longer than the hang guard of a single wait.
    if (!testing::wait_for_text(child_pid, "\n", 120)) {
      run->kill();
      auto said = run->communicate("", platform::deadline_in(120));
      FAIL() << "the speech program never started in the run for " << signal << ": " << (said ? said->out : "");
    }
    ::kill(run->pid(), signal);
    auto ended = run->communicate("", platform::deadline_in(120));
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
  const std::string kept(stop->find("recording")->string_or("file"));
  EXPECT_TRUE(kept.ends_with(".partial.mp4")) << kept;
  auto probe = testing::run_in(folder, "ffprobe", {"-v", "error", "-show_entries", "stream=duration", "-of", "csv=p=0",
                                                   kept});
  ASSERT_EQ(probe.status, 0) << probe.err;
  const std::string video = probe.out.substr(0, probe.out.find('\n'));
  const std::string sound = std::string(unicode::trim_white_space(probe.out.substr(probe.out.find('\n') + 1)));
  EXPECT_NEAR(std::stod(video), frames->as_double() / 30, 0.01) << probe.out;
  EXPECT_NEAR(std::stod(sound), frames->as_double() / 30, 0.05) << probe.out;
}


// A finished recording's side files are exactly those of its run: the older run's subtitles, chapters,
// narration script and track go when the new video takes the name. A run that did not finish keeps its
// video under its work name with side files named after it, and leaves the older set as it was.
TEST(HostileRecordFiles, SideFilesAreThoseOfTheRunThatTookTheName) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-sides-");
  const fs::path video = folder / "v.mp4";
  const auto record = [&](bool narrated, bool frames, std::optional<std::string> unfinished) {
    auto recording = record_start(RecordStartSettings{video.string(), 30, 1.2f, true, frames}, false, grey(90));
    EXPECT_TRUE(recording) << recording.error() << " (ffmpeg is needed here)";
    if (narrated) {
      record_add_chapter(*recording, "Intro");
      add_narration(*recording);
      recording->narration_cues.push_back(NarrationCue{0, 15, "Hello there."});
    }
    EXPECT_TRUE(record_hold(*recording, 1.0f));
    return record_stop(std::move(*recording), unfinished);
  };
  auto first = record(true, false, std::nullopt);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(names_in(folder), "v.chapters.txt v.mp4 v.narration.txt v.srt v.vtt");
  const std::string older = testing::read_file(video), older_srt = testing::read_file(folder / "v.srt");

  // Failed at a step: the older video and its side files stay; the run's own are kept beside them.
  auto failed = record(true, false, std::string("the run failed at step 3"));
  ASSERT_TRUE(failed) << failed.error();
  const fs::path kept(failed->string_or("file"));
  EXPECT_TRUE(kept.filename().string().ends_with(".partial.mp4")) << kept;
  EXPECT_EQ(failed->string_or("kept"), "the run failed at step 3: the video is kept as " + kept.string() + ", and " +
                                           video.string() + " is left as it was");
  EXPECT_TRUE(testing::read_file(video) == older);
  EXPECT_EQ(testing::read_file(folder / "v.srt"), older_srt);
  const std::string stem = kept.stem().string();
  for (const char* extension : {".mp4", ".chapters.txt", ".narration.txt", ".srt", ".vtt"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / (stem + extension))) << stem + extension;
    fs::remove(folder / (stem + extension));
  }
  EXPECT_EQ(names_in(folder), "v.chapters.txt v.mp4 v.narration.txt v.srt v.vtt");

  // A finished run of the name without narration or chapters leaves the video alone.
  auto plain = record(false, false, std::nullopt);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(names_in(folder), "v.mp4");
  // In frames the video is made later: the run's side files and track stay in its frames folder, and the
  // older video keeps its own beside it until make_video gives the name a video and side files together.
  const std::string plain_video = testing::read_file(video);
  testing::write_file(folder / "v.srt", "older");
  auto framed = record(true, true, std::nullopt);
  ASSERT_TRUE(framed) << framed.error();
  EXPECT_EQ(names_in(folder), "v.mp4 v.srt v_frames");
  EXPECT_TRUE(testing::read_file(video) == plain_video);
  EXPECT_EQ(testing::read_file(folder / "v.srt"), "older");
  EXPECT_EQ(names_in(folder / "v_frames"), "f000001.png frames.txt v.chapters.txt v.narration.txt v.narration.wav "
                                           "v.srt v.vtt");
  EXPECT_EQ(framed->find("subtitles")->string_or("srt"), (folder / "v_frames" / "v.srt").string());
  EXPECT_EQ(framed->find("audio")->string_or("track"), (folder / "v_frames" / "v.narration.wav").string());
  const auto make_video = [&](const Json& report) {
    const auto made = testing::run_in(folder / "v_frames", "sh", {"-c", std::string(report.string_or("make_video"))});
    EXPECT_EQ(made.status, 0) << report.string_or("make_video") << "\n" << made.err;
  };
  make_video(*framed);
  EXPECT_EQ(names_in(folder), "v.chapters.txt v.mp4 v.narration.txt v.srt v.vtt v_frames");
  EXPECT_FALSE(testing::read_file(video) == plain_video);
  EXPECT_EQ(testing::read_file(folder / "v.srt"), testing::read_file(folder / "v_frames" / "v.srt"));
  // A run without side files: the older ones stay with the older video, then go when make_video gives the
  // name this run's video; a link at a side file's name goes as a link, what it leads to stays.
  fs::create_directory(folder / "v.srt.d");
  fs::remove(folder / "v.vtt");
  fs::create_symlink("v.srt.d", folder / "v.vtt");
  auto bare = record(false, true, std::nullopt);
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(names_in(folder), "v.chapters.txt v.mp4 v.narration.txt v.srt v.srt.d v.vtt v_frames");
  make_video(*bare);
  EXPECT_EQ(names_in(folder), "v.mp4 v.srt.d v_frames");
  // A make_video that cannot give the video its name (a folder stands there now) fails and leaves every
  // older file as it was, with no work name of its side files beside them.
  auto narrated = record(true, true, std::nullopt);
  ASSERT_TRUE(narrated) << narrated.error();
  fs::remove(video);
  fs::create_directory(video);
  testing::write_file(folder / "v.srt", "older");
  const std::string before = names_in(folder);
  const auto unnamed = testing::run_in(folder / "v_frames", "sh", {"-c", std::string(narrated->string_or("make_video"))});
  EXPECT_NE(unnamed.status, 0);
  EXPECT_EQ(names_in(folder), before);
  EXPECT_EQ(testing::read_file(folder / "v.srt"), "older");
  fs::remove_all(folder);
}

// Frames go into a folder of the run's own that takes the frames folder's name only when the run finishes:
// a run that fails keeps its frames apart, a finished one replaces the older folder whole.
TEST(ReliabilityFramesFolder, OnlyAFinishedRunTakesTheFramesFolder) {
  const fs::path folder = testing::make_temp_folder("telvar-record-frames-");
  const fs::path video = folder / "v.mp4", frames = folder / "v_frames";
  // `pictures` different pictures, each held a tenth of a second; narrated when asked.
  const auto record = [&](int pictures, std::optional<std::string> unfinished, bool narrated = false) {
    auto recording = record_start(RecordStartSettings{video.string(), 30, 1.2f, true, true}, false, grey(1));
    EXPECT_TRUE(recording) << recording.error();
    if (narrated) {
      add_narration(*recording);
      recording->narration_cues.push_back(NarrationCue{0, 15, "Hello there."});
    }
    for (int i = 0; i < pictures; ++i) {
      record_set_picture(*recording, grey(static_cast<std::uint8_t>(40 + i)));
      EXPECT_TRUE(record_hold(*recording, 0.1f));
    }
    return record_stop(std::move(*recording), unfinished);
  };
  ASSERT_TRUE(record(3, std::nullopt));
  const std::string older = names_in(frames), older_list = testing::read_file(frames / "frames.txt");
  EXPECT_EQ(older, "f000001.png f000002.png f000003.png frames.txt");

  // Failed at a step, narrated: the older folder and the side files beside the video stay as they were;
  // the run's frames, list, side files and track are in its own folder, whose make_video writes the video
  // there and whose mux command names that video.
  testing::write_file(folder / "v.srt", "older");
  auto failed = record(5, std::string("the run failed at step 4"), true);
  ASSERT_TRUE(failed) << failed.error();
  const fs::path kept(failed->string_or("frames_folder"));
  EXPECT_TRUE(kept.filename().string().starts_with("v.") && kept.filename().string().ends_with(".partial_frames")) << kept;
  EXPECT_EQ(names_in(kept), "f000001.png f000002.png f000003.png f000004.png f000005.png frames.txt v.narration.txt "
                            "v.narration.wav v.srt v.vtt");
  EXPECT_TRUE(failed->string_or("make_video").ends_with(" \"./v.mp4\"")) << failed->string_or("make_video");
  const Json* audio = failed->find("audio");
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(audio->string_or("mux_command").find((kept / "v.mp4").string()), std::string::npos);
  EXPECT_EQ(names_in(frames), older);
  EXPECT_EQ(testing::read_file(frames / "frames.txt"), older_list);
  EXPECT_EQ(testing::read_file(folder / "v.srt"), "older");
  fs::remove_all(kept);

  // Finished with fewer pictures: the folder holds exactly this run's; the older side file stays beside
  // the older video, which make_video has not replaced yet.
  ASSERT_TRUE(record(1, std::nullopt));
  EXPECT_EQ(names_in(frames), "f000001.png frames.txt");
  EXPECT_EQ(names_in(folder), "v.srt v_frames");
  fs::remove(folder / "v.srt");

  // A file of the user's own in the older folder: the folder is kept under a name that says so.
  testing::write_file(frames / "notes.txt", "mine");
  auto finished = record(2, std::nullopt);
  ASSERT_TRUE(finished) << finished.error();
  EXPECT_EQ(names_in(frames), "f000001.png f000002.png frames.txt");
  std::vector<fs::path> others;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path() != frames) others.push_back(entry.path());
  ASSERT_EQ(others.size(), 1u);
  EXPECT_TRUE(others[0].filename().string().ends_with(".older_frames")) << others[0];
  EXPECT_EQ(names_in(others[0]), "notes.txt");
  EXPECT_NE(finished->string_or("older_frames").find(others[0].string()), std::string::npos);
  fs::remove_all(others[0]);

  // A stop that fails takes away what its run made (a folder planted at the list's name stands for a full
  // disk).
  auto recording = record_start(RecordStartSettings{video.string(), 30, 1.2f, true, true}, false, grey(1));
  ASSERT_TRUE(recording) << recording.error();
  ASSERT_TRUE(record_hold(*recording, 0.1f));
  const fs::path own = std::get<sink::Frames>(recording->sink).folder;
  fs::create_directory(own / "frames.txt");
  auto refused = record_stop(std::move(*recording));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("could not write frames.txt")) << refused.error();
  EXPECT_EQ(names_in(own), "frames.txt");  // only what was planted
  fs::remove_all(own);
  EXPECT_EQ(names_in(folder), "v_frames");
  EXPECT_EQ(names_in(frames), "f000001.png f000002.png frames.txt");

  // Anything but a folder at the frames folder's name is refused at the start and left alone.
  fs::rename(frames, folder / "elsewhere");
  fs::create_directory_symlink("elsewhere", frames);
  auto linked = record_start(RecordStartSettings{video.string(), 30, 1.2f, true, true}, false, grey(1));
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error(), "the video's frames folder " + frames.string() + " is not a folder (it is a symbolic link)");
  EXPECT_EQ(names_in(folder), "elsewhere v_frames");
  fs::remove_all(folder);
}

// A stop that fails removes every work file its run made, its narration track among them.
TEST(HostileRecordFiles, AFailedStopLeavesNoWorkFile) {
  platform::ignore_write_signals();
  const fs::path folder = testing::make_temp_folder("telvar-record-work-");
  const fs::path video = folder / "v.mp4";
  testing::write_file(folder / "older.mp4", "older");
  for (const char* ffmpeg : {"#!/bin/sh\ncat >/dev/null\necho 'No space left on device' >&2\nexit 1\n",
                             "#!/bin/sh\nfor a; do out=$a; done\ncat >/dev/null\necho x >\"$out\"\n"}) {
    testing::write_file(folder / "ffmpeg", ffmpeg);
    fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
    testing::EnvPatch fake("TELVAR_FFMPEG", (folder / "ffmpeg").string());
    auto recording = record_start(RecordStartSettings{video.string(), 30}, false, grey(90));
    ASSERT_TRUE(recording) << recording.error();
    add_narration(*recording);
    recording->narration_cues.push_back(NarrationCue{0, 15, "Hello there."});
    ASSERT_TRUE(record_hold(*recording, 1.0f));
    auto stopped = record_stop(std::move(*recording));
    ASSERT_FALSE(stopped) << ffmpeg;
    EXPECT_EQ(names_in(folder), "ffmpeg older.mp4") << ffmpeg << ": " << stopped.error();
  }
  fs::remove_all(folder);
}

// A name the user could not replace at the stop (another user's file in a folder with the sticky bit) is
// refused at the start, before anything is recorded.
TEST(HostileRecordFiles, ANameThatCannotBeReplacedIsRefusedAtTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
  // Beside the test's own folders, which the other user could not reach.
  std::string pattern = "/tmp/telvar-record-sticky-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
  for (const char* name : {"v.mp4", "v.srt"}) {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    testing::write_file(folder / name, "root's");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ends[0]);
      std::string said = "started";
      if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) said = "no user 65534";
      else if (auto started = record_start(RecordStartSettings{(folder / "v.mp4").string(), 30}, false, grey(1)); !started)
        said = started.error();
      [[maybe_unused]] auto written = ::write(ends[1], said.data(), said.size());
      ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[1024];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(said, fmt::format("the video {0}/v.mp4 cannot be recorded: {0}/{1} is another user's (uid 0) in {0}, a "
                                "folder where only a file's owner may replace it",
                                folder.string(), name));
    EXPECT_EQ(names_in(folder), name);
  }
  fs::remove_all(folder);
}

// Subtitles end with the video (a run stopped before its last text had its time), and the report counts
// the cues the files hold, a long text making several.
TEST(HostileRecordFiles, SubtitlesEndWithTheVideoAndAreCountedAsWritten) {
  const fs::path folder = testing::make_temp_folder("telvar-record-cues-");
  std::string long_text;
  for (int i = 0; i < 12; ++i) long_text += "This sentence is one of many in a long narration. ";
  SideFileSource source;
  source.fps = 10;
  source.frames = 300;
  source.narration_cues = {{0, 250, long_text}, {250, 322, "The last words."}, {300, 330, "After the end."}};
  Json report = Json::object();
  SideFileSet files;
  ASSERT_TRUE(record_write_side_files(folder / "v.mp4", source, report, files));
  ASSERT_TRUE(files.keep());
  const std::string srt = testing::read_file(folder / "v.srt"), vtt = testing::read_file(folder / "v.vtt");
  const auto count = [](const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  };
  const std::size_t cues = count(srt, " --> ");
  EXPECT_GT(cues, 2u);
  EXPECT_EQ(count(vtt, " --> "), cues);
  EXPECT_EQ(json_write(*report.find("subtitles")->find("cues")), std::to_string(cues));
  EXPECT_NE(srt.find("--> 00:00:30,000\nThe last words."), std::string::npos) << srt;
  EXPECT_EQ(srt.find("After the end."), std::string::npos) << srt;
  fs::remove_all(folder);
}

// A narrated stop failed at each of its steps over an older video: the older video and its side files stay
// as they were, and nothing the run made is left (no partial video, track, encoded sound or muxed video).
// A stop signal keeps the run's video under its work name, named by the report, and nothing else of it.
TEST(ReliabilityRecordStop, AStopFailedAtAnyStepLeavesTheOlderFilesAndNoWork) {
  platform::ignore_write_signals();
  platform::stop_signals_install();
  const fs::path folder = testing::make_temp_folder("telvar-record-stages-");
  const fs::path tools = testing::make_temp_folder("telvar-record-stage-tools-");
  const fs::path video = folder / "v.mp4";
  const auto record = [&](std::uint8_t shade, const std::function<void()>& before_stop) -> Result<Json, std::string> {
    auto recording = record_start(RecordStartSettings{video.string(), 30}, false, grey(shade));
    if (!recording) return recording.error();
    record_add_chapter(*recording, "Intro");
    add_narration(*recording);
    recording->narration_cues.push_back(NarrationCue{0, 15, "Hello there."});
    if (auto held = record_hold(*recording, 0.5f); !held) return held.error();
    before_stop();
    return record_stop(std::move(*recording));
  };
  auto good = record(90, [] {});
  ASSERT_TRUE(good) << good.error() << " (ffmpeg is needed here)";
  const std::string older_names = names_in(folder);
  ASSERT_EQ(older_names, "v.chapters.txt v.mp4 v.narration.txt v.srt v.vtt");
  std::vector<std::pair<std::string, std::string>> older;
  for (const auto& entry : fs::directory_iterator(folder))
    older.emplace_back(entry.path().string(), testing::read_file(entry.path()));

  // An ffmpeg that fails the pass whose arguments hold `marker` in the way given, and runs the real one for
  // every other pass.
  const auto failing_at = [](const char* marker, const char* how) {
    return fmt::format("#!/bin/sh\ncase \"$*\" in *{}*) {} ;; esac\nexec ffmpeg \"$@\"\n", marker, how);
  };
  const char* const exit_1 = "for a; do out=$a; done; head -c 2000 /dev/urandom >\"$out\"; echo 'Invalid argument' >&2; exit 1";
  struct Stage {
    const char* what;
    std::string ffmpeg;         // the script standing for ffmpeg; empty: the real one
    const char* ffprobe;        // the script standing for ffprobe beside it; null: the real one
    bool ffmpeg_goes = false;   // no ffmpeg is found at the stop
    rlim_t file_size = 0;       // the stop's file size limit (a full disk); 0: none
    bool signal = false;        // a stop signal came before the stop
    std::string error;          // in the stop's failure; empty: the video is kept under its work name
  };
  const Stage stages[] = {
      {"ffmpeg gone", "", nullptr, true, 0, false, "ffmpeg went away"},
      {"the sound's encoding exits 1", failing_at("narration.m4a", exit_1), nullptr, false, 0, false, "Invalid argument"},
      {"the mux exits 1", failing_at(".mux.", exit_1), nullptr, false, 0, false, "Invalid argument"},
      {"the mux on a full disk", failing_at(".mux.", "ulimit -f 8"), nullptr, false, 0, false, "File too large"},
      {"the track on a full disk", "", nullptr, false, 4096, false, "File too large"},
      {"the check counts fewer frames", "", "#!/bin/sh\necho 3\n", false, 0, false, "it holds 3 of its 15 frames"},
      {"a stop signal", "", nullptr, false, 0, true, ""},
      {"a stop signal, then the mux exits 1", failing_at(".mux.", exit_1), nullptr, false, 0, true, "Invalid argument"},
  };
  const fs::path real_ffmpeg(unicode::trim_white_space(testing::run_in(folder, "sh", {"-c", "command -v ffmpeg"}).out));
  for (const Stage& stage : stages) {
    fs::remove_all(tools);
    fs::create_directories(tools / "empty");
    if (stage.ffmpeg_goes) {
      // A link, which the encoder running by then no longer needs (a script is read as it runs).
      fs::create_symlink(real_ffmpeg, tools / "ffmpeg");
    } else {
      testing::write_file(tools / "ffmpeg", stage.ffmpeg.empty() ? "#!/bin/sh\nexec ffmpeg \"$@\"\n" : stage.ffmpeg);
      fs::permissions(tools / "ffmpeg", fs::perms::owner_all);
    }
    if (stage.ffprobe != nullptr) {
      testing::write_file(tools / "ffprobe", stage.ffprobe);
      fs::permissions(tools / "ffprobe", fs::perms::owner_all);
    }
    testing::EnvPatch fake("TELVAR_FFMPEG", (tools / "ffmpeg").string());
    std::optional<testing::EnvPatch> no_path;
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto stopped = record(200, [&] {
      if (stage.ffmpeg_goes) {
        fs::remove(tools / "ffmpeg");
        no_path.emplace("PATH", (tools / "empty").string());
      }
      if (stage.file_size != 0) {
        struct rlimit small = saved;
        small.rlim_cur = stage.file_size;
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      if (stage.signal) ::kill(::getpid(), SIGTERM);
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    no_path.reset();
    platform::stop_signal_reset();
    for (const auto& [name, bytes] : older) EXPECT_TRUE(testing::read_file(name) == bytes) << stage.what << ": " << name;
    if (!stage.error.empty()) {
      ASSERT_FALSE(stopped) << stage.what;
      EXPECT_NE(stopped.error().find(stage.error), std::string::npos) << stage.what << ": " << stopped.error();
      EXPECT_EQ(names_in(folder), older_names) << stage.what;
      continue;
    }
    // Kept under its work name with side files named after it; no track or sound of the run is left.
    ASSERT_TRUE(stopped) << stage.what << ": " << stopped.error();
    const fs::path kept(stopped->string_or("file"));
    EXPECT_EQ(stopped->string_or("kept"), "stopped by a signal (SIGTERM): the video is kept as " + kept.string() +
                                              ", and " + video.string() + " is left as it was");
    const std::string stem = kept.stem().string();
    for (const char* extension : {".mp4", ".chapters.txt", ".narration.txt", ".srt", ".vtt"}) {
      EXPECT_TRUE(fs::is_regular_file(folder / (stem + extension))) << stage.what << ": " << stem + extension;
      fs::remove(folder / (stem + extension));
    }
    EXPECT_EQ(names_in(folder), older_names) << stage.what;
  }
  fs::remove_all(folder);
  fs::remove_all(tools);
}

}  // namespace
}  // namespace telvar::desktop
