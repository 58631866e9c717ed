/*
 * Checks, for a finished recording, how its captions, narration and chapters become subtitle,
 * script and chapter files. The first tests feed the text helpers one by one: paths, sentence
 * cutting, cue splitting, line wrapping, time labels and chapter rules. The fixture tests then run
 * the whole path in a temporary folder: a source in frames is turned into seconds, written out and
 * described in a JSON report. Writing and naming are two steps, since a file takes its final name
 * when its set is kept, and a set dropped before that leaves the folder unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "desktop_test_support.h"
#include "record/narration_side_files.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as written, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty string.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Only the last extension is replaced, so talk.final.mp4 keeps "talk.final". A name that is just
// ".mp4" counts as a stem without extension, as std::filesystem has it, and a path with no file
// name falls back to "video".
TEST(NarrationSideFiles, PathsTakeTheVideosStem) {
  struct Case {
    const char* video;
    const char* extension;
    const char* path;
  } cases[] = {
      {"out/talk.mp4", "srt", "out/talk.srt"},          {"out/talk.mp4", "chapters.txt", "out/talk.chapters.txt"},
      {"talk.final.mp4", "vtt", "talk.final.vtt"},      {"out/.mp4", "srt", "out/.mp4.srt"},
      {"out/tour", "narration.txt", "out/tour.narration.txt"}, {"out/", "srt", "out/video.srt"},
      {"", "srt", "video.srt"},
  };
  for (const Case& c : cases) EXPECT_EQ(record_side_file_path(c.video, c.extension), fs::path(c.path)) << c.video;
}

TEST(NarrationSideFiles, CuttingAfterMarks) {
  // A mark cuts only where white space or the end follows, so "3.5" and "a.b" stay whole, and a
  // run such as "!!" stays with its word.
  EXPECT_EQ(text_split_after_marks("Hi!! Next. 3.5 and a.b? End", U'.', U'!', U'?'),
            (std::vector<std::string>{"Hi!!", "Next.", "3.5 and a.b?", "End"}));
  // A mark standing alone is a piece of its own, while the space before it is dropped.
  EXPECT_EQ(text_split_after_marks(" . x.", U'.', U'!', U'?'), (std::vector<std::string>{".", "x."}));
  EXPECT_TRUE(text_split_after_marks("   ", U',', U';', U':').empty());
}

TEST(NarrationSideFiles, LongTextsBecomeCuesSharingTheirSpan) {
  // 84 characters stay one cue (white space normalised); 85 are cut.
  const std::string eighty_four = repeat('a', 40) + " \n\t " + repeat('b', 43);
  // The run of space, newline, tab and space shrinks to one space before counting: 40 + 1 + 43 =
  // 84.
  auto one = subtitle_cues({{eighty_four, 1.0, 2.0}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].text, repeat('a', 40) + " " + repeat('b', 43));
  // A blank text still gives one cue, with empty text, so a caller gets something back for the
  // span.
  auto empty = subtitle_cues({{"  ", 1.0, 2.0}});
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].text, "");

  // Three sentences of 60 characters: three cues at 1/3 and 2/3 of the span.
  const std::string sentence = repeat('s', 59) + ".";
  // Two sentences with their space would take 121 characters, over the 84 allowed, so each stands
  // alone. Equal lengths share the 9 s equally, 3 s each.
  auto three = subtitle_cues({{sentence + " " + sentence + " " + sentence, 0.0, 9.0}});
  ASSERT_EQ(three.size(), 3u);
  EXPECT_DOUBLE_EQ(three[0].end, 3.0);
  EXPECT_DOUBLE_EQ(three[1].start, 3.0);
  EXPECT_DOUBLE_EQ(three[1].end, 6.0);
  // Compared exactly, unlike the inner borders: the last cue must end on the span's own end, with
  // no rounding left from the shares.
  EXPECT_EQ(three[2].end, 9.0);

  // Cues of 60 and 40 characters from 10 s to 14 s: 10 to 12.4 and 12.4 to 14.
  const std::string clause = repeat('c', 59) + ",";
  // The text has no sentence end inside, so the comma is the place to cut. The joining space is
  // not counted in the shares: 4 s * 60 / 100 = 2.4 s.
  auto split = subtitle_cues({{clause + " " + repeat('d', 39) + ".", 10.0, 14.0}});
  ASSERT_EQ(split.size(), 2u);
  EXPECT_DOUBLE_EQ(split[0].end, 12.4);
  EXPECT_EQ(split[1].end, 14.0);

  // 100 characters without marks are packed by words; a word longer than a cue stands alone.
  std::string words;
  // Four letters and a space per word: n words take 5n - 1 characters, so 17 words fill exactly 84
  // and three are left for the next cue.
  for (int i = 0; i < 20; ++i) words += (i ? " " : "") + repeat('w', 4);
  // The second text is cut separately from the first, and its 90-letter word is neither broken nor
  // joined by the "y" after it.
  auto packed = subtitle_cues({{words, 0.0, 1.0}, {repeat('x', 90) + " y", 1.0, 2.0}});
  ASSERT_EQ(packed.size(), 4u);
  EXPECT_EQ(packed[0].text.size(), 84u);
  EXPECT_EQ(packed[1].text, "wwww wwww wwww");
  EXPECT_EQ(packed[2].text, repeat('x', 90));
  EXPECT_EQ(packed[3].text, "y");
}

TEST(NarrationSideFiles, TwoLinesAtTheSpaceNearestTheMiddle) {
  // The limit for one line is 42 characters: 20 + 1 + 21 just fits, and one letter more forces the
  // break.
  EXPECT_EQ(subtitle_wrap_two_lines(repeat('a', 20) + " " + repeat('b', 21)), repeat('a', 20) + " " + repeat('b', 21));
  EXPECT_EQ(subtitle_wrap_two_lines(repeat('a', 20) + " " + repeat('b', 22)), repeat('a', 20) + "\n" + repeat('b', 22));
  // 45 characters with spaces at 10, 21, 32 and 43: the one at 21 lies nearest the middle, 22.5,
  // and becomes the line break.
  EXPECT_EQ(subtitle_wrap_two_lines("aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd e"),
            "aaaaaaaaaa bbbbbbbbbb\ncccccccccc dddddddddd e");
  // Without a space there is nowhere to break, so the line stays too long rather than splitting a
  // word.
  EXPECT_EQ(subtitle_wrap_two_lines(repeat('z', 60)), repeat('z', 60));
  // Characters, not bytes: 22 characters in 43 bytes stay on one line.
  EXPECT_EQ(subtitle_wrap_two_lines("éééééééééé ééééééééééé"), "éééééééééé ééééééééééé");
}

TEST(NarrationSideFiles, TimestampsAndClockLabels) {
  // The two formats round differently: the timestamp goes to the nearest millisecond, so 59.9996
  // carries into the next minute, while the clock label drops the fraction and stays at 0:59.
  // Negative and NaN times count as zero, and hours may grow past two digits.
  struct Case {
    double seconds;
    const char* srt;
    const char* clock;
  } cases[] = {
      {-0.2, "00:00:00,000", "0:00"},       {0.0625, "00:00:00,063", "0:00"},
      {59.9996, "00:01:00,000", "0:59"},    {545.0, "00:09:05,000", "9:05"},
      {3599.9, "00:59:59,900", "59:59"},    {3725.0, "01:02:05,000", "1:02:05"},
      {360000.0, "100:00:00,000", "100:00:00"}, {NAN, "00:00:00,000", "0:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(subtitle_timestamp(c.seconds, ','), c.srt) << c.seconds;
    EXPECT_EQ(clock_label(c.seconds), c.clock) << c.seconds;
  }
  EXPECT_EQ(subtitle_timestamp(1.5, '.'), "00:00:01.500");
}

TEST(NarrationSideFiles, ChapterProblemsInOrder) {
  // The count is reported first, then the chapters in their order. The last chapter is measured to
  // the video's end: 12 - 5 = 7 s.
  EXPECT_EQ(chapter_problems({{0.0, "Start"}, {5.0, "Next"}}, 12.0),
            (std::vector<std::string>{"2 chapters; YouTube shows chapters from three", "\"Start\" is shorter than 10 s",
                                      "\"Next\" is shorter than 10 s"}));
  EXPECT_TRUE(chapter_problems({{0.9, "a"}, {15.0, "b"}, {30.0, "c"}}, 45.0).empty());
  // Lengths are taken between whole seconds, as the labels show them: 0.5 to 10.4 is 9.9 s, but
  // 0:00 to 0:10 counts as 10.
  EXPECT_TRUE(chapter_problems({{0.5, "a"}, {10.4, "b"}, {20.0, "c"}}, 30.0).empty());
  EXPECT_EQ(chapter_problems({{2.0, "a"}, {15.0, "b"}, {30.0, "c"}}, 45.0),
            (std::vector<std::string>{"the first chapter starts at 0:02, not 0:00"}));
  EXPECT_EQ(chapters_text({{0.9, "Intro"}, {3725.0, "Late"}}), "0:00 Intro\n1:02:05 Late\n");
}

class NarrationSideFilesWritten : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::make_temp_folder("telvar-narration-side-"); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(NarrationSideFilesWritten, NarrationWinsOverCaptionsAndTheReportGrows) {
  NarrationSettings settings;
  settings.voice = "espeak-ng";
  settings.pronunciations = {{"km", "kilometres"}};
  SideFileSource source;
  // At 30 frames a second frame 400 is 13.333 s, and the 450 frames make 15 s, which leaves the
  // chapter at frame 300 only 5 s.
  source.fps = 30;
  source.frames = 450;
  source.caption_cues = {{0, 30, "a caption"}};
  // The blank middle text is left out of the subtitles, whose numbering runs on without a gap, but
  // it keeps its line in the script and counts among the 3 texts.
  source.narration_cues = {{30, 90, "Walk 5km."}, {90, 120, ""}, {120, 400, "Then stop."}};
  source.chapters = {{0, "Intro"}, {300, "End"}};
  source.spoken_clips = 2;
  source.silent_clips = 1;
  source.narration = &settings;
  // The report already holds a "chapters" entry: it is replaced where it stands, so the key order
  // in the text below stays put.
  Json report = Json::object({{"file", "x"}, {"chapters", 1}});
  const fs::path video = folder_ / "tour.mp4";
  SideFileSet files;
  ASSERT_TRUE(record_write_side_files(video, source, report, files).ok());
  EXPECT_FALSE(fs::exists(folder_ / "tour.srt"));  // not before the video has its name
  ASSERT_TRUE(files.keep().ok());
  EXPECT_EQ(file_text(folder_ / "tour.srt"),
            "1\n00:00:01,000 --> 00:00:03,000\nWalk 5km.\n\n2\n00:00:04,000 --> 00:00:13,333\nThen stop.\n\n");
  EXPECT_EQ(file_text(folder_ / "tour.vtt"),
            "WEBVTT\n\n00:00:01.000 --> 00:00:03.000\nWalk 5km.\n\n00:00:04.000 --> 00:00:13.333\nThen stop.\n\n");
  EXPECT_EQ(file_text(folder_ / "tour.chapters.txt"), "0:00 Intro\n0:10 End\n");
  // The "spoken" line appears only where the pronunciations change the text.
  EXPECT_EQ(file_text(folder_ / "tour.narration.txt"),
            "[0:01 - 0:03] Walk 5km.\n    spoken: Walk 5 kilometres.\n[0:03 - 0:04] \n[0:04 - 0:13] Then stop.\n");
  const std::string p = folder_.string();
  EXPECT_EQ(json_write(report),
            fmt::format(R"({{"file":"x","chapters":{{"file":"{0}/tour.chapters.txt","list":[)"
                        R"({{"seconds":0.0,"time":"0:00","title":"Intro"}},{{"seconds":10.0,"time":"0:10","title":"End"}}],)"
                        R"("youtube_ok":false,"problems":["2 chapters; YouTube shows chapters from three",)"
                        R"("\"End\" is shorter than 10 s"]}},)"
                        R"("subtitles":{{"srt":"{0}/tour.srt","vtt":"{0}/tour.vtt","cues":2,"from":"narration"}},)"
                        R"("narration":{{"texts":3,"script":"{0}/tour.narration.txt","spoken":2,"voice":"espeak-ng",)"
                        R"("note":"no text-to-speech program: 1 of 3 texts were not spoken (their time is estimated )"
                        R"(from the words); the subtitles and the narration script are written"}}}})",
                        p));
}

TEST_F(NarrationSideFilesWritten, CaptionsWithoutNarrationAndAFailedWrite) {
  SideFileSource source;
  source.frames = 30;
  source.caption_cues = {{0, 30, "a caption"}};
  Json report = Json::object();
  {
    SideFileSet files;
    ASSERT_TRUE(record_write_side_files(folder_ / "v.mp4", source, report, files).ok());
    ASSERT_TRUE(files.keep().ok());
  }
  EXPECT_EQ(json_write(report),
            fmt::format(R"({{"subtitles":{{"srt":"{0}/v.srt","vtt":"{0}/v.vtt","cues":1,"from":"captions"}}}})",
                        folder_.string()));
  // Silent narration only: no voice; empty narration texts leave captions out of the subtitles.
  source.narration_cues = {{0, 30, ""}};
  source.silent_clips = 1;
  source.chapters = {{0, "c"}};
  fs::create_directory(folder_ / "w.chapters.txt");  // a folder where the chapters file should go
  Json partial = Json::object();
  SideFileSet unkept;
  auto failed = record_write_side_files(folder_ / "w.mp4", source, partial, unkept);
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().starts_with("could not write " + (folder_ / "w.chapters.txt").string() + ": "))
      << failed.error();
  // A failed write must leave the report untouched, so it never names files that do not exist.
  EXPECT_EQ(json_write(partial), "{}");
  EXPECT_FALSE(fs::exists(folder_ / "w.srt"));
  Json silent = Json::object();
  // Without chapters no chapters file is written.
  source.chapters.clear();
  SideFileSet files;
  ASSERT_TRUE(record_write_side_files(folder_ / "s.mp4", source, silent, files).ok());
  EXPECT_EQ(json_write(*silent.find("narration")->find("voice")), "null");
}

// Side files not kept leave the folder as it was: an older file keeps its text and nothing new stays.
// One that cannot take its name when kept (a folder made there meanwhile) ends the keep, and those
// after it are removed.
TEST_F(NarrationSideFilesWritten, OnlyKeptFilesTakeTheirNames) {
  // Sorted because a directory lists its entries in no fixed order. Leftover temporary files would
  // show up here too.
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  testing::write_file(folder_ / "a.srt", "older");
  {
    SideFileSet files;
    ASSERT_TRUE(files.write(folder_ / "a.srt", "newer").ok());
    ASSERT_TRUE(files.write(folder_ / "a.vtt", "newer").ok());
  }
  EXPECT_EQ(names(), std::vector<std::string>{"a.srt"});
  EXPECT_EQ(file_text(folder_ / "a.srt"), "older");

  SideFileSet files;
  for (const char* name : {"a.srt", "b.txt", "c.txt"}) ASSERT_TRUE(files.write(folder_ / name, "newer").ok()) << name;
  // Made after the writes, so they succeed and the clash comes only when the names are taken, in
  // the order written: a.srt is renamed, b.txt fails, c.txt is dropped.
  fs::create_directory(folder_ / "b.txt");
  auto kept = files.keep();
  ASSERT_FALSE(kept.ok());
  EXPECT_EQ(kept.error(), "could not write " + (folder_ / "b.txt").string() + ": Is a directory");
  // The b.txt listed here is the folder, not a side file.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.srt", "b.txt"}));
  EXPECT_EQ(file_text(folder_ / "a.srt"), "newer");
}

}  // namespace
}  // namespace telvar::desktop
