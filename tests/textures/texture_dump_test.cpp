// Texture dumps from a synthetic TMEM, load history and RDRAM.
#include "cache_fixture.h"

#include <qeld/textures/texture_dump.h>
#include <qeld/textures/tmem_hasher.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::TempDir;
namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty result rather
// than an error, so a missing dump shows up as a mismatch with the expected bytes.
Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const fs::path& path) {
    const Bytes bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Takes the coordinates as raw field values. For tile and palette loads they are in quarter
// texels, so 8 means column 2. Fields not listed here keep the descriptor's defaults.
TileDescriptor tileOf(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint16_t uls = 0, uint16_t ult = 0,
                      uint16_t lrs = 0, uint16_t lrt = 0) {
    TileDescriptor t;
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmem;
    t.uls = uls;
    t.ult = ult;
    t.lrs = lrs;
    t.lrt = lrt;
    return t;
}

// Holds a synthetic machine state for the dump tests: patterned TMEM and RDRAM, and a load history
// indexed by TMEM word. A dump looks up the load recorded at the drawn tile's start word, and from
// it works out which RDRAM bytes the texture came from. The three loads cover the tile, block and
// palette kinds.
class TextureDumps : public testing::Test {
protected:
    TextureDumps() : tmem(kTMEMSize), rdram(0x10000), history(kLoadHistorySize) {
        // The odd multipliers make any 256 consecutive bytes distinct, so a range that starts a
        // few bytes off does not match.
        for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 5 + 2);
        for (size_t i = 0; i < rdram.size(); i++) rdram[i] = uint8_t(i * 3 + 1);
        // Word 0: a tile load of an 8-bit 32-wide image, from column 2, row 2, to row 5.
        history[0].type = LoadOperationType::Tile;
        // Rows are 32 bytes, so column 2 of row 2 is 0x1000 + 2 * 32 + 2 = 0x1042. Rows 2 to 5
        // make four rows, or 128 bytes.
        history[0].tile = tileOf(2, 1, 4, 0, 8, 8, 60, 20);
        history[0].textureImage = {0x1000, 2, 1, 32};
        // Word 128: a block load of a 16-bit image from row 2.
        history[128].type = LoadOperationType::Block;
        // The image has 8 texels of 2 bytes, so rows are 16 bytes and row 2 starts at 0x3000 +
        // 0x20. A block load gives its row as a whole number, not in quarter texels.
        history[128].tile = tileOf(0, 2, 0, 128, 0, 2, 63, 256);
        history[128].textureImage = {0x3000, 0, 2, 8};
        // Word 256: a palette of 16 entries.
        history[256].type = LoadOperationType::TLUT;
        // The last entry is 60 / 4 = 15, which makes 16 entries.
        history[256].tile = tileOf(0, 2, 0, 256, 0, 0, 60, 0);
        history[256].textureImage = {0x2000, 0, 2, 1};
        // The view only points into the fixture's buffers, so they must not be resized while it is
        // in use. Tests change its fields to model other states.
        view.tmem = tmem.data();
        view.loadHistory = history.data();
        view.rdram = rdram.data();
        view.rdramSize = rdram.size();
        view.dumpFolder = dir.path();
    }
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Reads the fixture's full RDRAM even when a test points the view at a shorter copy.
    Bytes rdramRange(size_t start, size_t count) { return Bytes(rdram.begin() + start, rdram.begin() + start + count); }
    fs::path file(const std::string& name) { return dir.path() / name; }

    TempDir dir;
    Bytes tmem;
    Bytes rdram;
    std::vector<LoadOperation> history;
    TextureDumpView view;
    TextureHashSets sets;
};

TEST_F(TextureDumps, ATileLoadWithAPalette) {
    // The drawn tile starts at word 0 and so finds the tile load. The TLUT mode 0x8000 brings in
    // the palette load at word 256 as well, which adds the two palette files.
    sets.dump(0x0123456789abcdefull, view, tileOf(2, 1, 2, 0), 16, 4, 0x8000);
    const std::string base = "0123456789abcdef.v5";
    EXPECT_EQ(files(), (std::vector<std::string>{base + ".rice.json", base + ".rice.palette.json",
                                                 base + ".rice.palette.rdram", base + ".rice.rdram",
                                                 base + ".tile.json", base + ".tmem"}));
    // The whole of TMEM is written, not just the part the tile covers.
    EXPECT_EQ(readBytes(file(base + ".tmem")), tmem);
    // Row 2 of 32-byte rows, column 2; four rows.
    EXPECT_EQ(readBytes(file(base + ".rice.rdram")), rdramRange(0x1042, 128));
    EXPECT_EQ(readBytes(file(base + ".rice.palette.rdram")), rdramRange(0x2000, 128));
    EXPECT_EQ(readText(file(base + ".rice.json")), R"({
    "texture": {
        "address": 4096,
        "fmt": 2,
        "siz": 1,
        "width": 32
    },
    "tile": {
        "cms": 0,
        "cmt": 0,
        "fmt": 2,
        "line": 4,
        "lrs": 60,
        "lrt": 20,
        "masks": 0,
        "maskt": 0,
        "palette": 0,
        "shifts": 0,
        "shiftt": 0,
        "siz": 1,
        "tmem": 0,
        "uls": 8,
        "ult": 8
    },
    "type": "Tile"
})");
    EXPECT_EQ(nlohmann::json::parse(readText(file(base + ".rice.palette.json")))["type"], "TLUT");
    EXPECT_EQ(readText(file(base + ".tile.json")), R"({
    "height": 4,
    "tile": {
        "cms": 0,
        "cmt": 0,
        "fmt": 2,
        "line": 2,
        "lrs": 0,
        "lrt": 0,
        "masks": 0,
        "maskt": 0,
        "palette": 0,
        "shifts": 0,
        "shiftt": 0,
        "siz": 1,
        "tmem": 0,
        "uls": 0,
        "ult": 0
    },
    "tlut": "RGBA16",
    "width": 16
})");
}

TEST_F(TextureDumps, LoadKindsGiveTheirByteRanges) {
    struct Case {
        const char* name;
        // The tile being drawn, not the one used by the load. Its tmem picks the history entry,
        // and its line can widen the rows that are read.
        TileDescriptor tile;
        uint32_t width, height;
        size_t start, count;
        const char* type;
    };
    const Case cases[] = {
        // 16-byte rows widened to the drawn tile's 32; from row 2 without a shift; 8 rows.
        {"a block load", tileOf(0, 2, 4, 128), 8, 8, 0x3020, 256, "Block"},
        // The palette's image: max(2, 8) bytes x 2 rows from its address.
        {"a tile whose start was last written by a palette load", tileOf(0, 1, 1, 256), 8, 2, 0x2000, 16, "TLUT"},
    };
    // Each case needs a new hash, because a hash already dumped in this session would write
    // nothing.
    uint64_t hash = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's files so the listing shows just this one's. The folder itself
        // is removed too and has to be created again, since a dump does not create it.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        sets.dump(hash, view, c.tile, c.width, c.height, 0);
        // Names the hash that was just dumped, then advances it for the next case.
        const std::string base = ReplacementDatabase::hashToString(hash++) + ".v5";
        EXPECT_EQ(files(), (std::vector<std::string>{base + ".rice.json", base + ".rice.rdram", base + ".tile.json",
                                                     base + ".tmem"}))
            << "no palette files without a TLUT";
        EXPECT_EQ(readBytes(file(base + ".rice.rdram")), rdramRange(c.start, c.count));
        EXPECT_EQ(nlohmann::json::parse(readText(file(base + ".rice.json")))["type"], c.type);
        EXPECT_EQ(nlohmann::json::parse(readText(file(base + ".tile.json")))["tlut"], "None");
    }
}

TEST_F(TextureDumps, TLUTNames) {
    // The 0x8000 bit turns the palette on, and 0x4000 then selects IA16 over RGBA16. With the
    // first bit clear, 0x4000 has no effect.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "None"}, {0x4000, "None"}, {0x8000, "RGBA16"}, {0xC000, "IA16"}};
    for (const auto& [tlut, name] : cases) EXPECT_STREQ(tlutTypeName(tlut), name) << tlut;
}

TEST_F(TextureDumps, ALoadReachingPastTheEndOfRDRAMIsClamped) {
    // The load starts at 0x1042 and wants 128 bytes, but just 14 are left before 0x1050.
    Bytes small(rdram.begin(), rdram.begin() + 0x1050); // ends inside the tile load's range
    view.rdram = small.data();
    // The size has to change together with the pointer, or the dump would read past the shorter
    // copy.
    view.rdramSize = small.size();
    history[256].textureImage.address = 0x7FFFFF; // the palette lies wholly outside
    sets.dump(2, view, tileOf(2, 1, 2, 0), 16, 4, 0x8000);
    EXPECT_EQ(readBytes(file("0000000000000002.v5.rice.rdram")), rdramRange(0x1042, 0x1050 - 0x1042));
    // With no bytes left to write, the palette's data file is skipped, while its JSON description
    // is still written.
    EXPECT_FALSE(fs::exists(file("0000000000000002.v5.rice.palette.rdram")));
    EXPECT_TRUE(fs::exists(file("0000000000000002.v5.rice.palette.json")));
}

TEST_F(TextureDumps, EachHashIsDumpedOncePerSession) {
    sets.dump(3, view, tileOf(2, 1, 2, 0), 16, 4, 0);
    // Emptying the folder makes a repeated dump visible: any file found afterwards must come from
    // the second call.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    sets.dump(3, view, tileOf(2, 1, 2, 0), 16, 4, 0);
    EXPECT_TRUE(files().empty());
    // Starts a new session, which forgets the dumped hashes. Four files come back, not six,
    // because the TLUT mode is 0.
    sets.startDumping();
    sets.dump(3, view, tileOf(2, 1, 2, 0), 16, 4, 0);
    EXPECT_EQ(files().size(), 4u);
}

TEST_F(TextureDumps, AFolderThatCannotBeWrittenIsReportedOncePerSession) {
    // This folder is never created, so opening files in it fails.
    view.dumpFolder = dir.path() / "missing";
    testing::internal::CaptureStderr();
    sets.dump(4, view, tileOf(2, 1, 2, 0), 16, 4, 0x8000);
    sets.dump(5, view, tileOf(2, 1, 2, 0), 16, 4, 0x8000);
    const std::string first = testing::internal::GetCapturedStderr();
    // Two hashes with several files each fail here, yet the captured text must be exactly one
    // line.
    EXPECT_EQ(first, "Failed to write texture dumps to " + view.dumpFolder.string() + ": No such file or directory\n");
    testing::internal::CaptureStderr();
    // The new session allows the report again, and lets hash 4 be tried a second time.
    sets.startDumping();
    sets.dump(4, view, tileOf(2, 1, 2, 0), 16, 4, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), first);
}

// Built on the cache fixture because hashAndTrack, unlike dump, also needs a cache to queue the
// texture on.
class TrackedTextures : public test::TextureCacheTest {};

TEST_F(TrackedTextures, AHashIsQueuedOnceAndDumpedWhileDumpingIsOn) {
    TempDir dir;
    Bytes tmem(kTMEMSize, 9);
    std::vector<LoadOperation> history(kLoadHistorySize);
    // Dumping is off at first, as no folder is set. There is no RDRAM either, and the load history
    // holds default entries.
    TextureDumpView view{tmem.data(), history.data(), nullptr, 0, {}};
    TextureHashSets sets;
    const TileDescriptor tile = tileOf(0, 2, 2, 0);
    const uint64_t hash = sets.hashAndTrack(view, tile, *cache, 1, 4, 4, 0);
    // The returned hash is the TMEM hash at version 5, the same number that appears as v5 in the
    // dump names.
    EXPECT_EQ(hash, TMEMHasher::hash(tmem.data(), tile, 4, 4, 0, 5));
    view.dumpFolder = dir.path();
    // The hash is already known, so this call must not queue it again. It must still write the
    // dump, since the folder is now set.
    EXPECT_EQ(sets.hashAndTrack(view, tile, *cache, 2, 4, 4, 0), hash);
    // The submission count and the cache lookup below depend on the upload having completed.
    cache->waitForGPUUploads();
    EXPECT_EQ(submissionsOf(vlarn::RenderCommandListType::COPY).size(), 1u) << "queued once";
    EXPECT_TRUE(has(hash));
    EXPECT_TRUE(fs::exists(dir.path() / (ReplacementDatabase::hashToString(hash) + ".v5.tmem")));
    sets.forgetHashes({hash});
    // Just one hash was tracked, so forgetting it has to leave the set empty.
    EXPECT_TRUE(sets.seen.empty());
}

} // namespace
