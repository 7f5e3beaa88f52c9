// F3D lists through qeld_dl_trace --workload; the numbers were worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "dl_kit.h"
#include "temp_folder.h"

namespace {

using namespace QELD;
using namespace QELD::test;
using json = nlohmann::json;

// The scene's data, the microcode and the list share these 64 KB, so their ranges must stay apart.
// The colour image lies beyond the end; the tests look at its address, not its contents.
constexpr uint32_t kImageSize = 1u << 16;
constexpr uint32_t kList = 0x8000;
constexpr uint32_t kVertices = 0x5000, kModelView = 0x5400, kProjection = 0x5500, kViewport = 0x5600;
constexpr uint32_t kViewport2 = 0x5620, kLight0 = 0x5700, kLight1 = 0x5720, kColorImage = 0x100000;

// Perspective with w = -z; view 5 units down -z.
constexpr float kPerspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -2, 0}};
// Points are row vectors, so the translation stands in the last row. A point at z = 1 moves to -4,
// and the projection then gives clip z = 4 - 2 = 2 and w = 4.
constexpr float kPushBack[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}};

std::string hex(uint64_t value) {
    char text[24];
    snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

// A 320x240 screen: colour image, scissor, viewport, both matrices.
void writeScene(RDRAMImage& image, ListBuilder& list) {
    writeFixedMatrix(image, kProjection, kPerspective);
    writeFixedMatrix(image, kModelView, kPushBack);
    // Scale, then translation, in quarter pixels: 640 / 4 = 160 and 480 / 4 = 120, half the screen
    // each way. The depth scale is 511 / 1024, about 0.499.
    writeViewport(image, kViewport, {640, 480, 511, 0}, {640, 480, 511, 0});
    // The scissor is in quarter pixels as well, 1280 by 960 for 320 by 240. Matrix flag 0x02 loads
    // instead of multiplying and 0x01 picks the projection, so 0x03 loads the projection and 0x02
    // the model-view.
    list.setColorImage(0, 2, 320, kColorImage)
        .setScissor(0, 0, 1280, 960)
        .viewport(kViewport)
        .matrix(kProjection, 0x03)
        .matrix(kModelView, 0x02);
}

// Runs the tool on the image with the F3D name, or with rows for `descriptor`.
json traceWorkload(RDRAMImage& image, const ListBuilder& list, const char* descriptor = nullptr) {
    // With a descriptor the version text stays empty, so the choice of table has to come from the
    // hash rows.
    writeSyntheticUCode(image, 0x1000, 0x3000, 3, descriptor == nullptr ? "RSP SW Version: 2.0D, 04-01-96" : "");
    image.writeWords(kList, list.words());
    json fixture;
    fixture["rdramSize"] = kImageSize;
    std::vector<uint32_t> words(kImageSize / 4);
    // Taken after the microcode and the list are in the image, so the fixture holds the same bytes
    // that the rows below are hashed from.
    for (uint32_t i = 0; i < kImageSize; i += 4) words[i / 4] = image.word(i);
    fixture["memory"] = {{{"address", 0}, {"words", words}}};
    fixture["ucode"] = {{"text", 0x1000}, {"data", 0x3000}};
    fixture["list"] = kList;
    if (descriptor != nullptr) {
        const GBIHashRow text = rowFromPrefix(image, 0x1000, 0x200, {}), data = rowFromPrefix(image, 0x3000, 0x200, {});
        fixture["rows"] = {{"text", {{{"size", 0x200}, {"hash", hex(text.hash)}, {"descriptors", {descriptor}}}}},
                           {"data", {{{"size", 0x200}, {"hash", hex(data.hash)}, {"descriptors", {descriptor}}}}}};
    }
    velkor::test::TempFolder folder("qeld_dl_workload");
    const std::string in = (folder.path() / "fixture.json").string(), out = (folder.path() / "out.json").string();
    std::ofstream(in) << fixture.dump();
    // Error output is left out of the file, since the whole of it has to parse as JSON.
    EXPECT_EQ(std::system((std::string(QELD_DL_TRACE) + " --workload " + in + " > " + out).c_str()), 0);
    std::ifstream result(out);
    // Empty or broken output makes the parser throw, which fails the test.
    return json::parse(result);
}

// The sizes are compared first because the loop indexes both sequences. The tolerance takes up
// rounding in the decimal texts and float arithmetic.
void expectNear(const json& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << actual;
    for (size_t i = 0; i < expected.size(); i++) EXPECT_NEAR(actual[i].get<float>(), expected[i], 1e-5f) << i;
}

TEST(WorkloadGolden, OneLitTriangleHasItsClipAndScreenPositionsAndLights) {
    RDRAMImage image(kImageSize);
    ListBuilder list;
    writeScene(image, list);
    writeVertices(image, kVertices, {{0, 0, 0, 0, 0, 0, {0, 0, 127, 255}}, {5, 0, 0, 0, 0, 0, {0, 0, 127, 255}},
                                     {0, 5, 0, 0, 0, 0, {0, 0, 127, 255}}});
    writeLight(image, kLight0, {255, 128, 0}, {0, 0, 127});
    // The ambient light follows the directional ones, so with a light count of 1 it is light 1.
    writeLight(image, kLight1, {32, 32, 32}, {0, 0, 0});
    // Lighting is mode bit 0x20000. Matrices and lights are set before the vertices are loaded, as
    // a load uses the state current at that point.
    list.setGeometryMode(0x20000).lightCount(1).light(0, kLight0).light(1, kLight1).vertices(0, 3, kVertices)
        .triangle(0, 1, 2).fullSync().end();
    const json w = traceWorkload(image, list);
    const json& l = w["lists"];
    // clip = (x, y, 3 - z, 5 - z); screen = (160 + 160 x / w, 120 - 120 y / w, 0.499 (1 + z / w)).
    expectNear(l["clipPositions"][0], {0, 0, 3, 5});
    // x = 5 over w = 5 is 1, the right edge: 160 + 160 = 320. Depth is 0.499 * (1 + 3 / 5) =
    // 0.798.
    expectNear(l["clipPositions"][1], {5, 0, 3, 5});
    expectNear(l["clipPositions"][2], {0, 5, 3, 5});
    expectNear(l["screenPositions"][0], {160, 120, 0.7984375f, 0});
    expectNear(l["screenPositions"][1], {320, 120, 0.7984375f, 0});
    expectNear(l["screenPositions"][2], {160, 0, 0.7984375f, 0});
    EXPECT_EQ(l["triangleIndices"], json({0, 1, 2}));
    // The neutral entry, then this list's transform and projection.
    EXPECT_EQ(l["transformIndices"], json({1, 1, 1}));
    EXPECT_EQ(l["projectionIndices"], json({1, 1, 1}));
    expectNear(l["transforms"][1][3], {0, 0, -5, 1});
    // Two records (the light and the ambient one), colours as bytes 1, 0, 2 over 255.
    ASSERT_EQ(l["lights"].size(), 2u);
    expectNear(l["lights"][0]["color"], {128 / 255.0f, 1.0f, 0.0f});
    expectNear(l["lights"][0]["position"], {0, 0, 127});
    // The count includes the ambient light, so one directional light gives 2 for each vertex.
    EXPECT_EQ(l["lightCounts"], json({2, 2, 2}));
    EXPECT_EQ(l["lightIndices"], json({0, 0, 0}));
    const json& pair = w["framebufferPairs"][0];
    EXPECT_EQ(pair["colorAddress"], kColorImage);
    // Left, top, right and bottom in quarter pixels: the triangle spans x 160 to 320 and y 0 to
    // 120.
    EXPECT_EQ(pair["drawnArea"], json({640, 0, 1280, 480}));
    EXPECT_EQ(pair["viewportScissorArea"], json({0, 0, 1280, 960}));
    EXPECT_EQ(pair["projections"], json::parse(R"([{"type":1,"projectionIndex":1,"drawCalls":[0]}])"));
    ASSERT_EQ(w["drawCalls"].size(), 1u);
    EXPECT_EQ(w["drawCalls"][0]["triangleCount"], 1);
    EXPECT_EQ(w["drawCalls"][0]["transforms"], json({1, 1}));
}

// A cube of side 2 five units away: corners 0-3 at z = 1, 4-7 at z = -1.
const std::vector<ConsoleVertex> kCube = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
                                          {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
// Corners run counter-clockwise seen from outside the cube, which decides the faces that count as
// back-facing.
constexpr uint32_t kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}};

// Splits a quad (a, b, c, d) into (a, b, c) and (a, c, d), 36 indices in all. The order matters:
// the test compares it with what the tool makes of a quad command.
std::vector<uint32_t> cubeTriangles() {
    std::vector<uint32_t> corners;
    for (const auto& f : kFaces) corners.insert(corners.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return corners;
}

// Draws the same cube with quads (2), four triangles per command (3) or two triangles per command
// (5). The state and the vertices are equal in all three, so the triangle encoding and its vertex
// load are what differs.
json cubeWorkload(int family) {
    RDRAMImage image(kImageSize);
    ListBuilder list;
    writeScene(image, list);
    writeVertices(image, kVertices, kCube);
    // Mode bit 0x2000 asks for back-face culling.
    list.setGeometryMode(0x2000);
    const std::vector<uint32_t> t = cubeTriangles();
    if (family == 2) {
        list.vertices(0, 8, kVertices);
        for (const auto& f : kFaces) list.quad(f[0], f[1], f[2], f[3]);
    } else if (family == 3) {
        list.vertices(0, 8, kVertices);
        for (size_t k = 0; k < t.size(); k += 12) {
            uint32_t w0 = 0, w1 = 0;
            // Each triangle puts its first two corners in a byte of w1 and its third in a nibble
            // of w0, so an index must be below 16. The first two faces, (0 1 2) (0 2 3) (5 4 7) (5
            // 7 6), give w1 = 0x75452010 and w0 = 0x6732.
            for (uint32_t i = 0; i < 4; i++) {
                w1 |= (t[k + 3 * i] | t[k + 3 * i + 1] << 4) << (8 * i);
                w0 |= t[k + 3 * i + 2] << (4 * i);
            }
            list.tri4(w0, w1);
        }
    } else {
        list.index5Vertices(0, 8, kVertices);
        for (size_t k = 0; k < t.size(); k += 6) list.index5Triangles({t[k], t[k + 1], t[k + 2]}, {t[k + 3], t[k + 4], t[k + 5]});
    }
    list.fullSync().end();
    return traceWorkload(image, list, family == 2 ? nullptr : family == 3 ? "SW Version: 2.0G, 09-30-96 (F3DTri4)"
                                                                          : "SW Version: 2.0D, 04-01-96 (F3DIndex5)");
}

TEST(WorkloadGolden, ACubeOfQuadsGivesTheSameTrianglesInAllThreeEncodings) {
    const json quads = cubeWorkload(2);
    const json& l = quads["lists"];
    EXPECT_EQ(l["triangleIndices"], json(cubeTriangles()));
    // Front face at w = 4: x and y of +-1/4; the back-facing faces lie inside its outline.
    expectNear(l["screenPositions"][0], {120, 150, 0.7485352f, 0});
    expectNear(l["screenPositions"][2], {200, 90, 0.7485352f, 0});
    // Quarter pixels again: 120 * 4, 90 * 4, 200 * 4 and 150 * 4.
    EXPECT_EQ(quads["framebufferPairs"][0]["drawnArea"], json({480, 360, 800, 600}));
    // Back-facing triangles stay in the count; culling travels as a mode bit of the draw call.
    EXPECT_EQ(quads["drawCalls"][0]["triangleCount"], 12);
    EXPECT_EQ(quads["drawCalls"][0]["geometryMode"].get<uint32_t>() & 0x2000u, 0x2000u);
    for (int family : {3, 5}) {
        const json other = cubeWorkload(family);
        EXPECT_EQ(other["lists"]["triangleIndices"], l["triangleIndices"]) << family;
        EXPECT_EQ(other["lists"]["screenPositions"], l["screenPositions"]) << family;
        EXPECT_EQ(other["framebufferPairs"], quads["framebufferPairs"]) << family;
    }
}

TEST(WorkloadGolden, TwoViewportsGiveTwoProjectionRecords) {
    RDRAMImage image(kImageSize);
    ListBuilder list;
    writeScene(image, list);
    writeViewport(image, kViewport2, {320, 240, 511, 0}, {320, 240, 511, 0});
    writeVertices(image, kVertices, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}});
    // The vertices are loaded again after the viewport changes because screen positions follow the
    // viewport in force at the load.
    list.vertices(0, 3, kVertices).triangle(0, 1, 2).viewport(kViewport2).vertices(0, 3, kVertices).triangle(0, 1, 2)
        .fullSync().end();
    const json w = traceWorkload(image, list);
    const json& pair = w["framebufferPairs"][0];
    // The projection matrix is the same for both batches; the viewport alone opens the second
    // record.
    EXPECT_EQ(pair["projections"],
              json::parse(R"([{"type":1,"projectionIndex":1,"drawCalls":[0]},{"type":1,"projectionIndex":2,"drawCalls":[1]}])"));
    // The neutral entry and the two viewports, so index 2 is the small one.
    ASSERT_EQ(w["lists"]["viewports"].size(), 3u);
    expectNear(w["lists"]["viewports"][2]["scale"], {80, 60, 511 / 1024.0f, 0});
    // The second batch on the quarter-size viewport: (80 + 80 x / w, 60 - 60 y / w).
    expectNear(w["lists"]["screenPositions"][4], {160, 60, 0.7984375f, 0});
    EXPECT_EQ(w["drawCalls"].size(), 2u);
}

} // namespace
