#include "window/context_record.h"

#include <gtest/gtest.h>

#include "imgui.h"

namespace telvar::desktop {
namespace {

int g_dropped = 0;

struct Counter {
  int value = 0;
  ~Counter() { ++g_dropped; }
};
struct Other {
  int value = 7;
};

// Records of different kinds in one context are apart, and of one kind in two contexts; a context's
// records go with it, so that a later context at the same address starts afresh.
TEST(ContextRecord, OnePerKindAndContextDroppedWithTheContext) {
  ImGuiContext* first = ImGui::CreateContext();
  ImGuiContext* second = ImGui::CreateContext();
  context_record<Counter>(*first).value = 3;
  EXPECT_EQ(&context_record<Counter>(*first), &context_record<Counter>(*first));
  EXPECT_EQ(context_record<Counter>(*first).value, 3);
  EXPECT_EQ(context_record<Other>(*first).value, 7);
  EXPECT_EQ(context_record<Counter>(*second).value, 0);
  g_dropped = 0;
  ImGui::DestroyContext(first);
  EXPECT_EQ(g_dropped, 1);
  ImGui::DestroyContext(second);
  EXPECT_EQ(g_dropped, 2);
}

}  // namespace
}  // namespace telvar::desktop
