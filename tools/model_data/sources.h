// The authored model data as telvar-assemble reads it: the capability files under <data>/capabilities and
// the helpers that read and check JSON files. A fault of the data is thrown as DataFault, whose text names
// the file, and stops the build.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace telvar::assemble {

namespace fs = std::filesystem;

// A fault of the authored data: the build stops with this text.
struct DataFault {
  std::string message;
};

std::string read_file(const fs::path& path);
Json read_json(const fs::path& path);

// The member `key` of `value`, which must be of `kind`; a DataFault naming the file otherwise.
const Json& require(const Json& value, std::string_view key, JsonKind kind, const fs::path& path);

struct CapabilityFile {
  std::string id;
  fs::path path;
  Json record;  // the "pack" object
  std::vector<Json> forms;
  Json catalog = Json::object();  // the "catalog" object; empty when the capability has no catalog entry yet
};

// Every capability file, in the order of their ids (the pack's order).
std::vector<CapabilityFile> read_capabilities(const fs::path& folder);

// Writes `text` to `path` unless the file already holds it, so that what is compiled from it is not
// built again when a run of the tool changes nothing.
void write_file(const fs::path& path, const std::string& text);

}  // namespace telvar::assemble
