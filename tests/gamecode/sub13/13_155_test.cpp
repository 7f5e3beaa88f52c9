// Object routines at 0x802C242C-0x802C53CC.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 21;
constexpr uint32_t other = 0x8033D488 + 0x260 * 22;
// A float argument that follows an integer one is passed in an integer register under o32, so such
// arguments are compared as raw bits.
uint32_t bits(float f) { return f32_to_bits(f); }
// Takes the place of func_802A0568 and clears the halfword at +0x74 of the object in a0. A test
// that installs it has to list obj + 0x74 among the ranges the call may write.
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
// The bytes 0 and 1 form the big-endian halfword 1 at +0x74, so the clearing done by remove_body
// is a real change of memory.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, other, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

// State 0 drops when other + 0x214 points at this object and the action word is exactly
// 0x0080023C. State 1 moves through func_802A2644 until timer 6, when it lands and enters state 2.
// State 2 plays its loop and looks for another object, and state 3 does nothing beyond the sizing
// call that opens each state.
TEST(Group13_155, DropTrigger) {
    struct Case {
        uint32_t state;
        int32_t timer;
        uint32_t standing, action, found;
        uint32_t next;
        std::vector<fn::Id> calls;
    };
    // In state 2 the object is removed once the timer passes 240, or at once when the search
    // returns 0, as with timer 3. Removal does not advance the state, so the expected state stays
    // 2 there.
    const Case cases[] = {
        {0, 0, obj, 0x0080023C, 0, 1, {fn::func_8029F430, fn::func_802CA1E0, fn::func_803839CC}},
        {0, 0, obj, 0x0080023D, 0, 0, {fn::func_8029F430, fn::func_803839CC}},
        {0, 0, other, 0x0080023C, 0, 0, {fn::func_8029F430, fn::func_803839CC}},
        {1, 5, 0, 0, 0, 1, {fn::func_8029F430, fn::func_803839CC, fn::func_802A2644}},
        {1, 6, 0, 0, 0, 2, {fn::func_8029F430, fn::func_8029F6BC, fn::func_802AAE8C}},
        {2, 199, 0, 0, 0x80350000, 2, {fn::func_8029F430, fn::func_8031EB00, fn::func_8029F95C}},
        {2, 200, 0, 0, 0x80350000, 2, {fn::func_8029F430, fn::func_8031EB00, fn::func_8029F95C}},
        {2, 240, 0, 0, 0x80350000, 2, {fn::func_8029F430, fn::func_8031EB00, fn::func_8029F95C}},
        {2, 241, 0, 0, 0x80350000, 2, {fn::func_8029F430, fn::func_8031EB00, fn::func_8029F95C, fn::func_802A0568}},
        {2, 3, 0, 0, 0, 2, {fn::func_8029F430, fn::func_8031EB00, fn::func_8029F95C, fn::func_802A0568}},
        {3, 3, 0, 0, 0, 3, {fn::func_8029F430}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029F430> size;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_803839CC> visibility;
        Fake<fn::func_8029F6BC> shown;
        Fake<fn::func_802AAE8C> shake;
        Fake<fn::func_802A2644> step;
        Fake<fn::func_8031EB00> loop;
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.found); });
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_words(other + 0x214, {c.standing});
        h.rdram.write_words(0x8033B17C, {c.action});
        h.rdram.write_f32(other + 0xA4, 140.0f);
        h.rdram.write_f32(obj + 0xA4, 7.0f);
        h.rdram.write_f32(obj + 0xB0, 3.0f);
        h.rdram.write_f32(obj + 0xE4, -4.0f);
        h.call(func_802C242C, {{obj + 0xA4, 4}, {obj + 0xB0, 4}, {obj + 0xE4, 4}, {obj + 0x14C, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.timer;
        EXPECT_EQ(size.calls()[0].f12, 3.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        // A drop sets the speed to -20 and gravity to 0, giving a constant fall. In the other
        // cases the planted 3.0 and -4.0 must survive, including the landing run, which changes
        // the height but not these two fields.
        const bool drops = c.state == 0 && c.next == 1;
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), drops ? -20.0f : 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), drops ? 0.0f : -4.0f);
        if (drops) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x3067A081u);
        }
        // Landing takes the height from the other object and not from this one: 140 - 40 gives
        // 100, while the planted height of 7 is discarded.
        if (!shake.calls().empty()) {
            EXPECT_EQ(a3(shake.calls()[0]), (std::array<uint32_t, 3>{0, 0, bits(46.0f)}));
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 100.0f);
        }
        if (!loop.calls().empty()) {
            // The loop sound changes at timer 200 itself: 199 still plays the first id and 200
            // already plays the second.
            EXPECT_EQ(loop.calls()[0].a[0], c.timer < 200 ? 0x8054F011u : 0x8055F011u);
            EXPECT_EQ(loop.calls()[0].a[1], 0x803331F0u);
            EXPECT_EQ(find.calls()[0].a[0], 0x13002588u);
        }
    }
}

TEST(Group13_155, GatedTurn) {
    constexpr uint32_t parent = 0x8033D488 + 0x260 * 23;
    struct Case {
        uint32_t state;
        int32_t timer;
        uint32_t parent88;
        uint32_t next, heading;
    };
    // The parent's word at +0x88 opens the gate in state 0 and is not needed afterwards: state 1
    // turns with it at 0, and state 2 stays put with it at 1. Each turning run subtracts 256 times
    // the variant, so variant 3 takes 0x1000 to 0xD00. At timer 64 the state advances and the
    // heading is left as it was.
    const Case cases[] = {{0, 0, 1, 1, 0x1000}, {0, 0, 0, 0, 0x1000}, {1, 63, 0, 1, 0x1000 - 3 * 256},
                          {1, 64, 0, 2, 0x1000},  {2, 0, 1, 2, 0x1000}};
    for (const Case& c : cases) {
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_words(obj + 0x68, {parent});
        h.rdram.write_words(parent + 0x88, {c.parent88});
        h.rdram.write_words(obj + 0x144, {3});
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.call(func_802C263C, {{obj + 0x14C, 4}, {obj + 0xC8, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), c.heading);
    }
}

// The three parts take the states in turn: 0 spawns two children, 1 searches for a partner until
// one is found, and 2 waits for that partner's state. The pointer stored at +0xF4 in state 1 is
// what state 2 follows.
TEST(Group13_155, PairSpawner) {
    constexpr uint32_t first = 0x8033D488 + 0x260 * 100, second = 0x8033D488 + 0x260 * 101;
    constexpr uint32_t partner = 0x8033D488 + 0x260 * 102;
    {
        int next = 0;
        const uint32_t children[] = {first, second};
        Fake<fn::func_8029EF64> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, children[next++]); });
        Fake<fn::func_802A44F4> set;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x144, {2});
        // Entries are 8 bytes long, so variant 2 starts at byte 16: two signed halfwords, then a
        // word. The sideways value -250 is used as it stands for the first child and negated for
        // the second, with -1 and 1 as the matching first arguments.
        write_s16(h, 0x80330C48 + 16, -250);
        write_s16(h, 0x80330C48 + 18, 61);
        h.rdram.write_words(0x80330C48 + 20, {0xABCDEF01});
        h.rdram.write_words(first + 0xC8, {0x100});
        h.rdram.write_words(second + 0xC8, {0x200});
        h.call(func_802C26F8, {{obj + 0x14C, 4}, {first + 0xC8, 4}});
        ASSERT_EQ(spawn.calls().size(), 2u);
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{0xFFFFFFFF, static_cast<uint32_t>(-250), 0, 0}));
        EXPECT_EQ(spawn.calls()[1].a, (std::array<uint32_t, 4>{1, 250, 0, 0}));
        for (const auto& s : spawn.calls()) {
            EXPECT_EQ(s.stack_words<3>(), (std::array<uint32_t, 3>{obj, 61, 0x130025C0}));
        }
        // The first child is turned by 0x8000, from 0x100 to 0x8100, and the second keeps its
        // heading. The two different starting headings show that the turn is added to what the
        // spawn left there.
        EXPECT_EQ(h.rdram.word(first + 0xC8), 0x8100u);
        EXPECT_EQ(h.rdram.word(second + 0xC8), 0x200u);
        ASSERT_EQ(set.calls().size(), 2u);
        EXPECT_EQ(set.calls()[0].a[0], first);
        EXPECT_EQ(set.calls()[1].a[0], second);
        EXPECT_EQ(set.calls()[0].a[1], 0xABCDEF01u);
        EXPECT_EQ(set.calls()[1].a[1], 0xABCDEF01u);
        // Each child is set up straight after its own spawn, before the next one is made.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029EF64, fn::func_802A44F4, fn::func_8029EF64, fn::func_802A44F4}));
        EXPECT_EQ(h.rdram.word(obj + 0x14C), 1u);
    }
    for (uint32_t f : {0u, partner}) {
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, f); });
        Harness h;
        plant(h, 1);
        // 0x77 differs from both search results, so the failed search must store its 0 here as
        // well, and it leaves the state at 1 for another try.
        h.rdram.write_words(obj + 0xF4, {0x77});
        h.call(func_802C26F8, {{obj + 0x14C, 4}, {obj + 0xF4, 4}});
        EXPECT_EQ(find.calls()[0].a[0], 0x13001478u);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), f);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), f != 0 ? 2u : 1u);
    }
    struct Case {
        uint32_t partner_state, variant;
        bool done, extra;
    };
    // The partner's state must equal 2; both 1 and 3 keep this object waiting, so a partner that
    // has moved on does not count. Variant 1 adds the call to func_803220F0 on completion, and
    // variant 0 does without it.
    for (const Case& c : {Case{2, 1, true, true}, Case{2, 0, true, false}, Case{1, 1, false, false}, Case{3, 1, false, false}}) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_803220F0> extra;
        Harness h;
        plant(h, 2);
        h.rdram.write_words(obj + 0xF4, {partner});
        h.rdram.write_words(partner + 0x14C, {c.partner_state});
        h.rdram.write_words(obj + 0x144, {c.variant});
        h.rdram.write_words(obj + 0x88, {5});
        h.call(func_802C26F8, {{obj + 0x14C, 4}, {obj + 0x88, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x88), c.done ? 2u : 5u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.done ? 3u : 2u);
        ASSERT_EQ(sound.calls().size(), c.done ? 1u : 0u);
        if (c.done) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x303FA081u);
        }
        EXPECT_EQ(extra.calls().size(), c.extra ? 1u : 0u);
    }
}

TEST(Group13_155, SpinningParticle) {
    for (int32_t timer : {0, 15, 16}) {
        int draw = 0;
        // The two draws go to +0xD0 and +0xD4 in that order. 0xFEDC has bit 15 set, so treating
        // the draw as signed would store 0xFFFFFEDC and fail.
        const uint32_t words[] = {0x1234, 0xFEDC};
        Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.375f); });
        Fake<fn::func_8029F430> size;
        Fake<fn::func_802A308C> place;
        Fake<fn::func_80383BB0> random16([&](uint8_t*, velkor_context* ctx) { returns(ctx, words[draw++]); });
        Fake<fn::func_802A0568> remove(remove_body);
        // The turn of 14080, the 15 added at +0xB8 and the 22 added at +0xA4 happen on each run,
        // including the one that removes the object. Placement and the random words belong to
        // timer 0 alone, and removal starts at timer 16.
        Harness h;
        plant(h, 0, timer);
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_words(obj + 0xD0, {0x55, 0x66});
        h.rdram.write_f32(obj + 0xB8, 1.0f);
        h.rdram.write_f32(obj + 0xA4, 2.0f);
        h.call(func_802C32E8, {{obj + 0xC8, 4}, {obj + 0xD0, 8}, {obj + 0xB8, 4}, {obj + 0xA4, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x100u + 14080);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 16.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 24.0f);
        ASSERT_EQ(size.calls().size(), 1u);
        // The size is 1 plus the random draw of 0.375.
        EXPECT_EQ(size.calls()[0].f12, 1.375f);
        ASSERT_EQ(place.calls().size(), timer == 0 ? 1u : 0u);
        if (timer == 0) {
            EXPECT_EQ(place.calls()[0].a[0], obj);
            EXPECT_EQ(place.calls()[0].a[1], bits(100.0f));
        }
        EXPECT_EQ(h.rdram.word(obj + 0xD0), timer == 0 ? 0x1234u : 0x55u);
        EXPECT_EQ(h.rdram.word(obj + 0xD4), timer == 0 ? 0xFEDCu : 0x66u);
        EXPECT_EQ(remove.calls().size(), timer > 15 ? 1u : 0u);
    }
}

TEST(Group13_155, GatedSpawnerAndAnchor) {
    constexpr uint32_t child = 0x8033D488 + 0x260 * 103;
    // The count is signed and must exceed 11. Read as unsigned, -5 would be 65531 and would spawn
    // instead of removing the object.
    for (int16_t count : {int16_t{12}, int16_t{11}, int16_t{-5}}) {
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h, 0);
        write_s16(h, 0x8033B264, count);
        h.rdram.write_words(obj + 0x188, {0x0A0B0C0D});
        h.call(func_802C515C, {{child + 0x188, 4}, {obj + 0x74, 2}});
        ASSERT_EQ(spawn.calls().size(), count > 11 ? 1u : 0u);
        EXPECT_EQ(remove.calls().size(), count > 11 ? 0u : 1u);
        if (count > 11) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 90, 0x1300167C}));
            // The child receives the spawner's own parameter word at +0x188, copied whole.
            EXPECT_EQ(h.rdram.word(child + 0x188), 0x0A0B0C0Du);
        }
    }
    // This routine publishes the current object: it stores the object's address in the global word
    // at 0x8032DF30.
    Harness h;
    plant(h, 0);
    h.call(func_802C53CC, {{0x8032DF30, 4}});
    EXPECT_EQ(h.rdram.word(0x8032DF30), obj);
}
