/*
 * Checks how a target profile and an output format select compiler arguments, and what the
 * compiler object does when built without DXC. The second test exists only in builds where
 * QELD_SHADERS_WITH_DXC is zero.
 */
#include <gtest/gtest.h>

#include "shaders/shader_compiler.h"

namespace {

using Arguments = std::vector<std::wstring>;

TEST(ShaderCompiler, ArgumentsFollowTargetProfileAndFormat) {
    struct Case {
        const wchar_t* profile;
        uint32_t format;
        Arguments expected;
    };
    // For SPIR-V only the vs profile gets the y inversion and only the lib profile gets the ray
    // tracing options. Formats 0 and 3 yield an empty list, without even the strip option.
    const Case cases[] = {
        {L"vs_6_3", QELD::ShaderFormatSPIRV, {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout", L"-fvk-invert-y"}},
        {L"lib_6_3", QELD::ShaderFormatSPIRV,
         {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout", L"-fspv-target-env=vulkan1.1spirv1.4",
          L"-fspv-extension=SPV_KHR_ray_tracing"}},
        {L"ps_6_3", QELD::ShaderFormatSPIRV, {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout"}},
        {L"vs_6_3", QELD::ShaderFormatDXIL, {L"-Qstrip_debug", L"-Qstrip_reflect"}},
        {L"lib_6_3", QELD::ShaderFormatDXIL, {L"-Qstrip_debug", L"-Qstrip_reflect"}},
        {L"ps_6_3", 0, {}},
        {L"lib_6_3", 3, {}},
    };
    for (const Case& c : cases) {
        // The row index stands in for the profile, since a wide string does not print as text on a
        // narrow stream.
        EXPECT_EQ(QELD::shaderCompilerArguments(c.profile, c.format), c.expected)
            << "profile index " << (&c - cases) << " format " << c.format;
    }
}

#if !QELD_SHADERS_WITH_DXC
TEST(ShaderCompiler, WithoutTheCompilerEveryCallReportsAndLeavesNoOutput) {
    QELD::ShaderCompiler compiler;
    EXPECT_FALSE(compiler.isAvailable());

    // Starts non-empty so that an empty result proves the call cleared it; it is refilled before
    // link for the same reason.
    QELD::ShaderBlob out{1, 2, 3};
    testing::internal::CaptureStderr();
    compiler.compile("void main() {}", L"VSMain", L"lib_6_3", QELD::ShaderFormatDXIL, out);
    EXPECT_TRUE(out.empty());
    const QELD::ShaderBlob library{4, 5};
    const std::wstring name = L"RasterVSEntry";
    out = {6};
    compiler.link(L"VSMain", L"vs_6_3", &library, &name, 1, out);
    EXPECT_TRUE(out.empty());
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("not available"), std::string::npos) << messages;
}
#endif

} // namespace
