/*
 * Loads the capability files of one folder into checked, sorted records, and holds the file and
 * JSON helpers this rests on. Each file is read whole, parsed, and tested member by member, and
 * the first fault throws a DataFault, so no partial list is ever returned. Later code can
 * therefore rely on the checked members being there with the right kind.
 */
#include "sources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "solve/pack.h"

namespace telvar::assemble {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataFault{path.string() + ": cannot be read"};
  std::ostringstream text;
  // An empty file sets the fail state of the string stream, yet str() still gives an empty text,
  // so it is not reported as unreadable here.
  text << in.rdbuf();
  return text.str();
}

Json read_json(const fs::path& path) {
  auto parsed = telvar::json_parse(read_file(path));
  if (!parsed) throw DataFault{path.string() + ": " + parsed.error().message};
  return std::move(*parsed);
}

const Json& require(const Json& value, std::string_view key, JsonKind kind, const fs::path& path) {
  // Indexed by the numeric value of the kind, so the order of these names must follow that of
  // JsonKind.
  static const char* const k_kind_names[] = {"null", "a boolean", "a number", "a text", "a list", "an object"};
  const Json* v = value.find(key);
  if (!v || v->kind() != kind)
    throw DataFault{path.string() + ": \"" + std::string(key) + "\" must be " +
                    k_kind_names[static_cast<int>(kind)]};
  // The reference points into value and lasts no longer than it does.
  return *v;
}

std::vector<CapabilityFile> read_capabilities(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw DataFault{folder.string() + ": no such folder"};
  std::vector<CapabilityFile> out;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".json") continue;
    Json file = read_json(path);
    if (!file.is_object()) throw DataFault{path.string() + ": must hold an object"};
    CapabilityFile cap;
    cap.path = path;
    cap.record = require(file, "pack", JsonKind::Object, path);
    cap.id = require(cap.record, "key", JsonKind::String, path).as_string();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (cap.id.rfind("orv_", 0) != 0) throw DataFault{path.string() + ": the id \"" + cap.id + "\" must begin with orv_"};
    // File names are unique within a folder, so this also keeps two records from sharing an id.
    if (cap.id != path.stem().string())
      throw DataFault{path.string() + ": the id \"" + cap.id + "\" must equal the file name"};
    for (const Json& input : require(cap.record, "inputs", JsonKind::Array, path).items())
      if (const Json* angle = input.find("angle"); angle && !(angle->is_string() && pack_input_angle(angle->as_string())))
        throw DataFault{path.string() + ": input \"" + std::string(input.string_or("symbol")) +
                        "\" has \"angle\" other than latitude, longitude, azimuth or signed"};
    // Called for its check alone; the result is not needed.
    require(cap.record, "outputs", JsonKind::Array, path);
    if (const Json* forms = file.find("forms")) {
      if (!forms->is_array()) throw DataFault{path.string() + ": \"forms\" must be a list"};
      cap.forms = forms->items();
    }
    if (const Json* catalog = file.find("catalog")) {
      if (!catalog->is_object()) throw DataFault{path.string() + ": \"catalog\" must be an object"};
      cap.catalog = *catalog;
    }
    out.push_back(std::move(cap));
  }
  // Directory iteration has no specified order, so sorting keeps the output the same from run to
  // run.
  std::sort(out.begin(), out.end(), [](const CapabilityFile& a, const CapabilityFile& b) { return a.id < b.id; });
  return out;
}

void write_file(const fs::path& path, const std::string& text) {
  if (fs::exists(path) && read_file(path) == text) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Output is buffered, so a failed write may show only at the flush; a failed open is caught here
  // too.
  if (!out.flush()) throw DataFault{path.string() + ": cannot be written"};
}

}  // namespace telvar::assemble
