// Object behaviour steps, fourth group.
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

// The object under test sits at this address in the emulated memory. The Object constructor stores
// it in the word at 0x80361160, and field offsets such as +0x14C in these tests count from here.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t linked = 0x80302000;
constexpr uint32_t child = 0x80310000;
constexpr uint32_t whole = 0x260;

// Prepares one current object for a step that takes no arguments. It makes each word from +0x88 to
// +0x1B0 recognisable, then offers word and f32 accessors relative to cur. A test sets just the
// fields its step depends on, so a field that still holds its fill value afterwards was not
// changed.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        // Each word gets a value built from its own offset, so +0x14C starts as 0x0100014C. The
        // halves can be told apart too: the word at +0x1B0 reads 0x0100 in its upper half and
        // 0x01B0 in its lower half.
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        // Offset 0x68 lies below the filled range, so the link survives whichever of the two
        // writes comes first.
        rdram.write_words(cur + 0x68, {linked});
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // Passes three ranges along with the function: the object, the child that some fakes return,
    // and the single word at 0x8032DF30 where func_802B65D0 stores that child.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {child, whole}, {0x8032DF30, 4}}); }
};

// The fill value of +0x14C. A step that leaves the state alone must leave this number, so it has
// to follow any change to the fill formula in Object.
constexpr int32_t untouched_state = 0x0100014C;

} // namespace

// The step takes its position from the linked object, lowers it by 75 and derives a vertical scale
// from the remaining height above home. Above home the scale grows by a tenth per unit, and below
// home it shrinks by the distance over a divisor read from memory.
TEST(Group12_131, FollowsTheLinkedObjectAndStretchesWithItsHeight) {
    struct Case {
        float y, home;
        float s;
    };
    // An arbitrary value planted at 0x80337A90, so the expected scale comes out right only if the
    // step reads its divisor from there.
    const double divisor = 1234.5678;
    // With y 300 and home 200 the height is 300 - 75 - 200 = 25, which gives 25 / 10 + 1 = 3.5.
    // With y 200 it is -75, which gives 1 - 75 / 1234.5678, about 0.939. The height is computed in
    // single precision, while the division and the addition use double before the result is
    // narrowed.
    const Case cases[] = {
        {275.0f, 200.0f, 1.0f},                                                          // exactly 75 above home
        {300.0f, 200.0f, static_cast<float>(25.0 / 10.0 + 1.0)},
        {276.3f, 200.0f, static_cast<float>(static_cast<double>(276.3f - 75.0f - 200.0f) / 10.0 + 1.0)},
        {200.0f, 200.0f, static_cast<float>(1.0 - 75.0 / divisor)},
        {-100.7f, 50.0f, static_cast<float>(1.0 - static_cast<double>(-(-100.7f - 75.0f - 50.0f)) / divisor)},
    };
    for (const Case& c : cases) {
        Object h;
        h.rdram.write_f64(0x80337A90, divisor);
        // Acts for the position copy by writing only the height. The value arrives during the
        // call, so the step has to subtract 75 after func_8029F0E0 returns, or the copy would
        // overwrite the result.
        Fake<fn::func_8029F0E0> copy{[&](uint8_t* rdram, velkor_context*) { gvda::swc1(rdram, cur + 0xA4, c.y); }};
        Fake<fn::func_8029F0C8> copy_dc;
        Fake<fn::func_8029F3D0> scale;
        h.f32(0x168, c.home);
        h.run(func_802B2494);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029F0E0, fn::func_8029F0C8, fn::func_8029F3D0}));
        EXPECT_EQ(copy.calls()[0].a[0], cur);
        EXPECT_EQ(copy.calls()[0].a[1], linked);
        EXPECT_EQ(copy_dc.calls()[0].a[0], cur);
        EXPECT_EQ(copy_dc.calls()[0].a[1], linked);
        EXPECT_EQ(h.f32(0xA4), c.y - 75.0f);
        ASSERT_EQ(scale.calls().size(), 1u);
        // The three scale factors arrive as raw float bits in a1 to a3, so the comparison is exact
        // to the last bit. Only the middle factor varies.
        EXPECT_EQ(scale.calls()[0].a,
                  (std::array<uint32_t, 4>{cur, f32_to_bits(1.0f), f32_to_bits(c.s), f32_to_bits(1.0f)}))
            << c.y;
    }
}

TEST(Group12_131, StateTableAndRandomScale) {
    {
        Object h;
        Fake<fn::func_802A3E30> table;
        h.run(func_802B3108);
        ASSERT_EQ(table.calls().size(), 1u);
        EXPECT_EQ(table.calls()[0].a[0], 0x80330420u);
    }
    // The samples cover 0, a middle value and one just below 1, which give scales of 2, about 2.6
    // and just under 4.
    for (float r : {0.0f, 0.3f, 0.99998474f}) {
        Object h;
        // Float results are returned in f0, so the fake puts the random number in float register
        // 0.
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, r); }};
        Fake<fn::func_8029F430> scale;
        h.run(func_802B37B8);
        ASSERT_EQ(scale.calls().size(), 1u);
        // The doubling is done in single precision and the addition of 2 in double, with one final
        // narrowing. Folding this into one precision could change the last bit.
        EXPECT_EQ(scale.calls()[0].f12, static_cast<float>(static_cast<double>(r * 2.0f) + 2.0)) << r;
    }
}

// One routine serves both kinds of state: state 0 runs the active calls, state 2 the passive ones.
// Spin decay, the angle update and the fixed values at +0xD8 and +0xDC apply to both.
TEST(Group12_131, SpinningObjectActiveAndPassiveStates) {
    struct Case {
        std::string name;
        int32_t state, timer, spin;
        uint32_t events, contact;
        int32_t spin_after, state_after;
        uint32_t events_after;
        std::vector<fn::Id> calls;
    };
    const std::vector<fn::Id> active = {fn::func_8029F430, fn::func_802B2BC8, fn::func_8029EDCC, fn::func_802A2320,
                                        fn::func_802A2348};
    // Takes the list by value, so appending the extra call leaves the shared active list unchanged
    // for the other rows.
    auto with = [](std::vector<fn::Id> v, fn::Id last) {
        v.push_back(last);
        return v;
    };
    // Spin loses 256 while it is high: 1280 becomes 1024, 1281 becomes 1025 and 5000 becomes 4744,
    // whereas 1024 and 1000 stay as they are. The event word 0x8000 is consumed in the passive
    // state only, where it also leads to func_802CA028; 0x7FFF has every lower bit set and
    // triggers nothing.
    const Case cases[] = {
        {"first frame", 0, 0, 1024, 0x4000, 0, 1024, 0, 0x4000, active},
        {"wall", 0, 3, 1280, 0x8000, 0x3, 1024, 1, 0x8000, active},
        {"floor", 0, 3, 1281, 0x8000, 0x1, 1025, 0, 0x8000, with(active, fn::func_802CA1E0)},
        {"passive", 2, 3, 5000, 0x7FFF, 0x3, 4744, 2, 0x7FFF, {fn::func_8029F430, fn::func_802A34A4}},
        {"passive event", 2, 3, 1000, 0x8000, 0x3, 1000, 2, 0,
         {fn::func_8029F430, fn::func_802A34A4, fn::func_802CA028}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A34A4> surface;
        Fake<fn::func_802CA028> release;
        Fake<fn::func_802B2BC8> ring;
        // Returns a usable object address, so anything the step does through the returned pointer
        // lands in the child range that run passes.
        Fake<fn::func_8029EDCC> trail{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A2348> ground;
        Fake<fn::func_802CA1E0> sound;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x118, static_cast<uint32_t>(c.spin));
        h.word(0xD4, 0x100);
        h.word(0x134, c.events);
        h.word(0xEC, c.contact);
        // A start value other than 70, which lets the check below tell the first active frame from
        // all the other rows.
        h.f32(0xB0, 1.5f);
        h.run(func_802B3600);
        EXPECT_EQ(callees(), c.calls) << c.name;
        EXPECT_EQ(scale.calls()[0].f12, 0.5f);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x118)), c.spin_after) << c.name;
        // The angle advances by the spin after its decay. In the wall row 0x100 + 1024 gives 1280;
        // adding the earlier spin of 1280 would give 1536.
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD4)), 0x100 + c.spin_after) << c.name;
        EXPECT_EQ(h.word(0xD8), 0xFFFFC000u);
        EXPECT_EQ(h.f32(0xDC), 165.0f);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << c.name;
        EXPECT_EQ(h.word(0x134), c.events_after) << c.name;
        // +0xB0 is set to 70 only when state and timer are both 0. Later active frames and the
        // passive rows keep 1.5.
        EXPECT_EQ(h.f32(0xB0), c.timer == 0 && c.state == 0 ? 70.0f : 1.5f) << c.name;
        if (c.state == 0) {
            // The last argument is -60 as a 32-bit word.
            EXPECT_EQ(ring.calls()[0].a, (std::array<uint32_t, 4>{3, 200, 80, 0xFFFFFFC4u}));
            EXPECT_EQ(trail.calls()[0].a[0], cur);
            EXPECT_EQ(trail.calls()[0].a[1], 0u);
            EXPECT_EQ(trail.calls()[0].a[2], 0x13002AF0u);
            EXPECT_EQ(ground.calls()[0].a[0], 78u);
        } else {
            EXPECT_EQ(surface.calls()[0].a[0], cur);
            EXPECT_EQ(surface.calls()[0].a[1], 0x8033042Cu);
        }
        // Whether the sound call happens is already fixed by the expected call list. The condition
        // only keeps calls()[0] from being read on an empty record.
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x38378081u);
        }
        if (!release.calls().empty()) {
            EXPECT_EQ(release.calls()[0].a[0], cur);
        }
    }
}

// After common preparation the step passes control to one of three routines chosen by +0x144.
// Values 0 and 1 have their own routine; 2 and -1 both fall through to the third, so a negative
// parameter is not treated like 0.
TEST(Group12_131, HandOverByParameter) {
    struct Case {
        int32_t parameter;
        fn::Id routine;
    };
    const Case cases[] = {{0, fn::func_802B45F4}, {1, fn::func_802B473C}, {2, fn::func_802B4A3C}, {-1, fn::func_802B4A3C}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_802B45F4> a;
        Fake<fn::func_802B473C> b;
        Fake<fn::func_802B4A3C> other;
        h.word(0x144, static_cast<uint32_t>(c.parameter));
        // Nonzero start values make the zero checks below prove that the step really clears both
        // fields.
        h.f32(0xB0, 3.0f);
        h.f32(0xB8, 4.0f);
        h.run(func_802B4BE8);
        // The animation call has to come before the chosen routine, and no second routine may run.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029F4B4, c.routine})) << c.parameter;
        EXPECT_EQ(animate.calls()[0].a[0], 12u);
        // Only the halfword at +0x1B0 is cleared. Its neighbour at +0x1B2 keeps 0x01B0 from the
        // fill, which a 32-bit store would wipe out.
        EXPECT_EQ(h.rdram.half(cur + 0x1B0), 0u);
        EXPECT_EQ(h.rdram.half(cur + 0x1B2), 0x01B0u);
        EXPECT_EQ(h.word(0x118), 0u);
        EXPECT_EQ(h.f32(0xB0), 0.0f);
        EXPECT_EQ(h.f32(0xB8), 0.0f);
    }
}

TEST(Group12_131, TurnEndsTheState) {
    // The value 2 shows that any nonzero result ends the turn, not just 1. With 0 the state keeps
    // its fill value.
    for (uint32_t done : {0u, 1u, 2u}) {
        Object h;
        Fake<fn::func_802B5AEC> turn{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, done); }};
        h.run(func_802B5C00);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 63u);
        EXPECT_EQ(turn.calls()[0].a[1], 512u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), done != 0 ? 0 : untouched_state);
    }
}

TEST(Group12_131, PublishesTheChildForTheAnchoredCamera) {
    struct Case {
        int32_t parameter;
        uint32_t model, script;
        bool sound;
    };
    // Parameter 2 selects model 122 and stays silent; 0 and 3 both take model 204 with its script
    // and the sound.
    const Case cases[] = {{2, 122, 0x13001714, false}, {0, 204, 0x130016E4, true}, {3, 204, 0x130016E4, true}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
        Fake<fn::func_802CA1E0> sound;
        h.word(0x144, static_cast<uint32_t>(c.parameter));
        // A negative number with distinct low digits, so the copy in the child matches only if the
        // whole 32-bit word is carried over.
        h.word(0x118, 0xFFFFF123);
        h.run(func_802B65D0);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], cur);
        EXPECT_EQ(spawn.calls()[0].a[1], c.model);
        EXPECT_EQ(spawn.calls()[0].a[2], c.script);
        // The address returned by the spawn call is stored in a global word, and the spin at
        // +0x118 is handed to the child as well.
        EXPECT_EQ(h.rdram.word(0x8032DF30), child);
        EXPECT_EQ(h.rdram.word(child + 0x118), 0xFFFFF123u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x80610081u);
        }
    }
}

TEST(Group12_131, ContactCounterAndWallStop) {
    struct Case {
        uint32_t contact;
        bool sound, wall;
    };
    // Bit 0 plays the sound and bit 1 handles the wall, independently of each other: 3 does both.
    // 0xFFFC sets every other bit of the low half and must do neither.
    const Case cases[] = {{0, false, false}, {0x1, true, false}, {0x2, false, true}, {0x3, true, true}, {0xFFFC, false, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802B41FC> counter;
        Fake<fn::func_802CA1E0> sound;
        h.word(0xEC, c.contact);
        h.word(0x150, 6);
        h.f32(0xB8, 7.0f);
        h.run(func_802B6730);
        EXPECT_EQ(h.rdram.half(cur + 0x1B0), 1u);
        ASSERT_EQ(counter.calls().size(), 1u);
        // The routine receives the address of the field at +0xF8, not the value stored there.
        EXPECT_EQ(counter.calls()[0].a[0], cur + 0xF8);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.contact;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50030081u);
        }
        // A wall contact raises +0x150 by one, from 6 to 7, and stops the motion value at +0xB8.
        // Without it both keep their start values.
        EXPECT_EQ(h.word(0x150), c.wall ? 7u : 6u) << c.contact;
        EXPECT_EQ(h.f32(0xB8), c.wall ? 0.0f : 7.0f) << c.contact;
    }
}

// Above D1 the object narrows in x and z; at or below D1 it flattens in y instead. The return
// value becomes 1 once the new height is under 0.5, and below D0 the spin also gains 128.
TEST(Group12_131, GrowAndShrinkReportsASmallObject) {
    // D0 .. D4 of the test's own choosing; the steps round differently in single precision.
    const double d[5] = {1.2, static_cast<double>(0.4f), 0.0333333333333, 0.0444444444444, 0.0777777777777};
    struct Case {
        float sx, sy, sz;
        int32_t blink;
        uint32_t v0;
    };
    // The third row hits D1 exactly, because D1 is 0.4f widened to double, and equality counts as
    // not wide. Its height drops from 0.57 to about 0.492 and reports 1. The last row only reaches
    // 0.6 - 0.0778, about 0.522, and reports 0.
    const Case cases[] = {
        {1.3f, 0.6f, 1.1f, 3, 0},   // wide: x and z shrink
        {1.1f, 0.9f, 1.1f, 2, 0},   // below D0: spins faster
        {0.4f, 0.57f, 0.3f, 9, 1},  // x at D1: y shrinks to 0.492..., below 0.5
        {0.2f, 0.5f, 0.3f, -5, 1},
        {0.2f, 0.6f, 0.3f, 0, 0},
    };
    for (const Case& c : cases) {
        Object h;
        for (uint32_t k = 0; k < 5; ++k) {
            // The five doubles lie next to each other, eight bytes apart, starting at 0x80337AE0.
            h.rdram.write_f64(0x80337AE0 + 8 * k, d[k]);
        }
        h.f32(0x2C, c.sx);
        h.f32(0x30, c.sy);
        h.f32(0x34, c.sz);
        h.word(0x118, 0x100);
        h.word(0xC8, 0x1000);
        h.word(0x17C, static_cast<uint32_t>(c.blink));
        h.f32(0xB0, 1.0f);
        h.f32(0xE4, -2.0f);
        h.sets({reg::v0});
        h.run(func_802B6878);
        // Both limits are compared in double, so the scale is widened before the test just as in
        // the step. The two conditions overlap: 1.1 is below D0 and still above D1.
        const bool faster = static_cast<double>(c.sx) < d[0];
        const bool wide = d[1] < static_cast<double>(c.sx);
        const int32_t spin = 0x100 + (faster ? 128 : 0);
        const float sy = wide ? c.sy : static_cast<float>(static_cast<double>(c.sy) - d[4]);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x118)), spin) << c.sx;
        // The rotation uses the spin after its increase: with x at 1.1 the spin is 0x180 and the
        // rotation ends at 0x1180.
        EXPECT_EQ(static_cast<int32_t>(h.word(0xC8)), 0x1000 + spin) << c.sx;
        // Compared as bits, because subtracting a double step and then narrowing can differ in the
        // last place from a subtraction done in floats.
        EXPECT_EQ(f32_to_bits(h.f32(0x2C)), f32_to_bits(wide ? static_cast<float>(static_cast<double>(c.sx) - d[2]) : c.sx));
        EXPECT_EQ(f32_to_bits(h.f32(0x34)), f32_to_bits(wide ? static_cast<float>(static_cast<double>(c.sz) - d[3]) : c.sz));
        EXPECT_EQ(f32_to_bits(h.f32(0x30)), f32_to_bits(sy)) << c.sx;
        EXPECT_EQ(h.f32(0xB0), wide ? 1.0f : 20.0f);
        EXPECT_EQ(h.f32(0xE4), wide ? -2.0f : 0.0f);
        // The blink value drops by 2 only while it is above 2, so 3 becomes 1 and 9 becomes 7,
        // while 2, 0 and -5 stay.
        EXPECT_EQ(static_cast<int32_t>(h.word(0x17C)), c.blink > 2 ? c.blink - 2 : c.blink) << c.blink;
        EXPECT_EQ(h.v0(), c.v0) << c.sx;
    }
}
