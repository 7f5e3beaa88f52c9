// Choices the Vulkan backend makes from what a driver reports, on synthetic reports.
#include <gtest/gtest.h>

#include <cmath>

#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_memory.h"
#include "vlarn/vulkan_texture.h"

namespace vlarn {
namespace {

constexpr VkPhysicalDeviceType Other = VK_PHYSICAL_DEVICE_TYPE_OTHER;
constexpr VkPhysicalDeviceType Integrated = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
constexpr VkPhysicalDeviceType Discrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
constexpr VkPhysicalDeviceType Virtual = VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU;
constexpr VkPhysicalDeviceType Cpu = VK_PHYSICAL_DEVICE_TYPE_CPU;

// One list of devices and the index that has to be chosen from it. preferred is a device name, and
// expected is -1 when no device qualifies.
struct DeviceChoiceCase {
    const char* what;
    std::vector<VulkanPhysicalDeviceCandidate> candidates;
    std::string preferred;
    int expected;
};

// The rows fit a walk that keeps the best type so far and takes a later device only if its type
// ranks higher, which is why the first of two discrete devices wins. A matching name ends the walk
// even with a better type after it: among C, V and D the preferred V gives 1. A type outside the
// known ones, such as 9, is passed over even if its name matches.
TEST(VulkanDeviceChoice, TypeScoresAndPreferredName) {
    // A device of type Other does not qualify by type, so alone it gives -1 and it needs a
    // matching name to be chosen. A preferred name that no device has is not an error: "missing"
    // still gives the discrete device at 1.
    const DeviceChoiceCase cases[] = {
        {"two discrete: the first", {{"A", Discrete}, {"B", Discrete}}, "", 0},
        {"discrete beats integrated", {{"I", Integrated}, {"D", Discrete}}, "", 1},
        {"preferred integrated after a discrete", {{"D", Discrete}, {"I", Integrated}}, "I", 1},
        {"preferred name ends the walk", {{"C", Cpu}, {"V", Virtual}, {"D", Discrete}}, "V", 1},
        {"order of types", {{"C", Cpu}, {"V", Virtual}, {"I", Integrated}}, "", 2},
        {"other is never chosen by type", {{"O", Other}}, "", -1},
        {"other only by name", {{"O", Other}, {"C", Cpu}}, "O", 0},
        {"other loses to a CPU", {{"O", Other}, {"C", Cpu}}, "", 1},
        {"undefined type skipped even by name", {{"X", VkPhysicalDeviceType(9)}, {"C", Cpu}}, "X", 1},
        {"unknown preferred name", {{"C", Cpu}, {"D", Discrete}}, "missing", 1},
        {"empty name matches only an empty name", {{"", Cpu}, {"D", Discrete}}, "", 0},
        {"no devices", {}, "", -1},
    };
    for (const DeviceChoiceCase& c : cases) {
        EXPECT_EQ(chooseVulkanPhysicalDevice(c.candidates, c.preferred), c.expected) << c.what;
    }
}

VkQueueFamilyProperties family(VkQueueFlags flags, uint32_t count) {
    VkQueueFamilyProperties properties = {};
    properties.queueFlags = flags;
    properties.queueCount = count;
    return properties;
}

constexpr VkQueueFlags G = VK_QUEUE_GRAPHICS_BIT;
constexpr VkQueueFlags C = VK_QUEUE_COMPUTE_BIT;
constexpr VkQueueFlags T = VK_QUEUE_TRANSFER_BIT;
constexpr VkQueueFlags S = VK_QUEUE_SPARSE_BINDING_BIT;
// Result for a role that no family can fill.
constexpr uint32_t None = VulkanQueueFamilyChoice::None;

struct FamilyChoiceCase {
    const char* what;
    std::vector<VkQueueFamilyProperties> families;
    // Expected family index for each role. One family may fill several roles, as the single-family
    // row shows with 0 three times.
    uint32_t graphics, compute, copy;
};

// Among the families able to do a job, the one with the fewest capability bits wins. Graphics
// needs both the graphics and the compute bit. In the discrete layout only family 0 has both; for
// compute, family 2 has three bits against four; for copy, family 1 has two bits, the fewest.
TEST(VulkanQueueFamilyChoice, FewestCapabilitiesWithTieRules) {
    // With equal bits, the rows fit a walk in which a later family replaces the current one if it
    // has more queues, or if it is unused while the current one is taken. So the order matters:
    // with 2 and 1 queues compute moves on to family 1 because it is unused, and with 1 and 2
    // queues all three roles end at family 1 because it has more.
    const FamilyChoiceCase cases[] = {
        {"single family (lavapipe)", {family(G | C | T, 1)}, 0, 0, 0},
        {"discrete layout", {family(G | C | T | S, 16), family(T | S, 2), family(C | T | S, 8)}, 0, 2, 1},
        {"graphics without compute is never graphics", {family(G | T, 4), family(G | C | T, 1)}, 1, 1, 0},
        {"fewer bits win", {family(G | C | T | S, 1), family(G | C | T, 1)}, 1, 1, 1},
        {"tie: more queues", {family(C | T, 1), family(C | T, 2), family(G | C | T, 1)}, 2, 1, 1},
        {"tie: an unused family, then the first", {family(G | C | T, 1), family(G | C | T, 1)}, 0, 1, 0},
        {"tie: unused wins over more queues", {family(G | C | T, 2), family(G | C | T, 1)}, 0, 1, 0},
        {"tie: more queues win over unused", {family(G | C | T, 1), family(G | C | T, 2)}, 1, 1, 1},
        {"no graphics family", {family(C | T, 2), family(T, 1)}, None, 0, 1},
        {"empty family skipped", {family(G | C | T, 0), family(G | C | T | S, 1)}, 1, 1, 1},
    };
    for (const FamilyChoiceCase& c : cases) {
        const VulkanQueueFamilyChoice choice = chooseVulkanQueueFamilies(c.families);
        EXPECT_EQ(choice.graphics, c.graphics) << c.what;
        EXPECT_EQ(choice.compute, c.compute) << c.what;
        EXPECT_EQ(choice.copy, c.copy) << c.what;
        for (uint32_t i = 0; i < c.families.size(); i++) {
            // The used marks have to match the three choices exactly, so a family without a role
            // must stay unmarked.
            const bool used = i == c.graphics || i == c.compute || i == c.copy;
            EXPECT_EQ(bool(choice.used[i]), used) << c.what << " family " << i;
        }
    }
}

// Each command queue goes to the hardware queue with the fewest users, and the lowest index wins a
// tie, so the fifth one returns to queue 0.
TEST(VulkanQueueFamily, FiveCommandQueuesOnFourHardwareQueuesShare) {
    VulkanQueueFamily queueFamily;
    queueFamily.queues.resize(4);
    // Only the identities of the command queues matter here.
    const VulkanCommandQueue* queues[7];
    for (uintptr_t i = 0; i < 7; i++) {
        queues[i] = reinterpret_cast<const VulkanCommandQueue*>(0x1000 + 0x10 * i);
    }
    std::vector<uint32_t> assigned;
    for (int i = 0; i < 5; i++) {
        assigned.push_back(queueFamily.add(queues[i]));
    }
    EXPECT_EQ(assigned, (std::vector<uint32_t>{0, 1, 2, 3, 0}));
    // Vulkan does not allow two threads to submit to one queue at the same time, so a hardware
    // queue that command queues may share needs a lock.
    for (const VulkanQueue& queue : queueFamily.queues) {
        EXPECT_NE(queue.mutex, nullptr);
    }
    EXPECT_EQ(queueFamily.queues[0].virtualQueues.size(), 2u);

    // A freed place is taken first, then the first of the least used.
    queueFamily.remove(2, queues[2]);
    // The users per hardware queue are now 2, 1, 0 and 1, so queue 2 is taken. That makes them 2,
    // 1, 1 and 1, and the next add goes to queue 1, the first of those with one user.
    EXPECT_EQ(queueFamily.add(queues[5]), 2u);
    EXPECT_EQ(queueFamily.add(queues[6]), 1u);
}

// after is a time in seconds and devices a count, both as text, with null for a setting that is
// absent. An afterNs of -1 means that no time is set, which differs from 0, a valid time.
struct LossSettingsCase {
    const char* after;
    const char* devices;
    int64_t afterNs;
    uint32_t deviceCount;
    bool warns;
};

// The whole text has to be a number: "0.3s" is refused for its trailing letter and does not become
// 0.3. C's strtod reads "nan" and "inf" as numbers, yet here they are refused like other malformed
// text. A count of -4 ends as 1 without a warning, while "three" ends as 1 with one.
TEST(VulkanDeviceLossSettings, ParsesOnlyWholeNonNegativeValues) {
    const LossSettingsCase cases[] = {
        {nullptr, nullptr, -1, 1, false},
        {"", "", -1, 1, false},
        {"0.3", nullptr, 300'000'000, 1, false},
        {"2.5", "3", 2'500'000'000, 3, false},
        {"0", "1", 0, 1, false},
        {"1", "-4", 1'000'000'000, 1, false},
        {"0.3s", nullptr, -1, 1, true},
        {"-1", nullptr, -1, 1, true},
        {"abc", nullptr, -1, 1, true},
        {"nan", nullptr, -1, 1, true},
        {"inf", nullptr, -1, 1, true},
        {"1", "three", 1'000'000'000, 1, true},
    };
    for (const LossSettingsCase& c : cases) {
        testing::internal::CaptureStderr();
        const VulkanDeviceLossSettings settings = parseVulkanDeviceLossSettings(c.after, c.devices);
        const std::string warnings = testing::internal::GetCapturedStderr();
        const std::string what = std::string(c.after ? c.after : "(unset)") + " / " + (c.devices ? c.devices : "(unset)");
        EXPECT_EQ(settings.afterNs, c.afterNs) << what;
        EXPECT_EQ(settings.deviceCount, c.deviceCount) << what;
        // Warnings are counted by their newlines, so a refused setting has to print exactly one
        // line and the other rows nothing.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), c.warns ? 1 : 0) << what << ": " << warnings;
    }
}

TEST(VulkanPlaceholderBuffer, IsBindableAsVertexUniformAndStorage) {
    const RenderBufferDescription description = placeholderBufferDescription();
    EXPECT_EQ(description.size, 16u);
    EXPECT_EQ(description.heapType, RenderHeapType::DEFAULT);
    VkBufferCreateInfo bufferInfo;
    VulkanAllocationCreateInfo allocationInfo;
    ASSERT_TRUE(makeBufferCreateSettings(description, false, bufferInfo, allocationInfo));
    const VkBufferUsageFlags wanted =
        VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    // The mask lets the buffer have further usages, such as the transfer ones its DEFAULT heap
    // adds, but none of the three may be missing.
    EXPECT_EQ(bufferInfo.usage & wanted, wanted);
}

// Memory layouts of three kinds of device.
struct MemoryLayout {
    const char* name;
    VkPhysicalDeviceMemoryProperties properties;
};

// The order of the arguments gives the type index that the expected values refer to: in the
// discrete layout, device memory alone is 0 and the cached coherent type is 3. The other fields
// are zero, so each type belongs to heap 0.
VkPhysicalDeviceMemoryProperties makeLayout(std::initializer_list<VkMemoryPropertyFlags> types) {
    VkPhysicalDeviceMemoryProperties properties = {};
    properties.memoryHeapCount = 1;
    for (VkMemoryPropertyFlags flags : types) {
        properties.memoryTypes[properties.memoryTypeCount++].propertyFlags = flags;
    }
    return properties;
}

constexpr VkMemoryPropertyFlags DL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags HV = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags HC = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags CA = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;

// Discrete GPU: device memory, a host-visible window into it (coherent), system memory
// coherent, system memory cached (coherent), and a host-visible but not coherent type.
const MemoryLayout Discrete_ = {"discrete", makeLayout({DL, DL | HV | HC, HV | HC, HV | HC | CA, HV | CA})};
// Unified memory: everything is device local.
const MemoryLayout Unified = {"unified", makeLayout({DL, DL | HV | HC, DL | HV | HC | CA})};
// Lavapipe reports one type with every host flag.
const MemoryLayout Lavapipe = {"lavapipe", makeLayout({DL | HV | HC | CA})};

struct MemoryChoiceCase {
    const char* what;
    RenderHeapType heap;
    RenderBufferFlags flags;
    // Expected memory type index on each layout.
    uint32_t discrete, unified, lavapipe;
};

// Runs each description through makeBufferCreateSettings and then findMemoryTypeIndex, so the two
// have to work together. On the discrete layout an upload buffer used only as a copy source stays
// in system memory, type 2, while one the device reads as a constant buffer goes to the
// host-visible window, type 1. Readback takes cached memory, type 3, which suits reading by the
// host.
TEST(VulkanMemoryTypeChoice, BuffersOnThreeLayouts) {
    const MemoryChoiceCase cases[] = {
        {"default heap vertex buffer", RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX, 0, 0, 0},
        {"upload staging buffer", RenderHeapType::UPLOAD, RenderBufferFlag::NONE, 2, 1, 0},
        {"upload buffer the device reads", RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT, 1, 1, 0},
        {"readback buffer", RenderHeapType::READBACK, RenderBufferFlag::NONE, 3, 2, 0},
        {"GPU upload buffer", RenderHeapType::GPU_UPLOAD, RenderBufferFlag::VERTEX, 1, 1, 0},
    };
    for (const MemoryChoiceCase& c : cases) {
        VkBufferCreateInfo bufferInfo;
        VulkanAllocationCreateInfo allocationInfo;
        ASSERT_TRUE(makeBufferCreateSettings({256, c.heap, c.flags, false}, false, bufferInfo, allocationInfo));
        const uint32_t expected[] = {c.discrete, c.unified, c.lavapipe};
        const MemoryLayout* layouts[] = {&Discrete_, &Unified, &Lavapipe};
        for (int i = 0; i < 3; i++) {
            uint32_t index = UINT32_MAX;
            // The mask UINT32_MAX allows all types, so the usage and flags alone decide. A failure
            // has to stop the test, because the index is used below to look up the type's flags.
            ASSERT_EQ(findMemoryTypeIndex(layouts[i]->properties, UINT32_MAX, allocationInfo, bufferInfo.usage, &index),
                      VK_SUCCESS)
                << c.what << " on " << layouts[i]->name;
            EXPECT_EQ(index, expected[i]) << c.what << " on " << layouts[i]->name;
            const VkMemoryPropertyFlags flags = layouts[i]->properties.memoryTypes[index].propertyFlags;
            if (flags & HV) {
                EXPECT_TRUE(flags & HC) << "host-visible memory is always coherent: " << c.what;
            }
        }
    }
}

TEST(VulkanMemoryTypeChoice, RespectsTypeBitsAndFailsWhenNothingFits) {
    VulkanAllocationCreateInfo upload;
    upload.usage = VulkanMemoryUsage::AUTO;
    upload.flags = VulkanAllocationFlag::HOST_ACCESS_SEQUENTIAL_WRITE;
    uint32_t index = UINT32_MAX;
    // Only the non-coherent type is allowed: mapping it without flushes would lose writes.
    EXPECT_EQ(findMemoryTypeIndex(Discrete_.properties, 1u << 4, upload, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, &index),
              VK_ERROR_FEATURE_NOT_PRESENT);
    // Bit i of the mask allows type i. With types 3 and 4 allowed, 4 is passed over for lacking
    // coherence and 3 is taken.
    EXPECT_EQ(findMemoryTypeIndex(Discrete_.properties, (1u << 4) | (1u << 3), upload,
                                  VK_BUFFER_USAGE_TRANSFER_SRC_BIT, &index),
              VK_SUCCESS);
    EXPECT_EQ(index, 3u);

    VulkanAllocationCreateInfo image;
    image.preferredFlags = DL;
    // The mask allows only type 2, which is system memory without the preferred device-local flag.
    EXPECT_EQ(findMemoryTypeIndex(Discrete_.properties, 1u << 2, image, 0, &index), VK_SUCCESS);
    EXPECT_EQ(index, 2u) << "a preference is not a requirement";

    VulkanAllocationCreateInfo gpuUpload;
    // A single type has to hold both required flags. In the layout below type 0 is device local
    // and type 1 is host visible, so each meets one half and the search fails.
    gpuUpload.requiredFlags = DL | HV;
    EXPECT_EQ(findMemoryTypeIndex(makeLayout({DL, HV | HC}), UINT32_MAX, gpuUpload, 0, &index),
              VK_ERROR_FEATURE_NOT_PRESENT);
}

struct BufferUsageCase {
    RenderBufferFlags flags;
    // Even when this is true, the address usage is added only for some flags: a constant or shader
    // binding table buffer gets it, a vertex, index or plain storage buffer does not.
    bool deviceAddress;
    VkBufferUsageFlags usage; // besides the heap's transfer usage
};

TEST(VulkanBufferCreateInfo, FlagsGiveUsage) {
    constexpr VkBufferUsageFlags Address = VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    // FORMATTED and STORAGE together give one usage more than the two apart: the storage texel
    // buffer bit appears only for the pair. Scratch memory has no usage bit of its own in Vulkan,
    // so it becomes a storage buffer with an address.
    const BufferUsageCase cases[] = {
        {RenderBufferFlag::VERTEX, true, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT},
        {RenderBufferFlag::INDEX, true, VK_BUFFER_USAGE_INDEX_BUFFER_BIT},
        {RenderBufferFlag::STORAGE, true, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT},
        {RenderBufferFlag::CONSTANT, true, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | Address},
        {RenderBufferFlag::CONSTANT, false, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT},
        {RenderBufferFlag::FORMATTED, true, VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT},
        {RenderBufferFlag::FORMATTED | RenderBufferFlag::STORAGE, true,
         VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT |
             VK_BUFFER_USAGE_STORAGE_BUFFER_BIT},
        {RenderBufferFlag::ACCELERATION_STRUCTURE, true,
         VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR | Address},
        {RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT, true,
         VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR | Address},
        {RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH, true, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | Address},
        {RenderBufferFlag::SHADER_BINDING_TABLE, true, VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR | Address},
        {RenderBufferFlag::SHADER_BINDING_TABLE, false, VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR},
    };
    for (const BufferUsageCase& c : cases) {
        VkBufferCreateInfo bufferInfo;
        VulkanAllocationCreateInfo allocationInfo;
        // The UNKNOWN heap adds no transfer usage, so the result can be compared in full with what
        // the flags give.
        ASSERT_TRUE(makeBufferCreateSettings({64, RenderHeapType::UNKNOWN, c.flags, false}, c.deviceAddress,
                                             bufferInfo, allocationInfo));
        EXPECT_EQ(bufferInfo.usage, c.usage) << "flags 0x" << std::hex << c.flags;
        EXPECT_EQ(bufferInfo.size, 64u);
        EXPECT_EQ(bufferInfo.sharingMode, VK_SHARING_MODE_EXCLUSIVE);
    }
}

struct BufferHeapCase {
    RenderHeapType heap;
    bool committed;
    VkBufferUsageFlags transferUsage;
    uint32_t allocationFlags;
    // A memory type without the required flags cannot be used, while the preferred ones only steer
    // the choice. GPU_UPLOAD requires memory that is device local and host visible; DEFAULT just
    // prefers device local.
    VkMemoryPropertyFlags required, preferred;
};

// Each row uses the same buffer flag, so the differences come from the heap and from committed. An
// upload buffer can only be copied from and a readback buffer only copied to, so each gets one
// transfer direction; DEFAULT and GPU_UPLOAD get both.
TEST(VulkanBufferCreateInfo, HeapTypeGivesTransferUsageAndMemory) {
    using namespace VulkanAllocationFlag;
    constexpr VkBufferUsageFlags Src = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    constexpr VkBufferUsageFlags Dst = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    // The last row repeats the DEFAULT one with committed set: this adds the dedicated memory flag
    // and changes nothing else.
    const BufferHeapCase cases[] = {
        {RenderHeapType::UNKNOWN, false, 0, NONE, 0, 0},
        {RenderHeapType::DEFAULT, false, Src | Dst, NONE, 0, DL},
        {RenderHeapType::UPLOAD, false, Src, HOST_ACCESS_SEQUENTIAL_WRITE, 0, 0},
        {RenderHeapType::READBACK, false, Dst, HOST_ACCESS_RANDOM, 0, 0},
        {RenderHeapType::GPU_UPLOAD, false, Src | Dst, HOST_ACCESS_SEQUENTIAL_WRITE, DL | HV, 0},
        {RenderHeapType::DEFAULT, true, Src | Dst, DEDICATED_MEMORY, 0, DL},
    };
    for (const BufferHeapCase& c : cases) {
        VkBufferCreateInfo bufferInfo;
        VulkanAllocationCreateInfo allocationInfo;
        ASSERT_TRUE(makeBufferCreateSettings({64, c.heap, RenderBufferFlag::VERTEX, c.committed}, true, bufferInfo,
                                             allocationInfo));
        const auto heap = uint32_t(c.heap);
        EXPECT_EQ(bufferInfo.usage, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | c.transferUsage) << heap;
        EXPECT_EQ(allocationInfo.usage, VulkanMemoryUsage::AUTO) << heap;
        EXPECT_EQ(allocationInfo.flags, c.allocationFlags) << heap;
        EXPECT_EQ(allocationInfo.requiredFlags, c.required) << heap;
        EXPECT_EQ(allocationInfo.preferredFlags, c.preferred) << heap;
    }
}

TEST(VulkanBufferCreateInfo, RefusesWhatTheDriverCannotTake) {
    // Vulkan takes no buffer with an empty usage or a size of 0. The UNKNOWN heap adds no usage,
    // so NONE leaves nothing, and UNORDERED_ACCESS does not give a usage by itself either. The
    // heap type is tried both just outside the range and at the largest value.
    const RenderBufferDescription refused[] = {
        {64, RenderHeapType::UNKNOWN, RenderBufferFlag::NONE, false},      // no usage at all
        {64, RenderHeapType::UNKNOWN, RenderBufferFlag::UNORDERED_ACCESS, false},
        {64, RenderHeapType(5), RenderBufferFlag::VERTEX, false},          // heap type out of range
        {64, RenderHeapType(0xFFFFFFFF), RenderBufferFlag::VERTEX, false},
        {0, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX, false},     // empty
    };
    for (const RenderBufferDescription& description : refused) {
        VkBufferCreateInfo bufferInfo;
        VulkanAllocationCreateInfo allocationInfo;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(makeBufferCreateSettings(description, true, bufferInfo, allocationInfo))
            << "heap " << uint32_t(description.heapType) << " flags " << description.flags;
        // A refusal also has to say something on stderr; the wording is left open.
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }
}

RenderTextureDescription texture2D(uint32_t arraySize, uint32_t mipLevels, RenderTextureFlags flags) {
    RenderTextureDescription description =
        RenderTextureDescription::Texture2D(64, 32, mipLevels, RenderFormat::R8G8B8A8_UNORM, flags);
    // The factory call above takes no layer count, so it is set afterwards.
    description.arraySize = arraySize;
    return description;
}

TEST(VulkanTextureCreateInfo, DescriptionGivesImageSettings) {
    RenderTextureDescription description = texture2D(1, 3, RenderTextureFlag::RENDER_TARGET);
    description.multisampling.sampleCount = VK_SAMPLE_COUNT_4_BIT;
    description.committed = true;
    VkImageCreateInfo imageInfo;
    VulkanAllocationCreateInfo allocationInfo;
    ASSERT_TRUE(makeTextureCreateSettings(description, imageInfo, allocationInfo));
    EXPECT_EQ(imageInfo.imageType, VK_IMAGE_TYPE_2D);
    EXPECT_EQ(imageInfo.format, VK_FORMAT_R8G8B8A8_UNORM);
    // Width and height differ, so a swap of the two would be noticed.
    EXPECT_EQ(imageInfo.extent.width, 64u);
    EXPECT_EQ(imageInfo.extent.height, 32u);
    EXPECT_EQ(imageInfo.extent.depth, 1u);
    EXPECT_EQ(imageInfo.mipLevels, 3u);
    EXPECT_EQ(imageInfo.arrayLayers, 1u);
    EXPECT_EQ(imageInfo.samples, VK_SAMPLE_COUNT_4_BIT);
    EXPECT_EQ(imageInfo.tiling, VK_IMAGE_TILING_OPTIMAL);
    // Transfer and sampled usage are present with each of the tested flags, and the flags add to
    // them, here the colour attachment.
    EXPECT_EQ(imageInfo.usage, VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                   VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    EXPECT_EQ(imageInfo.flags, 0u);
    EXPECT_EQ(imageInfo.sharingMode, VK_SHARING_MODE_EXCLUSIVE);
    EXPECT_EQ(imageInfo.initialLayout, VK_IMAGE_LAYOUT_UNDEFINED);
    // Unlike buffers, textures leave the usage at UNKNOWN and steer the memory choice by the
    // preferred flag alone, so they still find a place where no device-local type is allowed.
    EXPECT_EQ(allocationInfo.usage, VulkanMemoryUsage::UNKNOWN);
    EXPECT_EQ(allocationInfo.preferredFlags, DL);
    EXPECT_EQ(allocationInfo.flags, uint32_t(VulkanAllocationFlag::DEDICATED_MEMORY));

    struct FlagCase {
        RenderTextureFlags flags;
        bool sampleLocations;
        VkImageUsageFlags extraUsage;
        VkImageCreateFlags createFlags;
    };
    // The compatible-depth create flag needs a depth target and enabled sample locations together.
    // The first row lacks the sample locations and the third is a colour target, so neither has
    // it. In the last row it is combined with the cube flag, so one must not overwrite the other.
    const FlagCase flagCases[] = {
        {RenderTextureFlag::DEPTH_TARGET, false, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, 0},
        {RenderTextureFlag::DEPTH_TARGET, true, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
         VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT},
        {RenderTextureFlag::RENDER_TARGET, true, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, 0},
        {RenderTextureFlag::STORAGE, false, VK_IMAGE_USAGE_STORAGE_BIT, 0},
        {RenderTextureFlag::CUBE | RenderTextureFlag::DEPTH_TARGET, true, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
         VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT | VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT},
    };
    for (const FlagCase& c : flagCases) {
        // Six layers, as Vulkan asks for at least six in a cube-compatible image.
        RenderTextureDescription flagged = texture2D(6, 1, c.flags);
        flagged.multisampling.sampleLocationsEnabled = c.sampleLocations;
        ASSERT_TRUE(makeTextureCreateSettings(flagged, imageInfo, allocationInfo));
        EXPECT_EQ(imageInfo.usage, VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                       VK_IMAGE_USAGE_SAMPLED_BIT | c.extraUsage)
            << c.flags;
        EXPECT_EQ(imageInfo.flags, c.createFlags) << c.flags;
    }

    RenderTextureDescription linear = texture2D(1, 1, 0);
    linear.textureArrangement = RenderTextureArrangement::ROW_MAJOR;
    ASSERT_TRUE(makeTextureCreateSettings(linear, imageInfo, allocationInfo));
    EXPECT_EQ(imageInfo.tiling, VK_IMAGE_TILING_LINEAR);
}

TEST(VulkanTextureCreateInfo, RefusesValuesOutOfRange) {
    // Each copy gets one bad field, so a refusal points to that field. Sample counts are single
    // bits in Vulkan, which rules out 3, and an image needs at least one mip level.
    std::vector<RenderTextureDescription> refused(6, texture2D(1, 1, 0));
    refused[0].dimension = RenderTextureDimension(4);
    refused[1].dimension = RenderTextureDimension::UNKNOWN;
    refused[2].textureArrangement = RenderTextureArrangement(2);
    refused[3].format = RenderFormat::COUNT;
    refused[4].multisampling.sampleCount = 3;
    refused[5].mipLevels = 0;
    for (size_t i = 0; i < refused.size(); i++) {
        VkImageCreateInfo imageInfo;
        VulkanAllocationCreateInfo allocationInfo;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(makeTextureCreateSettings(refused[i], imageInfo, allocationInfo)) << i;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << i;
    }
}

TEST(VulkanTextureView, FullViewTypeByDimensionAndArraySize) {
    RenderTextureDescription description = texture2D(6, 1, RenderTextureFlag::CUBE);
    EXPECT_EQ(fullViewType(description), VK_IMAGE_VIEW_TYPE_2D_ARRAY) << "a cube is only viewed as one on request";
    description.arraySize = 1;
    EXPECT_EQ(fullViewType(description), VK_IMAGE_VIEW_TYPE_2D);
    description.dimension = RenderTextureDimension::TEXTURE_1D;
    EXPECT_EQ(fullViewType(description), VK_IMAGE_VIEW_TYPE_1D);
    description.arraySize = 2;
    EXPECT_EQ(fullViewType(description), VK_IMAGE_VIEW_TYPE_1D_ARRAY);
    // arraySize is still 2 here, so a 3D texture has to ignore it: Vulkan has no view type for
    // arrays of 3D images.
    description.dimension = RenderTextureDimension::TEXTURE_3D;
    EXPECT_EQ(fullViewType(description), VK_IMAGE_VIEW_TYPE_3D);
}

struct ViewCase {
    const char* what;
    RenderTextureViewDimension dimension;
    uint32_t mipSlice, mipLevels, arrayIndex, arraySize;
    VkImageViewType type;
    // Levels and layers left after clamping, as opposed to the numbers asked for above.
    uint32_t levelCount, layerCount;
};

// The view gets the smaller of what it asks for and what remains after its start. The texture has
// 5 mips and 12 layers, so in the second row 5 - 3 = 2 mips and 12 - 10 = 2 layers remain, and the
// requested 9 of each shrink to 2.
TEST(VulkanTextureView, ClampsToWhatRemainsAndPicksTheType) {
    // Asks for all that remains. The count has to be compared with the remainder and not added to
    // the start: in the last row 4 + 0xFFFFFFFF would wrap to 3 in 32 bits.
    constexpr uint32_t All = 0xFFFFFFFF;
    const RenderTextureDescription texture = texture2D(12, 5, RenderTextureFlag::CUBE);
    const ViewCase cases[] = {
        {"defaults take everything", RenderTextureViewDimension::TEXTURE_2D, 0, All, 0, All,
         VK_IMAGE_VIEW_TYPE_2D_ARRAY, 5, 12},
        {"more than remains is clamped", RenderTextureViewDimension::TEXTURE_2D, 3, 9, 10, 9,
         VK_IMAGE_VIEW_TYPE_2D_ARRAY, 2, 2},
        {"one layer is 2D", RenderTextureViewDimension::TEXTURE_2D, 1, 1, 11, 4, VK_IMAGE_VIEW_TYPE_2D, 1, 1},
        {"cube of 6", RenderTextureViewDimension::TEXTURE_CUBE, 0, 1, 0, 6, VK_IMAGE_VIEW_TYPE_CUBE, 1, 6},
        {"cube array from 7", RenderTextureViewDimension::TEXTURE_CUBE, 0, 1, 0, 12, VK_IMAGE_VIEW_TYPE_CUBE_ARRAY,
         1, 12},
        {"1D array", RenderTextureViewDimension::TEXTURE_1D, 4, All, 2, 2, VK_IMAGE_VIEW_TYPE_1D_ARRAY, 1, 2},
    };
    for (const ViewCase& c : cases) {
        RenderTextureViewDescription view;
        view.format = RenderFormat::R8G8B8A8_UNORM;
        view.dimension = c.dimension;
        view.mipSlice = c.mipSlice;
        view.mipLevels = c.mipLevels;
        view.arrayIndex = c.arrayIndex;
        view.arraySize = c.arraySize;
        VkImageViewCreateInfo info;
        ASSERT_TRUE(makeTextureViewCreateSettings(texture, view, info)) << c.what;
        // The type follows the clamped count: the third row asks for 4 layers from layer 11, gets
        // 1 and so is 2D and not a 2D array. For cubes, 6 layers give a single cube and 12 a cube
        // array.
        EXPECT_EQ(info.viewType, c.type) << c.what;
        EXPECT_EQ(info.subresourceRange.baseMipLevel, c.mipSlice) << c.what;
        EXPECT_EQ(info.subresourceRange.levelCount, c.levelCount) << c.what;
        EXPECT_EQ(info.subresourceRange.baseArrayLayer, c.arrayIndex) << c.what;
        EXPECT_EQ(info.subresourceRange.layerCount, c.layerCount) << c.what;
        EXPECT_EQ(info.subresourceRange.aspectMask, VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT)) << c.what;
    }
}

TEST(VulkanTextureView, SwizzleAspectAndRefusals) {
    // texture2D gives this texture a colour format, so the depth aspect expected below cannot come
    // from the texture's format; the view's own is D32_FLOAT.
    const RenderTextureDescription depth = texture2D(1, 1, RenderTextureFlag::DEPTH_TARGET);
    RenderTextureViewDescription view;
    view.format = RenderFormat::D32_FLOAT;
    view.dimension = RenderTextureViewDimension::TEXTURE_2D;
    // RenderSwizzle(7) is out of range and falls back to identity, while a dimension out of range
    // makes the whole call fail.
    view.componentMapping = {RenderSwizzle::A, RenderSwizzle::ZERO, RenderSwizzle::IDENTITY, RenderSwizzle(7)};
    VkImageViewCreateInfo info;
    ASSERT_TRUE(makeTextureViewCreateSettings(depth, view, info));
    EXPECT_EQ(info.subresourceRange.aspectMask, VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT));
    EXPECT_EQ(info.components.r, VK_COMPONENT_SWIZZLE_A);
    EXPECT_EQ(info.components.g, VK_COMPONENT_SWIZZLE_ZERO);
    EXPECT_EQ(info.components.b, VK_COMPONENT_SWIZZLE_IDENTITY);
    EXPECT_EQ(info.components.a, VK_COMPONENT_SWIZZLE_IDENTITY);

    // Each copy spoils one field of the view that was accepted above. The texture has one mip and
    // one layer, so a start of 1 leaves nothing to view; that is refused and not clamped to a
    // count of 0, which Vulkan does not allow.
    RenderTextureViewDescription badDimension = view;
    badDimension.dimension = RenderTextureViewDimension(5);
    RenderTextureViewDescription pastLastMip = view;
    pastLastMip.mipSlice = 1;
    RenderTextureViewDescription pastLastLayer = view;
    pastLastLayer.arrayIndex = 1;
    for (const RenderTextureViewDescription& refused : {badDimension, pastLastMip, pastLastLayer}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(makeTextureViewCreateSettings(depth, refused, info));
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }
}

} // namespace
} // namespace vlarn
