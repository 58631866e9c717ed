/*
 * Keeps one list of records for all contexts and finds a record by the pair of context and kind.
 * The first record of a context also hooks its shutdown, which removes every entry of that
 * context, so references to its records end there.
 */
#include "window/context_record.h"

#include <mutex>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace telvar::desktop {

namespace {

struct Entry {
  ImGuiContext* context;
  const void* kind;
  std::shared_ptr<void> record;
};

std::mutex g_records_lock;
std::vector<Entry> g_records;

void forget_context(ImGuiContext* context, ImGuiContextHook*) {
  std::lock_guard<std::mutex> hold(g_records_lock);
  std::erase_if(g_records, [context](const Entry& entry) { return entry.context == context; });
}

}  // namespace

void* detail::context_record(ImGuiContext& context, const void* kind, std::shared_ptr<void> (*make)()) {
  void* made = nullptr;
  bool context_known = false;
  {
    std::lock_guard<std::mutex> hold(g_records_lock);
    for (const Entry& entry : g_records) {
      if (entry.context != &context) continue;
      if (entry.kind == kind) return entry.record.get();
      context_known = true;
    }
    // `make` runs while the lock is held, so a record's constructor must not ask for another
    // record. Growing the vector moves only the entries: the record stays where it is.
    made = g_records.emplace_back(Entry{&context, kind, make()}).record.get();
  }
  // The context's first record: all of them go when it shuts down.
  if (!context_known) {
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_context;
    ImGui::AddContextHook(&context, &hook);
  }
  return made;
}

}  // namespace telvar::desktop
