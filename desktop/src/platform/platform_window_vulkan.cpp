// --- Index ---
// Device set-up       instance, physical device, queue, device, descriptor pool
// Swap chain          surface, swap chain through the ImGui helpers
// Frames              render, present
// Run                 run_vulkan
#include <cstdint>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <vulkan/vulkan.h>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_vulkan.h"
#include "platform/platform_window_internal.h"

namespace telvar::desktop::detail {

namespace {

// The least number of swap chain images to ask for. The first build, every rebuild and the ImGui
// backend get this same value, and the backend asserts that it is at least 2.
constexpr std::uint32_t k_min_image_count = 2;

// The first failing Vulkan call while the window runs; the ImGui backend reports through a plain
// function pointer, so this lives at file level (main thread only).
VkResult g_vk_error = VK_SUCCESS;

// Vulkan errors are negative; positive codes such as VK_SUBOPTIMAL_KHR are a kind of success and
// pass unnoticed. A later error does not replace the first one, which run_vulkan reads at the end
// of each pass of its loop.
void note_vk_result(VkResult result) {
  if (result < 0 && g_vk_error == VK_SUCCESS) g_vk_error = result;
}

// VK_ERROR_INCOMPATIBLE_DRIVER from vkCreateInstance, for example, becomes "vkCreateInstance
// failed (VkResult -9)".
std::string vk_error(const char* what, VkResult result) {
  return std::string(what) + " failed (VkResult " + std::to_string(static_cast<int>(result)) + ")";
}

// Everything one Vulkan attempt owns, released in reverse order whatever happens.
struct VulkanState {
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  // UINT32_MAX means that no family has been chosen yet; set_up_device tests for it after its
  // search.
  std::uint32_t queue_family = UINT32_MAX;
  VkQueue queue = VK_NULL_HANDLE;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  // Destroyed directly only while has_swapchain is false; after that it goes with window_data,
  // which holds the same handle.
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  ImGui_ImplVulkanH_Window window_data;
  bool has_swapchain = false;
  GLFWwindow* window = nullptr;
  // Each flag turns true once its part has started, so an early return from run_vulkan makes the
  // destructor shut down just what was begun.
  bool context = false, platform = false, renderer = false;
  // Set when acquiring or presenting reports that the swap chain no longer fits the window;
  // cleared once run_vulkan has made a new one.
  bool rebuild = false;

  ~VulkanState() {
    set_running(false);
    // The GPU may still be working on the last submitted frame, and what that frame uses must not
    // be destroyed before it is done.
    if (device != VK_NULL_HANDLE) vkDeviceWaitIdle(device);
    if (renderer) ImGui_ImplVulkan_Shutdown();
    if (platform) ImGui_ImplGlfw_Shutdown();
    if (context) ImGui::DestroyContext();
    // The helper destroys the surface along with the swap chain, so destroying it here as well
    // would free it twice.
    if (has_swapchain) ImGui_ImplVulkanH_DestroyWindow(instance, device, &window_data, nullptr);
    else if (surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance, surface, nullptr);
    if (pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(device, pool, nullptr);
    if (device != VK_NULL_HANDLE) vkDestroyDevice(device, nullptr);
    if (instance != VK_NULL_HANDLE) vkDestroyInstance(instance, nullptr);
    if (window != nullptr) glfwDestroyWindow(window);
  }
};

// --- Device set-up ---

Result<std::monostate, std::string> set_up_device(VulkanState& vk) {
  std::uint32_t extension_count = 0;
  // The array belongs to GLFW and is not freed here. It names the instance extensions without
  // which glfwCreateWindowSurface could not work later.
  const char** extensions = glfwGetRequiredInstanceExtensions(&extension_count);
  if (extensions == nullptr) return GlfwSession::last_error("no Vulkan surface extensions");
  VkInstanceCreateInfo instance_info{};
  instance_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  instance_info.enabledExtensionCount = extension_count;
  instance_info.ppEnabledExtensionNames = extensions;
  if (VkResult r = vkCreateInstance(&instance_info, nullptr, &vk.instance); r != VK_SUCCESS)
    return vk_error("vkCreateInstance", r);

  std::uint32_t gpu_count = 0;
  vkEnumeratePhysicalDevices(vk.instance, &gpu_count, nullptr);
  if (gpu_count == 0) return std::string("no Vulkan device");
  std::vector<VkPhysicalDevice> gpus(gpu_count);
  vkEnumeratePhysicalDevices(vk.instance, &gpu_count, gpus.data());
  // The first device is the fallback and the first discrete GPU replaces it: with an integrated
  // GPU at 0 and discrete ones at 1 and 2, device 1 is taken.
  vk.physical = gpus[0];
  for (VkPhysicalDevice gpu : gpus) {
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(gpu, &properties);
    if (properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU) {
      vk.physical = gpu;
      break;
    }
  }

  std::uint32_t family_count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(vk.physical, &family_count, nullptr);
  std::vector<VkQueueFamilyProperties> families(family_count);
  vkGetPhysicalDeviceQueueFamilyProperties(vk.physical, &family_count, families.data());
  for (std::uint32_t i = 0; i < family_count; ++i) {
    // Only graphics support can be asked for now. Whether the family can also present depends on
    // the surface, which set_up_swapchain checks once the window exists.
    if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
      vk.queue_family = i;
      break;
    }
  }
  if (vk.queue_family == UINT32_MAX) return std::string("no Vulkan graphics queue");

  const char* device_extensions[] = {"VK_KHR_swapchain"};
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue_info{};
  queue_info.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  queue_info.queueFamilyIndex = vk.queue_family;
  // One queue does everything: the font upload, the drawing and the presenting. No resource
  // therefore has to change hands between queue families.
  queue_info.queueCount = 1;
  queue_info.pQueuePriorities = &priority;
  VkDeviceCreateInfo device_info{};
  device_info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  device_info.queueCreateInfoCount = 1;
  device_info.pQueueCreateInfos = &queue_info;
  device_info.enabledExtensionCount = 1;
  device_info.ppEnabledExtensionNames = device_extensions;
  if (VkResult r = vkCreateDevice(vk.physical, &device_info, nullptr, &vk.device); r != VK_SUCCESS)
    return vk_error("vkCreateDevice", r);
  // The queue belongs to the device and goes with it, so the destructor has nothing to release for
  // it.
  vkGetDeviceQueue(vk.device, vk.queue_family, 0, &vk.queue);

  // Font and figure textures each take one combined image sampler.
  VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1000}};
  VkDescriptorPoolCreateInfo pool_info{};
  pool_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  // Without this flag Vulkan does not allow single sets to be freed, which the ImGui backend does
  // when a texture is removed. With one sampler a set, the 1000 sets use up exactly the 1000
  // samplers of the pool.
  pool_info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  pool_info.maxSets = 1000;
  pool_info.poolSizeCount = 1;
  pool_info.pPoolSizes = sizes;
  if (VkResult r = vkCreateDescriptorPool(vk.device, &pool_info, nullptr, &vk.pool); r != VK_SUCCESS)
    return vk_error("vkCreateDescriptorPool", r);
  return std::monostate{};
}

// --- Swap chain ---

Result<std::monostate, std::string> set_up_swapchain(VulkanState& vk) {
  // Needs the instance from set_up_device and a window made without a client API; GLFW refuses a
  // surface for a window that has an OpenGL context.
  if (VkResult r = glfwCreateWindowSurface(vk.instance, vk.window, nullptr, &vk.surface); r != VK_SUCCESS)
    return vk_error("glfwCreateWindowSurface", r);
  VkBool32 supported = VK_FALSE;
  vkGetPhysicalDeviceSurfaceSupportKHR(vk.physical, vk.queue_family, vk.surface, &supported);
  if (supported != VK_TRUE) return std::string("the Vulkan device cannot present to the window");
  ImGui_ImplVulkanH_Window& wd = vk.window_data;
  wd.Surface = vk.surface;
  // In order of preference. All are UNORM, so the colours ImGui writes are stored as they are,
  // with no sRGB conversion on the way.
  const VkFormat formats[] = {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8_UNORM,
                              VK_FORMAT_R8G8B8_UNORM};
  wd.SurfaceFormat = ImGui_ImplVulkanH_SelectSurfaceFormat(vk.physical, vk.surface, formats, 4,
                                                           VK_COLORSPACE_SRGB_NONLINEAR_KHR);
  // FIFO is the one mode Vulkan requires of every surface that can present. It shows images at the
  // vertical blank, which also holds the loop to the display's rate.
  const VkPresentModeKHR modes[] = {VK_PRESENT_MODE_FIFO_KHR};
  wd.PresentMode = ImGui_ImplVulkanH_SelectPresentMode(vk.physical, vk.surface, modes, 1);
  int width = 0, height = 0;
  // The size in pixels, which on a scaled display differs from the window size in points that
  // WindowSpec gives.
  glfwGetFramebufferSize(vk.window, &width, &height);
  ImGui_ImplVulkanH_CreateOrResizeWindow(vk.instance, vk.physical, vk.device, &wd, vk.queue_family, nullptr, width,
                                         height, k_min_image_count);
  // From here on the destructor releases the surface through the helper.
  vk.has_swapchain = true;
  return std::monostate{};
}

// Borrows the command pool and buffer of the current frame, which is free because nothing has been
// drawn yet. It therefore has to run before the first render_frame, and after the ImGui backend
// has started.
Result<std::monostate, std::string> upload_fonts(VulkanState& vk) {
  ImGui_ImplVulkanH_Window& wd = vk.window_data;
  VkCommandPool pool = wd.Frames[wd.FrameIndex].CommandPool;
  VkCommandBuffer buffer = wd.Frames[wd.FrameIndex].CommandBuffer;
  vkResetCommandPool(vk.device, pool, 0);
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(buffer, &begin);
  ImGui_ImplVulkan_CreateFontsTexture(buffer);
  vkEndCommandBuffer(buffer);
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &buffer;
  if (VkResult r = vkQueueSubmit(vk.queue, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS)
    return vk_error("vkQueueSubmit", r);
  // The submission has no fence, so waiting for the whole device stands in for one. The staging
  // buffer freed next is read by the GPU until the copy is done.
  vkDeviceWaitIdle(vk.device);
  ImGui_ImplVulkan_DestroyFontUploadObjects();
  return std::monostate{};
}

// --- Frames ---

void render_frame(VulkanState& vk, ImDrawData* draw_data) {
  ImGui_ImplVulkanH_Window& wd = vk.window_data;
  // Semaphores are picked by their own counter and not by the image index, because the acquire
  // call needs one before it can tell which image comes next.
  VkSemaphore acquired = wd.FrameSemaphores[wd.SemaphoreIndex].ImageAcquiredSemaphore;
  VkSemaphore complete = wd.FrameSemaphores[wd.SemaphoreIndex].RenderCompleteSemaphore;
  // Waits without a time limit for an image and writes its index to FrameIndex, which the rest of
  // this function and present_frame use.
  VkResult r = vkAcquireNextImageKHR(vk.device, wd.Swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &wd.FrameIndex);
  // The frame is dropped: present_frame returns at once on the flag, and the loop makes a new swap
  // chain before it draws again.
  if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
    vk.rebuild = true;
    return;
  }
  note_vk_result(r);
  ImGui_ImplVulkanH_Frame& fd = wd.Frames[wd.FrameIndex];
  // The fence is signalled when the GPU has finished the last frame drawn to this image. Only then
  // may its command pool be reset. The helper creates fences already signalled, so the first wait
  // for an image does not hang.
  note_vk_result(vkWaitForFences(vk.device, 1, &fd.Fence, VK_TRUE, UINT64_MAX));
  note_vk_result(vkResetFences(vk.device, 1, &fd.Fence));
  note_vk_result(vkResetCommandPool(vk.device, fd.CommandPool, 0));
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  note_vk_result(vkBeginCommandBuffer(fd.CommandBuffer, &begin));
  VkRenderPassBeginInfo pass{};
  pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  pass.renderPass = wd.RenderPass;
  pass.framebuffer = fd.Framebuffer;
  pass.renderArea.extent.width = static_cast<std::uint32_t>(wd.Width);
  pass.renderArea.extent.height = static_cast<std::uint32_t>(wd.Height);
  pass.clearValueCount = 1;
  pass.pClearValues = &wd.ClearValue;
  vkCmdBeginRenderPass(fd.CommandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
  ImGui_ImplVulkan_RenderDrawData(draw_data, fd.CommandBuffer);
  vkCmdEndRenderPass(fd.CommandBuffer);
  note_vk_result(vkEndCommandBuffer(fd.CommandBuffer));
  // Only writing colours has to wait for the acquired image; earlier stages such as vertex work
  // may start before it is ready.
  VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &acquired;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &fd.CommandBuffer;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &complete;
  // Signals the fence that the next frame on this image waits for, and the semaphore that
  // present_frame waits on.
  note_vk_result(vkQueueSubmit(vk.queue, 1, &submit, fd.Fence));
}

void present_frame(VulkanState& vk) {
  // No frame was submitted, so nothing would signal the semaphore that presenting waits on.
  if (vk.rebuild) return;
  ImGui_ImplVulkanH_Window& wd = vk.window_data;
  VkSemaphore complete = wd.FrameSemaphores[wd.SemaphoreIndex].RenderCompleteSemaphore;
  VkPresentInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &complete;
  info.swapchainCount = 1;
  info.pSwapchains = &wd.Swapchain;
  info.pImageIndices = &wd.FrameIndex;
  VkResult r = vkQueuePresentKHR(vk.queue, &info);
  if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
    vk.rebuild = true;
    return;
  }
  note_vk_result(r);
  // The next frame takes another pair of semaphores, since this pair may still be in use. With
  // three images the index runs 0, 1, 2 and back to 0.
  wd.SemaphoreIndex = (wd.SemaphoreIndex + 1) % wd.ImageCount;
}

}  // namespace

// --- Run ---

Result<std::monostate, std::string> run_vulkan(const WindowSpec& spec, const WindowHooks& hooks) {
  // Declared before `vk` and so destroyed after it: the destructor of VulkanState still calls
  // glfwDestroyWindow, which needs GLFW running.
  GlfwSession glfw;
  if (!glfw.ok()) return "GLFW could not start: " + GlfwSession::last_error("no display");
  if (glfwVulkanSupported() != GLFW_TRUE) return GlfwSession::last_error("Vulkan is not available");
  // The variable outlives an attempt, so an error left by an earlier one would end this one after
  // its first frame.
  g_vk_error = VK_SUCCESS;
  VulkanState vk;
  if (auto made = set_up_device(vk); !made) return made.error();
  glfwDefaultWindowHints();
  // Vulkan draws to the window itself; GLFW must not make an OpenGL context for it.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  std::string error;
  vk.window = create_window(spec, error);
  if (vk.window == nullptr) return error;
  if (auto made = set_up_swapchain(vk); !made) return made.error();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  vk.context = true;
  // Keeps ImGui from reading and writing its imgui.ini file.
  ImGui::GetIO().IniFilename = nullptr;
  // `true` lets the backend install its GLFW callbacks, which carry mouse and keyboard input into
  // ImGui.
  vk.platform = ImGui_ImplGlfw_InitForVulkan(vk.window, true);
  if (!vk.platform) return std::string("the GLFW backend could not start");
  ImGui_ImplVulkan_InitInfo init{};
  init.Instance = vk.instance;
  init.PhysicalDevice = vk.physical;
  init.Device = vk.device;
  init.QueueFamily = vk.queue_family;
  init.Queue = vk.queue;
  init.DescriptorPool = vk.pool;
  init.MinImageCount = k_min_image_count;
  // The number of images the swap chain really got, which may be more than the minimum asked for.
  init.ImageCount = vk.window_data.ImageCount;
  init.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
  // Sends the results of the backend's own Vulkan calls to g_vk_error as well, so they end the
  // loop like those of render_frame.
  init.CheckVkResultFn = note_vk_result;
  vk.renderer = ImGui_ImplVulkan_Init(&init, vk.window_data.RenderPass);
  if (!vk.renderer) return std::string("the Vulkan backend could not start");
  // The created hook installs the program's fonts into the atlas, so the atlas goes to the GPU after it.
  set_running(true);
  // Declared after `vk`, so on an early return it is destroyed first, while the window and the
  // renderer still exist.
  ClosingGuard closing{hooks};
  if (hooks.created) hooks.created();
  if (auto uploaded = upload_fonts(vk); !uploaded) return uploaded.error();
  while (!glfwWindowShouldClose(vk.window)) {
    wait_for_events();
    if (vk.rebuild) {
      int width = 0, height = 0;
      glfwGetFramebufferSize(vk.window, &width, &height);
      // A minimised window has a framebuffer of 0 x 0, for which no swap chain can be made. The
      // flag then stays set and the next pass tries again.
      if (width > 0 && height > 0) {
        ImGui_ImplVulkan_SetMinImageCount(k_min_image_count);
        ImGui_ImplVulkanH_CreateOrResizeWindow(vk.instance, vk.physical, vk.device, &vk.window_data,
                                               vk.queue_family, nullptr, width, height, k_min_image_count);
        // The old index counted images of the swap chain just replaced.
        vk.window_data.FrameIndex = 0;
        vk.rebuild = false;
      }
    }
    ImGui_ImplVulkan_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    begin_frame_input(vk.window, hooks);
    ImGui::NewFrame();
    if (hooks.frame) hooks.frame();
    ImGui::Render();
    ImDrawData* draw_data = ImGui::GetDrawData();
    // A minimised window still gets its GUI built, so the frame hook keeps running, but nothing is
    // drawn or presented.
    if (draw_data->DisplaySize.x > 0 && draw_data->DisplaySize.y > 0) {
      vk.window_data.ClearValue.color = {{0.1f, 0.1f, 0.12f, 1.0f}};
      render_frame(vk, draw_data);
      present_frame(vk);
    }
    // Checked once a pass, after the backend and both frame functions had their chance to note an
    // error. Returning here tears the attempt down through the destructors.
    if (g_vk_error != VK_SUCCESS) return vk_error("drawing with Vulkan", g_vk_error);
  }
  closing.close();
  return std::monostate{};
}

}  // namespace telvar::desktop::detail
