// The font pack generator: the display-list walk with its clamp patches and tile capture, the
// decoder, the DDS files and their mips, the pack folder and manifest, and whole runs.
#include "hires_font.h"
#include "hires_font_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "fake_render.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/textures/dds.h"
#include "qeld/textures/file_system.h"
#include "qeld/textures/replacement_database.h"
#include "qeld/textures/tmem_hasher.h"
#include "temp_folder.h"
#include "velkor/platform/virtual_memory.h"
#include "velkorui/qeld_context.h"
#include "velkorui/ui.h"

namespace gvda::hires_font {
namespace {

namespace fs = std::filesystem;

constexpr size_t rdram_size = size_t(512) << 20;
constexpr uint32_t list_at = 0x100000;        // the frame's display list (KSEG0 0x80100000)
constexpr uint32_t image_at = 0x200000;       // texture images
// Segment 2, offset 0x011AC0. A reset state has that segment's base at 0, so the list lies at
// physical 0x011AC0, which is what masking with 0xFFFFFF yields.
constexpr uint32_t region_start = 0x02011AC0; // a list that opens a font region
constexpr uint32_t region_end = 0x02011B28;   // and one that closes it

// The emulated memory as the runtime commits it: 512 MiB, pages touched lazily.
class Rdram {
public:
    Rdram() {
        base_ = static_cast<uint8_t*>(velkor::platform::reserve_memory(rdram_size));
        if (base_ == nullptr || !velkor::platform::commit_memory(base_, rdram_size)) throw std::runtime_error("rdram");
        // The region lists hold only an end of list.
        word(region_start & 0xFFFFFF, 0xB8000000);
        word(region_end & 0xFFFFFF, 0xB8000000);
    }
    ~Rdram() { velkor::platform::release_memory(base_, rdram_size); }
    uint8_t* base() { return base_; }
    void word(uint32_t physical, uint32_t value) { std::memcpy(base_ + physical, &value, 4); }
    uint32_t word(uint32_t physical) const {
        uint32_t value;
        std::memcpy(&value, base_ + physical, 4);
        return value;
    }
    // Bytes in the console's order.
    void bytes(uint32_t physical, const std::vector<uint8_t>& data) {
        // On a little-endian host, byte 0 of a console word lies at offset 3: 0 ^ 3 = 3 and 1 ^ 3
        // = 2. An image written without the swap would be read with the bytes of each word
        // reversed.
        for (size_t i = 0; i < data.size(); i++) base_[(physical + i) ^ 3] = data[i];
    }

private:
    uint8_t* base_ = nullptr;
};

// Writes F3D commands at an address; `at()` is where the next one goes.
class ListBuilder {
public:
    // Holds a reference to the memory and starts writing at the given place. Two builders on the
    // same address overwrite each other, as walk_in_region's does with the fixture's list.
    ListBuilder(Rdram& rdram, uint32_t physical) : rdram_(rdram), at_(physical) {}
    uint32_t at() const { return at_; }
    // A command is two words of 4 bytes, so right after one is written at() - 4 is the address of
    // its second word; the clamp test reads it there.
    ListBuilder& command(uint32_t w0, uint32_t w1) {
        rdram_.word(at_, w0);
        rdram_.word(at_ + 4, w1);
        at_ += 8;
        return *this;
    }
    ListBuilder& call(uint32_t address) { return command(0x06000000, address); }
    // Unlike call, nothing is kept to return to: the end of the target list ends this one too.
    ListBuilder& branch(uint32_t address) { return command(0x06010000, address); }
    ListBuilder& end() { return command(0xB8000000, 0); }
    ListBuilder& texture_image(uint32_t siz, uint32_t width, uint32_t address) {
        return command(0xFD000000 | (siz << 19) | (width - 1), address);
    }
    // cm: bit 0 mirror, bit 1 clamp.
    ListBuilder& set_tile(uint32_t tile, uint32_t fmt, uint32_t siz, uint32_t line, uint32_t tmem, uint32_t cms = 0,
                          uint32_t cmt = 0, uint32_t masks = 0, uint32_t maskt = 0) {
        return command(0xF5000000 | (fmt << 21) | (siz << 19) | (line << 9) | tmem,
                       (tile << 24) | (cmt << 18) | (maskt << 14) | (cms << 8) | (masks << 4));
    }
    // Corners are in quarter texels and include the last one: 60 / 4 + 1 = 16 texels.
    ListBuilder& tile_size(uint32_t tile, uint32_t lrs, uint32_t lrt) { return command(0xF2000000, (tile << 24) | (lrs << 12) | lrt); }
    ListBuilder& load_block(uint32_t tile, uint32_t last, uint32_t dxt) {
        // last is the index of the last texel, so 63 loads 64. dxt is the share of a row that one
        // 8-byte word covers, in 1/2048: 2048 means a new row after each word, 1024 after two.
        return command(0xF3000000, (tile << 24) | (last << 12) | dxt);
    }
    ListBuilder& texture(uint32_t tile, bool on) { return command(0xBB000000 | (tile << 8) | (on ? 1 : 0), 0xFFFFFFFF); }
    ListBuilder& triangle() { return command(0xBF000000, 0x00000A14); }

    // A 16 x 16 IA 4-bit tile in render tile `tile` from the image at `image`: one load block of
    // 16 words through tile 7 (16-bit, line 0, dxt 2048).
    ListBuilder& ia4_load(uint32_t image, uint32_t tile = 0) {
        texture_image(2, 1, image);
        set_tile(7, 3, 2, 0, 0);
        load_block(7, 63, 2048);
        set_tile(tile, 3, 0, 1, 0);
        return tile_size(tile, 60, 60);
    }
    // The same, drawn by a textured triangle.
    ListBuilder& ia4_tile(uint32_t image) { return ia4_load(image).texture(0, true).triangle(); }

private:
    Rdram& rdram_;
    uint32_t at_;
};

// 16 rows of 8 bytes: nibble (i + j + seed) & 15 for texel j of row i.
std::vector<uint8_t> ia4_image(uint32_t seed) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 16; i++) {
        // With seed 0, row 0 begins 0x01 0x23 and row 1 begins 0x12 0x34. The values run through 0
        // to 15 along a row, so a row decoded with its halves swapped differs in each texel.
        for (uint32_t j = 0; j < 16; j += 2) bytes.push_back(uint8_t((((i + j + seed) & 15) << 4) | ((i + j + 1 + seed) & 15)));
    }
    return bytes;
}

// The IA 4-bit texel's pixel: alpha from bit 0, intensity from the top three bits.
uint32_t ia4_pixel(uint32_t n) {
    // The division rounds down: 5 has the top bits 2, so 2 x 255 / 7 = 72, and bit 0 makes it
    // opaque, 0xFF484848.
    const uint32_t intensity = (n >> 1) * 255 / 7;
    return ((n & 1) ? 0xFF000000u : 0u) | (intensity << 16) | (intensity << 8) | intensity;
}

class HiresFontWalk : public testing::Test {
protected:
    // Tests with a table call this again for each case. The folder change and the scan happen on
    // the first call: a second would record app's own folder as previous, and TearDown would then
    // return to a folder about to be removed. Hashes learned in one case therefore stay known in
    // the next.
    void SetUp() override {
        // The hashes a walk remembers stay for the process; a scan of an empty pack in a
        // portable folder of the test's own forgets them.
        if (previous.empty()) {
            previous = fs::current_path();
            fs::current_path(app.path());
            std::ofstream("portable.txt") << "";
            scan_pack_folder();
        }
        GeneratorState& s = generator_state();
        // Also drops the TMEM image, tile descriptors, segments, patch records and open region of
        // the case before, so the memory base and the budget must be set after it.
        s = GeneratorState();
        s.rdram = rdram.base();
        s.command_budget = 1000000;
    }
    void TearDown() override { fs::current_path(previous); }
    GeneratorState& state() { return generator_state(); }
    void walk(uint32_t address = 0x80000000 | list_at) { walk_display_list(address, 0); }
    // Walks a frame that opens a font region and then draws `draws`.
    void walk_in_region(const std::function<void(ListBuilder&)>& draws) {
        ListBuilder l(rdram, list_at);
        l.call(region_start);
        draws(l);
        l.end();
        walk();
    }

    velkor::test::TempFolder app{"hires_walk"};
    fs::path previous;
    Rdram rdram;
    ListBuilder list{rdram, list_at};
};

TEST_F(HiresFontWalk, AnIa4TileLoadedThroughTileSevenIsCapturedWithItsOddRowsUnswapped) {
    rdram.bytes(image_at, ia4_image(0));
    list.call(region_start).ia4_tile(image_at).end();
    walk();
    ASSERT_EQ(state().captured_tiles.size(), 1u);
    const auto& [hash, tile] = *state().captured_tiles.begin();
    EXPECT_EQ(tile.width, 16u);
    EXPECT_EQ(tile.height, 16u);
    for (uint32_t i = 0; i < 16; i++) {
        for (uint32_t j = 0; j < 16; j++) {
            ASSERT_EQ(tile.pixels[i * 16 + j], ia4_pixel((i + j) & 15)) << i << "," << j;
        }
    }
    // Odd rows sit in TMEM with their halves swapped.
    EXPECT_EQ(state().tmem[8 + 4], ia4_image(0)[8]);
    QELD::TileDescriptor d = state().tiles[0];
    // Computed here from the TMEM image and descriptor the walk left, with hash version 5, the
    // number the manifest declares. The renderer finds a texture by this hash, so the two numbers
    // must agree.
    EXPECT_EQ(hash, QELD::TMEMHasher::hash(state().tmem.data(), d, 16, 16, 0, 5));
    EXPECT_TRUE(is_known(hash));
    // The same tile drawn again is hashed but not captured twice.
    state().captured_tiles.clear();
    walk();
    EXPECT_TRUE(state().captured_tiles.empty());
}

TEST_F(HiresFontWalk, TilesThatFailACheckAreNotCaptured) {
    struct Case {
        const char* name;
        std::function<void(ListBuilder&)> after_load; // commands between the load and the draw
    };
    // Each entry spoils one thing about a tile that would otherwise be captured. The first two put
    // another kind of load after the block; the size case gives 4 x 300 / 4 + 1 = 301 texels, past
    // the limit of 256.
    const Case cases[] = {
        {"load tile after the block", [](ListBuilder& l) { l.command(0xF4000000, 0x07000000); }},
        {"load TLUT after the block", [](ListBuilder& l) { l.command(0xF0000000, 0x07000000); }},
        {"32-bit", [](ListBuilder& l) { l.set_tile(0, 0, 3, 1, 0); }},
        {"colour-indexed", [](ListBuilder& l) { l.set_tile(0, 2, 0, 1, 0); }},
        {"line 0", [](ListBuilder& l) { l.set_tile(0, 3, 0, 0, 0); }},
        {"wider than 256", [](ListBuilder& l) { l.set_tile(0, 3, 0, 1, 0).tile_size(0, 4 * 300, 60); }},
        {"outside the region", [](ListBuilder& l) { l.call(region_end); }},
        {"texturing off", [](ListBuilder& l) { l.texture(0, false); }},
    };
    for (const Case& c : cases) {
        SetUp();
        rdram.bytes(image_at, ia4_image(0));
        ListBuilder l(rdram, list_at);
        l.call(region_start).texture_image(2, 1, image_at).set_tile(7, 3, 2, 0, 0).load_block(7, 63, 2048);
        l.set_tile(0, 3, 0, 1, 0).tile_size(0, 60, 60);
        c.after_load(l);
        // The draw switches texturing on for the other cases, which would undo the last entry's
        // command, so that one is recognised by its name.
        l.texture(0, c.name != std::string("texturing off")).triangle().end();
        walk();
        EXPECT_TRUE(state().captured_tiles.empty()) << c.name;
    }
}

TEST_F(HiresFontWalk, SetTilesInsideARegionAreClampedAndRecordedOnce) {
    // Tile 0 wraps, tile 1 mirrors and clamps, tile 2 already clamps, tile 7 is the load tile.
    list.set_tile(3, 0, 2, 1, 0); // outside the region
    const uint32_t outside = list.at() - 4;
    list.call(region_start);
    // The mask values 4 and 5 are there to show that clamping leaves the other bits of the word
    // alone.
    list.set_tile(0, 0, 2, 1, 0, 0, 0, 4, 5);
    const uint32_t wrap = list.at() - 4;
    list.set_tile(1, 0, 2, 1, 0, 3, 3);
    const uint32_t mirror = list.at() - 4;
    list.set_tile(2, 0, 2, 1, 0, 2, 2);
    const uint32_t clamped = list.at() - 4;
    list.set_tile(7, 0, 2, 1, 0);
    const uint32_t load = list.at() - 4;
    list.call(region_end).end();
    // Read before the walk, which rewrites these words in the emulated memory itself.
    const uint32_t original_wrap = rdram.word(wrap), original_mirror = rdram.word(mirror);

    walk();
    EXPECT_EQ(rdram.word(outside), 0x03000000u);
    EXPECT_EQ(rdram.word(wrap), original_wrap | 0x00080200u);
    // 0x000C0300 covers the cms and cmt fields. Tile 1 goes from 0x010C0300 to 0x01080200: both
    // mirror bits go, both clamp bits stay.
    EXPECT_EQ(rdram.word(mirror), (original_mirror & ~0x000C0300u) | 0x00080200u);
    EXPECT_EQ(rdram.word(clamped), 0x02080200u);
    EXPECT_EQ(rdram.word(load), 0x07000000u);
    // Of the five commands, two are recorded: the one outside the region, the one already clamped
    // and the load tile 7 keep their words.
    ASSERT_EQ(state().tile_patches.size(), 2u);
    EXPECT_EQ(state().tile_patches.at(wrap).unpatched, original_wrap);
    EXPECT_EQ(state().tile_patches.at(wrap).patched, original_wrap | 0x00080200u);
    EXPECT_EQ(state().tiles[0].cms, 2);
    EXPECT_EQ(state().tiles[0].masks, 4);
    EXPECT_EQ(state().tiles[0].maskt, 5);

    // A second walk finds the words patched and keeps the first records.
    walk();
    EXPECT_EQ(state().tile_patches.size(), 2u);
    EXPECT_EQ(state().tile_patches.at(mirror).unpatched, original_mirror);

    // Switched off: words still as patched go back; one the game rewrote since stays.
    rdram.word(mirror, 0x01234567);
    velkor_context ctx{};
    // ctx stays zero, so no list address is given: with the generator off, generate_textures
    // restores the recorded words instead of making textures, and empties the records.
    set_enabled(false);
    generate_textures(rdram.base(), &ctx);
    EXPECT_EQ(rdram.word(wrap), original_wrap);
    EXPECT_EQ(rdram.word(mirror), 0x01234567u);
    EXPECT_TRUE(state().tile_patches.empty());
}

TEST_F(HiresFontWalk, ABranchToARegionStartOpensItAndDoesNotComeBack) {
    ListBuilder target(rdram, region_start & 0xFFFFFF);
    target.set_tile(0, 0, 2, 1, 0).end();
    list.branch(region_start).set_tile(1, 0, 2, 1, 0).end();
    walk();
    EXPECT_TRUE(state().in_font_region);
    EXPECT_EQ(state().tile_patches.size(), 1u);
    EXPECT_EQ(state().tiles[1].line, 0) << "the command after the branch ran";
}

TEST_F(HiresFontWalk, ExtendedCommandsCaptureAndSkipTheirLength) {
    rdram.bytes(image_at, ia4_image(3));
    // No texture or triangle command follows, so the one capture can only come from the extended
    // draw, which names tile 3 in its second word.
    list.call(region_start).ia4_load(image_at, 3);
    // Sub-command 2 draws tile 3 and is 24 bytes long: the end of list inside it is skipped.
    list.command(0x64000002, 3).command(0xB8000000, 0).command(0xB8000000, 0);
    // Sub-command 50 is 8 bytes: the set-tile after it runs.
    list.command(0x64000032, 0).set_tile(4, 0, 2, 9, 0).end();
    walk();
    EXPECT_EQ(state().captured_tiles.size(), 1u);
    EXPECT_EQ(state().tiles[4].line, 9);
}

TEST_F(HiresFontWalk, DepthAndTheCommandBudgetEndSelfCallingAndSelfBranchingLists) {
    // Each level runs its call and the move-word after it: levels 0 to 12.
    list.call(0x80000000 | list_at).command(0xBC000006 | (3 << 10), 0x00123456).end();
    walk();
    // The move-word's offset is 3 x 4 = 12 for segment 3. Seeing the value shows that a level goes
    // on with its own list after the nested call.
    EXPECT_EQ(state().segments[3], 0x123456u);
    // The end of list is not counted: 13 levels of two commands take 26.
    EXPECT_EQ(state().command_budget, 1000000u - 13 * 2);

    SetUp();
    ListBuilder loop(rdram, 0x300000);
    // A branch adds no depth, so this list would run for ever if the budget did not stop it.
    loop.branch(0x80300000);
    ListBuilder outer(rdram, list_at);
    outer.call(0x80300000).set_tile(5, 0, 2, 7, 0).end();
    walk();
    EXPECT_EQ(state().command_budget, 0u);
    EXPECT_EQ(state().tiles[5].line, 0) << "the walk went on after the budget ran out";
}

// Pseudo-random console-order bytes; each seed gives tiles no other test draws.
std::vector<uint8_t> noise(uint32_t seed, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        // Unsigned arithmetic wraps as intended, and the top byte is taken because the low bits of
        // such a generator repeat soon. The fixed hashes below rest on this sequence and on the
        // seeds.
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

uint64_t fnv1a(const uint8_t* bytes, size_t count) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < count; i++) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

// Loads of every shape the walk handles, each drawn inside a region: what it captures (hash, width,
// height) and the TMEM image it leaves are fixed.
TEST_F(HiresFontWalk, LoadsAndDrawsOfAFixedFrameGiveTheirKnownCapturesAndTmem) {
    struct Case {
        const char* name;
        std::function<void(ListBuilder&)> draws; // after the image is in place and the region open
        std::vector<std::array<uint64_t, 3>> captured;
        uint64_t tmem;
    };
    const Case cases[] = {
        {"16-bit load of a 16 x 16 IA 4-bit tile",
         [](ListBuilder& l) { l.ia4_tile(image_at); },
         {{0x288363EE523BF067ull, 16, 16}}, 0x0A23A31CCB8E9748ull},
        {"unaligned image, 8-bit, two words a row, 12-byte rows",
         [](ListBuilder& l) {
             // 160 texels of one byte are 20 words; two words a row make 10 rows. The tile reads
             // 12 of each row's 16 bytes, and the image starts 2 bytes off a word boundary.
             l.texture_image(1, 16, image_at + 2).set_tile(7, 4, 1, 0, 0).load_block(7, 159, 1024);
             l.set_tile(0, 4, 1, 2, 0).tile_size(0, 11 * 4, 9 * 4).texture(0, true).triangle();
         },
         {{0xDA2C8A5DE540EB08ull, 12, 10}}, 0x2B0C2CE748EED538ull},
        {"a load that wraps past the end of TMEM",
         [](ListBuilder& l) {
             // TMEM has 512 words, so 16 words from 500 on fill 500 to 511 and then 0 to 3.
             l.texture_image(2, 1, image_at).set_tile(7, 3, 2, 0, 500).load_block(7, 63, 2048);
             l.set_tile(0, 3, 0, 1, 500).tile_size(0, 60, 60).texture(0, true).triangle();
         },
         {{0x3BE52D9DF97EB346ull, 16, 16}}, 0x2F1B94B7F06DB947ull},
        {"rows of 20 bytes at line 3, the first crossing the end of TMEM",
         [](ListBuilder& l) {
             // 48 texels of 2 bytes are 12 words, and 683 is 2048 / 3 rounded up: three words a
             // row, four rows. Row 0 lies in words 510, 511 and 0. The 40 texels of 4 bits use 20
             // of a row's 24 bytes.
             l.texture_image(2, 1, image_at).set_tile(7, 3, 2, 0, 510).load_block(7, 47, 683);
             l.set_tile(0, 3, 0, 3, 510).tile_size(0, 39 * 4, 3 * 4).texture(0, true).triangle();
         },
         {{0x3EA19CA2355223E3ull, 40, 4}}, 0x22D55793157443DDull},
        {"a load tile with a line leaves gaps a wider tile reads",
         [](ListBuilder& l) {
             l.texture_image(2, 32, image_at).set_tile(7, 3, 2, 2, 0);
             l.command(0xF3000000 | (4 << 12) | 1, 0x07000000 | (51 << 12) | 1024);
             l.set_tile(0, 3, 0, 4, 0).tile_size(0, 31 * 4, 5 * 4).texture(0, true).triangle();
             // 48 texels need three words a row, and the third was never loaded, so this draw is
             // not captured; the 32 texels above need just the two loaded ones.
             l.set_tile(1, 3, 0, 4, 0).tile_size(1, 47 * 4, 5 * 4).texture(1, true).triangle();
         },
         {{0x7E2659C552D2EE79ull, 32, 6}}, 0x52F5689789742FB3ull},
        {"a 32-bit load forgets TMEM; a 4-bit load of 8 words",
         [](ListBuilder& l) {
             l.ia4_load(image_at).texture_image(3, 8, image_at).set_tile(7, 0, 3, 0, 0).load_block(7, 7, 2048);
             l.texture_image(0, 32, image_at + 0x400).set_tile(7, 3, 0, 0, 0).load_block(7, 127, 2048);
             // Eight words were loaded and 16 rows need 16, so this draw is refused; with 28 / 4 +
             // 1 = 8 rows the next one fits.
             l.set_tile(0, 3, 0, 1, 0).tile_size(0, 60, 60).texture(0, true).triangle();
             l.tile_size(0, 60, 28).triangle();
         },
         {{0x76ED25B643F7F8A8ull, 16, 8}}, 0x3399AA499ED0176Eull},
        {"loads whose last texel is before the first or past 2047",
         [](ListBuilder& l) {
             l.texture_image(2, 1, image_at).set_tile(7, 3, 2, 0, 0);
             // The first texel is 10 and the last 5. The next load ends at 2048, one past the
             // limit. Neither counts as a load, so the draw captures nothing.
             l.command(0xF3000000 | (10 << 12), 0x07000000 | (5 << 12) | 2048);
             l.load_block(7, 2048, 2048).set_tile(0, 3, 0, 1, 0).tile_size(0, 60, 60).texture(0, true).triangle();
         },
         {}, 0xB93A0C83CE3B6325ull},
    };
    uint32_t seed = 0x5EED;
    for (const Case& c : cases) {
        SetUp();
        // A new seed per case matters: the hashes known from earlier cases survive SetUp, and a
        // repeated image would not be captured.
        rdram.bytes(image_at, noise(seed++, 0x1000));
        walk_in_region(c.draws);
        std::vector<std::array<uint64_t, 3>> captured;
        for (const auto& [hash, tile] : state().captured_tiles) captured.push_back({hash, tile.width, tile.height});
        std::sort(captured.begin(), captured.end());
        const uint64_t tmem = fnv1a(state().tmem.data(), state().tmem.size());
        EXPECT_EQ(captured, c.captured) << c.name;
        EXPECT_EQ(tmem, c.tmem) << c.name;
    }
}

// Known hashes outlive a test: each case draws images of its own.
TEST_F(HiresFontWalk, ARepeatedDrawIsDecidedAgainOnceWhatItReadsChanges) {
    constexpr uint32_t other = image_at + 0x1000;
    struct Case {
        const char* name;
        std::function<void(ListBuilder&)> draws;
        size_t captured;
    };
    // The counts are numbers of distinct hashes, as a tile seen before is not captured again. A
    // smaller size and another TLUT mode give a new hash for the same texels, and so does new data
    // behind an unchanged descriptor.
    const Case cases[] = {
        {"the same load drawn twice", [](ListBuilder& l) { l.ia4_tile(image_at).ia4_tile(image_at); }, 1},
        {"new texels in the same place", [](ListBuilder& l) { l.ia4_tile(image_at).ia4_tile(other); }, 2},
        {"another size", [](ListBuilder& l) { l.ia4_tile(image_at).tile_size(0, 60, 28).triangle(); }, 2},
        {"another TLUT mode", [](ListBuilder& l) { l.ia4_tile(image_at).command(0xEF008000, 0).triangle(); }, 2},
        {"forgotten by a load tile, then the same texels loaded again",
         [](ListBuilder& l) {
             // The load tile forgets TMEM, so the first triangle captures nothing. That refusal
             // must not stick: once the same texels are loaded again, the same draw counts.
             l.ia4_load(image_at).command(0xF4000000, 0x07000000).texture(0, true).triangle();
             l.ia4_tile(image_at);
         },
         1},
    };
    uint32_t seed = 0xDEC1;
    for (const Case& c : cases) {
        SetUp();
        rdram.bytes(image_at, noise(seed++, 128));
        rdram.bytes(other, noise(seed++, 128));
        walk_in_region(c.draws);
        EXPECT_EQ(state().captured_tiles.size(), c.captured) << c.name;
    }
}

TEST(HiresFontDecode, TexelsDecodeByTheirTable) {
    struct Case {
        uint8_t fmt, siz;
        std::vector<uint8_t> tmem; // first bytes of TMEM
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 2, {0xF8, 0x01}, 0xFFFF0000}, // RGBA 16-bit red, alpha bit set
        {0, 2, {0x00, 0x00}, 0x00000000},
        {0, 2, {0x84, 0x20}, 0x00838383}, // 16 in each channel: 16 x 255 / 31 = 131
        {3, 0, {0xF0}, 0xFFFFFFFF},       // IA 4-bit 0xF
        {3, 0, {0xE0}, 0x00FFFFFF},       // IA 4-bit 0xE
        {3, 1, {0x8F}, 0xFF888888},       // IA 8-bit
        {4, 1, {0x40}, 0x40404040},       // I 8-bit
        {4, 0, {0x30}, 0x33333333},       // I 4-bit
        {3, 2, {0x20, 0x90}, 0x90202020}, // IA 16-bit
    };
    for (const Case& c : cases) {
        GeneratorState& s = generator_state();
        s = GeneratorState();
        // The rest of TMEM is zero after the reset above; the bytes go in as the console orders
        // them, without the ^ 3 of emulated memory.
        std::copy(c.tmem.begin(), c.tmem.end(), s.tmem.begin());
        QELD::TileDescriptor d;
        d.fmt = c.fmt;
        d.siz = c.siz;
        d.line = 1;
        EXPECT_EQ(decode_tile(d, 1, 1)[0], c.expected) << int(c.fmt) << " " << int(c.siz);
    }
}

// Little-endian words of the header the renderer's reader expects for a 4 x 4 texture of 3 mips.
const uint32_t header_4x4[32] = {0x20534444, 124, 0x0002100F, 4, 4, 16, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0,          0,   0,          32, 0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000,
                                 0x00401008, 0,   0,          0,  0};

TEST(HiresFontDds, AOneTexelLevelGivesTheTwoHundredAndTwelveByteFile) {
    const std::vector<uint8_t> texel = {10, 20, 30, 200};
    std::vector<uint8_t> level0;
    for (int i = 0; i < 16; i++) level0.insert(level0.end(), texel.begin(), texel.end());
    const std::vector<uint8_t> file = dds_file(level0, 4, 4);
    std::vector<uint8_t> golden(128);
    std::memcpy(golden.data(), header_4x4, 128);
    // Texels of the 4 x 4, 2 x 2 and 1 x 1 levels: 128 + 21 x 4 = 212.
    for (int i = 0; i < 16 + 4 + 1; i++) golden.insert(golden.end(), texel.begin(), texel.end());
    ASSERT_EQ(file.size(), 212u);
    EXPECT_EQ(file, golden);

    QELD::DDS::Info info;
    ASSERT_EQ(QELD::DDS::readHeader(file.data(), file.size(), info), QELD::DDS::Error::None);
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.mipCount, 3u);
    EXPECT_NE(info.format, 0u);
}

TEST(HiresFontDds, AWideLevelHalvesToOneByOne) {
    const std::vector<uint8_t> level0(size_t(1024) * 32 * 4, 0x80);
    const std::vector<uint8_t> file = dds_file(level0, 1024, 32);
    QELD::DDS::Info info;
    ASSERT_EQ(QELD::DDS::readHeader(file.data(), file.size(), info), QELD::DDS::Error::None);
    EXPECT_EQ(info.mipCount, 11u);
    size_t pixels = 0;
    // Height reaches 1 after five halvings and is held there while the width goes on; without the
    // max the last five levels would count as 0 pixels.
    for (uint32_t w = 1024, h = 32, l = 0; l < 11; l++, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) pixels += w * h;
    EXPECT_EQ(pixels, 1024u * 32 + 512 * 16 + 256 * 8 + 128 * 4 + 64 * 2 + 32 + 16 + 8 + 4 + 2 + 1);
    EXPECT_EQ(file.size(), 128 + 4 * pixels);
}

TEST(HiresFontDds, TheReductionWeighsColoursByAlpha) {
    // One opaque pixel among three transparent ones keeps its colour at a quarter of the alpha.
    EXPECT_EQ(reduce_level({200, 100, 50, 255, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0}, 2, 2),
              (std::vector<uint8_t>{200, 100, 50, 64}));
    // With no alpha at all there is no weight to divide by, and the result is zero whatever the
    // colours were.
    EXPECT_EQ(reduce_level({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1, 0}, 2, 2), (std::vector<uint8_t>(4, 0)));
    // Two halves, alpha 100 and 50: (10 x 100 x 2 + 40 x 50 x 2 + 150) / 300 = 20.
    EXPECT_EQ(reduce_level({10, 0, 0, 100, 10, 0, 0, 100, 40, 0, 0, 50, 40, 0, 0, 50}, 2, 2),
              (std::vector<uint8_t>{20, 0, 0, 75}));
    // An odd edge repeats its last column.
    EXPECT_EQ(reduce_level({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, 3, 1).size(), 4u);
}

// Files of levels with odd sides, single rows and columns and random alpha hold fixed bytes.
TEST(HiresFontDds, FilesOfOddAndThinLevelsHoldTheirKnownBytes) {
    struct Case {
        uint32_t width, height;
        uint64_t fnv;
    };
    const Case cases[] = {{48, 40, 0x3381B324B8703B7Aull},
                          {7, 1, 0xFD677F7450D6B1BEull},
                          {1, 6, 0xD66A7C562279C81Eull},
                          {5, 3, 0x0617693660BB6A20ull},
                          {64, 64, 0x2745A990A7C4B110ull}};
    uint32_t seed = 0xDD5;
    for (const Case& c : cases) {
        // Seeds run on from case to case, so changing the order of the table changes the hashes.
        std::vector<uint8_t> level0 = noise(seed++, size_t(c.width) * c.height * 4);
        // A quarter of the texels wholly transparent, as font edges are.
        for (size_t i = 3; i < level0.size(); i += 16) level0[i] = 0;
        const std::vector<uint8_t> file = dds_file(level0, c.width, c.height);
        EXPECT_EQ(fnv1a(file.data(), file.size()), c.fnv) << c.width << " x " << c.height;
    }
}

TEST(HiresFontManifest, TheTextForNoneOneAndTwoHashes) {
    const std::string head = "{\n  \"configuration\": { \"autoPath\": \"qeld\", \"configurationVersion\": 3, \"hashVersion\": 5, "
                             "\"defaultOperation\": \"preload\", \"defaultShift\": \"none\" },\n  \"textures\": [";
    EXPECT_EQ(manifest_text({}), head + "\n  ]\n}\n");
    // Hashes are padded to 16 digits. The path is empty because autoPath makes the reader look for
    // a file named after the hash.
    EXPECT_EQ(manifest_text({0xabc}),
              head + "\n    { \"hashes\": { \"qeld\": \"0000000000000abc\" }, \"path\": \"\" }\n  ]\n}\n");
    const std::string two = manifest_text({0x0123456789abcdefull, 1});
    EXPECT_EQ(two, head + "\n    { \"hashes\": { \"qeld\": \"0123456789abcdef\" }, \"path\": \"\" },"
                          "\n    { \"hashes\": { \"qeld\": \"0000000000000001\" }, \"path\": \"\" }\n  ]\n}\n");

    // The renderer's reader resolves each hash to its file in the folder.
    velkor::test::TempFolder folder("hires_manifest");
    for (const char* name : {"0123456789abcdef.dds", "0000000000000001.dds"}) std::ofstream(folder.path() / name) << "x";
    QELD::ReplacementDatabase database(nlohmann::json::parse(two));
    EXPECT_EQ(database.configuration.hashVersion, 5u);
    EXPECT_EQ(database.configuration.autoPath, QELD::ReplacementAutoPath::Qeld);
    EXPECT_EQ(database.configuration.defaultOperation, QELD::ReplacementOperation::Preload);
    QELD::FileSystemDirectory files(folder.path());
    QELD::ReplacementLayerMap map;
    std::set<std::string> requested;
    database.resolvePaths(files, 0, map, requested);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(0x0123456789abcdefull).relativePath, "0123456789abcdef.dds");
    EXPECT_EQ(map.at(1).relativePath, "0000000000000001.dds");
}

/// A portable application folder in a temporary folder, and a texture cache that shows what
/// the renderer was handed.
class HiresFontPack : public testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(app.path());
        std::ofstream("portable.txt") << "";
        // Pack actions left queued by an earlier test are used up here, so handed() reports this
        // test's own.
        set_enabled(false);
        drain();
    }
    void TearDown() override {
        set_enabled(false);
        fs::current_path(previous);
    }
    fs::path root() const { return app.path() / "hires_font"; }
    fs::path v1() const { return root() / "v1"; }
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<fs::path> handed() {
        // set_enabled does not touch this cache itself; draining hands the queued change to it
        // before it is read.
        drain();
        std::vector<fs::path> folders;
        for (const auto& entry : cache.loadedDirectories()) folders.push_back(entry.dirOrZipPath);
        return folders;
    }
    void drain() {
        velkorui::renderer::apply_texture_pack_actions(enabled, disabled, cache, [](const std::string&) { return fs::path(); });
    }

    velkor::test::TempFolder app{"hires_app"};
    fs::path previous;
    std::unordered_set<std::string> enabled, disabled;
    QELD::test::FakeDevice device;
    vlarn::RenderWorker direct{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    QELD::ShaderLibrary library{false, false};
    // Declared last, so it is destroyed before the library, the workers and the device it was
    // given.
    QELD::TextureCache cache{&direct, &copy, 1, &library};
};

TEST_F(HiresFontPack, TheScanCleansUpBesideTheFolderAndListsItsTextures) {
    fs::create_directories(root() / "old" / "deep");
    std::ofstream(root() / "old" / "deep" / "f") << "x";
    std::ofstream(root() / "stray.txt") << "x";
    fs::create_directories(v1());
    // Two spellings of 0xabc count twice, zz parses as 0 and the name too long for 64 bits becomes
    // UINT64_MAX. The .tmp and .txt names are left out, hence four hashes.
    for (const char* name : {"abc.dds", "0abc.dds", "zz.dds", "123456789abcdef012345.dds", "abc.dds.tmp", "qeld.json.tmp",
                             "notes.txt"}) {
        std::ofstream(v1() / name) << "x";
    }
    std::ofstream(v1() / "qeld.json") << "old";
    scan_pack_folder();

    EXPECT_FALSE(fs::exists(root() / "old"));
    EXPECT_FALSE(fs::exists(root() / "stray.txt"));
    EXPECT_TRUE(fs::exists(v1() / "abc.dds.tmp"));
    EXPECT_EQ(pack_folder(), v1());
    const std::multiset<uint64_t> hashes(pack_hashes().begin(), pack_hashes().end());
    EXPECT_EQ(hashes, (std::multiset<uint64_t>{0xabc, 0xabc, 0, UINT64_MAX}));
    EXPECT_TRUE(is_known(0xabc));
    EXPECT_TRUE(is_known(0));
    const nlohmann::json manifest = nlohmann::json::parse(read(v1() / "qeld.json"));
    EXPECT_EQ(manifest["textures"].size(), 4u);
    EXPECT_TRUE(handed().empty());
}

TEST_F(HiresFontPack, TheKnownHashesHoldThousandsAndTheScanForgetsThem) {
    scan_pack_folder();
    // Half share their low bits, so they sit in one run of slots; 0 is among them.
    std::vector<uint64_t> hashes = {0};
    // Odd i differ from bit 32 up and end in the same 7; even i are spread over 64 bits by a
    // wrapping multiply. Together with 0 that makes 2000 different values.
    for (uint64_t i = 1; i < 2000; i++) hashes.push_back(i % 2 ? (i << 32) | 7 : i * 0x9E3779B97F4A7C15ull);
    for (uint64_t hash : hashes) EXPECT_TRUE(remember_hash(hash)) << hash;
    for (uint64_t hash : hashes) {
        ASSERT_TRUE(is_known(hash)) << hash;
        ASSERT_FALSE(remember_hash(hash)) << hash;
    }
    // 2001 was never added but ends in 7 too, so the search has to get through the run of slots
    // and still find nothing.
    EXPECT_FALSE(is_known((uint64_t(2001) << 32) | 7));
    EXPECT_FALSE(is_known(8));
    scan_pack_folder();
    EXPECT_FALSE(is_known(0));
    EXPECT_FALSE(is_known((uint64_t(1) << 32) | 7));
}

TEST_F(HiresFontPack, AFirstStartMakesTheFoldersAndAnEmptyManifest) {
    scan_pack_folder();
    EXPECT_TRUE(fs::is_directory(v1()));
    EXPECT_EQ(read(v1() / "qeld.json"), manifest_text({}));
    EXPECT_TRUE(pack_hashes().empty());
}

TEST_F(HiresFontPack, OnAndOffHandTheFolderOrNothingToTheRenderer) {
    scan_pack_folder();
    set_enabled(true);
    EXPECT_EQ(handed(), std::vector<fs::path>{v1()});
    set_enabled(false);
    EXPECT_TRUE(handed().empty());
    EXPECT_TRUE(fs::exists(v1() / "qeld.json"));
}

TEST_F(HiresFontPack, AManifestThatCannotBeWrittenLeavesTheOldOne) {
    scan_pack_folder();
    fs::create_directory(v1() / "qeld.json.tmp"); // nothing can be created under that name
    // Replaces the scan's manifest with a text that write_manifest does not produce, so that an
    // overwrite would show.
    std::ofstream(v1() / "qeld.json") << "kept";
    testing::internal::CaptureStderr();
    write_manifest();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(v1() / "qeld.json"), "kept");
    EXPECT_NE(err.find("[hires font] can't write "), std::string::npos) << err;
}

class HiresFontRun : public HiresFontPack {
protected:
    void SetUp() override {
        // Comes first because it moves into the temporary folder; the scan then makes v1 there and
        // forgets the hashes of earlier tests.
        HiresFontPack::SetUp();
        scan_pack_folder();
        generator_state() = GeneratorState();
        rdram.bytes(image_at, ia4_image(0));
        rdram.bytes(image_at + 0x1000, ia4_image(5));
        ListBuilder l(rdram, list_at);
        l.call(region_start).ia4_tile(image_at).ia4_tile(image_at + 0x1000).call(region_end).end();
        // The list's address goes in register 4, sign-extended as a 64-bit register holds a 32-bit
        // value: 0x80100000 becomes 0xFFFFFFFF80100000.
        ctx.gpr[4] = uint64_t(int64_t(int32_t(0x80000000u | list_at)));
    }
    std::string run() {
        testing::internal::CaptureStderr();
        generate_textures(rdram.base(), &ctx);
        return testing::internal::GetCapturedStderr();
    }
    std::vector<fs::path> files(const std::string& extension) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(v1())) {
            if (entry.path().extension() == extension) found.push_back(entry.path());
        }
        return found;
    }

    Rdram rdram;
    velkor_context ctx{};
};

TEST_F(HiresFontRun, TwoNewTilesBecomeTwoFilesAndTheManifest) {
    set_enabled(true);
    EXPECT_EQ(run(), "[hires font] 2 texture(s) made, 2 in the pack\n");
    ASSERT_EQ(files(".dds").size(), 2u);
    EXPECT_TRUE(files(".tmp").empty());
    for (const fs::path& file : files(".dds")) {
        const std::string bytes = read(file);
        QELD::DDS::Info info;
        ASSERT_EQ(QELD::DDS::readHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info),
                  QELD::DDS::Error::None);
        // 16 texels upscaled by 4; halving 64 down to 1 gives seven levels.
        EXPECT_EQ(info.width, 64u);
        EXPECT_EQ(info.mipCount, 7u);
        // Parsing the name and printing it again must give the same name, which holds just for the
        // padded 16-digit form.
        EXPECT_EQ(file.filename().string(), QELD::ReplacementDatabase::hashToString(
                                                QELD::ReplacementDatabase::stringToHash(file.stem().string())) + ".dds");
    }
    EXPECT_EQ(pack_hashes().size(), 2u);
    EXPECT_EQ(read(v1() / "qeld.json"), manifest_text(pack_hashes()));
    EXPECT_EQ(handed(), std::vector<fs::path>{v1()});
    // Everything is known now: nothing is made or printed, and the manifest stays.
    fs::remove(v1() / "qeld.json");
    EXPECT_EQ(run(), "");
    EXPECT_FALSE(fs::exists(v1() / "qeld.json"));
}

TEST_F(HiresFontRun, TheFilesOfTwoTilesHoldTheirKnownBytes) {
    set_enabled(true);
    run();
    std::map<std::string, uint64_t> found;
    for (const fs::path& file : files(".dds")) {
        const std::string bytes = read(file);
        // Keyed by name because the folder's order is not fixed. The bytes cover header, upscale
        // and mips, so a change in one of them shows here.
        found[file.filename().string()] = fnv1a(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(found, (std::map<std::string, uint64_t>{{"5f46b39d988d7faa.dds", 0xD62A450547C468A7ull},
                                                     {"8220a5c82bfdd2f3.dds", 0xA543BB543D1891F2ull}}));
}

TEST_F(HiresFontRun, AFileThatCannotBeWrittenIsReportedAndNotRetried) {
    set_enabled(true);
    // A pack folder that is gone (a file in its place): every texture fails.
    fs::remove_all(v1());
    std::ofstream(v1()) << "not a folder";
    const std::string err = run();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("[hires font] can't write " + v1().string() + "/"), std::string::npos) << err;
    EXPECT_TRUE(pack_hashes().empty());
    fs::remove(v1());
    fs::create_directory(v1());
    // The folder is usable again, yet the failed tiles stay known and are not tried a second time.
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(files(".dds").empty());
}

TEST_F(HiresFontRun, AFailedCloseLeavesNoFile) {
    // Find the hashes with a walk of their own, then forget them again by a new scan.
    generator_state().rdram = rdram.base();
    generator_state().command_budget = 1000000;
    // The walk alone writes no files, but it makes the hashes known; without the scan that
    // follows, the run would find nothing new.
    walk_display_list(0x80000000 | list_at, 0);
    std::vector<uint64_t> hashes;
    for (const auto& entry : generator_state().captured_tiles) hashes.push_back(entry.first);
    ASSERT_EQ(hashes.size(), 2u);
    scan_pack_folder();
    generator_state() = GeneratorState();
    // The first texture's temporary file writes to a full device.
    const fs::path final = v1() / (QELD::ReplacementDatabase::hashToString(hashes[0]) + ".dds");
    // A write through the link ends in a full-device error. The data may sit in the stream's
    // buffer until it is closed, so the failure can appear as late as that.
    fs::create_symlink("/dev/full", fs::path(final.string() + ".tmp"));
    set_enabled(true);
    const std::string err = run();
    EXPECT_NE(err.find("[hires font] can't write " + final.string() + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[hires font] 1 texture(s) made, 1 in the pack\n"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(final));
    // symlink_status looks at the link and not at /dev/full behind it, so this checks that the
    // link itself was removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(final.string() + ".tmp"))));
    EXPECT_EQ(pack_hashes(), std::vector<uint64_t>{hashes[1]});
}

TEST_F(HiresFontRun, AWhollyTransparentTileIsNeverWritten) {
    // Nibbles with bit 0 clear have alpha 0 in IA 4-bit.
    std::vector<uint8_t> clear(128, 0x24);
    rdram.bytes(image_at, clear);
    rdram.bytes(image_at + 0x1000, clear);
    set_enabled(true);
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(files(".dds").empty());
    EXPECT_EQ(generator_state().captured_tiles.size(), 1u);
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(generator_state().captured_tiles.empty()) << "a transparent tile was captured again";
}

} // namespace
} // namespace gvda::hires_font
