// Defeat sequence, launched object, growing spark, swimmers and a room-bound ring.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
constexpr uint32_t other = 0x80300400; // partner or parent

// The second object is included because the launch handler also writes the state words of the
// partner it finds through 0x6C.
const std::initializer_list<Range> changes = {{object, 0x260}, {other, 0x260}};

struct Kit {
    Harness h;
    Kit() { h.rdram.write_words(0x80361160, {object}); }
    void w(uint32_t at, int32_t v) { h.rdram.write_words(at, {static_cast<uint32_t>(v)}); }
    // The unused bool only selects this overload, which counts from the object. Without it the
    // first parameter is an absolute address, so leaving out the "true" in w(0x150, 6, true) would
    // write to address 0x150 instead of the object's field.
    void w(uint32_t offset, int32_t v, bool) { w(object + offset, v); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    // Takes an absolute address, unlike f and half, so callers add the object's base themselves.
    // This also lets the ring test set the room number at 0x80361250.
    void s16(uint32_t at, int16_t v) {
        h.rdram.write({at}, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
    }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    int16_t half(uint32_t offset) { return static_cast<int16_t>(h.rdram.half(object + offset)); }
    void d(uint32_t at, double v) { h.rdram.write_f64(at, v); }
};

// Used to compare floats that a callee receives in integer registers, where only the bit pattern
// is visible.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// Random values handed out in order by func_80383CB4.
struct Randoms {
    std::vector<float> values;
    size_t next = 0;
    // The lambda captures this, so a Randoms must stay where it was built; a copy's fake would
    // still read the original's values. Because next is public, a test can check both how many
    // values were drawn and when.
    Fake<fn::func_80383CB4> fake{[this](uint8_t*, velkor_context* x) {
        // A draw too many fails the test and returns before the vector is read past its end.
        // ASSERT macros need a function returning void, which this lambda is.
        ASSERT_LT(next, values.size());
        set_f32(x, 0, values[next++]);
    }};
};

} // namespace

// The handler runs at most one step per call, chosen by the word at 0x150. Sub-state 2 is the
// fork: when its step answers 1, the word at 0xF8 is cleared and variant 2 goes to 10, while
// variant 1 goes to 3 and gains bit 0x80 at 0x74, turning 0x0101 into 0x0181. An answer of 2 must
// not advance it. Sub-states 4, 11, 12 and -1 run nothing and change nothing.
TEST(Group16_162, TheDefeatSequenceBySubState) {
    struct Case {
        int32_t sub, variant;
        uint32_t done;
        const char* runs;
        int32_t sub_after;
        int32_t f8_after;
        int16_t flags_after;
    };
    const Case cases[] = {
        {0, 1, 0, "jump", 0, 7, 0x0101},      {1, 1, 0, "land", 1, 7, 0x0101},
        {2, 1, 0, "wait", 2, 7, 0x0101},      {2, 1, 1, "wait", 3, 0, 0x0181},
        {2, 2, 1, "wait", 10, 0, 0x0101},     {2, 0, 2, "wait", 2, 7, 0x0101},
        {3, 1, 0, "talk", 3, 7, 0x0101},      {3, 1, 1, "talk", 4, 7, 0x0101},
        {10, 2, 0, "end2", 10, 7, 0x0101},    {10, 2, 1, "end2", 11, 7, 0x0101},
        {4, 1, 1, "", 4, 7, 0x0101},          {11, 1, 1, "", 11, 7, 0x0101},
        {12, 2, 1, "", 12, 7, 0x0101},        {-1, 2, 1, "", -1, 7, 0x0101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sub << " " << c.variant << " " << c.done);
        Kit k;
        k.w(0x150, c.sub, true);
        k.w(0x144, c.variant, true);
        // A nonzero start value makes the clearing on leaving sub-state 2 visible. It matters
        // because func_802B6A78, the step of sub-state 3, takes 0xF8 as its own phase and must
        // begin at 0.
        k.w(0xF8, 7, true);
        k.s16(object + 0x74, 0x0101);
        std::string ran;
        auto step = [&](const char* name) {
            // The name is captured by value because the parameter is gone once step returns, long
            // before the fake runs. A reference to it would dangle.
            return [&, name](uint8_t*, velkor_context* x) {
                ran += name;
                sub16::returns_v0(x, c.done);
            };
        };
        Fake<fn::func_802B6670> jump{step("jump")};
        Fake<fn::func_802B6730> land{step("land")};
        Fake<fn::func_802B67D4> wait{step("wait")};
        Fake<fn::func_802B6A78> talk{step("talk")};
        Fake<fn::func_802B6BAC> end2{step("end2")};
        k.h.call(func_802B6CF0, changes);
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.word(0xF8), c.f8_after);
        EXPECT_EQ(k.half(0x74), c.flags_after);
    }
}

// The word at 0xF8 is the phase. Phase 0 starts the music, becomes 1 and goes on to the
// conversation in the same call. A nonzero answer then plays the sound, stops the music and sets
// phase 2. From 2 upward the handler only shrinks the object until that step answers nonzero; it
// then hands out the reward, frees the music and returns 1. Phase -1 also lands in the
// conversation, but stays -1 while there is no answer.
TEST(Group16_162, TheClosingConversationAndReward) {
    struct Case {
        int32_t f8;
        uint32_t shrunk, answer;
        int32_t f8_after;
        uint32_t v0;
        const char* order;
    };
    const Case cases[] = {
        {2, 1, 0, 2, 1, "shrink clear frags reward free "},
        {5, 1, 0, 5, 1, "shrink clear frags reward free "},
        {2, 0, 0, 2, 0, "shrink "},
        {0, 0, 0, 1, 0, "music talk "},
        {0, 0, 3, 2, 0, "music talk sound fade stop "},
        {1, 0, 0, 1, 0, "talk "},
        {1, 0, 1, 2, 0, "talk sound fade stop "},
        {-1, 0, 0, -1, 0, "talk "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.f8 << " " << c.shrunk << " " << c.answer);
        Kit k;
        k.w(0xF8, c.f8, true);
        k.w(0x144, 2, true);
        // Variant 2 selects the third entry, -7. A negative entry shows that the halfword is
        // sign-extended: the conversation must receive 0xFFFFFFF9, not 0x0000FFF9. The other
        // entries differ, so a wrong index would show too.
        k.h.rdram.plant_table<int16_t>(0x80330478, {101, 102, -7, 104});
        std::string order;
        auto note = [&](const char* name) { order += std::string(name) + " "; };
        Fake<fn::func_802B6878> shrink{[&](uint8_t*, velkor_context* x) { note("shrink"); sub16::returns_v0(x, c.shrunk); }};
        Fake<fn::func_802B6A10> clear{[&](uint8_t*, velkor_context*) { note("clear"); }};
        Fake<fn::func_802AE0CC> frags{[&](uint8_t*, velkor_context*) { note("frags"); }};
        Fake<fn::func_802B65D0> reward{[&](uint8_t*, velkor_context*) { note("reward"); }};
        Fake<fn::func_80257640> free{[&](uint8_t*, velkor_context*) { note("free"); }};
        Fake<fn::func_80320E3C> music{[&](uint8_t*, velkor_context*) { note("music"); }};
        Fake<fn::func_802A4960> talk{[&](uint8_t*, velkor_context* x) { note("talk"); sub16::returns_v0(x, c.answer); }};
        Fake<fn::func_802CA1E0> sound{[&](uint8_t*, velkor_context*) { note("sound"); }};
        Fake<fn::func_80320EC4> fade{[&](uint8_t*, velkor_context*) { note("fade"); }};
        Fake<fn::func_80320678> stop{[&](uint8_t*, velkor_context*) { note("stop"); }};
        k.h.sets({reg::v0}).call(func_802B6A78, changes);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(k.word(0xF8), c.f8_after);
        EXPECT_EQ(k.h.v0(), c.v0);
        // The argument checks are guarded because calls()[0] does not exist in cases that skip
        // this part. Whether the calls were due at all is settled by the order string above.
        if (!frags.calls().empty()) {
            ASSERT_EQ(frags.calls().size(), 1u);
            EXPECT_EQ(frags.calls()[0].a, (std::array<uint32_t, 4>{20, 116, bits(1.0f), 0}));
            ASSERT_EQ(free.calls().size(), 1u);
            EXPECT_EQ(free.calls()[0].a[0], 0u);
        }
        if (!music.calls().empty()) {
            EXPECT_EQ(music.calls()[0].a[0], 0u);
            EXPECT_EQ(music.calls()[0].a[1], 60u);
            EXPECT_EQ(music.calls()[0].a[2], 40u);
        }
        if (!talk.calls().empty()) {
            ASSERT_EQ(talk.calls().size(), 1u);
            EXPECT_EQ(talk.calls()[0].a, (std::array<uint32_t, 4>{2, 18, static_cast<uint32_t>(-7), 0}));
        }
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x80600081u);
            EXPECT_EQ(fade.calls()[0].a[0], 0u);
            EXPECT_EQ(fade.calls()[0].a[1], 60u);
            EXPECT_EQ(stop.calls()[0].a[0], 0u);
            EXPECT_EQ(stop.calls()[0].a[1], 1u);
        }
    }
}

// The speed is the absolute value of power × 3 / 8, and a result above 90 is multiplied by 2.5.
// Power 240 gives exactly 90 and stays there; 241 gives 90.375 and so becomes 225.9375; -400 gives
// 150 and becomes 375. The angle then splits the speed into a forward part at 0xB8 and a vertical
// part at 0xB0.
TEST(Group16_162, TheLaunchSpeedAndAngle) {
    struct Case {
        int16_t power, angle;
        float speed;
    };
    // divisor 8, factor 3: power × 3 / 8
    const Case cases[] = {
        {80, 0, 30.0f},          {-80, 0, 30.0f},          {240, 0, 90.0f},     {-240, 0x4000, 90.0f},
        {241, 0, 225.9375f},      {-400, 0x2000, 375.0f},   {0, 0x1000, 0.0f},   {3, -0x4000, 1.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.power << " " << c.angle);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.d(0x80337B38, 8.0);
        k.d(0x80337B40, 3.0);
        k.s16(object + 0x10C, c.power);
        k.s16(object + 0x10A, c.angle);
        k.s16(object + 0x10E, 0x1234);
        k.w(0x6C, static_cast<int32_t>(other), true);
        k.w(0x9C, 5, true);
        k.w(0x150, 6, true);
        k.w(0x154, 9, true);
        k.w(other + 0x14C, 4);
        k.w(other + 0x150, 3);
        k.w(other + 0x154, 8);
        float seen_speed = 0.0f;
        // the release puts the object in state a2 with the speeds f12 and f14
        Fake<fn::func_802A0380> release{[&](uint8_t* r, velkor_context* x) {
            // The fake overwrites both speeds with the 1.0 it is passed, so the handler must store
            // the launch speeds after the release. Seeing -5.0 here proves that it has not stored
            // them earlier.
            seen_speed = lwc1(r, object + 0xB8);
            sw(r, object + 0x14C, gpr(x, reg::a2));
            swc1(r, object + 0xB8, get_f32(x, 12));
            swc1(r, object + 0xB0, get_f32(x, 14));
        }};
        k.f(0xB8, -5.0f);
        k.h.call(func_802B7418, changes);
        ASSERT_EQ(release.calls().size(), 1u);
        EXPECT_EQ(release.calls()[0].f12, 1.0f);
        EXPECT_EQ(release.calls()[0].f14, 1.0f);
        EXPECT_EQ(release.calls()[0].a[2], 1u);
        EXPECT_EQ(seen_speed, -5.0f);
        // The top 12 bits of the unsigned angle index a table of 4-byte floats: 0x4000 gives entry
        // 1024, and -0x4000 is read as 0xC000 and gives entry 3072. The cosine base lies 0x1000
        // bytes, or 1024 entries, further on, which is a quarter turn. Reading the expected values
        // from the planted table allows an exact comparison.
        const float sine = k.h.rdram.f32(0x80386000 + 4 * (static_cast<uint16_t>(c.angle) >> 4));
        const float cosine = k.h.rdram.f32(0x80387000 + 4 * (static_cast<uint16_t>(c.angle) >> 4));
        EXPECT_EQ(k.real(0xB8), c.speed * cosine);
        EXPECT_EQ(k.real(0xB0), -c.speed * sine);
        EXPECT_EQ(k.half(0x10E), 0);
        EXPECT_EQ(k.word(0x9C), -1);
        EXPECT_EQ(k.word(0x150), 0);
        EXPECT_EQ(k.word(0x154), 0);
        // The partner is reset together with the object: its state goes from 4 to 1, and its
        // sub-state and timer from 3 and 8 to 0.
        EXPECT_EQ(static_cast<int32_t>(k.h.rdram.word(other + 0x14C)), 1);
        EXPECT_EQ(k.h.rdram.word(other + 0x150), 0u);
        EXPECT_EQ(k.h.rdram.word(other + 0x154), 0u);
    }
}

TEST(Group16_162, TheLaunchRoundsTheQuotientInDouble) {
    // 13 / 11 × 11 is 13 in double and 12.999999 when each step is rounded to single
    Kit k;
    sub16::plant_sine_table(k.h);
    k.d(0x80337B38, 11.0);
    k.d(0x80337B40, 11.0);
    k.s16(object + 0x10C, 13);
    // At angle 0 the cosine factor is 1, so the speed at 0xB8 shows the quotient with no further
    // scaling. Power 13 also stays far below the limit of 90, where the extra factor would set in.
    k.s16(object + 0x10A, 0);
    k.w(0x6C, static_cast<int32_t>(other), true);
    Fake<fn::func_802A0380> release;
    k.h.call(func_802B7418, changes);
    EXPECT_EQ(k.real(0xB8), 13.0f);
}

// Each call adds 0.5 to the size, and a result above 30 removes the object: 29.5 grows to 30.0 and
// stays, 29.75 grows to 30.25 and goes. Falling below the floor puts the height back on it, leaves
// a mark and also removes the object; resting exactly on the floor does not. The two tests are
// independent, so the last case removes twice.
TEST(Group16_162, TheGrowingSpark) {
    struct Case {
        float size, y, floor;
        // A spin of 2048 or less is left alone, negative values included. Above that the cases
        // lower it by 1024 (3000 to 1976) or by 512 (2049 to 1537 and 2560 to 2048).
        int32_t spin, spin_after;
        float size_after, y_after;
        size_t removed, marks;
    };
    const Case cases[] = {
        {10.0f, 50.0f, 0.0f, 3000, 1976, 10.5f, 50.0f, 0, 0},
        {29.5f, 50.0f, 0.0f, 2048, 2048, 30.0f, 50.0f, 0, 0},
        {29.75f, 50.0f, 0.0f, 2049, 1537, 30.25f, 50.0f, 1, 0},
        {10.0f, 0.0f, 0.0f, 0, 0, 10.5f, 0.0f, 0, 0},
        {10.0f, -0.5f, 0.0f, -9000, -9000, 10.5f, 0.0f, 1, 1},
        {31.0f, -20.0f, -10.0f, 2560, 2048, 31.5f, -10.0f, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " " << c.y << " " << c.spin);
        Kit k;
        k.f(0xF4, c.size);
        // The start height lies 100 above the one the move fake stores. A handler that compared
        // the height from before the move would find none of the cases below the floor.
        k.f(0xA4, c.y + 100.0f);
        k.w(0xC4, c.spin, true);
        std::string order;
        Fake<fn::func_802A34A4> hitbox{[&](uint8_t*, velkor_context*) { order += "h"; }};
        Fake<fn::func_8029F430> scale{[&](uint8_t*, velkor_context*) { order += "s"; }};
        Fake<fn::func_802A31E0> move{[&](uint8_t* r, velkor_context*) {
            order += "m";
            swc1(r, object + 0xA4, c.y);
        }};
        Fake<fn::func_802A0604> floor{[&](uint8_t* r, velkor_context*) {
            order += "f";
            swc1(r, object + 0xE8, c.floor);
        }};
        Fake<fn::func_802A0568> remove{[&](uint8_t*, velkor_context*) { order += "r"; }};
        float mark_y = 0.0f;
        Fake<fn::func_8029EDCC> mark{[&](uint8_t* r, velkor_context*) {
            order += "k";
            // The height is read at the moment of the call, since the object must already be back
            // on the floor when the mark is made. In the last case that is -10, not -20.
            mark_y = lwc1(r, object + 0xA4);
        }};
        k.h.call(func_802B89EC, changes);
        ASSERT_EQ(hitbox.calls().size(), 1u);
        EXPECT_EQ(hitbox.calls()[0].a[0], object);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x80330688u);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, c.size_after);
        // Only the first four calls have a fixed order in each case: hitbox, scale, move, floor.
        // What follows depends on the size and the height.
        EXPECT_EQ(order.substr(0, 4), "hsmf");
        EXPECT_EQ(k.real(0xF4), c.size_after);
        EXPECT_EQ(k.word(0xC4), c.spin_after);
        EXPECT_EQ(k.real(0xA4), c.y_after);
        ASSERT_EQ(remove.calls().size(), c.removed);
        for (const auto& call : remove.calls()) EXPECT_EQ(call.a[0], object);
        ASSERT_EQ(mark.calls().size(), c.marks);
        if (c.marks) {
            EXPECT_EQ(mark.calls()[0].a[0], object);
            EXPECT_EQ(mark.calls()[0].a[1], 144u);
            EXPECT_EQ(mark.calls()[0].a[2], 0x13001AA4u);
            EXPECT_EQ(mark_y, c.floor);
            // Where a mark is made, a removal has to be the last call, so the object is still in
            // use when the mark is created.
            EXPECT_EQ(order.back(), 'r');
        }
    }
}

TEST(Group16_162, TheSwimmerSetUp) {
    struct Case {
        int32_t variant;
        std::vector<float> r;
        uint32_t yaw;
        int32_t f0;
        float speed, rise;
        int32_t extra;
    };
    const Case cases[] = {
        {0, {0.95f, 0.5f, 0.25f, 0.999f}, 0xFFFF, 9, 35.0f, 5.0f, 63},
        {1, {0.05f, 0.5f, 0.75f, 0.0f}, 0x1234, 0, 2.5f, 15.0f, 0},
        {-3, {0.5f, 0.2f, 0.0f, 0.5f}, 0, 5, 1.0f, 0.0f, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Kit k;
        k.w(0x144, c.variant, true);
        Randoms random{c.r};
        Fake<fn::func_80383BB0> yaw{[&](uint8_t*, velkor_context* x) {
            // The yaw must be drawn after exactly one random value. Checking the position here
            // catches a changed order that the final count of four would miss.
            EXPECT_EQ(random.next, 1u);
            sub16::returns_v0(x, c.yaw);
        }};
        k.h.call(func_802B8B1C, changes);
        EXPECT_EQ(random.next, 4u);
        ASSERT_EQ(yaw.calls().size(), 1u);
        EXPECT_EQ(k.word(0xF0), c.f0);
        // The yaw is stored as returned, without sign extension: 0xFFFF must come back as
        // 0x0000FFFF.
        EXPECT_EQ(static_cast<uint32_t>(k.word(0xC8)), c.yaw);
        EXPECT_EQ(k.real(0xB8), c.speed);
        EXPECT_EQ(k.real(0xB0), c.rise);
        EXPECT_EQ(k.real(0xE4), -1.0f);
        EXPECT_EQ(k.word(0xF8), c.extra);
    }
}

// States 0 and 2 tilt the pitch one way for the first h frames and the other way afterwards, in
// opposite directions, and move to the next state at frame extra + 60. With extra 10, h is 35: in
// state 0 frame 34 gives 1064, frame 35 gives 936 and frame 70 leads to state 1. The division
// truncates toward zero, which the last case shows: extra -61 gives -1 / 2 = 0, so frame -1 is
// still below h and the rate is added. Rounding down would give h = -1 and subtract it.
TEST(Group16_162, TheSwimmerStates) {
    struct Case {
        int32_t state, frames, extra;
        int32_t state_after, pitch_after;
        float rate;
    };
    // pitch starts at 1000, pitch rate 0x40 (each way a new sine entry), extra frames +0xF8; h = (extra + 60) / 2
    const Case cases[] = {
        {0, 5, 10, 0, 1064, 1.0f},  {0, 34, 10, 0, 1064, 1.0f}, {0, 35, 10, 0, 936, 1.0f},
        {0, 69, 10, 0, 936, 1.0f},  {0, 70, 10, 1, 936, 1.0f},  {0, 36, 13, 0, 936, 1.0f},
        {2, 5, 10, 2, 936, 1.0f},   {2, 35, 10, 2, 1064, 1.0f}, {2, 70, 10, 3, 1064, 1.0f},
        {2, 34, 11, 2, 936, 1.0f},  {0, 1, -61, 1, 936, 1.0f},  {0, 1, -62, 1, 936, 1.0f},
        {0, 1, -59, 1, 936, 1.0f},   {0, -1, -61, 1, 1064, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.frames << " " << c.extra);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0x14C, c.state, true);
        k.w(0x154, c.frames, true);
        k.w(0xF8, c.extra, true);
        k.w(0xD0, 1000, true);
        k.w(0x114, 0x40, true);
        k.f(0xF4, 1.25f);
        k.f(0xB8, 9.0f);
        k.w(0x68, static_cast<int32_t>(other), true);
        Fake<fn::func_8029F514> anim;
        float seen_rise = 0.0f;
        // The rise is sampled as the move begins. It has to be computed from the new pitch and
        // speed before the object is moved, not on the next frame.
        Fake<fn::func_802A2644> move{[&](uint8_t* r, velkor_context*) { seen_rise = lwc1(r, object + 0xB0); }};
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802B935C, changes);
        ASSERT_EQ(anim.calls().size(), 1u);
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        EXPECT_EQ(anim.calls()[0].a[1], bits(c.rate));
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0xD0), c.pitch_after);
        // State 0 sets the speed to the base at 0xF4 plus 3 on each call, here 1.25 + 3. State 2
        // does not touch it, so the planted 9.0 remains.
        const float speed = c.state == 0 ? 4.25f : 9.0f;
        EXPECT_EQ(k.real(0xB8), speed);
        const float sine = k.h.rdram.f32(0x80386000 + 4 * (static_cast<uint16_t>(c.pitch_after) >> 4));
        EXPECT_EQ(seen_rise, -sine * speed);
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(remove.calls().size(), 0u);
    }
}

// Frame 0 of state 0 sets up the swim. The side, -1 or 1, times 2048 gives the turn, and the first
// random value × 2 gives the base speed. The extra frames fit the second value × 15, truncated and
// then doubled, which keeps them even: 0.999 gives 28 and 0.1 gives 2. The pitch rate is nonzero
// only when the third value is below 0.4, so 0.39 draws a spread and 0.4 leaves the rate at 0.
TEST(Group16_162, TheSwimmerFirstFrame) {
    struct Case {
        int32_t side;
        std::vector<float> r;
        float spread;
        float turn, base;
        int32_t extra, rate;
    };
    const Case cases[] = {
        {-1, {0.5f, 0.999f, 0.39f}, -63.5f, -2048.0f, 1.0f, 28, -63},
        {1, {0.25f, 0.1f, 0.4f}, 10.0f, 2048.0f, 0.5f, 2, 0},
        {1, {0.0f, 0.05f, 0.0f}, 63.9f, 2048.0f, 0.0f, 0, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0x14C, 0, true);
        k.w(0x154, 0, true);
        k.w(0xF8, 77, true);
        // A leftover rate from an earlier swim. The case with 0.4 expects 0 afterwards, so the
        // handler must clear the rate and not merely skip the draw.
        k.w(0x114, 5, true);
        k.w(0xD0, 0, true);
        k.w(0x68, static_cast<int32_t>(other), true);
        Randoms random{c.r};
        Fake<fn::func_80383D1C> side{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, static_cast<uint32_t>(c.side)); }};
        // random × f12 − f12 / 2, the random chosen so that f12 = 128.0 gives the case's value
        Fake<fn::func_802A2F14> spread{[&](uint8_t*, velkor_context* x) {
            const float range = get_f32(x, 12);
            // Turns the wanted result back into the random value behind it: -63.5 needs 0.5 / 128.
            // Multiplying by the range really passed means that a range other than 128 would also
            // yield a different rate. The handler truncates the result toward zero, so -63.5
            // becomes -63 and 63.9 becomes 63.
            const float r = (c.spread + 64.0f) / 128.0f;
            set_f32(x, 0, r * range - range / 2.0f);
        }};
        Fake<fn::func_8029F514> anim;
        Fake<fn::func_802A2644> move;
        k.h.call(func_802B935C, changes);
        EXPECT_EQ(random.next, 3u);
        EXPECT_EQ(k.real(0x100), c.turn);
        EXPECT_EQ(k.real(0xF4), c.base);
        EXPECT_EQ(k.real(0xB8), c.base + 3.0f);
        EXPECT_EQ(k.word(0xF8), c.extra);
        EXPECT_EQ(k.word(0x114), c.rate);
        ASSERT_EQ(spread.calls().size(), c.rate != 0 ? 1u : 0u);
        if (c.rate != 0) {
            EXPECT_EQ(spread.calls()[0].f12, 128.0f);
        }
        // frame 0 is below h, so the new rate is added
        EXPECT_EQ(k.word(0xD0), c.rate);
    }
}

// States 1 and 3 add the turn to the yaw and go on at frame 15, to 2 and 0 respectively. Only that
// frame counts: frame 16 stays in state 1. The sum is formed in float and then truncated toward
// zero, so -10 + 0.75 = -9.25 gives -9, whereas truncating the turn first would leave -10.
TEST(Group16_162, TheSwimmerTurnsAndLeavesWithItsParent) {
    struct Case {
        int32_t state, frames;
        float turn;
        int32_t yaw, parent_state;
        int32_t state_after, yaw_after;
        size_t removed;
    };
    const Case cases[] = {
        {1, 3, 2048.0f, 100, 0, 1, 2148, 0},     {1, 15, -2048.0f, 100, 0, 2, -1948, 0},
        {1, 16, 2048.0f, 100, 2, 1, 2148, 1},    {3, 15, 2048.0f, 100, 1, 0, 2148, 0},
        {3, 14, 0.75f, -10, 2, 3, -9, 1},        {3, 15, -0.75f, 10, 3, 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.frames << " " << c.turn);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0x14C, c.state, true);
        k.w(0x154, c.frames, true);
        k.f(0x100, c.turn);
        k.w(0xC8, c.yaw, true);
        k.w(0xD0, 0, true);
        k.w(0x68, static_cast<int32_t>(other), true);
        // The object at 0x68 decides how long the swimmer lives: it is removed when that object's
        // state is exactly 2. States 0, 1 and 3 keep it. The swimmer's own state and yaw are still
        // updated in the call that removes it.
        k.w(other + 0x14C, c.parent_state);
        Fake<fn::func_8029F514> anim;
        Fake<fn::func_802A2644> move;
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802B935C, changes);
        ASSERT_EQ(anim.calls().size(), 1u);
        EXPECT_EQ(anim.calls()[0].a[1], bits(2.0f));
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0xC8), c.yaw_after);
        ASSERT_EQ(remove.calls().size(), c.removed);
        if (c.removed) {
            EXPECT_EQ(remove.calls()[0].a[0], object);
        }
    }
}

// In state 0, rooms 15 and 7 spawn fifteen children at once and lead to state 1; the neighbouring
// rooms 6, 8, 14 and 16 do nothing. State 1 holds while the room is one of the two and otherwise
// becomes 2. State 2 goes back to 0 on the next call whatever the room, so it lasts a single call.
// That is the value func_802B935C looks for in the object at 0x68. State 5 is left as it is.
TEST(Group16_162, TheRoomRing) {
    struct Case {
        int32_t state;
        int16_t room;
        int32_t state_after;
        size_t spawned;
    };
    const Case cases[] = {
        {0, 15, 1, 15}, {0, 7, 1, 15}, {0, 8, 0, 0}, {0, 14, 0, 0}, {0, 16, 0, 0}, {0, 6, 0, 0}, {0, -1, 0, 0},
        {1, 15, 1, 0},  {1, 7, 1, 0},  {1, 6, 2, 0}, {2, 15, 0, 0}, {2, 3, 0, 0}, {5, 3, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.room);
        Kit k;
        k.w(0x14C, c.state, true);
        k.s16(0x80361250, c.room);
        // Each spawn returns a new address, 0x260 further on, so the loop below can check that the
        // children are scattered one by one in the order they were spawned. Returning the same
        // address each time would hide a child that was scattered twice.
        uint32_t next_child = 0x80310000;
        Fake<fn::func_8029EF64> spawn{[&](uint8_t*, velkor_context* x) {
            sub16::returns_v0(x, next_child);
            next_child += 0x260;
        }};
        Fake<fn::func_802A2FC0> scatter;
        k.h.call(func_802B9790, changes);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        ASSERT_EQ(spawn.calls().size(), c.spawned);
        ASSERT_EQ(scatter.calls().size(), c.spawned);
        for (size_t i = 0; i < c.spawned; ++i) {
            // The offset -200 is compared as an unsigned word because the fake records raw
            // registers. The parent and the last two arguments no longer fit in the four registers
            // and are read from the stack.
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{0, 300, 0, static_cast<uint32_t>(-200)}));
            EXPECT_EQ(spawn.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{object, 185, 0x13001B2C}));
            EXPECT_EQ(scatter.calls()[i].a[0], 0x80310000u + 0x260u * static_cast<uint32_t>(i));
            EXPECT_EQ(scatter.calls()[i].a[1], bits(200.0f));
        }
    }
}
