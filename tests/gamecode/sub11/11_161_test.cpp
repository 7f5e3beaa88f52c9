// Segment entry interface and scene set-up: the calls of each entry in order, the mode
// set-ups, the frame of each mode and the end of frame.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;

namespace {

// Modes share these words in pairs, 0 with 1, 2 with 3 and 4 with 5, while views are kept for
// modes 0, 2/3 and 4. With record_5 at the low end and drawn_4_5 at the high end they lie in one
// block of 16 words, 0x801BB234 to 0x801BB273, which is why several tests pass {0x801BB234, 0x40}.
constexpr uint32_t group_0_1 = 0x801BB238;
constexpr uint32_t group_2_3 = 0x801BB240;
constexpr uint32_t group_4_5 = 0x801BB248;
constexpr uint32_t view_0 = 0x801BB250;
constexpr uint32_t view_2_3 = 0x801BB258;
constexpr uint32_t view_4 = 0x801BB260;
constexpr uint32_t drawn_0_1 = 0x801BB264;
constexpr uint32_t drawn_2_3 = 0x801BB268;
constexpr uint32_t drawn_4_5 = 0x801BB270;
constexpr uint32_t record_5 = 0x801BB234;
constexpr uint32_t buffer_index = 0x801A8840;
constexpr uint32_t record_table = 0x801BD970;
constexpr uint32_t main_records = 0x801BD950;
constexpr uint32_t current_record = 0x801A888C;
// The tests choose these addresses themselves. They only have to stay clear of each other and of
// the program's own words, because the fakes hand them out as objects, views and records.
constexpr uint32_t named_object = 0x80280000;
constexpr uint32_t made_view = 0x80281000;
constexpr uint32_t record = 0x80282000;
constexpr uint32_t slot = 0x80283000;


// A fake gives its result the way the real routine would, by leaving it in register v0.
void returns(velkor_context* ctx, uint32_t value) { set_gpr(ctx, reg::v0, value); }

// Fakes of every routine the entry functions call, each doing what its entry says.
struct Scene {
    // Each fake replaces its routine while the Scene lives, so a Scene made inside a loop gives
    // that case fresh call counts and freshly written memory.
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8018CEA0> meter_begin;
    Fake<fn::func_8018D088> meter_end;
    // The selected object is both stored in a global and returned, so calls that reach this fake
    // list {0x801A83E4, 4} among the memory they write.
    Fake<fn::func_80186BFC> select{[](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, 0x801A83E4, named_object);
        returns(ctx, named_object);
    }};
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_801A52A8> draw_view;
    // Takes the next 8-byte slot of the current record: base +0x2C + 8 x count +0x24, counted.
    Fake<fn::func_8019B158> take_slot{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t current = lw(rdram, current_record);
        const uint32_t count = lw(rdram, current + 0x24);
        sw(rdram, current + 0x24, count + 1);
        returns(ctx, lw(rdram, current + 0x2C) + 8 * count);
    }};
    Fake<fn::func_801A18F0> begin_record;
    // Index 9 is not arbitrary: the constructor fills slot 9 of record_table, so the record made
    // for mode 5 resolves to a list address.
    Fake<fn::func_8019E9F4> new_record{[](uint8_t*, velkor_context* ctx) { returns(ctx, 9); }};
    Fake<fn::func_8017A9E0> run_object;
    Fake<fn::func_8019EBAC> close_record;
    // Keeping the low 29 bits turns 0x80290040 into 0x00290040, the value the frame tests expect
    // in v0.
    Fake<fn::osVirtualToPhysical_velkor> physical{
        [](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) & 0x1FFFFFFF); }};
    Fake<fn::func_8017D3E8> make_view{[](uint8_t*, velkor_context* ctx) { returns(ctx, made_view); }};
    Fake<fn::func_8017DA04> make_group{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80284000); }};
    Fake<fn::func_80181634> set_up_group;
    // The built scene is reported through the global 0x801A8470 rather than v0. Modes 2 and 3 take
    // their group from there, so 0x80285000 turns up later as group_2_3.
    Fake<fn::func_8019A4B8> build_scene{[](uint8_t* rdram, velkor_context*) { sw(rdram, 0x801A8470, 0x80285000); }};
    Fake<fn::func_801A676C> cursor_set_up;
    Harness h;

    // Slots 3 and 9 name the same record, and the object's indexes are 9 and 3, so either buffer
    // index ends at the list 0x80290040. That lets one expected address serve modes 0, 1, 4 and 5.
    // A test that must tell the buffers apart overwrites these words.
    Scene() {
        h.rdram.write_words(record_table + 4 * 3, {record});
        h.rdram.write_words(record_table + 4 * 9, {record});
        h.rdram.write_words(record + 0x2C, {0x80290040});
        h.rdram.write_words(named_object + 0x48, {9, 3});
        h.rdram.write_words(named_object + 0x70, {3});
    }
};

} // namespace

TEST(Group11_161, ThePoolSetUpStartsTheHeapAtTheNextMultipleOfEight) {
    struct Case {
        uint32_t block;
        uint32_t size;
        uint32_t start;
        uint32_t capacity;
    };
    // An already aligned block still moves up by 8, from 0x80300000 to 0x80300008, leaving 0xE1000
    // - 8 = 0xE0FF8. The unaligned block loses 5 bytes, which leaves 0xE0FFE, and the expected
    // capacity is the multiple of eight below that, 0xE0FF8.
    const Case cases[] = {{0x80300000, 0xE1000, 0x80300008, 0xE0FF8}, {0x80300003, 0xE1003, 0x80300008, 0xE0FF8}};
    for (const Case& c : cases) {
        Fake<fn::func_8018D560> push;
        Fake<fn::func_8018D5F0> pop;
        Fake<fn::func_80177F0C> clear_regions;
        Fake<fn::func_801781E0> clear_flags;
        Harness h;
        // Nonzero values go in first, so the zero checks below pass only if the routine really
        // clears both words.
        h.rdram.write_words(0x801A882C, {0x40});
        h.rdram.write_words(0x801BB1A0, {0x80});
        // The pairs give the address and byte length of the memory the call writes. Eight bytes at
        // 0x801BB19C cover the start word and the cleared word after it, and eight at 0x801A8828
        // cover the capacity and the cleared 0x801A882C.
        h.args({c.block, c.size})
            .call(func_8019C450, {{0x801BB19C, 8}, {0x801A8828, 8}});
        EXPECT_EQ(h.rdram.word(0x801BB19C), c.start);
        EXPECT_EQ(h.rdram.word(0x801A8828), c.capacity);
        EXPECT_EQ(h.rdram.word(0x801A882C), 0u);
        EXPECT_EQ(h.rdram.word(0x801BB1A0), 0u);
        // The table passed to logged says how many arguments to keep for each callee. A callee
        // left out of it appears with an empty list, so its place in the order is checked but its
        // arguments are not.
        EXPECT_EQ(logged({{fn::func_8018D560, 1}}),
                  (std::vector<Logged>{{fn::func_8018D560, {0x801B9114}},
                                       {fn::func_80177F0C, {}},
                                       {fn::func_801781E0, {}},
                                       {fn::func_8018D5F0, {}}}));
    }
}

TEST(Group11_161, ARegionGoesToTheBlockAllocatorWithTag1) {
    Fake<fn::func_80177E7C> add;
    Harness h;
    // The entry takes address then size, while the allocator receives size, address and the tag,
    // so the first two arguments must change places on the way.
    h.args({0x8038F800, 0x70800}).call(func_8019C418);
    ASSERT_EQ(add.calls().size(), 1u);
    EXPECT_EQ(add.calls()[0].a[0], 0x70800u);
    EXPECT_EQ(add.calls()[0].a[1], 0x8038F800u);
    EXPECT_EQ(add.calls()[0].a[2], 1u);
}

TEST(Group11_161, TheOneTimeSetUpClearsTheSceneWordsAndCallsItsBuildersInOrder) {
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::osViSetSpecialFeatures_velkor> features;
    Fake<fn::osCreateMesgQueue_velkor> queue;
    Fake<fn::func_801A5538> graphics;
    Fake<fn::func_8019ABF8> scene;
    Fake<fn::func_8019E89C> records;
    Fake<fn::func_8019BFB0> named;
    Harness h;
    // The word at 0x801BB234 + 4 x k starts as k + 1, which shows afterwards exactly which words
    // were left alone. For example group_4_5 is at +0x14, so k is 5 and it must still read 6.
    h.rdram.write_words(0x801BB234, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    h.call(func_8019C4EC, {{0x801BB234, 0x40}});
    EXPECT_EQ(logged({{fn::func_8018D560, 1}, {fn::osViSetSpecialFeatures_velkor, 1}, {fn::osCreateMesgQueue_velkor, 3}}),
              (std::vector<Logged>{{fn::func_8018D560, {0x801B9120}},
                                   {fn::osViSetSpecialFeatures_velkor, {2}},
                                   {fn::osCreateMesgQueue_velkor, {0x801BEA58, 0x801BEAD4, 1}},
                                   {fn::func_801A5538, {}},
                                   {fn::func_8019ABF8, {}},
                                   {fn::func_8019E89C, {}},
                                   {fn::func_8019BFB0, {}},
                                   {fn::func_8018D5F0, {}}}));
    for (const uint32_t cleared : {0x801BB234u, group_0_1, group_2_3, drawn_0_1, drawn_2_3}) {
        EXPECT_EQ(h.rdram.word(cleared), 0u) << std::hex << cleared;
    }
    EXPECT_EQ(h.rdram.word(group_4_5), 6u);
    EXPECT_EQ(h.rdram.word(view_0), 8u);
    EXPECT_EQ(h.rdram.word(drawn_4_5), 16u);
}

TEST(Group11_161, EachModeSetUpMakesItsViewOrSetsUpItsGroup) {
    struct Case {
        uint32_t mode;
        std::vector<Logged> calls;
        uint32_t view_word; // where the made view goes, 0 for none
    };
    // Modes 0 and 4 make a view for a group that already exists, and modes 1 and 5 only set up the
    // group of their pair. Modes 2 and 3 must build the scene first, because a new Scene has no
    // group_2_3 and the view needs the 0x80285000 that build_scene leaves behind.
    const std::vector<Case> cases = {
        {0, {{fn::func_8017D3E8, {0x801B915C}}, {fn::func_8017DA04, {2, 0x80270000, made_view}}}, view_0},
        {1, {{fn::func_80181634, {0x80270000}}}, 0},
        {2,
         {{fn::func_8019A4B8, {0x8019A1A8}},
          {fn::func_801A676C, {0}},
          {fn::func_8017D3E8, {0x801B9168}},
          {fn::func_8017DA04, {2, 0x80285000, made_view}}},
         view_2_3},
        {3,
         {{fn::func_8019A4B8, {0x8019A0E0}},
          {fn::func_801A676C, {0}},
          {fn::func_8017D3E8, {0x801B9170}},
          {fn::func_8017DA04, {2, 0x80285000, made_view}}},
         view_2_3},
        {4, {{fn::func_8017D3E8, {0x801B9178}}, {fn::func_8017DA04, {2, 0x80272000, made_view}}}, view_4},
        {5, {{fn::func_80181634, {0x80272000}}}, 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.h.rdram.write_words(group_0_1, {0x80270000});
        s.h.rdram.write_words(group_4_5, {0x80272000});
        // The range {0x801BB240, 0x24} runs from group_2_3 through view_4 and stops just before
        // drawn_0_1, so a set-up is not expected to touch group_0_1 or the drawn flags.
        s.h.args({c.mode}).call(func_8019C684, {{0x801BB240, 0x24}, {made_view + 0x2C, 4}, {0x801A8470, 4}});
        std::vector<Logged> expected{{fn::func_8018D560, {0x801B914C}}};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        expected.push_back({fn::func_8018D5F0, {}});
        // Only the first argument of func_8017D3E8 is compared here; the size, the stack words and
        // the rest are checked once in the test of func_8019C5F0.
        EXPECT_EQ(logged({{fn::func_8018D560, 1},
                          {fn::func_8017D3E8, 1},
                          {fn::func_8017DA04, 3},
                          {fn::func_80181634, 1},
                          {fn::func_8019A4B8, 1},
                          {fn::func_801A676C, 1}}),
                  expected)
            << "mode " << c.mode;
        if (c.view_word != 0) {
            EXPECT_EQ(s.h.rdram.word(c.view_word), made_view);
        }
    }
}

TEST(Group11_161, ModesTwoAndThreeShareOneGroup) {
    Scene s;
    s.h.args({2}).call(func_8019C684, {{0x801BB240, 0x24}, {made_view + 0x2C, 4}, {0x801A8470, 4}});
    EXPECT_EQ(s.h.rdram.word(group_2_3), 0x80285000u);
    // With group_2_3 already set, the second call skips the scene build, so 0x801A8470 is missing
    // from its ranges and build_scene stays at one call. The view is made again, from mode 3's own
    // descriptor. The calls() of a fake add up over both calls.
    s.h.args({3}).call(func_8019C684, {{0x801BB240, 0x24}, {made_view + 0x2C, 4}});
    EXPECT_EQ(s.build_scene.calls().size(), 1u);
    EXPECT_EQ(s.make_view.calls().size(), 2u);
    EXPECT_EQ(s.make_view.calls()[1].a[0], 0x801B9170u);
}

TEST(Group11_161, AViewIsA320By240ViewOfTheGroup) {
    Fake<fn::func_8017D3E8> make_view([](uint8_t*, velkor_context* ctx) { returns(ctx, made_view); });
    Fake<fn::func_8017DA04> make_group;
    Harness h;
    // This global is copied into the view at +0x2C, and the odd value makes the copy recognisable.
    h.rdram.write_words(0x801B9D48, {0xABCD0000});
    h.args({0x801B915C, 0x80270000}).sets({reg::v0}).call(func_8019C5F0, {{made_view + 0x2C, 4}});
    // The result is the view, not whatever the later func_8017DA04 call returns. Callers depend on
    // this when they store it in their view word.
    EXPECT_EQ(h.v0(), made_view);
    const Call& view = make_view.calls().at(0);
    EXPECT_EQ(view.a, (std::array<uint32_t, 4>{0x801B915C, 0xC0010, 1, 0}));
    // Arguments from the fifth on travel on the stack in this calling convention, so width, height
    // and group are read there instead of from a0 to a3.
    EXPECT_EQ(view.stack_words<4>(), (std::array<uint32_t, 4>{0, 320, 240, 0x80270000}));
    EXPECT_EQ(h.rdram.word(made_view + 0x2C), 0xABCD0000u);
}

TEST(Group11_161, EachModeFrameDrawsItsRecordAndReturnsThePhysicalAddressOfItsList) {
    struct Case {
        uint32_t mode;
        std::vector<Logged> middle; // the calls between the two meter calls
        uint32_t flag;
    };
    // Modes 0 and 4 walk their stored view before selecting the object, and mode 1 has no view to
    // walk. Mode 5 opens with func_801A18F0, then asks for a record, runs the object and closes
    // the record; running it before the record exists would leave its output without a place.
    const std::vector<Case> cases = {
        {0, {{fn::func_8017E520, {0x4000, 0x8017B764, 0x80281100}}, {fn::func_80186BFC, {0x801B91D8}}}, drawn_0_1},
        {1, {{fn::func_80186BFC, {0x801B920C}}}, drawn_0_1},
        {4, {{fn::func_8017E520, {0x4000, 0x8017B764, 0x80281400}}, {fn::func_80186BFC, {0x801B9240}}}, drawn_4_5},
        {5,
         {{fn::func_801A18F0, {6}},
          {fn::func_80186BFC, {0x801B924C}},
          {fn::func_8019E9F4, {8}},
          {fn::func_8017A9E0, {named_object}},
          {fn::func_8019EBAC, {}}},
         drawn_4_5},
    };
    for (const Case& c : cases) {
        Scene s;
        s.h.rdram.write_words(group_0_1, {0x80270000});
        s.h.rdram.write_words(view_0, {0x80281100});
        s.h.rdram.write_words(view_4, {0x80281400});
        s.h.rdram.write_words(buffer_index, {1}); // mode 1 draws the record of +0x4C
        s.h.rdram.write_words(0x801A886C, {0x80287000});
        s.h.args({c.mode}).sets({reg::v0}).call(func_8019C9F8, {{0x801BB234, 0x40}, {0x801A8868, 4}, {0x801A83E4, 4}});
        EXPECT_EQ(s.h.v0(), 0x00290040u) << "mode " << c.mode;
        std::vector<Logged> expected{{fn::func_8018CEA0, {0x801B91A8}}};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        // The meter is closed before the address is converted, so the conversion falls outside the
        // measured span.
        expected.push_back({fn::func_8018D088, {0x801B92A4}});
        expected.push_back({fn::osVirtualToPhysical_velkor, {0x80290040}});
        EXPECT_EQ(logged({{fn::func_8018CEA0, 1},
                          {fn::func_8018D088, 1},
                          {fn::func_8017E520, 3},
                          {fn::func_80186BFC, 1},
                          {fn::func_801A18F0, 1},
                          {fn::func_8019E9F4, 1},
                          {fn::func_8017A9E0, 1},
                          {fn::osVirtualToPhysical_velkor, 1}}),
                  expected)
            << "mode " << c.mode;
        EXPECT_EQ(s.h.rdram.word(c.flag), 1u);
        if (c.mode == 5) {
            // Mode 5 copies 0x801A886C into 0x801A8868, and record_5 keeps the index 9 that
            // new_record returned.
            EXPECT_EQ(s.h.rdram.word(0x801A8868), 0x80287000u);
            EXPECT_EQ(s.h.rdram.word(record_5), 9u);
        }
    }
}

TEST(Group11_161, ModesTwoAndThreeDrawTheirViewsAndCloseTheMainRecordOfTheBuffer) {
    // A zero word at 0x801A8874 means there is no cursor view, and the frame must then draw only
    // view_2_3.
    for (const uint32_t cursor : {0u, 0x80288000u}) {
        Scene s;
        s.h.rdram.write_words(view_2_3, {0x80281200});
        s.h.rdram.write_words(0x801A8874, {cursor});
        s.h.rdram.write_words(buffer_index, {1});
        // Buffer index 1 picks the second entry. The first is a decoy with its own count and base,
        // and it lies outside the ranges the call may write, so closing the wrong buffer's record
        // would show up.
        s.h.rdram.write_words(main_records, {0x80286000, record});
        s.h.rdram.write_words(0x80286000 + 0x24, {0, 10, 0x80291000});
        s.h.rdram.write_words(record + 0x24, {2, 10});
        // The record starts with 2 slots used, so the closing slot is base + 8 x 2 = 0x80290050
        // and the count becomes 3.
        const uint32_t end_slot = 0x80290040 + 16;
        s.h.args({3}).sets({reg::v0}).call(func_8019C9F8,
                                           {{0x801BB268, 4}, {current_record, 4}, {record + 0x24, 4}, {end_slot, 8}});
        EXPECT_EQ(s.h.v0(), 0x00290040u);
        std::vector<uint32_t> drawn;
        for (const Call& c : s.draw_view.calls()) {
            drawn.push_back(c.a[0]);
        }
        const std::vector<uint32_t> views =
            cursor != 0 ? std::vector<uint32_t>{0x80281200, cursor} : std::vector<uint32_t>{0x80281200};
        EXPECT_EQ(drawn, views);
        // The meters of func_8019C240 run first, then the views are drawn, then the record is closed.
        std::string order;
        for (const Call& c : gvda::testing::call_log()) {
            order += c.callee == fn::func_801A52A8 ? 'v' : c.callee == fn::func_8019B158 ? 's' : 'm';
        }
        // The 29 leading calls are the frame meter's begin plus 14 begin and end pairs. After the
        // views and the slot, the last two are the frame meter's end and the address conversion,
        // since 'm' stands for every callee other than the two named.
        EXPECT_EQ(order, std::string(29, 'm') + (cursor != 0 ? "vv" : "v") + "smm");
        EXPECT_EQ(s.h.rdram.word(current_record), record);
        EXPECT_EQ(s.h.rdram.word(record + 0x24), 3u);
        EXPECT_EQ(s.h.rdram.word(end_slot), 0xB8000000u);
        EXPECT_EQ(s.h.rdram.word(end_slot + 4), 0u);
        EXPECT_EQ(s.h.rdram.word(drawn_2_3), 1u);
        // The meters of the mode-2/3 frame run between the frame meter's begin and end.
        EXPECT_EQ(s.meter_begin.calls().size(), 1u + 14u);
        EXPECT_EQ(s.meter_end.calls().size(), 1u + 14u);
    }
}

TEST(Group11_161, ModeOneDrawsTheRecordOfTheBufferIndex) {
    // Object +0x48 names the record of buffer 0, +0x4C that of buffer 1.
    for (const uint32_t buffer : {0u, 1u}) {
        Scene s;
        const uint32_t other = 0x80282800;
        s.h.rdram.write_words(named_object + 0x48, {5, 6});
        s.h.rdram.write_words(record_table + 4 * 5, {record});
        s.h.rdram.write_words(record_table + 4 * 6, {other});
        s.h.rdram.write_words(other + 0x2C, {0x80295080});
        s.h.rdram.write_words(group_0_1, {0x80270000});
        s.h.rdram.write_words(buffer_index, {buffer});
        s.h.args({1}).sets({reg::v0}).call(func_8019C9F8, {{drawn_0_1, 4}, {0x801A83E4, 4}});
        EXPECT_EQ(s.h.v0(), buffer == 0 ? 0x00290040u : 0x00295080u) << "buffer " << buffer;
    }
}

TEST(Group11_161, FrameFailuresReportTheirMessages) {
    struct Case {
        uint32_t mode;
        uint32_t format;
        bool with_scene;
    };
    // Mode 0xFFFFFFFF must be refused like 6, so the range check has to treat the mode as
    // unsigned. The cases with no scene leave the group and view words unset, and each mode then
    // reports its own message.
    const Case cases[] = {
        {6, 0x801B9270, true},  {0xFFFFFFFF, 0x801B9270, true}, {0, 0x801B91B0, false},
        {1, 0x801B91E4, false}, {4, 0x801B9218, false},       {2, 0x801B9294, false},
    };
    FatalTrap trap;
    for (const Case& c : cases) {
        Scene s;
        if (c.with_scene) {
            s.h.rdram.write_words(view_0, {0x80281100});
        }
        // The call does not return normally after a fatal report. fatal_of hands the report back,
        // or nothing if there was none, so it is tested before its fields are read.
        const auto report = menu_test::fatal_of([&] { s.h.args({c.mode}).call(func_8019C9F8); });
        ASSERT_TRUE(report) << "mode " << c.mode;
        EXPECT_EQ(report->format, c.format) << "mode " << c.mode;
        if (c.format != 0x801B9294) {
            EXPECT_EQ(report->a1, c.mode);
        } else {
            EXPECT_TRUE(s.take_slot.calls().empty()); // nothing is appended to a record 0
        }
    }
    Scene s;
    // This second fake takes over from the one inside the Scene for the rest of the test and
    // returns record 0, which mode 5 must refuse.
    Fake<fn::func_8019E9F4> no_record([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    EXPECT_FATAL(s.h.args({5}).call(func_8019C9F8), 0x801B9258);
}

// The reports whose text takes no value pass a1 = 0, never a register left over from an earlier call.
TEST(Group11_161, ReportsWithoutAValuePassZero) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t format;
    };
    const Case cases[] = {
        {"mode 2 without a main record", 2, 0x801B9294},
        {"mode 1 drawing record 0", 1, 0x801B9294},
        {"mode 5 without a made record", 5, 0x801B9258},
    };
    FatalTrap trap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Without a group, mode 1 would already stop with 0x801B91E4. Setting it lets the frame
        // get as far as the missing record, which is the report wanted here.
        s.h.rdram.write_words(group_0_1, {0x80284000});
        s.h.rdram.write_words(named_object + 0x48, {5}); // table slot 5 holds no record
        Fake<fn::func_8019E9F4> no_record([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        const auto report = menu_test::fatal_of([&] { s.h.args({c.mode}).call(func_8019C9F8); });
        ASSERT_TRUE(report);
        EXPECT_EQ(report->format, c.format);
        EXPECT_EQ(report->a1, 0u);
    }
}

TEST(Group11_161, ASetUpOfAModeAboveFiveIsFatal) {
    FatalTrap trap;
    // 6 is the first value past the last mode, and 0x80000000 would be negative in a signed
    // comparison and slip below the limit.
    for (const uint32_t mode : {6u, 0x80000000u}) {
        Scene s;
        EXPECT_FATAL(s.h.args({mode}).call(func_8019C684), 0x801B9270);
    }
}

TEST(Group11_161, TheEndOfFrameWritesBackTheDrawnBodiesAndFlipsTheBuffer) {
    struct Case {
        // These fields hold flag values and share their names with the address constants, so
        // c.drawn_0_1 is a value and plain drawn_0_1 an address.
        uint32_t drawn_0_1, drawn_2_3;
        std::vector<uint32_t> walked_groups;
    };
    // Each group is walked only if its own flag is set, with the 0/1 group first. In the last case
    // nothing was drawn, yet the remaining end-of-frame calls still run.
    const Case cases[] = {{1, 0, {0x80270000}}, {0, 1, {0x80271000}}, {1, 1, {0x80270000, 0x80271000}}, {0, 0, {}}};
    for (const Case& c : cases) {
        Fake<fn::func_8017822C> close_flags;
        Fake<fn::func_8017E520> walk;
        Fake<fn::func_8019E89C> records;
        Fake<fn::func_801A2984> input;
        Fake<fn::func_801A4D4C> cursor;
        Harness h;
        // The zero skips 0x801BB23C, so the third word lands on group_2_3. In the same way the
        // fourth flag word below lands on drawn_4_5.
        h.rdram.write_words(group_0_1, {0x80270000, 0, 0x80271000});
        h.rdram.write_words(drawn_0_1, {c.drawn_0_1, c.drawn_2_3, 0, 1});
        h.rdram.write_words(buffer_index, {1});
        h.call(func_8019C874, {{drawn_0_1, 8}, {buffer_index, 4}});
        std::vector<Logged> expected{{fn::func_8017822C, {}}};
        for (const uint32_t g : c.walked_groups) {
            expected.push_back({fn::func_8017E520, {32, 0x8019353C, g}});
        }
        expected.insert(expected.end(), {{fn::func_8019E89C, {}}, {fn::func_801A2984, {}}, {fn::func_801A4D4C, {}}});
        EXPECT_EQ(logged({{fn::func_8017E520, 3}}), expected);
        EXPECT_EQ(h.rdram.word(drawn_0_1), 0u);
        EXPECT_EQ(h.rdram.word(drawn_2_3), 0u);
        EXPECT_EQ(h.rdram.word(drawn_4_5), 1u); // modes 4 and 5 leave their flag set
        EXPECT_EQ(h.rdram.word(buffer_index), 0u);
    }
}

TEST(Group11_161, TheNewFramesFlagsComeFromTheFlagSet) {
    Fake<fn::func_80178200> flags([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x24); });
    Harness h;
    h.sets({reg::v0}).call(func_8019C9C8);
    EXPECT_EQ(h.v0(), 0x24u);
}

TEST(Group11_161, ThePositionQueryNeedsModeFive) {
    Scene s;
    s.h.rdram.write_words(named_object + 0x14, {f32_to_bits(1.0f), f32_to_bits(-2.0f), f32_to_bits(3.5f)});
    // The three floats at object +0x14 are copied to the address in the second argument, 12 bytes
    // in all.
    s.h.args({5, 0x80289000}).call(func_8019CD88, {{0x80289000, 12}, {0x801A83E4, 4}});
    EXPECT_EQ(s.select.calls().at(0).a[0], 0x801B91ACu);
    EXPECT_EQ(s.begin_record.calls().at(0).a[0], 6u);
    EXPECT_EQ(s.h.rdram.f32(0x80289000), 1.0f);
    EXPECT_EQ(s.h.rdram.f32(0x80289004), -2.0f);
    EXPECT_EQ(s.h.rdram.f32(0x80289008), 3.5f);
    FatalTrap trap;
    const auto report = menu_test::fatal_of([&] { s.h.args({4, 0x80289000}).call(func_8019CD88); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->format, 0x801B91B8u);
    EXPECT_EQ(report->a1, 4u);
}

TEST(Group11_161, TheFourNamedObjectsGetARecordWithTheirSubListTable) {
    uint32_t next_object = 0x80270000;
    uint32_t next_index = 11;
    Fake<fn::func_8019797C> make_model([&](uint8_t*, velkor_context* ctx) {
        returns(ctx, next_object);
        next_object += 0x100;
    });
    Fake<fn::func_8019ED48> make_record([&](uint8_t*, velkor_context* ctx) { returns(ctx, next_index++); });
    Harness h;
    // The fakes hand out objects 0x100 apart and indexes 11 to 14, so those table slots need
    // records before the call, or the sub-list tables would have nowhere to go.
    for (uint32_t i = 0; i < 4; ++i) {
        h.rdram.write_words(record_table + 4 * (11 + i), {0x80278000 + 0x100 * i});
    }
    h.call(func_8019BFB0, {{0x801A847C, 16}, {0x80270000, 0x400}, {0x80278000, 0x400}});
    // Creation order is not memory order: the first two objects go to the upper two globals and
    // the last two to the lower two.
    const uint32_t globals[] = {0x801A8484, 0x801A8488, 0x801A847C, 0x801A8480};
    const uint32_t names[] = {0x801B8FA8, 0x801B8FB0, 0x801B8FBC, 0x801B8FC4};
    const uint32_t tables[] = {0x801B1B48, 0x801B1B88, 0x801B4E28, 0x801B4E58};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t object = 0x80270000 + 0x100 * i;
        EXPECT_EQ(h.rdram.word(globals[i]), object);
        EXPECT_EQ(make_model.calls()[i].a[0], 0u);
        EXPECT_EQ(make_model.calls()[i].a[1], names[i]);
        EXPECT_EQ(make_record.calls()[i].a[0], 0u);
        EXPECT_EQ(make_record.calls()[i].a[1], 0u);
        // Both buffers' index words name the same record, so the object is drawn from it whichever
        // buffer is current.
        EXPECT_EQ(h.rdram.word(object + 0x48), 11 + i);
        EXPECT_EQ(h.rdram.word(object + 0x4C), 11 + i);
        EXPECT_EQ(h.rdram.word(0x80278000 + 0x100 * i + 0x30), tables[i]);
    }
}

TEST(Group11_161, TheMeterSequenceOfTheSharedSceneRunsInItsFixedOrder) {
    Fake<fn::func_8018CEA0> begin;
    Fake<fn::func_8018D088> end;
    Harness h;
    h.call(func_8019C240);
    std::string order;
    std::vector<uint32_t> names;
    for (const Call& c : gvda::testing::call_log()) {
        order += c.callee == fn::func_8018CEA0 ? 'b' : 'e';
        names.push_back(c.a[0]);
    }
    // Four pairs run one after another, then six meters open before any of them closes, then four
    // more pairs follow. A begin and its end pass different addresses, and no address occurs
    // twice.
    EXPECT_EQ(order, "bebebebebbbbbbeeeeeebebebebe");
    const std::vector<uint32_t> expected = {
        0x801B8FCC, 0x801B8FDC, 0x801B8FEC, 0x801B8FF8, 0x801B9004, 0x801B900C, 0x801B9014,
        0x801B9020, 0x801B902C, 0x801B9038, 0x801B9040, 0x801B904C, 0x801B9058, 0x801B9068,
        0x801B9074, 0x801B9084, 0x801B9090, 0x801B909C, 0x801B90A4, 0x801B90AC, 0x801B90B8,
        0x801B90AC + 24, 0x801B90B8 + 24, 0x801B90AC + 48, 0x801B90B8 + 48, 0x801B90F4, 0x801B90FC, 0x801B9108};
    EXPECT_EQ(names, expected);
}

TEST(Group11_161, SmallSettersAndReports) {
    Harness h;
    h.args({0x80400000}).call(func_8019C3B0, {{0x801BA320, 4}});
    EXPECT_EQ(h.rdram.word(0x801BA320), 0x80400000u);
    // The integers are converted to float, the second after halving. An arithmetic shift would
    // turn -7 into -4, so the division has to round toward zero.
    h.args({static_cast<uint32_t>(-40), static_cast<uint32_t>(-7)}).call(func_8019C3C8, {{0x801B9AB0 + 0x7C, 8}});
    EXPECT_EQ(h.rdram.f32(0x801B9AB0 + 0x7C), -40.0f);
    EXPECT_EQ(h.rdram.f32(0x801B9AB0 + 0x80), -3.0f); // -7 / 2 toward zero
    h.float_args(16666.5f).call(func_8019C828, {{0x801A8824, 4}});
    EXPECT_EQ(h.rdram.f32(0x801A8824), 16666.5f);
    h.args({0x1234}).call(func_8019C588);
    // All that can be observed of this routine is its first argument stored in the stack word at
    // stack_top.
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x1234u);

    Fake<fn::func_8018C598> counter_stop;
    Fake<fn::func_8019B53C> print;
    Fake<fn::func_8018C7B4> counters;
    Fake<fn::func_801780B0> regions;
    Fake<fn::func_8018C44C> counter_start;
    Fake<fn::func_8018C86C> meters;
    h.call(func_8019C59C);
    EXPECT_EQ(logged({{fn::func_8018C598, 1}, {fn::func_8019B53C, 1}, {fn::func_8018C44C, 1}}),
              (std::vector<Logged>{{fn::func_8018C598, {0x801B912C}},
                                   {fn::func_8019B53C, {0x801B9134}},
                                   {fn::func_8018C7B4, {}},
                                   {fn::func_801780B0, {}},
                                   {fn::func_8018C44C, {0x801B9144}}}));
    h.call(func_8019C840);
    // The expected list holds only the calls of func_8019C840; those of func_8019C59C just before
    // are no longer in the log.
    EXPECT_EQ(logged({{fn::func_8019B53C, 1}}),
              (std::vector<Logged>{{fn::func_8019B53C, {0x801B91A4}}, {fn::func_8018C86C, {}}}));
}

// The engine command's start-up, as the main segment runs it: the pool
// block becomes the heap and the two further regions go to the block allocator, whose
// records come from that heap.
TEST(Group11_161, TheEngineStartUpSequenceLaysOutHeapAndRegions) {
    // Only this routine is faked, so the pool set-up, the allocator and the trace calls run for
    // real and their combined result in memory is checked.
    Fake<fn::func_801781E0> clear_flags;
    Harness h;
    h.args({0x80300000, 0xE1000})
        .call(func_8019C450, {{0x801BB19C, 8}, {0x801A8828, 8}, {0x801B9CA0, 12}, {0x801BA328, 8}, {0x801A8410, 4}});
    h.args({0x80000400, 0x25800}).call(func_8019C418, {{0x801A882C, 4}, {0x801B9CA0, 12}, {0x80300008, 64}});
    h.args({0x8038F800, 0x70800}).call(func_8019C418, {{0x801A882C, 4}, {0x801B9CA0, 12}, {0x80300008, 64}});
    EXPECT_EQ(h.rdram.word(0x801BB19C), 0x80300008u);
    EXPECT_EQ(h.rdram.word(0x801A8828), 0xE0FF8u);
    // Each 20-byte record takes 24 bytes of heap, rounded up to a multiple of eight, so two use 48
    // and the second starts 24 bytes after the first.
    EXPECT_EQ(h.rdram.word(0x801A882C), 48u); // two 20-byte region records
    const uint32_t newest = h.rdram.word(0x801B9CA0);
    EXPECT_EQ(newest, 0x80300008u + 24);
    // A region gives up its first 8 bytes just as the heap does: 0x8038F800 becomes 0x8038F808 and
    // 0x70800 shrinks to 0x707F8.
    EXPECT_EQ(h.rdram.word(newest), 0x8038F808u);
    EXPECT_EQ(h.rdram.word(newest + 4), 0x707F8u);
    // New regions go to the front of the list, so the link at +0x0C of the newest record leads
    // back to the one added first.
    const uint32_t older = h.rdram.word(newest + 0x0C);
    EXPECT_EQ(older, 0x80300008u);
    EXPECT_EQ(h.rdram.word(older), 0x80000408u);
    EXPECT_EQ(h.rdram.word(older + 4), 0x257F8u);
    EXPECT_EQ(h.rdram.byte(older + 9), 1u);
    EXPECT_EQ(h.rdram.word(0x801A8410), 0u); // the trace is balanced
}
