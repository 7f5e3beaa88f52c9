// Player action entry adjustments and movement routines.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Checks how actions are entered and how floor, animation and speed feed into them. Most tests
// describe the start state in memory around P, run one routine, then compare the fields it wrote
// and the value in v0; the adjuster tests do so because the action returned may replace the one
// requested. O is the player's own object here, reached through P + 0x88, while anim, area and
// floor_rec are records that the tests link in by pointer.
constexpr uint32_t P = 0x8033B170;
constexpr uint32_t O = 0x8033D488;
constexpr uint32_t anim = 0x80300000;
constexpr uint32_t area = 0x80300100;
constexpr uint32_t floor_rec = 0x80300200;
constexpr Range player_range{P, 0xC8};
constexpr Range object_range{O, 0x260};

// The defaults describe a player standing on a level floor of type 0. vel_y starts at -999, so
// reading -999 back means that the routine did not write the vertical speed. A floor of 0 stands
// for no floor.
struct Player {
    uint32_t action = 0;
    uint32_t flags = 0;
    float forward = 0, vel_y = -999.0f, pos_y = 0, stick = 0;
    uint8_t squash = 0;
    float gauge_c0 = 0;
    uint32_t floor = floor_rec;
    int16_t floor_type = 0;
    float normal_y = 1.0f;
    uint16_t area_terrain = 0;
};

// Writes each Player field, defaults included, and the pointers to O and area, so a separate write
// meant to override one of them has to come after this call. Halfwords are stored high byte first.
void plant(Harness& h, const Player& p) {
    h.rdram.write_words(P + 0x04, {p.flags});
    h.rdram.write_words(P + 0x0C, {p.action});
    h.rdram.write_f32(P + 0x20, p.stick);
    h.rdram.write_f32(P + 0x40, p.pos_y);
    h.rdram.write_f32(P + 0x4C, p.vel_y);
    h.rdram.write_f32(P + 0x54, p.forward);
    h.rdram.write_words(P + 0x68, {p.floor});
    h.rdram.write_words(P + 0x88, {O});
    h.rdram.write_words(P + 0x90, {area});
    h.rdram.write(P + 0xB4, {p.squash});
    h.rdram.write_f32(P + 0xC0, p.gauge_c0);
    h.rdram.write(area + 2, {static_cast<uint8_t>(p.area_terrain >> 8), static_cast<uint8_t>(p.area_terrain)});
    h.rdram.write(floor_rec, {static_cast<uint8_t>(p.floor_type >> 8), static_cast<uint8_t>(p.floor_type)});
    h.rdram.write_f32(floor_rec + 0x20, p.normal_y);
}

float f32_at(Harness& h, uint32_t vram) { return h.rdram.f32(vram); }

} // namespace

// The test is frame == count - 1, not a lower bound: with 10 frames, 9 gives 1 and 10 gives 0.
// Frame -1 with count 0 is true as well, since both are read as signed numbers.
TEST(Group14_114, AnimationEndIsTrueOnlyOnTheLastFrame) {
    struct Case {
        int16_t frame, count;
        uint32_t want;
    };
    for (const Case& c : {Case{8, 10, 0}, Case{9, 10, 1}, Case{10, 10, 0}, Case{-1, 0, 1}}) {
        Harness h;
        h.rdram.write_words(P + 0x88, {O});
        h.rdram.write_words(O + 0x3C, {anim});
        h.rdram.write(O + 0x40, {static_cast<uint8_t>(c.frame >> 8), static_cast<uint8_t>(c.frame)});
        h.rdram.write(anim + 8, {static_cast<uint8_t>(c.count >> 8), static_cast<uint8_t>(c.count)});
        h.args({P}).sets({reg::v0}).call(func_80250940);
        EXPECT_EQ(h.v0(), c.want) << c.frame << "/" << c.count;
    }
}

// Result bit 0x08 enables x and z, 0x10 enables y, and 0x40 enables the three together. With 0x58
// the bits overlap and a part is still added just once: x is 100 - 3 = 97, not 94.
TEST(Group14_114, AnimationDisplacementMovesByTheValidParts) {
    struct Case {
        uint32_t flags;
        float want_x, want_y, want_z;
    };
    const Case cases[] = {
        {0x00, 100, 200, 300}, {0x08, 97, 200, 295}, {0x40, 97, 196, 295},
        {0x10, 100, 196, 300}, {0x58, 97, 196, 295},
    };
    for (const Case& c : cases) {
        // Fills the buffer passed in a2 with three signed halfwords, as the caller expects, and
        // returns the flags that say which of them count.
        Fake<fn::func_80250E54> displacement([&](uint8_t* r, velkor_context* ctx) {
            const uint32_t t = gpr(ctx, reg::a2);
            sh(r, t, static_cast<uint16_t>(-3));
            sh(r, t + 2, static_cast<uint16_t>(-4));
            sh(r, t + 4, static_cast<uint16_t>(-5));
            set_gpr(ctx, reg::v0, c.flags);
        });
        Harness h;
        h.rdram.write_words(P + 0x88, {O});
        h.rdram.write(P + 0x2E, {0x80, 0x00});
        h.rdram.write_f32(P + 0x3C, 100);
        h.rdram.write_f32(P + 0x40, 200);
        h.rdram.write_f32(P + 0x44, 300);
        h.args({P}).call(func_80251020, {player_range});
        EXPECT_EQ(f32_at(h, P + 0x3C), c.want_x) << c.flags;
        EXPECT_EQ(f32_at(h, P + 0x40), c.want_y) << c.flags;
        EXPECT_EQ(f32_at(h, P + 0x44), c.want_z) << c.flags;
        ASSERT_EQ(displacement.calls().size(), 1u);
        EXPECT_EQ(displacement.calls()[0].a[0], O);
        EXPECT_EQ(displacement.calls()[0].a[1], 0xFFFF8000u); // the facing angle, signed
    }
}

// The angle passed is 0 and the returned flags do not matter: the fake answers 0, yet -7 must come
// back, sign-extended to 0xFFFFFFF9.
TEST(Group14_114, VerticalDisplacementIsTheSecondValueUnturned) {
    Fake<fn::func_80250E54> displacement([](uint8_t* r, velkor_context* ctx) {
        sh(r, gpr(ctx, reg::a2) + 2, static_cast<uint16_t>(-7));
        set_gpr(ctx, reg::v0, 0);
    });
    Harness h;
    h.rdram.write_words(P + 0x88, {O});
    h.args({P}).sets({reg::v0}).call(func_802510DC);
    EXPECT_EQ(h.v0(), 0xFFFFFFF9u);
    EXPECT_EQ(displacement.calls()[0].a[0], O);
    EXPECT_EQ(displacement.calls()[0].a[1], 0u);
}

// The remainder of the counter is added to the upper half of a base sound: 0x242B8081 with modulus
// 5 for 0x01000882, 0x24008081 with modulus 3 for 0x03000880. A counter of 7 thus gives 0x242D8081
// and 0x24018081. Flag 0x20000 records that the sound was queued and blocks the next one.
TEST(Group14_114, JumpSoundOncePerActionChosenByTheCounter) {
    struct Case {
        uint32_t action, counter, flags;
        bool plays;
        uint32_t sound;
    };
    const Case cases[] = {
        {0x01000882, 7, 0, true, 0x242D8081},          // 7 mod 5 = 2
        {0x03000880, 7, 0, true, 0x24018081},          // 7 mod 3 = 1
        {0x01000882, 0xFFFFFFFF, 0, true, 0x242B8081}, // unsigned: 2^32 - 1 mod 5 = 0
        {0x03000880, 0xFFFFFFFE, 0, true, 0x24028081}, // 2^32 - 2 mod 3 = 2
        {0x01000882, 7, 0x20000, false, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> queue;
        Harness h;
        h.rdram.write_words(0x80226CB8, {c.counter});
        // 0x4 is set beforehand, so overwriting the flag word instead of adding 0x20000 to it
        // would show.
        h.rdram.write_words(P + 0x04, {c.flags | 0x4});
        h.rdram.write_words(P + 0x0C, {c.action});
        h.rdram.write_words(P + 0x88, {O});
        h.args({P}).call(func_8025118C, {{P + 4, 4}});
        ASSERT_EQ(queue.calls().size(), c.plays ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(P + 4), c.flags | 0x4 | 0x20000);
        if (c.plays) {
            EXPECT_EQ(queue.calls()[0].a[0], c.sound);
            EXPECT_EQ(queue.calls()[0].a[1], O + 0x54);
        }
    }
}

// Flag 0x4 replaces the requested sound with 0x04299081; the third argument is 1 either way.
TEST(Group14_114, PlayerSoundOrItsAlternative) {
    for (uint32_t flags : {0x0u, 0x4u}) {
        Fake<fn::func_80251444> play;
        Harness h;
        h.rdram.write_words(P + 0x04, {flags});
        h.args({P, 0x24008081}).call(func_80251510);
        ASSERT_EQ(play.calls().size(), 1u);
        EXPECT_EQ(play.calls()[0].a, (std::array<uint32_t, 4>{P, flags ? 0x04299081u : 0x24008081u, 1,
                                                               play.calls()[0].a[3]}));
    }
}

// A listed floor type decides the class ahead of the area, whose low bits give 19 when they equal
// 6. Action 0x04008448 turns class 0 into 21 if normal_y is 0.6, but not at 0.5, and leaves a
// class already found alone. The area rule works without a floor; the crawl rule needs one.
TEST(Group14_114, TerrainClassOfTheFloor) {
    struct Case {
        const char* name;
        uint16_t area_terrain;
        uint32_t floor;
        int16_t type;
        uint32_t action;
        float normal_y;
        uint32_t want;
    };
    const Case cases[] = {
        {"plain floor", 0, floor_rec, 0, 0, 1.0f, 0},
        {"area kind 6", 0xFFF6 & 0xFFFE, floor_rec, 0, 0, 1.0f, 19}, // low bits 6
        {"area kind 6 without floor", 0x0006, 0, 0, 0, 1.0f, 19},
        {"area kind 7 is not 6", 0x0007, floor_rec, 0, 0, 1.0f, 0},
        {"type 46", 0, floor_rec, 46, 0, 1.0f, 19},
        {"type 120", 0, floor_rec, 120, 0, 1.0f, 19},
        {"type 42", 0, floor_rec, 42, 0, 1.0f, 20},
        {"type 121", 0, floor_rec, 121, 0, 1.0f, 20},
        {"type 55", 0, floor_rec, 55, 0, 1.0f, 21},
        {"floor type wins over the area", 0x0006, floor_rec, 20, 0, 1.0f, 20},
        {"crawl on a gentle floor", 0, floor_rec, 0, 0x04008448, 0.6f, 21},
        {"crawl on a steep floor", 0, floor_rec, 0, 0x04008448, 0.5f, 0},
        {"crawl keeps a class already found", 0, floor_rec, 20, 0x04008448, 0.9f, 20},
        {"crawl without a floor", 0, 0, 0, 0x04008448, 0.9f, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        Player p;
        p.area_terrain = c.area_terrain;
        p.floor = c.floor;
        p.floor_type = c.type;
        p.action = c.action;
        p.normal_y = c.normal_y;
        plant(h, p);
        h.args({P}).sets({reg::v0}).call(func_8025177C);
        EXPECT_EQ(h.v0(), c.want) << c.name;
    }
}

// The floor is steep when normal_y is at or below the limit of its class, unless an action change
// is pending. For class 21, 0.6 lies below the 0.7 of class 20 and 0.45 lies above the general
// 0.3, so the expected 0 and 1 fit only its own limit of 0.5.
TEST(Group14_114, SteepFloorByTheLimitOfItsClass) {
    struct Case {
        const char* name;
        int16_t type;
        float normal_y;
        uint32_t change;
        uint32_t want;
    };
    // Limits planted per class: 19 -> 0.9, 20 -> 0.7, 21 -> 0.5, others -> 0.3.
    const Case cases[] = {
        {"slippery at its limit", 19, 0.9f, 0, 1},
        {"slippery above its limit", 19, 0.95f, 0, 0},
        {"class 20", 20, 0.65f, 0, 1},
        {"class 21 above", 21, 0.6f, 0, 0},
        {"class 21 under its own limit only", 21, 0.45f, 0, 1},
        {"other class", 0, 0.3f, 0, 1},
        {"other class above", 0, 0.31f, 0, 0},
        {"action change pending", 19, 0.1f, 1, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251B54> change([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.change); });
        Harness h;
        // The table is not in class order: the third entry serves the other classes and the fourth
        // serves 21. Four distinct limits reveal which entry was read.
        h.rdram.plant_table<float>(0x803365C4, {0.9f, 0.7f, 0.3f, 0.5f});
        Player p;
        p.floor_type = c.type;
        p.normal_y = c.normal_y;
        plant(h, p);
        h.args({P}).sets({reg::v0}).call(func_80251E24);
        EXPECT_EQ(h.v0(), c.want) << c.name;
        ASSERT_EQ(change.calls().size(), 1u);
        EXPECT_EQ(change.calls()[0].a[0], P);
        EXPECT_EQ(change.calls()[0].a[1], 0u);
    }
}

// The second argument is the base and the third the factor for the forward speed. A non-zero byte
// at P + 0xB4 or a value above 1.0 at P + 0xC0 halves the sum to 23.5; exactly 1.0 does not.
TEST(Group14_114, VerticalSpeedFromForwardSpeedHalvedWhenHindered) {
    struct Case {
        uint8_t squash;
        float gauge;
        float want;
    };
    // 0.25 x 20 + 42 = 47.
    for (const Case& c : {Case{0, 0.0f, 47.0f}, Case{1, 0.0f, 23.5f}, Case{0, 1.0f, 47.0f}, Case{0, 1.5f, 23.5f}}) {
        Harness h;
        Player p;
        p.forward = 20;
        p.squash = c.squash;
        p.gauge_c0 = c.gauge;
        plant(h, p);
        h.args({P, f32_to_bits(42.0f), f32_to_bits(0.25f)}).call(func_802523C8, {player_range});
        EXPECT_EQ(f32_at(h, P + 0x4C), c.want) << int(c.squash) << " " << c.gauge;
    }
}

// The action selects the vertical and forward speeds and may itself be replaced. In each row of
// the table, listed action or not, the height is copied to P + 0xBC and flag 0x100 is added, so
// 0x3 becomes 0x103.
TEST(Group14_114, AirborneEntryAdjuster) {
    // Speed factors planted at 0x80336658 (0x03000881), 0x8033665C (0x01000882), 0x80336660 (0x03000880).
    struct Case {
        const char* name;
        // A non-zero argument keeps 0x01000889 from changing any speed. For 0x010208B7 it means
        // that the forward speed is kept, while 0 stops the player.
        uint32_t action, argument;
        float forward;
        // At 1.0 the value turns 0x03000881 into 0x03000880, at 0.99 it does not. Halving starts
        // only above 1.0, so the turned jump rises at 0.25 x 20 + 42 = 47 with 1.0 and at 23.5
        // with 2.0.
        float gauge;
        uint32_t want_action;
        // The long jump 0x03000888 multiplies the forward speed by 1.5 up to a cap of 48: 16
        // becomes 24, and 40 would become 60 and is held at 48.
        float want_vel_y, want_forward;
        // A restart shows as 0xFFFF in the halfword at O + 0x38, which starts out as 5.
        bool restart;
        // The long jump writes 1 here for the slow start at speed 16 and 0 for the fast one at 40.
        uint32_t want_scratch; // object +0x110, 0xAAAAAAAA untouched
        // 0x420C0000 is 35.0 and 0x42400000 is 48.0. The cap is applied before the setter is
        // called: 40 + 15 = 55 is already cut to 48 when it gets there.
        uint32_t speed_set;    // bits of the speed handed to the forward-speed setter, 0 for none
    };
    const Case cases[] = {
        {"single jump", 0x01000882, 0, 20, 0, 0x01000882, 69, 20 * 0.5f, false, 0xAAAAAAAA, 0},
        {"backward jump", 0x01000883, 0, 20, 0, 0x01000883, 62, -16, true, 0xAAAAAAAA, 0},
        {"argument blocks", 0x01000889, 1, 20, 0, 0x01000889, -999, 20, false, 0xAAAAAAAA, 0},
        {"argument 0", 0x010008A3, 0, 20, 0, 0x010008A3, 42, 20, false, 0xAAAAAAAA, 0},
        {"argument 0 of its twin", 0x01000889, 0, 20, 0, 0x01000889, 42, 20, false, 0xAAAAAAAA, 0},
        {"fixed launch", 0x010208B4, 0, 20, 0, 0x010208B4, 31.5f, 8, false, 0xAAAAAAAA, 0},
        {"high launch keeps speed", 0x010208B7, 1, 20, 0, 0x010208B7, 84, 20, false, 0xAAAAAAAA, 0},
        {"high launch stops", 0x010208B7, 0, 20, 0, 0x010208B7, 84, 0, false, 0xAAAAAAAA, 0},
        {"raised to 32", 0x018008AA, 0, 20, 0, 0x018008AA, 12, 32, false, 0xAAAAAAAA, 0},
        {"kept above 32", 0x018008AA, 0, 40, 0, 0x018008AA, 12, 40, false, 0xAAAAAAAA, 0},
        {"speed + 15", 0x0188088A, 0, 20, 0, 0x0188088A, -999, 35, false, 0xAAAAAAAA, 0x420C0000},
        {"speed capped at 48", 0x0188088A, 0, 40, 0, 0x0188088A, -999, 48, false, 0xAAAAAAAA, 0x42400000},
        {"triple jump", 0x03000881, 0, 20, 0, 0x03000881, 57, 20 * 0.75f, false, 0xAAAAAAAA, 0},
        {"deep floor turns it", 0x03000881, 0, 20, 1.0f, 0x03000880, 47, 20 * 0.25f, true, 0xAAAAAAAA, 0},
        {"shallow floor keeps it", 0x03000881, 0, 20, 0.99f, 0x03000881, 57, 20 * 0.75f, false, 0xAAAAAAAA, 0},
        {"other turned action", 0x108008A4, 0, 20, 2.0f, 0x03000880, 23.5f, 20 * 0.25f, true, 0xAAAAAAAA, 0},
        {"dive pitch", 0x03000885, 0, 20, 0, 0x03000885, 47, 20, true, 0xAAAAAAAA, 0},
        {"raised to 24", 0x0300088D, 0, 10, 0, 0x0300088D, 62, 24, false, 0xAAAAAAAA, 0},
        {"slow long jump", 0x03000888, 0, 16, 0, 0x03000888, 30, 24, true, 1, 0},
        {"fast long jump capped", 0x03000888, 0, 40, 0, 0x03000888, 30, 48, true, 0, 0},
        {"spin", 0x03000894, 0, 20, 0, 0x03000894, 82, 20, false, 0xAAAAAAAA, 0},
        {"unlisted", 0x0100088C, 0, 20, 0, 0x0100088C, -999, 20, false, 0xAAAAAAAA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake also stores the speed at +0x54. Without that, the two rows that go through the
        // setter would still show the old forward speed.
        Fake<fn::func_80251708> set_speed([](uint8_t* r, velkor_context* ctx) {
            swc1(r, gpr(ctx, reg::a0) + 0x54, bits_to_f32(gpr(ctx, reg::a1)));
        });
        Harness h;
        h.rdram.plant_table<float>(0x80336658, {0.75f, 0.5f, 0.25f});
        Player p;
        p.action = c.action;
        p.forward = c.forward;
        p.gauge_c0 = c.gauge;
        p.pos_y = 321.5f;
        p.flags = 0x3;
        plant(h, p);
        h.rdram.write(P + 0x24, {0x12, 0x34});
        h.rdram.write(P + 0x2A, {0x77});
        h.rdram.write(O + 0x38, {0x00, 0x05});
        h.rdram.write_words(O + 0x110, {0xAAAAAAAA});
        h.args({P, c.action, c.argument}).sets({reg::v0}).call(func_80252460, {player_range, object_range});
        EXPECT_EQ(h.v0(), c.want_action);
        EXPECT_EQ(f32_at(h, P + 0x4C), c.want_vel_y);
        EXPECT_EQ(f32_at(h, P + 0x54), c.want_forward);
        EXPECT_EQ(h.rdram.half(O + 0x38), c.restart ? 0xFFFFu : 5u);
        EXPECT_EQ(h.rdram.word(O + 0x110), c.want_scratch);
        EXPECT_EQ(f32_at(h, P + 0xBC), 321.5f);
        EXPECT_EQ(h.rdram.word(P + 4), 0x103u);
        ASSERT_EQ(set_speed.calls().size(), c.speed_set ? 1u : 0u);
        if (c.speed_set) {
            EXPECT_EQ(set_speed.calls()[0].a[1], c.speed_set);
        }
        if (c.action == 0x03000885) {
            // 0xE000 is -0x2000 as a signed halfword, an eighth of a turn.
            EXPECT_EQ(h.rdram.half(P + 0x2C), 0xE000u);
        }
        if (c.action == 0x0300088D) {
            EXPECT_EQ(h.rdram.byte(P + 0x2A), 0u);
        }
    }
    // 0x01000887 turns the player to the stick angle.
    Harness h;
    Player p;
    p.forward = 20;
    plant(h, p);
    h.rdram.write(P + 0x24, {0x12, 0x34});
    h.args({P, 0x01000887, 0}).sets({reg::v0}).call(func_80252460, {player_range});
    EXPECT_EQ(h.rdram.half(P + 0x2E), 0x1234u);
    EXPECT_EQ(f32_at(h, P + 0x54), 8.0f);
    EXPECT_EQ(f32_at(h, P + 0x4C), 62.0f);
}

// 0x50 and 0x51 are replaced by one of two actions, depending on whether a change is due; the
// result 2 shows that any non-zero answer counts. 0x442 and 0x04000440 keep their number and raise
// a low forward speed instead.
TEST(Group14_114, GroundEntryAdjuster) {
    struct Case {
        const char* name;
        uint32_t action;
        uint32_t change; // result of the action-change test
        // The target speed is the stick value capped at 8, and for 0x442 half of that, so stick 20
        // gives 4. The speed is raised if it lies between 0 and the target: with stick 5 a walk at
        // 0 or 2 becomes 5, while -1 and 6 stay.
        float forward, stick;
        // Type 19 is the slippery class and leaves the walking speed at 2 instead of raising it to
        // 5.
        int16_t floor_type;
        uint32_t want_action;
        float want_forward;
        // Walking clears the object's word at +0x110 even in the rows where the speed is left
        // alone.
        bool scratch_cleared;
    };
    const Case cases[] = {
        {"0x50 with a change", 0x50, 1, 3, 5, 0, 0x00840452, 3, false},
        {"0x50 without", 0x50, 0, 3, 5, 0, 0x008C0453, 3, false},
        {"0x51 with a change", 0x51, 2, 3, 5, 0, 0x00840454, 3, false},
        {"0x51 without", 0x51, 0, 3, 5, 0, 0x008C0455, 3, false},
        {"0x442 below half", 0x442, 0, 1, 5, 0, 0x442, 2.5f, false},
        {"0x442 half of the cap", 0x442, 0, 1, 20, 0, 0x442, 4, false},
        {"0x442 backwards", 0x442, 0, -1, 5, 0, 0x442, -1, false},
        {"0x442 at half", 0x442, 0, 2.5f, 5, 0, 0x442, 2.5f, false},
        {"0x442 standing", 0x442, 0, 0, 5, 0, 0x442, 2.5f, false},
        {"walk raised", 0x04000440, 0, 2, 5, 0, 0x04000440, 5, true},
        {"walk raised to the cap", 0x04000440, 0, 2, 9, 0, 0x04000440, 8, true},
        {"walk on slippery floor", 0x04000440, 0, 2, 5, 19, 0x04000440, 2, true},
        {"walk fast enough", 0x04000440, 0, 6, 5, 0, 0x04000440, 6, true},
        {"walk from standing", 0x04000440, 0, 0, 5, 0, 0x04000440, 5, true},
        {"walk backwards", 0x04000440, 0, -1, 5, 0, 0x04000440, -1, true},
        {"unlisted", 0x0400044A, 0, 2, 5, 0, 0x0400044A, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80251B54> change([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.change); });
        Harness h;
        Player p;
        p.forward = c.forward;
        p.stick = c.stick;
        p.floor_type = c.floor_type;
        plant(h, p);
        h.rdram.write_words(O + 0x110, {0xAAAAAAAA});
        h.args({P, c.action, 0}).sets({reg::v0}).call(func_802529E4, {player_range, object_range});
        EXPECT_EQ(h.v0(), c.want_action);
        EXPECT_EQ(f32_at(h, P + 0x54), c.want_forward);
        EXPECT_EQ(h.rdram.word(O + 0x110), c.scratch_cleared ? 0u : 0xAAAAAAAAu);
        EXPECT_EQ(change.calls().size(), (c.action == 0x50 || c.action == 0x51) ? 1u : 0u);
    }
}

// Each row names the adjuster to run. Both return the requested action unchanged and affect either
// the vertical speed, the forward speed through its setter, or nothing.
TEST(Group14_114, AdjustersOfGroups0C0And100) {
    struct Case {
        velkor_func_t* adjuster;
        uint32_t action;
        float want_vel_y;
        // 1 marks no call because 0 is a real value here: 0x1904 hands over the bits of 0.0, and
        // 0x1924 those of 2.0.
        uint32_t speed_set; // bits handed to the forward-speed setter, 1 for none
    };
    const Case cases[] = {
        {func_80252BD4, 0x44F8, 32, 1}, {func_80252BD4, 0x44F9, 32, 1}, {func_80252BD4, 0x44FA, -999, 1},
        {func_80252C18, 0x1904, -999, 0}, {func_80252C18, 0x1923, 52, 1}, {func_80252C18, 0x1924, -999, 0x40000000},
        {func_80252C18, 0x192B, 64, 1}, {func_80252C18, 0x192C, 64, 1}, {func_80252C18, 0x1925, -999, 1},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251708> set_speed;
        Harness h;
        Player p;
        plant(h, p);
        h.args({P, c.action, 0}).sets({reg::v0}).call(c.adjuster, {player_range});
        EXPECT_EQ(h.v0(), c.action);
        EXPECT_EQ(f32_at(h, P + 0x4C), c.want_vel_y) << std::hex << c.action;
        ASSERT_EQ(set_speed.calls().size(), c.speed_set != 1 ? 1u : 0u) << std::hex << c.action;
        if (c.speed_set != 1) {
            EXPECT_EQ(set_speed.calls()[0].a[0], P);
            EXPECT_EQ(set_speed.calls()[0].a[1], c.speed_set);
        }
    }
}

// The fourth argument is cut to its low byte, so 0x1234560C leaves 0x0C at P + 0xB2. The other
// three go on to func_80252CF4, whose result is returned.
TEST(Group14_114, ActionWithAValueKeepsItsLowByteThenSetsTheAction) {
    Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Harness h;
    h.args({P, 0x00020338, 0, 0x1234560C}).sets({reg::v0}).call(func_802531C4, {{P + 0xB2, 1}});
    EXPECT_EQ(h.rdram.byte(P + 0xB2), 0x0Cu);
    EXPECT_EQ(h.v0(), 1u);
    ASSERT_EQ(set_action.calls().size(), 1u);
    EXPECT_EQ(set_action.calls()[0].a[0], P);
    EXPECT_EQ(set_action.calls()[0].a[1], 0x00020338u);
    EXPECT_EQ(set_action.calls()[0].a[2], 0u);
}
