/*
 * Turns the "narration" object of a script into settings: a speech command with {wav} for the
 * output file, a voice name, pause, loudness, cache and pronunciation pairs. Parsing first refuses
 * unknown or wrongly typed members, then reads the values, and last takes the given command or
 * puts one together for Piper or espeak-ng. Faulty settings are returned as an error, while a
 * missing program or voice is noted in `problem` of settings that are still returned. Rewriting a
 * text and counting its spoken length share one scan, so the count fits the text that is spoken.
 */
#include "record/narration_settings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>

#include "base/num.h"
#include "action/action_readers.h"
#include "base/unicode.h"
#include "platform/platform_env.h"
#include "platform/platform_fs.h"
#include "platform/platform_process.h"
#include "record/recording.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// A JSON number whose value is finite; anything else counts as not a number.
std::optional<double> finite_number(const Json* value) {
  // Null stands for a member that is not there, so callers can pass the result of find() straight
  // in.
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double x = value->as_double();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

const std::string* text_member(const Json& object, std::string_view key) { return object.find_string(key); }

constexpr const char* k_command_form = R"("command" is a list: the program and its arguments, with {wav} for the file)";

// Whether a written word may begin at `i`, which must lie inside the text. It may at the start,
// after anything but a letter or digit, and where a unit follows an ASCII digit: "kg" begins in
// "3kg", but "5" does not in "35" and "kg" does not in "akg".
bool starts_match(const std::u32string& text, std::size_t i) {
  if (i == 0) return true;
  const char32_t before = text[i - 1];
  if (!(unicode::is_alphabetic(before) || unicode::is_numeric(before))) return true;
  const bool digit_before = before >= U'0' && before <= U'9';
  const bool digit_here = text[i] >= U'0' && text[i] <= U'9';
  return digit_before && !digit_here;
}

bool is_alphanumeric(char32_t c) { return unicode::is_alphabetic(c) || unicode::is_numeric(c); }

// The file's text, or nothing with `error` set.
std::optional<std::string> read_text_file(const fs::path& path, std::size_t limit, std::string& error) {
  auto text = platform::read_file_bounded(path, limit);
  if (!text) {
    error = text.error().message;
    return std::nullopt;
  }
  // Checked once here, so the JSON parser gets valid text and the message names the real cause.
  if (!unicode::utf8_valid(*text)) {
    error = "the file is not UTF-8 text";
    return std::nullopt;
  }
  return std::move(*text);
}

// The shortest decimal that reads back to the same double, never with an exponent (3 stays 3).
std::string plain_number(double x) {
  std::string text = fmt::format("{}", x);
  // 1e-07 is written with 0, 1, 2 and more decimals until "0.0000001" reads back as the same
  // number, at 7. The smallest double, about 5e-324, needs 324 decimals, so the limit of 340
  // covers them all.
  if (text.find_first_of("eE") != std::string::npos) {
    // Shortest digits first; the fixed form then needs as many decimals as the exponent asks for.
    for (int decimals = 0; decimals <= 340; ++decimals) {
      std::string fixed = fmt::format("{:.{}f}", x, decimals);
      if (std::strtod(fixed.c_str(), nullptr) == x) return fixed;
    }
  }
  return text;
}

// Whether the program starts from the PATH. One that hangs is killed with its handle after the wait.
bool program_on_path(const std::string& program, const std::string& argument) {
  platform::SpawnOptions options;
  // The probe neither waits for input nor prints its help or version text among the program's own
  // output.
  options.stdin_mode = options.stdout_mode = options.stderr_mode = platform::StreamMode::Null;
  auto probe = platform::process_spawn(program, {argument}, options);
  if (!probe) return false;
  constexpr std::chrono::seconds k_probe_limit{10};
  // The result of the wait is not looked at: a program that started counts as found, whatever
  // status it ends with.
  probe->wait_for(k_probe_limit);
  return true;
}

// Ends in one of two ways: with `command` and `voice` filled in, or with `problem` saying what is
// missing. For the program as for the voice, the script's member comes before the environment
// variable.
void piper_branch(const Json& object, const fs::path& base, NarrationSettings& settings) {
  std::optional<std::string> program;
  // A path from the script is resolved against `base`; one from the environment is taken as it
  // stands.
  if (const std::string* piper = text_member(object, "piper"))
    program = narrate_resolve_path(base, *piper).string();
  else
    program = platform::env_get("TELVAR_PIPER");
  std::optional<std::string> voice;
  if (const std::string* named = text_member(object, "voice"))
    voice = narrate_resolve_path(base, *named).string();
  else
    voice = platform::env_get("TELVAR_PIPER_VOICE");

  std::error_code ec;
  if (program) {
    // symlink_status looks at the link itself, so a link counts as there even when its target is
    // gone. With `ec` a failed look does not throw.
    if (!fs::exists(fs::symlink_status(*program, ec))) {
      settings.problem = fmt::format("the Piper program {} is not there", *program);
      return;
    }
  } else if (program_on_path("piper", "--help")) {
    // Reached when neither the script nor TELVAR_PIPER names a program. The bare name is kept, so
    // the PATH is searched again when the command is started.
    program = "piper";
  } else if (program_on_path("espeak-ng", "--version")) {
    // Debian packages no Piper; espeak-ng speaks then, through the same command form a script may give.
    settings.command = std::vector<std::string>{"espeak-ng", "--stdin", "-w", "{wav}"};
    settings.voice = "espeak-ng";
    return;
  } else {
    settings.problem =
        "no text-to-speech program was found (\"piper\" or \"command\" in the script's narration, TELVAR_PIPER, "
        "or piper or espeak-ng on the PATH)";
    return;
  }
  // Piper has no voice of its own to fall back on, so a program without a voice is a problem, not
  // a default.
  if (!voice) {
    settings.problem = "no voice is given (\"voice\" in the script's narration, or TELVAR_PIPER_VOICE)";
    return;
  }
  if (!fs::exists(fs::symlink_status(*voice, ec))) {
    settings.problem = fmt::format("the voice {} is not there", *voice);
    return;
  }
  // The order of a flag and its value matters, as each item becomes one argument. {wav} stays in
  // as a placeholder for the file.
  std::vector<std::string> command{*program, "--model", *voice, "--output_file", "{wav}", "--quiet"};
  static constexpr std::pair<std::string_view, std::string_view> k_options[] = {
      {"length_scale", "--length_scale"}, {"noise_scale", "--noise_scale"}, {"noise_w", "--noise_w"},
      {"speaker", "--speaker"},           {"sentence_silence", "--sentence_silence"}};
  for (const auto& [member, flag] : k_options) {
    // A member left out adds nothing, and Piper's own default holds. A "length_scale" of 1.2 adds
    // the two arguments "--length_scale" and "1.2".
    if (const auto x = finite_number(object.find(member))) {
      command.emplace_back(flag);
      command.push_back(plain_number(*x));
    }
  }
  settings.command = std::move(command);
  if (const std::string* name = text_member(object, "voice_name"))
    settings.voice = *name;
  else
    settings.voice = narrate_voice_name_from_file(*voice);
}

// Every member the parser accepts. A new setting has to be added here as well, or scripts that use
// it are refused.
constexpr std::string_view k_narration_keys[] = {
    "pad",   "loudness", "pronunciations", "pronunciation", "cache",       "command", "voice_name",
    "piper", "voice",    "length_scale",   "noise_scale",   "noise_w", "speaker", "sentence_silence"};

// A member nothing reads would be taken and do nothing: a misspelt "loudnes" leaves the loudness as it
// was without a word. So would pairs written under the file's key, and an empty file name.
std::optional<std::string> settings_kind_fault(const Json& object) {
  if (auto fault = action_unknown_key(object, R"("narration")", "setting", k_narration_keys)) return fault;
  if (const Json* file = object.find("pronunciations"); file != nullptr && (file->is_object() || file->is_array()))
    return std::string(R"("pronunciations" names a file; pairs written in place go under "pronunciation")");
  for (const char* key : {"piper", "voice", "cache"})
    if (const std::string* name = text_member(object, key); name != nullptr && name->empty())
      return fmt::format(R"("{}" is empty: name a file, or leave it out)", key);
  // "pad", "loudness" and "pronunciation" are left out because narrate_settings_parse checks their
  // values itself, with messages that name the range or the form.
  static constexpr MemberRule k_kinds[] = {
      {"pronunciations", MemberKind::Text}, {"cache", MemberKind::Text},        {"command", MemberKind::TextList},
      {"voice_name", MemberKind::Text},     {"piper", MemberKind::Text},        {"voice", MemberKind::Text},
      {"length_scale", MemberKind::Number}, {"noise_scale", MemberKind::Number}, {"noise_w", MemberKind::Number},
      {"speaker", MemberKind::Number},      {"sentence_silence", MemberKind::Number}};
  if (auto fault = action_member_kind_fault(object, "", k_kinds)) return fault;
  if (const Json* command = object.find("command"); command != nullptr && command->is_array()) {
    // The command names the program and its voice: Piper's settings beside it would go to no program.
    for (const char* key : {"piper", "voice", "length_scale", "noise_scale", "noise_w", "speaker", "sentence_silence"})
      if (const Json* unused = object.find(key); unused != nullptr && !unused->is_null())
        return fmt::format(R"("{}" is a setting of Piper, which does nothing beside "command")", key);
    std::size_t number = 0;
    for (const Json& item : command->items()) {
      // Counted before the check, so the message numbers the items from 1.
      ++number;
      // The program would be started with the item cut at its NUL: another program, or other arguments.
      if (item.is_string() && item.as_string().find('\0') != std::string::npos)
        return fmt::format(R"("command": item {} holds U+0000, which no argument of a program can hold)", number);
    }
  }
  return std::nullopt;
}

}  // namespace

// With the base "/talk", "v.onnx" becomes "/talk/v.onnx". An absolute name, or any name when the
// base is empty, is returned unchanged.
fs::path narrate_resolve_path(const fs::path& base, const std::string& name) {
  const fs::path path(name);
  if (path.is_absolute() || base.empty()) return path;
  return base / path;
}

std::string narrate_voice_name_from_file(const fs::path& voice) {
  const fs::path file = voice.filename();
  std::string name = file.string();
  if (name.empty() || name == "." || name == "..") return {};
  // Drops the last extension, but not a dot at the very start, so ".hidden" keeps its name.
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  std::u32string chars;
  // Bytes that are no UTF-8 are shown as U+FFFD.
  for (std::size_t pos = 0; pos < name.size();) chars.push_back(unicode::utf8_next(name, pos));
  name = unicode::utf8_encode(chars);
  static constexpr std::string_view k_onnx = ".onnx";
  // Takes off what the first step left: "a.onnx.json" has become "a.onnx" and ends as "a". A file
  // called just ".onnx" ends as an empty name.
  while (name.size() >= k_onnx.size() && name.compare(name.size() - k_onnx.size(), k_onnx.size(), k_onnx) == 0)
    name.erase(name.size() - k_onnx.size());
  return name;
}

// Accepts an object of written and spoken forms or a list of such pairs, and returns them in the
// order in which the scan must try them. The first faulty entry refuses the whole list.
Result<std::vector<Pronunciation>, std::string> narrate_pronunciations_parse(const Json& value) {
  std::vector<Pronunciation> pairs;
  if (value.is_object()) {
    for (const auto& [name, spoken] : value.pairs()) {
      // Names that begin with an underscore are passed over, whatever their value. An empty name
      // goes on and is refused below.
      if (!name.empty() && name[0] == '_') continue;
      // Written as a JSON text, so a control character or NUL in the word cannot break the message.
      if (!spoken.is_string())
        return fmt::format("{}: the spoken form is text", json_write(Json(unicode::echo_cut(name))));
      pairs.push_back({name, spoken.as_string()});
    }
  } else if (value.is_array()) {
    for (const Json& entry : value.items()) {
      if (!entry.is_array() || entry.size() != 2 || !entry.items()[0].is_string() || !entry.items()[1].is_string())
        return std::string("each entry is [\"written\", \"spoken\"]");
      pairs.push_back({entry.items()[0].as_string(), entry.items()[1].as_string()});
    }
  } else {
    return std::string("a pronunciation list is an object {\"written\": \"spoken\"}");
  }
  // A word no narration can hold would never apply: it is refused, not kept to do nothing.
  for (const Pronunciation& pair : pairs) {
    if (pair.written.empty())
      return fmt::format("the written word for {} is empty, and an empty word never applies",
                         json_write(Json(unicode::echo_cut(pair.spoken))));
    if (pair.written.find('\0') != std::string::npos)
      return fmt::format("the written word {} holds U+0000 (NUL), which no narration holds, so it never applies",
                         json_write(Json(unicode::echo_cut(pair.written))));
  }
  // Longer words come first, because the scan takes the first pair that fits: "kW h" has to be
  // tried before "kW". Length is counted in characters, not bytes, and equal lengths go by the
  // text. The sort is stable, so of two pairs for the same word the one given first wins.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pronunciation& a, const Pronunciation& b) {
    const std::size_t na = unicode::utf8_count(a.written), nb = unicode::utf8_count(b.written);
    if (na != nb) return na > nb;
    return a.written < b.written;
  });
  return pairs;
}

namespace {

std::u32string decoded(std::string_view text) {
  std::u32string chars;
  for (std::size_t pos = 0; pos < text.size();) chars.push_back(unicode::utf8_next(text, pos));
  return chars;
}

// The rewriting of `text` by `pairs`, told as it goes: `keep` gets each character copied as it is, `speak`
// the index of each pair that matched and whether a space comes before its spoken form.
template <class Keep, class Speak>
void rewrite_scan(const std::vector<Pronunciation>& pairs, std::string_view text, Keep keep, Speak speak) {
  // Works on whole characters, so the looks at the neighbours before and after a word cannot land
  // inside a UTF-8 sequence.
  const std::u32string chars = decoded(text);
  std::vector<std::u32string> written;
  written.reserve(pairs.size());
  // The pairs that begin with each character, in list order: a position tries only those.
  std::unordered_map<char32_t, std::vector<std::size_t>> by_first;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    written.push_back(decoded(pairs[p].written));
    // An empty word has no first character to file it under, and calling front() on it would be
    // undefined.
    if (!written.back().empty()) by_first[written.back().front()].push_back(p);
  }
  std::size_t i = 0;
  while (i < chars.size()) {
    bool matched = false;
    const auto candidates = by_first.find(chars[i]);
    // The start rule depends on the position alone, so it is asked once and not for every
    // candidate.
    if (candidates != by_first.end() && starts_match(chars, i)) {
      for (const std::size_t p : candidates->second) {
        const std::u32string& w = written[p];
        // Near the end of the text the compared piece is shorter than the word, which counts as
        // different.
        if (chars.compare(i, w.size(), w) != 0) continue;
        const std::size_t end = i + w.size();
        // The word must end here too: "cat" does not apply in "category". A shorter candidate may
        // still fit, so the search goes on.
        if (end < chars.size() && is_alphanumeric(chars[end])) continue;
        // A space is asked for when an ASCII digit comes right before, so with "kg" spoken as
        // "kilograms", "5kg" becomes "5 kilograms" and not "5kilograms".
        speak(p, i > 0 && chars[i - 1] >= U'0' && chars[i - 1] <= U'9');
        // Goes on behind the written word. Spoken forms are not scanned again, so one pair cannot
        // set off another or loop.
        i = end;
        matched = true;
        break;
      }
    }
    if (!matched) keep(chars[i++]);
  }
}

}  // namespace

std::string narrate_apply_pronunciations(const std::vector<Pronunciation>& pairs, std::string_view text) {
  // With no pairs the text is returned byte for byte, without being decoded and encoded again.
  if (pairs.empty()) return std::string(text);
  std::string out;
  rewrite_scan(
      pairs, text, [&out](char32_t c) { unicode::utf8_append(out, c); },
      [&](std::size_t p, bool space) {
        if (space) out.push_back(' ');
        out += pairs[p].spoken;
      });
  return out;
}

// The number of characters narrate_apply_pronunciations would produce, without building the text.
// "5kg" with "kg" spoken as "kilograms" gives 1 for the digit, 1 for the space and 9 for the word:
// 11.
std::uint64_t narrate_spoken_length(const std::vector<Pronunciation>& pairs, std::string_view text) {
  if (pairs.empty()) return unicode::utf8_count(text);
  std::vector<std::uint64_t> spoken_chars;
  spoken_chars.reserve(pairs.size());
  // Counted once for each pair up front, as a pair may match many times in a long text.
  for (const Pronunciation& pair : pairs) spoken_chars.push_back(unicode::utf8_count(pair.spoken));
  std::uint64_t chars = 0;
  rewrite_scan(
      pairs, text, [&chars](char32_t) { ++chars; },
      [&](std::size_t p, bool space) { chars += spoken_chars[p] + (space ? 1 : 0); });
  return chars;
}

NarrationSettings narrate_settings_clone(const NarrationSettings& settings) { return settings; }

// Without a value the settings are those of an empty object: the defaults, with the program and
// voice looked for in the environment and on the PATH.
Result<NarrationSettings, std::string> narrate_settings_parse(const std::optional<Json>& value, const fs::path& base) {
  const Json empty = Json::object();
  const Json& object = value ? *value : empty;
  if (!object.is_object())
    return std::string("\"narration\" is an object: {\"piper\": ..., \"voice\": ..., \"pronunciations\": ...}");
  NarrationSettings settings;
  // Has to run before the values are read: the code below passes over text members of the wrong
  // type as if they were not given.
  if (auto fault = settings_kind_fault(object)) return std::move(*fault);
  // Every system call would cut a name at a NUL and read or make another file.
  for (const char* key : {"piper", "voice", "pronunciations", "cache"})
    if (const std::string* name = text_member(object, key))
      if (auto fault = record_file_name_fault(*name)) return fmt::format("\"{}\": {}", key, *fault);

  if (const Json* pad = object.find("pad")) {
    // A null or non-numeric pad gives no number and is refused like one out of range; leaving the
    // member out keeps the default.
    const auto x = finite_number(pad);
    if (!x || *x < 0.0 || *x > 5.0) return std::string("\"pad\" is 0 to 5 seconds");
    settings.pad = static_cast<float>(*x);
  }
  if (const Json* loudness = object.find("loudness")) {
    // Null and false both switch the loudness setting off, which differs from leaving it out: that
    // keeps the default. `true` falls through to the number check and is refused.
    if (loudness->is_null() || (loudness->is_bool() && !loudness->as_bool())) {
      settings.loudness.reset();
    } else {
      const auto x = finite_number(loudness);
      if (!x || *x < -40.0 || *x > -5.0) return std::string("\"loudness\" is -40 to -5 LUFS, or false");
      settings.loudness = static_cast<float>(*x);
    }
  }
  // When a script gives both a file and pairs in place, the file is used and the pairs are not
  // read.
  if (const std::string* file = text_member(object, "pronunciations")) {
    const fs::path path = narrate_resolve_path(base, *file);
    std::string error;
    const auto text = read_text_file(path, k_pronunciation_file_limit, error);
    if (!text) return fmt::format("could not read {}: {}", path.string(), error);
    auto json = json_parse(*text);
    if (!json) return fmt::format("{}: {}", path.string(), json.error().message);
    auto pairs = narrate_pronunciations_parse(*json);
    if (!pairs) return std::move(pairs).error();
    settings.pronunciations = std::move(*pairs);
  } else if (const Json* inline_pairs = object.find("pronunciation")) {
    auto pairs = narrate_pronunciations_parse(*inline_pairs);
    if (!pairs) return std::move(pairs).error();
    settings.pronunciations = std::move(*pairs);
  }
  // The script's folder is resolved against `base` and comes before the variable, whose path is
  // taken as it stands.
  if (const std::string* cache = text_member(object, "cache"))
    settings.cache = narrate_resolve_path(base, *cache);
  else if (auto env = platform::env_get("TELVAR_TTS_CACHE"); env && !env->empty())  // set empty: not set
    settings.cache = fs::path(*env);

  const Json* command = object.find("command");
  if (command != nullptr && command->is_array()) {
    std::vector<std::string> items;
    for (const Json& item : command->items())
      if (item.is_string()) items.push_back(item.as_string());
    if (items.empty()) return std::string(k_command_form);
    const std::string* name = text_member(object, "voice_name");
    // Without a "voice_name" the program lends its name: ["say-it", "{wav}"] gives the voice
    // "say-it". This has to come before the next line, which moves the items away.
    settings.voice = name ? *name : items.front();
    settings.command = std::move(items);
    return settings;
  }
  // Reached without a "command" list. What is missing ends up in `problem`, so the caller still
  // gets the pad, loudness, cache and pronunciations read above.
  piper_branch(object, base, settings);
  return settings;
}

}  // namespace telvar::desktop
