// Current-object routines with distance thresholds 600 and 700.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The object under test sits at slot 3, and the fixture points current_object at it, so routines
// called without arguments still find this object.
const uint32_t cur = object_at(3);

// Plants the three fields the routines work from: the distance at 0x15C, the flag at 0x10C and the
// state at 0x110. The default state 9 is none of the states written in the tables below (2, 3 and
// 4), so a 9 afterwards means the state was left alone.
struct Current : Harness {
    Current(float distance, int32_t flag, int32_t state = 9) {
        rdram.write_words(current_object, {cur});
        rdram.write_f32(cur + 0x15C, distance);
        rdram.write_words(cur + 0x10C, {static_cast<uint32_t>(flag), static_cast<uint32_t>(state)});
    }
    int32_t flag() const { return static_cast<int32_t>(rdram.word(cur + 0x10C)); }
    int32_t state() const { return static_cast<int32_t>(rdram.word(cur + 0x110)); }
};

} // namespace

TEST(Group13_121, WaitsForTheReferenceObject) {
    struct Case {
        float distance;
        int32_t flag, flag_after, state_after;
    };
    // Both limits are strict. 700.5 clears the flag while exactly 700 keeps it, and 599.5 with a
    // clear flag moves to state 2 while exactly 600 stays at 9. At 599.5 a set flag still holds
    // the state back.
    const Case cases[] = {{700.5f, 1, 0, 9}, {700.0f, 1, 1, 9}, {599.5f, 1, 1, 9}, {599.5f, 0, 0, 2}, {600.0f, 0, 0, 9}};
    for (const Case& c : cases) {
        Current h(c.distance, c.flag);
        h.call(func_8027657C, {{cur + 0x10C, 8}});
        EXPECT_EQ(h.flag(), c.flag_after) << c.distance;
        EXPECT_EQ(h.state(), c.state_after);
    }
}

TEST(Group13_121, WaitsForAnInteraction) {
    struct Case {
        float distance;
        int32_t flag;
        uint32_t interaction;
        int32_t state_after;
        uint32_t sub_flags, interaction_after;
        size_t dialogs;
    };
    // Beyond 700 the state becomes 3 even with 0x8000 present, and the interaction is not
    // consumed. At exactly 700, 0x8001 contains bit 0x8000, so the dialog starts, the word is
    // zeroed and the state becomes 4. 0x7FFF lacks that bit, so only the sub-flags change. A set
    // flag stops everything, the sub-flags included.
    const Case cases[] = {
        {700.5f, 0, 0x8000, 3, 0x11, 0x8000, 0}, {700.0f, 0, 0x8001, 4, 0x4000, 0, 1},
        {100.0f, 0, 0x7FFF, 9, 0x4000, 0x7FFF, 0}, {100.0f, 1, 0x8000, 9, 0x11, 0x8000, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_803221F4> dialog;
        Current h(c.distance, c.flag);
        h.rdram.write_words(cur + 0x134, {c.interaction});
        // Starting from 0x11 shows that 0x4000 replaces the word; merging the bit in would give
        // 0x4011.
        h.rdram.write_words(cur + 0x190, {0x11});
        h.call(func_802765FC, {{cur + 0x110, 4}, {cur + 0x134, 4}, {cur + 0x190, 4}});
        EXPECT_EQ(h.state(), c.state_after) << c.distance << " " << c.flag;
        EXPECT_EQ(h.rdram.word(cur + 0x190), c.sub_flags);
        EXPECT_EQ(h.rdram.word(cur + 0x134), c.interaction_after);
        EXPECT_EQ(dialog.calls().size(), c.dialogs);
    }
}

TEST(Group13_121, DialogEndsAndMakesAChild) {
    struct Case {
        uint32_t done;
        int32_t kind, kind_after;
        std::vector<uint32_t> children;
    };
    // While the talk routine returns 0 nothing moves. Once it returns 1, kinds 76, 82 and 83 turn
    // into 155, 154 and 156 and make children 1, 0 and 2. Kind 77 has no successor and no child,
    // yet its flag and state still advance.
    const Case cases[] = {{0, 76, 76, {}}, {1, 76, 155, {1}}, {1, 82, 154, {0}}, {1, 83, 156, {2}}, {1, 77, 77, {}}};
    for (const Case& c : cases) {
        Fake<fn::func_802A4BE4> talk([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.done); });
        Fake<fn::func_802AB558> child;
        Current h(0.0f, 0, 1);
        h.rdram.write_words(cur + 0x108, {static_cast<uint32_t>(c.kind)});
        h.call(func_802766B4, {{cur + 0x108, 12}});
        ASSERT_EQ(talk.calls().size(), 1u);
        // The last argument is the kind from before the change, for example 76 and not 155, so the
        // talk call has to come before the kind is rewritten.
        EXPECT_EQ(talk.calls()[0].a, (std::array<uint32_t, 4>{3, 1, 162, static_cast<uint32_t>(c.kind)}));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(cur + 0x108)), c.kind_after);
        EXPECT_EQ(h.flag(), c.done ? 1 : 0);
        EXPECT_EQ(h.state(), c.done ? 3 : 1);
        std::vector<uint32_t> made;
        for (const auto& call : child.calls()) {
            made.push_back(call.a[0]);
        }
        EXPECT_EQ(made, c.children) << c.kind;
    }
}
