// Creation failures of the Vulkan interface and device, on a stand-in loader library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "vlarn/vulkan_interface.h"

namespace vlarn {
namespace {

using Configure = void (*)(const char*, int, int, const char*);

Configure fakeLoader() {
    // Held open for the whole process, so the stand-in keeps its settings between interfaces.
    static void* library = dlopen(VLARN_FAKE_LOADER_PATH, RTLD_NOW);
    return library ? reinterpret_cast<Configure>(dlsym(library, "vlarnFakeLoaderConfigure")) : nullptr;
}

// Captures stderr during creation alone; a test that expects output from a later call has to start
// its own capture.
std::unique_ptr<RenderInterface> createOn(const std::string& loaderPath, std::string& messages) {
    VulkanInterfaceOptions options;
    options.loaderPath = loaderPath;
    testing::internal::CaptureStderr();
    auto renderInterface = CreateVulkanInterface(options);
    messages = testing::internal::GetCapturedStderr();
    return renderInterface;
}

// The first path does not exist, while the second is a real library without Vulkan entry points.
// Both must end in the same message, where 0xFFFFFFFD is -3, VK_ERROR_INITIALIZATION_FAILED,
// printed as unsigned.
TEST(VulkanInterfaceCreation, LoaderThatCannotBeUsed) {
    const char* Line = "volkInitialize failed with error code 0xFFFFFFFD.\n";
    for (const char* path : {"/nonexistent/libvulkan.so.1", "libm.so.6"}) {
        std::string messages;
        EXPECT_EQ(createOn(path, messages), nullptr) << path;
        EXPECT_EQ(messages, Line) << path;
    }
}

struct InstanceCase {
    const char* what;
    const char* extensions;
    int createResult;
    // The whole of stderr, compared exactly, so an extra line fails the case too.
    const char* messages;
};

TEST(VulkanInterfaceCreation, InstanceFailures) {
    ASSERT_NE(fakeLoader(), nullptr);
    // The first two cases stop at the extension check, before vkCreateInstance matters. A surface
    // extension of another platform does not count, so win32 still leaves xlib reported as
    // missing. The third offers enough to reach vkCreateInstance, whose -9 is printed as
    // 0xFFFFFFF7.
    const InstanceCase cases[] = {
        {"no surface extension", "VK_KHR_xlib_surface", VK_SUCCESS,
         "Missing required extension: VK_KHR_surface.\n"
         "Unable to create instance. Required extensions are missing.\n"},
        {"no window-system surface", "VK_KHR_surface,VK_KHR_win32_surface", VK_SUCCESS,
         "Missing required extension: VK_KHR_xlib_surface.\n"
         "Unable to create instance. Required extensions are missing.\n"},
        {"instance refused", "VK_KHR_surface,VK_KHR_xlib_surface", VK_ERROR_INCOMPATIBLE_DRIVER,
         "vkCreateInstance failed with error code 0xFFFFFFF7.\n"},
    };
    for (const InstanceCase& c : cases) {
        // The settings persist between interfaces, so each case sets them again before creating
        // its own.
        fakeLoader()(c.extensions, c.createResult, -1, "");
        std::string messages;
        EXPECT_EQ(createOn(VLARN_FAKE_LOADER_PATH, messages), nullptr) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

// A machine without devices fails at createDevice, not when the interface is made. Wayland alone
// also satisfies the need for a window-system surface, although the message for a missing one
// names xlib.
TEST(VulkanInterfaceCreation, NoDevicesStillMakesTheInterface) {
    ASSERT_NE(fakeLoader(), nullptr);
    fakeLoader()("VK_KHR_surface,VK_KHR_wayland_surface", VK_SUCCESS, -1, "");
    std::string messages;
    auto renderInterface = createOn(VLARN_FAKE_LOADER_PATH, messages);
    ASSERT_NE(renderInterface, nullptr) << messages;
    EXPECT_TRUE(renderInterface->getDeviceNames().empty());
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);
    auto* vulkanInterface = static_cast<VulkanInterface*>(renderInterface.get());
    EXPECT_TRUE(vulkanInterface->isInstanceExtensionEnabled("VK_KHR_wayland_surface"));
    EXPECT_EQ(vulkanInterface->fn.vkCreateXlibSurfaceKHR, nullptr) << "not enabled, so never called";

    testing::internal::CaptureStderr();
    EXPECT_EQ(renderInterface->createDevice(""), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to find devices that support Vulkan.\n");
}

// The two createDevice calls fail at different steps, and the message tells which. Without a name
// the device is passed over in the choice; by name it is taken, and creation then stops because it
// offers VK_KHR_present_id but not VK_KHR_swapchain.
TEST(VulkanInterfaceCreation, DeviceChoiceAndExtensionFailures) {
    ASSERT_NE(fakeLoader(), nullptr);
    fakeLoader()("VK_KHR_surface,VK_KHR_xlib_surface", VK_SUCCESS, VK_PHYSICAL_DEVICE_TYPE_OTHER,
                 "VK_KHR_present_id");
    std::string messages;
    auto renderInterface = createOn(VLARN_FAKE_LOADER_PATH, messages);
    ASSERT_NE(renderInterface, nullptr) << messages;
    // Being listed does not mean being eligible for the unnamed choice, which is refused next.
    EXPECT_EQ(renderInterface->getDeviceNames(), std::vector<std::string>{"Fake device"});

    testing::internal::CaptureStderr();
    EXPECT_EQ(renderInterface->createDevice(""), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to find a device with the required features.\n")
        << "a device of type other is only taken by name";

    testing::internal::CaptureStderr();
    EXPECT_EQ(renderInterface->createDevice("Fake device"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Missing required extension: VK_KHR_swapchain.\n"
              "Unable to create device. Required extensions are missing.\n");
}

TEST(VulkanInterfaceCreation, DevicesOfUndefinedTypeAreNotListed) {
    ASSERT_NE(fakeLoader(), nullptr);
    // Vulkan defines device types 0 (other) to 4 (CPU), so 7 is outside the enumeration. Such a
    // device is left out even of the names, where one of type other is listed.
    fakeLoader()("VK_KHR_surface,VK_KHR_xlib_surface", VK_SUCCESS, 7, "");
    std::string messages;
    auto renderInterface = createOn(VLARN_FAKE_LOADER_PATH, messages);
    ASSERT_NE(renderInterface, nullptr) << messages;
    EXPECT_TRUE(renderInterface->getDeviceNames().empty());
}

} // namespace
} // namespace vlarn
