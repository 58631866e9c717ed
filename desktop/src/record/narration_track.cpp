#include "record/narration_track.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "base/num.h"
#include "base/unicode.h"
#include "platform/platform_fs.h"
#include "platform/platform_process.h"
#include "record/narration_side_files.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

constexpr float k_true_peak = -1.5f;
constexpr int k_range = 11;
constexpr double k_sound_rate = 48000;
// How far the finished loudness may lie from the target before a gain corrects it; below the 0.5 LU
// promised, so that other meters of the same file agree.
constexpr double k_loudness_slack = 0.3;
constexpr double k_loudness_promise = 0.5;
// A gain raises the peaks with the speech: a limiter after it holds them (ffmpeg's limiter near -3 dBTP
// with this setting), and a trim after the limiter lifts them to just under the -1.5 dBTP allowed, which
// is loudness the limiter would otherwise give away. A limited sound grows less than its gain, so the gain
// is found in a few rounds; past the most gain the limiter would only squeeze the speech.
constexpr int k_gain_rounds = 8;
constexpr double k_most_gain = 24;
constexpr double k_peak_aim = k_true_peak - 0.2;  // the room the encoder's own overshoot takes
// Run on the mono track (ffmpeg's limiter lets stereo pass unlimited) at four times the rate, so that it
// holds the peaks between samples too.
constexpr const char* k_limiter =
    "aresample=192000,alimiter=limit=1:level=0:latency=1:attack=1:release=100,aresample=48000";

std::uint64_t saturated(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void put_u16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}

std::string loudnorm_head(float target) { return fmt::format("loudnorm=I={}:TP={}:LRA={}", target, k_true_peak, k_range); }

Error ffmpeg_error(std::string message) { return Error{"ffmpeg", std::move(message)}; }

}  // namespace

WavSound narration_track_samples(const std::vector<NarrationClip>& clips, std::uint64_t frames, std::uint32_t fps,
                                 std::uint64_t min_samples) {
  WavSound track;
  if (clips.empty()) return track;
  const double f = std::max<std::uint32_t>(fps, 1);
  const std::uint32_t rate = clips.front().sample_rate;
  track.sample_rate = rate;
  const std::uint64_t n = std::max(saturated(std::ceil(static_cast<double>(frames) / f * rate)), min_samples);
  std::vector<std::int32_t> sum(n, 0);
  for (const NarrationClip& clip : clips) {
    const std::size_t count = clip.samples.size();
    if (count == 0) continue;
    const double ratio = static_cast<double>(clip.sample_rate) / rate;
    const std::uint64_t covered = saturated(std::floor(static_cast<double>(count) / ratio));
    const std::uint64_t first = saturated(std::round(static_cast<double>(clip.start_frame) / f * rate));
    for (std::uint64_t j = 0; j < covered && first < n && j < n - first; ++j) {
      std::int32_t v = 0;
      if (clip.sample_rate == rate) {
        v = clip.samples[j];
      } else {
        const double x = static_cast<double>(j) * ratio;
        const std::uint64_t k = saturated(std::floor(x));
        const double a = clip.samples[std::min<std::uint64_t>(count - 1, k)];
        const double b = clip.samples[std::min<std::uint64_t>(count - 1, k + 1)];
        const double mixed = std::round((b - a) * (x - static_cast<double>(k)) + a);
        v = std::isnan(mixed) ? 0
                              : static_cast<std::int32_t>(std::clamp(mixed, -2147483648.0, 2147483647.0));
      }
      std::int32_t& at = sum[first + j];
      at = static_cast<std::int32_t>(static_cast<std::uint32_t>(at) + static_cast<std::uint32_t>(v));
    }
  }
  track.samples.reserve(n);
  for (const std::int32_t v : sum) track.samples.push_back(static_cast<std::int16_t>(std::clamp(v, -32768, 32767)));
  return track;
}

std::string narration_wav_bytes(const WavSound& sound) {
  const auto data = static_cast<std::uint32_t>(sound.samples.size() * 2);
  std::string out;
  out.reserve(44 + data);
  out += "RIFF";
  put_u32(out, 36 + data);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 1);
  put_u32(out, sound.sample_rate);
  put_u32(out, 2 * sound.sample_rate);
  put_u16(out, 2);
  put_u16(out, 16);
  out += "data";
  put_u32(out, data);
  for (const std::int16_t s : sound.samples) put_u16(out, static_cast<std::uint16_t>(s));
  return out;
}

fs::path narration_track_path(const fs::path& video) { return record_side_file_path(video, "narration.wav"); }

std::string narrate_track_bytes(const std::vector<NarrationClip>& clips, std::uint64_t frames, std::uint32_t fps,
                                std::optional<float> loudness) {
  const std::uint64_t three_seconds = loudness && !clips.empty() ? 3ULL * clips.front().sample_rate : 0;
  return narration_wav_bytes(narration_track_samples(clips, frames, fps, three_seconds));
}

Result<std::optional<fs::path>, std::string> narrate_build_track(const std::vector<NarrationClip>& clips,
                                                                 std::uint64_t frames, std::uint32_t fps,
                                                                 const fs::path& video,
                                                                 std::optional<float> loudness) {
  if (clips.empty()) return std::optional<fs::path>();
  const fs::path path = narration_track_path(video);
  if (auto written = record_write_file(path, narrate_track_bytes(clips, frames, fps, loudness)); !written)
    return std::move(written).error();
  return std::optional<fs::path>(path);
}

std::optional<Json> narrate_find_json(std::string_view text) {
  const auto open = text.rfind('{');
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = text.find('}', open);
  if (close == std::string_view::npos) return std::nullopt;
  auto json = json_parse(text.substr(open, close - open + 1));
  if (!json) return std::nullopt;
  return *json;
}

std::optional<double> narrate_loudnorm_value(const Json& object, std::string_view key) {
  const Json* value = object.find(key);
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return coerce_parse_float(unicode::trim_white_space(value->as_string()));
  if (value->is_number() && std::isfinite(value->as_double())) return value->as_double();
  return std::nullopt;
}

std::vector<std::string> narrate_measure_args(const fs::path& track, float target) {
  return {"-hide_banner", "-nostats", "-i", track.string(), "-af", loudnorm_head(target) + ":print_format=json",
          "-f",           "null",     "-"};
}

std::uint64_t narrate_video_samples(std::uint64_t frames, std::uint32_t fps) {
  const double f = std::max<std::uint32_t>(fps, 1);
  return std::max<std::uint64_t>(1, saturated(std::round(static_cast<double>(frames) * k_sound_rate / f)));
}

std::vector<std::string> narrate_encode_args(const fs::path& track, const std::string& filter, const fs::path& audio) {
  return {"-y",   "-hide_banner", "-loglevel", "error", "-i",       track.string(), "-af",   filter,
          "-c:a", "aac",          "-b:a",      "160k",  "-ar",      "48000",        "-ac",   "2",
          "-map_metadata", "-1",  "-fflags",   "+bitexact", "-flags:a", "+bitexact", audio.string()};
}

std::vector<std::string> narrate_mux_args(const fs::path& video, const fs::path& audio, const fs::path& mux) {
  return {"-y",   "-hide_banner", "-loglevel", "error",   "-i",       video.string(), "-i",
          audio.string(), "-map", "0:v",       "-map",    "1:a",      "-c",           "copy",
          "-map_metadata", "-1",  "-fflags",   "+bitexact", "-movflags", "+faststart", mux.string()};
}

std::vector<std::string> narrate_verify_args(const fs::path& media) {
  return {"-hide_banner", "-nostats", "-i", media.string(), "-vn", "-af",
          loudnorm_head(-16.0f) + ":print_format=json", "-f", "null", "-"};
}

Result<std::string, Error> narrate_second_pass_filter(const Json& measured, float target) {
  double values[5];
  const std::string_view keys[] = {"input_i", "input_tp", "input_lra", "input_thresh", "target_offset"};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto value = narrate_loudnorm_value(measured, keys[i]);
    if (!value) return ffmpeg_error(fmt::format("loudnorm gave no {}", keys[i]));
    values[i] = *value;
  }
  return fmt::format(
      "{}:measured_I={:.2f}:measured_TP={:.2f}:measured_LRA={:.2f}:measured_thresh={:.2f}:offset={:.2f}:linear=true,"
      "aresample=48000",
      loudnorm_head(target), values[0], values[1], values[2], values[3], values[4]);
}

double narrate_pass_deadline(const fs::path& input) {
  constexpr double k_start_seconds = 60;
  constexpr double k_bytes_per_second = 2 * 8000;  // 16-bit mono at the lowest rate a clip comes in
  std::error_code size_error;
  const std::uintmax_t bytes = fs::file_size(input, size_error);
  return k_start_seconds + (size_error ? 0 : static_cast<double>(bytes) / k_bytes_per_second);
}

Result<std::string, Error> narrate_run_ffmpeg(const fs::path& ffmpeg, const std::vector<std::string>& args,
                                              double deadline_seconds) {
  platform::SpawnOptions options;
  options.stdin_mode = platform::StreamMode::Null;
  options.stdout_mode = platform::StreamMode::Null;
  options.output_limit = 1 << 20;  // the loudness measurement comes last
  auto child = platform::process_spawn(ffmpeg, args, options);
  if (!child) return ffmpeg_error(fmt::format("could not start ffmpeg: {}", child.error().message));
  auto ran = child->communicate(std::string(), platform::deadline_in(deadline_seconds));
  if (!ran) {
    if (ran.error().kind == platform::k_timeout_kind) return ffmpeg_error(ran.error().message);
    return ffmpeg_error(fmt::format("could not start ffmpeg: {}", ran.error().message));
  }
  const std::string* err = &ran->err;
  const int status = ran->status;
  if (status != 0)
    return ffmpeg_error(fmt::format("ffmpeg failed ({}): {}", narrate_exit_text(status), record_ffmpeg_reason(*err)));
  if (auto write_error = record_write_error(*err)) return ffmpeg_error(fmt::format("ffmpeg failed: {}", *write_error));
  std::string text;
  for (std::size_t pos = 0; pos < err->size();) unicode::utf8_append(text, unicode::utf8_next(*err, pos));
  return text;
}

std::string narrate_limited_gain(const LimitedGain& gain) {
  return fmt::format("aformat=channel_layouts=mono,volume={:.2f}dB,{}{}", gain.gain, k_limiter,
                     gain.trim != 0 ? fmt::format(",volume={:.2f}dB", gain.trim) : std::string());
}

// Why a pass that succeeded gave no measurement: an ffmpeg that printed nothing at all is no ffmpeg
// measuring sound, and the reason names it rather than the filter.
std::string narrate_no_measurement(const fs::path& ffmpeg, std::string_view output) {
  if (unicode::trim_white_space(output).empty())
    return fmt::format("ffmpeg ({}) exited 0 and wrote nothing: no loudness measurement", ffmpeg.string());
  return "loudnorm gave no measurement";
}

namespace {

// The level loudnorm measured in a pass's error output.
Result<SoundLevel, std::string> level_of(const fs::path& ffmpeg, const std::string& output) {
  const auto json = narrate_find_json(output);
  const auto loudness = json ? narrate_loudnorm_value(*json, "input_i") : std::nullopt;
  if (!loudness) return narrate_no_measurement(ffmpeg, output);
  return SoundLevel{*loudness, narrate_loudnorm_value(*json, "input_tp")};
}

// The integrated loudness and true peak of a file's sound, as the verification pass measures them.
Result<SoundLevel, std::string> measure_loudness(const fs::path& ffmpeg, const fs::path& media, double deadline) {
  auto measured = narrate_run_ffmpeg(ffmpeg, narrate_verify_args(media), deadline);
  if (!measured) return measured.error().message;
  return level_of(ffmpeg, *measured);
}

bool peak_held(const SoundLevel& level) { return !level.true_peak || *level.true_peak <= k_true_peak; }

struct Approach {
  SoundLevel level;
  std::optional<LimitedGain> gain;  // none when the sound needed none
};

// Brings a sound of `level` toward `target` through a limited gain: `apply` makes the sound with a gain
// and gives its level. The trim after the limiter takes what the peaks' room allows, which is exact; the
// rest goes to the gain before it, whose effect shrinks as the limiter works harder, so its slope is
// learnt from the rounds. The sound taken is the one nearest the target whose peaks are held.
template <class Apply>
Result<Approach, std::string> approach_target(float target, const SoundLevel& level, Apply apply) {
  std::optional<Approach> best;
  if (peak_held(level)) best = Approach{level, std::nullopt};
  const auto nearer = [&](const SoundLevel& a) {
    return !best || std::fabs(target - a.lufs) < std::fabs(target - best->level.lufs);
  };
  LimitedGain at;
  SoundLevel now = level;
  double slope = 1;  // loudness gained per dB of gain before the limiter
  std::optional<std::pair<double, double>> before;  // the last gain and the loudness it gave without its trim
  for (int round = 0; round < k_gain_rounds; ++round) {
    const double off = target - now.lufs;
    if (!std::isfinite(off) || (peak_held(now) && std::fabs(off) <= k_loudness_slack)) break;
    const double room = now.true_peak && std::isfinite(*now.true_peak) ? k_peak_aim - *now.true_peak : off;
    LimitedGain next = at;
    if (off <= room) {
      next.trim += off;
    } else {
      next.trim += room;
      next.gain = std::min(k_most_gain, at.gain + (off - room) / slope);
    }
    if (std::fabs(next.gain - at.gain) < 0.005 && std::fabs(next.trim - at.trim) < 0.005) break;
    Result<SoundLevel, std::string> made = apply(next);
    if (!made) return made.error();
    if (!std::isfinite(made->lufs)) break;
    if (next.gain != at.gain) {
      const double unlimited = made->lufs - next.trim;
      const std::pair<double, double> from = before.value_or(std::pair{at.gain, now.lufs - at.trim});
      if (next.gain != from.first) slope = std::clamp((unlimited - from.second) / (next.gain - from.first), 0.05, 1.0);
      before = std::pair{next.gain, unlimited};
    }
    at = next;
    now = *made;
    if (peak_held(now) && nearer(now)) best = Approach{now, at};
  }
  // Nothing held its peaks: the last sound made is the one given, and its note says so.
  if (!best) return Approach{now, at};
  const bool last_made = best->gain ? best->gain->gain == at.gain && best->gain->trim == at.trim
                                    : at.gain == 0 && at.trim == 0;
  if (!last_made) {
    Result<SoundLevel, std::string> made = apply(best->gain);
    if (!made) return made.error();
    best->level = *made;
  }
  return *best;
}

Result<std::monostate, std::string> encode(const fs::path& ffmpeg, const fs::path& track, const std::string& filter,
                                           const fs::path& audio, double deadline) {
  if (auto encoded = narrate_run_ffmpeg(ffmpeg, narrate_encode_args(track, filter, audio), deadline); !encoded)
    return encoded.error().message;
  std::error_code ec;
  if (fs::file_size(audio, ec) == 0 || ec)
    return fmt::format("ffmpeg ({}) exited 0 and wrote nothing into {}", ffmpeg.string(), audio.string());
  return std::monostate{};
}

}  // namespace

Result<std::optional<SoundLevel>, std::string> narrate_encode_audio(const fs::path& ffmpeg, const fs::path& track,
                                                                    const fs::path& audio, std::uint64_t samples,
                                                                    std::optional<float> target) {
  const double deadline = narrate_pass_deadline(track);
  // The track may be longer than the video (padded for loudnorm): the sound ends with the video.
  const std::string cut = fmt::format(",atrim=end_sample={}", samples);
  if (!target) {
    if (auto made = encode(ffmpeg, track, "aresample=48000" + cut, audio, deadline); !made) return made.error();
    return std::optional<SoundLevel>();
  }
  auto measured = narrate_run_ffmpeg(ffmpeg, narrate_measure_args(track, *target), deadline);
  if (!measured) return measured.error().message;
  const auto json = narrate_find_json(*measured);
  if (!json) return narrate_no_measurement(ffmpeg, *measured);
  auto second = narrate_second_pass_filter(*json, *target);
  if (!second) return second.error().message;
  // loudnorm's second pass is exact where its linear gain keeps the peaks under the limit; elsewhere it
  // falls back to its dynamic mode, lands short of the target and squeezes the peaks it leaves, so the
  // limited gain starts from the track as it is.
  const double needed = *target - narrate_loudnorm_value(*json, "input_i").value_or(0);
  const bool linear = narrate_loudnorm_value(*json, "input_tp").value_or(0) + needed <= k_true_peak;
  const std::string base = linear ? *second : std::string("aresample=48000");
  if (auto made = encode(ffmpeg, track, base + cut, audio, deadline); !made) return made.error();
  auto loudness = measure_loudness(ffmpeg, audio, deadline);
  if (!loudness) return loudness.error();
  auto reached = approach_target(*target, *loudness, [&](std::optional<LimitedGain> gain) -> Result<SoundLevel, std::string> {
    const std::string limited = gain ? "," + narrate_limited_gain(*gain) : std::string();
    if (auto made = encode(ffmpeg, track, base + limited + cut, audio, deadline); !made)
      return made.error();
    return measure_loudness(ffmpeg, audio, deadline);
  });
  if (!reached) return reached.error();
  return std::optional<SoundLevel>(reached->level);
}

Result<std::monostate, std::string> narrate_mux_audio(const fs::path& ffmpeg, const fs::path& video,
                                                      const fs::path& audio, const fs::path& mux) {
  // Both streams are copied: the pass reads the whole video, so its size sets the allowance.
  if (auto muxed = narrate_run_ffmpeg(ffmpeg, narrate_mux_args(video, audio, mux), narrate_pass_deadline(video)); !muxed)
    return muxed.error().message;
  std::error_code ec;
  fs::rename(mux, video, ec);
  if (ec) return fmt::format("could not replace {}: {}", video.string(), ec.message());
  return std::monostate{};
}

std::optional<std::string> narration_loudness_note(std::optional<float> target, std::optional<SoundLevel> level) {
  if (!target || !level || !std::isfinite(level->lufs) || std::fabs(*target - level->lufs) <= k_loudness_promise)
    return std::nullopt;
  const std::string peak =
      level->true_peak && std::isfinite(*level->true_peak) ? fmt::format(" at a true peak of {:.1f} dBTP", *level->true_peak) : "";
  if (!peak_held(*level))
    return fmt::format("the sound reaches {:.1f} LUFS{}, off the target {} LUFS: no gain tried held its peaks under "
                       "the {} dBTP allowed",
                       level->lufs, peak, *target, k_true_peak);
  if (level->lufs < *target)
    return fmt::format("the sound reaches {:.1f} LUFS{}, short of the target {} LUFS: a limiter holds its peaks under "
                       "{} dBTP, and more than the {} dB of gain it was given would only squeeze the speech",
                       level->lufs, peak, *target, k_true_peak, k_most_gain);
  return fmt::format("the sound reaches {:.1f} LUFS{}, above the target {} LUFS: a gain of {} dB, the most taken, does "
                     "not bring it lower",
                     level->lufs, peak, *target, -k_most_gain);
}

Json narration_audio_json(std::optional<float> target, std::optional<double> loudness) {
  Json measured;
  if (target && loudness && std::isfinite(*loudness)) measured = Json(std::round(*loudness * 10.0) / 10.0);
  return Json::object({{"codec", "aac"},
                       {"rate", 48000},
                       {"loudness_target_lufs", target ? Json(*target) : Json()},
                       {"loudness_lufs", std::move(measured)}});
}

namespace {

// The sound of the mux command: the video's rate, cut to the video, with its gain, in stereo.
std::string mux_sound_chain(std::uint64_t samples, const std::optional<LimitedGain>& gain = std::nullopt) {
  return fmt::format("aresample=48000,atrim=end_sample={}{},aformat=channel_layouts=stereo", samples,
                     gain ? "," + narrate_limited_gain(*gain) : std::string());
}

}  // namespace

std::optional<MuxGain> narrate_mux_gain(const fs::path& ffmpeg, const fs::path& track, std::uint64_t samples,
                                        float target) {
  // The command's own sound, with a gain or none, measured as it will come out.
  const auto measure = [&](const std::optional<LimitedGain>& gain) -> Result<SoundLevel, std::string> {
    const std::string sound = mux_sound_chain(samples, gain);
    auto measured = narrate_run_ffmpeg(ffmpeg,
                                       {"-hide_banner", "-nostats", "-i", track.string(), "-af",
                                        sound + "," + loudnorm_head(target) + ":print_format=json", "-f", "null", "-"},
                                       narrate_pass_deadline(track));
    if (!measured) return measured.error().message;
    return level_of(ffmpeg, *measured);
  };
  auto plain = measure(std::nullopt);
  if (!plain || !std::isfinite(plain->lufs)) return std::nullopt;
  auto reached = approach_target(target, *plain, measure);
  if (!reached) return std::nullopt;
  return MuxGain{reached->gain, reached->level};
}

std::string narrate_mux_command(const fs::path& video, const fs::path& track, std::uint64_t samples,
                                std::optional<float> target, const std::optional<MuxGain>& measured) {
  std::error_code ignored;
  // A sound at its target as it is needs no gain.
  std::string sound = mux_sound_chain(samples, measured ? measured->gain : std::nullopt);
  if (!measured && target) {
    sound = loudnorm_head(*target) + "," + sound;
  }
  return fmt::format(
      "ffmpeg -y -i {} -i {} -map 0:v -map 1:a -c:v copy -af {} -c:a aac -b:a 160k -ac 2 -shortest narrated.mp4",
      record_shell_quoted(fs::absolute(video, ignored).string()), record_shell_quoted(fs::absolute(track, ignored).string()),
      sound);
}

}  // namespace telvar::desktop
