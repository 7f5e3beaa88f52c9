// The full sync's CPU passes: texture-tile checks, draw-call shader keys and constants, the
// texture step's hashes, the closing of a workload, and what draw calls and pairs collect for it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include <xxhash.h>

#include "dl_kit.h"
#include "eventually.h"
#include "fake_render.h"
#include "temp_folder.h"
#include "qeld/fb/multisampling.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/textures/texture_cache.h"
#include "qeld/textures/tmem_hasher.h"
#include "qeld/dl/framebuffer_input.h"
#include "qeld/dl/draw_call_record.h"
#include "qeld/dl/gbi.h"
#include "qeld/dl/tmem_loads.h"
#include "qeld/platform.h"
#include "shaders/raster_records.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// Files a draw call of projection `kind` with these tiles into the state's last pair.
uint32_t addDrawCall(State& s, uint32_t kind, DrawCallRecord d, const std::vector<TextureRecord>& tiles = {}) {
    Workload& w = s.workload();
    DrawData& data = w.drawData;
    // Taken before the tiles are appended, so it is the index of the first one. With no tiles it
    // is just the current end, and tileCount = 0 keeps it from being used.
    d.head.firstTile = uint32_t(data.textures.size());
    d.head.tileCount = uint32_t(tiles.size());
    for (const TextureRecord& t : tiles) {
        data.textures.emplace_back();
        writeRecord(data.textures.back(), t);
    }
    // The first call of a test opens a pair at 0x100000 with depth at 0x200000. Tests that need
    // other addresses add their own pair before calling.
    if (w.framebufferPairCount == 0) w.addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
    FramebufferPair& pair = w.framebufferPairs[w.lastFramebufferPairIndex()];
    // Calls in a row with the same kind share one projection, and a change of kind opens another.
    // The projection numbers that the message and framebuffer input tests expect come from this
    // rule.
    if (!pair.lastProjectionMatches(0, kind)) pair.addProjection(0, kind);
    const uint32_t index = uint32_t(data.drawCalls.size());
    data.drawCalls.emplace_back();
    writeRecord(data.drawCalls.back(), d);
    pair.addDrawCall(index, d.head.otherModeHigh, false, false);
    return index;
}

TextureRecord sampledTile(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t lrs, uint16_t lrt) {
    TextureRecord r;
    r.sampled = 1;
    r.tile.fmt = fmt;
    r.tile.siz = siz;
    r.tile.line = line;
    r.tile.lrs = lrs;
    r.tile.lrt = lrt;
    return r;
}

// The setup is read back, changed in one place and applied whole, so the other settings a test or
// its rig made stay as they are.
void setDeveloperMode(State& s, bool developer) {
    StateSetup setup = s.stateSetup();
    setup.userConfiguration.developerMode = developer;
    s.setup(setup);
}

TEST(TextureTileChecks, SampledSizesTheTMEMLimitAndTileCopies) {
    struct Case {
        const char* name;
        TextureRecord record;
        uint8_t overTMEM, fromTileCopy;
        uint16_t width, height;
    };
    // Each tile starts with the raw mark set, so an expected 0 shows that the check cleared it.
    // The extra changes run last and can override anything set before them.
    auto tile = [](TextureRecord r, int32_t maxS, int32_t maxT, auto&& more) {
        r.minS = r.minT = 0;
        r.maxS = maxS;
        r.maxT = maxT;
        r.overTMEM = 1;
        more(r);
        return r;
    };
    auto none = [](TextureRecord&) {};
    const Case cases[] = {
        {"a 32x33 RGBA32 tile with line 16 needs 4160 bytes", tile(sampledTile(0, 3, 16, 128, 132), 32, 33, none), 1, 0,
         32, 33},
        {"a 32x32 RGBA16 tile with line 8 fits 4096 bytes", tile(sampledTile(0, 2, 8, 124, 124), 31, 31, none), 0, 0, 31,
         31},
        {"a palette tile is held to 2048 bytes",
         tile(sampledTile(2, 1, 8, 252, 132), 63, 33, [](TextureRecord& r) { r.tlut = 1; }), 1, 0, 63, 33},
        {"sizes at most 4096 on arrival keep the mark",
         tile(sampledTile(0, 2, 8, 124, 124), 31, 31, [](TextureRecord& r) { r.sampledWidth = r.sampledHeight = 16; }),
         1, 0, 16, 16},
        {"a tile no coordinate reached takes its wrap",
         tile(sampledTile(0, 2, 256, 4000, 4000), INT32_MIN, INT32_MIN,
              [](TextureRecord& r) {
                  // A minimum above the maximum is a range that no coordinate has extended, so the
                  // size comes from the mask instead: 2 to the power 10 is 1024 on both axes.
                  r.minS = r.minT = INT32_MAX;
                  r.tile.masks = r.tile.maskt = 10;
              }),
         1, 0, 1024, 1024},
        {"a shift scales the coordinates",
         tile(sampledTile(0, 2, 16, 0xFFFC, 0xFFFC), 64, 64, [](TextureRecord& r) { r.tile.shifts = r.tile.shiftt = 1; }),
         0, 0, 32, 32},
        {"a tile copy that covers the sampled area clears the raw mark",
         tile(sampledTile(0, 2, 8, 124, 124), 16, 16,
              [](TextureRecord& r) {
                  // A 16 x 16 copy covers a sampled extent of 16, so equality is enough. The tile
                  // is then read from the copy and no sampled size is worked out, which leaves
                  // 0xFFFF on both axes.
                  r.fromTileCopy = 1;
                  r.copyWidth = r.copyHeight = 16;
              }),
         0, 1, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        Rig rig;
        State& s = *rig.state;
        s.workload().drawData.textures.emplace_back();
        writeRecord(s.workload().drawData.textures.back(), c.record);
        s.checkTextureTiles(s.workload());
        // The check edits the stored bytes in place, so the record has to be read back; the case's
        // own copy is unchanged.
        const TextureRecord r = readRecord<TextureRecord>(s.workload().drawData.textures.back());
        EXPECT_EQ(r.overTMEM, c.overTMEM) << c.name;
        EXPECT_EQ(r.fromTileCopy, c.fromTileCopy) << c.name;
        EXPECT_EQ(r.sampledWidth, c.width) << c.name;
        EXPECT_EQ(r.sampledHeight, c.height) << c.name;
        // Even the cases that keep the raw mark leave no message here. The first tile does give
        // one once developer mode is on, as TheRawTMEMMessageInDeveloperMode shows.
        EXPECT_TRUE(s.workload().messages.empty()) << c.name;
    }
}

// Two tiles sample 16 texels each way and differ in their copies: 8 x 8 is too small and is
// dropped, 32 x 32 is kept with its hash 77. A dropped copy leaves a tile that must be hashed from
// TMEM like any other.
TEST(TextureTileChecks, ACopySmallerThanTheSampledAreaIsDroppedAndTheTileHashed) {
    Rig rig;
    State& s = *rig.state;
    std::vector<RecordBytes<72>>& textures = s.workload().drawData.textures;
    for (uint16_t copySize : {8, 32}) {
        TextureRecord r = sampledTile(0, 2, 8, 124, 124);
        r.minS = r.minT = 0;
        r.maxS = r.maxT = 16;
        r.fromTileCopy = 1;
        r.hash = 77;
        r.copyWidth = r.copyHeight = copySize;
        textures.emplace_back();
        writeRecord(textures.back(), r);
    }
    // Index 2 is the ordinary tile appended next, already waiting for its hash. It shows that
    // dropping a copy adds to the list and does not replace it.
    s.workload().pendingTextureIndices = {2};
    textures.emplace_back();
    writeRecord(textures.back(), sampledTile(0, 2, 8, 124, 124));
    s.checkTextureTiles(s.workload());
    const TextureRecord dropped = readRecord<TextureRecord>(textures[0]);
    EXPECT_EQ(dropped.fromTileCopy, 0);
    EXPECT_EQ(dropped.hash, 0u);
    EXPECT_EQ(readRecord<TextureRecord>(textures[1]).hash, 77u);
    // The dropped tile's index 0 lands before the 2 that was already there, so the list stays in
    // ascending order.
    EXPECT_EQ(s.workload().pendingTextureIndices, (std::vector<uint32_t>{0, 2}));
}

TEST(TextureTileChecks, ClampWarningsAreGivenInDeveloperModeOnly) {
    for (bool developer : {false, true}) {
        Rig rig;
        State& s = *rig.state;
        setDeveloperMode(s, developer);
        TextureRecord r = sampledTile(0, 2, 8, 8, 124);
        // Both axes have the lower corner above the upper one, 40 against 8 in S and 200 against
        // 124 in T. S clamps through its mode bits; T has no mode set, but a mask of 0 clamps as
        // well.
        r.tile.uls = 40;
        r.tile.cms = 2;
        r.tile.masks = 4;
        r.tile.ult = 200;
        r.tile.maskt = 0;
        r.overTMEM = 1;
        r.minS = r.minT = 0;
        r.maxS = r.maxT = 20;
        DrawData& data = s.workload().drawData;
        data.textures.emplace_back();
        // The tile under test is the second one, so the index in the messages has to be 1 and
        // cannot pass by being left at 0. The blank first tile must give no message.
        data.textures.emplace_back();
        writeRecord(data.textures.back(), r);
        s.checkTextureTiles(s.workload());
        const TextureRecord after = readRecord<TextureRecord>(data.textures.back());
        // The clamp leaves (8 - 40 + 3) >> 2 texels: none.
        EXPECT_EQ(after.sampledWidth, 0);
        // With no texels left in a row there is nothing that could pass the TMEM limit, so the
        // mark goes.
        EXPECT_EQ(after.overTMEM, 0);
        const std::vector<WorkloadMessage>& messages = s.workload().messages;
        if (!developer) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, "Texture tile #1: The tile uses horizontal clamp, but the left coordinate is a higher "
                                    "value than the right coordinate. Only one column of pixels can be used.");
        EXPECT_EQ(messages[1].text, "Texture tile #1: The tile uses vertical clamp, but the top coordinate is a higher "
                                    "value than the bottom coordinate. Only one row of pixels can be used.");
        for (const WorkloadMessage& m : messages) {
            // Kind 1 marks a message about a texture tile, and the value is that tile's index in
            // the workload.
            EXPECT_EQ(m.kind, 1u);
            EXPECT_EQ(m.value, 1u);
        }
    }
}

// The tile is the 4160-byte one of the size test, this time with developer mode on. The message is
// given only because the raw mark survives the check.
TEST(TextureTileChecks, TheRawTMEMMessageInDeveloperMode) {
    Rig rig;
    State& s = *rig.state;
    setDeveloperMode(s, true);
    TextureRecord r = sampledTile(0, 3, 16, 128, 132);
    r.overTMEM = 1;
    r.minS = r.minT = 0;
    r.maxS = 32;
    r.maxT = 33;
    s.workload().drawData.textures.emplace_back();
    writeRecord(s.workload().drawData.textures.back(), r);
    s.checkTextureTiles(s.workload());
    ASSERT_EQ(s.workload().messages.size(), 1u);
    EXPECT_EQ(s.workload().messages[0].text,
              "Texture tile #0: The tile can sample more bytes than what TMEM can hold due to using a big mask or big "
              "clamp coordinates. Unable to provide a fast path for texture sampling.");
}

// Other mode words of the flag cases.
constexpr uint32_t kOneCycle = 0, kTwoCycle = 1u << 20, kCopy = 2u << 20, kFill = 3u << 20;
constexpr uint32_t kLOD = 1u << 16, kForceBlend = 0x4000;
// Packs the four selectors of both blender cycles, two bits each. The first cycle's field always
// sits two bits above the second's: P at 30 and 28, A at 26 and 24, M at 22 and 20, B at 18 and
// 16. For example blend(0, 0, 1, 0, 0, 0, 1, 0) is 0x00504000, force-blend bit included.
uint32_t blend(uint32_t p1, uint32_t a1, uint32_t m1, uint32_t b1, uint32_t p2, uint32_t a2, uint32_t m2, uint32_t b2) {
    return kForceBlend | p1 << 30 | p2 << 28 | a1 << 26 | a2 << 24 | m1 << 22 | m2 << 20 | b1 << 18 | b2 << 16;
}
// A plain 32 x 32 tile of 16-bit texels where just the clamp and mirror modes differ between
// cases.
TextureRecord withModes(uint8_t cms, uint8_t cmt) {
    TextureRecord r = sampledTile(0, 2, 8, 124, 124);
    r.tile.cms = cms;
    r.tile.cmt = cmt;
    return r;
}

// Each case files one draw call, computes its key and compares only the flags under its mask, so a
// case says nothing about the other bits. With LOD the two tiles have to agree on their sampling;
// modes 2 and 0 in S do not, which gives dynamicTiles and no per-tile bits.
TEST(DrawCallFlags, EachRuleOfTheShaderKey) {
    using namespace RenderFlagBits;
    // Bits 7-16 and 19-26.
    constexpr RenderFlags tileBits = 0x07F9FF80;
    struct Case {
        const char* name;
        // In extendedDrawFlags bit 0 asks for a scaled LOD, bits 1 and 2 hold the filter choice
        // and bit 3 is the rectangle's upscale bit. The cases write them as 1, n << 1 and 8.
        uint32_t kind, l, h, extendedDrawFlags;
        std::vector<TextureRecord> tiles;
        bool threePoint, scaleLOD;
        uint32_t sampleCountLog2;
        RenderFlags mask, expected;
        // This field and the steps below have defaults, so most cases leave them out. A step of
        // 0x400 is 1.0 in 5.10, a 1:1 rectangle; 0x300 is 0.75 and 0x800 is 2.0. The sign is
        // ignored, so -0x400 is mirrored but not scaled.
        UserConfiguration::Upscale2D upscale2D = UserConfiguration::Upscale2D::ScaledOnly;
        // The rectangle's texture steps in 5.10.
        int16_t dsdx = 0x400, dtdy = 0x400;
    };
    using Upscale2D = UserConfiguration::Upscale2D;
    const Case cases[] = {
        {"two tiles with LOD and different clamps are dynamic", 1, 0, kTwoCycle | kLOD, 0,
         {withModes(2, 0), withModes(0, 0)}, true, false, 0, tileBits, dynamicTiles},
        {"two tiles with LOD and the same sampling take tile 0's", 1, 0, kTwoCycle | kLOD, 0,
         {withModes(2, 1), withModes(2, 1)}, true, false, 0, tileBits,
         2u << cms0Shift | 1u << cmt0Shift | 2u << cms1Shift | 1u << cmt1Shift},
        {"without LOD each tile keeps its own", 1, 0, kTwoCycle, 0, {withModes(2, 1), withModes(1, 3)}, true, false, 0,
         tileBits, 2u << cms0Shift | 1u << cmt0Shift | 1u << cms1Shift | 3u << cmt1Shift},
        {"one tile fills both sets", 1, 0, kOneCycle, 0, {withModes(1, 2)}, true, false, 0, tileBits,
         1u << cms0Shift | 2u << cmt0Shift | 1u << cms1Shift | 2u << cmt1Shift},
        {"a raw TMEM tile", 1, 0, kOneCycle, 0,
         {[] {
             // A lambda called on the spot, because withModes has no argument for the raw mark.
             TextureRecord r = withModes(0, 0);
             r.overTMEM = 1;
             return r;
         }()},
         true, false, 0, sampleBeyondTMEM, sampleBeyondTMEM},
        {"no tiles", 1, 0, kTwoCycle | kLOD, 0, {}, true, false, 0, tileBits, 0},
        {"the standard two-cycle memory blend", 1, blend(0, 0, 1, 0, 0, 0, 1, 0), kTwoCycle, 0, {}, true, false, 0,
         blenderAlphaTwice | blenderSecondCycle, blenderAlphaTwice},
        {"a second-cycle blend read once", 1, blend(0, 1, 1, 0, 0, 0, 1, 0), kTwoCycle, 0, {}, true, false, 0,
         blenderAlphaTwice | blenderSecondCycle, blenderSecondCycle},
        {"one cycle has no fast form", 1, blend(0, 0, 1, 0, 0, 0, 1, 0), kOneCycle, 0, {}, true, false, 0,
         blenderAlphaTwice | blenderSecondCycle, 0},
        {"filter choice 2 is bilinear", 1, 0, kOneCycle, 2u << 1, {}, true, false, 0, linearFiltering, linearFiltering},
        {"filter choice 1 follows a bilinear filter", 1, 0, kOneCycle | 0x2000, 1u << 1, {}, true, false, 0,
         linearFiltering, linearFiltering},
        {"filter choice 1 with point filtering", 1, 0, kOneCycle, 1u << 1, {}, true, false, 0, linearFiltering, 0},
        {"filter choice 0 with the three-point filter", 1, 0, kOneCycle, 0, {}, true, false, 0, linearFiltering, 0},
        {"filter choice 0 without it", 1, 0, kOneCycle, 0, {}, false, false, 0, linearFiltering, linearFiltering},
        {"LOD takes the draw call's bit", 1, 0, kTwoCycle | kLOD, 1, {}, true, false, 0, scaleLOD, scaleLOD},
        {"LOD without the bit", 1, 0, kTwoCycle | kLOD, 0, {}, true, false, 0, scaleLOD, 0},
        {"LOD scaled by the configuration", 1, 0, kTwoCycle | kLOD, 0, {}, true, true, 0, scaleLOD, scaleLOD},
        {"no LOD", 1, 0, kTwoCycle, 1, {}, true, true, 0, scaleLOD, 0},
        {"the sample count", 1, 0, kOneCycle, 0, {}, true, false, 2, 3u << sampleCountShiftShift,
         2u << sampleCountShiftShift},
        {"a rectangle takes its own upscale bit", 3, 0, kCopy, 0, {}, true, false, 0, rect | upscale | NoN | smoothShade,
         rect | NoN | smoothShade},
        {"a rectangle with the upscale bit", 3, 0, kCopy, 8, {}, true, false, 0, rect | upscale, rect | upscale},
        {"a rectangle scaled on S is upscaled", 3, 0, kOneCycle, 0, {}, true, false, 0, upscale, upscale,
         Upscale2D::ScaledOnly, 0x300},
        {"so is one scaled on T", 3, 0, kOneCycle, 0, {}, true, false, 0, upscale, upscale, Upscale2D::ScaledOnly,
         0x400, 0x800},
        {"a mirrored 1:1 rectangle is not", 3, 0, kOneCycle, 0, {}, true, false, 0, upscale, 0, Upscale2D::ScaledOnly,
         -0x400, 0x400},
        {"Original: a scaled rectangle takes its own bit", 3, 0, kOneCycle, 0, {}, true, false, 0, upscale, 0,
         Upscale2D::Original, 0x300},
        {"All: every rectangle is upscaled", 3, 0, kOneCycle, 0, {}, true, false, 0, upscale, upscale, Upscale2D::All},
        {"copy mode samples texture 0 only", 3, 0, kCopy, 0, {}, true, false, 0, usesTexture0 | usesTexture1,
         usesTexture0},
        {"fill mode samples nothing", 3, 0, kFill, 0, {}, true, false, 0, usesTexture0 | usesTexture1, 0},
        {"geometry is upscaled", 1, 0, kOneCycle, 0, {}, true, false, 0, upscale | rect, upscale},
    };
    for (const Case& c : cases) {
        Rig rig;
        State& s = *rig.state;
        StateSetup setup = s.stateSetup();
        setup.userConfiguration.threePointFiltering = c.threePoint;
        setup.enhancementConfiguration.texturesScaleLOD = c.scaleLOD;
        setup.userConfiguration.upscale2D = c.upscale2D;
        // Applied before the flags are computed, since filtering, LOD scaling and 2D upscaling all
        // come from these settings and not from the draw call.
        s.setup(setup);
        // Set after setup, which works out this value from its own multisampling settings and
        // would overwrite it.
        s.sampleCountLog2 = c.sampleCountLog2;
        DrawCallRecord d;
        d.head.otherModeLow = c.l;
        d.head.otherModeHigh = c.h;
        d.extendedDrawFlags = c.extendedDrawFlags;
        d.rectangle.dsdx = c.dsdx;
        d.rectangle.dtdy = c.dtdy;
        addDrawCall(s, c.kind, d, c.tiles);
        s.setDrawCallFlags(s.workload());
        ASSERT_EQ(s.workload().drawCallKeys.size(), 1u) << c.name;
        // The mask also catches bits that must be absent: an expected 0 fails if the rule sets
        // anything within it.
        EXPECT_EQ(s.workload().drawCallKeys[0].flags & c.mask, c.expected) << c.name;
        EXPECT_EQ(s.workload().drawCallKeys[0].omL, c.l) << c.name;
        EXPECT_EQ(s.workload().drawCallKeys[0].omH, c.h) << c.name;
    }
}

// Three calls of kinds 1, 3 and 2 are filed from one record that is changed in between. The helper
// takes the record by value and stores its bytes, so later changes do not reach the calls already
// filed.
TEST(DrawCallFlags, GeometryBitsTrianglePositionsAndTheBlenderMessage) {
    Rig rig;
    State& s = *rig.state;
    setDeveloperMode(s, true);
    DrawCallRecord d;
    d.head.triangleCount = 2;
    d.head.geometryMode = 0x1000 | 0x200;
    // Geometry bits differ between microcodes, so the draw call carries its own masks. 0x1000 lies
    // within the 0x3000 mask, which is enough for culling, and 0x200 matches the smooth bit.
    d.cullBothMask = 0x3000;
    d.shadingSmoothBit = 0x200;
    d.noN = 1;
    // The first cycle takes memory colour as P and memory alpha as B, which neither fast form
    // covers. All three calls keep these words, hence the three messages below.
    d.head.otherModeLow = blend(1, 0, 0, 1, 0, 0, 0, 0);
    d.head.otherModeHigh = kTwoCycle;
    addDrawCall(s, 1, d);
    d.head.triangleCount = 5;
    d.head.geometryMode = 0;
    d.noN = 0;
    addDrawCall(s, 3, d);
    addDrawCall(s, 2, d);
    Workload& w = s.workload();
    s.setDrawCallFlags(w);
    ASSERT_EQ(w.drawCallKeys.size(), 3u);
    using namespace RenderFlagBits;
    EXPECT_EQ(w.drawCallKeys[0].flags & (NoN | culling | smoothShade), NoN | culling | smoothShade);
    // The rectangle was filed with noN = 0 and an empty geometry mode, and still has NoN and
    // smoothShade: for rectangles they are fixed. The third call has the same values as geometry
    // and gets none of the bits.
    EXPECT_EQ(w.drawCallKeys[1].flags & (NoN | culling | smoothShade), NoN | smoothShade) << "a rectangle";
    EXPECT_EQ(w.drawCallKeys[2].flags & (NoN | culling | smoothShade), 0u);
    // Kinds 1 and 2 share one triangle buffer, the others another.
    const uint32_t positions[3] = {0, 0, 6};
    // Positions count vertices. The first call starts its buffer at 0, the rectangle starts the
    // other buffer at 0, and the third call follows the first one's 2 triangles, which are 6
    // vertices.
    for (uint32_t i = 0; i < 3; i++) {
        const DrawCallRecord after = readRecord<DrawCallRecord>(w.drawData.drawCalls[i]);
        EXPECT_EQ(after.trianglePosition, positions[i]) << i;
        EXPECT_EQ(after.present, 1);
    }
    ASSERT_EQ(w.messages.size(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(w.messages[i].kind, 2u);
        EXPECT_EQ(w.messages[i].text, "Unable to provide a fast rendering path for blender with non-standard behavior. "
                                      "The render mode might not be intentional.");
    }
    // Pair, projection and draw call of the third.
    EXPECT_EQ(w.messages[2].value, 0u);
    // Each change of kind opened a projection, so the third call is in projection 2. Its draw call
    // index is 0 because it counts within the projection and not within the workload.
    EXPECT_EQ(w.messages[2].projectionIndex, 2u);
    EXPECT_EQ(w.messages[2].drawCallIndex, 0u);
}

TEST(DrawCallFlags, TheConstantRecordDropsTheThresholdWithCoverageAsAlpha) {
    // The threshold becomes 0 only when bit 0, the alpha compare, and bit 13, coverage as alpha,
    // are both set. Either one alone keeps the blend colour's alpha of 0.5.
    for (const auto& [l, threshold] : {std::pair<uint32_t, float>{1, 0.5f}, {1 | (2u << 12), 0.0f}, {2 << 12, 0.5f}}) {
        Rig rig;
        State& s = *rig.state;
        DrawCallRecord d;
        d.head.otherModeLow = l;
        d.primColor = {0.1f, 0.2f, 0.3f, 0.4f};
        d.blendColor = {0.0f, 0.0f, 0.0f, 0.5f};
        d.convert[5] = -7;
        d.fillColor = 0xF001F001;
        addDrawCall(s, 1, d);
        s.setDrawCallFlags(s.workload());
        ASSERT_EQ(s.workload().drawData.drawCallParams.size(), 1u);
        const RDPParams p = readRecord<RDPParams>(s.workload().drawData.drawCallParams[0]);
        // Read by its byte offset, 19 * 4 = 76, and not through a field, so the test also pins
        // where in the record the threshold lies.
        float word19;
        std::memcpy(&word19, s.workload().drawData.drawCallParams[0].bytes + 19 * 4, 4);
        EXPECT_EQ(word19, threshold) << l;
        EXPECT_EQ(p.primColor[3], 0.4f);
        // The six conversion factors are split up in the record, and convert[5] ends as the second
        // value of the K4 and K5 pair. The negative number shows that its sign survives.
        EXPECT_EQ(p.convertK45[1], -7);
        EXPECT_EQ(p.fillColor, 0xF001F001u);
    }
}

// A shader cache whose builder records the keys it is given.
struct RecordingShaders {
    RecordingShaders() {
        // Set before the cache is set up with this device, so the capability is in place when the
        // cache first sees it.
        device.capabilities.specializedShaders = true;
        // The set is shared between the builder and the test's thread, so both touch it under the
        // mutex. The null result means that no real shader is compiled; only the request is
        // recorded.
        cache.setBuilderForTesting([this](const RenderParams& key) {
            std::lock_guard lock(mutex);
            built.insert(key.ccL);
            changed.notify_all();
            return std::shared_ptr<RasterShader>();
        });
        // Whatever the setup prints to stderr is captured and dropped, which keeps it out of the
        // test's output.
        testing::internal::CaptureStderr();
        cache.setup(&device, vlarn::RenderShaderFormat::SPIRV, &library, makeMultisampling(1, false));
        testing::internal::GetCapturedStderr();
    }
    /// Offers a last key and returns the combiner words built once it was.
    std::set<uint32_t> builtAfter(uint32_t sentinel) {
        // The sentinel marks the end of the requests: once it is built, keys offered earlier have
        // been built too, provided that they are taken in order. Each call needs a new sentinel,
        // because an old one is already in the set and would end the wait at once.
        cache.submit({sentinel, 0, 0, 0, 0});
        std::unique_lock lock(mutex);
        // The predicate is checked under the lock before waiting, so a key built before this line
        // is not missed. The time limit turns a lost request into a failure where the test would
        // otherwise hang.
        EXPECT_TRUE(changed.wait_for(lock, velkor::test::hang_bound, [&] { return built.count(sentinel) != 0; }))
            << "the last key was never built";
        return built;
    }
    FakeDevice device;
    ShaderLibrary library{false, false};
    std::mutex mutex;
    std::condition_variable changed;
    std::set<uint32_t> built;
    // Declared last, so it is destroyed first. The builder uses the mutex, the condition and the
    // set, and the cache was given pointers to the device and the library, so all of these have to
    // outlive it.
    RasterShaderCache cache{1, 1};
};

TEST(DrawCallFlags, FillModeAndSkippedWorkloadsAskForNoShader) {
    RecordingShaders shaders;
    Rig rig;
    State& s = *rig.state;
    StateSetup setup = s.stateSetup();
    setup.rasterShaderCache = &shaders.cache;
    s.setup(setup);
    DrawCallRecord d;
    // The high combiner word ends in the key's ccL, which the recording builder stores. The
    // numbers 1, 2 and 3 therefore name the draw calls in the sets below.
    d.head.combinerHigh = 1;
    addDrawCall(s, 1, d);
    d.head.combinerHigh = 2;
    d.head.otherModeHigh = kFill;
    addDrawCall(s, 3, d);
    s.setDrawCallFlags(s.workload());
    // Combiner 2 is absent: a fill rectangle never runs the combiner, so no shader is asked for.
    // The 100 is the sentinel itself.
    EXPECT_EQ(shaders.builtAfter(100), (std::set<uint32_t>{1, 100}));
    // With this set the keys are still computed but none is submitted, so combiner 3 is absent
    // from the second set. The 1 there comes from the first pass, as the set only grows.
    s.skipShaderRequests = 1;
    d.head.combinerHigh = 3;
    d.head.otherModeHigh = 0;
    addDrawCall(s, 1, d);
    s.setDrawCallFlags(s.workload());
    EXPECT_EQ(shaders.builtAfter(101), (std::set<uint32_t>{1, 100, 101}));
}

TEST(DrawCallFlags, TheKeyHoldsTheCombinerInTheShadersLayout) {
    Rig rig;
    State& s = *rig.state;
    DrawCallRecord d;
    // G_SETCOMBINE's words as the handler stores them: the first with its opcode low.
    d.head.combinerLow = 0xFC121824;
    d.head.combinerHigh = 0xFF33FFFF;
    addDrawCall(s, 1, d);
    s.setDrawCallFlags(s.workload());
    ASSERT_EQ(s.workload().drawCallKeys.size(), 1u);
    // The words change places: the stored high word becomes ccL as it is, and the low word becomes
    // ccH without its opcode byte, 0xFC121824 to 0x00121824. Without the masking, one combiner
    // could give differing keys.
    EXPECT_EQ(s.workload().drawCallKeys[0].ccL, 0xFF33FFFFu);
    EXPECT_EQ(s.workload().drawCallKeys[0].ccH, 0x00121824u);
}

TEST(FinishWorkload, StampsTheShownFramebuffersItDrawsInto) {
    Rig rig;
    State& s = *rig.state;
    Workload& w = s.workload();
    // The same framebuffer shown twice takes one slot, so the three addresses fill slots 0 to 2 in
    // the order they were shown. The checks below use these slot numbers.
    s.viState.recordShown(0x100000, 320, 2);
    s.viState.recordShown(0x100000, 320, 2);
    s.viState.recordShown(0x140000, 320, 2);
    s.viState.recordShown(0x180000, 320, 2);
    EXPECT_EQ(s.viState.nextShown, 3u) << "the ring holds no duplicate";
    // Pairs: the first framebuffer drawn, the third at another width, the second drawn twice.
    const struct {
        uint32_t address;
        uint16_t width;
    } pairs[] = {{0x100000, 320}, {0x180000, 640}, {0x140000, 320}, {0x140000, 320}};
    // Every pair gets a scissor area and a draw call, so it counts as one that was drawn into.
    for (const auto& p : pairs) {
        w.addFramebufferPair(p.address, 0, 2, p.width, 0);
        FramebufferPair& pair = w.framebufferPairs[w.lastFramebufferPairIndex()];
        pair.scissor = FixedRect(0, 0, 4, 4);
        pair.drawCallCount = 1;
    }
    s.finishWorkload(w, false);
    EXPECT_EQ(w.workloadId, 1u);
    EXPECT_EQ(s.viState.shown[0].workloadId, 1u);
    EXPECT_EQ(s.viState.shown[1].workloadId, 1u);
    // Slot 2 is not stamped although its address was drawn: the pair is 640 wide and the shown
    // framebuffer 320, and a match needs the width too.
    EXPECT_EQ(s.viState.shown[2].workloadId, 0u);
    EXPECT_TRUE(w.shown);
    // Two shown framebuffers were drawn into, and the workload names the one of the last matching
    // pair, 0x140000 and not 0x100000.
    EXPECT_EQ(w.shownAddress, 0x140000u);
    EXPECT_FALSE(w.offscreenOnly);
    EXPECT_FALSE(w.repeat);

    // Drawing only elsewhere is offscreen; a resubmission stamps nothing.
    w.reset();
    w.addFramebufferPair(0x1C0000, 0, 2, 320, 0);
    w.framebufferPairs[0].scissor = FixedRect(0, 0, 4, 4);
    w.framebufferPairs[0].drawCallCount = 1;
    s.finishWorkload(w, false);
    // The number comes from the state and goes on counting across the workload's reset.
    EXPECT_EQ(w.workloadId, 2u);
    EXPECT_FALSE(w.shown);
    EXPECT_TRUE(w.offscreenOnly);
    // The pair now matches slot 2 in address and width, so it would be stamped in an ordinary
    // call. Passing true marks a resubmission: it still takes the next number, 3, but slot 2 keeps
    // 0.
    w.framebufferPairs[0].colorAddress = 0x180000;
    s.finishWorkload(w, true);
    EXPECT_EQ(w.workloadId, 3u);
    EXPECT_TRUE(w.repeat);
    EXPECT_EQ(s.viState.shown[2].workloadId, 0u);
}

// Copies and uploads are gathered in the state while a pair is open and change hands when it ends.
// This test fills the pending lists by hand and then ends the pair.
TEST(PendingLists, TileCopiesAndRAMUploadsMoveIntoThePair) {
    Rig rig;
    State& s = *rig.state;
    Workload& w = s.workload();
    w.addFramebufferPair(0x100000, 0, 2, 320, 0);
    FramebufferOperation copy;
    copy.type = FramebufferOperation::TileCopyMake;
    copy.tileCopyId = 9;
    copy.region.address = 0x100000;
    copy.region.right = 16;
    // Two equal operations, so that index 1 below proves that the second was stored as well.
    s.pendingTileCopies = {copy, copy};
    s.pendingUploadRecords.resize(1);
    s.pendingUploadRecords[0].bytes[0] = 0xAB;
    s.pendingUploadIndices = {4};
    s.endFramebufferPair(3);
    const FramebufferPair& pair = w.framebufferPairs[0];
    // The pair holds indices, not records. The regions go to the draw data and the full operations
    // to workloadTileCopies, in the same order, so that index 1 names one copy in both.
    EXPECT_EQ(pair.tileCopies, (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(w.drawData.tileCopies.size(), 2u);
    EXPECT_EQ(readRecord<TileCopyRegion>(w.drawData.tileCopies[1]).right, 16u);
    ASSERT_EQ(s.workloadTileCopies.size(), 2u);
    EXPECT_EQ(s.workloadTileCopies[1].tileCopyId, 9u);
    EXPECT_EQ(pair.framebufferUploads, (std::vector<uint32_t>{0}));
    EXPECT_EQ(w.drawData.framebufferUploads[0].bytes[0], 0xAB);
    // These indices are passed on as they were, 4 staying 4, while framebufferUploads above is
    // renumbered to the record's place in the draw data.
    EXPECT_EQ(pair.uploadIndices, (std::vector<uint32_t>{4}));
    // All three lists must be empty afterwards, or the next pair would take the same copies and
    // uploads again.
    EXPECT_TRUE(s.pendingTileCopies.empty());
    EXPECT_TRUE(s.pendingUploadRecords.empty());
    EXPECT_TRUE(s.pendingUploadIndices.empty());
}

// Uploads are attached to a pair, so one has to exist even if the list drew nothing. The first
// sync shows that a pair is not made without need, the second that a pending upload is need
// enough.
TEST(PendingLists, AFullSyncWithPendingUploadsAndNoPairMakesOneForTheColourImage) {
    Rig rig;
    State& s = *rig.state;
    s.rdp.setColorImage(0, 2, 320, 0x180000);
    s.rdp.setDepthImage(0x200000);
    ASSERT_EQ(s.workload().framebufferPairCount, 0u);
    s.fullSync();
    EXPECT_EQ(s.workload().framebufferPairCount, 0u) << "an empty workload has no pair";
    s.pendingUploadIndices = {2};
    s.fullSync();
    const Workload& w = s.workload();
    ASSERT_EQ(w.framebufferPairCount, 1u);
    // Address, width and depth address come from the RDP's current images, as no draw call is
    // there to supply them.
    EXPECT_EQ(w.framebufferPairs[0].colorAddress, 0x180000u);
    EXPECT_EQ(w.framebufferPairs[0].width, 320u);
    EXPECT_EQ(w.framebufferPairs[0].depthAddress, 0x200000u);
    EXPECT_EQ(w.framebufferPairs[0].uploadIndices, (std::vector<uint32_t>{2}));
}

TEST(FullSyncOverrides, ReturnToTheirDefaultsAfterEveryFullSync) {
    // Both values are real overrides, and 0 has to differ from having none. That is why the unset
    // state, checked below, is 0xFF.
    for (uint8_t copyToRAM : {0, 1}) {
        Rig rig;
        State& s = *rig.state;
        s.setExtendedU16Override(30);
        s.setExtendedToggleOverride(copyToRAM != 0);
        s.setExtendedScale(2.0f);
        s.setExtendedOffsets(1.0f, 2.0f);
        s.skipShaderRequests = 1;
        s.rdp.setRectFlags(1);
        s.fullSync();
        // With no workload queue set, the state still gives the workload that was just closed, so
        // what it received can be compared with what the state went back to.
        const Workload& w = s.workload();
        EXPECT_EQ(w.rate, 30u);
        EXPECT_EQ(w.copyToRAM, copyToRAM != 0);
        EXPECT_EQ(w.extendedScale, 2.0f);
        EXPECT_EQ(w.extendedOffset[1], 2.0f);
        EXPECT_EQ(w.skipShaderRequests, 1);
        // From here the state's side: the overrides belong to a single workload, and one that was
        // left set would leak into the next frame. 0xFFFF and 0xFF stand for no override.
        EXPECT_EQ(s.refreshRateOverride, 0xFFFF);
        EXPECT_EQ(s.copyToRAMOverride, 0xFF);
        EXPECT_EQ(s.extendedScale, 1.0f);
        EXPECT_EQ(s.extendedOffsetX, 8092.0f);
        EXPECT_EQ(s.extendedOffsetY, 8092.0f);
        EXPECT_EQ(s.skipShaderRequests, 0);
        EXPECT_EQ(s.rdp.rectFlags, 0);
        EXPECT_EQ(s.syncCounter, 1u);
    }
}

// Runs once from each starting value. The default is first taken at setup, then changed by a
// configuration switch alone, then overridden for one sync, and the last sync shows that the
// override did not change the default.
TEST(FullSyncOverrides, CopyToRAMFollowsRenderToRAMAtSetUpAndWhenTheSwitchesChangeUnderTheOverride) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        Rig rig;
        State& s = *rig.state;
        StateSetup setup = s.stateSetup();
        setup.emulatorConfiguration.renderToRAM = on;
        s.setup(setup);
        s.fullSync();
        EXPECT_EQ(s.workload().copyToRAM, on);
        EmulatorConfiguration switched;
        switched.renderToRAM = !on;
        s.setEmulatorConfiguration(switched);
        s.fullSync();
        EXPECT_EQ(s.workload().copyToRAM, !on);
        // A list's own choice still wins for its one full sync.
        s.setExtendedToggleOverride(on);
        s.fullSync();
        EXPECT_EQ(s.workload().copyToRAM, on);
        // The override was used up by the sync before, so the configuration's value !on is back
        // with no further call.
        s.fullSync();
        EXPECT_EQ(s.workload().copyToRAM, !on);
    }
}

// The vertices are loaded after the lights and with lighting on, so the draw call counts as lit.
// Light 2 follows the two counted lights, which makes it the ambient one.
TEST(DrawCallLights, ALitDrawCallAddsItsLightsAndTheAmbientToItsPair) {
    Rig rig;
    rig.useF3D();
    constexpr uint32_t kLight0 = 0x30000, kLight1 = 0x30020, kLight2 = 0x30040, kVertices = 0x20000;
    writeLight(rig.rdram, kLight0, {255, 0, 0}, {0, 127, 0});
    writeLight(rig.rdram, kLight1, {0, 255, 0}, {0, 127, 0});
    writeLight(rig.rdram, kLight2, {10, 20, 30}, {0, 0, 0});
    writeVertices(rig.rdram, kVertices, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    ListBuilder list;
    list.setGeometryMode(0x20000).lightCount(2).light(0, kLight0).light(1, kLight1).light(2, kLight2);
    list.vertices(0, 3, kVertices).triangle(0, 1, 2).end();
    rig.run(0x10000, list);
    State& s = *rig.state;
    // Ends the draw call still being gathered. Only then is it filed with its pair and its lights
    // are summed up.
    s.flush();
    ASSERT_EQ(s.pairLightSummaries.size(), 1u);
    const LightSummary& summary = s.pairLightSummaries[0];
    // Two lights of one direction make one entry of their weighted colours.
    ASSERT_EQ(summary.directions.size(), 1u);
    // Each light adds a weight of 1, giving 2 in all. The colours add up per channel: red is 1.0
    // from light 0 and green 1.0 from light 1.
    EXPECT_FLOAT_EQ(summary.directions[0].weight, 2.0f);
    EXPECT_FLOAT_EQ(summary.directions[0].r, 1.0f);
    EXPECT_FLOAT_EQ(summary.directions[0].g, 1.0f);
    EXPECT_EQ(summary.ambientCount, 1u);
    EXPECT_FLOAT_EQ(summary.ambient[2], 30 / 255.0f);
}

// A 16 x 12 RGBA16 framebuffer copy (id 5) of 0x100000 covering TMEM words 0 to 64.
void plantTileCopyInTMEM(FramebufferManager& manager, bool overlapsDrawn = false) {
    // The copy is written straight into the TMEM ranges, so the tests need no real framebuffer or
    // GPU copy. The walk hands back the ranges it covers and the first one gets the id and the
    // region.
    std::vector<TMEMRange*> ranges;
    manager.forEachFramebufferLine(0x100000, 0, 64, 511, false, overlapsDrawn, &ranges);
    ranges[0]->tileCopyId = 5;
    ranges[0]->region = {0x100000, 2, 0, {0, 0}, 0, 0, 16, 12, 16, 0};
}

// Runs twice, the second time with the TMEM range marked as overlapping what is drawn. The tile
// must take the copy both times, and only the pair's separatePass differs.
TEST(DrawCallTiles, ATileReadFromAFramebufferCopyTakesTheCopy) {
    for (bool overlapsDrawn : {false, true}) {
        Rig rig;
        rig.useF3D();
        State& s = *rig.state;
        FramebufferManager& manager = s.framebufferManager;
        plantTileCopyInTMEM(manager, overlapsDrawn);
        s.rdp.setTile(0, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0);
        s.rdp.setTileSize(0, 0, 0, 15 * 4, 11 * 4);
        s.rsp.setTexture(0, 0, 1, 0xFFFF, 0xFFFF);
        writeVertices(rig.rdram, 0x20000, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        rig.run(0x10000, ListBuilder().vertices(0, 3, 0x20000).triangle(0, 1, 2).end());
        const Workload& w = s.workload();
        ASSERT_EQ(w.drawData.textures.size(), 1u);
        const TextureRecord r = readRecord<TextureRecord>(w.drawData.textures[0]);
        EXPECT_EQ(r.fromTileCopy, 1);
        EXPECT_EQ(r.samplesFramebuffer, 1);
        // For a tile read from a copy the hash field holds the copy's id, 5, and not a digest of
        // the texels.
        EXPECT_EQ(r.hash, 5u);
        EXPECT_EQ(r.copyWidth, 16);
        EXPECT_EQ(r.copyHeight, 12);
        EXPECT_TRUE(w.pendingTextureIndices.empty()) << "a copy is not hashed";
        // TMEM of the framebuffer the pair draws marks the pair.
        EXPECT_EQ(w.framebufferPairs[0].separatePass, overlapsDrawn);
    }
}

// The copy's bytes stay the same and only their reading changes. 8-bit texels are half the size of
// the copy's 16-bit pixels, so the width doubles from 16 to 32 while the height stays 12. IA16 has
// the same pixel size and keeps the width.
TEST(DrawCallTiles, ATileReadingACopyWithAnotherPixelSizeOrFormatTakesItsReinterpretation) {
    // A 16 x 12 RGBA16 copy (id 5) in TMEM words 0 to 64, read by two draw calls with one tile.
    const struct {
        const char* name;
        uint8_t fmt, siz;
        uint32_t tlut;
        bool reinterpreted;
        uint16_t copyWidth;
        int32_t paletteFormat;
    } cases[] = {{"the copy's own size and format", 0, 2, 0, false, 16, 0},
                 {"8-bit indices into an RGBA16 palette", 2, 1, 0x8000, true, 32, 0},
                 {"8-bit indices into an IA16 palette", 2, 1, 0xC000, true, 32, 3},
                 {"IA16 texels", 3, 2, 0, true, 16, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.useF3D();
        State& s = *rig.state;
        FramebufferManager& manager = s.framebufferManager;
        // The ids handed out next start here, so the id of a reinterpretation cannot be mistaken
        // for the planted copy's 5.
        manager.nextTileCopyId = 5;
        plantTileCopyInTMEM(manager);
        s.rdp.setTile(0, c.fmt, c.siz, 4, 0, 0, 0, 0, 0, 0, 0, 0);
        s.rdp.setTileSize(0, 0, 0, (c.copyWidth - 1) * 4, 11 * 4);
        s.rsp.setTexture(0, 0, 1, 0xFFFF, 0xFFFF);
        writeVertices(rig.rdram, 0x20000, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        // The same tile size set again makes the second draw call build its tile record anew.
        rig.run(0x10000, ListBuilder()
                             .raw(0xBA000000 | 14 << 8 | 2, c.tlut)
                             .vertices(0, 3, 0x20000)
                             .triangle(0, 1, 2)
                             .raw(0xF2000000, uint32_t((c.copyWidth - 1) * 4) << 12 | 11 * 4)
                             .triangle(0, 1, 2)
                             .end());
        s.flush();
        const Workload& w = s.workload();
        ASSERT_EQ(w.drawData.textures.size(), 2u);
        // An operation is in the pending list until its pair ends and in the workload's list
        // afterwards. Joining the two makes the count independent of where the pair stands.
        std::vector<FramebufferOperation> queued = s.workloadTileCopies;
        queued.insert(queued.end(), s.pendingTileCopies.begin(), s.pendingTileCopies.end());
        ASSERT_EQ(queued.size(), c.reinterpreted ? 1u : 0u) << "one reinterpretation for both draw calls";
        // With a reinterpretation both tiles name its destination, a new copy; without one they
        // name the planted copy itself.
        const uint64_t expected = c.reinterpreted ? queued[0].destinationId : 5;
        for (const auto& record : w.drawData.textures) {
            const TextureRecord r = readRecord<TextureRecord>(record);
            EXPECT_EQ(r.fromTileCopy, 1);
            EXPECT_EQ(r.hash, expected);
            EXPECT_EQ(r.copyWidth, c.copyWidth);
            EXPECT_EQ(r.copyHeight, 12);
        }
        if (!c.reinterpreted) continue;
        const FramebufferOperation& op = queued[0];
        EXPECT_EQ(op.type, FramebufferOperation::Reinterpretation);
        EXPECT_EQ(op.sourceId, 5u);
        EXPECT_EQ(op.sourceSiz, 2);
        EXPECT_EQ(op.sourceFmt, 0);
        EXPECT_GT(op.destinationId, 5u) << "a copy of its own";
        EXPECT_EQ(op.destinationSiz, c.siz);
        EXPECT_EQ(op.destinationFmt, c.fmt);
        EXPECT_EQ(op.paletteFormat, c.paletteFormat);
        // The palette is not named when the operation is queued. nameReinterpretationPalette fills
        // this in later, which the palette tests further down check.
        EXPECT_EQ(op.paletteHash, 0u);
        const TileCopy& destination = manager.tileCopies[op.destinationId];
        EXPECT_EQ(destination.width, c.copyWidth);
        EXPECT_EQ(destination.height, 12u);
        if (c.tlut == 0) continue;
        // A palette loaded since: the indices are read through another one.
        s.rdp.setTextureImage(0, 2, 1, 0x30000);
        // Tile 7 points at TMEM word 256, the start of the upper half, where palettes lie. The
        // load then fills all 256 entries.
        s.rdp.setTile(7, 0, 0, 0, 256, 0, 0, 0, 0, 0, 0, 0);
        s.rdp.loadTLUT(7, 0, 0, 255 * 4, 0);
        rig.run(0x10000, ListBuilder().triangle(0, 1, 2).end());
        s.flush();
        std::vector<FramebufferOperation> after = s.workloadTileCopies;
        after.insert(after.end(), s.pendingTileCopies.begin(), s.pendingTileCopies.end());
        // The source is still copy 5, but the indices now mean other colours. The earlier result
        // cannot be shared, so a second operation with its own destination is queued.
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[1].sourceId, 5u);
        EXPECT_NE(after[1].destinationId, op.destinationId);
    }
}

// A state with a texture cache on the recording backend.
struct TextureStep : testing::Test {
    static constexpr uint32_t kImage = 0x40000, kVertices = 0x20000;
    TextureStep() {
        library.textureDecodePipeline = std::make_unique<FakePipeline>();
        library.textureDecodeLayout = std::make_unique<FakePipelineLayout>();
        cache = std::make_unique<TextureCache>(&direct, &copy, 1, &library);
        StateSetup setup = s.stateSetup();
        setup.textureCache = cache.get();
        s.setup(setup);
        rig.useF3D();
        // Each word is a different multiple of one pattern, so blocks loaded from different
        // offsets have different bytes and hence different hashes.
        for (uint32_t i = 0; i < 0x3000; i += 4) rig.rdram.setWord(kImage + i, 0x01020304u * (i / 4 + 1));
        // S and T run to 512, which is 16 texels in 10.5 fixed point, so the triangle reaches over
        // a whole 16 x 16 tile.
        writeVertices(rig.rdram, kVertices, {{0, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 512, 0}, {0, 8, 0, 0, 0, 512}});
    }
    ~TextureStep() override {
        // The gate is opened first: work of the cache may be waiting on a fence, and destroying
        // the cache would then wait with it. The reset comes while the device, the workers and the
        // library still exist.
        device.fenceGate.open();
        cache.reset();
    }
    /// A 16x16 16-bit texture of `image` loaded as a block into TMEM word `tmem`.
    static void load(ListBuilder& list, uint32_t image, uint32_t tmem) {
        list.raw(0xFD100000u | 15, image);
        list.raw(0xF5100000u | (4u << 9) | tmem, 7u << 24);
        list.raw(0xF3000000u, (7u << 24) | (255u << 12) | 0x200);
    }
    Rig rig;
    // Refers into rig, so rig has to be declared before it.
    State& s = *rig.state;
    FakeDevice device;
    vlarn::RenderWorker direct{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    ShaderLibrary library{false, false};
    std::unique_ptr<TextureCache> cache;
};

// Four draw calls with three distinct contents: an image, a second one, the first again, and the
// first with a palette mode on. All loads go to the same TMEM words, so hashing with the TMEM left
// at the end of the list would give the first three tiles one hash.
TEST_F(TextureStep, EachTileIsHashedWithTheTMEMOfItsDrawCallAndATextureDrawnTwiceIsTrackedOnce) {
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x100000);
    list.texture(0, 0, 1, 0xFFFF, 0xFFFF);
    // Tile 0: 16-bit RGBA, line 4, 16x16 texels, wrapped at 8 texels in T.
    list.raw(0xF5100000u | (4u << 9), 3u << 14);
    list.raw(0xF2000000u, (15u * 4) << 12 | 15u * 4);
    load(list, kImage, 0);
    list.vertices(0, 3, kVertices).triangle(0, 1, 2);
    load(list, kImage + 0x1000, 0);
    list.triangle(0, 1, 2);
    load(list, kImage, 0);
    list.triangle(0, 1, 2);
    // A palette mode, then the first image again.
    list.raw(0xBA000E02, 0x8000);
    load(list, kImage, 0);
    list.triangle(0, 1, 2);
    list.end();
    rig.run(0x10000, list);
    s.flush();
    Workload& w = s.workload();
    ASSERT_EQ(w.drawData.drawCalls.size(), 4u);
    // Drawing only queues the tiles; the hashes are computed in the full sync that follows.
    ASSERT_EQ(w.pendingTextureIndices.size(), 4u);
    s.fullSync();

    const RDRAMView view{rig.rdram.data(), rig.rdram.size()};
    // The hashes are worked out a second time, independently of the state, by replaying a load
    // into an empty TMEM.
    uint64_t hashes[4];
    for (uint32_t i = 0; i < 4; i++) {
        const DrawCallRecord d = readRecord<DrawCallRecord>(w.drawData.drawCalls[i]);
        ASSERT_EQ(d.head.tileCount, 1u);
        const TextureRecord r = readRecord<TextureRecord>(w.drawData.textures[d.head.firstTile]);
        // The TMEM of the loads up to this draw call: each load fills what the tile reads.
        uint8_t tmem[4096] = {};
        replayLoad(tmem, view, readRecord<LoadOperation>(w.drawData.loadOperations[d.loadOperationCount - 1]));
        // Only the fourth draw call has the palette mode set. The arguments 16 and 8 below are the
        // sampled size, with T cut to 8 rows by its mask of 3.
        const uint32_t tlut = i == 3 ? 0x8000 : 0;
        EXPECT_EQ(r.hash, TMEMHasher::hash(tmem, r.tile, 16, 8, tlut, 5)) << i;
        hashes[i] = r.hash;
    }
    EXPECT_NE(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[2], hashes[0]);
    EXPECT_NE(hashes[3], hashes[0]) << "the palette mode is hashed";
    // Frozen: the sizes, tlut and hash version that decide which packs match.
    EXPECT_EQ(hashes[0], 0x243cd09fd97746a1ull);
    EXPECT_EQ(hashes[1], 0xf2f80b943d1a9ab4ull);
    EXPECT_EQ(hashes[3], 0x867e2bba09fb8355ull);
    // Four tiles but three entries, because the first and third share a hash.
    EXPECT_EQ(s.textureHashSets.seen, (std::set<uint64_t>{hashes[0], hashes[1], hashes[3]}));
    // Uploads finish on other threads, so a lookup before this wait could miss a texture that is
    // still on its way.
    cache->waitForGPUUploads();
    uint32_t slot = 0;
    for (uint64_t hash : hashes) EXPECT_TRUE(cache->lookupTexture(hash, 1, slot));
    // Queued once each: three TMEM uploads reached the copy queue.
    uint32_t uploads = 0;
    cache->withTextureTable([&](TextureTable& table) { uploads = uint32_t(table.hashToSlot.size()); });
    EXPECT_EQ(uploads, 3u);
}

// A row of 64 words is 512 bytes, and 64 rows need 32768 bytes against the 4096 in TMEM. Such a
// tile cannot be decoded as a texture of its own, so the whole of TMEM is registered.
TEST_F(TextureStep, ARawTMEMTileRegistersAllOfTMEMAndATextureIsQueuedOncePerHash) {
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x100000);
    list.texture(0, 0, 1, 0xFFFF, 0xFFFF);
    // Line 64 over 64 rows: more than TMEM holds.
    list.raw(0xF5100000u | (64u << 9), 0);
    list.raw(0xF2000000u, (63u * 4) << 12 | 63u * 4);
    load(list, kImage, 0);
    list.vertices(0, 3, kVertices).triangle(0, 1, 2);
    // The same bytes loaded again: a second draw call with its own tile record, but the same TMEM
    // contents.
    load(list, kImage, 0);
    list.triangle(0, 1, 2).end();
    rig.run(0x10000, list);
    s.fullSync();
    const Workload& w = s.workload();
    ASSERT_EQ(w.drawData.textures.size(), 2u);
    const TextureRecord r = readRecord<TextureRecord>(w.drawData.textures[0]);
    ASSERT_EQ(r.overTMEM, 1);
    // The digest covers all 4096 bytes of TMEM followed by two 16-bit numbers, the offset 0 and
    // the count 4096. Bytes that no load has written are taken as zero.
    uint8_t bytes[4096 + 4] = {};
    replayLoad(bytes, {rig.rdram.data(), rig.rdram.size()}, readRecord<LoadOperation>(w.drawData.loadOperations[0]));
    const uint16_t offsetAndCount[2] = {0, 4096};
    std::memcpy(bytes + 4096, offsetAndCount, 4);
    EXPECT_EQ(r.hash, XXH3_64bits(bytes, sizeof(bytes)));
    EXPECT_EQ(readRecord<TextureRecord>(w.drawData.textures[1]).hash, r.hash);
    // Raw TMEM goes into a set of its own and must stay out of the ordinary texture hashes, which
    // is checked next. One entry for two draws shows that it is queued once.
    EXPECT_EQ(s.rawTMEMTextures.hashes, (std::set<uint64_t>{r.hash}));
    EXPECT_TRUE(s.textureHashSets.seen.empty());
}

} // namespace

namespace {

// Each framebuffer is shown for two VIs in a row, so pictures change at half of 60 Hz and the
// workload's rate is 30. The horizontal register runs from 0x6C to 0x2EC, 640 units.
TEST(VIRecord, AVISequenceKeepsEachShownFramebufferOnceAndGivesTheWorkloadItsRate) {
    Rig rig;
    State& s = *rig.state;
    VI a;
    a.status = 2;
    a.horizontalVideo = 0x006C02EC;
    a.width = 320;
    a.origin = 0x100000;
    VI b = a;
    b.origin = 0x140000;
    VI blank = a;
    blank.status = 0;
    // Two VIs per picture, alternating between two framebuffers, and VIs that show nothing.
    for (uint32_t i = 0; i < 8; i++) {
        s.recordVI((i / 2) % 2 != 0 ? b : a);
        // The blank VI falls between two pictures. It must neither take a slot in the ring nor
        // upset the measured rate.
        if (i == 3) s.recordVI(blank);
    }
    EXPECT_EQ(s.viState.nextShown, 2u);
    EXPECT_EQ(s.viState.shown[0].address, 0x100000u);
    EXPECT_EQ(s.viState.shown[1].address, 0x140000u);
    EXPECT_EQ(s.viState.shown[1].width, 320u);
    EXPECT_EQ(s.viState.shown[1].siz, 2u);
    s.fullSync();
    EXPECT_EQ(s.workload().rate, 30u);
    EXPECT_EQ(s.workload().screen.width, a.visibleSize().width);
}

} // namespace

namespace {

// Calls nameReinterpretationPalette directly with a TMEM filled by hand, so that the expected
// bytes are known exactly.
TEST_F(TextureStep, AColourIndexReinterpretationNamesThePaletteTMEMHoldsForItsDrawCall) {
    // An RGBA16 copy (id 5) in TMEM words 0 to 64, read as 4-bit indices with palette 3 and as
    // 8-bit indices, both into RGBA16 palettes, and as IA16 texels (no palette).
    const struct {
        // Palettes start at byte 2048, and an entry takes 8 bytes there. A 4-bit palette has 16
        // entries, or 128 bytes, so palette 3 starts at 2048 + 384 = 2432. With 8-bit indices the
        // palette number plays no part.
        const char* name;
        uint8_t fmt, siz;
        uint32_t tlut;
        uint32_t entries, base;
    } cases[] = {{"4-bit indices", 2, 0, 0x8000, 16, 2048 + 3 * 128},
                 {"8-bit indices", 2, 1, 0x8000, 256, 2048},
                 {"IA16 texels", 3, 2, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, so the workload, both operation lists, the known
        // reinterpretations and the TMEM ranges are emptied. Otherwise a case would find the
        // operation of the one before and queue none.
        s.workload().reset();
        s.pendingTileCopies.clear();
        s.workloadTileCopies.clear();
        s.reinterpretIds.clear();
        FramebufferManager& manager = s.framebufferManager;
        manager.tmemRanges.clear();
        // Raised to 5 if it is lower but never lowered, so that ids given out in earlier cases are
        // not used again.
        manager.nextTileCopyId = std::max<uint64_t>(manager.nextTileCopyId, 5);
        plantTileCopyInTMEM(manager);
        s.rdp.setTile(0, c.fmt, c.siz, 4, 0, 3, 0, 0, 0, 0, 0, 0);
        s.rdp.setTileSize(0, 0, 0, 15 * 4, 11 * 4);
        s.rsp.setTexture(0, 0, 1, 0xFFFF, 0xFFFF);
        rig.run(0x10000, ListBuilder()
                             .raw(0xBA000000 | 14 << 8 | 2, c.tlut)
                             .vertices(0, 3, kVertices)
                             .triangle(0, 1, 2)
                             .end());
        s.flush();
        ASSERT_EQ(s.workload().drawData.textures.size(), 1u);
        const TextureRecord record = readRecord<TextureRecord>(s.workload().drawData.textures[0]);
        ASSERT_EQ(record.fromTileCopy, 1);
        // The palette as its load left it: every entry four times; 0xEE elsewhere.
        std::memset(s.rdp.tmem, 0xEE, sizeof(s.rdp.tmem));
        // Holds each entry once, high byte first, while TMEM holds it four times. The texture in
        // the cache should be this packed form: 32 bytes for 16 entries, 512 for 256.
        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < c.entries; i++) {
            const uint8_t high = uint8_t(i * 7 + c.siz), low = uint8_t(i * 13 + 1);
            for (uint32_t k = 0; k < 4; k++) {
                s.rdp.tmem[c.base + 8 * i + 2 * k] = high;
                s.rdp.tmem[c.base + 8 * i + 2 * k + 1] = low;
            }
            expected.insert(expected.end(), {high, low});
        }
        // The call returns the hash and also stores it in the queued operation, and the two must
        // agree. For the IA16 case both are 0.
        const uint64_t hash = s.nameReinterpretationPalette(record);
        std::vector<FramebufferOperation> queued = s.workloadTileCopies;
        queued.insert(queued.end(), s.pendingTileCopies.begin(), s.pendingTileCopies.end());
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].paletteHash, hash);
        if (c.entries == 0) {
            EXPECT_EQ(hash, 0u) << "only colour indices read a palette";
            continue;
        }
        ASSERT_NE(hash, 0u);
        // TMEM changes later (the next draw call's loads): the operation keeps its palette.
        s.rdp.tmem[c.base] ^= 0xFF;
        // The same hash in spite of the changed byte: once an operation has its palette, a second
        // call returns that one and does not read TMEM again.
        EXPECT_EQ(s.nameReinterpretationPalette(record), hash);
        cache->waitForGPUUploads();
        uint32_t slot = 0;
        ASSERT_TRUE(cache->lookupTexture(hash, s.syncCounter, slot));
        cache->withTextureTable([&](TextureTable& table) {
            ASSERT_LT(slot, table.textures.size());
            ASSERT_NE(table.textures[slot], nullptr);
            // Compares the uploaded bytes themselves, since a matching hash alone would not show
            // that the right part of TMEM was packed.
            EXPECT_EQ(table.textures[slot]->bytesTMEM, expected);
        });
    }
}

// The same naming, reached this time through a whole list with a full sync. The palette is in
// RDRAM and only gets into TMEM when the sync replays the list's loads, so the naming has to come
// after the load that precedes the draw call.
TEST_F(TextureStep, TheFullSyncNamesAReinterpretationsPaletteFromTheLoadsBeforeItsDrawCall) {
    // An RGBA16 copy (id 5) in TMEM words 0 to 64 read as 8-bit indices into an RGBA16 palette
    // that the list loads from RDRAM before the draw call.
    constexpr uint32_t kPalette = 0x30000;
    std::vector<uint8_t> palette(512);
    for (uint32_t i = 0; i < 512; i++) palette[i] = uint8_t(i * 37 + 11);
    rig.rdram.writeConsoleBytes(kPalette, std::string(palette.begin(), palette.end()));
    FramebufferManager& manager = s.framebufferManager;
    manager.nextTileCopyId = 5;
    plantTileCopyInTMEM(manager);
    s.rdp.setTile(0, 2, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0);
    // 32 texels of 8 bits fill the 32 bytes of a line of 4 words, so the tile covers the 16-pixel
    // rows of the copy exactly.
    s.rdp.setTileSize(0, 0, 0, 31 * 4, 11 * 4);
    s.rsp.setTexture(0, 0, 1, 0xFFFF, 0xFFFF);
    rig.run(0x10000, ListBuilder()
                         .setColorImage(0, 2, 320, 0x200000)
                         .raw(0xBA000000 | 14 << 8 | 2, 0x8000)
                         .raw(0xFD100000, kPalette)
                         .raw(0xF5000100, 0x07000000)
                         .raw(0xF0000000, 0x07000000 | 255u << 14)
                         .vertices(0, 3, kVertices)
                         .triangle(0, 1, 2)
                         .fullSync()
                         .end());
    const FramebufferOperation* reinterpretation = nullptr;
    for (const FramebufferOperation& op : s.workloadTileCopies) {
        if (op.type == FramebufferOperation::Reinterpretation) reinterpretation = &op;
    }
    ASSERT_NE(reinterpretation, nullptr);
    // A hash of 0 would mean that the sync left the operation without a palette.
    ASSERT_NE(reinterpretation->paletteHash, 0u);
    cache->waitForGPUUploads();
    uint32_t slot = 0;
    ASSERT_TRUE(cache->lookupTexture(reinterpretation->paletteHash, s.syncCounter, slot));
    cache->withTextureTable([&](TextureTable& table) {
        ASSERT_LT(slot, table.textures.size());
        ASSERT_NE(table.textures[slot], nullptr);
        // All 512 bytes come back in the order they were written to RDRAM, so neither the load's
        // fourfold entries nor the byte order of RDRAM shows in the texture.
        EXPECT_EQ(table.textures[slot]->bytesTMEM, palette);
    });
}

// The state remembers which hashes it has queued, and the cache drops textures that have not been
// used for a while. If the state did not forget a dropped hash, the texture would never be
// uploaded again when it came back.
TEST_F(TextureStep, AnEvictedTextureIsQueuedAgainWhenItIsDrawnNext) {
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x100000);
    list.texture(0, 0, 1, 0xFFFF, 0xFFFF);
    list.raw(0xF5100000u | (4u << 9), 0);
    list.raw(0xF2000000u, (15u * 4) << 12 | 15u * 4);
    load(list, kImage, 0);
    list.vertices(0, 3, kVertices).triangle(0, 1, 2).end();
    rig.run(0x10000, list);
    s.fullSync();
    const uint64_t hash = readRecord<TextureRecord>(s.workload().drawData.textures[0]).hash;
    ASSERT_EQ(s.textureHashSets.seen.count(hash), 1u);
    cache->waitForGPUUploads();
    // Full syncs that draw nothing age it out of the cache and out of the hashes queued.
    for (int i = 0; i < 8 && s.textureHashSets.seen.count(hash) != 0; i++) {
        // An empty workload and a full sync make a frame that draws nothing. The loop stops as
        // soon as the hash is gone and gives up after 8 frames.
        s.workload().begin(&s);
        s.fullSync();
    }
    // Names exactly the one texture, so the release came from this sync and nothing else was
    // dropped with it.
    EXPECT_EQ(s.releasedTextureHashes, (std::vector<uint64_t>{hash}));
    EXPECT_EQ(s.textureHashSets.seen.count(hash), 0u);
    s.workload().begin(&s);
    // The list is still in RDRAM from the first run and is only started again, so the same load
    // gives the same hash.
    rig.runAt(0x10000);
    s.fullSync();
    EXPECT_EQ(s.textureHashSets.seen.count(hash), 1u);
    cache->waitForGPUUploads();
    uint32_t slot = 0;
    EXPECT_TRUE(cache->lookupTexture(hash, s.syncCounter, slot)) << "queued again";
}

// Copying switches on and off from frame to frame, 100 times. A lock on the texture cache that one
// path took and did not give back would add up and show in the count at the end.
TEST_F(TextureStep, FullSyncsCopyingToRAMLeaveNoTextureCacheLockAndCopyEachDrawnFrame) {
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x80000).setScissor(0, 0, 320 * 4, 240 * 4);
    list.texture(0, 0, 1, 0xFFFF, 0xFFFF);
    list.raw(0xF5100000u | (4u << 9), 0);
    list.raw(0xF2000000u, (15u * 4) << 12 | 15u * 4);
    load(list, kImage, 0);
    list.vertices(0, 3, kVertices).triangle(0, 1, 2);
    // Switches to fill mode, sets the fill colour and fills pixels 0 to 319 by 0 to 239, so the
    // frame is drawn down to its last row.
    list.raw(0xEF300000, 0).raw(0xF7000000, 0x07C107C1).raw(0xF6000000 | 319u << 14 | 239u << 2, 0);
    list.fullSync().end();
    uint32_t lastRow = 0;
    // Stands in for the GPU read-back: it notes the end of the row range and writes 0x5A in every
    // byte, a value that tells a copied frame from the zero set below.
    s.framebufferManager.convertToRAM = [&](const Framebuffer& f, uint8_t* out, uint32_t first, uint32_t end) {
        lastRow = end;
        std::memset(out, 0x5A, f.imageBytes(f.width, end - first));
    };
    for (uint32_t i = 0; i < 100; i++) {
        const bool copy = i % 2 == 0;
        s.copyToRAMDefault = copy;
        // Address of the first pixel in row 239, the last one. It is cleared before each frame, so
        // the value afterwards shows whether this frame was copied and not an earlier one.
        rig.rdram.setWord(0x80000 + 320 * 2 * 239, 0);
        s.workload().begin(&s);
        if (i == 0) {
            rig.run(0x10000, list);
        } else {
            rig.runAt(0x10000);
        }
        EXPECT_EQ(rig.rdram.word(0x80000 + 320 * 2 * 239), copy ? 0x5A5A5A5Au : 0u) << i;
        EXPECT_EQ(s.copyToRAMOverride, 0xFF);
        EXPECT_EQ(s.extendedScale, 1.0f);
    }
    EXPECT_EQ(cache->lockCount(), 0u);
    // The end of the range is exclusive, so 240 means that row 239 was included.
    EXPECT_EQ(lastRow, 240u);
}

} // namespace

namespace {

// Pair 0 is never listed, as the first pass starts there anyway. With batching, the marks on pairs
// 0 and 2 give {2}; without it every later pair starts a pass, marked or not, so three pairs give
// {1, 2}.
TEST(SeparatePasses, BatchingStartsAPassAtEachMarkedPairAfterTheFirstAndWithoutItAtEveryPair) {
    struct Case {
        bool batching;
        std::vector<bool> marked;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {true, {false, false, false}, {}},
        {true, {true, false, true}, {2}},
        {false, {false, false, false}, {1, 2}},
        {false, {true}, {}},
    };
    Rig rig;
    for (const Case& c : cases) {
        EmulatorConfiguration config;
        config.copyWithGPU = c.batching;
        rig.state->setEmulatorConfiguration(config);
        Workload workload;
        workload.framebufferPairs.resize(c.marked.size());
        workload.framebufferPairCount = uint32_t(c.marked.size());
        for (size_t p = 0; p < c.marked.size(); p++) workload.framebufferPairs[p].separatePass = c.marked[p];
        rig.state->planSeparatePasses(workload);
        EXPECT_EQ(workload.separatePassStarts, c.starts) << testing::PrintToString(c.marked) << " batching " << c.batching;
    }
}

// The application's draw hook at full sync: without copy-to-RAM it is called whenever it is
// enabled; with copy-to-RAM only when the emulator configuration asks, and then the frame reaches
// RDRAM through the late-copy check (which keeps what the CPU wrote meanwhile) instead of at once.
TEST_F(TextureStep, TheRenderHookIsCalledOncePerFullSyncAndItsPassIsCopiedLate) {
    // LastRow is the address of row 239 at 320 pixels of 2 bytes. Checking the last row shows that
    // the copy reached the end of the frame.
    constexpr uint32_t Image = 0x80000, LastRow = Image + 320 * 2 * 239;
    ListBuilder list;
    list.setColorImage(0, 2, 320, Image).setScissor(0, 0, 320 * 4, 240 * 4);
    list.raw(0xEF300000, 0).raw(0xF7000000, 0x07C107C1).raw(0xF6000000 | 319u << 14 | 239u << 2, 0);
    list.fullSync().end();
    s.framebufferManager.convertToRAM = [&](const Framebuffer& f, uint8_t* out, uint32_t first, uint32_t end) {
        std::memset(out, 0x5A, f.imageBytes(f.width, end - first));
    };
    uint32_t calls = 0;
    // Process-wide: gone again on every way out.
    struct HookReset {
        ~HookReset() { setRenderHooks(nullptr, nullptr, nullptr); }
    } hookReset;
    // Only the middle hook, the one for drawing, is set, and it does nothing but count its calls.
    setRenderHooks(nullptr, [&](vlarn::RenderCommandList*, vlarn::RenderFramebuffer*) { calls++; }, nullptr);
    struct Case {
        const char* name;
        bool enabled, copyToRAM, atFullSync;
        uint32_t calls;
        bool late;
    };
    const Case cases[] = {
        {"disabled", false, false, true, 0, false},
        {"no copy-to-RAM", true, false, false, 1, false},
        {"copy-to-RAM", true, true, false, 0, false},
        {"copy-to-RAM, the hook at full sync", true, true, true, 1, true},
    };
    // The list is written to RDRAM once, on the very first sync; later ones only start it again.
    // The flag is outside the loop over the cases for this reason.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        s.renderHookEnabled = c.enabled;
        EmulatorConfiguration config;
        config.renderToRAM = c.copyToRAM;
        config.renderHookAtFullSync = c.atFullSync;
        s.setEmulatorConfiguration(config);
        for (uint32_t sync = 0; sync < 2; sync++) {
            rig.rdram.setWord(LastRow, 0);
            s.workload().begin(&s);
            if (first) {
                rig.run(0x10000, list);
                first = false;
            } else {
                rig.runAt(0x10000);
            }
            // Two ways into RDRAM: at once in the full sync, or late when the next list is
            // prepared. Right after the sync a late frame must not be there yet.
            const bool copied = c.copyToRAM && !c.late;
            EXPECT_EQ(rig.rdram.word(LastRow), copied ? 0x5A5A5A5Au : 0u);
            if (!c.late) {
                EXPECT_TRUE(s.writeCheckAddresses.empty());
                continue;
            }
            // One entry for the whole frame, rows 0 to 240 with the end exclusive, kept until the
            // next list begins.
            ASSERT_EQ(s.writeCheckAddresses.size(), 1u);
            const WriteCheckEntry& entry = s.writeCheckAddresses[0];
            EXPECT_EQ(entry.framebuffer, Image);
            EXPECT_EQ(entry.pixelSize, 2u);
            EXPECT_EQ(entry.firstRow, 0u);
            EXPECT_EQ(entry.endRow, 240u);
            // The CPU draws into the first row meanwhile, the second sync's only.
            if (sync == 1) rig.rdram.setWord(Image, 0x12345678);
            // What the game does before its next list. In the first sync RDRAM is as it was, so
            // the frame is copied. In the second the first row has changed, and the whole copy is
            // given up: the last row stays 0 as well.
            s.prepareDisplayList();
            EXPECT_EQ(rig.rdram.word(LastRow), sync == 0 ? 0x5A5A5A5Au : 0u);
            EXPECT_EQ(rig.rdram.word(Image), sync == 0 ? 0x5A5A5A5Au : 0x12345678u);
            EXPECT_TRUE(s.writeCheckAddresses.empty());
        }
        // The table gives the calls for one full sync, and each case runs two.
        EXPECT_EQ(calls, 2 * c.calls);
    }
    EXPECT_EQ(cache->lockCount(), 0u);
}

// A session lasts as long as the folder stays set. The steps are: no folder, folder set, the same
// folder again, folder cleared, folder set once more, and a dump is expected on the second and the
// last.
TEST_F(TextureStep, TexturesDrawnWhileADumpFolderIsSetAreDumpedOncePerSession) {
    velkor::test::TempFolder folder("dl_texture_dumps");
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x100000);
    list.texture(0, 0, 1, 0xFFFF, 0xFFFF);
    list.raw(0xF5100000u | (4u << 9), 0);
    list.raw(0xF2000000u, (15u * 4) << 12 | 15u * 4);
    load(list, kImage, 0);
    list.vertices(0, 3, kVertices).triangle(0, 1, 2).end();
    rig.rdram.writeWords(0x10000, list.words());
    // Starts a new workload, draws the same list from RDRAM and closes it, so every frame draws
    // the one texture.
    const auto frame = [&] {
        s.workload().begin(&s);
        rig.runAt(0x10000);
        s.fullSync();
    };
    frame();
    const uint64_t hash = readRecord<TextureRecord>(s.workload().drawData.textures[0]).hash;
    char name[64];
    // The file name is the hash in 16 hex digits, then the hash version, 5 here.
    snprintf(name, sizeof(name), "%016llx.v5.tmem", (unsigned long long)hash);
    const std::filesystem::path dump = folder.path() / name;
    EXPECT_FALSE(std::filesystem::exists(dump)) << "not dumping";
    s.inspector.textureDumpDirectory = folder.path();
    // The texture has been queued since the first frame, so dumping cannot depend on it being new
    // to the cache.
    frame();
    EXPECT_TRUE(std::filesystem::exists(dump));
    // Removed so that the next check can tell a fresh dump from the old file.
    std::filesystem::remove(dump);
    frame();
    EXPECT_FALSE(std::filesystem::exists(dump)) << "once per session";
    s.inspector.textureDumpDirectory.clear();
    // The state has to see a frame with no folder, because it is this frame that ends the session.
    frame();
    s.inspector.textureDumpDirectory = folder.path();
    frame();
    EXPECT_TRUE(std::filesystem::exists(dump)) << "a new session";
}

} // namespace

namespace {

TEST(SampleCounts, OnlyPowersOfTwoUpToEightSetTheLog2) {
    Rig rig;
    State& s = *rig.state;
    // The order matters, as all counts go to one state: a rejected count keeps the value before
    // it. So 3 leaves the 2 that 4 had set, and both 16 and 0 leave the 3 from 8.
    const std::pair<uint32_t, uint32_t> counts[] = {{4, 2}, {3, 2}, {8, 3}, {16, 3}, {0, 3}, {1, 0}, {2, 1}};
    for (const auto& [count, log2] : counts) {
        StateSetup setup = s.stateSetup();
        setup.multisampling.sampleCount = count;
        s.setup(setup);
        EXPECT_EQ(s.sampleCountLog2, log2) << count;
    }
    vlarn::RenderMultisampling eight;
    eight.sampleCount = 8;
    // The second way to set the count, without a whole setup. The last entry above left 1, so the
    // 3 has to come from this call.
    s.updateMultisampling(eight);
    EXPECT_EQ(s.sampleCountLog2, 3u);
}

} // namespace

namespace {

TEST(FullSyncHandOff, EachWorkloadIsNumberedAndHandedOnAndTheNextSlotIsFilled) {
    // The queue's thread is not started: advancing does not wait for it.
    WorkloadQueue queue;
    // Declared after the queue, so the state that points into the queue is destroyed first.
    Rig rig;
    State& s = *rig.state;
    StateSetup setup = s.stateSetup();
    setup.workloadQueue = &queue;
    s.setup(setup);
    // From setup on the state fills the queue's slots and no longer a workload of its own.
    ASSERT_EQ(&s.workload(), &queue.workload(0));
    rig.useF3D();
    writeVertices(rig.rdram, 0x20000, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    ListBuilder list;
    // Two full syncs in a row: the first closes the workload with the triangle, the second one
    // with nothing in it.
    list.setColorImage(0, 2, 320, 0x100000).vertices(0, 3, 0x20000).triangle(0, 1, 2).fullSync().fullSync().end();
    rig.run(0x10000, list);
    const Workload& drawn = queue.workload(0);
    const Workload& empty = queue.workload(1);
    EXPECT_EQ(drawn.workloadId, 1u);
    EXPECT_EQ(drawn.drawData.drawCalls.size(), 1u);
    EXPECT_EQ(drawn.drawCallKeys.size(), 1u);
    // The counter is stored as it stood before the sync raised it, so the first workload has 0 and
    // the second 1.
    EXPECT_EQ(drawn.syncCounter, 0u);
    // An empty workload is closed and handed on like any other.
    EXPECT_EQ(empty.workloadId, 2u);
    EXPECT_EQ(empty.framebufferPairCount, 0u);
    EXPECT_EQ(empty.syncCounter, 1u);
    EXPECT_EQ(s.lastWorkloadIndex, 1u);
    // Slots 0 and 1 have been handed on, and the state already fills slot 2, which starts without
    // draw calls.
    EXPECT_EQ(queue.currentWorkloadIndex(), 2u);
    EXPECT_EQ(&s.workload(), &queue.workload(2));
    EXPECT_EQ(s.workload().drawData.drawCalls.size(), 0u);
    EXPECT_EQ(s.lastWorkloadId(), 2u);
}

} // namespace

namespace {

TEST(VIRecord, RandomVIRegistersAreRecordedWithoutFaultAndTheRingStaysDistinct) {
    Rig rig;
    State& s = *rig.state;
    // A fixed seed, so a failure comes back with the same registers on the next run.
    XorShift random{0x9E3779B97F4A7C15ull};
    for (uint32_t i = 0; i < 20000; i++) {
        // When i is a multiple of 7, the origin is replaced by one up to four rows of 640 bytes
        // before the end of RDRAM. For i divisible by 5 too, it is the very end, with no bytes
        // left to read.
        VI vi = randomVI(random);
        // Now and then a picture rows before the end of RDRAM.
        if (i % 7 == 0) vi.origin = rig.rdram.size() - 640 * (i % 5);
        s.updateScreen(vi, false);
        if (i % 1000 == 0) s.fullSync();
    }
    // Compares every pair of slots. Two slots that were never filled would be equal as well, so
    // the run also has to show enough different framebuffers to fill the ring.
    for (uint32_t a = 0; a < VIRecord::ShownCount; a++) {
        for (uint32_t b = a + 1; b < VIRecord::ShownCount; b++) {
            const ShownFramebuffer& x = s.viState.shown[a];
            const ShownFramebuffer& y = s.viState.shown[b];
            EXPECT_FALSE(x.address == y.address && x.width == y.width && x.siz == y.siz) << a << " " << b;
        }
    }
}

} // namespace

namespace {

// Two calls of kind 1 are drawn by index and two, of kinds 3 and 4, from copied vertices. They
// alternate over two pairs, so the output shows whether each call finds its own data.
TEST(FramebufferInput, DrawsFollowTheKeyOrderWithTheirVerticesAndTiles) {
    Rig rig;
    State& s = *rig.state;
    Workload& w = s.workload();
    DrawData& data = w.drawData;
    data.clipPositions.assign(15, {});
    data.texcoords.assign(15, {});
    data.colors.assign(15, {});
    for (uint32_t v = 0; v < 15; v++) {
        data.clipPositions[v] = {float(v), -float(v), 0.5f, 1.0f};
        data.texcoords[v] = {float(v) * 2, 1.0f};
        data.colors[v] = {{uint8_t(v), 0, 255, 51}};
    }
    data.triangleIndices.clear();
    // The index list runs backwards from 14 to 0, so entry i names vertex 14 - i. Data copied by
    // position in the list, without looking up the index, would come out wrong.
    for (uint32_t i = 0; i < 15; i++) data.triangleIndices.push_back(14 - i);
    auto call = [](uint32_t triangles, uint32_t firstFace, uint32_t combiner) {
        DrawCallRecord d;
        d.head.triangleCount = triangles;
        d.head.firstFaceIndex = firstFace;
        d.head.combinerHigh = combiner;
        d.scissor = FixedRect(4, 8, 400, 300);
        return d;
    };
    TextureRecord tile = sampledTile(0, 2, 4, 60, 60);
    tile.hash = 0xABCD;
    addDrawCall(s, 1, call(2, 0, 1), {tile});
    addDrawCall(s, 3, call(1, 6, 2));
    w.addFramebufferPair(0x180000, 0, 2, 320, 0x200000);
    addDrawCall(s, 4, call(1, 9, 3));
    // Five triangles asked, one left in the list.
    addDrawCall(s, 1, call(5, 12, 4));
    // Has to come before the input is built, as the input takes each call's parameters from the
    // keys made here.
    s.setDrawCallFlags(w);

    FramebufferWorkloadInput input;
    buildFramebufferInput(w, input);
    ASSERT_EQ(input.drawCalls.size(), 4u);
    ASSERT_EQ(input.pairs.size(), 2u);
    for (uint32_t n = 0; n < 4; n++) {
        EXPECT_EQ(input.drawCalls[n].drawIndex, n);
        EXPECT_EQ(input.drawCalls[n].params.ccL, n + 1) << "the key of the n-th constant record";
    }
    EXPECT_EQ(input.pairs[0].projections.size(), 2u);
    // Draw calls are numbered over the whole workload, so the second pair's last call is 3 and not
    // 1.
    EXPECT_EQ(input.pairs[1].projections[1].drawCalls, std::vector<uint32_t>{3});
    EXPECT_EQ(input.pairs[0].projections[1].scissor, FixedRect(4, 8, 400, 300)) << "a rectangle's scissor";

    // Indexed draws: their face indices, whole triangles only.
    EXPECT_EQ(input.faceIndices, (std::vector<uint32_t>{14, 13, 12, 11, 10, 9, 2, 1, 0}));
    EXPECT_EQ(input.drawCalls[0].firstFaceIndex, 0u);
    EXPECT_EQ(input.drawCalls[3].firstFaceIndex, 6u);
    EXPECT_EQ(input.drawCalls[3].triangleCount, 1u);
    // Raw draws: their vertices copied in draw order.
    ASSERT_EQ(input.rawPositions.size(), 6u);
    EXPECT_EQ(input.drawCalls[1].firstRawVertex, 0u);
    EXPECT_EQ(input.drawCalls[2].firstRawVertex, 3u);
    // Call 1 starts at list entry 6, which is 14 - 6 = vertex 8. Call 2 starts at entry 9, vertex
    // 5, and goes behind the three vertices of call 1.
    EXPECT_EQ(input.rawPositions[0], (float4{8.0f, -8.0f, 0.5f, 1.0f}));
    EXPECT_EQ(input.rawPositions[3], (float4{5.0f, -5.0f, 0.5f, 1.0f}));
    // Raw vertex 5 is list entry 11, which is vertex 3, and its S was set to 3 * 2 = 6.
    EXPECT_EQ(input.rawTexcoords[5].x, 6.0f);
    // Colour bytes become fractions of 255, so the alpha of 51 is 0.2.
    EXPECT_EQ(input.rawColors[3], (float4{5 / 255.0f, 0.0f, 1.0f, 0.2f}));

    ASSERT_EQ(input.tileSources.size(), 1u);
    EXPECT_TRUE(input.tileSources[0].valid);
    EXPECT_FALSE(input.tileSources[0].framebufferTile);
    EXPECT_EQ(input.tileSources[0].hash, 0xABCDu);
    EXPECT_EQ(input.drawCalls[0].tileCount, 1u);
    ASSERT_EQ(input.rdpTiles.size(), 1u);
    EXPECT_EQ(input.rdpTiles[0].stride, 32) << "the raster record of the tile";
    // Still in quarter texels, as the tile had it: 60 and not 15.
    EXPECT_EQ(input.rdpTiles[0].lrs, 60.0f);
}

// Only the line and the TMEM address change units, from words of 8 bytes to bytes: 3 becomes 24
// and 256 becomes 2048. Every field has its own value, or nearly so, to show up a mix-up between
// two of them.
TEST(FramebufferInput, TheTileRecordKeepsQuarterTexelCornersAndShiftCountsAndTakesTMEMInBytes) {
    TileDescriptor tile;
    tile.fmt = 2;
    tile.siz = 1;
    tile.line = 3;
    tile.tmem = 256;
    tile.palette = 5;
    tile.cms = 2;
    tile.cmt = 1;
    tile.masks = 4;
    tile.maskt = 6;
    tile.shifts = 11;
    tile.shiftt = 2;
    tile.uls = 5;
    tile.ult = 6;
    tile.lrs = 124;
    tile.lrt = 252;
    const RDPTile r = rdpTileRecord(tile);
    EXPECT_EQ(r.fmt, 2);
    EXPECT_EQ(r.siz, 1);
    EXPECT_EQ(r.stride, 24);
    EXPECT_EQ(r.address, 2048);
    EXPECT_EQ(r.palette, 5);
    EXPECT_EQ(r.masks, 4);
    EXPECT_EQ(r.maskt, 6);
    // The shift stays the count 11 from the tile, stored as a float. It is not turned into a scale
    // factor here.
    EXPECT_EQ(r.shifts, 11.0f);
    EXPECT_EQ(r.shiftt, 2.0f);
    EXPECT_EQ(r.uls, 5.0f);
    EXPECT_EQ(r.ult, 6.0f);
    EXPECT_EQ(r.lrs, 124.0f);
    EXPECT_EQ(r.lrt, 252.0f);
    EXPECT_EQ(r.cms, 2);
    EXPECT_EQ(r.cmt, 1);
    EXPECT_EQ(r.nativeSampler, 0u);
}

} // namespace

namespace {

// A state whose texture cache can be given one loaded replacement.
struct BackgroundChecks : TextureStep {
    /// A layer that answers `hash` (its image is never read here).
    void loadReplacementFor(uint64_t hash) {
        // The table is changed inside the callback that the cache gives access through. A layer is
        // spread over several parallel lists, and each of them needs an entry for it, or the lists
        // would no longer line up. A second call adds a second layer and keeps the first.
        cache->withTextureTable([&](TextureTable& table) {
            ReplacementMap& map = table.replacementMap;
            map.fileSystems.push_back(std::make_unique<FileSystemDirectory>(pack.path()));
            map.layerHashMaps.emplace_back()[hash] = {0, hash, "background.png", ReplacementOperation::Stream,
                                                      ReplacementOperation::Stream, ReplacementShift::None,
                                                      ReplacementShift::None};
            map.layerHashVersions.push_back(TMEMHasher::CurrentHashVersion);
            map.layerRequestedPaths.emplace_back();
            map.layerPendingStreams.emplace_back();
            map.hashVersions = {TMEMHasher::CurrentHashVersion};
        });
    }
    velkor::test::TempFolder pack{"velkor_background_pack"};
};

// The digest covers the background's rows in RDRAM, then a, b, c and d; nothing is hashed
// while no replacement is loaded, and a range past RDRAM names none.
TEST_F(BackgroundChecks, ABackgroundIsHashedOnlyWhileAReplacementIsLoaded) {
    s.rdp.setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    s.rdp.setTextureImage(0, 2, 32, 0x1000);
    std::vector<uint8_t> bytes(s.fromRDRAM(0x1000), s.fromRDRAM(0x1000) + 64 * 3 + 8 * 7 + 8);
    // The values a = 2 and b = 1 take one byte each; 0x0307 and 0x0509 follow with the low byte
    // first, as 7, 3 and 9, 5.
    for (uint8_t b : {2, 1, 7, 3, 9, 5}) bytes.push_back(b);
    const uint64_t digest = XXH3_64bits(bytes.data(), bytes.size());
    // Starts at 1, so that the 0 checked next must have been written by the call.
    uint64_t hash = 1;
    EXPECT_FALSE(s.rdp.checkBackgroundReplacement(0, 0, 0, 31 * 4, 3 * 4, 2, 1, 0x0307, 0x0509, hash));
    EXPECT_EQ(hash, 0u) << "hashed without a replacement";

    // A layer for some other hash: it is enough to switch the hashing on, but it has no match. The
    // call returns false and still gives the digest.
    loadReplacementFor(digest ^ 1);
    EXPECT_FALSE(s.rdp.checkBackgroundReplacement(0, 0, 0, 31 * 4, 3 * 4, 2, 1, 0x0307, 0x0509, hash));
    EXPECT_EQ(hash, digest);
    loadReplacementFor(digest);
    EXPECT_TRUE(s.rdp.checkBackgroundReplacement(0, 0, 0, 31 * 4, 3 * 4, 2, 1, 0x0307, 0x0509, hash));
    EXPECT_EQ(hash, digest);
    // Starts 16 bytes before the end of RDRAM, so even the first row runs past it.
    s.rdp.setTextureImage(0, 2, 1024, rig.rdram.size() - 16);
    EXPECT_FALSE(s.rdp.checkBackgroundReplacement(0, 0, 0, 31 * 4, 3 * 4, 2, 0, 7, 9, hash));
}

// The bytes one workload's background checks hash are bounded: the check that would pass the
// bound hashes nothing and ends the list, with one line.
TEST_F(BackgroundChecks, BackgroundHashesStayWithinTheWorkloadsBound) {
    // A replacement for the hash 1, there to turn the hashing on; the checks below expect no
    // match.
    loadReplacementFor(1);
    // 512 16-bit texels a row, 256 rows: 256 KiB a check.
    s.rdp.setTile(0, 0, 2, 128, 0, 0, 0, 0, 0, 0, 0, 0);
    s.rdp.setTextureImage(0, 2, 512, 0);
    uint64_t hash = 0;
    // A row is 512 * 2 = 1024 bytes and 256 rows make 262144. The bound of 16777216 bytes allows
    // 64 such checks, and reaching it exactly is still within it.
    const uint64_t checks = State::kWorkloadHashBytesLimit / (256 * 1024);
    testing::internal::CaptureStderr();
    for (uint64_t i = 0; i < checks; i++) {
        ASSERT_FALSE(s.rdp.checkBackgroundReplacement(0, 0, 0, 511 * 4, 255 * 4, 2, 0, 0, 0, hash));
        ASSERT_NE(hash, 0u) << i;
        ASSERT_FALSE(s.takeListEnd()) << i;
    }
    // Two tries past the bound: each is refused with a hash of 0 and ends the list, but the line
    // below is written just once.
    for (int i = 0; i < 2; i++) {
        EXPECT_FALSE(s.rdp.checkBackgroundReplacement(0, 0, 0, 511 * 4, 255 * 4, 2, 0, 0, 0, hash));
        EXPECT_EQ(hash, 0u);
        EXPECT_TRUE(s.takeListEnd());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display list at 0x00000000 ended: its frame's background checks would hash more than 16777216 bytes "
              "of RDRAM.\n");
}

// A list of 101 bytes that repeats a background command: with a replacement loaded its checks
// end the list at the hash bound (without one it ran to the command limit hashing each time).
TEST_F(BackgroundChecks, ARepeatedBackgroundEndsItsListAtTheHashBound) {
    std::ifstream in(std::string(DL_FUZZ_SEEDS) + "/background_hashes.bin", std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(list.size(), 101u);
    const std::vector<GBIDescriptor>& descriptors = builtInGBIDescriptors();
    // The first byte of the file chooses the descriptor, reduced by the number of descriptors so
    // that any value is in range. The other 100 bytes are the list.
    rig.useDescriptor(descriptors[uint8_t(list[0]) % descriptors.size()].name);
    StateSetup setup = s.stateSetup(); // the descriptor's interpreter, with the cache again
    setup.textureCache = cache.get();
    s.setup(setup);
    rig.rdram.writeConsoleBytes(0x10000, list.substr(1));
    // Loaded after the cache is back in the setup and before the list runs, since without a
    // replacement the background checks hash nothing and the bound is never reached.
    loadReplacementFor(1);
    testing::internal::CaptureStderr();
    rig.runAt(0x10000);
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the end of the message is compared, so the check does not depend on the address printed
    // in front of it.
    EXPECT_NE(err.find("ended: its frame's background checks would hash more than 16777216 bytes of RDRAM."),
              std::string::npos)
        << err;
}

} // namespace
