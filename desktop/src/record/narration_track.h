// The narration track: spoken clips mixed into one mono WAV in video time, then normalised in loudness
// and muxed into the video by ffmpeg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "record/narration_speech.h"

namespace telvar::desktop {

// The clips placed in a track of ceil(frames / fps x R) samples, R being the first clip's rate; clips at
// other rates are resampled linearly, overlaps add up and are clamped. `min_samples` pads with silence.
WavSound narration_track_samples(const std::vector<NarrationClip>& clips, std::uint64_t frames, std::uint32_t fps,
                                 std::uint64_t min_samples = 0);
// A canonical 44-byte-header mono 16-bit PCM WAV.
std::string narration_wav_bytes(const WavSound& sound);

std::filesystem::path narration_track_path(const std::filesystem::path& video);

// The track's WAV bytes, a video `frames` long; with a loudness target a track shorter than 3 s is padded
// with silence, as ffmpeg's loudnorm makes shorter input nearly silent.
std::string narrate_track_bytes(const std::vector<NarrationClip>& clips, std::uint64_t frames, std::uint32_t fps,
                                std::optional<float> loudness);

// Writes the track beside the video; nothing without clips. With a loudness target a track shorter than
// 3 s is padded with silence, as ffmpeg's loudnorm makes shorter input nearly silent.
Result<std::optional<std::filesystem::path>, std::string> narrate_build_track(
    const std::vector<NarrationClip>& clips, std::uint64_t frames, std::uint32_t fps,
    const std::filesystem::path& video, std::optional<float> loudness);

std::optional<Json> narrate_find_json(std::string_view text);
std::optional<double> narrate_loudnorm_value(const Json& object, std::string_view key);

// The video's length in samples of its 48 kHz sound: where the sound is cut, so that the narrated file
// is exactly as long as its video (a track padded for the measurement would otherwise lengthen it).
std::uint64_t narrate_video_samples(std::uint64_t frames, std::uint32_t fps);

// A sound's level as loudnorm measures it: integrated loudness (LUFS) and true peak (dBTP).
struct SoundLevel {
  double lufs = 0;
  std::optional<double> true_peak;
};

// A gain in dB before the limiter that keeps the raised peaks under full scale, and a trim in dB after it.
struct LimitedGain {
  double gain = 0;
  double trim = 0;
};
std::string narrate_limited_gain(const LimitedGain& gain);

// The argument lists of the passes.
std::vector<std::string> narrate_measure_args(const std::filesystem::path& track, float target);
// Encodes the track through `filter` into 48 kHz stereo AAC.
std::vector<std::string> narrate_encode_args(const std::filesystem::path& track, const std::string& filter,
                                             const std::filesystem::path& audio);
// Copies the video stream and the encoded sound into `mux`.
std::vector<std::string> narrate_mux_args(const std::filesystem::path& video, const std::filesystem::path& audio,
                                          const std::filesystem::path& mux);
// Measures the loudness of a file's sound.
std::vector<std::string> narrate_verify_args(const std::filesystem::path& media);
// The second-pass filter from the first pass's JSON, or "loudnorm gave no {key}".
Result<std::string, Error> narrate_second_pass_filter(const Json& measured, float target);

// Runs ffmpeg once with the arguments, ended past `deadline_seconds`; its error output, or the failure text.
Result<std::string, Error> narrate_run_ffmpeg(const std::filesystem::path& ffmpeg,
                                              const std::vector<std::string>& args, double deadline_seconds = 120);
// Seconds one pass reading `input` is given: a start allowance and a second for each second of sound
// its size would hold (ffmpeg reads and encodes audio far faster); the allowance alone when the size
// cannot be read.
double narrate_pass_deadline(const std::filesystem::path& input);
// Encodes the track as the video's sound, cut to `samples`. With a target: the track is measured, encoded
// through the second-pass filter and the result measured; a result more than 0.3 LU off the target is
// encoded again with a limited gain and measured again, for a few rounds. Gives the last measurement when
// a target is given. It needs no video, so it runs while the encoder finishes. `audio` is made new by the
// caller, so that nothing planted at its name is written through.
Result<std::optional<SoundLevel>, std::string> narrate_encode_audio(const std::filesystem::path& ffmpeg,
                                                                const std::filesystem::path& track,
                                                                const std::filesystem::path& audio,
                                                                std::uint64_t samples, std::optional<float> target);
// Puts the encoded sound into the video (both streams copied) through `mux`, made new by the caller, which
// then replaces the video.
Result<std::monostate, std::string> narrate_mux_audio(const std::filesystem::path& ffmpeg,
                                                      const std::filesystem::path& video,
                                                      const std::filesystem::path& audio,
                                                      const std::filesystem::path& mux);
// The "audio" member after a mux; the loudness to one decimal.
Json narration_audio_json(std::optional<float> target, std::optional<double> loudness);
// What the sound reached and why, when it lies more than 0.5 LU from its target; nothing otherwise.
std::optional<std::string> narration_loudness_note(std::optional<float> target, std::optional<SoundLevel> level);
// The limited gain in dB that brings the mux command's sound (the track cut to `samples` of 48 kHz stereo)
// toward the `target` loudness, with the level the command's sound then has, measured with `ffmpeg`;
// nothing when it cannot be measured.
struct MuxGain {
  std::optional<LimitedGain> gain;  // none when the sound is at its target as it is
  SoundLevel level;
};
std::optional<MuxGain> narrate_mux_gain(const std::filesystem::path& ffmpeg, const std::filesystem::path& track,
                                        std::uint64_t samples, float target);
// Why a loudness pass of `ffmpeg` that exited 0 gave no measurement in its error output `output`.
std::string narrate_no_measurement(const std::filesystem::path& ffmpeg, std::string_view output);

// The command that mixes a frames-folder recording's track into the video that make_video writes, cut to
// `samples` of 48 kHz sound; paths made absolute, so it runs from any folder, in double quotes when that
// is safe, else quoted for a POSIX shell. A `measured` gain brings the sound to its target as a recording
// does; without one, a `target` is approached by loudnorm's single pass (which lands short on speech).
std::string narrate_mux_command(const std::filesystem::path& video, const std::filesystem::path& track,
                                std::uint64_t samples, std::optional<float> target,
                                const std::optional<MuxGain>& measured);

}  // namespace telvar::desktop
