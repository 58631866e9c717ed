/*
 * Turns the cues and chapters of a stopped recording into subtitle, chapter and script texts, and
 * stages them as files beside the video. record_write_side_files drives it: frames become seconds,
 * subtitle_cues cuts long texts into timed pieces, and the srt and vtt writers format the same
 * pieces, so both files agree. Each text goes to a SideFileSet, which holds it under a temporary
 * name until the caller calls keep(). What was written is also described in the JSON report.
 * Lengths are counted in characters, not bytes, while cuts are made at byte positions.
 */
#include "record/narration_side_files.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "base/unicode.h"
#include "platform/platform_fs.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// Two lines of k_line_chars: 2 x 42 = 84. Change them together, or subtitle_wrap_two_lines gets
// cues that two lines cannot hold.
constexpr std::size_t k_cue_chars = 84;
constexpr std::size_t k_line_chars = 42;

std::size_t chars_of(std::string_view text) { return unicode::utf8_count(text); }

// Splits at runs of white space, so no word is empty and an empty or blank text gives no words.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = unicode::skip_white_spaces(text, 0);
  while (pos < text.size()) {
    const std::size_t begin = pos;
    std::size_t end = pos;
    while (pos < text.size()) {
      // The test for white space runs on a copy of the position, so pos stays at the end of the
      // word when one is found.
      std::size_t probe = pos;
      if (unicode::skip_white_space(text, probe)) break;
      unicode::utf8_next(text, pos);
      end = pos;
    }
    words.emplace_back(text.substr(begin, end - begin));
    pos = unicode::skip_white_spaces(text, pos);
  }
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

// Words packed greedily into lines of at most k_cue_chars characters.
void pack_words(std::string_view clause, std::vector<std::string>& pieces) {
  std::string line;
  for (const std::string& word : words_of(clause)) {
    if (!line.empty()) {
      if (chars_of(line) + 1 + chars_of(word) <= k_cue_chars) {
        line += ' ';
      } else {
        // A word longer than k_cue_chars is never cut: it becomes a piece of its own, over the
        // limit. The clear() after the move is needed because a moved-from string has no specified
        // content.
        pieces.push_back(std::move(line));
        line.clear();
      }
    }
    line += word;
  }
  if (!line.empty()) pieces.push_back(std::move(line));
}

// White space is first collapsed to single spaces. A text of at most 84 characters stays one cue;
// a longer one is cut at sentence ends, a sentence still too long at clause marks, and a clause
// still too long between words. The time is then shared out by length.
std::vector<TimedText> cues_of_one(const TimedText& source) {
  const std::string text = joined(words_of(source.text));
  if (chars_of(text) <= k_cue_chars) return {TimedText{text, source.start, source.end}};
  std::vector<std::string> pieces;
  for (const std::string& sentence : text_split_after_marks(text, U'.', U'!', U'?')) {
    if (chars_of(sentence) <= k_cue_chars) {
      pieces.push_back(sentence);
      continue;
    }
    for (const std::string& clause : text_split_after_marks(sentence, U',', U';', U':')) {
      if (chars_of(clause) <= k_cue_chars)
        pieces.push_back(clause);
      else
        pack_words(clause, pieces);
    }
  }
  std::vector<std::string> texts;
  // Joins short neighbours again, so that brief sentences do not flash by as cues of their own.
  // Pieces of 30, 40 and 20 characters give two cues: 30 + 1 + 40 = 71 fits, but 71 + 1 + 20 = 92
  // does not.
  for (std::string& piece : pieces) {
    if (!texts.empty() && chars_of(texts.back()) + 1 + chars_of(piece) <= k_cue_chars)
      texts.back() += ' ' + piece;
    else
      texts.push_back(std::move(piece));
  }
  double total = 0.0;
  for (const std::string& t : texts) total += static_cast<double>(chars_of(t));
  if (total == 0.0) total = 1.0;
  const double span = source.end - source.start;
  std::vector<TimedText> cues;
  double cum = 0.0, begin = source.start;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    cum += static_cast<double>(chars_of(texts[k]));
    // Each end comes from the running total rather than from added durations. Texts of 60 and 40
    // characters over 0 to 10 s meet at 60 x 10 / 100 = 6 s. The last cue takes source.end itself,
    // so rounding cannot move it.
    const double end = k + 1 == texts.size() ? source.end : (cum * span) / total + source.start;
    cues.push_back({std::move(texts[k]), begin, end});
    begin = end;
  }
  return cues;
}

// Converting a double outside the integer's range is undefined behaviour, so the ends are handled
// first: NaN and negatives fail x > 0.0 and give 0, and 2^64 or more gives the largest value.
std::uint64_t saturated(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

double frame_seconds(std::uint64_t frame, std::uint32_t fps) {
  return static_cast<double>(frame) / static_cast<double>(fps == 0 ? 1 : fps);
}

}  // namespace

Result<std::monostate, std::string> record_write_file(const fs::path& path, std::string_view text) {
  if (auto written = platform::write_file_replacing(path, text); !written)
    return fmt::format("could not write {}: {}", path.string(), written.error().message);
  return std::monostate{};
}

// keep() empties staged_, so what is dropped here are the files of a set that was never kept.
SideFileSet::~SideFileSet() {
  for (const platform::StagedFile& staged : staged_) platform::staged_file_drop(staged);
}

// A failed write adds to neither list, so names_ holds just the files that were staged, in the
// order of writing.
Result<std::monostate, std::string> SideFileSet::write(const fs::path& file, std::string_view text) {
  auto staged = platform::write_file_staged(file, text);
  if (!staged) return fmt::format("could not write {}: {}", file.string(), staged.error().message);
  staged_.push_back(std::move(*staged));
  names_.push_back(file);
  return std::monostate{};
}

Result<std::monostate, std::string> SideFileSet::keep() {
  // The list is taken out before the first commit, so the destructor cannot drop a file that
  // already has its name. From here on staged_ is empty and last_staged() must not be called.
  std::vector<platform::StagedFile> staged = std::exchange(staged_, {});
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (auto kept = platform::staged_file_commit(staged[i]); !kept) {
      // Files committed before the failing one keep their names; nothing is rolled back.
      for (std::size_t rest = i + 1; rest < staged.size(); ++rest) platform::staged_file_drop(staged[rest]);
      return fmt::format("could not write {}: {}", staged[i].file.string(), kept.error().message);
    }
  }
  return std::monostate{};
}

std::string record_shell_quoted(std::string_view text) {
  // These four characters keep a meaning inside double quotes. A text with one of them goes into
  // single quotes, where just the single quote itself needs care: it closes the string, adds an
  // escaped quote and opens it again, so it's $5 becomes 'it'\''s $5'.
  if (text.find_first_of("\"$`\\") == std::string_view::npos) return fmt::format("\"{}\"", text);
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

fs::path record_side_file_path(const fs::path& video, std::string_view extension) {
  const std::string name = video.filename().string();
  std::string stem = name;
  if (name.empty() || name == "." || name == "..") {
    stem = "video";
  } else if (const auto dot = name.rfind('.'); dot != std::string::npos && dot != 0) {
    stem.erase(dot);
  }
  std::string valid;
  for (std::size_t pos = 0; pos < stem.size();) unicode::utf8_append(valid, unicode::utf8_next(stem, pos));
  const std::string file = fmt::format("{}.{}", valid, extension);
  // Such a path names a folder, so the file goes into it: out/.. gives out/../video.srt, where
  // parent_path() would have picked out.
  if (name.empty() || name == "." || name == "..") return video / file;
  return video.parent_path() / file;
}

// Cuts after a mark only where white space or the end of the text follows, so "3.5" stays whole
// and "Wait... what?" gives "Wait..." and "what?". Marks stay with the piece they end.
std::vector<std::string> text_split_after_marks(std::string_view text, char32_t a, char32_t b, char32_t c) {
  std::vector<std::string> pieces;
  std::string piece;
  const auto close = [&]() {
    pieces.emplace_back(unicode::trim_white_space(piece));
    piece.clear();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    const char32_t ch = unicode::utf8_next(text, pos);
    piece.append(text.substr(begin, pos - begin));
    if (ch != a && ch != b && ch != c) continue;
    std::size_t probe = pos;
    if (pos == text.size() || unicode::skip_white_space(text, probe)) close();
  }
  close();
  // A text that ends in a mark has been closed in the loop already, so the last close() adds an
  // empty piece, which is removed here.
  std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
  return pieces;
}

std::vector<TimedText> subtitle_cues(const std::vector<TimedText>& texts) {
  std::vector<TimedText> cues;
  for (const TimedText& text : texts)
    for (TimedText& cue : cues_of_one(text)) cues.push_back(std::move(cue));
  return cues;
}

// Breaks at the space nearest the middle; of two equally near, the earlier wins. With 50
// characters and spaces at 20 and 29, the middle is 25 and the distances are 5 and 4, so the lines
// have 29 and 20 characters. A text without a space stays on one line, and uneven words can leave
// a line over 42.
std::string subtitle_wrap_two_lines(std::string_view text) {
  const std::size_t n = chars_of(text);
  if (n <= k_line_chars) return std::string(text);
  std::size_t best_byte = std::string_view::npos, best_distance = 0, count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    if (text[pos] == ' ') {
      // The smaller count is taken from the larger, since an unsigned difference below zero would
      // wrap to a huge distance.
      const std::size_t distance = count > n / 2 ? count - n / 2 : n / 2 - count;
      if (best_byte == std::string_view::npos || distance < best_distance) {
        best_byte = pos;
        best_distance = distance;
      }
    }
    unicode::utf8_next(text, pos);
  }
  if (best_byte == std::string_view::npos) return std::string(text);
  return fmt::format("{}\n{}", text.substr(0, best_byte), text.substr(best_byte + 1));
}

std::string subtitle_timestamp(double seconds, char separator) {
  // Rounding comes before the split into fields, so it carries: 59.9996 s is 60000 ms and prints
  // as 00:01:00,000, never as 59 seconds and 1000 ms.
  const std::uint64_t ms = std::isnan(seconds) ? 0 : saturated(std::round(std::max(seconds, 0.0) * 1000.0));
  return fmt::format("{:02}:{:02}:{:02}{}{:03}", ms / 3'600'000, (ms / 60'000) % 60, (ms / 1000) % 60, separator,
                     ms % 1000);
}

std::string clock_label(double seconds) {
  // Rounds down, unlike subtitle_timestamp: 59.9 s reads 0:59.
  const std::uint64_t s = std::isnan(seconds) ? 0 : saturated(std::floor(std::max(seconds, 0.0)));
  if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
  return fmt::format("{}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

// A blank line ends a cue in SubRip and WebVTT, so cue texts must hold none. Those from
// subtitle_cues have their white space collapsed, which leaves the wrap's line break as the only
// one.
std::string subtitles_srt(const std::vector<TimedText>& cues) {
  std::string out;
  for (std::size_t i = 0; i < cues.size(); ++i)
    out += fmt::format("{}\n{} --> {}\n{}\n\n", i + 1, subtitle_timestamp(cues[i].start, ','),
                       subtitle_timestamp(cues[i].end, ','), subtitle_wrap_two_lines(cues[i].text));
  return out;
}

std::string subtitles_vtt(const std::vector<TimedText>& cues) {
  std::string out = "WEBVTT\n\n";
  for (const TimedText& cue : cues)
    out += fmt::format("{} --> {}\n{}\n\n", subtitle_timestamp(cue.start, '.'), subtitle_timestamp(cue.end, '.'),
                       subtitle_wrap_two_lines(cue.text));
  return out;
}

std::vector<std::string> chapter_problems(const std::vector<ChapterMark>& chapters, double video_seconds) {
  std::vector<std::string> problems;
  if (chapters.empty()) return problems;
  // Times are compared in whole seconds, as clock_label shows them. A first chapter at 0.9 s
  // counts as 0:00, and one from 10.4 to 20.3 s passes with 20 - 10 = 10.
  if (std::floor(chapters.front().start) > 0.0)
    problems.push_back(fmt::format("the first chapter starts at {}, not 0:00", clock_label(chapters.front().start)));
  if (chapters.size() < 3)
    problems.push_back(fmt::format("{} chapters; YouTube shows chapters from three", chapters.size()));
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    // The last chapter runs to the end of the video.
    const double end = i + 1 < chapters.size() ? chapters[i + 1].start : video_seconds;
    if (std::floor(end) - std::floor(chapters[i].start) < 10.0)
      problems.push_back(fmt::format("\"{}\" is shorter than 10 s", chapters[i].title));
  }
  return problems;
}

std::string chapters_text(const std::vector<ChapterMark>& chapters) {
  std::string out;
  for (const ChapterMark& chapter : chapters) out += fmt::format("{} {}\n", clock_label(chapter.start), chapter.title);
  return out;
}

std::string narration_script_text(const std::vector<NarrationCue>& cues, std::uint32_t fps,
                                  const std::vector<Pronunciation>& pronunciations) {
  std::string out;
  for (const NarrationCue& cue : cues) {
    out += fmt::format("[{} - {}] {}\n", clock_label(frame_seconds(cue.start_frame, fps)),
                       clock_label(frame_seconds(cue.end_frame, fps)), cue.text);
    const std::string spoken = narrate_apply_pronunciations(pronunciations, cue.text);
    // The spoken form is added only where the pronunciations changed something, so an unmarked
    // text was left as written.
    if (spoken != cue.text) out += fmt::format("    spoken: {}\n", spoken);
  }
  return out;
}

// On a failed write, earlier files stay staged in `files` and earlier members stay in `report`;
// the caller must then let the set go without keep().
Result<std::monostate, std::string> record_write_side_files(const fs::path& video, const SideFileSource& source,
                                                            Json& report, SideFileSet& files) {
  // One narration cue is enough for captions to be left out of the subtitles altogether.
  const bool from_narration = !source.narration_cues.empty();
  std::vector<TimedText> texts;
  // A run stopped by a signal ends its video before the last text has had its time: no cue outlasts the
  // video, and one that would begin at its end is not shown at all.
  for (const NarrationCue& cue : from_narration ? source.narration_cues : source.caption_cues)
    if (!cue.text.empty() && cue.start_frame < source.frames)
      texts.push_back({cue.text, frame_seconds(cue.start_frame, source.fps),
                       frame_seconds(std::min(cue.end_frame, source.frames), source.fps)});
  std::vector<ChapterMark> chapters;
  for (const auto& [frame, title] : source.chapters) chapters.push_back({frame_seconds(frame, source.fps), title});

  if (!texts.empty()) {
    const fs::path srt = record_side_file_path(video, "srt"), vtt = record_side_file_path(video, "vtt");
    // A long text is split into several cues: the count is of the cues the files hold.
    const std::vector<TimedText> cues = subtitle_cues(texts);
    if (auto written = files.write(srt, subtitles_srt(cues)); !written) return written;
    if (auto written = files.write(vtt, subtitles_vtt(cues)); !written) return written;
    report.set("subtitles", Json::object({{"srt", srt.string()},
                                          {"vtt", vtt.string()},
                                          {"cues", cues.size()},
                                          {"from", from_narration ? "narration" : "captions"}}));
  }
  if (!chapters.empty()) {
    const fs::path file = record_side_file_path(video, "chapters.txt");
    // Problems are reported but stop nothing: the chapters file is written either way.
    const std::vector<std::string> problems = chapter_problems(chapters, frame_seconds(source.frames, source.fps));
    if (auto written = files.write(file, chapters_text(chapters)); !written) return written;
    Json list = Json::array();
    for (const ChapterMark& chapter : chapters) {
      // Rounded to milliseconds, so 12.34567 is listed as 12.346. JSON has no number for infinity
      // or NaN, hence the empty value for those.
      const double seconds = std::round(chapter.start * 1000.0) / 1000.0;
      list.push_back(Json::object({{"seconds", std::isfinite(seconds) ? Json(seconds) : Json()},
                                   {"time", clock_label(chapter.start)},
                                   {"title", chapter.title}}));
    }
    Json problem_list = Json::array();
    for (const std::string& problem : problems) problem_list.push_back(problem);
    report.set("chapters", Json::object({{"file", file.string()},
                                         {"list", std::move(list)},
                                         {"youtube_ok", problems.empty()},
                                         {"problems", std::move(problem_list)}}));
  }
  if (from_narration) {
    // Stands in when the source has no settings: no pronunciations and no problem text. Being
    // static, it can be bound by reference without copying either side.
    static const NarrationSettings k_none;
    const NarrationSettings& settings = source.narration ? *source.narration : k_none;
    const fs::path script = record_side_file_path(video, "narration.txt");
    // The script takes the cues as they are, including ones the subtitles skip or shorten at the
    // video's end, so it can hold more texts than they do.
    const std::string text = narration_script_text(source.narration_cues, source.fps, settings.pronunciations);
    if (auto written = files.write(script, text); !written) return written;
    Json narration = Json::object({{"texts", source.narration_cues.size()},
                                   {"script", script.string()},
                                   {"spoken", source.spoken_clips},
                                   {"voice", source.spoken_clips > 0 ? Json(settings.voice) : Json()}});
    if (source.silent_clips > 0)
      narration.set("note", fmt::format("{}: {} of {} texts were not spoken (their time is estimated from the words); "
                                        "the subtitles and the narration script are written",
                                        settings.problem.value_or("no text-to-speech program"), source.silent_clips,
                                        source.narration_cues.size()));
    report.set("narration", std::move(narration));
  }
  return std::monostate{};
}

}  // namespace telvar::desktop
