// Warp arrival and HUD values.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t m = 0x8033B170;
constexpr uint32_t spawn = 0x8033B4B0;
constexpr uint32_t node = 0x80320000;
constexpr uint32_t level = 0x80320100;
// The target uses another slot than the object at m + 0x88, so mixing up the two pointers shows in
// the checks.
const uint32_t target = object_at(11);

// Plants the pointers the routines follow: to m, to the level record and from m to its object. The
// word at level + 0x24 is expected as the argument of func_80286F68, and the two halfwords at +
// 0x36 as the first two of func_80249178.
struct Level : Harness {
    Level() {
        rdram.write_words(0x8032D93C, {m});
        rdram.write_words(0x8032DDCC, {level});
        rdram.write_words(level + 0x24, {0x80321000});
        rdram.plant_table<uint16_t>(level + 0x36, {0x0123, 0x0456});
        rdram.write_words(m + 0x88, {object_at(0)});
    }
    // The four bytes from 0x8033B248 are kind, level, area and node id, followed by the argument
    // word. The halfword at 0x8033B252 gets a nonzero 7 so that a test can see the routine clear
    // it; the kind byte is cleared with it.
    void warp(uint8_t kind, uint8_t lvl, uint8_t area, uint8_t id, uint32_t argument = 0) {
        rdram.write(0x8033B248, {kind, lvl, area, id});
        rdram.write_words(0x8033B24C, {argument});
        rdram.plant_table<int16_t>(0x8033B252, {7});
    }
};

// The tables are indexed by the angle without its low four bits, so 0x2000 uses entry 0x200.
// Angles that differ only in those bits share an entry. The cosine table starts 0x400 entries, a
// quarter turn, after the sine table.
void plant_sine(Harness& h, uint16_t angle, float s, float c) {
    h.rdram.write_f32(0x80386000 + 4 * (angle >> 4), s);
    h.rdram.write_f32(0x80387000 + 4 * (angle >> 4), c);
}

} // namespace

// The point moves 300 units along its angle: 0.75 x 300 = 225 in x and -0.5 x 300 = -150 in z.
// Argument 2 first turns the angle by 0x8000, so the step goes the opposite way, while argument 1
// leaves it alone.
TEST(Group13_104, SpawnPointStep) {
    struct Case {
        uint32_t argument;
        int16_t angle, angle_after, x_after, z_after;
    };
    // sine/cosine of 0x2000: 0.75/-0.5; of 0xA000: -0.75/0.5. x 10 + 225, z 20 - 150.
    const Case cases[] = {{0, 0x2000, 0x2000, 235, -130}, {2, 0x2000, static_cast<int16_t>(0xA000), -215, 170},
                          {1, 0x2000, 0x2000, 235, -130}};
    for (const Case& c : cases) {
        Harness h;
        plant_sine(h, 0x2000, 0.75f, -0.5f);
        plant_sine(h, 0xA000, -0.75f, 0.5f);
        // The height 99 in the second halfword has to survive the step, as only x, z and perhaps
        // the angle change.
        h.rdram.plant_table<int16_t>(0x80320000, {10, 99, 20, 1, c.angle, 3});
        h.args({0x80320000, c.argument}).call(func_8024995C, {{0x80320000, 12}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80320008)), c.angle_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80320000)), c.x_after) << c.argument;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80320004)), c.z_after);
        EXPECT_EQ(h.rdram.half(0x80320002), 99u);
    }
    // Negative inexact sums truncate toward zero: 0.3 - 5 and 299.7 - 400.
    Harness h;
    // The sums are -4.7 and -100.3. Rounding down would store -5 and -101 instead of the expected
    // -4 and -100.
    plant_sine(h, 0x1000, 0.001f, 0.999f);
    h.rdram.plant_table<int16_t>(0x80320000, {-5, 0, -400, 0, 0x1000, 0});
    h.args({0x80320000, 0}).call(func_8024995C, {{0x80320000, 12}});
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80320000)), -4);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80320004)), -100);
}

// Bundles the callees of func_80249CD8, so that each case gets fresh call records. The callbacks
// hold this and read kind and playing when called. A test may therefore change those after
// construction, but the object must stay where it was built.
struct Arrival {
    Fake<fn::func_8027A9C8> find{[](uint8_t*, velkor_context* ctx) { returns(ctx, node); }};
    uint32_t kind = 1;
    Fake<fn::func_8027A93C> kind_of{[this](uint8_t*, velkor_context* ctx) { returns(ctx, kind); }};
    Fake<fn::func_8024995C> step;
    // Starts at 0xFF, a value no case uses as an area, so it also shows that the selection never
    // ran.
    uint32_t area_at_select = 0xFF; // the byte +0xC of the spawn record, which the selection reads
    Fake<fn::func_8027AFBC> select{[this](uint8_t* rdram, velkor_context*) { area_at_select = lbu(rdram, spawn + 0xC); }};
    Fake<fn::func_80254B20> place;
    Fake<fn::func_80249AB4> arrive;
    Fake<fn::func_80286F68> reset;
    Fake<fn::func_8027B1A0> fade;
    Fake<fn::func_80249178> music;
    Fake<fn::func_80249398> temporary;
    uint32_t playing = 0;
    Fake<fn::func_80321D5C> sequence{[this](uint8_t*, velkor_context* ctx) { returns(ctx, playing); }};
    Fake<fn::func_803219AC> start;
    Fake<fn::func_8031EB00> sound;
};

// With a nonzero word at m + 0x0C the arrival copies the target's position into the spawn record,
// steps it, and hands over to func_80249AB4. Warp kind 3 leaves out the area selection but does
// everything else.
TEST(Group13_104, ArrivalPlacesPelbo) {
    for (uint8_t warp_kind : {1, 2, 3}) {
        Arrival a;
        Level h;
        h.warp(warp_kind, 5, 2, 9, 0x2);
        h.rdram.write_words(m + 0x0C, {0x0C400201});
        h.rdram.write_words(node + 4, {target});
        h.rdram.plant_table<float>(target + 0xA0, {-10.75f, 20.5f, 30.25f});
        h.rdram.write_words(target + 0xC8, {0x00017654});
        // Thirteen bytes of the spawn record may change: twelve for position and angle, and the
        // area byte at + 0xC.
        h.call(func_80249CD8, {{spawn, 13}, {0x8033B248, 1}, {0x8033B252, 2}, {m + 0x78, 12}});
        ASSERT_EQ(a.find.calls().size(), 1u);
        // The node is looked up by the warp's fourth byte. The object whose kind is asked for is
        // then read from node + 4.
        EXPECT_EQ(a.find.calls()[0].a[0], 9u);
        EXPECT_EQ(a.kind_of.calls()[0].a[0], target);
        // The floats are truncated to halfwords, so -10.75 becomes -10, stored as 0xFFF6. Of the
        // angle word at + 0xC8 only the low half 0x7654 is kept, with zero on either side. The
        // step is a fake here, so these are the values before it moves the point.
        EXPECT_EQ(h.rdram.read(spawn, 12), (std::vector<uint8_t>{0xFF, 0xF6, 0, 20, 0, 30, 0, 0, 0x76, 0x54, 0, 0}));
        ASSERT_EQ(a.step.calls().size(), 1u);
        EXPECT_EQ(a.step.calls()[0].a[0], spawn);
        EXPECT_EQ(a.step.calls()[0].a[1], 2u);
        const bool selects = warp_kind != 3;
        EXPECT_EQ(a.select.calls().size(), selects ? 1u : 0u);
        EXPECT_EQ(h.rdram.byte(0x8033B4BC), selects ? 2u : 0u);
        // The area byte must already be in the spawn record when the selection runs; storing it
        // afterwards would leave the old area for the selection to read.
        EXPECT_EQ(a.area_at_select, selects ? 2u : 0xFFu);
        ASSERT_EQ(a.arrive.calls().size(), 1u);
        // The middle argument stays 1 while the warp kind runs from 1 to 3, so it is not the warp
        // kind. The last one is the warp's argument word.
        EXPECT_EQ(a3(a.arrive.calls()[0]), (std::array<uint32_t, 3>{m, 1, 2}));
        EXPECT_EQ(h.rdram.word(m + 0x78), target);
        EXPECT_EQ(h.rdram.word(m + 0x80), target);
        ASSERT_EQ(a.reset.calls().size(), 1u);
        EXPECT_EQ(a.reset.calls()[0].a[0], 0x80321000u);
        EXPECT_EQ(h.rdram.byte(0x8033B248), 0u);
        EXPECT_EQ(h.rdram.half(0x8033B252), 0u);
    }
}

// A zero word at m + 0x0C skips the step, the area selection and func_80249AB4. The fade and the
// music still follow, and the pending warp is still cleared.
TEST(Group13_104, ArrivalWithoutAnActionAndTransitions) {
    struct Case {
        uint32_t kind;
        std::array<uint32_t, 5> fade;
    };
    // The fade is chosen by the kind of the target object. Kinds 2, 0 and 40 share the general
    // values {8, 16, 0, 0, 0}, so zero and a number just past 39 must fall through to them.
    const Case cases[] = {{1, {10, 16, 0, 0, 0}},    {20, {10, 16, 0, 0, 0}},      {4, {0, 20, 255, 255, 255}},
                          {22, {0, 26, 255, 255, 255}}, {39, {0, 16, 0, 0, 0}},    {2, {8, 16, 0, 0, 0}},
                          {0, {8, 16, 0, 0, 0}},      {40, {8, 16, 0, 0, 0}}};
    for (const Case& c : cases) {
        Arrival a;
        a.kind = c.kind;
        Level h;
        h.warp(1, 5, 2, 9);
        h.rdram.write_words(node + 4, {target});
        h.call(func_80249CD8, {{0x8033B248, 1}, {0x8033B252, 2}});
        EXPECT_TRUE(a.step.calls().empty());
        EXPECT_TRUE(a.arrive.calls().empty());
        EXPECT_TRUE(a.select.calls().empty());
        ASSERT_EQ(a.fade.calls().size(), 1u);
        const auto& f = a.fade.calls()[0];
        // The first four arguments travel in registers and the fifth on the stack.
        EXPECT_EQ((std::array<uint32_t, 5>{f.a[0], f.a[1], f.a[2], f.a[3], f.stack[0]}), c.fade) << c.kind;
        ASSERT_EQ(a.music.calls().size(), 1u);
        EXPECT_EQ(a3(a.music.calls()[0]), (std::array<uint32_t, 3>{0x0123, 0x0456, 0}));
    }
}

TEST(Group13_104, ArrivalMusicAndSounds) {
    struct Case {
        uint32_t hold;
        uint32_t flags;
        int16_t level_number;
        uint32_t playing;
        uint8_t pause;
        std::array<uint8_t, 3> warp; // level, area, node
        std::vector<uint32_t> temporary;
        size_t starts, sounds;
    };
    // Flag 0x4 asks for 1039, and 0x2 or 0x8 for 1038. The sequence 1033 starts only at level
    // number 9 with pause set and another sequence playing. Here 0x0408 is 1032, so it starts,
    // while 1033 itself does not start again.
    const Case cases[] = {
        {1, 0x4, 9, 0, 1, {6, 1, 31}, {}, 0, 0},
        {0, 0x4, 1, 0, 0, {6, 1, 30}, {1039}, 0, 0},
        {0, 0x2, 1, 0, 0, {6, 1, 31}, {1038}, 0, 1},
        {0, 0xC, 1, 0, 0, {6, 1, 32}, {1039, 1038}, 0, 1},
        {0, 0x0, 9, 0x0408, 1, {16, 1, 7}, {}, 1, 1},
        {0, 0x0, 9, 1033, 1, {16, 1, 10}, {}, 0, 1},
        {0, 0x0, 9, 0x0408, 0, {16, 2, 20}, {}, 0, 0},
        {0, 0x0, 8, 0x0408, 1, {16, 1, 31}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        Arrival a;
        a.kind = 2;
        a.playing = c.playing;
        Level h;
        h.warp(1, c.warp[0], c.warp[1], c.warp[2]);
        h.rdram.write_words(0x8032D5F0, {c.hold});
        h.rdram.write_words(m + 4, {c.flags});
        h.rdram.plant_table<int16_t>(0x8032DDF8, {c.level_number});
        h.rdram.write(0x8033B25E, {c.pause});
        h.rdram.write_words(node + 4, {target});
        h.call(func_80249CD8, {{0x8033B248, 1}, {0x8033B252, 2}});
        // With hold set none of this happens, although the same destination {6, 1, 31} gives a
        // sound in the third case.
        EXPECT_EQ(a.music.calls().size(), c.hold ? 0u : 1u);
        std::vector<uint32_t> temporary;
        for (const auto& t : a.temporary.calls()) temporary.push_back(t.a[0]);
        // The order counts: with both flags set, 1039 has to be requested before 1038.
        EXPECT_EQ(temporary, c.temporary) << c.flags;
        ASSERT_EQ(a.start.calls().size(), c.starts);
        if (c.starts) {
            EXPECT_EQ(a3(a.start.calls()[0]), (std::array<uint32_t, 3>{0, 1033, 0}));
        }
        // The sound depends on level, area and node together. Node 31 gives it for level 6 but not
        // for level 16, and node 20 in area 2 of level 16 stays silent.
        ASSERT_EQ(a.sound.calls().size(), c.sounds) << int(c.warp[0]) << " " << int(c.warp[2]);
        if (c.sounds) {
            EXPECT_EQ(a.sound.calls()[0].a[0], 0x701DB081u);
            EXPECT_EQ(a.sound.calls()[0].a[1], 0x803331F0u);
        }
    }
}

TEST(Group13_104, SpecialArrivals) {
    constexpr uint32_t entry = 0x80322000;
    struct Case {
        uint8_t id;
        uint32_t action;
        uint32_t entry_word;
        bool music;
    };
    // The node id picks the action: 248, 249 and 250 each have their own, and 247 sets none. A
    // nonzero entry word keeps the music off, except for the one address 0x8032D7CC.
    const Case cases[] = {{248, 0x1918, entry, false}, {249, 0x1319, 0x8032D7CC, true}, {250, 0x131A, entry, false},
                          {247, 0, entry, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8027AE44> select_area;
        Fake<fn::func_8037897C> store;
        uint32_t area_at_select = 0xFF;
        Fake<fn::func_8027AFBC> select([&](uint8_t* rdram, velkor_context*) { area_at_select = lbu(rdram, 0x8033B4BC); });
        // Pelbo is placed into the area whose objects the selection has just loaded.
        size_t selections_before_place = 0;
        Fake<fn::func_80254B20> place([&](uint8_t*, velkor_context*) { selections_before_place = select.calls().size(); });
        Fake<fn::func_80252CF4> set(one);
        Fake<fn::func_80286F68> reset;
        Fake<fn::func_8027B1A0> fade;
        Fake<fn::func_80249178> music;
        Level h;
        h.warp(2, 12, 3, c.id);
        h.rdram.write_words(0x8032DDD0, {c.entry_word});
        // The byte at + 3 is a signed angle in units of 256, so 0xFE is -2 and gives -512. The
        // three halfwords after it are the position and are sign-extended when passed on.
        h.rdram.write(c.entry_word + 3, {0xFE});
        h.rdram.plant_table<int16_t>(c.entry_word + 4, {-5, 6, 7});
        h.call(func_8024A1D8, {{0x8032DDF8, 2}, {0x8033B4BC, 1}, {0x8033B248, 1}, {0x8033B252, 2}});
        EXPECT_EQ(h.rdram.half(0x8032DDF8), 12u);
        ASSERT_EQ(select_area.calls().size(), 1u);
        EXPECT_EQ(select_area.calls()[0].a[0], 3u);
        ASSERT_EQ(store.calls().size(), 2u);
        EXPECT_EQ(store.calls()[0].a, (std::array<uint32_t, 4>{spawn, 0xFFFFFFFB, 6, 7}));
        EXPECT_EQ(store.calls()[1].a, (std::array<uint32_t, 4>{spawn + 6, 0, static_cast<uint32_t>(-512), 0}));
        EXPECT_EQ(h.rdram.byte(0x8033B4BC), 3u);
        EXPECT_EQ(area_at_select, 3u);
        ASSERT_EQ(place.calls().size(), 1u);
        // One selection must already have been made when func_80254B20 is called; a count of 0
        // would mean it ran first.
        EXPECT_EQ(selections_before_place, 1u);
        ASSERT_EQ(set.calls().size(), c.action ? 1u : 0u) << int(c.id);
        if (c.action) {
            EXPECT_EQ(a3(set.calls()[0]), (std::array<uint32_t, 3>{m, c.action, 0}));
        }
        EXPECT_EQ(reset.calls()[0].a[0], 0x80321000u);
        EXPECT_EQ(h.rdram.byte(0x8033B248), 0u);
        EXPECT_EQ(h.rdram.half(0x8033B252), 0u);
        ASSERT_EQ(fade.calls().size(), 1u);
        EXPECT_EQ(fade.calls()[0].a, (std::array<uint32_t, 4>{0, 20, 0, 0}));
        EXPECT_EQ(fade.calls()[0].stack[0], 0u);
        EXPECT_EQ(music.calls().size(), c.music ? 1u : 0u);
    }
    // No entry record: the music starts too.
    Fake<fn::func_8027AE44> select_area;
    Fake<fn::func_8037897C> store;
    Fake<fn::func_8027AFBC> select;
    Fake<fn::func_80254B20> place;
    Fake<fn::func_80252CF4> set(one);
    Fake<fn::func_80286F68> reset;
    Fake<fn::func_8027B1A0> fade;
    Fake<fn::func_80249178> music([](uint8_t* rdram, velkor_context*) { (void)rdram; });
    Level h;
    h.warp(2, 12, 3, 248);
    h.rdram.write_words(0x8032DDD0, {0x80322000});
    // The entry word is set when the routine starts and is zeroed during the selection. The music
    // starts only if the word is read again afterwards, not if an earlier value is reused. The
    // word is listed among the written areas because this fake changes it.
    Fake<fn::func_8027AFBC> clears([](uint8_t* rdram, velkor_context*) { sw(rdram, 0x8032DDD0, 0); });
    h.call(func_8024A1D8, {{0x8032DDF8, 2}, {0x8033B4BC, 1}, {0x8033B248, 1}, {0x8033B252, 2}, {0x8032DDD0, 4}});
    EXPECT_EQ(music.calls().size(), 1u);
}

TEST(Group13_104, HudValues) {
    struct Case {
        int16_t counter, shown;
        uint32_t frame, action;
        int16_t value;
        int16_t last_high;
        int8_t lives;
        int16_t shown_after, counter_after, high_after;
        int8_t lives_after;
        std::vector<uint32_t> sounds;
    };
    // The shown counter climbs by one toward the real one at frame 1 and stays put at frame 0.
    // Each climb plays a sound, a different one when action has bit 0x4000. The 0x700D0081 sound
    // plays when the high byte of value exceeds the last one: 0x0880 gives 8, which is above 7.
    const Case cases[] = {
        {5, 3, 1, 0, 0x0880, 8, 4, 4, 5, 8, 4, {0x38118081}},
        {5, 3, 1, 0x4000, 0x0880, 8, 4, 4, 5, 8, 4, {0x38128081}},
        {5, 3, 0, 0, 0x0880, 8, 4, 3, 5, 8, 4, {}},
        {5, -1, 1, 0, 0x0880, 8, 4, 0, 5, 8, 4, {0x38118081}},  // a shown counter of -1 is below 5 (signed)
        {5, 5, 1, 0, 0x0880, 7, 4, 5, 5, 8, 4, {0x700D0081}},
        {5, 5, 1, 0, 0, -1, 4, 5, 5, 0, 4, {0x700D0081}},          // -1 is below 0 (signed)
        {1005, 1000, 1, 0, -0x0100, 1, 101, 999, 999, 0, 100, {0x38118081}},
        {1005, 998, 1, 0, 0x0100, 1, 100, 999, 999, 1, 100, {0x38118081}},
        {1000, 1000, 0, 0, 0x0880, 8, 4, 999, 999, 8, 4, {}}, // 1000 itself is capped, both
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Level h;
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write_words(m + 0x0C, {c.action});
        h.rdram.plant_table<int16_t>(m + 0xA8, {c.counter, 0x1234});
        // The byte before the lives is signed, so 0xF9 has to arrive in the HUD halfword as -7,
        // not 249.
        h.rdram.write(m + 0xAC, {0xF9, static_cast<uint8_t>(c.lives)});
        h.rdram.plant_table<int16_t>(m + 0xAE, {c.value});
        h.rdram.write(m + 0xB2, {1});
        h.rdram.plant_table<int16_t>(0x8033B262, {c.shown});
        h.rdram.plant_table<int16_t>(0x8033B266, {c.last_high});
        h.rdram.plant_table<int16_t>(0x8033BAC6, {1});
        // Bit 0x0100 is unrelated to this update and has to survive when 0x8002 is added, giving
        // 0x8102.
        h.rdram.plant_table<uint16_t>(0x8033B26A, {0x0100});
        h.call(func_8024B13C, {{0x8033B260, 12}, {m + 0xA8, 6}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0xA8)), c.counter_after) << c.counter << " " << c.shown;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B262)), c.shown_after);
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(m + 0xAD)), c.lives_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B260)), c.lives_after);
        EXPECT_EQ(h.rdram.half(0x8033B264), 0x1234u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B268)), -7);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B266)), c.high_after);
        EXPECT_EQ(h.rdram.half(0x8033B26A), 0x8102u);
        std::vector<uint32_t> sounds;
        for (const auto& s : sound.calls()) sounds.push_back(s.a[0]);
        EXPECT_EQ(sounds, c.sounds);
    }
    // Flags cleared when their conditions fail; nothing at all during a transition entry.
    for (const int16_t selector : {0, -1}) { // the s16 selector: -1 is not above 0
        Level h;
        h.rdram.plant_table<int16_t>(0x8033BAC6, {selector});
        h.rdram.plant_table<uint16_t>(0x8033B26A, {0x8002});
        h.call(func_8024B13C, {{0x8033B260, 12}});
        EXPECT_EQ(h.rdram.half(0x8033B26A), 0x0000u);
    }
    Level h;
    // With an entry word set the routine leaves at once, so even the cap of 999 is not applied to
    // 2000. No written areas are listed for this call.
    h.rdram.write_words(0x8032DDD0, {0x80322000});
    h.rdram.plant_table<int16_t>(m + 0xA8, {2000});
    h.call(func_8024B13C);
    EXPECT_EQ(h.rdram.half(m + 0xA8), 2000u);
}

// A count of 5 gives five calls that return 0 and a sixth that returns the result, sign-extended
// from the halfword at 0x8033B250. A count of 0 finishes on the first call.
TEST(Group13_104, TransitionCountdown) {
    for (int16_t start : {0, 5}) {
        // The routine gets the address of the countdown record itself. It runs on the finishing
        // call too, hence start + 1 calls, and its pointer is cleared only after that.
        IndirectFake routine(0x80380000, [](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), 0x8033B23Cu);
            (void)rdram;
        });
        Level h;
        h.rdram.plant_table<int16_t>(0x8033B23C, {start});
        h.rdram.write_words(0x8033B240, {0x80380000});
        h.rdram.plant_table<uint16_t>(0x8033B26A, {0x8002});
        h.warp(0, 7, 1, 1);
        h.rdram.plant_table<int16_t>(0x8033B250, {-3});
        std::vector<uint32_t> results;
        // The same Level serves all the calls, because the remaining count is kept in its memory.
        for (int i = 0; i <= start; ++i) {
            h.sets({reg::v0}).call(func_8024B880, {{0x8033B23C, 8}, {0x8033B26A, 2}});
            results.push_back(h.v0());
        }
        std::vector<uint32_t> expected(start, 0);
        expected.push_back(0xFFFFFFFD);
        EXPECT_EQ(results, expected) << start;
        EXPECT_EQ(routine.calls().size(), static_cast<size_t>(start) + 1);
        EXPECT_EQ(h.rdram.word(0x8033B240), 0u);
        EXPECT_EQ(h.rdram.half(0x8033B23C), 0u);
        // Finishing also takes both flag bits of 0x8002 out of the HUD flags.
        EXPECT_EQ(h.rdram.half(0x8033B26A), 0u);
    }
    // A warp kind returns its level; no callback is called when none is set.
    Level h;
    h.warp(1, 7, 1, 1);
    h.sets({reg::v0}).call(func_8024B880, {{0x8033B23C, 8}, {0x8033B26A, 2}});
    EXPECT_EQ(h.v0(), 7u);
}
