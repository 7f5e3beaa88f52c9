// Fill and texture rectangles and raw RDP triangles as geometry of the current framebuffer pair.
#include <gtest/gtest.h>

#include <vector>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// Values of the two-bit cycle type at bits 20 and 21 of the high other-mode word: 0, 2 and 3.
constexpr uint32_t kOneCycle = 0, kCopy = 0x200000, kFill = 0x300000;
// Depth-update bit of the low other-mode word; with it set, a draw also grows the pair's
// depth-written area.
constexpr uint32_t kZUpdate = 0x20;

enum class Kind { Fill, Texture, TextureFlip };

// One row of inputs followed by the expected results. Rectangle and scissor edges are in quarter
// pixels, s and t in 1/32 texel, and dsdx and dtdy in 1/1024 texel per pixel. For example, an edge
// of 64 is 16 pixels, and at 0x400 per pixel it spans 16 texels.
struct RectCase {
    const char* name;
    uint32_t otherModeH, otherModeL;
    FixedRect scissor;
    // Lets a right or lower edge that lies close to the scissor edge be moved onto it.
    bool fixLR;
    Kind kind;
    int32_t ulx, uly, lrx, lry;
    int16_t s, t, dsdx, dtdy;
    // The first is the rectangle after snapping to the scissor, the second before it. They differ
    // in the row that snaps: 1280 x 960 against 1276 x 956.
    FixedRect rect, rawRect;
    // Step stored in the draw call, which is not the one passed in when copy mode divides it by
    // four.
    int16_t recordedDsdx;
    /// (s0, t0), second corner, third corner, (s1, t1).
    float corners[8];
    // Areas the framebuffer pair must hold afterwards, both clipped to the scissor.
    FixedRect drawn, depth;
};

// A default-constructed rectangle is the null one, which stands here for an area that never grew.
const FixedRect kNull;
const FixedRect kScreen(0, 0, 1280, 960);

// Fill and copy modes include the last pixel whole, so 1276 becomes 1279 and 124 becomes 127; the
// latter still counts as 32 pixels. A flipped rectangle steps s down the height and t across the
// width: 8 pixels x 1 = 8 and 16 pixels x 2 = 32. A top edge at 2, half a pixel down, shifts t by
// a whole step, from 0 to 1. Snapping reaches edges up to 4 quarters away: 1280 - 1276 = 4 snaps,
// 1280 - 1275 = 5 does not.
const RectCase kRectCases[] = {
    {"fill mode takes whole pixels", kFill, 0, kScreen, false, Kind::Fill, 0, 0, 1276, 956, 0, 0, 0, 0,
     {0, 0, 1279, 959}, {0, 0, 1279, 959}, 0, {}, {0, 0, 1279, 959}, kNull},
    {"copy mode quarters dsdx", kCopy, 0, kScreen, false, Kind::Texture, 0, 0, 124, 124, 0, 0, 0x1000, 0x400,
     {0, 0, 127, 127}, {0, 0, 127, 127}, 0x400, {0, 0, 32, 0, 0, 32, 32, 32}, {0, 0, 127, 127}, kNull},
    {"one cycle", kOneCycle, 0, kScreen, false, Kind::Texture, 0, 0, 64, 32, 0, 0, 0x400, 0x800,
     {0, 0, 64, 32}, {0, 0, 64, 32}, 0x400, {0, 0, 16, 0, 0, 16, 16, 16}, {0, 0, 64, 32}, kNull},
    {"flip exchanges spans and corners", kOneCycle, 0, kScreen, false, Kind::TextureFlip, 0, 0, 64, 32, 0, 0,
     0x400, 0x800, {0, 0, 64, 32}, {0, 0, 64, 32}, 0x400, {0, 0, 0, 32, 8, 0, 8, 32}, {0, 0, 64, 32}, kNull},
    {"an upper-y fraction moves t by one pixel", kOneCycle, 0, kScreen, false, Kind::Texture, 0, 2, 64, 34, 32, 0,
     0x400, 0x400, {0, 2, 64, 34}, {0, 2, 64, 34}, 0x400, {1, 1, 17, 1, 1, 9, 17, 9}, {0, 2, 64, 34}, kNull},
    {"fix LR snaps within four quarters", kOneCycle, 0, kScreen, true, Kind::Fill, 0, 0, 1276, 956, 0, 0, 0, 0,
     {0, 0, 1280, 960}, {0, 0, 1276, 956}, 0, {}, {0, 0, 1280, 960}, kNull},
    {"fix LR leaves five quarters", kOneCycle, 0, kScreen, true, Kind::Fill, 0, 0, 1275, 955, 0, 0, 0, 0,
     {0, 0, 1275, 955}, {0, 0, 1275, 955}, 0, {}, {0, 0, 1275, 955}, kNull},
    {"without fix LR nothing snaps", kOneCycle, 0, kScreen, false, Kind::Fill, 0, 0, 1276, 956, 0, 0, 0, 0,
     {0, 0, 1276, 956}, {0, 0, 1276, 956}, 0, {}, {0, 0, 1276, 956}, kNull},
    {"outside the scissor merges nothing", kOneCycle, 0, {0, 0, 100, 100}, false, Kind::Texture, 200, 200, 300,
     300, 0, 0, 0x400, 0x400, {200, 200, 300, 300}, {200, 200, 300, 300}, 0x400, {0, 0, 25, 0, 0, 25, 25, 25},
     kNull, kNull},
    {"z update grows the depth area", kOneCycle, kZUpdate, {0, 0, 32, 32}, false, Kind::Fill, 0, 0, 64, 64, 0, 0,
     0, 0, {0, 0, 64, 64}, {0, 0, 64, 64}, 0, {}, {0, 0, 32, 32}, {0, 0, 32, 32}},
};

struct RectRig : Rig {
    explicit RectRig(bool fixLR = false) {
        // Takes the current setup, changes one field and hands the whole back, so the other
        // settings keep the values the base rig gave them.
        StateSetup setup = state->stateSetup();
        setup.enhancementConfiguration.rectFixLRWithScissor = fixLR;
        state->setup(setup);
    }
    RDP& rdp() { return state->rdp; }
    Workload& workload() { return state->workload(); }
    // Looks up the last pair at the time of the call, so call it after the draw whose pair is
    // wanted.
    FramebufferPair& pair() { return workload().framebufferPairs[workload().lastFramebufferPairIndex()]; }
    // Returns a copy: bounds that grow in a later draw don't show in a record fetched earlier.
    TextureRecord texture(uint32_t i) { return readRecord<TextureRecord>(workload().drawData.textures.at(i)); }
};

TEST(RDPRectangles, TableOfCases) {
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.name);
        RectRig rig(c.fixLR);
        RDP& rdp = rig.rdp();
        // Has to come before the draw, since the cycle type decides how edges are rounded and
        // whether dsdx is divided.
        rdp.setOtherMode(c.otherModeH, c.otherModeL);
        // Writes the top of the scissor stack directly, which bypasses the alignment and origin
        // handling of setScissor.
        rdp.scissors[rdp.scissorDepth - 1] = c.scissor;
        if (c.kind == Kind::Fill) {
            rdp.fillRect(c.ulx, c.uly, c.lrx, c.lry);
        } else {
            rdp.textureRect(c.ulx, c.uly, c.lrx, c.lry, 3, c.s, c.t, c.dsdx, c.dtdy, c.kind == Kind::TextureFlip);
        }
        // No flush has happened yet, so the rectangle is still in the pending draw call and can be
        // read there.
        const RectangleRecord& record = rig.state->drawCall.rectangle;
        EXPECT_EQ(record.rect, c.rect);
        EXPECT_EQ(record.rawRect, c.rawRect);
        EXPECT_EQ(record.dsdx, c.recordedDsdx);
        // Holds even for the row that lies outside the scissor: clipping limits the areas, not the
        // geometry.
        EXPECT_EQ(rig.state->triangleCount, 2u);
        const DrawData& data = rig.workload().drawData;
        // Six vertices with their corners.
        ASSERT_EQ(data.texcoords.size(), 6u);
        ASSERT_EQ(data.triangleIndices.size(), 6u);
        ASSERT_EQ(data.transformIndices.size(), 6u);
        // The rectangle is two triangles over corners 0, 1, 2 and 3, 1, 2, so the second and third
        // corners appear twice.
        const float expected[6][2] = {{c.corners[0], c.corners[1]}, {c.corners[2], c.corners[3]},
                                      {c.corners[4], c.corners[5]}, {c.corners[6], c.corners[7]},
                                      {c.corners[2], c.corners[3]}, {c.corners[4], c.corners[5]}};
        for (int v = 0; v < 6; v++) {
            // Vertices are not shared between the two triangles, so an index equals its own
            // position.
            EXPECT_EQ(data.triangleIndices[v], uint32_t(v));
            EXPECT_FLOAT_EQ(data.texcoords[v].x, expected[v][0]) << v;
            EXPECT_FLOAT_EQ(data.texcoords[v].y, expected[v][1]) << v;
        }
        // Positions are the corners of clip space whatever the size of the rectangle; its real
        // extent travels in the rectangle record.
        EXPECT_EQ(data.positions[0].x, -1.0f);
        EXPECT_EQ(data.positions[3].y, -1.0f);
        const FramebufferPair& pair = rig.pair();
        // Rectangles are grouped under projection type 3, while raw triangles use type 4.
        EXPECT_TRUE(pair.lastProjectionMatches(0, 3));
        // The pair takes in the scissor even when the rectangle misses it and the drawn area stays
        // null.
        EXPECT_EQ(pair.scissor, c.scissor);
        EXPECT_EQ(pair.drawnArea, c.drawn);
        EXPECT_EQ(pair.depthWrittenArea, c.depth);
        if (c.kind != Kind::Fill) {
            ASSERT_EQ(rig.state->drawCall.head.tileCount, 1u);
            const TextureRecord texture = rig.texture(rig.state->drawCall.head.firstTile);
            if (c.drawn.isNull()) {
                // A fully clipped rectangle grows no bounds.
                EXPECT_EQ(texture.minS, INT32_MAX);
                EXPECT_EQ(texture.maxT, INT32_MIN);
            } else {
                EXPECT_EQ(texture.minS, int32_t(c.corners[0]));
                EXPECT_EQ(texture.minT, int32_t(c.corners[1]));
                EXPECT_EQ(texture.maxS, int32_t(c.corners[6]));
                EXPECT_EQ(texture.maxT, int32_t(c.corners[7]));
            }
        }
    }
}

// Rectangles without a positive width are rejected before vertices, triangles or a projection are
// recorded, so they leave no trace in the workload. Valid ones become separate draw calls even
// when nothing but their coordinates differs.
TEST(RDPRectangles, EachRectangleIsADrawCallAndInvertedOrEmptyOnesDrawNothing) {
    RectRig rig;
    RDP& rdp = rig.rdp();
    rdp.fillRect(8, 8, 4, 16);      // inverted
    rdp.fillRect(8, 8, 8, 16);      // empty
    rdp.textureRect(64, 8, 8, 16, 0, 0, 0, 0x400, 0x400, false);  // inverted: empty after alignment
    EXPECT_EQ(rig.state->triangleCount, 0u);
    EXPECT_EQ(rig.pair().projectionCount, 0u);
    EXPECT_EQ(rig.workload().drawData.triangleIndices.size(), 0u);
    rdp.fillRect(0, 0, 16, 16);
    rdp.fillRect(16, 16, 32, 32);
    // The second rectangle is still pending at this point; without the flush it would be absent
    // from the recorded draw calls.
    rig.state->flush();
    const DrawData& data = rig.workload().drawData;
    ASSERT_EQ(data.drawCalls.size(), 2u);
    const DrawCallRecord first = readRecord<DrawCallRecord>(data.drawCalls[0]);
    const DrawCallRecord second = readRecord<DrawCallRecord>(data.drawCalls[1]);
    EXPECT_EQ(first.rectangle.rect, FixedRect(0, 0, 16, 16));
    EXPECT_EQ(second.rectangle.rect, FixedRect(16, 16, 32, 32));
    EXPECT_EQ(first.head.triangleCount, 2u);
    // Counts indices rather than triangles: the first rectangle used two triangles of three
    // indices each.
    EXPECT_EQ(second.head.firstFaceIndex, 6u);
    // Both under one rectangle projection record.
    EXPECT_EQ(rig.pair().projectionCount, 1u);
    EXPECT_EQ(rig.pair().projections[0].drawCalls.size(), 2u);
}

// Texture bounds follow the overlap of rectangle and scissor. Without clipping they would run to
// 16 in s and 32 in t, asking for texels that are never drawn.
TEST(RDPRectangles, AClippedRectangleGrowsTheBoundsOfItsVisiblePart) {
    RectRig rig;
    RDP& rdp = rig.rdp();
    rdp.scissors[0] = FixedRect(8, 0, 32, 32);
    rdp.textureRect(0, 0, 64, 64, 0, 0, 0, 0x400, 0x800, false);
    const TextureRecord texture = rig.texture(rig.state->drawCall.head.firstTile);
    // Pixels 2-8 across at one texel each, 0-8 down at two.
    EXPECT_EQ(texture.minS, 2);
    EXPECT_EQ(texture.maxS, 8);
    EXPECT_EQ(texture.minT, 0);
    EXPECT_EQ(texture.maxT, 16);
}

TEST(RDPRectangles, ExtendedRectanglesKeepTheirOriginsAndDoNotOverflowAtExtremeCoordinates) {
    RectRig rig;
    RDP& rdp = rig.rdp();
    // The anchor offset is origin x width x 4 / 1024, so 2047 on this width gives 2047 x 16 =
    // 32752.
    rdp.setColorImage(0, 2, 4096, 0x100000);
    // A null scissor keeps clipping out of the picture; the edges and corners are recorded all the
    // same.
    rdp.scissors[0] = FixedRect();
    // The right anchor of a 4096-wide image moves the right edge by 32752 quarter pixels.
    rdp.extendedTextureRect(1, 0, 2047, false, -32768, -32768, 32767, 32767, -32768, -32768, 32767, 32767);
    const RectangleRecord& record = rig.state->drawCall.rectangle;
    // 32767 + 32752 = 65519 no longer fits in 16 bits, so the edges need a wider type than the
    // arguments.
    EXPECT_EQ(record.rect, FixedRect(-32768, -32768, 65519, 32767));
    EXPECT_EQ(record.leftOrigin, 0);
    EXPECT_EQ(record.rightOrigin, 2047);
    const DrawData& data = rig.workload().drawData;
    ASSERT_EQ(data.texcoords.size(), 6u);
    // The start value is -32768 / 32 = -1024 texels.
    EXPECT_FLOAT_EQ(data.texcoords[0].x, -1024.0f);
    // 24572 pixels x 32767 x 4 needs more than 32 bits.
    EXPECT_FLOAT_EQ(data.texcoords[3].x, 785256.0f);
    // The height of 65535 quarters counts as 16384 pixels: 16384 x 32767 / 1024 - 1024 = 523248.
    EXPECT_FLOAT_EQ(data.texcoords[3].y, 523248.0f);
    // With both edges anchored at 2047 the left one moves as well, from -32768 to -16, while the y
    // values stay as given.
    rdp.extendedFillRect(2047, 2047, INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX);
    EXPECT_EQ(rig.state->drawCall.rectangle.rect, FixedRect(-32768 + 32752, -32768, 32767 + 32752, 32767));
}

TEST(RawTriangles, ATriangleMergesItsBoundingBoxWithinTheScissor) {
    for (const uint32_t zUpdate : {0u, kZUpdate}) {
        Rig rig;
        // Eight 32-bit words make the four 64-bit words of a triangle without shade, texture or
        // depth coefficients; the run below passes their 32 bytes.
        std::vector<uint32_t> w(8, 0);
        w[0] = 0x08000000 | (5u << 16) | uint32_t(40 * 4);  // tile 5, level 0, YL 40
        w[1] = (uint32_t(20 * 4) << 16) | uint32_t(10 * 4);   // YM 20, YH 10
        w[2] = 30u << 16;                                      // XL 30
        // X values are 16.16 fixed point, so a low half of 0x8000 adds half a pixel.
        w[4] = (10u << 16) | 0x8000;                           // XH 10.5
        rig.rdram.writeWords(0x60000, w);
        rig.state->rdp.setOtherMode(0, zUpdate);
        // The right edge at 100 is 25 pixels, left of the vertex at 30, so clipping in x is
        // covered too; the bottom at 400 lies beyond the triangle.
        rig.state->rdp.scissors[0] = FixedRect(0, 0, 100, 400);
        rig.runRaw(0x60000, 0, 32);
        const FramebufferPair& pair = rig.state->workload().framebufferPairs[0];
        // (10.5, 10), (10.5, 40), (30, 20): 42 truncated on the left, 4 x ceil on the right.
        EXPECT_EQ(pair.drawnArea, FixedRect(42, 40, 100, 160));
        // The depth area follows the same clipped box, but grows just when the update bit is set.
        EXPECT_EQ(pair.depthWrittenArea, zUpdate != 0 ? FixedRect(42, 40, 100, 160) : FixedRect());
        EXPECT_EQ(pair.scissor, FixedRect(0, 0, 100, 400));
        EXPECT_TRUE(pair.lastProjectionMatches(0, 4));
        const DrawCallRecord& call = rig.state->drawCall;
        EXPECT_EQ(call.textureTile, 5);
        // The level field of the command is 0 and the draw call holds 1, so the field is a count
        // less one.
        EXPECT_EQ(call.textureLevels, 1);
        EXPECT_EQ(rig.state->triangleCount, 1u);
        const DrawData& data = rig.state->workload().drawData;
        ASSERT_EQ(data.screenPositions.size(), 3u);
        // The vertex at the middle height comes last, after the two ends of the long edge.
        EXPECT_FLOAT_EQ(data.screenPositions[2].x, 30.0f);
        EXPECT_FLOAT_EQ(data.screenPositions[1].y, 40.0f);
        EXPECT_EQ(data.triangleIndices, (std::vector<uint32_t>{0, 1, 2}));
    }
}

// Either depth bit, 0x10 for compare or 0x20 for update, is enough in one-cycle mode. Fill and
// copy modes ignore both, so their rows set 0x30 and still expect no depth use.
TEST(RawTriangles, ADrawCallThatComparesOrWritesDepthMarksItsPairAsUsingDepth) {
    struct Case {
        const char* name;
        uint32_t otherModeH, otherModeL;
        bool usesDepth;
    };
    const Case cases[] = {
        {"neither", kOneCycle, 0, false},
        {"z compare", kOneCycle, 0x10, true},
        {"z update", kOneCycle, kZUpdate, true},
        {"fill mode has no depth", kFill, 0x30, false},
        {"copy mode has no depth", kCopy, 0x30, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        std::vector<uint32_t> w(8, 0);
        w[0] = 0x08000000 | uint32_t(40 * 4);
        w[4] = 10u << 16;
        rig.rdram.writeWords(0x60000, w);
        rig.state->rdp.setOtherMode(c.otherModeH, c.otherModeL);
        rig.state->rdp.scissors[0] = FixedRect(0, 0, 100, 400);
        rig.runRaw(0x60000, 0, 32);
        // Closes the pending draw call, so the pair counts it before the depth question is asked.
        rig.state->flush();
        const FramebufferPair& pair = rig.state->workload().framebufferPairs[0];
        ASSERT_EQ(pair.drawCallCount, 1u) << c.name;
        EXPECT_EQ(pair.usesDepth(), c.usesDepth) << c.name;
    }
}

// The triangle is still counted, but the pair's drawn area and scissor both stay null. This
// differs from a rectangle outside a real scissor, where the scissor itself is merged.
TEST(RawTriangles, WithANullScissorNothingIsMerged) {
    Rig rig;
    std::vector<uint32_t> w(8, 0);
    w[0] = 0x08000000 | uint32_t(40 * 4);
    rig.rdram.writeWords(0x60000, w);
    rig.state->rdp.scissors[0] = FixedRect();
    rig.runRaw(0x60000, 0, 32);
    const FramebufferPair& pair = rig.state->workload().framebufferPairs[0];
    EXPECT_TRUE(pair.drawnArea.isNull());
    EXPECT_TRUE(pair.scissor.isNull());
    EXPECT_EQ(rig.state->triangleCount, 1u);
}

} // namespace

namespace {

TEST(ExtendedGroups, AGroupRecordsItsFirstDrawCallsPlaceAndCountsItsDrawCalls) {
    RectRig rig;
    RDP& rdp = rig.rdp();
    rdp.fillRect(0, 0, 16, 16);
    // The rectangle drawn just before is still pending here and must not be counted in the group,
    // so the group's first index is 1, not 0.
    rig.state->beginBackgroundGroup(0x1234);
    rdp.fillRect(16, 16, 32, 32);
    rdp.fillRect(32, 32, 48, 48);
    rig.state->endBackgroundGroup();
    rdp.fillRect(48, 48, 64, 64);
    rig.state->flush();
    const auto& groups = rig.workload().drawData.extendedGroups;
    ASSERT_EQ(groups.size(), 1u);
    const ExtendedGroupRecord group = readRecord<ExtendedGroupRecord>(groups[0]);
    EXPECT_EQ(group.pairIndex, 0u);
    EXPECT_EQ(group.projectionIndex, 0u);
    EXPECT_EQ(group.drawCallIndex, 1u);
    // Covers the two rectangles between begin and end; the fourth, drawn after the end, belongs to
    // no group.
    EXPECT_EQ(group.count, 2u);
    EXPECT_EQ(rig.workload().drawData.drawCalls.size(), 4u);
}

TEST(FullSyncEndOfList, TheLastPairEndsWithReasonFiveAndTheNextDrawOpensAnother) {
    RectRig rig;
    rig.rdp().setColorImage(0, 2, 320, 0x100000);
    rig.rdp().fillRect(0, 0, 16, 16);
    // Also closes the pending draw call: the count of 1 below is reached without an explicit
    // flush.
    rig.state->fullSync();
    Workload& workload = rig.workload();
    EXPECT_EQ(workload.framebufferPairs[0].endReason, 5u);
    EXPECT_EQ(workload.framebufferPairs[0].drawCallCount, 1u);
    rig.rdp().fillRect(0, 0, 16, 16);
    // The colour image has not changed, so the new pair is due to the sync and not to a different
    // target.
    EXPECT_EQ(workload.lastFramebufferPairIndex(), 1u);
}

} // namespace
