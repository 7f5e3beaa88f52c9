// The raster shaders on lavapipe with the validation layer: for every key of the fixture the uber
// and the specialised pipeline draw the same triangles byte for byte, the specialised modules are
// valid, and a few keys give pixel values worked out by hand.
#include <gtest/gtest.h>

#include <spirv-tools/libspirv.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qeld/fb/raster_shader_cache.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/raster_input_layout.h"
#include "shaderlib_vulkan_fixture.h"
#include "shaders/raster_records.h"

namespace QELD::test {
namespace {

constexpr uint32_t Size = 32;
constexpr float ClearColor[4] = {40 / 255.0f, 80 / 255.0f, 120 / 255.0f, 1.0f};
constexpr float ClearDepth = 0.6f;
constexpr float BackgroundDepth = 0.5f;

struct Vertex {
    float position[4];
    float color[4];
};

// Pixel coordinates; depth 0 to 1. The first two triangles wind opposite ways; the third lies
// behind the cleared depth; the fourth (one colour) lies on the background depth; the fifth
// crosses the near plane with one colour, away from the others.
const Vertex Vertices[] = {
    {{2, 2, 0.4f, 1}, {0.9f, 0.2f, 0.1f, 1.0f}},   {{20, 3, 0.4f, 1}, {0.1f, 0.8f, 0.3f, 0.3f}},
    {{3, 20, 0.4f, 1}, {0.2f, 0.3f, 0.9f, 0.7f}},  {{28, 4, 0.3f, 1}, {0.3f, 0.5f, 0.7f, 0.9f}},
    {{14, 28, 0.3f, 1}, {0.8f, 0.1f, 0.4f, 0.2f}}, {{30, 26, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {{20, 20, 0.8f, 1}, {1.0f, 1.0f, 0.0f, 1.0f}}, {{31, 20, 0.8f, 1}, {1.0f, 1.0f, 0.0f, 1.0f}},
    {{20, 31, 0.8f, 1}, {1.0f, 1.0f, 0.0f, 1.0f}}, {{5, 24, 0.5f, 1}, {0.2f, 0.4f, 0.6f, 0.6f}},
    {{12, 24, 0.5f, 1}, {0.2f, 0.4f, 0.6f, 0.6f}}, {{5, 31, 0.5f, 1}, {0.2f, 0.4f, 0.6f, 0.6f}},
    {{22, 0, -0.4f, 1}, {0.25f, 0.75f, 0.5f, 1.0f}}, {{31, 0, 0.6f, 1}, {0.25f, 0.75f, 0.5f, 1.0f}},
    {{31, 3.3f, 0.6f, 1}, {0.25f, 0.75f, 0.5f, 1.0f}},
};
constexpr uint32_t VertexCount = sizeof(Vertices) / sizeof(Vertices[0]);
// A pixel inside the one-colour triangle on the background depth, at (6.5, 27.5): the vertex
// shader turns y over, so it is row 4 of the target.
constexpr uint32_t ProbeX = 6, ProbeY = Size - 1 - 27;

float byte(uint32_t value) { return float(value) / 255.0f; }

RDPParams rdpParams() {
    RDPParams p{};
    const float prim[4] = {byte(200), byte(100), byte(50), byte(102)};
    const float env[4] = {byte(20), byte(40), byte(60), byte(128)};
    const float fog[4] = {byte(10), byte(200), byte(30), byte(180)};
    const float blend[4] = {byte(90), byte(60), byte(30), byte(128)};
    const float keyCenter[4] = {0.2f, 0.4f, 0.6f, 0.0f};
    const float keyScale[4] = {0.5f, 0.25f, 0.75f, 0.0f};
    memcpy(p.primColor, prim, 16);
    memcpy(p.envColor, env, 16);
    memcpy(p.fogColor, fog, 16);
    memcpy(p.blendColor, blend, 16);
    memcpy(p.keyCenter, keyCenter, 16);
    memcpy(p.keyScale, keyScale, 16);
    p.primLOD[0] = 0.3f;
    p.primDepth[0] = 0.35f;
    p.convertK45[0] = 0x1F0;
    p.convertK45[1] = 0x040;
    p.fillColor = 0x11223344;
    return p;
}

struct Key {
    std::string name;
    RenderParams params;
    std::string expect;
};

std::vector<Key> loadKeys() {
    std::ifstream in(std::string(QELD_FB_FIXTURES) + "/raster_keys.json");
    const nlohmann::json document = nlohmann::json::parse(in);
    std::vector<Key> keys;
    for (const nlohmann::json& entry : document.at("keys")) {
        auto word = [&](const char* name) { return uint32_t(std::stoul(entry.at(name).get<std::string>(), nullptr, 16)); };
        keys.push_back({entry.at("name"), {word("ccL"), word("ccH"), word("omL"), word("omH"), word("flags")},
                        entry.value("expect", "")});
    }
    return keys;
}

class RasterVulkanTest : public ShaderLibraryVulkanTest {
protected:
    using Image = std::vector<uint32_t>;

    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeLibrary());
        cache = std::make_unique<RasterShaderCache>(1, 3);
        cache->setup(device.get(), vlarn::RenderShaderFormat::SPIRV, library.get(), samples(1));
        ASSERT_TRUE(cache->usesSpecializedShaders());
        uber = cache->uberShader();
        ASSERT_NE(uber, nullptr);
        uber->waitForPipelines();
        ASSERT_NE(uber->layout, nullptr);

        colour = texture(Size, Size, vlarn::RenderFormat::R8G8B8A8_UNORM, vlarn::RenderTextureFlag::RENDER_TARGET);
        depth = texture(Size, Size, vlarn::RenderFormat::D32_FLOAT, vlarn::RenderTextureFlag::DEPTH_TARGET);
        background = texture(Size, Size, vlarn::RenderFormat::R32_FLOAT);
        vlarn::RenderFramebufferDescription description;
        const vlarn::RenderTexture* colours[] = {colour.get()};
        description.colorAttachments = colours;
        description.colorAttachmentsCount = 1;
        description.depthAttachment = depth.get();
        framebuffer = device->createFramebuffer(description);

        std::vector<float> positions, texcoords, colors;
        for (const Vertex& v : Vertices) {
            positions.insert(positions.end(), v.position, v.position + 4);
            texcoords.insert(texcoords.end(), {0.0f, 0.0f});
            colors.insert(colors.end(), v.color, v.color + 4);
        }
        const std::vector<float>* streams[3] = {&positions, &texcoords, &colors};
        for (uint32_t i = 0; i < 3; i++) {
            const uint64_t size = streams[i]->size() * sizeof(float);
            vertexBuffers[i] = upload(streams[i]->data(), size, vlarn::RenderBufferFlag::VERTEX);
            vertexViews[i] = {vlarn::RenderBufferReference(vertexBuffers[i].get()), uint32_t(size)};
        }

        common = std::make_unique<RasterCommonDescriptorSet>(*library, device->getCapabilities().raytracing, device.get());
        framebufferSet = std::make_unique<FramebufferDescriptorSet>(device.get());
        const GPUFrameParams frame = {7, 0, 1.0f};
        frameBuffer = upload(&frame, 16, vlarn::RenderBufferFlag::CONSTANT);
        const RDPParams rdp = rdpParams();
        rdpBuffer = upload(&rdp, sizeof(rdp), vlarn::RenderBufferFlag::STORAGE);
        const RenderIndices indices = {0, 0, 0, 0, 0};
        indexBuffer = upload(&indices, sizeof(indices), vlarn::RenderBufferFlag::STORAGE);
        const FramebufferParams framebufferParams = {{float(Size), float(Size)}, {1.0f, 1.0f}, 0.0f};
        framebufferParamsBuffer = upload(&framebufferParams, 32, vlarn::RenderBufferFlag::CONSTANT);
        paramsBuffer = upload(nullptr, sizeof(RenderParams), vlarn::RenderBufferFlag::STORAGE);
        const vlarn::RenderBufferStructuredView rdpView = {sizeof(RDPParams), 0};
        const vlarn::RenderBufferStructuredView twentyBytes = {20, 0};
        common->descriptorSet->setBuffer(common->FrParams, frameBuffer.get(), 16);
        common->descriptorSet->setBuffer(common->instanceRDPParams, rdpBuffer.get(), sizeof(RDPParams), &rdpView);
        common->descriptorSet->setBuffer(common->instanceRenderIndices, indexBuffer.get(), 20, &twentyBytes);
        // The draws' keys follow the render indices.
        common->descriptorSet->setBuffer(common->instanceRenderIndices + 1, paramsBuffer.get(), 20, &twentyBytes);
        framebufferSet->descriptorSet->setBuffer(framebufferSet->FbParams, framebufferParamsBuffer.get(), 32);
        framebufferSet->descriptorSet->setTexture(framebufferSet->gBackgroundDepth, background.get(),
                                                  vlarn::RenderTextureLayout::SHADER_READ);

        const std::vector<float> backgroundDepth(Size * Size, BackgroundDepth);
        list->begin();
        recordUpload(background.get(), backgroundDepth.data(), Size, Size, 4, vlarn::RenderFormat::R32_FLOAT,
                     vlarn::RenderTextureLayout::SHADER_READ);
        submitAndWait();
    }

    void TearDown() override {
        framebufferSet.reset();
        common.reset();
        frameBuffer.reset();
        rdpBuffer.reset();
        indexBuffer.reset();
        framebufferParamsBuffer.reset();
        paramsBuffer.reset();
        for (auto& buffer : vertexBuffers) buffer.reset();
        framebuffer.reset();
        background.reset();
        depth.reset();
        colour.reset();
        cache.reset();
        ShaderLibraryVulkanTest::TearDown();
    }

    std::unique_ptr<vlarn::RenderBuffer> upload(const void* data, uint64_t size, vlarn::RenderBufferFlags flags) {
        auto buffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(size, flags));
        void* mapped = buffer->map();
        if (data != nullptr) memcpy(mapped, data, size);
        buffer->unmap();
        return buffer;
    }

    /// The target after the clear and the five triangles drawn with `pipeline` for `params`.
    Image draw(const vlarn::RenderPipeline* pipeline, const RenderParams& params) {
        memcpy(paramsBuffer->map(), &params, sizeof(params));
        paramsBuffer->unmap();
        list->begin();
        const vlarn::RenderTextureBarrier toTargets[] = {{colour.get(), vlarn::RenderTextureLayout::COLOR_WRITE},
                                                         {depth.get(), vlarn::RenderTextureLayout::DEPTH_WRITE}};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, toTargets, 2);
        list->setFramebuffer(framebuffer.get());
        setViewport(Size, Size);
        list->clearColor(0, ClearColor, nullptr, 0);
        list->clearDepth(true, false, ClearDepth, 0, nullptr, 0);
        list->setPipeline(pipeline);
        list->setGraphicsPipelineLayout(uber->layout.get());
        list->setGraphicsDescriptorSet(common->descriptorSet.get(), 0);
        list->setGraphicsDescriptorSet(framebufferSet->descriptorSet.get(), 3);
        const RasterParams constants = {0, 0, 0, 0, {2.0f / Size, 2.0f / Size}, {-1.0f, -1.0f}};
        list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
        list->setVertexBuffers(0, vertexViews, 3, RasterInputSlots);
        list->drawInstanced(VertexCount, 1, 0, 0);
        auto readback = recordReadback(colour.get(), Size, Size, 4, vlarn::RenderFormat::R8G8B8A8_UNORM);
        submitAndWait();
        return contents<uint32_t>(readback.get(), Size * Size);
    }

    Image drawUber(const RenderParams& params) {
        const RasterPipelineInput input = rasterPipelineInput(params);
        const vlarn::RenderPipeline* pipeline = uber->getPipeline(input.depthTest, input.depthWrite, input.coverageWrap);
        EXPECT_NE(pipeline, nullptr);
        return pipeline != nullptr ? draw(pipeline, params) : Image();
    }

    std::unique_ptr<RasterShader> specialised(const RenderParams& params) {
        return std::make_unique<RasterShader>(device.get(), params, uber->layout.get(),
                                              vlarn::RenderShaderFormat::SPIRV, samples(1), nullptr,
                                              cache->specializers());
    }

    std::unique_ptr<RasterShaderCache> cache;
    RasterShaderUber* uber = nullptr;
    std::unique_ptr<vlarn::RenderTexture> colour, depth, background;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer;
    std::unique_ptr<vlarn::RenderBuffer> vertexBuffers[3];
    vlarn::RenderVertexBufferView vertexViews[3];
    std::unique_ptr<RasterCommonDescriptorSet> common;
    std::unique_ptr<FramebufferDescriptorSet> framebufferSet;
    std::unique_ptr<vlarn::RenderBuffer> frameBuffer, rdpBuffer, indexBuffer, framebufferParamsBuffer, paramsBuffer;
};

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

std::string describe(uint32_t texel) {
    return std::to_string(texel & 0xFF) + "," + std::to_string((texel >> 8) & 0xFF) + "," +
           std::to_string((texel >> 16) & 0xFF) + "," + std::to_string(texel >> 24);
}

TEST_F(RasterVulkanTest, UberAndSpecialisedPipelinesDrawTheSamePixels) {
    const std::vector<Key> keys = loadKeys();
    ASSERT_GE(keys.size(), 50u);
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    std::set<Image> distinct;
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        // Both modules of the key, as the shader made them, pass the validator.
        std::vector<SpecConstant> constants = {{rpOtherModeL, {key.params.omL}},
                                               {rpOtherModeH, {key.params.omH}},
                                               {rpColorCombinerL, {key.params.ccL}},
                                               {rpColorCombinerH, {key.params.ccH}},
                                               {rpFlagsValue, {key.params.flags}}};
        for (uint32_t slot : {rasterVertexSpecializerSlot(key.params.flags),
                              rasterPixelSpecializerSlot(key.params.flags, 1)}) {
            std::vector<uint8_t> module;
            ASSERT_TRUE(specialize(cache->specializers()[slot], constants, module, true));
            std::vector<uint32_t> words(module.size() / 4);
            memcpy(words.data(), module.data(), module.size());
            EXPECT_TRUE(tools.Validate(words)) << "slot " << slot;
        }
        const std::unique_ptr<RasterShader> shader = specialised(key.params);
        ASSERT_TRUE(shader->isValid()) << shader->error;
        const Image uberImage = drawUber(key.params);
        const Image specialisedImage = draw(shader->pipeline.get(), key.params);
        ASSERT_EQ(uberImage.size(), specialisedImage.size());
        uint32_t differing = 0;
        for (uint32_t i = 0; i < uberImage.size(); i++) {
            if (uberImage[i] != specialisedImage[i] && differing++ < 3) {
                ADD_FAILURE() << "pixel " << i % Size << "," << i / Size << ": uber " << describe(uberImage[i])
                              << ", specialised " << describe(specialisedImage[i]);
            }
        }
        EXPECT_EQ(differing, 0u);
        distinct.insert(uberImage);
    }
    EXPECT_GE(distinct.size(), keys.size() * 2 / 3) << "most keys draw differently";
}

TEST_F(RasterVulkanTest, KeysGiveHandComputedPixels) {
    // At the probe the shade is (51, 102, 153, 153); primitive (200, 100, 50, 102), environment
    // (20, 40, 60, 128). Each channel is ((A - B) * C + D * 256 + 128) >> 8.
    const struct {
        const char* expect;
        uint32_t texel;
    } cases[] = {
        {"shade", rgba(51, 102, 153, 153)},
        // (200 * 51 + 128) >> 8 = 40, (100 * 102 + 128) >> 8 = 40, (50 * 153 + 128) >> 8 = 30,
        // alpha (102 * 153 + 128) >> 8 = 61.
        {"primitive times shade", rgba(40, 40, 30, 61)},
        // Cycle 0: (prim - env) * shade alpha + env = (128, 76, 54); alpha prim 102; cycle 1 passes it.
        {"two-cycle lerp", rgba(128, 76, 54, 102)},
    };
    const std::vector<Key> keys = loadKeys();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        const Key* key = nullptr;
        for (const Key& k : keys) {
            if (k.expect == c.expect) key = &k;
        }
        ASSERT_NE(key, nullptr);
        const std::unique_ptr<RasterShader> shader = specialised(key->params);
        ASSERT_TRUE(shader->isValid()) << shader->error;
        for (const Image& image : {drawUber(key->params), draw(shader->pipeline.get(), key->params)}) {
            EXPECT_EQ(describe(image[ProbeY * Size + ProbeX]), describe(c.texel));
        }
    }
}

TEST_F(RasterVulkanTest, MemoryBlendWeighsTheTargetByTheSecondOutput) {
    const std::vector<Key> keys = loadKeys();
    const Key* key = nullptr;
    for (const Key& k : keys) {
        if (k.expect == "memory blend") key = &k;
    }
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(rasterPipelineInput(key->params).blendWithMemory);
    const std::unique_ptr<RasterShader> shader = specialised(key->params);
    ASSERT_TRUE(shader->isValid()) << shader->error;
    // Pixel = primitive colour, weight = its alpha over alpha + (1 - alpha); the target keeps the rest.
    const float weight = 102.0f / 255.0f;
    const float pixel[3] = {200, 100, 50};
    const float memory[3] = {ClearColor[0] * 255, ClearColor[1] * 255, ClearColor[2] * 255};
    for (const Image& image : {drawUber(key->params), draw(shader->pipeline.get(), key->params)}) {
        const uint32_t texel = image[ProbeY * Size + ProbeX];
        for (uint32_t channel = 0; channel < 3; channel++) {
            const float expected = pixel[channel] * weight + memory[channel] * (1.0f - weight);
            EXPECT_NEAR(float((texel >> (channel * 8)) & 0xFF), expected, 1.0f) << "channel " << channel;
        }
        EXPECT_EQ(texel >> 24, 102u) << "the target's alpha takes the pixel's";
        EXPECT_EQ(image[0], rgba(40, 80, 120, 255)) << "an untouched pixel keeps the clear colour";
    }
}

} // namespace
} // namespace QELD::test
