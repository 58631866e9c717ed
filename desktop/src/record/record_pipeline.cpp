// The recording's sinks, its frame hash and digest, and its start, hold and stop.
#include <bit>
#include <chrono>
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
#include "platform/png_file.h"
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

// --- Pipeline ---

std::optional<std::string> record_find_ffmpeg() {
  if (const char* named = std::getenv("TELVAR_FFMPEG"); named != nullptr) {
    std::error_code error;
    if (std::filesystem::exists(named, error)) return std::string(named);
  }
  // The probe costs a fifth of a second (ffmpeg loads all its libraries) and a course asks once a lesson:
  // its answer is kept for as long as PATH is the same.
  static std::mutex guard;
  static std::optional<std::pair<std::string, bool>> known;  // PATH, and whether the probe succeeded
  const char* path_variable = std::getenv("PATH");
  const std::string path = path_variable != nullptr ? path_variable : "";
  std::lock_guard lock(guard);
  if (!known || known->first != path) {
    platform::SpawnOptions quiet;
    quiet.stdin_mode = quiet.stdout_mode = quiet.stderr_mode = platform::StreamMode::Null;
    auto probe = platform::process_spawn("ffmpeg", {"-version"}, quiet);
    constexpr std::chrono::seconds k_probe_limit{10};  // Child's handle kills one that is still running
    known.emplace(path, probe && probe->wait_for(k_probe_limit) == 0);
  }
  if (known->second) return std::string("ffmpeg");
  return std::nullopt;
}

std::vector<std::string> record_ffmpeg_args(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                            const std::string& file) {
  return {"-y", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
          "-s", fmt::format("{}x{}", width, height), "-framerate", fmt::format("{}", fps),
          "-i", "-", "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "medium",
          "-crf", "18", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-map_metadata", "-1",
          "-fflags", "+bitexact", "-flags:v", "+bitexact", file};
}

std::optional<std::string> record_video_name_problem(std::string_view file) {
  if (file.empty()) return std::nullopt;
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* container : {".mp4", ".m4v", ".mov", ".mkv"})
    if (extension == container) return std::nullopt;
  return fmt::format("the video {} names no container: end it in .mp4, .m4v, .mov or .mkv", unicode::echo_cut(file));
}

std::filesystem::path record_program_path(const std::filesystem::path& file) {
  if (file.empty() || file.is_absolute()) return file;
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

std::filesystem::path record_partial_path(const std::filesystem::path& video) {
  const std::filesystem::path name = video.filename();
  return video.parent_path() / fmt::format("{}.partial{}", name.stem().string(), name.extension().string());
}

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

std::string record_make_video_command(std::uint32_t fps, const std::filesystem::path& video, std::uint64_t frames) {
  // The list names its last picture once more so that it keeps its duration; ffmpeg's fps filter then
  // makes one frame too many at the very end, which the frame count cuts off.
  const std::string file = "../" + video_name(video).value_or("video.mp4").string();
  return fmt::format(
      "ffmpeg -y -f concat -safe 0 -i frames.txt -vf \"fps={},pad=ceil(iw/2)*2:ceil(ih/2)*2\" -frames:v {} -c:v libx264 "
      "-crf 18 -pix_fmt yuv420p -movflags +faststart {}",
      fps, frames, record_shell_quoted(file));
}

Result<Recording, std::string> record_start(const RecordStartSettings& settings, bool dark, RecordPicture picture) {
  Recording recording;
  if (auto problem = record_video_name_problem(settings.file)) return *problem;
  if (!settings.file.empty()) {
    const std::filesystem::path video(settings.file);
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
      // Made new here, so that ffmpeg never writes through a link or into a pipe planted at the name.
      const std::string partial = record_partial_path(record_program_path(video)).string();
      if (auto made = platform::create_new_file(partial); !made)
        return fmt::format("the video's partial file {}: {}", unicode::echo_cut(record_partial_path(video).string()),
                           made.error().message);
      auto child = platform::process_spawn(
          *ffmpeg, record_ffmpeg_args(picture.width, picture.height, settings.fps, partial), options);
      if (!child) return fmt::format("could not start ffmpeg: {}", platform::process_spawn_reason(child.error().message, *ffmpeg));
      sink::Ffmpeg pipe;
      pipe.child.emplace(std::move(*child));
      pipe.file = settings.file;
      pipe.frame_write_seconds = settings.frame_write_seconds;
      pipe.partial = partial;
      pipe.program = *ffmpeg;
      recording.sink = std::move(pipe);
    } else {
      sink::Frames frames;
      frames.folder = record_frames_folder(video);
      std::error_code error;
      std::filesystem::create_directories(frames.folder, error);
      if (error) return fmt::format("could not make {}: {}", frames.folder.string(), error.message());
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

// `stoppable`: a hold of minutes of video ends at a stop signal, so that the run ends soon; the frames a
// stop still owes the narration are made whatever comes.
Done compose_frames(Recording& recording, std::uint64_t count, bool stoppable = true) {
  for (std::uint64_t i = 0; i < count; ++i) {
    if (const int signal = platform::stop_signal(); stoppable && signal != 0)
      return platform::stop_signal_reason(signal);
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

Done record_chapter(Recording& recording, const std::string& title) {
  while (recording.frames < recording.narration_until)
    if (auto made = record_compose_frame(recording); !made) return made;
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
    if (!pipe.open || !pipe.child) return std::string("ffmpeg is closed");
    auto written = pipe.child->write_stdin(
        std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()),
        platform::deadline_in(pipe.frame_write_seconds));
    if (!written) return fmt::format("ffmpeg stopped taking frames: {}", written.error().message);
    return std::monostate{};
  }
  Done operator()(sink::Frames& frames) const {
    if (frames.pending && frames.pending->hash == hash) {
      frames.pending->repeats += 1;
      return std::monostate{};
    }
    if (frames.pending)
      frames.list += fmt::format("duration {:.6f}\n", static_cast<double>(frames.pending->repeats) / recording.fps);
    frames.pending.reset();
    recording.png_files += 1;
    const std::string name = fmt::format("f{:06}.png", recording.png_files);
    if (pixels.size() < std::size_t{recording.width} * recording.height * 4) return std::string("frame size");
    const std::filesystem::path file = frames.folder / name;
    std::vector<std::uint8_t> exact(pixels.begin(),
                                    pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{recording.width} * recording.height * 4));
    if (auto saved = action_write_png(file, recording.width, recording.height, exact); !saved)
      return fmt::format("could not write {}: {}", file.string(), saved.error());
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
  const std::optional<std::string> write_error = record_write_error(done->err);
  if (done->status == 0 && !write_error) return std::monostate{};
  const std::string reason = write_error.value_or(narrate_last_error_line(done->err));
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
  source.spoken_clips = recording.narration_clips.size();
  source.silent_clips = recording.silent_clips;
  source.narration = &recording.narration;
  return source;
}

// The narration track, encoded as the video's sound, with its measured loudness.
struct NarrationSound {
  std::string ffmpeg;
  std::filesystem::path track;
  std::filesystem::path audio;
  std::optional<double> loudness;
};

using SoundResult = Result<std::optional<NarrationSound>, std::string>;

// Builds the track of a video `frames` long and encodes it; nothing without spoken clips. It reads only
// the clips and the settings, which the frames composed meanwhile leave alone, so it runs on a thread of
// its own while the last frames are composed and the encoder finishes.
SoundResult narration_sound(const Recording& recording, std::uint64_t frames, const std::filesystem::path& video) {
  auto track = narrate_build_track(recording.narration_clips, frames, recording.fps, video, recording.narration.loudness);
  if (!track) return track.error();
  if (!*track) return std::optional<NarrationSound>();
  const std::optional<std::string> ffmpeg = record_find_ffmpeg();
  if (!ffmpeg) return std::string("ffmpeg went away");
  NarrationSound sound{*ffmpeg, **track, narration_audio_path(video), std::nullopt};
  auto loudness = narrate_encode_audio(*ffmpeg, sound.track, sound.audio, narrate_video_samples(frames, recording.fps),
                                       recording.narration.loudness);
  if (!loudness) return loudness.error();
  sound.loudness = *loudness;
  return std::optional<NarrationSound>(std::move(sound));
}

}  // namespace

Result<Json, std::string> record_stop(Recording recording) {
  std::uint64_t more = recording.narration_until > recording.frames ? recording.narration_until - recording.frames : 0;
  if (recording.caption && recording.caption->end_frame > recording.frames)
    more = std::max(more, recording.caption->end_frame - recording.frames);
  SoundResult sound = std::optional<NarrationSound>();
  platform::Thread sound_maker;  // joined before `sound` goes, on every way out
  auto* encoder = std::get_if<sink::Ffmpeg>(&recording.sink);
  if (encoder != nullptr && !recording.narration_clips.empty()) {
    const std::uint64_t frames = recording.frames + more;
    const std::filesystem::path video = record_program_path(encoder->file);
    auto started = platform::thread_start("narration-sound", 0, [&sound, &recording, frames, video] {
      sound = narration_sound(recording, frames, video);
    });
    if (started) sound_maker = std::move(*started);
    else sound = narration_sound(recording, frames, video);
  }
  if (auto made = compose_frames(recording, more, false); !made) {
    // ffmpeg still finishes the frames it has, under the partial name: its input ends here (a child
    // handle never outlives its process, so it is waited for).
    if (auto* pipe = std::get_if<sink::Ffmpeg>(&recording.sink); pipe != nullptr && pipe->child)
      [[maybe_unused]] auto ignored = finish_ffmpeg(*pipe, recording.frames);
    return made.error();
  }

  Json report = Json::object();
  report.set("frames", Json(recording.frames));
  report.set("fps", Json(recording.fps));
  report.set("seconds", seconds_json(recording.frames, recording.fps));
  report.set("width", Json(recording.width));
  report.set("height", Json(recording.height));
  report.set("distinct_frames", Json(recording.distinct_frames));
  report.set("digest", Json(fmt::format("{:016x}", recording.digest)));

  FrameSink taken = std::exchange(recording.sink, sink::Discard{});
  if (auto* pipe = std::get_if<sink::Ffmpeg>(&taken)) {
    const std::filesystem::path video(pipe->file);
    auto finished = finish_ffmpeg(*pipe, recording.frames);
    sound_maker.join();
    std::error_code ec;
    // A stop that fails leaves no unfinished video or encoded sound behind (on a full disk they hold the
    // space); the narration track stays for another try.
    const auto failed = [&](std::string message) -> Result<Json, std::string> {
      std::filesystem::remove(pipe->partial, ec);
      if (!recording.narration_clips.empty())  // the sound was made under this name
        std::filesystem::remove(narration_audio_path(record_program_path(pipe->file)), ec);
      return message;
    };
    if (!finished) return failed(finished.error());
    if (recording.frames == 0)
      return failed(fmt::format("no frame was recorded: {} is not written", unicode::echo_cut(pipe->file)));
    report.set("file", Json(pipe->file));
    SideFileSet side_files;  // they take their names after the video has taken its
    if (auto written = record_write_side_files(video, side_file_source(recording), report, side_files); !written)
      return failed(written.error());
    if (!sound) return failed(sound.error());
    if (*sound) {
      if (auto muxed = narrate_mux_audio((*sound)->ffmpeg, pipe->partial, (*sound)->audio); !muxed) {
        std::filesystem::remove(narration_mux_path(pipe->partial), ec);
        return failed(muxed.error());
      }
      std::filesystem::remove((*sound)->track, ec);
      std::filesystem::remove((*sound)->audio, ec);
      report.set("audio", narration_audio_json(recording.narration.loudness, (*sound)->loudness));
    }
    // Only a finished video takes its name; the older one stays when this one is not whole.
    if (auto whole = check_video(pipe->program, pipe->partial, pipe->file, recording.frames); !whole)
      return failed(whole.error());
    std::filesystem::rename(pipe->partial, pipe->file, ec);
    if (ec) return fmt::format("could not rename {} to {}: {}", unicode::echo_cut(pipe->partial), unicode::echo_cut(pipe->file), ec.message());
    if (auto kept = side_files.keep(); !kept) return kept.error();
  } else if (auto* frames = std::get_if<sink::Frames>(&taken)) {
    const std::filesystem::path video(frames->file);
    if (recording.frames == 0) {
      std::error_code ec;
      std::filesystem::remove(frames->folder, ec);  // only when empty
      return fmt::format("no frame was recorded: {} is not written", unicode::echo_cut(frames->file));
    }
    SideFileSet side_files;  // they take their names once the frames list is written
    if (auto written = record_write_side_files(video, side_file_source(recording), report, side_files); !written)
      return written.error();
    auto track = narrate_build_track(recording.narration_clips, recording.frames, recording.fps, video,
                                     recording.narration.loudness);
    if (!track) return track.error();
    if (*track) {
      // The command meets the loudness target as a recording does when ffmpeg is here to measure the track.
      const std::uint64_t samples = narrate_video_samples(recording.frames, recording.fps);
      const std::optional<float> target = recording.narration.loudness;
      std::optional<double> gain;
      if (target)
        if (const auto ffmpeg = record_find_ffmpeg()) gain = narrate_mux_gain(*ffmpeg, **track, samples, *target);
      report.set("audio", Json::object({{"track", Json((*track)->string())},
                                        {"mux_command", Json(narrate_mux_command(record_frames_video(video), **track,
                                                                                 samples, target, gain))}}));
    }
    if (frames->pending) {
      frames->list += fmt::format("duration {:.6f}\n", static_cast<double>(frames->pending->repeats) / recording.fps);
      frames->list += frames_list_entry(fmt::format("f{:06}.png", recording.png_files), recording.fps);
    }
    const std::filesystem::path list = frames->folder / "frames.txt";
    if (auto written = platform::write_file_replacing(list, frames->list); !written)
      return fmt::format("could not write frames.txt: {}", written.error().message);
    if (auto kept = side_files.keep(); !kept) return kept.error();
    report.set("frames_folder", Json(frames->folder.string()));
    report.set("frames_written", Json(recording.png_files));
    report.set("make_video", Json(record_make_video_command(recording.fps, frames->file, recording.frames)));
    report.set("note", Json(fmt::format("{}: the frames and frames.txt are written; run make_video in that folder",
                                        frames->ffmpeg_missing ? "ffmpeg was not found" : "frames were asked for")));
  }
  return report;
}

}  // namespace telvar::desktop
