/*
 * Names the Vulkan entry points once in macro lists and expands those lists into tables of
 * function pointers, one table for each level at which Vulkan resolves calls. Control runs
 * downwards: initialize opens the library and fills the global table, whose vkCreateInstance makes
 * the instance; loadInstance then fills a table for that instance, and loadDevice takes
 * vkGetDeviceProcAddr from it to fill the table of one device. The global table stays inside the
 * loader, while the other two belong to the caller. The loader has to outlive every use of the
 * pointers, since they lead into the library it holds open.
 */
#pragma once
// Run-time loading of the Vulkan loader library and its entry points. Prototypes are not
// linked; every call goes through one of the tables below. An entry point of an extension
// that was not enabled stays null.
#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#ifndef VK_ENABLE_BETA_EXTENSIONS
#define VK_ENABLE_BETA_EXTENSIONS
#endif
#include <vulkan/vulkan.h>

#include <string>

#include <velkor/platform/dynamic_library.h>

namespace vlarn {

// A list applies the macro passed as X to each name, so the same names can declare members here
// and be expanded differently by a file that includes this header. These four can be resolved with
// a null instance, which matters because vkCreateInstance is needed before an instance exists.
// vkEnumerateInstanceVersion arrived with Vulkan 1.1; on a 1.0 loader it resolves to null, which
// means version 1.0, so test it before calling.
#define VLARN_VK_GLOBAL_FUNCTIONS(X)                                                                                   \
    X(vkCreateInstance)                                                                                                \
    X(vkEnumerateInstanceExtensionProperties)                                                                          \
    X(vkEnumerateInstanceLayerProperties)                                                                              \
    X(vkEnumerateInstanceVersion)

// Core calls that act on an instance or a physical device. vkGetDeviceProcAddr has to be in this
// list because loadDevice reads it from the instance table to resolve everything below. The two
// names ending in 2 are core only from Vulkan 1.1, and their KHR aliases are separate names that
// this list does not cover. When adding a name, end every line but the last with a backslash, or
// the list stops early.
#define VLARN_VK_INSTANCE_FUNCTIONS(X)                                                                                 \
    X(vkDestroyInstance)                                                                                               \
    X(vkEnumeratePhysicalDevices)                                                                                      \
    X(vkGetPhysicalDeviceProperties)                                                                                   \
    X(vkGetPhysicalDeviceProperties2)                                                                                  \
    X(vkGetPhysicalDeviceFeatures)                                                                                     \
    X(vkGetPhysicalDeviceFeatures2)                                                                                    \
    X(vkGetPhysicalDeviceQueueFamilyProperties)                                                                        \
    X(vkGetPhysicalDeviceMemoryProperties)                                                                             \
    X(vkGetPhysicalDeviceFormatProperties)                                                                             \
    X(vkGetPhysicalDeviceImageFormatProperties)                                                                        \
    X(vkEnumerateDeviceExtensionProperties)                                                                            \
    X(vkCreateDevice)                                                                                                  \
    X(vkGetDeviceProcAddr)

// The first five come from VK_KHR_surface and the last two from VK_EXT_debug_utils, so each group
// is present or null as a whole. An instance made without validation support can therefore have a
// usable surface group and a null messenger group. Surfaces and messengers are children of the
// instance, so both destroy calls have to be made before vkDestroyInstance.
#define VLARN_VK_INSTANCE_EXTENSION_FUNCTIONS(X)                                                                       \
    X(vkDestroySurfaceKHR)                                                                                             \
    X(vkGetPhysicalDeviceSurfaceSupportKHR)                                                                            \
    X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR)                                                                       \
    X(vkGetPhysicalDeviceSurfaceFormatsKHR)                                                                            \
    X(vkGetPhysicalDeviceSurfacePresentModesKHR)                                                                       \
    X(vkCreateDebugUtilsMessengerEXT)                                                                                  \
    X(vkDestroyDebugUtilsMessengerEXT)

// Calls on a device or on its queues and command buffers, which Vulkan also counts as
// device-level. All are core in Vulkan 1.0 except vkGetBufferMemoryRequirements2 and
// vkGetImageMemoryRequirements2, which became core in 1.1. Pointers resolved through
// vkGetDeviceProcAddr may bypass the loader's dispatch and go straight to the driver, so they are
// valid only for the device they were resolved for and for its child objects.
#define VLARN_VK_DEVICE_FUNCTIONS(X)                                                                                   \
    X(vkDestroyDevice)                                                                                                 \
    X(vkGetDeviceQueue)                                                                                                \
    X(vkDeviceWaitIdle)                                                                                                \
    X(vkQueueSubmit)                                                                                                   \
    X(vkQueueWaitIdle)                                                                                                 \
    X(vkAllocateMemory)                                                                                                \
    X(vkFreeMemory)                                                                                                    \
    X(vkMapMemory)                                                                                                     \
    X(vkUnmapMemory)                                                                                                   \
    X(vkFlushMappedMemoryRanges)                                                                                       \
    X(vkInvalidateMappedMemoryRanges)                                                                                  \
    X(vkBindBufferMemory)                                                                                              \
    X(vkBindImageMemory)                                                                                               \
    X(vkGetBufferMemoryRequirements)                                                                                   \
    X(vkGetImageMemoryRequirements)                                                                                    \
    X(vkGetBufferMemoryRequirements2)                                                                                  \
    X(vkGetImageMemoryRequirements2)                                                                                   \
    X(vkCreateFence)                                                                                                   \
    X(vkDestroyFence)                                                                                                  \
    X(vkResetFences)                                                                                                   \
    X(vkGetFenceStatus)                                                                                                \
    X(vkWaitForFences)                                                                                                 \
    X(vkCreateSemaphore)                                                                                               \
    X(vkDestroySemaphore)                                                                                              \
    X(vkCreateQueryPool)                                                                                               \
    X(vkDestroyQueryPool)                                                                                              \
    X(vkGetQueryPoolResults)                                                                                           \
    X(vkCreateBuffer)                                                                                                  \
    X(vkDestroyBuffer)                                                                                                 \
    X(vkCreateBufferView)                                                                                              \
    X(vkDestroyBufferView)                                                                                             \
    X(vkCreateImage)                                                                                                   \
    X(vkDestroyImage)                                                                                                  \
    X(vkGetImageSubresourceLayout)                                                                                     \
    X(vkCreateImageView)                                                                                               \
    X(vkDestroyImageView)                                                                                              \
    X(vkCreateShaderModule)                                                                                            \
    X(vkDestroyShaderModule)                                                                                           \
    X(vkCreateGraphicsPipelines)                                                                                       \
    X(vkCreateComputePipelines)                                                                                        \
    X(vkDestroyPipeline)                                                                                               \
    X(vkCreatePipelineLayout)                                                                                          \
    X(vkDestroyPipelineLayout)                                                                                         \
    X(vkCreateSampler)                                                                                                 \
    X(vkDestroySampler)                                                                                                \
    X(vkCreateDescriptorSetLayout)                                                                                     \
    X(vkDestroyDescriptorSetLayout)                                                                                    \
    X(vkCreateDescriptorPool)                                                                                          \
    X(vkDestroyDescriptorPool)                                                                                         \
    X(vkAllocateDescriptorSets)                                                                                        \
    X(vkUpdateDescriptorSets)                                                                                          \
    X(vkCreateFramebuffer)                                                                                             \
    X(vkDestroyFramebuffer)                                                                                            \
    X(vkCreateRenderPass)                                                                                              \
    X(vkDestroyRenderPass)                                                                                             \
    X(vkCreateCommandPool)                                                                                             \
    X(vkDestroyCommandPool)                                                                                            \
    X(vkAllocateCommandBuffers)                                                                                        \
    X(vkFreeCommandBuffers)                                                                                            \
    X(vkBeginCommandBuffer)                                                                                            \
    X(vkEndCommandBuffer)                                                                                              \
    X(vkResetCommandBuffer)                                                                                            \
    X(vkCmdBindPipeline)                                                                                               \
    X(vkCmdSetViewport)                                                                                                \
    X(vkCmdSetScissor)                                                                                                 \
    X(vkCmdSetDepthBias)                                                                                               \
    X(vkCmdBindDescriptorSets)                                                                                         \
    X(vkCmdBindIndexBuffer)                                                                                            \
    X(vkCmdBindVertexBuffers)                                                                                          \
    X(vkCmdDraw)                                                                                                       \
    X(vkCmdDrawIndexed)                                                                                                \
    X(vkCmdDispatch)                                                                                                   \
    X(vkCmdCopyBuffer)                                                                                                 \
    X(vkCmdCopyImage)                                                                                                  \
    X(vkCmdBlitImage)                                                                                                  \
    X(vkCmdCopyBufferToImage)                                                                                          \
    X(vkCmdCopyImageToBuffer)                                                                                          \
    X(vkCmdFillBuffer)                                                                                                 \
    X(vkCmdClearAttachments)                                                                                           \
    X(vkCmdResolveImage)                                                                                               \
    X(vkCmdPipelineBarrier)                                                                                            \
    X(vkCmdResetQueryPool)                                                                                             \
    X(vkCmdWriteTimestamp)                                                                                             \
    X(vkCmdPushConstants)                                                                                              \
    X(vkCmdBeginRenderPass)                                                                                            \
    X(vkCmdEndRenderPass)

// These belong to several extensions, which can be enabled independently: a device may have
// vkCreateSwapchainKHR while vkWaitForPresentKHR, from VK_KHR_present_wait, is null. Check the
// extension or the pointer before a call, because calling through null is undefined behaviour. The
// suffix is part of the name that is looked up: vkGetBufferDeviceAddressKHR goes with the
// extension, while the core function of Vulkan 1.2 has the same name without KHR and is not in
// this list.
#define VLARN_VK_DEVICE_EXTENSION_FUNCTIONS(X)                                                                         \
    X(vkGetBufferDeviceAddressKHR)                                                                                     \
    X(vkCreateSwapchainKHR)                                                                                            \
    X(vkDestroySwapchainKHR)                                                                                           \
    X(vkGetSwapchainImagesKHR)                                                                                         \
    X(vkAcquireNextImageKHR)                                                                                           \
    X(vkQueuePresentKHR)                                                                                               \
    X(vkWaitForPresentKHR)                                                                                             \
    X(vkGetRefreshCycleDurationGOOGLE)                                                                                 \
    X(vkCreateAccelerationStructureKHR)                                                                                \
    X(vkDestroyAccelerationStructureKHR)                                                                               \
    X(vkGetAccelerationStructureBuildSizesKHR)                                                                         \
    X(vkCmdBuildAccelerationStructuresKHR)                                                                             \
    X(vkCreateRayTracingPipelinesKHR)                                                                                  \
    X(vkGetRayTracingShaderGroupHandlesKHR)                                                                            \
    X(vkCmdTraceRaysKHR)

// Window-system surface entry points, kept untyped so that no window-system header is needed
// here; the swap chain casts them to their PFN types.
#define VLARN_VK_INSTANCE_SURFACE_FUNCTIONS(X)                                                                         \
    X(vkCreateXlibSurfaceKHR)                                                                                          \
    X(vkCreateWaylandSurfaceKHR)

// Pastes the name onto PFN_, so X(vkCreateBuffer) becomes "PFN_vkCreateBuffer vkCreateBuffer =
// nullptr;". A misspelt name then fails to compile, because vulkan.h has no such type. The
// semicolon is part of the macro, which is why the list expansions below are written without one.
// The null initialiser lets a table be tested before anything has been loaded into it.
#define VLARN_VK_DECLARE(name) PFN_##name name = nullptr;
// Gives the member the generic function type, so X(vkCreateXlibSurfaceKHR) becomes
// "PFN_vkVoidFunction vkCreateXlibSurfaceKHR = nullptr;". The compiler cannot check a later cast
// against the name, so the cast must use exactly the PFN type of that function: calling through a
// different function type is undefined behaviour.
#define VLARN_VK_DECLARE_UNTYPED(name) PFN_vkVoidFunction name = nullptr;

/// A Vulkan record with its structure type set and every other field zero.
template <typename T> T makeVk(VkStructureType type) {
    // The braces matter: without them a plain Vulkan structure would hold indeterminate values,
    // and the driver would follow a stray pNext pointer or read a random count. Zeroing gives a
    // null pNext, null handles, zero counts and no flags, so a caller fills in just the fields
    // that differ.
    T record{};
    // The driver identifies a record by this value, above all in a pNext chain, where it sees just
    // untyped pointers. The value is not derived from T: makeVk<VkFenceCreateInfo> has to be given
    // VK_STRUCTURE_TYPE_FENCE_CREATE_INFO, and a mismatched pair still compiles. A T without an
    // sType member, such as VkExtent2D, does not compile.
    record.sType = type;
    return record;
}

/// Entry points that need no instance.
struct VulkanGlobalFunctions {
    // Stands outside the list because it is the root of the chain: Vulkan resolves the global
    // names by calling it with a null instance and the instance-level names by calling it with the
    // instance. It is also what isLoaded tests.
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr = nullptr;
    // Expands to four members that start null, so a table that has been constructed but not loaded
    // can be told from a loaded one.
    VLARN_VK_GLOBAL_FUNCTIONS(VLARN_VK_DECLARE)
};

/// Entry points of one instance; extension ones are null unless the extension is enabled.
struct VulkanInstanceFunctions {
    // A name may appear in just one of these three lists, since a second entry would declare the
    // same member twice and fail to compile. The pointers are meant for the instance given to
    // loadInstance and must not be used after it is destroyed. Using them with another instance is
    // not allowed either, as that one may have other extensions enabled.
    VLARN_VK_INSTANCE_FUNCTIONS(VLARN_VK_DECLARE)
    VLARN_VK_INSTANCE_EXTENSION_FUNCTIONS(VLARN_VK_DECLARE)
    VLARN_VK_INSTANCE_SURFACE_FUNCTIONS(VLARN_VK_DECLARE_UNTYPED)
};

/// Entry points of one device; extension ones are null unless the extension is enabled.
struct VulkanDeviceFunctions {
    // Each device needs its own table, because loadDevice resolves the pointers for a single
    // VkDevice. With two devices, calling the first one's vkQueueSubmit on a queue of the second
    // is invalid even though the types match. vkDestroyDevice is in this table too, and has to be
    // the last call made through it.
    VLARN_VK_DEVICE_FUNCTIONS(VLARN_VK_DECLARE)
    VLARN_VK_DEVICE_EXTENSION_FUNCTIONS(VLARN_VK_DECLARE)
};

#undef VLARN_VK_DECLARE
#undef VLARN_VK_DECLARE_UNTYPED

/// The soname opened by default.
inline constexpr const char* DefaultVulkanLoaderPath = "libvulkan.so.1";

/// Owns the opened loader library and its global entry points.
class VulkanLoader {
public:
    /// Opens the library at `path` and loads the global entry points. On failure prints
    /// "volkInitialize failed with error code 0x%08X.\n" (VK_ERROR_INITIALIZATION_FAILED)
    /// and returns that code.
    VkResult initialize(const std::string& path = DefaultVulkanLoaderPath);
    // There is no separate flag: the pointer starts null, so a loader on which initialize has not
    // been called answers false. True says nothing about the other global pointers, so an entry
    // point that an older loader may lack still needs its own test.
    bool isLoaded() const { return global.vkGetInstanceProcAddr != nullptr; }

    /// Loads every instance-level entry point of `instance`; those the loader lacks stay null.
    void loadInstance(VkInstance instance, VulkanInstanceFunctions& out) const;
    /// Loads every device-level entry point of `device` through the instance's vkGetDeviceProcAddr.
    static void loadDevice(const VulkanInstanceFunctions& instanceFunctions, VkDevice device,
                           VulkanDeviceFunctions& out);

    // Public so that callers can reach vkCreateInstance and the enumeration calls before there is
    // an instance table. loadInstance depends on it and so needs an initialized loader, whereas
    // loadDevice is static because its only source is the instance table passed to it.
    VulkanGlobalFunctions global;

private:
    // Keeps the library mapped. The pointers in the global, instance and device tables are plain
    // addresses that hold no reference to it, so once it is unloaded they may dangle while still
    // comparing non-null. Devices and the instance therefore have to be destroyed before the
    // loader, including the vkDestroyInstance call itself, which goes through one of those
    // pointers.
    velkor::platform::DynamicLibrary library_;
};

} // namespace vlarn
