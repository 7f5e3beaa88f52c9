// Extended draw distance for objects and coin formations.
#include "patch_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using gvda::testing::SymbolFake;

namespace {

// The pool has 240 slots of 0x260 bytes, so slot 12 starts at 0x8033D488 + 0x1C80 = 0x8033F108.
// The per-slot tables below use the same slot number with their own strides of 2, 4 or 20 bytes.
constexpr uint32_t pool = 0x8033D488;
constexpr uint32_t slot = 12;
constexpr uint32_t object = pool + slot * 0x260;
constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t option_frame = 0x808108D0;
constexpr uint32_t cached_scale = 0x80812368;
// One word per slot. 240 words take 0x3C0 bytes, which is exactly the gap from this table to the
// one of recorded distances, so an index of 240 would already land in the other table.
constexpr uint32_t recorded_behaviour = 0x808125CC + 4 * slot;
constexpr uint32_t recorded_distance = 0x8081298C + 4 * slot;
// A whole 0x260-byte object copy, followed at once by the companion's address and then the
// companion's copy. A range of 0x264 bytes from here therefore covers one copy and the address
// word, and 0x4C4 covers both copies.
constexpr uint32_t snapshot = 0x80810A04;
constexpr uint32_t companion_word = 0x80810C64;
constexpr uint32_t companion_snapshot = 0x80810C68;
// One halfword per slot, the update counter at the slot's last drawing. It is followed by the
// 20-byte records of kept animation words.
constexpr uint32_t drawn_update = 0x80810EC8 + 2 * slot;
constexpr uint32_t kept = 0x808110A8 + 20 * slot;
constexpr uint32_t update_counter = 0x8032DF08;
constexpr uint32_t behaviour = 0x13001234;

// The two words that change when the scale is asked anew: the frame it was asked in and the
// answer. A call in a frame already stamped leaves both alone.
constexpr Range option_ranges[] = {{option_frame, 4}, {cached_scale, 4}};

// An inactive, drawable object without spawn record at 5000 units, drawing distance 3000.
void plant_object(Harness& h) {
    // Memory is big-endian, so the halfword at +2 is the low half of this word. It is 0 here, and
    // its bit 0 is the one that marks an active object.
    h.rdram.write_words(object + 0x00, {0x00180000});
    h.rdram.write_words(object + 0x74, {0x00010000}); // byte +0x75 = 1
    h.rdram.write_words(object + 0x8C, {0x00000F43}); // 0x40 under the mask 0xC0
    h.rdram.write_f32(object + 0x15C, 5000.0f);
    h.rdram.write_f32(object + 0x19C, 3000.0f);
    h.rdram.write_words(object + 0x1A0, {0xFFFFFFFF});
    h.rdram.write_words(object + 0x20C, {behaviour});
    h.rdram.write_words(frame_counter, {500});
    // This differs from the frame counter of 500, so the first call has to ask for the scale
    // instead of using a cached one.
    h.rdram.write_words(option_frame, {0xFFFFFFFF});
}

} // namespace

// An object is drawn when its distance is above its own drawing distance and below that distance
// times the scale, both ends excluded. With 3000 and scale 4 that means between 3000 and 12000,
// and with scale 1 nothing is left between the limits.
TEST(Group10_103, DecisionByOptionAndObjectState) {
    struct Case {
        const char* what;
        uint32_t scale;
        std::function<void(Harness&)> change;
        uint32_t drawn;
    };
    // Each case changes one condition of the planted object, which is drawn at scale 4 as it
    // stands, so a 0 can be traced to that condition.
    const Case cases[] = {
        {"drawn", 4, nullptr, 1},
        {"scale 1", 1, nullptr, 0},
        {"scale 2", 2, nullptr, 1}, // 5000 < 3000 x 2
        {"beyond 4 times", 4, [](Harness& h) { h.rdram.write_f32(object + 0x15C, 12000.0f); }, 0},
        {"within its own distance", 4, [](Harness& h) { h.rdram.write_f32(object + 0x15C, 3000.0f); }, 0},
        {"not drawable", 4, [](Harness& h) { h.rdram.write_words(object + 0x74, {0x00000100}); }, 0},
        {"+0x1A0 not -1", 4, [](Harness& h) { h.rdram.write_words(object + 0x1A0, {0}); }, 0},
        {"kind bits 0xC0", 4, [](Harness& h) { h.rdram.write_words(object + 0x8C, {0x000000C0}); }, 0},
        {"+0x124 set", 4, [](Harness& h) { h.rdram.write_words(object + 0x124, {1}); }, 0},
        {"spawned, recorded", 4,
         [](Harness& h) {
             // With a spawn record at +0x218, the distance recorded for the slot counts instead of
             // the one at +0x15C. 11999 is still under 3000 x 4.
             h.rdram.write_words(object + 0x218, {0x80450000});
             h.rdram.write_words(recorded_behaviour, {behaviour});
             h.rdram.write_f32(recorded_distance, 11999.0f);
         },
         1},
        {"spawned, recorded too far", 4,
         [](Harness& h) {
             // The object's own distance stays at 5000, which would pass. Only the recorded 12000
             // can turn the drawing down.
             h.rdram.write_words(object + 0x218, {0x80450000});
             h.rdram.write_words(recorded_behaviour, {behaviour});
             h.rdram.write_f32(recorded_distance, 12000.0f);
         },
         0},
        {"spawned, other behaviour recorded", 4,
         [](Harness& h) {
             // The record is tied to the behaviour it was made for, so one left by a different
             // behaviour does not count for this object.
             h.rdram.write_words(object + 0x218, {0x80450000});
             h.rdram.write_words(recorded_behaviour, {behaviour + 4});
             h.rdram.write_f32(recorded_distance, 100.0f);
         },
         0},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_object(h);
        if (c.change) {
            c.change(h);
        }
        SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(c.scale));
        h.args({object}).sets({reg::v0}).call(func_80801000, {option_ranges[0], option_ranges[1], {snapshot, 0x264}});
        EXPECT_EQ(h.v0(), c.drawn) << c.what;
        // The scale is cached and the frame stamped in the refused cases too, so a refusal does
        // not cause a second question in the same frame.
        EXPECT_EQ(h.rdram.word(cached_scale), c.scale);
        EXPECT_EQ(h.rdram.word(option_frame), 500u);
        if (c.drawn == 0) {
            // The planted behaviour word is not zero, so a zero at its place in the snapshot shows
            // that the object was not copied.
            EXPECT_EQ(h.rdram.word(snapshot + 0x20C), 0u) << c.what << ": no snapshot";
        }
    }
}

TEST(Group10_103, ScaleIsAskedOncePerFrameAndObjectsOutsideThePoolNever) {
    Harness h;
    plant_object(h);
    SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(4));
    // One slot before the pool. Addresses outside it are turned down before the scale is asked
    // for, which is why no writable range is given here.
    h.args({pool - 0x260}).call(func_80801000);
    h.args({pool + 240 * 0x260}).call(func_80801000); // just past the last slot
    EXPECT_TRUE(scale.calls().empty());
    h.args({object}).call(func_80801000, {option_ranges[0], option_ranges[1], {snapshot, 0x264}});
    // Still frame 500, so the cached scale is used and only the snapshot is written again.
    h.args({object}).call(func_80801000, {{snapshot, 0x264}});
    EXPECT_EQ(scale.calls().size(), 1u);
    // The stamp of 500 no longer matches, which makes the next call ask a second time.
    h.rdram.write_words(frame_counter, {501});
    h.args({object}).call(func_80801000, {option_ranges[0], option_ranges[1], {snapshot, 0x264}});
    EXPECT_EQ(scale.calls().size(), 2u);
}

// The two calls work as a pair around the game's drawing. func_80801000 decides and takes the
// snapshots, func_80801278 puts them back afterwards and files the five animation words from +0x38
// under the slot, and a later func_80801000 can lay those words over the object again.
TEST(Group10_103, DrawingKeepsOnlyTheAnimationStateOfTheObjectAndItsCompanion) {
    Harness h;
    plant_object(h);
    constexpr uint32_t companion = pool + 40 * 0x260;
    // The companion is found through the pointer at +0x6C and is another slot of the same pool.
    h.rdram.write_words(object + 0x6C, {companion});
    h.rdram.write_words(object + 0x38, {0x00070000, 0x80460000, 0x00010002, 0x00030004, 0x00050006,
                                        0x4C4C4C4C}); // and the word past the five, which is not kept
    h.rdram.write_words(companion + 0x100, {0x12345678});
    // The counter is the u16 at 0x8032DF08; the halfword after it is another value.
    h.rdram.write_words(update_counter, {0x00050001});
    SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(4));
    h.args({object}).sets({reg::v0}).call(func_80801000, {option_ranges[0], option_ranges[1], {snapshot, 0x4C4}});
    ASSERT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.word(companion_word), companion);
    // Read after the decision and before the simulated drawing, so this is the state the restore
    // has to reproduce byte for byte.
    const std::vector<uint8_t> object_before = h.rdram.read(object, 0x260);
    const std::vector<uint8_t> companion_before = h.rdram.read(companion, 0x260);

    // The game's drawing changes animation words and other fields of both.
    h.rdram.write_words(object + 0x40, {0x00090002, 0x11111111});
    // A field outside the animation words, so its change must vanish without being kept.
    h.rdram.write_words(object + 0xA0, {0x44444444});
    h.rdram.write_words(companion + 0x100, {0x99999999});
    h.args({object}).call(func_80801278, {{object, 0x260}, {companion, 0x260}, {drawn_update, 2}, {kept, 20}});

    // The snapshots are put back whole; the animation state the drawing advanced is kept
    // in the slot's record.
    EXPECT_EQ(h.rdram.read(object, 0x260), object_before);
    EXPECT_EQ(h.rdram.read(companion, 0x260), companion_before);
    // The upper halfword of 0x00050001, which shows that the counter is not read as a whole word.
    EXPECT_EQ(h.rdram.half(drawn_update), 0x0005u);
    // Words one, two and five are as planted, and words three and four are as the drawing left
    // them. So the record is filled before the snapshot is copied back, since the other order
    // would keep the old values.
    EXPECT_EQ(gvda::testing::words(h, kept, 5), (std::vector<uint32_t>{0x00070000, 0x80460000, 0x00090002, 0x11111111, 0x00050006}));

    // One update later the kept state is put back over what the game reset.
    struct Case {
        uint32_t counter;
        uint16_t drawn; // the slot's update halfword
        uint32_t kept_id, id_half, id_word;
        bool restored;
    };
    // The state is put back when the counter is at most one update past the drawing, reckoned in
    // 16 bits, and when both the first halfword and the second word still name the kept animation.
    // A second word of zero never matches, even if both sides are zero.
    for (const Case c : {Case{0x00060007, 5, 0x80460000, 0x0007, 0x80460000, true},
                         Case{0x00050002, 5, 0x80460000, 0x0007, 0x80460000, true},
                         Case{0x00070002, 5, 0x80460000, 0x0007, 0x80460000, false},
                         Case{0x00060001, 5, 0x80460000, 0x0007, 0x80460008, false},
                         Case{0x00060001, 5, 0x80460000, 0x0008, 0x80460000, false}, // another first halfword
                         Case{0x00060001, 5, 0, 0x0007, 0, false},                  // no kept animation
                         Case{0x00000001, 0xFFFF, 0x80460000, 0x0007, 0x80460000, true}}) { // 0 - 0xFFFF is 1
        // The low halfword changes from case to case to show that it plays no part in the
        // comparison.
        h.rdram.write_words(update_counter, {c.counter});
        // The high byte goes first, as the halfword is big-endian.
        h.rdram.write(drawn_update, {static_cast<uint8_t>(c.drawn >> 8), static_cast<uint8_t>(c.drawn)});
        h.rdram.write_words(kept + 4, {c.kept_id});
        // The words from +0x40 on are zeroed as if the game had reset them, so a value there after
        // the call can only come from the kept record. That record still holds what func_80801278
        // stored, apart from its second word.
        h.rdram.write_words(object + 0x38, {c.id_half << 16, c.id_word, 0, 0, 0});
        h.args({object}).call(func_80801000, {{snapshot, 0x4C4}, {object + 0x38, 20}});
        EXPECT_EQ(h.rdram.word(object + 0x40), c.restored ? 0x00090002u : 0u) << std::hex << c.counter;
    }
}

// Without a companion (none, or the object itself) only the object is put back.
TEST(Group10_103, DrawingWithoutACompanionRestoresOnlyTheObject) {
    // An object that names itself as companion is treated like one without any, so it is not
    // copied and restored a second time.
    for (const uint32_t companion : {0u, object}) {
        Harness h;
        plant_object(h);
        h.rdram.write_words(object + 0x6C, {companion});
        SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(4));
        h.args({object}).sets({reg::v0}).call(func_80801000, {option_ranges[0], option_ranges[1], {snapshot, 0x4C4}});
        ASSERT_EQ(h.v0(), 1u);
        // A zero here tells the later restore that there is no second copy to put back. The second
        // call is accordingly given no companion range.
        EXPECT_EQ(h.rdram.word(companion_word), 0u);
        const std::vector<uint8_t> before = h.rdram.read(object, 0x260);
        h.rdram.write_words(object + 0xA0, {0x44444444});
        h.args({object}).call(func_80801278, {{object, 0x260}, {drawn_update, 2}, {kept, 20}});
        EXPECT_EQ(h.rdram.read(object, 0x260), before);
    }
}

// func_803839CC works on the object whose address is at 0x80361160. It clears the slot's record
// while the object is active and, when the object is too far off, stores its behaviour and
// distance there.
TEST(Group10_103, ActivationByDistanceRecordsTheDeactivation) {
    struct Case {
        const char* what;
        float distance;
        float drawing;
        float decision;
        bool active;
    };
    // The object is active only below the decision distance, so 3000 against 3000 is already too
    // far. With 5000 at +0x194, an object 4500 away stays active in spite of the 3000 at +0x19C.
    // With 4000 there, the 3000 still decides and 3500 is too far.
    const Case cases[] = {
        {"near", 2000.0f, 3000.0f, 3000.0f, true},
        {"far", 3500.0f, 3000.0f, 3000.0f, false},
        {"at the decision distance", 3000.0f, 3000.0f, 3000.0f, false},
        {"large drawing distance is used", 4500.0f, 5000.0f, 3000.0f, true},
        {"a drawing distance of 4000 is not", 3500.0f, 4000.0f, 3000.0f, false},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_object(h);
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(object + 0x74, {0x00090000}); // byte +0x75 bit 3: no spawn commands
        // The object starts out active, so the far cases show the bit being cleared and not merely
        // left unset.
        h.rdram.write_words(object, {0x00180001});
        h.rdram.write_f32(object + 0x15C, c.distance);
        h.rdram.write_f32(object + 0x194, c.drawing);
        h.rdram.write_f32(object + 0x19C, c.decision);
        // A foreign value is planted so that both outcomes are visible: it becomes 0 for an active
        // object and the object's own behaviour for a deactivated one.
        h.rdram.write_words(recorded_behaviour, {0x13009999});
        h.call(func_803839CC, {{object, 4}, {object + 0x19C, 4}, {recorded_behaviour, 4}, {recorded_distance, 4}});
        EXPECT_EQ(h.rdram.half(object + 2) & 1, c.active ? 1u : 0u) << c.what;
        EXPECT_EQ(h.rdram.word(recorded_behaviour), c.active ? 0u : behaviour) << c.what;
        if (!c.active) {
            EXPECT_EQ(h.rdram.f32(recorded_distance), c.distance);
        }
    }
}

// The first pool slot is a slot too: its record is cleared and written like any other.
TEST(Group10_103, ActivationOfTheFirstSlotRecordsItsDeactivation) {
    for (const float distance : {2000.0f, 3500.0f}) {
        Harness h;
        h.rdram.write_words(0x80361160, {pool});
        h.rdram.write_words(pool + 0x74, {0x00090000}); // byte +0x75 bit 3: no spawn commands
        h.rdram.write_f32(pool + 0x15C, distance);
        h.rdram.write_f32(pool + 0x194, 3000.0f);
        h.rdram.write_f32(pool + 0x19C, 3000.0f);
        h.rdram.write_words(pool + 0x20C, {behaviour});
        h.rdram.write_words(0x808125CC, {0x13009999});
        h.call(func_803839CC, {{pool, 4}, {0x808125CC, 4}, {0x8081298C, 4}});
        EXPECT_EQ(h.rdram.word(0x808125CC), distance < 3000.0f ? 0u : behaviour) << distance;
    }
}

// The spawn commands run only when the object is nearer than its drawing distance and bit 6 of the
// byte at 0x8033D483 is clear. The four runs share the fakes, so the call counts add up from one
// run to the next.
TEST(Group10_103, ActivationMeasuresUnknownDistancesAndRunsSpawnCommands) {
    Harness h;
    plant_object(h);
    constexpr uint32_t viewer = pool + 1 * 0x260, commands = 0x80450000;
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(0x80361158, {viewer});
    // This value counts as a distance not yet known and makes the call measure from the object to
    // the viewer. The fake answers 1200.
    h.rdram.write_f32(object + 0x15C, 19000.0f);
    h.rdram.write_f32(object + 0x194, 3000.0f);
    h.rdram.write_words(object + 0x218, {commands});
    h.rdram.write_words(commands, {0x00000011, 0x00220041});
    Fake<fn::func_8029E2F8> measure([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1200.0f); });
    // a0 holds the address of a variable that points into the commands, not the command address
    // itself. Each handler moves that variable on by one halfword, and the walk depends on it to
    // get ahead.
    auto step = [](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t pointer = gpr(ctx, reg::a0);
        sw(rdram, pointer, lw(rdram, pointer) + 2);
    };
    Fake<fn::func_80383614> first(step);
    Fake<fn::func_80383828> next(step);
    h.call(func_803839CC, {{object, 4}, {recorded_behaviour, 4}});
    EXPECT_EQ(measure.calls()[0].a[0], object);
    EXPECT_EQ(measure.calls()[0].a[1], viewer);
    // Commands 0x0011 at +2 (the first), 0x0022 at +4, then the end 0x0041 at +6.
    ASSERT_EQ(first.calls().size(), 1u);
    ASSERT_EQ(next.calls().size(), 1u);
    // Both handlers get the same arguments, so they share one pointer variable. It starts at +2
    // and two steps of 2 bring it to +6, where the end command stops the walk.
    EXPECT_EQ(next.calls()[0].a, first.calls()[0].a);
    EXPECT_EQ(lw(h.rdram.data(), first.calls()[0].a[0]), commands + 6u);
    EXPECT_EQ(h.rdram.half(object + 2) & 1, 1u); // 1200 < 3000

    // A distance that is not a number is measured too.
    h.rdram.write_f32(object + 0x15C, std::nanf(""));
    h.rdram.write_words(object + 0x218, {commands});
    h.call(func_803839CC, {{object, 4}, {recorded_behaviour, 4}});
    EXPECT_EQ(measure.calls().size(), 2u);
    EXPECT_EQ(first.calls().size(), 2u);

    // With bit 6 of the byte at 0x8033D483 set, the spawn commands are not run.
    h.rdram.write(0x8033D483, {0x40});
    // A known distance well inside 3000, so nothing is measured and only the bit can hold the
    // commands back.
    h.rdram.write_f32(object + 0x15C, 1200.0f);
    h.rdram.write_words(object + 0x218, {commands});
    h.call(func_803839CC, {{object, 4}, {recorded_behaviour, 4}});
    EXPECT_EQ(first.calls().size(), 2u);
    // Cleared again so that the last run is stopped by the distance alone.
    h.rdram.write(0x8033D483, {0});

    // At exactly the drawing distance the spawn commands are not run.
    h.rdram.write_f32(object + 0x15C, 3000.0f);
    h.rdram.write_words(object + 0x218, {commands});
    // At the limit the object is deactivated as well, so its distance is recorded and that word
    // joins the ranges.
    h.call(func_803839CC, {{object, 4}, {recorded_behaviour, 4}, {recorded_distance, 4}});
    EXPECT_EQ(first.calls().size(), 2u); // only the calls of the first two runs
    EXPECT_EQ(next.calls().size(), 2u);
}

// Both ways to deactivate clear the slot's record. func_8029F644 takes the object in a0, while
// func_8029F66C takes it from 0x80361160.
TEST(Group10_103, DeactivationForgetsTheRecord) {
    Harness h;
    plant_object(h);
    h.rdram.write_words(object, {0x00180003});
    h.rdram.write_words(recorded_behaviour, {behaviour});
    h.args({object}).call(func_8029F644, {{object, 4}, {object + 0x9C, 4}, {recorded_behaviour, 4}});
    // Only bit 0 is cleared: 3 becomes 2, so the other flag survives.
    EXPECT_EQ(h.rdram.half(object + 2), 2u);
    EXPECT_EQ(h.rdram.word(object + 0x9C), 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.word(recorded_behaviour), 0u);

    h.rdram.write_words(object, {0x00180001});
    // The first call has cleared the record, so it is filled again to let the second one show its
    // own effect.
    h.rdram.write_words(recorded_behaviour, {behaviour});
    h.rdram.write_words(0x80361160, {object});
    h.call(func_8029F66C, {{object, 4}, {recorded_behaviour, 4}});
    EXPECT_EQ(h.rdram.half(object + 2), 0u);
    EXPECT_EQ(h.rdram.word(recorded_behaviour), 0u);
}

namespace {

constexpr uint32_t coin_behaviour = 0x80401234;
// Scratch space for one object of 0x260 bytes. It ends where the table of recorded behaviours
// begins, so a write past its end would damage the record of slot 0.
constexpr uint32_t coin = 0x8081236C;
constexpr uint32_t model_table = 0x80470000;

// A planted coin formation with fakes for the game functions its drawing calls. The draw fake
// records every coin at the moment it is drawn, because the one scratch object is reused for the
// next. Some fakes hold a pointer to this struct, so it must stay where it was built and not be
// copied or moved.
struct CoinWorld {
    Harness h;
    std::vector<uint32_t> seeds;
    std::vector<std::array<float, 3>> drawn;
    std::vector<std::array<float, 3>> offsets;
    std::vector<uint32_t> models;
    // Read each time a floor is looked for, so a test can set it after construction as long as it
    // does so before run.
    float floor = 0.0f;

    Fake<fn::func_80277F50> resolve{SymbolFake::returns(coin_behaviour)};
    Fake<fn::func_802A40B8> in_list{SymbolFake::returns(0)};
    // The world position is the object's plus the offset.
    Fake<fn::func_802A2930> place{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = gpr(ctx, reg::a0);
        // The offset is added in place. The scratch position must therefore be set to the
        // formation's own before each coin, or the offsets would pile up.
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, o + 0xA0 + i, lwc1(rdram, o + 0xA0 + i) + lwc1(rdram, o + 0x138 + i));
        }
    }};
    Fake<fn::func_802A2804> place2;
    // The height comes back in f0 and the floor's address through the pointer in a3. That address
    // is never zero here, so a missing floor is imitated by a very low height.
    Fake<fn::func_80381900> find_floor{[this](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), 0x80480000);
        set_f32(ctx, 0, floor);
    }};
    Fake<fn::func_802A3634> absolute{[](uint8_t*, velkor_context* ctx) {
        const float v = get_f32(ctx, 12);
        set_f32(ctx, 0, v < 0 ? -v : v);
    }};
    Fake<fn::func_80378840> vector{[](uint8_t* rdram, velkor_context* ctx) {
        // The three coordinates arrive as float bits in integer registers and are stored as they
        // are, without conversion.
        sw(rdram, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
        sw(rdram, gpr(ctx, reg::a0) + 4, gpr(ctx, reg::a2));
        sw(rdram, gpr(ctx, reg::a0) + 8, gpr(ctx, reg::a3));
    }};
    Fake<fn::func_8027D6FC> draw{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = gpr(ctx, reg::a0);
        // The word at 0x80810A00 is valid only during the draw call and is zero again after the
        // run, so it has to be read here.
        seeds.push_back(lw(rdram, 0x80810A00));
        drawn.push_back({lwc1(rdram, o + 0x20), lwc1(rdram, o + 0x24), lwc1(rdram, o + 0x28)});
        offsets.push_back({lwc1(rdram, o + 0x138), lwc1(rdram, o + 0x13C), lwc1(rdram, o + 0x140)});
        models.push_back(lw(rdram, o + 0x14));
        EXPECT_EQ(lhu(rdram, o + 2), 5u);
        EXPECT_EQ(lwc1(rdram, o + 0x30), 1.0f);
        for (const uint32_t cleared : {0x10u, 0x3Cu, 0x50u, 0x6Cu}) {
            EXPECT_EQ(lw(rdram, o + cleared), 0u) << std::hex << cleared;
        }
        // The animation step follows the frame counter: 500 & 7 is 4.
        EXPECT_EQ(lw(rdram, o + 0xF0), 500u & 7);
    }};

    // The low bits of the type choose the formation and 0x10 turns off the snap to the floor. Bit
    // i of collected takes coin i out.
    CoinWorld(uint32_t type, uint32_t collected = 0) {
        plant_object(h);
        h.rdram.write_words(object + 0x20C, {coin_behaviour});
        h.rdram.write_words(object + 0x144, {type});
        h.rdram.write_words(object + 0xF4, {collected});
        h.rdram.write_f32(object + 0xA0, 1000.0f);
        h.rdram.write_f32(object + 0xA4, 100.0f);
        h.rdram.write_f32(object + 0xA8, -2000.0f);
        h.rdram.write_words(0x8032DDC4, {model_table});
        // Entry 0x74 is the model for a coin resting on the floor and the following entry, 0x75,
        // is the one for a floating coin.
        h.rdram.write_words(model_table + 4 * 0x74, {0x80471000, 0x80472000});
        for (const uint32_t cleared : {0x10u, 0x3Cu, 0x50u, 0x6Cu}) { // the coin copy clears these
            h.rdram.write_words(object + cleared, {0x80499990 + cleared});
        }
        // The top bit is set on purpose: read as signed, the byte would reach the list check as
        // 0xFFFFFF9C instead of 0x9C.
        h.rdram.write(0x8032DDF9, {0x9C}); // the level byte, read unsigned
    }
    // The scale fake is not used in the body. Asking for it means that a caller must have one in
    // place before the drawing runs.
    void run(SymbolFake& scale) {
        (void)scale;
        h.args({object}).call(draw_distance_coins, {option_ranges[0], option_ranges[1], {coin, 0x260}, {0x80810A00, 4}});
    }
};

} // namespace

TEST(Group10_103, LineFormationDrawsFiveCoinsSkippingCollectedOnes) {
    CoinWorld w(0, 0x04); // coin 2 collected
    w.floor = 50.0f;
    SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(4));
    w.run(scale);
    EXPECT_EQ(w.resolve.calls()[0].a[0], 0x130008ECu);
    EXPECT_EQ(w.in_list.calls()[0].a[0], 0x9Cu);
    EXPECT_EQ(w.in_list.calls()[0].a[1], 0x80330014u);
    // The first coin's floor is looked for 300 above it: f12 x, f14 y, a2 z.
    ASSERT_EQ(w.find_floor.calls().size(), 4u);
    const Call& floor = w.find_floor.calls()[0];
    EXPECT_EQ(floor.f12, 1000.0f);
    EXPECT_EQ(floor.f14, 400.0f);
    EXPECT_EQ(floor.a[2], f32_to_bits(-2320.0f));
    // The value is slot x 8 + i + 1, here 97, 98, 100 and 101. The collected coin leaves a gap and
    // the later ones keep their own numbers. The + 1 keeps slot 0 from giving zero, which is the
    // value outside a draw.
    EXPECT_EQ(w.seeds, (std::vector<uint32_t>{slot * 8 + 1, slot * 8 + 2, slot * 8 + 4, slot * 8 + 5}));
    ASSERT_EQ(w.drawn.size(), 4u);
    // Type 0: z offsets 160 i - 320; on the floor found 300 above the coin.
    EXPECT_EQ(w.offsets[0], (std::array<float, 3>{0.0f, 0.0f, -320.0f}));
    EXPECT_EQ(w.offsets[3], (std::array<float, 3>{0.0f, 0.0f, 320.0f}));
    // The second coin is at z -2000 - 160, and its height is the floor's 50 instead of the
    // formation's 100.
    EXPECT_EQ(w.drawn[1], (std::array<float, 3>{1000.0f, 50.0f, -2160.0f}));
    EXPECT_EQ(w.models, (std::vector<uint32_t>(4, 0x80471000)));
    EXPECT_EQ(w.h.rdram.word(0x80810A00), 0u);

    // Each coin is placed by the pair of calls, in this order, before its floor is found.
    ASSERT_EQ(w.place.calls().size(), 4u);
    ASSERT_EQ(w.place2.calls().size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        // The fourth argument is compared with itself, so it is left open while the first three
        // are fixed.
        EXPECT_EQ(w.place.calls()[i].a, (std::array<uint32_t, 4>{coin, 0x2C, 0x12, w.place.calls()[i].a[3]}));
        EXPECT_EQ(w.place2.calls()[i].a, (std::array<uint32_t, 4>{coin, 6, 0x2C, w.place2.calls()[i].a[3]}));
    }
    // The log holds the calls of different fakes in one sequence, so filtering it shows the order
    // between functions, which the separate lists cannot.
    std::vector<fn::Id> order;
    for (const Call& c : call_log()) {
        if (c.callee == fn::func_802A2930 || c.callee == fn::func_802A2804 || c.callee == fn::func_80381900) {
            order.push_back(c.callee);
        }
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], fn::func_802A2930);
    EXPECT_EQ(order[1], fn::func_802A2804);
    EXPECT_EQ(order[2], fn::func_80381900);
}

TEST(Group10_103, RingFormationDrawsEightCoinsFromTheSineTable) {
    CoinWorld w(2);
    w.floor = -20000.0f; // under the coins is nothing: none is drawn
    SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(4));
    w.run(scale);
    EXPECT_TRUE(w.drawn.empty());

    CoinWorld v(2 | 0x10); // no floor snap
    v.floor = 0.0f;
    // Entry 0x200 m of the sine table; the cosine of angle 0x2000 i is entry 0x200 (i + 2).
    for (uint32_t m = 0; m < 10; ++m) {
        v.h.rdram.write_f32(0x80386000 + 0x800 * m, 0.5f - 0.125f * m);
    }
    v.run(scale);
    ASSERT_EQ(v.drawn.size(), 8u);
    // 37.5 and -37.5 are both cut towards zero. Rounding down would give -38 for the second.
    EXPECT_EQ(v.offsets[3], (std::array<float, 3>{37.0f, 0.0f, -37.0f})); // trunc(300 x 0.125), trunc(300 x -0.125)
    // Angle 0 takes x from entry 0, 300 x 0.5, and z from entry 2, 300 x 0.25.
    EXPECT_EQ(v.offsets[0], (std::array<float, 3>{150.0f, 0.0f, 75.0f}));
    EXPECT_EQ(v.drawn[3][0], 1037.0f);
    EXPECT_EQ(v.drawn[3][1], 100.0f);    // height kept
    EXPECT_EQ(v.models[0], 0x80471000u); // 100 above the floor: at most 250
}

TEST(Group10_103, FloatingAndTableFormations) {
    SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(4));
    CoinWorld w(1);
    // The lowest coin is at y 100, so it is 260 above this floor, just past the limit of 250.
    w.floor = -160.0f; // 260 and more below every coin: all floating
    w.run(scale);
    ASSERT_EQ(w.drawn.size(), 5u);
    EXPECT_EQ(w.offsets[4], (std::array<float, 3>{0.0f, 512.0f, 0.0f})); // trunc(640 x 0.8)
    EXPECT_EQ(w.offsets[1][1], 128.0f);
    EXPECT_EQ(w.models[0], 0x80472000u);

    // 250 above the floor is at most 250: the first coin (at y 100) rests, the next (128 higher) floats.
    CoinWorld r(1);
    // 100 + 150 is exactly 250 and counts as resting, while the next coin is at 228 and so 378
    // above the floor.
    r.floor = -150.0f;
    r.run(scale);
    ASSERT_EQ(r.models.size(), 5u);
    EXPECT_EQ(r.models[0], 0x80471000u);
    EXPECT_EQ(r.models[1], 0x80472000u);

    // Type 3 floats on a circle: (trunc(200 cos), trunc(200 sin + 200), 0); types 5 to 7 at the object itself.
    CoinWorld c(3);
    c.floor = 0.0f;
    for (uint32_t m = 0; m < 10; ++m) {
        c.h.rdram.write_f32(0x80386000 + 0x800 * m, 0.5f - 0.125f * m);
    }
    c.run(scale);
    ASSERT_EQ(c.drawn.size(), 8u);
    // x is 200 x 0.125 = 25 and y is 200 x 0.375 + 200 = 275.
    EXPECT_EQ(c.offsets[1], (std::array<float, 3>{25.0f, 275.0f, 0.0f})); // cos = entry 0x600, sin = entry 0x200
    for (const uint32_t type : {5u, 7u}) {
        CoinWorld z(type);
        z.floor = 0.0f;
        z.run(scale);
        ASSERT_EQ(z.drawn.size(), 8u) << type;
        EXPECT_EQ(z.offsets[7], (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    }

    CoinWorld t(4);
    t.floor = 0.0f;
    // Each word is one coin with two signed halfwords, x first and then z. 0xFF38 read as unsigned
    // would put the first coin at z 65336.
    t.h.rdram.write_words(0x80330204, {0x0064FF38, 0xFFF60014}); // (100, -200), (-10, 20)
    t.run(scale);
    ASSERT_EQ(t.drawn.size(), 8u);
    EXPECT_EQ(t.offsets[0], (std::array<float, 3>{100.0f, 0.0f, -200.0f}));
    EXPECT_EQ(t.offsets[1], (std::array<float, 3>{-10.0f, 0.0f, 20.0f}));
}

TEST(Group10_103, NoCoinsNearerThanTwoThousandOrAtScaleOne) {
    struct Case {
        const char* what;
        float distance;
        uint32_t scale;
        uint32_t listed;
        std::function<void(Harness&)> change;
        size_t drawn;
    };
    // Coins are drawn from 2000 on, included, up to the drawing distance times the scale,
    // excluded. Unlike single objects they do not wait for their own drawing distance: 2000 is
    // accepted although that distance is 3000.
    const Case cases[] = {
        {"near", 1999.0f, 4, 0, nullptr, 0},
        {"at 2000", 2000.0f, 4, 0, nullptr, 5},
        {"scale 1", 5000.0f, 1, 0, nullptr, 0},
        {"scale 2", 5000.0f, 2, 0, nullptr, 5}, // 5000 < 3000 x 2
        {"at four times", 12000.0f, 4, 0, nullptr, 0},
        {"level in the list", 5000.0f, 4, 1, nullptr, 0},
        {"other behaviour", 5000.0f, 4, 0, [](Harness& h) { h.rdram.write_words(object + 0x20C, {behaviour}); }, 0},
        {"not drawable", 5000.0f, 4, 0, [](Harness& h) { h.rdram.write_words(object + 0x74, {0x00FE0000}); }, 0},
        {"+0x14C set", 5000.0f, 4, 0, [](Harness& h) { h.rdram.write_words(object + 0x14C, {1}); }, 0},
    };
    for (const Case& c : cases) {
        CoinWorld w(0);
        w.floor = 50.0f;
        w.h.rdram.write_f32(object + 0x15C, c.distance);
        if (c.change) {
            c.change(w.h);
        }
        SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(c.scale));
        // This takes over from the fake of the same function inside w, so that the case can decide
        // whether the level is listed.
        Fake<fn::func_802A40B8> listed(SymbolFake::returns(c.listed));
        w.run(scale);
        EXPECT_EQ(w.drawn.size(), c.drawn) << c.what;
    }
}

// A coin is dropped when its floor lies above it (300 over the coin, which is at y 100) or below -10000.
TEST(Group10_103, CoinsOnTheFloorBetweenItsLimits) {
    struct Case {
        float floor;
        size_t drawn;
    };
    // Both limits are themselves allowed: 400 is the coin's 100 plus 300, and -10000 is the lowest
    // floor accepted. Half a unit beyond either one drops all five coins.
    for (const Case c : {Case{400.5f, 0}, Case{400.0f, 5}, Case{-10000.0f, 5}, Case{-10000.5f, 0}}) {
        CoinWorld w(0);
        w.floor = c.floor;
        SymbolFake scale(patch::symbol::draw_distance_scale, SymbolFake::returns(4));
        w.run(scale);
        EXPECT_EQ(w.drawn.size(), c.drawn) << c.floor;
    }
}

// Spawn commands without their end command stop at the walk's bound.
TEST(Group10_103, SpawnCommandsWithoutEndAreBounded) {
    Harness h;
    plant_object(h);
    constexpr uint32_t commands = 0x80450000;
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_f32(object + 0x15C, 100.0f);
    h.rdram.write_f32(object + 0x194, 3000.0f);
    // No commands are written at this address, so the walk finds no end command there.
    h.rdram.write_words(object + 0x218, {commands});
    // Neither fake moves the command pointer, so only the count of steps can end the walk.
    Fake<fn::func_80383614> first;
    Fake<fn::func_80383828> next; // never advances the pointer
    h.call(func_803839CC, {{object, 4}, {recorded_behaviour, 4}});
    EXPECT_EQ(first.calls().size(), 1u);
    // The bound is 65536 calls of the second handler, with the single call of the first not
    // counted in it.
    EXPECT_EQ(next.calls().size(), 0x10000u);
}
