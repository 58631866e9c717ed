#include "course/lesson_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "action/action_readers.h"
#include "automation/automation_entry.h"
#include "automation/step_runner.h"
#include "base/unicode.h"
#include "course/course_data.h"
#include "course/course_publish.h"
#include "course/course_thumbnails.h"
#include "platform/platform_clock.h"
#include "platform/platform_fs.h"
#include "platform/platform_process.h"
#include "record/narration_speech.h"
#include "record/recording.h"

// --- Composing the script ---
// --- Reading the child's lines ---
// --- Running one lesson ---

namespace telvar::desktop {

namespace fs = std::filesystem;

// --- Composing the script ---

namespace {

// The script the lesson is made from and the folder its paths are relative to.
struct SourceScript {
  Json value;
  fs::path folder;
};

Result<SourceScript, std::string> source_script(const Json& lesson, std::string_view slug,
                                                const fs::path& course_folder) {
  if (const std::string* script = lesson.find_string("script")) {
    if (auto fault = record_file_name_fault(*script)) return fmt::format("lesson {}: {}", slug, *fault);
    const std::string path = resolve_path(course_folder, *script);
    auto text = course_read_text(path);
    if (!text) return fmt::format("lesson {}: could not read {}: {}", slug, path, text.error().message);
    auto value = json_parse(*text);
    if (!value) return fmt::format("lesson {}: {}: {}", slug, path, value.error().message);
    const fs::path folder = fs::path(path).parent_path();
    if (value->is_array()) return SourceScript{Json::object({{"steps", std::move(*value)}}), folder};
    return SourceScript{std::move(*value), folder};
  }
  const Json* steps = lesson.find("steps");
  if (steps == nullptr || !steps->is_array())
    return fmt::format(R"(lesson {}: give "script" (a file) or "steps" (a list))", slug);
  return SourceScript{Json::object({{"steps", *steps}}), course_folder};
}

const Json& member_or_empty(const Json& value, std::string_view key) {
  static const Json k_empty = Json::object();
  const Json* found = value.find(key);
  return found != nullptr ? *found : k_empty;
}

}  // namespace

Result<Json, std::string> lesson_script(const Json& course, const Json& lesson, std::string_view slug,
                                        const fs::path& course_folder, const fs::path& out_folder) {
  const Json& defaults = member_or_empty(course, "defaults");
  auto source = source_script(lesson, slug, course_folder);
  if (!source) return std::move(source).error();
  const Json& from = source->value;
  const Json* steps = from.find("steps");
  if (steps == nullptr) return fmt::format(R"(lesson {}: the script has no "steps")", slug);

  Json script = Json::object();
  for (const char* key : {"size", "theme", "renderer", "scale"}) {
    if (const Json* own = from.find(key))
      script.set(key, *own);
    else if (const Json* fallback = defaults.find(key))
      script.set(key, *fallback);
  }
  const Json& own_record = member_or_empty(from, "record");
  Json record = json_merge(member_or_empty(defaults, "record"), own_record.is_object() ? own_record : Json::object());
  // A lesson is published as its video, with thumbnails taken from it: frames in a folder make none.
  if (const Json* frames = record.find("frames"); frames != nullptr && frames->is_bool() && frames->as_bool())
    return fmt::format(R"(lesson {}: its "record" asks for "frames": a lesson is recorded as a video)", slug);
  record.set("file", fmt::format("{}.mp4", slug));
  script.set("record", std::move(record));
  // The lesson's script reads these paths from its own folder: one given without a folder (a course
  // named by its bare file name) is the current folder, said in full.
  const auto full = [](const fs::path& folder) {
    std::error_code error;
    const fs::path current = folder.empty() ? fs::current_path(error) : folder;
    return error ? folder : current;
  };
  Json narration = json_merge(narration_resolve_paths(member_or_empty(defaults, "narration"), full(course_folder)),
                              narration_resolve_paths(member_or_empty(from, "narration"), full(source->folder)));
  if (narration.find("cache") == nullptr) narration.set("cache", (out_folder / k_speech_cache_folder).string());
  // The script is UTF-8 text: a path that is not (a folder named in another encoding) goes relative to the
  // script's own folder, where the child resolves it, so its bytes come from the child's arguments.
  const fs::path script_folder = out_folder / slug;
  for (const char* key : {"piper", "voice", "pronunciations", "cache"}) {
    const std::string* path = narration.find_string(key);
    if (path == nullptr || unicode::utf8_valid(*path)) continue;
    const std::string relative = fs::path(*path).lexically_relative(script_folder).string();
    if (relative.empty() || !unicode::utf8_valid(relative))
      return fmt::format("lesson {}: the narration's \"{}\" {} is not UTF-8 text, which a script can hold", slug, key,
                         unicode::echo_cut(*path));
    narration.set(key, relative);
  }
  script.set("narration", std::move(narration));
  script.set("steps", *steps);
  return script;
}

// --- Reading the child's lines ---

std::string lesson_read_line(LessonReading& reading, std::string_view raw) {
  if (raw.ends_with('\n')) {
    raw.remove_suffix(1);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
  }
  std::string line(raw);
  auto value = json_parse(line);
  if (!value) return line;  // words of the child's own stay in the log only
  if (const Json* recording = value->find("recording"); recording != nullptr && recording->find("frames") != nullptr)
    reading.report = *recording;
  const Json* ok = value->find("ok");
  const Json* step = value->find("step");
  if (ok != nullptr && ok->is_bool() && !ok->as_bool() && !reading.failure) {
    // A closing line without steps is a run that never began (its window did not open): its error
    // says why, as it is.
    if (step == nullptr && value->find("action") == nullptr && value->find_string("error") != nullptr)
      reading.failure = value->string_or("error");
    else if (step == nullptr)  // the recording stopped at the script's end: no numbered step of its own
      reading.failure = fmt::format("the end of the script{}: {} ({})",
                                    reading.last_step ? " after step " + json_write(*reading.last_step) : "",
                                    value->string_or("action"), value->string_or("error"));
    else
      reading.failure =
          fmt::format("step {}: {} ({})", json_write(*step), value->string_or("action"), value->string_or("error"));
  }
  if (step != nullptr) reading.last_step = *step;
  return line;
}

void lesson_read_output(platform::Child& child, std::FILE* log, LessonReading& reading, double quiet_seconds) {
  // The lines after an undecodable one are not read as reports, but they are still taken from the
  // pipe: a child whose output is left unread would block on a full pipe while we wait for it.
  bool decoding = true;
  for (;;) {
    auto raw = child.read_stdout_line(platform::deadline_in(quiet_seconds));
    if (!raw) {
      if (raw.error().kind == platform::k_stop_signal_kind) {
        reading.stopped = raw.error().message;
        child.watch_stop_signal(false);
        child.terminate();  // the child stops its recording as its end would, and says so
        continue;
      }
      // Past its deadline it was killed; any other read error ends the reading without a word.
      if (raw.error().kind == platform::k_timeout_kind) reading.ended = raw.error().message;
      return;
    }
    if (!*raw) return;
    if (!decoding) continue;
    if (!unicode::utf8_valid(**raw)) {
      decoding = false;
      continue;
    }
    const std::string line = lesson_read_line(reading, **raw);
    // A log that cannot be written does not stop the lesson: its outcome comes from the lines.
    std::fwrite(line.data(), 1, line.size(), log);
    std::fputc('\n', log);
    std::fflush(log);
  }
}

// --- Running one lesson ---

namespace {

// The log, a new file that takes its name at once: another course writing the same lesson into the same
// folder goes on with its own file, and neither cuts or overwrites the other's lines. What is at the name
// and is not a regular file is refused and left alone.
Result<int> new_log_file(const fs::path& file) {
  auto staged = platform::write_file_staged(file, "");
  if (!staged) return staged.error();
  int fd;
  do fd = ::open(staged->temporary.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    platform::staged_file_drop(*staged);
    return Error{"OSError", std::strerror(error)};
  }
  if (auto kept = platform::staged_file_commit(*staged); !kept) {
    ::close(fd);
    return kept.error();
  }
  return fd;
}

std::string exit_status_text(int status) {
  if (status < 0) return fmt::format("exit code: {:#x}", static_cast<std::uint32_t>(status));
  return fmt::format("exit code: {}", status);
}

}  // namespace

namespace {

// Why the lesson cannot be recorded as given, before anything is written: its id, slug, title and
// thumbnail texts.
std::optional<std::string> lesson_fault(const Json& lesson, std::uint32_t number, std::uint32_t count,
                                        const std::string& slug) {
  static constexpr MemberRule k_id_kind[] = {{"id", MemberKind::Text}};
  if (auto fault = action_member_kind_fault(lesson, " of a lesson", k_id_kind)) return std::move(*fault);
  if (lesson.find_string("id") == nullptr) return std::string(R"(a lesson has no "id")");
  if (slug.size() > k_lesson_slug_most)
    return fmt::format("lesson {}: its slug has {} characters: at most {} make names of its files",
                       unicode::echo_cut(slug), slug.size(), k_lesson_slug_most);
  // The lesson's title names its video and, unless the thumbnail has its own, is drawn on it: it holds
  // what the thumbnail does.
  std::optional<std::string> fault;
  if (const std::string* title = lesson.find_string("title"))
    fault = action_shown_text_fault("lesson's title", *title, k_title_most_chars, "thumbnail");
  if (!fault)
    fault = course_thumbnail_text_fault(lesson_thumbnail_title(lesson, slug), lesson_thumbnail_kicker(lesson, number, count));
  if (fault) return fmt::format("lesson {}: {}", slug, *fault);
  return std::nullopt;
}

// The lesson's script and log: a run over an older one writes them under run names of its own (another
// course writing the same lesson goes on with its own) and gives them the lesson's names only once it has
// recorded, so a lesson that fails leaves the older script and log beside the older video.
struct LessonFiles {
  fs::path script_name, log_name;  // the lesson's names
  fs::path script_file, log_file;  // where this run writes
  bool older = false;
};

Result<LessonFiles, std::string> lesson_files(const fs::path& folder, const std::string& slug) {
  LessonFiles files;
  files.script_name = folder / fmt::format("{}.script.json", slug);
  files.log_name = folder / fmt::format("{}.log.jsonl", slug);
  const auto kind = [](const fs::path& name) {
    std::error_code looked;
    return fs::symlink_status(name, looked).type();
  };
  const auto file_or_none = [](fs::file_type type) {
    return type == fs::file_type::regular || type == fs::file_type::not_found;
  };
  const fs::file_type script_kind = kind(files.script_name), log_kind = kind(files.log_name);
  const bool any_older = script_kind == fs::file_type::regular || log_kind == fs::file_type::regular;
  files.older = any_older && file_or_none(script_kind) && file_or_none(log_kind);
  // Without an older run a name that holds something other than a file is refused where it is written,
  // as in a first run; beside an older run's file it is refused before that file is replaced.
  if (any_older && !files.older) {
    const fs::path& odd = file_or_none(script_kind) ? files.log_name : files.script_name;
    const fs::file_type odd_kind = file_or_none(script_kind) ? log_kind : script_kind;
    return fmt::format("lesson {}: {} is {}, not a file; the older run's files are left as they were", slug,
                       odd.string(),
                       odd_kind == fs::file_type::directory ? "a folder"
                       : odd_kind == fs::file_type::symlink ? "a link"
                                                            : "something else");
  }
  if (!files.older) {
    files.script_file = files.script_name;
    files.log_file = files.log_name;
    return files;
  }
  // New files at names of this run: what a run killed before left there, or a link put there, is never
  // written through.
  const std::string tag = record_run_tag();
  files.script_file = folder / fmt::format("{}.{}.run.script.json", slug, tag);
  files.log_file = folder / fmt::format("{}.{}.run.log.jsonl", slug, tag);
  for (const fs::path& file : {files.script_file, files.log_file})
    if (auto made = platform::create_new_file(file); !made)
      return fmt::format("lesson {}: could not make {}: {}", slug, file.string(), made.error().message);
  return files;
}

// A run over an older lesson whose child never ran leaves no file of its own; one that ran and failed
// keeps its script and log under the run's names, which its error names.
void drop_run_files(const LessonFiles& files) {
  if (!files.older) return;
  std::error_code ignored;
  fs::remove(files.script_file, ignored);
  fs::remove(files.log_file, ignored);
}

// The lesson's script run by this program as a child, its output read into `reading` and the log; gives
// the child's status and how long it ran, or why it could not run.
struct LessonChildEnd {
  int status = 0;
  double seconds = 0;
  std::string stderr_text;
};

Result<LessonChildEnd, std::string> lesson_run_child(const LessonFiles& files, const fs::path& folder, bool headless,
                                                     LessonReading& reading) {
  auto program = platform::own_executable_path();
  if (!program) return fmt::format("where is this program? {}", program.error().message);
  std::vector<std::string> args = {"--script", files.script_file.string(), "--out", folder.string()};
  if (headless) args.emplace_back("--headless");
  platform::SpawnOptions options;
  options.stdin_mode = platform::StreamMode::Null;
  options.stdout_mode = platform::StreamMode::Pipe;
  // Passed through as it comes; its last line is the reason of a script that did not finish.
  options.stderr_mode = platform::StreamMode::Pipe;
  options.stderr_copy = STDERR_FILENO;
  options.output_limit = 1 << 20;
  options.stop_on_signal = true;
  options.extra_env.emplace_back(k_course_lesson_env, "1");
  const std::uint64_t start = platform::monotonic_ns();
  auto child = platform::process_spawn(*program, args, options);
  if (!child) return fmt::format("could not run the lesson's script: {}", child.error().message);

  // From here on, a lesson that fails before its child has ended stops the child with it (Child's
  // destructor), so no recording is left running behind the course.
  auto log_fd = new_log_file(files.log_file);
  if (!log_fd)
    return fmt::format("could not write {}: {}", unicode::echo_cut(files.log_file.string()), log_fd.error().message);
  std::FILE* log = ::fdopen(*log_fd, "wb");
  if (log == nullptr) {
    ::close(*log_fd);
    return app_write_error_text(files.log_file.string(), errno);
  }
  if (!child->stdout_piped()) {
    std::fclose(log);
    return std::string("no output");
  }
  lesson_read_output(*child, log, reading);
  std::fclose(log);
  // Its output has ended, so it is ending; it still has its deadline, in case it closed its output early.
  const std::optional<int> waited =
      child->wait_for(std::chrono::seconds(static_cast<long long>(k_lesson_quiet_seconds)));
  if (!waited) child->kill();
  LessonChildEnd end;
  end.status = child->wait();
  end.seconds = static_cast<double>(platform::monotonic_ns() - start) / 1e9;
  if (end.status != 0 || !reading.report) end.stderr_text = child->take_stderr();
  return end;
}

// An older run's video and the files that describe it, kept under names of this run while the lesson runs
// again: hard links, so they take no room on a full disk. A lesson whose video took its name and that
// fails after (its pictures or metadata could not be made) puts them all back, its own video kept under
// a work name; one that succeeds, or whose video never took the name, drops the links.
class OlderLessonFiles {
 public:
  OlderLessonFiles(const fs::path& folder, const std::string& slug) : video_(folder / (slug + ".mp4")) {
    std::error_code looked;
    // A link at the name is written through by the run: what it leads to cannot be kept this way.
    if (!fs::is_regular_file(fs::symlink_status(video_, looked))) return;
    tag_ = record_run_tag();
    for (const std::string& suffix : suffixes()) {
      const fs::path name = folder / (slug + suffix), link = folder / fmt::format("{}.{}.older{}", slug, tag_, suffix);
      const fs::file_type type = fs::symlink_status(name, looked).type();
      if (type == fs::file_type::not_found) {
        absent_.push_back(name);
        continue;
      }
      std::error_code error;
      if (type == fs::file_type::regular) fs::create_hard_link(name, link, error);
      // Kept whole or not at all: a file that could not be kept leaves the run as it was before.
      if (type != fs::file_type::regular || error) {
        drop();
        return;
      }
      kept_.push_back({name, link});
    }
  }
  ~OlderLessonFiles() { drop(); }
  OlderLessonFiles(const OlderLessonFiles&) = delete;
  OlderLessonFiles& operator=(const OlderLessonFiles&) = delete;

  // Whether this run's video has taken the older one's name.
  bool replaced() const {
    if (kept_.empty()) return false;
    std::error_code error;
    return !fs::equivalent(kept_.front().link, video_, error) && !error;
  }

  // Puts the older files back; says where this run's video was kept, or what could not be put back.
  std::string restore() {
    std::vector<std::string> faults;
    std::error_code error;
    const fs::path own = video_.parent_path() / fmt::format("{}.{}.partial.mp4", video_.stem().string(), tag_);
    fs::rename(video_, own, error);
    for (Kept& kept : kept_) {
      // A file the run had not replaced yet is the link itself: the rename leaves both names, and drop()
      // removes the link's.
      if (fs::rename(kept.link, kept.name, error); !error) continue;
      faults.push_back(fmt::format("{} (kept as {}: {})", kept.name.filename().string(), kept.link.filename().string(),
                                   error.message()));
      kept.link.clear();  // the only copy of the older file now: never removed
    }
    // What this run wrote where the older run had nothing describes the video that has gone.
    for (const fs::path& name : absent_)
      if (fs::is_regular_file(fs::symlink_status(name, error))) fs::remove(name, error);
    drop();
    const std::string older = fmt::format("the older {} and its files are as they were", video_.filename().string());
    const std::string kept = fs::exists(own, error) ? fmt::format(", this run's video is kept as {}", own.filename().string()) : "";
    if (faults.empty()) return older + kept;
    const std::string not_back = fmt::format("could not put back {}", fmt::join(faults, ", "));
    return kept.empty() ? not_back : kept.substr(2) + "; " + not_back;
  }

 private:
  // The video and what describes it, its metadata, and the narration track an older run may have left.
  static std::vector<std::string> suffixes() {
    std::vector<std::string> out;
    for (const LessonFileKind& kind : k_lesson_video_files) out.emplace_back(kind.ending);
    out.insert(out.end(), {".metadata.json", ".narration.wav"});
    return out;
  }
  struct Kept {
    fs::path name, link;
  };

  void drop() {
    std::error_code ignored;
    for (const Kept& kept : kept_)
      if (!kept.link.empty()) fs::remove(kept.link, ignored);
    kept_.clear();
  }

  fs::path video_;
  std::string tag_;
  std::vector<Kept> kept_;
  std::vector<fs::path> absent_;
};

// The recorded lesson published: its pictures and metadata are made from the new video, then its script
// and log take their names; one that fails puts the older run's files back, or an older run's pictures go.
Result<Json, std::string> lesson_publish(const Json& course, const Json& lesson, std::uint32_t number,
                                         std::uint32_t count, const std::string& slug, const fs::path& folder,
                                         const LessonFiles& files, const Json& report, double run_seconds,
                                         OlderLessonFiles& older) {
  auto published = course_publish_lesson(LessonRecorded{course, lesson, number, count, slug, folder, report, run_seconds});
  if (published && files.older)
    for (const auto& [run, name] :
         {std::pair{files.script_file, files.script_name}, std::pair{files.log_file, files.log_name}}) {
      std::error_code error;
      fs::rename(run, name, error);
      if (error)
        return fmt::format("lesson {}: could not give {} the name {}: {}", slug, run.string(), name.filename().string(),
                           error.message());
    }
  // A lesson recorded as frames (ffmpeg went away during the course) gave no video its name.
  if (published || report.find("frames_folder") != nullptr) return published;
  if (older.replaced())
    return fmt::format("{}; {}; the log is {}", published.error(), older.restore(), files.log_file.string());
  // The new video has taken its name: an older run's pictures and metadata would describe another one.
  std::vector<std::string> removed;
  for (const char* suffix : {".thumbnail.png", ".contact.png", ".metadata.json"}) {
    const fs::path file = folder / (slug + suffix);
    std::error_code ignored;
    if (fs::is_regular_file(fs::symlink_status(file, ignored)) && fs::remove(file, ignored))
      removed.push_back(file.filename().string());
  }
  if (removed.empty()) return published;
  return fmt::format("{}; {} removed: they would describe an older video than {}.mp4", published.error(),
                     fmt::join(removed, ", "), slug);
}

// The lesson recorded from its written script and published, or why not.
Result<Json, std::string> lesson_record(const Json& course, const Json& lesson, std::uint32_t number,
                                        std::uint32_t count, const std::string& slug, const fs::path& folder,
                                        const LessonFiles& files, bool headless) {
  OlderLessonFiles older(folder, slug);
  LessonReading reading;
  auto ended = lesson_run_child(files, folder, headless, reading);
  if (!ended) {
    drop_run_files(files);
    return std::move(ended).error();
  }
  const std::string log = files.log_file.string();
  // A child that failed after its video took the name (its run ended badly after the stop) leaves the
  // older files as a publish that fails does.
  const auto failed = [&](const std::string& reason) {
    const std::string back = older.replaced() ? "; " + older.restore() : "";
    return fmt::format("lesson {}: {}{}; the log is {}", slug, reason, back, log);
  };
  if (reading.stopped) return failed(*reading.stopped);
  if (reading.ended) return failed(*reading.ended);
  if (reading.failure) return failed(*reading.failure);
  if (ended->status != 0 || !reading.report) {
    const std::string reason = narrate_last_error_line(ended->stderr_text);
    return failed(fmt::format("the script did not finish ({}){}", exit_status_text(ended->status),
                              reason.empty() ? "" : ": " + unicode::echo_cut(reason)));
  }
  return lesson_publish(course, lesson, number, count, slug, folder, files, *reading.report, ended->seconds, older);
}

}  // namespace

Result<Json, std::string> course_run_lessons(const Json& course, const Json& lesson, std::uint32_t number,
                                             std::uint32_t count, const fs::path& course_folder,
                                             const fs::path& out_folder, bool headless, std::string_view name) {
  const std::string slug(name);
  // Refused before the video is recorded, not after.
  if (auto fault = lesson_fault(lesson, number, count, slug)) return std::move(*fault);
  auto script = lesson_script(course, lesson, slug, course_folder, out_folder);
  if (!script) return std::move(script).error();

  const fs::path folder = out_folder / slug;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fmt::format("could not make {}: {}", folder.string(), error.message());
  auto made = lesson_files(folder, slug);
  if (!made) return std::move(made).error();
  const LessonFiles& files = *made;
  if (auto written = app_write_text_file(files.script_file, json_write(*script, JsonStyle::Indented) + "\n"); !written) {
    drop_run_files(files);
    return std::move(written).error();
  }
  return lesson_record(course, lesson, number, count, slug, folder, files, headless);
}

}  // namespace telvar::desktop
