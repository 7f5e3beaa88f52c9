// Command-table mover, animation-frame sound routines and a guarding object.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Address in game memory where the command rows are planted and which the mover receives as its
// first argument.
constexpr uint32_t table = 0x80300000;

// Each row is four s16 values with the kind first. The mover's index counts these values rather
// than rows, so successive commands start at 0, 4, 8, 12 and 16.
void plant_commands(Harness& h, std::initializer_list<std::array<int16_t, 4>> commands) {
    put_s16_rows(h, table, commands);
}

} // namespace

// The object is marked only when its parameter is 1 and flag bit 0x40000 is set. 0x3FFFF has all
// lower bits set and still does not count, and parameter 2 ignores the flag.
TEST(Group14_156, SaveFlagFadeIn) {
    struct Case {
        int32_t parameter;
        uint32_t flags;
        bool marks;
    };
    for (const Case& c : {Case{1, 0x40000, true}, Case{1, 0x3FFFF, false}, Case{2, 0x40000, false}}) {
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        // The starting 0x10 shows that marking adds bit 0 and keeps what was there, giving 0x11.
        put_s16(h, O + 0x1B2, 0x10);
        h.call(func_802BBB98, {object_pool});
        EXPECT_EQ(h.rdram.half(O + 0x1AC), c.marks ? 4u : 0u);
        EXPECT_EQ(h.rdram.half(O + 0x1B2), c.marks ? 0x11u : 0x10u);
    }
}

// One call carries out the command at the index and returns the index for the next frame. Kinds 1
// and 2 finish when the timer exceeds the second value, so 10 waits and 11 moves on by 4 and
// clears the timer. Kind 4 ignores the timer and waits to be stood on. Kind 3 goes back to index
// 0, stops the object and keeps the timer; an unknown kind changes nothing.
TEST(Group14_156, CommandTable) {
    struct Case {
        const char* name;
        int32_t index, timer;
        uint32_t stood_on;
        int32_t want_index, want_timer;
        uint32_t want_yaw;
        float want_speed;
    };
    // Commands: {1, 10, 500, 25}, {2, 5, 0x4000, 150}, {4, 0, 0x2000, -250}, {3, 0, 0, 0}, {9, 0, 0, 0}.
    const Case cases[] = {
        {"speed change waits", 0, 10, 0, 0, 10, 0x77, 9},
        {"speed change done", 0, 11, 0, 4, 0, 0x77, 9},
        {"yaw and speed wait", 4, 5, 0, 4, 5, 0x4000, 1.5f},
        {"yaw and speed done", 4, 6, 0, 8, 0, 0x4000, 1.5f},
        {"ride waits", 8, 99, 0, 8, 99, 0x2000, -2.5f},
        {"ride done", 8, 99, 1, 12, 0, 0x2000, -2.5f},
        {"restart", 12, 99, 0, 0, 99, 0x77, 0},
        {"unknown kind", 16, 99, 0, 16, 99, 0x77, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029E3E8> approach;
        Fake<fn::func_802A3CFC> stood([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.stood_on); });
        Harness h;
        setup(h);
        plant_commands(h, {{1, 10, 500, 25}, {2, 5, 0x4000, 150}, {4, 0, 0x2000, -250}, {3, 0, 0, 0}, {9, 0, 0, 0}});
        action(h, O, 0, c.timer);
        // Yaw and speed start at values that no command contains, so commands that must leave them
        // alone can be told from those that set them.
        h.rdram.write_words(O + 0xC8, {0x77});
        h.rdram.write_f32(O + 0xB8, 9);
        // The new index comes back in v0 and is not stored by the mover, so the caller has to keep
        // it.
        h.args({table, static_cast<uint32_t>(c.index)}).sets({reg::v0}).call(func_802BBD6C, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.want_index);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x154)), c.want_timer);
        EXPECT_EQ(h.rdram.word(O + 0xC8), c.want_yaw);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        // Speeds in the table are hundredths: 500 and 25 become a target of 5.0 and a step of
        // 0.25. The approach routine is faked here, which is why +0xB8 still reads 9 for kind 1.
        ASSERT_EQ(approach.calls().size(), c.index == 0 ? 1u : 0u);
        if (c.index == 0) {
            // Comparing a[3] with itself leaves the unused fourth argument register out of the
            // check.
            EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{O + 0xB8, f32_to_bits(5.0f), f32_to_bits(0.25f),
                                                                       approach.calls()[0].a[3]}));
        }
    }
}

// The rider is placed with its own three offsets from +0xF4, after which its height becomes the
// parent's plus 100, here 50 + 100 = 150. A parent in action 3 also removes the rider, but the
// placing still happens in that frame.
TEST(Group14_156, RiderAtItsParentsOffsets) {
    for (int32_t parent_action : {0, 3}) {
        Fake<fn::func_8029F6E0> place;
        Fake<fn::func_802A0568> remove;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0xF4, {0x3F800000, 0x40000000, 0x40400000});
        h.rdram.write_f32(parent + 0xA4, 50.0f);
        action(h, parent, parent_action, 0);
        h.call(func_802BC294, {object_pool});
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{parent, 0x3F800000, 0x40000000, 0x40400000}));
        EXPECT_EQ(h.rdram.f32(O + 0xA4), 150.0f);
        EXPECT_EQ(remove.calls().size(), parent_action == 3 ? 1u : 0u);
    }
}

// Action 0 only switches to 1, and action 2 does nothing. Action 1 lowers the height by sine x
// amplitude, 100 - 0.5 x 8 = 96, and then advances the phase.
TEST(Group14_156, BobbingStep) {
    struct Case {
        int32_t act;
        int32_t want_act;
        float want_y;
        uint32_t want_phase;
    };
    for (const Case& c : {Case{0, 1, 100, 0x11230}, Case{1, 1, 100 - 0.5f * 8, 0x11230 + 0x300}, Case{2, 2, 100, 0x11230}}) {
        Harness h;
        setup(h);
        // The sine is planted for the phase before the step. Only the low 16 bits of 0x11230
        // select it, while the stored phase keeps its upper half and becomes 0x11530.
        plant_sine(h, 0x1230, 0.5f);
        action(h, O, c.act, 0);
        h.rdram.write_words(O + 0xF4, {0x11230});
        h.rdram.write_f32(O + 0xA4, 100);
        // The leading float takes up the slot of a0, so the phase step travels in a1.
        h.float_args(8.0f).args({0, 0x300}).call(func_802BCCE8, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(h.rdram.word(O + 0xF4), c.want_phase);
    }
}

// Three words passed by value are gathered into a vector whose address goes to the builder. The
// contents are checked inside the fake, while the call is running, because the call log keeps only
// the pointer.
TEST(Group14_156, TransformFromTheUpVector) {
    Fake<fn::func_80379918> build([](uint8_t* r, velkor_context* c) {
        const uint32_t up = gpr(c, reg::a1);
        EXPECT_EQ(lw(r, up), 0x3F800000u);
        EXPECT_EQ(lw(r, up + 4), 0x40000000u);
        EXPECT_EQ(lw(r, up + 8), 0x40400000u);
    });
    Harness h;
    setup(h);
    h.args({0x80310000, 0x3F800000, 0x40000000, 0x40400000}).call(func_802BCE9C);
    // Without this check the expectations inside the fake would pass unnoticed if the builder were
    // never called.
    ASSERT_EQ(build.calls().size(), 1u);
    EXPECT_EQ(build.calls()[0].a[0], 0x80310000u);
    EXPECT_EQ(build.calls()[0].a[2], O + 0xA0);
    EXPECT_EQ(build.calls()[0].a[3], 0u);
}

TEST(Group14_156, TwinSpawnAndDistanceGuard) {
    Fake<fn::func_8029EDCC> spawn;
    Harness h;
    setup(h);
    h.call(func_802BD5DC);
    ASSERT_EQ(spawn.calls().size(), 2u);
    for (const auto& call : spawn.calls()) {
        EXPECT_EQ(call.a, (std::array<uint32_t, 4>{O, 144, 0x13001F68, call.a[3]}));
    }
    // The limit is strict: at 1200 the object stays in action 2, and just beyond it goes to 8. The
    // action is reset on each pass so that the passes do not affect each other.
    for (float d : {1200.0f, 1200.5f}) {
        h.rdram.write_f32(O + 0x15C, d);
        h.rdram.write_words(O + 0x14C, {2});
        h.call(func_802BE234, {{O + 0x14C, 4}});
        EXPECT_EQ(h.rdram.word(O + 0x14C), d > 1200.0f ? 8u : 2u);
    }
}

// In action 2 the object sets its sizes, plays a sound on listed frames and turns, then may leave
// the action. It goes to 4 when the distance is over 500 and the animation has ended, and to 5
// when hit bit 0x8000 meets player flag 4. Neither half of a pair is enough, as the rows with one
// condition missing show.
TEST(Group14_156, GuardingObject) {
    struct Case {
        const char* name;
        uint32_t listed, ended;
        float distance;
        uint32_t hit, player_flags;
        int32_t want_act;
        bool sound;
    };
    const Case cases[] = {
        {"quiet frame", 0, 0, 100, 0, 0, 2, false},
        {"sounding frame", 1, 0, 100, 0, 0, 2, true},
        {"far, animation running", 0, 0, 501, 0, 0, 2, false},
        {"far, animation ended", 0, 1, 501, 0, 0, 4, false},
        {"at 500, animation ended", 0, 1, 500, 0, 0, 2, false},
        {"hit while the player has flag 4", 0, 0, 100, 0x8000, 0x4, 5, false},
        {"hit without it", 0, 0, 100, 0x8000, 0x3, 2, false},
        {"the flag without a hit", 0, 0, 100, 0, 0x4, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F4B4> animation;
        // f12 and f14 are not kept across a call: the second size call needs its own.
        Fake<fn::func_802A19C8> hit_size([](uint8_t*, velkor_context* ctx) {
            set_f32(ctx, 12, -1.0f);
            set_f32(ctx, 14, -1.0f);
        });
        Fake<fn::func_802A19F0> hurt_size;
        Fake<fn::func_802A40B8> listed([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.listed); });
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029E530> turn([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x0000C400); });
        Fake<fn::func_8029FF04> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Harness h;
        setup(h);
        constexpr uint32_t state = 0x8033B170;
        // The player's flags are reached through a pointer in this global, so both the pointer and
        // the word at +4 behind it must be planted.
        h.rdram.write_words(0x8032D93C, {state});
        h.rdram.write_words(state + 4, {c.player_flags});
        action(h, O, 2, 0);
        put_s16(h, O + 0x40, 0x0183); // frame 0x183: the s8 0x83 is looked up
        h.rdram.write_words(O + 0x9C, {0xFFFFFFFF});
        h.rdram.write_words(O + 0xC8, {0x00001000});
        // Only the low half of this angle is used: 0x1C000 reaches the turn routine as the s16
        // 0xC000, sign-extended to 0xFFFFC000.
        h.rdram.write_words(O + 0x160, {0x0001C000});
        h.rdram.write_words(O + 0x134, {c.hit});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.call(func_802BE350, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        EXPECT_EQ(h.rdram.word(O + 0x9C), 0u);
        EXPECT_EQ(h.rdram.word(O + 0x130), 8u);
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
        EXPECT_EQ(hit_size.calls()[0].f12, 150.0f);
        EXPECT_EQ(hit_size.calls()[0].f14, 100.0f);
        EXPECT_EQ(hurt_size.calls()[0].f12, 150.0f);
        EXPECT_EQ(hurt_size.calls()[0].f14, 100.0f);
        EXPECT_EQ(listed.calls()[0].a[0], 0xFFFFFF83u);
        EXPECT_EQ(listed.calls()[0].a[1], 0x803308F8u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x90105081u);
        }
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{0x1000, 0xFFFFC000, 1024, turn.calls()[0].a[3]}));
        // The turn result is also cut to an s16 before it is stored, so 0xC400 ends up as
        // 0xFFFFC400.
        EXPECT_EQ(h.rdram.word(O + 0xC8), 0xFFFFC400u);
        // The animation is asked about its end only beyond 500; at 500 exactly no call is made.
        EXPECT_EQ(ended.calls().size(), c.distance > 500.0f ? 1u : 0u);
    }
}

// The speed at +0x48 is 16.16 fixed point, and its whole part is the number of frames to search,
// with a minimum of 1. So 0x28000, which is 2.5, gives 2, and a speed of 0 still checks one frame.
// A match on either frame plays one sound and returns 1.
TEST(Group14_156, FrameSoundsAtTheAnimationSpeed) {
    struct Case {
        uint32_t speed;
        uint32_t want_span;
    };
    for (const Case& c : {Case{0, 1}, Case{0x28000, 2}, Case{0x10000, 1}}) {
        // The value is the number of the range check that succeeds, with -1 for none.
        for (int hit : {-1, 0, 1}) {
            std::vector<uint32_t> firsts;
            Fake<fn::func_802A0050> in_range([&](uint8_t*, velkor_context* ctx) {
                firsts.push_back(gpr(ctx, reg::a0));
                EXPECT_EQ(gpr(ctx, reg::a1), c.want_span);
                returns(ctx, static_cast<int>(firsts.size()) - 1 == hit ? 1 : 0);
            });
            Fake<fn::func_802CA1E0> sound;
            Harness h;
            setup(h);
            h.rdram.write_words(O + 0x48, {c.speed});
            // The junk in the upper halves shows that both frame numbers are read as 16 bits, 5
            // and 11.
            h.args({0x10005, 0xFFFF000B, 0x50020081}).sets({reg::v0}).call(func_802BECB0);
            EXPECT_EQ(h.v0(), hit >= 0 ? 1u : 0u);
            EXPECT_EQ(firsts[0], 5u);
            // When the first frame already matches, a second check is not required, so its entry
            // is not read.
            if (hit != 0) {
                EXPECT_EQ(firsts[1], 11u);
            }
            ASSERT_EQ(sound.calls().size(), hit >= 0 ? 1u : 0u);
            if (hit >= 0) {
                EXPECT_EQ(sound.calls()[0].a[0], 0x50020081u);
            }
        }
    }
}

TEST(Group14_156, StepSoundsOfAnimationZero) {
    struct Case {
        int32_t animation;
        uint32_t variant, want_sound;
    };
    // A sound of 0 stands for no call at all: any step sounds belong to animation 0, and the
    // argument chooses between two of them.
    for (const Case& c : {Case{0, 1, 0x50098081}, Case{0, 0, 0x50020081}, Case{2, 1, 0}}) {
        Fake<fn::func_802BECB0> frames;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x178, {static_cast<uint32_t>(c.animation)});
        h.args({c.variant}).call(func_802BED7C);
        ASSERT_EQ(frames.calls().size(), c.want_sound ? 1u : 0u);
        if (c.want_sound) {
            EXPECT_EQ(frames.calls()[0].a, (std::array<uint32_t, 4>{1, 11, c.want_sound, frames.calls()[0].a[3]}));
        }
    }
}
