// Item row selection screen.
#include "menu_test_support.h"

#include <algorithm>
#include <array>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Seven words: six for the places of the row and a seventh, at 0x801B9A98, for the extra item.
constexpr uint32_t items = 0x801B9A80;
// This byte and the next two are neighbours, so one write at this address can plant all three.
constexpr uint32_t k_byte = 0x801B9AA1;
constexpr uint32_t n_byte = 0x801B9AA2;
constexpr uint32_t u_byte = 0x801B9AA3;
// The cursor as the stick moves it, a signed byte. The place it leads to in the row is worked out
// from it and kept in selected.
constexpr uint32_t raw = 0x801A81A4;
constexpr uint32_t selected = 0x801A81A0;
constexpr uint32_t current_object = 0x80361160;
constexpr uint32_t dl_head = 0x8033B06C;

void returns(velkor_context* ctx, uint32_t v) { set_gpr(ctx, reg::v0, v); }

// Both values are signed halfwords stored high byte first, so a course of -1 becomes 0xFF, 0xFF.
// They count from 1, while the queries count from 0: slot 2 and course 5 are looked up as 1 and 4.
void plant_slot_course(Harness& h, int16_t slot, int16_t course) {
    h.rdram.write(0x8032DDF4, {static_cast<uint8_t>(slot >> 8), static_cast<uint8_t>(slot)});
    h.rdram.write(0x8033BAC6, {static_cast<uint8_t>(course >> 8), static_cast<uint8_t>(course)});
}

} // namespace

TEST(Group11_107, TheCountLeavesOutTheExtraItem) {
    // Flags 0x45 hold the same two items as 0x05 plus the extra one, bit 0x40. The count query
    // then reports 3, and both cases must store 2.
    for (const uint32_t flags : {0x05u, 0x45u}) {
        Fake<fn::func_8027A1C8> f([&](uint8_t*, velkor_context* ctx) { returns(ctx, flags); });
        Fake<fn::func_80279F80> count([&](uint8_t*, velkor_context* ctx) { returns(ctx, flags == 0x45 ? 3 : 2); });
        Harness h;
        plant_slot_course(h, 2, 5);
        // Planting nines and a 7 makes sure that the zeros expected afterwards were written by the
        // routine.
        h.rdram.write(0x801B9AA0, {9, 9, 9, 9});
        h.rdram.write_words(0x801A81A8, {7});
        h.call(func_80177560, {{0x801B9AA0, 4}, {0x801A81A8, 4}});
        EXPECT_EQ(f.calls().at(0).a[0], 1u);
        EXPECT_EQ(f.calls().at(0).a[1], 4u);
        EXPECT_EQ(h.rdram.read(0x801B9AA0, 4), (std::vector<uint8_t>{0, 2, 0, 0}));
        EXPECT_EQ(h.rdram.word(0x801A81A8), 0u);
    }
}

TEST(Group11_107, TheRowShowsTheCollectedItemsAndTheFirstUncollectedOne) {
    struct Case {
        uint32_t flags;
        uint8_t k;
        std::vector<uint32_t> models;
        uint8_t u;
        int8_t raw_cursor;
    };
    // Model 122 is a collected item and 121 an uncollected one. The row runs until k collected
    // items are placed and, when no gap came before, takes in the first uncollected one. Flags
    // 0x05 give 122, 121, 122 with the cursor on the gap at 1, and 0x03 gives 122, 122, 121 with
    // the cursor at 2. With six collected there is no gap and the cursor starts at 0.
    const Case cases[] = {
        {0x05, 2, {122, 121, 122}, 2, 1},
        {0x3F, 6, {122, 122, 122, 122, 122, 122}, 6, 0},
        {0x00, 0, {121}, 1, 0},
        {0x03, 2, {122, 122, 121}, 3, 2},
        {0x41, 1, {122, 121}, 2, 1}, // the extra item (bit 0x40) is spawned apart
        // Bit 7 counts an item that the six places cannot hold: the row ends at six.
        {0x81, 2, {122, 121, 121, 121, 121, 121}, 2, 1},
    };
    for (const Case& c : cases) {
        uint32_t next = 0x80310000;
        Fake<fn::func_8027A1C8> f([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        // Hands out object addresses 0x200 apart, so item i is at 0x80310000 + 0x200 * i and can
        // be told from its neighbours.
        Fake<fn::func_8029E9AC> make([&](uint8_t*, velkor_context* ctx) {
            returns(ctx, next);
            next += 0x200;
        });
        Fake<fn::func_80176A74> extra;
        Harness h;
        plant_slot_course(h, 1, 1);
        h.rdram.write_words(current_object, {0x80390000});
        // The routine needs the collected count from before; the two bytes after it begin at zero
        // and are filled by this call.
        h.rdram.write(k_byte, {c.k, 0, 0});
        h.call(func_80176B20, {{items, 28}, {0x801B9AA0, 4}, {raw, 1}, {0x80310000, 0x1000}});
        const uint32_t n = static_cast<uint32_t>(c.models.size());
        EXPECT_EQ(h.rdram.byte(n_byte), n) << std::hex << c.flags;
        EXPECT_EQ(h.rdram.byte(u_byte), c.u) << std::hex << c.flags;
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(raw)), c.raw_cursor) << std::hex << c.flags;
        // The loop reads one call per item, so a wrong number of spawned items must stop the test
        // first.
        ASSERT_EQ(make.calls().size(), n);
        for (uint32_t i = 0; i < n; ++i) {
            const Call& call = make.calls()[i];
            EXPECT_EQ(call.a[0], 0x80390000u);
            EXPECT_EQ(call.a[1], 0u);
            EXPECT_EQ(call.a[2], c.models[i]) << i;
            EXPECT_EQ(call.a[3], 0x1300302Cu);
            // Items are 152 apart. For three of them the places are -150, 2 and 154; a single item
            // stands at 0.
            EXPECT_EQ(call.stack[0], static_cast<uint32_t>(152 * static_cast<int32_t>(i) - 75 * static_cast<int32_t>(n) + 75));
            EXPECT_EQ(call.stack[1], 248u);
            EXPECT_EQ(call.stack[2], static_cast<uint32_t>(-300));
            EXPECT_EQ((std::array<uint32_t, 3>{call.stack[3], call.stack[4], call.stack[5]}),
                      (std::array<uint32_t, 3>{0, 0, 0})) << i; // rotation 0, 0, 0
            EXPECT_EQ(h.rdram.word(items + 4 * i), 0x80310000u + 0x200 * i);
            EXPECT_EQ(h.rdram.f32(0x80310000 + 0x200 * i + 0x108), 1.0f);
        }
        // The flags are passed on whole, and the routine for the extra item decides by itself
        // whether to spawn one.
        EXPECT_EQ(extra.calls().at(0).a[0], c.flags);
    }
}

TEST(Group11_107, TheExtraItemIsSpawnedAtTheSideWhenItsFlagIsSet) {
    Fake<fn::func_8029E9AC> make([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80315000); });
    Harness h;
    h.rdram.write_words(current_object, {0x80390000});
    // The scale comes from a word in memory, so 0.75 is planted to tell it from the 1.0 that the
    // row items get.
    h.rdram.write_f32(0x801A81DC, 0.75f);
    h.args({0x05}).call(func_80176A74);
    EXPECT_TRUE(make.calls().empty());
    h.args({0x45}).call(func_80176A74, {{0x801B9A98, 4}, {0x80315000 + 0xF4, 4}, {0x80315000 + 0x108, 4}});
    ASSERT_EQ(make.calls().size(), 1u);
    EXPECT_EQ(make.calls()[0].a[2], 122u);
    EXPECT_EQ(make.calls()[0].a[3], 0x1300302Cu);
    EXPECT_EQ(make.calls()[0].stack_words<6>(), (std::array<uint32_t, 6>{370, 24, static_cast<uint32_t>(-300), 0, 0, 0}));
    EXPECT_EQ(h.rdram.word(0x801B9A98), 0x80315000u);
    EXPECT_EQ(h.rdram.f32(0x80315000 + 0x108), 0.75f);
    // State 2 makes the item spin at an unchanged scale, as the behaviour test below shows, so the
    // extra item takes no part in the growing and shrinking of the selection.
    EXPECT_EQ(h.rdram.word(0x80315000 + 0xF4), 2u);
}

TEST(Group11_107, TheSelectionCountsOnlyCollectedItemsAndTheFirstUncollectedOne) {
    struct Case {
        uint32_t flags;
        uint8_t k, n, u;
        int8_t raw_cursor;
        int8_t expected;
        uint32_t limit; // the cursor routine's maximum
        int8_t step = 0; // the stick's step of the cursor routine
    };
    // The limit passed on is 2 for k = 2 and 4 for k = 4, but 5 for k = 6, since the last of six
    // places has index 5. With k = 4 the cursor can step from 3 to 4, past the three shown items,
    // and the selection falls back to 0.
    const Case cases[] = {
        {0x05, 2, 3, 2, 0, 0, 2}, {0x05, 2, 3, 2, 1, 1, 2}, {0x05, 2, 3, 2, 2, 2, 2},
        {0x05, 2, 3, 2, 5, 0, 2}, // a cursor past the counted items leaves 0
        {0x3F, 6, 6, 6, 4, 4, 5},
        // The selection follows the cursor as the routine has stepped it.
        {0x05, 2, 3, 2, 0, 1, 2, 1}, {0x05, 2, 3, 2, 2, 2, 2, 1}, {0x05, 2, 3, 2, 1, 0, 2, -1},
        {0x05, 4, 3, 2, 3, 0, 4, 1}, {0x3F, 6, 6, 6, 4, 5, 5, 1}, {0x3F, 6, 6, 6, 0, 0, 5, -1},
        {0x0D, 2, 3, 2, 3, 0, 2}, // only the n shown items are walked (bit 3 lies past them)
    };
    for (const Case& c : cases) {
        Fake<fn::func_8027A1C8> f([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        // Steps the signed byte at a1 by the stick's step, kept within [a2, a3].
        Fake<fn::func_802D862C> cursor([&](uint8_t* rdram, velkor_context* ctx) {
            // Without a step the cursor is left alone, limits included. That is how the planted 5
            // stays above the limit of 2 and reaches the case that leaves 0.
            if (c.step == 0) {
                return;
            }
            int32_t v = lb(rdram, gpr(ctx, reg::a1)) + c.step;
            v = std::max(v, gpr_s(ctx, reg::a2));
            v = std::min(v, gpr_s(ctx, reg::a3));
            sb(rdram, gpr(ctx, reg::a1), static_cast<uint8_t>(v));
        });
        Harness h;
        plant_slot_course(h, 1, 1);
        for (uint32_t i = 0; i < 6; ++i) {
            h.rdram.write_words(items + 4 * i, {0x80310000 + 0x200 * i});
        }
        h.rdram.write(k_byte, {c.k, c.n, c.u});
        h.rdram.write(raw, {static_cast<uint8_t>(c.raw_cursor)});
        h.call(func_80176DF0, {{selected, 1}, {raw, 1}, {0x80310000, 0x1000}});
        const Call& call = cursor.calls().at(0);
        EXPECT_EQ(call.a[0], 2u);
        EXPECT_EQ(call.a[1], raw);
        EXPECT_EQ(call.a[2], 0u);
        EXPECT_EQ(call.a[3], c.limit);
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(selected)), c.expected) << int(c.raw_cursor);
        for (uint32_t i = 0; i < c.n; ++i) {
            // The selected item gets state 1 and the other shown items state 0, which the item
            // behaviour turns into growing and shrinking.
            EXPECT_EQ(h.rdram.word(0x80310000 + 0x200 * i + 0xF4), static_cast<int8_t>(i) == c.expected ? 1u : 0u);
        }
    }
}

TEST(Group11_107, TheItemBehaviourScalesAndSpinsByState) {
    struct Case {
        int32_t state;
        float scale;
        float scale_after;
        int32_t angle_after;
    };
    // State 0 takes 0.25 off and stops at 1.0: 1.5 gives 1.25, while 1.1 would give 0.85 and gives
    // 1.0. State 1 adds 0.25, and 2.0 + 0.25 passes the limit of 2.0, so the scale becomes the
    // word planted as 3.0. States 1 and 2 turn the angle by 2048, from 100 to 2148, state 0 sets
    // it to 0 and state 7 leaves it.
    const Case cases[] = {{0, 1.5f, 1.25f, 0}, {0, 1.1f, 1.0f, 0}, {1, 1.5f, 1.75f, 2148}, {1, 2.0f, 3.0f, 2148},
                          {2, 1.5f, 1.5f, 2148}, {7, 1.5f, 1.5f, 100},
                          {1, 1.75f, 2.0f, 2148}}; // a scale equal to D2 is kept
    for (const Case& c : cases) {
        Fake<fn::func_8029F430> scale;
        Harness h;
        constexpr uint32_t obj = 0x80310000;
        h.rdram.write_words(current_object, {obj});
        // Three doubles of two words each, high word first: the step down, the step up and the
        // upper limit.
        h.rdram.write_words(0x801A81C0, {0x3FD00000, 0, 0x3FD00000, 0, 0x40000000, 0}); // 0.25, 0.25, 2.0
        h.rdram.write_f32(0x801A81D8, 3.0f);
        h.rdram.write_words(obj + 0xD4, {100});
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.state), 9});
        h.rdram.write_f32(obj + 0x108, c.scale);
        h.call(func_801768E0, {{obj + 0xD4, 4}, {obj + 0xF8, 4}, {obj + 0x108, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x108), c.scale_after) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0xD4), static_cast<uint32_t>(c.angle_after)) << c.state;
        // The counter goes up by one in each case, whatever the state.
        EXPECT_EQ(h.rdram.word(obj + 0xF8), 10u);
        EXPECT_EQ(scale.calls().at(0).f12, c.scale_after);
    }
}

TEST(Group11_107, TheItemScaleStepsInDoubleAndComparesInDouble) {
    struct Case {
        int32_t state;
        uint32_t scale, d2_high, d2_low;
        uint32_t scale_after;
    };
    // D0 = D1 = 0.10000008344741218 (0x3FB9999B00010000), not a single: in single the
    // steps give 0x3FA3A778 and 0x3FB5130C. D2 just below 0x3FB5130D clamps only in double.
    const Case cases[] = {{0, 0x3FB07445, 0x40000000, 0, 0x3FA3A777},
                          {1, 0x3FA8463F, 0x40000000, 0, 0x3FB5130D},
                          {1, 0x3FA8463F, 0x3FF6A261, 0x9FFFF000, 0x40400000}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F430> scale;
        Harness h;
        constexpr uint32_t obj = 0x80310000;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(0x801A81C0, {0x3FB9999B, 0x00010000, 0x3FB9999B, 0x00010000, c.d2_high, c.d2_low});
        h.rdram.write_f32(0x801A81D8, 3.0f);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.state)});
        h.rdram.write_words(obj + 0x108, {c.scale});
        h.call(func_801768E0, {{obj + 0xD4, 4}, {obj + 0xF8, 4}, {obj + 0x108, 4}});
        // The raw words are compared because the results in single and double differ by one in the
        // last bit.
        EXPECT_EQ(h.rdram.word(obj + 0x108), c.scale_after) << std::hex << c.scale;
    }
}

TEST(Group11_107, TheTextsOfTheScreen) {
    // Two table addresses lead to planted tables, and any other address moves up by 0x1000. A name
    // that was not converted would therefore show its planted address.
    Fake<fn::func_80277F50> segmented([](uint8_t*, velkor_context* ctx) {
        const uint32_t a = gpr(ctx, reg::a0);
        returns(ctx, a == 0x02010F68 ? 0x80390000 : a == 0x0201192C ? 0x80391000 : a + 0x1000);
    });
    Fake<fn::func_802D7384> set_up;
    Fake<fn::func_802D89B8> heading;
    // The fake reads this variable at each call, so setting it to 0 further down changes its
    // answer without a new fake.
    uint32_t score_value = 1;
    Fake<fn::func_8027A310> score([&](uint8_t*, velkor_context* ctx) { returns(ctx, score_value); });
    Fake<fn::func_802D77DC> title;
    Fake<fn::func_802D8844> width([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) - 20); });
    Fake<fn::func_80176FC4> number;
    // The number texts share one buffer, so their bytes have to be noted while drawing; afterwards
    // just the last number would be left.
    std::vector<uint8_t> first_bytes; // of each text drawn by func_802D7E88, when drawn
    Fake<fn::func_802D7E88> text(
        [&](uint8_t* rdram, velkor_context* ctx) { first_bytes.push_back(lbu(rdram, gpr(ctx, reg::a2))); });
    Harness h;
    plant_slot_course(h, 3, 4);
    h.rdram.write(0x801A81AC, {'G', 'O', 'T', 'T', 'E', 'N', '!', 0xFF});
    h.rdram.write_words(dl_head, {0x80380000});
    h.rdram.write_words(0x80390000 + 4 * 3, {0x80300000});
    // Each course has six item names in a row, so course 4 and item 2 lead to entry 3 * 6 + 2 =
    // 20.
    h.rdram.write_words(0x80391000 + 4 * (3 * 6 + 2), {0x80300100});
    h.rdram.write(n_byte, {3});
    h.rdram.write(selected, {2});
    h.rdram.write(0x801A81B4, {0, 0xFF});
    h.args({1, 0}).sets({reg::v0}).call(func_80177518, {{dl_head, 4}, {0x80380000, 0x100}});
    EXPECT_EQ(h.v0(), 0u);
    // Slot 3 and course 4 are passed on counted from 0, as 2 and 3.
    const Call& head = heading.calls().at(0);
    EXPECT_EQ((std::array<uint32_t, 5>{head.a[0], head.a[1], head.a[2], head.a[3], head.stack[0]}),
              (std::array<uint32_t, 5>{1, 2, 3, 155, 106}));
    ASSERT_EQ(title.calls().size(), 2u);
    EXPECT_EQ(title.calls()[0].a[0], 102u);
    EXPECT_EQ(title.calls()[0].a[1], 118u);
    EXPECT_EQ(h.rdram.read(title.calls()[0].a[2], 8), h.rdram.read(0x801A81AC, 8));
    EXPECT_NE(title.calls()[0].a[2], 0x801A81ACu); // a copy in the frame
    EXPECT_EQ(title.calls()[1].a[0], 140u); // 160 - 20
    EXPECT_EQ(title.calls()[1].a[2], 0x80301003u); // the course name without its first three bytes
    EXPECT_EQ(width.calls()[1].a[2], f32_to_bits(8.0f));
    ASSERT_EQ(text.calls().size(), 4u);
    EXPECT_EQ(text.calls()[0].a[2], 0x80301100u);
    EXPECT_EQ(text.calls()[0].a[0], 143u);
    for (uint32_t i = 1; i <= 3; ++i) { // 34 apart, centred on 156
        // For three items the numbers stand at 122, 156 and 190.
        EXPECT_EQ(text.calls()[i].a[0], 34 * i - 17 * 3 + 139);
        EXPECT_EQ(text.calls()[i].a[1], 38u);
        EXPECT_EQ(first_bytes[i], i); // the number text holds the item number when drawn
    }
    EXPECT_EQ(text.calls()[1].a[2], text.calls()[3].a[2]);
    EXPECT_EQ(number.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(0x80380000), 0x06000000u);
    EXPECT_EQ(h.rdram.word(0x80380004), 0x02011B60u);
    EXPECT_EQ(h.rdram.word(0x8038000C), 0xFFFFFFFFu);
    // With 2 as its first argument the routine adds no heading, so the count stays at 1.
    h.args({2, 0}).sets({reg::v0}).call(func_80177518);
    EXPECT_EQ(heading.calls().size(), 1u);
    // Without a score the "got" text is not drawn.
    score_value = 0;
    h.rdram.write_words(dl_head, {0x80380000});
    // 0x10001 has to act like 1, which shows that the upper half of the argument is dropped.
    h.args({0x10001, 0}).sets({reg::v0}).call(func_80177518, {{dl_head, 4}, {0x80380000, 0x100}});
    // One more title than before: the course name alone, at y 33.
    ASSERT_EQ(title.calls().size(), 3u);
    EXPECT_EQ(title.calls()[2].a[1], 33u);
}

// Courses below 10 are drawn at 152 and the others at 143. A course of -1 counts as below 10,
// which holds just for a signed comparison; read as unsigned it would be 65535 and move left.
TEST(Group11_107, TheCourseNumberMovesLeftForTwoDigits) {
    for (const int16_t course : {9, 10, -1}) { // the course is a signed halfword
        // Mode 1 appends the matrix command at the head.
        Fake<fn::func_802D7070> matrix(
            [](uint8_t* rdram, velkor_context*) { records::append_command(rdram, 0x01040040, 0x00390000); });
        Fake<fn::func_802D8B34> digits(
            [](uint8_t* rdram, velkor_context* ctx) { sb(rdram, gpr(ctx, reg::a1), static_cast<uint8_t>(gpr(ctx, reg::a0))); });
        uint8_t drawn = 0;
        Fake<fn::func_802D7B84> big([&](uint8_t* rdram, velkor_context* ctx) { drawn = lbu(rdram, gpr(ctx, reg::a3)); });
        Harness h;
        plant_slot_course(h, 1, course);
        h.rdram.write_words(dl_head, {0x80380000});
        h.call(func_80176FC4, {{dl_head, 4}, {0x80380000, 0x40}});
        EXPECT_EQ(bits_to_f32(matrix.calls().at(0).a[1]), 158.0f);
        EXPECT_EQ(bits_to_f32(matrix.calls().at(0).a[2]), 81.0f);
        // The cast extends the sign, so -1 is expected in the register as 0xFFFFFFFF.
        EXPECT_EQ(digits.calls().at(0).a[0], static_cast<uint32_t>(course));
        EXPECT_EQ(big.calls().at(0).a[1], course < 10 ? 152u : 143u);
        EXPECT_EQ(big.calls().at(0).a[2], 158u);
        EXPECT_EQ(drawn, static_cast<uint8_t>(course)); // the digits are drawn once written
        std::vector<uint32_t> words;
        for (uint32_t at = 0x80380000; at < h.rdram.word(dl_head); at += 4) {
            words.push_back(h.rdram.word(at));
        }
        // The faked matrix routine appends its command through the same head, so its place at the
        // front shows that the matrix is set before the display lists are called and the number is
        // drawn.
        EXPECT_EQ(words, (std::vector<uint32_t>{0x01040040, 0x00390000, 0x06000000, 0x0700DD60, 0xBD000000, 0,
                                                0x06000000, 0x02011B60, 0xFB000000, 0xFFFFFFFF, 0x06000000,
                                                0x02011BC8}));
    }
}
