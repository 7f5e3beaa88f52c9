// ROM DMA read and audio-library helpers.
#include "../sub18/object_fixture.h"
#include "game_test_kit.h"

#include "velkor/pi.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Checks a ROM read routine and several audio helpers by planting memory, calling one routine and
// reading back its results. The ROM tests load a patterned image for their own scope, then either
// let the transfer run and compare bytes, or fake the DMA call and compare its arguments. The
// audio tests plant player, channel and list records and follow the order in which the routine
// hands them to faked callees.
constexpr uint32_t buffer = 0x80250000;
constexpr uint32_t queue = 0x80251000;
constexpr uint32_t io_block = 0x80252000;

std::vector<uint8_t> counting_rom(size_t n) {
    std::vector<uint8_t> rom(n);
    // Since 7 is odd, the byte values repeat only after 256 positions, so a copy shifted by a few
    // bytes is noticed.
    for (size_t i = 0; i < n; ++i) rom[i] = static_cast<uint8_t>(i * 7 + 3);
    return rom;
}

// Holds the ROM image for one test and empties it on leaving the scope, also when an ASSERT
// returns early, so no image is left for the next test.
struct RomScope {
    explicit RomScope(size_t n) { velkor::set_rom_contents(counting_rom(n)); }
    ~RomScope() { velkor::set_rom_contents({}); }
};

} // namespace

TEST(Group17_167, RomReadKeepsTheConsoleByteLanes) {
    RomScope rom(0x400);
    Fake<fn::osSendMesg_velkor> send;
    Harness h;
    h.rdram.write(buffer + 6, {0xAA, 0xAA});
    // Neither the offset 0x102 nor the length 6 is a multiple of four, so a copy in whole words
    // would misplace bytes or overwrite the 0xAA guard after the buffer.
    h.args({0x00000102, buffer, 6, queue}).stack_args({io_block}).call(func_803180C4, {{buffer, 6}});
    const std::vector<uint8_t> image = counting_rom(0x400);
    EXPECT_EQ(h.rdram.read(buffer, 6), std::vector<uint8_t>(image.begin() + 0x102, image.begin() + 0x108));
    EXPECT_EQ(h.rdram.byte(buffer + 6), 0xAAu);
    EXPECT_TRUE(send.calls().empty());
}

TEST(Group17_167, RomReadArgumentsToThePeripheralDma) {
    RomScope rom(0x400);
    Fake<fn::osInvalDCache_velkor> inval;
    Fake<fn::osPiStartDma_velkor> dma;
    Harness h;
    h.args({0x00000300, buffer, 0x100, queue}).stack_args({io_block}).call(func_803180C4);
    // DMA writes memory behind the CPU's data cache, so the whole destination must be invalidated
    // or stale lines could hide the new data.
    ASSERT_EQ(inval.calls().size(), 1u);
    EXPECT_EQ(inval.calls()[0].a[0], buffer);
    EXPECT_EQ(inval.calls()[0].a[1], 0x100u);
    ASSERT_EQ(dma.calls().size(), 1u);
    // The first four arguments travel in registers: message block, priority 0, direction 0 for a
    // read, and the device address. The other three go on the stack.
    EXPECT_EQ(dma.calls()[0].a, (std::array<uint32_t, 4>{io_block, 0, 0, 0x300}));
    EXPECT_EQ(dma.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{buffer, 0x100, queue}));
}

TEST(Group17_167, RomReadPastTheEndIsRefused) {
    RomScope rom(0x400);
    // 0x300 + 0x101 = 0x401 is one byte past the 0x400-byte image; the second length is far beyond
    // it.
    for (uint32_t length : {0x101u, 0x40000000u}) {
        Fake<fn::osPiStartDma_velkor> dma;
        Fake<fn::osSendMesg_velkor> send;
        Harness h;
        h.rdram.write(buffer, {0x55, 0x55, 0x55, 0x55});
        h.args({0x00000300, buffer, length, queue}).stack_args({io_block}).call(func_803180C4);
        EXPECT_TRUE(dma.calls().empty());
        EXPECT_EQ(h.rdram.read(buffer, 4), (std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55}));
        // A refused read still posts its message block to the queue, as a caller waiting there for
        // completion would otherwise block.
        ASSERT_EQ(send.calls().size(), 1u);
        EXPECT_EQ(send.calls()[0].a[0], queue);
        EXPECT_EQ(send.calls()[0].a[1], io_block);
        EXPECT_EQ(send.calls()[0].a[2], 0u);
    }
    // Up to the last byte is allowed.
    Fake<fn::osSendMesg_velkor> send;
    Harness h;
    // 0x10000300 is the cartridge address of offset 0x300, and 0x300 + 0x100 ends exactly at
    // 0x400, so the read goes through.
    h.args({0x10000300, buffer, 0x100, queue}).stack_args({io_block}).call(func_803180C4, {{buffer, 0x100}});
    EXPECT_TRUE(send.calls().empty());
    EXPECT_EQ(h.rdram.byte(buffer + 0xFF), counting_rom(0x400)[0x3FF]);
}

TEST(Group17_167, ReleasesMaskedChannels) {
    constexpr uint32_t player = 0x80222618, mine = 0x80230000, theirs = 0x80231000;
    struct Case {
        uint16_t mask;
        std::vector<uint32_t> released;
        std::vector<uint32_t> slots; // after, for slots 0..3
    };
    const Case cases[] = {
        {0x0000, {}, {mine, theirs, 0x80225BD8, mine + 0x100}},
        {0x000F, {mine, mine + 0x100}, {0x80225BD8, 0x80225BD8, 0x80225BD8, 0x80225BD8}},
        {0x0002, {}, {mine, 0x80225BD8, 0x80225BD8, mine + 0x100}}, // another player's channel: slot cleared only
        {0x0008, {mine + 0x100}, {mine, theirs, 0x80225BD8, 0x80225BD8}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031BAF0> release;
        Harness h;
        h.rdram.write_words(player + 0x2C, {mine, theirs, 0x80225BD8, mine + 0x100});
        h.rdram.write_words(mine + 0x40, {player});
        h.rdram.write_words(mine + 0x140, {player});
        h.rdram.write_words(theirs + 0x40, {0x80222758});
        // The set upper half shows that only the low 16 bits count as the mask.
        h.args({player, 0xFFFF0000u | c.mask}).call(func_8031BCD0, {{player + 0x2C, 64}, {mine + 0x40, 4}, {mine + 0x140, 4}});
        ASSERT_EQ(release.calls().size(), c.released.size());
        for (size_t i = 0; i < c.released.size(); ++i) {
            EXPECT_EQ(release.calls()[i].a[0], c.released[i]);
            EXPECT_EQ(h.rdram.word(c.released[i] + 0x40), 0u);
        }
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(h.rdram.word(player + 0x2C + 4 * i), c.slots[i]) << c.mask << " " << i;
        }
        EXPECT_EQ(h.rdram.word(theirs + 0x40), 0x80222758u);
    }
}

TEST(Group17_167, FreeLayerListSetUp) {
    std::vector<uint32_t> owners;
    Fake<fn::func_8031BF14> append([&owners](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t item = gpr(ctx, reg::a1);
        // The link must be zero and the back pointer at +8 filled in before the append, so both
        // are read during the call.
        EXPECT_EQ(lw(rdram, item), 0u); // free to be linked
        owners.push_back(lw(rdram, item + 8));
    });
    Harness h;
    h.rdram.write_words(0x80225C98, {1, 2, 3, 4});
    h.call(func_8031BF94, {{0x80225C98, 16}, {0x802241D8, 52 * 128}});
    // An empty circular list points to itself both ways. The faked append links nothing, so the
    // head still looks empty after 52 calls.
    EXPECT_EQ(h.rdram.word(0x80225C98), 0x80225C98u);
    EXPECT_EQ(h.rdram.word(0x80225C9C), 0x80225C98u);
    EXPECT_EQ(h.rdram.word(0x80225CA0), 0u);
    EXPECT_EQ(h.rdram.word(0x80225CA4), 0u);
    ASSERT_EQ(append.calls().size(), 52u);
    for (uint32_t i = 0; i < 52; ++i) {
        const uint32_t layer = 0x802241D8 + 128 * i;
        EXPECT_EQ(append.calls()[i].a[0], 0x80225C98u);
        EXPECT_EQ(append.calls()[i].a[1], layer + 0x70);
        EXPECT_EQ(owners[i], layer);
    }
    EXPECT_EQ(0x802241D8u + 52 * 128, 0x80225BD8u); // the records end at the dummy channel
}

TEST(Group17_167, ByteToVolume) {
    struct Case {
        uint32_t byte;
        float volume;
    };
    // The low byte is divided by 127 without a cap, so 255 gives about 2.008. Higher bits are
    // dropped: 0x100 gives 0 and 0xFFFFFF40 counts as 64.
    for (const Case& c : {Case{127, 1.0f}, Case{255, 255.0f / 127.0f}, Case{0x100, 0.0f}, Case{0xFFFFFF40, 64.0f / 127.0f}}) {
        Harness h;
        h.args({third, c.byte}).call(func_8031D068, {{third + 0x20, 4}});
        EXPECT_EQ(h.rdram.f32(third + 0x20), c.volume);
    }
}
