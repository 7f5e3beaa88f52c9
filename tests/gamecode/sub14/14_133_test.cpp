// Save-file records and the area list.
#include "object_test_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::objects::put_s16;

namespace {

constexpr uint32_t save_buffer = 0x80207700;
// Counts from 1: with 2 stored here the current file is at save_buffer + 0x70.
constexpr uint32_t save_file_number = 0x8032DDF4;
constexpr uint32_t save_dirty = 0x8033B4A6;
// Nonzero while a transition runs; the stored flags then read as 0 and the stored position is not
// handed out.
constexpr uint32_t transition_record = 0x8032DDD0;
constexpr uint32_t hold_flag = 0x8032D5F0;
constexpr uint32_t level_number = 0x8032DDF8;
constexpr uint32_t current_area = 0x8033BACA;
constexpr uint32_t area_record = 0x8032DDCC;
constexpr uint32_t area_select = 0x8032DDC0;
constexpr uint32_t player_object = 0x80361158;


} // namespace

TEST(Group14_133, CopyOfASaveFile) {
    Fake<fn::func_80279700> prepare;
    Fake<fn::func_80324910> copy;
    // The check sits inside the fake because the mark must already be set when the write routine
    // is entered; looking after the call could not show that order.
    Fake<fn::func_80279840> write([](uint8_t* r, velkor_context*) { EXPECT_EQ(lbu(r, save_dirty), 1u); });
    Harness h;
    h.args({1, 3}).call(func_80279960, {{save_dirty, 1}});
    const auto& log = call_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].callee, fn::func_80279700);
    EXPECT_EQ(log[0].a[0], 3u);
    EXPECT_EQ(log[1].callee, fn::func_80324910);
    // Files are 0x70 bytes apart and these arguments count from 0: file 1 is at 0x70 and file 3 at
    // 3 * 0x70 = 0x150.
    EXPECT_EQ(log[1].a[0], save_buffer + 0x70);
    EXPECT_EQ(log[1].a[1], save_buffer + 0x150);
    EXPECT_EQ(log[1].a[2], 56u);
    EXPECT_EQ(log[2].callee, fn::func_80279840);
    EXPECT_EQ(log[2].a[0], 3u);
}

TEST(Group14_133, FlagCountOverARangeOfEntries) {
    struct Case {
        int32_t first, last;
        uint32_t want;
        size_t calls;
    };
    // Each entry i counts i + 1 bits; entry -1 counts 100.
    for (const Case& c : {Case{2, 4, 3 + 4 + 5 + 100, 4}, Case{5, 5, 6 + 100, 2}, Case{4, 2, 100, 1}, Case{-1, 1, 100 + 1 + 2 + 100, 4}}) {
        Fake<fn::func_80279F80> count([](uint8_t*, velkor_context* ctx) {
            const int32_t entry = gpr_s(ctx, reg::a1);
            set_gpr(ctx, reg::v0, entry == -1 ? 100 : static_cast<uint32_t>(entry + 1));
        });
        Harness h;
        h.args({2, static_cast<uint32_t>(c.first), static_cast<uint32_t>(c.last)}).sets({reg::v0}).call(func_8027A010);
        EXPECT_EQ(h.v0(), c.want) << c.first << ".." << c.last;
        ASSERT_EQ(count.calls().size(), c.calls);
        for (const auto& call : count.calls()) {
            EXPECT_EQ(call.a[0], 2u);
        }
        EXPECT_EQ(count.calls().back().a[1], 0xFFFFFFFFu);
    }
}

TEST(Group14_133, FlagWritesAndReads) {
    Harness h;
    put_s16(h, save_file_number, 2);
    // The first 0x70 steps over file 1 to file 2, and the flag word is at +8 in a file.
    const uint32_t flags = save_buffer + 0x70 + 8;
    h.rdram.write_words(flags, {0x00100000});
    // Even an argument of 0 sets bit 0, and the bits already there are kept.
    h.args({0}).call(func_8027A0A8, {{flags, 4}, {save_dirty, 1}});
    EXPECT_EQ(h.rdram.word(flags), 0x00100001u);
    EXPECT_EQ(h.rdram.byte(save_dirty), 1u);
    // The mark is cleared so that the second write has to set it again by itself.
    h.rdram.write(save_dirty, {0});
    h.args({0x00010040}).call(func_8027A0A8, {{flags, 4}, {save_dirty, 1}});
    EXPECT_EQ(h.rdram.word(flags), 0x00110041u);
    EXPECT_EQ(h.rdram.byte(save_dirty), 1u);

    struct Case {
        uint32_t transition, hold, want;
    };
    // A running transition or the hold flag makes the read give 0, while the stored word is left
    // as it is.
    for (const Case& c : {Case{0, 0, 0x00110041}, Case{0x80300000, 0, 0}, Case{0, 1, 0}}) {
        h.rdram.write_words(transition_record, {c.transition});
        h.rdram.write_words(hold_flag, {c.hold});
        h.sets({reg::v0}).call(func_8027A16C);
        EXPECT_EQ(h.v0(), c.want);
    }
}

TEST(Group14_133, StoredPositionOnlyInItsLevelAndArea) {
    struct Case {
        const char* name;
        int16_t level, area;
        uint32_t flags, transition;
        uint32_t want;
    };
    // The stored level and area are 9 and 2. Bit 0x10000 of the flag word marks the position as
    // valid; bit 0 alone is not enough.
    const Case cases[] = {
        {"valid", 9, 2, 0x10001, 0, 1},
        {"other level", 8, 2, 0x10001, 0, 0},
        {"other area", 9, 1, 0x10001, 0, 0},
        {"not marked valid", 9, 2, 0x00001, 0, 0},
        {"during a transition", 9, 2, 0x10001, 0x80300000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8037893C> copy;
        Harness h;
        put_s16(h, save_file_number, 1);
        h.rdram.write(save_buffer, {9, 2});
        h.rdram.write_words(save_buffer + 8, {c.flags});
        put_s16(h, level_number, c.level);
        put_s16(h, current_area, c.area);
        h.rdram.write_words(transition_record, {c.transition});
        h.args({0x80310000}).sets({reg::v0}).call(func_8027A4AC);
        EXPECT_EQ(h.v0(), c.want);
        // `want` serves as the number of copies too: a refused position must not touch the
        // caller's buffer.
        ASSERT_EQ(copy.calls().size(), c.want);
        if (c.want) {
            EXPECT_EQ(copy.calls()[0].a[0], 0x80310000u);
            // The position follows the level and area bytes directly.
            EXPECT_EQ(copy.calls()[0].a[1], save_buffer + 2);
        }
    }
}

TEST(Group14_133, SettingAfterTheFiles) {
    Harness h;
    // The top bit is set so that a sign-extended read would give 0xFFFF8001 instead.
    h.rdram.write(0x802078D0, {0x80, 0x01});
    h.sets({reg::v0}).call(func_8027A5B4);
    EXPECT_EQ(h.v0(), 0x8001u);
}

TEST(Group14_133, AreaListLookUp) {
    constexpr uint32_t level = 0x80300000, e1 = 0x80300100, e2 = 0x80300200, e3 = 0x80300300;
    Harness h;
    h.rdram.write_words(area_record, {level});
    // The list head is at +0x14 of the level record; an entry has its area number in the first
    // byte and the next entry at +8.
    h.rdram.write_words(level + 0x14, {e1});
    h.rdram.write(e1, {1});
    h.rdram.write_words(e1 + 8, {e2});
    h.rdram.write(e2, {2});
    h.rdram.write_words(e2 + 8, {e3});
    h.rdram.write(e3, {5});
    h.rdram.write_words(e3 + 8, {0});
    struct Case {
        uint32_t number, want;
    };
    // Only the low byte of the number is compared, so 0x105 finds area 5. Area 3 is absent, and
    // the search runs to the null link and gives 0.
    for (const Case& c : {Case{1, e1}, Case{5, e3}, Case{0x105, e3}, Case{3, 0}}) {
        h.args({c.number}).sets({reg::v0}).call(func_8027A9C8);
        EXPECT_EQ(h.v0(), c.want) << c.number;
    }
    // An empty list gives 0 as well.
    h.rdram.write_words(level + 0x14, {0});
    h.args({1}).sets({reg::v0}).call(func_8027A9C8);
    EXPECT_EQ(h.v0(), 0u);
    // A list that loops back on itself ends at its bound.
    h.rdram.write_words(level + 0x14, {e1});
    // e2 now leads back to e1, and 7 is in neither, so no match or null link can end the walk.
    h.rdram.write_words(e2 + 8, {e1});
    h.args({7}).sets({reg::v0}).call(func_8027A9C8);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group14_133, AreaChange) {
    constexpr uint32_t level = 0x80300000, select = 0x80300100, O = 0x8033D488;
    struct Case {
        const char* name;
        int16_t current;
        uint8_t options;
        bool changes;
    };
    // With option bit 0 the new number is stored in two places even when the area stays the same.
    // The value 0x81 shows that the whole option byte is put back after entering, not just bit 0.
    const Case cases[] = {
        {"new area", 1, 0x00, true}, {"new area, option 1", 1, 0x81, true},
        {"same area", 3, 0x00, false}, {"same area, option 1", 3, 0x01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8027AF48> leave;
        // Entering the area rewrites the level's option byte, which the change puts back.
        Fake<fn::func_8027AE44> enter([](uint8_t* r, velkor_context*) { sb(r, 0x80300001, 0x5A); });
        Harness h;
        h.rdram.write_words(area_record, {level});
        h.rdram.write(level + 1, {c.options});
        h.rdram.write_words(area_select, {select});
        h.rdram.write_words(player_object, {O});
        h.rdram.write_words(O + 0xE0, {0x12345678});
        h.rdram.write(O + 0x18, {0xEE});
        h.rdram.write(select + 0x0C, {0xEE});
        put_s16(h, current_area, c.current);
        h.args({3}).call(func_8027B0C0, {{level + 1, 1}, {O + 0xE0, 4}, {O + 0x18, 1}, {select + 0x0C, 1}});
        EXPECT_EQ(h.rdram.byte(level + 1), c.options);
        // The word is cleared only on a real change of area.
        EXPECT_EQ(h.rdram.word(O + 0xE0), c.changes ? 0u : 0x12345678u);
        const bool option = (c.options & 1) != 0;
        EXPECT_EQ(h.rdram.byte(O + 0x18), option ? 3u : 0xEEu);
        EXPECT_EQ(h.rdram.byte(select + 0x0C), option ? 3u : 0xEEu);
        const auto& log = call_log();
        ASSERT_EQ(log.size(), c.changes ? 2u : 0u);
        if (c.changes) {
            // The old area is left before the new one is entered, and only the second call takes
            // the area number.
            EXPECT_EQ(log[0].callee, fn::func_8027AF48);
            EXPECT_EQ(log[1].callee, fn::func_8027AE44);
            EXPECT_EQ(log[1].a[0], 3u);
        }
    }
}

TEST(Group14_133, TransitionStartKeepsItsParameterAndNarrowsTheFadeArguments) {
    Fake<fn::func_8027B1A0> fade;
    Harness h;
    // Each argument carries extra high bits that must be dropped: the first two are cut to 16
    // bits, giving 1 and 14, and the next three to 8 bits, giving 0xFF. The last is not among the
    // fade arguments checked below; its low half, 0x8005, is kept in memory.
    h.args({0x00010001, 0xFFFF000E, 0x1FF, 0x2FF}).stack_args({0x3FF, 0x00018005});
    h.call(func_8027B35C, {{0x8032DDDC, 2}});
    EXPECT_EQ(h.rdram.half(0x8032DDDC), 0x8005u);
    ASSERT_EQ(fade.calls().size(), 1u);
    EXPECT_EQ(fade.calls()[0].a, (std::array<uint32_t, 4>{1, 14, 0xFF, 0xFF}));
    EXPECT_EQ(fade.calls()[0].stack[0], 0xFFu);
}
