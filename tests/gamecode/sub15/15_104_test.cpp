// Character-state interaction handlers and entry bookkeeping.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include "gvda/records.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks the bookkeeping done on entry and the handlers that run when the character touches,
// holds, grabs, pushes or is hit by an object. Handlers take the state record R in a0, and some
// also reach it through the global pointer that plant_state fills. Words R+0x78, +0x7C and +0x80
// hold object pointers that one handler stores and another reads, so several tests check them
// along with the object's word at +0x134. Callees are faked and, where order matters, compared
// through the shared log. Angles are 16-bit, with 0x10000 as a full turn, and the cases sit on
// both sides of each limit.
constexpr uint32_t state = 0x80330000; // R
constexpr uint32_t obj = 0x80310000;   // O
constexpr uint32_t own = 0x80312000;   // R's own object
constexpr uint32_t body = 0x80314000;  // the record at R+0x98
constexpr uint32_t behind_table = 0x8032DA48;
constexpr uint32_t facing_table = 0x8032DA6C;

// Fakes record general registers as raw words, so a float passed in one has to be compared by its
// bit pattern.
uint32_t bits(float f) { return f32_to_bits(f); }

// The first word is the global pointer to R, while the other two lie inside R. A routine that gets
// R in a0 and does not touch R+0x88 or R+0x98 can be run without this.
void plant_state(Harness& h) {
    h.rdram.write_words(0x8032D93C, {state});
    h.rdram.write_words(state + 0x88, {own});
    h.rdram.write_words(state + 0x98, {body});
}

// func_80251708: +0x54 = speed and the derived velocities.
void set_speed(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t r = gpr(ctx, reg::a0);
    const float speed = bits_to_f32(gpr(ctx, reg::a1));
    // The facing is read at the moment of the call, so the horizontal velocities follow the
    // direction held then and do not change if the caller turns R afterwards.
    const uint16_t facing = lhu(rdram, r + 0x2E);
    swc1(rdram, r + 0x54, speed);
    swc1(rdram, r + 0x58, speed * gvda::records::sine(rdram, facing));
    swc1(rdram, r + 0x5C, speed * gvda::records::cosine(rdram, facing));
    // The sideways pair is copied to +0x48 and +0x50, and +0x4C between them is left out. A test
    // can therefore check the vertical speed without this fake disturbing it.
    swc1(rdram, r + 0x48, lwc1(rdram, r + 0x58));
    swc1(rdram, r + 0x50, lwc1(rdram, r + 0x5C));
}

} // namespace

// The id is recorded and looked up in a table of signed bytes. A zero number, a hold or a
// transition stops the routine there. Otherwise the counters are reset, except for ids 30, 33 and
// 34, and the two restart calls are made if the number differs from the last one. The result is 1
// when the number is below 16, the one-shot flag was clear and the gate, if set, is open.
TEST(Group15_104, EntryBookkeeping) {
    struct Case {
        const char* name;
        uint32_t id;
        uint8_t number; // the s8 table entry
        uint32_t hold, transition;
        int16_t last;
        uint8_t one_shot, gate, open;
        bool stops, records_flags, restarts;
        uint32_t v0;
    };
    const Case cases[] = {
        {"a plain entry", 5, 3, 0, 0, 7, 0, 0, 0, false, true, true, 1},
        {"entry 30 keeps the counters", 30, 3, 0, 0, 7, 0, 0, 0, false, false, true, 1},
        {"entry 33", 33, 3, 0, 0, 7, 0, 0, 0, false, false, true, 1},
        {"entry 34", 34, 3, 0, 0, 7, 0, 0, 0, false, false, true, 1},
        {"entry 31", 31, 3, 0, 0, 7, 0, 0, 0, false, true, true, 1},
        {"the same number again", 5, 3, 0, 0, 3, 0, 0, 0, false, true, false, 1},
        {"number 15", 5, 15, 0, 0, 7, 0, 0, 0, false, true, true, 1},
        {"number 16", 5, 16, 0, 0, 7, 0, 0, 0, false, true, true, 0},
        {"a negative number", 5, 0xFF, 0, 0, 7, 0, 0, 0, false, true, true, 1},
        {"the one-shot flag was set", 5, 3, 0, 0, 7, 2, 0, 0, false, true, true, 0},
        {"gated and closed", 5, 3, 0, 0, 7, 0, 1, 0, false, true, true, 0},
        {"gated and open", 5, 3, 0, 0, 7, 0, 1, 4, false, true, true, 1},
        {"number 0 stops", 5, 0, 0, 0, 7, 0, 0, 0, true, false, false, 0},
        {"a hold stops", 5, 3, 0x10, 0, 7, 0, 0, 0, true, false, false, 0},
        {"a transition stops", 5, 3, 0, 0x80400000, 7, 0, 0, 0, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8027A1C8> flags(gives(0x1234));
        Fake<fn::func_8029C770> reset;
        Fake<fn::func_8027A698> clear;
        Harness h;
        plant_state(h);
        h.rdram.write(0x8032D944, {c.one_shot});
        // The table base is offset by the id itself, so id 5 reads the byte at 0x8032DD9C.
        h.rdram.write(0x8032DD97 + c.id, {c.number});
        h.rdram.write_words(0x8032D5F0, {c.hold});
        h.rdram.write_words(0x8032DDD0, {c.transition});
        half(h, 0x8033BACC, c.last);
        half(h, 0x8032DDF4, 3);
        half(h, state + 0xA8, 0x55);
        half(h, 0x8033B262, 0x66);
        h.rdram.write(0x8032D58C, {c.gate});
        h.rdram.write(0x8032D594, {c.open});
        call_log().clear();
        h.sets({reg::v0}).args({0xDEAD, c.id});
        h.call(func_8024BE14, {{0x8032D944, 1}, {0x8032DDF8, 2}, {0x8033BAC6, 2}, {0x8033BACC, 2},
                               {state + 0xA8, 2}, {0x8033B262, 2}, {0x8032DD90, 1}});
        // The number is sign-extended before it is stored: 0xFF is -1 and appears as 0xFFFF in a
        // halfword. That is also why it passes the limit of 16 and gives a result of 1.
        const uint16_t number = static_cast<uint16_t>(static_cast<int8_t>(c.number));
        EXPECT_EQ(h.v0(), c.v0);
        // These three checks hold for stopped cases too: the one-shot flag is used up, and id and
        // number are stored, before the routine can give up.
        EXPECT_EQ(h.rdram.byte(0x8032D944), 0u);
        EXPECT_EQ(h.rdram.half(0x8032DDF8), c.id);
        EXPECT_EQ(h.rdram.half(0x8033BAC6), number);
        ASSERT_EQ(flags.calls().size(), c.records_flags ? 1u : 0u);
        if (c.records_flags) {
            EXPECT_EQ(flags.calls()[0].a[0], 2u);
            // The number is passed less one, so 3 gives 2 and -1 gives 0xFFFFFFFE.
            EXPECT_EQ(flags.calls()[0].a[1], static_cast<uint32_t>(static_cast<int16_t>(number) - 1));
        }
        // The fake returned 0x1234 and just its low byte fits here. When nothing is recorded the
        // byte keeps its initial 0.
        EXPECT_EQ(h.rdram.byte(0x8032DD90), c.records_flags ? 0x34u : 0u);
        EXPECT_EQ(h.rdram.half(state + 0xA8), c.records_flags ? 0u : 0x55u);
        EXPECT_EQ(h.rdram.half(0x8033B262), c.records_flags ? 0u : 0x66u);
        ASSERT_EQ(reset.calls().size(), c.restarts ? 1u : 0u);
        ASSERT_EQ(clear.calls().size(), c.restarts ? 1u : 0u);
        if (c.restarts) {
            ASSERT_GE(call_log().size(), 2u);
            // The two restart calls have to be the last ones and in this order, whether or not the
            // flags were fetched before them.
            EXPECT_EQ(call_log()[call_log().size() - 2].callee, fn::func_8029C770);
            EXPECT_EQ(call_log().back().callee, fn::func_8027A698);
        }
        EXPECT_EQ(h.rdram.half(0x8033BACC), c.restarts ? number : static_cast<uint16_t>(c.last));
    }
}

TEST(Group15_104, SoundAtTheFixedPosition) {
    Fake<fn::func_8031EB00> sound;
    Harness h;
    h.sets({reg::v0}).call(func_8024BFA0);
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x701FFF81u);
    EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
    EXPECT_EQ(h.v0(), 1u);
}

// The bearing minus the heading, taken as a signed halfword, must lie within the range, limits
// included. 0x3000 - 0x1000 = 0x2000 is inside and 0x3001 is not; 0xFFFF - 0x2000 wraps to -0x2001
// and is outside as well. Heading and range count by their low halfwords, so 0x12000 acts as
// 0x2000 and 0x10004000 as 0x4000. A difference of -0x8000 has no positive halfword counterpart,
// so an absolute value kept in 16 bits would wrongly let it in.
TEST(Group15_104, WithinTheRangeOfTheFacing) {
    struct Case {
        uint32_t bearing, heading, range;
        uint32_t v0;
    };
    const Case cases[] = {
        {0x3000, 0x1000, 0x2000, 1}, {0x3001, 0x1000, 0x2000, 0}, {0x0000, 0x2000, 0x2000, 1},
        {0xFFFF, 0x2000, 0x2000, 0}, {0x1000, 0x1000, 0, 1},      {0x1001, 0x1000, 0, 0},
        {0x0FFF, 0x1000, 0, 0},      {0x2000, 0x00012000, 0, 1},  {0x5000, 0x1000, 0x10004000, 1},
        {0x5001, 0x1000, 0x10004000, 0},
        {0xF000, 0x7000, 0x2AAA, 0}, // a difference of -0x8000 stays outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        Fake<fn::func_8037A9A8> angle(gives(c.bearing));
        Harness h;
        h.rdram.write_f32(state + 0x3C, 10.0f);
        h.rdram.write_f32(state + 0x44, -4.0f);
        h.rdram.write_f32(obj + 0xA0, 2.5f);
        h.rdram.write_f32(obj + 0xA8, 6.0f);
        h.rdram.write_words(obj + 0xC8, {c.heading});
        h.sets({reg::v0}).args({state, obj, c.range}).call(func_8024C0B8);
        ASSERT_EQ(angle.calls().size(), 1u);
        // Both differences are R minus the object: -4 - 6 = -10 from the fields at +0x44 and
        // +0xA8, then 10 - 2.5 = 7.5 from +0x3C and +0xA0. The angle therefore points from the
        // object to R, and swapping the operands would turn it by half a turn.
        EXPECT_EQ(angle.calls()[0].f12, -10.0f);
        EXPECT_EQ(angle.calls()[0].f14, 7.5f);
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// The object goes 32 units ahead of the position in the body record, along R's facing, and is then
// released. The music call is made just when the word at +0x20C equals the address that
// func_80277F50 returned; the other case differs from it by 1.
TEST(Group15_104, DropsTheHeldObjectInFront) {
    for (const bool special : {false, true}) {
        SCOPED_TRACE(special);
        Fake<fn::func_80277F50> absolute(gives(0x80400708));
        Fake<fn::func_8024934C> stop_music;
        Fake<fn::func_8029E1B0> release;
        Harness h;
        plant_sine(h);
        plant_state(h);
        h.rdram.write_words(state + 0x7C, {obj});
        h.rdram.write_words(obj + 0x20C, {special ? 0x80400708u : 0x80400709u});
        half(h, state + 0x2E, static_cast<int16_t>(0xE000));
        h.rdram.write_f32(body + 0x18, 100.0f);
        h.rdram.write_f32(body + 0x1C, 50.0f);
        h.rdram.write_f32(body + 0x20, -20.0f);
        call_log().clear();
        h.args({state}).call(func_8024C780, {{obj + 0xA0, 12}, {obj + 0xC8, 4}, {state + 0x7C, 4}});
        ASSERT_EQ(absolute.calls().size(), 1u);
        EXPECT_EQ(absolute.calls()[0].a[0], 0x13000708u);
        ASSERT_EQ(stop_music.calls().size(), special ? 1u : 0u);
        ASSERT_EQ(release.calls().size(), 1u);
        // R+0x7C is zero by the end, so the routine has to use the pointer it read before clearing
        // that word.
        EXPECT_EQ(release.calls()[0].a[0], obj);
        EXPECT_EQ(release.calls()[0].a[1], 0x13003474u);
        EXPECT_EQ(call_log().back().callee, fn::func_8029E1B0);
        // Sines go through a table of 4096 steps, so 0xE000 becomes index 0xE00, seven eighths of
        // a turn. The sine is about -0.707 and the cosine 0.707, which moves x by about -22.6 and
        // z by +22.6 from the body position.
        const float s = static_cast<float>(std::sin(2 * M_PI * 0xE00 / 4096.0));
        const float k = static_cast<float>(std::cos(2 * M_PI * 0xE00 / 4096.0));
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f + s * 32.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 50.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -20.0f + k * 32.0f);
        // The halfword facing is widened with its sign when it is stored in the object's word.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xFFFFE000u);
        EXPECT_EQ(h.rdram.word(state + 0x7C), 0u);
    }
    // With R+0x7C still zero nothing is held, and the routine has to return before it even
    // converts the address.
    Fake<fn::func_80277F50> absolute;
    Fake<fn::func_8029E1B0> release;
    Harness h;
    h.args({state}).call(func_8024C780);
    EXPECT_TRUE(absolute.calls().empty());
    EXPECT_TRUE(release.calls().empty());
}

// Both calls are made for every action, but the object's words change just for 0x4A8. 0x4A9 and
// 0x104A8 differ from it by one low and one high bit, which shows that the whole action word is
// compared.
TEST(Group15_104, ReleasesAndEndsAHold) {
    for (const uint32_t action : {0x4A8u, 0x4A9u, 0x104A8u}) {
        SCOPED_TRACE(action);
        Fake<fn::func_8024C6C0> put_down;
        Fake<fn::func_8024C618> let_go;
        Harness h;
        h.rdram.write_words(state + 0x0C, {action});
        // This handler finds its object at R+0x80, not at the R+0x7C used for the object dropped
        // in front.
        h.rdram.write_words(state + 0x80, {obj});
        h.rdram.write_words(obj + 0x134, {0x8000});
        h.rdram.write_words(obj + 0x110, {0x77});
        h.rdram.write_words(0x8032D5D4, {0x1234});
        call_log().clear();
        h.args({state}).call(func_8024C894, {{obj + 0x110, 4}, {obj + 0x134, 4}});
        ASSERT_EQ(call_log().size(), 2u);
        EXPECT_EQ(call_log()[0].callee, fn::func_8024C6C0);
        EXPECT_EQ(call_log()[0].a[0], state);
        EXPECT_EQ(call_log()[1].callee, fn::func_8024C618);
        EXPECT_EQ(call_log()[1].a[0], state);
        const bool ends = action == 0x4A8;
        EXPECT_EQ(h.rdram.word(obj + 0x134), ends ? 0u : 0x8000u);
        // The word at +0x110 is filled from the global at 0x8032D5D4, so 0x1234 shows both the
        // source and the fact that a store took place.
        EXPECT_EQ(h.rdram.word(obj + 0x110), ends ? 0x1234u : 0x77u);
    }
}

TEST(Group15_104, PutDownAndFlags) {
    Fake<fn::func_8024C6C0> put_down;
    Fake<fn::func_8027A0F4> course;
    Harness h;
    plant_state(h);
    h.rdram.write_words(state + 0x04, {0x12345612});
    call_log().clear();
    h.call(func_8024CAF8, {{state + 0x04, 4}});
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_8024C6C0);
    EXPECT_EQ(call_log()[0].a[0], state);
    EXPECT_EQ(call_log()[1].a[0], 0x60000u);
    // The low byte goes from 0x12 to 0x23: bits 0x01 and 0x20 are set, 0x10 is cleared and 0x02 is
    // kept. The three upper bytes must come through unchanged.
    EXPECT_EQ(h.rdram.word(state + 0x04), 0x12345623u);
}

TEST(Group15_104, StopsRisingAndAsksForTheCamera) {
    Fake<fn::func_8027F590> camera;
    Harness h;
    h.rdram.write_f32(state + 0x4C, 12.5f);
    h.args({state, obj}).call(func_8024D130, {{state + 0x4C, 4}});
    ASSERT_EQ(camera.calls().size(), 1u);
    EXPECT_EQ(camera.calls()[0].a[0], 8u);
    // Comparing the word and not the float requires a positive zero, since -0.0 would compare
    // equal as a float.
    EXPECT_EQ(h.rdram.word(state + 0x4C), 0u);
}

// The result comes from one of two tables of nine words, chosen by whether the object is in front
// or behind, and indexed by 3 x row + column. Action bits pick the row: 0x800, 0x100000 and
// 0x200000 give row 1, 0x2000 and 0x4000 give row 2, and none of them gives row 0. Strength 1 or
// less gives column 0, 2 and 3 give column 1, and 4 or more gives column 2. A value below 256
// forces column 2.
TEST(Group15_104, KnockBackAction) {
    struct Case {
        const char* name;
        uint32_t action;
        // The value tested against 256 is this halfword minus 64 times the count in b2. 320 - 64 =
        // 256 lets the strength decide, while 319 - 64 = 255 forces the last column.
        int16_t display;
        uint8_t b2;
        uint32_t strength;
        uint32_t bearing; // what func_8024C16C gives
        int16_t facing;
        float speed, y, object_y, vy;
        // Row 1 raises a speed below 16 to 16, and row 2 one below 28 to 28. A speed already at
        // the limit makes no call, and row 0 has no minimum in these cases.
        float speed_set; // 0: no call
        // In row 2 the heights matter. At or above the object the vertical speed becomes at least
        // 20, so 10 turns into 20 and 25 stays. Below it a rise is cut to 0 and a fall of -3 is
        // kept.
        float vy_after, speed_after;
        // An object in front turns R to the bearing and makes the speed negative. One behind turns
        // R to the bearing plus half a turn and keeps the speed positive: 0x5001 + 0x8000 =
        // 0xD001.
        int16_t facing_after;
        uint32_t entry; // table address
    };
    const uint32_t F = facing_table, B = behind_table;
    const Case cases[] = {
        {"row 0, strength 4", 0, 320, 1, 4, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 8},
        {"row 0, strength 3", 0, 320, 1, 3, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 4},
        {"row 0, strength 2", 0, 320, 1, 2, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 4},
        {"row 0, strength 1", 0, 320, 1, 1, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 0},
        {"a strength read unsigned", 0, 320, 1, 0xFFFFFFFF, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 8},
        {"value below 256", 0, 319, 1, 0, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 8},
        // the value is signed and the count unsigned: -1 and 200 - 64 x 255 stay below 256
        {"a negative value", 0, -1, 0, 0, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 8},
        {"a count of 255", 0, 200, 0xFF, 0, 0x1000, 0, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 8},
        {"row 1 by 0x800", 0x800, 300, 0, 0, 0x1000, 0, 15.5f, 0, 0, 3.0f, 16.0f, 3.0f, -16.0f, 0x1000, F + 12},
        {"row 1 by 0x100000", 0x100000, 300, 0, 0, 0x1000, 0, 16.0f, 0, 0, 3.0f, 0, 3.0f, -16.0f, 0x1000, F + 12},
        {"row 1 by 0x200000", 0x200000, 100, 0, 5, 0x1000, 0, 16.0f, 0, 0, 3.0f, 0, 3.0f, -16.0f, 0x1000, F + 20},
        {"row 2 rises", 0x2000, 100, 0, 0, 0x1000, 0, 27.5f, 5.0f, 5.0f, 10.0f, 28.0f, 20.0f, -28.0f, 0x1000, F + 32},
        {"row 2 keeps a faster rise", 0x4000, 100, 0, 0, 0x1000, 0, 28.0f, 6.0f, 5.0f, 25.0f, 0, 25.0f, -28.0f, 0x1000,
         F + 32},
        {"row 2 below stops rising", 0x4000, 100, 0, 0, 0x1000, 0, 30.0f, 4.0f, 5.0f, 5.0f, 0, 0.0f, -30.0f, 0x1000,
         F + 32},
        {"row 2 below keeps a fall", 0x4000, 100, 0, 0, 0x1000, 0, 30.0f, 4.0f, 5.0f, -3.0f, 0, -3.0f, -30.0f, 0x1000,
         F + 32},
        {"difference 0x4000 faces", 0, 100, 0, 0, 0x5000, 0x1000, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x5000, F + 8},
        {"difference 0x4001 is behind", 0, 100, 0, 0, 0x5001, 0x1000, 20.0f, 0, 0, 3.0f, 0, 3.0f, 20.0f,
         static_cast<int16_t>(0xD001), B + 8},
        {"difference -0x4000 faces", 0, 100, 0, 0, 0x1000, 0x5000, 20.0f, 0, 0, 3.0f, 0, 3.0f, -20.0f, 0x1000, F + 8},
        {"difference -0x4001 is behind", 0, 100, 0, 0, 0x0FFF, 0x5000, 20.0f, 0, 0, 3.0f, 0, 3.0f, 20.0f,
         static_cast<int16_t>(0x8FFF), B + 8},
        {"the bearing is a halfword", 0, 100, 0, 0, 0x7FFF8000, 0x4000, 20.0f, 0, 0, 3.0f, 0, 3.0f, 20.0f, 0,
         B + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8024C16C> bearing(gives(c.bearing));
        Fake<fn::func_80251708> speed(set_speed);
        Harness h;
        plant_sine(h);
        // Every entry of both tables gets its own value, so the returned word shows which table
        // and which index were used.
        for (uint32_t i = 0; i < 9; ++i) {
            h.rdram.write_words(facing_table + 4 * i, {0xF0 + i});
            h.rdram.write_words(behind_table + 4 * i, {0xB0 + i});
        }
        h.rdram.write_words(state + 0x0C, {c.action});
        h.rdram.write_words(state + 0x78, {obj});
        h.rdram.write_words(obj + 0x180, {c.strength});
        h.rdram.write_f32(obj + 0xA4, c.object_y);
        half(h, state + 0x2E, c.facing);
        half(h, state + 0xAE, c.display);
        h.rdram.write(state + 0xB2, {c.b2});
        h.rdram.write_f32(state + 0x40, c.y);
        h.rdram.write_f32(state + 0x4C, c.vy);
        h.rdram.write_f32(state + 0x54, c.speed);
        h.sets({reg::v0}).args({state, 0x99});
        // The second span covers +0x48 to +0x5F, which takes in the vertical speed, the speed and
        // the velocities derived from it.
        h.call(func_8024D2BC, {{state + 0x2E, 2}, {state + 0x48, 0x18}});
        ASSERT_EQ(bearing.calls().size(), 1u);
        EXPECT_EQ(bearing.calls()[0].a[0], state);
        EXPECT_EQ(bearing.calls()[0].a[1], obj);
        ASSERT_EQ(speed.calls().size(), c.speed_set != 0 ? 1u : 0u);
        if (c.speed_set != 0) {
            EXPECT_EQ(speed.calls()[0].a[0], state);
            // The minimum is passed as a positive speed; the sign for an object in front is
            // applied after the call, as speed_after shows.
            EXPECT_EQ(speed.calls()[0].a[1], bits(c.speed_set));
        }
        EXPECT_EQ(h.rdram.f32(state + 0x4C), c.vy_after);
        EXPECT_EQ(h.rdram.f32(state + 0x54), c.speed_after);
        // The front or behind test subtracts two sign-extended halfwords without wrapping the
        // difference. In the last case 0x8000 is -0x8000, and minus 0x4000 that is -0xC000, so the
        // object is behind; wrapped to 16 bits it would be 0x4000 and count as in front.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(state + 0x2E)), c.facing_after);
        EXPECT_EQ(h.v0(), h.rdram.word(c.entry));
    }
}

// Runs two handlers through one body, since they share their effects and differ in the actions
// they refuse and enter. The grab enters 0x1535 when action bit 0x800 is set and 0x1934 otherwise,
// but refuses if either is already the action. The lift refuses just 0x1371 and enters that from
// the other actions tried, including 0x1535.
TEST(Group15_104, GrabHandlers) {
    struct Case {
        const char* name;
        velkor_func_t* func;
        uint32_t action;
        uint32_t entered; // 0: refused
    };
    const Case cases[] = {
        {"airborne grab", func_8024DE4C, 0x0800, 0x1535},       {"ground grab", func_8024DE4C, 0x10000, 0x1934},
        {"grab refused in 0x1535", func_8024DE4C, 0x1535, 0},   {"grab refused in 0x1934", func_8024DE4C, 0x1934, 0},
        {"grab in 0x1371", func_8024DE4C, 0x1371, 0x1934},      {"lift", func_8024E6EC, 0x0800, 0x1371},
        {"lift refused in 0x1371", func_8024E6EC, 0x1371, 0},   {"lift in 0x1535", func_8024E6EC, 0x1535, 0x1371},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8024C894> release;
        Fake<fn::func_80252CF4> change(set_action_as_stated);
        Harness h;
        h.rdram.write_words(state + 0x0C, {c.action});
        // The nonzero start value shows two things: a refusal leaves the word alone, and an
        // accepted grab replaces it, since merging 0x8000 into it would give 0x8011.
        h.rdram.write_words(obj + 0x134, {0x11});
        call_log().clear();
        h.sets({reg::v0}).args({state, 3, obj});
        h.call(c.func, {{state + 0x0C, 0x14}, {state + 0x78, 12}, {obj + 0x134, 4}});
        if (c.entered == 0) {
            EXPECT_EQ(h.v0(), 0u);
            // A refusal has to come before any side effect; releasing first would drop whatever R
            // already holds.
            EXPECT_TRUE(call_log().empty());
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0x11u);
            EXPECT_EQ(h.rdram.word(state + 0x78), 0u);
            continue;
        }
        ASSERT_EQ(call_log().size(), 2u);
        // The release comes before the change of action because func_8024C894 compares the current
        // action word with 0x4A8, and the change writes over that word.
        EXPECT_EQ(call_log()[0].callee, fn::func_8024C894);
        EXPECT_EQ(call_log()[0].a[0], state);
        EXPECT_EQ(call_log()[1].a[0], state);
        EXPECT_EQ(call_log()[1].a[1], c.entered);
        EXPECT_EQ(call_log()[1].a[2], 0u);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0x8000u);
        EXPECT_EQ(h.rdram.word(state + 0x78), obj);
        EXPECT_EQ(h.rdram.word(state + 0x80), obj);
        // The object is stored as the one interacted with and the one used, but not yet as held,
        // so R+0x7C stays zero.
        EXPECT_EQ(h.rdram.word(state + 0x7C), 0u);
    }
}

TEST(Group15_104, PushedOutOfAnObject) {
    Fake<fn::func_8024D578> push;
    Harness h;
    h.sets({reg::v0}).args({state, 3, obj}).call(func_8024E778, {{state + 0x78, 12}});
    ASSERT_EQ(push.calls().size(), 1u);
    EXPECT_EQ(push.calls()[0].a[0], state);
    EXPECT_EQ(push.calls()[0].a[1], obj);
    // The distance is a float passed in a general register, because the first two arguments are
    // not floats.
    EXPECT_EQ(push.calls()[0].a[2], bits(5.0f));
    // The object is recorded as in a grab, yet the result is 0 because no action was entered.
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(state + 0x78), obj);
    EXPECT_EQ(h.rdram.word(state + 0x80), obj);
    EXPECT_EQ(h.rdram.word(state + 0x7C), 0u);
}

// Three outcomes are told apart. A nonzero block halfword or flag 0x02 refuses the blow without
// any call. Flag 0x04 plays a sound and marks the object, but enters no action. Otherwise R is
// hurt, the knock-back is chosen and the new action is entered.
TEST(Group15_104, BlowFromAnObject) {
    enum Path { refused, shielded, knocked };
    struct Case {
        const char* name;
        int16_t block;
        uint32_t flags, sub_flags;
        Path path;
        // The byte starts as 5. Refused and shielded blows set it to 1 unless the object's word at
        // +0x190 has bit 0x02; a knock-back leaves it at 5. 0xFD has every low bit but that one,
        // so it still gives 1.
        uint8_t touch;
    };
    const Case cases[] = {
        {"knocked back", 0, 0x10, 0, knocked, 0x5},     {"a block refuses", 1, 0, 0, refused, 1},
        {"flag 0x02 refuses", 0, 0x02, 0xFD, refused, 1}, {"refused object flag 0x02", 1, 0, 0x02, refused, 0x5},
        {"shielded", 0, 0x04, 0, shielded, 1},          {"shielded, object flag 0x02", 0, 0x04, 0x03, shielded, 0x5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_8024D8B0> hurt;
        Fake<fn::func_802521A0> land;
        // The knock-back and enter fakes return fixed values, so the test can follow the chosen
        // action from the one call to the other without tables or speeds being planted.
        Fake<fn::func_8024D2BC> knock_back(gives(0x0002033A));
        Fake<fn::func_80253178> enter(gives(1));
        Harness h;
        plant_state(h);
        half(h, 0x8033B272, c.block);
        h.rdram.write(0x8033B270, {0x5});
        h.rdram.write_words(state + 0x04, {c.flags});
        h.rdram.write_words(obj + 0x180, {0x3});
        h.rdram.write_words(obj + 0x190, {c.sub_flags});
        call_log().clear();
        h.sets({reg::v0}).args({state, 3, obj});
        h.call(func_8024EC54, {{obj + 0x134, 4}, {state + 0x78, 4}, {0x8033B270, 1}});
        EXPECT_EQ(h.rdram.byte(0x8033B270), c.touch);
        if (c.path == refused) {
            EXPECT_TRUE(call_log().empty());
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
            EXPECT_EQ(h.v0(), 0u);
        } else if (c.path == shielded) {
            ASSERT_EQ(call_log().size(), 1u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x0458A081u);
            EXPECT_EQ(sound.calls()[0].a[1], own + 0x54);
            // The object's word tells the two outcomes apart: 0xC000 for a shielded blow and
            // 0xA000 for a knock-back.
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0xC000u);
            EXPECT_EQ(h.rdram.word(state + 0x78), 0u);
            EXPECT_EQ(h.v0(), 0u);
        } else {
            ASSERT_EQ(call_log().size(), 5u);
            EXPECT_EQ(call_log()[0].callee, fn::func_8024D8B0);
            EXPECT_EQ(call_log()[0].a[0], state);
            EXPECT_EQ(call_log()[1].a[0], 0x240AFF81u);
            EXPECT_EQ(call_log()[1].a[1], own + 0x54);
            EXPECT_EQ(call_log()[2].callee, fn::func_802521A0);
            EXPECT_EQ(call_log()[2].a[0], state);
            EXPECT_EQ(call_log()[3].callee, fn::func_8024D2BC);
            EXPECT_EQ(call_log()[3].a[0], state);
            EXPECT_EQ(call_log()[3].a[1], 3u);
            EXPECT_EQ(call_log()[4].callee, fn::func_80253178);
            EXPECT_EQ(call_log()[4].a[0], state);
            // The word returned by func_8024D2BC has to be handed on unchanged, upper half
            // included.
            EXPECT_EQ(call_log()[4].a[1], 0x0002033Au);
            EXPECT_EQ(call_log()[4].a[2], 3u);
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0xA000u);
            // func_8024D2BC takes the object from this word, as KnockBackAction shows by planting
            // it, so the handler must store it before that call.
            EXPECT_EQ(h.rdram.word(state + 0x78), obj);
            EXPECT_EQ(h.v0(), 1u);
        }
    }
}

// Conditions are tried in order: a key from 0x2002, then func_8024FE6C, then the range of 0x4000
// around the object's facing, then R's own facing. A failure stops the later calls, so the checks
// below look at which of them were made as well as at the result.
TEST(Group15_104, PushesAgainstAnObject) {
    struct Case {
        const char* name;
        uint16_t input;
        // These two are the results given to the faked checks, so each gate can be closed without
        // building a scene for it.
        uint32_t can, within;
        uint32_t heading;
        int16_t facing;
        bool enters;
    };
    const Case cases[] = {
        {"pressing A", 0x2000, 1, 1, 0x4000, -0x4000, true},
        {"pressing B", 0x0002, 1, 1, 0x4000, -0x4000, true},
        {"no key", 0xDFFD, 1, 1, 0x4000, -0x4000, false},
        {"cannot act", 0x2000, 0, 1, 0x4000, -0x4000, false},
        {"outside the range", 0x2000, 1, 0, 0x4000, -0x4000, false},
        {"d = 0x4000", 0x2000, 1, 1, 0x4000, -0x8000, true},
        {"d = 0x4001", 0x2000, 1, 1, 0x4001, -0x8000, false},
        {"d = -0x4000", 0x2000, 1, 1, 0x4000, 0, true},
        {"d = -0x4001", 0x2000, 1, 1, 0x3FFF, 0, false},
        {"the heading is cut to a halfword", 0x2000, 1, 1, 0x00010000, -0x7000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8024FE6C> can(gives(c.can));
        Fake<fn::func_8024C0B8> within(gives(c.within));
        Fake<fn::func_80252CF4> change(set_action_as_stated);
        Harness h;
        plant_sine(h);
        plant_state(h);
        // The halfword is written high byte first, as the game's memory is big-endian. 0xDFFD is
        // the complement of 0x2002, so every other key is down in the case that must fail.
        h.rdram.write(state + 0x02, {static_cast<uint8_t>(c.input >> 8), static_cast<uint8_t>(c.input)});
        half(h, state + 0x2E, c.facing);
        h.rdram.write_f32(state + 0x3C, 7.0f);
        h.rdram.write_f32(state + 0x44, -3.0f);
        h.rdram.write_f32(obj + 0xA0, 200.0f);
        h.rdram.write_f32(obj + 0xA8, 300.0f);
        h.rdram.write_words(obj + 0xC8, {c.heading});
        call_log().clear();
        h.sets({reg::v0}).args({state, obj});
        h.call(func_8024FF04, {{own + 0x108, 12}, {state + 0x0C, 0x14}, {state + 0x78, 12}});
        if (c.input & 0x2002) {
            ASSERT_EQ(can.calls().size(), 1u);
            EXPECT_EQ(can.calls()[0].a[0], state);
            EXPECT_EQ(can.calls()[0].a[1], 0u);
        } else {
            // Without a key the handler must give up before asking anything else.
            EXPECT_TRUE(call_log().empty());
        }
        if (c.can && (c.input & 0x2002)) {
            ASSERT_EQ(within.calls().size(), 1u);
            EXPECT_EQ(within.calls()[0].a[0], state);
            EXPECT_EQ(within.calls()[0].a[1], obj);
            EXPECT_EQ(within.calls()[0].a[2], 0x4000u);
        } else {
            EXPECT_TRUE(within.calls().empty());
        }
        EXPECT_EQ(h.v0(), c.enters ? 1u : 0u);
        ASSERT_EQ(change.calls().size(), c.enters ? 1u : 0u);
        if (!c.enters) {
            // A refusal must leave both the offset words in R's own object and the object pointer
            // at their initial zero.
            EXPECT_EQ(h.rdram.word(own + 0x108), 0u);
            EXPECT_EQ(h.rdram.word(state + 0x78), 0u);
            continue;
        }
        EXPECT_EQ(change.calls()[0].a[0], state);
        EXPECT_EQ(change.calls()[0].a[1], 0x1308u);
        EXPECT_EQ(change.calls()[0].a[2], 0u);
        // R has to face against the object's heading to within 0x4000. The heading plus half a
        // turn is cut to a signed halfword, but the difference is not: heading 0x4000 gives
        // -0x4000, and with a facing of -0x8000 the result is 0x4000, just inside. Heading 0x10000
        // cuts to -0x8000, and with -0x7000 the result is -0x1000.
        const int32_t d = static_cast<int16_t>(c.heading + 0x8000) - c.facing;
        EXPECT_EQ(h.rdram.word(own + 0x108), static_cast<uint32_t>(d));
        // The heading is reduced to its table step first, so 0x4000 becomes 0x400 of 4096, a
        // quarter turn.
        const double turn = 2 * M_PI * ((c.heading & 0xFFFF) >> 4) / 4096.0;
        // The stored offset leads from R to a point 105 units in front of the object. With heading
        // 0x4000, x is 200 + 105 - 7 = 298 and z is 300 + 0 + 3 = 303. The additions are grouped
        // as written because the comparison is exact and float rounding depends on the order.
        EXPECT_EQ(h.rdram.f32(own + 0x10C), (200.0f + static_cast<float>(std::sin(turn)) * 105.0f) - 7.0f);
        EXPECT_EQ(h.rdram.f32(own + 0x110), (300.0f + static_cast<float>(std::cos(turn)) * 105.0f) + 3.0f);
        EXPECT_EQ(h.rdram.word(state + 0x78), obj);
        EXPECT_EQ(h.rdram.word(state + 0x80), obj);
    }
}

// R must be less than 10 above the floor and action bit 0x10000 must be clear: 109.5 over a floor
// of 100 passes and 110.0 does not. The byte at +0xB2 then grows by 12 with flag 0x10 and by 18
// without it, unless flag 0x04 is set, which adds nothing but still enters the action. The action
// value 0x0FFEFFFF has the tested bit clear among many set ones.
TEST(Group15_104, CloseAboveTheFloor) {
    struct Case {
        const char* name;
        uint32_t action, flags;
        float y;
        uint8_t b2, b2_after;
        bool enters;
    };
    const Case cases[] = {
        {"flag 0x10 adds 12", 0, 0x10, 109.5f, 3, 15, true},
        {"no flag adds 18", 0x0FFEFFFF, 0, 50.0f, 3, 21, true},
        {"flag 0x01 adds 18", 0, 0x01, 50.0f, 3, 21, true},
        {"the counter wraps", 0, 0, 109.5f, 250, 12, true},
        {"flag 0x04 adds nothing", 0, 0x14, 109.5f, 3, 3, true},
        {"ten above is not close", 0, 0, 110.0f, 3, 3, false},
        {"action bit 0x10000", 0x10000, 0, 50.0f, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802521A0> land;
        Fake<fn::func_80253178> enter(gives(1));
        Harness h;
        h.rdram.write_words(state + 0x04, {c.flags});
        h.rdram.write_words(state + 0x0C, {c.action});
        h.rdram.write_f32(state + 0x40, c.y);
        h.rdram.write_f32(state + 0x70, 100.0f);
        h.rdram.write(state + 0xB2, {c.b2});
        call_log().clear();
        h.args({state, 0x44}).call(func_8025065C, {{state + 0xB2, 1}});
        // The sum is kept in one byte, so 250 + 18 = 268 wraps to 12. This is the count that
        // KnockBackAction weighs at 64 a unit.
        EXPECT_EQ(h.rdram.byte(state + 0xB2), c.b2_after);
        if (!c.enters) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        ASSERT_EQ(call_log().size(), 2u);
        EXPECT_EQ(call_log()[0].callee, fn::func_802521A0);
        EXPECT_EQ(call_log()[0].a[0], state);
        EXPECT_EQ(call_log()[1].a[0], state);
        // The action is entered even when flag 0x04 has kept the counter from growing.
        EXPECT_EQ(call_log()[1].a[1], 0x010208B7u);
        EXPECT_EQ(call_log()[1].a[2], 0u);
    }
}

// Bit 0x40 alone decides. 0xFFBF has every other bit set and still starts the cue, while 0x40 and
// 0x7FFF both prevent it.
TEST(Group15_104, CueUnlessOn) {
    for (const int16_t cue : {static_cast<int16_t>(0xFFBF), int16_t{0x40}, int16_t{0x7FFF}}) {
        SCOPED_TRACE(cue);
        Fake<fn::func_802495E0> start(gives(0));
        Harness h;
        half(h, 0x8033B26A, cue);
        h.args({state}).call(func_80250724, {{0x8032DA98, 1}});
        const bool starts = (cue & 0x40) == 0;
        // Starting takes two calls, with 0 and then 1, and the byte at 0x8032DA98 records it;
        // otherwise that byte keeps its initial 0.
        ASSERT_EQ(start.calls().size(), starts ? 2u : 0u);
        if (starts) {
            EXPECT_EQ(start.calls()[0].a[0], 0u);
            EXPECT_EQ(start.calls()[1].a[0], 1u);
        }
        EXPECT_EQ(h.rdram.byte(0x8032DA98), starts ? 1u : 0u);
    }
}

// The patch's push handler asks for a sixth of a turn around the object's facing.
TEST(Group15_104, SixthOfATurnAsThePatchAsks) {
    // 0x10000 / 6 rounds down to 0x2AAA. The heading 0x10000 cuts to 0, so the bearing is itself
    // the difference: 0x2AAA and 0xD556, which is -0x2AAA, lie on the limits and pass, and one
    // step further out fails on either side.
    for (const auto& [bearing, v0] : {std::pair{0x2AAAu, 1u}, std::pair{0x2AABu, 0u}, std::pair{0xD556u, 1u},
                                      std::pair{0xD555u, 0u}}) {
        SCOPED_TRACE(bearing);
        Fake<fn::func_8037A9A8> angle(gives(bearing));
        Harness h;
        h.rdram.write_words(obj + 0xC8, {0x10000});
        h.sets({reg::v0}).args({state, obj, 0x2AAA}).call(func_8024C0B8);
        EXPECT_EQ(h.v0(), v0);
    }
}
