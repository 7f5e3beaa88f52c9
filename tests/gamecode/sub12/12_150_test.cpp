// Object behaviour routines between 0x802F6228 and 0x802F8C74.
#include "game_test_kit.h"
#include "object_steps.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <array>
#include <string>
#include <vector>

using namespace gvda;
using namespace object_steps;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t counter = 0x80302000;
constexpr uint32_t whole = 0x260;

struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        // Fills the fields with 0x01000000 plus the offset, so an untouched state at +0x14C reads
        // 0x0100014C. WalkerAlongItsRoute uses exactly that value for "state not changed".
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        // The object's +0x68 points to the counter object. NumberedSwitch depends on this link: it
        // plants its shared numbers in that object, and none of its fakes returns the address.
        rdram.write_words(cur + 0x68, {counter});
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {counter, whole}}); }
};

} // namespace

// +0x124 selects the step to run. Values outside 0 to 3, here 7 and -1, call nothing, yet +0x134
// is cleared for them as well, so the clearing does not belong to any one step.
TEST(Group12_150, SecondaryStateDispatcher) {
    struct Case {
        int32_t secondary;
        std::vector<fn::Id> calls;
    };
    const Case cases[] = {{0, {fn::func_802F6014}}, {1, {fn::func_8029F66C, fn::func_802A05B4}},
                          {2, {fn::func_802F6150}}, {3, {fn::func_802F60D8}}, {7, {}}, {-1, {}}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802F6014> s0;
        Fake<fn::func_8029F66C> hide;
        Fake<fn::func_802A05B4> out;
        Fake<fn::func_802F6150> s2;
        Fake<fn::func_802F60D8> s3;
        h.word(0x124, static_cast<uint32_t>(c.secondary));
        h.word(0x134, 0xFFFF);
        h.run(func_802F6228);
        EXPECT_EQ(callees(), c.calls) << c.secondary;
        EXPECT_EQ(h.word(0x134), 0u);
    }
}

TEST(Group12_150, AimAtThePointAheadOfTheReference) {
    // The negative heading checks the unsigned conversion: -0x2010 is 0xDFF0 as 16 bits and gives
    // index 0xDFF. Its cosine index, 3583 + 1024 = 4607, runs past one turn of 4096 entries.
    for (int16_t heading : {int16_t{0}, int16_t{0x4000}, int16_t{-0x2010}}) {
        Object h;
        plant_sine_table(h);
        Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xFFFF8765u); }};
        h.rdram.plant_table<int16_t>(ref + 0x1C, {heading});
        h.rdram.write_f32(ref + 0x20, 100.0f);
        h.rdram.write_f32(ref + 0x28, -50.0f);
        h.f32(0xA0, 10.0f);
        h.f32(0xA8, 20.0f);
        h.sets({reg::v0});
        h.run(func_802F7418);
        const uint32_t a = static_cast<uint16_t>(heading) >> 4;
        // The target lies 500 units from the reference along its heading, with sine for x and
        // cosine for z. At heading 0 it is (100, 450), so the angle function receives dz = 430
        // first and dx = 90 second.
        const float px = 100.0f + table_sine(a) * 500.0f, pz = -50.0f + table_sine(a + 1024) * 500.0f;
        ASSERT_EQ(angle.calls().size(), 1u);
        EXPECT_EQ(angle.calls()[0].f12, pz - 20.0f) << heading;
        EXPECT_EQ(angle.calls()[0].f14, px - 10.0f) << heading;
        // The angle comes back exactly as the callee returned it, with the upper half still set;
        // the routine must not cut it to 16 bits.
        EXPECT_EQ(h.v0(), 0xFFFF8765u);
    }
}

// The 256 replaces the fill pattern at +0x11C, and func_802A4120 must be called once.
TEST(Group12_150, SpinSetUp) {
    Object h;
    Fake<fn::func_802A4120> floor;
    h.run(func_802F7978);
    EXPECT_EQ(h.word(0x11C), 256u);
    EXPECT_EQ(floor.calls().size(), 1u);
}

// Switches share two words in the counter object: the number expected next and a reset flag.
// Pressing number 3 when 3 is expected raises the expectation to 4. Pressing 5 instead puts the
// expectation back to 1 and sets the flag, which returns pressed switches from state 1 to state 0.
// The wrong switch clears the flag once the reference is out of the 500 range.
TEST(Group12_150, NumberedSwitch) {
    struct Case {
        std::string name;
        int32_t state;
        uint32_t facing, near150, near500;
        uint32_t expected, reset;
        int32_t number;
        int32_t state_after;
        uint32_t expected_after, reset_after;
        std::vector<uint32_t> notes;
    };
    const Case cases[] = {
        {"in order", 0, 1, 1, 1, 3, 0, 3, 1, 4, 0, {0x806AA081}},
        {"out of order", 0, 1, 1, 1, 3, 0, 5, 2, 1, 1, {0x700E0081}},
        {"reset pending", 0, 1, 1, 1, 3, 1, 3, 0, 3, 1, {}},
        {"not facing", 0, 0, 1, 1, 3, 0, 3, 0, 3, 0, {}},
        {"too far", 0, 1, 0, 1, 3, 0, 3, 0, 3, 0, {}},
        {"pressed, waiting", 1, 1, 1, 1, 4, 0, 3, 1, 4, 0, {}},
        {"pressed, reset", 1, 1, 1, 1, 4, 1, 3, 0, 4, 1, {}},
        {"pressed, other flag", 1, 1, 1, 1, 4, 2, 3, 1, 4, 2, {}},
        {"wrong, near", 2, 1, 1, 1, 1, 1, 3, 2, 1, 1, {}},
        {"wrong, left", 2, 1, 1, 0, 1, 1, 3, 0, 1, 0, {}},
        {"other state", 4, 1, 1, 0, 1, 1, 3, 4, 1, 1, {}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802E55D0> facing{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.facing); }};
        // One fake serves two distance checks and picks its answer by the radius in a3: 150 for
        // pressing, and the other answer for the range that state 2 has to leave.
        Fake<fn::func_802E5208> within{[&](uint8_t*, velkor_context* ctx) {
            const uint32_t radius = gpr(ctx, reg::a3);
            set_v0(ctx, radius == 150 ? c.near150 : c.near500);
        }};
        Fake<fn::func_8031EB00> note;
        Fake<fn::func_802A05D4> in;
        Fake<fn::func_802A05B4> out;
        Fake<fn::func_802A390C> push;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x144, static_cast<uint32_t>(c.number));
        // Bits above the low 16 are set to show that the facing test receives the whole word.
        h.word(0xC8, 0x00011234);
        h.rdram.plant_table<int16_t>(ref + 0x1C, {0x7000});
        // Plants both shared words side by side: the expected number at +0xF4 and the reset flag
        // at +0xF8. State 1 reacts to a flag of exactly 1, so the row with 2 stays pressed.
        h.rdram.write_words(counter + 0xF4, {c.expected, c.reset});
        h.word(0x134, 0x8000);
        h.run(func_802F7D04);
        const std::string& tag = c.name;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << tag;
        EXPECT_EQ(h.rdram.word(counter + 0xF4), c.expected_after) << tag;
        EXPECT_EQ(h.rdram.word(counter + 0xF8), c.reset_after) << tag;
        ASSERT_EQ(note.calls().size(), c.notes.size()) << tag;
        for (size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(note.calls()[i].a[0], c.notes[i]);
            EXPECT_EQ(note.calls()[i].a[1], 0x803331F0u);
        }
        if (c.state == 0) {
            ASSERT_EQ(facing.calls().size(), 1u);
            EXPECT_EQ(facing.calls()[0].a[0], 0x00011234u);
            // The reference heading 0x7000 plus half a turn, 0x8000, gives 0xF000, so the test
            // compares the object's yaw with the direction opposite to the reference's.
            EXPECT_EQ(facing.calls()[0].a[1], 0xF000u);
            EXPECT_EQ(facing.calls()[0].a[2], 0x3000u);
            // The distance is tested once the facing test has passed, and also while a reset is
            // pending. The flag therefore blocks the press without skipping these tests.
            EXPECT_EQ(within.calls().size(), c.facing ? 1u : 0u) << tag;
        }
        // The case name decides the expected count here, so renaming "out of order" would break
        // the check.
        EXPECT_EQ(in.calls().size(), tag == "out of order" ? 1u : 0u) << tag;
        // State 2 makes this call on each run, whether or not the reference has already left the
        // range.
        EXPECT_EQ(out.calls().size(), c.state == 2 ? 1u : 0u) << tag;
        // The push and the clearing of +0x134 happen in every state, including the unhandled state
        // 4.
        ASSERT_EQ(push.calls().size(), 1u);
        EXPECT_EQ(push.calls()[0].f12, 150.0f);
        EXPECT_EQ(push.calls()[0].f14, 150.0f);
        EXPECT_EQ(h.word(0x134), 0u);
    }
}

// A run picks the route, sets the speed, follows the path, moves and then chooses a sound. If the
// first animation test passes and motion flag 0x4 is set, the sound is 0x506C0081 with a footstep
// object. Otherwise a second animation test decides whether 0x506A0081 is played.
TEST(Group12_150, WalkerAlongItsRoute) {
    struct Case {
        int32_t path;
        uint32_t flags;
        std::vector<uint32_t> anim; // results of the animation test, in turn
        std::vector<uint32_t> sounds;
        bool footstep;
        int32_t state_after;
    };
    const int32_t keep = 0x0100014C;
    const Case cases[] = {
        {0, 0x4, {1}, {0x506C0081}, true, keep},
        {0, 0x3, {1, 1}, {0x506A0081}, false, keep}, // bit 2 clear: tested again
        {0, 0x4, {0, 1}, {0x506A0081}, false, keep},
        {0, 0x4, {0, 0}, {}, false, keep},
        {-1, 0xFFFB, {1, 0}, {}, false, 0},
    };
    for (const Case& c : cases) {
        Object h;
        // Stands in for address translation: the route table's address maps to 0x80330000, and
        // other addresses keep their low 24 bits, so 0x07001230 becomes 0x80001230.
        Fake<fn::func_80277F50> address{[](uint8_t*, velkor_context* ctx) {
            const uint32_t a = gpr(ctx, reg::a0);
            set_v0(ctx, a == 0x07079068 ? 0x80330000u : (a & 0x00FFFFFF) | 0x80000000u);
        }};
        // The path follower reads its path at +0xFC and writes the yaw toward the point into +0x10C.
        uint32_t path_seen = 0;
        Fake<fn::func_802A2C5C> path{[&](uint8_t* rdram, velkor_context* ctx) {
            path_seen = lw(rdram, cur + 0xFC);
            sw(rdram, cur + 0x10C, 0x00002345);
            set_v0(ctx, static_cast<uint32_t>(c.path));
        }};
        Fake<fn::func_802E4E90> motion{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.flags); }};
        Fake<fn::func_8029F464> animate;
        size_t k = 0;
        // Hands out the listed results in turn and 9 after they run out. The call count is
        // compared with the list below, so an extra test would be noticed.
        Fake<fn::func_8029FF04> ended{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, k < c.anim.size() ? c.anim[k++] : 9); }};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029EDCC> spawn;
        // Entry 2 of a table of 4-byte addresses, at 2 * 4 = 8, matching the index 2 planted at
        // +0xF8.
        h.rdram.write_words(0x80330000 + 8, {0x07001230});
        h.word(0xF8, 2);
        h.f32(0x1AC, 6.5f);
        // An old yaw that differs from the one the follower writes. Copying it to +0xC8 before the
        // follower ran would leave 0xFFFF4000 there.
        h.word(0x10C, 0xFFFF4000);
        h.run(func_802F8808);
        ASSERT_EQ(address.calls().size(), 2u);
        EXPECT_EQ(address.calls()[0].a[0], 0x07079068u);
        EXPECT_EQ(address.calls()[1].a[0], 0x07001230u);
        EXPECT_EQ(h.word(0xFC), 0x80001230u);
        // The speed comes from the object's own value at +0x1AC.
        EXPECT_EQ(h.f32(0xB8), 6.5f);
        EXPECT_EQ(path_seen, 0x80001230u); // the route was set before the follower ran
        EXPECT_EQ(h.word(0xC8), 0x00002345u); // the yaw the follower wrote
        EXPECT_EQ(ended.calls().size(), c.anim.size()) << c.flags;
        ASSERT_EQ(sound.calls().size(), c.sounds.size()) << c.flags;
        for (size_t i = 0; i < c.sounds.size(); ++i) {
            EXPECT_EQ(sound.calls()[i].a[0], c.sounds[i]);
        }
        ASSERT_EQ(spawn.calls().size(), c.footstep ? 1u : 0u);
        if (c.footstep) {
            EXPECT_EQ(spawn.calls()[0].a[0], cur);
            EXPECT_EQ(spawn.calls()[0].a[1], 0u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13002D7Cu);
        }
        ASSERT_EQ(animate.calls().size(), c.path == -1 ? 1u : 0u);
        if (c.path == -1) {
            EXPECT_EQ(animate.calls()[0].a[0], 0u); // the route's end: animation 0
        }
        // A follower result of -1 sets the state to 0; the other rows must leave the fill pattern
        // in place.
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after);
    }
}

// Order matters here: func_802A0474 runs first, then the animation is set, then func_802A05D4. The
// routine also clears flag 0x10, turning 0x0031 into 0x0021, resets +0x124 to 0, sets the speed to
// 3.0 and enters state 4.
TEST(Group12_150, BackToWalking) {
    Object h;
    Fake<fn::func_802A0474> drop;
    Fake<fn::func_8029F464> animate;
    Fake<fn::func_802A05D4> in;
    h.rdram.plant_table<uint16_t>(cur + 0x02, {0x0031});
    h.run(func_802F8C74);
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A0474, fn::func_8029F464, fn::func_802A05D4}));
    EXPECT_EQ(h.rdram.half(cur + 0x02), 0x0021u);
    EXPECT_EQ(animate.calls()[0].a[0], 0u);
    EXPECT_EQ(h.word(0x124), 0u);
    EXPECT_EQ(h.f32(0xB8), 3.0f);
    EXPECT_EQ(h.word(0x14C), 4u);
}
