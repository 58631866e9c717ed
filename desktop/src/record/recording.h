// A recording: the frames of a scripted run piped as raw RGBA into ffmpeg, or written as PNG files with
// an ffconcat list when ffmpeg is missing or frames are asked for. Every frame is composed from the
// latest window picture and the overlays of the moment (record_compose.h), hashed and folded into the
// recording's digest, so two runs that show the same frames have the same digest.
//
// --- State ---
// --- Hashing ---
// --- Pipeline ---
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform_process.h"
#include "record/narration_settings.h"

namespace telvar::desktop {

// --- State ---

// A picture in RGBA bytes, rows top to bottom.
struct RecordPicture {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Rectangles and points of a recording are fractions of the window picture.
using RecordRect = std::array<float, 4>;  // x, y, width, height
using RecordPoint = std::array<float, 2>;

struct Highlight {
  RecordRect rect{};
  std::uint64_t start_frame = 0;  // shown for frames in [start, end)
  std::uint64_t end_frame = 0;
};

struct ClickRing {
  RecordPoint pos{};
  std::uint64_t start_frame = 0;
};

struct CaptionBox {
  RecordPicture picture;  // premultiplied RGBA
  std::uint64_t start_frame = 0;
  std::uint64_t end_frame = 0;
  std::int32_t x = 0;     // left edge in frame pixels
  float y_bottom = 0;     // top edge at the low place
  float y_top = 0;        // top edge at the high place
  float slide = 0;        // 0 low, 1 high
};

struct CaptionCue {
  std::uint64_t start_frame = 0;
  std::uint64_t end_frame = 0;
  std::string text;
};

struct FadeImage {
  RecordPicture picture;  // premultiplied RGBA, the frame's size
  std::uint64_t start_frame = 0;
};

struct ChapterEntry {
  std::uint64_t frame = 0;
  std::string title;
};

// One narrate call placed in video time; `text` is as the step gave it, trimmed.
struct NarrationCue {
  std::uint64_t start_frame = 0;
  std::uint64_t end_frame = 0;  // the text stops being shown
  std::string text;
};

// One spoken clip: mono samples already trimmed.
struct NarrationClip {
  std::uint64_t start_frame = 0;
  std::vector<std::int16_t> samples;
  std::uint32_t sample_rate = 0;
};

struct LastFrame {
  std::vector<std::uint8_t> pixels;
  std::uint64_t hash = 0;
  std::string key;
};

// Seconds ffmpeg is given to take one frame, and to finish the file after its last one.
inline constexpr double k_frame_write_seconds = 60;
double record_finish_deadline(std::uint64_t frames);

// The files a recording makes for itself beside its video, named after the run: a tag of 8 hexadecimal
// digits, chosen at the start so that no file in the folder has any of the names. Two runs recording one
// name into one folder never share a work file, and the last one finished takes the video's name.
struct RecordWorkFiles {
  std::filesystem::path partial;  // the video until it is finished: "{stem}.{tag}.partial{ext}"
  std::filesystem::path mux;      // the video with its sound: "{stem}.{tag}.mux{ext}"
  std::filesystem::path track;    // the narration track: "{stem}.{tag}.narration.wav"
  std::filesystem::path audio;    // the track encoded as the video's sound: "{stem}.{tag}.narration.m4a"
};
RecordWorkFiles record_work_files(const std::filesystem::path& video, std::string_view tag);
// The next tag of this process: its id and a count.
std::string record_run_tag();

namespace sink {
struct Ffmpeg {
  std::optional<platform::Child> child;  // its input is open while `open`
  bool open = true;
  double frame_write_seconds = k_frame_write_seconds;
  std::string file;     // the video's name once it is finished
  std::filesystem::path target;  // the file it replaces then: the one a link at the name leads to
  RecordWorkFiles work;  // ffmpeg writes the video into `work.partial` until then
  std::string program;  // the ffmpeg that writes it
  // Why ffmpeg took no more frames (it ran past the frame deadline and was ended, or went away): every
  // later frame fails with it, and the video it cannot finish gets no sound made for it.
  std::optional<std::string> broken;
};
struct PendingFrame {
  std::uint64_t hash = 0;
  std::uint64_t repeats = 0;  // video frames the PNG file stands for so far
};
struct Frames {
  std::optional<PendingFrame> pending;
  // The frames go into a folder of the run's own, "{stem}.{tag}.partial_frames", which takes the name of
  // the frames folder only when the run finishes.
  std::filesystem::path folder;
  std::filesystem::path name;
  std::string list;
  std::string file;
  bool ffmpeg_missing = false;  // ffmpeg was looked for and not found (else the frames were asked for)
};
struct Discard {};
}  // namespace sink
using FrameSink = std::variant<sink::Discard, sink::Ffmpeg, sink::Frames>;

inline constexpr std::uint64_t k_digest_start = 0xcbf29ce484222325ULL;

struct Recording {
  std::optional<Highlight> highlight;
  std::optional<ClickRing> click;
  FrameSink sink;
  std::uint64_t png_files = 0;
  std::vector<std::uint8_t> picture;  // the current window picture, alpha 255
  std::uint32_t picture_width = 0;
  std::uint32_t picture_height = 0;
  std::vector<NarrationClip> narration_clips;  // the spoken narrate calls
  std::vector<NarrationCue> narration_cues;    // every narrate call, spoken or silent
  std::vector<CaptionCue> caption_cues;
  std::vector<ChapterEntry> chapters;
  // The frames [first, end) where a title card covers the window, its fade into the window included.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> title_cards;
  NarrationSettings narration;  // the run's settings, copied in when the recording starts
  std::optional<CaptionBox> caption;
  std::optional<FadeImage> fade;
  std::optional<LastFrame> last_frame;
  RecordRect view{0, 0, 1, 1};
  std::uint64_t frames = 0;
  std::uint64_t digest = k_digest_start;
  std::uint64_t distinct_frames = 0;
  std::uint64_t pictures = 1;
  std::uint64_t narration_until = 0;  // frame at which the last clip and its pad have ended
  std::uint64_t silent_clips = 0;     // narrate calls that fell back to silence
  std::optional<RecordPoint> pointer;
  std::optional<RecordRect> pointer_target;
  // The window's heading lines in the picture (the breadcrumb; the page's kicker, title and purpose),
  // which a raised caption keeps clear of.
  std::vector<RecordRect> heading_lines;
  std::uint32_t fps = 30;
  float hold = 1.2f;
  bool show_pointer = true;
  bool frames_mode = false;
  std::uint32_t width = 0;  // the frame size: the first picture's, for the whole video
  std::uint32_t height = 0;
  bool dark = false;
  // Why the video lacks a stretch the run showed (a window picture without a figure the system refused
  // memory for was left out): such a video never takes its name, and its stop fails with this reason.
  std::optional<std::string> spoiled;
};

struct RecordStartSettings {
  std::string file;  // the video's path; empty: nothing is written
  std::uint32_t fps = 30;
  float hold = 1.2f;
  bool show_pointer = true;
  bool frames_mode = false;
  double frame_write_seconds = k_frame_write_seconds;  // shorter only where a test waits for it
};

// Whether the latest narration began at the current frame (spoken for what comes now).
inline bool record_narration_starts_here(const Recording& recording) {
  return !recording.narration_cues.empty() && recording.narration_cues.back().start_frame == recording.frames;
}

// --- Hashing ---

// A frame's hash: 8-byte little-endian words multiplied by the FNV prime and rotated, then the tail
// bytes FNV-style, all seeded with the length.
std::uint64_t record_frame_hash(const std::uint8_t* bytes, std::size_t size);
inline std::uint64_t record_frame_hash(const std::vector<std::uint8_t>& bytes) {
  return record_frame_hash(bytes.data(), bytes.size());
}
// The digest after one more frame.
std::uint64_t record_fold_digest(std::uint64_t digest, std::uint64_t frame_hash);

// fps × seconds frames in 32-bit floats, rounded half away from zero; negative or NaN gives 0.
std::uint64_t record_frame_count(float fps, float seconds);
// As record_frame_count, at least one frame: an animation that must show.
std::uint64_t record_animation_frames(std::uint32_t fps, float seconds);
// The frames in which a title card fades into the window after it: half a second.
std::uint64_t record_fade_frames(std::uint32_t fps);

// --- Pipeline ---

// TELVAR_FFMPEG when it names an existing path, else "ffmpeg" when `ffmpeg -version` succeeds (asked once
// for each value of PATH).
std::optional<std::string> record_find_ffmpeg();
// Why no ffmpeg was found, as words after "ffmpeg": "was not found", "did not answer -version within
// 10 s" or "failed at -version (status N)", with a note when TELVAR_FFMPEG names a file that is not there.
std::string record_ffmpeg_fault();

// The arguments that make ffmpeg encode raw RGBA of `width` × `height` on its input into `file`.
std::vector<std::string> record_ffmpeg_args(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                            const std::string& file);

// Why a video name cannot be recorded to (a name without a container ffmpeg writes H.264 into, such as
// "x" or "x.txt"), or nothing when it can. The empty name, which records nowhere, passes.
std::optional<std::string> record_video_name_problem(std::string_view file);

// "could not start ffmpeg: {reason}"; for the program TELVAR_FFMPEG names, the message names the variable
// and the path, which cannot run (a folder, a file that is no program).
std::string record_ffmpeg_start_error(const std::string& program, const std::string& reason);

// A path as it is handed to ffmpeg and ffprobe: a relative one after "./", so that a name that starts
// with "-" is never read as an option, nor one with a colon as a protocol.
std::filesystem::path record_program_path(const std::filesystem::path& file);

// Why ffmpeg failed, from its error output: the line of a failed write (record_write_error), else its last
// line that is not a count of repeats ("Last message repeated 14 times" follows the message it counts).
std::string record_ffmpeg_reason(std::string_view err);

// The first line of ffmpeg's error output that tells of a failed write (a full disk, a file size limit),
// or nothing: ffmpeg still exits 0 when only its trailer could not be written.
std::optional<std::string> record_write_error(std::string_view err);

// Why a name given for a file names none: every system call would cut one holding U+0000 there, and
// write, read or delete another file. Nothing for any other name.
std::optional<std::string> record_file_name_fault(std::string_view name);

// The frames folder of a video: "{stem}_frames" beside it ("video" for a path without a file name).
std::filesystem::path record_frames_folder(const std::filesystem::path& video);

// The video that the frames folder's make_video command writes: the named video beside the folder
// ("video.mp4" in a path without a file name).
std::filesystem::path record_frames_video(const std::filesystem::path& video);

// The command, run inside the frames folder, that makes the video `frames` long there and then gives it
// the name beside the folder, together with `side_files` (names in the folder: the run's subtitles,
// chapters and narration script), the older side files of that name that the run did not write going; with
// `inside`, it only makes the video in the folder.
std::string record_make_video_command(std::uint32_t fps, const std::filesystem::path& video, std::uint64_t frames,
                                      bool inside = false, const std::vector<std::filesystem::path>& side_files = {});

Result<Recording, std::string> record_start(const RecordStartSettings& settings, bool dark, RecordPicture picture);
void record_set_picture(Recording& recording, RecordPicture picture);
Result<std::monostate, std::string> record_hold(Recording& recording, float seconds);
// Appends fps × ms ÷ 1000 frames.
Result<std::monostate, std::string> record_wait_ms(std::uint64_t ms, Recording& recording);
// Appends frames until the recording is `frame` long. Like a hold, the wait ends at a stop signal, with
// its reason.
Result<std::monostate, std::string> record_compose_until(Recording& recording, std::uint64_t frame);
Result<std::monostate, std::string> record_chapter(Recording& recording, const std::string& title);
void record_add_chapter(Recording& recording, const std::string& title);
Result<std::monostate, std::string> record_write_frame(Recording& recording, std::vector<std::uint8_t> pixels,
                                                       std::string key);
// Finishes the video and gives the record stop report; the recording is released either way. With
// `unfinished` (why the run did not finish) the video never takes its name: it is kept under its work
// name with its side files, and the report says so. A spoiled recording is kept so too, and its stop
// fails, saying why and where the video is kept.
Result<Json, std::string> record_stop(Recording recording, std::optional<std::string> unfinished = std::nullopt);

}  // namespace telvar::desktop
