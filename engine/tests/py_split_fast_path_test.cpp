// split() of a short ASCII text makes its words in one pass (each word of at most sixteen bytes read
// and written as sixteen, their bytes charged to the bound together), and a List going away gives
// its texts straight back to the pool: the words, their ends and the bytes charged and refunded must
// be exactly those of one text made and freed at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/memory.h"
#include "runtime/methods.h"
#include "py_test_builders.h"

namespace telvar {
namespace {

using namespace test_support;

// Texts of 1 to 140 bytes whose words are 1 to 20 bytes long (around the sixteen-byte copy), at
// every place, the last one running to the end or not.
std::vector<std::string> texts() {
  std::vector<std::string> out;
  std::uint32_t seed = 7;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (std::size_t target = 1; target <= 140; ++target) {
    for (int round = 0; round < 4; ++round) {
      std::string text;
      if (round & 1) text += ' ';
      while (text.size() < target) {
        const std::size_t len = 1 + next(20);
        for (std::size_t i = 0; i < len; ++i) text += static_cast<char>('!' + next(94));
        text += round == 3 ? "\t\n" : " ";
      }
      if (round >= 2) text.pop_back();  // the last word ends the text
      out.push_back(text);
    }
  }
  return out;
}

// The bytes a split result holds under the bound: each text's block and the list's item storage.
std::int64_t charged(const PyValue& list) {
  const auto items = list.items_read();
  std::int64_t bytes = static_cast<std::int64_t>(py_mem_items_bytes(list.payload<PyList>().items.capacity()));
  for (const PyValue& item : items) bytes += static_cast<std::int64_t>(py_mem_text_bytes(item.str_view().size()));
  return bytes;
}

TEST(PySplitFastPath, WordsTheirEndsAndTheirBytes) {
  for (const std::string& text : texts()) {
    const std::vector<std::string> expected = ascii_words(text);
    const std::int64_t before = py_mem_live();
    {
      PyResult r = py_call_method(S(text), "split", {});
      ASSERT_TRUE(r) << text;
      const auto items = r->items_read();
      ASSERT_EQ(items.size(), expected.size()) << text;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const PyStr& word = items[i].as_str();
        EXPECT_EQ(word.view(), expected[i]) << text;
        EXPECT_EQ(word.data()[word.len], '\0') << text;
        EXPECT_EQ(word.char_count, expected[i].size());
        EXPECT_TRUE(word.is_ascii);
      }
      EXPECT_EQ(py_mem_live() - before, charged(*r)) << text;
    }
    EXPECT_EQ(py_mem_live(), before) << text;
  }
}

// The bound is asked once, for all the words and the list, before anything is made: one byte less
// than they take fails with MemoryError and charges nothing.
TEST(PySplitFastPath, MemoryErrorAtTheSameBound) {
  const std::uint64_t saved = py_mem_limit();
  for (const std::string text : {"the quick brown fox jumps over the lazy dog",
                                 "  seventy-one bytes of text with sixteen-byte-long words, over sixty-four"}) {
    const PyValue receiver = S(text);
    const std::int64_t before = py_mem_live();
    const std::size_t words = ascii_words(text).size();
    const std::uint64_t needed = words * (py_mem_text_bytes(0) + k_py_mem_item_bytes) + text.size();
    py_mem_set_limit(static_cast<std::uint64_t>(before) + needed - 1);
    PyResult failed = py_call_method(receiver, "split", {});
    EXPECT_EQ(py_mem_live(), before);
    py_mem_set_limit(static_cast<std::uint64_t>(before) + needed);
    PyResult made = py_call_method(receiver, "split", {});
    py_mem_set_limit(saved);
    ASSERT_FALSE(failed) << text;
    EXPECT_EQ(failed.error(), py_memory_error());
    ASSERT_TRUE(made) << text;
    EXPECT_EQ(made->items_read().size(), words);
  }
  py_mem_set_limit(saved);
}

// A List going away refunds exactly what its items were charged, texts held elsewhere too stay
// whole, and every other kind of item is released in its turn.
TEST(PySplitFastPath, ListOfTextsAndOtherItemsGoesAway) {
  const std::int64_t before = py_mem_live();
  {
    const PyValue kept = S("held by a name as well");
    const PyValue nested = L({S("inner"), S(std::string(600, 'x'))});
    std::int64_t held = 0;
    {
      const PyValue list = L({S("a"), kept, I(3), S(std::string(40, 'y')), nested, pow2(100), S(std::string(520, 'z')),
                              kept, F(0.5), S("")});
      held = py_mem_live();
    }
    EXPECT_LT(py_mem_live(), held);
    EXPECT_EQ(kept.str_view(), "held by a name as well");
    EXPECT_EQ(kept.as_str().refs, 1u);
    EXPECT_EQ(nested.heap()->refs, 1u);
    const auto inner = nested.items_read();
    EXPECT_EQ(inner[0].str_view(), "inner");
    EXPECT_EQ(inner[1].str_view().size(), 600u);
  }
  EXPECT_EQ(py_mem_live(), before);
}

// Tuples held by a list alone (the rows of a zip) go with it, each releasing its items in order:
// texts held only by a row go too, items held elsewhere stay whole with their counts, and every byte
// comes back, for more rows than the pool keeps, beside texts of another size, and for tuples of
// every width up to past the pool's largest block.
TEST(PySplitFastPath, ListOfTuplesGoesAway) {
  const std::int64_t before = py_mem_live();
  {
    const PyValue kept = S("held by a name as well");
    const PyValue shared_row = T({I(1), kept});
    std::int64_t held = 0;
    {
      std::vector<PyValue> items = {S("a word"), shared_row, T({L({S("inner"), T({S("x"), kept})}), S("y")})};
      for (std::size_t width = 0; width <= 24; ++width) {
        std::vector<PyValue> row;
        for (std::size_t i = 0; i < width; ++i) row.push_back(i % 2 ? kept : S("item " + std::to_string(i)));
        items.push_back(T(std::move(row)));
      }
      PyValue zipped;
      {
        std::vector<PyValue> keys, values;
        for (int i = 0; i < 3000; ++i) {
          keys.push_back(I(i));
          values.push_back(S("v" + std::to_string(i)));
        }
        const PyValue columns[2] = {L(std::move(keys)), L(std::move(values))};
        PyResult rows = py_zip(columns);
        ASSERT_TRUE(rows);
        zipped = *rows;
      }
      for (const PyValue& row : zipped.items_read()) items.push_back(row);
      zipped = py_none();
      const PyValue list = L(std::move(items));
      held = py_mem_live();
    }
    EXPECT_LT(py_mem_live(), held);
    EXPECT_EQ(kept.str_view(), "held by a name as well");
    EXPECT_EQ(kept.as_str().refs, 2u);
    EXPECT_EQ(shared_row.heap()->refs, 1u);
    EXPECT_EQ(py_repr(shared_row), "(1, 'held by a name as well')");
  }
  EXPECT_EQ(py_mem_live(), before);
}

// Lists of short words going away one after another hand back more blocks of one size than the pool
// keeps, so some of a list's words go to the allocator: every word made afterwards is still whole
// and apart from the others, and the bytes come back.
TEST(PySplitFastPath, MoreWordsThanThePoolKeeps) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const std::vector<std::string> expected = ascii_words(text);
  const PyValue receiver = S(text);
  const std::int64_t before = py_mem_live();
  for (int round = 0; round < 3; ++round) {
    std::vector<PyValue> lists;
    for (int i = 0; i < 40; ++i) {  // 360 words, far more than one size's free list holds
      PyResult r = py_call_method(receiver, "split", {});
      ASSERT_TRUE(r);
      lists.push_back(*r);
    }
    for (const PyValue& list : lists) {
      const auto items = list.items_read();
      ASSERT_EQ(items.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(items[i].str_view(), expected[i]);
    }
  }
  EXPECT_EQ(py_mem_live(), before);
}

}  // namespace
}  // namespace telvar
