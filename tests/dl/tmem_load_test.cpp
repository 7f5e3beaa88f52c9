// TMEM loads: the copy routines against a plainly written loader, the console's cases, the walk's
// warnings and framebuffer checks, and the full sync's replay.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dl_kit.h"
#include "qeld/dl/tmem_loads.h"
#include "qeld/textures/tmem_hasher.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// The plain loader: every destination computed on its own from the row, word and byte.
uint8_t consoleByte(const std::vector<uint8_t>& ram, uint64_t address) { return ram[address ^ 3]; }

// Reference for tile loads. It handles one byte at a time and computes each TMEM address from row,
// word and byte alone, so no running offset can carry an error from one row into the next. The
// geometry of the copy follows the tile, while the source address follows the image's own texel
// size and width.
void plainTileLoad(uint8_t* tmem, const std::vector<uint8_t>& ram, const TileDescriptor& t, const ImageDescriptor& img) {
    // Bytes per image row. A texel takes 4 << siz bits, so the shift by siz counts half bytes and
    // the last shift halves them: 32 texels at siz 2 give 128 >> 1 = 64 bytes.
    const uint64_t stride = (uint64_t(img.width) << img.siz) >> 1;
    // Tile coordinates carry two fraction bits, dropped here before scaling. With siz 2, width 32,
    // uls 16 and ult 8, the load starts at texel 4 of row 2, which is 8 + 128 = 136 bytes into the
    // image.
    const uint64_t start = img.address + (((uint64_t(t.uls) >> 2) << img.siz) >> 1) + stride * (t.ult >> 2);
    // A 64-bit word holds 16 >> siz texels, and a partly covered last word is loaded whole. At siz
    // 2, a span from texel 0 to 31 gives (31 >> 2) + 1 = 8 words, and so does a span ending at
    // texel 28.
    const int words = (((t.lrs >> 2) - (t.uls >> 2)) >> (4 - t.siz)) + 1;
    const int rows = (t.lrt >> 2) - (t.ult >> 2) + 1;
    const bool split = t.fmt == 0 && t.siz == 3;
    for (int row = 0; row < rows; row++) {
        // Odd rows are stored with the two 32-bit halves of each word exchanged. Flipping bit 2 of
        // the byte address does this, and it never leaves the 8-byte word.
        const uint32_t odd = (row & 1) != 0 ? 4 : 0;
        for (int word = 0; word < words; word++) {
            const uint64_t source = start + stride * row + 8 * word;
            // Bytes past the end of RDRAM are not read and leave TMEM as it was.
            const auto present = [&](uint64_t address) { return address < ram.size(); };
            if (!split) {
                for (int k = 0; k < 8; k++) {
                    const uint32_t at = ((8 * t.tmem + 8 * t.line * row + 8 * word + k) % 4096) ^ odd;
                    if (present(source + k)) tmem[at] = consoleByte(ram, source + k);
                }
                continue;
            }
            // Two texels R G B A: red and green below 2048, blue and alpha at the same place above.
            for (int texel = 0; texel < 2; texel++) {
                for (int k = 0; k < 2; k++) {
                    // Each 8-byte source word gives 4 bytes to each half, so the word step is 4
                    // and the wrap is at 2048. Word 1, texel 1 on row 0 puts its red at byte 6 and
                    // its blue at 2054; on an odd row these become 2 and 2050.
                    const uint32_t at = ((8 * t.tmem + 8 * t.line * row + 4 * word + 2 * texel + k) % 2048) ^ odd;
                    if (present(source + 4 * texel + k)) tmem[at] = consoleByte(ram, source + 4 * texel + k);
                    if (present(source + 4 * texel + 2 + k)) tmem[at + 2048] = consoleByte(ram, source + 4 * texel + 2 + k);
                }
            }
        }
    }
}

// Reference for block loads. The source is one unbroken run of words, and rows exist only in TMEM,
// where dxt decides which words are exchanged. Unlike the tile loader it does not check the end of
// RDRAM, so the caller must place the whole range inside the vector.
void plainBlockLoad(uint8_t* tmem, const std::vector<uint8_t>& ram, const TileDescriptor& t, const ImageDescriptor& img) {
    const uint64_t stride = (uint64_t(img.width) << img.siz) >> 1;
    // Block coordinates are whole texels without fraction bits, hence no shift by 2 here, and lrt
    // is not a coordinate but the dxt value.
    const uint64_t start = img.address + ((uint64_t(t.uls) << img.siz) >> 1) + stride * t.ult;
    const int words = ((t.lrs - t.uls) >> (4 - t.siz)) + 1;
    const bool split = t.fmt == 0 && t.siz == 3;
    // A split word fills 4 bytes in each 2048-byte half, an ordinary one 8 bytes of the full 4096.
    const uint32_t half = split ? 2048 : 4096, step = split ? 4 : 8;
    for (int n = 0; n < words; n++) {
        // Word n lies after n words and after one line for each time dxt passed 2048 before it.
        const uint64_t rowsBefore = uint64_t(n) * t.lrt / 2048;
        // With dxt 0x80, words 0 to 15 give 0, words 16 to 31 give 16 * 128 / 2048 = 1, and so on,
        // so every second group of 16 words is exchanged. A dxt of 0 exchanges nothing.
        const uint32_t odd = (rowsBefore & 1) != 0 ? 4 : 0;
        // The start is reduced to the half first: a split load at word 300 begins at 2400 % 2048 =
        // 352 in both halves.
        const uint64_t pos = (8 * t.tmem % half) + uint64_t(n) * step + rowsBefore * 8 * t.line;
        for (uint32_t k = 0; k < step; k++) {
            const uint32_t at = uint32_t((pos + k) % half) ^ odd;
            if (!split) {
                tmem[at] = consoleByte(ram, start + 8 * n + k);
            } else {
                // For k = 0 to 3 the source offsets are 0, 1, 4 and 5, the red and green of two
                // neighbouring texels. The line below adds 2 to reach their blue and alpha.
                tmem[at] = consoleByte(ram, start + 8 * n + (k & 1) + 4 * (k >> 1));
                tmem[at + 2048] = consoleByte(ram, start + 8 * n + 2 + (k & 1) + 4 * (k >> 1));
            }
        }
    }
}

// Reference for palette loads. Every 16-bit entry is written four times, either side by side in
// one 8-byte word or, for a split tile, twice in each half. It has no check for the end of RDRAM,
// so the range must lie inside the vector.
void plainTLUTLoad(uint8_t* tmem, const std::vector<uint8_t>& ram, const TileDescriptor& t, const ImageDescriptor& img) {
    const uint64_t stride = (uint64_t(img.width) << img.siz) >> 1;
    const uint64_t start = img.address + (((uint64_t(t.uls) >> 2) << img.siz) >> 1) + stride * (t.ult >> 2);
    const int entries = (t.lrs >> 2) - (t.uls >> 2) + 1;
    const int rows = (t.lrt >> 2) - (t.ult >> 2) + 1;
    const bool split = t.fmt == 0 && t.siz == 3;
    // Two copies per half still make four in total for a split tile.
    const uint32_t half = split ? 2048 : 4096, copies = split ? 2 : 4;
    for (int row = 0; row < rows; row++) {
        const uint32_t odd = (row & 1) != 0 ? 4 : 0;
        for (int e = 0; e < entries; e++) {
            for (uint32_t k = 0; k < 2 * copies; k++) {
                // A palette row moves on by 32 * line bytes, four times the step of a tile row, in
                // keeping with each entry growing fourfold.
                const uint64_t pos = (8 * t.tmem % half) + uint64_t(32) * t.line * row + 2 * copies * e + k;
                // The exchange shows only in split loads. Otherwise both halves of an entry's
                // 8-byte word hold the same copies, while a split entry takes 4 bytes per half and
                // so trades places with its neighbour.
                const uint32_t at = uint32_t(pos % half) ^ odd;
                // The entry stride is 2 bytes whatever the image's texel size, and k & 1 picks the
                // high byte for even k and the low byte for odd k.
                const uint8_t value = consoleByte(ram, start + stride * row + 2 * e + (k & 1));
                tmem[at] = value;
                if (split) tmem[at + 2048] = value;
            }
        }
    }
}

// Returns the span of RDRAM a load reads. The tests call it with an image address of 0 to learn
// the extent relative to the image, then choose an address that fits.
LoadRange rangeOf(const LoadOperation& load) {
    switch (load.type) {
    case LoadOperationType::Tile: return tileLoadRange(load.tile, load.textureImage);
    case LoadOperationType::Block: return blockLoadRange(load.tile, load.textureImage);
    default: return tlutLoadRange(load.tile, load.textureImage);
    }
}

// Each round builds a random load, runs the real copy and the plain loader on equal TMEM contents,
// and compares all 4096 bytes. The fixed seed lets a failing load number be reached again.
TEST(TMEMLoads, TenThousandSeededLoadsMatchThePlainLoader) {
    std::mt19937 random(20261231);
    const auto pick = [&](uint32_t low, uint32_t high) {
        return std::uniform_int_distribution<uint32_t>(low, high)(random);
    };
    std::vector<uint8_t> ram(4u << 20);
    for (uint8_t& byte : ram) byte = uint8_t(random());
    const RDRAMView view{ram.data(), ram.size()};
    uint8_t actual[4096], expected[4096];
    uint32_t skippedRows = 0, splits = 0;
    for (int i = 0; i < 10000; i++) {
        LoadOperation load;
        load.type = LoadOperationType(pick(0, 2));
        TileDescriptor& t = load.tile;
        ImageDescriptor& img = load.textureImage;
        t.siz = uint8_t(pick(0, 3));
        t.fmt = pick(0, 2) == 0 ? 0 : uint8_t(pick(1, 4));
        // At least three loads in four give the image the tile's texel size. The rest may mix
        // sizes, which checks that the source address uses the image's size and the word count the
        // tile's.
        img.siz = pick(0, 3) == 0 ? uint8_t(pick(0, 3)) : t.siz;
        img.width = uint16_t(pick(1, 1024));
        t.tmem = uint16_t(pick(0, 511));
        // A third of the loads take a power-of-two line with rows enough to wrap TMEM.
        const bool wrapping = pick(0, 2) == 0;
        t.line = uint16_t(wrapping ? 1u << pick(0, 6) : pick(0, 511));
        const uint32_t maxRows = wrapping ? 600 : 40;
        if (load.type == LoadOperationType::Block) {
            t.uls = uint16_t(pick(0, 200));
            t.ult = uint16_t(pick(0, 30));
            t.lrs = uint16_t(pick(t.uls, 2047));
            t.lrt = uint16_t(pick(0, 4095));  // dxt
        } else {
            const uint32_t texelsPerWord = 16u >> t.siz;
            // Half of the wrapping loads have rows exactly one line long, so their rows meet
            // without gaps or overlap.
            const uint32_t words = wrapping && pick(0, 1) == 0 ? std::max<uint32_t>(t.line, 1) : pick(1, 32);
            t.uls = uint16_t(pick(0, 400));
            // Aims at the last texel of the last word. With siz 2, uls 8 and 2 words, the value is
            // (2 + 8 - 1) * 4 = 36, texel 9, and the loader finds ((9 - 2) >> 2) + 1 = 2 words.
            // The added 0 to 3 are fraction bits that must not matter, and 4095 is the limit of a
            // 12-bit field.
            t.lrs = uint16_t(std::min<uint32_t>(((t.uls >> 2) + words * texelsPerWord - 1) * 4 + pick(0, 3), 4095));
            t.ult = uint16_t(pick(0, 120));
            t.lrt = uint16_t(std::min<uint32_t>(t.ult + pick(0, maxRows * 4), 4095));
            // Replaces the span chosen above, keeping a palette row to at most 257 entries.
            if (load.type == LoadOperationType::TLUT) t.lrs = uint16_t(std::min<uint32_t>(t.uls + pick(0, 1023), 4095));
        }
        img.address = 0;
        const LoadRange range = rangeOf(load);
        // The strict comparison also keeps the subtraction on the next line from going below zero.
        ASSERT_LT(range.end, ram.size());
        // img refers into load, so the new address reaches both loaders. The whole range now lies
        // inside ram, as the block and palette references require.
        img.address = pick(0, uint32_t(ram.size() - range.end) - 1);
        // Both buffers begin with the same random bytes, so a byte written where the load should
        // leave TMEM alone also shows up as a difference.
        for (uint32_t k = 0; k < 4096; k++) actual[k] = expected[k] = uint8_t(random());
        // What the list's walk counts against the workload's limit is what the replay writes.
        ASSERT_EQ(replayLoad(actual, view, load), loadCopyBytes(load.type, t, img, ram.size())) << "load " << i;
        switch (load.type) {
        case LoadOperationType::Tile: plainTileLoad(expected, ram, t, img); break;
        case LoadOperationType::Block: plainBlockLoad(expected, ram, t, img); break;
        case LoadOperationType::TLUT: plainTLUTLoad(expected, ram, t, img); break;
        }
        const int rows = (t.lrt >> 2) - (t.ult >> 2) + 1;
        skippedRows += load.type != LoadOperationType::Block && t.line != 0 && rows * 8 * t.line > 4096;
        splits += isSplitTile(t);
        ASSERT_EQ(std::memcmp(actual, expected, 4096), 0)
            << "load " << i << " type " << uint32_t(load.type) << " fmt " << int(t.fmt) << " siz " << int(t.siz)
            << " image siz " << int(img.siz) << " width " << img.width << " line " << t.line << " tmem " << t.tmem
            << " uls " << t.uls << " ult " << t.ult << " lrs " << t.lrs << " lrt " << t.lrt;
    }
    // The seed reaches the wrap and the split often.
    EXPECT_GT(skippedRows, 1000u);
    // Guards the generator: if a change to the ranges made split loads rare, the comparisons would
    // still pass while testing little.
    EXPECT_GT(splits, 500u);
}

TEST(TMEMLoads, RowsLongerThanTMEMMatchThePlainLoader) {
    // Rows of more words than TMEM holds (coordinates past the command's 12 bits, as the sprite
    // microcodes' backgrounds give them), some ending past the end of RDRAM.
    std::mt19937 random(20270101);
    const auto pick = [&](uint32_t low, uint32_t high) {
        return std::uniform_int_distribution<uint32_t>(low, high)(random);
    };
    std::vector<uint8_t> ram(1u << 20);
    for (uint8_t& byte : ram) byte = uint8_t(random());
    const RDRAMView view{ram.data(), ram.size()};
    uint8_t actual[4096], expected[4096];
    uint32_t pastTheEnd = 0, splits = 0;
    for (int i = 0; i < 400; i++) {
        LoadOperation load;
        load.type = LoadOperationType::Tile;
        TileDescriptor& t = load.tile;
        ImageDescriptor& img = load.textureImage;
        t.siz = uint8_t(pick(0, 3));
        t.fmt = pick(0, 1) == 0 ? 0 : uint8_t(pick(1, 4));
        img.siz = t.siz;
        img.width = uint16_t(pick(1, 4096));
        t.tmem = uint16_t(pick(0, 511));
        t.line = uint16_t(pick(0, 511));
        const uint32_t texelsPerWord = 16u >> t.siz;
        // TMEM holds 512 words, so a row of 513 or more overwrites its own beginning and the order
        // of the writes decides the result.
        const uint32_t words = pick(513, 2100);
        t.uls = uint16_t(pick(0, 64) * 4);
        // The cap is now the 16-bit field. It cuts the longest rows at siz 0 and 1, but even siz 0
        // keeps about 1020 words, still more than TMEM holds.
        t.lrs = uint16_t(std::min<uint32_t>(((t.uls >> 2) + words * texelsPerWord - 1) * 4 + pick(0, 3), 65535));
        t.ult = uint16_t(pick(0, 8) * 4);
        t.lrt = uint16_t(t.ult + pick(0, 4) * 4);
        img.address = 0;
        const LoadRange range = tileLoadRange(t, img);
        ASSERT_LT(range.end - range.start, ram.size());
        const bool past = pick(0, 2) == 0;
        // About a third of the loads begin so near the end of RDRAM that their range reaches it or
        // goes beyond. The others are placed to end inside, as in the test above.
        img.address = past ? uint32_t(ram.size() - pick(8, uint32_t(range.end - range.start)))
                           : pick(0, uint32_t(ram.size() - range.end) - 1);
        // The range is computed again because the earlier one was relative to address 0. A load
        // ending exactly at the last byte is not counted.
        pastTheEnd += tileLoadRange(t, img).end > ram.size();
        splits += isSplitTile(t);
        for (uint32_t k = 0; k < 4096; k++) actual[k] = expected[k] = uint8_t(random());
        // When the range is cut short, the byte count must shrink in the same way as the copy,
        // since both are given the size of RDRAM.
        ASSERT_EQ(replayLoad(actual, view, load), loadCopyBytes(load.type, t, img, ram.size())) << "load " << i;
        plainTileLoad(expected, ram, t, img);
        ASSERT_EQ(std::memcmp(actual, expected, 4096), 0)
            << "load " << i << " fmt " << int(t.fmt) << " siz " << int(t.siz) << " width " << img.width << " line "
            << t.line << " tmem " << t.tmem << " uls " << t.uls << " ult " << t.ult << " lrs " << t.lrs << " lrt "
            << t.lrt << " address " << img.address;
    }
    EXPECT_GT(pastTheEnd, 50u);
    EXPECT_GT(splits, 25u);
}

// A rig with a 16-bit texture image of 1024-texel rows filled with a counting pattern.
struct LoadRig : ::testing::Test {
    static constexpr uint32_t kImage = 0x40000;
    Rig rig;
    // Bound to the rig's state, so it must stay declared after rig: members are initialised in the
    // order of their declaration.
    State& s = *rig.state;
    void SetUp() override {
        // Every word holds its own offset, with the low offset byte repeated on top: offset 0x104
        // holds 0x04000104. The words are all different, so data taken from a wrong place is
        // noticed.
        for (uint32_t a = 0; a < 0x20000; a += 4) rig.rdram.setWord(kImage + a, 0x01000000u * (a & 0xFF) + a);
    }
    // Reads the image in console byte order. Words are stored in host order, so the byte within
    // each word is reversed by the exclusive or with 3.
    uint8_t source(uint32_t offset) const { return rig.rdram.data()[(kImage + offset) ^ 3]; }
    // Runs the state's setup again with one flag changed. The warnings test calls it before each
    // case and relies on starting with no loads and no messages.
    void developerMode(bool on) {
        StateSetup setup = s.stateSetup();
        setup.userConfiguration.developerMode = on;
        s.setup(setup);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const WorkloadMessage& m : s.workload().messages) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(LoadRig, ABlockOf2048TexelsWithDxt0x80FillsTMEMWithEverySecond16WordsExchanged) {
    s.rdp.setTextureImage(0, 2, 1024, kImage);
    s.rdp.setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    s.rdp.loadBlock(7, 0, 0, 2047, 0x80);
    // Cleared after the load command on purpose: the bytes compared below can only come from the
    // replay in fullSync.
    std::memset(s.rdp.tmem, 0xEE, sizeof(s.rdp.tmem));
    s.fullSync();
    for (uint32_t word = 0; word < 512; word++) {
        // The block has 2048 texels of 2 bytes, or 512 words. Dxt 0x80 passes 2048 after every 16
        // words, so words 16 to 31, 48 to 63 and so on are exchanged.
        const uint32_t swap = (word / 16) % 2 == 1 ? 4 : 0;
        for (uint32_t k = 0; k < 8; k++) ASSERT_EQ(s.rdp.tmem[(word * 8 + k) ^ swap], source(word * 8 + k)) << word;
    }
    EXPECT_EQ(s.rdp.loadHistory[0].type, LoadOperationType::Block);
    EXPECT_EQ(s.rdp.loadHistory[0].lrt, 0x80);
}

TEST_F(LoadRig, TileLoadsOfA32x32TextureAndOfAnRGBA32Tile) {
    // 32x32 16-bit texels with line 8: 32 rows of 64 bytes.
    s.rdp.setTextureImage(0, 2, 32, kImage);
    s.rdp.setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    s.rdp.loadTile(0, 0, 0, 31 * 4, 31 * 4);
    s.fullSync();
    for (uint32_t row = 0; row < 32; row++) {
        for (uint32_t byte = 0; byte < 64; byte++) {
            const uint32_t at = (row * 64 + byte) ^ (row % 2 == 1 ? 4 : 0);
            ASSERT_EQ(s.rdp.tmem[at], source(row * 64 + byte)) << row << " " << byte;
        }
    }
    // 8x2 RGBA32 texels with line 2: red and green at the offset of blue and alpha in the upper half.
    s.rdp.setTextureImage(0, 3, 8, kImage);
    s.rdp.setTile(1, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    s.rdp.loadTile(1, 0, 0, 7 * 4, 1 * 4);
    s.fullSync();
    for (uint32_t row = 0; row < 2; row++) {
        for (uint32_t texel = 0; texel < 8; texel++) {
            const uint32_t at = (row * 16 + texel * 2) ^ (row == 1 ? 4 : 0);
            const uint32_t from = row * 32 + texel * 4;
            EXPECT_EQ(s.rdp.tmem[at], source(from));
            EXPECT_EQ(s.rdp.tmem[at + 1], source(from + 1));
            EXPECT_EQ(s.rdp.tmem[at + 2048], source(from + 2));
            EXPECT_EQ(s.rdp.tmem[at + 2049], source(from + 3));
        }
    }
}

TEST_F(LoadRig, APaletteOf256EntriesAtWord256FillsTheUpperHalfFourTimesEach) {
    std::memset(s.rdp.tmem, 0xEE, sizeof(s.rdp.tmem));
    s.rdp.setTextureImage(0, 2, 1, kImage);
    // Word 256 is byte 2048, and 256 entries of 8 bytes fill exactly the 2048 bytes from there to
    // the end.
    s.rdp.setTile(7, 0, 0, 0, 256, 0, 0, 0, 0, 0, 0, 0);
    s.rdp.loadTLUT(7, 0, 0, 255 * 4, 0);
    s.fullSync();
    for (uint32_t k = 0; k < 2048; k++) ASSERT_EQ(s.rdp.tmem[k], 0xEE) << k;
    for (uint32_t entry = 0; entry < 256; entry++) {
        for (uint32_t copy = 0; copy < 4; copy++) {
            ASSERT_EQ(s.rdp.tmem[2048 + entry * 8 + copy * 2], source(entry * 2)) << entry;
            ASSERT_EQ(s.rdp.tmem[2048 + entry * 8 + copy * 2 + 1], source(entry * 2 + 1)) << entry;
        }
    }
    // The history is indexed by the TMEM word at which a load starts.
    EXPECT_EQ(s.rdp.loadHistory[256].type, LoadOperationType::TLUT);
}

TEST_F(LoadRig, InvertedLoadsOnlySetTheTileCoordinates) {
    s.rdp.setTextureImage(0, 2, 32, kImage);
    // The right edge lies left of the left edge: 36 against 40, or texel 9 against 10.
    s.rdp.loadTile(2, 40, 4, 36, 8);
    // One texel more than the 2048 that fill TMEM in the block test above, so the load is dropped
    // although its corners are in order.
    s.rdp.loadBlock(3, 0, 0, 2048, 0x80);
    s.rdp.loadBlock(4, 9, 0, 8, 0x80);
    EXPECT_TRUE(s.workload().drawData.loadOperations.empty());
    EXPECT_EQ(s.changeMask & (1u << ChangeTexture), 1u << ChangeTexture);  // from the texture image alone
    EXPECT_EQ(s.rdp.tiles[2].uls, 40);
    EXPECT_EQ(s.rdp.tiles[2].lrt, 8);
    EXPECT_EQ(s.rdp.tiles[3].lrs, 2048);
    EXPECT_EQ(s.rdp.tiles[4].lrt, 0x80);
}

TEST_F(LoadRig, PixelSizeWarningsInDeveloperModeOnly) {
    const std::string tile = "Load Operation #1: RDP::loadTile called with texture image siz 2 and tile descriptor #3 "
                             "with siz 1. Pixel size mismatch might not work correctly.";
    const std::string block = "Load Operation #1: RDP::loadBlock called with texture image siz 2 and tile descriptor "
                              "#3 with siz 1. Pixel size mismatch might not work correctly.";
    const std::string tlutImage = "Load Operation #1: RDP::loadTLUT called with incorrect texture image siz 3. Loading "
                                  "TLUTs that don't use 16-bit formats might not work correctly.";
    const std::string tlutTile = "Load Operation #1: RDP::loadTLUT called with incorrect tile descriptor #3 with siz "
                                 "1. Loading TLUTs that don't use 4-bit formats as their tile size might not work "
                                 "correctly.";
    struct Case {
        const char* what;
        bool developer;
        uint8_t imageSiz, tileSiz;
        LoadOperationType type;
        std::vector<std::string> expected;
    };
    // Tile and block loads warn when the two sizes differ. A palette instead has its image checked
    // for siz 2 and its tile for siz 0, each with its own message, so the correct pair 2 and 0
    // differs without a warning.
    const Case cases[] = {
        {"tile", true, 2, 1, LoadOperationType::Tile, {tile}},
        {"block", true, 2, 1, LoadOperationType::Block, {block}},
        {"palette, both", true, 3, 1, LoadOperationType::TLUT, {tlutImage, tlutTile}},
        {"matching sizes", true, 2, 2, LoadOperationType::Tile, {}},
        {"a palette done right", true, 2, 0, LoadOperationType::TLUT, {}},
        {"tile, developer mode off", false, 2, 1, LoadOperationType::Tile, {}},
        {"palette, developer mode off", false, 3, 1, LoadOperationType::TLUT, {}},
    };
    for (const Case& c : cases) {
        developerMode(c.developer);
        // A first load that warns about nothing, so that the next is load #1.
        s.rdp.setTextureImage(0, 2, 32, kImage);
        s.rdp.setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
        s.rdp.loadBlock(0, 0, 0, 15, 0);
        s.rdp.setTextureImage(0, c.imageSiz, 32, kImage);
        s.rdp.setTile(3, 0, c.tileSiz, 8, 0, 0, 0, 0, 0, 0, 0, 0);
        if (c.type == LoadOperationType::Tile) s.rdp.loadTile(3, 0, 0, 28, 28);
        if (c.type == LoadOperationType::Block) s.rdp.loadBlock(3, 0, 0, 63, 0);
        if (c.type == LoadOperationType::TLUT) s.rdp.loadTLUT(3, 0, 0, 15 * 4, 0);
        EXPECT_EQ(messages(), c.expected) << c.what;
        for (const WorkloadMessage& m : s.workload().messages) {
            EXPECT_EQ(m.kind, 0u) << c.what;
            // The number in the message counts loads from 0, so the second load is 1, and the
            // value field carries the same number.
            EXPECT_EQ(m.value, 1u) << c.what;
        }
        // The load happens either way.
        EXPECT_EQ(s.workload().drawData.loadOperations.size(), 2u) << c.what;
    }
}

TEST_F(LoadRig, ALoadOverTheDrawnColourOrDepthImageEndsThePair) {
    struct Case {
        const char* what;
        uint32_t address;
        uint32_t reason;
    };
    // Rows are 320 * 2 = 640 bytes and ten rows are marked as drawn, so row 5 lies inside the area
    // and row 20 outside it. Reason 1 stands for the colour image, 2 for the depth image and 0 for
    // a pair that goes on.
    const Case cases[] = {
        {"a row the colour image drew", 0x100000 + 5 * 640, 1},
        {"below what the colour image drew", 0x100000 + 20 * 640, 0},
        {"a row the depth image wrote", 0x200000 + 3 * 640, 2},
        {"elsewhere", 0x300000, 0},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that a pair ended by one case cannot affect the next.
        Rig fresh(4u << 20);
        State& state = *fresh.state;
        FramebufferPair& pair = state.workload().framebufferPairs[0];
        pair.colorAddress = 0x100000;
        pair.size = 2;
        pair.width = 320;
        pair.drawnArea = FixedRect(0, 0, 320 * 4, 10 * 4);
        pair.depthAddress = 0x200000;
        pair.depthBytes[1] = 1;
        pair.depthWrittenArea = FixedRect(0, 0, 320 * 4, 10 * 4);
        // Cleared first, so that the flag tested below can only have been raised by the commands
        // that follow.
        state.rdp.colorImageChanged = state.rdp.depthImageChanged = 0;
        state.rdp.setTextureImage(0, 2, 320, c.address);
        state.rdp.setTile(0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        state.rdp.loadBlock(0, 0, 0, 63, 0);
        EXPECT_EQ(pair.endReason, c.reason) << c.what;
        EXPECT_EQ(state.rdp.colorImageChanged, c.reason != 0 ? 1 : 0) << c.what;
        EXPECT_EQ(state.workload().drawData.loadOperations.size(), 1u) << c.what;
    }
}

TEST_F(LoadRig, TheReplayShowsEachDrawCallTheTMEMOfTheLoadsBeforeIt) {
    rig.useF3D();
    writeVertices(rig.rdram, 0x20000, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}});
    // Builds the three raw commands of a block load: image, tile and load. The block has 256
    // texels, or 64 words, and dxt 0x100 starts a new row after 2048 / 256 = 8 words, which is 32
    // texels.
    const auto block = [](uint32_t image, uint32_t tmem) {
        return std::vector<std::pair<uint32_t, uint32_t>>{
            {0xFD100000u | 31, image},                   // 16-bit image, 32 texels wide
            {0xF5100000u | (4u << 9) | tmem, 7u << 24},  // tile 7, line 4
            {0xF3000000u, (7u << 24) | (255u << 12) | 0x100},
        };
    };
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x100000);
    for (const auto& [w0, w1] : block(kImage, 0)) list.raw(w0, w1);
    list.raw(0xF5100000u | (4u << 9), 0);  // tile 0 as the draw calls sample it
    list.vertices(0, 3, 0x20000).triangle(0, 1, 2);
    // Starts at the same TMEM word as the first load and replaces it before the second triangle,
    // so the final TMEM alone cannot show what the first triangle sampled.
    for (const auto& [w0, w1] : block(kImage + 0x1000, 0)) list.raw(w0, w1);
    for (const auto& [w0, w1] : block(kImage + 0x2000, 256)) list.raw(w0, w1);
    list.triangle(0, 1, 2).end();
    rig.run(0x10000, list);
    s.flush();
    Workload& w = s.workload();
    ASSERT_EQ(w.drawData.drawCalls.size(), 2u);
    ASSERT_EQ(w.drawData.loadOperations.size(), 3u);

    TileDescriptor tile = s.rdp.tiles[0];
    // The raw tile command gives no extent, so this copy receives the corners of the 32x32 area to
    // be hashed.
    tile.lrs = 31 * 4;
    tile.lrt = 31 * 4;
    std::vector<uint64_t> seen;
    // Starts the replay from zeroes, the same contents as the separate buffer below. Otherwise
    // bytes that no load writes would make the hashes differ.
    std::memset(s.rdp.tmem, 0, sizeof(s.rdp.tmem));
    // The hash must be taken inside the callback, since the loads belonging to the next draw call
    // overwrite this memory.
    s.replayLoadOperations(w, [&](uint32_t) { seen.push_back(TMEMHasher::hash(s.rdp.tmem, tile, 32, 32, 0, 5)); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
    // The first draw call saw the first load alone.
    uint8_t first[4096] = {};
    replayLoad(first, {rig.rdram.data(), rig.rdram.size()}, readRecord<LoadOperation>(w.drawData.loadOperations[0]));
    EXPECT_EQ(seen[0], TMEMHasher::hash(first, tile, 32, 32, 0, 5));
    // Each start word holds its last load.
    EXPECT_EQ(s.rdp.loadHistory[0].textureImage.address, kImage + 0x1000);
    EXPECT_EQ(s.rdp.loadHistory[256].textureImage.address, kImage + 0x2000);
}

TEST_F(LoadRig, ALoadFromAFramebufferAsksForOneTileCopyPerContentVersion) {
    for (const bool gpu : {false, true}) {
        Rig fresh(4u << 20);
        State& state = *fresh.state;
        StateSetup setup = state.stateSetup();
        setup.emulatorConfiguration.copyWithGPU = gpu;
        state.setup(setup);
        Framebuffer& fb = state.framebufferManager.get(0x100000, 2, 320, 240);
        fb.modifiedCounter = 1;
        // Row 2 and byte 8 of a framebuffer with 640-byte rows and 2-byte pixels, so the load
        // begins at pixel 4, row 2. The 32x32 tile then covers 4 to 36 across and 2 to 34 down,
        // with right and bottom exclusive.
        state.rdp.setTextureImage(0, 2, 320, 0x100000 + 2 * 640 + 8);
        state.rdp.setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
        state.rdp.loadTile(0, 0, 0, 31 * 4, 31 * 4);
        // The same load again with the counter unchanged must not ask for a second copy.
        state.rdp.loadTile(0, 0, 0, 31 * 4, 31 * 4);
        if (!gpu) {
            EXPECT_TRUE(state.pendingTileCopies.empty());
            continue;
        }
        ASSERT_EQ(state.pendingTileCopies.size(), 1u);
        const TileCopyRegion& region = state.pendingTileCopies[0].region;
        EXPECT_EQ(region.address, 0x100000u);
        EXPECT_EQ(region.left, 4u);
        EXPECT_EQ(region.top, 2u);
        EXPECT_EQ(region.right, 36u);
        EXPECT_EQ(region.bottom, 34u);
        // New contents: the same region is copied again.
        fb.modifiedCounter = 2;
        state.rdp.loadTile(0, 0, 0, 31 * 4, 31 * 4);
        EXPECT_EQ(state.pendingTileCopies.size(), 2u);
    }
}

TEST(TMEMLoadBounds, ALoadFromTheLastBytesOfRDRAMCopiesOnlyWhatIsThere) {
    Rig rig;
    State& s = *rig.state;
    const uint32_t last = rig.rdram.size() - 16;
    // The bytes run from 0xA0 to 0xAF, so none can be mistaken for the 0xEE filler.
    for (uint32_t a = 0; a < 16; a += 4) rig.rdram.setWord(last + a, 0xA0A1A2A3u + a);
    std::memset(s.rdp.tmem, 0xEE, sizeof(s.rdp.tmem));
    s.rdp.setTextureImage(0, 2, 1024, last);
    s.rdp.setTile(0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    s.rdp.loadBlock(0, 0, 0, 255, 0);            // 64 words, 2 of them inside
    s.rdp.setTile(1, 0, 2, 8, 128, 0, 0, 0, 0, 0, 0, 0);
    // The image rows are 2048 bytes apart, so row 0 finds the 16 bytes that remain and rows 1 to 3
    // find none.
    s.rdp.loadTile(1, 0, 0, 31 * 4, 3 * 4);     // rows past the end
    s.rdp.setTile(2, 0, 0, 0, 384, 0, 0, 0, 0, 0, 0, 0);
    // In full, 256 entries from byte 3072 would wrap and cover bytes 0 to 1023 as well. The 16
    // bytes present give 8 entries, or 64 bytes of TMEM.
    s.rdp.loadTLUT(2, 0, 0, 255 * 4, 0);
    s.fullSync();
    for (uint32_t k = 0; k < 16; k++) {
        EXPECT_EQ(s.rdp.tmem[k], rig.rdram.data()[(last + k) ^ 3]) << k;
        EXPECT_EQ(s.rdp.tmem[1024 + k], rig.rdram.data()[(last + k) ^ 3]) << k;
    }
    // Covers the rest of the 512 bytes the block asked for, and also the area a wrapped palette
    // would have reached.
    for (uint32_t k = 16; k < 1024; k++) ASSERT_EQ(s.rdp.tmem[k], 0xEE) << k;
    // Eight palette entries exist, each written four times.
    for (uint32_t k = 3072 + 64; k < 4096; k++) ASSERT_EQ(s.rdp.tmem[k], 0xEE) << k;

}

} // namespace
