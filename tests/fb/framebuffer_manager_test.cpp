// Framebuffer records, RDRAM copies and hashes, the VI lookups, tile-copy regions, TMEM ranges and
// tile-copy records, without a device.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <random>
#include <vector>

#include "qeld/fb/framebuffer_manager.h"

namespace QELD::test {
namespace {

// The base lies well above zero, so tests can step below it (Base - 100, or a load starting 3200
// bytes earlier) without the unsigned address wrapping.
constexpr uint32_t Base = 0x100000;

// All the calls use one address, so they return one record, and the reference from the first call
// shows what the later ones change. Within a frame height only grows, a new frame starts it again,
// and maxHeight lasts until the width or pixel size changes.
TEST(FramebufferManagerTest, GetKeepsTheFrameAndLargestHeightsUntilWidthOrSizeChange) {
    FramebufferManager manager;
    Framebuffer& framebuffer = manager.get(Base, 2, 320, 100);
    EXPECT_TRUE(framebuffer.widthChanged);
    // Fewer rows in the same frame must not shrink the record: 50 after 100 leaves height at 100.
    // The repeated width also clears widthChanged, which the first call had set.
    manager.get(Base, 2, 320, 50);
    EXPECT_FALSE(framebuffer.widthChanged);
    EXPECT_EQ(framebuffer.height, 100u);
    // A row is 320 pixels of 2 bytes, so 640 bytes, and the end is exclusive.
    EXPECT_EQ(framebuffer.addressEnd, Base + 640 * 100);
    manager.newFrameCounters();
    // After newFrameCounters the first height counts afresh, so 60 replaces 100 although it is
    // smaller, while maxHeight still remembers 100.
    manager.get(Base, 2, 320, 60);
    EXPECT_EQ(framebuffer.height, 60u);
    EXPECT_EQ(framebuffer.maxHeight, 100u);
    // A nonzero value is planted here so that the reset caused by the width change can be seen.
    framebuffer.extraRows = 7;
    manager.get(Base, 2, 640, 30);
    EXPECT_TRUE(framebuffer.widthChanged);
    EXPECT_EQ(framebuffer.maxHeight, 30u);
    EXPECT_EQ(framebuffer.extraRows, 0u);
    manager.get(Base, 3, 640, 30);
    EXPECT_TRUE(framebuffer.sizChanged);
    // Size code 3 is 4 bytes a pixel, so a row is 640 * 4 = 2560 bytes.
    EXPECT_EQ(framebuffer.addressEnd, Base + 2560 * 30);
}

// 640 bytes times 65535 rows is about 42 million, far more than the 255 bytes left above the
// start. A wrapped 32-bit end would lie below the start and break range comparisons, so the end is
// clamped and ramSize follows from it: 0xFFFFFFFF - 0xFFFFFF00 = 0xFF.
TEST(FramebufferManagerTest, AnExtentPastTheAddressSpaceEndsAtItsTopInsteadOfWrapping) {
    FramebufferManager manager;
    const Framebuffer& framebuffer = manager.get(0xFFFFFF00u, 2, 320, 65535);
    EXPECT_EQ(framebuffer.addressEnd, 0xFFFFFFFFu);
    EXPECT_EQ(framebuffer.ramSize, 0xFFu);
}

TEST(FramebufferManagerTest, RowBytesFollowThePixelSize) {
    Framebuffer framebuffer;
    // A pixel takes 4, 8, 16 or 32 bits for codes 0 to 3. Five 4-bit pixels are 20 bits, and the
    // half byte is dropped, giving 2.
    const uint32_t expected[4] = {2, 5, 10, 20};
    for (uint8_t siz = 0; siz < 4; siz++) {
        framebuffer.siz = siz;
        EXPECT_EQ(framebuffer.imageRowBytes(5), expected[siz]) << int(siz);
    }
    // The loop leaves siz at 3, so this is 20 bytes a row times 3 rows.
    EXPECT_EQ(framebuffer.imageBytes(5, 3), 60u);
}

// The two framebuffers touch without overlapping: the first covers Base to Base + 6400, the second
// the next 6400 bytes. The first reference is used again after the second get, so the test also
// relies on a record staying in place when another is added.
TEST(FramebufferManagerTest, NewestContainingTakesHalfOpenRangesAndTheLatestDrawn) {
    FramebufferManager manager;
    Framebuffer& first = manager.get(Base, 2, 320, 10);
    first.modifiedCounter = 5;
    Framebuffer& second = manager.get(Base + 6400, 2, 320, 10);
    second.modifiedCounter = 9;
    EXPECT_EQ(manager.findNewestContaining(Base + 6400, Base + 6500), &second);
    // A range that ends exactly where a framebuffer starts does not meet it, nor does one that
    // starts exactly at its end, as the next check shows.
    EXPECT_EQ(manager.findNewestContaining(Base - 100, Base), nullptr);
    EXPECT_EQ(manager.findNewestContaining(Base + 12800, Base + 13000), nullptr);
    EXPECT_EQ(manager.findNewestContaining(Base, Base + 100), &first);
    // This range crosses the border and lies wholly inside neither framebuffer, so an overlap is
    // enough for a match. Both overlap, and the higher modifiedCounter, 9 against 5, decides.
    EXPECT_EQ(manager.findNewestContaining(Base + 6000, Base + 7000), &second);
    // The range takes one byte of each framebuffer. The one passed in counts as the writer and is
    // not marked, though its own bytes are in the range.
    manager.markOverlapped(first, Base + 6399, Base + 6401);
    EXPECT_TRUE(second.overwritten);
    EXPECT_FALSE(first.overwritten);
    manager.removeFramebuffers({Base});
    EXPECT_EQ(manager.find(Base), nullptr);
}

TEST(RDRAMCopyTest, CopiesUndoTheHostWordOrderAndStopAtTheEndOfRDRAM) {
    // Every byte of every word differs.
    std::vector<uint8_t> rdram(16);
    // Distinct values make a byte taken from the wrong place visible.
    for (size_t i = 0; i < rdram.size(); i++) rdram[i] = uint8_t(0x10 + i);
    uint8_t console[12] = {};
    // The console byte at address a sits at host byte a ^ 3. Address 6 therefore reads host byte 5
    // (0x15), 7 reads 4 (0x14) and 8 reads 11 (0x1B). Of the 12 bytes asked for only 16 - 6 = 10
    // exist, and the return value tells how many were copied.
    EXPECT_EQ(copyFromRDRAM(rdram.data(), rdram.size(), 6, console, 12), 10u);
    const uint8_t expected[10] = {0x15, 0x14, 0x1B, 0x1A, 0x19, 0x18, 0x1F, 0x1E, 0x1D, 0x1C};
    EXPECT_EQ(std::vector<uint8_t>(console, console + 10), std::vector<uint8_t>(expected, expected + 10));

    std::vector<uint8_t> back(16, 0);
    // The reverse copy must use the same address swap and the same limit. Starting from zeros
    // shows which host bytes it touched.
    EXPECT_EQ(copyToRDRAM(back.data(), back.size(), 6, console, 12), 10u);
    for (size_t i = 0; i < back.size(); i++) {
        // Console offsets 6..15 are host bytes 4, 5 and 8..15; the rest of the first word stays.
        const bool written = i == 4 || i == 5 || i >= 8;
        EXPECT_EQ(back[i], written ? rdram[i] : 0) << i;
    }
    // A start exactly at the end of RDRAM copies nothing and returns 0.
    EXPECT_EQ(copyFromRDRAM(rdram.data(), rdram.size(), 16, console, 4), 0u);
}

TEST(FramebufferManagerTest, HashesCoverOnlyTheCommittedRDRAMAndFindCPUWrites) {
    // A framebuffer that ends past RDRAM: only its bytes inside are watched.
    std::vector<uint8_t> rdram(0x1000, 0x5A);
    FramebufferManager manager;
    // The full extent would be 640 * 100 = 64000 bytes from 0xC00, but RDRAM ends at 0x1000, so
    // just 0x400 bytes can be hashed.
    Framebuffer& framebuffer = manager.get(0xC00, 2, 320, 100);
    manager.hashAtFrameEnd(rdram.data(), rdram.size());
    EXPECT_EQ(framebuffer.ramHash, XXH3_64bits(rdram.data() + 0xC00, 0x400));
    EXPECT_EQ(framebuffer.ramHashFresh, 1u);
    std::vector<Framebuffer*> changed;
    manager.findChangedFramebuffers(rdram.data(), rdram.size(), changed, true);
    EXPECT_TRUE(changed.empty());
    // This is the last byte of RDRAM, so the change is noticed only if the clamped hash reaches
    // right up to the end.
    rdram[0xFFF] = 1;
    manager.findChangedFramebuffers(rdram.data(), rdram.size(), changed, true);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(framebuffer.ramHashFresh, 0u);
    // The vector still holds the entry from the call before, so an empty result shows that the
    // call clears its output first instead of appending.
    manager.findChangedFramebuffers(rdram.data(), rdram.size(), changed, false);
    EXPECT_TRUE(changed.empty());

    // A framebuffer wholly past RDRAM watches nothing.
    manager.get(0x2000, 2, 320, 10);
    RDRAMCopyStore snapshots;
    manager.storeRAM(snapshots, rdram.data(), rdram.size(), 3);
    // Copies are looked up by the number given to storeRAM and the framebuffer's address. A
    // framebuffer past RDRAM still gets an entry, of length 0, so callers must check the length as
    // well as the presence.
    ASSERT_TRUE(snapshots.findCopy(3, 0xC00).has_value());
    EXPECT_EQ(snapshots.findCopy(3, 0xC00)->length, 0x400u);
    EXPECT_EQ(snapshots.findCopy(3, 0x2000)->length, 0u);
}

// The registers describe a 320-pixel picture. The horizontal span is 0x2EC - 0x6C = 640, halved by
// an x scale of 0x200 where 0x400 is one to one. The vertical span is 0x1FF - 0x25 = 474.
VI pictureVI(uint32_t origin) {
    VI vi;
    vi.status = 2;
    vi.origin = origin;
    vi.width = 320;
    vi.horizontalVideo = (0x6C << 16) | 0x2EC;
    vi.verticalVideo = (0x25 << 16) | 0x1FF;
    vi.xScaleRegister = 0x200;
    vi.yScaleRegister = 0x400;
    return vi;
}

// The origin is one 640-byte row after Base. The three checks build on each other: with no
// framebuffer the answer is the line before, a framebuffer at the origin pulls it there, and one
// at the line before wins again even though the other still exists.
TEST(FramebufferManagerTest, TheVIAddressPrefersAFramebufferAtTheLineBeforeTheOrigin) {
    FramebufferManager manager;
    const VI vi = pictureVI(Base + 640);
    EXPECT_EQ(manager.resolveVIAddress(vi), Base) << "no framebuffer: the line before";
    manager.get(Base + 640, 2, 320, 240);
    EXPECT_EQ(manager.resolveVIAddress(vi), Base + 640) << "a framebuffer of the VI's width at the origin";
    manager.get(Base, 2, 320, 240);
    EXPECT_EQ(manager.resolveVIAddress(vi), Base);

    // Each of these registers alone is enough to mean no picture: status 0 or 1, a zero width or a
    // zero y scale.
    struct NoPicture {
        uint32_t status, width, yScale;
    };
    for (const NoPicture& c : {NoPicture{0, 320, 0x400}, NoPicture{1, 320, 0x400}, NoPicture{2, 0, 0x400},
                               NoPicture{2, 320, 0}}) {
        VI blank = vi;
        blank.status = c.status;
        blank.width = c.width;
        blank.yScaleRegister = c.yScale;
        // Without a picture the origin comes back as it is, with no line subtracted.
        EXPECT_EQ(manager.resolveVIAddress(blank), blank.origin) << c.status << " " << c.width << " " << c.yScale;
        // The 7 by 7 is a marker: viFramebufferSize must leave its output untouched here, so a
        // caller has to initialise the size itself.
        VISize size{7, 7};
        manager.viFramebufferSize(size, blank);
        EXPECT_EQ(size, (VISize{7, 7})) << c.status << " " << c.width << " " << c.yScale;
    }
}

TEST(FramebufferManagerTest, TheVIHeightComesFromTheLinesWhenAFramebufferWasDrawn) {
    FramebufferManager manager;
    const VI vi = pictureVI(Base + 640);
    VISize size;
    manager.viFramebufferSize(size, vi);
    EXPECT_EQ(size, (VISize{320, 240}));
    // The framebuffer at Base is the one the VI address resolves to. Its 200 rows are fewer than
    // the 237 from the registers and do not lower the result, while the 240 rows drawn below do
    // raise it.
    manager.get(Base, 2, 320, 200);
    manager.viFramebufferSize(size, vi);
    // 474 active lines at 2 lines a row.
    EXPECT_EQ(size, (VISize{320, 237}));
    manager.get(Base, 2, 320, 240);
    manager.viFramebufferSize(size, vi);
    EXPECT_EQ(size.height, 240u);
}

// The test passes by getting through: there is nothing to compare, but a crash, or a trap on a
// division by zero, would end it. The fixed seed makes a failure repeatable.
TEST(FramebufferManagerTest, RandomVIRegistersNeverFail) {
    FramebufferManager manager;
    manager.get(0, 2, 320, 240);
    // One framebuffer at address 0 and one running into the top of the address space make the
    // random origins meet both extremes.
    manager.get(0xFFFFFF00u, 3, 0xFFFF, 65535);
    std::mt19937 random(7);
    for (int i = 0; i < 20000; i++) {
        VI vi;
        // Filling the registers word by word relies on VI being made of plain 32-bit words.
        uint32_t* words = reinterpret_cast<uint32_t*>(&vi);
        for (size_t w = 0; w < sizeof(VI) / 4; w++) words[w] = random();
        // Purely random words would seldom give a small status or a low origin. Every second round
        // keeps status within 0 to 3, and every third keeps the origin below 0x1000, where
        // stepping back one line can pass address 0.
        if (i % 2 == 0) vi.status &= 3;
        if (i % 3 == 0) vi.origin &= 0xFFF;
        manager.resolveVIAddress(vi);
        VISize size;
        manager.viFramebufferSize(size, vi);
    }
}

// Start and end are byte offsets from the framebuffer's address, and start may be negative. A
// rowWidth or rows of 0 stands for a load that gives none. The last five fields are compared only
// when found is true.
struct RegionCase {
    const char* what;
    uint8_t siz;
    uint32_t width;
    int64_t start, end;
    uint32_t rowWidth, rows;
    bool found;
    uint32_t left, top, right, bottom, regionWidth;
};

TEST(TileCopyRegionTest, LoadsMapToRowsAndColumnsOfTheFramebuffer) {
    // Bytes become pixels first: offset 100 at 2 bytes a pixel is column 50. With no row width the
    // region runs to the row's end, so 100 to 600 gives columns 50 to 320, 270 wide, and a mid-row
    // load over several rows is refused. A start of -1290 is moved up three rows of 640 to 630,
    // which is column 315, and a row width of 4 ends it at 319. In the 4-bit case a row is 5
    // bytes, so byte 2 is column 4.
    const RegionCase cases[] = {
        {"one whole row", 2, 320, 0, 640, 0, 0, true, 0, 0, 320, 1, 320},
        {"two rows from a row start", 2, 320, 1280, 1280 + 1280, 0, 0, true, 0, 2, 320, 4, 320},
        {"mid-row over several rows", 2, 320, 100, 100 + 640 * 3, 0, 0, false, 0, 0, 0, 0, 0},
        {"mid-row within one row", 2, 320, 100, 600, 0, 0, true, 50, 0, 320, 1, 270},
        {"mid-row with width and rows", 2, 320, 100, 100 + 640 * 3, 32, 3, true, 50, 0, 82, 3, 32},
        {"below the start by whole rows", 2, 320, -640 * 5, 640 * 2, 0, 0, true, 0, 0, 320, 2, 320},
        {"below the start, moved into a row", 2, 320, -1290, 640 * 2, 4, 2, true, 315, 0, 319, 2, 4},
        {"at the end", 2, 320, 640 * 240, 640 * 241, 0, 0, false, 0, 0, 0, 0, 0},
        {"end not above start", 2, 320, 640, 640, 0, 0, false, 0, 0, 0, 0, 0},
        {"not on a pixel", 2, 320, 1, 640, 0, 0, false, 0, 0, 0, 0, 0},
        {"rows beyond the height", 2, 320, 0, 640 * 300, 320, 1000, true, 0, 0, 320, 240, 320},
        {"row size 0", 2, 0, 0, 640, 0, 0, false, 0, 0, 0, 0, 0},
        {"4-bit pixels", 0, 10, 2, 5, 0, 0, true, 4, 0, 10, 1, 6},
    };
    for (const RegionCase& c : cases) {
        // A fresh manager for each case keeps the heights and width of an earlier case out of the
        // record at the same address.
        FramebufferManager manager;
        Framebuffer& framebuffer = manager.get(Base, c.siz, c.width, 240);
        framebuffer.fmt = 0;
        // Only pattern 2 has a count, so the region must report 2 as its dither pattern.
        framebuffer.ditherPatternCounts[2] = 5;
        TileCopyRegion region;
        const bool found = FramebufferManager::computeTileCopyRegion(
            framebuffer, uint32_t(Base + c.start), uint32_t(Base + c.end), c.rowWidth, c.rows, region);
        ASSERT_EQ(found, c.found) << c.what;
        if (!found) continue;
        EXPECT_EQ(region.left, c.left) << c.what;
        EXPECT_EQ(region.top, c.top) << c.what;
        EXPECT_EQ(region.right, c.right) << c.what;
        EXPECT_EQ(region.bottom, c.bottom) << c.what;
        EXPECT_EQ(region.width, c.regionWidth) << c.what;
        EXPECT_EQ(region.address, Base) << c.what;
        EXPECT_EQ(region.ditherPattern, 2u) << c.what;
    }
}

// Left and top keep their defaults; width is set as well as right because the lookups need the
// region's own row width.
TileCopyRegion regionOf(uint8_t siz, uint8_t fmt, uint32_t width, uint32_t rows) {
    TileCopyRegion region;
    region.address = Base;
    region.siz = siz;
    region.fmt = fmt;
    region.right = width;
    region.bottom = rows;
    region.width = width;
    return region;
}

// forEachFramebufferLine puts the new range at the front of tmemRanges, and the copy's id and
// region are filled in there afterwards. Inserting at another place would stamp the wrong range.
// Positions are TMEM words, and the mask 511 wraps them at 512.
void addRange(FramebufferManager& manager, uint32_t start, uint32_t end, uint64_t id, const TileCopyRegion& region,
              bool drawn = false) {
    manager.forEachFramebufferLine(Base, start, end - start, 511, false, drawn, nullptr);
    manager.tmemRanges.front().tileCopyId = id;
    manager.tmemRanges.front().region = region;
}

std::vector<std::pair<uint32_t, uint32_t>> spans(const FramebufferManager& manager) {
    std::vector<std::pair<uint32_t, uint32_t>> result;
    for (const TMEMRange& range : manager.tmemRanges) result.push_back({range.tmemStart, range.tmemEnd});
    // Trimming and splitting leave the list in no order the tests care about, so the spans are
    // sorted before they are compared.
    std::sort(result.begin(), result.end());
    return result;
}

TEST(TMEMRangeTest, AWriteWrappingPastTheEndTrimsBothEndsAndAWriteInsideSplits) {
    FramebufferManager manager;
    const TileCopyRegion region = regionOf(2, 0, 32, 4);
    addRange(manager, 0, 100, 1, region);
    addRange(manager, 300, 400, 2, region);
    addRange(manager, 450, 512, 3, region);
    addRange(manager, 120, 200, 4, region);
    // 480 + 64 = 544 runs 32 words past the end, so the write covers 480 to 512 and 0 to 32. It
    // cuts the tail of the third range and the head of the first.
    manager.overwriteTMEMRange(480, 64, 511);
    using Spans = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(spans(manager), (Spans{{32, 100}, {120, 200}, {300, 400}, {450, 480}}));
    // The write lies strictly inside 120 to 200, so that range becomes two pieces, 120 to 130 and
    // 140 to 200.
    manager.overwriteTMEMRange(130, 10, 511);
    EXPECT_EQ(spans(manager), (Spans{{32, 100}, {120, 130}, {140, 200}, {300, 400}, {450, 480}}));
    for (const TMEMRange& range : manager.tmemRanges) {
        if (range.tileCopyId == 2) {
            EXPECT_FALSE(range.region.isEmpty()) << "untouched ranges keep their region";
        } else {
            // A trimmed or split range loses its region, because its words no longer match the
            // rectangle that was loaded, but it keeps its tile copy id, as the piece at 140 shows.
            EXPECT_TRUE(range.region.isEmpty()) << range.tmemStart;
        }
        if (range.tmemStart == 140) {
            EXPECT_EQ(range.tileCopyId, 4u);
        }
    }
    manager.overwriteTMEMRange(0, 512, 511);
    EXPECT_TRUE(manager.tmemRanges.empty());
}

TEST(TMEMRangeTest, BothHalvesRecordTwoRangesAndHandThemOut) {
    FramebufferManager manager;
    std::vector<TMEMRange*> created;
    // With both halves asked for, the start is masked with 255, so 0x110 becomes 0x10, and the
    // second range is the same span 256 words higher. The lower half is handed out first.
    manager.forEachFramebufferLine(Base, 0x110, 32, 255, true, true, &created);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0]->tmemStart, 0x10u);
    EXPECT_EQ(created[1]->tmemStart, 0x110u);
    EXPECT_EQ(created[1]->tmemEnd, 0x130u);
    EXPECT_EQ(created[1]->overlapsDrawn, 1u);
}

struct LookupCase {
    const char* what;
    uint32_t lineWidth, siz, fmt;
    bool found, reinterpret;
    uint32_t texelOffset;
};

// The copy is 64 pixels of 16 bits wide. Read as 8-bit texels the same row is 128 wide, as 4-bit
// texels 256, and a line width of 100 fits no such ratio and is refused. A different size or
// format sets needsReinterpretation.
TEST(TMEMRangeTest, TileCopyLookupAcceptsPowerOfTwoWidthRelationsOnly) {
    FramebufferManager manager;
    addRange(manager, 0, 128, 7, regionOf(2, 0, 64, 8));
    const LookupCase cases[] = {
        {"same format", 64, 2, 0, true, false, 64},
        {"8-bit of 16-bit", 128, 1, 2, true, true, 128},
        {"4-bit of 16-bit", 256, 0, 2, true, true, 256},
        {"not a power of two", 100, 1, 2, false, false, 0},
        {"IA16 of RGBA16", 64, 2, 3, true, true, 64},
        {"depth of RGBA16", 64, 2, 5, true, true, 64},
    };
    for (const LookupCase& c : cases) {
        TMEMTileCopy out;
        ASSERT_EQ(manager.findTMEMTileCopy(out, 0, 64, c.lineWidth, c.siz, c.fmt, false, 0), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(out.tileCopyId, 7u) << c.what;
        EXPECT_EQ(out.needsReinterpretation, c.reinterpret) << c.what;
        // In the accepted cases the expected offset equals the line width, although the lookup
        // starts at the range's first word.
        EXPECT_EQ(out.texelOffset, c.texelOffset) << c.what;
        EXPECT_EQ(out.lineWidth, c.lineWidth) << c.what;
        EXPECT_EQ(out.height, 8u) << c.what;
    }
    TMEMTileCopy out;
    // The range ends at word 128, so a lookup from 100 to 200 is only partly covered, and a
    // partial cover is no match.
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 100, 200, 64, 2, 0, false, 0)) << "not contained";
}

// A 32-bit RGBA texture is split over both halves of TMEM: words 0 to 64 need 256 to 320 as well,
// and both must carry the same tile copy id. The test adds the missing half first with id 8, then
// with id 9, and only the last one matches.
TEST(TMEMRangeTest, ThirtyTwoBitRGBANeedsTheUpperHalfOfTheSameCopy) {
    FramebufferManager manager;
    addRange(manager, 0, 64, 9, regionOf(3, 0, 32, 4));
    TMEMTileCopy out;
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 0, 64, 32, 3, 0, false, 0));
    addRange(manager, 256, 320, 8, regionOf(3, 0, 32, 4));
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 0, 64, 32, 3, 0, false, 0)) << "another copy's upper half";
    addRange(manager, 256, 320, 9, regionOf(3, 0, 32, 4));
    ASSERT_TRUE(manager.findTMEMTileCopy(out, 0, 64, 32, 3, 0, false, 0));
    EXPECT_EQ(out.tileCopyId, 9u);
    EXPECT_FALSE(out.needsReinterpretation);
}

// The lookup has two results. It returns false throughout, since these ranges have no region, yet
// it still reports through out whether the texels depend on framebuffer data. A caller has to read
// that flag after a failed lookup too.
TEST(TMEMRangeTest, APaletteLoadedFromAFramebufferIsReported) {
    FramebufferManager manager;
    TileCopyRegion none;
    // The range covers words 288 to 304. A 4-bit palette takes 16 words from 256 + 16 * index, so
    // this is palette 2 exactly, and palette 1 stops where it begins.
    addRange(manager, 256 + 32, 256 + 48, 0, none);
    TMEMTileCopy out;
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 0, 64, 64, 0, 2, true, 1));
    EXPECT_FALSE(out.paletteFromFramebuffer) << "palette 1 is words 272..288";
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 0, 64, 64, 0, 2, true, 2));
    EXPECT_TRUE(out.paletteFromFramebuffer);
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 0, 64, 64, 1, 2, true, 0));
    EXPECT_TRUE(out.paletteFromFramebuffer) << "8-bit indices read the whole upper half";
    addRange(manager, 400, 420, 0, none, true);
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 410, 415, 64, 2, 0, false, 0));
    EXPECT_TRUE(out.paletteFromFramebuffer) << "a range drawn this frame overlaps";
    // Clearing the flags makes the same lookup report nothing. As out is reused and was true
    // before, this also shows that the flag is written afresh by the lookup.
    manager.clearOverlapFlags();
    EXPECT_FALSE(manager.findTMEMTileCopy(out, 410, 415, 64, 2, 0, false, 0));
    EXPECT_FALSE(out.paletteFromFramebuffer);
}

TEST(TileCopyRecordTest, CopiesAreReusedBySizeClassOncePerEpochAndNeverWhileTMEMHoldsThem) {
    FramebufferManager manager;
    const uint64_t first = manager.findOrAddTileCopy(40, 20);
    EXPECT_EQ(first, 1u);
    // Allocated sizes go up in steps of 32: 40 by 20 becomes 64 by 32, and 65 wide becomes 96.
    // Requests of 40x20, 50x30, 33x1 and 64x32 therefore share one size class and compete for the
    // same copies.
    EXPECT_EQ(manager.tileCopies[first].allocatedWidth, 64u);
    EXPECT_EQ(manager.tileCopies[first].allocatedHeight, 32u);
    const uint64_t second = manager.findOrAddTileCopy(50, 30);
    EXPECT_EQ(second, 2u) << "the first is in use this epoch";
    manager.newFrame();
    // The new epoch frees the first copy by age, but this TMEM range still refers to it, so
    // handing it out would change contents that later draws may read.
    addRange(manager, 0, 8, first, regionOf(2, 0, 8, 1));
    EXPECT_EQ(manager.findOrAddTileCopy(33, 1), second) << "the first is held by a TMEM range";
    // A reused record takes the new request's width and keeps its allocated size.
    EXPECT_EQ(manager.tileCopies[second].width, 33u);
    EXPECT_EQ(manager.findOrAddTileCopy(64, 32), 3u) << "both of that size are taken now";
    EXPECT_EQ(manager.findOrAddTileCopy(65, 20), 4u);
    EXPECT_EQ(manager.tileCopies[4].allocatedWidth, 96u);
    manager.clearTileCopies();
    EXPECT_TRUE(manager.tileCopies.empty());
}

// Being read counts as use, just like being handed out. Otherwise the copy would look free as soon
// as the load removed its TMEM range, and new contents would replace what an earlier draw of the
// epoch still samples.
TEST(TileCopyRecordTest, ACopyReadFromTMEMInAnEpochIsNotHandedOutForNewContentsInIt) {
    FramebufferManager manager;
    const uint64_t old = manager.findOrAddTileCopy(16, 16);
    addRange(manager, 0, 64, old, regionOf(2, 0, 16, 16));
    manager.newFrame();
    TMEMTileCopy out;
    ASSERT_TRUE(manager.findTMEMTileCopy(out, 0, 64, 32, 1, 4, false, 0));
    EXPECT_EQ(out.tileCopyId, old);
    // A load overwrites those words; the draw before it still reads the old copy.
    manager.overwriteTMEMRange(0, 64, 511);
    const uint64_t fresh = manager.findOrAddTileCopy(16, 16);
    EXPECT_NE(fresh, old);
    manager.newFrame();
    // Either copy may come back first, so the sum is compared. With ids 1 and 2 it is 3; a newly
    // made copy would have id 3 and push the sum to at least 4.
    EXPECT_EQ(manager.findOrAddTileCopy(16, 16) + manager.findOrAddTileCopy(16, 16), old + fresh)
        << "both free again in the next epoch";
}

} // namespace
} // namespace QELD::test
