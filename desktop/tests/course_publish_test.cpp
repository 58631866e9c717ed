// A recorded lesson's publishing files: the thumbnail and contact sheet grabbed from a real video by
// ffmpeg, the description text, the metadata file and the lesson result.
//
// --- Texts and layout ---
// --- ffmpeg runs ---
// --- Pictures ---
// --- Publishing ---
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "course/course_publish.h"
#include "course/course_thumbnails.h"
#include "desktop_test_support.h"
#include "record/record_cards.h"
#include "record/recording.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::EnvPatch;
using testing::read_file;
using testing::write_file;

// An H.264 video of ffmpeg's test pattern, whose frames change every moment (a counter runs in them).
void make_video(const fs::path& video, int seconds) {
  platform::SpawnOptions options;
  options.stdin_mode = platform::StreamMode::Null;
  auto child = platform::process_spawn(
      "ffmpeg", {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                 "testsrc=size=320x240:rate=30:duration=" + std::to_string(seconds), "-c:v", "libx264", "-preset",
                 "ultrafast", "-pix_fmt", "yuv420p", video.string()},
      options);
  ASSERT_TRUE(child) << "ffmpeg is missing (scripts/deps installs it): " << child.error().message;
  auto out = child->communicate("");
  ASSERT_TRUE(out && out->status == 0) << (out ? out->err : out.error().message);
}

// --- Texts and layout ---

TEST(CourseDescription, JoinsTheNonBlankParts) {
  struct Case {
    const char* description;
    const char* chapters;
    bool with_chapters;
    const char* footer;
    const char* expected;
  };
  const Case cases[] = {
      {" \n ", "", false, "  ", ""},
      {"  How far.  ", "", true, "", "How far."},
      {"How far.", "0:00 Start\n0:12 Map\n\n", true, "", "How far.\n\nChapters\n0:00 Start\n0:12 Map"},
      {"How far.", "  0:00 Start\n", true, "", "How far.\n\nChapters\n  0:00 Start"},  // only the end is trimmed
      {"How far.", "0:00 Start\n0:12 Map\n", false, "", "How far."},  // chapters that did not pass stay out
      {"How far.", " \n\t", true, "\n Made with care \n", "How far.\n\nMade with care"},
      {"", "0:00 Start", true, "Footer", "Chapters\n0:00 Start\n\nFooter"},  // no blank lines lead
      {" ", "", true, "Footer", "Footer"},
      {"A", "", false, "\u00a0Footer\u2003", "A\n\nFooter"},  // Unicode white space
  };
  for (const Case& c : cases)
    EXPECT_EQ(lesson_description_text(c.description, c.chapters, c.with_chapters, c.footer), c.expected)
        << c.description << " | " << c.chapters << " | " << c.footer;
}

// Baselines worked out by hand from the card's layout (32-bit floats, so to 1e-3).
TEST(CourseThumbnail, TitleBlockIsCentredAndFitted) {
  struct Case {
    const char* title;
    std::size_t lines;
    float kicker, first, bar;
  };
  const Case cases[] = {
      {"Intro", 1, 296.6f, 406.2f, 449.0f},
      {"Geodesic destination", 2, 250.4f, 360.0f, 495.2f},  // the second baseline at 452.4
      {"   ", 0, 342.8f, 0, 402.8f},
  };
  for (const Case& c : cases) {
    const ThumbnailLayout layout = course_thumbnail_layout(c.title);
    EXPECT_EQ(layout.size, 84) << c.title;
    ASSERT_EQ(layout.lines.size(), c.lines) << c.title;
    EXPECT_NEAR(layout.kicker_baseline, c.kicker, 1e-3) << c.title;
    EXPECT_NEAR(layout.bar_top, c.bar, 1e-3) << c.title;
    if (c.lines > 0) {
      EXPECT_NEAR(layout.line_baselines[0], c.first, 1e-3) << c.title;
    }
    if (c.lines > 1) {
      EXPECT_NEAR(layout.line_baselines[1], 452.4f, 1e-3) << c.title;
    }
  }
  // Smaller sizes are tried until three lines of 700 pixels hold the title.
  const ThumbnailLayout shrunk = course_thumbnail_layout("Direct and inverse geodesic problems on the ellipsoid");
  EXPECT_LT(shrunk.size, 84);
  EXPECT_LE(shrunk.lines.size(), 3u);
  for (const std::string& line : shrunk.lines) EXPECT_LE(card_text_width(line, shrunk.size, true), 700) << line;
  // At 44 the lines are taken as they come, however many or wide.
  std::string long_title;
  for (int i = 0; i < 40; ++i) long_title += "distance bearing ";
  EXPECT_EQ(course_thumbnail_layout(long_title).size, 44);
  EXPECT_GT(course_thumbnail_layout(long_title).lines.size(), 3u);
  const ThumbnailLayout word = course_thumbnail_layout("Pneumonoultramicroscopicsilicovolcanoconiosis");
  EXPECT_EQ(word.size, 44);
  EXPECT_EQ(word.lines.size(), 1u);
}

TEST(CourseThumbnail, KickerIsUpperCasedAndTextsEscaped) {
  const std::string svg = course_thumbnail_svg(course_thumbnail_layout("1 < 2 & 3"), "Lesson 2 of 5 straße");
  EXPECT_NE(svg.find(">LESSON 2 OF 5 STRASSE</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">1 &lt; 2 &amp; 3</text>"), std::string::npos) << svg;
  // Greek letters are symbols: a latitude φ never becomes Φ.
  EXPECT_NE(course_thumbnail_svg(course_thumbnail_layout("t"), "φ and λ to x, y").find(">φ AND λ TO X, Y</text>"),
            std::string::npos);
  // Card numbers never take an exponent, and whole ones no fraction.
  EXPECT_EQ(svg.find("e+"), std::string::npos);
  EXPECT_NE(svg.find("font-size=\"84\""), std::string::npos);
}

TEST(CourseContactSheet, TimesAreMidpointsInWholeMilliseconds) {
  const auto times = course_sheet_times(24);
  for (std::size_t k = 0; k < times.size(); ++k) {
    EXPECT_EQ(times[k], static_cast<double>(k) + 0.5) << k;
    EXPECT_EQ(course_sheet_label(times[k]), fmt::format("0:{:02}.5", k)) << k;
  }
  EXPECT_EQ(course_sheet_times(10)[0], 0.208);  // 10 / 48 = 0.2083…
  EXPECT_EQ(course_sheet_times(10)[23], 9.792);
  for (double t : course_sheet_times(0)) EXPECT_EQ(t, 0.0);

  struct Case {
    double seconds;
    const char* label;
  };
  const Case labels[] = {
      {75 * 60 + 3.26, "75:03.2"},  // minutes are not wrapped into hours, tenths are cut
      {0, "0:00.0"},           {59.99, "0:59.9"}, {60, "1:00.0"},
      {-3, "0:00.0"},          {std::nan(""), "0:00.0"},
  };
  for (const Case& c : labels) EXPECT_EQ(course_sheet_label(c.seconds), c.label) << c.seconds;
}

// --- ffmpeg runs ---

// One run decodes the video once: each grab is a branch of the split stream that passes the first frame
// at or after its time, scaled, into its own file taken by name.
TEST(CourseFfmpeg, OneRunGrabsEveryFrameByTime) {
  const auto args = course_frame_grabs_args("/v/a b.mp4", {FrameGrab{9.6, 1280, 720, "/w/thumb-frame.png"},
                                                           FrameGrab{12.3456, 384, 216, "/w/sheet03.png"}});
  ASSERT_EQ(args.size(), 24u);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 9),
            (std::vector<std::string>{"-y", "-hide_banner", "-loglevel", "error", "-filter_complex_threads", "1", "-i",
                                      "/v/a b.mp4", "-filter_complex"}));
  EXPECT_EQ(args[9],
            "[0:v]tpad=stop_duration=1:stop_mode=clone,split=2[in0][in1];"
            "[in0]select='gte(t\\,9.600)*(isnan(prev_pts)+lt(prev_pts*TB\\,9.600))',scale=1280:720[out0];"
            "[in1]select='gte(t\\,12.346)*(isnan(prev_pts)+lt(prev_pts*TB\\,12.346))',scale=384:216[out1]");
  EXPECT_EQ(std::vector<std::string>(args.begin() + 17, args.end()),
            (std::vector<std::string>{"-map", "[out1]", "-frames:v", "1", "-update", "1", "/w/sheet03.png"}));
}

TEST(CourseFfmpeg, FailuresNameTheCause) {
  EXPECT_EQ(course_run_ffmpeg("/no/such/ffmpeg", {}).error(), "could not start ffmpeg: No such file or directory");
  // Only the last line of the error output counts; trailing blank lines do not.
  EXPECT_EQ(course_run_ffmpeg("/bin/sh", {"-c", "printf 'first\\nthe last one\\r\\n\\n  \\n' >&2; exit 3"}).error(),
            "ffmpeg failed: the last one");
  EXPECT_EQ(course_run_ffmpeg("/bin/sh", {"-c", "exit 1"}).error(), "ffmpeg failed: ");
  EXPECT_TRUE(course_run_ffmpeg("/bin/sh", {"-c", "echo fine >&2"}));
}

TEST(CoursePicture, WriteChecksTheBytesAndReadFailsOnMissingFiles) {
  const fs::path folder = testing::make_temp_folder("telvar-course-picture-");
  const RecordPicture short_picture{std::vector<std::uint8_t>(4 * 4 * 4 - 1), 4, 4};
  EXPECT_EQ(picture_write_png(short_picture, folder / "a.png").error(), "picture size");
  const RecordPicture huge{{}, 0xffffffffu, 0xffffffffu};
  EXPECT_EQ(picture_write_png(huge, folder / "a.png").error(), "picture size");
  std::vector<std::uint8_t> opaque;
  for (int i = 0; i < 6; ++i) opaque.insert(opaque.end(), {200, 100, static_cast<std::uint8_t>(i), 255});
  EXPECT_TRUE(picture_write_png(RecordPicture{opaque, 2, 3}, folder / "b.png"));
  auto back = picture_read_file(folder / "b.png");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->width, 2u);
  EXPECT_EQ(back->height, 3u);
  EXPECT_EQ(back->rgba, opaque);
  const std::string missing = picture_read_file(folder / "none.png").error();
  EXPECT_TRUE(missing.starts_with("could not read " + (folder / "none.png").string() + ": ")) << missing;
  const std::string unwritable =
      picture_write_png(RecordPicture{std::vector<std::uint8_t>(4, 1), 1, 1}, folder / "no" / "c.png").error();
  EXPECT_TRUE(unwritable.starts_with("could not write " + (folder / "no" / "c.png").string() + ": ")) << unwritable;
  fs::remove_all(folder);
}

// --- Pictures ---

// One 24-second video for the picture tests.
class CoursePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(testing::make_temp_folder("telvar-course-pictures-"));
    make_video(video(), 24);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
  }
  static fs::path video() { return *folder_ / "v.mp4"; }
  static const fs::path& folder() { return *folder_; }

  // The lesson's two pictures, as a lesson's publishing makes them: the thumbnail at `at`, the sheet over
  // `duration`, both written into the folder under the names given.
  static CourseDone pictures(const std::string& ffmpeg, const fs::path& from, double at, double duration,
                             const std::string& thumbnail, const std::string& sheet) {
    return course_lesson_pictures(ffmpeg, from,
                                  LessonPictures{at, duration, "Geodesic destination", "Lesson 2 of 5", *folder_,
                                                 *folder_ / thumbnail, *folder_ / sheet});
  }

  // The frame at `seconds`, grabbed on its own at that size by a seek in the video.
  static RecordPicture frame(double seconds, std::uint32_t width, std::uint32_t height) {
    const fs::path file = *folder_ / "reference.png";
    EXPECT_TRUE(course_run_ffmpeg("ffmpeg", {"-y", "-hide_banner", "-loglevel", "error", "-ss", fmt::format("{:.3f}", seconds),
                                             "-i", video().string(), "-frames:v", "1", "-vf",
                                             fmt::format("scale={}:{}", width, height), file.string()}));
    auto picture = picture_read_file(file);
    EXPECT_TRUE(picture) << picture.error();
    return picture ? *picture : RecordPicture{};
  }

 private:
  static fs::path* folder_;
};
fs::path* CoursePictures::folder_ = nullptr;

const std::uint8_t* pixel(const RecordPicture& p, std::uint32_t x, std::uint32_t y) {
  return &p.rgba[(std::size_t{y} * p.width + x) * 4];
}

// Whether some pixel of the box is near the colour (each channel within 40).
bool shows_colour(const RecordPicture& p, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                  std::array<int, 3> colour) {
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) {
      const std::uint8_t* c = pixel(p, x, y);
      if (std::abs(c[0] - colour[0]) < 40 && std::abs(c[1] - colour[1]) < 40 && std::abs(c[2] - colour[2]) < 40)
        return true;
    }
  return false;
}

TEST_F(CoursePictures, ThumbnailIsTheFrameUnderTheCard) {
  const fs::path out = folder() / "t.thumbnail.png";
  auto made = pictures("ffmpeg", video(), 9.6, 24, "t.thumbnail.png", "t.contact.png");
  ASSERT_TRUE(made) << made.error();
  for (const auto& entry : fs::directory_iterator(folder()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("thumb-frame")) << entry.path();
  auto thumbnail = picture_read_file(out);
  ASSERT_TRUE(thumbnail) << thumbnail.error();
  ASSERT_EQ(thumbnail->width, 1280u);
  ASSERT_EQ(thumbnail->height, 720u);
  const RecordPicture raw = frame(9.6, 1280, 720);
  for (std::uint32_t y = 0; y < 720; y += 7) {
    // The shade fades out at the right edge and is darkest at the left.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel(*thumbnail, 1279, y)[c], pixel(raw, 1279, y)[c], 2) << y;
    EXPECT_LT(pixel(*thumbnail, 2, y)[0], 24) << y;
    EXPECT_EQ(pixel(*thumbnail, 640, y)[3], 255) << y;
  }
  const ThumbnailLayout layout = course_thumbnail_layout("Geodesic destination");
  const auto band = [](float baseline, float size) {
    return std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(baseline - size), static_cast<std::uint32_t>(baseline)};
  };
  const auto kicker = band(layout.kicker_baseline, 32);
  EXPECT_TRUE(shows_colour(*thumbnail, 64, kicker[0], 500, kicker[1], {0xf0, 0x34, 0x7a}));
  const auto title = band(layout.line_baselines[1], 84);
  EXPECT_TRUE(shows_colour(*thumbnail, 64, title[0], 700, title[1], {255, 255, 255}));
  EXPECT_TRUE(shows_colour(*thumbnail, 64, 634, 200, 664, {0xee, 0xed, 0xf3}));  // the maker's word
}

TEST_F(CoursePictures, ContactSheetHoldsTwentyFourLabelledFrames) {
  const fs::path out = folder() / "s.contact.png";
  auto made = pictures("ffmpeg", video(), 9.6, 24, "s.thumbnail.png", "s.contact.png");
  ASSERT_TRUE(made) << made.error();
  for (const auto& entry : fs::directory_iterator(folder()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("sheet")) << entry.path();
  auto sheet = picture_read_file(out);
  ASSERT_TRUE(sheet) << sheet.error();
  ASSERT_EQ(sheet->width, 2360u);
  ASSERT_EQ(sheet->height, 1024u);
  for (auto [x, y] : {std::pair{0u, 0u}, {2359u, 1023u}, {2355u, 100u}, {100u, 1020u}}) {
    const std::uint8_t* c = pixel(*sheet, x, y);
    EXPECT_EQ((std::array<int, 4>{c[0], c[1], c[2], c[3]}), (std::array<int, 4>{0x0b, 0x0b, 0x10, 255})) << x << "," << y;
  }
  // Frame 9 (column 3, row 1) is the video at 9.5 s, copied as grabbed.
  const RecordPicture raw = frame(9.5, 384, 216);
  int off = 0;
  for (std::uint32_t y = 0; y < 216; ++y)
    for (std::uint32_t x = 0; x < 384; ++x)
      for (int c = 0; c < 3; ++c) off += pixel(*sheet, 3 * 392 + 8 + x, 254 + 8 + y)[c] != pixel(raw, x, y)[c];
  EXPECT_EQ(off, 0);
  // Each label stands below its frame in the label colour.
  for (int k : {0, 9, 23})
    EXPECT_TRUE(shows_colour(*sheet, (k % 6) * 392 + 12, (k / 6) * 254 + 228, (k % 6) * 392 + 120, (k / 6) * 254 + 247,
                             {0xd6, 0xd4, 0xdd}))
        << k;
}

TEST_F(CoursePictures, AFailingGrabEndsThePicture) {
  // A frame past the end: ffmpeg writes nothing and still succeeds.
  const std::string late = pictures("ffmpeg", video(), 100, 24, "late.png", "late-sheet.png").error();
  EXPECT_TRUE(late.starts_with("could not read " + (folder() / "thumb-frame.").string())) << late;
  EXPECT_FALSE(fs::exists(folder() / "late.png"));
  EXPECT_FALSE(fs::exists(folder() / "late-sheet.png"));
  // An ffmpeg that fails after writing some of the frames leaves no sheet and none of the frames.
  const fs::path fake = folder() / "fake-ffmpeg";
  write_file(fake, "#!/bin/sh\nffmpeg \"$@\"\necho 'seek failed' >&2; echo 'no frame at 6.5' >&2; exit 1\n");
  fs::permissions(fake, fs::perms::owner_all);
  EXPECT_EQ(pictures(fake.string(), video(), 9.6, 24, "f.png", "s.png").error(), "ffmpeg failed: no frame at 6.5");
  EXPECT_FALSE(fs::exists(folder() / "f.png"));
  EXPECT_FALSE(fs::exists(folder() / "s.png"));
  for (const auto& entry : fs::directory_iterator(folder()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("sheet") ||
                 entry.path().filename().string().starts_with("thumb-frame"))
        << entry.path();
}

// A video under two seconds puts the sheet's last times after its last frame has started: those cells show
// the last frame, as the video does then, and the sheet is made.
TEST_F(CoursePictures, AShortVideoShowsItsLastFrameLate) {
  const fs::path short_video = folder() / "short.mp4";
  make_video(short_video, 1);
  EXPECT_TRUE(pictures("ffmpeg", short_video, 0.5, 1, "short-thumbnail.png", "short.png"));
  auto sheet = picture_read_file(folder() / "short.png");
  ASSERT_TRUE(sheet) << sheet.error();
  EXPECT_EQ(sheet->width, 2360u);
}

// --- Publishing ---

// A lesson folder as the lesson run leaves it: video, script, log and chapters, and the record stop report.
class CoursePublish : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = testing::make_temp_folder("telvar-course-publish-");
    folder_ = out_ / "intro";
    fs::create_directories(folder_);
    make_video(folder_ / "intro.mp4", 3);
    write_file(folder_ / "intro.script.json", "{}\n");
    write_file(folder_ / "intro.log.jsonl", "");
    write_file(folder_ / "intro.chapters.txt", "0:00 Start\n0:01 The map\n");
  }
  void TearDown() override { fs::remove_all(out_); }

  Result<Json, std::string> publish(const Json& course, const Json& lesson, const Json& report, double run) {
    return course_publish_lesson(LessonRecorded{course, lesson, 2, 5, "intro", folder_, report, run});
  }

  fs::path out_;
  fs::path folder_;
};

Json parsed(std::string_view text) {
  auto json = json_parse(text);
  EXPECT_TRUE(json) << text;
  return json ? *json : Json();
}

TEST_F(CoursePublish, WritesTheMetadataAndGivesTheResult) {
  const Json course = parsed(R"({"course":"Orvalis tour","footer":"  More at home.\n","tags":["maps"],
                                 "category_id":22,"lessons":[]})");
  const Json lesson = parsed(R"({"id":"Intro","title":"Welcome","description":" How far? ",
                                 "tags":["geodesy","intro"],"thumbnail":{"at":"1"}})");
  const Json report = parsed(R"({"file":"x","frames":30,"fps":30,"seconds":3.0,"width":320,"height":240,
      "distinct_frames":30,"digest":"00ff00ff00ff00ff",
      "chapters":{"list":[{"start":"0:00","title":"Start"}],"problems":[],"youtube_ok":true},
      "narration":{"texts":2,"script":"/work/out/intro/intro.narration.txt","spoken":2},"audio":{"loudness_lufs":-16.10,"track":"muxed"}})");
  auto result = publish(course, lesson, report, 0.25);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(json_write(*result),
            R"({"id":"intro","title":"Welcome","seconds":3.0,"metadata":"intro/intro.metadata.json",)"
            R"("chapters_youtube_ok":true,"spoken":2,"loudness_lufs":-16.10,"digest":"00ff00ff00ff00ff",)"
            R"("render_seconds":0.3})");

  const std::string text = read_file(folder_ / "intro.metadata.json");
  ASSERT_TRUE(text.ends_with("}\n"));
  const Json metadata = parsed(text);
  EXPECT_EQ(text, json_write(metadata, JsonStyle::Indented) + "\n");
  std::vector<std::string> names;
  for (const auto& [name, value] : metadata.pairs()) names.push_back(name);
  const std::vector<std::string> order = {
      "course",   "lesson",  "of",           "id",          "title",           "description",
      "summary",  "tags",    "language",     "category_id", "privacy",         "made_for_kids",
      "duration_seconds",    "files",        "thumbnail_bytes", "chapters",    "chapters_youtube_ok",
      "chapter_problems",    "narration",    "audio",       "video",           "render_seconds",
      "made_with"};
  EXPECT_EQ(names, order);
  const auto written = [&](std::string_view name) { return json_write(*metadata.find(name)); };
  EXPECT_EQ(written("course"), R"("Orvalis tour")");
  EXPECT_EQ(written("lesson") + written("of") + written("id"), R"(25"intro")");
  EXPECT_EQ(written("description"), R"("How far?\n\nChapters\n0:00 Start\n0:01 The map\n\nMore at home.")");
  EXPECT_EQ(written("summary"), R"(" How far? ")");
  EXPECT_EQ(written("tags"), R"(["geodesy","intro"])");
  EXPECT_EQ(written("language") + written("category_id"), R"("en""27")");
  EXPECT_EQ(written("privacy") + written("made_for_kids"), R"("private"false)");
  EXPECT_EQ(written("duration_seconds"), "3.0");
  EXPECT_EQ(written("files"),
            R"({"video":"intro.mp4","subtitles_srt":null,"subtitles_vtt":null,"chapters":"intro.chapters.txt",)"
            R"("narration_script":null,"thumbnail":"intro.thumbnail.png","contact_sheet":"intro.contact.png",)"
            R"("script":"intro.script.json","log":"intro.log.jsonl"})");
  EXPECT_EQ(metadata.find("thumbnail_bytes")->as_int64(),
            static_cast<std::int64_t>(fs::file_size(folder_ / "intro.thumbnail.png")));
  EXPECT_EQ(written("chapters") + written("chapter_problems"), R"([{"start":"0:00","title":"Start"}][])");
  EXPECT_EQ(written("narration") + written("audio"), R"({"texts":2,"script":"intro.narration.txt","spoken":2}{"loudness_lufs":-16.10,"track":"muxed"})");
  EXPECT_EQ(written("video"), R"({"width":320,"height":240,"fps":30,"frames":30,"digest":"00ff00ff00ff00ff"})");
  EXPECT_EQ(written("render_seconds"), "0.3");
  EXPECT_EQ(written("made_with"), R"("TELVAR Orvalis 1.5.0")");
  const auto thumbnail = picture_read_file(folder_ / "intro.thumbnail.png");
  const auto sheet = picture_read_file(folder_ / "intro.contact.png");
  ASSERT_TRUE(thumbnail && sheet);
  EXPECT_EQ(std::pair(thumbnail->width, thumbnail->height), std::pair(1280u, 720u));
  EXPECT_EQ(std::pair(sheet->width, sheet->height), std::pair(2360u, 1024u));
}

// A stand-in for ffmpeg that notes each grab's time and writes a small frame, for the tests of the
// choices made around the grabs.
class CoursePublishChoices : public CoursePublish {
 protected:
  void SetUp() override {
    CoursePublish::SetUp();
    ASSERT_TRUE(picture_write_png(RecordPicture{std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4}, out_ / "frame.png"));
    const fs::path fake = out_ / "fake-ffmpeg";
    write_file(fake, "#!/bin/sh\necho \"${10}\" >> '" + (out_ / "graphs.txt").string() + "'\nfor a; do case \"$a\" in *.png) cp '" +
                         (out_ / "frame.png").string() + "' \"$a\";; esac; done\n");
    fs::permissions(fake, fs::perms::owner_all);
    ffmpeg_.emplace("TELVAR_FFMPEG", fake.string());
  }
  void TearDown() override {
    ffmpeg_.reset();
    CoursePublish::TearDown();
  }
  // The times of the grabs since the last call, read from the filter graphs that ffmpeg was given.
  std::vector<std::string> grab_times() {
    std::vector<std::string> times;
    const std::string graphs = read_file(out_ / "graphs.txt");
    const std::string mark = "select='gte(t\\,";
    for (auto at = graphs.find(mark); at != std::string::npos; at = graphs.find(mark, at + 1)) {
      const std::size_t start = at + mark.size();
      times.push_back(graphs.substr(start, graphs.find(')', start) - start));
    }
    fs::remove(out_ / "graphs.txt");
    return times;
  }

  std::optional<EnvPatch> ffmpeg_;
};

TEST_F(CoursePublishChoices, ThumbnailTimeStaysInsideTheVideo) {
  struct Case {
    const char* lesson;
    const char* report;
    const char* at;
  };
  const Case cases[] = {
      {R"({"thumbnail":{"at":100}})", R"({"seconds":30.0})", "29.900"},
      {R"({"thumbnail":{"at":-5}})", R"({"seconds":30.0})", "0.000"},
      {R"({})", R"({"seconds":20.0})", "8.000"},
      {R"({"thumbnail":{"at":"1"}})", R"({"seconds":30})", "12.000"},  // a text counts as absent
      {R"({"thumbnail":{"at":2}})", R"({})", "0.000"},                  // no seconds: 0
      // A moment on a title card moves to the card's end, past a second card that follows at once.
      {R"({"thumbnail":{"at":1}})", R"({"seconds":30.0,"title_cards":[[0.0,2.5]]})", "2.500"},
      {R"({})", R"({"seconds":20.0,"title_cards":[[7.0,9.5],[9.5,11.0]]})", "11.000"},
      {R"({"thumbnail":{"at":2.5}})", R"({"seconds":30.0,"title_cards":[[0.0,2.5]]})", "2.500"},
      {R"({"thumbnail":{"at":29}})", R"({"seconds":30.0,"title_cards":[[28.0,30.0]]})", "29.900"},
      {R"({"thumbnail":{"at":1}})", R"({"seconds":30.0,"title_cards":[[0.0],"x",[0.5,"2"]]})", "1.000"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(publish(Json::object(), parsed(c.lesson), parsed(c.report), 1)) << c.lesson;
    const std::vector<std::string> times = grab_times();
    ASSERT_EQ(times.size(), 25u) << c.lesson;
    EXPECT_EQ(times[0], c.at) << c.lesson << " " << c.report;
  }
}

TEST_F(CoursePublishChoices, AnUnwritableMetadataFileFailsAfterThePictures) {
  fs::create_directories(folder_ / "intro.metadata.json");
  EXPECT_EQ(publish(Json::object(), Json::object(), parsed(R"({"seconds":3.0})"), 1).error(),
            "could not write " + (folder_ / "intro.metadata.json").string() + ": Is a directory");
  EXPECT_TRUE(fs::exists(folder_ / "intro.contact.png"));
}

TEST_F(CoursePublishChoices, MissingMembersTakeTheirDefaults) {
  write_file(folder_ / "intro.chapters.txt", "\xff\xfe not text");
  auto result = publish(Json::object(), parsed(R"({"id":"Intro","tags":null})"), parsed(R"({"seconds":"3"})"), 61.04);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(json_write(*result),
            R"({"id":"intro","title":"intro","seconds":0.0,"metadata":"intro/intro.metadata.json",)"
            R"("chapters_youtube_ok":false,"spoken":null,"loudness_lufs":null,"digest":null,"render_seconds":61.0})");
  const Json metadata = parsed(read_file(folder_ / "intro.metadata.json"));
  const auto written = [&](std::string_view name) { return json_write(*metadata.find(name)); };
  EXPECT_EQ(written("course") + written("description") + written("summary"), R"("""""")");
  EXPECT_EQ(written("tags"), "null");
  EXPECT_EQ(written("chapters") + written("chapter_problems") + written("narration") + written("audio"), "[][]nullnull");
  EXPECT_EQ(written("video"), R"({"width":null,"height":null,"fps":null,"frames":null,"digest":null})");
  // Course tags stand in for a lesson without any, and no tags at all give an empty list.
  for (const auto& [course, tags] : {std::pair{R"({"tags":["a"]})", R"(["a"])"}, {R"({"tags":7})", "7"}, {"{}", "[]"}}) {
    ASSERT_TRUE(publish(parsed(course), Json::object(), Json::object(), 0)) << course;
    EXPECT_EQ(json_write(*parsed(read_file(folder_ / "intro.metadata.json")).find("tags")), tags) << course;
  }
}

TEST_F(CoursePublish, FailuresLeaveTheLaterFilesUnmade) {
  {
    EnvPatch missing("TELVAR_FFMPEG", (out_ / "no-ffmpeg").string());
    EnvPatch path("PATH", out_.string());
    EXPECT_EQ(publish(Json::object(), Json::object(), Json::object(), 1).error(),
              "ffmpeg is needed for a course (thumbnails, contact sheets)");
  }
  EXPECT_FALSE(fs::exists(folder_ / "intro.thumbnail.png"));
  EXPECT_FALSE(fs::exists(folder_ / "intro.metadata.json"));

  // A video that ffmpeg cannot read: its error becomes the lesson's, unchanged.
  fs::remove(folder_ / "intro.mp4");
  const std::string error = publish(Json::object(), Json::object(), Json::object(), 1).error();
  EXPECT_TRUE(error.starts_with("ffmpeg failed: ")) << error;
  EXPECT_NE(error.find("intro.mp4"), std::string::npos) << error;
}

}  // namespace
}  // namespace telvar::desktop
