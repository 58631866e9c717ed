/*
 * Checks how the narration object of a script becomes settings, and how its pronunciation list
 * rewrites text. JSON goes through parse and settings_of into narrate_settings_parse, which gives
 * either settings or one error text. Two kinds of trouble are kept apart: a value of the wrong
 * kind or range fails the parse, while a missing program or voice still gives settings, with the
 * reason in problem. The fixture fixes the environment variables that would let the machine's own
 * set-up leak in, and puts them back afterwards. Programs, voices and word lists are small files
 * made in temporary folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/json.h"
#include "platform/platform_env.h"
#include "automation/step_runner.h"
#include "record/narration_settings.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// Text that is not JSON fails the test but does not stop it; the caller then goes on with a
// default Json. Expected refusals must therefore be well-formed JSON, so that the error comes from
// the settings and not from here.
Json parse(std::string_view text) {
  auto json = json_parse(text);
  EXPECT_TRUE(json.ok()) << text;
  return json ? *json : Json();
}

// Relative file names in the settings are resolved against base, which stands for the script's
// folder.
Result<NarrationSettings, std::string> settings_of(std::string_view text, const fs::path& base = {}) {
  return narrate_settings_parse(parse(text), base);
}

// An unexpected success gives a text that no error equals, so the comparison fails with a readable
// difference.
std::string error_of(std::string_view text) {
  auto settings = settings_of(text);
  return settings ? "(parsed)" : settings.error();
}

// The Piper branch must never find a program on the test machine: it is told of one that is not there.
class NarrationSettings_ : public testing::Test {
 protected:
  void SetUp() override {
    // The old values are kept as optionals, since an unset variable is not the same as an empty
    // one; setting nullopt removes the variable again.
    saved_piper_ = platform::env_get("TELVAR_PIPER");
    saved_cache_ = platform::env_get("TELVAR_TTS_CACHE");
    platform::env_set("TELVAR_PIPER", "/nonexistent/piper");
    // A cache folder set on the test machine would otherwise show up in tests that expect none.
    platform::env_set("TELVAR_TTS_CACHE", std::nullopt);
  }
  // gtest calls this even after a failed assertion in the test, so changes made to these two
  // variables inside a test do not reach the next one.
  void TearDown() override {
    platform::env_set("TELVAR_PIPER", saved_piper_);
    platform::env_set("TELVAR_TTS_CACHE", saved_cache_);
  }

 private:
  std::optional<std::string> saved_piper_, saved_cache_;
};

using NarrationSettingsParse = NarrationSettings_;

TEST_F(NarrationSettingsParse, DefaultsAndTheMissingPiperProgram) {
  // No narration at all gives the defaults. That differs from a JSON null, which is refused as not
  // being an object in the next test.
  auto settings = narrate_settings_parse(std::nullopt, "scripts");
  ASSERT_TRUE(settings.ok());
  EXPECT_FLOAT_EQ(settings->pad, 0.45f);
  EXPECT_EQ(settings->loudness, -16.0f);
  // A missing program is no parse error: the settings come back without a command, and the problem
  // says why nothing can speak.
  EXPECT_FALSE(settings->command);
  EXPECT_EQ(settings->problem, "the Piper program /nonexistent/piper is not there");
  EXPECT_EQ(settings->voice, "");
  EXPECT_FALSE(settings->cache);
}

TEST_F(NarrationSettingsParse, ValuesOutOfRangeAndOfTheWrongKindFail) {
  const std::string pad = "\"pad\" is 0 to 5 seconds";
  const std::string loudness = "\"loudness\" is -40 to -5 LUFS, or false";
  const std::string command = "\"command\" is a list: the program and its arguments, with {wav} for the file";
  struct Case {
    std::string_view json;
    std::string message;
  } cases[] = {
      {R"({"pad": 5.01})", pad},
      {R"({"pad": -0.01})", pad},
      {R"({"pad": null})", pad},
      {R"({"pad": "1"})", pad},
      {R"({"pad": 1e999})", pad},
      {R"({"loudness": -4.9})", loudness},
      {R"({"loudness": -40.1})", loudness},
      {R"({"loudness": true})", loudness},
      {R"({"loudness": "-16"})", loudness},
      {R"({"command": [1, null]})", "\"command\" is a list of texts, not [1,null]"},
      {R"({"command": "tts"})", "\"command\" is a list of texts, not \"tts\""},
      {R"({"command": []})", command},
      {"[]", "\"narration\" is an object: {\"piper\": ..., \"voice\": ..., \"pronunciations\": ...}"},
      {"null", "\"narration\" is an object: {\"piper\": ..., \"voice\": ..., \"pronunciations\": ...}"},
      // The first failing member in table order wins.
      {R"({"loudness": 0, "pad": 9})", pad},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.json), c.message) << c.json;
}

TEST_F(NarrationSettingsParse, BoundsLoudnessOffAndCommand) {
  // Both bounds belong to the range: 5 and -40 are accepted, where 5.01 and -40.1 are refused
  // above.
  auto edges = settings_of(R"({"pad": 5, "loudness": -40})");
  ASSERT_TRUE(edges.ok());
  EXPECT_FLOAT_EQ(edges->pad, 5.0f);
  EXPECT_EQ(edges->loudness, -40.0f);
  for (const char* off : {R"({"loudness": false})", R"({"loudness": null})"}) {
    auto settings = settings_of(off);
    ASSERT_TRUE(settings.ok());
    EXPECT_FALSE(settings->loudness) << off;
  }
  auto command = settings_of(R"({"command": ["tts", "{wav}"]})");
  ASSERT_TRUE(command.ok());
  EXPECT_EQ(command->command, (std::vector<std::string>{"tts", "{wav}"}));
  // Without a voice_name the program's own name stands in for the voice.
  EXPECT_EQ(command->voice, "tts");
  // A given command takes the place of Piper, so the missing program named by the fixture is not
  // reported.
  EXPECT_FALSE(command->problem);
  auto named = settings_of(R"({"command": ["espeak-ng", "--stdin", "-w", "{wav}"], "voice_name": "Kit"})");
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(named->voice, "Kit");
}

TEST_F(NarrationSettingsParse, CacheFolderFromTheScriptTheEnvironmentOrNone) {
  // The command is given only to keep Piper out of the matter. A relative cache is joined to the
  // script's folder, giving base/c, and an absolute one is kept as it is.
  auto relative = settings_of(R"({"cache": "c", "command": ["t"]})", "base");
  ASSERT_TRUE(relative.ok());
  EXPECT_EQ(relative->cache, fs::path("base") / "c");
  auto absolute = settings_of(R"({"cache": "/abs/c", "command": ["t"]})", "base");
  EXPECT_EQ(absolute->cache, fs::path("/abs/c"));
  // Used only when the script names no cache. Unlike the script's path, it is not joined to base.
  platform::env_set("TELVAR_TTS_CACHE", "rel/env");
  auto env = settings_of(R"({"command": ["t"]})", "base");
  EXPECT_EQ(env->cache, fs::path("rel/env"));  // used as given
}

TEST_F(NarrationSettingsParse, PiperCommandFromAnExistingProgramAndVoice) {
  const fs::path folder = fs::temp_directory_path() / "telvar_narration_piper";
  fs::create_directories(folder);
  // The stream is a temporary, so the file is closed and on disk when the statement ends. A
  // program named in the script is only looked for as a file here: this one has no execute right.
  std::ofstream(folder / "piper") << "#";
  std::ofstream(folder / "en_GB-voice-medium.onnx") << "#";
  auto settings = settings_of(
      R"({"piper": "piper", "voice": "en_GB-voice-medium.onnx", "length_scale": 1.50, "speaker": 2,
          "sentence_silence": 0.80})",
      folder);
  ASSERT_TRUE(settings.ok());
  EXPECT_FALSE(settings->problem);
  const std::string program = (folder / "piper").string(), voice = (folder / "en_GB-voice-medium.onnx").string();
  // Numbers are passed on in their shortest form, so 1.50 becomes "1.5" and 0.80 becomes "0.8".
  // The {wav} mark stays in the list as the place for the output file.
  EXPECT_EQ(settings->command, (std::vector<std::string>{program, "--model", voice, "--output_file", "{wav}", "--quiet",
                                                         "--length_scale", "1.5", "--speaker", "2",
                                                         "--sentence_silence", "0.8"}));
  EXPECT_EQ(settings->voice, "en_GB-voice-medium");
  // The program is found this time, so the check moves on to the voice. No voice and a voice file
  // that is missing give different problems, the second with the full path that was tried.
  auto no_voice = settings_of(R"({"piper": "piper"})", folder);
  EXPECT_EQ(no_voice->problem, "no voice is given (\"voice\" in the script's narration, or TELVAR_PIPER_VOICE)");
  auto missing_voice = settings_of(R"({"piper": "piper", "voice": "v.onnx"})", folder);
  EXPECT_EQ(missing_voice->problem, "the voice " + (folder / "v.onnx").string() + " is not there");
  fs::remove_all(folder);
}

// With no Piper program named, Piper on the PATH is used, else espeak-ng through its command form, else
// nothing speaks and the problem says what was looked for.
TEST_F(NarrationSettingsParse, UnnamedSpeechIsPiperThenEspeakFromThePath) {
  const fs::path folder = fs::temp_directory_path() / "telvar_narration_path";
  // Programs left behind by a run that was cut short would make the first check below find
  // something.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The fixture does not keep PATH, so this test restores it itself. The checks in between are
  // non-fatal EXPECTs, so a failed one does not skip that step.
  const auto saved_path = platform::env_get("PATH");
  // The fixture's value counts as a named program and would end the search before PATH is looked
  // at.
  platform::env_set("TELVAR_PIPER", std::nullopt);
  // PATH holds nothing but the still empty folder, which hides any piper or espeak-ng installed on
  // the machine.
  platform::env_set("PATH", folder.string());
  const auto program = [&](const char* name) {
    std::ofstream(folder / name) << "#!/bin/sh\nexit 0\n";
    // The execute right is needed for the file to count as a program on the PATH.
    fs::permissions(folder / name, fs::perms::owner_all);
  };
  auto none = settings_of("{}");
  EXPECT_FALSE(none->command);
  EXPECT_EQ(none->problem, "no text-to-speech program was found (\"piper\" or \"command\" in the script's narration, "
                           "TELVAR_PIPER, or piper or espeak-ng on the PATH)");
  program("espeak-ng");
  auto espeak = settings_of(R"({"loudness": false})");
  EXPECT_FALSE(espeak->problem);
  // The bare name is kept, not the path where it was found.
  EXPECT_EQ(espeak->command, (std::vector<std::string>{"espeak-ng", "--stdin", "-w", "{wav}"}));
  EXPECT_EQ(espeak->voice, "espeak-ng");
  EXPECT_FALSE(espeak->loudness);  // the rest of the object still holds
  program("piper");
  // Both programs are present now, so the complaint about the voice shows that piper was chosen.
  // Its missing voice does not make the search fall back to espeak-ng.
  EXPECT_EQ(settings_of("{}")->problem, "no voice is given (\"voice\" in the script's narration, or TELVAR_PIPER_VOICE)");
  platform::env_set("PATH", saved_path);
  fs::remove_all(folder);
}

using NarrationSettingsRun = NarrationSettings_;

TEST_F(NarrationSettingsRun, ControlRunsTakeDefaultsAndScriptsTheirOwn) {
  // With no script the runner parses default settings and puts the cache under the output folder,
  // here o/tts-cache.
  const StepRunner control = action_runner_new(AutomationStart{std::nullopt, "o", true});
  EXPECT_EQ(control.narration.cache, fs::path("o") / "tts-cache");
  EXPECT_EQ(control.narration.problem, "the Piper program /nonexistent/piper is not there");
  Script script;
  script.narration.command = std::vector<std::string>{"t"};
  const StepRunner scripted = action_runner_new(AutomationStart{script, "o", true});
  // A script's narration is taken over as it stands: neither the defaults nor the cache folder are
  // filled in by this call.
  EXPECT_EQ(scripted.narration.command, script.narration.command);
  EXPECT_FALSE(scripted.narration.cache);  // the start-up fills it
}

TEST(NarrationVoiceName, ExtensionAndOnnxEndingsGo) {
  EXPECT_EQ(narrate_voice_name_from_file("v/en_GB-voice-medium.onnx"), "en_GB-voice-medium");
  // Two endings go here, first ".json" and then ".onnx".
  EXPECT_EQ(narrate_voice_name_from_file("voice.onnx.json"), "voice");
  // To std::filesystem a name that is only a leading dot and letters has no extension, so the
  // ".onnx" ending must be cut separately for the result to be empty.
  EXPECT_EQ(narrate_voice_name_from_file(".onnx"), "");
  // A path that ends in a slash has an empty file name, and so an empty voice name.
  EXPECT_EQ(narrate_voice_name_from_file("dir/"), "");
}

TEST_F(NarrationSettingsParse, PronunciationFileAndItsFailures) {
  const fs::path folder = fs::temp_directory_path() / "telvar_narration_words";
  fs::create_directories(folder);
  std::ofstream(folder / "words.json") << R"({"km": "kilometres", "_note": 1})";
  std::ofstream(folder / "broken.json") << R"({"km": )";
  auto settings = settings_of(R"({"pronunciations": "words.json", "command": ["t"]})", folder);
  ASSERT_TRUE(settings.ok());
  // A key that starts with an underscore is a note and is skipped, even though its value is not
  // text. The check is fatal because the next line indexes the list.
  ASSERT_EQ(settings->pronunciations.size(), 1u);
  EXPECT_EQ(settings->pronunciations[0].spoken, "kilometres");
  // Only the start is compared, as the rest is the reason for the failed read. An unreadable list
  // is an error, unlike a missing program or voice.
  EXPECT_TRUE(error_of(R"({"pronunciations": "/nonexistent/w.json"})").starts_with("could not read /nonexistent/w.json: "));
  auto broken = settings_of(R"({"pronunciations": "broken.json"})", folder);
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().starts_with((folder / "broken.json").string() + ": ")) << broken.error();
  // A file name that is no text is refused, not passed over for the inline list.
  EXPECT_EQ(error_of(R"({"pronunciations": 3, "pronunciation": {}})"), "\"pronunciations\" is a text, not 3");
  EXPECT_EQ(error_of(R"({"pronunciation": 4})"), "a pronunciation list is an object {\"written\": \"spoken\"}");
  fs::remove_all(folder);
}

TEST(NarrationPronunciations, ObjectAndListFormsSortedLongestFirst) {
  auto object = narrate_pronunciations_parse(parse(R"({"_note": 1, "GIS": "G I S", "C": "see", "°C": "degrees Celsius"})"));
  ASSERT_TRUE(object.ok());
  // Four keys give three entries, since "_note" is left out. The order is by length in characters,
  // longest first, so that a long written form is tried before a shorter one inside it.
  ASSERT_EQ(object->size(), 3u);
  EXPECT_EQ((*object)[0].written, "GIS");
  EXPECT_EQ((*object)[1].written, "°C");  // two characters, though three bytes
  EXPECT_EQ((*object)[2].written, "C");
  EXPECT_EQ(narrate_pronunciations_parse(parse(R"({"GIS": 1})")).error(), "\"GIS\": the spoken form is text");
  // The word is echoed as a JSON text: a NUL or line break in it cannot cut or split the message.
  EXPECT_EQ(narrate_pronunciations_parse(parse(R"({"a\u0000b\nc": 1})")).error(),
            "\"a\\u0000b\\nc\": the spoken form is text");
  // The list form holds pairs of written and spoken text and gives the same kind of entries as the
  // object.
  auto list = narrate_pronunciations_parse(parse(R"([["km", "kilometres"]])"));
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->size(), 1u);
  // A written word no narration holds would never apply: it is refused with why.
  EXPECT_EQ(narrate_pronunciations_parse(parse(R"([["", "x"], ["km", "kilometres"]])")).error(),
            "the written word for \"x\" is empty, and an empty word never applies");
  EXPECT_EQ(narrate_pronunciations_parse(parse(R"({"": "x"})")).error(),
            "the written word for \"x\" is empty, and an empty word never applies");
  EXPECT_EQ(narrate_pronunciations_parse(parse(R"({"k\u0000m": "x"})")).error(),
            "the written word \"k\\u0000m\" holds U+0000 (NUL), which no narration holds, so it never applies");
  // An entry without its spoken half is refused, not taken as an empty spoken form. An empty one
  // has to be written out, as for "um" below.
  EXPECT_EQ(narrate_pronunciations_parse(parse(R"([["km"]])")).error(), "each entry is [\"written\", \"spoken\"]");
  EXPECT_EQ(narrate_pronunciations_parse(parse("3")).error(),
            "a pronunciation list is an object {\"written\": \"spoken\"}");
}

TEST(NarrationPronunciations, RewritingAtWordEdges) {
  // The result is dereferenced unchecked, so only lists that parse may be given here.
  const auto pairs = [](std::string_view json) { return *narrate_pronunciations_parse(parse(json)); };
  const auto km = pairs(R"({"km": "kilometres"})");
  // Here the longest-first order matters: with "C" tried first, the "C" in "20°C" could be spoken
  // as "see" before "°C" had its turn.
  const auto celsius = pairs(R"({"C": "see", "°C": "degrees Celsius"})");
  struct Case {
    // Points at the lists declared in this test, which must outlive the table.
    const std::vector<Pronunciation>* pairs;
    std::string_view text, spoken;
  };
  const auto oh = pairs(R"({"O": "oh"})");
  const auto drop = pairs(R"({"um": "", "e.g.": "for example"})");
  const std::vector<Pronunciation> none;
  // A digit before the word counts as an edge and a blank is put in, so "5km" becomes "5
  // kilometres", while "5 km" gets no second blank. A letter after it blocks the match, as in
  // "kms", and even in "e.g.x", where the written form ends in a point. Case has to agree, so "Km"
  // stays. An empty spoken form removes just the word, leaving ", yes" with its comma and blank.
  const Case cases[] = {
      {&km, "5km", "5 kilometres"},       {&km, "5 km", "5 kilometres"},
      {&km, "kms", "kms"},                {&km, "Km", "Km"},
      {&celsius, "20°C", "20 degrees Celsius"}, {&oh, "H2O", "H2 oh"},
      {&drop, "um, yes", ", yes"},        {&drop, "e.g.x", "e.g.x"},
      {&drop, "e.g. this", "for example this"}, {&none, "5km", "5km"},
      {&km, "km km", "kilometres kilometres"},
  };
  for (const Case& c : cases) EXPECT_EQ(narrate_apply_pronunciations(*c.pairs, c.text), c.spoken) << c.text;
}

}  // namespace
}  // namespace telvar::desktop
