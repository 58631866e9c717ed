// --- Index ---
// Private font files   the folder the layout loads the embedded faces from
// Font configuration   a fontconfig of these faces and generic families only
// Font sets            data_figure_fonts, data_figure_fonts_mono
#include "theme/figure_fonts.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "diagnostics/log.h"
#include "window/data_folder.h"
#include "platform/platform_fs.h"

namespace telvar::desktop {

namespace fs = std::filesystem;

FontDatabase::~FontDatabase() {
  if (fontconfig != nullptr) FcConfigDestroy(fontconfig);
}

namespace {

// --- Private font files ---

// A folder only this user can write to, so nobody else can swap a face under the program.
std::optional<fs::path> font_folder() {
  if (const fs::path& data = data_folder(); !data.empty()) {
    if (auto made = platform::make_private_folder(data / "fonts")) return *made;
  }
  const fs::path fallback = platform::temp_folder() / fmt::format("telvar-fonts-{}", ::getuid());
  if (auto made = platform::make_private_folder(fallback)) return *made;
  return std::nullopt;
}

bool file_holds(const fs::path& path, std::span<const unsigned char> bytes) {
  std::error_code ec;
  if (fs::file_size(path, ec) != bytes.size() || ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return held.size() == bytes.size() && std::equal(held.begin(), held.end(), bytes.begin(),
                                                   [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

// Writes the file unless it is already there with these bytes. Through a temporary name and a
// rename, so that another process of the program (a course's lessons) never reads half a file.
bool ensure_file(const fs::path& path, std::span<const unsigned char> bytes) {
  if (file_holds(path, bytes)) return true;
  if (!platform::write_file_replacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return false;
  return file_holds(path, bytes);
}

// --- Font configuration ---

std::string alias_rules(const FontDatabase& db) {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  const std::pair<const char*, const std::string*> generics[] = {
      {"serif", &db.serif},         {"sans-serif", &db.sans_serif}, {"cursive", &db.cursive},
      {"fantasy", &db.fantasy},     {"monospace", &db.monospace},
  };
  for (const auto& [generic, family] : generics)
    xml += fmt::format("<alias binding=\"same\"><family>{}</family><prefer><family>{}</family></prefer></alias>\n",
                       generic, *family);
  xml += "</fontconfig>\n";
  return xml;
}

std::string pattern_text(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// Adds the faces in order, then sets the generic families; reads each face's names back from the
// font itself. A face that cannot be written or read is left out, and the log says so.
void build_config(FontDatabase& db, std::span<const EmbeddedFont> fonts) {
  db.fontconfig = FcConfigCreate();
  const std::string rules = alias_rules(db);
  FcConfigParseAndLoadFromMemory(db.fontconfig, reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse);
  const std::optional<fs::path> folder = font_folder();
  if (!folder) {
    log_line("figure fonts: no private folder for the font files; figures are drawn without text");
    return;
  }
  for (EmbeddedFont font : fonts) {
    const fs::path path = *folder / embedded_font_file_name(font);
    const std::string path_text = path.string();
    if (!ensure_file(path, embedded_font_bytes(font)) ||
        FcConfigAppFontAddFile(db.fontconfig, reinterpret_cast<const FcChar8*>(path_text.c_str())) != FcTrue) {
      log_line(fmt::format("figure fonts: {} could not be installed", path_text));
      continue;
    }
    FcFontSet* set = FcConfigGetFonts(db.fontconfig, FcSetApplication);
    FcPattern* added = set != nullptr && set->nfont > 0 ? set->fonts[set->nfont - 1] : nullptr;
    FontFace face{font, {}, {}, 400};
    if (added != nullptr) {
      face.family = pattern_text(added, FC_FAMILY);
      face.style = pattern_text(added, FC_STYLE);
      int weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(added, FC_WEIGHT, 0, &weight);
      face.weight = FcWeightToOpenType(weight);
    }
    db.faces.push_back(std::move(face));
  }
}

// --- Font sets ---

SvgOptions make_set(std::span<const EmbeddedFont> fonts, const char* default_family,
                    void (*set_generics)(FontDatabase&)) {
  auto db = std::make_shared<FontDatabase>();
  set_generics(*db);
  build_config(*db, fonts);
  SvgOptions options;
  options.font_family = default_family;
  options.fontdb = std::move(db);
  return options;
}

}  // namespace

const SvgOptions& data_figure_fonts() {
  static const SvgOptions set = [] {
    constexpr EmbeddedFont fonts[] = {EmbeddedFont::LiberationSans, EmbeddedFont::LiberationSansBold,
                                      EmbeddedFont::DejaVuSans, EmbeddedFont::DejaVuSansBold};
    return make_set(fonts, "Liberation Sans", [](FontDatabase& db) { db.sans_serif = "Liberation Sans"; });
  }();
  return set;
}

const SvgOptions& data_figure_fonts_mono() {
  static const SvgOptions set = [] {
    constexpr EmbeddedFont fonts[] = {EmbeddedFont::DejaVuSans, EmbeddedFont::DejaVuSansBold,
                                      EmbeddedFont::DejaVuSansMono};
    return make_set(fonts, "DejaVu Sans", [](FontDatabase& db) {
      db.sans_serif = "DejaVu Sans";
      db.serif = "DejaVu Sans";
      db.monospace = "DejaVu Sans Mono";
    });
  }();
  return set;
}

}  // namespace telvar::desktop
