// The draw-call builder: which tiles the combiner samples, the tile records, and the check of CPU
// writes into frames copied to RAM a list late.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <xxhash.h>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// A selector: its word (0 = w0, 1 = w1), bit position and width in the combine command.
struct Selector {
    // Streamed into each failed expectation beside the code under test, since the loops would
    // otherwise hide which row failed.
    const char* name;
    // 0 for the first cycle's selectors, 1 for the second's. The test derives from it whether
    // one-cycle mode reads the selector and which tile its texel means in two-cycle mode.
    uint32_t cycle;
    uint32_t word, position, bits;
    bool colorMultiplier;
};
// The rows cover bits 0 to 23 of w0 and all 32 bits of w1 with no overlap. A wrong position or
// width would therefore disturb a neighbouring selector and make the neutral word name a texel.
const Selector kSelectors[] = {
    {"colorA0", 0, 0, 20, 4, false}, {"colorB0", 0, 1, 28, 4, false}, {"colorC0", 0, 0, 15, 5, true},
    {"colorD0", 0, 1, 15, 3, false}, {"alphaA0", 0, 0, 12, 3, false}, {"alphaB0", 0, 1, 12, 3, false},
    {"alphaC0", 0, 0, 9, 3, false},  {"alphaD0", 0, 1, 9, 3, false},  {"colorA1", 1, 0, 5, 4, false},
    {"colorB1", 1, 1, 24, 4, false}, {"colorC1", 1, 0, 0, 5, true},   {"colorD1", 1, 1, 6, 3, false},
    {"alphaA1", 1, 1, 21, 3, false}, {"alphaB1", 1, 1, 3, 3, false},  {"alphaC1", 1, 1, 18, 3, false},
    {"alphaD1", 1, 1, 0, 3, false},
};

// Every selector at its all-ones value, which names no texel (0 or a constant).
uint64_t neutralCombine() {
    uint32_t w[2] = {0, 0};
    // With every field filled, w[0] becomes 0x00FFFFFF and w[1] becomes 0xFFFFFFFF.
    for (const Selector& s : kSelectors) w[s.word] |= ((1u << s.bits) - 1) << s.position;
    // Colour C 31 and alpha selectors 7 are zero; colour A/B 15 and D 7 are zero.
    return uint64_t(w[0] & 0xFFFFFF) | (uint64_t(w[1]) << 32);
}

// Starts from the neutral word and replaces one field, so a texel reported as used can come from
// this selector alone. For colorA0 with code 1, bits 20 to 23 are cleared and bit 20 is set, which
// turns the low word 0x00FFFFFF into 0x001FFFFF.
uint64_t withSelector(const Selector& s, uint32_t code) {
    uint64_t combine = neutralCombine();
    const uint64_t shift = s.position + (s.word == 1 ? 32 : 0);
    // The mask is widened to 64 bits before the shift, because colorB0 sits at 28 + 32 = 60 and a
    // 32-bit shift by that much is undefined.
    combine &= ~(uint64_t((1u << s.bits) - 1) << shift);
    return combine | (uint64_t(code) << shift);
}

// The cycle type takes bits 20 and 21 of the high word: 0 one cycle, 1 two cycles, 2 copy, 3 fill.
// Two cycles give 0x00100000 in the upper half and zero in the lower half.
uint64_t otherModeOfCycle(uint32_t cycle) { return uint64_t(cycle << 20) << 32; }

TEST(CombinerUsesTile, EverySelectorThatNamesATexelInBothCyclesCopyAndFill) {
    EXPECT_FALSE(State::combinerUsesTile(neutralCombine(), otherModeOfCycle(0), 0, false));
    EXPECT_FALSE(State::combinerUsesTile(neutralCombine(), otherModeOfCycle(1), 1, false));
    for (const Selector& s : kSelectors) {
        // Each pair is a selector code and the texel it names: 1 is texel 0 and 2 is texel 1. The
        // 5-bit colour multipliers have two further codes, 8 and 9, for the same two texels.
        std::vector<std::pair<uint32_t, uint32_t>> codes = {{1, 0}, {2, 1}};
        if (s.colorMultiplier) codes.insert(codes.end(), {{8, 0}, {9, 1}});
        for (const auto& [code, texel] : codes) {
            const uint64_t combine = withSelector(s, code);
            // One cycle reads the first cycle's selectors only.
            const bool oneCycle = s.cycle == 0;
            // For a second-cycle selector oneCycle is false, so neither this texel nor the other
            // may count as used.
            EXPECT_EQ(State::combinerUsesTile(combine, otherModeOfCycle(0), texel, false), oneCycle) << s.name << code;
            EXPECT_FALSE(State::combinerUsesTile(combine, otherModeOfCycle(0), 1 - texel, false)) << s.name << code;
            // In two cycles the second cycle's texel is the next tile's.
            const uint32_t tile = s.cycle == 0 ? texel : 1 - texel;
            // colorA1 with code 1 names texel 0 in the second cycle, so tile 1 must be used and
            // tile 0 must not; colorA0 with the same code keeps tile 0.
            EXPECT_TRUE(State::combinerUsesTile(combine, otherModeOfCycle(1), tile, false)) << s.name << code;
            EXPECT_FALSE(State::combinerUsesTile(combine, otherModeOfCycle(1), 1 - tile, false)) << s.name << code;
            // Copy mode samples tile 0 and not tile 1 whichever selector was changed, and fill
            // mode leaves tile 0 unused even when the combine word names it.
            EXPECT_TRUE(State::combinerUsesTile(combine, otherModeOfCycle(2), 0, false)) << s.name;
            EXPECT_FALSE(State::combinerUsesTile(combine, otherModeOfCycle(2), 1, false)) << s.name;
            EXPECT_FALSE(State::combinerUsesTile(combine, otherModeOfCycle(3), 0, false)) << s.name;
        }
    }
    // A rectangle in one cycle samples its tile.
    EXPECT_TRUE(State::combinerUsesTile(neutralCombine(), otherModeOfCycle(0), 0, true));
}

// The fields up to lrs describe the tile given to the RDP; those from maskS on are the expected
// record. maskS is 1 << masks, or 0xFFFF when masks is 0. clampS is a size in texels, or 0xFFFF
// where the coordinate is not clamped.
struct TileCase {
    const char* name;
    uint32_t fmt, siz, line, tmem, cms, masks, cycle;
    uint32_t lrs;   // quarter texels; uls and ult 0, lrt 31 x 4
    uint16_t maskS, clampS;
    uint32_t tmemSize;
    uint8_t overTMEM;
};

TEST(TileRecords, WrapMasksClampsTMEMSizeAndTheOverflowFlagOfHandPickedTiles) {
    const TileCase cases[] = {
        {"wrapped 32x32 RGBA16", 0, 2, 8, 0, 0, 5, 0, 31 * 4, 32, 0xFFFF, 32, 0},
        {"clamped to 20 texels under a mask of 64", 0, 2, 16, 0, 2, 6, 0, 19 * 4, 64, 20, 64, 0},
        {"mask 0 clamps at the tile size", 4, 1, 4, 0, 0, 0, 0, 7 * 4, 0xFFFF, 8, 32, 0},
        {"RGBA32 rows over 2048 bytes", 0, 3, 16, 0, 0, 4, 0, 15 * 4, 16, 0xFFFF, 64, 1},
        {"RGBA32 in copy mode keeps 4096", 0, 3, 16, 0, 0, 4, 2, 15 * 4, 16, 0xFFFF, 32, 0},
        {"16-bit rows from word 448 pass 4096", 0, 2, 16, 448, 0, 4, 0, 15 * 4, 16, 0xFFFF, 64, 1},
    };
    for (const TileCase& c : cases) {
        // A new rig for each case keeps earlier tiles out of the draw data, which must hold
        // exactly one texture.
        Rig rig;
        rig.useF3D();
        State& s = *rig.state;
        // The literal 5 is the T mask, hence the maskT of 32 and the params.maskt of 5 expected in
        // every case.
        s.rdp.setTile(0, uint8_t(c.fmt), uint8_t(c.siz), uint16_t(c.line), uint16_t(c.tmem), 0, 0, uint8_t(c.cms), 5,
                      uint8_t(c.masks), 0, 0);
        // The lower-right corner is inclusive and in quarter texels: 19 * 4 means the last texel
        // is 19, so the clamp size is 20.
        s.rdp.setTileSize(0, 0, 0, uint16_t(c.lrs), 31 * 4);
        s.rdp.setOtherMode(c.cycle << 20, 0);
        s.rsp.setTexture(0, 0, 1, 0xFFFF, 0xFFFF);
        // The last two values of each vertex are s and t. In S10.5, 64 / 32 = 2 and 96 / 32 = 3,
        // which come back as maxS and maxT.
        writeVertices(rig.rdram, 0x20000, {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 64, 0}, {0, 1, 0, 0, 0, 96}});
        rig.run(0x10000, ListBuilder().vertices(0, 3, 0x20000).triangle(0, 1, 2).end());
        const DrawData& d = s.workload().drawData;
        ASSERT_EQ(d.textures.size(), 1u) << c.name;
        const TextureRecord t = readRecord<TextureRecord>(d.textures[0]);
        EXPECT_EQ(t.sampled, 1) << c.name;
        EXPECT_EQ(t.maskS, c.maskS) << c.name;
        EXPECT_EQ(t.clampS, c.clampS) << c.name;
        EXPECT_EQ(t.maskT, 32) << c.name;
        EXPECT_EQ(t.tmemSize, c.tmemSize) << c.name;
        EXPECT_EQ(t.overTMEM, c.overTMEM) << c.name;
        // The corners' coordinates (S10.5 times the full scale) bound the texels.
        EXPECT_EQ(t.minS, 0) << c.name;
        EXPECT_EQ(t.maxS, 2) << c.name;
        EXPECT_EQ(t.maxT, 3) << c.name;
        // The tile record is the raster shaders' own, its TMEM start and row in bytes.
        const RDPTile params = readRDPTile(d.tileParams[0]);
        EXPECT_EQ(params.masks, int32_t(c.masks)) << c.name;
        // Mask 0 has two encodings: the shader-side helper returns 0 for it, while the texture
        // record holds 0xFFFF.
        EXPECT_EQ(tileWrapSize(params.masks), c.masks != 0 ? c.maskS : 0u) << c.name;
        EXPECT_EQ(params.cms, int32_t(c.cms)) << c.name;
        EXPECT_EQ(params.stride, int32_t(c.line) * 8) << c.name;
        EXPECT_EQ(params.address, int32_t(c.tmem) * 8) << c.name;
        EXPECT_EQ(params.maskt, 5) << c.name;
        // The tile size stays in quarter texels and only changes to float: 19 * 4 is stored as
        // 76.0.
        EXPECT_EQ(params.lrs, float(c.lrs)) << c.name;
    }
}

// A framebuffer of 8 16-bit pixels by 4 rows (16 words) whose GPU contents are a pattern.
struct WriteCheck : testing::Test {
    // The text built by message() spells this address out, so the two have to change together.
    static constexpr uint32_t kFramebuffer = 0x40000, kWords = 16;
    Rig rig;
    // Bound to the rig's state during construction, so it has to be declared after rig: members
    // are initialised in declaration order.
    State& s = *rig.state;
    Framebuffer* fb = nullptr;
    void SetUp() override {
        // RAM starts as 0x1000 + i and the GPU's words are 0xCAFE0000 | i, so every word shows
        // whether the write-back reached it.
        for (uint32_t i = 0; i < kWords; i++) rig.rdram.setWord(kFramebuffer + 4 * i, 0x1000 + i);
        fb = &s.framebufferManager.get(kFramebuffer, 2, 8, 4);
        s.framebufferManager.convertToRAM = [](const Framebuffer& f, uint8_t* out, uint32_t first, uint32_t end) {
            const uint32_t rowWords = f.imageRowBytes(f.width) / 4;
            for (uint32_t i = 0; i < (end - first) * rowWords; i++) {
                // Numbered from the start of the framebuffer and not of `out`, so a conversion
                // that begins at row 1 yields 0xCAFE0004 first.
                const uint32_t word = 0xCAFE0000u | (first * rowWords + i);
                std::memcpy(out + 4 * i, &word, 4);
            }
        };
    }
    uint32_t ram(uint32_t i) const { return rig.rdram.word(kFramebuffer + 4 * i); }
    // Schedules all four rows and checks at once, leaving no gap for a CPU write; tests that need
    // one call the two steps themselves.
    std::string check() {
        s.scheduleWriteCheck(kFramebuffer, 2, 0, 4);
        return checkScheduled();
    }
    // Returns whatever the check printed, or an empty string if it was silent. Fetching the text
    // also ends the capture, which must happen before the next one starts because GoogleTest
    // allows one stderr capture at a time.
    std::string checkScheduled() {
        testing::internal::CaptureStderr();
        s.checkFramebufferWrites(true);
        return testing::internal::GetCapturedStderr();
    }
};

// Compared with the output byte for byte, newline included. `when` is "before" for a change found
// ahead of the write-back and "while" for one made during it.
std::string message(const char* when, uint32_t count) {
    return "QELD: the CPU wrote to the framebuffer at 0x00040000 " + std::string(when) +
           " its frame was copied to RAM a list late; it keeps what the CPU wrote (" + std::to_string(count) +
           " times so far)\n";
}

TEST_F(WriteCheck, UntouchedRAMGetsTheGPUWordsAndAValidHash) {
    EXPECT_EQ(check(), "");
    for (uint32_t i = 0; i < kWords; i++) EXPECT_EQ(ram(i), 0xCAFE0000u | i) << i;
    // The hash covers the 16 words as they lie in host memory after the write-back, that is the
    // GPU's contents.
    EXPECT_EQ(fb->ramHash, XXH3_64bits(rig.rdram.data() + kFramebuffer, 64));
    EXPECT_EQ(fb->ramHashFresh, 1u);
    EXPECT_TRUE(s.writeCheckAddresses.empty());
    EXPECT_TRUE(s.writeCheckMap.empty());
}

// Byte offset 20 is word 5. That single change keeps the whole framebuffer as it was: word 0,
// which the CPU never touched, also stays at its initial 0x1000.
TEST_F(WriteCheck, RAMTheCPUTouchedBeforeTheCheckIsKeptWithNoHash) {
    s.scheduleWriteCheck(kFramebuffer, 2, 0, 4);
    rig.rdram.setWord(kFramebuffer + 20, 0x55);
    EXPECT_EQ(checkScheduled(), message("before", 1));
    EXPECT_EQ(ram(5), 0x55u);
    EXPECT_EQ(ram(0), 0x1000u);
    EXPECT_EQ(fb->ramHashFresh, 0u);
    EXPECT_EQ(fb->cpuWriteCount, 1u);
}

TEST_F(WriteCheck, AWordTheCPUWritesDuringTheWriteBackStaysTheCPUs) {
    // Byte offset 36 is word 9, the second word of row 2. Word 8 of the same row still takes the
    // GPU's value, so the write-back has to stop at a word and not at a row.
    s.writeBackHook = [this](State&) { rig.rdram.setWord(kFramebuffer + 36, 0x77); };
    EXPECT_EQ(check(), message("while", 1));
    EXPECT_EQ(ram(9), 0x77u);
    // Words before it took the GPU's; the entry stopped there.
    EXPECT_EQ(ram(8), 0xCAFE0008u);
    EXPECT_EQ(ram(10), 0x100Au);
    EXPECT_EQ(fb->ramHashFresh, 0u);
}

TEST_F(WriteCheck, TheMessageIsPrintedForCounts1To16ThenForPowersOfTwo) {
    // Kept well above the 130 rounds so that the limit plays no part in this test.
    fb->cpuWriteLimit = 1000;
    std::string expected, all;
    for (uint32_t count = 1; count <= 130; count++) {
        s.scheduleWriteCheck(kFramebuffer, 2, 0, 4);
        // Each round stores a value that differs from the one already in RAM; repeating a value
        // would leave nothing for the check to notice.
        rig.rdram.setWord(kFramebuffer, count);
        all += checkScheduled();
        if (count <= 16 || count == 32 || count == 64 || count == 128) expected += message("before", count);
    }
    EXPECT_EQ(all, expected);
    // The counter advances in the silent rounds too: 130 checks, but only 16 + 3 messages.
    EXPECT_EQ(s.writeCheckCounter, 130u);
}

TEST_F(WriteCheck, RangesAndSnapshotsStayInsideRDRAM) {
    // Only two words remain before the end of RDRAM, while 320x240 pixels of 16 bits would need
    // 153600 bytes. The snapshot and ramSize must be cut to 8 bytes; reading further would hit the
    // inaccessible page.
    const uint32_t last = rig.rdram.size() - 8;
    Framebuffer& edge = s.framebufferManager.get(last, 2, 320, 240);
    s.scheduleWriteCheck(last, 2, 0, 240);
    ASSERT_EQ(s.writeCheckMap[last].words.size(), 2u);
    EXPECT_EQ(checkScheduled(), "");
    EXPECT_EQ(edge.ramSize, 8u);
}

} // namespace

namespace {

TEST(FramebufferPairs, OnlyALoneRectangleThatBlendsToNothingNeedsNoProcessing) {
    struct Case {
        uint32_t otherModeL, otherModeH, drawCalls, type;
        bool needed;
    };
    const Case cases[] = {
        {0x0C840000, 0x00100000, 1, 3, false},          // two cycles, blender 0x0C84
        {0x03210000, 0x00100000, 1, 3, false},          // two cycles, blender 0x0321
        {0x03210000, 0x00000000, 1, 3, true},           // one cycle: c - 1 is 0, the test does not apply
        {0x0C840000 | 0x4000, 0x00000000, 1, 3, false}, // L bit 0x4000 with one cycle
        {0x0C840000, 0x00100000, 2, 3, true},           // two draw calls
        {0x0C840000, 0x00100000, 1, 1, true},           // not a rectangle record
        {0x00000000, 0x00100000, 1, 3, true},           // another blender
    };
    for (const Case& c : cases) {
        // One record serves every case; the case with two draw calls only raises the count held by
        // the pair.
        std::vector<RecordBytes<404>> drawCalls(1);
        DrawCallRecord record;
        record.head.otherModeLow = c.otherModeL;
        record.head.otherModeHigh = c.otherModeH;
        writeRecord(drawCalls[0], record);
        FramebufferPair pair;
        pair.reset();
        pair.addProjection(0, c.type);
        for (uint32_t i = 0; i < c.drawCalls; i++) pair.addDrawCall(0, c.otherModeH, false, false);
        EXPECT_EQ(pair.needsProcessing(drawCalls), c.needed) << std::hex << c.otherModeL << " " << c.otherModeH;
    }
}

} // namespace

namespace {

TEST(ExtendedGroups, AnOpenGroupRecordsItsFirstDrawCallAndCountsTheRest) {
    Rig rig;
    rig.useF3D();
    State& s = *rig.state;
    writeVertices(rig.rdram, 0x20000, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}});
    // One draw call before the group opens, two inside it.
    rig.run(0x10000, ListBuilder().setColorImage(0, 2, 320, 0x100000).vertices(0, 3, 0x20000).triangle(0, 1, 2).end());
    // Closes the first triangle's draw call as index 0 before the group opens, so that it is not
    // counted in the group.
    s.flush();
    DrawData& d = s.workload().drawData;
    // The record has to exist before s.extendedGroup holds its index, because the draw calls that
    // follow update it in place.
    d.extendedGroups.emplace_back();
    writeRecord(d.extendedGroups[0], ExtendedGroupRecord());
    s.extendedGroup = 0;
    // The vertices are still loaded from the first list. The different 0xFB colour before each
    // triangle keeps the two from merging into one draw call, giving a count of 2 that starts at
    // index 1.
    rig.run(0x10000, ListBuilder().raw(0xFB000000, 1).triangle(0, 1, 2).raw(0xFB000000, 2).triangle(0, 1, 2).end());
    s.flush();
    const ExtendedGroupRecord group = readRecord<ExtendedGroupRecord>(d.extendedGroups[0]);
    EXPECT_EQ(group.count, 2u);
    EXPECT_EQ(group.pairIndex, 0u);
    EXPECT_EQ(group.projectionIndex, 0u);
    EXPECT_EQ(group.drawCallIndex, 1u);
}

} // namespace
