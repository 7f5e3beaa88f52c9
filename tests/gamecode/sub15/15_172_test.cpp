// Object routines: speed limits, proximity triggers, sliding and carried objects.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t parent = 0x80314000;
// Fields up to +0x1AC are used in this group, and all lie within these 0x200 bytes.
const Range object_bytes{obj, 0x200};

// The three coordinates differ in size and sign so that a swapped argument in near_call cannot go
// unnoticed.
void position(Harness& h) {
    h.rdram.write_f32(obj + 0xA0, 11.0f);
    h.rdram.write_f32(obj + 0xA4, -22.0f);
    h.rdram.write_f32(obj + 0xA8, 33.0f);
}

// x and y go in f12 and f14 and z in a2 as bits. The first two integer registers are skipped
// because the float arguments take their places.
Expected near_call(uint32_t radius) { return {fn::func_802E5208, {skip, skip, bits(33.0f), radius}, {11.0f, -22.0f}}; }

// The arguments beyond the fourth are the object, the model and the script. The offsets are signed
// and stored as 32-bit patterns, so -200 is compared as 0xFFFFFF38.
Expected spawn_call(uint32_t parameter, int32_t dy, int32_t dz, uint32_t model, uint32_t script) {
    return {fn::func_8029EF64, {parameter, 0, static_cast<uint32_t>(dy), static_cast<uint32_t>(dz)}, {}, {obj, model, script}};
}

} // namespace

// The speed is changed first and capped at 40 afterwards. On the ground it gains 25 and the
// vertical speed is cleared; in the air it is multiplied by 0.95 and the vertical speed stays.
TEST(Group15_172, CappedMover) {
    struct Case {
        const char* name;
        uint32_t flags, within;
        float speed, speed_after, vy_after;
        int32_t state_after;
    };
    // 16 + 25 = 41 is cut to 40, while 14.5 + 25 = 39.5 passes unchanged. The cap holds in the air
    // too: 50 x 0.95 = 47.5 also ends at 40.
    const Case cases[] = {
        {"on the ground, capped", 0x1, 1, 16.0f, 40.0f, 0.0f, 1},
        {"on the ground, reaches 40", 0x3, 1, 15.0f, 40.0f, 0.0f, 1},
        {"on the ground", 0x1, 1, 14.5f, 39.5f, 0.0f, 1},
        {"on the ground, just past 40", 0x1, 1, 15.25f, 40.0f, 0.0f, 1},
        {"in the air: slowed in double", 0xFFFE, 1, 9.25f, static_cast<float>(0.95 * 9.25), 6.0f, 1},
        {"in the air, capped", 0, 1, 50.0f, 40.0f, 6.0f, 1},
        {"far away", 0, 0, 9.25f, static_cast<float>(0.95 * 9.25), 6.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802E4E90> move(gives(c.flags));
        Fake<fn::func_802E5208> within(gives(c.within));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 1, 0, 0);
        position(h);
        // The factor is a double in memory, and the product is rounded to float once, at the end;
        // the expected values are built the same way.
        h.rdram.write_f64(0x80338828, 0.95);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_f32(obj + 0xB0, 6.0f);
        h.call(func_802F43B8, {object_bytes});
        // The distance test comes after the move, and its result of 0 sends the object to state 2
        // without affecting the speed.
        expect_calls({{fn::func_802E4E90}, near_call(5000)});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
    }
}

TEST(Group15_172, OneShotSpawner) {
    // A result of 2 must act like 0: the routine compares with 1 and does not accept just any
    // nonzero value.
    for (const uint32_t within : {1u, 0u, 2u}) {
        SCOPED_TRACE(within);
        Fake<fn::func_802E5208> near(gives(within));
        Fake<fn::func_8029EF64> spawn(gives(0x80318000));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        position(h);
        half(h, obj + 0x74, 1);
        h.call(func_802F4B78, {object_bytes});
        if (within == 1) {
            // One object of model 212 starts 50 above, then two with model 0 follow at the same
            // height and 200 below. The parent ends itself by clearing +0x74, which is what makes
            // the spawn happen once.
            expect_calls({near_call(700), spawn_call(2, 50, 0, 212, 0x13004148), spawn_call(0, 0, 0, 0, 0x13004180),
                          spawn_call(0, -200, 0, 0, 0x13004180)});
        } else {
            expect_calls({near_call(700)});
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), within == 1 ? 0u : 1u);
    }
}

// The offset at +0x13C falls by 4 per call and is held at 41.
TEST(Group15_172, PressedDown) {
    struct Case {
        float offset, offset_after;
        int32_t state_after;
    };
    // State 2 needs the offset to drop below 41: 45 - 4 = 41 stays in state 1, and 44.5 - 4 = 40.5
    // is raised to 41 and moves on.
    const Case cases[] = {{45.0f, 41.0f, 1}, {44.5f, 41.0f, 2}, {41.0f, 41.0f, 2}, {60.25f, 56.25f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Harness h;
        place_objects(h, obj, primary, 1, 0, 0);
        h.rdram.write_f32(obj + 0x13C, c.offset);
        h.call(func_802F4C68, {object_bytes});
        EXPECT_EQ(h.rdram.f32(obj + 0x13C), c.offset_after);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
    }
}

// The press needs the primary object's +0x214 to name this object and a timer of at least 30;
// either one alone leaves state 0. Following the parent happens in every state, even in the
// unhandled state 7.
TEST(Group15_172, RidesOnItsParent) {
    struct Case {
        const char* name;
        int32_t state, timer;
        uint32_t named;
        int16_t parent_active;
        int32_t state_after;
        uint8_t byte_after;
        float offset_after;
        std::vector<Expected> calls;
    };
    // State 1 lowers the offset from 50 to 46, the same 4 per call as in PressedDown, without a
    // call to either fake.
    const Case cases[] = {
        {"pressed", 0, 30, obj, 1, 1, 0x34, 50.0f, {{fn::func_802CA1E0, {0x303E0081}}}},
        {"too early", 0, 29, obj, 1, 0, 0x99, 50.0f, {}},
        {"another object named", 0, 30, primary, 1, 0, 0x99, 50.0f, {}},
        {"going down", 1, 0, 0, 1, 1, 0x99, 46.0f, {}},
        {"coming up", 2, 0, 0, 1, 2, 0x99, 50.0f, {{fn::func_802F4CE0}}},
        {"other state, the parent ended", 7, 0, obj, 0, 7, 0x99, 50.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802F4CE0> up;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, c.timer);
        h.rdram.write_words(primary + 0x214, {c.named});
        // The low byte of this word, 0x34, is what a press stores at 0x803327A4.
        h.rdram.write_words(obj + 0x144, {0x00001234});
        h.rdram.write_words(obj + 0x68, {parent});
        h.rdram.write_f32(obj + 0x13C, 50.0f);
        h.rdram.write_f32(parent + 0xAC, 1.5f);
        // The middle value is set on the parent although it must not be taken over; the check on
        // obj + 0xB0 below expects 0, so the copy skips from +0xAC to +0xB4.
        h.rdram.write_f32(parent + 0xB0, 2.5f);
        h.rdram.write_f32(parent + 0xB4, -3.5f);
        half(h, parent + 0x74, c.parent_active);
        half(h, obj + 0x74, 1);
        h.rdram.write(0x803327A4, {0x99});
        h.call(func_802F4D78, {object_bytes, {0x803327A4, 1}});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(h.rdram.byte(0x803327A4), c.byte_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x13C), c.offset_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), 1.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), -3.5f);
        EXPECT_EQ(h.rdram.word(obj + 0xB0), 0u);
        // An inactive parent ends its rider in the same call, so the rider does not outlive it by
        // a step.
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.parent_active == 0 ? 0u : 1u);
    }
}

// State 0 waits to be named, state 1 moves out and state 2 waits before it moves back. The timer
// limits are strict: 60 is still waiting and 61 acts.
TEST(Group15_172, Slider) {
    struct Case {
        const char* name;
        int32_t state, timer;
        uint32_t named, arrived;
        int32_t state_after;
        std::vector<Expected> calls;
    };
    const Case cases[] = {
        {"named after 60 frames", 0, 61, obj, 1, 1, {}},
        {"at 60 frames", 0, 60, obj, 1, 0, {}},
        {"not named", 0, 61, primary, 1, 0, {}},
        {"out, arrived", 1, 0, 0, 1, 2, {{fn::func_802F6A44}}},
        {"going out", 1, 0, 0, 2, 1, {{fn::func_802F6A44}}},
        {"back after 60 frames", 2, 61, 0, 1, 0, {{fn::func_802F6B2C}}},
        {"going back", 2, 61, 0, 0, 2, {{fn::func_802F6B2C}}},
        {"waiting out", 2, 60, 0, 1, 2, {}},
        {"other state", 3, 99, obj, 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both movers return the row's value, so the recorded calls are what tells which direction
        // ran.
        Fake<fn::func_802F6A44> out(gives(c.arrived));
        Fake<fn::func_802F6B2C> back(gives(c.arrived));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, c.timer);
        h.rdram.write_words(primary + 0x214, {c.named});
        h.call(func_802F6C0C, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
    }
}

TEST(Group15_172, ThrownUpSetUp) {
    Harness h;
    place_objects(h, obj, primary);
    // High and low halves are both filled so that the comparison covers the whole word copied to
    // +0xF0, not just its low part.
    h.rdram.write_words(obj + 0x144, {0xFFFF0003});
    h.call(func_802F6D20, {object_bytes});
    EXPECT_EQ(h.rdram.word(obj + 0xF0), 0xFFFF0003u);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 26.0f);
}

// State 0 walks and runs the spawner, and on a count of 5 hands over and enters state 1, where the
// walk alone goes on. Other states do nothing.
TEST(Group15_172, HandOverToATraveller) {
    struct Case {
        const char* name;
        int32_t state, count;
        uint32_t contact, contact_after;
        int32_t state_after;
        std::vector<Expected> calls;
    };
    // The walk comes first in states 0 and 1. These two calls are shared by the rows, so a change
    // of order has to be made in one place.
    const Expected walk{fn::func_802F6EB0};
    const Expected spawns{fn::func_802F7068};
    const Case cases[] = {
        {"count 5 hands over", 0, 5, 0x8000, 0, 1,
         {walk, spawns, {fn::func_802A37AC}, {fn::func_802F2B88, {skip, skip, bits(120.0f)}, {-987.5f, -3600.0f}}}},
        {"count 4", 0, 4, 0x7FFF, 0x7FFF, 0, {walk, spawns}},
        {"handed over", 1, 5, 0xFFFF, 0, 1, {walk}},
        {"other state", 2, 5, 0, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802F6EB0> step;
        Fake<fn::func_802F7068> spawner;
        Fake<fn::func_802A37AC> puff;
        Fake<fn::func_802F2B88> traveller;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        h.rdram.write_words(obj + 0x1AC, {static_cast<uint32_t>(c.count)});
        // Bit 0x8000 clears the whole contact word: 0xFFFF becomes 0 and 0x7FFF is kept. This also
        // works in state 1, with no hand-over taking place.
        h.rdram.write_words(obj + 0x134, {c.contact});
        // The target's x is read from this constant in memory, while -3600 and 120 are fixed in
        // the expected call.
        h.rdram.write_f32(0x80338920, -987.5f);
        h.call(func_802F7264, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(h.rdram.word(obj + 0x134), c.contact_after);
    }
}

TEST(Group15_172, RiderSetUp) {
    Fake<fn::func_8029EF64> spawn(gives(0x80318000));
    Fake<fn::func_802A34A4> collision;
    call_log().clear();
    Harness h;
    place_objects(h, obj, primary);
    h.call(func_802F7C9C);
    // The object spawned at +102 and -77 must come before the collision set-up. The second 102 is
    // the model and only happens to equal the height.
    expect_calls({spawn_call(0, 102, -77, 102, 0x130044E0), {fn::func_802A34A4, {obj, 0x8033281C}}});
}
