// Player handlers of the 0x13xx state group.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
// Objects are 0x260 bytes apart, so this is the fourth one after body, at 0x8033DE08. Both lie
// inside the objects range below, which spans 240 of them.
constexpr uint32_t obj = 0x8033D488 + 4 * 0x260;
constexpr uint32_t body_state = 0x8033B3B0;
// Two places of the test's own, linked by the Rig constructor: ps + 0x90 points to area, and area
// + 0x24 points to camera.
constexpr uint32_t area = 0x80270000, camera = 0x80271000;
constexpr gvda::testing::Range player_area{ps, 0xC8};
constexpr gvda::testing::Range objects{0x8033D488, 240 * 0x260};

void answer(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }
void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

// Shared fixture for the handlers of this group. The fakes answer from frame and ended, which a
// test sets after construction. Fakes that only one test needs are declared in that test beside
// the Rig, and their calls go to the same log.
struct Rig {
    int16_t frame = 0;
    uint32_t ended = 0;
    Fake<fn::func_802509B8> play{[this](uint8_t*, velkor_context* c) { answer(c, static_cast<uint32_t>(static_cast<int32_t>(frame))); }};
    Fake<fn::func_80250940> last{[this](uint8_t*, velkor_context* c) { answer(c, ended); }};
    Fake<fn::func_80252CF4> set{[](uint8_t*, velkor_context* c) { answer(c, 1); }};
    Fake<fn::func_8031EB00> sound;
    Fake<fn::func_802559B0> settle;
    Harness h;
    // Links the structures by pointer as the handlers follow them: the body, the object being
    // used, the area with its camera, and the body state. Sub-state, counter and argument are not
    // written here, so a test that depends on them sets them itself.
    Rig() {
        h.rdram.write_words(ps + 0x88, {body});
        h.rdram.write_words(ps + 0x80, {obj});
        h.rdram.write_words(ps + 0x90, {area});
        h.rdram.write_words(ps + 0x98, {body_state});
        h.rdram.write_words(area + 0x24, {camera});
        // An angle that nothing else in these tests uses. When 0x2345 appears in the state or the
        // body, it can only have come from the camera.
        set_s16(h, camera + 2, 0x2345);
    }
    std::vector<uint32_t> animations() const {
        std::vector<uint32_t> v;
        for (const auto& c : play.calls()) {
            v.push_back(c.a[1]);
            EXPECT_EQ(c.a[0], ps);
        }
        return v;
    }
    // Keeps the third argument along with the code, since states of this group are entered with
    // values other than zero, such as 38 for 0x20001305.
    std::vector<std::pair<uint32_t, uint32_t>> entered() const {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        for (const auto& c : set.calls()) {
            v.emplace_back(c.a[1], c.a[2]);
            EXPECT_EQ(c.a[0], ps);
        }
        return v;
    }
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> v;
        for (const auto& c : sound.calls()) {
            v.push_back(c.a[0]);
            EXPECT_EQ(c.a[1], body + 0x54); // at the character's object
        }
        return v;
    }
    // Runs a handler on ps and names the three memory areas involved. The body state needs its own
    // entry because it lies beyond the end of player_area. The check of the settle calls follows
    // here, so it holds for each test that goes through the Rig.
    void call(velkor_func_t* f) {
        h.args({ps}).sets({reg::v0}).call(f, {player_area, objects, {body_state, 0x28}});
        for (const auto& c : settle.calls()) {
            EXPECT_EQ(c.a[0], ps);
        }
    }
};

} // namespace

// The two handlers share one sequence function and tell it apart by kind 0 or 1. The body case
// becomes 2 from a set count on, 40 for the first and 62 for the second, and one count earlier it
// is still 0. In sub-state 2 it stays 0 however high the counter is, and the other animation
// plays.
TEST(Group16_122, ReadingSequences) {
    struct Case {
        velkor_func_t* handler;
        int16_t sub_state, counter;
        uint32_t animation, kind;
        uint8_t body_case;
    } cases[] = {
        {func_80258420, 0, 40, 205, 0, 2}, {func_80258420, 0, 39, 205, 0, 0}, {func_80258420, 2, 50, 206, 0, 0},
        {func_802584DC, 1, 62, 179, 1, 2}, {func_802584DC, 1, 61, 179, 1, 0}, {func_802584DC, 2, 70, 180, 1, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        Fake<fn::func_80258184> sequence;
        set_s16(rig.h, ps + 0x18, c.sub_state);
        set_s16(rig.h, ps + 0x1A, c.counter);
        rig.h.rdram.write_f32(ps + 0x3C, 5.0f);
        rig.call(c.handler);
        EXPECT_EQ(rig.h.v0(), 0u);
        EXPECT_EQ(rig.h.rdram.half(ps + 0x2E), 0x2345u);
        EXPECT_EQ(rig.animations(), std::vector<uint32_t>{c.animation});
        ASSERT_EQ(sequence.calls().size(), 1u);
        EXPECT_EQ(sequence.calls()[0].a[0], ps);
        EXPECT_EQ(sequence.calls()[0].a[1], c.kind);
        EXPECT_EQ(rig.h.rdram.byte(body_state + 6), c.body_case) << c.counter;
        // func_802584DC copies position and angle to the body itself, while func_80258420 leaves
        // that to func_802559B0. As that one is a fake, the body fields must still be 0 in the
        // second case.
        const bool placed_directly = c.handler == func_802584DC;
        EXPECT_EQ(rig.settle.calls().size(), placed_directly ? 0u : 1u);
        EXPECT_EQ(rig.h.rdram.f32(body + 0x20), placed_directly ? 5.0f : 0.0f);
        EXPECT_EQ(rig.h.rdram.half(body + 0x1C), placed_directly ? 0x2345u : 0u);
    }
}

// Sub-state 1 adds 5 per call. The extra sound is absent at 55 and present at 105, and reaching
// 180 starts the warp and moves to sub-state 2. So 175 warps, while 174 ends at 179 and does not.
// In sub-state 2 the value stays as it is, but the steady sound goes on.
TEST(Group16_122, RaisingTheValueThenTheWarp) {
    struct Case {
        int16_t sub_state;
        float value, value_after;
        bool once_sound, warp;
        int16_t sub_after;
    } cases[] = {{1, 50, 55, false, false, 1}, {1, 100, 105, true, false, 1}, {1, 175, 180, true, true, 2}, {2, 180, 180, false, false, 2},
                 {1, 174, 179, true, false, 1}};
    for (const Case& c : cases) {
        Rig rig;
        Fake<fn::func_80251120> once;
        Fake<fn::func_8024A9CC> warp;
        Fake<fn::func_80255A34> stand;
        set_s16(rig.h, ps + 0x18, c.sub_state);
        rig.h.rdram.write_f32(ps + 0xC0, c.value);
        rig.call(func_80258964);
        EXPECT_EQ(rig.h.rdram.f32(ps + 0xC0), c.value_after);
        ASSERT_EQ(once.calls().size(), c.once_sound ? 1u : 0u);
        if (c.once_sound) {
            // The fourth element is taken from the call itself, so only the first three arguments
            // are really compared.
            EXPECT_EQ(once.calls()[0].a, (std::array<uint32_t, 4>{ps, 0x2410C081, 0x10000, once.calls()[0].a[3]}));
        }
        ASSERT_EQ(warp.calls().size(), c.warp ? 1u : 0u);
        if (c.warp) {
            EXPECT_EQ(warp.calls()[0].a[0], ps);
            EXPECT_EQ(warp.calls()[0].a[1], 18u);
        }
        EXPECT_EQ(static_cast<int16_t>(rig.h.rdram.half(ps + 0x18)), c.sub_after);
        EXPECT_EQ(stand.calls().size(), 1u);
        EXPECT_EQ(rig.sounds(), std::vector<uint32_t>{0x14140001});
    }
    // With the sub-state still 0 the handler only begins: it starts animation 118, passes 60 to
    // func_80250C7C and moves to sub-state 1.
    Rig rig;
    Fake<fn::func_80250C7C> frame;
    Fake<fn::func_80255A34> stand;
    rig.call(func_80258964);
    EXPECT_EQ(rig.animations(), std::vector<uint32_t>{118});
    EXPECT_EQ(frame.calls()[0].a[1], 60u);
    EXPECT_EQ(rig.h.rdram.half(ps + 0x18), 1u);
}

// The character is held beside the object while one animation runs. The spawn and the start of the
// animation happen only at counter 0, the sounds on exact frames (79 sounds, 80 does not), and at
// the end the save flags are changed before the test expects state 0x04000440.
TEST(Group16_122, BesideTheObjectWithSoundsThenSaveFlags) {
    struct Case {
        int16_t counter, frame;
        uint32_t argument, ended, kind;
        std::vector<uint32_t> sounds;
        bool spawned;
    } cases[] = {{0, 0, 0, 0, 1, {}, true}, {5, 79, 0, 0, 1, {0x30420081}, false}, {5, 80, 2, 0, 1, {}, false},
                 {5, 111, 0, 1, 1, {0x303B0081}, false}, {5, 3, 0, 1, 2, {}, false}};
    for (const Case& c : cases) {
        Rig rig;
        rig.frame = c.frame;
        rig.ended = c.ended;
        Fake<fn::func_80257450> spawn;
        Fake<fn::func_80251020> root_motion;
        Fake<fn::func_8027A0A8> set_flags;
        Fake<fn::func_8027A0F4> clear_flags;
        // The handler looks up the object's angle in this table. 0x4000 >> 4 gives entry 0x400,
        // and the partner value sits 1024 entries later. With 1 and 0 planted there, the offset of
        // 75 falls wholly on the second axis: 200 + 75 = 275, and 100 stays 100.
        rig.h.rdram.plant_table<float>(0x80386000 + 4 * 0x400, {1.0f});
        rig.h.rdram.plant_table<float>(0x80386000 + 4 * (0x400 + 1024), {0.0f});
        // Only the low half, 0x4000, is the angle used. The upper half is filled so that reading
        // the wrong half would show.
        rig.h.rdram.write_words(obj + 0xC8, {0x12344000});
        rig.h.rdram.write_f32(obj + 0xA0, 100.0f);
        rig.h.rdram.write_f32(obj + 0xA8, 200.0f);
        // The kind is the top byte of the word, which is the first byte in big-endian memory.
        rig.h.rdram.write_words(obj + 0x188, {c.kind << 24});
        // The frame is given both here and as the answer of the animation call, so the two agree.
        set_s16(rig.h, body + 0x40, c.frame);
        set_s16(rig.h, ps + 0x1A, c.counter);
        rig.h.rdram.write_words(ps + 0x1C, {c.argument});
        rig.call(func_80258BA8);
        // Argument bit 0x02 turns the character half round, 0x4000 + 0x8000 = 0xC000. The expected
        // position is the same for both, so the offset follows the object's angle and not the
        // character's.
        EXPECT_EQ(rig.h.rdram.half(ps + 0x2E), c.argument & 2 ? 0xC000u : 0x4000u);
        EXPECT_EQ(rig.h.rdram.f32(ps + 0x3C), 100.0f);
        EXPECT_EQ(rig.h.rdram.f32(ps + 0x44), 275.0f);
        EXPECT_EQ(spawn.calls().size(), c.spawned ? 1u : 0u);
        if (c.spawned) {
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{ps, 200, 0x13001BB4, 0}));
            EXPECT_EQ(rig.animations(), std::vector<uint32_t>{97});
        }
        EXPECT_EQ(rig.sounds(), c.sounds) << c.frame;
        EXPECT_EQ(root_motion.calls().size(), 1u);
        EXPECT_EQ(rig.settle.calls().size(), 1u);
        if (c.ended) {
            // Kind 1 sets flag 128 and clears 32; kind 2 sets 64 and clears 16.
            EXPECT_EQ(set_flags.calls()[0].a[0], c.kind == 1 ? 128u : 64u);
            EXPECT_EQ(clear_flags.calls()[0].a[0], c.kind == 1 ? 32u : 16u);
            EXPECT_EQ(rig.entered(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x04000440, 0}}));
        } else {
            EXPECT_TRUE(rig.entered().empty());
        }
        EXPECT_EQ(rig.h.rdram.half(ps + 0x1A), static_cast<uint16_t>(c.counter + 1));
    }
}

// Sub-states 0 to 3 start the animation, wait for its end and spawn an object, count, and wait for
// the second animation. Counter 69 stays in sub-state 2 and 70 moves on. The last step sets the
// flag that func_8024E2FC returns for the object and enters 0x20001305 with argument 38.
TEST(Group16_122, FourStepSequenceKeepsTheCharacterInPlace) {
    struct Case {
        int16_t sub_state, counter;
        uint32_t ended;
        int16_t sub_after;
        std::vector<uint32_t> animations;
        bool spawned, done;
        uint32_t argument = 0; // bit 0x02 turns the character half round at the start
    } cases[] = {{0, 0, 0, 1, {156}, false, false}, {1, 0, 0, 1, {}, false, false}, {1, 0, 1, 2, {}, true, false},
                 {2, 69, 0, 2, {}, false, false}, {2, 70, 0, 3, {157}, false, false}, {3, 0, 1, 3, {}, false, true},
                 {0, 0, 0, 1, {156}, false, false, 0x02}, {0, 0, 0, 1, {156}, false, false, 0xFD}};
    for (const Case& c : cases) {
        Rig rig;
        rig.ended = c.ended;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_8024E2FC> door_bit([](uint8_t*, velkor_context* ctx) { answer(ctx, 0x4000); });
        Fake<fn::func_8027A0A8> set_flags;
        Fake<fn::func_80251020> root_motion;
        set_s16(rig.h, ps + 0x18, c.sub_state);
        set_s16(rig.h, ps + 0x1A, c.counter);
        rig.h.rdram.write_words(obj + 0xC8, {0x1000});
        rig.h.rdram.write_words(ps + 0x1C, {c.argument});
        // A value that differs from the object's angle, so that a later sub-state which set the
        // angle again would be noticed.
        set_s16(rig.h, ps + 0x2E, 0x0777);
        rig.h.rdram.write_f32(ps + 0x3C, 11.0f);
        rig.h.rdram.write_f32(ps + 0x44, 22.0f);
        if (c.sub_state != 0) {
            // The position differs from the 11 and 22 in the state, so the later sub-states must
            // bring the character back to 5 and 6. In sub-state 0 there is nothing stored yet and
            // 11 and 22 must remain.
            rig.h.rdram.write_f32(body + 0x10C, 5.0f); // stored when the sequence began
            rig.h.rdram.write_f32(body + 0x110, 6.0f);
        }
        rig.call(func_80258DAC);
        EXPECT_EQ(static_cast<int16_t>(rig.h.rdram.half(ps + 0x18)), c.sub_after);
        // the yaw along the object's at the start only, half round with argument bit 0x02
        EXPECT_EQ(rig.h.rdram.half(ps + 0x2E), c.sub_state != 0 ? 0x0777u : (c.argument & 2) ? 0x9000u : 0x1000u);
        EXPECT_EQ(rig.animations(), c.animations);
        EXPECT_EQ(spawn.calls().size(), c.spawned ? 1u : 0u);
        if (c.spawned) {
            EXPECT_EQ(spawn.calls()[0].a[0], body);
            EXPECT_EQ(spawn.calls()[0].a[1], 122u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13002F40u);
        }
        if (c.done) {
            EXPECT_EQ(door_bit.calls()[0].a[0], obj);
            EXPECT_EQ(set_flags.calls()[0].a[0], 0x4000u);
            EXPECT_EQ(rig.entered(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x20001305, 38}}));
        }
        const float x = c.sub_state == 0 ? 11.0f : 5.0f;
        EXPECT_EQ(rig.h.rdram.f32(ps + 0x3C), x);
        EXPECT_EQ(rig.h.rdram.f32(ps + 0x44), c.sub_state == 0 ? 22.0f : 6.0f);
        if (c.sub_state == 2) {
            EXPECT_EQ(rig.h.rdram.half(ps + 0x1A), static_cast<uint16_t>(c.counter + 1));
        }
        EXPECT_EQ(rig.settle.calls().size(), 1u);
    }
}

// The first call marks the object, with 0x00040000 for argument 1 and 0x00080000 for argument 0.
// After that the handler waits until the word at obj + 0x14C is 0. It then enters 0x20001305 with
// 21 if the new-file byte is set and the level is below 7, and otherwise 0x0C400201.
TEST(Group16_122, MarkedObjectThenWait) {
    struct Case {
        int16_t sub_state;
        uint32_t argument, object_state;
        uint8_t new_file;
        int16_t level;
        uint32_t mark;
        std::vector<std::pair<uint32_t, uint32_t>> entered;
    } cases[] = {
        {0, 1, 0, 0, 0, 0x00040000, {}},
        {0, 0, 0, 0, 0, 0x00080000, {}},
        {1, 0, 5, 0, 0, 0, {}},
        {1, 0, 0, 1, 6, 0, {{0x20001305, 21}}},
        {1, 0, 0, 1, 7, 0, {{0x0C400201, 0}}},
        {1, 0, 0, 0, 6, 0, {{0x0C400201, 0}}},
    };
    for (const Case& c : cases) {
        Rig rig;
        set_s16(rig.h, ps + 0x18, c.sub_state);
        rig.h.rdram.write_words(ps + 0x1C, {c.argument});
        rig.h.rdram.write_words(obj + 0x14C, {c.object_state});
        rig.h.rdram.write(0x8033B26E, {c.new_file});
        set_s16(rig.h, 0x8032DDF8, c.level);
        rig.call(func_802593CC);
        // Holds for all rows: the starting call moves on to 1, and the waiting and leaving calls
        // keep it.
        EXPECT_EQ(rig.h.rdram.half(ps + 0x18), 1u);
        EXPECT_EQ(rig.h.rdram.word(obj + 0x134), c.mark);
        EXPECT_EQ(rig.entered(), c.entered);
        EXPECT_EQ(rig.animations(), std::vector<uint32_t>{194});
        EXPECT_EQ(rig.settle.calls().size(), 1u);
    }
}

// Two handlers are covered. The first runs the shared landing step whatever the height, then
// reacts to water more than 100 above the character: with the surface at 900, 799 is deep and 800
// is not.
TEST(Group16_122, LandingStepAndTheFlaggedAnimation) {
    // the water height is signed: a surface at -500 puts the limit at -600
    for (auto [surface, y, deep] : {std::tuple{900, 799.0f, true}, std::tuple{900, 800.0f, false},
                                    std::tuple{-500, -550.0f, false}, std::tuple{-500, -601.0f, true}}) {
        Fake<fn::func_80258B24> landing;
        Fake<fn::func_80253488> water;
        Harness h;
        h.rdram.write_f32(ps + 0x40, y);
        set_s16(h, ps + 0x76, static_cast<int16_t>(surface));
        h.args({ps}).sets({reg::v0}).call(func_80259FCC);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(landing.calls()[0].a, (std::array<uint32_t, 4>{ps, 0x1333, 86, 0}));
        ASSERT_EQ(water.calls().size(), deep ? 1u : 0u) << y;
        if (deep) {
            EXPECT_EQ(water.calls()[0].a[0], ps);
        }
    }
    // The second handler is checked by its full call order. Frame 0 calls func_802A4704 and frame
    // 28 plays a sound. At the end the new state is entered before func_802A4728 is called. The
    // standing step comes last in each row, also after the state change.
    struct Case {
        int16_t frame;
        uint32_t ended;
        std::vector<fn::Id> calls;
    } cases[] = {
        {0, 0, {fn::func_802509B8, fn::func_802A4704, fn::func_80250940, fn::func_80255A34}},
        {28, 0, {fn::func_802509B8, fn::func_80257548, fn::func_80250940, fn::func_80255A34}},
        {40, 1, {fn::func_802509B8, fn::func_80250940, fn::func_80252CF4, fn::func_802A4728, fn::func_80255A34}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.frame = c.frame;
        rig.ended = c.ended;
        Fake<fn::func_802A4704> set_bit;
        Fake<fn::func_802A4728> clear_bit;
        Fake<fn::func_80257548> stand_sound;
        Fake<fn::func_80255A34> stand;
        rig.call(func_8025AE0C);
        std::vector<fn::Id> seen;
        for (const auto& call : call_log()) {
            seen.push_back(call.callee);
        }
        EXPECT_EQ(seen, c.calls) << c.frame;
        EXPECT_EQ(rig.play.calls()[0].a[1], 54u);
    }
}
