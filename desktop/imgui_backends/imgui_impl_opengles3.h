// The OpenGL 3 backend of Dear ImGui built a second time for OpenGL ES 3 contexts. The backend picks
// its GL flavour when it is compiled, so the ES build gets its own names to live beside the desktop one.
#pragma once

#include "imgui.h"

IMGUI_IMPL_API bool ImGui_ImplOpenGLES3_Init(const char* glsl_version = nullptr);
IMGUI_IMPL_API void ImGui_ImplOpenGLES3_Shutdown();
IMGUI_IMPL_API void ImGui_ImplOpenGLES3_NewFrame();
IMGUI_IMPL_API void ImGui_ImplOpenGLES3_RenderDrawData(ImDrawData* draw_data);
