/*
 * Opens a Vulkan device for the renderer and hands out the objects created from it. The
 * constructor runs in a fixed order: choose a GPU, check extensions, query features, choose queue
 * families, create the logical device, load its functions, then build the allocator and the
 * capability table. The choosing and parsing steps are free functions that work on plain data, so
 * their results depend only on their arguments. Teardown is held in one release method, shared by
 * the destructor and a late constructor failure. Device loss, whether reported by a Vulkan call or
 * requested through environment variables, ends up in one atomic flag that isLost reads.
 */
#include "vlarn/vulkan_device.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <velkor/platform/clock.h>

#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_interface.h"
#include "vlarn/vulkan_texture.h"

namespace vlarn {

// Queue assignment.

uint32_t VulkanQueueFamily::add(const VulkanCommandQueue* commandQueue) {
    // Spreads command queues over the family's real queues by taking the one with the fewest
    // users. The strict comparison leaves ties with the lowest index, so user counts of 2, 1, 1
    // give index 1. The family must hold at least one queue, because index 0 is used without a
    // check. The caller keeps the returned index, as remove needs it.
    uint32_t best = 0;
    for (uint32_t i = 1; i < queues.size(); i++) {
        if (queues[i].virtualQueues.size() < queues[best].virtualQueues.size()) {
            best = i;
        }
    }
    VulkanQueue& queue = queues[best];
    // The mutex is made at the first assignment and stays when users leave, so command queues that
    // share one real queue also share one lock. Vulkan requires access to a VkQueue to be
    // externally synchronized.
    if (!queue.mutex) {
        queue.mutex = std::make_unique<std::mutex>();
    }
    queue.virtualQueues.insert(commandQueue);
    return best;
}

void VulkanQueueFamily::remove(uint32_t queueIndex, const VulkanCommandQueue* commandQueue) {
    // An index outside the family is ignored, which also covers a family that was given no queues.
    // Erasing a command queue that is not registered changes nothing.
    if (queueIndex < queues.size()) {
        queues[queueIndex].virtualQueues.erase(commandQueue);
    }
}

// Device and queue-family choice.

int chooseVulkanPhysicalDevice(const std::vector<VulkanPhysicalDeviceCandidate>& candidates,
                               const std::string& preferredDeviceName) {
    // Stays -1 when no candidate qualifies, and the constructor treats a negative result as
    // failure.
    int chosen = -1;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < candidates.size(); i++) {
        uint32_t score = 0;
        switch (candidates[i].type) {
        // A score of 0 cannot beat the starting best of 0, so a device of this type is taken only
        // when its name matches the preferred one.
        case VK_PHYSICAL_DEVICE_TYPE_OTHER: score = 0; break;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: score = 3; break;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: score = 4; break;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: score = 2; break;
        case VK_PHYSICAL_DEVICE_TYPE_CPU: score = 1; break;
        // An unrecognised type is skipped before the name comparison, so not even a matching name
        // selects it.
        default: continue;
        }
        // A name match wins at once, whatever the score of earlier candidates. If two devices
        // share the name, the first in the list is taken.
        if (candidates[i].name == preferredDeviceName) {
            return int(i);
        }
        // Only a strictly higher score replaces the choice, so equal devices keep enumeration
        // order: integrated, discrete, discrete gives index 1.
        if (score > bestScore) {
            chosen = int(i);
            bestScore = score;
        }
    }
    return chosen;
}

VulkanQueueFamilyChoice chooseVulkanQueueFamilies(const std::vector<VkQueueFamilyProperties>& families) {
    VulkanQueueFamilyChoice choice;
    // One flag per family, indexed by Vulkan family index. The constructor reads it to decide
    // which families get queues, so a family that serves several roles is requested once.
    choice.used.assign(families.size(), false);
    // Finds the most specialised family that has all the required flags, taking the number of
    // capability bits as the measure: fewer bits means more specialised. Returns None if no family
    // with at least one queue qualifies.
    auto pick = [&](VkQueueFlags required) {
        uint32_t picked = VulkanQueueFamilyChoice::None;
        for (uint32_t i = 0; i < families.size(); i++) {
            const VkQueueFamilyProperties& family = families[i];
            if ((family.queueFlags & required) != required || family.queueCount == 0) {
                continue;
            }
            if (picked == VulkanQueueFamilyChoice::None) {
                picked = i;
                continue;
            }
            const int bits = std::popcount(family.queueFlags);
            const int pickedBits = std::popcount(families[picked].queueFlags);
            // Fewer bits beats everything else, including a larger queue count or a family that is
            // still unused.
            if (bits < pickedBits) {
                // With equal bits, the candidate wins if it has more queues, or if it is still
                // unused while the current pick already serves a role. The second test applies
                // even when the candidate has fewer queues.
                picked = i;
            } else if (bits == pickedBits &&
                       (family.queueCount > families[picked].queueCount || (!choice.used[i] && choice.used[picked]))) {
                picked = i;
            }
        }
        if (picked != VulkanQueueFamilyChoice::None) {
            choice.used[picked] = true;
        }
        return picked;
    };
    // The order of the three picks matters, since each marks its family as used and so affects
    // later ties. Take family 0 with graphics, compute, transfer and sparse, family 1 with
    // transfer and sparse, and family 2 with compute, transfer and sparse: graphics gets 0,
    // compute gets 2 and copy gets 1. A graphics family also meets the two weaker requirements, so
    // once graphics is found the others cannot be None.
    choice.graphics = pick(VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT);
    choice.compute = pick(VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT);
    choice.copy = pick(VK_QUEUE_TRANSFER_BIT);
    return choice;
}

// Device loss on request.

VulkanDeviceLossSettings parseVulkanDeviceLossSettings(const char* loseDeviceAfter, const char* loseDevices) {
    // A variable that is unset, empty or rejected leaves its setting at the default, and the two
    // are judged independently of each other.
    VulkanDeviceLossSettings settings;
    if (loseDeviceAfter != nullptr && loseDeviceAfter[0] != '\0') {
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE
        // would otherwise reject a good value.
        errno = 0;
        const double seconds = strtod(loseDeviceAfter, &end);
        // The whole string has to be a number: "5s" fails because parsing stops at the "s". The
        // finite check is needed because strtod accepts "inf" and "nan". Zero is allowed.
        if (end == loseDeviceAfter || *end != '\0' || errno == ERANGE || !std::isfinite(seconds) || seconds < 0.0) {
            fprintf(stderr,
                    "vlarn: ignoring VLARN_LOSE_DEVICE_AFTER=\"%s\"; it must be a non-negative number of seconds.\n",
                    loseDeviceAfter);
        } else {
            const double ns = seconds * 1e9;
            // Converting a double beyond the int64_t range is undefined, so large delays are
            // capped at 9e18, just under the limit of about 9.22e18. An input of "1.5" becomes
            // 1500000000.
            settings.afterNs = ns >= 9.0e18 ? int64_t(9'000'000'000'000'000'000) : int64_t(ns);
        }
    }
    if (loseDevices != nullptr && loseDevices[0] != '\0') {
        char* end = nullptr;
        errno = 0;
        const long count = strtol(loseDevices, &end, 10);
        if (end == loseDevices || *end != '\0' || errno == ERANGE) {
            fprintf(stderr, "vlarn: ignoring VLARN_LOSE_DEVICES=\"%s\"; it must be a whole number.\n", loseDevices);
        } else if (count >= 2) {
            settings.deviceCount = count > long(UINT32_MAX) ? UINT32_MAX : uint32_t(count);
        }
    }
    return settings;
}

bool loseDeviceDeadline(std::atomic<uint64_t>& deadline) {
    // These statics are shared by all devices in the process. The environment is read once, on the
    // first call, so later changes to the variables have no effect.
    static std::once_flag once;
    static VulkanDeviceLossSettings settings;
    static std::atomic<uint32_t> armedDevices{0};
    std::call_once(once, [] {
        settings = parseVulkanDeviceLossSettings(getenv("VLARN_LOSE_DEVICE_AFTER"), getenv("VLARN_LOSE_DEVICES"));
    });
    // A negative delay means the feature is off, and a nonzero deadline means this device is
    // already armed. Both are ordinary outcomes for a function that isLost calls repeatedly.
    if (settings.afterNs < 0 || deadline.load() != 0) {
        return false;
    }
    // Reserves one of the deviceCount slots. When the exchange fails, armed is reloaded with the
    // current count and the limit is tested again, so threads arming different devices cannot push
    // the count past the limit. With a count of 1, the first device to get here is armed and later
    // ones are refused.
    uint32_t armed = armedDevices.load();
    do {
        if (armed >= settings.deviceCount) {
            return false;
        }
    } while (!armedDevices.compare_exchange_weak(armed, armed + 1));
    // The delay runs from this call. Zero is the mark of an unarmed device, so the computed time
    // is raised to at least 1.
    const uint64_t value = std::max<uint64_t>(1, velkor::platform::monotonic_ns() + uint64_t(settings.afterNs));
    uint64_t expected = 0;
    // Another thread may have armed the same device since the check at the top. Its deadline then
    // stands, and the slot reserved here is given back so that one device does not use up two.
    if (!deadline.compare_exchange_strong(expected, value)) {
        armedDevices--;
        return false;
    }
    return true;
}

RenderBufferDescription placeholderBufferDescription() {
    // Bound in empty vertex-buffer slots and empty uniform and storage descriptors.
    return RenderBufferDescription::DefaultBuffer(
        16, RenderBufferFlag::VERTEX | RenderBufferFlag::CONSTANT | RenderBufferFlag::STORAGE);
}

// Device.

namespace {

// Appends a record to a Vulkan pNext list and moves next to the new tail. The list holds raw
// addresses, so each record must stay in place until the Vulkan call that reads the list has
// returned.
template <typename T> void chain(void**& next, T& record) {
    // Clearing the link detaches the record from any earlier list. This lets the constructor put
    // the same feature records first in the query chain and then in the creation chain.
    record.pNext = nullptr;
    *next = &record;
    next = &record.pNext;
}

} // namespace

// Each failed step prints a message and returns instead of throwing, which leaves an object
// without a logical device. Members filled by earlier steps, such as the description, keep their
// values.
VulkanDevice::VulkanDevice(VulkanInterface* renderInterfaceIn, const std::string& preferredDeviceName)
    : renderInterface(renderInterfaceIn) {
    const VulkanInstanceFunctions& ifn = renderInterface->fn;
    VkInstance instance = renderInterface->instance;

    uint32_t deviceCount = 0;
    VkResult res = ifn.vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
    std::vector<VkPhysicalDevice> physicalDevices(deviceCount);
    if (res == VK_SUCCESS && deviceCount > 0) {
        res = ifn.vkEnumeratePhysicalDevices(instance, &deviceCount, physicalDevices.data());
        // The second call may write fewer handles than the first one announced, so the list is cut
        // to the count actually returned. VK_INCOMPLETE is accepted below because the handles that
        // were written are still valid.
        physicalDevices.resize(deviceCount);
    }
    if (deviceCount == 0 || (res != VK_SUCCESS && res != VK_INCOMPLETE)) {
        fprintf(stderr, "Unable to find devices that support Vulkan.\n");
        return;
    }

    std::vector<VulkanPhysicalDeviceCandidate> candidates;
    // Candidates, properties and physicalDevices share the same index, so the chosen number can be
    // used in each of them.
    std::vector<VkPhysicalDeviceProperties> properties(physicalDevices.size());
    for (size_t i = 0; i < physicalDevices.size(); i++) {
        ifn.vkGetPhysicalDeviceProperties(physicalDevices[i], &properties[i]);
        candidates.push_back({properties[i].deviceName, properties[i].deviceType});
    }
    const int chosen = chooseVulkanPhysicalDevice(candidates, preferredDeviceName);
    if (chosen < 0) {
        fprintf(stderr, "Unable to find a device with the required features.\n");
        return;
    }
    physicalDevice = physicalDevices[chosen];
    physicalDeviceProperties = properties[chosen];
    description.name = physicalDeviceProperties.deviceName;
    const VkPhysicalDeviceType type = physicalDeviceProperties.deviceType;
    // The direct cast relies on RenderDeviceType using the same numbers as Vulkan for the
    // integrated to CPU range. Types outside that range become UNKNOWN.
    description.type = (type >= VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU && type <= VK_PHYSICAL_DEVICE_TYPE_CPU)
                           ? RenderDeviceType(type)
                           : RenderDeviceType::UNKNOWN;
    description.vendorId = physicalDeviceProperties.vendorID;
    description.driverVersion = physicalDeviceProperties.driverVersion;

    // Extensions.
    uint32_t extensionCount = 0;
    res = ifn.vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> available(extensionCount);
    if (res == VK_SUCCESS) {
        res = ifn.vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, available.data());
        available.resize(extensionCount);
    }
    if (res != VK_SUCCESS && res != VK_INCOMPLETE) {
        printVulkanFailure("vkEnumerateDeviceExtensionProperties", res);
        return;
    }
    // Works on a copy: every extension the device offers is struck off, and whatever is left is
    // missing. The member itself must stay whole because its names are passed to vkCreateDevice
    // later.
    std::unordered_set<std::string> missing = requiredDeviceExtensions;
    for (const VkExtensionProperties& extension : available) {
        missing.erase(extension.extensionName);
        if (optionalDeviceExtensions.count(extension.extensionName) != 0) {
            enabledOptionalExtensions.insert(extension.extensionName);
        }
    }
    if (!missing.empty()) {
        for (const std::string& name : missing) {
            fprintf(stderr, "Missing required extension: %s.\n", name.c_str());
        }
        fprintf(stderr, "Unable to create device. Required extensions are missing.\n");
        return;
    }
    // An extension being present does not mean its feature is. These flags decide which records
    // are queried, and the later "Supported" flags combine them with what the driver answered.
    const bool hasDescriptorIndexing = isOptionalExtensionEnabled("VK_EXT_descriptor_indexing");
    const bool hasScalarBlockLayout = isOptionalExtensionEnabled("VK_EXT_scalar_block_layout");
    const bool hasPresentWait =
        isOptionalExtensionEnabled("VK_KHR_present_id") && isOptionalExtensionEnabled("VK_KHR_present_wait");
    const bool hasRobustness2 = isOptionalExtensionEnabled("VK_EXT_robustness2");
    const bool hasBufferDeviceAddress = isOptionalExtensionEnabled("VK_KHR_buffer_device_address");
    const bool hasPortabilitySubset = isOptionalExtensionEnabled("VK_KHR_portability_subset");
    const bool hasRaytracing = isOptionalExtensionEnabled("VK_KHR_ray_tracing_pipeline") &&
                               isOptionalExtensionEnabled("VK_KHR_acceleration_structure");
    const bool hasSampleLocations = isOptionalExtensionEnabled("VK_EXT_sample_locations");
    const bool hasIndexTypeUint8 = isOptionalExtensionEnabled("VK_EXT_index_type_uint8");
    const bool hasDepthClipEnable = isOptionalExtensionEnabled("VK_EXT_depth_clip_enable");
    const bool hasMaintenance4 = isOptionalExtensionEnabled("VK_KHR_maintenance4");

    // Feature query over the records whose extensions are enabled.
    VkPhysicalDeviceFeatures2 features = makeVk<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
    VkPhysicalDeviceDescriptorIndexingFeaturesEXT indexingFeatures = makeVk<VkPhysicalDeviceDescriptorIndexingFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES_EXT);
    VkPhysicalDeviceScalarBlockLayoutFeaturesEXT layoutFeatures = makeVk<VkPhysicalDeviceScalarBlockLayoutFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SCALAR_BLOCK_LAYOUT_FEATURES_EXT);
    VkPhysicalDevicePresentIdFeaturesKHR presentIdFeatures = makeVk<VkPhysicalDevicePresentIdFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR);
    VkPhysicalDevicePresentWaitFeaturesKHR presentWaitFeatures = makeVk<VkPhysicalDevicePresentWaitFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR);
    VkPhysicalDeviceRobustness2FeaturesEXT robustnessFeatures = makeVk<VkPhysicalDeviceRobustness2FeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT);
    VkPhysicalDeviceBufferDeviceAddressFeaturesKHR addressFeatures = makeVk<VkPhysicalDeviceBufferDeviceAddressFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES_KHR);
    VkPhysicalDevicePortabilitySubsetFeaturesKHR portabilityFeatures = makeVk<VkPhysicalDevicePortabilitySubsetFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PORTABILITY_SUBSET_FEATURES_KHR);
    VkPhysicalDeviceRayTracingPipelineFeaturesKHR rtPipelineFeatures = makeVk<VkPhysicalDeviceRayTracingPipelineFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR);
    VkPhysicalDeviceAccelerationStructureFeaturesKHR accelerationFeatures = makeVk<VkPhysicalDeviceAccelerationStructureFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR);
    VkPhysicalDeviceIndexTypeUint8FeaturesEXT indexTypeUint8Features = makeVk<VkPhysicalDeviceIndexTypeUint8FeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_INDEX_TYPE_UINT8_FEATURES_EXT);
    VkPhysicalDeviceMaintenance4FeaturesKHR maintenance4Features = makeVk<VkPhysicalDeviceMaintenance4FeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_FEATURES_KHR);
    VkPhysicalDeviceDepthClipEnableFeaturesEXT depthClipFeatures = makeVk<VkPhysicalDeviceDepthClipEnableFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_ENABLE_FEATURES_EXT);
    {
        // Only records of available extensions are linked. The driver overwrites each linked
        // record with what the device supports, and the feature checks test the extension flag
        // before they read a record.
        void** next = &features.pNext;
        if (hasDescriptorIndexing) chain(next, indexingFeatures);
        if (hasScalarBlockLayout) chain(next, layoutFeatures);
        if (hasPresentWait) {
            chain(next, presentIdFeatures);
            chain(next, presentWaitFeatures);
        }
        if (hasRobustness2) chain(next, robustnessFeatures);
        if (hasBufferDeviceAddress) chain(next, addressFeatures);
        if (hasPortabilitySubset) chain(next, portabilityFeatures);
        if (hasRaytracing) {
            chain(next, rtPipelineFeatures);
            chain(next, accelerationFeatures);
        }
        if (hasIndexTypeUint8) chain(next, indexTypeUint8Features);
        if (hasDepthClipEnable) chain(next, depthClipFeatures);
        if (hasMaintenance4) chain(next, maintenance4Features);
        ifn.vkGetPhysicalDeviceFeatures2(physicalDevice, &features);
    }
    // Holds every core feature the device reports, and the same set is passed on at device
    // creation, so all of them are enabled.
    coreFeatures = features.features;
    if (hasRaytracing || hasSampleLocations) {
        VkPhysicalDeviceProperties2 properties2 = makeVk<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
        void** next = &properties2.pNext;
        // These records are members so that their limits stay readable after construction. Both
        // are reset even if only one gets linked and filled.
        rtPipelineProperties = makeVk<VkPhysicalDeviceRayTracingPipelinePropertiesKHR>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_PROPERTIES_KHR);
        sampleLocationProperties = makeVk<VkPhysicalDeviceSampleLocationsPropertiesEXT>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SAMPLE_LOCATIONS_PROPERTIES_EXT);
        if (hasRaytracing) chain(next, rtPipelineProperties);
        if (hasSampleLocations) chain(next, sampleLocationProperties);
        ifn.vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
    }

    // Creation chain of the supported features only.
    const bool raytracingSupported =
        hasRaytracing && rtPipelineFeatures.rayTracingPipeline && accelerationFeatures.accelerationStructure;
    // All three features are needed together; if one is missing, descriptor indexing is neither
    // enabled nor reported.
    const bool descriptorIndexingSupported = hasDescriptorIndexing && indexingFeatures.descriptorBindingPartiallyBound &&
                                             indexingFeatures.descriptorBindingVariableDescriptorCount &&
                                             indexingFeatures.runtimeDescriptorArray;
    const bool scalarBlockLayoutSupported = hasScalarBlockLayout && layoutFeatures.scalarBlockLayout;
    const bool presentWaitSupported = hasPresentWait && presentIdFeatures.presentId && presentWaitFeatures.presentWait;
    nullDescriptorSupported = hasRobustness2 && robustnessFeatures.nullDescriptor;
    const bool bufferDeviceAddressSupported = hasBufferDeviceAddress && addressFeatures.bufferDeviceAddress;
    indexTypeUint8Supported = hasIndexTypeUint8 && indexTypeUint8Features.indexTypeUint8;
    const bool depthClipControlSupported = hasDepthClipEnable && depthClipFeatures.depthClipEnable;
    // Relaxed interface matching: a pixel shader need not read every output of its vertex shader.
    const bool maintenance4Supported = hasMaintenance4 && maintenance4Features.maintenance4;
    if (descriptorIndexingSupported) {
        descriptorIndexingFeatures = indexingFeatures;
        // The link still points to another local record of this constructor, so the stored copy
        // must drop it before those locals go away.
        descriptorIndexingFeatures.pNext = nullptr;
    }

    VkDeviceCreateInfo createInfo = makeVk<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    // A fresh record is used here instead of the queried one, so that null descriptors are
    // requested without also switching on the other robustness features the device reported.
    VkPhysicalDeviceRobustness2FeaturesEXT robustnessEnabled = makeVk<VkPhysicalDeviceRobustness2FeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT);
    robustnessEnabled.nullDescriptor = VK_TRUE;
    {
        // Starts a second list from the same records. They still hold the queried values, so
        // linking one requests whatever the device reported in it.
        void** next = const_cast<void**>(&createInfo.pNext);
        if (raytracingSupported) {
            chain(next, rtPipelineFeatures);
            chain(next, accelerationFeatures);
        }
        if (descriptorIndexingSupported) chain(next, indexingFeatures);
        if (scalarBlockLayoutSupported) chain(next, layoutFeatures);
        if (presentWaitSupported) {
            chain(next, presentIdFeatures);
            chain(next, presentWaitFeatures);
        }
        if (nullDescriptorSupported) chain(next, robustnessEnabled);
        if (bufferDeviceAddressSupported) chain(next, addressFeatures);
        // Linked on the presence of the extension alone. Vulkan requires this extension to be
        // enabled wherever a device offers it, and the record asks for the parts of the subset the
        // device supports.
        if (hasPortabilitySubset) chain(next, portabilityFeatures);
        if (indexTypeUint8Supported) chain(next, indexTypeUint8Features);
        if (depthClipControlSupported) chain(next, depthClipFeatures);
        if (maintenance4Supported) chain(next, maintenance4Features);
    }
    // Vulkan forbids setting pEnabledFeatures together with a VkPhysicalDeviceFeatures2 in the
    // pNext list, which is why only the extension records are linked.
    createInfo.pEnabledFeatures = &coreFeatures;

    // Queues.
    uint32_t familyCount = 0;
    ifn.vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> familyProperties(familyCount);
    ifn.vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, familyProperties.data());
    const VulkanQueueFamilyChoice familyChoice = chooseVulkanQueueFamilies(familyProperties);
    // Checking graphics is enough, because a family that satisfies it can also serve as the
    // compute and copy family.
    if (familyChoice.graphics == VulkanQueueFamilyChoice::None) {
        fprintf(stderr, "Unable to find a queue family with graphics, compute and transfer support.\n");
        return;
    }
    queueFamilyIndices[GraphicsFamily] = familyChoice.graphics;
    queueFamilyIndices[ComputeFamily] = familyChoice.compute;
    queueFamilyIndices[CopyFamily] = familyChoice.copy;
    // Vulkan reads one priority per requested queue, so this array must be at least as long as the
    // cap of 4 used below. It also has to live until vkCreateDevice, since the queue infos only
    // point to it.
    static const float priorities[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    // Sized for all families so that a Vulkan family index can be used directly. Families that are
    // not used keep an empty queue list.
    queueFamilies.resize(familyCount);
    for (uint32_t i = 0; i < familyCount; i++) {
        if (!familyChoice.used[i]) {
            continue;
        }
        VkDeviceQueueCreateInfo queueInfo = makeVk<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
        queueInfo.queueFamilyIndex = i;
        // A family with 16 queues gives 4, and one with a single queue gives 1.
        queueInfo.queueCount = std::min(familyProperties[i].queueCount, 4u);
        queueInfo.pQueuePriorities = priorities;
        queueInfos.push_back(queueInfo);
        queueFamilies[i].queues.resize(queueInfo.queueCount);
    }
    createInfo.queueCreateInfoCount = uint32_t(queueInfos.size());
    createInfo.pQueueCreateInfos = queueInfos.data();

    // The list borrows the character data of the strings in the two extension sets, so neither set
    // may change before vkCreateDevice returns.
    std::vector<const char*> extensionNames;
    for (const std::string& name : requiredDeviceExtensions) {
        extensionNames.push_back(name.c_str());
    }
    // Every optional extension that was found is enabled, even where its feature turned out to be
    // unsupported.
    for (const std::string& name : enabledOptionalExtensions) {
        extensionNames.push_back(name.c_str());
    }
    createInfo.enabledExtensionCount = uint32_t(extensionNames.size());
    createInfo.ppEnabledExtensionNames = extensionNames.data();

    res = ifn.vkCreateDevice(physicalDevice, &createInfo, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateDevice", res);
        // Makes sure that release, which runs later from the destructor, does not try to destroy a
        // device that was not created.
        vk = VK_NULL_HANDLE;
        return;
    }
    // Fills the device function table. The resets that follow must come after this call, as they
    // clear entries by feature support: an enabled extension whose feature is missing loses its
    // functions too.
    VulkanLoader::loadDevice(ifn, vk, fn);
    // Entry points of extensions that are not enabled are never called.
    if (!presentWaitSupported) fn.vkWaitForPresentKHR = nullptr;
    if (!isOptionalExtensionEnabled("VK_GOOGLE_display_timing")) fn.vkGetRefreshCycleDurationGOOGLE = nullptr;
    if (!bufferDeviceAddressSupported) fn.vkGetBufferDeviceAddressKHR = nullptr;
    if (!raytracingSupported) {
        fn.vkCreateAccelerationStructureKHR = nullptr;
        fn.vkDestroyAccelerationStructureKHR = nullptr;
        fn.vkGetAccelerationStructureBuildSizesKHR = nullptr;
        fn.vkCmdBuildAccelerationStructuresKHR = nullptr;
        fn.vkCreateRayTracingPipelinesKHR = nullptr;
        fn.vkGetRayTracingShaderGroupHandlesKHR = nullptr;
        fn.vkCmdTraceRaysKHR = nullptr;
    }
    // Fetches a handle for each queue requested at creation. Unused families have empty lists and
    // are passed over, as Vulkan does not allow asking for queues that were not requested.
    for (uint32_t i = 0; i < familyCount; i++) {
        for (uint32_t q = 0; q < queueFamilies[i].queues.size(); q++) {
            fn.vkGetDeviceQueue(vk, i, q, &queueFamilies[i].queues[q].vk);
        }
    }

    // Allocator and capabilities.
    VulkanAllocatorCreateInfo allocatorInfo;
    allocatorInfo.physicalDevice = physicalDevice;
    allocatorInfo.device = vk;
    allocatorInfo.instance = instance;
    allocatorInfo.vulkanApiVersion = VK_API_VERSION_1_2;
    allocatorInfo.instanceFunctions = &ifn;
    allocatorInfo.deviceFunctions = &fn;
    allocatorInfo.bufferDeviceAddress = bufferDeviceAddressSupported;
    res = VulkanAllocator::create(allocatorInfo, &allocator);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vmaCreateAllocator", res);
        // The logical device already exists at this point, so it is destroyed here and vk becomes
        // null, as after the earlier failures.
        release();
        return;
    }
    const VkPhysicalDeviceMemoryProperties& memory = allocator->memoryProperties();
    for (uint32_t i = 0; i < memory.memoryHeapCount; i++) {
        if (memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            // Takes the largest device-local heap, not the sum: heaps of 8 GiB and 256 MiB give 8
            // GiB.
            description.dedicatedVideoMemory = std::max(description.dedicatedVideoMemory, memory.memoryHeaps[i].size);
        }
    }
    bool hostVisibleDeviceLocal = false;
    for (uint32_t i = 0; i < memory.memoryTypeCount; i++) {
        const VkMemoryPropertyFlags wanted = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        // Both properties must belong to the same memory type; one type with each of them does not
        // count.
        hostVisibleDeviceLocal |= (memory.memoryTypes[i].propertyFlags & wanted) == wanted;
    }

    capabilities.geometryShader = coreFeatures.geometryShader;
    capabilities.raytracing = raytracingSupported;
    capabilities.raytracingStateUpdate = false;
    // The extension alone is not enough: the device must also list at least one sample count that
    // supports custom locations.
    capabilities.sampleLocations = hasSampleLocations && sampleLocationProperties.sampleLocationSampleCounts != 0;
    capabilities.resolveModes = true;
    capabilities.programmableSamplePositions = false;
    // For this one vendor ID the capability is reported as absent, although the features are still
    // enabled on the device and kept in descriptorIndexingFeatures.
    capabilities.descriptorIndexing = descriptorIndexingSupported && description.vendorId != 0x10005;
    capabilities.scalarBlockLayout = scalarBlockLayoutSupported;
    capabilities.bufferDeviceAddress = bufferDeviceAddressSupported;
    capabilities.samplerMirrorClampToEdge = isOptionalExtensionEnabled("VK_KHR_sampler_mirror_clamp_to_edge");
    capabilities.depthBounds = true;
    capabilities.presentWait = presentWaitSupported;
    capabilities.displayTiming = isOptionalExtensionEnabled("VK_GOOGLE_display_timing");
    capabilities.preferredSwapChainFormat = RenderFormat::B8G8R8A8_UNORM;
    capabilities.triangleFan = true;
    capabilities.maxTextureSize = physicalDeviceProperties.limits.maxImageDimension2D;
    // True only above 512 MiB in the largest device-local heap; exactly 512 MiB gives false.
    capabilities.preferHDR = description.dedicatedVideoMemory > 0x20000000ull;
    capabilities.dynamicDepthBias = true;
    capabilities.gpuUploadHeapFallback = true;
    // The device type is tested as well, because a discrete GPU can also expose device-local
    // memory that the host can map.
    capabilities.uma = description.type == RenderDeviceType::INTEGRATED && hostVisibleDeviceLocal;
    capabilities.cacheCoherentUMA = capabilities.uma;
    capabilities.queryPools = true;
    capabilities.dualSourceBlending = coreFeatures.dualSrcBlend;
    capabilities.specializedShaders = true;
    capabilities.depthClipControl = depthClipControlSupported;

    loadStoreOpNoneSupported = isOptionalExtensionEnabled("VK_EXT_load_store_op_none");
    // Without the null descriptor feature, Vulkan does not accept a null handle in a descriptor,
    // so a real buffer has to fill empty slots. It is created last because it is built on this
    // device and needs the logical device and the allocator ready.
    if (!nullDescriptorSupported) {
        nullBuffer = std::make_unique<VulkanBuffer>(this, nullptr, placeholderBufferDescription());
    }
}

VulkanDevice::~VulkanDevice() { release(); }

void VulkanDevice::release() {
    // Teardown goes in reverse order of creation: the buffer depends on the allocator, and the
    // allocator on the device. Each handle is cleared after use, so the second run from the
    // destructor, after a failed construction, does nothing.
    nullBuffer.reset();
    if (allocator != nullptr) {
        VulkanAllocator::destroy(allocator);
        allocator = nullptr;
    }
    if (vk != VK_NULL_HANDLE) {
        fn.vkDestroyDevice(vk, nullptr);
        vk = VK_NULL_HANDLE;
    }
}

RenderSampleCounts VulkanDevice::getSampleCountsSupported(RenderFormat format) const {
    const VkPhysicalDeviceLimits& limits = physicalDeviceProperties.limits;
    // The format only selects between the depth and the color limit, so all formats of one kind
    // get the same answer. The Vulkan flag bits are returned unchanged.
    return isDepthFormat(format) ? limits.framebufferDepthSampleCounts : limits.framebufferColorSampleCounts;
}

void VulkanDevice::reportDeviceLost(const char* call) {
    // The exchange lets only the first caller print, even when several threads see the loss
    // together. Nothing is printed if a simulated loss has already set the flag.
    if (!lost.exchange(true)) {
        fprintf(stderr, "Vulkan: the device was lost (VK_ERROR_DEVICE_LOST from %s).\n", call);
    }
}

bool VulkanDevice::simulatedLossReached() {
    const uint64_t deadline = loseDeadlineNs.load();
    // Zero means that no loss has been armed for this device, so it must not be compared with the
    // clock as a time in the past.
    if (deadline == 0 || velkor::platform::monotonic_ns() < deadline) {
        return false;
    }
    lost = true;
    // The message has its own flag because lost may already be set by a reported loss, and
    // repeated calls after the deadline should print it once.
    if (!lossMessagePrinted.exchange(true)) {
        fprintf(stderr, "vlarn: the device is lost, as VLARN_LOSE_DEVICE_AFTER asks.\n");
    }
    return true;
}

bool VulkanDevice::isLost() {
    // A recorded loss is final here and skips the clock and the arming step.
    if (lost.load()) {
        return true;
    }
    // Arms the deadline on the first call that gets this far, so the requested delay counts from
    // there and not from device creation. With a delay of zero the deadline is the current time,
    // and the check that follows already reports the loss.
    loseDeviceDeadline(loseDeadlineNs);
    return simulatedLossReached();
}

// Like the other create methods, this returns an object built on this device and owned by the
// caller. Vulkan requires child objects to be destroyed before their device, so they must be gone
// before the VulkanDevice is.
std::unique_ptr<RenderCommandQueue> VulkanDevice::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<VulkanCommandQueue>(this, type);
}

std::unique_ptr<RenderBuffer> VulkanDevice::createBuffer(const RenderBufferDescription& bufferDescription) {
    return std::make_unique<VulkanBuffer>(this, nullptr, bufferDescription);
}

std::unique_ptr<RenderTexture> VulkanDevice::createTexture(const RenderTextureDescription& textureDescription) {
    return std::make_unique<VulkanTexture>(this, nullptr, textureDescription);
}

std::unique_ptr<RenderPool> VulkanDevice::createPool(const RenderPoolDescription& poolDescription) {
    return std::make_unique<VulkanPool>(this, poolDescription);
}

std::unique_ptr<RenderCommandFence> VulkanDevice::createCommandFence() {
    return std::make_unique<VulkanCommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> VulkanDevice::createCommandSemaphore() {
    return std::make_unique<VulkanCommandSemaphore>(this);
}

} // namespace vlarn
