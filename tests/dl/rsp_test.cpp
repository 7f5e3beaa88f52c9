// The RSP state: fixed-point matrices and the stacks, the projection split, matrix edits, vertex
// batches, lights, triangles, pairs and the inputs a game's data can get wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "dl_kit.h"
#include "qeld/color_helpers.h"
#include "qeld/fb/matrix_math.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// Regions of the emulated memory, spaced so that lists, vertices, matrices and the viewport don't
// overlap.
constexpr uint32_t kList = 0x10000, kVertices = 0x20000, kMatrix = 0x21000, kViewport = 0x22000;
constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
// Points are row vectors, so the -1 at the end of the third row makes w equal to -z.
constexpr float kPerspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -2, 0}};
// Moves points by -5 along z. Together with the projection this gives w = 5 - z: a vertex at z = 0
// has w 5 and lies in front, one at z = 6 has w -1 and lies behind.
constexpr float kPushBack[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}};

// Copies the bytes as they are, which relies on mat4 being 16 floats stored row by row.
mat4 toMat4(const float (&rows)[4][4]) {
    mat4 m;
    std::memcpy(&m, rows, sizeof(m));
    return m;
}

// An F3D rig with a 320x240 colour image, its scissor and viewport and both matrices loaded.
struct Scene {
    Rig rig;
    State& state() { return *rig.state; }
    RSP& rsp() { return rig.state->rsp; }
    DrawData& data() { return rig.state->workload().drawData; }
    // Runs a first list that sets state and draws nothing, so tests begin with a usable projection
    // and viewport.
    Scene() {
        rig.useF3D();
        writeFixedMatrix(rig.rdram, kMatrix, kPerspective);
        writeFixedMatrix(rig.rdram, kMatrix + 64, kPushBack);
        // Viewport values are quarter pixels: a half size of 640 x 480 around the centre (640,
        // 480) covers 0 to 1280 by 0 to 960, the same area as the scissor.
        writeViewport(rig.rdram, kViewport, {640, 480, 511, 0}, {640, 480, 511, 0});
        ListBuilder list;
        list.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 1280, 960).viewport(kViewport).matrix(kMatrix, 3)
            .matrix(kMatrix + 64, 2).end();
        rig.run(kList, list);
    }
    // Can be called repeatedly: RSP and RDP state carries over from one list to the next, and the
    // setup list is not overwritten.
    void run(const ListBuilder& list) { rig.run(kList + 0x1000, list); }
    // Writes memory and nothing more; a list or a direct call still has to load the vertices into
    // slots.
    void triangleVertices(const std::vector<ConsoleVertex>& vertices) { writeVertices(rig.rdram, kVertices, vertices); }
};

// Lies at z = 0, in front of the viewer, and counts as front facing in this order; 0, 2, 1 is its
// back-facing form.
const std::vector<ConsoleVertex> kTriangle = {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}};

TEST(Matrices, TheFixedPointBlockDecodesIntegerAndFractionHalves) {
    RDRAMImage image(1u << 16);
    // Element 0: integer 1, fraction 0x8000; element 1: integer 0xFFFF, fraction 0x4000.
    std::vector<uint32_t> words(16, 0);
    // All 16 integer halves come first, two to a word, and the fractions follow from word 8.
    // Elements 0 and 1 thus take their halves from words 0 and 8.
    words[0] = 0x0001FFFF;
    words[8] = 0x80004000;
    image.writeWords(0x100, words);
    mat4 m = Matrix4x3::fromFixedPoint(image.data() + 0x100);
    EXPECT_EQ(m[0][0], 1.5f);
    // The integer half is signed and the fraction always adds: -1 + 0.25 = -0.75.
    EXPECT_EQ(m[0][1], -0.75f);
    EXPECT_EQ(m[3][3], 0.0f);
    // Replacing one half must keep the other: 1.5 becomes 2.5. For -0.75 the integer half is -1,
    // not 0, so clearing the fraction gives -1.
    Matrix4x3::setIntegerPart(m, 0, 0, 2);
    Matrix4x3::setFractionPart(m, 0, 1, 0);
    EXPECT_EQ(m[0][0], 2.5f);
    EXPECT_EQ(m[0][1], -1.0f);
}

TEST(Matrices, APushAtDepth32OverwritesTheTop) {
    Scene s;
    RSP& rsp = s.rsp();
    for (int i = 0; i < 40; i++) {
        mat4 m = mat4::identity();
        // Tags the matrix with its loop number, so the stack shows which pushes survived.
        m[3].x = float(i);
        rsp.applyMatrix(m, uint8_t(rsp.matrixPushBit | rsp.matrixLoadBit), 0x1000);
    }
    EXPECT_EQ(rsp.modelViewDepth, 32);
    // Push i lands in level i + 1 until push 30 fills level 31. Pushes 31 to 39 then replace that
    // level, while level 30 keeps the 29 it was given.
    EXPECT_EQ(rsp.modelViewStack[31][3].x, 39.0f);
    EXPECT_EQ(rsp.modelViewStack[30][3].x, 29.0f);
    // A pop far larger than the stack stops at depth 1, so a current matrix remains.
    rsp.popMatrix(0xFFFFFFFF);
    EXPECT_EQ(rsp.modelViewDepth, 1);
}

TEST(Matrices, AProjectionSplitsOnlyWhenItsW33IsNeither0Nor1) {
    for (float w : {0.0f, 1.0f, 0.5f}) {
        Scene s;
        mat4 m = toMat4(kPerspective);
        // A view moved along z folds -z into [3][3].
        const mat4 view = translationMatrix({1.0f, 2.0f, -w});
        // With w = 0.5 the last element is (1, 2, -0.5, 1) times the column (0, 0, -1, 0), which
        // is 0.5.
        if (w != 1.0f) m = Matrix4x4::multiply(view, m);
        RSP& rsp = s.rsp();
        rsp.applyMatrix(m, uint8_t(rsp.matrixProjectionBit | rsp.matrixLoadBit), 0x1000);
        EXPECT_EQ(rsp.projectionStack[0], m);
        if (w == 0.5f) {
            // The split must lose nothing: view times pure projection has to give the loaded
            // matrix back, within rounding.
            const mat4 product = Matrix4x4::multiply(rsp.projectionView[0], rsp.projectionPure[0]);
            for (int r = 0; r < 4; r++) {
                for (int c = 0; c < 4; c++) EXPECT_NEAR(product[r][c], m[r][c], 1e-5f) << r << c;
            }
            // An identity view times the unsplit matrix would pass the product check as well, so
            // this proves that a split took place.
            EXPECT_NE(rsp.projectionView[0], mat4::identity());
        } else {
            // An unsplit projection is kept whole as the pure part, with an identity view beside
            // it.
            EXPECT_EQ(rsp.projectionView[0], mat4::identity()) << w;
            EXPECT_EQ(rsp.projectionPure[0], m) << w;
        }
    }
}

TEST(Matrices, ModifyMatrixOutsideItsThreeMatricesChangesNothing) {
    Scene s;
    RSP& rsp = s.rsp();
    // Brings the combined matrix up to date first, so the copies below are taken from settled
    // values.
    rsp.computeModelViewProjection();
    const mat4 mvp = rsp.modelViewProjection, mv = rsp.modelViewStack[0], projection = rsp.projectionStack[0];
    // Editable offsets are 0 to 63, 65408 to 65471 and 65472 to 65535. The values tried include 64
    // and 65407, the nearest ones outside.
    for (uint32_t offset : {64u, 100u, 32767u, 32768u, 65407u}) {
        rsp.modifyMatrix(int16_t(offset), 0x00070007);
        EXPECT_EQ(rsp.modelViewProjection, mvp) << offset;
        EXPECT_EQ(rsp.modelViewStack[0], mv) << offset;
        EXPECT_EQ(rsp.projectionStack[0], projection) << offset;
        // A rejected edit must not raise the flag either, since it marks the combined matrix as
        // set by hand.
        EXPECT_EQ(rsp.modelViewProjectionForced, 0) << offset;
    }
    struct Edit {
        uint32_t offset;
        mat4* target;
        uint32_t row, column;
        float value;
    };
    // Integer halves at 0-31, fraction halves at 32-63 of each matrix.
    const Edit edits[] = {{0, &rsp.modelViewProjection, 0, 0, 7.0f},
                          {65408, &rsp.modelViewStack[0], 0, 0, 7.0f},
                          {65535 - 1, &rsp.projectionStack[0], 3, 3, 0x7 / 65536.0f}};
    for (const Edit& e : edits) {
        // The cast turns the high offsets negative: 65408 becomes -128 and 65534 becomes -2. The
        // latter is byte 62 of the projection, the fraction half of its last element, so 7 there
        // means 7 / 65536.
        rsp.modifyMatrix(int16_t(e.offset), 0x00070007);
        EXPECT_EQ((*e.target)[e.row][e.column], e.value) << e.offset;
    }
    // The loop above left this flag at 0, so an edit inside the ranges has raised it.
    EXPECT_EQ(rsp.modelViewProjectionForced, 1);
    EXPECT_EQ(rsp.projectionChanged, 1);
}

TEST(Matrices, AForcedMVPOverASingularProjectionRecordsFiniteTransforms) {
    Rig rig;
    rig.useF3D();
    writeFixedMatrix(rig.rdram, kMatrix, kIdentity);
    writeVertices(rig.rdram, kVertices, kTriangle);
    // After the reset the projection is all zeros: its inverse does not exist.
    rig.run(kList, ListBuilder().moveMemory(0x9E, kMatrix).noOp().noOp().noOp().vertices(0, 3, kVertices).end());
    const DrawData& data = rig.state->workload().drawData;
    // One transform exists before the batch, so the one recorded for the batch has index 1.
    ASSERT_EQ(data.transforms.size(), 2u);
    EXPECT_TRUE(Matrix4x4::isFinite(data.transforms[1]));
    // The singular projection gets the identity in place of an inverse, so no infinity or NaN
    // enters the record.
    EXPECT_EQ(data.transforms[1], mat4::identity());
    EXPECT_EQ(Matrix4x4::inverseOrIdentity(mat4()), mat4::identity());
    const mat4 m = translationMatrix({1, 2, 3});
    EXPECT_EQ(Matrix4x4::multiply(m, Matrix4x4::inverseOrIdentity(m)), mat4::identity());
}

// The edge cases of vertex batches, triangles and pairs, one row each.
struct EdgeCase {
    // Also becomes the name of the generated test, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    // Receives a new scene whose vertex area already holds 16 vertices at (1, 2, 3); rows that
    // need a real shape write their own over them.
    std::function<void(Scene&)> check;
};

const EdgeCase kEdgeCases[] = {
    {"SixteenVerticesLoadAtSlot240AndNoneAt241",
     [](Scene& s) {
         // The count is stored less one, so 15 loads 16 vertices, here from slot 0.
         s.run(ListBuilder().raw(0x04000000 | (15u << 20) | (0u << 16), kVertices).end());
         s.rsp().loadVertices(kVertices, 16, 240);
         EXPECT_EQ(s.data().positions.size(), 32u);
         // Slots 240 to 255 take the second batch, positions 16 to 31, so the last slot points at
         // 31.
         EXPECT_EQ(s.rsp().vertexIndices[255], 31u);
         // 241 + 16 = 257 passes the 256 slots, and the whole batch is refused rather than cut
         // short.
         s.rsp().loadVertices(kVertices, 16, 241);
         EXPECT_EQ(s.data().positions.size(), 32u);
     }},
    {"AColourChangeAfterATriangleCopiesTheVertex",
     [](Scene& s) {
         s.triangleVertices(kTriangle);
         // Slot 0 is recoloured after a triangle has used it. Editing the recorded vertex would
         // recolour that first triangle, so the slot moves to a copy at index 3.
         s.run(ListBuilder().vertices(0, 3, kVertices).triangle(0, 1, 2).moveWord(0x0C, 16, 0x11223344)
                   .triangle(0, 1, 2).end());
         EXPECT_EQ(s.data().triangleIndices, (std::vector<uint32_t>{0, 1, 2, 3, 1, 2}));
         EXPECT_EQ(s.data().colors[0].v[0], 0);
         EXPECT_EQ(s.data().colors[3].v[0], 0x11);
         EXPECT_EQ(s.data().positions[3], s.data().positions[0]);
     }},
    {"LightingWithCount0RecordsTheAmbientLightOnly",
     [](Scene& s) {
         s.run(ListBuilder().setGeometryMode(0x20000).lightCount(0).vertices(0, 3, kVertices).end());
         EXPECT_EQ(s.data().lights.size(), 1u);
         // The recorded count includes the ambient light, so it is one more than the count set by
         // the list.
         EXPECT_EQ(s.data().lightCounts[0], 1);
     }},
    {"TwoBatchesWithoutChangesShareTheirRecords",
     [](Scene& s) {
         // Lighting and fog are both on, so a second batch could add transforms, lights and fogs;
         // with no state change in between it must reuse them all.
         s.run(ListBuilder().setGeometryMode(0x30000).vertices(0, 3, kVertices).vertices(3, 3, kVertices).end());
         EXPECT_EQ(s.data().transforms.size(), 2u);
         EXPECT_EQ(s.data().lights.size(), 1u);
         EXPECT_EQ(s.data().fogs.size(), 1u);
         EXPECT_EQ(s.data().views.size(), 2u);
         EXPECT_EQ(s.data().transformIndices[5], s.data().transformIndices[0]);
     }},
    {"OneVertexBehindWidensByTheScissorInsideTheClipRatios",
     [](Scene& s) {
         // The third vertex has w = 5 - 6 = -1, so its projected position can't bound the
         // triangle.
         s.triangleVertices({{0, 0, 0}, {5, 0, 0}, {0, 0, 6}});
         // Clip ratio 2: the clip rectangle is (-640, -480) to (1920, 1440).
         s.run(ListBuilder().setScissor(400, 400, 4000, 4000).moveWord(0x04, 4, 2).moveWord(0x04, 12, 2)
                   .moveWord(0x04, 20, 0xFFFE).moveWord(0x04, 28, 0xFFFE).vertices(0, 3, kVertices).triangle(0, 1, 2)
                   .end());
         const FramebufferPair& pair = s.state().workload().framebufferPairs[0];
         // The area is the overlap of the scissor (400, 400, 4000, 4000) with the clip rectangle:
         // the scissor gives the upper left, the clip rectangle the lower right.
         EXPECT_EQ(pair.drawnArea, FixedRect(400, 400, 1920, 1440));
     }},
    {"ATriangleWhollyBehindIsRecordedButWidensNothing",
     [](Scene& s) {
         // All three have negative w: -1, -2 and -3.
         s.triangleVertices({{0, 0, 6}, {5, 0, 7}, {0, 5, 8}});
         s.run(ListBuilder().vertices(0, 3, kVertices).triangle(0, 1, 2).end());
         // The indices are kept, but neither the drawn area nor the scissor of the pair is
         // widened.
         EXPECT_EQ(s.data().triangleIndices.size(), 3u);
         EXPECT_TRUE(s.state().workload().framebufferPairs[0].drawnArea.isNull());
         EXPECT_TRUE(s.state().workload().framebufferPairs[0].scissor.isNull());
     }},
    {"TwoTrianglesUnderOneProjectionShareItsRecord",
     [](Scene& s) {
         s.triangleVertices(kTriangle);
         s.run(ListBuilder().vertices(0, 3, kVertices).triangle(0, 1, 2).triangle(0, 2, 1).end());
         EXPECT_EQ(s.state().workload().framebufferPairs[0].projectionCount, 1u);
     }},
    {"AProjectionsScissorIsTheUnionOfItsDrawCallsScissors",
     [](Scene& s) {
         s.triangleVertices(kTriangle);
         s.run(ListBuilder().setScissor(400, 400, 800, 800).vertices(0, 3, kVertices).triangle(0, 1, 2)
                   .setScissor(0, 40, 600, 1000).triangle(0, 2, 1).end());
         // The second draw call is pending until this flush, and without it the projection would
         // lack that call.
         s.state().flush();
         const FramebufferPair& pair = s.state().workload().framebufferPairs[0];
         ASSERT_EQ(pair.projectionCount, 1u);
         EXPECT_EQ(pair.projections[0].drawCalls.size(), 2u);
         // A scissor change starts a new draw call but not a new projection. The union takes the
         // smaller left and top, 0 and 40, and the larger right and bottom, 800 and 1000.
         EXPECT_EQ(pair.projections[0].scissor, FixedRect(0, 40, 800, 1000));
     }},
    {"FrontCullingRecordsTheTriangleReversed",
     [](Scene& s) {
         s.triangleVertices(kTriangle);
         s.run(ListBuilder().setGeometryMode(0x1000).vertices(0, 3, kVertices).triangle(0, 1, 2).end());
         // The triangle faces front, yet it is not dropped: its index order is turned round and
         // recorded.
         EXPECT_EQ(s.data().triangleIndices, (std::vector<uint32_t>{2, 1, 0}));
     }},
    {"ABackFacingTriangleIsRecordedButWidensNothing",
     [](Scene& s) {
         s.triangleVertices(kTriangle);
         // Order 0, 2, 1 turns the triangle away from the viewer while back culling is on.
         s.run(ListBuilder().setGeometryMode(0x2000).vertices(0, 3, kVertices).triangle(0, 2, 1).end());
         EXPECT_EQ(s.data().triangleIndices.size(), 3u);
         EXPECT_TRUE(s.state().workload().framebufferPairs[0].drawnArea.isNull());
     }},
    {"AnEmptyPairIsReusedAndOneWithPendingListsIsNot",
     [](Scene& s) {
         Workload& w = s.state().workload();
         // The return value tells whether a pair was added. Setting the colour image in the scene
         // opened none, so this is the first.
         EXPECT_TRUE(w.addFramebufferPair(0x100000, 0, 2, 320, 0));
         // Nothing has been recorded in the current pair, so it is given the new address instead
         // of being left behind empty.
         EXPECT_FALSE(w.addFramebufferPair(0x200000, 0, 2, 320, 0));
         EXPECT_EQ(w.framebufferPairs[w.lastFramebufferPairIndex()].colorAddress, 0x200000u);
         // One pending upload is enough to make the pair count as used, so the next call must add
         // another.
         w.framebufferPairs[w.lastFramebufferPairIndex()].uploadIndices.push_back(1);
         EXPECT_TRUE(w.addFramebufferPair(0x300000, 0, 2, 320, 0));
         EXPECT_EQ(w.framebufferPairCount, 2u);
     }},
    {"AFlushWithoutTrianglesKeepsTheChangeMask",
     [](Scene& s) {
         s.state().markChanged(ChangeCombine);
         const uint32_t mask = s.state().changeMask;
         s.state().flush();
         // The marks have to survive for the next draw call; clearing them here would lose the
         // combine change.
         EXPECT_EQ(s.state().changeMask, mask);
         EXPECT_TRUE(s.data().drawCalls.empty());
     }},
};

class GeometryEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(GeometryEdges, Holds) {
    Scene s;
    // Written before the row's check runs, so a list can load vertices without preparing memory
    // first.
    writeVertices(s.rig.rdram, kVertices, std::vector<ConsoleVertex>(16, ConsoleVertex{1, 2, 3}));
    GetParam().check(s);
}

// The row's own name replaces the numeric suffix, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Cases, GeometryEdges, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Inputs a game's data can get wrong; run under the sanitizers too.
TEST(GeometryBadInput, OutOfRangeSlotsCountsModesAndAddressesReadNothingOutside) {
    Scene s;
    s.triangleVertices(kTriangle);
    // A triangle on slots never loaded in this workload is dropped.
    s.run(ListBuilder().triangle(5, 6, 7).end());
    EXPECT_TRUE(s.data().triangleIndices.empty());
    // Slot 9 has not been loaded either, so the test must record no geometry.
    s.rsp().beginVertexTest(9);
    EXPECT_TRUE(s.data().triangleIndices.empty());
    // Slot 300 lies past the 256 slots, and slot 9 exists but is empty. The limit is the largest
    // possible, so a depth read from either could pass; both must answer false.
    EXPECT_FALSE(s.rsp().branchLessZ(300, 0xFFFFFFFF));
    EXPECT_FALSE(s.rsp().branchLessZ(9, 0xFFFFFFFF));
    // The light-count word 0 gives seven lights and the ambient one, not 255.
    s.run(ListBuilder().setGeometryMode(0x20000).moveWord(0x02, 0, 0).vertices(0, 3, kVertices).end());
    EXPECT_EQ(s.rsp().lightCount, 7u);
    EXPECT_EQ(s.data().lights.size(), 8u);
    // Light indices of 8 and up are ignored.
    s.rsp().setLightColor(0xFFFF >> 5, 0x12345678);
    s.rsp().setLight(8, kVertices);
    // Other-mode fields of 255 bits and shifts replace the whole word.
    s.run(ListBuilder().setOtherModeL(255, 255, 0xABCD0000).setOtherModeL(0, 255, 0x00000123).end());
    // The second write covers all 32 bits, so nothing of 0xABCD0000 remains, and the RSP and RDP
    // copies must agree.
    EXPECT_EQ(s.rsp().otherModeStack[0][0], 0x00000123u);
    EXPECT_EQ(s.state().rdp.otherModeL, 0x00000123u);
    // A float stream below its base keeps the batch's own positions.
    s.rsp().setExtendedSlot(true, 0, kVertices + 0x800, kVertices + 0x100);
    s.rsp().loadVertices(kVertices, 3, 0);
    EXPECT_EQ(s.data().positions.back(), (float3{0, 5, 0}));
    // Switches the stream off, so the loads below take the ordinary path.
    s.rsp().setExtendedSlot(false, 0, 0, 0);
    // Vertex, matrix, viewport and light reads that end past RDRAM load nothing.
    const size_t count = s.data().positions.size();
    const uint32_t end = s.rig.rdram.size();
    // Four vertices of 16 bytes need 64, and 32 are left. The batch is dropped whole, not loaded
    // in part.
    s.rsp().loadVertices(end - 32, 4, 0);
    s.rsp().loadColorTableVertices(end - 24, 4, 0);
    EXPECT_EQ(s.data().positions.size(), count);
    const mat4 top = s.rsp().modelViewStack[0];
    // A matrix takes 64 bytes, twice what is left, and the top of the stack must keep its old
    // value.
    s.rsp().matrix(end - 32, 2);
    s.rsp().setViewport(end - 8);
    s.rsp().setLight(0, end - 8);
    EXPECT_EQ(s.rsp().modelViewStack[0], top);
}

TEST(GeometryBadInput, AFloatStreamInsideRDRAMReplacesThePositions) {
    Scene s;
    s.triangleVertices(kTriangle);
    const float floats[9] = {1.5f, 2.5f, 3.5f, 4, 5, 6, 7, 8, 9};
    std::vector<uint32_t> words(9);
    // Copies the bit patterns, since memory is written as 32-bit words and a numeric conversion
    // would change them.
    std::memcpy(words.data(), floats, sizeof(floats));
    s.rig.rdram.writeWords(kVertices + 0x800, words);
    // The base equals the batch address, so vertex 0 reads the start of the stream and vertex i
    // reads floats 3i to 3i + 2.
    s.rsp().setExtendedSlot(true, 0, kVertices + 0x800, kVertices);
    s.rsp().loadVertices(kVertices, 3, 0);
    EXPECT_EQ(s.data().positions[0], (float3{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(s.data().positions[2], (float3{7, 8, 9}));
}

TEST(TransformGroups, PushesReachTheWorkloadAndEditsChangeOnlyEditableGroups) {
    Scene s;
    s.triangleVertices(kTriangle);
    // Push on the model-view stack with settings bit 2 = 1 and bit 19 = 1 (editable).
    const uint32_t settings = 1u | (1u << 2) | (1u << 19);
    s.run(ListBuilder().extended(0, 0, 0).control(1, 0xD0).extended(0xD0, 12, 0xABCD).raw(settings, 0)
              .matrix(kMatrix + 64, 2).vertices(0, 3, kVertices).end());
    const DrawData& d = s.data();
    // One group is there from the start, so the pushed one has index 1.
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups[1].identifier, 0xABCDu);
    EXPECT_EQ(d.groups[1].settings[0], 1);
    EXPECT_EQ(d.groups[1].settings[12], 1);
    EXPECT_EQ(s.rsp().modelViewGroups.depth, 2);
    // The edit form by the matrix address: settings all 2 where the field is 2 bits wide.
    s.run(ListBuilder().control(1, 0xD0).extended(0xD0, 19, kMatrix + 64).raw(0x03FFFFF8 & ~(1u << 19), 0).end());
    EXPECT_EQ(d.groups[1].settings[1], 3);
    // The edit also cleared bit 19, so the group has locked itself against the edits that follow.
    EXPECT_EQ(d.groups[1].settings[12], 0);
    // No longer editable, and an address never recorded matches nothing.
    s.run(ListBuilder().control(1, 0xD0).extended(0xD0, 19, kMatrix + 64).raw(0, 0)
              .extended(0xD0, 19, 0x123450).raw(0, 0).end());
    // The edits carried settings of 0, so the surviving 3 shows that neither of them was applied.
    EXPECT_EQ(d.groups[1].settings[1], 3);
    s.rsp().popTransformGroup(200, false);
    // Popping 200 levels from a depth of 2 stops at the base group.
    EXPECT_EQ(s.rsp().modelViewGroups.depth, 1);
}

} // namespace
