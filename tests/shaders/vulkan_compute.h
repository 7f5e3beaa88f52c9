#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shaders/spirv_specializer.h"

namespace qeld_test {

/// Runs single-buffer compute shaders on the first Vulkan device (a CPU device when
/// there is one): the module's storage buffer is set 0, binding 0.
class VulkanCompute {
public:
    VulkanCompute();
    ~VulkanCompute();
    VulkanCompute(const VulkanCompute&) = delete;
    VulkanCompute& operator=(const VulkanCompute&) = delete;

    /// False with `error()` when no instance or device could be made.
    bool available() const;
    const std::string& error() const;
    const std::string& deviceName() const;

    /// Runs entry "main" of `spirv` with Vulkan's own specialisation of `constants`
    /// (32-bit scalars), `groups` work groups, over a buffer of `wordCount` words that
    /// starts zeroed; returns the buffer, or nothing with `error()` set.
    bool run(const std::vector<uint32_t>& spirv, const std::vector<QELD::SpecConstant>& constants, uint32_t groups,
             uint32_t wordCount, std::vector<uint32_t>& out);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace qeld_test
