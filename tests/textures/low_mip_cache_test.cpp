/*
 * Checks how LowMipCache::load turns a cache file in memory into entries of a path-keyed map and a
 * running byte count. The tests build a file record by record with appendLowMipRecord, load it,
 * and compare the results with offsets worked out by hand. Those offsets rest on the record
 * layout: seven 32-bit words, the mip sizes, the row pitches, the path, then mips at multiples of
 * 512 in the file. A successful load adds to the map and count it is given, and a failed one must
 * leave both alone.
 */
#include "pack_fixtures.h"

#include <qeld/textures/low_mip_cache.h>

#include <gtest/gtest.h>

namespace {

using namespace QELD;
using QELD::test::appendLowMipRecord;
using QELD::test::Bytes;
using QELD::test::LowMipRecord;

// Overwrites four bytes in place, low byte first as the records store their numbers, to damage a
// file after it is built. The range from at to at + 4 must lie inside the file.
void put32(Bytes& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) {
        file[at + i] = uint8_t(v >> (8 * i));
    }
}

TEST(LowMipCache, EmptyFileGivesNoTextures) {
    LowMipMap map;
    uint64_t bytes = 0;
    EXPECT_TRUE(LowMipCache::load(nullptr, 0, map, bytes));
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(bytes, 0u);
}

TEST(LowMipCache, RecordsBecomeTexturesWithAlignedCopies) {
    Bytes file;
    // The path ends at offset 1000, so the mip starts at 1024 and ends at 5000.
    appendLowMipRecord(file, {.width = 64, .height = 32, .format = 71, .mipSizes = {3976}, .rowPitches = {128},
                              .path = "dir\\" + std::string(960, 'p')});
    ASSERT_EQ(file.size(), 5000u);
    appendLowMipRecord(file, {.width = 1, .height = 1, .format = 71, .mipSizes = {8}, .rowPitches = {8}, .path = "one"});
    appendLowMipRecord(file, {.width = 8, .height = 8, .format = 28, .mipSizes = {}, .rowPitches = {}, .path = "none"});
    appendLowMipRecord(file, {.width = 8, .height = 2, .format = 28, .mipSizes = {64, 16}, .rowPitches = {256, 256},
                              .path = "two"});

    LowMipMap map;
    // Starting at 10 shows that load adds to the count: 10 + 3976 + 8 + 64 + 16 = 4074, with
    // headers, paths and padding left out.
    uint64_t bytes = 10;
    ASSERT_TRUE(LowMipCache::load(file.data(), file.size(), map, bytes));
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(bytes, 10u + 3976 + 8 + 64 + 16);

    // The key has a forward slash where the record's path had a backslash.
    const LowMipTexture& first = map.at("dir/" + std::string(960, 'p'));
    EXPECT_EQ(first.renderFormat, 55u);
    ASSERT_EQ(first.copies.size(), 1u);
    EXPECT_EQ(first.copies[0].fileOffset, 1024u);
    EXPECT_EQ(first.copies[0].rowLength, 64u) << "128 bytes of 8-byte blocks, 4 texels each";

    const LowMipTexture& one = map.at("one");
    EXPECT_EQ(one.copies[0].fileOffset, 5120u) << "the record starts at 5000, its mip at the next 512";
    EXPECT_EQ(one.copies[0].rowLength, 4u) << "a 1x1 block-compressed level";

    const LowMipTexture& none = map.at("none");
    EXPECT_TRUE(none.copies.empty());
    EXPECT_EQ(none.byteSize, 0u);

    const LowMipTexture& two = map.at("two");
    ASSERT_EQ(two.copies.size(), 2u);
    EXPECT_EQ(two.copies[1].width, 4u);
    EXPECT_EQ(two.copies[1].height, 1u);
    // The pitch sets the row length, not the width: 256 bytes at 4 bytes a texel make 64, though
    // the level is 4 wide.
    EXPECT_EQ(two.copies[1].rowLength, 64u);
    // The first mip fills 5632 to 5696, so this one is padded up to 6144.
    EXPECT_EQ(two.copies[1].fileOffset % 512, 0u);
    EXPECT_EQ(two.byteSize, 80u);
}

TEST(LowMipCache, LaterRecordWinsAndKnownPathsAreSkipped) {
    Bytes file;
    appendLowMipRecord(file, {.width = 4, .height = 4, .mipSizes = {8}, .rowPitches = {8}, .path = "a"});
    appendLowMipRecord(file, {.width = 8, .height = 8, .mipSizes = {32}, .rowPitches = {16}, .path = "a"});
    appendLowMipRecord(file, {.width = 2, .height = 2, .mipSizes = {8}, .rowPitches = {8}, .path = "known"});
    LowMipMap map;
    // An entry present before the load keeps its values, unlike "a", whose two records come from
    // the same file.
    map["known"].width = 99;
    uint64_t bytes = 0;
    ASSERT_TRUE(LowMipCache::load(file.data(), file.size(), map, bytes));
    EXPECT_EQ(map.at("a").width, 8u);
    EXPECT_EQ(map.at("known").width, 99u);
    EXPECT_EQ(bytes, 8u + 32u) << "both records for a count; the skipped one does not";
}

TEST(LowMipCache, BadRecordsLeaveTheMapUntouched) {
    const LowMipRecord good{.mipSizes = {8}, .rowPitches = {8}, .path = "good"};
    auto withSecond = [&](const LowMipRecord& second) {
        Bytes file;
        appendLowMipRecord(file, good);
        appendLowMipRecord(file, second);
        return file;
    };
    auto cut = [](Bytes file, size_t size) {
        file.resize(size);
        return file;
    };
    Bytes hugePath = withSecond({.path = "x"});
    // The good record's mip starts at 512 and ends at 520, where the second record begins. A
    // 32-bit sum of 548, the end of the second header, and this length would wrap to 532, inside
    // the file, so the bounds check has to survive overflow.
    put32(hugePath, 520 + 24, 0xFFFFFFF0); // path length of the second record
    Bytes hugeMip = withSecond({.mipSizes = {8}, .rowPitches = {8}, .path = "x"});
    // The first mip size follows the 28-byte header. The mip starts at 1024, and a 32-bit end
    // would wrap to 768, again inside the file.
    put32(hugeMip, 520 + 28, 0xFFFFFF00);
    const Bytes oneGood = withSecond({.mipSizes = {8}, .rowPitches = {8}, .path = "x"});

    struct Case {
        const char* what;
        Bytes file;
    };
    // The good record in front parses before the bad one is reached, so a loader that filled the
    // map as it read would leave "good" behind. The cuts at 20 and 30 bytes fall inside the
    // 28-byte header and two bytes into the size arrays.
    const Case cases[] = {
        {"bad magic", withSecond({.magic = 0x12345678, .path = "x"})},
        {"version 4", withSecond({.version = 4, .path = "x"})},
        {"17 mips", withSecond({.mipSizes = std::vector<uint32_t>(17, 8), .rowPitches = std::vector<uint32_t>(17, 8),
                                .path = "x"})},
        {"width 0", withSecond({.width = 0, .path = "x"})},
        {"height above the limit", withSecond({.height = 16385, .path = "x"})},
        {"truncated header", cut(oneGood, 520 + 20)},
        {"size arrays past the end", cut(oneGood, 520 + 30)},
        {"path past the end", hugePath},
        {"mip past the end", hugeMip},
        {"last mip cut short", cut(oneGood, oneGood.size() - 1)},
    };
    for (const Case& c : cases) {
        LowMipMap map;
        map["kept"].width = 5;
        uint64_t bytes = 3;
        EXPECT_FALSE(LowMipCache::load(c.file.data(), c.file.size(), map, bytes)) << c.what;
        EXPECT_EQ(map.size(), 1u) << c.what;
        EXPECT_EQ(map.count("good"), 0u) << c.what;
        EXPECT_EQ(bytes, 3u) << c.what;
    }
}

} // namespace
