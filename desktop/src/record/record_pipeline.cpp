// The recording's sinks, its frame hash and digest, and its start, hold and stop.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <system_error>

#include <fmt/format.h>

#include "platform/platform_fs.h"
#include "platform/platform_thread.h"
#include "platform/platform_signals.h"
#include "window/png_file.h"
#include "base/unicode.h"
#include "record/narration_side_files.h"
#include "record/narration_speech.h"
#include "record/narration_track.h"
#include "record/record_compose.h"
#include "record/recording.h"

namespace telvar::desktop {

namespace {

constexpr std::uint64_t k_fnv_prime = 0x100000001b3ULL;

using Done = Result<std::monostate, std::string>;

// One picture of frames.txt. Its frame rate is stated with it: read at the image reader's own 25 a second,
// durations of other rates round to whole 1/25 s and frames land one early or late.
std::string frames_list_entry(std::string_view name, std::uint32_t fps) {
  return fmt::format("file '{}'\noption framerate {}\n", name, fps);
}

void make_opaque(std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

// Frames, seconds in three decimals.
Json seconds_json(std::uint64_t frames, std::uint32_t fps) {
  const double seconds = static_cast<double>(frames) / fps;
  const double rounded = std::round(seconds * 1000.0) / 1000.0;
  return std::isfinite(rounded) ? Json(rounded) : Json();
}

}  // namespace

// --- Hashing ---

std::uint64_t record_frame_hash(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t h = static_cast<std::uint64_t>(size) ^ 0x9e3779b97f4a7c15ULL;
  const std::size_t words = size / 8;
  for (std::size_t i = 0; i < words; ++i) {
    std::uint64_t w = 0;
    for (int b = 7; b >= 0; --b) w = (w << 8) | bytes[i * 8 + static_cast<std::size_t>(b)];
    h = std::rotl((h ^ w) * k_fnv_prime, 23);
  }
  for (std::size_t i = words * 8; i < size; ++i) h = (h ^ bytes[i]) * k_fnv_prime;
  return h;
}

std::uint64_t record_fold_digest(std::uint64_t digest, std::uint64_t frame_hash) {
  return (digest ^ frame_hash) * k_fnv_prime;
}

std::uint64_t record_frame_count(float fps, float seconds) {
  const float product = std::round(fps * seconds);
  if (!(product > 0)) return 0;
  if (product >= 18446744073709551615.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(product);
}

std::uint64_t record_animation_frames(std::uint32_t fps, float seconds) {
  return std::max<std::uint64_t>(1, record_frame_count(static_cast<float>(fps), std::max(seconds, 0.0f)));
}

std::uint64_t record_fade_frames(std::uint32_t fps) { return record_animation_frames(fps, 0.5f); }

// --- Pipeline ---

namespace {

// The probe's answer, kept for as long as PATH is the same: the probe costs a fifth of a second (ffmpeg
// loads all its libraries) and a course asks once a lesson.
struct FfmpegProbe {
  std::string path;   // PATH when it was asked
  std::string fault;  // empty when `ffmpeg -version` succeeded, else why not, as words after "ffmpeg"
};

std::mutex g_probe_guard;
std::optional<FfmpegProbe> g_probe;

const FfmpegProbe& probe_ffmpeg() {
  const char* path_variable = std::getenv("PATH");
  const std::string path = path_variable != nullptr ? path_variable : "";
  if (!g_probe || g_probe->path != path) {
    platform::SpawnOptions quiet;
    quiet.stdin_mode = quiet.stdout_mode = quiet.stderr_mode = platform::StreamMode::Null;
    auto probe = platform::process_spawn("ffmpeg", {"-version"}, quiet);
    constexpr std::chrono::seconds k_probe_limit{10};  // Child's handle kills one that is still running
    std::string fault;
    if (!probe) {
      fault = "was not found";
    } else if (const std::optional<int> status = probe->wait_for(k_probe_limit); !status) {
      // A program that hangs at -version would hang the recording too: it is not used, and the words say so.
      fault = fmt::format("did not answer -version within {} s", k_probe_limit.count());
    } else if (*status != 0) {
      fault = fmt::format("failed at -version (status {})", *status);
    }
    g_probe = FfmpegProbe{path, std::move(fault)};
  }
  return *g_probe;
}

}  // namespace

std::optional<std::string> record_find_ffmpeg() {
  if (const char* named = std::getenv("TELVAR_FFMPEG"); named != nullptr) {
    std::error_code error;
    if (std::filesystem::exists(named, error)) return std::string(named);
  }
  std::lock_guard lock(g_probe_guard);
  if (probe_ffmpeg().fault.empty()) return std::string("ffmpeg");
  return std::nullopt;
}

std::string record_ffmpeg_fault() {
  std::string fault;
  {
    std::lock_guard lock(g_probe_guard);
    fault = probe_ffmpeg().fault;
  }
  // PATH changed since the lookup and its ffmpeg now answers: say so rather than name a fault it has not.
  if (fault.empty()) fault = "was found on the PATH only after the recording began";
  if (const char* named = std::getenv("TELVAR_FFMPEG"); named != nullptr && *named != '\0')
    fault += fmt::format(", and TELVAR_FFMPEG names a missing file, {}", unicode::echo_cut(named));
  return fault;
}

std::vector<std::string> record_ffmpeg_args(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                            const std::string& file) {
  return {"-y", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
          "-s", fmt::format("{}x{}", width, height), "-framerate", fmt::format("{}", fps),
          "-i", "-", "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "medium",
          "-crf", "18", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-map_metadata", "-1",
          "-fflags", "+bitexact", "-flags:v", "+bitexact", file};
}

std::optional<std::string> record_file_name_fault(std::string_view name) {
  if (name.find('\0') == std::string_view::npos) return std::nullopt;
  std::string shown;
  for (const char c : unicode::echo_cut(name)) shown += c == '\0' ? std::string("\u2400") : std::string(1, c);
  return fmt::format("the file name {} holds U+0000 (NUL), which no file name can hold", shown);
}

std::optional<std::string> record_video_name_problem(std::string_view file) {
  if (auto fault = record_file_name_fault(file)) return fault;
  if (file.empty()) return std::nullopt;
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* container : {".mp4", ".m4v", ".mov", ".mkv"})
    if (extension == container) return std::nullopt;
  return fmt::format("the video {} names no container: end it in .mp4, .m4v, .mov or .mkv", unicode::echo_cut(file));
}

std::string record_ffmpeg_reason(std::string_view err) {
  if (std::optional<std::string> write_error = record_write_error(err)) return *write_error;
  std::string_view rest = err;
  while (!rest.empty()) {
    const std::size_t cut = rest.find_last_of('\n', rest.size() - 1);
    const std::string_view line = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
    const std::string_view trimmed = unicode::trim_white_space(line);
    if (!trimmed.empty() && !trimmed.starts_with("Last message repeated")) return narrate_last_error_line(trimmed);
  }
  return std::string();
}

std::filesystem::path record_program_path(const std::filesystem::path& file) {
  if (file.empty() || file.is_absolute()) return file;
  // One that starts at "." or ".." is read as a path already; a second "./" would only show in messages.
  const std::filesystem::path first = *file.begin();
  if (first == "." || first == "..") return file;
  return std::filesystem::path(".") / file;
}

std::optional<std::string> record_write_error(std::string_view err) {
  static constexpr std::string_view k_markers[] = {
      "Error writing trailer", "Error closing file", "av_interleaved_write_frame()", "Error muxing a packet",
      "Error submitting a packet to the muxer", "Unable to re-open", "No space left on device", "File too large",
      "Disk quota exceeded", "Input/output error"};
  for (std::size_t start = 0; start < err.size();) {
    std::size_t end = err.find('\n', start);
    if (end == std::string_view::npos) end = err.size();
    const std::string_view line = err.substr(start, end - start);
    for (std::string_view marker : k_markers)
      if (line.find(marker) != std::string_view::npos) return narrate_last_error_line(line);
    start = end + 1;
  }
  return std::nullopt;
}

RecordWorkFiles record_work_files(const std::filesystem::path& video, std::string_view tag) {
  const std::filesystem::path name = video.filename(), folder = video.parent_path();
  const std::string stem = name.stem().string(), extension = name.extension().string();
  return RecordWorkFiles{folder / fmt::format("{}.{}.partial{}", stem, tag, extension),
                         folder / fmt::format("{}.{}.mux{}", stem, tag, extension),
                         folder / fmt::format("{}.{}.narration.wav", stem, tag),
                         folder / fmt::format("{}.{}.narration.m4a", stem, tag)};
}

std::string record_run_tag() {
  static std::atomic<std::uint32_t> serial{0};
  return fmt::format("{:06x}{:02x}", static_cast<std::uint32_t>(::getpid()) & 0xffffffu, serial.fetch_add(1) & 0xffu);
}

std::string record_ffmpeg_start_error(const std::string& program, const std::string& reason) {
  const char* named = std::getenv("TELVAR_FFMPEG");
  if (named == nullptr || program != named) return fmt::format("could not start ffmpeg: {}", reason);
  std::error_code ignored;
  return fmt::format("could not start ffmpeg: TELVAR_FFMPEG names {}, which cannot run: {}", unicode::echo_cut(program),
                     std::filesystem::is_directory(program, ignored) ? std::string("it is a folder") : reason);
}

namespace {

// A long name by its ending, where the names a recording makes differ: "…" and its last 40 bytes or so.
std::string name_ending(const std::string& name) {
  constexpr std::size_t k_shown = 40;
  if (name.size() <= k_shown) return name;
  std::size_t from = name.size() - k_shown;
  while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xc0) == 0x80) ++from;
  return "\u2026" + name.substr(from);
}

// Why one of `files`, which a recording of `video` may make, cannot be made: a name longer than the folder
// takes, or a path longer than the system takes. Nothing when all fit.
std::optional<std::string> names_too_long(std::string_view video, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return std::nullopt;
  const std::filesystem::path folder = files.front().has_parent_path() ? files.front().parent_path() : ".";
  long name_most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  long path_most = ::pathconf(folder.c_str(), _PC_PATH_MAX);
  if (name_most <= 0) name_most = NAME_MAX;
  if (path_most <= 0) path_most = PATH_MAX;
  for (const std::filesystem::path& file : files) {
    const std::size_t name = file.filename().string().size(), path = file.string().size();
    if (name > static_cast<std::size_t>(name_most))
      return fmt::format("the video {} is too long a name: the recording makes {}, a name of {} bytes, and its folder "
                         "takes at most {}",
                         unicode::echo_cut(video), name_ending(file.filename().string()), name, name_most);
    if (path >= static_cast<std::size_t>(path_most))
      return fmt::format("the video {} is too long a path: the recording makes {}, a path of {} bytes, and the system "
                         "takes at most {}",
                         unicode::echo_cut(video), name_ending(file.string()), path, path_most - 1);
  }
  return std::nullopt;
}

}  // namespace

double record_finish_deadline(std::uint64_t frames) {
  // ffmpeg has encoded all but its look-ahead while it took the frames; the rest, the trailer and the
  // move of the index to the front are a fraction of that, given here as a twentieth of a second a frame.
  constexpr double k_start_seconds = 60, k_seconds_per_frame = 0.05;
  return k_start_seconds + k_seconds_per_frame * static_cast<double>(frames);
}

namespace {

// A video path's file name, or nothing for a path that has none ("", ".", "..").
std::optional<std::filesystem::path> video_name(const std::filesystem::path& video) {
  std::filesystem::path name = video.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace

std::filesystem::path record_frames_folder(const std::filesystem::path& video) {
  const std::optional<std::filesystem::path> name = video_name(video);
  // A name whose only dot leads keeps it whole: the stem of ".hidden" is ".hidden".
  const std::string folder = fmt::format("{}_frames", name ? name->stem().string() : "video");
  return name ? video.parent_path() / folder : video / folder;
}

std::filesystem::path record_frames_video(const std::filesystem::path& video) {
  return record_frames_folder(video).parent_path() / video_name(video).value_or("video.mp4");
}

namespace {

// The side files every recording of the video may write.
std::vector<std::filesystem::path> side_files_of(const std::filesystem::path& video) {
  std::vector<std::filesystem::path> files;
  for (const char* extension : {"srt", "vtt", "chapters.txt", "narration.txt"})
    files.push_back(record_side_file_path(video, extension));
  return files;
}

// Why the file at `name` cannot be replaced by this program's user, or nothing (also when nothing is
// there): the folder's sticky bit lets only the owner of a file (or of the folder) replace or remove it.
std::optional<std::string> replace_problem(const std::filesystem::path& name) {
  struct ::stat file {}, folder {};
  if (::lstat(name.c_str(), &file) != 0) return std::nullopt;
  const std::filesystem::path parent = name.has_parent_path() ? name.parent_path() : std::filesystem::path(".");
  if (::stat(parent.c_str(), &folder) != 0) return std::nullopt;
  const uid_t user = ::geteuid();
  if (user == 0 || (folder.st_mode & S_ISVTX) == 0 || file.st_uid == user || folder.st_uid == user)
    return std::nullopt;
  return fmt::format("{} is another user's (uid {}) in {}, a folder where only a file's owner may replace it",
                     unicode::echo_cut(name.string()), file.st_uid, unicode::echo_cut(parent.string()));
}

// Why the run could not give its files their names at the stop: checked at the start, not after the whole
// recording.
std::optional<std::string> names_not_replaceable(std::string_view video, const std::vector<std::filesystem::path>& names) {
  for (const std::filesystem::path& name : names)
    if (auto problem = replace_problem(name))
      return fmt::format("the video {} cannot be recorded: {}", unicode::echo_cut(video), *problem);
  return std::nullopt;
}

// The side files with the narration track: a finished run of the video replaces or removes them.
std::vector<std::filesystem::path> side_and_track_files(const std::filesystem::path& video) {
  std::vector<std::filesystem::path> files = side_files_of(video);
  files.push_back(narration_track_path(video));
  return files;
}

}  // namespace

std::string record_make_video_command(std::uint32_t fps, const std::filesystem::path& video, std::uint64_t frames,
                                      bool inside, const std::vector<std::filesystem::path>& side_files) {
  // The list names its last picture once more so that it keeps its duration; ffmpeg's fps filter then
  // makes one frame too many at the very end, which the frame count cuts off.
  const std::filesystem::path file = video_name(video).value_or("video.mp4");
  const auto here = [](const std::filesystem::path& name) { return record_shell_quoted("./" + name.string()); };
  const auto beside = [](const std::filesystem::path& name) { return record_shell_quoted("../" + name.string()); };
  std::string command = fmt::format(
      "ffmpeg -y -f concat -safe 0 -i frames.txt -vf \"fps={},pad=ceil(iw/2)*2:ceil(ih/2)*2\" -frames:v {} -c:v libx264 "
      "-crf 18 -pix_fmt yuv420p -movflags +faststart {}",
      fps, frames, here(file));
  if (inside) return command;
  // The video is made in the folder first, so that one ffmpeg cannot finish leaves the older video and its
  // side files as they were. The run's side files are then copied beside the final name under work names,
  // and only once all are whole do the video and they take their names, one rename each; those of an older
  // run that this one has not go last. A copy or rename that fails removes the work names and stops there.
  // The track stays in the folder, where the mux command reads it.
  std::vector<std::filesystem::path> carried, stale{narration_track_path(file)};
  for (const std::filesystem::path& side : side_files_of(file))
    (std::find(side_files.begin(), side_files.end(), side) != side_files.end() ? carried : stale).push_back(side);
  // A link at a final name is written through: the file it leads to takes the new content.
  const std::filesystem::path named = record_frames_video(video);
  const auto final_name = [&](const std::filesystem::path& name) {
    const std::filesystem::path at = named.parent_path() / name, target = platform::link_end(at);
    std::error_code ignored;
    return target == at ? beside(name) : record_shell_quoted(std::filesystem::absolute(target, ignored).string());
  };
  const std::string tag = record_run_tag();
  std::string copies, renames, work_names;
  for (const std::filesystem::path& side : carried) {
    const std::string work = beside(fmt::format("{}.{}.partial", side.string(), tag));
    copies += fmt::format("{}cp -f {} {}", copies.empty() ? "" : " && ", here(side), work);
    renames += fmt::format(" && mv -fT {} {}", work, final_name(side));
    work_names += " " + work;
  }
  const std::string undo = work_names.empty() ? "false" : fmt::format("{{ rm -f{}; false; }}", work_names);
  if (!copies.empty()) command += fmt::format(" && {{ {} || {}; }}", copies, undo);
  command += fmt::format(" && {{ mv -fT {} {} || {}; }}", here(file), final_name(file), undo);
  command += renames + " && rm -f";
  for (const std::filesystem::path& side : stale) command += " " + beside(side);
  return command;
}

namespace {

// Work names for this run that nothing in the folder has: a link, file or folder planted at one stays
// where it is and the run takes other names.
RecordWorkFiles free_work_files(const std::filesystem::path& video) {
  constexpr int k_most_tries = 64;
  RecordWorkFiles work;
  for (int attempt = 0; attempt < k_most_tries; ++attempt) {
    work = record_work_files(video, record_run_tag());
    bool free = true;
    for (const std::filesystem::path* name : {&work.partial, &work.mux, &work.track, &work.audio}) {
      std::error_code ec;
      if (std::filesystem::symlink_status(*name, ec).type() != std::filesystem::file_type::not_found) free = false;
    }
    if (free) break;
  }
  return work;
}

// The folder a frames run writes into, made new under the run's own name after every name the run may
// make in it and beside it was found to fit.
Result<std::filesystem::path, std::string> new_frames_folder(std::string_view given, const std::filesystem::path& video) {
  constexpr int k_most_tries = 64;
  const std::filesystem::path name = record_frames_folder(video);
  const std::string stem = video_name(video).value_or("video").stem().string();
  const std::filesystem::path video_file = video_name(video).value_or("video.mp4");
  for (int attempt = 0; attempt < k_most_tries; ++attempt) {
    const std::filesystem::path work = name.parent_path() / fmt::format("{}.{}.partial_frames", stem, record_run_tag());
    std::vector<std::filesystem::path> names = side_files_of(video);
    names.insert(names.end(), {name, narration_track_path(video), work, work / "f000001.png", work / "frames.txt"});
    for (const std::filesystem::path& side : side_and_track_files(work / video_file)) names.push_back(side);
    if (auto long_name = names_too_long(given, names)) return *long_name;
    std::error_code error;
    if (std::filesystem::create_directory(work, error)) return work;
    if (error && error != std::errc::file_exists)
      return fmt::format("could not make {}: {}", unicode::echo_cut(work.string()), error.message());
  }
  return fmt::format("could not make a frames folder beside {}: every name tried is taken", unicode::echo_cut(name.string()));
}

}  // namespace

Result<Recording, std::string> record_start(const RecordStartSettings& settings, bool dark, RecordPicture picture) {
  Recording recording;
  if (auto problem = record_video_name_problem(settings.file)) return *problem;
  if (!settings.file.empty()) {
    const std::filesystem::path video(settings.file);
    if (auto stream = platform::standard_stream_of(video))
      return fmt::format("the video {} is this program's {}", unicode::echo_cut(settings.file), *stream);
    // Only a file is replaced at the stop: anything else would fail there, after the whole recording.
    std::error_code status_error;
    const std::filesystem::file_status status = std::filesystem::status(video, status_error);
    if (std::filesystem::is_directory(status))
      return fmt::format("the video {} is a folder", unicode::echo_cut(settings.file));
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      return fmt::format("the video {} is not a regular file", unicode::echo_cut(settings.file));
    // Frames asked for need no ffmpeg: it is not looked for then.
    const std::optional<std::string> ffmpeg = settings.frames_mode ? std::nullopt : record_find_ffmpeg();
    if (ffmpeg) {
      std::error_code ignored;
      if (video.has_parent_path()) std::filesystem::create_directories(video.parent_path(), ignored);
      platform::SpawnOptions options;
      options.stdin_mode = platform::StreamMode::Pipe;
      options.stdout_mode = platform::StreamMode::Null;
      // Drained with every frame; its last line is the reason when the video cannot be written.
      options.stderr_mode = platform::StreamMode::Pipe;
      options.output_limit = 64 * 1024;
      // A link at the name is written through, as every file written by name is: the finished video replaces
      // the file the link names, and its work files are made beside that one, where the rename is one step.
      const std::filesystem::path target = platform::link_end(video);
      // Every name the run makes is checked here, not when the whole recording is at stake.
      RecordWorkFiles work = free_work_files(record_program_path(target));
      std::vector<std::filesystem::path> names = side_files_of(record_program_path(video));
      std::vector<std::filesystem::path> replaced = side_and_track_files(video);
      replaced.push_back(target);
      if (auto problem = names_not_replaceable(settings.file, replaced)) return *problem;
      names.insert(names.end(), {work.partial, work.mux, work.track, work.audio});
      if (auto long_name = names_too_long(settings.file, names)) return *long_name;
      // Made new here, so that ffmpeg never writes through a link or into a pipe planted at the name.
      if (auto made = platform::write_new_file(work.partial, ""); !made)
        return fmt::format("the video's partial file {}: {}", unicode::echo_cut(work.partial.string()),
                           made.error().message);
      auto child = platform::process_spawn(
          *ffmpeg, record_ffmpeg_args(picture.width, picture.height, settings.fps, work.partial.string()), options);
      if (!child) {
        std::filesystem::remove(work.partial, ignored);
        return record_ffmpeg_start_error(*ffmpeg, platform::process_spawn_reason(child.error().message, *ffmpeg));
      }
      sink::Ffmpeg pipe;
      pipe.child.emplace(std::move(*child));
      pipe.file = settings.file;
      pipe.target = target;
      pipe.frame_write_seconds = settings.frame_write_seconds;
      pipe.work = std::move(work);
      pipe.program = *ffmpeg;
      recording.sink = std::move(pipe);
    } else {
      sink::Frames frames;
      frames.name = record_frames_folder(video);
      std::vector<std::filesystem::path> replaced = side_and_track_files(video);
      replaced.push_back(frames.name);
      if (auto problem = names_not_replaceable(settings.file, replaced)) return *problem;
      // Only a folder trades places with the run's own at the stop: a link is never written through.
      std::error_code status_error;
      const std::filesystem::file_status at_name = std::filesystem::symlink_status(frames.name, status_error);
      if (std::filesystem::exists(at_name) && !std::filesystem::is_directory(at_name))
        return fmt::format("the video's frames folder {} is not a folder{}", unicode::echo_cut(frames.name.string()),
                           std::filesystem::is_symlink(at_name) ? " (it is a symbolic link)" : "");
      std::error_code error;
      if (frames.name.has_parent_path()) std::filesystem::create_directories(frames.name.parent_path(), error);
      if (error) return fmt::format("could not make {}: {}", frames.name.parent_path().string(), error.message());
      auto work = new_frames_folder(settings.file, video);
      if (!work) return std::move(work).error();
      frames.folder = std::move(*work);
      frames.list = "ffconcat version 1.0\n";
      frames.file = settings.file;
      frames.ffmpeg_missing = !settings.frames_mode;
      recording.sink = std::move(frames);
    }
  }
  recording.fps = settings.fps;
  recording.hold = settings.hold;
  recording.show_pointer = settings.show_pointer;
  recording.frames_mode = settings.frames_mode;
  recording.dark = dark;
  recording.width = recording.picture_width = picture.width;
  recording.height = recording.picture_height = picture.height;
  recording.picture = std::move(picture.rgba);
  make_opaque(recording.picture);
  return recording;
}

void record_set_picture(Recording& recording, RecordPicture picture) {
  recording.picture = std::move(picture.rgba);
  make_opaque(recording.picture);
  recording.picture_width = picture.width;
  recording.picture_height = picture.height;
  recording.pictures += 1;
  // A highlight belongs to the window it was drawn on; a new picture ends one that is still running.
  if (recording.highlight && recording.pictures >= 2 && recording.highlight->end_frame > recording.frames)
    recording.highlight.reset();
}

namespace {

// A hold of minutes of video ends at a stop signal, so that the run ends soon. With `cut_at_signal` (the
// frames a stop still owes the narration) the signal ends them without an error: the video ends there.
Done compose_frames(Recording& recording, std::uint64_t count, bool cut_at_signal = false) {
  for (std::uint64_t i = 0; i < count; ++i) {
    if (const int signal = platform::stop_signal(); signal != 0)
      return cut_at_signal ? Done(std::monostate{}) : Done(platform::stop_signal_reason(signal));
    if (auto made = record_compose_frame(recording); !made) return made;
  }
  return std::monostate{};
}

}  // namespace

Done record_hold(Recording& recording, float seconds) {
  return compose_frames(recording, record_frame_count(static_cast<float>(recording.fps), std::max(seconds, 0.0f)));
}

Done record_wait_ms(std::uint64_t ms, Recording& recording) {
  const float product = static_cast<float>(recording.fps) * static_cast<float>(ms) / 1000.0f;
  return compose_frames(recording, record_frame_count(product, 1.0f));
}

Done record_compose_until(Recording& recording, std::uint64_t frame) {
  return recording.frames < frame ? compose_frames(recording, frame - recording.frames) : Done(std::monostate{});
}

Done record_chapter(Recording& recording, const std::string& title) {
  if (auto made = record_compose_until(recording, recording.narration_until); !made) return made;
  record_add_chapter(recording, title);
  return std::monostate{};
}

void record_add_chapter(Recording& recording, const std::string& title) {
  const std::string_view trimmed = unicode::trim_white_space(title);
  if (!trimmed.empty()) recording.chapters.push_back(ChapterEntry{recording.frames, std::string(trimmed)});
}

namespace {

struct WriteToSink {
  Recording& recording;
  const std::vector<std::uint8_t>& pixels;
  std::uint64_t hash;

  Done operator()(sink::Ffmpeg& pipe) const {
    if (pipe.broken) return *pipe.broken;
    if (!pipe.open || !pipe.child) return std::string("ffmpeg is closed");
    auto written = pipe.child->write_stdin(
        std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()),
        platform::deadline_in(pipe.frame_write_seconds));
    if (!written) {
      pipe.broken = fmt::format("ffmpeg stopped taking frames: {}", written.error().message);
      return *pipe.broken;
    }
    return std::monostate{};
  }
  Done operator()(sink::Frames& frames) const {
    if (frames.pending && frames.pending->hash == hash) {
      frames.pending->repeats += 1;
      return std::monostate{};
    }
    // A frame that is not written (a full disk) changes nothing: the count and the list name only the
    // files that are there.
    const std::string name = fmt::format("f{:06}.png", recording.png_files + 1);
    if (pixels.size() < std::size_t{recording.width} * recording.height * 4) return std::string("frame size");
    const std::filesystem::path file = frames.folder / name;
    std::vector<std::uint8_t> exact(pixels.begin(),
                                    pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{recording.width} * recording.height * 4));
    if (auto saved = action_write_png(file, recording.width, recording.height, exact); !saved)
      return fmt::format("could not write {}: {}", file.string(), saved.error());
    recording.png_files += 1;
    if (frames.pending)
      frames.list += fmt::format("duration {:.6f}\n", static_cast<double>(frames.pending->repeats) / recording.fps);
    frames.list += frames_list_entry(name, recording.fps);
    frames.pending = sink::PendingFrame{hash, 1};
    return std::monostate{};
  }
  Done operator()(sink::Discard&) const { return std::monostate{}; }
};

}  // namespace

Done record_write_frame(Recording& recording, std::vector<std::uint8_t> pixels, std::string key) {
  const std::uint64_t hash = recording.last_frame && recording.last_frame->key == key
                                 ? recording.last_frame->hash
                                 : record_frame_hash(pixels);
  recording.digest = record_fold_digest(recording.digest, hash);
  if (auto written = std::visit(WriteToSink{recording, pixels, hash}, recording.sink); !written) return written;
  if (!recording.last_frame || recording.last_frame->hash != hash) recording.distinct_frames += 1;
  recording.last_frame = LastFrame{std::move(pixels), hash, std::move(key)};
  recording.frames += 1;
  return std::monostate{};
}

namespace {

// ffmpeg's input closed and its file finished by the deadline. Its error output, drained meanwhile, passes
// on to ours; its last line is the reason of a failure (a full disk).
Done finish_ffmpeg(sink::Ffmpeg& pipe, std::uint64_t frames) {
  pipe.open = false;
  auto done = pipe.child->finish(platform::deadline_in(record_finish_deadline(frames)));
  if (!done) return fmt::format("ffmpeg: {}", done.error().message);
  std::fwrite(done->err.data(), 1, done->err.size(), stderr);
  if (done->status == 0 && !record_write_error(done->err)) return std::monostate{};
  const std::string reason = record_ffmpeg_reason(done->err);
  const std::string status = done->status == 0 ? "" : fmt::format(" (exit status {})", done->status);
  return fmt::format("ffmpeg could not write {}{}{}", unicode::echo_cut(pipe.file), status,
                     reason.empty() ? "" : ": " + reason);
}

// ffprobe beside the ffmpeg in use, else the one in PATH.
std::string ffprobe_for(const std::string& ffmpeg) {
  const std::filesystem::path beside = std::filesystem::path(ffmpeg).parent_path() / "ffprobe";
  std::error_code ignored;
  if (std::filesystem::path(ffmpeg).has_parent_path() && std::filesystem::exists(beside, ignored)) return beside.string();
  return "ffprobe";
}

// A finished video takes its name only when it is whole: a regular file (never a link planted at the
// partial name) in which ffprobe counts all its frames. Without ffprobe, ffmpeg's word (its exit status and
// error output) stands alone.
Done check_video(const std::string& ffmpeg, const std::filesystem::path& partial, const std::string& name,
                 std::uint64_t frames) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(partial, ec)))
    return fmt::format("the video's partial file {} is no longer a regular file", unicode::echo_cut(partial.string()));
  platform::SpawnOptions options;
  options.stdin_mode = platform::StreamMode::Null;
  options.output_limit = 64 * 1024;
  const std::string ffprobe = ffprobe_for(ffmpeg);
  auto child = platform::process_spawn(ffprobe,
                                       {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                                        "stream=nb_read_packets", "-of", "default=noprint_wrappers=1:nokey=1",
                                        record_program_path(partial).string()},
                                       options);
  if (!child) return std::monostate{};
  auto ran = child->communicate(std::string(), platform::deadline_in(narrate_pass_deadline(partial)));
  if (!ran) return fmt::format("the video {} could not be checked: {}", unicode::echo_cut(name), ran.error().message);
  const std::string counted(unicode::trim_white_space(ran->out));
  if (ran->status != 0 || counted != std::to_string(frames)) {
    const std::string reason = ran->status != 0 || counted.empty()
                                   ? narrate_last_error_line(ran->err)
                                   : fmt::format("it holds {} of its {} frames", counted, frames);
    return fmt::format("the video {} is not whole{}", unicode::echo_cut(name), reason.empty() ? "" : ": " + reason);
  }
  return std::monostate{};
}

SideFileSource side_file_source(const Recording& recording) {
  SideFileSource source;
  source.fps = recording.fps;
  source.frames = recording.frames;
  for (const ChapterEntry& chapter : recording.chapters) source.chapters.emplace_back(chapter.frame, chapter.title);
  for (const CaptionCue& cue : recording.caption_cues)
    source.caption_cues.push_back(NarrationCue{cue.start_frame, cue.end_frame, cue.text});
  source.narration_cues = recording.narration_cues;
  for (NarrationCue& cue : source.narration_cues) cue.end_frame = std::min(cue.end_frame, recording.frames);
  source.spoken_clips = recording.narration_clips.size();
  source.silent_clips = recording.silent_clips;
  source.narration = &recording.narration;
  return source;
}

// The narration track, encoded as the video's sound, with its measured loudness.
struct NarrationSound {
  std::string ffmpeg;
  std::optional<SoundLevel> loudness;
};

using SoundResult = Result<std::optional<NarrationSound>, std::string>;

// The side files an older recording of the video left that this run did not write: beside the video that
// has now taken the name, they would describe another one. Only regular files are removed.
void remove_older_side_files(const std::filesystem::path& video, const std::vector<std::filesystem::path>& written) {
  for (const std::filesystem::path& name : side_and_track_files(video)) {
    if (std::find(written.begin(), written.end(), name) != written.end()) continue;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ignored)))
      std::filesystem::remove(name, ignored);
  }
}

// Removes from a frames folder of the video what a frames run writes there (its pictures, their list, and
// the side files and track of a run that did not finish), then the folder when that left it empty. True
// when the folder is gone; files of anyone else's stay, and the folder with them.
bool remove_frames_files(const std::filesystem::path& folder, const std::filesystem::path& video_file) {
  std::vector<std::string> known{"frames.txt"};
  for (const std::filesystem::path& side : side_and_track_files(video_file)) known.push_back(side.string());
  const auto frame_picture = [](const std::string& name) {
    return name.size() == 11 && name[0] == 'f' && name.ends_with(".png") &&
           std::all_of(name.begin() + 1, name.begin() + 7, [](char c) { return c >= '0' && c <= '9'; });
  };
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(entry->symlink_status(ignored))) continue;
    if (frame_picture(name) || std::find(known.begin(), known.end(), name) != known.end())
      std::filesystem::remove(entry->path(), ignored);
  }
  std::error_code ignored;
  return std::filesystem::remove(folder, ignored) || !std::filesystem::exists(std::filesystem::symlink_status(folder, ignored));
}

// The work files of a run that records a video, owned from its stop until the video is kept: going out of
// scope before then removes the unfinished video and each file the stop made under the run's own names
// (the narration track, its encoded sound, the video with its sound), which on a full disk hold the space;
// nothing it did not make. The track and sound, read into the video by then, go on every way out.
class VideoWork {
 public:
  using Member = std::filesystem::path RecordWorkFiles::*;

  // The recording's own names, which outlive its stop.
  explicit VideoWork(const RecordWorkFiles& files) : files_(files) {}
  VideoWork(const VideoWork&) = delete;
  VideoWork& operator=(const VideoWork&) = delete;
  ~VideoWork() {
    std::error_code ignored;
    // Made as a regular file at the start: anything else there now is not the run's.
    if (!video_kept_ && std::filesystem::is_regular_file(std::filesystem::symlink_status(files_.partial, ignored)))
      std::filesystem::remove(files_.partial, ignored);
    for (Member member : made_) std::filesystem::remove(files_.*member, ignored);
  }

  const RecordWorkFiles& files() const { return files_; }

  // Makes the work file new with `bytes`, never through what stands at its name; owned from then on.
  Done make(Member member, std::string_view bytes, std::string_view verb) {
    if (auto made = platform::write_new_file(files_.*member, bytes); !made)
      return fmt::format("{} {}: {}", verb, (files_.*member).string(), made.error().message);
    made_.push_back(member);
    return std::monostate{};
  }
  // Removes a made work file now (a sound made again must be made new).
  void remove(Member member) {
    if (std::erase(made_, member) == 0) return;
    std::error_code ignored;
    std::filesystem::remove(files_.*member, ignored);
  }
  // The file has taken another name: whatever stands at its own now is not the run's.
  void forget(Member member) { std::erase(made_, member); }
  // The video has taken its name, or is kept under its work name.
  void keep_video() { video_kept_ = true; }

 private:
  const RecordWorkFiles& files_;
  std::vector<Member> made_;
  bool video_kept_ = false;
};

// The frames folder a frames run writes into, owned until the run keeps it: going out of scope before then
// removes from it what the run wrote, and the folder when that leaves it empty.
class FramesWork {
 public:
  FramesWork(std::filesystem::path folder, std::filesystem::path video_file)
      : folder_(std::move(folder)), video_file_(std::move(video_file)) {}
  FramesWork(const FramesWork&) = delete;
  FramesWork& operator=(const FramesWork&) = delete;
  ~FramesWork() {
    if (!kept_) remove_frames_files(folder_, video_file_);
  }
  void keep() { kept_ = true; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path video_file_;
  bool kept_ = false;
};

// Builds the track of a video `frames` long and encodes it; nothing without spoken clips. It reads only
// the clips and the settings, which the frames composed meanwhile leave alone, so it runs on a thread of
// its own while the last frames are composed and the encoder finishes.
SoundResult narration_sound(const Recording& recording, std::uint64_t frames, VideoWork& work) {
  if (recording.narration_clips.empty()) return std::optional<NarrationSound>();
  const std::string track =
      narrate_track_bytes(recording.narration_clips, frames, recording.fps, recording.narration.loudness);
  if (auto written = work.make(&RecordWorkFiles::track, track, "could not write"); !written) return written.error();
  const std::optional<std::string> ffmpeg = record_find_ffmpeg();
  if (!ffmpeg) return std::string("ffmpeg went away");
  if (auto fresh = work.make(&RecordWorkFiles::audio, "", "could not make"); !fresh) return fresh.error();
  const RecordWorkFiles& files = work.files();
  auto loudness = narrate_encode_audio(*ffmpeg, files.track, files.audio, narrate_video_samples(frames, recording.fps),
                                       recording.narration.loudness);
  if (!loudness) return loudness.error();
  return std::optional<NarrationSound>(NarrationSound{*ffmpeg, *loudness});
}

// The frames still owed when the run stops: the narration and the caption shown end in the video.
std::uint64_t owed_frames(const Recording& recording) {
  if (platform::stop_signal() != 0) return 0;  // a stopped run ends where it stood
  std::uint64_t more = recording.narration_until > recording.frames ? recording.narration_until - recording.frames : 0;
  if (recording.caption && recording.caption->end_frame > recording.frames)
    more = std::max(more, recording.caption->end_frame - recording.frames);
  return more;
}

// Composes the owed frames; a stop signal cutting them short, or come before them, stopped the run.
Done compose_owed_frames(Recording& recording, std::uint64_t more, std::optional<std::string>& unfinished) {
  if (auto composed = compose_frames(recording, more, true); !composed) return composed;
  if (const int signal = platform::stop_signal(); signal != 0 && !unfinished)
    unfinished = platform::stop_signal_reason(signal);
  return std::monostate{};
}

// What every stop reports of the frames composed.
Json frames_report(const Recording& recording) {
  Json report = Json::object();
  report.set("frames", Json(recording.frames));
  report.set("fps", Json(recording.fps));
  report.set("seconds", seconds_json(recording.frames, recording.fps));
  report.set("width", Json(recording.width));
  report.set("height", Json(recording.height));
  report.set("distinct_frames", Json(recording.distinct_frames));
  report.set("digest", Json(fmt::format("{:016x}", recording.digest)));
  Json cards = Json::array();
  for (const auto& [first, end] : recording.title_cards)
    cards.push_back(Json::array({seconds_json(first, recording.fps),
                                 seconds_json(std::min(end, recording.frames), recording.fps)}));
  report.set("title_cards", std::move(cards));
  return report;
}

// Puts the encoded sound into the partial video and reports it; the track and sound go once it is in.
Done mux_sound(const NarrationSound& sound, const NarrationSettings& narration, VideoWork& work, Json& report) {
  const RecordWorkFiles& files = work.files();
  if (auto fresh = work.make(&RecordWorkFiles::mux, "", "could not make"); !fresh) return fresh;
  if (auto muxed = narrate_mux_audio(sound.ffmpeg, files.partial, files.audio, files.mux); !muxed) return muxed.error();
  work.forget(&RecordWorkFiles::mux);  // it is the partial video now
  work.remove(&RecordWorkFiles::track);
  work.remove(&RecordWorkFiles::audio);
  const std::optional<SoundLevel>& level = sound.loudness;
  Json audio = narration_audio_json(narration.loudness, level ? std::optional(level->lufs) : std::nullopt);
  if (auto note = narration_loudness_note(narration.loudness, level)) audio.set("loudness_note", *note);
  report.set("audio", std::move(audio));
  return std::monostate{};
}

// The failure of a run that drew nothing: its file is not written.
std::string no_frame_recorded(std::string_view file) {
  return fmt::format("no frame was recorded: {} is not written", unicode::echo_cut(file));
}

// The stop of a run that ffmpeg records: the owed frames composed while the narration's sound is made,
// the encoder finished, the side files written, the sound put in, and the video checked whole before it
// takes its name (or, for a run that did not finish, is kept under its work name).
Result<Json, std::string> stop_video(Recording& recording, std::optional<std::string> unfinished) {
  sink::Ffmpeg& pipe = std::get<sink::Ffmpeg>(recording.sink);
  VideoWork work(pipe.work);
  SoundResult sound = std::optional<NarrationSound>();
  const std::uint64_t more = owed_frames(recording), owed_until = recording.frames + more;
  platform::Thread sound_maker;  // joined before `sound` and `work` go, on every way out
  // An encoder that took no more frames finishes no video: the sound's passes of ffmpeg, each with its own
  // deadline, would only hold up the stop's failure.
  if (!recording.narration_clips.empty() && !pipe.broken) {
    auto started = platform::thread_start("narration-sound", 0, [&sound, &recording, &work, owed_until] {
      sound = narration_sound(recording, owed_until, work);
    });
    if (started) sound_maker = std::move(*started);
    else sound = narration_sound(recording, owed_until, work);
  }
  if (auto composed = compose_owed_frames(recording, more, unfinished); !composed) {
    // ffmpeg's input ends here and it is waited for (a child handle never outlives its process).
    if (pipe.child) {
      [[maybe_unused]] auto ignored = finish_ffmpeg(pipe, recording.frames);
    }
    return composed.error();
  }
  Json report = frames_report(recording);
  auto finished = finish_ffmpeg(pipe, recording.frames);
  sound_maker.join();
  // A stop signal cut the owed frames short: the sound is made again to end with the video.
  if (recording.frames < owed_until && sound && *sound) {
    work.remove(&RecordWorkFiles::track);
    work.remove(&RecordWorkFiles::audio);
    sound = narration_sound(recording, recording.frames, work);
  }
  if (!finished) return finished.error();
  if (recording.frames == 0)
    return no_frame_recorded(pipe.file);
  // The video of a run that did not finish stays under its work name, with side files named after it:
  // the older video of the name and its side files stay as they were.
  const std::filesystem::path video(pipe.file), partial = work.files().partial;
  const std::filesystem::path named = unfinished ? partial.lexically_normal() : video;
  report.set("file", Json(named.string()));
  SideFileSet side_files;  // they take their names after the video has taken its
  if (auto written = record_write_side_files(named, side_file_source(recording), report, side_files); !written)
    return written.error();
  if (!sound) return sound.error();
  if (*sound)
    if (auto muxed = mux_sound(**sound, recording.narration, work, report); !muxed) return muxed.error();
  // Only a finished video takes its name; the older one stays when this one is not whole.
  if (auto whole = check_video(pipe.program, partial, pipe.file, recording.frames); !whole) return whole.error();
  if (unfinished) {
    if (auto kept = side_files.keep(); !kept) return kept.error();
    work.keep_video();
    report.set("kept", Json(fmt::format("{}: the video is kept as {}, and {} is left as it was", *unfinished,
                                        unicode::echo_cut(named.string()), unicode::echo_cut(pipe.file))));
    return report;
  }
  std::error_code ec;
  std::filesystem::rename(partial, pipe.target, ec);
  if (ec)
    return fmt::format("could not rename {} to {}: {}", unicode::echo_cut(partial.string()), unicode::echo_cut(pipe.file),
                       ec.message());
  work.keep_video();
  if (auto kept = side_files.keep(); !kept) return kept.error();
  remove_older_side_files(video, side_files.names());
  return report;
}

// The side files of a frames run, and its narration track with the command that puts it into the video.
// They are written into the run's folder, and named in the report and the command inside `shown`, the
// folder's name once the run has kept it.
Done write_frames_side_files(const Recording& recording, const sink::Frames& frames, const std::filesystem::path& named,
                             const std::filesystem::path& shown, bool unfinished, SideFileSet& side_files, Json& report) {
  if (auto written = record_write_side_files(named, side_file_source(recording), report, side_files); !written)
    return written;
  // The report names each side file where it is once the folder has its name.
  const std::string from = named.parent_path().string() + "/";
  for (const char* member : {"subtitles", "chapters", "narration"})
    if (Json* part = report.find(member); part != nullptr && part->is_object()) {
      std::vector<std::pair<std::string, std::string>> moved;
      for (const auto& [key, value] : part->pairs())
        if (value.is_string() && value.as_string().starts_with(from))
          moved.emplace_back(key, (shown / value.as_string().substr(from.size())).string());
      for (auto& [key, path] : moved) part->set(key, Json(std::move(path)));
    }
  if (recording.narration_clips.empty()) return std::monostate{};
  const std::filesystem::path track = narration_track_path(named);
  const std::filesystem::path track_shown = shown / track.filename();
  const std::optional<float> target = recording.narration.loudness;
  if (auto written = side_files.write(
          track, narrate_track_bytes(recording.narration_clips, recording.frames, recording.fps, target));
      !written)
    return written;
  // The command meets the loudness target as a recording does when ffmpeg is here to measure the track.
  const std::uint64_t samples = narrate_video_samples(recording.frames, recording.fps);
  std::optional<MuxGain> found;
  const auto ffmpeg = target ? record_find_ffmpeg() : std::nullopt;
  if (ffmpeg) found = narrate_mux_gain(*ffmpeg, side_files.last_staged(), samples, *target);
  const std::filesystem::path made =
      unfinished ? shown / named.filename() : record_frames_video(std::filesystem::path(frames.file));
  Json audio = Json::object({{"track", Json(track_shown.string())},
                             {"mux_command", Json(narrate_mux_command(made, track_shown, samples, target, found))}});
  if (found) {
    if (auto note = narration_loudness_note(target, found->level)) audio.set("loudness_note", *note);
  } else if (target) {
    audio.set("loudness_note",
              Json(fmt::format("the track's loudness could not be measured (ffmpeg {}): the command normalises it "
                               "in loudnorm's single pass, which lands short of the target {} LUFS on speech (0.5 to "
                               "1.5 LU short of -16 LUFS, further short of louder targets); 'ffmpeg -i narrated.mp4 "
                               "-af ebur128 -f null -' prints what it reached, and a recording made where ffmpeg "
                               "measures the track prints a command that reaches the target",
                               ffmpeg ? std::string("could not measure it") : record_ffmpeg_fault(), *target)));
  }
  report.set("audio", std::move(audio));
  return std::monostate{};
}

// The run's frames folder takes the frames folder's name; the older one, now at the run's own name, goes
// unless it holds files of its own, which keep it under a name that says what it is.
Done take_frames_folder(const sink::Frames& frames, const std::filesystem::path& video_file, Json& report) {
  auto took = platform::folder_take_name(frames.folder, frames.name);
  if (!took)
    return fmt::format("could not give {} the name {}: {}", unicode::echo_cut(frames.folder.string()),
                       unicode::echo_cut(frames.name.string()), took.error().message);
  if (*took && !remove_frames_files(frames.folder, video_file)) {
    std::string older = frames.folder.string();
    older.replace(older.size() - std::string_view(".partial_frames").size(), std::string::npos, ".older_frames");
    std::error_code ec;
    std::filesystem::rename(frames.folder, older, ec);
    report.set("older_frames", Json(fmt::format("the older {} held files of its own beside its frames: it is kept as {}",
                                                unicode::echo_cut(frames.name.string()),
                                                unicode::echo_cut(ec ? frames.folder.string() : older))));
  }
  return std::monostate{};
}

// The stop of a run that writes frames: the owed frames composed, the side files, track and frame list
// written into the run's folder, which then takes the frames folder's name (or, for a run that did not
// finish, is kept under its own).
Result<Json, std::string> stop_frames(Recording& recording, std::optional<std::string> unfinished) {
  sink::Frames& frames = std::get<sink::Frames>(recording.sink);
  const std::filesystem::path video(frames.file);
  const std::filesystem::path video_file = video_name(video).value_or("video.mp4");
  FramesWork work(frames.folder, video_file);
  if (auto composed = compose_owed_frames(recording, owed_frames(recording), unfinished); !composed)
    return composed.error();
  Json report = frames_report(recording);
  if (recording.frames == 0)
    return no_frame_recorded(frames.file);
  SideFileSet side_files;  // kept in the run's folder before it takes its name; gone before the folder
  // The side files and the track go into the run's own folder, finished or not: those beside the video
  // describe the older video, which stays until make_video replaces it with this run's and them with its.
  const std::filesystem::path named = frames.folder / video_file;
  const std::filesystem::path shown = unfinished ? frames.folder : frames.name;
  if (auto written =
          write_frames_side_files(recording, frames, named, shown, unfinished.has_value(), side_files, report);
      !written)
    return written.error();
  if (frames.pending) {
    frames.list += fmt::format("duration {:.6f}\n", static_cast<double>(frames.pending->repeats) / recording.fps);
    frames.list += frames_list_entry(fmt::format("f{:06}.png", recording.png_files), recording.fps);
  }
  if (auto written = platform::write_file_replacing(frames.folder / "frames.txt", frames.list); !written)
    return fmt::format("could not write frames.txt: {}", written.error().message);
  if (auto kept = side_files.keep(); !kept) return kept.error();
  std::vector<std::filesystem::path> written;
  for (const std::filesystem::path& name : side_files.names()) written.push_back(name.filename());
  if (unfinished) {
    work.keep();
    report.set("kept", Json(fmt::format("{}: its frames and side files are in {}, and {} and the files beside {} are "
                                        "left as they were",
                                        *unfinished, unicode::echo_cut(shown.string()),
                                        unicode::echo_cut(frames.name.string()), unicode::echo_cut(frames.file))));
  } else {
    if (auto taken = take_frames_folder(frames, video_file, report); !taken) return taken.error();
    work.keep();
  }
  report.set("frames_folder", Json(shown.string()));
  report.set("frames_written", Json(recording.png_files));
  report.set("make_video",
             Json(record_make_video_command(recording.fps, frames.file, recording.frames, unfinished.has_value(), written)));
  report.set("note", Json(fmt::format("{}: the frames and frames.txt are written; run make_video in that folder",
                                      frames.ffmpeg_missing ? "ffmpeg " + record_ffmpeg_fault() : std::string("frames were asked for"))));
  return report;
}

}  // namespace

namespace {

Result<Json, std::string> stop_sink(Recording& recording, std::optional<std::string> unfinished) {
  if (std::holds_alternative<sink::Ffmpeg>(recording.sink)) return stop_video(recording, std::move(unfinished));
  if (std::holds_alternative<sink::Frames>(recording.sink)) return stop_frames(recording, std::move(unfinished));
  if (auto composed = compose_owed_frames(recording, owed_frames(recording), unfinished); !composed)
    return composed.error();
  return frames_report(recording);
}

}  // namespace

Result<Json, std::string> record_stop(Recording recording, std::optional<std::string> unfinished) {
  const std::optional<std::string> spoiled = recording.spoiled;
  // What the video lacks is the reason it is kept aside, whatever else ended the run.
  if (spoiled) unfinished = spoiled;
  auto report = stop_sink(recording, std::move(unfinished));
  if (!spoiled || !report) return report;
  const Json* kept = report->find("kept");
  return kept != nullptr && kept->is_string() ? kept->as_string() : *spoiled;
}

}  // namespace telvar::desktop
