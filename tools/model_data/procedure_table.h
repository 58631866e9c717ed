// The model's procedure table as a C++ source, generated from two places that each say one thing: the
// capability's pack record names its inputs, their order and which are optional; the capability's own
// file under model/src/capabilities declares its procedure row beside its compute, naming the compute and
// any fixed texts passed after the inputs:
//
//   [[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_utm_zone_compute>("orv_utm_zone");
//
// The generated source declares each compute with one `const V&` parameter per argument, so a compute
// whose parameters disagree in number with its capability's inputs fails to link, and it names every
// compute, so none of the model library's objects is left out by the linker.
#pragma once

#include <string>
#include <vector>

#include "sources.h"

namespace telvar::assemble {

// One procedure row as its capability file declares it.
struct DeclaredRow {
  std::string key;
  std::string compute;
  std::vector<std::string> fixed_texts;
  fs::path path;
  std::size_t line = 0;
};

// The rows declared by the .cpp files under `folder`, in no particular order. A row written in another
// shape than above is a DataFault naming its file and line.
std::vector<DeclaredRow> read_procedure_rows(const fs::path& folder);

// The table source: one row per capability in pack order. A capability without a declared row gets a row
// without a compute (not handled), and `problems` names it; a row of no capability and two rows of one
// capability are DataFaults. (A row of more arguments than a procedure takes fails to compile.)
std::string procedure_table_source(const std::vector<CapabilityFile>& caps, const std::vector<DeclaredRow>& rows,
                                   std::vector<std::string>& problems);

}  // namespace telvar::assemble
