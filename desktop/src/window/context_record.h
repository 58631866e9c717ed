// Records that belong to one GUI context: made on first use and dropped with the context, so that a
// later context at the same address starts afresh. Contexts live on the window's thread (or a test's),
// but more than one thread may hold one, so the registry has a lock.
#pragma once

#include <memory>

struct ImGuiContext;

namespace telvar::desktop {

namespace detail {

// The record of `kind` for `context`, made by `make` when the context has none yet.
void* context_record(ImGuiContext& context, const void* kind, std::shared_ptr<void> (*make)());

}  // namespace detail

// The context's record of type T, value-initialised on first use.
template <class T>
T& context_record(ImGuiContext& context) {
  static const char kind = 0;  // one address per record type
  auto make = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
  return *static_cast<T*>(detail::context_record(context, &kind, make));
}

}  // namespace telvar::desktop
