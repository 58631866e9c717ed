#include "runtime/value.h"

// --- Names ---
// --- Errors and their debug text ---
// --- Defects ---
// --- Freeing payloads ---
// --- Constructors ---
// --- Weak function references ---
// --- Questions about one value ---

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "runtime/kind_ops.h"
#include "runtime/payloads.h"
#include "base/unicode.h"

namespace telvar {

// --- Names ---

const char* py_type_name(PyKind kind) {
  switch (kind) {
    case PyKind::None: return "NoneType";
    case PyKind::Bool: return "bool";
    case PyKind::Int:
    case PyKind::BigInt: return "int";
    case PyKind::Float: return "float";
    case PyKind::Complex: return "complex";
    case PyKind::Fraction: return "Fraction";
    case PyKind::Str: return "str";
    case PyKind::List: return "list";
    case PyKind::Tuple: return "tuple";
    case PyKind::Dict: return "dict";
    case PyKind::Set: return "set";
    case PyKind::Function: return "function";
    case PyKind::Pattern: return "re.Pattern";
    case PyKind::Match: return "re.Match";
    case PyKind::Expr: return "Expr";
    case PyKind::Poly: return "Poly";
    case PyKind::Mpf: return "mpf";
    case PyKind::NoValue: break;
  }
  return "NoValue";
}

// --- Errors and their debug text ---

const char* py_error_kind_name(PyErrorKind kind) {
  switch (kind) {
    case PyErrorKind::Value: return "Value";
    case PyErrorKind::ZeroDivision: return "ZeroDivision";
    case PyErrorKind::Overflow: return "Overflow";
    case PyErrorKind::Type: return "Type";
    case PyErrorKind::Key: return "Key";
    case PyErrorKind::Index: return "Index";
    case PyErrorKind::Unsupported: return "Unsupported";
    case PyErrorKind::Memory: return "Memory";
    case PyErrorKind::Other: return "Other";
  }
  return "Other";
}

namespace {

bool error_has_message(PyErrorKind kind) {
  return kind != PyErrorKind::ZeroDivision && kind != PyErrorKind::Overflow && kind != PyErrorKind::Index &&
         kind != PyErrorKind::Memory;
}

}  // namespace

// A double-quoted literal; control characters (C0, DEL, C1) as \u{hex}.
void py_debug_quote(std::string& out, std::string_view text) {
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = unicode::utf8_next(text, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.append(text.substr(start, pos - start));
        }
    }
  }
  out += '"';
}

void py_error_debug_fmt(std::string& out, const PyError& error, bool alternate) {
  out += py_error_kind_name(error.kind);
  if (!error_has_message(error.kind)) return;
  if (alternate) {
    out += "(\n    ";
    py_debug_quote(out, error.message);
    out += ",\n)";
    return;
  }
  out += '(';
  py_debug_quote(out, error.message);
  out += ')';
}

std::string py_error_debug_fmt(const PyError& error, bool alternate) {
  std::string out;
  py_error_debug_fmt(out, error, alternate);
  return out;
}

void py_error_free(PyError* error) noexcept { delete error; }

// --- Defects ---

void py_refcount_overflow() { throw Defect("reference count overflow"); }

void py_borrow_conflict(bool want_write) {
  throw Defect(want_write ? "cell already borrowed: cannot write" : "cell borrowed for writing: cannot read");
}

// --- Freeing payloads ---

namespace {

// Every kind but Str, apart so that freeing a text saves no registers.
// The items go first, in order, as a container's do.
[[gnu::always_inline]] inline void tuple_free(PyTuple* t) noexcept {
  const std::size_t n = t->size;
  PyValue* items = t->items();
  for (std::size_t i = 0; i < n; ++i) items[i].~PyValue();
  py_mem_refund(py_mem_items_bytes(n));
  t->~PyTuple();
  py_pool_free(t, py_tuple_block_bytes(n));
}

[[gnu::noinline]] void free_other(PyHeap* heap) noexcept {
  switch (heap->heap_kind) {
    case PyHeapKind::BigInt: delete static_cast<PyBigInt*>(heap); return;
    case PyHeapKind::Fraction: delete static_cast<PyFraction*>(heap); return;
    case PyHeapKind::Str: return;  // freed by py_heap_free
    case PyHeapKind::List: delete static_cast<PyList*>(heap); return;
    case PyHeapKind::Tuple: tuple_free(static_cast<PyTuple*>(heap)); return;
    case PyHeapKind::Dict: delete static_cast<PyDict*>(heap); return;
    case PyHeapKind::Function: {
      auto* f = static_cast<PyFunction*>(heap);
      // The closure may hold a weak handle on its own function: keep the block until it is done.
      ++f->weak;
      f->drop_fn(f->state);
      f->state = nullptr;
      if (--f->weak == 0) delete f;
      return;
    }
    case PyHeapKind::Pattern: delete static_cast<PyPattern*>(heap); return;
    case PyHeapKind::Match: delete static_cast<PyMatch*>(heap); return;
    // Their layers own their payloads.
    case PyHeapKind::Expr: py_kind_ops(PyKind::Expr).free(heap); return;
    case PyHeapKind::Poly: py_kind_ops(PyKind::Poly).free(heap); return;
    case PyHeapKind::Mpf: py_kind_ops(PyKind::Mpf).free(heap); return;
    case PyHeapKind::Cell: delete static_cast<PyCell*>(heap); return;
  }
}

}  // namespace

void py_items_free(std::vector<PyValue>& items) noexcept {
  PyValue* const data = items.data();
  if (!data) return;
  PyValue* const end = data + items.size();
  const std::size_t capacity = items.capacity();
  // A text or tuple held by the list alone (the words of a split, the rows of a zip) is freed here
  // without a call, its bytes refunded with the next ones' (at the latest before anything else is
  // freed, so that every free sees the bound as before). Blocks of the first such item's size class
  // (a list's items mostly share one) are linked into a chain that joins the pool's list in one step
  // at the end; any other goes onto its list at once. Any other item, or a block the pool has no room
  // for, is released as usual. A closed pool has no room (its limits are 0): the blocks of a pool not
  // yet opened or already drained end in py_pool_free_slow, which opens it or gives them to the
  // allocator.
  PyPool& pool = t_py_pool;
  if (k_pool_plain) {
    std::destroy(data, end);
  } else {
    std::size_t refund = 0;
    PyPoolBlock* chain = nullptr;  // the last linked first
    PyPoolBlock* chain_last = nullptr;
    std::size_t chain_cls = SIZE_MAX;
    std::uint32_t chained = 0;
    // Takes a freed block of size class `cls` whose refund is `bytes`; false when it must go the
    // usual way.
    const auto give = [&](void* block, std::size_t cls, std::size_t bytes) __attribute__((always_inline)) {
      auto* b = static_cast<PyPoolBlock*>(block);
      if (cls == chain_cls) [[likely]] {
        b->next = chain;
        chain = b;
        ++chained;
      } else if (cls >= k_pool_classes) {
        return false;
      } else if (!chain) {
        chain_cls = cls;
        b->next = nullptr;
        chain = chain_last = b;
        chained = 1;
      } else if (!py_pool_put(pool, b, cls)) {
        return false;
      }
      refund += bytes;
      return true;
    };
    // A tuple's item: its release frees only what it held alone, with the refunds due before.
    const auto drop = [&](PyValue& item) __attribute__((always_inline)) {
      if (const PyHeap* h = item.heap(); h && --h->refs == 0) {
        py_mem_refund(std::exchange(refund, 0));
        py_heap_free(const_cast<PyHeap*>(h));
      }
    };
    for (PyValue* v = data; v != end; ++v) {
      if (v->is_str()) {
        auto* s = const_cast<PyStr*>(&v->as_str());
        const std::size_t block = py_mem_text_bytes(s->len);
        if (s->refs == 1 && give(s, py_pool_class(block), block)) [[likely]]
          continue;
      } else if (v->is_tuple()) {
        auto* t = const_cast<PyTuple*>(&v->payload<PyTuple>());
        if (t->refs == 1) [[likely]] {
          // The items go first, in order, as tuple_free releases them; a pair without a loop.
          const std::size_t n = t->size;
          PyValue* const row = t->items();
          if (n == 2) {
            drop(row[0]);
            drop(row[1]);
          } else {
            for (std::size_t i = 0; i < n; ++i) drop(row[i]);
          }
          const std::size_t block = py_tuple_block_bytes(n);
          if (!give(t, py_pool_class(block), py_mem_items_bytes(n))) {
            py_mem_refund(std::exchange(refund, 0) + py_mem_items_bytes(n));
            py_pool_free(t, block);
          }
          continue;
        }
      }
      if (v->is_shared()) {
        py_mem_refund(std::exchange(refund, 0));
        std::destroy_at(v);
      }
    }
    py_mem_refund(refund);
    if (chain && !py_pool_put_chain(pool, chain, chain_last, chained, chain_cls)) [[unlikely]] {
      // More than the list has room for: as many as fit, the rest to the allocator.
      while (chain) {
        PyPoolBlock* const next = chain->next;
        if (!py_pool_put(pool, chain, chain_cls)) py_pool_free_slow(chain, chain_cls);
        chain = next;
      }
    }
  }
  // Every item is released: the storage goes without a second pass over them.
  std::allocator<PyValue>().deallocate(data, capacity);
  std::construct_at(&items);
}

void py_heap_free(PyHeap* heap) noexcept {
  // Texts are freed far more often than anything else.
  if (heap->heap_kind == PyHeapKind::Str) [[likely]] {
    auto* s = static_cast<PyStr*>(heap);
    const std::size_t block = py_mem_text_bytes(s->len);
    py_mem_refund(block);
    s->~PyStr();
    py_pool_free(s, block);
    return;
  }
  free_other(heap);
}

// --- Constructors ---

PyValue py_str_new(std::string_view utf8) {
  const bool ascii = unicode::is_ascii(utf8);
  const std::size_t chars = ascii ? utf8.size() : unicode::utf8_count(utf8);
  char* bytes;
  PyValue s = py_str_new_uninit(utf8.size(), chars, ascii, &bytes);
  py_copy_bytes(bytes, utf8.data(), utf8.size());
  return s;
}

void* py_str_block_slow(std::size_t bytes) { return py_pool_alloc(py_mem_text_bytes(bytes)); }

PyValue py_str_new_uninit_slow(std::size_t bytes, std::size_t chars, bool ascii, char** out) {
  PyValue s = py_str_new_uninit_uncharged(bytes, chars, ascii, out);
  py_mem_charge(py_mem_text_bytes(bytes));
  return s;
}

namespace {

// Reserves room for `extra` more elements of `v` (each counting `units` items) and charges the new
// capacity's bytes to `charged` and the bound; the vector's own doubling, so a run of appends stays linear.
template <class T>
bool grow_charged(std::vector<T>& v, std::size_t& charged, std::size_t extra, std::size_t units) {
  if (extra > v.max_size() - v.size()) return false;
  const std::size_t capacity = std::max(v.size() + extra, 2 * v.capacity());
  const std::size_t bytes = py_mem_items_bytes(units * capacity);
  const std::size_t more = bytes - std::min(charged, bytes);
  if (!py_mem_fits(more)) return false;
  v.reserve(capacity);
  py_mem_charge(more);
  charged += more;
  return true;
}

}  // namespace

bool py_items_grow(PyList& cell, std::size_t extra) { return grow_charged(cell.items, cell.charged, extra, 1); }

bool py_pairs_grow(PyDict& cell, std::size_t extra) { return grow_charged(cell.pairs, cell.charged, extra, 2); }

PyValue py_list_new(std::vector<PyValue> items) {
  return PyValue::adopt(PyKind::List, new PyList(std::move(items)));
}

PyValue py_set_new(std::vector<PyValue> items) { return PyValue::adopt(PyKind::Set, new PyList(std::move(items))); }

PyValue py_tuple_from_moved(PyValue* first, std::size_t n) {
  py_mem_charge(py_mem_items_bytes(n));
  auto* t = new (py_pool_alloc(py_tuple_block_bytes(n))) PyTuple(n);
  PyValue* slot = t->items();
  for (std::size_t i = 0; i < n; ++i) new (slot + i) PyValue(std::move(first[i]));
  return PyValue::adopt(PyKind::Tuple, t);
}

std::vector<PyValue> py_items_copy(const PyValue& seq) {
  const auto items = seq.items_read();
  return {items.begin(), items.end()};
}

PyValue py_tuple_new(std::vector<PyValue> items) { return py_tuple_from_moved(items.data(), items.size()); }

PyValue py_dict_new(std::vector<PyPair> pairs) { return PyValue::adopt(PyKind::Dict, new PyDict(std::move(pairs))); }

PyValue py_list_from_f64s(std::span<const double> values) {
  std::vector<PyValue> items;
  items.reserve(values.size());
  for (double x : values) items.push_back(py_float(x));
  return py_list_new(std::move(items));
}

PyValue py_fraction(ExactRational value) {
  return PyValue::adopt(PyKind::Fraction, new PyFraction(std::move(value)));
}

PyValue py_int_from_bigint(mpz_srcptr z) {
  if (bigint_fits_i64(z)) return py_int(bigint_get_i64(z));
  auto* b = new PyBigInt();
  mpz_set(b->z, z);
  return PyValue::adopt(PyKind::BigInt, b);
}

PyValue py_int_from_bigint_take(mpz_ptr z) {
  if (bigint_fits_i64(z)) {
    const std::int64_t i = bigint_get_i64(z);
    mpz_set_ui(z, 0);
    return py_int(i);
  }
  auto* b = new PyBigInt();
  mpz_swap(b->z, z);
  return PyValue::adopt(PyKind::BigInt, b);
}

PyRef<PyCell> py_cell_new(PyValue initial) { return py_make<PyCell>(std::move(initial)); }

// --- Weak function references ---

PyWeakFunction::PyWeakFunction(const PyValue& function) : f_(&function.as_function()) {
  if (f_->weak == UINT32_MAX) py_refcount_overflow();
  ++f_->weak;
}

PyWeakFunction::PyWeakFunction(const PyWeakFunction& o) : f_(o.f_) {
  if (!f_) return;
  if (f_->weak == UINT32_MAX) py_refcount_overflow();
  ++f_->weak;
}

PyWeakFunction::~PyWeakFunction() {
  if (f_ && --f_->weak == 0 && f_->refs == 0) delete f_;
}

PyValue PyWeakFunction::lock() const {
  if (!f_ || !f_->alive()) return py_no_value();
  return PyValue::share(PyKind::Function, f_);
}

// --- Questions about one value ---

bool py_truthy_shared(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::BigInt: return true;
    case PyKind::Fraction: return !v.as_fraction().is_zero();
    case PyKind::Str: return v.as_str().len != 0;
    case PyKind::List:
    case PyKind::Set: return !v.items_read().empty();
    case PyKind::Tuple: return !v.tuple_items().empty();
    case PyKind::Dict: return !v.dict_read().empty();
    case PyKind::Poly:
    case PyKind::Expr:
    case PyKind::Mpf: {
      const auto truthy = py_kind_ops(v.kind()).truthy;
      return !truthy || truthy(v);
    }
    case PyKind::Function:
    case PyKind::Pattern:
    case PyKind::Match: return true;
    default: return py_truthy(v);
  }
}

Result<std::int64_t, PyError> py_as_i64_slow(const PyValue& v) {
  if (v.is_int() || v.is_bool()) return v.as_int();
  if (v.is_bigint()) return py_unsupported("an integer beyond 64 bits");
  return py_type_error("an integer is required");
}

}  // namespace telvar
