// --- Index ---
// Device set-up       instance, physical device, queue, device, descriptor pool
// Swap chain          surface, swap chain through the ImGui helpers
// Device memory       images and buffers
// Textures            figure textures from RGBA pixels
// Frames              render, present
// Pictures            the frame drawn again into an image that can be read back
// Run                 run_vulkan
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#define GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <vulkan/vulkan.h>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_vulkan.h"
#include "window/platform_window_internal.h"
#include "window/window_services.h"

namespace telvar::desktop::detail {

namespace {

// Both the swap chain helper and the ImGui backend are given this minimum, and the backend asserts
// that it is at least 2. The swap chain may hold more images, which is why the real count is
// passed on separately as ImageCount.
constexpr std::uint32_t k_min_image_count = 2;

// The first failing Vulkan call while the window runs; the ImGui backend reports through a plain
// function pointer, so this lives at file level (main thread only).
VkResult g_vk_error = VK_SUCCESS;

// Vulkan's error codes are negative, while positive results such as VK_SUBOPTIMAL_KHR are mere
// statuses and are ignored. The first error is kept because later ones tend to follow from it:
// results 0, -4, -3 leave -4 in g_vk_error, which run_vulkan checks after a frame.
void note_vk_result(VkResult result) {
  if (result < 0 && g_vk_error == VK_SUCCESS) g_vk_error = result;
}

// Gives the number and not a name: a result of -3 from vkCreateDevice reads "vkCreateDevice failed
// (VkResult -3)".
std::string vk_error(const char* what, VkResult result) {
  return std::string(what) + " failed (VkResult " + std::to_string(static_cast<int>(result)) + ")";
}

// Everything one Vulkan attempt owns, released in reverse order whatever happens.
struct VulkanState {
  // Handles start null and are filled in as set-up goes on. The destructor tells by them, and by
  // the flags below, what was made, so set-up can return at any step without cleaning up itself.
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  // UINT32_MAX stands for "no family found", since 0 is a valid family index.
  std::uint32_t queue_family = UINT32_MAX;
  VkQueue queue = VK_NULL_HANDLE;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  // The ImGui helper's record of the swap chain, its render pass, and the command buffers, fences
  // and semaphores of the frames. It also holds a copy of the surface handle.
  ImGui_ImplVulkanH_Window window_data;
  // Decides who destroys the surface: once this is set, the helper does so together with the swap
  // chain.
  bool has_swapchain = false;
  GLFWwindow* window = nullptr;
  // Each flag is set when its part has started, so the destructor shuts down just the parts that
  // did.
  bool context = false, platform = false, renderer = false;
  // Set by render_frame or present_frame when the swap chain no longer fits the surface, and
  // cleared by the loop in run_vulkan once a new one is made. While it is set, present_frame does
  // nothing.
  bool rebuild = false;

  // The order matters. The device must be idle before objects that submitted commands use are
  // destroyed. The two backends keep their data in the ImGui context, so they shut down before it
  // goes. What the device made goes before the device, the surface before the instance, and the
  // window last, because the surface was made from it.
  ~VulkanState() {
    mark_stopped();
    if (device != VK_NULL_HANDLE) vkDeviceWaitIdle(device);
    if (renderer) ImGui_ImplVulkan_Shutdown();
    if (platform) ImGui_ImplGlfw_Shutdown();
    if (context) ImGui::DestroyContext();
    // The helper destroys the surface along with the swap chain, so destroying it here as well
    // would free it twice. The other branch serves a set-up that stopped between making the
    // surface and making the swap chain.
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
  // The array belongs to GLFW and must not be freed. It names the extensions that
  // glfwCreateWindowSurface needs on the instance, so they have to be enabled now, before any
  // surface exists.
  const char** extensions = glfwGetRequiredInstanceExtensions(&extension_count);
  if (extensions == nullptr) return GlfwSession::last_error("no Vulkan surface extensions");
  VkInstanceCreateInfo instance_info{};
  instance_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  instance_info.enabledExtensionCount = extension_count;
  instance_info.ppEnabledExtensionNames = extensions;
  if (VkResult r = vkCreateInstance(&instance_info, nullptr, &vk.instance); r != VK_SUCCESS)
    return vk_error("vkCreateInstance", r);

  // The usual Vulkan pair of calls: the first, with a null array, gives the count, and the second
  // fills an array of that size.
  std::uint32_t gpu_count = 0;
  vkEnumeratePhysicalDevices(vk.instance, &gpu_count, nullptr);
  if (gpu_count == 0) return std::string("no Vulkan device");
  std::vector<VkPhysicalDevice> gpus(gpu_count);
  vkEnumeratePhysicalDevices(vk.instance, &gpu_count, gpus.data());
  // The first device is the fallback, and the first discrete one replaces it. With an integrated
  // device at 0 and discrete ones at 1 and 2, device 1 is taken; with no discrete device, device 0
  // stays.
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
    // The first family that can draw is taken. Whether it can also present cannot be asked yet,
    // because there is no surface; set_up_swapchain asks once there is one.
    if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
      vk.queue_family = i;
      break;
    }
  }
  if (vk.queue_family == UINT32_MAX) return std::string("no Vulkan graphics queue");

  // Swap chains are a device extension in Vulkan, so without this name the device could not make
  // one. A device that lacks it makes vkCreateDevice fail, which ends this attempt with an error
  // text.
  const char* device_extensions[] = {"VK_KHR_swapchain"};
  // Vulkan wants one priority for each queue asked for. The create info holds a pointer to it, so
  // it has to live until vkCreateDevice has returned.
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue_info{};
  queue_info.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  queue_info.queueFamilyIndex = vk.queue_family;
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
  vkGetDeviceQueue(vk.device, vk.queue_family, 0, &vk.queue);

  // Font and figure textures each take one combined image sampler.
  VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1000}};
  VkDescriptorPoolCreateInfo pool_info{};
  pool_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  // Allows sets to be freed one by one, which VulkanTextures::release does. Without the flag a
  // pool's sets can only be given back all together.
  pool_info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  // The limit on sets matches the 1000 samplers above, and each set takes one sampler, so both run
  // out together. The font atlas takes its set from this pool too. When the pool is exhausted,
  // make_set fails and the texture is not made.
  pool_info.maxSets = 1000;
  pool_info.poolSizeCount = 1;
  pool_info.pPoolSizes = sizes;
  if (VkResult r = vkCreateDescriptorPool(vk.device, &pool_info, nullptr, &vk.pool); r != VK_SUCCESS)
    return vk_error("vkCreateDescriptorPool", r);
  return std::monostate{};
}

// --- Swap chain ---

Result<std::monostate, std::string> set_up_swapchain(VulkanState& vk) {
  // The surface is stored in the state at once, so the destructor frees it if a later step here
  // returns early.
  if (VkResult r = glfwCreateWindowSurface(vk.instance, vk.window, nullptr, &vk.surface); r != VK_SUCCESS)
    return vk_error("glfwCreateWindowSurface", r);
  // The queue family was chosen for drawing alone, so its ability to present to this surface has
  // to be checked before a swap chain is made for it.
  VkBool32 supported = VK_FALSE;
  vkGetPhysicalDeviceSurfaceSupportKHR(vk.physical, vk.queue_family, vk.surface, &supported);
  if (supported != VK_TRUE) return std::string("the Vulkan device cannot present to the window");
  ImGui_ImplVulkanH_Window& wd = vk.window_data;
  wd.Surface = vk.surface;
  // In order of preference. The UNORM formats store the GUI's colours as they are, without the
  // sRGB encoding that an SRGB format would add on writing. PictureReader can read back the first
  // two, which have four bytes a pixel, but not the three-byte ones.
  const VkFormat formats[] = {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8_UNORM,
                              VK_FORMAT_R8G8B8_UNORM};
  wd.SurfaceFormat = ImGui_ImplVulkanH_SelectSurfaceFormat(vk.physical, vk.surface, formats, 4,
                                                           VK_COLORSPACE_SRGB_NONLINEAR_KHR);
  // FIFO is the one mode that Vulkan requires every presenting surface to support, so there is no
  // need for a second choice. It shows frames in step with the display's refresh.
  const VkPresentModeKHR modes[] = {VK_PRESENT_MODE_FIFO_KHR};
  wd.PresentMode = ImGui_ImplVulkanH_SelectPresentMode(vk.physical, vk.surface, modes, 1);
  // The swap chain is measured in pixels, which is the framebuffer size; the window size in screen
  // coordinates can differ on scaled monitors.
  int width = 0, height = 0;
  glfwGetFramebufferSize(vk.window, &width, &height);
  ImGui_ImplVulkanH_CreateOrResizeWindow(vk.instance, vk.physical, vk.device, &wd, vk.queue_family, nullptr, width,
                                         height, k_min_image_count);
  // From here on the surface is released through window_data and no longer by its own handle.
  vk.has_swapchain = true;
  return std::monostate{};
}

// Borrows the command buffer of the current swap chain frame, which is free because this runs
// before the first frame is drawn. The copy of the font atlas is recorded, submitted and waited
// for, so the first frame can already draw text.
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
  // No fence is passed, because the wait for the whole device below does that job.
  if (VkResult r = vkQueueSubmit(vk.queue, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS)
    return vk_error("vkQueueSubmit", r);
  // The copy reads from the backend's staging buffer until the GPU has finished, so the wait must
  // come before the upload objects are destroyed.
  vkDeviceWaitIdle(vk.device);
  ImGui_ImplVulkan_DestroyFontUploadObjects();
  return std::monostate{};
}

// --- Device memory ---

// Memory of a type the requirements allow that has every `wanted` property; false when there is none
// or the device refuses.
bool allocate_memory(const VulkanState& vk, const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted,
                     VkDeviceMemory& memory) {
  VkPhysicalDeviceMemoryProperties properties;
  vkGetPhysicalDeviceMemoryProperties(vk.physical, &properties);
  for (std::uint32_t i = 0; i < properties.memoryTypeCount; ++i) {
    // Bit i of memoryTypeBits says whether type i may hold the resource, and a type must have all
    // the wanted flags, not just some. With bits 0110 and visible plus coherent wanted, type 0 is
    // skipped by its bit, type 1 is skipped if it is merely visible, and type 2 is taken if it has
    // both flags.
    if (!(needs.memoryTypeBits & (1u << i)) || (properties.memoryTypes[i].propertyFlags & wanted) != wanted) continue;
    VkMemoryAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    info.allocationSize = needs.size;
    info.memoryTypeIndex = i;
    // The first fitting type decides the result, and later ones are not tried. Vulkan orders its
    // memory types so that the first match is the preferred one.
    return vkAllocateMemory(vk.device, &info, nullptr, &memory) == VK_SUCCESS;
  }
  return false;
}

// A 2D image of one level in device memory, with a view of its colour.
bool make_image(const VulkanState& vk, VkFormat format, std::uint32_t width, std::uint32_t height,
                VkImageUsageFlags usage, VkImage& image, VkDeviceMemory& memory, VkImageView& view) {
  // The handles are written to the caller's variables as they are made. On false some of them may
  // already be set, and the caller has to free them: VulkanTextures does so in release,
  // PictureReader in its destructor.
  VkImageCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {width, height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  // Optimal tiling leaves the arrangement of texels to the driver, so the program cannot read or
  // write them directly. That is why pixels travel through a host buffer in both directions.
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (vkCreateImage(vk.device, &info, nullptr, &image) != VK_SUCCESS) return false;
  VkMemoryRequirements needs;
  vkGetImageMemoryRequirements(vk.device, image, &needs);
  if (!allocate_memory(vk, needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, memory)) return false;
  // Memory has to be bound before the view is made, because Vulkan does not allow a view of an
  // image without memory.
  if (vkBindImageMemory(vk.device, image, memory, 0) != VK_SUCCESS) return false;
  VkImageViewCreateInfo view_info{};
  view_info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  view_info.image = image;
  view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  view_info.format = format;
  view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  return vkCreateImageView(vk.device, &view_info, nullptr, &view) == VK_SUCCESS;
}

// A buffer in memory the program can map, for copies to or from the device.
bool make_host_buffer(const VulkanState& vk, VkDeviceSize bytes, VkBufferUsageFlags usage, VkBuffer& buffer,
                      VkDeviceMemory& memory) {
  // As with make_image, a false result can leave the buffer or its memory set, and the caller
  // frees them.
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  info.size = bytes;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (vkCreateBuffer(vk.device, &info, nullptr, &buffer) != VK_SUCCESS) return false;
  VkMemoryRequirements needs;
  vkGetBufferMemoryRequirements(vk.device, buffer, &needs);
  // Coherent memory needs no explicit flush after the program writes it or invalidation before it
  // reads it, which fill and PictureReader::read rely on.
  if (!allocate_memory(vk, needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, memory))
    return false;
  return vkBindBufferMemory(vk.device, buffer, memory, 0) == VK_SUCCESS;
}

// Records one command buffer from `pool` with `record`, runs it and waits until the queue is idle.
bool run_commands_once(const VulkanState& vk, VkCommandPool pool,
                       const std::function<void(VkCommandBuffer)>& record) {
  // Because this waits for the queue, a caller may free the buffers and images used by the
  // commands as soon as it returns. The price is a stall, so it suits uploads and pictures and not
  // the drawing of ordinary frames.
  VkCommandBufferAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  alloc.commandPool = pool;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (vkAllocateCommandBuffers(vk.device, &alloc, &commands) != VK_SUCCESS) return false;
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands, &begin);
  record(commands);
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands;
  // Each step runs only if the one before it succeeded, so nothing is submitted from a buffer that
  // failed to record and there is no wait for a submission that was refused.
  const bool sent = vkEndCommandBuffer(commands) == VK_SUCCESS &&
                    vkQueueSubmit(vk.queue, 1, &submit, VK_NULL_HANDLE) == VK_SUCCESS &&
                    vkQueueWaitIdle(vk.queue) == VK_SUCCESS;
  vkFreeCommandBuffers(vk.device, pool, 1, &commands);
  return sent;
}

// --- Textures ---

// The command buffer that draw data is being recorded into, and the pipeline layout a texture's set is
// bound through: the backend binds its font atlas for every draw, whatever the ImTextureID, so a draw
// list binds the figure's own set through a callback before drawing it (app_paint_texture).
VkCommandBuffer g_drawing_commands = VK_NULL_HANDLE;
// Set by TextureMakerScope while it lives. It is null otherwise, and bind_texture then does
// nothing.
VkPipelineLayout g_texture_layout = VK_NULL_HANDLE;

// Called by the backend as a draw list callback, in the midst of ImGui_ImplVulkan_RenderDrawData.
// It puts the figure's set at index 0, where the font atlas's set was bound, so the draws recorded
// next sample the figure. Outside render_draw_data there is no command buffer to record into, and
// it returns.
void bind_texture(const ImDrawList*, const ImDrawCmd* command) {
  if (g_drawing_commands == VK_NULL_HANDLE || g_texture_layout == VK_NULL_HANDLE) return;
  // The user data is read as a descriptor set handle, the same value that VulkanTextures::create
  // returns as the texture's id.
  const auto set = reinterpret_cast<VkDescriptorSet>(command->UserCallbackData);
  vkCmdBindDescriptorSets(g_drawing_commands, VK_PIPELINE_BIND_POINT_GRAPHICS, g_texture_layout, 0, 1, &set, 0,
                          nullptr);
}

// The window's frames and the pictures both go through here, so figures are bound in both. The
// command buffer is cleared afterwards so that a late callback cannot record into a buffer that is
// already finished.
void render_draw_data(ImDrawData* draw_data, VkCommandBuffer commands) {
  g_drawing_commands = commands;
  ImGui_ImplVulkan_RenderDrawData(draw_data, commands);
  g_drawing_commands = VK_NULL_HANDLE;
}

// Textures for the panels: an image in device memory with its view, behind a descriptor set laid out
// as the backend's own (one immutable combined image sampler for the fragment stage, with the sampler
// made as the backend makes its font sampler, and the same push constants), so that its set binds
// compatibly with the backend's pipeline. Made on the interface thread; each upload waits for the queue.
class VulkanTextures {
 public:
  // Keeps a reference, so the state must outlive this object; run_vulkan declares the state first
  // for that reason.
  explicit VulkanTextures(const VulkanState& vk) : vk_(vk) {}
  // Does not free the textures themselves: TextureMakerScope does that in its own destructor,
  // which runs earlier because the scope is declared later. The sampler goes last, since the set
  // layout was made with it as an immutable sampler.
  ~VulkanTextures() {
    if (vk_.device == VK_NULL_HANDLE) return;
    vkDeviceWaitIdle(vk_.device);
    if (commands_ != VK_NULL_HANDLE) vkDestroyCommandPool(vk_.device, commands_, nullptr);
    if (pipeline_layout_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(vk_.device, pipeline_layout_, nullptr);
    if (layout_ != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(vk_.device, layout_, nullptr);
    if (sampler_ != VK_NULL_HANDLE) vkDestroySampler(vk_.device, sampler_, nullptr);
  }
  VulkanTextures(const VulkanTextures&) = delete;
  VulkanTextures& operator=(const VulkanTextures&) = delete;

  // Must succeed before create is used. When a step fails, the handles made so far stay in the
  // members for the destructor to release.
  bool start() {
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    sampler.magFilter = sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    sampler.minLod = -1000;
    sampler.maxLod = 1000;
    sampler.maxAnisotropy = 1.0f;
    if (vkCreateSampler(vk_.device, &sampler, nullptr, &sampler_) != VK_SUCCESS) return false;
    VkDescriptorSetLayoutBinding binding{};
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    // An immutable sampler is part of the set layout, so layouts made with different samplers
    // would not be compatible. The sampler has to exist for as long as the layout is in use.
    binding.pImmutableSamplers = &sampler_;
    VkDescriptorSetLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    layout.bindingCount = 1;
    layout.pBindings = &binding;
    if (vkCreateDescriptorSetLayout(vk_.device, &layout, nullptr, &layout_) != VK_SUCCESS) return false;
    VkPushConstantRange constants{};
    constants.stageFlags = VK_SHADER_STAGE_VERTEX_BIT;
    // Four floats, 16 bytes, for the vertex stage: the scale and translation that the backend
    // pushes. A different size or stage would make this pipeline layout incompatible with the
    // backend's, and sets bound through it could not be used by its pipeline.
    constants.size = sizeof(float) * 4;
    VkPipelineLayoutCreateInfo pipeline{};
    pipeline.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    pipeline.setLayoutCount = 1;
    pipeline.pSetLayouts = &layout_;
    pipeline.pushConstantRangeCount = 1;
    pipeline.pPushConstantRanges = &constants;
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = vk_.queue_family;
    return vkCreatePipelineLayout(vk_.device, &pipeline, nullptr, &pipeline_layout_) == VK_SUCCESS &&
           vkCreateCommandPool(vk_.device, &pool, nullptr, &commands_) == VK_SUCCESS;
  }

  VkPipelineLayout pipeline_layout() const { return pipeline_layout_; }

  // Handles stay null until made, so release can take a texture that is only half built.
  struct Texture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
  };

  // Nothing (a texture the backend draws as nothing) when Vulkan refuses.
  ImTextureID create(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    // The caller's pixels must be width x height x 4 bytes with no padding between rows. They are
    // copied to a staging buffer and from there to the image, so the caller's memory is no longer
    // needed once this returns.
    auto texture = std::make_unique<Texture>();
    // The width is widened to 64 bits before multiplying. An image of 40000 x 40000 takes
    // 6,400,000,000 bytes, which would wrap in 32-bit arithmetic.
    const VkDeviceSize bytes = VkDeviceSize{width} * height * 4;
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory staging_memory = VK_NULL_HANDLE;
    // The steps depend on each other from left to right, and the chain stops at the first that
    // fails: the staging buffer must be filled before the upload, and the set needs the image's
    // view.
    const bool made = make_image(vk_, VK_FORMAT_R8G8B8A8_UNORM, width, height,
                                 VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, texture->image,
                                 texture->memory, texture->view) &&
                      make_host_buffer(vk_, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, staging, staging_memory) &&
                      fill(staging_memory, rgba, bytes) &&
                      upload(staging, texture->image, width, height) && make_set(*texture);
    // The staging buffer goes whether or not the texture was made. After a successful upload the
    // copy has finished, because upload waits for the queue.
    if (staging != VK_NULL_HANDLE) vkDestroyBuffer(vk_.device, staging, nullptr);
    if (staging_memory != VK_NULL_HANDLE) vkFreeMemory(vk_.device, staging_memory, nullptr);
    if (!made) {
      release(*texture);
      return nullptr;
    }
    // The set's handle doubles as the id, so destroy can find the texture by comparing handles.
    const ImTextureID id = reinterpret_cast<ImTextureID>(texture->set);
    textures_.push_back(std::move(texture));
    return id;
  }

  void destroy(ImTextureID id) {
    // Null is what create returns on failure, so a caller may pass back whatever it got. An id
    // that is not in the list is ignored as well.
    if (id == nullptr) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
      if (reinterpret_cast<ImTextureID>((*it)->set) != id) continue;
      vkDeviceWaitIdle(vk_.device);  // it may be drawn by a frame still in flight
      release(**it);
      textures_.erase(it);
      return;
    }
  }

  // Waits for the device once for the whole list, where destroy would wait once for each texture.
  void destroy_all() {
    if (textures_.empty()) return;
    vkDeviceWaitIdle(vk_.device);
    for (auto& texture : textures_) release(*texture);
    textures_.clear();
  }

 private:
  // The memory has to be host-visible and coherent, as make_host_buffer provides it; the bytes
  // then reach the device without a flush.
  bool fill(VkDeviceMemory memory, const std::uint8_t* rgba, VkDeviceSize bytes) const {
    void* mapped = nullptr;
    if (vkMapMemory(vk_.device, memory, 0, bytes, 0, &mapped) != VK_SUCCESS) return false;
    std::memcpy(mapped, rgba, static_cast<std::size_t>(bytes));
    vkUnmapMemory(vk_.device, memory);
    return true;
  }

  // Changes an image's layout and orders the accesses around the change. Both queue families are
  // "ignored" because the image stays with one queue and no ownership moves.
  static void barrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                      VkAccessFlags src_access, VkAccessFlags dst_access, VkPipelineStageFlags src_stage,
                      VkPipelineStageFlags dst_stage) {
    VkImageMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcAccessMask = src_access;
    b.dstAccessMask = dst_access;
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
  }

  bool upload(VkBuffer staging, VkImage image, std::uint32_t width, std::uint32_t height) const {
    return run_commands_once(vk_, commands_, [&](VkCommandBuffer commands) {
      // Starting from UNDEFINED lets the driver discard the old contents, which is fine because
      // the copy below overwrites the whole image. There is no earlier access to wait for, hence
      // the source access of 0.
      barrier(commands, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
              VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_HOST_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
      // The row length and image height are left at 0, which tells Vulkan that the buffer's rows
      // are packed tightly, just as create expects its pixels.
      VkBufferImageCopy region{};
      region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
      region.imageExtent = {width, height, 1};
      vkCmdCopyBufferToImage(commands, staging, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
      // Makes the copied texels visible to the fragment shader and moves the image into the layout
      // that make_set writes into the descriptor. The two layouts must stay the same.
      barrier(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
              VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
              VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    });
  }

  bool make_set(Texture& texture) const {
    VkDescriptorSetAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = vk_.pool;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &layout_;
    // Fails when the pool has no sets left; create then releases the image and returns null.
    if (vkAllocateDescriptorSets(vk_.device, &alloc, &texture.set) != VK_SUCCESS) return false;
    VkDescriptorImageInfo image{};
    // Vulkan ignores this field for a binding with an immutable sampler and uses the layout's own,
    // which is the same sampler here.
    image.sampler = sampler_;
    image.imageView = texture.view;
    image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = texture.set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(vk_.device, 1, &write, 0, nullptr);
    return true;
  }

  // The caller must make sure that no submitted work still uses the texture. The set refers to the
  // view, the view to the image and the image to its memory, so they go in that order. The handles
  // are not reset, so the texture must be dropped afterwards.
  void release(Texture& texture) const {
    if (texture.set != VK_NULL_HANDLE) vkFreeDescriptorSets(vk_.device, vk_.pool, 1, &texture.set);
    if (texture.view != VK_NULL_HANDLE) vkDestroyImageView(vk_.device, texture.view, nullptr);
    if (texture.image != VK_NULL_HANDLE) vkDestroyImage(vk_.device, texture.image, nullptr);
    if (texture.memory != VK_NULL_HANDLE) vkFreeMemory(vk_.device, texture.memory, nullptr);
  }

  const VulkanState& vk_;
  VkSampler sampler_ = VK_NULL_HANDLE;
  VkDescriptorSetLayout layout_ = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;
  VkCommandPool commands_ = VK_NULL_HANDLE;
  std::vector<std::unique_ptr<Texture>> textures_;
};

// Installs the textures' maker for as long as it lives; what is left is freed before the device goes.
struct TextureMakerScope {
  VulkanTextures& textures;
  // The two functions below capture this object's address, so it has to stay where it was made
  // while the maker is installed.
  explicit TextureMakerScope(VulkanTextures& made) : textures(made) {
    TextureMaker maker;
    maker.create = [this](const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
      return textures.create(rgba, width, height);
    };
    maker.destroy = [this](ImTextureID id) { textures.destroy(id); };
    maker.bind = bind_texture;
    // Valid only after VulkanTextures::start has succeeded. It is set before the maker is handed
    // over, so that bind_texture has its layout from the first use.
    g_texture_layout = textures.pipeline_layout();
    app_set_texture_maker(std::move(maker));
  }
  ~TextureMakerScope() {
    // The maker is withdrawn first, so that no texture can be requested while the remaining ones
    // are being freed.
    app_set_texture_maker({});
    g_texture_layout = VK_NULL_HANDLE;
    textures.destroy_all();
  }
};

// --- Frames ---

void render_frame(VulkanState& vk, ImDrawData* draw_data) {
  // Acquires an image, records the GUI into that image's command buffer and submits it. Showing
  // the result is left to present_frame, which waits on the semaphore signalled here.
  ImGui_ImplVulkanH_Window& wd = vk.window_data;
  VkSemaphore acquired = wd.FrameSemaphores[wd.SemaphoreIndex].ImageAcquiredSemaphore;
  VkSemaphore complete = wd.FrameSemaphores[wd.SemaphoreIndex].RenderCompleteSemaphore;
  VkResult r = vkAcquireNextImageKHR(vk.device, wd.Swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &wd.FrameIndex);
  // The window has changed, for instance by a resize. Nothing is drawn this time: present_frame
  // sees the flag and returns, and the loop makes a new swap chain before it draws again.
  if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
    vk.rebuild = true;
    return;
  }
  note_vk_result(r);
  ImGui_ImplVulkanH_Frame& fd = wd.Frames[wd.FrameIndex];
  // The fence belongs to the last submission that used this image's command buffer. It must be
  // waited for before the pool is reset, since the GPU may still be reading those commands, and
  // reset before it goes into the submission below.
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
  render_draw_data(draw_data, fd.CommandBuffer);
  vkCmdEndRenderPass(fd.CommandBuffer);
  note_vk_result(vkEndCommandBuffer(fd.CommandBuffer));
  // Only writing colour has to wait until the image is acquired; vertex work may start earlier.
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
  // The fence marks when this command buffer is free again, for the wait above when the same image
  // next comes round, while the semaphore tells the presentation that drawing is done.
  note_vk_result(vkQueueSubmit(vk.queue, 1, &submit, fd.Fence));
}

void present_frame(VulkanState& vk) {
  // render_frame gave up this frame, so there is no finished image to show and its semaphore would
  // not be signalled.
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
  // The frame was submitted, but the swap chain no longer matches the window, so the loop is told
  // to replace it.
  if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
    vk.rebuild = true;
    return;
  }
  note_vk_result(r);
  // Moves on to the next pair of semaphores, so that the next frame does not reuse a pair that may
  // still be pending. With three images the index goes 0, 1, 2, 0.
  wd.SemaphoreIndex = (wd.SemaphoreIndex + 1) % wd.ImageCount;
}


// --- Pictures ---

// The swap chain's images can only be drawn to, so a picture of the frame is drawn once more into an
// image of our own, with a render pass that the backend's pipeline accepts (same format, one colour
// attachment), and copied into memory the program can read. Pictures are rare: the device is idle
// before and after, so no frame in flight shares the backend's buffers with it.
class PictureReader {
 public:
  // One object serves one picture: read fills the members without freeing earlier ones, so
  // run_vulkan makes a new reader for each request. The referenced state must outlive it.
  explicit PictureReader(const VulkanState& vk) : vk_(vk) {}
  // Frees whatever read managed to make, which is why read can return early at any step.
  ~PictureReader() {
    if (commands_ != VK_NULL_HANDLE) vkDestroyCommandPool(vk_.device, commands_, nullptr);
    if (framebuffer_ != VK_NULL_HANDLE) vkDestroyFramebuffer(vk_.device, framebuffer_, nullptr);
    if (view_ != VK_NULL_HANDLE) vkDestroyImageView(vk_.device, view_, nullptr);
    if (image_ != VK_NULL_HANDLE) vkDestroyImage(vk_.device, image_, nullptr);
    if (image_memory_ != VK_NULL_HANDLE) vkFreeMemory(vk_.device, image_memory_, nullptr);
    if (buffer_ != VK_NULL_HANDLE) vkDestroyBuffer(vk_.device, buffer_, nullptr);
    if (buffer_memory_ != VK_NULL_HANDLE) vkFreeMemory(vk_.device, buffer_memory_, nullptr);
    if (pass_ != VK_NULL_HANDLE) vkDestroyRenderPass(vk_.device, pass_, nullptr);
  }
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  // The picture, or one without pixels when Vulkan refuses a step.
  WindowPicture read(ImDrawData* draw_data) {
    const ImGui_ImplVulkanH_Window& wd = vk_.window_data;
    WindowPicture picture;
    // The helper keeps signed sizes; a negative one becomes 0 here instead of a huge unsigned
    // number, and a size of 0 ends the reading below.
    picture.width = static_cast<std::uint32_t>(std::max(wd.Width, 0));
    picture.height = static_cast<std::uint32_t>(std::max(wd.Height, 0));
    const VkFormat format = wd.SurfaceFormat.format;
    // The copy writes the image's own texel size into a buffer of four bytes a pixel: other formats (the
    // surface may offer none of the requested ones) would overrun it or be read wrongly.
    const bool blue_first = format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
    const bool red_first = format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB;
    if (picture.width == 0 || picture.height == 0 || !(blue_first || red_first)) return picture;
    vkDeviceWaitIdle(vk_.device);
    // Four bytes a pixel, as the format check above ensures: 1920 x 1080 takes 8,294,400 bytes.
    const VkDeviceSize bytes = VkDeviceSize{picture.width} * picture.height * 4;
    // The order is fixed: the framebuffer in make_target refers to the pass, and draw needs the
    // framebuffer and the buffer it copies into.
    if (!make_pass(format) || !make_target(format, picture) ||
        !make_host_buffer(vk_, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, buffer_, buffer_memory_) ||
        !draw(draw_data, picture))
      return picture;
    void* mapped = nullptr;
    try {
      // The memory is reserved before the buffer is mapped, so a refusal returns with nothing left
      // mapped. It is reported in the picture itself and not thrown into the frame.
      picture.rgba.reserve(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
      picture.missing = window_picture_refused(picture.width, picture.height);
      return picture;
    }
    if (vkMapMemory(vk_.device, buffer_memory_, 0, bytes, 0, &mapped) != VK_SUCCESS) return picture;
    // Stays within the capacity reserved above, so it allocates nothing and cannot throw here.
    picture.rgba.resize(static_cast<std::size_t>(bytes));
    std::memcpy(picture.rgba.data(), mapped, picture.rgba.size());
    vkUnmapMemory(vk_.device, buffer_memory_);
    for (std::size_t at = 0; at < picture.rgba.size(); at += 4) {
      // The bytes lie in the surface's order, but the picture promises red first. For a blue-first
      // surface the bytes 10, 20, 30 become 30, 20, 10; green keeps its place.
      if (blue_first) std::swap(picture.rgba[at], picture.rgba[at + 2]);
      picture.rgba[at + 3] = 255;  // the window is opaque
    }
    return picture;
  }

 private:
  bool make_pass(VkFormat format) {
    VkAttachmentDescription attachment{};
    attachment.format = format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // The pass itself leaves the image in the layout that the copy in draw names as its source, so
    // no separate layout barrier is needed there.
    attachment.finalLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    VkAttachmentReference colour{};
    colour.attachment = 0;
    colour.layout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    // The same dependency as the backend's own pass, which keeps the two compatible.
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.dstSubpass = 0;
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 1;
    info.pDependencies = &dependency;
    return vkCreateRenderPass(vk_.device, &info, nullptr, &pass_) == VK_SUCCESS;
  }

  // The image is both drawn to and copied from, hence its two usages. Its format must be the one
  // make_pass was given, because a framebuffer's view has to match the pass's attachment.
  bool make_target(VkFormat format, const WindowPicture& picture) {
    if (!make_image(vk_, format, picture.width, picture.height,
                    VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT, image_, image_memory_, view_))
      return false;
    VkFramebufferCreateInfo framebuffer{};
    framebuffer.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebuffer.renderPass = pass_;
    framebuffer.attachmentCount = 1;
    framebuffer.pAttachments = &view_;
    framebuffer.width = picture.width;
    framebuffer.height = picture.height;
    framebuffer.layers = 1;
    return vkCreateFramebuffer(vk_.device, &framebuffer, nullptr, &framebuffer_) == VK_SUCCESS;
  }

  // Records the drawing and the copy to the buffer into one command buffer and waits for it, so
  // that the pixels are in place when read maps the memory.
  bool draw(ImDrawData* draw_data, const WindowPicture& picture) {
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    pool.queueFamilyIndex = vk_.queue_family;
    if (vkCreateCommandPool(vk_.device, &pool, nullptr, &commands_) != VK_SUCCESS) return false;
    return run_commands_once(vk_, commands_, [&](VkCommandBuffer commands) {
      VkRenderPassBeginInfo pass{};
      pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
      pass.renderPass = pass_;
      pass.framebuffer = framebuffer_;
      pass.renderArea.extent = {picture.width, picture.height};
      pass.clearValueCount = 1;
      // The loop sets this colour before it draws the window, so the picture has the same
      // background.
      pass.pClearValues = &vk_.window_data.ClearValue;
      vkCmdBeginRenderPass(commands, &pass, VK_SUBPASS_CONTENTS_INLINE);
      render_draw_data(draw_data, commands);
      vkCmdEndRenderPass(commands);
      VkBufferImageCopy region{};
      region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
      region.imageExtent = {picture.width, picture.height, 1};
      vkCmdCopyImageToBuffer(commands, image_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer_, 1, &region);
      // Makes the copied bytes visible to the program. Waiting for the queue shows that the copy
      // has run, but Vulkan also asks for this dependency to the host before the memory is read.
      VkBufferMemoryBarrier to_host{};
      to_host.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
      to_host.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
      to_host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
      to_host.srcQueueFamilyIndex = to_host.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
      to_host.buffer = buffer_;
      to_host.size = VK_WHOLE_SIZE;
      vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1,
                           &to_host, 0, nullptr);
    });
  }

  const VulkanState& vk_;
  VkRenderPass pass_ = VK_NULL_HANDLE;
  VkImage image_ = VK_NULL_HANDLE;
  VkDeviceMemory image_memory_ = VK_NULL_HANDLE;
  VkImageView view_ = VK_NULL_HANDLE;
  VkFramebuffer framebuffer_ = VK_NULL_HANDLE;
  VkBuffer buffer_ = VK_NULL_HANDLE;
  VkDeviceMemory buffer_memory_ = VK_NULL_HANDLE;
  VkCommandPool commands_ = VK_NULL_HANDLE;
};

}  // namespace

// --- Run ---

Result<std::monostate, std::string> run_vulkan(const WindowSpec& spec, const WindowHooks& hooks) {
  // Declared before the state, so GLFW is terminated after the state's destructor has destroyed
  // the window.
  GlfwSession glfw;
  if (!glfw.ok()) return "GLFW could not start: " + GlfwSession::last_error("no display");
  if (glfwVulkanSupported() != GLFW_TRUE) return GlfwSession::last_error("Vulkan is not available");
  // The error lives at file level and would otherwise carry over from an earlier attempt, ending
  // this one after its first frame.
  g_vk_error = VK_SUCCESS;
  VulkanState vk;
  // The device comes before the window, so a machine without a usable Vulkan device fails before a
  // window appears.
  if (auto made = set_up_device(vk); !made) return made.error();
  // Hints persist in GLFW between windows, so those of an earlier attempt are cleared. The window
  // must have no OpenGL context, since GLFW refuses to make a Vulkan surface for one that has.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  std::string error;
  vk.window = create_window(spec, error);
  if (vk.window == nullptr) return error;
  if (auto made = set_up_swapchain(vk); !made) return made.error();

  IMGUI_CHECKVERSION();
  gui_allocations_checked();
  ImGui::CreateContext();
  vk.context = true;
  // A null name keeps ImGui from loading or saving its settings file.
  ImGui::GetIO().IniFilename = nullptr;
  // The second argument lets the backend install its own GLFW input callbacks.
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
  // The number of images the swap chain really has, which can be above the minimum; the backend
  // keeps a set of vertex buffers for each.
  init.ImageCount = vk.window_data.ImageCount;
  init.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
  // Failures inside the backend's own calls land in g_vk_error too, so the check after each frame
  // covers them.
  init.CheckVkResultFn = note_vk_result;
  vk.renderer = ImGui_ImplVulkan_Init(&init, vk.window_data.RenderPass);
  if (!vk.renderer) return std::string("the Vulkan backend could not start");
  // The created hook installs the program's fonts into the atlas, so the atlas goes to the GPU after it.
  VulkanTextures textures(vk);
  if (!textures.start()) return std::string("the Vulkan textures could not be set up");
  // The objects from here on are destroyed in reverse order: the closing hook runs first, then the
  // maker is withdrawn and its textures freed, then the sampler and layouts go, and the device
  // last with the state.
  TextureMakerScope texture_maker(textures);
  mark_running(spec.frames_on_request);
  ClosingGuard closing{hooks};
  // The texture maker is already installed, so the hook may make textures. If it fails, the guard
  // still runs the closing hook on the way out.
  if (auto created = run_created_hook(hooks.created); !created) return created.error();
  try {
    if (auto uploaded = upload_fonts(vk); !uploaded) return uploaded.error();
  } catch (const std::bad_alloc&) {
    return std::string(k_window_start_memory_refused);
  }
  while (!glfwWindowShouldClose(vk.window) && !close_asked()) {
    wait_for_events();
    if (vk.rebuild) {
      int width = 0, height = 0;
      glfwGetFramebufferSize(vk.window, &width, &height);
      // A minimised window can have a framebuffer of 0 x 0, for which no swap chain can be made.
      // The flag then stays set and this is tried again on the next round.
      if (width > 0 && height > 0) {
        ImGui_ImplVulkan_SetMinImageCount(k_min_image_count);
        ImGui_ImplVulkanH_CreateOrResizeWindow(vk.instance, vk.physical, vk.device, &vk.window_data,
                                               vk.queue_family, nullptr, width, height, k_min_image_count);
        vk.window_data.FrameIndex = 0;
        vk.rebuild = false;
      }
    }
    // The GUI calls and the drawing share one guard, so memory refused in either ends the frame
    // and gives false.
    const bool drawn = run_frame_guarded(hooks, [&] {
      ImGui_ImplVulkan_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      begin_frame_input(vk.window, hooks);
      ImGui::NewFrame();
      if (hooks.frame) hooks.frame();
      ImGui::Render();
      ImDrawData* draw_data = ImGui::GetDrawData();
      // A minimised window has no area to draw on. The frame hook has still run, but nothing is
      // submitted, and a request for a picture stays until a frame is drawn.
      if (draw_data->DisplaySize.x > 0 && draw_data->DisplaySize.y > 0) {
        vk.window_data.ClearValue.color = {{k_clear_colour.r, k_clear_colour.g, k_clear_colour.b, k_clear_colour.a}};
        render_frame(vk, draw_data);
        present_frame(vk);
        // Drawn after the window's frame from the same draw data, which stays valid until the next
        // ImGui::NewFrame. The request is cleared even if the picture comes back without pixels.
        if (take_picture_request()) deliver_picture(PictureReader(vk).read(draw_data));
      }
    });
    // Refused memory has already been reported through its hook, so this leaves the loop and ends
    // like an ordinary close. A Vulkan error below returns its text instead.
    if (!drawn) break;
    if (g_vk_error != VK_SUCCESS) return vk_error("drawing with Vulkan", g_vk_error);
  }
  // Runs the closing hook while the textures and the device still exist; the guard's destructor
  // then finds it done and does not call it again.
  closing.close();
  return std::monostate{};
}

}  // namespace telvar::desktop::detail
