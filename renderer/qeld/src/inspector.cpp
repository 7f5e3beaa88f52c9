/*
 * Runs an ImGui overlay on top of the renderer's swap chain, fed by SDL events. Events update the
 * input state, newFrame and endFrame enclose the building of the windows, and draw records the
 * finished draw data into a command list. One mutex guards the ImGui context and the input state,
 * and it stays locked from newFrame to endFrame, so events and drawing never meet a half-built
 * frame. Without a working Vulkan backend the windows are still laid out, but nothing is drawn.
 */
#include "qeld/inspector.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <imgui.h>
#include <imgui_impl_vulkan.h>

#include "vlarn/vulkan_command_list.h"
#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"
#include "vlarn/vulkan_pipeline.h"
#include "vlarn/vulkan_swap_chain.h"

namespace QELD {

// ImGui keeps only the pointer to this name, so the string has to outlive the contexts that use
// it. It is shared by all inspectors.
std::string Inspector::iniFilename;

namespace {

constexpr uint32_t VulkanAPI = 1;

const char* clipboardText(void*) {
    // ImGui receives a bare pointer, so the text must live on after the return; it stays valid
    // until the next call. A failed read gives an empty text.
    static std::string text;
    char* copied = SDL_GetClipboardText();
    text = copied != nullptr ? copied : "";
    SDL_free(copied);
    return text.c_str();
}

void setClipboardText(void*, const char* text) { SDL_SetClipboardText(text); }

} // namespace

// The device and its function table are borrowed and must still be alive here. Either handle may
// be null when the setup stopped halfway.
Inspector::VulkanResources::~VulkanResources() {
    if (fn == nullptr) return;
    if (renderPass != VK_NULL_HANDLE) fn->vkDestroyRenderPass(device, renderPass, nullptr);
    if (descriptorPool != VK_NULL_HANDLE) fn->vkDestroyDescriptorPool(device, descriptorPool, nullptr);
}

Inspector::Inspector(vlarn::RenderDevice* device, vlarn::RenderSwapChain* swapChain, uint32_t graphicsAPI,
                     SDL_Window* sdlWindow)
    : device_(device), swapChain_(swapChain), graphicsAPI_(graphicsAPI), sdlWindow_(sdlWindow) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    // With no name set, ImGui keeps its own default file name.
    io.IniFilename = iniFilename.empty() ? io.IniFilename : iniFilename.c_str();
    io.BackendPlatformName = "qeld_sdl_events";
    io.SetClipboardTextFn = setClipboardText;
    io.GetClipboardTextFn = clipboardText;
    // ImGui's key indices are SDL scancodes.
    const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},  {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},         {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},   {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE},     {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},   {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},             {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},             {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_Y, SDL_SCANCODE_Y},             {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    // filterEvent stores key states by scancode, and this map tells ImGui where to find each of
    // its named keys.
    for (const auto& [key, scancode] : keys) io.KeyMap[key] = scancode;
    lastFrameTicks_ = SDL_GetPerformanceCounter();

    // The casts are checked once here; the later static casts rely on it, as they run only during
    // this setup or once the backend is ready.
    if (graphicsAPI_ == VulkanAPI && dynamic_cast<vlarn::VulkanDevice*>(device_) != nullptr &&
        dynamic_cast<vlarn::VulkanSwapChain*>(swapChain_) != nullptr) {
        backendReady_ = setupVulkan();
        if (!backendReady_) {
            fprintf(stderr, "Inspector: the Vulkan backend could not be set up; the inspector draws nothing.\n");
        }
    }
}

Inspector::~Inspector() { shutdown(); }

// Builds the backend in a fixed order: function pointers, render pass and descriptor pool,
// backend, font texture. A false return leaves the backend shut down or never started; the render
// pass and the pool stay in vulkanResources_ until shutdown releases them.
bool Inspector::setupVulkan() {
    auto* device = static_cast<vlarn::VulkanDevice*>(device_);
    auto* swapChain = static_cast<vlarn::VulkanSwapChain*>(swapChain_);
    loadContext_.instance = device->renderInterface->instance;
    loadContext_.getInstanceProcAddr = device->renderInterface->loader.global.vkGetInstanceProcAddr;
    // The backend makes its Vulkan calls through pointers loaded here, so this must come before
    // its other functions.
    if (!ImGui_ImplVulkan_LoadFunctions(&Inspector::loadVulkanFunction, &loadContext_)) return false;

    // One sampler descriptor is enough for the font atlas. Further textures registered with the
    // backend would need a larger pool.
    const std::map<VkDescriptorType, uint32_t> poolSizes = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1}};
    vulkanResources_ = std::make_unique<VulkanResources>();
    vulkanResources_->device = device->vk;
    vulkanResources_->fn = &device->fn;
    const VkFormat format = swapChain->pickedSurfaceFormat.format;
    // Used to build the backend's pipeline. Drawing takes place in the pass that is already active
    // on the command list, so format and sample count have to match that one.
    vulkanResources_->renderPass = vlarn::createRenderPass(device, &format, 1, VK_FORMAT_UNDEFINED, VK_SAMPLE_COUNT_1_BIT);
    vulkanResources_->descriptorPool = device->createDescriptorPool(poolSizes, false);
    // The backend has not been initialised yet, so there is nothing of it to shut down on this
    // path.
    if (vulkanResources_->renderPass == VK_NULL_HANDLE || vulkanResources_->descriptorPool == VK_NULL_HANDLE) {
        return false;
    }

    ImGui_ImplVulkan_InitInfo info = {};
    info.Instance = loadContext_.instance;
    info.PhysicalDevice = device->physicalDevice;
    info.Device = device->vk;
    info.QueueFamily = swapChain->commandQueue->familyIndex;
    info.Queue = swapChain->commandQueue->queue->vk;
    info.DescriptorPool = vulkanResources_->descriptorPool;
    info.Subpass = 0;
    // The backend reuses its vertex buffers after ImageCount frames: never fewer than the
    // pictures the present path may have in flight.
    info.MinImageCount = 2;
    info.ImageCount = std::max<uint32_t>(2, swapChain->getTextureCount());
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    info.CheckVkResultFn = &Inspector::checkVulkanResult;
    if (!ImGui_ImplVulkan_Init(&info, vulkanResources_->renderPass)) {
        ImGui_ImplVulkan_Shutdown();
        return false;
    }
    if (!uploadFonts()) {
        ImGui_ImplVulkan_Shutdown();
        return false;
    }
    return true;
}

// Records the copy of the font atlas into a throwaway command buffer, submits it and blocks until
// the GPU has finished. Every exit after the pool is made goes through the same cleanup at the
// end.
bool Inspector::uploadFonts() {
    auto* device = static_cast<vlarn::VulkanDevice*>(device_);
    auto* swapChain = static_cast<vlarn::VulkanSwapChain*>(swapChain_);
    const vlarn::VulkanDeviceFunctions& fn = device->fn;
    auto poolInfo = vlarn::makeVk<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    poolInfo.queueFamilyIndex = swapChain->commandQueue->familyIndex;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkResult res = fn.vkCreateCommandPool(device->vk, &poolInfo, nullptr, &pool);
    if (res != VK_SUCCESS) {
        vlarn::printVulkanFailure("vkCreateCommandPool", res);
        return false;
    }
    auto allocateInfo = vlarn::makeVk<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    allocateInfo.commandPool = pool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    auto fenceInfo = vlarn::makeVk<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    bool uploaded = false;
    if (fn.vkAllocateCommandBuffers(device->vk, &allocateInfo, &commandBuffer) == VK_SUCCESS &&
        fn.vkCreateFence(device->vk, &fenceInfo, nullptr, &fence) == VK_SUCCESS) {
        auto beginInfo = vlarn::makeVk<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
        beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        fn.vkBeginCommandBuffer(commandBuffer, &beginInfo);
        const bool recorded = ImGui_ImplVulkan_CreateFontsTexture(commandBuffer);
        fn.vkEndCommandBuffer(commandBuffer);
        if (recorded) {
            auto submit = vlarn::makeVk<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
            submit.commandBufferCount = 1;
            submit.pCommandBuffers = &commandBuffer;
            {
                // The present thread submits to the same hardware queue.
                std::lock_guard queueLock(*swapChain->commandQueue->queue->mutex);
                res = fn.vkQueueSubmit(swapChain->commandQueue->queue->vk, 1, &submit, fence);
            }
            if (res == VK_SUCCESS) {
                // Waits without a time limit, but outside the queue lock, so other threads can
                // submit meanwhile.
                res = fn.vkWaitForFences(device->vk, 1, &fence, VK_TRUE, UINT64_MAX);
                uploaded = res == VK_SUCCESS;
            }
            if (!uploaded) vlarn::printVulkanFailure("vkQueueSubmit", res);
        }
    }
    if (fence != VK_NULL_HANDLE) fn.vkDestroyFence(device->vk, fence, nullptr);
    // Destroying the pool also frees its command buffer. After a successful upload the fence has
    // signalled, so neither that buffer nor the staging memory released next is still in use.
    fn.vkDestroyCommandPool(device->vk, pool, nullptr);
    ImGui_ImplVulkan_DestroyFontUploadObjects();
    return uploaded;
}

// The assignment may move the string's storage, so the pointer held by ImGui is set again under
// the same lock.
void Inspector::setIniFilename(const std::filesystem::path& path) {
    std::lock_guard lock(mutex);
    const std::u8string utf8 = path.u8string();
    iniFilename.assign(utf8.begin(), utf8.end());
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().IniFilename = iniFilename.c_str();
}

// Returns with the mutex held. Each call needs an endFrame on the same thread, with the window
// code between them; until then events and drawing on other threads wait. The context must still
// exist, so no frame may start after shutdown.
void Inspector::newFrame() {
    mutex.lock();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (swapChain_ != nullptr) {
        io.DisplaySize = ImVec2(float(swapChain_->getWidth()), float(swapChain_->getHeight()));
    } else if (io.DisplaySize.x <= 0.0f || io.DisplaySize.y <= 0.0f) {
        // ImGui starts with a negative display size, which it does not accept for a frame. A size
        // set by the caller is kept.
        io.DisplaySize = ImVec2(1.0f, 1.0f);
    }
    const uint64_t ticks = SDL_GetPerformanceCounter();
    const double seconds = double(ticks - lastFrameTicks_) / double(SDL_GetPerformanceFrequency());
    // ImGui needs a time step above zero; two calls within one counter tick get a sixtieth of a
    // second.
    io.DeltaTime = seconds > 0.0 ? float(seconds) : 1.0f / 60.0f;
    lastFrameTicks_ = ticks;
    for (int button = 0; button < 3; button++) {
        // If a button goes down and up between two frames, held is false but clicked is true:
        // ImGui sees it down in this frame and up in the next.
        io.MouseDown[button] = mouseHeld_[button] || mouseClicked_[button];
        mouseClicked_[button] = false;
    }
    if (backendReady_) {
        ImGui_ImplVulkan_NewFrame();
    } else if (!io.Fonts->IsBuilt()) {
        // Without a renderer backend the atlas is built here, so the windows can still be laid out.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    }
    ImGui::NewFrame();
}

// Render leaves the draw data in the context, where it stays valid until the next NewFrame. That
// is what draw picks up once the lock is free.
void Inspector::endFrame() {
    ImGui::Render();
    mutex.unlock();
}

// May run on another thread than the one that builds the windows. The same finished frame can be
// drawn more than once if no new one was built in between.
void Inspector::draw(vlarn::RenderCommandList* commandList) {
    std::lock_guard lock(mutex);
    // After shutdown the context is null; backendReady_ is false by then, so the call ends before
    // touching it.
    if (!backendReady_ || commandList == nullptr) return;
    ImGui::SetCurrentContext(context_);
    ImDrawData* drawData = ImGui::GetDrawData();
    if (drawData == nullptr) return;
    auto* list = static_cast<vlarn::VulkanCommandList*>(commandList);
    // The backend's pipeline was made for a pass compatible with the swap chain framebuffer's.
    if (!list->checkActiveRenderPass()) return;
    ImGui_ImplVulkan_RenderDrawData(drawData, list->vk);
    // Counts the draws actually recorded; the early returns above don't add to it.
    recordedFrames_++;
}

// Hands the event to ImGui and returns true when ImGui wants it, so that the caller can keep it
// from the rest of the program. The capture flags are worked out when a frame starts, so the
// answer reflects the last frame and not this event.
bool Inspector::filterEvent(const SDL_Event& event) {
    std::lock_guard lock(mutex);
    if (shutDown_) return false;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(float(event.motion.x), float(event.motion.y));
        return io.WantCaptureMouse;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Follows ImGui's button order: left 0, right 1, middle 2. Other buttons only move the
        // pointer.
        const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                           : event.button.button == SDL_BUTTON_RIGHT  ? 1
                           : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
        io.MousePos = ImVec2(float(event.button.x), float(event.button.y));
        if (button >= 0) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            mouseHeld_[button] = down;
            // A press and release between two frames still reaches ImGui as a click.
            if (down) mouseClicked_[button] = true;
        }
        return io.WantCaptureMouse;
    }
    case SDL_MOUSEWHEEL:
        // Each event counts as one step whatever its size: a wheel y of 3 adds 1. The steps add up
        // until the next frame uses them.
        io.MouseWheelH += float(event.wheel.x > 0 ? 1 : event.wheel.x < 0 ? -1 : 0);
        io.MouseWheel += float(event.wheel.y > 0 ? 1 : event.wheel.y < 0 ? -1 : 0);
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int scancode = event.key.keysym.scancode;
        if (scancode >= 0 && scancode < int(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[scancode] = event.type == SDL_KEYDOWN;
        const uint16_t mod = event.key.keysym.mod;
        // Modifiers come from the state sent with the event, so the left and right keys count
        // alike.
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
        return io.WantCaptureKeyboard;
    }
    case SDL_TEXTINPUT:
        io.AddInputCharactersUTF8(event.text.text);
        // Typed text is passed on even when ImGui takes it; only the key events are held back.
        return false;
    default:
        return false;
    }
}

// Has to run while the device and the swap chain are alive. A second call, such as the
// destructor's after an explicit one, does nothing. The order matters: the GPU goes idle, the
// backend frees its objects, then the pool and the render pass go, and the context last, because
// the backend's shutdown still uses it.
void Inspector::shutdown() {
    std::lock_guard lock(mutex);
    if (shutDown_) return;
    shutDown_ = true;
    ImGui::SetCurrentContext(context_);
    if (backendReady_) {
        auto* swapChain = static_cast<vlarn::VulkanSwapChain*>(swapChain_);
        // The last recorded frame may still be on the GPU: its buffers go only once the queue is idle.
        {
            // Vulkan requires that no other thread uses the queue during the wait, hence the same
            // mutex as for submits.
            std::lock_guard queueLock(*swapChain->commandQueue->queue->mutex);
            static_cast<vlarn::VulkanDevice*>(device_)->fn.vkQueueWaitIdle(swapChain->commandQueue->queue->vk);
        }
        ImGui_ImplVulkan_Shutdown();
        backendReady_ = false;
    }
    vulkanResources_.reset();
    ImGui::DestroyContext(context_);
    context_ = nullptr;
}

// userData is the loadContext_ given to ImGui_ImplVulkan_LoadFunctions. Lookup through the
// instance finds device functions too.
PFN_vkVoidFunction Inspector::loadVulkanFunction(const char* functionName, void* userData) {
    const auto* load = static_cast<const VulkanLoadContext*>(userData);
    return load->getInstanceProcAddr(load->instance, functionName);
}

// Only reports: the backend carries on after a failed call. Every code other than success is
// printed, in hexadecimal, so negative errors show as large values such as 0xFFFFFFFC for -4.
void Inspector::checkVulkanResult(VkResult result) {
    if (result != VK_SUCCESS) fprintf(stderr, "ImGui Vulkan Backend failed with error code 0x%X.\n", uint32_t(result));
}

} // namespace QELD
