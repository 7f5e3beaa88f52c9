// Update command builder and reverb ring.
#include "sound_support.h"

#include <vector>

using namespace gvda;
using namespace sound_test;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t R = 0x80220DB0;
constexpr uint32_t ring_l = 0x80290000, ring_r = 0x80292000;
constexpr uint32_t buf_l = 0x80294000, buf_r = 0x80295000;
constexpr uint32_t list = 0x80296000, out = 0x80297000;
constexpr uint32_t p(uint32_t vram) { return vram - 0x80000000u; }

struct Reverb : Harness {
    Reverb(uint8_t enabled, uint8_t rate, int32_t length, int32_t next, uint8_t frame = 1) {
        rdram.write(R, {0x5A, enabled, 0, frame});
        rdram.plant_table<uint16_t>(R + 4, {0x1234, 0xABCD});
        rdram.write_words(R + 8, {static_cast<uint32_t>(next), 0, static_cast<uint32_t>(length), ring_l, ring_r, 0x80298000, 0x80299000});
        rdram.write(R + 0xF2, {rate});
    }
    uint32_t item(uint32_t update) { return R + 0x2C + 80 * rdram.byte(R + 3) + 20 * update; }
    void plant_item(uint32_t update, uint32_t start, int16_t la, int16_t lb) {
        rdram.write_words(item(update) + 4, {buf_l, buf_r, start});
        rdram.plant_table<int16_t>(item(update) + 0x10, {la, lb});
    }
};

} // namespace

TEST(Group12_160, RingPositions) {
    struct Case {
        int32_t length, next;
        uint32_t chunk;
        uint8_t rate;
        int16_t la, lb, samples;
        int32_t next_after;
    };
    const Case cases[] = {
        {1000, 980, 40, 1, 40, 40, 40, 20},
        {1000, 960, 40, 1, 80, 0, 40, 0},  // exactly to the end
        {1000, 100, 40, 1, 80, 0, 40, 140},
        {1000, 100, 160, 2, 160, 0, 80, 180},
        {1000, 100, 160, 0, 320, 0, 160, 260}, // a rate of 0 counts as 1
    };
    for (const Case& c : cases) {
        Fake<fn::osInvalDCache_velkor> inval;
        Reverb h(1, c.rate, c.length, c.next);
        h.rdram.write(R + 2, {1}); // skipping: no copies
        h.args({c.chunk, 2}).call(func_80314A30, {{R + 8, 4}, {h.item(2), 20}});
        const uint32_t it = h.item(2);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(it + 0x10)), c.la) << c.next;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(it + 0x12)), c.lb);
        EXPECT_EQ(h.rdram.word(it + 0x0C), static_cast<uint32_t>(c.next));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(R + 8)), c.next_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(it)), c.samples);
        EXPECT_EQ(h.rdram.half(it + 2), c.chunk);
        EXPECT_TRUE(inval.calls().empty());
    }
}

TEST(Group12_160, DownsampledOutputIsCopiedIntoTheRing) {
    struct Case {
        uint8_t rate, skip;
        bool copies;
    };
    for (const Case& c : {Case{2, 0, true}, Case{2, 3, false}, Case{1, 0, false}}) {
        Fake<fn::osInvalDCache_velkor> inval;
        Reverb h(1, c.rate, 1000, 0);
        h.rdram.write(R + 2, {c.skip});
        h.plant_item(1, 990, 20, 20); // 10 samples before the end, 10 after the wrap
        for (uint32_t j = 0; j < 48; ++j) {
            h.rdram.plant_table<int16_t>(buf_l + 2 * j, {static_cast<int16_t>(100 + j)});
            h.rdram.plant_table<int16_t>(buf_r + 2 * j, {static_cast<int16_t>(-100 - static_cast<int>(j))});
        }
        h.args({40, 1}).call(func_80314A30, {{R + 8, 4}, {h.item(1), 20}, {ring_l, 2000}, {ring_r, 2000}});
        ASSERT_EQ(inval.calls().size(), c.copies ? 1u : 0u);
        if (!c.copies) {
            EXPECT_EQ(h.rdram.half(ring_l + 2 * 990), 0u);
            continue;
        }
        EXPECT_EQ(inval.calls()[0].a[0], buf_l);
        EXPECT_EQ(inval.calls()[0].a[1], 640u);
        for (uint32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ring_l + 2 * (990 + i))), static_cast<int16_t>(100 + 2 * i)) << i;
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ring_r + 2 * (990 + i))), static_cast<int16_t>(-100 - 2 * static_cast<int>(i)));
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ring_l + 2 * i)), static_cast<int16_t>(120 + 2 * i)) << i; // j continues
        }
        EXPECT_EQ(h.rdram.half(ring_l + 2 * 10), 0u);
    }
}

namespace {

void notes_marker(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a2);
    sw(rdram, at, 0xEE000000 | gpr(ctx, reg::a1));
    sw(rdram, at + 4, gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, at + 8);
}

std::vector<Command> build(Reverb& h, uint32_t chunk, uint32_t update) {
    h.args({out, chunk, list, update}).sets({reg::v0}).call(func_80314F64, {{list, 0x400}, {R, 1}});
    return read_commands(h, list, h.v0());
}

} // namespace

TEST(Group12_160, CommandsWithoutReverb) {
    Fake<fn::func_80315590> notes(notes_marker);
    Reverb h(0, 1, 1000, 0);
    EXPECT_EQ(build(h, 160, 0), (std::vector<Command>{{0x020004C0, 640}, {0xEE0000A0, out}}));
    EXPECT_EQ(notes.calls()[0].a, (std::array<uint32_t, 4>{out, 160, list + 8, notes.calls()[0].a[3]}));
}

TEST(Group12_160, CommandsAtRateOne) {
    for (int16_t lb : {int16_t{0}, int16_t{40}}) {
        Fake<fn::func_80315590> notes(notes_marker);
        Reverb h(1, 1, 1000, 0);
        h.plant_item(3, 980, 40, lb);
        std::vector<Command> expected = {
            {0x08000740, 320}, {0x04000000, p(ring_l + 1960)}, {0x08000880, 320}, {0x04000000, p(ring_r + 1960)}};
        if (lb) {
            expected.insert(expected.end(), {{0x08000768, 280}, {0x04000000, p(ring_l)}, {0x080008A8, 280}, {0x04000000, p(ring_r)}});
        }
        expected.insert(expected.end(), {{0x0A000740, 0x04C00280}, {0x08000000, 640}, {0x0C009234, 0x07400740}, {0xEE0000A0, out},
                                         {0x08000000, 0x0740 << 16 | 40}, {0x06000000, p(ring_l + 1960)},
                                         {0x08000000, 0x0880 << 16 | 40}, {0x06000000, p(ring_r + 1960)}});
        if (lb) {
            expected.insert(expected.end(), {{0x08000000, 0x0768 << 16 | 40}, {0x06000000, p(ring_l)},
                                             {0x08000000, 0x08A8 << 16 | 40}, {0x06000000, p(ring_r)}});
        }
        EXPECT_EQ(build(h, 160, 3), expected) << lb;
        EXPECT_EQ(h.rdram.byte(R), 0x5Au); // the resampler flags stay
    }
}

TEST(Group12_160, CommandsWhenDownsampled) {
    for (uint16_t gain : {uint16_t{0x1234}, uint16_t{0x9000}}) {
        Fake<fn::func_80315590> notes(notes_marker);
        Reverb h(1, 2, 1000, 0);
        h.rdram.plant_table<uint16_t>(R + 4, {gain});
        h.plant_item(0, 987, 26, 54); // s & 7 = 3: m = 6; J = (6 + 26 + 15) & 0xFFF0 = 32
        const std::vector<Command> expected = {
            {0x08000740, 320}, {0x04000000, p(ring_l + 2 * 984)}, {0x08000880, 320}, {0x04000000, p(ring_r + 2 * 984)},
            {0x08000760, 288}, {0x04000000, p(ring_l)}, {0x080008A0, 288}, {0x04000000, p(ring_r)},
            {0x08000746, 0x04C0 << 16 | 320}, {0x055AABCD, p(0x80298000)},
            {0x08000886, 0x0600 << 16 | 320}, {0x055AABCD, p(0x80299000)},
            {0x08000000, 640}, {0x0C008000u + static_cast<uint32_t>(static_cast<int16_t>(gain)), 0x04C004C0},
            {0x0A0004C0, 0x07400280}, {0xEE0000A0, out},
            {0x08000000, 0x0740 << 16 | 640}, {0x06000000, p(buf_l)},
        };
        EXPECT_EQ(build(h, 160, 0), expected) << gain;
        EXPECT_EQ(h.rdram.byte(R), 0u);
    }
}
