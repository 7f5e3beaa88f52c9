// The sprite microcodes: object-texture loads, copied and scaled backgrounds, texture rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// Runs small sprite-microcode display lists through the interpreter and compares the recorded
// loads, rectangles and RSP state with worked-out values. A test writes an object-texture or
// background record into RDRAM at kRecord, builds a list at kList that points to it, runs it on a
// SpriteRig and reads the workload back. The lists end without a full sync, so what they recorded
// is still in the current workload when the assertions run, and a second run on the same rig adds
// to it. Rectangle edges, frame sizes and tile corners are in quarter units, so 64 means 16
// pixels.
constexpr uint32_t kList = 0x10000, kRecord = 0x20000, kImage = 0x40000;

struct SpriteRig : Rig {
    explicit SpriteRig(const char* name = "S2DEX 1.07", bool fastPath = true) {
        useDescriptor(name);
        // Starts from the state's current setup and changes one field, so whatever the rig
        // configured before is handed back unchanged.
        StateSetup setup = state->stateSetup();
        setup.enhancementConfiguration.s2dexFramebufferFastPath = fastPath;
        state->setup(setup);
    }
    std::vector<LoadOperation> loads() {
        std::vector<LoadOperation> out;
        // The workload stores its records as raw bytes, so each one is copied out into a typed
        // value that stays valid after the workload changes.
        for (const auto& bytes : state->workload().drawData.loadOperations) out.push_back(readRecord<LoadOperation>(bytes));
        return out;
    }
    /// The rectangles of the closed draw calls.
    std::vector<RectangleRecord> rectangles() {
        // The last draw call may still be open and missing from drawCalls; without this flush its
        // rectangle would be left out.
        state->flush();
        std::vector<RectangleRecord> out;
        for (const auto& bytes : state->workload().drawData.drawCalls) {
            out.push_back(readRecord<DrawCallRecord>(bytes).rectangle);
        }
        return out;
    }
};

TEST(ObjectTextureLoads, EachTypeLoadsOnceWhileItsStatusWordMatches) {
    struct Case {
        uint32_t type;
        LoadOperationType load;
    };
    const Case cases[] = {{0x34, LoadOperationType::Tile}, {0x33, LoadOperationType::Block},
                          {0x30, LoadOperationType::TLUT}};
    for (const Case& c : cases) {
        for (const char* name : {"S2DEX 1.07", "S2DEX2.fifo 2.08"}) {
            SpriteRig rig(name);
            // Index 5 is the character after "S2DEX": '2' for the second generation, a space for
            // "S2DEX 1.07". It selects the opcodes and the way the list ends.
            const bool two = name[5] == '2';
            const uint8_t opcode = two ? 0x05 : 0xC1;
            // 16-bit texels, a line mask of 0xFF: 64 texels wide at TMEM word 0x100.
            writeObjectTexture(rig.rdram, kRecord,
                               {c.type | 0x00FF1000, kImage, 0x100, 63, 0x0080, 0, 0x1, 0x3});
            ListBuilder list;
            // The same record twice. Its last two values are a status of 0x1 and a mask of 0x3:
            // the first load finds status word 0 clear, loads and leaves 0x1 there; the second
            // finds the masked bits equal and is skipped.
            list.objectLoad(opcode, kRecord).objectLoad(opcode, kRecord);
            rig.run(kList, two ? list.ex2End() : list.end());
            const std::vector<LoadOperation> loads = rig.loads();
            ASSERT_EQ(loads.size(), 1u) << c.type << name;
            EXPECT_EQ(loads[0].type, c.load);
            EXPECT_EQ(loads[0].textureImage.address, kImage);
            EXPECT_EQ(loads[0].textureImage.width, 64);
            EXPECT_EQ(loads[0].tile.tmem, 0x100);
            EXPECT_EQ(loads[0].tile.siz, 2);
            // A line counts 8-byte TMEM words: 64 texels of 2 bytes are 128 bytes, or 16 words.
            EXPECT_EQ(loads[0].tile.line, 64 >> 2);
            EXPECT_EQ(rig.state->rsp.objectStatus[0], 0x1u);
            EXPECT_EQ(rig.state->rsp.objectLoadMarker, 0x81);
        }
    }
}

TEST(ObjectTextureLoads, StatusWordsAreChosenBySidAndStayWithinTheirFour) {
    SpriteRig rig;
    // The sid of 4 is a byte offset, so it names status word 4 / 4 = 1.
    writeObjectTexture(rig.rdram, kRecord, {0x34, kImage, 0, 15, 0x0020, 4, 0x7, 0xF});
    // sid 60 names word 15, which is word 3 of the four.
    writeObjectTexture(rig.rdram, kRecord + 0x20, {0x34, kImage, 0, 15, 0x0020, 60, 0x7, 0xF});
    rig.run(kList, ListBuilder().objectLoad(0xC1, kRecord).objectLoad(0xC1, kRecord + 0x20).end());
    EXPECT_EQ(rig.loads().size(), 2u);
    EXPECT_EQ(rig.state->rsp.objectStatus[1], 0x7u);
    EXPECT_EQ(rig.state->rsp.objectStatus[3], 0x7u);
    // A record past the end of RDRAM loads nothing.
    rig.run(kList, ListBuilder().objectLoad(0xC1, rig.rdram.size() - 8).end());
    // Still the two loads of the first run, which the workload keeps. The record address leaves
    // just 8 bytes of RDRAM, too few for a whole record.
    EXPECT_EQ(rig.loads().size(), 2u);
}

TEST(TextureRects, OnlyWithTheirHalvesAfterThem) {
    for (const char* name : {"S2DEX 1.07", "S2DEX2.fifo 2.08"}) {
        SpriteRig rig(name);
        const bool two = name[5] == '2';
        const uint32_t half1 = two ? 0xE1000000 : 0xB4000000, half2 = two ? 0xF1000000 : 0xB3000000;
        // The lower-right corner sits in the command's first word, x in bits 12 and up and y in
        // the low bits: 64 is pixel 16. The upper-left corner comes in the second word.
        const uint32_t rect0 = 0xE4000000 | (64u << 12) | 64u;
        ListBuilder list;
        // Not followed by RDPHALF_1: ignored, and the halves run as their own commands.
        list.raw(rect0, 0).raw(half2, 0x04000400).raw(half1, 0x00200020);
        // The accepted order: rectangle, first half, second half. Its upper-left corner is (16,
        // 16), which tells it apart from the ignored rectangle at (0, 0).
        list.raw(rect0, (16u << 12) | 16u).raw(half1, 0).raw(half2, 0x04000400);
        rig.run(kList, two ? list.ex2End() : list.end());
        const std::vector<RectangleRecord> rects = rig.rectangles();
        ASSERT_EQ(rects.size(), 1u) << name;
        EXPECT_EQ(rects[0].rect, FixedRect(16, 16, 64, 64));
        // The value left by the stray half above. The zero in the accepted rectangle's own first
        // half was taken as part of that rectangle and did not overwrite it.
        EXPECT_EQ(rig.state->rdpHalf1, 0x00200020u);
    }
}

BackgroundRecord copyBackground(uint16_t imageH, uint16_t stripHeight, uint8_t fmt = 0) {
    BackgroundRecord bg;
    bg.imageW = 32 * 4;
    bg.imageH = imageH;
    bg.frameX = 8 * 4;
    bg.frameY = 4 * 4;
    bg.frameW = 32 * 4;
    bg.frameH = imageH;
    bg.imagePtr = kImage;
    bg.imageFmt = fmt;
    bg.imageSiz = 2;
    // A copied background takes its strip height, in quarter lines, from the field that a scaled
    // background reads as its vertical scale.
    bg.scaleH = stripHeight;
    return bg;
}

TEST(BackgroundCopy, StripsOfTheStripHeightAndNoneBelowIt) {
    struct Case {
        const char* name;
        uint16_t imageH, stripHeight;
        uint8_t fmt;
        uint32_t strips;
    };
    const Case cases[] = {
        {"four strips", 64 * 4, 16 * 4, 0, 4},
        {"an image below the strip height", 16 * 4, 32 * 4, 0, 0},
        {"strip height 0", 16 * 4, 0, 0, 0},
        {"strip height 1 halved for colour-indexed", 16 * 4, 1, 2, 0},
        {"colour-indexed strips are halved", 16 * 4, 16 * 4, 2, 2},
    };
    for (const bool fastPath : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SpriteRig rig("S2DEX 1.07", fastPath);
            writeBackground(rig.rdram, kRecord, copyBackground(c.imageH, c.stripHeight, c.fmt));
            rig.run(kList, ListBuilder().background(0x02, kRecord).end());
            const std::vector<RectangleRecord> rects = rig.rectangles();
            // Whole strips are counted: 256 / 64 gives 4, and 64 / 128 gives 0. Colour-indexed
            // images halve the height first, so 64 / (64 / 2) gives 2, and a height of 1 becomes 0
            // and must draw nothing rather than divide by zero.
            ASSERT_EQ(rects.size(), c.strips);
            ASSERT_EQ(rig.loads().size(), c.strips);
            const int32_t h = c.fmt == 2 ? c.stripHeight / 2 : c.stripHeight;
            for (uint32_t i = 0; i < c.strips; i++) {
                const int32_t top = 16 + h * int32_t(i);
                // Copy mode is not set here: the rectangle keeps its lower-right edge.
                EXPECT_EQ(rects[i].rect, FixedRect(32, top, 32 + 128 - 4, top + h - 4)) << i;
                // Four texels a step in 1/1024 units, the rate of copy mode.
                EXPECT_EQ(rects[i].dsdx, 4096);
                EXPECT_EQ(rig.loads()[i].ult, uint16_t(h * int32_t(i)));
                // The width of 128 is 32 texels in quarter units; at 2 bytes each that is 64
                // bytes, or 8 TMEM words.
                EXPECT_EQ(rig.loads()[i].tile.line, 128 >> 4);
            }
            // With the fast path the background is one extended group of all its draw calls.
            const auto& groups = rig.state->workload().drawData.extendedGroups;
            // The group is recorded even when the background yields no strips; its count is then
            // 0.
            ASSERT_EQ(groups.size(), fastPath ? 1u : 0u);
            if (fastPath) {
                EXPECT_EQ(readRecord<ExtendedGroupRecord>(groups[0]).count, c.strips);
            }
            // -1 means no group is open, so later draws do not join the background's group.
            EXPECT_EQ(rig.state->extendedGroup, -1);
        }
    }
}

// With the fast path each background is an S2D command of the workload: its pair, projection,
// first call and call count, and the replacement hash it was drawn with.
TEST(BackgroundCopy, EachBackgroundIsAnS2DCommandOfItsDrawCalls) {
    for (const bool fastPath : {true, false}) {
        SCOPED_TRACE(fastPath);
        SpriteRig rig("S2DEX 1.07", fastPath);
        writeBackground(rig.rdram, kRecord, copyBackground(64 * 4, 16 * 4));
        writeBackground(rig.rdram, kRecord + 0x100, copyBackground(32 * 4, 16 * 4));
        rig.run(kList, ListBuilder().background(0x02, kRecord).background(0x02, kRecord + 0x100).end());
        const std::vector<S2DCommand>& commands = rig.state->workload().s2dCommands;
        if (!fastPath) {
            EXPECT_TRUE(commands.empty());
            continue;
        }
        ASSERT_EQ(commands.size(), 2u);
        // Pair, projection, first call, call count. The first background makes 256 / 64 = 4 calls,
        // so the second starts at call 4 and makes 128 / 64 = 2.
        const uint32_t expected[2][4] = {{0, 0, 0, 4}, {0, 0, 4, 2}};
        for (uint32_t i = 0; i < 2; i++) {
            const S2DCommand& c = commands[i];
            EXPECT_EQ((std::vector<uint32_t>{c.pairIndex, c.projectionIndex, c.callIndex, c.callCount}),
                      (std::vector<uint32_t>(expected[i], expected[i] + 4)))
                << i;
            EXPECT_EQ(c.textureHash, 0u);
        }
        EXPECT_EQ(rig.state->backgroundCommand, -1);
    }
    // The hash a background group starts with is the command's.
    SpriteRig rig;
    // No display list sets a colour image here, so the pair that the fill is recorded in is added
    // by hand.
    rig.state->workload().addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
    rig.state->beginBackgroundGroup(0x1234);
    // The top of the scissor stack is opened wide enough that the 16 by 16 fill is not clipped
    // away, which would leave the group without a call.
    rig.state->rdp.scissors[rig.state->rdp.scissorDepth - 1] = FixedRect(0, 0, 400, 400);
    rig.state->rdp.fillRect(0, 0, 16, 16);
    rig.state->endBackgroundGroup();
    ASSERT_EQ(rig.state->workload().s2dCommands.size(), 1u);
    EXPECT_EQ(rig.state->workload().s2dCommands[0].textureHash, 0x1234u);
    EXPECT_EQ(rig.state->workload().s2dCommands[0].callCount, 1u);
}

TEST(BackgroundCopy, TheTileLineFollowsTheTexelSize) {
    // 32 texels a row: 16, 32, 64 and (split) 64 bytes.
    const std::pair<uint8_t, uint16_t> cases[] = {{0, 2}, {1, 4}, {2, 8}, {3, 8}};
    // The line is in 8-byte words: 16 bytes give 2. A 32-bit texel keeps half its bytes in each
    // half of TMEM, so its 128-byte row needs the same line of 8 as a 16-bit row.
    for (const auto& [siz, line] : cases) {
        SCOPED_TRACE(int(siz));
        SpriteRig rig("S2DEX 1.07", false);
        BackgroundRecord bg = copyBackground(16 * 4, 16 * 4);
        bg.imageSiz = siz;
        writeBackground(rig.rdram, kRecord, bg);
        rig.run(kList, ListBuilder().background(0x02, kRecord).end());
        ASSERT_FALSE(rig.loads().empty());
        EXPECT_EQ(rig.loads()[0].tile.line, line);
    }
}

TEST(BackgroundCopy, FormatAndSizeBytesKeepTheRDPFieldWidths) {
    // The record's bytes beyond the 3-bit format and 2-bit size fields change nothing.
    for (const bool fastPath : {false, true}) {
        SCOPED_TRACE(fastPath);
        std::vector<LoadOperation> loads[2];
        for (int wide = 0; wide < 2; wide++) {
            SpriteRig rig("S2DEX 1.07", fastPath);
            // 0xFA & 7 and, below, 0xFE & 3 are both 2, so the wide record must act like the plain
            // one.
            BackgroundRecord bg = copyBackground(16 * 4, 16 * 4, wide ? 0xFA : 2);
            bg.imageSiz = wide ? 0xFE : 2;
            writeBackground(rig.rdram, kRecord, bg);
            rig.run(kList, ListBuilder().background(0x02, kRecord).end());
            loads[wide] = rig.loads();
        }
        ASSERT_FALSE(loads[0].empty());
        // Format 2 also halves the strip height, so equal counts show that the format is masked
        // before the strips are worked out, not just when the tile is set.
        ASSERT_EQ(loads[1].size(), loads[0].size());
        for (size_t i = 0; i < loads[0].size(); i++) {
            EXPECT_EQ(loads[1][i].textureImage, loads[0][i].textureImage) << i;
            EXPECT_EQ(loads[1][i].tile.fmt, 2) << i;
            EXPECT_EQ(loads[1][i].tile.siz, 2) << i;
            EXPECT_EQ(loads[1][i].tile.line, loads[0][i].tile.line) << i;
        }
    }
}

BackgroundRecord scaledBackground() {
    BackgroundRecord bg;
    bg.imageW = 64 * 4;
    bg.imageH = 64 * 4;
    bg.frameW = 64 * 4;
    bg.frameH = 64 * 4;
    bg.imagePtr = kImage;
    bg.imageSiz = 2;
    // The origin has 5 fractional bits: this is row 8, where reading resumes after the image's
    // last row, 63.
    bg.imageYorig = 8 << 5;
    return bg;
}

TEST(BackgroundOneCycle, StripsFitTMEMAndWrapBackToTheOrigin) {
    SpriteRig rig;
    // 160 cuts the 64-pixel frame to 40 pixels, while 1280 is lower than the frame's end, so just
    // the width is clipped.
    rig.state->rdp.scissors[0] = FixedRect(0, 0, 160, 1280);
    writeBackground(rig.rdram, kRecord, scaledBackground());
    rig.run(kList, ListBuilder().background(0x01, kRecord).end());
    // 40 visible pixels need texels 0-41: 11 TMEM words a row, 46 rows a strip, 45 of them drawn.
    const std::vector<RectangleRecord> rects = rig.rectangles();
    // Two texels past the last visible one, 39, make 42 texels or 84 bytes, rounded up to 11
    // words. TMEM's 512 words hold 46 such rows; one is kept for filtering, so the first strip
    // ends at 45 * 4 = 180 and the second draws the remaining 19 rows.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, FixedRect(0, 0, 160, 180));
    EXPECT_EQ(rects[1].rect, FixedRect(0, 180, 160, 256));
    for (const RectangleRecord& r : rects) {
        EXPECT_EQ(r.dsdx, 1024);
        EXPECT_EQ(r.dtdy, 1024);
    }
    const std::vector<LoadOperation> loads = rig.loads();
    ASSERT_EQ(loads.size(), 3u);
    // The second strip: rows 45-63, then from row 8.
    const uint32_t rowBytes = 64 * 2;
    EXPECT_EQ(loads[0].textureImage.address, kImage);
    EXPECT_EQ(loads[1].textureImage.address, kImage + 45 * rowBytes);
    EXPECT_EQ(loads[2].textureImage.address, kImage + 8 * rowBytes);
    // lrt names the last row loaded, hence the - 1: rows 45 to 63 are 19 rows. The wrapped load
    // fills the strip up to 46 rows with 46 - 19 = 27 more, placed right behind them in TMEM.
    EXPECT_EQ(loads[1].lrt, (19 - 1) << 2);
    EXPECT_EQ(loads[2].lrt, (27 - 1) << 2);
    EXPECT_EQ(loads[2].tile.tmem, 19 * 11);
    for (const LoadOperation& load : loads) {
        EXPECT_EQ(load.tile.line, 11);
        EXPECT_EQ(load.lrs, 41 << 2);
        // The end of each load in bytes must stay within TMEM's 4096. For the wrapped load: (209 +
        // 27 * 11) * 8 = 4048.
        EXPECT_LE((load.tile.tmem + (load.lrt / 4 + 1) * load.tile.line) * 8, 4096);
    }
}

TEST(BackgroundOneCycle, AScaleOfZeroIsOne) {
    SpriteRig rig;
    rig.state->rdp.scissors[0] = FixedRect(0, 0, 64, 64);
    BackgroundRecord bg = scaledBackground();
    bg.scaleW = 0;
    bg.scaleH = 0;
    writeBackground(rig.rdram, kRecord, bg);
    rig.run(kList, ListBuilder().background(0x01, kRecord).end());
    const std::vector<RectangleRecord> rects = rig.rectangles();
    ASSERT_EQ(rects.size(), 1u);
    // One is the smallest raw step, 1/1024 of a texel per pixel, not the 1024 of an unscaled
    // image.
    EXPECT_EQ(rects[0].dsdx, 1);
    EXPECT_EQ(rects[0].dtdy, 1);
    EXPECT_EQ(rects[0].rect, FixedRect(0, 0, 64, 64));
}

TEST(BackgroundOneCycle, OutsideTheScissorOrMirroredClipsTheOtherSide) {
    {
        SpriteRig rig;
        // The scissor starts at pixel 128 and the frame ends at pixel 64, so nothing is visible
        // and no texels may be loaded either.
        rig.state->rdp.scissors[0] = FixedRect(512, 512, 1024, 1024);
        writeBackground(rig.rdram, kRecord, scaledBackground());
        rig.run(kList, ListBuilder().background(0x01, kRecord).end());
        EXPECT_TRUE(rig.rectangles().empty());
        EXPECT_TRUE(rig.loads().empty());
    }
    SpriteRig rig;
    // The right half of the screen shows the image's left half when mirrored.
    rig.state->rdp.scissors[0] = FixedRect(128, 0, 256, 64);
    BackgroundRecord bg = scaledBackground();
    bg.imageFlip = 1;
    writeBackground(rig.rdram, kRecord, bg);
    rig.run(kList, ListBuilder().background(0x01, kRecord).end());
    const std::vector<RectangleRecord> rects = rig.rectangles();
    ASSERT_EQ(rects.size(), 1u);
    // Mirroring walks the texels backwards, so the step is negative while its size stays one texel
    // per pixel.
    EXPECT_EQ(rects[0].dsdx, -1024);
    const std::vector<LoadOperation> loads = rig.loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].uls, 0);
    // Pixels 32 to 63 show texels 31 down to 0; the load again reaches two texels past the last
    // one needed, 31 + 2 = 33.
    EXPECT_EQ(loads[0].lrs, 33 << 2);
}

TEST(SpriteTables, ResetHooksAndMoveWordsWithoutFog) {
    struct Case {
        const char* name;
        ListBuilder list;
        bool clearsStatus;
    };
    const Case cases[] = {
        {"S2DEX 1.07", ListBuilder().raw(0xB1000000, 8).moveWord(0x08, 0, 0x0100FF00).segment(3, 0x300).end(), false},
        {"S2DEX2.fifo 2.08",
         ListBuilder().raw(0x0B000000, 8).ex2MoveWord(8, 0, 0x0100FF00).ex2Segment(3, 0x300).ex2End(), true},
    };
    for (const Case& c : cases) {
        SpriteRig rig(c.name);
        // Set by hand, so that the microcode load further down shows whether the status words are
        // cleared or kept.
        rig.state->rsp.objectStatus[2] = 5;
        rig.run(kList, c.list);
        const RSP& rsp = rig.state->rsp;
        EXPECT_EQ(rsp.objectRenderMode, 8u) << c.name;
        EXPECT_EQ(rsp.segments[3], 0x300u);
        // The fog word is ignored.
        EXPECT_EQ(rsp.fogMultiplier, 0.0f);
        // Loading a microcode runs its reset: the render mode returns to 0 and the load marker to
        // 0x80 in both versions, but just the second generation clears the status words. rsp is a
        // reference, so the checks below see the new values.
        rig.loadUCode(0x1000, 0x3000);
        EXPECT_EQ(rsp.objectRenderMode, 0u);
        EXPECT_EQ(rsp.objectStatus[2], c.clearsStatus ? 0u : 5u);
        EXPECT_EQ(rsp.objectLoadMarker, 0x80);
    }
}

} // namespace
