// Graphics pipeline, sampler and shader creation on the validated device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "vlarn/vulkan_pipeline.h"
#include "vulkan_render_fixture.h"

namespace vlarn {
namespace {

using test::VulkanRenderTest;

// The graphics pipeline create info seen by the driver.
struct SeenPipeline {
    // The hook is a plain function pointer with no user data, so all its state has to be static.
    // This one holds the real entry point, which the hook forwards to and TearDown puts back.
    static inline PFN_vkCreateGraphicsPipelines original = nullptr;
    static inline uint32_t viewportCount = 0;
    static inline uint32_t scissorCount = 0;
    static inline bool primitiveRestart = false;
    // Copied element by element, because the array behind the create info belongs to the caller
    // and need not outlive the call.
    static inline std::vector<VkDynamicState> dynamicStates;
    // A shallow copy: the scalar fields stay valid after the call, but pNext still points into the
    // caller's memory and must not be followed by a test.
    static inline VkPipelineRasterizationStateCreateInfo rasterization = {};
};

// Stands in for vkCreateGraphicsPipelines: it records the first create info, then forwards the
// arguments unchanged, so a real pipeline still comes back and the driver's result is kept. It
// dereferences the viewport, input-assembly, dynamic and rasterization states, so each of them
// must be present, even for a pipeline without colour targets. Each call overwrites the last
// record, so a test has to read SeenPipeline before it makes the next pipeline.
VKAPI_ATTR VkResult VKAPI_CALL createGraphicsPipelines(VkDevice device, VkPipelineCache cache, uint32_t count,
                                                       const VkGraphicsPipelineCreateInfo* infos,
                                                       const VkAllocationCallbacks* allocator, VkPipeline* pipelines) {
    SeenPipeline::viewportCount = infos->pViewportState->viewportCount;
    SeenPipeline::scissorCount = infos->pViewportState->scissorCount;
    SeenPipeline::primitiveRestart = infos->pInputAssemblyState->primitiveRestartEnable;
    const VkPipelineDynamicStateCreateInfo* dynamic = infos->pDynamicState;
    SeenPipeline::dynamicStates.assign(dynamic->pDynamicStates, dynamic->pDynamicStates + dynamic->dynamicStateCount);
    SeenPipeline::rasterization = *infos->pRasterizationState;
    return SeenPipeline::original(device, cache, count, infos, allocator, pipelines);
}

class PipelineTest : public VulkanRenderTest {
protected:
    // The base has to run first, since it provides the device whose function table is patched
    // here. A failed ASSERT in the base only returns from the base's own SetUp, hence the
    // HasFatalFailure check before the device is touched.
    void SetUp() override {
        VulkanRenderTest::SetUp();
        if (HasFatalFailure()) return;
        SeenPipeline::original = device->fn.vkCreateGraphicsPipelines;
        device->fn.vkCreateGraphicsPipelines = createGraphicsPipelines;
    }
    void TearDown() override {
        // TearDown runs even after a failed SetUp, so the device may be null. The table is
        // restored while the device still exists, before the base releases it.
        if (device) device->fn.vkCreateGraphicsPipelines = SeenPipeline::original;
        VulkanRenderTest::TearDown();
    }

    // Gives the Vulkan handle behind a pipeline. A refused pipeline is still an object, but one
    // whose handle is VK_NULL_HANDLE, so the tests compare this handle rather than the pointer,
    // which must not be null.
    static VkPipeline handle(const std::unique_ptr<RenderPipeline>& pipeline) {
        return static_cast<VulkanPipeline*>(pipeline.get())->vk;
    }
};

// The viewport and scissor counts follow the number of colour targets but do not drop below one: 0
// targets give 1, 1 gives 1 and 2 give 2. The two cases without a colour format are the ones that
// would show a count of 0 if the lower bound were lost.
TEST_F(PipelineTest, EveryPipelineHasAtLeastOneViewportAndScissor) {
    struct Case {
        const char* name;
        RenderFormat colour;
        RenderFormat depth;
        uint32_t expected;
    };
    const Case cases[] = {
        {"colour", RenderFormat::R8G8B8A8_UNORM, RenderFormat::UNKNOWN, 1},
        {"depth only", RenderFormat::UNKNOWN, RenderFormat::D32_FLOAT, 1},
        {"neither", RenderFormat::UNKNOWN, RenderFormat::UNKNOWN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pipeline = device->createGraphicsPipeline(pipelineDescription(c.colour, c.depth));
        EXPECT_NE(handle(pipeline), VK_NULL_HANDLE);
        EXPECT_EQ(SeenPipeline::viewportCount, c.expected);
        EXPECT_EQ(SeenPipeline::scissorCount, c.expected);
    }
    // The helper fills target 0 and sets the count to 1, so a second target needs both its format
    // and the raised count.
    RenderGraphicsPipelineDescription two = pipelineDescription(RenderFormat::R8G8B8A8_UNORM);
    two.renderTargetFormat[1] = RenderFormat::R16G16B16A16_UNORM;
    two.renderTargetCount = 2;
    auto pipeline = device->createGraphicsPipeline(two);
    EXPECT_NE(handle(pipeline), VK_NULL_HANDLE);
    EXPECT_EQ(SeenPipeline::viewportCount, 2u);
}

// Makes two pipelines from one description. The bias values stay in it for the second, so the
// zeros seen there come from the dynamic flag and not from cleared input.
TEST_F(PipelineTest, StripsRestartAndDynamicDepthBiasOverridesTheStaticOne) {
    RenderGraphicsPipelineDescription description = pipelineDescription(RenderFormat::R8G8B8A8_UNORM);
    description.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_STRIP;
    description.depthBias = 5;
    description.slopeScaledDepthBias = 2.0f;
    auto strip = device->createGraphicsPipeline(description);
    EXPECT_NE(handle(strip), VK_NULL_HANDLE);
    EXPECT_TRUE(SeenPipeline::primitiveRestart);
    EXPECT_TRUE(SeenPipeline::rasterization.depthBiasEnable);
    EXPECT_EQ(SeenPipeline::rasterization.depthBiasConstantFactor, 5.0f);
    // With a static bias the dynamic states are exactly these two. The comparison covers order as
    // well as content.
    EXPECT_EQ(SeenPipeline::dynamicStates, (std::vector<VkDynamicState>{VK_DYNAMIC_STATE_VIEWPORT,
                                                                        VK_DYNAMIC_STATE_SCISSOR}));

    description.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    // The description still holds a bias of 5 and a slope of 2.0, yet both static factors must
    // reach the driver as 0 while the bias stays enabled. The values are then expected from the
    // command list at draw time.
    description.dynamicDepthBiasEnabled = true;
    auto list = device->createGraphicsPipeline(description);
    EXPECT_NE(handle(list), VK_NULL_HANDLE);
    EXPECT_FALSE(SeenPipeline::primitiveRestart);
    EXPECT_TRUE(SeenPipeline::rasterization.depthBiasEnable);
    EXPECT_EQ(SeenPipeline::rasterization.depthBiasConstantFactor, 0.0f);
    EXPECT_EQ(SeenPipeline::rasterization.depthBiasSlopeFactor, 0.0f);
    // Relies on the depth-bias state being appended after viewport and scissor. Another dynamic
    // state added behind it would break this check without the behaviour being wrong.
    EXPECT_EQ(SeenPipeline::dynamicStates.back(), VK_DYNAMIC_STATE_DEPTH_BIAS);
}

// Each case spoils one aspect of a description that otherwise makes a pipeline, so a refusal can
// be put down to that aspect. A refusal means an object with a null handle and a message on
// stderr, not a null pointer or an exception.
TEST_F(PipelineTest, UnknownEnumerationValuesRefuseThePipeline) {
    using Change = std::function<void(RenderGraphicsPipelineDescription&)>;
    const std::pair<const char*, Change> cases[] = {
        {"primitive topology", [](auto& d) { d.primitiveTopology = RenderPrimitiveTopology(7); }},
        {"cull mode", [](auto& d) { d.cullMode = RenderCullMode(0); }},
        {"depth comparison",
         [](auto& d) {
             // The state must be switched on for its value to be looked at; a state that is off
             // may hold anything. The stencil, blend and logic-operation cases set their flag for
             // the same reason.
             d.depthEnabled = true;
             d.depthFunction = RenderComparisonFunction(9);
         }},
        {"stencil",
         [](auto& d) {
             d.stencilEnabled = true;
             d.stencilFrontFace.failOp = RenderStencilOp(0);
         }},
        {"blend",
         [](auto& d) {
             d.renderTargetBlend[0].blendEnabled = true;
             d.renderTargetBlend[0].dstBlend = RenderBlend(18);
         }},
        {"logic operation",
         [](auto& d) {
             d.logicOpEnabled = true;
             d.logicOp = RenderLogicOperation(17);
         }},
        {"input-slot classification",
         [](auto& d) {
             // The description points to const data, but the object behind it is the fixture's own
             // non-const inputSlot, so writing through the cast is defined. The change does not
             // leak into the next case, because pipelineDescription fills the slot and the element
             // again on each call.
             const_cast<RenderInputSlot*>(d.inputSlots)->classification = RenderInputSlotClassification(3);
         }},
        {"input-element format",
         [](auto& d) { const_cast<RenderInputElement*>(d.inputElements)->format = RenderFormat(75); }},
        {"render-target format", [](auto& d) { d.renderTargetFormat[0] = RenderFormat(80); }},
        {"sample count", [](auto& d) { d.multisampling.sampleCount = 3; }},
        {"render-target count", [](auto& d) { d.renderTargetCount = 9; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        RenderGraphicsPipelineDescription description = pipelineDescription(RenderFormat::R8G8B8A8_UNORM);
        change(description);
        // The capture covers just this one creation, so a message from an earlier case cannot
        // satisfy the search below.
        testing::internal::CaptureStderr();
        auto pipeline = device->createGraphicsPipeline(description);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle(pipeline), VK_NULL_HANDLE);
        EXPECT_NE(messages.find("cannot be made"), std::string::npos) << messages;
    }
}

// The counterpart of the refusal test: the same kinds of unusable value are accepted while their
// feature is off. The helper does not touch the enable flags, so this rests on the description's
// defaults leaving them off.
TEST_F(PipelineTest, StatesThatAreOffMayHoldAnyValue) {
    RenderGraphicsPipelineDescription description = pipelineDescription(RenderFormat::R8G8B8A8_UNORM);
    description.depthFunction = RenderComparisonFunction::UNKNOWN;
    description.stencilFrontFace.passOp = RenderStencilOp(99);
    description.renderTargetBlend[0].srcBlend = RenderBlend::UNKNOWN;
    description.logicOp = RenderLogicOperation::UNKNOWN;
    auto pipeline = device->createGraphicsPipeline(description);
    EXPECT_NE(handle(pipeline), VK_NULL_HANDLE);
}

TEST_F(PipelineTest, SamplersAndShadersRefuseWhatTheyCannotMake) {
    auto sampler = device->createSampler(RenderSamplerDescription());
    EXPECT_NE(static_cast<VulkanSampler*>(sampler.get())->vk, VK_NULL_HANDLE);
    RenderSamplerDescription bad;
    // Only one of the address modes is spoiled, and the message must name the raw value, which
    // makes a bad description traceable from the log.
    bad.addressV = RenderTextureAddressMode(6);
    testing::internal::CaptureStderr();
    auto refused = device->createSampler(bad);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown address mode 6"), std::string::npos);
    EXPECT_EQ(static_cast<VulkanSampler*>(refused.get())->vk, VK_NULL_HANDLE);

    // Both refusals happen within one capture, so the two messages are searched for in the same
    // text.
    testing::internal::CaptureStderr();
    // The bytes are valid SPIR-V; the declared format alone causes the refusal.
    auto dxil = device->createShader(test_colour_frag, sizeof(test_colour_frag), "main", RenderShaderFormat::DXIL);
    // SPIR-V is a stream of 32-bit words, so a size one byte short of a valid module is not a
    // multiple of 4.
    auto ragged = device->createShader(test_colour_frag, sizeof(test_colour_frag) - 1, "main", RenderShaderFormat::SPIRV);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<VulkanShader*>(dxil.get())->vk, VK_NULL_HANDLE);
    EXPECT_EQ(static_cast<VulkanShader*>(ragged.get())->vk, VK_NULL_HANDLE);
    EXPECT_NE(messages.find("takes SPIR-V"), std::string::npos);
    EXPECT_NE(messages.find("whole number of words"), std::string::npos);
    // A null entry-point name must not crash the creation. Only the stored name is checked here,
    // not whether a shader module was made.
    auto unnamed = device->createShader(test_colour_frag, sizeof(test_colour_frag), nullptr, RenderShaderFormat::SPIRV);
    EXPECT_EQ(static_cast<VulkanShader*>(unnamed.get())->entryPointName, "");
}

} // namespace
} // namespace vlarn
