// Devices lost on purpose by "VLARN_LOSE_DEVICE_AFTER" and "VLARN_LOSE_DEVICES". The variables are
// read once per process, so each scenario runs in a child process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"
#include "vulkan_fixture.h"

namespace vlarn {
namespace {

constexpr const char* LossLine = "vlarn: the device is lost, as VLARN_LOSE_DEVICE_AFTER asks.\n";

size_t countOf(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) {
        count++;
    }
    return count;
}

struct Scenario {
    const char* after;
    const char* devices;
    int deviceCount;
    int expectedLost;
    size_t expectedWarnings;
};

// Runs in the child: makes the devices, asks each whether it is lost before and after the
// delay, and exits 0 only when everything held; a failure is described on stderr.
[[noreturn]] void runScenario(const Scenario& scenario) {
    if (scenario.after) setenv("VLARN_LOSE_DEVICE_AFTER", scenario.after, 1);
    if (scenario.devices) setenv("VLARN_LOSE_DEVICES", scenario.devices, 1);
    auto renderInterface = CreateVulkanInterface(test::validationOptions());
    if (!renderInterface) {
        fprintf(stderr, "FAILED: no interface\n");
        _exit(2);
    }
    std::vector<std::unique_ptr<RenderDevice>> devices;
    std::vector<std::unique_ptr<RenderBuffer>> buffers;
    testing::internal::CaptureStderr();
    bool ok = true;
    for (int i = 0; i < scenario.deviceCount; i++) {
        devices.push_back(renderInterface->createDevice(""));
        if (!devices.back()) {
            fprintf(stderr, "FAILED: no device %d\n", i);
            _exit(2);
        }
        buffers.push_back(devices.back()->createBuffer(RenderBufferDescription::UploadBuffer(64)));
        void* mapped = buffers.back()->map();
        ok &= mapped != nullptr;
        if (mapped) buffers.back()->unmap();
    }
    // The first question arms the deadline of each device, between these two times.
    const auto firstArmed = std::chrono::steady_clock::now();
    for (auto& device : devices) {
        ok &= !device->isLost();
    }
    const auto lastArmed = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Only asserted while the delay surely has not passed, however slow the machine.
    if (std::chrono::steady_clock::now() - firstArmed < std::chrono::milliseconds(250)) {
        for (auto& device : devices) {
            ok &= !device->isLost();
        }
    }
    std::this_thread::sleep_until(lastArmed + std::chrono::milliseconds(450));
    int lost = 0;
    for (int i = 0; i < scenario.deviceCount; i++) {
        // Asked twice: the line is printed once per device.
        const bool isLost = devices[i]->isLost();
        ok &= devices[i]->isLost() == isLost;
        ok &= (buffers[i]->map() == nullptr) == isLost;
        if (!isLost) buffers[i]->unmap();
        lost += isLost;
    }
    const std::string output = testing::internal::GetCapturedStderr();
    ok &= lost == scenario.expectedLost;
    ok &= countOf(output, LossLine) == size_t(scenario.expectedLost);
    ok &= countOf(output, "vlarn: ignoring") == scenario.expectedWarnings;
    fprintf(stderr, "%s: lost %d of %d\n%s", ok ? "PASSED" : "FAILED", lost, scenario.deviceCount, output.c_str());
    _exit(ok ? 0 : 1);
}

class VulkanDeviceLoss : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(VulkanDeviceLoss, AfterTheDelayOnlyTheFirstDevice) {
    EXPECT_EXIT(runScenario({"0.3", nullptr, 2, 1, 0}), testing::ExitedWithCode(0), "PASSED: lost 1 of 2");
}

TEST_F(VulkanDeviceLoss, ThreeDevicesWhenAsked) {
    EXPECT_EXIT(runScenario({"0.3", "3", 4, 3, 0}), testing::ExitedWithCode(0), "PASSED: lost 3 of 4");
}

TEST_F(VulkanDeviceLoss, UnsetLosesNothing) {
    EXPECT_EXIT(runScenario({nullptr, "3", 2, 0, 0}), testing::ExitedWithCode(0), "PASSED: lost 0 of 2");
}

TEST_F(VulkanDeviceLoss, BadValuesAreIgnoredWithOneWarning) {
    for (const char* value : {"0.3s", "-0.3", "soon"}) {
        EXPECT_EXIT(runScenario({value, nullptr, 2, 0, 1}), testing::ExitedWithCode(0), "PASSED: lost 0 of 2")
            << value;
    }
}

} // namespace
} // namespace vlarn
