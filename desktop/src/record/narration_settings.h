// How narration texts become speech: the script's "narration" object, pronunciation lists and the
// rewriting of a text by them before it is spoken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

struct Pronunciation {
  std::string written;  // never empty
  std::string spoken;   // may be empty: the word is dropped
};

// The folder of spoken clips in a run's output folder, when the narration names no cache of its own.
inline constexpr std::string_view k_speech_cache_folder = "tts-cache";

// Exactly one of `command` and `problem` is set once parsed; `voice` is empty when `problem` is.
struct NarrationSettings {
  std::string voice;
  std::vector<Pronunciation> pronunciations;  // tried in order: longer `written` first
  std::optional<std::vector<std::string>> command;  // program, then arguments; "{wav}" is the output file
  std::optional<std::string> problem;               // why nothing can speak
  std::optional<std::filesystem::path> cache;
  std::optional<float> loudness = -16.0f;  // LUFS; none: no normalisation
  float pad = 0.45f;                        // seconds of silence after each clip
};

// Reads the "narration" member (none behaves as {}); relative file names are taken from `base`.
Result<NarrationSettings, std::string> narrate_settings_parse(const std::optional<Json>& value,
                                                              const std::filesystem::path& base);
Result<std::vector<Pronunciation>, std::string> narrate_pronunciations_parse(const Json& value);
std::string narrate_apply_pronunciations(const std::vector<Pronunciation>& pairs, std::string_view text);
// The characters of narrate_apply_pronunciations' text, counted without making it: the bound on what is
// spoken is checked before a spoken form of any size is written out.
std::uint64_t narrate_spoken_length(const std::vector<Pronunciation>& pairs, std::string_view text);
// A pronunciation file is a list of words a person keeps, never near this size.
inline constexpr std::size_t k_pronunciation_file_limit = std::size_t{1} << 20;
NarrationSettings narrate_settings_clone(const NarrationSettings& settings);

std::filesystem::path narrate_resolve_path(const std::filesystem::path& base, const std::string& name);
// The voice file's name without its extension and without any trailing ".onnx".
std::string narrate_voice_name_from_file(const std::filesystem::path& voice);

}  // namespace telvar::desktop
