/*
 * Holds the table that maps the names in an expression to adapters, and the argument checks the
 * adapters share. The first call of bindings() runs the areas' registration functions, which fill
 * separate maps for modules, for functions with constants, and for attributes. Lookups report an
 * unknown name by a null, false or empty result, so the caller chooses the error, while binding a
 * function, constant or attribute twice throws Defect. The check helpers return an error or
 * nothing, and an adapter passes such an error straight back.
 */
#include "evaluator/bindings.h"

#include <string>

namespace telvar::pyeval {

const PyValue* CallArgs::keyword(std::string_view keyword) const {
  for (const Keyword& k : kwargs) {
    if (k.name == keyword) return &k.value;
  }
  return nullptr;
}

std::string_view CallArgs::short_name() const {
  // The last dot counts, so a function in a nested module still gives its bare name; a name
  // without a dot comes back whole.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

void Bindings::add_module(std::string_view name) { modules_.emplace(std::string(name), true); }

namespace {

// Each binding views its own key: the nodes of the table never move.
template <class Table>
void add_binding(Table& names, std::string_view name, Binding binding) {
  const auto [it, added] = names.emplace(std::string(name), binding);
  if (!added) throw Defect("name bound twice: " + std::string(name));
  // The view must be taken from the stored key: callers pass temporaries such as
  // std::string("math.") + name, which are gone after the call.
  it->second.name = it->first;
}

}  // namespace

void Bindings::add_function(std::string_view name, CallAdapter fn) { add_binding(names_, name, Binding{fn, nullptr}); }

void Bindings::add_constant(std::string_view name, ConstantAdapter fn) {
  add_binding(names_, name, Binding{nullptr, fn});
}

void Bindings::add_attribute(std::string_view name, AttributeAdapter fn) {
  if (!attributes_.emplace(std::string(name), fn).second)
    throw Defect("attribute bound twice: " + std::string(name));
}

bool Bindings::is_module(std::string_view name) const { return modules_.find(name) != modules_.end(); }

const Binding* Bindings::find(std::string_view name) const {
  const auto it = names_.find(name);
  return it == names_.end() ? nullptr : &it->second;
}

std::string_view Bindings::stored_name(std::string_view name) const {
  const Binding* b = find(name);
  return b ? b->name : std::string_view{};
}

AttributeAdapter Bindings::find_attribute(std::string_view name) const {
  const auto it = attributes_.find(name);
  return it == attributes_.end() ? nullptr : it->second;
}

const Bindings& bindings() {
  // Built once (thread-safe static initialisation) and only read afterwards.
  static const Bindings table = [] {
    Bindings b;
    // The order is free, since the areas share only module names and those may repeat.
    bind_core(b);
    bind_math(b);
    bind_re(b);
    bind_iter(b);
    bind_mpmath(b);
    bind_frac(b);
    bind_sympy(b);
    // Returning the local moves it or builds it in place, which keeps the map nodes and the name
    // views into them; a copy would still view the old keys.
    return b;
  }();
  return table;
}

std::optional<PyError> check_arity(const CallArgs& call, std::size_t min, std::size_t max) {
  const std::size_t n = call.args.size();
  if (n < min) return py_type_error(std::string(call.short_name()) + "() missing an argument");
  if (n > max) {
    return py_type_error(std::string(call.short_name()) + "() takes at most " + std::to_string(max) +
                         (max == 1 ? " argument (" : " arguments (") + std::to_string(n) + " given)");
  }
  return std::nullopt;
}

std::optional<PyError> check_keywords(const CallArgs& call, std::initializer_list<std::string_view> allowed) {
  for (const Keyword& k : call.kwargs) {
    bool ok = false;
    // With an empty list ok stays false, so the first keyword is refused.
    for (std::string_view a : allowed) ok = ok || a == k.name;
    if (!ok) return py_unsupported("keyword argument " + std::string(k.name) + " of " + std::string(call.short_name()) + "()");
  }
  return std::nullopt;
}

Result<const PyValue*, PyError> argument(const CallArgs& call, std::size_t index, std::string_view keyword) {
  const PyValue* by_keyword = keyword.empty() ? nullptr : call.keyword(keyword);
  if (index < call.args.size()) {
    if (by_keyword) {
      return py_type_error(std::string(call.short_name()) + "() got multiple values for argument '" +
                           std::string(keyword) + "'");
    }
    // The pointer leads into the call's own arguments and is valid only as long as they are.
    return &call.args[index];
  }
  return by_keyword;
}

}  // namespace telvar::pyeval
