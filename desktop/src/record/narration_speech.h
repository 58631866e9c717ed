// Speech clips: the text-to-speech program run through a cache of WAV files, the WAV reader, the quiet
// edges cut off, and where a clip lands in video time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "record/narration_settings.h"
#include "record/recording.h"

namespace telvar::desktop {

struct WavSound {
  std::vector<std::int16_t> samples;  // mono
  std::uint32_t sample_rate = 0;
};

// 16 lower-case hex digits of 64-bit FNV-1a over the command's elements and the spoken text, 0x01
// between each.
std::string speech_cache_key(const std::vector<std::string>& command, std::string_view spoken);

// A 16-bit PCM (or extensible) WAV of any channel count, mixed down to mono.
Result<WavSound, std::string> narrate_read_wav(std::string_view bytes);
// Keeps 50 ms around the loud part (magnitude above 180); a clip with nothing loud stays whole.
std::vector<std::int16_t> narrate_trim_quiet(const std::vector<std::int16_t>& samples, std::uint32_t sample_rate);

// "exit code: 3", or the code in hex when its top bit is set.
std::string narrate_exit_text(int status);
// The last line of a program's error output once the whole output is trimmed.
std::string narrate_last_error_line(std::string_view err);

// The folder clips are cached in: the settings' folder, else a private folder made in the temp folder.
Result<std::filesystem::path, std::string> narrate_cache_folder(const NarrationSettings& settings);
// The environment variable that holds the clip's path for the speech program.
inline constexpr std::string_view k_clip_path_variable = "TELVAR_WAV";

// The program's arguments with "{wav}" replaced by the clip's path. A path of other characters than
// letters, digits and "/._-" never enters a shell's script (an argument after the "-c" of a shell,
// started directly or through another program such as env): there it becomes a reading of
// k_clip_path_variable, quoted to fit where it stands.
std::vector<std::string> narrate_command_args(const std::vector<std::string>& command,
                                              const std::filesystem::path& wav);

// Seconds the speech program is given for one clip: a start-up allowance and a share per byte of text,
// at most k_speech_most_seconds.
inline constexpr double k_speech_most_seconds = 600;
double narrate_speech_deadline(std::string_view spoken);

// A narrate step speaks at most this many characters (minutes of speech); a longer text is refused with
// its size named.
inline constexpr std::size_t k_narration_most_chars = 4000;
std::optional<std::string> narration_text_fault(std::string_view text);
// Pronunciations may lengthen a text, but what is spoken in one step stays bounded too: at most this many
// characters once rewritten, refused with its size.
inline constexpr std::size_t k_spoken_most_chars = 3 * k_narration_most_chars;
std::optional<std::string> narration_spoken_fault(const std::vector<Pronunciation>& pronunciations,
                                                  std::string_view text);

// Fewer seconds than this per word is no speech (600 words a minute, twice the fastest talk people
// follow): a clip cut short by a full disk.
inline constexpr double k_least_seconds_per_word = 0.1;

// A sample rate below this is no speech (telephones carry it at 8 kHz).
inline constexpr std::uint32_t k_least_speech_rate = 8000;
// A clip longer than k_clip_start_seconds and k_most_seconds_per_char for each character spoken is no
// speech of its text (four characters a second is slower than any voice is set to talk).
inline constexpr double k_clip_start_seconds = 30;
inline constexpr double k_most_seconds_per_char = 0.25;
double narrate_most_clip_seconds(std::string_view spoken);

// A clip as it must be to enter the cache: a WAV whose header claims no more than the file holds, at a
// speech rate, of at least k_least_seconds_per_word for each word of `spoken` and at most
// narrate_most_clip_seconds. narrate_synthesize also refuses a clip written while the disk filled or at
// the file size limit.
Result<WavSound, std::string> narrate_check_clip(std::string_view bytes, std::string_view spoken);

// Speaks `spoken` with `command` (or finds the clip in the cache folder, made when missing) and reads the
// trimmed clip. The program writes the clip into a private folder of its own whose path holds nothing a
// shell would read, whatever the cache's path; the cache takes a copy of a clip that passes
// narrate_check_clip, never what else the program left ("{wav}" as a folder or a link). The program is
// ended past its deadline (narrate_speech_deadline unless given) or when a stop signal comes. What in the
// cache no longer passes is deleted and spoken again.
Result<WavSound, std::string> narrate_synthesize(const std::vector<std::string>& command,
                                                 const std::filesystem::path& cache, std::string_view spoken,
                                                 std::optional<double> deadline_seconds = std::nullopt);

// The clip of a narration text: rewritten by the pronunciations, then spoken by the settings' command
// through their cache (which must hold a command).
Result<WavSound, std::string> narrate_clip(const NarrationSettings& settings, std::string_view text);

// Frames that `seconds` last at `fps`: rounded in single precision, halves away from zero, saturating.
std::uint64_t narration_frames(float seconds, std::uint32_t fps);
// Words of a text: runs of characters that are not white space.
std::size_t narration_word_count(std::string_view text);
// Seconds a silent narration is given: max(words / 2.5, 0.8).
float narration_silent_seconds(std::string_view text);

// Where one clip of `seconds` lands when it starts at `start`.
struct NarrationPlace {
  std::uint64_t until = 0;      // the clip and its pad have passed
  std::uint64_t end_frame = 0;  // the text stops being shown
  Json seconds;                 // clip and pad, to three decimals; null when not finite
};
NarrationPlace narration_place(std::uint64_t start, float seconds, float pad, std::uint32_t fps);

// A narrate call placed at the recording's current frame: `clip` when it was spoken, none for silence
// (its length then follows the words). Fills the recording's cues, clips and `narration_until`; gives
// the step's result object and how long a caption of it stays.
struct NarrationPlaced {
  Json result;
  float seconds = 0.0f;  // clip and pad
};
NarrationPlaced narration_record_call(Recording& recording, std::string_view text, std::optional<WavSound> clip,
                                      const NarrationSettings& settings);

// The narrate action: the text spoken with the run's `settings` (or placed silently when nothing can
// speak), once the previous clip and caption have ended; with `caption` a caption box shows for the
// clip and its pad, with `block` the step lasts until they have passed. Without a recording it fails
// with "nothing is being recorded", after the clip is in the cache. The first silent narration of a
// run writes the silence line to `err`.
Result<Json, std::string> narrate_speak(Recording* recording, const NarrationSettings& settings,
                                        bool& silent_note_shown, std::string_view text,
                                        const std::optional<std::string>& caption, bool block,
                                        std::FILE* err = stderr);

// The step result's "note" and the error-stream line of a narration that stays silent.
std::string narration_silent_note(const NarrationSettings& settings);
std::string narration_silent_line(const NarrationSettings& settings);

}  // namespace telvar::desktop
