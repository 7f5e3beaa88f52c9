// Object state, animation, interaction-size and search utilities.
#include "game_test_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t pool = 0x8033D488;
// The object under test is slot 7 and the player slot 0, so a routine that takes one for the other
// reads the wrong memory and the test notices.
constexpr uint32_t obj = pool + 7 * 0x260;
constexpr uint32_t player = pool;
constexpr uint32_t current = 0x80361160;
constexpr gvda::testing::Range objects{pool, 240 * 0x260};

uint32_t slot(uint32_t k) { return pool + 0x260 * k; }

// Plants both global pointers, to the current object and to the player. Tests of routines that use
// either one have to call this before the routine.
void plant_current(Harness& h) {
    h.rdram.write_words(current, {obj});
    h.rdram.write_words(0x80361158, {player});
}

void set_frame(Harness& h, int16_t frame) {
    // The frame is a signed halfword with its high byte first: -2 is stored as FF FE.
    h.rdram.write(obj + 0x40, {static_cast<uint8_t>(frame >> 8), static_cast<uint8_t>(frame)});
}

} // namespace

TEST(Group16_139, StateChangeRecordsTheStateAndRestartsItsTimer) {
    Fake<fn::func_8029FD8C> restart;
    Harness h;
    plant_current(h);
    h.args({6}).call(func_8029FDB4, {objects});
    // The state is kept in two words, and both must change together. The timer is left to the
    // restart routine, which is faked here, so only the call to it is checked.
    EXPECT_EQ(h.rdram.word(obj + 0x14C), 6u);
    EXPECT_EQ(h.rdram.word(obj + 0x18C), 6u);
    EXPECT_EQ(restart.calls().size(), 1u);
}

TEST(Group16_139, AnimationStarts) {
    {
        Fake<fn::func_8037C658> start;
        Harness h;
        plant_current(h);
        h.rdram.write_words(obj + 0x120, {0x05001000});
        h.args({3}).call(func_8029F464);
        ASSERT_EQ(start.calls().size(), 1u);
        // The start routine gets the address of the table entry and not its content: 0x05001000 +
        // 4 x 3. The segmented address is passed on unresolved.
        EXPECT_EQ(start.calls()[0].a[0], obj);
        EXPECT_EQ(start.calls()[0].a[1], 0x0500100Cu);
    }
    {
        // The fake clears the frame as a real start might, so 17 survives only if it is written
        // after the call.
        Fake<fn::func_8029F4B4> start([](uint8_t* r, velkor_context*) { sh(r, obj + 0x40, 0); });
        Harness h;
        plant_current(h);
        h.args({2, 17}).call(func_802A5248, {objects});
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], 2u);
        EXPECT_EQ(h.rdram.half(obj + 0x40), 17u); // set after the start
    }
    {
        Fake<fn::func_8029F4B4> start;
        Fake<fn::func_8029FEA4> hold;
        Harness h;
        plant_current(h);
        h.args({4}).call(func_802A52C4);
        ASSERT_EQ(call_log().size(), 2u);
        EXPECT_EQ(call_log()[0].callee, fn::func_8029F4B4);
        EXPECT_EQ(call_log()[0].a[0], 4u);
        EXPECT_EQ(call_log()[1].callee, fn::func_8029FEA4);
    }
}

TEST(Group16_139, FrameTests) {
    struct Case {
        int16_t frame;
        int32_t first, count;
        uint32_t equal, inside;
    } cases[] = {
        {5, 5, 1, 1, 1}, {5, 3, 3, 0, 1}, {5, 3, 2, 0, 0}, {5, 5, 0, 1, 0}, {-2, -3, 2, 0, 1}, {5, 6, 4, 0, 0},
        {-2, -2, 1, 1, 1}, // the frame is signed
    };
    for (const Case& c : cases) {
        Harness h;
        plant_current(h);
        set_frame(h, c.frame);
        h.args({static_cast<uint32_t>(c.first)}).sets({reg::v0}).call(func_802A0008);
        EXPECT_EQ(h.v0(), c.equal) << c.frame << " " << c.first;
        h.args({static_cast<uint32_t>(c.first), static_cast<uint32_t>(c.count)}).sets({reg::v0}).call(func_802A0050);
        EXPECT_EQ(h.v0(), c.inside) << c.frame << " " << c.first << " " << c.count;
    }
}

TEST(Group16_139, FrameSoundPlaysAtMostOnce) {
    struct Case {
        int16_t frame;
        uint32_t a, b;
        // Either frame may trigger the sound. When both are the same frame, as in 4, 4, it must
        // still play once and not twice.
        size_t plays;
    } cases[] = {{4, 4, 4, 1}, {4, 4, 9, 1}, {9, 4, 9, 1}, {5, 4, 9, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_current(h);
        set_frame(h, c.frame);
        h.args({c.a, c.b, 0x50300081}).call(func_802A540C);
        ASSERT_EQ(sound.calls().size(), c.plays) << c.frame;
        if (c.plays != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50300081u);
        }
    }
}

TEST(Group16_139, ShowingAndHiding) {
    Harness h;
    plant_current(h);
    // Showing sets bit 0 and keeps the other bits of the halfword, so 0x1230 becomes 0x1231.
    h.rdram.write(obj + 2, {0x12, 0x30});
    h.call(func_8029F620, {objects});
    EXPECT_EQ(h.rdram.half(obj + 2), 0x1231u);
    Fake<fn::func_8029F66C> not_drawn;
    Fake<fn::func_8029F6BC> hidden;
    Fake<fn::func_802A05B4> out;
    h.call(func_802A057C);
    const std::vector<fn::Id> order = {fn::func_8029F66C, fn::func_8029F6BC, fn::func_802A05B4};
    ASSERT_EQ(call_log().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(call_log()[i].callee, order[i]);
    }
    for (uint32_t at = 0; at < 0x260; at += 4) h.rdram.write_words(obj + at, {0xA5A5A5A5}); // a write of any value shows
    h.call(func_802A3CEC);
    // An empty log here, after the three entries above, relies on each call starting the log
    // afresh.
    EXPECT_TRUE(call_log().empty());
}

TEST(Group16_139, InteractionSizesKeepTheFirstKindAndScaleEachTime) {
    constexpr uint32_t spec_a = 0x80330100, spec_b = 0x80330110;
    Fake<fn::func_802A05D4> join;
    Harness h;
    plant_current(h);
    h.rdram.write_words(spec_a, {0x11});
    // The four bytes are not all read alike. The first is unsigned and is scaled by the height
    // factor, 200 x 0.5 = 100, while the second is signed, so 0xFF ends up as 0xFFFFFFFF.
    h.rdram.write(spec_a + 4, {200, 0xFF, 2, 3});
    // The four sizes take the scales at +0x2C and +0x30 in turn: 100 x 2, 50 x 0.5, -20 x 2 and 10
    // x 0.5. A negative size stays negative.
    h.rdram.plant_table<int16_t>(spec_a + 8, {100, 50, -20, 10});
    h.rdram.write_words(spec_b, {0x22});
    h.rdram.write(spec_b + 4, {10, 7, 7, 7});
    h.rdram.plant_table<int16_t>(spec_b + 8, {1, 2, 3, 4});
    h.rdram.write_words(obj + 0x8C, {0x00000001});
    h.rdram.write_f32(obj + 0x2C, 2.0f);
    h.rdram.write_f32(obj + 0x30, 0.5f);
    h.args({obj, spec_a}).call(func_802A34A4, {objects});
    // The top flag added here marks the object as set up, and the bit already present is kept. On
    // the second call it makes the kind and the three plain values stay, while the sizes are
    // worked out again from the new spec and the new scale.
    EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x40000001u);
    EXPECT_EQ(h.rdram.word(obj + 0x130), 0x11u);
    EXPECT_EQ(h.rdram.word(obj + 0x180), 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.word(obj + 0x184), 2u);
    EXPECT_EQ(h.rdram.word(obj + 0x198), 3u);
    EXPECT_EQ(h.rdram.f32(obj + 0x1F8), 200.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x1FC), 25.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x200), -40.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x204), 5.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x208), 100.0f); // the byte unsigned
    EXPECT_EQ(join.calls().size(), 1u);

    h.rdram.write_f32(obj + 0x2C, 3.0f);
    h.args({obj, spec_b}).call(func_802A34A4, {objects});
    EXPECT_EQ(h.rdram.word(obj + 0x130), 0x11u);
    EXPECT_EQ(h.rdram.word(obj + 0x180), 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.f32(obj + 0x1F8), 3.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x1FC), 1.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x200), 9.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x204), 2.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x208), 5.0f);
    // The fake's own list goes on counting over both calls, so a total of 1 means that the second
    // call did not join the object again.
    EXPECT_EQ(join.calls().size(), 1u); // not again
}

TEST(Group16_139, ContactWithAnObjectOtherThanThePlayer) {
    struct Case {
        int16_t count;
        uint32_t touched;
        uint32_t result;
    } cases[] = {{1, slot(3), 1}, {1, player, 0}, {0, slot(3), 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_current(h);
        // With a count of 0 the pointer planted at +0x78 has to be ignored, even though it names a
        // valid object.
        h.rdram.write(obj + 0x76, {0, static_cast<uint8_t>(c.count)});
        h.rdram.write_words(obj + 0x78, {c.touched});
        h.rdram.write_words(c.touched + 0x134, {0x00000100});
        h.args({obj}).sets({reg::v0}).call(func_802A513C, {objects});
        EXPECT_EQ(h.v0(), c.result);
        // On contact the bits 0x0080C001 are added to what the touched object already holds, so
        // 0x100 becomes 0x0080C101. For the player, or with no contact, the word stays as it was.
        EXPECT_EQ(h.rdram.word(c.touched + 0x134), c.result ? 0x0080C101u : 0x100u);
    }
}

namespace {

constexpr uint32_t heads = 0x80370000;
constexpr uint32_t head4 = heads + 4 * 0x68;
constexpr uint32_t script = 0x13000100;
constexpr uint32_t script_kseg0 = 0x80210100;

// A working distance for the search tests: it takes two objects in a0 and a1, compares the three
// floats from +0xA0 and returns the result in f0.
void distance(uint8_t* r, velkor_context* c) {
    const uint32_t a = gpr(c, reg::a0), b = gpr(c, reg::a1);
    float sum = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        const float d = lwc1(r, b + 0xA0 + 4 * i) - lwc1(r, a + 0xA0 + 4 * i);
        sum += d * d;
    }
    set_f32(c, 0, std::sqrt(sum));
}

struct Candidate {
    uint32_t script;
    int16_t active;
    uint32_t carried;
    // The only coordinate planted. The searching object and the other two axes stay at 0, so x is
    // also the distance.
    float x;
};

// Builds a ring: the head links to slot 10, each object to the next slot through +0x60, and the
// last one back to the head, which is how a search knows it is done. An empty list would leave the
// head linked to itself. The table entry for 0x13 must be there as well, because the search is
// given the segmented script address while the objects hold the resolved one.
void plant_list(Harness& h, const std::vector<Candidate>& list) {
    h.rdram.write_words(0x8033B400 + 4 * 0x13, {0x00210000});
    h.rdram.write_words(0x803610E8, {heads});
    uint32_t previous = head4;
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t o = slot(10 + static_cast<uint32_t>(i));
        h.rdram.write_words(previous + 0x60, {o});
        h.rdram.write_words(o + 0x20C, {list[i].script});
        h.rdram.write(o + 0x74, {0, static_cast<uint8_t>(list[i].active)});
        h.rdram.write_words(o + 0x124, {list[i].carried});
        h.rdram.write_f32(o + 0xA0, list[i].x);
        previous = o;
    }
    h.rdram.write_words(previous + 0x60, {head4});
}

} // namespace

TEST(Group16_139, SearchFindsTheFirstNearMatchInListOrder) {
    Fake<fn::func_8029E2F8> measure(distance);
    Harness h;
    plant_current(h);
    plant_list(h, {{script_kseg0 + 4, 1, 1, 10},   // another kind
                   {script_kseg0, 1, 1, 500},      // exactly at the limit
                   {script_kseg0, 0, 1, 10},       // not active
                   {script_kseg0, 1, 0, 10},       // not carried
                   {script_kseg0, 1, 1, 300},      // the first match
                   {script_kseg0, 1, 1, 5}});      // nearer, but later
    h.args({script, f32_to_bits(500.0f)}).sets({reg::v0}).call(func_8029FC9C);
    // Slots 10 to 13 each fail one test: script, distance, active, carried. Slot 14 at 300 is the
    // first to pass, and the search stops there although slot 15 is nearer. The limit itself is
    // excluded, so 500 does not match.
    EXPECT_EQ(h.v0(), slot(14));
    // Only slots 11 and 14 are measured, which shows that script, active and carried are checked
    // before the distance.
    ASSERT_EQ(measure.calls().size(), 2u);
    EXPECT_EQ(measure.calls()[0].a[0], obj);
    EXPECT_EQ(measure.calls()[0].a[1], slot(11));

    // With a limit of 100, slot 14 is now too far and the search goes on to slot 15 at 5. With a
    // limit of 1 nothing is left, and the result is 0.
    h.args({script, f32_to_bits(100.0f)}).sets({reg::v0}).call(func_8029FC9C);
    EXPECT_EQ(h.v0(), slot(15));
    h.args({script, f32_to_bits(1.0f)}).sets({reg::v0}).call(func_8029FC9C);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group16_139, SearchOfABrokenListEndsAtTheBound) {
    Fake<fn::func_8029E2F8> measure(distance);
    Harness h;
    plant_current(h);
    plant_list(h, {{script_kseg0 + 4, 1, 1, 10}});
    // The object now links to itself and has another script, so neither a match nor the head can
    // end the walk. The search has to give up by its own bound, report the list on stderr and
    // return 0.
    h.rdram.write_words(slot(10) + 0x60, {slot(10)}); // never back to the head
    ::testing::internal::CaptureStderr();
    h.args({script, f32_to_bits(500.0f)}).sets({reg::v0}).call(func_8029FC9C);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("object list"), std::string::npos);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group16_139, PlayerInsideABoxLimitsIncluded) {
    struct Case {
        float x, z;
        uint32_t inside;
    } cases[] = {{-100, 50, 1}, {200, 300, 1}, {0, 100, 1}, {-100.5f, 100, 0}, {0, 300.5f, 0}, {0, 49, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_current(h);
        h.rdram.write_f32(player + 0xA0, c.x);
        h.rdram.write_f32(player + 0xA8, c.z);
        // The limits come as lowest x, highest x, lowest z, highest z, and are read as signed
        // halfwords: 0xFF9C is 65436 - 65536 = -100. A position exactly on a limit counts as
        // inside.
        h.args({0xFF9C, 200, 50, 300}).sets({reg::v0}).call(func_802A5034); // -100 as a halfword
        EXPECT_EQ(h.v0(), c.inside) << c.x << "," << c.z;
    }
    // every limit negative: -300 <= x <= -200, -50 <= z <= -10
    const Case negative[] = {{-250, -30, 1}, {-300, -50, 1}, {-199, -30, 0}, {-250, -9, 0}, {-301, -30, 0}, {-250, -51, 0}};
    // With both ends below zero, a limit read as unsigned or a swapped pair would show. The value
    // -199 is just past the upper x limit of -200, and -301 just past the lower one.
    for (const Case& c : negative) {
        Harness h;
        plant_current(h);
        h.rdram.write_f32(player + 0xA0, c.x);
        h.rdram.write_f32(player + 0xA8, c.z);
        h.args({static_cast<uint32_t>(-300), static_cast<uint32_t>(-200), static_cast<uint32_t>(-50), static_cast<uint32_t>(-10)})
            .sets({reg::v0})
            .call(func_802A5034);
        EXPECT_EQ(h.v0(), c.inside) << c.x << "," << c.z;
    }
}
