// What other stretches' callers rely on, for the view, text and object routines of this unit.
#include "game_test_kit.h"
#include "16b_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Calls routines of the game directly and checks what their callers depend on: return values,
// fields written and arguments handed on. Each test plants records in the Harness memory, replaces
// callees with a Fake that logs its calls and may run a small body, then reads the results back.
// Many routines find their records through pointer words, such as 0x8032DF60 for the target and
// 0x80361160 for the object, so a test must plant these before the call.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
// Object records take 0x260 bytes in the ranges below, so this one ends at 0x80300460, before
// parent, and parent ends at 0x80300760, before player. Placed closer together, they would share
// bytes.
constexpr uint32_t object = 0x80300200;
constexpr uint32_t parent = 0x80300500;
constexpr uint32_t player = 0x80300800;

void set16(Harness& h, uint32_t at, uint16_t v) { h.rdram.write({at}, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

} // namespace

// A behaviour asks for sequence 162 with its object and learns the result once it ended.
TEST(Contracts16b, SequenceRequestsAnswerOnceTheSequenceEnded) {
    Harness h;
    h.rdram.write_words(0x8033CBD0, {view});
    // The body records a request by storing the sequence number and the object; it runs no
    // sequence, so the test itself has to bring about the end below.
    Fake<fn::func_8028FE24> request{[](uint8_t* r, velkor_context* c) {
        sb(r, 0x8032DF50, static_cast<uint8_t>(gpr(c, reg::a0)));
        sb(r, 0x8032DF54, 0);
        sw(r, 0x8032DF24, gpr(c, reg::a1));
        sw(r, 0x8033CBC8, 0);
    }};
    const std::initializer_list<Range> changes = {{0x8032DF20, 0x40}, {0x8033C690, 2}, {0x8033CBC8, 4}};
    h.args({162, object, 0xFFFFFFFF}).sets({reg::v0}).call(func_8028FF04, changes);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.byte(0x8032DF50), 162u);
    EXPECT_EQ(h.rdram.half(0x8033C690), 1u);
    // the request is taken, the sequence runs and ends with result 2
    h.rdram.write({0x8032DF50}, {0});
    // The number moves by hand from 0x8032DF50 to 0x8032DF54, with the result at 0x8032DF5C. The
    // next call hands out that 2 and clears the number, and the request count of 1 shows that
    // asking again did not start the sequence anew.
    h.rdram.write({0x8032DF54}, {162});
    h.rdram.write({0x8032DF5C}, {2});
    h.args({162, object, 0xFFFFFFFF}).sets({reg::v0}).call(func_8028FF04, changes);
    EXPECT_EQ(h.v0(), 2u);
    EXPECT_EQ(h.rdram.byte(0x8032DF54), 0u);
    EXPECT_EQ(request.calls().size(), 1u);
}

// Saving the view: the eye, and the focus column over the subject.
TEST(Contracts16b, SavingTheViewKeepsTheEyeAndTheFocusColumn) {
    Harness h;
    h.rdram.write_words(0x8032DF60, {target});
    h.rdram.write_f32(target + 4, 1.0f);
    h.rdram.write_f32(target + 12, 3.0f);
    // The saved focus takes x and z from the target, 1 and 3, but its height from this field,
    // hence (1, 22, 3).
    h.rdram.write_f32(view + 8, 22.0f);
    h.rdram.write_f32(view + 0x10, 4.0f);
    h.rdram.write_f32(view + 0x14, 5.0f);
    h.rdram.write_f32(view + 0x18, 6.0f);
    h.rdram.write_f32(0x8033C77C, 9.0f);
    Fake<fn::func_8029051C> clear{[](uint8_t* r, velkor_context*) { sw(r, 0x8033C77C, 0); }};
    Fake<fn::func_80378800> copy{sub16b::copy_vec3};
    h.args({view}).call(func_80290864, {{0x8033C77C, 4}, {0x8033C828, 0x18}});
    EXPECT_EQ(h.rdram.f32(0x8033C77C), 0.0f);
    EXPECT_EQ(h.rdram.read(0x8033C828, 12), h.rdram.read(view + 0x10, 12));
    EXPECT_EQ(h.rdram.f32(0x8033C834), 1.0f);
    EXPECT_EQ(h.rdram.f32(0x8033C838), 22.0f);
    EXPECT_EQ(h.rdram.f32(0x8033C83C), 3.0f);
}

// The kept-offset view: the eye relative to the subject (through the vector subtraction), once.
TEST(Contracts16b, TheKeptOffsetViewStartsOnce) {
    Harness h;
    h.rdram.write_words(0x8032DF60, {target});
    h.rdram.write_f32(target + 8, 10.0f);
    h.rdram.write_f32(view + 8, 15.0f);
    h.rdram.write_f32(view + 0x10, 7.0f);
    set16(h, 0x8033C68C, 0x0003);
    Fake<fn::func_80378800> copy{sub16b::copy_vec3};
    Fake<fn::func_80287DE8> subtract{sub16b::subtract_vec3};
    const std::initializer_list<Range> changes = {{0x8033C800, 0x20}, {0x8033C848, 2}, {0x8033C68C, 2}};
    h.args({view}).sets({reg::v0}).call(func_802852F4, changes);
    EXPECT_EQ(h.v0(), 1u);
    ASSERT_EQ(subtract.calls().size(), 1u);
    EXPECT_EQ(subtract.calls()[0].a[0], 0x8033C808u);
    EXPECT_EQ(h.rdram.f32(0x8033C808), 7.0f);
    EXPECT_EQ(h.rdram.f32(0x8033C818), 5.0f);
    EXPECT_EQ(h.rdram.half(0x8033C848) & 0x2000, 0x2000u);
    EXPECT_EQ(h.rdram.half(0x8033C68C), 0x0002u);
    // Runs on the state that the first call left behind, so the flags must not be reset in
    // between; it returns 0 and does not subtract again.
    h.args({view}).sets({reg::v0}).call(func_802852F4, changes);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(subtract.calls().size(), 1u);
}

// The height limit and the floor-type rule of the view regions.
TEST(Contracts16b, TheHeightLimitAndTheFloorTypeRule) {
    Harness h;
    h.rdram.write_f32(0x8033C5EC, 100.0f);
    h.rdram.write_f32(0x8033C604, 500.0f);
    // The float follows an integer argument, so the calling convention puts its bits in a1 and not
    // in a float register.
    h.args({view, f32_to_bits(300.0f)}).call(func_8028DCA4, {{view, 0x20}, {0x8033C6A8, 0x20}});
    EXPECT_EQ(h.rdram.f32(view + 0x14), -100.0f);
    EXPECT_EQ(h.rdram.f32(0x8033C6A8), -100.0f);
    EXPECT_EQ(h.rdram.f32(0x8033C6C0), -100.0f);
    // A fresh Fake per type ties calls()[0] to the type under test. Type 102 passes 16 on, 11 and
    // 121 pass 4, and 5 is the case without a rule, which returns 0.
    for (uint16_t type : {11, 121, 102, 5}) {
        set16(h, 0x8033C5F0, type);
        Fake<fn::func_80286088> change;
        h.args({view}).sets({reg::v0}).call(func_8028EC58);
        EXPECT_EQ(h.v0(), type == 5 ? 0u : 1u);
        if (type != 5) {
            EXPECT_EQ(change.calls()[0].a[1], type == 102 ? 16u : 4u);
        }
    }
}

// Placement flags: the byte shifted into the word or halfword the object's record names.
TEST(Contracts16b, PlacementFlagsSetTheByteShiftedLeftByEight) {
    Harness h;
    constexpr uint32_t word = 0x80300F00;
    h.rdram.write_words(object + 0x25C, {word});
    set16(h, object + 0x1F6, 1);
    h.args({object, 0xFF}).call(func_8029CE58, {{word, 4}});
    // 0xFF shifted by 8 fills bits 8 to 15 of the whole word. A halfword store at this address
    // would make the word read 0xFF000000, so the value also fixes the width.
    EXPECT_EQ(h.rdram.word(word), 0x0000FF00u);
}

// The grabbing child's throw, as the player code reads it.
TEST(Contracts16b, TheGrabbingChildThrowsThePlayer) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(0x80361158, {player});
    h.rdram.write_words(object + 0x68, {parent});
    h.rdram.write_words(parent + 0x88, {2});
    h.rdram.write({parent + 0x74}, {0, 1});
    // The two leading floats travel in f12 and f14, so a0 and a1 only fill their places and 64
    // arrives in a2. The player's word becomes 64 + 4 = 68, and the first float lands at the
    // higher address, 0x8033B1C4.
    h.args({0, 0, 64}).float_args(50.0f, 40.0f).call(func_802A958C, {{object, 0x260}, {parent, 0x260}, {player, 0x260}, {0x8033B1B0, 0x20}});
    EXPECT_EQ(h.rdram.word(player + 0x134), 68u);
    EXPECT_EQ(h.rdram.f32(0x8033B1C4), 50.0f);
    EXPECT_EQ(h.rdram.f32(0x8033B1BC), 40.0f);
    EXPECT_EQ(h.rdram.word(parent + 0x88), 0u);
}

// The player-state test that the rocking platforms use.
TEST(Contracts16b, ThePlayerStateTestNeedsContactAndAFacingBeyond0x6000) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(0x80361158, {player});
    h.rdram.write_words(0x8033B17C, {0x03000886});
    Fake<fn::func_802A1424> touch{sub16::one};
    Fake<fn::func_802A11A8> difference{[](uint8_t*, velkor_context* c) { sub16::returns_v0(c, 0x6001); }};
    h.sets({reg::v0}).call(func_802AA280);
    EXPECT_EQ(h.v0(), 2u);
}

// Room visibility: shown and counted in a linked room.
TEST(Contracts16b, RoomVisibilityByTheLinkedRooms) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    set16(h, 0x80361250, 2);
    // None of 9, 4 and 8 is the current room 2, so only a link can show the object: the pair for
    // room 2 lies at 0x803611D8 + 2 x 2 and holds 8 and 1, and the 8 matches.
    h.rdram.write_words(object + 0xF8, {9, 4, 8});
    h.rdram.write(0x803611D8 + 4, {8, 1});
    h.call(func_802ACE80, {{object, 0x260}, {0x80361254, 2}});
    EXPECT_EQ(h.rdram.half(object + 2) & 1, 1u);
    EXPECT_EQ(h.rdram.half(0x80361254), 1u);
    EXPECT_EQ(h.rdram.word(object + 0x88), 1u);
}

// Clearing bits of the parent's flag word.
TEST(Contracts16b, ClearingTheParentsBits) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(object + 0x68, {parent});
    h.rdram.write_words(parent + 0xE0, {0xFFFFFFFF});
    h.args({0x00010000}).call(func_802AE45C, {{parent + 0xE0, 4}});
    EXPECT_EQ(h.rdram.word(parent + 0xE0), 0xFFFEFFFFu);
}

// The choice by distance compares the random value widened to double.
TEST(Contracts16b, TheChoiceByDistanceWidensTheRandomValue) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(object + 0xF4, {2});
    h.rdram.write_f32(object + 0x15C, 10.0f);
    // 0.1f widened is above the double 0.1: the first chance fails
    h.rdram.write_words(0x80337AC8, {0x3FB99999, 0x9999999A});
    // This is 0.5. The fixed random value misses the first chance and falls under this one, which
    // stores 8. In single precision 0.1 and 0.1f would be equal.
    h.rdram.write_words(0x80337AD0, {0x3FE00000, 0});
    Fake<fn::func_80383CB4> random{[](uint8_t*, velkor_context* c) { set_f32(c, 0, 0.1f); }};
    h.call(func_802B48D4, {{object, 0x260}});
    EXPECT_EQ(h.rdram.word(object + 0x14C), 8u);
}

// The message requests of the text module.
TEST(Contracts16b, MessageRequestsOfTheTextModule) {
    Harness h;
    set16(h, 0x80331484, 0xFFFF);
    h.args({0x0042}).sets({reg::v0}).call(func_802D8D48, {{0x80331480, 0x18}});
    EXPECT_EQ(h.v0(), 0x42u);
    EXPECT_EQ(h.rdram.half(0x80331484), 0x42u);
    EXPECT_EQ(h.rdram.byte(0x80331480), 0u);
    EXPECT_EQ(h.rdram.byte(0x80331494), 1u);
    // The first request left its id here, so the slot goes back to 0xFFFF. Both requests then
    // start alike and differ in the byte at 0x80331480, 0 for the first and 1 for the second.
    set16(h, 0x80331484, 0xFFFF);
    h.args({0x0043}).call(func_802D8D08, {{0x80331480, 0x18}});
    EXPECT_EQ(h.rdram.half(0x80331484), 0x43u);
    EXPECT_EQ(h.rdram.byte(0x80331480), 1u);
}

// The digits of the game's formatter, padded with '0' or 0xFF.
TEST(Contracts16b, TheFormatterPadsAndMarksNegatives) {
    Harness h;
    Fake<fn::func_802D5E00> power{[](uint8_t*, velkor_context* c) {
        uint32_t p = 1;
        for (int32_t i = 0; i < gpr_s(c, reg::a1); ++i) p *= gpr(c, reg::a0);
        sub16::returns_v0(c, p);
    }};
    h.rdram.write_words(0x80300F00, {0});
    // The stack holds the width 4 and the padding choice 0. The sign counts toward the width: M, 2
    // and A take three places, one is left for the 0xFF filler, and the position word moves on by
    // 4.
    h.args({static_cast<uint32_t>(-0x2A), 16, 0x80300E00, 0x80300F00}).stack_args({4, 0}).call(func_802D5E54, {{0x80300E00, 8}, {0x80300F00, 4}});
    EXPECT_EQ(h.rdram.read(0x80300E00, 4), (std::vector<uint8_t>{0xFF, 'M', '2', 'A'}));
    EXPECT_EQ(h.rdram.word(0x80300F00), 4u);
}

// The burst record and the child spawner of the object file.
TEST(Contracts16b, TheBurstRecordAndTheChildSpawner) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    Fake<fn::func_802A32AC> burst;
    // The arguments are wider than a byte to show that only the low byte is stored: 0x101 leaves
    // 0x01 at +3.
    h.args({0x101, 0x202, 0x303}).call(func_803062A8, {{0x80332A48, 8}});
    EXPECT_EQ(h.rdram.byte(0x80332A4B), 0x01u);
    EXPECT_EQ(h.rdram.byte(0x80332A4D), 0x02u);
    EXPECT_EQ(h.rdram.byte(0x80332A4E), 0x03u);
    EXPECT_EQ(burst.calls()[0].a[0], 0x80332A48u);
    constexpr uint32_t child = 0x80301000;
    Fake<fn::func_8029EFFC> spawn{[](uint8_t*, velkor_context* c) { sub16::returns_v0(c, child); }};
    // The stack values do not land in their order: 55 goes to +0xFC, behind the floats at +0xF4
    // and +0xF8.
    h.args({1, 2, 3, f32_to_bits(2.0f)}).stack_args({55, f32_to_bits(1.5f), f32_to_bits(2.5f), 0x4000}).call(func_8030CD30, {{child, 0x260}});
    EXPECT_EQ(spawn.calls()[0].a[0], 1u);
    EXPECT_EQ(spawn.calls()[0].stack[3], 0x13005158u);
    EXPECT_EQ(h.rdram.f32(child + 0xF4), 1.5f);
    EXPECT_EQ(h.rdram.f32(child + 0xF8), 2.5f);
    EXPECT_EQ(h.rdram.word(child + 0xFC), 55u);
    EXPECT_EQ(h.rdram.word(child + 0xC4), 0x4000u);
}
