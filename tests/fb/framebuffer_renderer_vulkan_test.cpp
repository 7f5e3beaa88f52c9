// The framebuffer renderer on lavapipe with the validation layer: a workload of two pairs (a fill
// and a flat-shaded triangle into one target, a fill and a textured rectangle into another) drawn
// through the uber pipelines, the per-draw tile sets and the TMEM pool, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qeld/fb/framebuffer_renderer.h"
#include "qeld/fb/pair_placement.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/fb/render_target_manager.h"
#include "qeld/fb/rsp_processor.h"
#include "qeld/fb/workload_data_sets.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/textures/texture_table.h"
#include "rsp_vulkan_fixture.h"

namespace QELD::test {
namespace {

constexpr uint32_t Size = 32;
constexpr RenderParams ShadeFlatKey = {0xFFFE793C, 0x00FFFFFF, 0, 0, 0};
constexpr RenderParams Texel0Key = {0x0FFC0079, 0x000001FF, 0, 0, (1u << 3) | (1u << 17)};
constexpr RenderParams FillKey = {0, 0, 0, 3u << 20, 0};

/// Draw indices of the fixture.
enum : uint32_t { FillA, Triangle, FillB, Rectangle, DrawCount };

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

class FramebufferRendererVulkanTest : public ShaderLibraryVulkanTest {
protected:
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeLibrary());
        worker = std::make_unique<vlarn::RenderWorker>(device.get(), "test", vlarn::RenderCommandListType::DIRECT);
        cache = std::make_unique<RasterShaderCache>(1, 3);
        cache->setup(device.get(), vlarn::RenderShaderFormat::SPIRV, library.get(), samples(1));
        ASSERT_NE(cache->uberShader(), nullptr);
        cache->uberShader()->waitForPipelines();
        renderer = std::make_unique<FramebufferRenderer>(worker.get(), library.get());
        ASSERT_FALSE(renderer->descriptorIndexing()) << "lavapipe draws through the tile sets";
        framebuffers = std::make_unique<TargetFramebufferCache>(device.get());
        for (uint32_t i = 0; i < 2; i++) {
            colors[i] = std::make_unique<RenderTarget>(0x100000 * (i + 1), RenderTarget::Color, samples(1), false);
            colors[i]->setupColor(worker.get(), Size, Size);
        }
        depthTarget = std::make_unique<RenderTarget>(0x300000, RenderTarget::Depth, samples(1), false);
        depthTarget->setupDepth(worker.get(), Size, Size);
        makeTexture();
    }

    void TearDown() override {
        testZStore.clear();
        testZIndices.reset();
        renderer.reset();
        table.reset();
        for (auto& buffer : buffers) buffer.reset();
        framebuffers.reset();
        depthTarget.reset();
        for (auto& target : colors) target.reset();
        cache.reset();
        worker.reset();
        ShaderLibraryVulkanTest::TearDown();
    }

    std::unique_ptr<vlarn::RenderBuffer>& upload(uint32_t index, const void* data, uint64_t size,
                                                 vlarn::RenderBufferFlags flags) {
        buffers[index] = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(size, flags));
        if (data != nullptr) {
            std::memcpy(buffers[index]->map(), data, size);
            buffers[index]->unmap();
        }
        return buffers[index];
    }

    /// Slot 0 of the texture table: a 4x4 texture whose texel (s, t) is (40 s + 20, 40 t + 20, 200, 255).
    void makeTexture() {
        std::vector<uint32_t> texels(16);
        for (uint32_t t = 0; t < 4; t++) {
            for (uint32_t s = 0; s < 4; s++) texels[t * 4 + s] = rgba(40 * s + 20, 40 * t + 20, 200, 255);
        }
        auto entry = std::make_unique<Texture>();
        entry->texture = texture(4, 4, vlarn::RenderFormat::R8G8B8A8_UNORM);
        entry->width = entry->height = 4;
        list->begin();
        recordUpload(entry->texture.get(), texels.data(), 4, 4, 4, vlarn::RenderFormat::R8G8B8A8_UNORM,
                     vlarn::RenderTextureLayout::SHADER_READ);
        submitAndWait();
        table = std::make_unique<TextureTable>();
        table->add(0x1234, 1, std::move(entry));
    }

    FramebufferPairParams pair(uint32_t index) {
        FramebufferPairParams p;
        TargetFramebuffer& entry = framebuffers->get({{0x100000 * (index + 1), Size, 3, 0}, {0x300000, Size, 2, 1}, 0},
                                                     colors[index].get(), depthTarget.get());
        p.targets = {colors[index].get(), depthTarget.get(), entry.framebuffer.get(), entry.depthReadFramebuffer.get()};
        p.workload = &workload;
        p.pairIndex = index;
        p.nativeWidth = Size;
        p.targetWidth = p.targetHeight = Size;
        p.rasterShaderCache = cache.get();
        p.forceUberShaders = true;
        p.colorSize = 3;
        return p;
    }

    /// The workload: per pair one projection of rectangles (its fill and, in pair 1, the
    /// rectangle) and, in pair 0, one of raw triangles.
    void makeWorkload() {
        workload.drawCalls.resize(DrawCount);
        const FixedRect whole(0, 0, Size * 4, Size * 4);
        for (uint32_t d = 0; d < DrawCount; d++) {
            PairDrawCall& call = workload.drawCalls[d];
            call.drawIndex = d;
            call.scissor = whole;
        }
        workload.drawCalls[FillA].params = FillKey;
        workload.drawCalls[FillA].rect = whole;
        workload.drawCalls[FillA].fillValue = 0x336699FF;
        workload.drawCalls[FillB].params = FillKey;
        workload.drawCalls[FillB].rect = whole;
        workload.drawCalls[FillB].fillValue = 0x102030FF;
        PairDrawCall& triangle = workload.drawCalls[Triangle];
        triangle.params = ShadeFlatKey;
        triangle.triangleCount = 1;
        triangle.firstRawVertex = 0;
        PairDrawCall& rectangle = workload.drawCalls[Rectangle];
        rectangle.params = Texel0Key;
        rectangle.triangleCount = 2;
        rectangle.firstRawVertex = 3;
        rectangle.rect = FixedRect(16 * 4, 8 * 4, 24 * 4, 16 * 4);
        rectangle.firstTile = 0;
        rectangle.tileCount = 1;

        workload.pairs.resize(2);
        for (uint32_t i = 0; i < 2; i++) workload.pairs[i].scissor = whole;
        auto projection = [&](uint32_t type, std::vector<uint32_t> calls) {
            PairProjection p;
            p.type = type;
            p.scissor = whole;
            p.drawCalls = std::move(calls);
            return p;
        };
        workload.pairs[0].projections = {projection(Rectangles, {FillA}), projection(RawTriangles, {Triangle})};
        workload.pairs[1].projections = {projection(Rectangles, {FillB, Rectangle})};

        // GPU records indexed by draw index and tile.
        std::vector<RDPParams> rdp(DrawCount, RDPParams{});
        std::vector<RenderParams> keys(DrawCount);
        for (uint32_t d = 0; d < DrawCount; d++) keys[d] = workload.drawCalls[d].params;
        rdpTile = RDPTile{};
        rdpTile.siz = 3;
        rdpTile.lrs = rdpTile.lrt = 3 * 4;
        gpuTile = GPUTile{};
        gpuTile.textureDimensions[0] = gpuTile.textureDimensions[1] = 4.0f;
        gpuTile.textureDimensions[2] = 1.0f;
        gpuTile.textureIndex = 0;
        FramebufferWorkloadBuffers& b = workload.buffers;
        b.rdpParams = upload(0, rdp.data(), rdp.size() * sizeof(RDPParams), vlarn::RenderBufferFlag::STORAGE).get();
        b.extraParams = upload(1, keys.data(), keys.size() * sizeof(RenderParams), vlarn::RenderBufferFlag::STORAGE).get();
        b.rdpTiles = upload(2, &rdpTile, sizeof(rdpTile), vlarn::RenderBufferFlag::STORAGE).get();
        b.gpuTiles = upload(3, &gpuTile, sizeof(gpuTile), vlarn::RenderBufferFlag::STORAGE).get();
        workload.tiles = {&gpuTile, 1, &rdpTile, 1};
        b.rawVertexCount = 9;
        b.rawPositions = upload(4, nullptr, 9 * 16, vlarn::RenderBufferFlag::VERTEX).get();
        b.rawTexcoords = upload(5, nullptr, 9 * 8, vlarn::RenderBufferFlag::VERTEX).get();
        b.rawColors = upload(6, nullptr, 9 * 16, vlarn::RenderBufferFlag::VERTEX).get();
    }

    /// Writes the raw vertices: positions are given in target pixels (y down) and turned into what
    /// the command's screen scale and offset place there.
    void writeVertices() {
        struct V {
            float x, y, s, t;
            float color[4];
        };
        const float green[4] = {0.2f, 0.8f, 0.4f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The triangle's corners lie off the pixel centres: it covers centre (cx, cy) exactly when
        // cx > 4.25, cy > 4.25 and cx + cy < 32.5.
        const V vertices[9] = {
            {4.25f, 4.25f, 0, 0, {}}, {28.25f, 4.25f, 0, 0, {}}, {4.25f, 28.25f, 0, 0, {}},
            {16, 8, 0, 0, {}},        {24, 8, 4, 0, {}},         {16, 16, 0, 4, {}},
            {24, 8, 4, 0, {}},        {24, 16, 4, 4, {}},        {16, 16, 0, 4, {}},
        };
        const DrawCommand* commands[9];
        for (const DrawCommand& command : renderer->commands()) {
            if (command.type == DrawCommandType::RawTriangles) commands[0] = commands[1] = commands[2] = &command;
            if (command.type == DrawCommandType::Rectangles) {
                for (uint32_t i = 3; i < 9; i++) commands[i] = &command;
            }
        }
        std::vector<float> positions, texcoords, colours;
        for (uint32_t i = 0; i < 9; i++) {
            const V& v = vertices[i];
            const DrawCommand& c = *commands[i];
            const float ndcX = 2.0f * v.x / Size - 1.0f, ndcY = 1.0f - 2.0f * v.y / Size;
            positions.insert(positions.end(), {(ndcX - c.screenOffset[0]) / c.screenScale[0],
                                               (ndcY - c.screenOffset[1]) / c.screenScale[1], 0.5f, 1.0f});
            texcoords.insert(texcoords.end(), {v.s, v.t});
            colours.insert(colours.end(), i < 3 ? green : white, (i < 3 ? green : white) + 4);
        }
        std::memcpy(buffers[4]->map(), positions.data(), positions.size() * 4);
        buffers[4]->unmap();
        std::memcpy(buffers[5]->map(), texcoords.data(), texcoords.size() * 4);
        buffers[5]->unmap();
        std::memcpy(buffers[6]->map(), colours.data(), colours.size() * 4);
        buffers[6]->unmap();
    }

    std::vector<uint32_t> readTarget(uint32_t index) {
        vlarn::RenderCommandList* commands = worker->commandList.get();
        commands->begin();
        auto buffer = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(Size * Size * 4));
        const vlarn::RenderTextureBarrier toCopy = {colors[index]->texture.get(), vlarn::RenderTextureLayout::COPY_SOURCE};
        commands->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
        commands->copyTextureRegion(vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                        buffer.get(), vlarn::RenderFormat::R8G8B8A8_UNORM, Size, Size, 1, Size),
                                    vlarn::RenderTextureCopyLocation::Subresource(colors[index]->texture.get()), 0, 0,
                                    0, nullptr);
        commands->end();
        worker->execute();
        worker->wait();
        return contents<uint32_t>(buffer.get(), Size * Size);
    }

    /// A vertex-test-Z scene: the fixture's workload plus a perspective projection of `viewport`
    /// whose first draw writes depth with `depthTriangles` blue triangles from face 0, then a block
    /// testing `testVertex` (its face triple right after them) around a red quad of the next six
    /// faces. The vertices from `firstRed` on are red.
    /// `origin` anchors the projection and its draws' scissors (2048: centred).
    void makeTestZScene(const ViewportRecord& viewport, uint32_t depthTriangles, uint32_t testVertex,
                        const std::vector<uint32_t>& faces, uint32_t vertexCount, uint32_t firstRed,
                        uint16_t origin = NoOrigin) {
        makeWorkload();
        constexpr RenderParams DepthWriteKey = {ShadeFlatKey.ccL, ShadeFlatKey.ccH, 0x20, 0, 0};
        PairDrawCall depth = workload.drawCalls[Triangle];
        depth.params = DepthWriteKey;
        depth.triangleCount = depthTriangles;
        depth.firstFaceIndex = 0;
        PairDrawCall start = workload.drawCalls[Triangle];
        start.kind = 1;
        start.testZVertex = testVertex;
        start.firstFaceIndex = 3 * depthTriangles;
        PairDrawCall redQuad = workload.drawCalls[Triangle];
        redQuad.triangleCount = 2;
        redQuad.firstFaceIndex = 3 * depthTriangles + 3;
        PairDrawCall end = workload.drawCalls[Triangle];
        end.kind = 2;
        for (PairDrawCall* call : {&depth, &redQuad}) call->scissorLeftOrigin = call->scissorRightOrigin = origin;
        const uint32_t first = uint32_t(workload.drawCalls.size());
        workload.drawCalls.insert(workload.drawCalls.end(), {depth, start, redQuad, end});
        workload.viewports = {PairViewport{viewport}};
        workload.viewports[0].origin = origin;
        PairProjection projection;
        projection.type = Perspective;
        projection.scissor = workload.pairs[0].scissor;
        projection.drawCalls = {first, first + 1, first + 2, first + 3};
        workload.pairs[0].projections = {workload.pairs[0].projections[0], projection};

        testZStore.device = device.get();
        FramebufferWorkloadBuffers& b = workload.buffers;
        b.faceIndices = testZStore.source(faces.data(), faces.size() * 4, vlarn::RenderFormat::UNKNOWN,
                                          vlarn::RenderBufferFlag::INDEX)
                            .buffer;
        b.faceIndexCount = uint32_t(faces.size());
        testZIndices = device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(
            64, vlarn::RenderBufferFlag::STORAGE | vlarn::RenderBufferFlag::UNORDERED_ACCESS |
                    vlarn::RenderBufferFlag::INDEX));
        b.testZIndices = testZIndices.get();
        b.testZIndexCount = 16;
        const std::vector<float> texcoords(2 * vertexCount, 0.0f);
        const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1};
        std::vector<float> colours;
        for (uint32_t v = 0; v < vertexCount; v++) {
            const float* colour = v < firstRed ? blue : red;
            colours.insert(colours.end(), colour, colour + 4);
        }
        b.texcoords = testZStore.source(texcoords.data(), texcoords.size() * 4, vlarn::RenderFormat::UNKNOWN,
                                        vlarn::RenderBufferFlag::VERTEX)
                          .buffer;
        b.colors = testZStore.source(colours.data(), colours.size() * 4, vlarn::RenderFormat::UNKNOWN,
                                     vlarn::RenderBufferFlag::VERTEX)
                       .buffer;
        b.vertexCount = vertexCount;
    }

    /// A 16-pixel-wide game on the 32-pixel target (two target pixels per console pixel across,
    /// one down) under a tall projection: two depth quads, a red quad and a test vertex.
    void makeWideTestZScene(uint16_t origin) {
        makeTestZScene({{8, 16, 0.5f, 0}, {8, 16, 0.5f, 0}}, 4, 12,
                       {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6, 12, 12, 12, 8, 9, 10, 9, 11, 10}, 13, 8, origin);
    }
    FramebufferPairParams wideTarget() {
        FramebufferPairParams params = pair(0);
        params.nativeWidth = 16;
        params.resolutionScale[0] = 2.0f;
        params.resolutionScale[1] = 1.0f;
        return params;
    }
    /// Console pixels: depth quads at `left` depth over x 0 to 11 and at `right` over 11 to 16, the
    /// red quad from (1, 4) to (5, 12), the test vertex at (testX, 16) of depth 0.4.
    static std::vector<float> wideTestZPositions(float left, float right, float testX) {
        return {0,  0, left, 1,  11, 0, left, 1,  0,  32, left, 1,  11, 32, left, 1,
                11, 0, right, 1, 16, 0, right, 1, 11, 32, right, 1, 16, 32, right, 1,
                1,  4, 0.1f, 1,  5,  4, 0.1f, 1,  1,  12, 0.1f, 1,  5,  12, 0.1f, 1,
                testX, 16, 0.4f, 1};
    }

    /// Draws the scene's pair with these screen positions; the red and the blue pixels of its target.
    std::pair<uint32_t, uint32_t> drawTestZScene(const std::vector<float>& positions, const FramebufferPairParams& params) {
        workload.buffers.screenPositions = testZStore.source(positions.data(), positions.size() * 4,
                                                             vlarn::RenderFormat::UNKNOWN, vlarn::RenderBufferFlag::VERTEX)
                                               .buffer;
        worker->commandList->begin();
        renderer->copyTextureTable(*table);
        renderer->renderWorkload(worker.get(), workload, {params}, {}, nullptr, false, samples(1));
        worker->commandList->end();
        renderer->waitForUploads();
        worker->execute();
        worker->wait();
        uint32_t redPixels = 0, bluePixels = 0;
        for (uint32_t p : readTarget(0)) {
            redPixels += p == rgba(255, 0, 0, 255);
            bluePixels += p == rgba(0, 0, 255, 255);
        }
        return {redPixels, bluePixels};
    }

    RSPSourceStore testZStore;
    std::unique_ptr<vlarn::RenderBuffer> testZIndices;
    std::unique_ptr<vlarn::RenderWorker> worker;
    std::unique_ptr<RasterShaderCache> cache;
    std::unique_ptr<FramebufferRenderer> renderer;
    std::unique_ptr<TargetFramebufferCache> framebuffers;
    std::unique_ptr<RenderTarget> colors[2];
    std::unique_ptr<RenderTarget> depthTarget;
    std::unique_ptr<TextureTable> table;
    std::unique_ptr<vlarn::RenderBuffer> buffers[7];
    FramebufferWorkloadInput workload;
    RDPTile rdpTile;
    GPUTile gpuTile;
};

TEST_F(FramebufferRendererVulkanTest, FillTriangleAndTexturedRectangleGiveHandCheckedPixels) {
    makeWorkload();
    worker->commandList->begin();
    // The table as the cache would hand it over; the entry records every pair into its target.
    renderer->copyTextureTable(*table);
    uint32_t budget = 100;
    std::vector<FramebufferPairParams> pairs = {pair(0), pair(1)};
    for (FramebufferPairParams& p : pairs) p.drawCallBudget = &budget;
    renderer->renderWorkload(worker.get(), workload, pairs, {}, nullptr, false, samples(1));
    ASSERT_EQ(renderer->commands().size(), 4u);
    EXPECT_EQ(budget, 96u);
    // The vertex buffers are read when the list runs: written now, from the recorded placement.
    writeVertices();
    worker->commandList->end();
    renderer->waitForUploads();
    worker->execute();
    worker->wait();

    const std::vector<uint32_t> first = readTarget(0);
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < Size; y++) {
        for (uint32_t x = 0; x < Size; x++) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            const bool inside = cx > 4.25f && cy > 4.25f && cx + cy < 32.5f;
            const uint32_t expected = inside ? rgba(51, 204, 102, 255) : rgba(0x33, 0x66, 0x99, 0xFF);
            if (first[y * Size + x] != expected && wrong++ < 4) {
                ADD_FAILURE() << "target 0 pixel " << x << "," << y << ": " << std::hex << first[y * Size + x]
                              << " expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);

    const std::vector<uint32_t> second = readTarget(1);
    wrong = 0;
    for (uint32_t y = 0; y < Size; y++) {
        for (uint32_t x = 0; x < Size; x++) {
            uint32_t expected = rgba(0x10, 0x20, 0x30, 0xFF);
            if (x >= 16 && x < 24 && y >= 8 && y < 16) {
                // Two pixels per texel: texel s = (x - 16) / 2, t = (y - 8) / 2.
                expected = rgba(40 * ((x - 16) / 2) + 20, 40 * ((y - 8) / 2) + 20, 200, 255);
            }
            if (second[y * Size + x] != expected && wrong++ < 4) {
                ADD_FAILURE() << "target 1 pixel " << x << "," << y << ": " << std::hex << second[y * Size + x]
                              << " expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

} // namespace
} // namespace QELD::test

namespace QELD::test {
namespace {

// A draw the debugger highlights in (1, 0, 1, 0.5) shows half its own colour and half the
// highlight; the fill beside it keeps its colour.
TEST_F(FramebufferRendererVulkanTest, AHighlightedTriangleMixesItsColourWithTheHighlight) {
    makeWorkload();
    workload.drawCalls[Triangle].highlightColor = 0xFF00FF80;
    worker->commandList->begin();
    renderer->copyTextureTable(*table);
    renderer->renderWorkload(worker.get(), workload, {pair(0), pair(1)}, {}, nullptr, false, samples(1));
    writeVertices();
    worker->commandList->end();
    renderer->waitForUploads();
    worker->execute();
    worker->wait();

    const std::vector<uint32_t> pixels = readTarget(0);
    const float a = 128.0f / 255.0f;
    auto mixed = [&](float own, float highlight) { return uint32_t(std::lround((1.0f - a) * own + a * highlight)); };
    const uint32_t expected[4] = {mixed(51, 255), mixed(204, 0), mixed(102, 255), 255};
    for (const auto& [x, y] : {std::pair{8u, 8u}, std::pair{12u, 16u}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const uint32_t p = pixels[y * Size + x];
        for (uint32_t channel = 0; channel < 4; channel++) {
            EXPECT_NEAR(double((p >> (8 * channel)) & 0xFF), double(expected[channel]), 1.0) << channel;
        }
    }
    EXPECT_EQ(pixels[30 * Size + 30], rgba(0x33, 0x66, 0x99, 0xFF));
}

TEST_F(FramebufferRendererVulkanTest, QuadTranslatingBetweenTwoWorkloadsIsDrawnHalfwayAtHalfWeight) {
    // The quad's world transform moved 0.5 to the right (8 console pixels) from the previous
    // workload to this one, matched for interpolation; the world set blends it for w = 0.5 and
    // the process pass places the quad through an orthographic view on the whole 32-pixel screen.
    mat4 moved = mat4::identity();
    moved[3] = {0.5f, 0.0f, 0.0f, 1.0f};
    const float weight = 0.5f, previousWeight = 0.25f;
    auto blended = std::make_unique<BlendedWorldTransforms>();
    const WorkloadWorldTransformOutput& world = blended->blend({mat4::identity()}, {moved}, weight, previousWeight);

    // Corners a quarter pixel off the pixel edges: previous x 4.25 to 12.25, current 12.25 to
    // 20.25, y 12.25 to 20.25 (y down).
    const float left = -0.734375f, right = -0.234375f, bottom = -0.265625f, top = 0.234375f;
    const std::vector<float> positions = {left, top, 0, right, top, 0, left, bottom, 0, right, bottom, 0};
    const std::vector<float> zeros(12, 0.0f);
    const std::vector<uint8_t> colours(16, 0xFF);
    const std::vector<uint16_t> indexZero(4, 0);
    const std::vector<uint8_t> unlit(4, 0);
    const ViewportRecord viewport = {{16, 16, 0.5f, 0}, {16, 16, 0.5f, 0}};
    const std::vector<ViewportRecord> viewports = {viewport};
    const std::vector<mat4> identity = {mat4::identity()};
    const std::vector<uint32_t> faces = {0, 1, 2, 1, 3, 2};
    RSPSourceStore store;
    store.device = device.get();
    using F = vlarn::RenderFormat;
    RSPVertexSources sources;
    sources.vertexCount = 4;
    sources.positions = store.source(positions, F::R32_FLOAT);
    sources.positionDeltas = store.source(zeros, F::R32_FLOAT);
    sources.texcoords = store.source(zeros, F::R32_FLOAT);
    sources.texcoordDeltas = store.source(zeros, F::R32_FLOAT);
    sources.colors = store.source(colours, F::R8_UINT);
    sources.normals = store.source(colours, F::R8_SINT);
    for (RSPSourceBuffer* b : {&sources.viewProjIndices, &sources.worldIndices, &sources.fogIndices,
                               &sources.lightIndices, &sources.lookAtIndices}) {
        *b = store.source(indexZero, F::R16_UINT);
    }
    sources.lightCounts = store.source(unlit, F::R8_UINT);
    sources.viewports = store.records(viewports);
    sources.viewProjTransforms = store.records(identity);
    sources.worldTransforms = store.records(world.world);

    RSPVertexOutputs outputs;
    std::unique_ptr<vlarn::RenderBuffer> written[3];
    const uint32_t kinds[3] = {RSPVertexOutputs::ScreenPositions, RSPVertexOutputs::Texcoords, RSPVertexOutputs::Colors};
    for (uint32_t i = 0; i < 3; i++) {
        written[i] = device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(
            4 * RSPVertexOutputs::Strides[kinds[i]], vlarn::RenderBufferFlag::STORAGE |
                                                         vlarn::RenderBufferFlag::UNORDERED_ACCESS |
                                                         vlarn::RenderBufferFlag::VERTEX));
        outputs.buffers[kinds[i]] = written[i].get();
    }
    RSPProcessor processor(device.get());
    processor.prepare(sources, outputs, previousWeight, weight);

    makeWorkload();
    PairDrawCall quad = workload.drawCalls[Triangle];
    quad.triangleCount = 2;
    quad.firstFaceIndex = 0;
    workload.drawCalls.push_back(quad);
    workload.viewports = {PairViewport{viewport}};
    PairProjection projection;
    projection.type = Perspective;
    projection.scissor = workload.pairs[0].scissor;
    projection.drawCalls = {uint32_t(workload.drawCalls.size() - 1)};
    workload.pairs[0].projections = {workload.pairs[0].projections[0], projection};
    FramebufferWorkloadBuffers& b = workload.buffers;
    b.screenPositions = written[0].get();
    b.texcoords = written[1].get();
    b.colors = written[2].get();
    b.vertexCount = 4;
    b.faceIndices = store.source(faces.data(), faces.size() * 4, F::UNKNOWN, vlarn::RenderBufferFlag::INDEX).buffer;
    b.faceIndexCount = 6;

    worker->commandList->begin();
    renderer->copyTextureTable(*table);
    renderer->renderWorkload(worker.get(), workload, {pair(0)}, {}, nullptr, false, samples(1), &processor, nullptr,
                             &outputs);
    worker->commandList->end();
    renderer->waitForUploads();
    worker->execute();
    worker->wait();

    const std::vector<uint32_t> pixels = readTarget(0);
    double sumX = 0, sumY = 0;
    uint32_t covered = 0;
    for (uint32_t y = 0; y < Size; y++) {
        for (uint32_t x = 0; x < Size; x++) {
            if (pixels[y * Size + x] != rgba(255, 255, 255, 255)) continue;
            sumX += x + 0.5;
            sumY += y + 0.5;
            covered++;
        }
    }
    ASSERT_EQ(covered, 64u) << "an 8 x 8 pixel quad";
    // Halfway: x from 8.25 to 16.25, y from 12.25 to 20.25, moved by the draw's half-pixel offset.
    EXPECT_NEAR(sumX / covered, 12.25 + 0.5, 0.5);
    EXPECT_NEAR(sumY / covered, 16.25 + 0.5, 0.5);
}

} // namespace
} // namespace QELD::test

namespace QELD::test {
namespace {

TEST_F(FramebufferRendererVulkanTest, VertexTestZKeepsABlockInFrontOfTheDepthAndDropsOneBehindIt) {
    // A quad over the whole screen writes depth 0.5 (in blue); a test block then draws a red quad
    // over the middle, unless its test vertex lies on the target, in front of the eye and behind
    // that depth.
    makeTestZScene({{16, 16, 0.5f, 0}, {16, 16, 0.5f, 0}}, 2, 8, {0, 1, 2, 1, 3, 2, 8, 8, 8, 4, 5, 6, 5, 7, 6}, 9, 4);
    struct Case {
        float x, depth, w;
        bool drawn;
    };
    // In front, behind, behind but off the target, behind but behind the eye.
    const Case cases[] = {{16, 0.4f, 1, true}, {16, 0.6f, 1, false}, {40, 0.6f, 1, true}, {16, 0.6f, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + c.depth + c.w);
        // Console pixels: the depth quad over all 32 x 32, the red one from 8 to 24, then the
        // test vertex.
        const std::vector<float> positions = {0, 0, 0.5f, 1,  32, 0, 0.5f, 1,  0, 32, 0.5f, 1,  32, 32, 0.5f, 1,
                                              8, 8, 0.1f, 1,  24, 8, 0.1f, 1,  8, 24, 0.1f, 1,  24, 24, 0.1f, 1,
                                              c.x, 16, c.depth, c.w};
        const auto [redPixels, bluePixels] = drawTestZScene(positions, pair(0));
        EXPECT_EQ(redPixels, c.drawn ? 16u * 16u : 0u);
        EXPECT_EQ(redPixels + bluePixels, Size * Size);
    }
}

TEST_F(FramebufferRendererVulkanTest, VertexTestZOnAWideTargetFindsItsVertexInTheCentredPicture) {
    // A 16-pixel-wide game on a 32-pixel target (two target pixels per console pixel across, one
    // down): a tall projection keeps the 4:3 picture, one target pixel per console pixel, centred
    // from x = 8. Depth quads cover console x 0 to 11 (target 8 to 19) and 11 to 16 (19 to 24); the
    // test vertex at console x 10 lies on target pixel 18, in the first, not on 20, in the second.
    makeWideTestZScene(NoOrigin);
    const struct {
        float left, right;
        bool drawn;
    } cases[] = {{0.5f, 0.3f, true}, {0.3f, 0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn ? "in front of the depth under it" : "behind the depth under it");
        const auto [redPixels, bluePixels] = drawTestZScene(wideTestZPositions(c.left, c.right, 10), wideTarget());
        EXPECT_EQ(redPixels, c.drawn ? 4u * 8u : 0u);
        EXPECT_EQ(redPixels + bluePixels, 16u * Size) << "the picture covers target x 8 to 24";
    }
}

TEST_F(FramebufferRendererVulkanTest, VertexTestZOnAWideTargetFindsItsVertexInAPictureAnchoredToAnEdge) {
    // The scene of the centred test with the projection anchored to the left edge (picture at
    // target x 0 to 16) or the right one (16 to 32). The test vertex at console x 12 lies on the
    // second depth quad (console 11 to 16), on target pixel 12 or 28; taken as centred it would
    // land on 20, off the left picture or on the first quad of the right one.
    const struct {
        uint16_t origin;
        float left, right;
        bool drawn;
        uint32_t pictureLeft;
    } cases[] = {{0, 0.3f, 0.5f, true, 0},
                 {0, 0.5f, 0.3f, false, 0},
                 {1024, 0.3f, 0.5f, true, 16},
                 {1024, 0.5f, 0.3f, false, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin) + (c.drawn ? " in front of the depth under it" : " behind it"));
        makeWideTestZScene(c.origin);
        const auto [redPixels, bluePixels] = drawTestZScene(wideTestZPositions(c.left, c.right, 12), wideTarget());
        EXPECT_EQ(redPixels, c.drawn ? 4u * 8u : 0u);
        EXPECT_EQ(redPixels + bluePixels, 16u * Size);
        const std::vector<uint32_t> pixels = readTarget(0);
        EXPECT_EQ(pixels[16 * Size + c.pictureLeft + 14], rgba(0, 0, 255, 255)) << "the picture's column 14";
        EXPECT_EQ(pixels[8 * Size + c.pictureLeft + 3], c.drawn ? rgba(255, 0, 0, 255) : rgba(0, 0, 255, 255))
            << "inside the red quad";
    }
}

} // namespace
} // namespace QELD::test
