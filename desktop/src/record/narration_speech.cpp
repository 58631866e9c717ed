#include "record/narration_speech.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/unicode.h"
#include "platform/platform_fs.h"
#include "platform/platform_process.h"
#include "record/record_cards.h"
#include "record/narration_side_files.h"
#include "record/record_compose.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

std::uint32_t u32_at(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t u16_at(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The loudest magnitude of a quiet sample: the edges of a clip up to its first and last louder one are cut.
constexpr int k_quiet_most = 180;
bool loud_sample(std::int16_t sample) { return std::abs(static_cast<int>(sample)) > k_quiet_most; }

// Two lengths in seconds written with as many decimals (three at least, six at most) as show them apart:
// 0.19995 s is not "0.200 s" beside a bound of 0.200 s.
std::pair<std::string, std::string> seconds_apart(double a, double b) {
  for (int decimals = 3;; ++decimals) {
    std::string x = fmt::format("{:.{}f}", a, decimals), y = fmt::format("{:.{}f}", b, decimals);
    if (x != y || decimals == 6) return {std::move(x), std::move(y)};
  }
}

std::string valid_text(std::string_view bytes) {
  std::string out;
  for (std::size_t pos = 0; pos < bytes.size();) unicode::utf8_append(out, unicode::utf8_next(bytes, pos));
  return out;
}

}  // namespace

std::string speech_cache_key(const std::vector<std::string>& command, std::string_view spoken) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto feed = [&hash](std::string_view bytes) {
    for (const char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ULL;
    }
  };
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (i > 0) feed("\x01");
    feed(command[i]);
  }
  feed("\x01");
  feed(spoken);
  return fmt::format("{:016x}", hash);
}

Result<WavSound, std::string> narrate_read_wav(std::string_view b) {
  if (b.size() <= 11 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::string("not a WAV file");
  if (b.size() < 20) return std::string("no fmt chunk");
  bool have_fmt = false, have_data = false;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::string_view data;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string_view id = b.substr(at, 4);
    const std::uint64_t size = u32_at(b, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      if (body + 16 > b.size()) return std::string("bad fmt");
      format = u16_at(b, body);
      channels = u16_at(b, body + 2);
      rate = u32_at(b, body + 4);
      bits = u16_at(b, body + 14);
      have_fmt = true;
    } else if (id == "data") {
      const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(b.size(), body + size));
      data = b.substr(body, end - body);
      have_data = true;
    }
    const std::uint64_t next = body + size + (size % 2);
    if (next > b.size()) break;
    at = static_cast<std::size_t>(next);
  }
  if (!have_fmt) return std::string("no fmt chunk");
  if (!have_data) return std::string("no data chunk");
  if ((format != 1 && format != 65534) || bits != 16)
    return fmt::format("only 16-bit PCM is read (format {}, {} bits)", format, bits);
  if (channels == 0) return std::string("its header gives no channels");
  WavSound sound;
  sound.sample_rate = rate;
  const std::size_t frame = static_cast<std::size_t>(channels) * 2;
  sound.samples.reserve(data.size() / frame);
  for (std::size_t f = 0; f + frame <= data.size(); f += frame) {
    std::int32_t sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += static_cast<std::int16_t>(u16_at(data, f + 2 * c));
    sound.samples.push_back(static_cast<std::int16_t>(sum / static_cast<std::int32_t>(channels)));
  }
  return sound;
}

std::vector<std::int16_t> narrate_trim_quiet(const std::vector<std::int16_t>& samples, std::uint32_t sample_rate) {
  const auto first = std::find_if(samples.begin(), samples.end(), loud_sample);
  if (first == samples.end()) return samples;
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud_sample);
  const std::size_t margin = sample_rate / 20;
  const std::size_t first_index = static_cast<std::size_t>(first - samples.begin());
  const std::size_t last_index = samples.size() - 1 - static_cast<std::size_t>(last - samples.rbegin());
  const std::size_t from = first_index > margin ? first_index - margin : 0;
  const std::size_t to = std::min(samples.size(), last_index + 1 + margin);
  return {samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::string narrate_exit_text(int status) {
  if (status < 0) return fmt::format("exit code: 0x{:x}", static_cast<unsigned>(status));
  return fmt::format("exit code: {}", status);
}

std::string narrate_last_error_line(std::string_view err) {
  const std::string text = valid_text(err);
  const std::string_view trimmed = unicode::trim_white_space(text);
  const auto cut = trimmed.find_last_of('\n');
  return std::string(cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1));
}

Result<fs::path, std::string> narrate_cache_folder(const NarrationSettings& settings) {
  if (settings.cache) return *settings.cache;
  // Shared with other users: only a folder that is ours alone will do.
  const fs::path folder = platform::temp_folder() / "telvar-tts-cache";
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  auto made = platform::make_private_folder(folder);
  if (!made) return fmt::format("could not make {}: {}", folder.string(), made.error().message);
  return *made;
}

namespace {

// Letters, digits and "/._-" only, from the root: any program, and any shell it hands its arguments to,
// reads such a path as the path, whatever quotes stand around it (in a comment, a heredoc,
// $'...' too).
bool plain_path(std::string_view path) {
  if (!path.starts_with('/')) return false;
  return std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '-';
  });
}

// Shells whose "-c" takes a script: a path pasted into that script must come quoted.
bool is_shell(const std::string& program) {
  const std::string name = fs::path(program).filename().string();
  for (const char* shell : {"sh", "bash", "dash", "zsh", "ksh", "mksh", "ash", "posh", "yash", "busybox"})
    if (name == shell) return true;
  return false;
}

// "-c", or a cluster of short options holding c ("-ec"): the next argument is the shell's script.
bool is_script_option(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && arg[1] != '-' && arg.find('c') != std::string_view::npos;
}

// A shell script with each "{wav}" replaced by a reading of the variable that holds the clip's path, fit
// for the quotes it stands in: the path itself never enters the script's text, so no name is run as code.
std::string script_reading_clip_path(std::string_view script) {
  enum class Quote { None, Single, Double } quote = Quote::None;
  std::string out;
  for (std::size_t at = 0; at < script.size();) {
    if (script.substr(at).starts_with("{wav}")) {
      out += quote == Quote::Single   ? "'\"$" + std::string(k_clip_path_variable) + "\"'"
             : quote == Quote::Double ? "${" + std::string(k_clip_path_variable) + "}"
                                      : "\"$" + std::string(k_clip_path_variable) + "\"";
      at += 5;
      continue;
    }
    const char c = script[at];
    if (c == '\\' && quote != Quote::Single && at + 1 < script.size()) {
      out += script.substr(at, 2);
      at += 2;
      continue;
    }
    if (c == '\'' && quote != Quote::Double) quote = quote == Quote::Single ? Quote::None : Quote::Single;
    else if (c == '"' && quote != Quote::Single) quote = quote == Quote::Double ? Quote::None : Quote::Double;
    out += c;
    ++at;
  }
  return out;
}

// A program writing to a stream cannot go back to its header, and leaves a size near 2^31 or 2^32 there
// (espeak-ng's --stdout writes 0x7ffff000 for its sound): such a size says nothing of the length.
bool streamed_size(std::uint64_t size) { return size >= 0x7fff0000u; }

// A clip is cut short when its header claims more than the file holds.
std::optional<std::string> cut_short(std::string_view bytes) {
  // Too short or no RIFF WAVE header at all: narrate_read_wav names what is wrong.
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return std::nullopt;
  const std::uint64_t riff_end = std::uint64_t{u32_at(bytes, 4)} + 8;
  if (!streamed_size(riff_end - 8) && riff_end > bytes.size())
    return fmt::format("cut short: it holds {} of its {} bytes", bytes.size(), riff_end);
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint64_t size = u32_at(bytes, at + 4);
    const std::uint64_t end = at + 8 + size;
    if (bytes.substr(at, 4) == "data" && !streamed_size(size) && end > bytes.size())
      return fmt::format("cut short: its sound holds {} of its {} bytes", bytes.size() - at - 8, size);
    at = static_cast<std::size_t>(std::min<std::uint64_t>(end + (size % 2), bytes.size()));
  }
  return std::nullopt;
}

// Clips are read whole; a clip past this would hold hours of sound.
constexpr std::size_t k_clip_limit = std::size_t{1} << 30;

// Removes the part files of `key` that runs which have ended left behind ("{key}.{pid}-{n}.part.wav"
// whose process is gone); those of running programs are theirs.
void remove_parts_of_ended_runs(const fs::path& cache, const std::string& key) {
  std::error_code ec;
  for (fs::directory_iterator entry(cache, ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(key + ".") || !name.ends_with(".part.wav")) continue;
    const std::string_view owner = std::string_view(name).substr(key.size() + 1);
    long pid = 0;
    const auto [stop, failed] = std::from_chars(owner.data(), owner.data() + owner.size(), pid);
    if (failed != std::errc() || *stop != '-' || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove(entry->path(), ignored);
    }
  }
}

// Why a clip of `size` bytes may have lost its end though its program succeeded: the disk it is on is
// full now (a program that does not check its writes still exits 0), or it reached the file size limit.
std::optional<std::string> write_may_have_failed(const fs::path& clip, std::uintmax_t size) {
  struct statvfs disk {};
  if (::statvfs(clip.c_str(), &disk) == 0) {
    // The blocks kept for the superuser are free to it.
    const auto free_blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    if (free_blocks == 0) return std::string("the disk it is on is full: it may be cut short");
  }
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size >= limit.rlim_cur)
    return fmt::format("it reached the file size limit of {} bytes: it may be cut short", limit.rlim_cur);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> narrate_command_args(const std::vector<std::string>& command, const fs::path& wav) {
  std::vector<std::string> args;
  // A shell may come through another program ("env sh -c ..."): its script follows its -c.
  std::size_t shell = command.size();
  for (std::size_t i = 0; i < command.size() && shell == command.size(); ++i)
    if (is_shell(command[i])) shell = i;
  const std::string path = wav.string();
  // A plain path (the clip's always is) reads as itself wherever it stands in a script, and needs no
  // variable, which a carrier such as "env -i" would clear.
  const bool plain = plain_path(path);
  for (std::size_t i = 1; i < command.size(); ++i) {
    if (!plain && shell < command.size() && i >= shell + 2 && is_script_option(command[i - 1])) {
      args.push_back(script_reading_clip_path(command[i]));
      continue;
    }
    std::string arg = command[i];
    for (std::size_t at = arg.find("{wav}"); at != std::string::npos; at = arg.find("{wav}", at)) {
      arg.replace(at, 5, path);
      at += path.size();
    }
    args.push_back(std::move(arg));
  }
  return args;
}

double narrate_speech_deadline(std::string_view spoken) {
  constexpr double k_start_seconds = 30;  // a program that loads a voice model first
  constexpr double k_seconds_per_byte = 0.1;
  return std::min(k_start_seconds + k_seconds_per_byte * static_cast<double>(spoken.size()), k_speech_most_seconds);
}

std::optional<std::string> narration_text_fault(std::string_view text) {
  const std::size_t chars = unicode::utf8_count(unicode::trim_white_space(text));
  if (chars <= k_narration_most_chars) return std::nullopt;
  return fmt::format("the narration has {} characters: at most {} are spoken in one step", chars,
                     k_narration_most_chars);
}

double narrate_most_clip_seconds(std::string_view spoken) {
  return k_clip_start_seconds + k_most_seconds_per_char * static_cast<double>(unicode::utf8_count(spoken));
}

std::optional<std::string> narration_spoken_fault(const std::vector<Pronunciation>& pronunciations,
                                                  std::string_view text) {
  if (pronunciations.empty()) return std::nullopt;  // the text as it is, bounded by narration_text_fault
  const std::uint64_t chars = narrate_spoken_length(pronunciations, text);
  if (chars <= k_spoken_most_chars) return std::nullopt;
  return fmt::format("the narration has {} characters once its pronunciations are applied: at most {} are spoken in "
                     "one step",
                     chars, k_spoken_most_chars);
}

Result<WavSound, std::string> narrate_check_clip(std::string_view bytes, std::string_view spoken) {
  if (auto cut = cut_short(bytes)) return *cut;
  auto sound = narrate_read_wav(bytes);
  if (!sound) return sound;
  if (sound->sample_rate < k_least_speech_rate)
    return fmt::format("its sample rate is {} Hz: speech has at least {} Hz", sound->sample_rate, k_least_speech_rate);
  const double seconds = static_cast<double>(sound->samples.size()) / sound->sample_rate;
  const double least = static_cast<double>(narration_word_count(spoken)) * k_least_seconds_per_word;
  // Counted in samples, so that a clip of exactly the least length passes (3 x 0.1 is above 0.3 in floats).
  const double least_samples = std::ceil(least * sound->sample_rate - 1e-6);
  if (static_cast<double>(sound->samples.size()) < least_samples) {
    const auto [have, need] = seconds_apart(seconds, least);
    return fmt::format("{} s of sound is too short for {} words (at least {} s)", have, narration_word_count(spoken),
                       need);
  }
  if (const double most = narrate_most_clip_seconds(spoken); seconds > most) {
    const auto [have, bound] = seconds_apart(seconds, most);
    return fmt::format("{} s of sound is far too long for {} characters (at most {} s)", have,
                       unicode::utf8_count(spoken), bound);
  }
  // A clip of silence (espeak-ng speaks "-" or "♪" as 0.3 s of it) is no speech of the text, and a track
  // of nothing else cannot be brought to a loudness.
  if (std::none_of(sound->samples.begin(), sound->samples.end(), loud_sample))
    return fmt::format("it holds only silence (no sample above {} of 32767): nothing of the text was spoken",
                       k_quiet_most);
  return sound;
}

namespace {

// A folder of this run's own for the program's clip, removed with all the program left in it. Its path is
// plain (plain_path): the output folder's name, which may hold what a shell runs, never reaches the program.
class ClipFolder {
 public:
  static Result<ClipFolder, std::string> make() {
    fs::path base = platform::temp_folder();
    if (!plain_path(base.string())) base = "/tmp";
    std::string pattern = (base / "telvar-speech-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      return fmt::format("could not make a folder for the clip in {}: {}", base.string(),
                         std::error_code(errno, std::generic_category()).message());
    ClipFolder made;
    made.folder_ = pattern;
    return made;
  }
  ClipFolder(ClipFolder&& other) noexcept : folder_(std::exchange(other.folder_, fs::path())) {}
  ClipFolder& operator=(ClipFolder&&) = delete;
  ~ClipFolder() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);  // links in it are removed, never followed
  }
  fs::path clip() const { return folder_ / "clip.wav"; }

 private:
  ClipFolder() = default;
  fs::path folder_;
};

// What a program left at the clip's name when it is not a file.
std::optional<std::string> not_a_clip(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular:
      return std::nullopt;
    case fs::file_type::directory:
      return std::string("it left a folder in place of the clip");
    case fs::file_type::symlink:
      return std::string("it left a symbolic link in place of the clip");
    default:
      return std::string("it left something other than a file in place of the clip");
  }
}

// The most bytes a clip of `spoken` can take: its longest sound at 48 kHz in stereo, and room for chunks.
std::size_t clip_byte_limit(std::string_view spoken) {
  const double bytes = narrate_most_clip_seconds(spoken) * 48000 * 4 + (1 << 20);
  return bytes >= static_cast<double>(k_clip_limit) ? k_clip_limit : static_cast<std::size_t>(bytes);
}

}  // namespace

Result<WavSound, std::string> narrate_synthesize(const std::vector<std::string>& command, const fs::path& cache,
                                                 std::string_view spoken, std::optional<double> deadline_seconds) {
  const std::string key = speech_cache_key(command, spoken);
  const fs::path finished = cache / (key + ".wav");
  std::error_code ec;
  fs::create_directories(cache, ec);
  if (ec) return fmt::format("could not make {}: {}", cache.string(), ec.message());
  // A clip in the cache was checked when it came in; one that no longer reads (damaged, or kept by an
  // older version without the check) is spoken again rather than failing every run. A folder or link at
  // its name (an older version renamed what the program left) is no clip either.
  const fs::file_type cached = fs::symlink_status(finished, ec).type();
  if (cached == fs::file_type::regular) {
    if (auto bytes = platform::read_file_bounded(finished, clip_byte_limit(spoken)))
      if (auto sound = narrate_check_clip(*bytes, spoken)) {
        sound->samples = narrate_trim_quiet(sound->samples, sound->sample_rate);
        return sound;
      }
  }
  if (cached != fs::file_type::not_found) fs::remove_all(finished, ec);
  remove_parts_of_ended_runs(cache, key);
  auto folder = ClipFolder::make();
  if (!folder) return std::move(folder).error();
  const fs::path clip = folder->clip();
  platform::SpawnOptions options;
  options.stdout_mode = platform::StreamMode::Null;
  options.output_limit = 64 * 1024;  // the last line is what is reported
  options.stop_on_signal = true;
  options.extra_env.emplace_back(k_clip_path_variable, clip.string());
  auto child = platform::process_spawn(command.front(), narrate_command_args(command, clip), options);
  if (!child) {
    return fmt::format("could not start the text-to-speech program {}: {}", command.front(),
                       platform::process_spawn_reason(child.error().message, command.front()));
  }
  auto ran = child->communicate(std::string(spoken) + "\n",
                                platform::deadline_in(deadline_seconds.value_or(narrate_speech_deadline(spoken))));
  if (!ran) return fmt::format("text-to-speech: {}", ran.error().message);
  const fs::file_type left = fs::symlink_status(clip, ec).type();
  if (ran->status != 0 || left == fs::file_type::not_found) {
    // Never an empty reason: a program that said nothing is told as such, one that exited 0 by what it
    // did not do.
    std::string said = narrate_last_error_line(ran->err);
    std::string reason = ran->status != 0 ? said : "it wrote no clip at {wav}";
    if (ran->status == 0 && !said.empty()) reason += "; its last words: " + said;
    if (reason.empty()) reason = "it wrote nothing on its error output";
    return fmt::format("the text-to-speech program failed ({}): {}", narrate_exit_text(ran->status),
                       unicode::echo_cut(reason));
  }
  const auto bad_clip = [&](const std::string& why) {
    return fmt::format("the text-to-speech program {} wrote a bad clip: {}", command.front(), why);
  };
  if (auto what = not_a_clip(left)) return bad_clip(*what);
  // Only a clip that reads whole, of a length its words can have, enters the cache: a full disk leaves a
  // short clip behind a program that still says it succeeded.
  auto bytes = platform::read_file_bounded(clip, clip_byte_limit(spoken));
  if (!bytes) return fmt::format("could not read {}: {}", clip.string(), bytes.error().message);
  // A full disk or the file size limit comes first: a clip cut short by either would be told as too short.
  if (auto cut = write_may_have_failed(clip, bytes->size())) return bad_clip(*cut);
  auto sound = narrate_check_clip(*bytes, spoken);
  if (!sound) return bad_clip(sound.error());
  // The cache takes a copy written here, under a name of this run's own (runs that share the cache never
  // write, or delete, each other's clips); the finished clip comes in by a rename, whole.
  static std::atomic<std::uint64_t> serial{0};
  const fs::path part = cache / fmt::format("{}.{}-{}.part.wav", key, ::getpid(), serial.fetch_add(1));
  if (auto kept = platform::write_new_file(part, *bytes); !kept)
    return fmt::format("could not keep {}: {}", finished.string(), kept.error().message);
  fs::rename(part, finished, ec);
  if (ec) {
    const std::string reason = ec.message();
    fs::remove(part, ec);
    return fmt::format("could not keep {}: {}", finished.string(), reason);
  }
  sound->samples = narrate_trim_quiet(sound->samples, sound->sample_rate);
  return sound;
}

Result<WavSound, std::string> narrate_clip(const NarrationSettings& settings, std::string_view text) {
  if (!settings.command) throw Defect("narrate_clip needs a command");
  const std::string spoken = narrate_apply_pronunciations(settings.pronunciations, text);
  auto cache = narrate_cache_folder(settings);
  if (!cache) return std::move(cache).error();
  return narrate_synthesize(*settings.command, *cache, spoken);
}

std::uint64_t narration_frames(float seconds, std::uint32_t fps) {
  const float frames = std::round(std::max(0.0f, seconds) * static_cast<float>(fps));
  if (!(frames >= 0.0f)) return 0;
  if (frames >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(frames);
}

std::size_t narration_word_count(std::string_view text) {
  std::size_t words = 0;
  for (std::size_t pos = unicode::skip_white_spaces(text, 0); pos < text.size();
       pos = unicode::skip_white_spaces(text, pos)) {
    ++words;
    while (pos < text.size()) {
      std::size_t probe = pos;
      if (unicode::skip_white_space(text, probe)) break;
      unicode::utf8_next(text, pos);
    }
  }
  return words;
}

float narration_silent_seconds(std::string_view text) {
  return std::max(static_cast<float>(narration_word_count(text)) / 2.5f, 0.8f);
}

NarrationPlace narration_place(std::uint64_t start, float seconds, float pad, std::uint32_t fps) {
  const auto after = [start](std::uint64_t frames) {
    frames = std::max<std::uint64_t>(1, frames);
    return frames > std::numeric_limits<std::uint64_t>::max() - start ? std::numeric_limits<std::uint64_t>::max()
                                                                        : start + frames;
  };
  NarrationPlace place;
  place.until = after(narration_frames(seconds + pad, fps));
  place.end_frame = after(narration_frames(seconds + std::min(pad, 0.3f), fps));
  const double total = static_cast<double>(seconds + pad);
  place.seconds = std::isfinite(total) ? Json(std::round(total * 1000.0) / 1000.0) : Json();
  return place;
}

NarrationPlaced narration_record_call(Recording& recording, std::string_view text, std::optional<WavSound> clip,
                                      const NarrationSettings& settings) {
  const std::uint64_t start = recording.frames;
  float seconds = 0.0f;
  if (clip) {
    seconds = static_cast<float>(clip->samples.size()) / static_cast<float>(std::max<std::uint32_t>(clip->sample_rate, 1));
  } else {
    seconds = narration_silent_seconds(text);
    ++recording.silent_clips;
  }
  const NarrationPlace place = narration_place(start, seconds, recording.narration.pad, recording.fps);
  recording.narration_until = place.until;
  recording.narration_cues.push_back({start, place.end_frame, std::string(unicode::trim_white_space(text))});
  Json result = Json::object({{"seconds", place.seconds}, {"spoken", clip.has_value()}});
  if (clip) {
    recording.narration_clips.push_back({start, std::move(clip->samples), clip->sample_rate});
  } else {
    result.set("note", narration_silent_note(settings));
  }
  return {std::move(result), seconds + recording.narration.pad};
}

Result<Json, std::string> narrate_speak(Recording* recording, const NarrationSettings& settings,
                                        bool& silent_note_shown, std::string_view text,
                                        const std::optional<std::string>& caption, bool block, std::FILE* err) {
  if (auto fault = narration_text_fault(text)) return std::move(*fault);
  if (auto fault = narration_spoken_fault(settings.pronunciations, text)) return std::move(*fault);
  std::optional<WavSound> clip;
  if (settings.command) {
    auto spoken = narrate_clip(settings, text);
    if (!spoken) return std::move(spoken).error();
    clip = std::move(*spoken);
  }
  if (recording == nullptr) return std::string("nothing is being recorded");
  // A clip never starts while the one before, with its pad, or the caption on screen still runs.
  std::uint64_t free_from = recording->narration_until;
  if (recording->caption) free_from = std::max(free_from, recording->caption->end_frame);
  if (auto caught_up = record_compose_until(*recording, free_from); !caught_up) return caught_up.error();
  const bool spoken = clip.has_value();
  NarrationPlaced placed = narration_record_call(*recording, text, std::move(clip), settings);
  if (caption && !unicode::trim_white_space(*caption).empty())
    if (auto shown = record_caption(*recording, *caption, placed.seconds); !shown) return shown.error();
  if (block)
    if (auto waited = record_compose_until(*recording, recording->narration_until); !waited) return waited.error();
  if (!spoken && !silent_note_shown) {
    silent_note_shown = true;
    std::fputs(narration_silent_line(settings).c_str(), err);
    std::fflush(err);
  }
  return std::move(placed.result);
}

std::string narration_silent_note(const NarrationSettings& settings) {
  return fmt::format("{}: the video stays silent here; the text goes into the subtitles and the narration script",
                     settings.problem.value_or("no text-to-speech program"));
}

std::string narration_silent_line(const NarrationSettings& settings) {
  return fmt::format("narration: {}; the video is made silent, with subtitles and a narration script\n",
                     settings.problem.value_or("no text-to-speech program"));
}

}  // namespace telvar::desktop
