// Paired child spawner, frame-driven size curve and small setters.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// This is the address of a pointer word, not of an object: the routines find obj through the value
// stored here.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;

} // namespace

// One call spawns two children with offsets of opposite sign. Variant 0 is replaced by 65 and
// stored back, and the second child's third argument is ten times the variant: 650 for 0, 30 for
// 3. The first child's is 0.
TEST(Group15_144, PairedChildren) {
    for (const int32_t variant : {0, 3}) {
        SCOPED_TRACE(variant);
        constexpr uint32_t first = 0x80320000, second = 0x80321000;
        int made = 0;
        // Hands out two different addresses in call order, so a value stored into the wrong child
        // would show.
        Fake<fn::func_8029EF64> spawn([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made++ == 0 ? first : second); });
        Fake<fn::func_802B98D4> scale;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(variant)});
        // The top byte, 2, is the record number; the set bits below it must be dropped.
        h.rdram.write_words(obj + 0x188, {0x02FFFFFF});
        // Records are five words, 20 bytes, so record 2 starts 40 bytes in. Its first word is the
        // offset, the next three are passed on by address, and the last goes to +0x1AC of both
        // children.
        const uint32_t record = 0x803306B4 + 40;
        h.rdram.write_words(record, {120, 1, 2, 3, 0x77});
        h.call(func_802B98FC, {{obj + 0x144, 4}, {first + 0x1AC, 4}, {second + 0x1AC, 4}});
        const int32_t m = variant == 0 ? 650 : 30;
        EXPECT_EQ(h.rdram.word(obj + 0x144), static_cast<uint32_t>(variant == 0 ? 65 : 3));
        // An assertion, because the loop below indexes the recorded calls.
        ASSERT_EQ(spawn.calls().size(), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            const auto& call = spawn.calls()[i];
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{i, 0, i * static_cast<uint32_t>(m), i == 0 ? static_cast<uint32_t>(-120) : 120u}));
            EXPECT_EQ(call.stack[0], obj);
            EXPECT_EQ(call.stack[1], 202u);
            EXPECT_EQ(call.stack[2], 0x13001B88u);
            EXPECT_EQ(scale.calls()[i].a[0], (i == 0 ? first : second) + 0x2C);
            EXPECT_EQ(scale.calls()[i].a[1], record + 4);
        }
        EXPECT_EQ(h.rdram.word(first + 0x1AC), 0x77u);
        EXPECT_EQ(h.rdram.word(second + 0x1AC), 0x77u);
    }
}

// The size is piecewise in the frame number: constant below 38, rising to 51, constant from 52 to
// 93, falling from 94 to 100, constant afterwards. The rise is 0.5 * (frame - 42) + 3 and the fall
// 0.25 * (101 - frame) + 1, with the product in float and the sum in double. Frame 51 gives 7.5,
// above the plateau of 7 that follows, and frame 94 gives 2.75.
TEST(Group15_144, SizeCurve) {
    struct Case {
        int16_t frame;
        int32_t timer;
        float size;
    };
    // f32 values: before 0.1, rise 0.5, full 7.0, fall 0.25, after 0.2; doubles 3.0 and 1.0
    const Case cases[] = {
        {37, 0, 0.1f},
        {38, 0, static_cast<float>(static_cast<double>(0.5f * -4.0f) + 3.0)},
        {42, 0, 3.0f},
        {51, 0, static_cast<float>(static_cast<double>(0.5f * 9.0f) + 3.0)},
        {52, 0, 7.0f},
        {93, 0, 7.0f},
        {94, 0, static_cast<float>(static_cast<double>(0.25f * 7.0f) + 1.0)},
        {100, 0, static_cast<float>(static_cast<double>(0.25f * 1.0f) + 1.0)},
        {101, 139, 0.2f},
        {101, 138, 0.2f},
        {-1, 0, 0.1f}, // the frame is signed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A0568> end;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        // The frame is a big-endian half, so the high byte goes first.
        h.rdram.write(obj + 0x40, {static_cast<uint8_t>(c.frame >> 8), static_cast<uint8_t>(c.frame)});
        h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(c.timer)});
        h.rdram.write_f32(0x80337BE0, 0.1f);
        h.rdram.write_f32(0x80337BE4, 0.5f);
        h.rdram.write_f64(0x80337BE8, 3.0);
        h.rdram.write_f32(0x80337BF0, 7.0f);
        h.rdram.write_f32(0x80337BF4, 0.25f);
        h.rdram.write_f64(0x80337BF8, 1.0);
        h.rdram.write_f32(0x80337C00, 0.2f);
        h.call(func_802BA458, {{obj + 0xF4, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.size);
        EXPECT_EQ(animation.calls()[0].a[0], 1u);
        // The ending call depends on the timer, not the frame: 139 triggers it and 138 does not,
        // both at frame 101.
        EXPECT_EQ(end.calls().size(), c.timer > 138 ? 1u : 0u);
    }
}

// The first setter acts on timer 0 alone; at timer 1 the height and the two global words must stay
// as they were.
TEST(Group15_144, Setters) {
    for (const int32_t timer : {0, 1}) {
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.call(func_802BA13C, {{obj + 0xA4, 4}, {0x80361188, 4}, {0x80361190, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), timer == 0 ? 20.0f : 100.0f);
        EXPECT_EQ(h.rdram.word(0x80361188), timer == 0 ? static_cast<uint32_t>(-2450) : 0u);
        EXPECT_EQ(h.rdram.word(0x80361190), timer == 0 ? static_cast<uint32_t>(-2450) : 0u);
    }
    // The two masks are complements within 16 bits, so together they show that bit 0x200 decides
    // and the other bits do not.
    for (const uint32_t buttons : {0x0200u, 0xFDFFu}) {
        constexpr uint32_t water = 0x80320000;
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, buttons); });
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(0x80361184, {water});
        h.call(func_802BA19C, {{obj + 0xF8, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0xF8), buttons & 0x200 ? 1u : 0u);
        // Runs on the same harness, so it sees the flag the previous call stored at +0xF8. 0xFCE0
        // is -800 as a signed half.
        h.call(func_802BA25C, {{water + 0x0C, 2}, {water + 0x18, 2}});
        EXPECT_EQ(h.rdram.half(water + 0x0C), buttons & 0x200 ? 0xFCE0u : 0u);
        EXPECT_EQ(h.rdram.half(water + 0x18), buttons & 0x200 ? 0xFCE0u : 0u);
    }
}
