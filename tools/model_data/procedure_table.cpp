/*
 * Finds procedure rows in C++ sources by scanning their text, then joins them by key with the
 * capability records to generate the source of a table. Comments are blanked first, each marker
 * found is handed by offset to a small token reader, and the resulting rows keep their path and
 * line for later messages. The generating step indexes those rows by key and walks the
 * capabilities, building declarations and table entries side by side. Contradictory data throws a
 * DataFault, while a capability without a row is only reported. Fixed texts and input symbols are
 * limited to characters that need no escaping, because they are pasted into the generated literals
 * as they stand.
 */
#include "procedure_table.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

// --- Reading the rows ---
// --- Writing the table ---

namespace telvar::assemble {

namespace {

// --- Reading the rows ---

constexpr std::string_view k_row_marker = "procedure_row<";

// The text with every comment blanked out (new lines kept, so that offsets keep their line), and string
// and character literals left as they are.
std::string without_comments(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i];
      for (++i; i < out.size() && out[i] != quote; ++i)
        if (out[i] == '\\') ++i;
    } else if (out.compare(i, 2, "//") == 0) {
      for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      for (; i < out.size() && out.compare(i, 2, "*/") != 0; ++i)
        if (out[i] != '\n') out[i] = ' ';
      // The loop stops on the * of the closing mark, so both of its characters are blanked here.
      // An unterminated comment has already been blanked to the end and has no mark left to clear.
      if (i < out.size()) out[i] = out[i + 1] = ' ';
    }
  }
  return out;
}

// A reader of one row: `procedure_row<compute>("key", "text", ...)`, white space allowed between tokens.
class RowReader {
 public:
  RowReader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  bool skip(std::string_view token) {
    skip_space();
    // Past the last character substr gives a shorter or empty view, so a token cut off by the end
    // of the text is simply no match. On a mismatch only the white space has been consumed, which
    // lets the caller try another token.
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }

  std::optional<std::string> identifier() {
    skip_space();
    const std::size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    // An empty run or a leading digit is no identifier. A qualified name such as a::b stops at the
    // first colon, and read_row then fails for want of the closing >.
    if (at_ == start || std::isdigit(static_cast<unsigned char>(text_[start]))) return std::nullopt;
    return std::string(text_.substr(start, at_ - start));
  }

  // A plain string literal: printable ASCII without quotes or backslashes, as keys and texts are.
  std::optional<std::string> literal() {
    if (!skip("\"")) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c < 0x20 || c >= 0x7F || c == '\\') return std::nullopt;
      ++at_;
    }
    if (at_ == text_.size()) return std::nullopt;
    // The post-increment gives the length without the closing quote and leaves the position after
    // it: for "ab" with start 1, the quote is at 3, the length is 2 and reading goes on at 4.
    return std::string(text_.substr(start, at_++ - start));
  }

 private:
  void skip_space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  // A view only: the text given to the constructor must outlive the reader. The strings handed out
  // are copies.
  std::string_view text_;
  std::size_t at_;
};

std::optional<DeclaredRow> read_row(std::string_view text, std::size_t at) {
  // The marker already includes the <, so reading begins at the compute's name.
  RowReader in(text, at + k_row_marker.size());
  DeclaredRow row;
  std::optional<std::string> compute = in.identifier();
  if (!compute || !in.skip(">") || !in.skip("(")) return std::nullopt;
  std::optional<std::string> key = in.literal();
  if (!key) return std::nullopt;
  // Each comma must be followed by a literal, so a trailing comma makes the whole row unreadable.
  // Nothing after the closing parenthesis is looked at.
  while (in.skip(",")) {
    std::optional<std::string> fixed = in.literal();
    if (!fixed) return std::nullopt;
    row.fixed_texts.push_back(std::move(*fixed));
  }
  if (!in.skip(")")) return std::nullopt;
  row.compute = std::move(*compute);
  row.key = std::move(*key);
  return row;
}

// --- Writing the table ---

// A pack symbol as the text of a C++ string literal; a symbol that cannot be one is a fault of the data.
const std::string& symbol_literal(const Json& input, const CapabilityFile& cap) {
  const std::string* symbol = input.find_string("symbol");
  // The null test comes first, and ok also guards the loop condition, so a missing symbol is never
  // dereferenced.
  bool ok = symbol && !symbol->empty();
  for (std::size_t i = 0; ok && i < symbol->size(); ++i) {
    const unsigned char c = static_cast<unsigned char>((*symbol)[i]);
    ok = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  }
  if (!ok) throw DataFault{cap.path.string() + ": every input's symbol must be a non-empty text of plain characters"};
  return *symbol;
}

// Read as the pack loader reads it: an input is required unless it says "required": false.
bool is_optional(const Json& input) {
  const Json* required = input.find("required");
  // Only the boolean false makes an input optional; a 0 or a text under "required" leaves it
  // required.
  return required && required->is_bool() && !required->as_bool();
}

}  // namespace

std::vector<DeclaredRow> read_procedure_rows(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw DataFault{folder.string() + ": no such folder"};
  std::vector<DeclaredRow> rows;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string text = without_comments(read_file(entry.path()));
    for (std::size_t at = text.find(k_row_marker); at != std::string::npos; at = text.find(k_row_marker, at + 1)) {
      const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
      std::optional<DeclaredRow> row = read_row(text, at);
      if (!row)
        throw DataFault{entry.path().string() + ":" + std::to_string(line) +
                        ": a procedure row must read procedure_row<compute>(\"key\") with any fixed texts after "
                        "the key"};
      row->path = entry.path();
      row->line = line;
      rows.push_back(std::move(*row));
    }
  }
  return rows;
}

std::string procedure_table_source(const std::vector<CapabilityFile>& caps, const std::vector<DeclaredRow>& rows,
                                   std::vector<std::string>& problems) {
  // Keys and pointers refer into rows, which must stay unchanged while the map is in use.
  std::map<std::string_view, const DeclaredRow*> by_key;
  for (const DeclaredRow& row : rows) {
    const std::string where = row.path.string() + ":" + std::to_string(row.line) + ": ";
    const bool known = std::any_of(caps.begin(), caps.end(), [&](const CapabilityFile& c) { return c.id == row.key; });
    if (!known) throw DataFault{where + "the procedure row of \"" + row.key + "\" names no capability of the data"};
    // When the key is already there emplace leaves the map as it was and returns the earlier
    // entry, which the message below names as the first.
    const auto [it, added] = by_key.emplace(row.key, &row);
    if (!added)
      throw DataFault{where + "\"" + row.key + "\" has a second procedure row (the first is in " +
                      it->second->path.string() + ":" + std::to_string(it->second->line) + ")"};
  }

  std::string declarations;
  std::string table;
  for (const CapabilityFile& cap : caps) {
    const auto found = by_key.find(cap.id);
    const DeclaredRow* row = found == by_key.end() ? nullptr : found->second;
    if (!row) problems.push_back(cap.path.string() + ": \"" + cap.id + "\" has no procedure row in its capability file");

    std::string args;
    std::size_t count = 0;
    // Appends one braced argument, and count serves both as the separator test and later as the
    // number of parameters. An optional input x followed by the fixed text k gives {"x",
    // ArgSource::Optional}, {"k", ArgSource::Text}.
    const auto add_arg = [&](const std::string& name, const char* source) {
      args += count++ == 0 ? "{" : ", {";
      args += "\"" + name + "\"";
      if (*source) args += std::string(", ") + source;
      args += "}";
    };
    // The pointer is used unchecked because read_capabilities has already required "inputs" to be
    // a list. Inputs go before fixed texts, and the compute's parameters must follow the same
    // order.
    for (const Json& input : cap.record.find("inputs")->items())
      add_arg(symbol_literal(input, cap), is_optional(input) ? "ArgSource::Optional" : "");
    if (row)
      for (const std::string& text : row->fixed_texts) add_arg(text, "ArgSource::Text");

    if (row) {
      declarations += "V " + row->compute + "(";
      // With a count of 2 the declaration ends in (const V&, const V&); with none the parameter
      // list is empty.
      for (std::size_t i = 0; i < count; ++i) declarations += i == 0 ? "const V&" : ", const V&";
      declarations += ");\n";
    }
    table += "    {\"" + cap.id + "\", " + (row ? "guarded_compute<" + row->compute + ">" : std::string("nullptr")) +
             ", {" + args + "}},\n";
  }

  // The declarations are placed outside the unnamed namespace, since inside it they would name
  // internal functions rather than the computes defined in other objects. They also have to
  // precede the table that refers to them.
  return "// Generated by telvar-assemble from the capabilities' inputs in model/data and the procedure rows of\n"
         "// model/src/capabilities; edit those, not this file.\n"
         "#include \"runner/runner.h\"\n\n"
         "namespace telvar::model {\n\n"
         "// Each compute with one parameter per argument of its row: a compute whose parameters disagree in\n"
         "// number with its capability's inputs does not link.\n" +
         declarations +
         "\nnamespace {\n\n"
         "constexpr Procedure k_procedures[] = {\n" +
         table +
         "};\n\n"
         "}  // namespace\n\n"
         "std::span<const Procedure> model_procedure_table() { return k_procedures; }\n\n"
         "}  // namespace telvar::model\n";
}

}  // namespace telvar::assemble
