// Level placement spawning: byte angles and one placed object.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t child = 0x80300000;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// The low byte becomes the high byte of a signed 16-bit angle. The last step before each quarter
// snaps onto it: 0x3F gives 0x4000 instead of 0x3F00, and 0xFF gives 0.
TEST(Group16_176, TheByteAngle) {
    struct Case {
        uint32_t a0;
        int32_t angle;
    };
    const Case cases[] = {
        {0x00, 0},       {0x01, 0x100},    {0x3E, 0x3E00},  {0x3F, 0x4000},   {0x40, 0x4000},  {0x41, 0x4100},
        {0x7E, 0x7E00},  {0x7F, -0x8000},  {0x80, -0x8000}, {0xBF, -0x4000},  {0xC0, -0x4000}, {0xFE, -0x200},
        {0xFF, 0},       {0x1233F, 0x4000}, {0xFFFFFF40, 0x4000}, {0x1FF, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        h.args({c.a0}).sets({reg::v0}).call(func_802E20A0);
        EXPECT_EQ(h.v0(), u(c.angle)) << std::hex << c.a0;
    }
}

TEST(Group16_176, ThePlacedObject) {
    // Coordinates are cut to s16, so 0x18000 becomes -0x8000. The parameter's low half moves to
    // the upper half of the word, so 0x12345 gives 0x23450000.
    struct Case {
        uint32_t x, y, z, byte_angle, parameter;
        int32_t sx, sy, sz, yaw;
        uint32_t word;
    };
    const Case cases[] = {
        {100, u(-200), 300, 0x3F, 7, 100, -200, 300, 0x4000, 0x00070000},
        {0x18000, 0x7FFF, 0xFFFF8000, 0xC0, 0xFFFF, -0x8000, 0x7FFF, -0x8000, -0x4000, 0xFFFF0000},
        {0, 0, 0, 0x1FF, 0x12345, 0, 0, 0, 0, 0x23450000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte_angle);
        Harness h;
        h.rdram.write_words(child + 0x188, {0xDEADBEEF});
        Fake<fn::func_8029E9AC> spawn{[&](uint8_t* r, velkor_context* x) {
            // The parameter word must still be untouched during the spawn, since the object it
            // belongs to is known only from the spawn's return value.
            EXPECT_EQ(lw(r, child + 0x188), 0xDEADBEEFu);
            sub16::returns_v0(x, child);
        }};
        h.args({122, 0x13001234, c.x, c.y}).stack_args({c.z, c.byte_angle, c.parameter});
        h.call(func_802E2134, {{child + 0x188, 4}});
        ASSERT_EQ(spawn.calls().size(), 1u);
        const auto& call = spawn.calls()[0];
        EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0x80360E88, 0, 122, 0x13001234}));
        // The position comes first, then three angles of which just the middle one, the yaw, is
        // set from the byte angle.
        EXPECT_EQ(call.stack_words<6>(), (std::array<uint32_t, 6>{u(c.sx), u(c.sy), u(c.sz), 0, u(c.yaw), 0}));
        EXPECT_EQ(h.rdram.word(child + 0x188), c.word);
    }
}

TEST(Group16_176, NoBehaviourSpawnsNothing) {
    Harness h;
    Fake<fn::func_8029E9AC> spawn;
    // The zero second argument is the behaviour. The other arguments are ordinary values, so it
    // alone must stop the spawn.
    h.args({122, 0, 1, 2}).stack_args({3, 0x40, 5});
    h.call(func_802E2134);
    EXPECT_EQ(spawn.calls().size(), 0u);
}
