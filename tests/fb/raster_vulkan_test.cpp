// The raster shaders on lavapipe with the validation layer: for every key of the fixture the uber
// and the specialised pipeline draw the same triangles byte for byte, the specialised modules are
// valid, a few keys give pixel values worked out by hand, and textured draws match a CPU sampler
// over decoded TMEM.
#include <gtest/gtest.h>

#include <spirv-tools/libspirv.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/raster_input_layout.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "qeld/textures/tmem_decoder.h"
#include "shaderlib_vulkan_fixture.h"
#include "shaders/raster_records.h"

namespace QELD::test {
namespace {

// The target is Size x Size, and vertices are given in its pixels. Several tests use 32x32
// textures with about one texel per pixel, so a change here also changes which texels their quads
// reach.
constexpr uint32_t Size = 32;
// Each channel is a whole number of 1/255 steps, so an 8-bit target holds exactly (40, 80, 120,
// 255) after the clear. The blend tests use these same values as the memory colour.
constexpr float ClearColor[4] = {40 / 255.0f, 80 / 255.0f, 120 / 255.0f, 1.0f};
// It lies between the depths of the triangles: those at 0.3 to 0.5 are in front of it and the one
// at 0.8 is behind. Moving it past either group would change what the depth-tested keys draw.
constexpr float ClearDepth = 0.6f;
// Fills the whole background depth texture in SetUp. It equals the depth of the probe's triangle
// and of the quad of `useQuad`, so keys that compare with the background meet the case of equal
// depths.
constexpr float BackgroundDepth = 0.5f;

// Position is x and y in target pixels, then depth and w. SetUp splits these records into separate
// position and colour streams and derives the texture coordinates from the position, so the record
// holds none.
struct Vertex {
    float position[4];
    float color[4];
};

// The fixture's tiles: a 32x32 texture and a 16x16 one (shift 1, mirrored at 8 texels, raw TMEM).
constexpr uint32_t TileTextureSizes[2] = {32, 16};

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
// Fifteen vertices, drawn as a plain list of five triangles. The count must stay a multiple of
// three, since the draw uses no index buffer.
constexpr uint32_t VertexCount = sizeof(Vertices) / sizeof(Vertices[0]);
// A pixel inside the one-colour triangle on the background depth, at (6.5, 27.5): the vertex
// shader turns y over, so it is row 4 of the target.
constexpr uint32_t ProbeX = 6, ProbeY = Size - 1 - 27;

// Turns an 8-bit step into the float that stands for it, so the hand-worked values can be written
// as whole numbers: byte(102) is 0.4, the primitive alpha that the blend tests use as a weight.
float byte(uint32_t value) { return float(value) / 255.0f; }

// Builds the one set of RDP constants that every draw of the fixture reads. The expected pixels in
// the tests are worked out from the primitive, environment and fog colours here, so changing one
// of them means working those out again. Fields not assigned stay zero through the empty
// initialiser.
RDPParams rdpParams() {
    RDPParams p{};
    const float prim[4] = {byte(200), byte(100), byte(50), byte(102)};
    const float env[4] = {byte(20), byte(40), byte(60), byte(128)};
    const float fog[4] = {byte(10), byte(200), byte(30), byte(180)};
    const float blend[4] = {byte(90), byte(60), byte(30), byte(128)};
    const float keyCenter[4] = {0.2f, 0.4f, 0.6f, 0.0f};
    const float keyScale[4] = {0.5f, 0.25f, 0.75f, 0.0f};
    // Each of these copies moves 16 bytes, four floats, so every local array must keep four
    // elements even where the last one is just a zero.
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

// One entry of the key fixture. `expect` is how a test with hand-worked values finds its key; it
// is empty for keys that are merely compared between the two pipelines.
struct Key {
    std::string name;
    RenderParams params;
    std::string expect;
    /// The console framebuffer's pixel size code the key is drawn for (2 dithers).
    uint32_t colorSize;
};

// Reads the keys in file order. A missing file or a missing required field ends in an exception
// from the JSON library, which fails the calling test; `expect` and `colorSize` may be left out
// and then become an empty string and 3, a size that is not dithered.
std::vector<Key> loadKeys() {
    std::ifstream in(std::string(QELD_FB_FIXTURES) + "/raster_keys.json");
    const nlohmann::json document = nlohmann::json::parse(in);
    std::vector<Key> keys;
    for (const nlohmann::json& entry : document.at("keys")) {
        // The words are stored as hexadecimal strings and parsed in base 16, with or without a 0x
        // prefix. Text that is no number throws from std::stoul.
        auto word = [&](const char* name) { return uint32_t(std::stoul(entry.at(name).get<std::string>(), nullptr, 16)); };
        // The five words are given by position, so their order must follow the fields of
        // RenderParams: combiner low and high, other mode low and high, then the flags.
        keys.push_back({entry.at("name"), {word("ccL"), word("ccH"), word("omL"), word("omH"), word("flags")},
                        entry.value("expect", ""), entry.value("colorSize", 3u)});
    }
    return keys;
}

// Holds all that a draw needs and keeps it between draws. SetUp builds the target, buffers and
// descriptor sets; the setters overwrite buffers or rebind textures; `draw` then records one frame
// with the present state and reads it back. State set by a test stays until it is set again, but
// GoogleTest makes a new fixture object for each test, so nothing carries over to the next.
class RasterVulkanTest : public ShaderLibraryVulkanTest {
protected:
    using Image = std::vector<uint32_t>;

    // The order matters: the base fixture must have made the device first, and
    // `highPrecisionTargets` must already have its final value, because the library and the colour
    // target are both made from it. Derived fixtures therefore set the flag before they call this.
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeLibrary(highPrecisionTargets));
        cache = std::make_unique<RasterShaderCache>(1, 3);
        cache->setup(device.get(), vlarn::RenderShaderFormat::SPIRV, library.get(), samples(1));
        // The tests take their specialisers from this cache, so SetUp stops here if the cache does
        // not offer specialised shaders.
        ASSERT_TRUE(cache->usesSpecializedShaders());
        uber = cache->uberShader();
        ASSERT_NE(uber, nullptr);
        // Waits before anything reads the uber shader's layout or pipelines. The layout is then
        // shared: `draw` binds it for both kinds of pipeline, and `specialised` builds its
        // pipelines against it.
        uber->waitForPipelines();
        ASSERT_NE(uber->layout, nullptr);

        colour = texture(Size, Size, colourFormat(), vlarn::RenderTextureFlag::RENDER_TARGET);
        depth = texture(Size, Size, vlarn::RenderFormat::D32_FLOAT, vlarn::RenderTextureFlag::DEPTH_TARGET);
        background = texture(Size, Size, vlarn::RenderFormat::R32_FLOAT);
        // Ties the colour and depth textures together once; every draw renders into this same
        // framebuffer, which is why `draw` clears both attachments before it draws.
        vlarn::RenderFramebufferDescription description;
        const vlarn::RenderTexture* colours[] = {colour.get()};
        description.colorAttachments = colours;
        description.colorAttachmentsCount = 1;
        description.depthAttachment = depth.get();
        framebuffer = device->createFramebuffer(description);

        // The shader's inputs come from three separate buffers, so the vertex records are split
        // into positions (four floats), texture coordinates (two) and colours (four). All three
        // must hold the same number of vertices.
        std::vector<float> positions, texcoords, colors;
        for (const Vertex& v : Vertices) {
            positions.insert(positions.end(), v.position, v.position + 4);
            // Texture coordinates off the texel grid, so that filters blend.
            texcoords.insert(texcoords.end(), {v.position[0] * 0.75f + 0.3f, v.position[1] * 0.75f + 0.3f});
            colors.insert(colors.end(), v.color, v.color + 4);
        }
        // The index in this array is the vertex buffer slot. It must agree with RasterInputSlots,
        // which `draw` passes along with the views.
        const std::vector<float>* streams[3] = {&positions, &texcoords, &colors};
        for (uint32_t i = 0; i < 3; i++) {
            const uint64_t size = streams[i]->size() * sizeof(float);
            vertexBuffers[i] = upload(streams[i]->data(), size, vlarn::RenderBufferFlag::VERTEX);
            vertexViews[i] = {vlarn::RenderBufferReference(vertexBuffers[i].get()), uint32_t(size)};
        }

        common = std::make_unique<RasterCommonDescriptorSet>(*library, device->getCapabilities().raytracing, device.get());
        framebufferSet = std::make_unique<FramebufferDescriptorSet>(device.get());
        tileSet = std::make_unique<TileTexturesDescriptorSet>(device.get());
        poolSet = std::make_unique<TMEMPoolDescriptorSet>(device.get());
        // Two TMEM slots of 4096 bytes each, filled with a hash of the byte's index so that
        // neighbouring bytes differ. Tile 1 of the starting tiles reads slot 1.
        std::vector<uint8_t> poolBytes(2 * 4096);
        for (uint32_t i = 0; i < poolBytes.size(); i++) poolBytes[i] = uint8_t((i * 40503u) >> 7);
        tmemPool = upload(poolBytes.data(), poolBytes.size(), vlarn::RenderBufferFlag::STORAGE);
        poolSet->descriptorSet->setBuffer(poolSet->gTMEMPool, tmemPool.get(), 2 * 4096);
        // Room for eight tiles, left unwritten here. `setTiles` at the end of SetUp fills the
        // first two, so a test that raises the tile count past two must write the further ones
        // itself.
        rdpTilesBuffer = upload(nullptr, 8 * sizeof(RDPTile), vlarn::RenderBufferFlag::STORAGE);
        gpuTilesBuffer = upload(nullptr, 8 * sizeof(GPUTile), vlarn::RenderBufferFlag::STORAGE);
        const vlarn::RenderBufferStructuredView tileView = {sizeof(RDPTile), 0};
        common->descriptorSet->setBuffer(common->RDPTiles, rdpTilesBuffer.get(), 8 * sizeof(RDPTile),
                                         &tileView);
        common->descriptorSet->setBuffer(common->GPUTiles, gpuTilesBuffer.get(), 8 * sizeof(GPUTile),
                                         &tileView);
        // The constant buffer is bound as 16 bytes: the record and its padding.
        const struct {
            GPUFrameParams params;
            uint32_t padding;
        } frame = {{7, 0, 1.0f}, 0};
        // The buffer is bound with a fixed size of 16 bytes, so a change of GPUFrameParams that
        // alters the padded size stops the build here rather than binding a range that no longer
        // fits.
        static_assert(sizeof(frame) == 16);
        // The frame counter starts at 7 and the noise strength at 1. The CPU model in the dither
        // test relies on that 7, as it draws its cases without calling `setFrame` first.
        frameBuffer = upload(&frame, sizeof(frame), vlarn::RenderBufferFlag::CONSTANT);
        const RDPParams rdp = rdpParams();
        rdpBuffer = upload(&rdp, sizeof(rdp), vlarn::RenderBufferFlag::STORAGE);
        // The fourth value is the draw's tile count, the one that `setTileCount` replaces. It
        // starts at 2 to match the two tiles written below; the other indices are zero because
        // each buffer holds one record for the single draw.
        const RenderIndices indices = {0, 0, 0, 2, 0};
        indexBuffer = upload(&indices, sizeof(indices), vlarn::RenderBufferFlag::STORAGE);
        framebufferParamsBuffer = upload(nullptr, 32, vlarn::RenderBufferFlag::CONSTANT);
        // Besides the scale this writes the complete framebuffer record, and so gives the buffer
        // created just above, with no data, its first contents. It has to come after that buffer
        // exists.
        setResolutionScale(1.0f);
        // Left unwritten because each draw copies its own key into it before recording.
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
        // One command list carries the uploads of the background depth and of both tile textures.
        // They are submitted together below, before any draw can sample them.
        list->begin();
        recordUpload(background.get(), backgroundDepth.data(), Size, Size, 4, vlarn::RenderFormat::R32_FLOAT,
                     vlarn::RenderTextureLayout::SHADER_READ);
        for (uint32_t i = 0; i < 2; i++) {
            const uint32_t size = TileTextureSizes[i];
            std::vector<uint32_t> texels(size * size);
            // The texel index times a large odd number scrambles the bits, and the second texture
            // is turned by an XOR. No two texels of one texture are equal, because multiplying by
            // an odd number is one-to-one in 32 bits.
            for (uint32_t t = 0; t < texels.size(); t++) texels[t] = (t * 2654435761u) ^ (i * 0x5A5A5A5Au);
            tileTextures[i] = texture(size, size, vlarn::RenderFormat::R8G8B8A8_UNORM);
            recordUpload(tileTextures[i].get(), texels.data(), size, size, 4, vlarn::RenderFormat::R8G8B8A8_UNORM,
                         vlarn::RenderTextureLayout::SHADER_READ);
        }
        // Slot 0 gets the 32x32 texture and slots 1 to 7 all share the 16x16 one, so each
        // descriptor is valid even if a key reaches beyond the two tiles described below.
        for (uint32_t slot = 0; slot < 8; slot++) {
            tileSet->descriptorSet->setTexture(tileSet->gTileTexture0 + slot, tileTextures[slot == 0 ? 0 : 1].get(),
                                               vlarn::RenderTextureLayout::SHADER_READ);
            tileSet->descriptorSet->setSampler(tileSet->gTileSampler0 + slot,
                                               library->nearestSamplers.clampClamp.get());
        }
        submitAndWait();
        RDPTile tiles[2] = {};
        GPUTile gpuTiles[2] = {};
        for (uint32_t i = 0; i < 2; i++) {
            // Tile 0 wraps at 16 texels and, with dynamic tiles, clamps at 23 and mirrors.
            tiles[i].masks = tiles[i].maskt = i == 0 ? 4 : 3;
            tiles[i].cms = tiles[i].cmt = i == 0 ? 3 : 1;
            tiles[i].shifts = tiles[i].shiftt = float(i);
            // Corners are in quarter texels. Tile 0 ends at texel 23, written as 92, inside its
            // 32-texel texture; tile 1 ends at its last texel, 15, written as 60.
            tiles[i].lrs = tiles[i].lrt = float(i == 0 ? 23 * 4 : (TileTextureSizes[i] - 1) * 4);
            gpuTiles[i].textureDimensions[0] = gpuTiles[i].textureDimensions[1] = float(TileTextureSizes[i]);
            gpuTiles[i].textureDimensions[2] = 1.0f;
            gpuTiles[i].textureIndex = i;
        }
        // Tile 1 is an RGBA16 raw-TMEM tile of pool slot 1, read so when the key samples beyond TMEM.
        tiles[1].siz = 2;
        // Bytes per row of the raw tile: 16 texels of two bytes each.
        tiles[1].stride = 32;
        gpuTiles[1].flags = GPUTileRawTMEM;
        setTiles(tiles, gpuTiles, 2);
    }

    // Overwrites the first `count` entries of both tile buffers; later entries keep what they had.
    // The buffers hold eight, so `count` must not exceed that. Writing in place needs no
    // synchronisation, because each draw waits for the GPU before it returns.
    void setTiles(const RDPTile* tiles, const GPUTile* gpuTiles, uint32_t count) {
        memcpy(rdpTilesBuffer->map(), tiles, count * sizeof(RDPTile));
        rdpTilesBuffer->unmap();
        memcpy(gpuTilesBuffer->map(), gpuTiles, count * sizeof(GPUTile));
        gpuTilesBuffer->unmap();
    }

    // Releases in the order of use: descriptor sets go before the buffers, textures and samplers
    // they point to, and the framebuffer before its attachments. The base fixture's teardown comes
    // last, since every resource here was made from its device.
    void TearDown() override {
        tileSet.reset();
        samplers.clear();
        slotTextures.clear();
        poolSet.reset();
        tmemPool.reset();
        rdpTilesBuffer.reset();
        gpuTilesBuffer.reset();
        for (auto& t : tileTextures) t.reset();
        for (auto& buffer : quadBuffers) buffer.reset();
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

    // Makes a buffer the CPU can write and fills it with `size` bytes. With null `data` the
    // contents are left unwritten, and the caller must write them before a draw reads the buffer.
    std::unique_ptr<vlarn::RenderBuffer> upload(const void* data, uint64_t size, vlarn::RenderBufferFlags flags) {
        auto buffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(size, flags));
        void* mapped = buffer->map();
        if (data != nullptr) memcpy(mapped, data, size);
        buffer->unmap();
        return buffer;
    }

    /// The target after the clear and the five triangles (or the quad of `useQuad`) drawn with
    /// `pipeline` for `params`.
    Image draw(const vlarn::RenderPipeline* pipeline, const RenderParams& params) {
        // The uber pipeline reads the key from this buffer at draw time. A specialised pipeline
        // already has it built in, but the write is the same for both so that the two draws differ
        // in nothing but the pipeline.
        memcpy(paramsBuffer->map(), &params, sizeof(params));
        paramsBuffer->unmap();
        list->begin();
        // The colour target was last a copy source for the readback of an earlier draw, or has not
        // been used at all, so both attachments are moved to their writable layouts at the start
        // of each draw.
        const vlarn::RenderTextureBarrier toTargets[] = {{colour.get(), vlarn::RenderTextureLayout::COLOR_WRITE},
                                                         {depth.get(), vlarn::RenderTextureLayout::DEPTH_WRITE}};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, toTargets, 2);
        list->setFramebuffer(framebuffer.get());
        setViewport(Size, Size);
        // Clearing both attachments makes each image independent of the draws before it. Without
        // this, blends with memory and depth tests would see the previous pipeline's result and
        // the images could not be compared.
        list->clearColor(0, ClearColor, nullptr, 0);
        list->clearDepth(true, false, ClearDepth, 0, nullptr, 0);
        list->setPipeline(pipeline);
        // The uber layout also serves specialised pipelines, which `specialised` creates against
        // it. The set numbers that follow, 0 to 3, are common, tile textures, TMEM pool and
        // framebuffer.
        list->setGraphicsPipelineLayout(uber->layout.get());
        list->setGraphicsDescriptorSet(common->descriptorSet.get(), 0);
        list->setGraphicsDescriptorSet(tileSet->descriptorSet.get(), 1);
        list->setGraphicsDescriptorSet(poolSet->descriptorSet.get(), 2);
        list->setGraphicsDescriptorSet(framebufferSet->descriptorSet.get(), 3);
        // The last two pairs are scale and offset from pixels to clip space: x * 2 / 32 - 1, so 0
        // gives -1, 16 gives 0 and 32 gives 1.
        const RasterParams constants = {0, 0, 0, 0, {2.0f / Size, 2.0f / Size}, {-1.0f, -1.0f}};
        list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
        // A test that has called `useQuad` draws the quad from then on; until then the count is
        // zero and the five triangles are drawn.
        const uint32_t count = quadVertexCount != 0 ? quadVertexCount : VertexCount;
        list->setVertexBuffers(0, quadVertexCount != 0 ? quadViews : vertexViews, 3, RasterInputSlots);
        list->drawInstanced(count, 1, 0, 0);
        // Extra passes go over the same vertices with the bindings and constants already set,
        // after the main draw and in the same framebuffer, so they see its result. The list is
        // empty except in the noise test.
        for (const vlarn::RenderPipeline* pass : noisePasses) {
            list->setPipeline(pass);
            list->drawInstanced(count, 1, 0, 0);
        }
        // A high-precision pixel is four 16-bit channels, eight bytes, and so fills two words of
        // the returned image; a standard pixel fills one. Callers must index the image
        // accordingly.
        const uint32_t words = highPrecisionTargets ? 2 : 1;
        auto readback = recordReadback(colour.get(), Size, Size, 4 * words, colourFormat());
        submitAndWait();
        return contents<uint32_t>(readback.get(), Size * Size * words);
    }

    /// Later draws cover the target (or its lower-left `extent` pixels) with one white quad whose
    /// texture coordinate at target position (x, y) (y upwards, as the vertices give it) is
    /// (x, y) * scale + offset.
    void useQuad(float scale, float offsetS, float offsetT, float extent = float(Size)) {
        // Two triangles that share the diagonal and wind the same way, so a key that culls treats
        // both halves alike.
        const float corners[6][2] = {{0, 0}, {extent, 0}, {0, extent}, {extent, 0}, {extent, extent}, {0, extent}};
        std::vector<float> positions, texcoords, colors;
        for (const auto& c : corners) {
            // Depth 0.5 puts the quad in front of the cleared 0.6. With w at 1 the texture
            // coordinates run linearly: the pixel in column c samples (c + 0.5) * scale + offset,
            // which is what the CPU models compute.
            positions.insert(positions.end(), {c[0], c[1], 0.5f, 1.0f});
            texcoords.insert(texcoords.end(), {c[0] * scale + offsetS, c[1] * scale + offsetT});
            colors.insert(colors.end(), {1.0f, 1.0f, 1.0f, 1.0f});
        }
        const std::vector<float>* streams[3] = {&positions, &texcoords, &colors};
        for (uint32_t i = 0; i < 3; i++) {
            const uint64_t size = streams[i]->size() * sizeof(float);
            // Replaces the buffers of an earlier quad. No draw can still be reading them, because
            // `draw` waits for its submission.
            quadBuffers[i] = upload(streams[i]->data(), size, vlarn::RenderBufferFlag::VERTEX);
            quadViews[i] = {vlarn::RenderBufferReference(quadBuffers[i].get()), uint32_t(size)};
        }
        // From here on `draw` takes the quad's streams instead of the triangles.
        quadVertexCount = 6;
    }

    /// Replaces tile texture 0 with `rgba` (width x height texels).
    void setTileTexture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
        // Drops the previous texture while the descriptor of slot 0 still points at it, so the
        // descriptor has to be rewritten below before the next draw. `rgba` must hold width *
        // height * 4 bytes.
        tileTextures[0] = texture(width, height, vlarn::RenderFormat::R8G8B8A8_UNORM);
        list->begin();
        recordUpload(tileTextures[0].get(), rgba.data(), width, height, 4, vlarn::RenderFormat::R8G8B8A8_UNORM,
                     vlarn::RenderTextureLayout::SHADER_READ);
        submitAndWait();
        tileSet->descriptorSet->setTexture(tileSet->gTileTexture0, tileTextures[0].get(),
                                           vlarn::RenderTextureLayout::SHADER_READ);
    }

    /// Replaces tile texture 0 with width x height texels of hashed bytes (the hash shifted right
    /// by `shift`) and returns them.
    std::vector<uint8_t> setHashedTileTexture(uint32_t width, uint32_t height, uint32_t shift) {
        std::vector<uint8_t> rgba(width * height * 4);
        // The product wraps in 32 bits and eight bits of it, from `shift` up, become the byte:
        // with shift 17, byte 1 is 27. Neighbouring texels look unrelated, so a sample that is off
        // by one texel shows up as a mismatch.
        for (uint32_t i = 0; i < rgba.size(); i++) rgba[i] = uint8_t((i * 2654435761u) >> shift);
        setTileTexture(rgba, width, height);
        return rgba;
    }

    /// Binds a 4x4 texture of one colour to each of the eight tile slots: (slot * 30, 0, 0,
    /// 20 * (slot + 1)).
    void bindSlotColours() {
        list->begin();
        for (uint32_t slot = 0; slot < 8; slot++) {
            // The alpha names the slot, so a test can tell from one pixel which tile was sampled:
            // slot 0 gives 20, slot 2 gives 60 and slot 7 gives 160.
            const std::vector<uint32_t> texels(16, rgbaWord(slot * 30, 0, 0, 20 * (slot + 1)));
            slotTextures.push_back(texture(4, 4, vlarn::RenderFormat::R8G8B8A8_UNORM));
            recordUpload(slotTextures.back().get(), texels.data(), 4, 4, 4, vlarn::RenderFormat::R8G8B8A8_UNORM,
                         vlarn::RenderTextureLayout::SHADER_READ);
        }
        // The uploads must have finished before the descriptors are pointed at the textures and a
        // draw reads them. The textures stay in `slotTextures`, which keeps them alive for as long
        // as the set refers to them.
        submitAndWait();
        for (uint32_t slot = 0; slot < 8; slot++) {
            tileSet->descriptorSet->setTexture(tileSet->gTileTexture0 + slot, slotTextures[slot].get(),
                                               vlarn::RenderTextureLayout::SHADER_READ);
        }
    }

    /// Eight 4x4 tiles, each over its slot's colour of `bindSlotColours`.
    void useSlotColourTiles() {
        bindSlotColours();
        RDPTile tiles[8] = {};
        GPUTile gpuTiles[8] = {};
        for (uint32_t i = 0; i < 8; i++) {
            // A mask of 2 wraps at four texels and the corner of 12 is texel 3. As each texture
            // has one colour, any coordinate gives the same value, and the pixel depends on the
            // choice of tile and the fraction alone.
            tiles[i].masks = tiles[i].maskt = 2;
            tiles[i].lrs = tiles[i].lrt = 12;
            gpuTiles[i].textureDimensions[0] = gpuTiles[i].textureDimensions[1] = 4.0f;
        }
        setTiles(tiles, gpuTiles, 8);
    }

    // Rewrites the whole index record; the other indices are the zeros that SetUp also uses. The
    // count limits which tiles the level of detail may reach, so it must not exceed the tiles that
    // have been written.
    void setTileCount(uint32_t count) {
        const RenderIndices indices = {0, 0, 0, count, 0};
        memcpy(indexBuffer->map(), &indices, sizeof(indices));
        indexBuffer->unmap();
    }

    // Writes the record and leaves the padding after it alone. The frame counter drives the noise
    // of the dither and of the noise passes; `strength` scales the latter, and zero turns them
    // off.
    void setFrame(uint32_t frameCount, float strength) {
        const GPUFrameParams frame = {frameCount, 0, strength};
        memcpy(frameBuffer->map(), &frame, sizeof(frame));
        frameBuffer->unmap();
    }

    // Target pixels per console pixel, the same on both axes. The CPU copy in `framebufferParams`
    // is changed and uploaded whole, so a colour size set earlier survives, and the other way
    // round.
    void setResolutionScale(float scale) {
        framebufferParams.resolutionScale[0] = framebufferParams.resolutionScale[1] = scale;
        writeFramebufferParams();
    }

    /// The console framebuffer's pixel size code (0, as the fixture starts, does not dither).
    void setColorSize(uint32_t colorSize) {
        framebufferParams.colorSize = colorSize;
        writeFramebufferParams();
    }

    void writeFramebufferParams() {
        memcpy(framebufferParamsBuffer->map(), &framebufferParams, sizeof(framebufferParams));
        framebufferParamsBuffer->unmap();
    }

    // Red goes in the lowest byte, which on a little-endian machine is the memory order of an
    // R8G8B8A8 texel. The arguments are not masked, so each must be at most 255.
    static uint32_t rgbaWord(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        return r | (g << 8) | (b << 16) | (a << 24);
    }

    /// The images of the uber and the specialised pipeline for `params` (none, with a failure,
    /// when the specialised shader is not valid).
    std::vector<Image> drawBoth(const RenderParams& params) {
        // The shader owns its pipeline, so it is kept in a local until the draw has finished on
        // the GPU.
        const std::unique_ptr<RasterShader> shader = specialised(params);
        if (!shader->isValid()) {
            ADD_FAILURE() << shader->error;
            return {};
        }
        // The uber image comes first and the specialised one second. After a failure the list is
        // empty, so a test that loops over it runs no checks, while one that indexes it must check
        // the size first.
        return {drawUber(params), draw(shader->pipeline.get(), params)};
    }

    Image drawUber(const RenderParams& params) {
        // Depth test, depth write and coverage wrap are fixed pipeline state that a shader cannot
        // take from a buffer, so they choose among the uber shader's pipelines. The rest of the
        // key reaches the shader through the buffer that `draw` writes.
        const RasterPipelineInput input = rasterPipelineInput(params);
        const vlarn::RenderPipeline* pipeline = uber->getPipeline(input.depthTest, input.depthWrite, input.coverageWrap);
        EXPECT_NE(pipeline, nullptr);
        return pipeline != nullptr ? draw(pipeline, params) : Image();
    }

    // Builds a new shader for exactly this key on each call, from the cache's specialisers but not
    // through its lookup. The caller must check isValid before using the pipeline and keep the
    // object alive while drawing.
    std::unique_ptr<RasterShader> specialised(const RenderParams& params) {
        return std::make_unique<RasterShader>(device.get(), params, uber->layout.get(),
                                              vlarn::RenderShaderFormat::SPIRV, samples(1), nullptr,
                                              cache->specializers());
    }

    // Used both to create the colour target and to read it back, so the two cannot disagree about
    // the pixel size.
    vlarn::RenderFormat colourFormat() const { return RenderTargetFormats::colorBufferFormat(highPrecisionTargets); }

    /// The library and the colour target use the high-precision colour format (16 bits per
    /// channel: a pixel of an image is then two words).
    bool highPrecisionTargets = false;
    std::unique_ptr<RasterShaderCache> cache;
    // Handed out by `cache` and not released here; it must not be used once the cache has been
    // reset.
    RasterShaderUber* uber = nullptr;
    std::unique_ptr<vlarn::RenderTexture> colour, depth, background;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer;
    std::unique_ptr<vlarn::RenderBuffer> vertexBuffers[3];
    // Each view refers to the buffer of the same index, so replacing a buffer means making its
    // view again, as `useQuad` does for its own three.
    vlarn::RenderVertexBufferView vertexViews[3];
    std::unique_ptr<RasterCommonDescriptorSet> common;
    std::unique_ptr<FramebufferDescriptorSet> framebufferSet;
    std::unique_ptr<TileTexturesDescriptorSet> tileSet;
    std::unique_ptr<TMEMPoolDescriptorSet> poolSet;
    // Texture 0 is bound to slot 0 and is the one the tests replace; texture 1 backs the remaining
    // seven slots.
    std::unique_ptr<vlarn::RenderTexture> tileTextures[2];
    std::vector<std::unique_ptr<vlarn::RenderTexture>> slotTextures;
    std::vector<std::unique_ptr<vlarn::RenderSampler>> samplers;
    std::unique_ptr<vlarn::RenderBuffer> tmemPool, rdpTilesBuffer, gpuTilesBuffer;
    std::unique_ptr<vlarn::RenderBuffer> quadBuffers[3];
    vlarn::RenderVertexBufferView quadViews[3];
    // Zero stands for the five triangles.
    uint32_t quadVertexCount = 0;
    /// Pipelines drawn over the same vertices after each draw.
    std::vector<const vlarn::RenderPipeline*> noisePasses;
    std::unique_ptr<vlarn::RenderBuffer> frameBuffer, rdpBuffer, indexBuffer, framebufferParamsBuffer, paramsBuffer;
    // The CPU copy of the framebuffer record. It starts with the target's size, a scale of 1 and a
    // colour size of 0; the setters change one field and upload all of it.
    FramebufferParams framebufferParams = {{float(Size), float(Size)}, {1.0f, 1.0f}, 0.0f, 0};
};

// The same packing as `rgbaWord`, for expected values written outside the fixture class. Each
// channel must fit in eight bits.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

// Spells a word as its four bytes from the lowest up. Tests compare these strings where a failure
// should show the channels. For a high-precision image a word holds two 16-bit channels, so the
// four numbers are then the low and high bytes of those.
std::string describe(uint32_t texel) {
    return std::to_string(texel & 0xFF) + "," + std::to_string((texel >> 8) & 0xFF) + "," +
           std::to_string((texel >> 16) & 0xFF) + "," + std::to_string(texel >> 24);
}

// Both images byte for byte, naming the first few pixels that differ (`wordsPerPixel` words each).
void expectSameImage(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const char* nameA,
                     const char* nameB, uint32_t wordsPerPixel = 1) {
    // Comparing further would read past the shorter image. The assertion leaves this helper but
    // not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    uint32_t differing = 0;
    for (uint32_t i = 0; i < a.size(); i++) {
        // Turns a word index into a pixel index. With two words per pixel, word 67 belongs to
        // pixel 33, which is column 1 of row 1.
        const uint32_t pixel = i / wordsPerPixel;
        // The counter goes up just for words that differ, because && skips its right side when
        // they are equal. The first three are printed and the rest are counted for the check at
        // the end.
        if (a[i] != b[i] && differing++ < 3) {
            ADD_FAILURE() << "pixel " << pixel % Size << "," << pixel / Size << ": " << nameA << " " << describe(a[i])
                          << ", " << nameB << " " << describe(b[i]);
        }
    }
    EXPECT_EQ(differing, 0u);
}

// The central comparison. The uber shader works out the key at run time and the specialised one
// has it compiled in, so for each key both must give identical bytes, not merely close ones.
TEST_F(RasterVulkanTest, UberAndSpecialisedPipelinesDrawTheSamePixels) {
    const std::vector<Key> keys = loadKeys();
    // Guards against a fixture that was cut short: with few or no keys the loop would pass while
    // checking next to nothing.
    ASSERT_GE(keys.size(), 50u);
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    // Twice the console's resolution, so that scaled and unscaled LOD differ.
    setResolutionScale(2.0f);
    // Collects the different images as a check on the test itself, since two pipelines that both
    // drew nothing would agree on every key.
    std::set<Image> distinct;
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        // Both modules of the key, as the shader made them, pass the validator.
        std::vector<SpecConstant> constants = {{rpOtherModeL, {key.params.omL}},
                                               {rpOtherModeH, {key.params.omH}},
                                               {rpColorCombinerL, {key.params.ccL}},
                                               {rpColorCombinerH, {key.params.ccH}},
                                               {rpFlagsValue, {key.params.flags}}};
        // Each key uses one vertex and one pixel module, chosen by its flags. Both are specialised
        // by hand here because the validator needs the bytes, which the shader object built below
        // is not asked for.
        for (uint32_t slot : {rasterVertexSpecializerSlot(key.params.flags),
                              rasterPixelSpecializerSlot(key.params.flags, 1)}) {
            std::vector<uint8_t> module;
            ASSERT_TRUE(specialize(cache->specializers()[slot], constants, module, true));
            // SPIR-V is a stream of 32-bit words while the module arrives as bytes. The copy fills
            // the vector exactly because a module's size is a multiple of four.
            std::vector<uint32_t> words(module.size() / 4);
            memcpy(words.data(), module.data(), module.size());
            EXPECT_TRUE(tools.Validate(words)) << "slot " << slot;
        }
        const std::unique_ptr<RasterShader> shader = specialised(key.params);
        ASSERT_TRUE(shader->isValid()) << shader->error;
        // Set before both draws, so that dithering, which depends on the key's colour size,
        // applies equally to the two images.
        setColorSize(key.colorSize);
        const Image uberImage = drawUber(key.params);
        const Image specialisedImage = draw(shader->pipeline.get(), key.params);
        expectSameImage(uberImage, specialisedImage, "uber", "specialised");
        distinct.insert(uberImage);
    }
    // Some keys may well draw alike, so two thirds is asked for: with 50 keys, at least 33
    // different images.
    EXPECT_GE(distinct.size(), keys.size() * 2 / 3) << "most keys draw differently";
}

// Agreement between the pipelines does not show that either is right, so these keys are checked
// against integers worked out by hand. For the two-cycle key, red is ((200 - 20) * 153 + 20 * 256
// + 128) >> 8 = 32788 >> 8 = 128, and blue, with a negative difference, is ((50 - 60) * 153 + 60 *
// 256 + 128) >> 8 = 54.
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
            // The probe is at index 4 * 32 + 6 = 134. Its triangle has one colour at all three
            // corners, so interpolation adds no error and the comparison can be exact.
            EXPECT_EQ(describe(image[ProbeY * Size + ProbeX]), describe(c.texel));
        }
    }
}

// Checks that the blend with the target's old colour is weighted by the alpha the shader gives out
// for that purpose, while the alpha written to the target is the pixel's own.
TEST_F(RasterVulkanTest, MemoryBlendWeighsTheTargetByTheSecondOutput) {
    const std::vector<Key> keys = loadKeys();
    const Key* key = nullptr;
    for (const Key& k : keys) {
        if (k.expect == "memory blend") key = &k;
    }
    ASSERT_NE(key, nullptr);
    // Makes sure the key really takes the path with memory blending; otherwise the numbers below
    // would test something else.
    EXPECT_TRUE(rasterPipelineInput(key->params).blendWithMemory);
    const std::unique_ptr<RasterShader> shader = specialised(key->params);
    ASSERT_TRUE(shader->isValid()) << shader->error;
    // Pixel = primitive colour, weight = its alpha over alpha + (1 - alpha); the target keeps the rest.
    const float weight = 102.0f / 255.0f;
    // With a weight of 0.4 over the clear colour, the expected red is 200 * 0.4 + 40 * 0.6 = 104,
    // green 88 and blue 92.
    const float pixel[3] = {200, 100, 50};
    const float memory[3] = {ClearColor[0] * 255, ClearColor[1] * 255, ClearColor[2] * 255};
    for (const Image& image : {drawUber(key->params), draw(shader->pipeline.get(), key->params)}) {
        const uint32_t texel = image[ProbeY * Size + ProbeX];
        for (uint32_t channel = 0; channel < 3; channel++) {
            const float expected = pixel[channel] * weight + memory[channel] * (1.0f - weight);
            // One step of tolerance, because the blend is done by the GPU's fixed function, whose
            // rounding is not specified bit for bit.
            EXPECT_NEAR(float((texel >> (channel * 8)) & 0xFF), expected, 1.0f) << "channel " << channel;
        }
        EXPECT_EQ(texel >> 24, 102u) << "the target's alpha takes the pixel's";
        EXPECT_EQ(image[0], rgba(40, 80, 120, 255)) << "an untouched pixel keeps the clear colour";
    }
}

// Texel 0 (colour and alpha) in one cycle: (0 - 0) * 0 + texel 0, through the undefined selectors.
constexpr RenderParams Texel0Key = {0x0FFC0079, 0x000001FF, 0, 0, (1u << 3) | (1u << 17)};

// A plainly written sampler over the decoded tile: shift, then clamp, mirror and mask per axis.
double referenceShift(float coordinate, uint32_t shift, uint32_t ul) {
    // Shifts up to 10 divide by 2^shift; from 11 on they multiply by 2^(16 - shift), so 11 means
    // times 32 and 15 times 2. The corner is in quarter texels and is taken off after the shift:
    // coordinate 10 with shift 1 and corner 8 gives 5 - 2 = 3. The shift must not exceed 15, the
    // largest four-bit value.
    const double factor = shift >= 11 ? double(1u << (16 - shift)) : 1.0 / double(1u << shift);
    return double(coordinate) * factor - ul / 4.0;
}

int32_t referenceWrap(int32_t texel, uint32_t cm, uint32_t mask, uint32_t ul, uint32_t lr) {
    // The clamp comes before the mask, and a mask of zero clamps even without the clamp bit, as
    // there is no period to wrap at. `lr` must not be less than `ul`: the subtraction is unsigned
    // and would give a huge limit.
    if ((cm & 2) != 0 || mask == 0) texel = std::clamp<int32_t>(texel, 0, int32_t(lr - ul) / 4);
    if (mask != 0) {
        const int32_t size = 1 << mask;
        // The remainder of a negative number is negative in C++, so the size is added and the
        // remainder taken again: -5 at size 8 gives 3.
        int32_t wrapped = ((texel % size) + size) % size;
        // Taking `wrapped` off first makes the division exact, so the period's number is right for
        // negative texels too. For texel -5 at size 8 it is (-5 - 3) / 8 = -1, odd, and the
        // mirrored result is 8 - 1 - 3 = 4.
        const bool odd = (((texel - wrapped) / size) % 2) != 0;
        if ((cm & 1) != 0 && odd) wrapped = size - 1 - wrapped;
        texel = wrapped;
    }
    return texel;
}

int32_t referenceAxis(float coordinate, uint32_t shift, uint32_t cm, uint32_t mask, uint32_t ul, uint32_t lr) {
    // Floor rather than a plain cast, which would round towards zero and put -0.5 into texel 0
    // instead of texel -1.
    return referenceWrap(int32_t(std::floor(referenceShift(coordinate, shift, ul))), cm, mask, ul, lr);
}

// Each case decodes the same TMEM bytes as one tile, draws it over the whole target, and compares
// every pixel with the texel that the plain CPU functions pick. Point sampling does no arithmetic
// on colours, so the match must be exact.
TEST_F(RasterVulkanTest, PointSampledTilesMatchACpuSamplerOverDecodedTMEM) {
    constexpr uint32_t TileSize = 32;
    const struct {
        const char* name;
        uint8_t fmt, siz;
        uint32_t tlut;
        uint8_t cms, cmt, masks, maskt, shifts, shiftt;
        uint16_t uls, ult, lrs, lrt;
        bool dynamic;
        float scale, offsetS, offsetT;
    } cases[] = {
        {"RGBA16", 0, 2, 0, 0, 0, 5, 5, 0, 0, 0, 0, 124, 124, false, 1.0f, 0.0f, 0.0f},
        {"IA8 with an upper-left corner", 3, 1, 0, 0, 0, 5, 5, 0, 0, 8, 12, 124, 124, false, 1.0f, 0.0f, 0.0f},
        {"CI4 with an RGBA16 palette", 2, 0, 0x8000, 0, 0, 5, 5, 0, 0, 0, 0, 124, 124, false, 1.0f, 0.0f, 0.0f},
        {"clamp at the lower-right corner", 0, 2, 0, 2, 2, 5, 5, 0, 0, 0, 0, 76, 60, false, 1.0f, -6.0f, -3.0f},
        {"mirror at 8 texels", 0, 2, 0, 1, 1, 3, 3, 0, 0, 0, 0, 124, 124, false, 1.0f, -5.0f, 3.0f},
        {"mask wrap at 16 and 4 texels", 3, 1, 0, 0, 0, 4, 2, 0, 0, 0, 0, 124, 124, false, 1.0f, -20.0f, 7.0f},
        {"mask 0 without clamp clamps", 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 80, 40, false, 1.0f, 4.0f, -2.0f},
        {"shift 1", 0, 2, 0, 0, 0, 5, 5, 1, 1, 0, 0, 124, 124, false, 2.0f, 0.0f, 0.0f},
        {"shift 11", 0, 2, 0, 0, 0, 5, 5, 11, 11, 0, 0, 124, 124, false, 1.0f / 32.0f, 0.0f, 0.0f},
        {"dynamic tiles take the tile's modes", 0, 2, 0, 1, 2, 3, 5, 0, 0, 0, 0, 124, 100, true, 1.0f, -9.0f, 2.0f},
    };
    // Hashed bytes, so that adjacent texels rarely look alike and a wrong coordinate is visible.
    std::vector<uint8_t> tmem(4096);
    for (uint32_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t((i * 2654435761u) >> 13);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileDescriptor tile;
        tile.fmt = c.fmt;
        tile.siz = c.siz;
        // The row length in 64-bit words. For 16-bit texels (size code 2) it is (32 << 2) / 16 = 8
        // words, 64 bytes; for 4-bit texels (code 0) it is 2 words, 16 bytes.
        tile.line = uint16_t((TileSize << c.siz) / 16);
        std::vector<uint8_t> decoded(TileSize * TileSize * 4);
        ASSERT_EQ(decodeTMEM(tmem.data(), tile, TileSize, TileSize, c.tlut, decoded.data()), TMEMDecodeResult::Ok);
        setTileTexture(decoded, TileSize, TileSize);
        RDPTile rdpTile = {};
        rdpTile.fmt = c.fmt;
        rdpTile.siz = c.siz;
        rdpTile.masks = c.masks;
        rdpTile.maskt = c.maskt;
        rdpTile.shifts = c.shifts;
        rdpTile.shiftt = c.shiftt;
        rdpTile.uls = c.uls;
        rdpTile.ult = c.ult;
        rdpTile.lrs = c.lrs;
        rdpTile.lrt = c.lrt;
        // With dynamic tiles the key's modes are zero and the tile's count.
        rdpTile.cms = c.dynamic ? c.cms : 0;
        rdpTile.cmt = c.dynamic ? c.cmt : 0;
        GPUTile gpuTile = {};
        gpuTile.textureDimensions[0] = gpuTile.textureDimensions[1] = float(TileSize);
        gpuTile.textureDimensions[2] = 1.0f;
        setTiles(&rdpTile, &gpuTile, 1);
        RenderParams key = Texel0Key;
        // Bit 7 tells the shader to take the modes from the tile; otherwise they sit in the key, S
        // from bit 9 and T from bit 11. Whichever place is not meant to be read holds zeros, so
        // reading the wrong one changes the picture.
        key.flags |= c.dynamic ? (1u << 7) : (uint32_t(c.cms) << 9) | (uint32_t(c.cmt) << 11);
        useQuad(c.scale, c.offsetS, c.offsetT);
        for (const Image& image : drawBoth(key)) {
            uint32_t differing = 0;
            for (uint32_t row = 0; row < Size; row++) {
                for (uint32_t column = 0; column < Size; column++) {
                    // The vertex shader turns y over: row r holds y = Size - r - 0.5.
                    const float x = column + 0.5f, y = Size - row - 0.5f;
                    // In the clamp case, column 31 gives 31.5 - 6 = 25.5, texel 25, which the
                    // corner of 76 / 4 limits to 19; column 0 gives -5.5, texel -6, which is
                    // limited to 0.
                    const int32_t s = referenceAxis(x * c.scale + c.offsetS, c.shifts, c.cms, c.masks, c.uls, c.lrs);
                    const int32_t t = referenceAxis(y * c.scale + c.offsetT, c.shiftt, c.cmt, c.maskt, c.ult, c.lrt);
                    uint32_t expected;
                    // Copies the four decoded bytes as they lie in memory, so the word has the
                    // same channel order as a word read back from the target.
                    memcpy(&expected, &decoded[(uint32_t(t) * TileSize + uint32_t(s)) * 4], 4);
                    const uint32_t actual = image[row * Size + column];
                    if (actual != expected && differing++ < 3) {
                        ADD_FAILURE() << "pixel " << column << "," << row << " (s " << s << ", t " << t
                                      << "): " << describe(actual) << ", expected " << describe(expected);
                    }
                }
            }
            EXPECT_EQ(differing, 0u);
        }
    }
}

// The decoded RGBA16 tile of `tmem` (32x32, line 8).
void decodeRGBA16Tile(const std::vector<uint8_t>& tmem, std::vector<uint8_t>& decoded) {
    // The row of 8 words is 64 bytes, 32 texels of two bytes. The assertion below ends just this
    // helper, so the caller wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    TileDescriptor tile;
    tile.siz = 2;
    tile.line = 8;
    decoded.assign(32 * 32 * 4, 0);
    ASSERT_EQ(decodeTMEM(tmem.data(), tile, 32, 32, 0, decoded.data()), TMEMDecodeResult::Ok);
}

// Repeats the RDP's filters in integer arithmetic on the CPU. Both sides round, perhaps at
// different points, so each channel may be off by one step and no more.
TEST_F(RasterVulkanTest, FilteredTilesMatchACpuFilterWithinOneStep) {
    std::vector<uint8_t> tmem(4096), decoded;
    for (uint32_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t((i * 2654435761u) >> 11);
    ASSERT_NO_FATAL_FAILURE(decodeRGBA16Tile(tmem, decoded));
    setTileTexture(decoded, 32, 32);
    // Mirror on S at 16 texels, clamp on T at 20: the taps cross both edges.
    RDPTile rdpTile = {};
    rdpTile.siz = 2;
    rdpTile.masks = 4;
    rdpTile.maskt = 5;
    rdpTile.lrs = 124;
    rdpTile.lrt = 80;
    GPUTile gpuTile = {};
    gpuTile.textureDimensions[0] = gpuTile.textureDimensions[1] = 32.0f;
    setTiles(&rdpTile, &gpuTile, 1);
    // Offsets that keep every sample away from the rounding of its 1/32-texel step.
    const float scale = 0.7f, offsetS = -3.31f, offsetT = 1.46f;
    useQuad(scale, offsetS, offsetT);
    // The filter field of the other mode word chooses filtering, and bit 4 of the key's flags
    // turns the three-point filter into a bilinear one. The `linear` column says which CPU formula
    // applies.
    const struct {
        const char* name;
        uint32_t omH, flags;
        bool linear;
    } cases[] = {
        {"three-point", 2u << 12, 0, false},
        {"bilinear with the linear flag", 2u << 12, 1u << 4, true},
        {"average filters as three-point", 3u << 12, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderParams key = Texel0Key;
        key.omH = c.omH;
        // Mirror on S from bit 9 and clamp on T from bit 11. The `tap` function below passes the
        // same modes, masks and corners, so the two must be changed together.
        key.flags |= c.flags | (1u << 9) | (2u << 11);
        for (const Image& image : drawBoth(key)) {
            int32_t worst = 0;
            for (uint32_t row = 0; row < Size; row++) {
                for (uint32_t column = 0; column < Size; column++) {
                    // Positions in 1/32 texel, the grid half a texel up and left.
                    const int32_t s = int32_t(std::lround((referenceShift((column + 0.5f) * scale + offsetS, 0, 0) - 0.5) * 32));
                    const int32_t t = int32_t(std::lround((referenceShift((Size - row - 0.5f) * scale + offsetT, 0, 0) - 0.5) * 32));
                    // The arithmetic shift rounds down and the mask keeps a fraction from 0 to 31
                    // that fits it, also below zero: -10 splits into texel -1 and fraction 22, and
                    // -32 + 22 is -10.
                    const int32_t s0 = s >> 5, t0 = t >> 5, fs = s & 31, ft = t & 31;
                    // Each tap is wrapped on its own, after its offset is added. At the mirror
                    // edge texel 15 has 16 as its neighbour, which folds back to 15; wrapping the
                    // base texel first and then adding one would read outside the tile.
                    auto tap = [&](int32_t ds, int32_t dt, uint32_t channel) {
                        const int32_t ws = referenceWrap(s0 + ds, 1, 4, 0, 124);
                        const int32_t wt = referenceWrap(t0 + dt, 2, 5, 0, 80);
                        return int32_t(decoded[(uint32_t(wt) * 32 + uint32_t(ws)) * 4 + channel]);
                    };
                    for (uint32_t channel = 0; channel < 4; channel++) {
                        const int32_t t00 = tap(0, 0, channel), t10 = tap(1, 0, channel);
                        const int32_t t01 = tap(0, 1, channel), t11 = tap(1, 1, channel);
                        int32_t expected;
                        if (c.linear) {
                            // The weights on each axis add up to 32, so the full sum is scaled by
                            // 1024; adding 512 before the shift by 10 rounds to nearest.
                            const int32_t top = t00 * (32 - fs) + t10 * fs, bottom = t01 * (32 - fs) + t11 * fs;
                            expected = (top * (32 - ft) + bottom * ft + 512) >> 10;
                        } else if (fs + ft < 32) {
                            // The upper-left half of the texel square leaves out the opposite tap.
                            // With t00 = 100, t10 = 132, t01 = 100 and both fractions 8, the
                            // result is 100 + ((32 * 8 + 16) >> 5) = 108.
                            expected = t00 + (((t10 - t00) * fs + (t01 - t00) * ft + 16) >> 5);
                        } else {
                            // In the other half the base is the far corner, so the fractions are
                            // measured back from it. The two formulas agree on the diagonal, where
                            // the fractions add up to 32.
                            expected = t11 + (((t01 - t11) * (32 - fs) + (t10 - t11) * (32 - ft) + 16) >> 5);
                        }
                        const int32_t actual = int32_t((image[row * Size + column] >> (channel * 8)) & 0xFF);
                        worst = std::max(worst, std::abs(actual - expected));
                    }
                }
            }
            EXPECT_LE(worst, 1) << "largest difference from the CPU filter";
        }
    }
}

// Draws each tile twice: once from a texture decoded on the CPU and once by letting the shader
// read the raw bytes. The cases run past the end of TMEM on purpose, where addresses must fold
// back into the tile's own 4096-byte slot.
TEST_F(RasterVulkanTest, RawTMEMSamplingEqualsTheDecodedTextureAndStaysInItsSlot) {
    std::vector<uint8_t> pool(2 * 4096);
    for (uint32_t i = 0; i < 4096; i++) pool[i] = uint8_t((i * 2654435761u) >> 9);
    // The next slot's bytes must never show.
    std::fill(pool.begin() + 4096, pool.end(), uint8_t(0xFF));
    // Overwrites both slots in place, which is fine because no draw is pending between calls of
    // `draw`.
    memcpy(tmemPool->map(), pool.data(), pool.size());
    tmemPool->unmap();
    const struct {
        const char* name;
        uint8_t fmt, siz;
        // Counted in 64-bit words. Word 500 is byte 4000, so the second case has just 96 bytes,
        // one and a half rows, before the end; a line of 36 words is 288 bytes, so in the third
        // case row 15 already starts at byte 4320.
        uint16_t tmemWords, lineWords;
        uint32_t width, height;
        // With an offset of 1 the quad shows rows 1 to 32 instead of 0 to 31, which brings the one
        // row past the end of TMEM into view.
        float offsetT;
    } cases[] = {
        // Rows of 128 bytes: row 32 starts at 4096, past the 2048 bytes of each half.
        {"32-bit RGBA, 32x33 with line 16", 0, 3, 0, 16, 32, 33, 1.0f},
        {"RGBA16 starting near the end of TMEM", 0, 2, 500, 8, 32, 32, 0.0f},
        {"IA8 with rows past the end", 3, 1, 0, 36, 32, 32, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileDescriptor tile;
        tile.fmt = c.fmt;
        tile.siz = c.siz;
        tile.tmem = c.tmemWords;
        tile.line = c.lineWords;
        std::vector<uint8_t> decoded(c.width * c.height * 4);
        ASSERT_EQ(decodeTMEM(pool.data(), tile, c.width, c.height, 0, decoded.data()), TMEMDecodeResult::Ok);
        setTileTexture(decoded, c.width, c.height);
        RDPTile rdpTile = {};
        rdpTile.fmt = c.fmt;
        rdpTile.siz = c.siz;
        // The decoder takes words and the shader's tile record bytes, hence the factor of eight
        // here and for the stride.
        rdpTile.address = c.tmemWords * 8;
        rdpTile.stride = c.lineWords * 8;
        // With masks of zero both axes clamp, so these corners decide the last readable texel.
        // They must match the texture's size for the two ways of reading to agree.
        rdpTile.lrs = float((c.width - 1) * 4);
        rdpTile.lrt = float((c.height - 1) * 4);
        GPUTile gpuTile = {};
        gpuTile.textureDimensions[0] = float(c.width);
        gpuTile.textureDimensions[1] = float(c.height);
        gpuTile.flags = GPUTileRawTMEM;
        setTiles(&rdpTile, &gpuTile, 1);
        useQuad(1.0f, 0.0f, c.offsetT);
        // Without the key's flag the raw-TMEM tile reads its decoded texture.
        const RenderParams decodedKey = Texel0Key;
        RenderParams rawKey = Texel0Key;
        // The key's permission to sample beyond plain textures. The tile's flag and this bit must
        // both be set for the shader to read the pool.
        rawKey.flags |= 1u << 8;
        const std::unique_ptr<RasterShader> shader = specialised(rawKey);
        ASSERT_TRUE(shader->isValid()) << shader->error;
        // Drawn while the decoded texture is still bound, as it is blanked right after this for
        // the raw draws.
        const Image expected = drawUber(decodedKey);
        // The raw draws must not read the decoded texture: blank it.
        setTileTexture(std::vector<uint8_t>(decoded.size(), 0), c.width, c.height);
        for (const Image& image : {drawUber(rawKey), draw(shader->pipeline.get(), rawKey)}) {
            expectSameImage(image, expected, "raw", "decoded");
        }
    }
}

// Returns the first key with that label, or null. The pointer refers into `keys`, so the vector
// must outlive it and must not grow meanwhile.
const Key* findKey(const std::vector<Key>& keys, const std::string& expect) {
    for (const Key& k : keys) {
        if (k.expect == expect) return &k;
    }
    return nullptr;
}

// Checks that the first blender cycle's result feeds the second and that each cycle uses its own
// weight: the shade alpha for fog, then the pixel alpha for memory.
TEST_F(RasterVulkanTest, TwoCycleBlenderFogsThenBlendsWithMemory) {
    const std::vector<Key> keys = loadKeys();
    const Key* key = findKey(keys, "two-cycle fog");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(rasterPipelineInput(key->params).blendWithMemory);
    const std::unique_ptr<RasterShader> shader = specialised(key->params);
    ASSERT_TRUE(shader->isValid()) << shader->error;
    // The combiner gives (128, 76, 54, 102) at the probe, whose shade alpha is 153. Cycle 0: pixel
    // by shade alpha over fog (10, 200, 30); cycle 1: that by the pixel's alpha over memory.
    const float pixel[3] = {128, 76, 54}, fog[3] = {10, 200, 30};
    const float memory[3] = {ClearColor[0] * 255, ClearColor[1] * 255, ClearColor[2] * 255};
    const float shadeAlpha = 153.0f / 255.0f, alpha = 102.0f / 255.0f;
    for (const Image& image : {drawUber(key->params), draw(shader->pipeline.get(), key->params)}) {
        const uint32_t texel = image[ProbeY * Size + ProbeX];
        for (uint32_t channel = 0; channel < 3; channel++) {
            // For red this is 128 * 0.6 + 10 * 0.4 = 80.8, and the next line makes it 80.8 * 0.4 +
            // 40 * 0.6 = 56.3. Swapping the two weights would give about 60.1 and fail the
            // tolerance of one step.
            const float fogged = pixel[channel] * shadeAlpha + fog[channel] * (1.0f - shadeAlpha);
            const float expected = fogged * alpha + memory[channel] * (1.0f - alpha);
            EXPECT_NEAR(float((texel >> (channel * 8)) & 0xFF), expected, 1.0f) << "channel " << channel;
        }
    }
}

// For each pair, a key with the general blender and one flagged for the shorter form must give the
// same image in both pipelines. The general uber draw is the reference for the other three.
TEST_F(RasterVulkanTest, FastBlenderFormsDrawAsTheGeneralForm) {
    const std::vector<Key> keys = loadKeys();
    for (const char* form : {"alpha twice", "second cycle"}) {
        SCOPED_TRACE(form);
        const Key* general = findKey(keys, form);
        const Key* fast = findKey(keys, std::string(form) + " fast");
        ASSERT_NE(general, nullptr);
        ASSERT_NE(fast, nullptr);
        // If the flags were equal, the two keys would take the same path and the comparison would
        // prove nothing.
        ASSERT_NE(general->params.flags, fast->params.flags);
        const std::unique_ptr<RasterShader> generalShader = specialised(general->params);
        const std::unique_ptr<RasterShader> fastShader = specialised(fast->params);
        ASSERT_TRUE(generalShader->isValid() && fastShader->isValid());
        const Image expected = drawUber(general->params);
        EXPECT_EQ(draw(generalShader->pipeline.get(), general->params), expected);
        EXPECT_EQ(drawUber(fast->params), expected);
        EXPECT_EQ(draw(fastShader->pipeline.get(), fast->params), expected);
        // Four images that all missed the probe would be equal too, so the probe must have left
        // the clear colour.
        EXPECT_NE(expected[ProbeY * Size + ProbeX], rgba(40, 80, 120, 255)) << "the draw changes the probe";
    }
    // Alpha twice at the probe: the pixel (128, 76, 54) by alpha squared over memory.
    const float alpha = 102.0f / 255.0f, pixel[3] = {128, 76, 54};
    const float memory[3] = {ClearColor[0] * 255, ClearColor[1] * 255, ClearColor[2] * 255};
    const uint32_t texel = drawUber(findKey(keys, "alpha twice fast")->params)[ProbeY * Size + ProbeX];
    for (uint32_t channel = 0; channel < 3; channel++) {
        // The weight is 0.4 * 0.4 = 0.16, which for red gives 128 * 0.16 + 40 * 0.84 = 54.1.
        const float expected = pixel[channel] * alpha * alpha + memory[channel] * (1.0f - alpha * alpha);
        EXPECT_NEAR(float((texel >> (channel * 8)) & 0xFF), expected, 1.0f) << "channel " << channel;
    }
}

// The quad's scale is the number of texels each pixel steps over, and so sets the level of detail.
// One pixel then tells two things: its alpha names the tile that was sampled and its red holds the
// fraction between the levels.
TEST_F(RasterVulkanTest, TextureLODPicksTilesAndFractionWithinTheDrawsTiles) {
    useSlotColourTiles();
    // Colour: the LOD fraction; alpha: texel 0's (or texel 1's), which names its tile.
    const RenderParams texel0Key = {0x0FFC01F9, 0x000000CD, 0, 1u << 16, (1u << 3) | (1u << 17) | (1u << 18)};
    // Differs from the first key just in the combiner word, which puts texel 1 instead of texel 0
    // into the alpha. Between them the two keys show both tiles of the pair.
    RenderParams texel1Key = texel0Key;
    texel1Key.ccL = 0x0FFC01FA;
    // A footprint of 1.5 is level 0 with half a step to the next, so tiles 0 and 1 and about 128.
    // A footprint of 3 is level 1, since 3 / 2 = 1.5 leaves half again. Past the last tile both
    // texels come from it and the fraction stays at 255.
    const struct {
        const char* name;
        float footprint;
        uint32_t tileCount;
        bool lod;
        uint32_t tile0, tile1, fraction;
    } cases[] = {
        {"magnified", 0.5f, 3, true, 0, 1, 0},
        {"between tiles 0 and 1", 1.5f, 3, true, 0, 1, 128},
        {"between tiles 1 and 2", 3.0f, 3, true, 1, 2, 128},
        {"at the last tile", 6.0f, 3, true, 2, 2, 255},
        {"far beyond the draw's tiles", 40.0f, 3, true, 2, 2, 255},
        {"one tile", 3.0f, 1, true, 0, 0, 255},
        {"LOD off", 3.0f, 3, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTileCount(c.tileCount);
        useQuad(c.footprint, 0.0f, 0.0f);
        for (RenderParams key : {texel0Key, texel1Key}) {
            // The level of detail is switched on by a bit in this word, so clearing the word turns
            // it off; tiles 0 and 1 are then used at any footprint.
            if (!c.lod) key.omH = 0;
            const uint32_t tile = key.ccL == texel0Key.ccL ? c.tile0 : c.tile1;
            for (const Image& image : drawBoth(key)) {
                // Any pixel of the quad would do, as footprint and tile colours are the same all
                // over it; the centre keeps away from the edges.
                const uint32_t texel = image[(Size / 2) * Size + Size / 2];
                EXPECT_EQ(texel >> 24, 20 * (tile + 1)) << "the tile";
                EXPECT_NEAR(double(texel & 0xFF), double(c.fraction), 1.0) << "the LOD fraction";
            }
        }
    }
}

// The alpha is a blend of two tile alphas that are 20 apart, so one exact number shows both the
// pair of tiles and the fraction. Each expected value can be worked out from 20 * (i + 1).
TEST_F(RasterVulkanTest, SharpenDetailAndScaledLODFollowTheFootprint) {
    useSlotColourTiles();
    // Alpha: (texel 1 - texel 0) * LOD fraction + texel 0, where tile i's alpha is 20 * (i + 1).
    const RenderParams lerpKey = {0x0F4001C9, 0x000001FF, 0, 1u << 16, (1u << 3) | (1u << 17) | (1u << 18)};
    constexpr uint32_t Sharpen = 1u << 17, Detail = 1u << 18;
    // With detail, level 0 starts at tile 1: footprint 1.5 blends tiles 1 and 2 halfway, 40 + 20 *
    // 0.5 = 50. At a resolution scale of 2 the console's footprint is twice the target's, so 0.75
    // counts as 1.5 and gives 30, while the scaled form keeps 0.75, which is magnified and gives
    // 20.
    const struct {
        const char* name;
        uint32_t modes;
        float footprint, resolutionScale;
        bool scaleLOD;
        uint32_t tileCount, alpha;
    } cases[] = {
        // Fraction 128 - 256: 20 + (40 - 20) * -0.5.
        {"sharpen extrapolates a magnified texel", Sharpen, 0.5f, 1.0f, false, 3, 10},
        {"sharpen leaves a minified texel alone", Sharpen, 1.5f, 1.0f, false, 3, 30},
        {"detail blends a magnified texel towards tile 1", Detail, 0.5f, 1.0f, false, 4, 30},
        {"detail starts the levels at tile 1", Detail, 1.5f, 1.0f, false, 4, 50},
        {"detail, level 1 between tiles 2 and 3", Detail, 3.0f, 1.0f, false, 4, 70},
        {"detail at the last tile", Detail, 6.0f, 1.0f, false, 4, 80},
        {"the console's footprint at twice the resolution", 0, 0.75f, 2.0f, false, 3, 30},
        {"scaled LOD at twice the resolution", 0, 0.75f, 2.0f, true, 3, 20},
        {"the console's footprint, level 1", 0, 1.5f, 2.0f, false, 3, 50},
        {"scaled LOD, level 0", 0, 1.5f, 2.0f, true, 3, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTileCount(c.tileCount);
        // The scale stays in force for the following cases, so each case sets its own.
        setResolutionScale(c.resolutionScale);
        useQuad(c.footprint, 0.0f, 0.0f);
        RenderParams key = lerpKey;
        key.omH |= c.modes;
        // With bit 28 the footprint is taken in target pixels as it is; without it, the footprint
        // is converted to console pixels first.
        key.flags |= c.scaleLOD ? 1u << 28 : 0u;
        for (const Image& image : drawBoth(key)) {
            EXPECT_EQ(image[(Size / 2) * Size + Size / 2] >> 24, c.alpha);
        }
    }
}

// The pixels of a Size x Size quad over tile texels (9, -2) to (25, 14) that differ from a
// framebuffer copy read as `gpuTile` says (scales of 1 or 2, the copy 32 x scale texels a side, the
// tile's S clamp and mirror `cms`, its T wrapping at 32 texels, both ending at texel 31): in copy
// texels the coordinate is scaled, the corner by its own scale, then wrapped, moved and masked.
uint32_t differingCopyTexels(const std::vector<uint32_t>& image, const std::vector<uint8_t>& copy,
                             const RDPTile& tile, const GPUTile& gpuTile, uint32_t cms) {
    // The caller must have drawn with useQuad(0.5f, 9.0f, -2.0f), because those numbers are
    // repeated below rather than passed in.
    const uint32_t width = uint32_t(gpuTile.textureDimensions[0]), height = uint32_t(gpuTile.textureDimensions[1]);
    const int32_t scale[2] = {int32_t(gpuTile.tcScale[0]), int32_t(gpuTile.tcScale[1])};
    const uint32_t uls = uint32_t(tile.uls), ult = uint32_t(tile.ult);
    uint32_t differing = 0;
    for (uint32_t row = 0; row < Size; row++) {
        for (uint32_t column = 0; column < Size; column++) {
            const double u = (column + 0.5) * 0.5 + 9.0, v = (Size - row - 0.5) * 0.5 - 2.0;
            // Coordinate and corner are scaled separately. A corner of 8 is two tile texels: with
            // a corner scale of 2 it takes off 4 copy texels, with a scale of 1 it takes off 2.
            const int32_t s = int32_t(std::floor(u * scale[0] - uls / 4.0 * gpuTile.ulScale[0]));
            const int32_t t = int32_t(std::floor(v * scale[1] - ult / 4.0 * gpuTile.ulScale[1]));
            // The clamp keeps the copy texels of the tile's (124 - ul) / 4 + 1 texels.
            const int32_t lastS = ((124 - int32_t(uls)) / 4 + 1) * scale[0] - 1;
            // For a corner of 8 on an axis of scale 2 the last copy texel is ((124 - 8) / 4 + 1) *
            // 2 - 1 = 59.
            const int32_t lastT = ((124 - int32_t(ult)) / 4 + 1) * scale[1] - 1;
            // Half the scale is 1 for a scale of 2 and 0 for a scale of 1, so the mask grows by
            // one bit just where the copy has twice the texels. The corner has been taken off
            // already, hence the zero, and the limit is multiplied by four because the wrap
            // expects quarter texels.
            const int32_t ws = referenceWrap(s, cms, uint32_t(tile.masks) + uint32_t(scale[0] / 2), 0, uint32_t(lastS * 4));
            const int32_t wt = referenceWrap(t, 0, uint32_t(tile.maskt) + uint32_t(scale[1] / 2), 0, uint32_t(lastT * 4));
            // Moved first and masked after, so a texel pushed past the mask folds to the start: 63
            // moved by 3 under a mask of 63 gives 2. A mask of all ones changes nothing.
            const uint32_t cs = (uint32_t(ws) + gpuTile.texelShift[0]) & gpuTile.texelMask[0];
            const uint32_t ct = (uint32_t(wt) + gpuTile.texelShift[1]) & gpuTile.texelMask[1];
            uint32_t expected;
            // Limits the texel to the copy's last row and column, which also keeps the read inside
            // the vector.
            memcpy(&expected, &copy[(std::min(ct, height - 1) * width + std::min(cs, width - 1)) * 4], 4);
            const uint32_t actual = image[row * Size + column];
            if (actual != expected && differing++ < 3) {
                ADD_FAILURE() << "pixel " << column << "," << row << " (copy texel " << cs << "," << ct
                              << "): " << describe(actual) << ", expected " << describe(expected);
            }
        }
    }
    return differing;
}

// Each case changes one part of how a tile is mapped onto its copy: the move, the mask, the
// corner's scale or the wrapping mode. S has two copy texels per tile texel and T has one, so a
// mix-up of the axes shows.
TEST_F(RasterVulkanTest, FramebufferTilesSampleTheirCopyMovedAndMasked) {
    // A 64x32 copy of a 32x32 tile: two copy texels per tile texel on S, one on T.
    constexpr uint32_t CopyWidth = 64, CopyHeight = 32;
    const std::vector<uint8_t> copy = setHashedTileTexture(CopyWidth, CopyHeight, 17);
    const struct {
        const char* name;
        uint8_t cms, masks;
        uint16_t uls, ult;
        float ulScaleS;
        // The move and mask are in copy texels. In the case that folds, texel 10 becomes (10 + 40)
        // & 31 = 18.
        uint32_t shiftS, shiftT, maskS, maskT;
        uint32_t flags;
    } cases[] = {
        {"wrap at 16 tile texels, moved by (3, 1)", 0, 4, 0, 0, 2.0f, 3, 1, 63, 31, GPUTileFramebuffer},
        {"corner scaled on S only, clamped", 2, 5, 8, 12, 1.0f, 0, 0, ~0u, ~0u, GPUTileFramebuffer},
        {"corner scaled on S, mirrored", 1, 3, 8, 12, 2.0f, 0, 0, ~0u, ~0u, GPUTileFramebuffer},
        {"the mask folds the moved texel", 0, 5, 0, 0, 2.0f, 40, 20, 31, 15, GPUTileFramebuffer},
        // The copy's code leaves the replacement and raw-TMEM meanings of the bits unread.
        {"other bits beside the framebuffer's", 0, 5, 0, 0, 2.0f, 5, 0, 63, 31,
         GPUTileFramebuffer | GPUTileReplacement | GPUTileRawTMEM},
    };
    // Ties the code the shaders compare with to the flag the CPU writes: the two differ in their
    // three lowest bits and nowhere else.
    EXPECT_EQ(FramebufferTileCode ^ 7u, GPUTileFramebuffer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RDPTile rdpTile = {};
        rdpTile.siz = 2;
        rdpTile.masks = c.masks;
        rdpTile.maskt = 5;
        rdpTile.uls = c.uls;
        rdpTile.ult = c.ult;
        rdpTile.lrs = rdpTile.lrt = 124;
        GPUTile gpuTile = {};
        // The scales go with the 64x32 copy of a 32x32 tile. The CPU function reads them from this
        // same record, so it follows any change made here.
        gpuTile.tcScale[0] = 2.0f;
        gpuTile.tcScale[1] = 1.0f;
        gpuTile.ulScale[0] = c.ulScaleS;
        gpuTile.ulScale[1] = 1.0f;
        gpuTile.texelShift[0] = c.shiftS;
        gpuTile.texelShift[1] = c.shiftT;
        gpuTile.texelMask[0] = c.maskS;
        gpuTile.texelMask[1] = c.maskT;
        gpuTile.textureDimensions[0] = float(CopyWidth);
        gpuTile.textureDimensions[1] = float(CopyHeight);
        gpuTile.textureDimensions[2] = 1.0f;
        gpuTile.flags = c.flags;
        setTiles(&rdpTile, &gpuTile, 1);
        // These three numbers are fixed in `differingCopyTexels` as well and must stay the same
        // there.
        useQuad(0.5f, 9.0f, -2.0f);
        RenderParams key = Texel0Key;
        key.flags |= (uint32_t(c.cms) << 9) | (1u << 8);
        for (const Image& image : drawBoth(key)) EXPECT_EQ(differingCopyTexels(image, copy, rdpTile, gpuTile, c.cms), 0u);
    }
}

// Here the tile record is written by TileCopy::describeTile instead of by hand. The pixels drawn
// with it are then compared with a CPU model that uses a separately written record.
TEST_F(RasterVulkanTest, ATileCopyRecordPointsItsTileAtTheTexelsItHolds) {
    // Copies of a 32x32 tile at twice its texels on one or both axes, as the copies record them.
    const struct {
        const char* name;
        uint32_t width, height;
        bool ulScaleS, ulScaleT;
        uint32_t shift[2], mask[2];
        uint8_t cms, masks;
    } cases[] = {
        {"a plain copy at scale 2: the corner in tile texels", 64, 64, true, true, {0, 0}, {~0u, ~0u}, 0, 5},
        {"a plain copy at scale 2 on S, clamped", 64, 32, true, true, {0, 0}, {~0u, ~0u}, 2, 5},
        {"a reinterpretation with its corner in copy texels on S", 64, 64, false, true, {0, 0}, {~0u, ~0u}, 0, 5},
        {"a reinterpretation moved and masked, mirrored", 64, 64, true, false, {5, 9}, {31, 63}, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> texels = setHashedTileTexture(c.width, c.height, 13);
        // The allocated size equals the used size in these cases, so the whole texture is filled
        // with copy texels.
        TileCopy copy;
        copy.width = copy.allocatedWidth = c.width;
        copy.height = copy.allocatedHeight = c.height;
        copy.ulScaleS = c.ulScaleS;
        copy.ulScaleT = c.ulScaleT;
        std::copy_n(c.shift, 2, copy.texelShift);
        std::copy_n(c.mask, 2, copy.texelMask);
        RDPTile rdpTile = {};
        rdpTile.siz = 2;
        rdpTile.masks = c.masks;
        rdpTile.maskt = 5;
        rdpTile.uls = 8;
        rdpTile.ult = 12;
        rdpTile.lrs = rdpTile.lrt = 124;
        GPUTile gpuTile = {};
        // Is told the tile's size of 32x32 texels, from which, with the copy's size, the texels
        // per tile texel follow: 2 for 64 and 1 for 32.
        copy.describeTile(gpuTile, 32, 32);
        gpuTile.flags = GPUTileFramebuffer;
        setTiles(&rdpTile, &gpuTile, 1);
        useQuad(0.5f, 9.0f, -2.0f);
        RenderParams key = Texel0Key;
        key.flags |= (uint32_t(c.cms) << 9) | (1u << 8);
        // What the copy holds, written out: its texels per tile texel, the corner scaled where flagged.
        GPUTile expected = {};
        // This record goes to the CPU side and `gpuTile` to the shader. Passing `gpuTile` to both
        // would let an error of describeTile cancel out.
        expected.tcScale[0] = float(c.width / 32);
        expected.tcScale[1] = float(c.height / 32);
        expected.ulScale[0] = c.ulScaleS ? expected.tcScale[0] : 1.0f;
        expected.ulScale[1] = c.ulScaleT ? expected.tcScale[1] : 1.0f;
        std::copy_n(c.shift, 2, expected.texelShift);
        std::copy_n(c.mask, 2, expected.texelMask);
        expected.textureDimensions[0] = float(c.width);
        expected.textureDimensions[1] = float(c.height);
        for (const Image& image : drawBoth(key)) {
            EXPECT_EQ(differingCopyTexels(image, texels, rdpTile, expected, c.cms), 0u);
        }
    }
}

// An RGBA16 tile of 32x32 texels wrapping at 2^mask on both axes.
RDPTile squareTile(int32_t mask) {
    // The corner of 124 is texel 31, the last of the 32x32 texture. No mode is set here, so an
    // axis wraps at 2^mask unless the key says otherwise.
    RDPTile tile = {};
    tile.siz = 2;
    tile.masks = tile.maskt = mask;
    tile.lrs = tile.lrt = 124;
    return tile;
}

// The record of a decoded 32x32 texture.
GPUTile squareTexture() {
    // Flags and scales stay zero, so the tile is read as an ordinary decoded texture.
    GPUTile texture = {};
    texture.textureDimensions[0] = texture.textureDimensions[1] = 32.0f;
    texture.textureDimensions[2] = 1.0f;
    return texture;
}

// A native sampler leaves wrapping to the GPU, at the texture's edge instead of the tile's mask.
// The tile wraps at 16 and the texture at 32, so the picture tells which of the two addressed the
// texel.
TEST_F(RasterVulkanTest, NativeSamplersFilterWithTheGPUsAddressModes) {
    const std::vector<uint8_t> texels = setHashedTileTexture(32, 32, 12);
    // The tile wraps at 16 texels; a native sampler wraps or mirrors at the texture's 32.
    RDPTile rdpTile = squareTile(4);
    const GPUTile gpuTile = squareTexture();
    const RenderParams bilinear = {Texel0Key.ccL, Texel0Key.ccH, 0, 2u << 12, Texel0Key.flags | (1u << 4)};
    // The sampler number stands in the key, or in the tile when the key asks for dynamic tiles.
    // The place that is not to be read holds zero.
    const struct {
        const char* name;
        uint32_t keyNumber, tileNumber;
        bool dynamic, mirror;
    } cases[] = {
        {"the key's sampler 1 wraps", 1, 0, false, false},
        {"with dynamic tiles the tile's sampler 5 mirrors", 0, 5, true, true},
        {"number 12 addresses as the RDP does", 12, 0, false, false},
    };
    // Magnified, so that the GPU's filter takes the four nearest texels of level 0 alone.
    useQuad(0.7f, 20.2f, -5.7f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rdpTile.nativeSampler = c.tileNumber;
        setTiles(&rdpTile, &gpuTile, 1);
        // The library's linear samplers, less anisotropy: lavapipe's anisotropic filter blurs
        // magnified texels too.
        vlarn::RenderSamplerDescription description;
        description.minFilter = description.magFilter = vlarn::RenderFilter::LINEAR;
        description.addressU = description.addressV =
            c.mirror ? vlarn::RenderTextureAddressMode::MIRROR : vlarn::RenderTextureAddressMode::WRAP;
        description.addressW = vlarn::RenderTextureAddressMode::CLAMP;
        description.anisotropyEnabled = false;
        // Kept in a member so that the sampler outlives this loop: the descriptor still refers to
        // it until the set is released in TearDown.
        samplers.push_back(device->createSampler(description));
        tileSet->descriptorSet->setSampler(tileSet->gTileSampler0, samplers.back().get());
        RenderParams key = bilinear;
        // The number goes in from bit 19 of the flags; bit 7 makes the shader take the tile's
        // number instead.
        key.flags |= (c.keyNumber << 19) | (c.dynamic ? 1u << 7 : 0u);
        const std::vector<Image> images = drawBoth(key);
        // A number outside the native range must behave as if none were given, so the image is
        // compared with that of the plain bilinear key and the GPU-addressed model below is
        // skipped.
        if (c.keyNumber >= NativeSamplerCount) {
            RenderParams own = bilinear;
            for (const Image& image : images) EXPECT_EQ(image, drawUber(own));
            continue;
        }
        // First folds the texel into 0 to 63, two texture widths, also from below zero. Mirroring
        // then reads the second half backwards: 33 gives 30 and -1, folded to 63, gives 0. Plain
        // wrapping gives 1 and 31.
        auto address = [&](int32_t i) {
            const int32_t m = ((i % 64) + 64) % 64;
            return c.mirror ? (m >= 32 ? 63 - m : m) : m % 32;
        };
        for (const Image& image : images) {
            double worst = 0;
            for (uint32_t row = 0; row < Size; row++) {
                for (uint32_t column = 0; column < Size; column++) {
                    // The extra half texel moves from texel centres to the grid on which the
                    // fractions count. S runs from about 20 to 42 and T from about -6 to 16, so
                    // each axis crosses an edge of the texture.
                    const double u = (column + 0.5) * 0.7 + 20.2 - 0.5, v = (Size - row - 0.5) * 0.7 - 5.7 - 0.5;
                    const int32_t s0 = int32_t(std::floor(u)), t0 = int32_t(std::floor(v));
                    const double fs = u - s0, ft = v - t0;
                    for (uint32_t channel = 0; channel < 4; channel++) {
                        auto tap = [&](int32_t ds, int32_t dt) {
                            return double(texels[(address(t0 + dt) * 32 + address(s0 + ds)) * 4 + channel]);
                        };
                        const double expected = (tap(0, 0) * (1 - fs) + tap(1, 0) * fs) * (1 - ft) +
                                                (tap(0, 1) * (1 - fs) + tap(1, 1) * fs) * ft;
                        const double actual = double((image[row * Size + column] >> (channel * 8)) & 0xFF);
                                                worst = std::max(worst, std::abs(actual - expected));
                    }
                }
            }
            // Wider than in the test of the RDP filters, because the GPU computes its own filter
            // weights with limited precision while this model uses doubles.
            EXPECT_LE(worst, 1.5) << "largest difference from the GPU-addressed bilinear filter";
        }
    }
}

// At twice the resolution a draw that is not upscaled must show the same texel in each 2x2 block
// of target pixels, as the console would have drawn one pixel there.
TEST_F(RasterVulkanTest, DrawsNotUpscaledSampleOncePerConsolePixel) {
    const std::vector<uint8_t> texels = setHashedTileTexture(32, 32, 14);
    const RDPTile rdpTile = squareTile(5);
    const GPUTile gpuTile = squareTexture();
    setTiles(&rdpTile, &gpuTile, 1);
    // One texel per target pixel, a quarter texel off the grid.
    useQuad(1.0f, 0.25f, 0.25f);
    const struct {
        const char* name;
        float resolutionScale;
        bool upscale;
    } cases[] = {
        {"upscaled at twice the resolution", 2.0f, true},
        {"not upscaled at twice the resolution", 2.0f, false},
        {"not upscaled at the console's resolution", 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setResolutionScale(c.resolutionScale);
        RenderParams key = Texel0Key;
        // Bit 27 lets the draw sample at each target pixel; without it, samples follow the
        // console's pixel grid.
        key.flags |= c.upscale ? 1u << 27 : 0u;
        for (const Image& image : drawBoth(key)) {
            uint32_t differing = 0;
            for (uint32_t row = 0; row < Size; row++) {
                for (uint32_t column = 0; column < Size; column++) {
                    // The point sampled, in target pixels from the top: the pixel's centre, or, not
                    // upscaled, the centre of the first target pixel of its console pixel (where a
                    // rectangle, drawn half a target pixel right and down of its console edges,
                    // has the coordinate the console gives that pixel).
                    const double scale = c.upscale ? 1.0 : c.resolutionScale;
                    // At scale 2 without upscaling, column 5 becomes floor(2.5) * 2 + 0.5 = 4.5,
                    // the same as column 4. With a scale of 1 the formula gives the pixel's own
                    // centre.
                    const double x = std::floor(column / scale) * scale + 0.5;
                    const double y = std::floor(row / scale) * scale + 0.5;
                    // Rows count from the top and texture T from the bottom, hence the
                    // subtraction. Row 5 at scale 2 gives y = 4.5 and t = floor(32 - 4.5 + 0.25) =
                    // 27. Both results stay within 0 to 31, so no wrapping is needed.
                    const uint32_t s = uint32_t(std::floor(x + 0.25)), t = uint32_t(std::floor(Size - y + 0.25));
                    uint32_t expected;
                    memcpy(&expected, &texels[(t * 32 + s) * 4], 4);
                    if (image[row * Size + column] != expected && differing++ < 3) {
                        ADD_FAILURE() << "pixel " << column << "," << row << ": " << describe(image[row * Size + column])
                                      << ", expected texel " << s << "," << t << " " << describe(expected);
                    }
                }
            }
            EXPECT_EQ(differing, 0u);
        }
    }
}

// Compares images with and without the noise passes. The quad covers a quarter of the target, so
// the rest shows whether the passes stay within the pixels of the draw.
TEST_F(RasterVulkanTest, PostBlendNoiseChangesOnlyTheDrawsPixelsTheSameForAFrame) {
    const std::vector<Key> keys = loadKeys();
    const Key* key = findKey(keys, "shade");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(uber->postBlendNoisePipelineFirst, nullptr);
    ASSERT_NE(uber->postBlendNoisePipelineSecond, nullptr);
    ASSERT_NE(uber->postBlendNoisePipelineThird, nullptr);
    // The quad covers the lower-left 16x16 pixels: rows 16 to 31, columns 0 to 15.
    useQuad(1.0f, 0.0f, 0.0f, 16.0f);
    // Must be drawn before `noisePasses` is filled, since the passes are added to each later draw.
    const Image plain = drawUber(key->params);
    // Columns come from the remainder and rows from the quotient; the quad lies at low y, which is
    // the lower half of the rows.
    auto inside = [](uint32_t i) { return i % Size < 16 && i / Size >= 16; };
    const struct {
        const char* name;
        std::vector<const vlarn::RenderPipeline*> passes;
        // The range that a channel may move by, in 8-bit steps. The two passes together reach from
        // -4 to 3, the single one from -7 to 0.
        int32_t lowest, highest;
    } cases[] = {
        {"first and second", {uber->postBlendNoisePipelineFirst.get(), uber->postBlendNoisePipelineSecond.get()}, -4, 3},
        {"single third", {uber->postBlendNoisePipelineThird.get()}, -7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds plain pointers to pipelines owned by the uber shader, which lives as long as the
        // cache.
        noisePasses = c.passes;
        setFrame(7, 1.0f);
        const Image noisy = drawUber(key->params);
        EXPECT_EQ(drawUber(key->params), noisy) << "the same frame counter gives the same noise";
        uint32_t changed = 0;
        for (uint32_t i = 0; i < noisy.size(); i++) {
            if (!inside(i)) {
                EXPECT_EQ(noisy[i], plain[i]) << "pixel " << i % Size << "," << i / Size << " is not the draw's";
                continue;
            }
            changed += noisy[i] != plain[i] ? 1 : 0;
            for (uint32_t channel = 0; channel < 4; channel++) {
                // Converted to signed before subtracting, as the noise can darken a channel and an
                // unsigned difference would wrap.
                const int32_t d = int32_t((noisy[i] >> (channel * 8)) & 0xFF) - int32_t((plain[i] >> (channel * 8)) & 0xFF);
                if (channel == 3) {
                    EXPECT_EQ(d, 0) << "alpha keeps the draw's";
                } else {
                    EXPECT_GE(d, c.lowest);
                    EXPECT_LE(d, c.highest);
                }
            }
        }
        // Noise may be zero for some pixels, so more than half of the quad's 256 pixels is asked
        // for, not all of them.
        EXPECT_GT(changed, 16u * 16u / 2) << "most of the draw's pixels take noise";
        setFrame(8, 1.0f);
        EXPECT_NE(drawUber(key->params), noisy) << "another frame, other noise";
        setFrame(7, 0.0f);
        EXPECT_EQ(drawUber(key->params), plain) << "no strength, no noise";
    }
}

// Samples at the centres of replacement texels, where a filter has nothing to blend and must
// return the texel itself. A grid that is half a tile texel off would blend neighbours and be seen
// at once.
TEST_F(RasterVulkanTest, ReplacementsSampleTheirTexelCentresAtTheirScale) {
    // A 64x64 replacement of a 32x32 tile, two texels per tile texel, one texel per pixel.
    constexpr uint32_t Replacement = 64;
    const std::vector<uint8_t> texels = setHashedTileTexture(Replacement, Replacement, 15);
    const struct {
        const char* name;
        uint8_t cms, masks;
        uint32_t omH, flags;
        float offsetS;
    } cases[] = {
        {"point, wrapping at 64", 0, 5, 0, 0, 40.0f},
        {"point, mirrored at 32", 1, 4, 0, 0, 7.0f},
        {"bilinear on the centres", 0, 5, 2u << 12, 1u << 4, 40.0f},
        {"three-point on the centres", 1, 4, 2u << 12, 0, 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RDPTile rdpTile = {};
        rdpTile.siz = 2;
        rdpTile.masks = c.masks;
        rdpTile.maskt = 5;
        rdpTile.lrs = rdpTile.lrt = 124;
        GPUTile gpuTile = {};
        // Two replacement texels per tile texel for the coordinate and the corner, and below a
        // mask of all ones, so nothing is moved or folded.
        gpuTile.tcScale[0] = gpuTile.tcScale[1] = 2.0f;
        gpuTile.ulScale[0] = gpuTile.ulScale[1] = 2.0f;
        gpuTile.texelMask[0] = gpuTile.texelMask[1] = ~0u;
        gpuTile.textureDimensions[0] = gpuTile.textureDimensions[1] = float(Replacement);
        gpuTile.textureDimensions[2] = 1.0f;
        gpuTile.flags = GPUTileReplacement;
        setTiles(&rdpTile, &gpuTile, 1);
        useQuad(0.5f, c.offsetS, 0.0f);
        RenderParams key = Texel0Key;
        key.omH = c.omH;
        key.flags |= c.flags | (uint32_t(c.cms) << 9);
        for (const Image& image : drawBoth(key)) {
            int32_t worst = 0;
            for (uint32_t row = 0; row < Size; row++) {
                for (uint32_t column = 0; column < Size; column++) {
                    // The pixel centre lies on the centre of replacement texel 2 * s.
                    const double s = ((column + 0.5) * 0.5 + c.offsetS) * 2.0;
                    // The factors cancel, leaving whole numbers plus one half: row 31 gives 0.5
                    // and row 0 gives 31.5.
                    const double t = ((Size - row - 0.5) * 0.5) * 2.0;
                    // Twice the size: the wraps take one more bit.
                    const int32_t rs = referenceWrap(int32_t(std::floor(s)), c.cms, c.masks + 1u, 0, 252);
                    // The tile's mask of 5 becomes 6 for 64 texels, and the last texel, 63, is 252
                    // in quarters. On S the mirrored case turns at 32: texel 34 is 2 in an odd
                    // period and reads 31 - 2 = 29.
                    const int32_t rt = referenceWrap(int32_t(std::floor(t)), 0, 6, 0, 252);
                    for (uint32_t channel = 0; channel < 4; channel++) {
                        const int32_t expected = texels[(uint32_t(rt) * Replacement + uint32_t(rs)) * 4 + channel];
                        const int32_t actual = int32_t((image[row * Size + column] >> (channel * 8)) & 0xFF);
                        worst = std::max(worst, std::abs(actual - expected));
                    }
                }
            }
            // Point sampling must be exact; the filters may lose one step to rounding.
            EXPECT_LE(worst, c.omH != 0 ? 1 : 0) << "largest difference from the replacement's texel";
        }
    }
}

// The raster library's per-pixel noise word, written plainly.
uint32_t referenceNoise(uint32_t x, uint32_t y, uint32_t frameCount) {
    // Must match the shader's hash bit for bit, including the 32-bit wrap-around of the products.
    // Position and frame counter all enter, so the same pixel of the same frame always gets the
    // same word. The dither takes groups of three bits from it, from bit 8 up.
    uint32_t h = (x * 0x8da6b343u) ^ (y * 0xd8163841u) ^ (frameCount * 0xcb1ab31fu);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// An 8-bit channel on a 16-bit target: up to the next multiple of 8 (at most 255) where its low
// 3 bits exceed the dither value, else as it was.
uint32_t referenceDither(uint32_t channel, uint32_t value) {
    // Channel 43 has low bits 3: a dither value of 3 leaves it at 43 and a value of 2 lifts it to
    // 48. Near the top, 250 with value 1 would become 256 and is held at 255.
    if ((channel & 7) <= value) return channel;
    return std::min((channel / 8 + 1) * 8, 255u);
}

// The undithered image is drawn first; the model then applies the expected dither to it on the
// CPU, so the test does not depend on how the pixel itself was made.
TEST_F(RasterVulkanTest, DitherOnA16BitTargetMatchesACpuModelOfThePatterns) {
    // Indexed by row, then column, with the console pixel's lowest two bits, so the pattern
    // repeats every four pixels from the top-left corner.
    constexpr uint32_t MagicSquare[4][4] = {{0, 6, 1, 7}, {4, 2, 5, 3}, {3, 5, 2, 4}, {7, 1, 6, 0}};
    constexpr uint32_t Bayer[4][4] = {{0, 4, 1, 5}, {4, 0, 5, 1}, {3, 7, 2, 6}, {7, 3, 6, 2}};
    // The same counter that SetUp uploads. The cases must run before `setFrame` changes it at the
    // end of the test.
    constexpr uint32_t Frame = 7;
    setHashedTileTexture(32, 32, 13);
    const RDPTile rdpTile = squareTile(5);
    const GPUTile gpuTile = squareTexture();
    setTiles(&rdpTile, &gpuTile, 1);
    useQuad(1.0f, 0.0f, 0.0f);
    // The two-bit codes of both dither fields. `Second` means the Bayer matrix for colour but the
    // inverted pattern for alpha.
    enum Mode : uint32_t { Pattern = 0, Second = 1, Noise = 2, None = 3 };
    const struct {
        const char* name;
        uint32_t colourMode, alphaMode, colorSize, cycleType;
        float resolutionScale;
    } cases[] = {
        {"magic square, pattern alpha", Pattern, Pattern, 2, 0, 1.0f},
        {"Bayer, inverted pattern alpha", Second, Second, 2, 1, 1.0f},
        {"noise, noise alpha", Noise, Noise, 2, 0, 1.0f},
        {"no colour dither, no alpha dither", None, None, 2, 0, 1.0f},
        {"colour noise: the alpha pattern is the magic square", Noise, Pattern, 2, 0, 1.0f},
        {"no colour dither: the inverted alpha pattern is the magic square's", None, Second, 2, 1, 1.0f},
        {"Bayer, noise alpha", Second, Noise, 2, 0, 1.0f},
        {"the pattern follows console pixels at twice the resolution", Second, Pattern, 2, 0, 2.0f},
        {"a 32-bit target is not dithered", Pattern, Pattern, 3, 0, 1.0f},
        {"an 8-bit target is not dithered", Second, Noise, 1, 0, 1.0f},
        {"copy mode is not dithered", Pattern, Pattern, 2, 2, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setResolutionScale(c.resolutionScale);
        RenderParams key = Texel0Key;
        // Cycle type from bit 20, colour dither from bit 6 and alpha dither from bit 4, the fields
        // the shader reads from this word.
        key.omH = (c.cycleType << 20) | (c.colourMode << 6) | (c.alphaMode << 4);
        // Size 0 turns dithering off for the reference image with the key otherwise unchanged; the
        // case's own size is set right after it.
        setColorSize(0);
        const Image plain = drawUber(key);
        setColorSize(c.colorSize);
        // Dithering needs a 16-bit target, size code 2, and a cycle type other than copy, which is
        // 2. In all other cases the image must equal the plain one.
        const bool dithered = c.colorSize == 2 && c.cycleType != 2;
        uint32_t changed = 0;
        for (const Image& image : drawBoth(key)) {
            uint32_t differing = 0;
            for (uint32_t row = 0; row < Size; row++) {
                for (uint32_t column = 0; column < Size; column++) {
                    // Dithering follows console pixels: at twice the resolution columns 4 and 5
                    // both give x = 2, so a 2x2 block shares one pattern value and one noise word.
                    const uint32_t x = uint32_t(column / c.resolutionScale), y = uint32_t(row / c.resolutionScale);
                    const uint32_t noise = referenceNoise(x, y, Frame);
                    // The Bayer matrix is used just when the colour mode asks for it. With colour
                    // noise or no colour dither the magic square still supplies the alpha pattern,
                    // which is why this depends on the colour mode alone.
                    const uint32_t pattern = c.colourMode == Second ? Bayer[y & 3][x & 3] : MagicSquare[y & 3][x & 3];
                    const uint32_t values[4] = {
                        c.colourMode == Noise ? (noise >> 8) & 7 : pattern,
                        c.colourMode == Noise ? (noise >> 11) & 7 : pattern,
                        c.colourMode == Noise ? (noise >> 14) & 7 : pattern,
                        c.alphaMode == Second ? 7 - pattern : c.alphaMode == Noise ? (noise >> 17) & 7 : pattern};
                    const uint32_t before = plain[row * Size + column];
                    uint32_t expected = 0;
                    for (uint32_t channel = 0; channel < 4; channel++) {
                        const uint32_t value = (before >> (channel * 8)) & 0xFF;
                        // Colour and alpha are switched separately: either one may be off while
                        // the other is dithered.
                        const bool on = dithered && (channel < 3 ? c.colourMode : c.alphaMode) != None;
                        expected |= (on ? referenceDither(value, values[channel]) : value) << (channel * 8);
                    }
                    const uint32_t actual = image[row * Size + column];
                    changed += actual != before ? 1 : 0;
                    if (actual != expected && differing++ < 3) {
                        ADD_FAILURE() << "pixel " << column << "," << row << ": " << describe(actual) << ", expected "
                                      << describe(expected) << " from " << describe(before);
                    }
                }
            }
            EXPECT_EQ(differing, 0u);
        }
        // An image that was not dithered at all would differ from the model, but this also shows
        // that the textures used give the dither enough to do.
        if (dithered && (c.colourMode != None || c.alphaMode != None)) {
            EXPECT_GT(changed, Size * Size / 2) << "the dither changes many pixels";
        }
    }
    // Noise follows the frame counter.
    RenderParams noiseKey = Texel0Key;
    noiseKey.omH = (Noise << 6) | (Noise << 4);
    setResolutionScale(1.0f);
    setColorSize(2);
    // Drawn with the starting counter; the next draw differs in nothing but the counter, so any
    // change comes from the noise.
    const Image frame7 = drawUber(noiseKey);
    setFrame(8, 1.0f);
    EXPECT_NE(drawUber(noiseKey), frame7);
}

// Runs the same fixture on a target with 16 bits per channel, whose images hold two words per
// pixel.
class RasterHighPrecisionVulkanTest : public RasterVulkanTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which makes the shader library and the colour target
        // from this flag.
        highPrecisionTargets = true;
        RasterVulkanTest::SetUp();
    }
};

TEST_F(RasterHighPrecisionVulkanTest, UberAndSpecialisedPipelinesDrawTheSamePixels) {
    const std::vector<Key> keys = loadKeys();
    setResolutionScale(2.0f);
    // Every other key of the fixture, with high-precision colour.
    for (size_t i = 0; i < keys.size(); i += 2) {
        SCOPED_TRACE(keys[i].name);
        RenderParams params = keys[i].params;
        // Bit 29 tells the shaders to keep high-precision colour. It belongs with the
        // high-precision target, so the tests of this fixture add it to each key.
        params.flags |= 1u << 29;
        setColorSize(keys[i].colorSize);
        const std::vector<Image> images = drawBoth(params);
        // `drawBoth` returns nothing when the specialised shader is invalid, and the next line
        // would then index an empty list.
        ASSERT_EQ(images.size(), 2u);
        // Two words per pixel, so that the reported positions are those of pixels.
        expectSameImage(images[0], images[1], "uber", "specialised", 2);
    }
}

// The same products as in the 8-bit tests but without the rounding at each step, to show that
// fractions survive from the combiner through both blender cycles into the target.
TEST_F(RasterHighPrecisionVulkanTest, TheCombinerAndTheBlenderKeepTheirFractions) {
    const std::vector<Key> keys = loadKeys();
    const float memory[3] = {ClearColor[0] * 255, ClearColor[1] * 255, ClearColor[2] * 255};
    // The two-cycle lerp at the probe, unrounded: (prim - env) * 153 / 256 + env, alpha prim's.
    const double lerp[3] = {180 * 153 / 256.0 + 20, 60 * 153 / 256.0 + 40, -10 * 153 / 256.0 + 60};
    double fogged[4];
    for (uint32_t i = 0; i < 3; i++) {
        // 0.6 is the shade alpha 153 / 255 and 0.4 the pixel alpha 102 / 255. Red starts at
        // 127.58, becomes 80.55 over fog and ends at 56.22 over memory, where whole steps would
        // show 56.
        const double overFog = lerp[i] * 0.6 + (i == 0 ? 10 : i == 1 ? 200 : 30) * 0.4;
        fogged[i] = overFog * 0.4 + memory[i] * 0.6;
    }
    fogged[3] = 102;
    const struct {
        const char* expect;
        double rgba[4];
    } cases[] = {
        // Each channel of the primitive times the shade (51, 102, 153, 153) over 256, unrounded.
        {"primitive times shade", {200 * 51 / 256.0, 100 * 102 / 256.0, 50 * 153 / 256.0, 102 * 153 / 256.0}},
        // Cycle 0 by the shade alpha (0.6) over fog, cycle 1 by the pixel's alpha (0.4) over memory.
        {"two-cycle fog", {fogged[0], fogged[1], fogged[2], fogged[3]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        const Key* key = findKey(keys, c.expect);
        ASSERT_NE(key, nullptr);
        RenderParams params = key->params;
        params.flags |= 1u << 29;
        for (const Image& image : drawBoth(params)) {
            ASSERT_EQ(image.size(), 2u * Size * Size);
            // The probe's index is doubled because each pixel takes two words: red and green in
            // the first, blue and alpha in the second.
            const uint32_t* pixel = &image[(ProbeY * Size + ProbeX) * 2];
            for (uint32_t channel = 0; channel < 4; channel++) {
                // Half the channel number chooses the word and its lowest bit the half of it; the
                // shift is done before the mask. Alpha, channel 3, is the upper half of the second
                // word.
                const uint32_t word = pixel[channel / 2] >> ((channel % 2) * 16) & 0xFFFF;
                // In 1/255 steps: well inside the half step that rounding to 8 bits would lose.
                EXPECT_NEAR(word * 255.0 / 65535.0, c.rgba[channel], 0.03) << "channel " << channel;
            }
        }
    }
}

// Texels of a texture of 16 bits per channel (a replacement, a copy of a high-precision target):
// whole steps on a standard target, their fractions kept with high-precision colour.
class RasterTexelPrecisionVulkanTest : public RasterVulkanTest {
protected:
    // Shared by the two tests below, which differ in the target's precision alone. The flag
    // chooses the key's bit, the way the expected texels are rounded, the way a pixel is read back
    // and the tolerance.
    void expectTexelsMatchACpuSampler() {
        std::vector<uint16_t> texels(32 * 32 * 4);
        for (uint32_t i = 0; i < texels.size(); i++) texels[i] = uint16_t((i * 2654435761u) >> 9);
        tileTextures[0] = texture(32, 32, vlarn::RenderFormat::R16G16B16A16_UNORM);
        list->begin();
        // Four channels of two bytes make eight bytes per texel, twice the size that the other
        // tile textures use.
        recordUpload(tileTextures[0].get(), texels.data(), 32, 32, 8, vlarn::RenderFormat::R16G16B16A16_UNORM,
                     vlarn::RenderTextureLayout::SHADER_READ);
        submitAndWait();
        tileSet->descriptorSet->setTexture(tileSet->gTileTexture0, tileTextures[0].get(),
                                           vlarn::RenderTextureLayout::SHADER_READ);
        const RDPTile rdpTile = squareTile(5);
        const GPUTile gpuTile = squareTexture();
        setTiles(&rdpTile, &gpuTile, 1);
        // Kept as doubles for the CPU model and narrowed just for the vertices. They are the
        // values of the test of the RDP filters, which keep samples away from the rounding of the
        // 1/32 step.
        const double scale = 0.7, offsetS = -3.31, offsetT = 1.46;
        useQuad(float(scale), float(offsetS), float(offsetT));
        const bool fractions = highPrecisionTargets;
        for (bool bilinear : {false, true}) {
            SCOPED_TRACE(bilinear ? "bilinear" : "point sampled");
            RenderParams key = Texel0Key;
            key.omH = bilinear ? 2u << 12 : 0u;
            key.flags |= (fractions ? 1u << 29 : 0u) | (bilinear ? 1u << 4 : 0u);
            for (const Image& image : drawBoth(key)) {
                double worst = 0;
                for (uint32_t row = 0; row < Size; row++) {
                    for (uint32_t column = 0; column < Size; column++) {
                        const double u = (column + 0.5) * scale + offsetS, v = (Size - row - 0.5) * scale + offsetT;
                        for (uint32_t channel = 0; channel < 4; channel++) {
                            auto tap = [&](int32_t s, int32_t t) {
                                const int32_t ws = referenceWrap(s, 0, 5, 0, 124), wt = referenceWrap(t, 0, 5, 0, 124);
                                const double value = texels[(uint32_t(wt) * 32 + uint32_t(ws)) * 4 + channel] * 255.0 / 65535.0;
                                // On a standard target a texel is rounded to a whole 8-bit step
                                // before any filtering: 30000 is 116.73 and counts as 117. With
                                // high precision it stays 116.73.
                                return fractions ? value : std::round(value);
                            };
                            double expected;
                            if (bilinear) {
                                // The position is still rounded to 1/32 texel in both modes; the
                                // added precision concerns the colours, not the coordinates.
                                const int32_t s = int32_t(std::lround((u - 0.5) * 32)), t = int32_t(std::lround((v - 0.5) * 32));
                                const int32_t s0 = s >> 5, t0 = t >> 5;
                                const double fs = (s & 31) / 32.0, ft = (t & 31) / 32.0;
                                expected = (tap(s0, t0) * (1 - fs) + tap(s0 + 1, t0) * fs) * (1 - ft) +
                                           (tap(s0, t0 + 1) * (1 - fs) + tap(s0 + 1, t0 + 1) * fs) * ft;
                                // The filter's result is rounded once more to a whole step, half
                                // upwards, as the integer filter does by adding half before its
                                // shift.
                                if (!fractions) expected = std::floor(expected + 0.5);
                            } else {
                                expected = tap(int32_t(std::floor(u)), int32_t(std::floor(v)));
                            }
                            const uint32_t pixel = row * Size + column;
                            // Both layouts are brought to 1/255 steps: a 16-bit channel is scaled
                            // by 255 / 65535, an 8-bit one is already in them.
                            const double actual =
                                fractions ? (image[pixel * 2 + channel / 2] >> ((channel % 2) * 16) & 0xFFFF) * 255.0 / 65535.0
                                          : double((image[pixel] >> (channel * 8)) & 0xFF);
                            worst = std::max(worst, std::abs(actual - expected));
                        }
                    }
                }
                // Fractions: well inside the half step that whole steps lose.
                EXPECT_LE(worst, fractions ? 0.03 : bilinear ? 1.0 : 0.0) << "largest difference from the CPU sampler";
            }
        }
    }
};

// The same check with the high-precision library and target; the flag is set before the base SetUp
// for the same reason as above.
class RasterHighPrecisionTexelVulkanTest : public RasterTexelPrecisionVulkanTest {
protected:
    void SetUp() override {
        highPrecisionTargets = true;
        RasterTexelPrecisionVulkanTest::SetUp();
    }
};

// Reads 16-bit texels onto an 8-bit target, where point samples must match exactly after rounding
// and filtered ones within one step.
TEST_F(RasterTexelPrecisionVulkanTest, TexelsOfMoreThanEightBitsTakeWholeSteps) { expectTexelsMatchACpuSampler(); }

TEST_F(RasterHighPrecisionTexelVulkanTest, TexelsOfMoreThanEightBitsKeepTheirFractions) {
    expectTexelsMatchACpuSampler();
}

} // namespace
} // namespace QELD::test
