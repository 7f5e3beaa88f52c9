// Scene library items, groups and model data.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <bit>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// Plants small graphs of typed items in memory, calls a game routine on them and checks the words
// it changes and the calls it makes to faked neighbours. Library hands out addresses from the pool
// and builds the items, groups and referring items, which the tests then join by writing addresses
// at field offsets. Model and Allocator serve the model conversion tests: the first plants a
// descriptor list behind an item, the second decides where the copies go, so that expected
// addresses can be worked out by hand. Since neighbours are faked, a routine that would stop the
// game returns here, and the tests also check what happens after that.
constexpr uint32_t pool = 0x80300000; // planted items, links and groups

// A planted library: items with a type, groups with their link lists.
struct Library {
    Harness h;
    uint32_t next = pool;

    // Addresses only move forward and sizes are rounded up to 16, so a link of 12 bytes uses 16
    // and a block of 6 bytes does too. A size of 0 would give an address that the next call hands
    // out again. The block's contents are not written here.
    uint32_t take(uint32_t size) {
        const uint32_t at = next;
        next += (size + 15) & ~15u;
        return at;
    }
    void w(uint32_t at, uint32_t v) { h.rdram.write_words(at, {v}); }
    void f(uint32_t at, float v) { h.rdram.write_f32(at, v); }
    uint32_t word(uint32_t at) { return h.rdram.word(at); }
    // The default size has room for the highest field the tests use, +0x20C. Only the type at
    // +0x0C is written; each test plants the other fields its routine reads.
    uint32_t item(uint32_t type, uint32_t size = 0x240) {
        const uint32_t at = take(size);
        w(at + 0x0C, type);
        return at;
    }
    // A group of `members` (links in list order); the last link's next is 0.
    uint32_t group(const std::vector<uint32_t>& members) {
        // A group is an item of type 1 with the first link at +0x1C, the last at +0x20 and the
        // number of links at +0x28. A link holds the next link at +0x04 and its member at +0x08.
        // For an empty list the first link is not written, while last link and count are set to 0.
        const uint32_t g = item(1, 0x40);
        uint32_t previous = 0;
        for (uint32_t m : members) {
            const uint32_t link = take(12);
            w(link + 0x04, 0);
            w(link + 0x08, m);
            // Zero can mark the first round because no address in the pool is 0.
            if (previous == 0) {
                w(g + 0x1C, link);
            } else {
                w(previous + 0x04, link);
            }
            previous = link;
        }
        w(g + 0x20, previous);
        w(g + 0x28, static_cast<uint32_t>(members.size()));
        return g;
    }
    // A referring item with its vector and references.
    uint32_t referrer(float x, float y, float z, const std::vector<uint32_t>& refs) {
        // The layout is a vector at +0x24, the number of references at +0x30 and the references
        // from +0x34 on. They may be item addresses or, before they are resolved, plain indexes;
        // this method stores whatever it is given.
        const uint32_t at = item(2);
        f(at + 0x24, x);
        f(at + 0x28, y);
        f(at + 0x2C, z);
        w(at + 0x30, static_cast<uint32_t>(refs.size()));
        for (size_t i = 0; i < refs.size(); ++i) w(at + 0x34 + 4 * static_cast<uint32_t>(i), refs[i]);
        return at;
    }
    void call(velkor_func_t* fn) { h.call(fn, {{pool, next - pool}}); }
};

// Comparing bit patterns catches a difference in the last place and tells -0 from 0, which a float
// comparison would not.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

} // namespace

// The type is passed by value, so no item has to be planted and a bare Harness is enough.
TEST(Group16_112, TypeNames) {
    struct Case {
        uint32_t type, text;
    };
    // Types are compared as whole numbers. 3 combines the bits of 1 and 2 and still gets the
    // fallback text at 0x801B59C8, as do 0, 1024, 0x40000 and 0x80000000.
    const Case cases[] = {{1, 0x801B5930},       {2, 0x801B5928},       {4, 0x801B5920},      {8, 0x801B5938},
                          {16, 0x801B5944},      {32, 0x801B594C},      {64, 0x801B5954},     {128, 0x801B5970},
                          {256, 0x801B595C},     {512, 0x801B5968},     {2048, 0x801B5978},   {4096, 0x801B598C},
                          {8192, 0x801B5994},    {0x4000, 0x801B599C},  {0x8000, 0x801B59A4}, {0x10000, 0x801B59AC},
                          {0x20000, 0x801B59B8}, {0x80000, 0x801B5984}, {0x100000, 0x801B59C0}, {1024, 0x801B59C8},
                          {0x40000, 0x801B59C8}, {0, 0x801B59C8},       {3, 0x801B59C8},      {0x80000000, 0x801B59C8}};
    for (const Case& c : cases) {
        Harness h;
        h.args({c.type}).sets({reg::v0}).call(func_8017C034);
        EXPECT_EQ(h.v0(), c.text) << c.type;
    }
}

TEST(Group16_112, ThePerItemUpdateByType) {
    // 36 is 4 | 32 and must reach neither routine, which shows that the type is compared for
    // equality and not tested bit by bit. Types 8 and 1 have no update here.
    for (uint32_t type : {4u, 32u, 8u, 36u, 1u}) {
        SCOPED_TRACE(type);
        Library l;
        const uint32_t it = l.item(type);
        Fake<fn::func_80191744> object;
        Fake<fn::func_80192204> t32;
        l.h.args({it}).call(func_8017E370);
        ASSERT_EQ(object.calls().size(), type == 4 ? 1u : 0u);
        ASSERT_EQ(t32.calls().size(), type == 32 ? 1u : 0u);
        if (type == 4) {
            EXPECT_EQ(object.calls()[0].a[0], it);
        }
        if (type == 32) {
            EXPECT_EQ(t32.calls()[0].a[0], it);
        }
    }
}

// Each reference to x adds the vector of the item that holds it, and the sum is divided by the
// number of such references. Item a counts once and b twice, so the first component is (1 + 0.1 +
// 0.1) / 3 = 0.4.
TEST(Group16_112, TheMeanOfTheReferringItems) {
    Library l;
    const uint32_t x = l.item(256);
    const uint32_t other = l.item(256);
    l.f(x + 0x2C, 9.0f); // the old vector is cleared first
    l.f(x + 0x30, 9.0f);
    l.f(x + 0x34, 9.0f);
    l.f(x + 0x38, 6.0f); // the field after the vector stays
    const uint32_t a = l.referrer(1.0f, 2.0f, 3.0f, {other, x});
    const uint32_t b = l.referrer(0.1f, -4.0f, 0.7f, {x, x}); // counts twice
    const uint32_t c = l.referrer(100.0f, 100.0f, 100.0f, {other});
    const uint32_t beyond = l.referrer(50.0f, 50.0f, 50.0f, {other, x});
    l.w(beyond + 0x30, 1); // its count stops before its reference to x
    const uint32_t g = l.group({a, c, b, beyond});
    l.h.args({x, g}).call(func_8017B258, {{x + 0x2C, 12}});
    // The sums repeat the routine's additions one by one, starting from 0 and in list order.
    // Adding twice 0.1 in one step could round differently and fail the comparison of bits.
    const float sx = ((0.0f + 1.0f) + 0.1f) + 0.1f;
    const float sy = ((0.0f + 2.0f) + -4.0f) + -4.0f;
    const float sz = ((0.0f + 3.0f) + 0.7f) + 0.7f;
    EXPECT_EQ(bits(l.h.rdram.f32(x + 0x2C)), bits(sx / 3.0f));
    EXPECT_EQ(bits(l.h.rdram.f32(x + 0x30)), bits(sy / 3.0f));
    EXPECT_EQ(bits(l.h.rdram.f32(x + 0x34)), bits(sz / 3.0f));

    // Nothing in the group refers to this item. Its vector is still cleared, and the result is 0
    // and not the NaN that 0 / 0 would give.
    const uint32_t lonely = l.item(256);
    l.f(lonely + 0x2C, 5.0f);
    l.h.args({lonely, g}).call(func_8017B258, {{lonely + 0x2C, 12}});
    EXPECT_EQ(l.h.rdram.f32(lonely + 0x2C), 0.0f);
    EXPECT_EQ(l.h.rdram.f32(lonely + 0x30), 0.0f);
    EXPECT_EQ(l.h.rdram.f32(lonely + 0x34), 0.0f);
}

// Each index is replaced in place by the address of a member, counting only members of type 256 or
// 8. Here m0 is 0, m1 is 1 and m2 is 2, although m2 is the fifth member of the group.
TEST(Group16_112, ReferencesResolveToTheCountedMembers) {
    Library l;
    const uint32_t m0 = l.item(256);
    const uint32_t skip = l.item(4);
    const uint32_t m1 = l.item(8);
    const uint32_t skip2 = l.item(264); // 256 | 8 is not one of the two types
    const uint32_t m2 = l.item(256);
    const uint32_t g = l.group({m0, skip, m1, skip2, m2});
    // The indexes are out of order and 2 occurs twice, so each must be looked up from the start of
    // the list.
    const uint32_t x = l.referrer(0, 0, 0, {2, 0, 1, 2});
    Fake<fn::func_80197400> finish;
    Fake<fn::func_8018D298> stop;
    l.h.args({x, g}).call(func_8017B3DC, {{x + 0x34, 16}});
    EXPECT_EQ(l.word(x + 0x34), m2);
    EXPECT_EQ(l.word(x + 0x38), m0);
    EXPECT_EQ(l.word(x + 0x3C), m1);
    EXPECT_EQ(l.word(x + 0x40), m2);
    EXPECT_TRUE(stop.calls().empty());
    // The follow-up routine runs once for the whole item, not once per reference.
    ASSERT_EQ(finish.calls().size(), 1u);
    EXPECT_EQ(finish.calls()[0].a[0], x);

    // An index equal to the number of such members stops the game.
    const uint32_t bad = l.referrer(0, 0, 0, {1, 3});
    l.h.args({bad, g}).call(func_8017B3DC, {{bad + 0x34, 8}});
    ASSERT_EQ(stop.calls().size(), 1u);
    EXPECT_EQ(stop.calls()[0].a[0], 0x801B580Cu);
    // References are resolved from the front, so the one before the bad index has already become
    // an address when the stop is called.
    EXPECT_EQ(l.word(bad + 0x34), m1);
}

// A new link is made unless an existing one has both of its ends among the two items, in whichever
// order. That test also accepts a link from A to A, and an item is never linked to itself.
TEST(Group16_112, OneLinkPerPair) {
    struct Case {
        const char* name;
        bool same;
        std::vector<std::pair<int, int>> links; // 0 = A, 1 = B, 2 = another item
        bool adds;
    };
    const std::vector<Case> cases = {
        {"no links", false, {}, true},
        {"A-B", false, {{2, 2}, {0, 1}}, false},
        {"B-A", false, {{1, 0}}, false},
        {"A with another", false, {{0, 2}, {2, 1}}, true},
        {"A-A counts as both in the pair", false, {{0, 0}}, false},
        {"one item", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library l;
        // The third item lies outside the pair, so a link that touches it must not count, even if
        // its other end is A or B.
        const uint32_t a = l.item(8), b = c.same ? a : l.item(8), another = l.item(8);
        const uint32_t ends[] = {a, b, another};
        std::vector<uint32_t> links;
        for (auto [one, two] : c.links) {
            const uint32_t link = l.item(2);
            // The ends of a link are at +0x1C and +0x20, and the case's numbers pick them from the
            // array above.
            l.w(link + 0x1C, ends[one]);
            l.w(link + 0x20, ends[two]);
            links.push_back(link);
        }
        const uint32_t group = l.group(links);
        // The routine gets only the two items as arguments. It finds the list of links through the
        // item at the global 0x801BAC80 and that item's group at +0x1C0.
        const uint32_t updating = l.item(32);
        l.w(updating + 0x1C0, group);
        l.w(0x801BAC80, updating);
        // The made-up address exists to be recognised: it must arrive as the second argument of
        // the routine that adds to the group.
        Fake<fn::func_8018273C> make{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80390000); }};
        Fake<fn::func_8017DC14> add;
        // No written range is given, because changing the group is left to the faked add.
        l.h.args({a, b}).call(func_80181D40);
        ASSERT_EQ(make.calls().size(), c.adds ? 1u : 0u);
        ASSERT_EQ(add.calls().size(), c.adds ? 1u : 0u);
        if (c.adds) {
            EXPECT_EQ(make.calls()[0].a[0], a);
            EXPECT_EQ(make.calls()[0].a[1], b);
            EXPECT_EQ(add.calls()[0].a[0], group);
            EXPECT_EQ(add.calls()[0].a[1], 0x80390000u);
        }
    }
}

// Covers a pass and its callback. The faked pass records its arguments but runs nothing, so the
// callback for type 8192 items is called directly in the second half.
TEST(Group16_112, ThePassesOfTheType8192Items) {
    Library l;
    l.w(0x801BA020, 0x80350000);
    Fake<fn::func_8017E520> pass;
    l.h.args({0x80340000}).call(func_8018B97C);
    ASSERT_EQ(pass.calls().size(), 2u);
    // The last element is compared with itself because only the first three arguments, the type,
    // the callback and the group, have a meaning here.
    EXPECT_EQ(pass.calls()[0].a, (std::array<uint32_t, 4>{8192, 0x8018BDF8, 0x80340000, pass.calls()[0].a[3]}));
    EXPECT_EQ(pass.calls()[1].a[0], 0x4000u);
    EXPECT_EQ(pass.calls()[1].a[1], 0x801A451Cu);
    // The second pass works on the group stored in the global 0x801BA020, not on the one passed as
    // an argument.
    EXPECT_EQ(pass.calls()[1].a[2], 0x80350000u);

    const uint32_t it = l.item(8192);
    l.w(it + 0x4C, 0x80360000);
    l.h.args({it}).call(func_8018BDF8, {{0x801BA31C, 4}});
    // The item is left in a global before the nested pass over its own group at +0x4C, whose
    // callback receives no other reference to it in the arguments checked here.
    EXPECT_EQ(l.word(0x801BA31C), it);
    // The fake keeps the calls of both routines, so the nested pass is the third one.
    ASSERT_EQ(pass.calls().size(), 3u);
    EXPECT_EQ(pass.calls()[2].a[0], 0x20000u);
    EXPECT_EQ(pass.calls()[2].a[1], 0x8018BD54u);
    EXPECT_EQ(pass.calls()[2].a[2], 0x80360000u);
}

// Only a flag of exactly 1 at +0x2C produces a line; 2 is not 0, yet it gives none. The line is
// formatted into a buffer first and then appended to the report at 0x801BA200.
TEST(Group16_112, TheReportLineOfAnItem) {
    for (uint32_t flag : {1u, 0u, 2u}) {
        SCOPED_TRACE(flag);
        Library l;
        const uint32_t it = l.item(16);
        l.w(it + 0x2C, flag);
        Fake<fn::func_803224F0> format;
        Fake<fn::func_8018DF6C> append;
        l.h.args({it}).call(func_8018B9D8);
        ASSERT_EQ(format.calls().size(), flag == 1 ? 1u : 0u);
        ASSERT_EQ(append.calls().size(), flag == 1 ? 1u : 0u);
        if (flag == 1) {
            const uint32_t buffer = format.calls()[0].a[0];
            EXPECT_EQ(format.calls()[0].a[1], 0x801B8158u);
            EXPECT_EQ(format.calls()[0].a[2], it + 0x34);
            EXPECT_EQ(format.calls()[0].a[3], it);
            // The buffer lies on the routine's stack. At least 256 bytes must remain between its
            // start and the top of the stack, or a long line would run into the caller's data.
            EXPECT_LE(buffer + 256, gvda::testing::stack_top);
            EXPECT_EQ(append.calls()[0].a[0], 0x801BA200u);
            EXPECT_EQ(append.calls()[0].a[1], buffer);
        }
    }
}

// Walks the group at +0x1C8 and calls the routine stored at +0x2C of each member of type 4, with
// the member as argument. The type 8 member has a valid routine address and is still skipped, as
// is the member whose address is 0.
TEST(Group16_112, TheUpdateRoutinesOfAGroupsSceneObjects) {
    Library l;
    const uint32_t o1 = l.item(4), o2 = l.item(4), other = l.item(8), none = l.item(4);
    l.w(o1 + 0x2C, 0x80123450);
    l.w(o2 + 0x2C, 0x80123460);
    l.w(other + 0x2C, 0x80123450);
    l.w(none + 0x2C, 0);
    l.w(none + 0x30, 0x12345678); // the word after its empty routine is not 0
    const uint32_t owner = l.item(4);
    l.w(owner + 0x1C8, l.group({o1, other, none, o2}));
    std::vector<uint32_t> order;
    IndirectFake r1(0x80123450, [&](uint8_t*, velkor_context* x) { order.push_back(gpr(x, reg::a0)); });
    // Adding 1 records which routine ran. Items start at multiples of 16, so the raised value
    // cannot be mistaken for another item.
    IndirectFake r2(0x80123460, [&](uint8_t*, velkor_context* x) { order.push_back(gpr(x, reg::a0) + 1); });
    l.h.args({owner}).call(func_80193610);
    EXPECT_EQ(order, (std::vector<uint32_t>{o1, o2 + 1}));

    order.clear();
    // An owner without a group is allowed and leads to no calls.
    l.w(owner + 0x1C8, 0);
    l.h.args({owner}).call(func_80193610);
    EXPECT_TRUE(order.empty());
}

// The routine lets another one make the object and then fills in fields of what comes back. The
// first argument goes to +0x20 and the second into the flags, while the remaining three move on to
// the maker behind a leading 0.
TEST(Group16_112, MakingASceneObject) {
    Library l;
    const uint32_t o = l.item(4);
    // Flags already set by the maker must survive: 0x100 combined with 0x41 gives 0x141. The same
    // holds for the halfword at +0x12, where 0x8001 becomes 0x800B.
    l.w(o + 0x1BC, 0x100);
    l.h.rdram.write(o + 0x12, {0x80, 0x01});
    Fake<fn::func_8018F188> make{[o](uint8_t*, velkor_context* x) { sub16::returns_v0(x, o); }};
    // The fifth argument does not fit in the four argument registers, so it goes on the stack.
    l.h.args({0x80355550, 0x41, 0x22, 0x33}).stack_args({0x44}).sets({reg::v0}).call(func_8018F388, {{o, 0x1D4}});
    EXPECT_EQ(l.h.v0(), o);
    ASSERT_EQ(make.calls().size(), 1u);
    EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{0, 0x22, 0x33, 0x44}));
    EXPECT_EQ(l.word(o + 0x20), 0x80355550u);
    EXPECT_EQ(l.word(o + 0x1CC), 5u);
    EXPECT_EQ(l.word(o + 0x1BC), 0x141u);
    EXPECT_EQ(l.word(o + 0x1C8), 9u);
    EXPECT_EQ(l.h.rdram.half(o + 0x12), 0x800Bu);
    EXPECT_EQ(l.word(o + 0x2C), 0x8018E660u);
    EXPECT_EQ(l.word(o + 0x1D0), 0u);
}

TEST(Group16_112, ThePositionPassGivesFlaggedObjects100TimesTheirPosition) {
    Library l;
    // The position is not read from the object itself but from a member of its related group at
    // +0x1C4, where it starts at +0x40.
    auto object = [&](uint32_t flags, float x, float y, float z) {
        const uint32_t o = l.item(4);
        l.w(o + 0x1BC, flags);
        const uint32_t p = l.item(8);
        l.f(p + 0x40, x);
        l.f(p + 0x44, y);
        l.f(p + 0x48, z);
        const uint32_t related = l.group({p});
        l.w(o + 0x1C4, related);
        return o;
    };
    const uint32_t o1 = object(0x40, 1.5f, -2.25f, 0.01f);
    // 0xBF has each bit of the low byte set except 0x40, so the object is left out and no other
    // flag may stand in for that one.
    const uint32_t o2 = object(0xBF, 7, 7, 7);
    const uint32_t o3 = object(0x41, 0.3f, 0.7f, -1.1f);
    // The pass starts at the global 0x801BA014 and follows +0x28 until it finds 0. The list runs
    // opposite to the order in which the objects were made, so the calls must come for o3 and then
    // o1.
    l.w(0x801BA014, o3);
    l.w(o3 + 0x28, o2);
    l.w(o2 + 0x28, o1);
    l.w(o1 + 0x28, 0);
    Fake<fn::func_801906B4> place;
    l.h.call(func_80190B60);
    ASSERT_EQ(place.calls().size(), 2u);
    const struct {
        uint32_t o;
        float x, y, z;
    } expected[] = {{o3, 0.3f, 0.7f, -1.1f}, {o1, 1.5f, -2.25f, 0.01f}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = place.calls()[i];
        EXPECT_EQ(c.a[0], 1u);
        EXPECT_EQ(c.a[1], 0u);
        EXPECT_EQ(c.a[2], expected[i].o);
        // x travels in the fourth register as raw float bits, and y and z follow on the stack. An
        // x of 1.5 arrives as the bits of 150.
        EXPECT_EQ(c.a[3], bits(expected[i].x * 100.0f));
        EXPECT_EQ(c.stack[0], bits(expected[i].y * 100.0f));
        EXPECT_EQ(c.stack[1], bits(expected[i].z * 100.0f));
    }
}

namespace {

// The model record of a planted item: item +0x18 -> m, m +0x1C -> record R, R +0x08 -> list.
struct Model {
    Library& l;
    uint32_t item, record, list;
    // Each descriptor is three words: the number of entries, their kind and the address of their
    // data. The list is written as given, so a test has to supply the negative count that ends it.
    explicit Model(Library& lib, const std::vector<std::array<int32_t, 3>>& descriptors) : l(lib) {
        item = l.item(16);
        const uint32_t m = l.take(0x20);
        record = l.take(0x10);
        list = l.take(12 * static_cast<uint32_t>(descriptors.size()));
        l.w(item + 0x18, m);
        l.w(m + 0x1C, record);
        l.w(record + 0x08, list);
        for (size_t i = 0; i < descriptors.size(); ++i) {
            for (uint32_t k = 0; k < 3; ++k) l.w(list + 12 * static_cast<uint32_t>(i) + 4 * k, static_cast<uint32_t>(descriptors[i][k]));
        }
    }
};

// Allocations handed out from 0x80380000 on; a size in `fail` gives 0.
struct Allocator {
    uint32_t next = 0x80380000;
    // Failures are chosen by size, which lets a test hit either the list or the data as long as
    // the two sizes differ.
    std::vector<uint32_t> fail;
    // The lambda keeps a pointer to this Allocator, so the object must stay where it was made
    // while the fake is in use.
    Fake<fn::func_8019BD58> fake{[this](uint8_t*, velkor_context* x) {
        const uint32_t size = gpr(x, reg::a0);
        for (uint32_t f : fail) {
            if (f == size) {
                sub16::returns_v0(x, 0);
                return;
            }
        }
        sub16::returns_v0(x, next);
        // Sizes are rounded up to 16, so after a block of 36 bytes the next one starts 48 further
        // on.
        next += (size + 15) & ~15u;
    }};
};

} // namespace

// The descriptor list and the data of each entry are copied into new memory, and the record is
// pointed at the new list. Entry sizes follow from the kind: 64 bytes for kind 1, 12 for kind 8
// and 6 for kind 6.
TEST(Group16_112, ModelDataIsCopiedIntoMemoryOfItsOwn) {
    Library l;
    const uint32_t src1 = l.take(64 * 2), src8 = l.take(12 * 3), src6 = l.take(6);
    // Kind 0 carries a nonzero address that must become 0 without an allocation. The negative
    // count ends the list before its kind, 77, can be looked at.
    Model model(l, {{2, 1, static_cast<int32_t>(src1)}, {5, 0, 0x12345678}, {3, 8, static_cast<int32_t>(src8)},
                    {1, 6, static_cast<int32_t>(src6)}, {-1, 77, 0}});
    Allocator alloc;
    Fake<fn::func_80185410> copy;
    Fake<fn::func_8018C44C> start;
    Fake<fn::func_8018C598> stop_timer;
    Fake<fn::func_8018D298> stop;
    l.h.args({model.item}).call(func_8018545C, {{model.record + 0x08, 4}, {0x80380000, 0x200}});
    EXPECT_TRUE(stop.calls().empty());
    ASSERT_EQ(alloc.fake.calls().size(), 4u);
    EXPECT_EQ(alloc.fake.calls()[0].a[0], 48u); // four descriptors before the end
    EXPECT_EQ(alloc.fake.calls()[1].a[0], 128u);
    EXPECT_EQ(alloc.fake.calls()[2].a[0], 36u);
    EXPECT_EQ(alloc.fake.calls()[3].a[0], 6u);
    // The addresses follow from the sizes: 48 bytes for the list end at 0x30, 128 more at 0xB0,
    // and 36 rounded up to 48 at 0xE0.
    const uint32_t list = 0x80380000, d1 = 0x80380030, d8 = 0x803800B0, d6 = 0x803800E0;
    EXPECT_EQ(l.word(model.record + 0x08), list);
    const uint32_t expected[] = {2, 1, d1, 5, 0, 0, 3, 8, d8, 1, 6, d6};
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(l.word(list + 4 * i), expected[i]) << i;
    ASSERT_EQ(copy.calls().size(), 3u);
    EXPECT_EQ(copy.calls()[0].a, (std::array<uint32_t, 4>{src1, d1, 128, copy.calls()[0].a[3]}));
    EXPECT_EQ(copy.calls()[1].a[0], src8);
    EXPECT_EQ(copy.calls()[1].a[1], d8);
    EXPECT_EQ(copy.calls()[1].a[2], 36u);
    EXPECT_EQ(copy.calls()[2].a[2], 6u);
    // One start and one stop frame the whole conversion, each with a text of its own.
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[0], 0x801B630Cu);
    ASSERT_EQ(stop_timer.calls().size(), 1u);
    EXPECT_EQ(stop_timer.calls()[0].a[0], 0x801B63A0u);
}

// A kind 3 entry is nine halfwords, 18 bytes, and becomes 76 bytes: a matrix of 64 and three
// floats at +0x40. The first three halfwords are scaled into those floats, the next three are
// scaled and go to the rotation, and the last three go to the translation unscaled.
TEST(Group16_112, RotationRecordsBecomeMatricesOfKind9) {
    Library l;
    const uint32_t src = l.take(36);
    const int16_t v[2][9] = {{10, -20, 30, 100, 0, -300, 7, -8, 9}, {1, 2, 3, 4, 5, 6, -7, 8, 32767}};
    for (uint32_t e = 0; e < 2; ++e) {
        for (uint32_t k = 0; k < 9; ++k) {
            const auto h = static_cast<uint16_t>(v[e][k]);
            // The high byte is stored first, as the routine expects its halfwords.
            l.h.rdram.write(src + 18 * e + 2 * k, {static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h)});
        }
    }
    // The list ends with -5 here and with -1 in the other conversion tests, so the end is not tied
    // to one particular value.
    Model model(l, {{2, 3, static_cast<int32_t>(src)}, {-5, 0, 0}});
    // The scale is read from memory, so the test plants it. With 0.35 the halfword 100 becomes 35
    // and -300 becomes -105.
    l.f(0x801B8004, 0.35f);
    Allocator alloc;
    Fake<fn::func_8018C44C> start;
    Fake<fn::func_8018C598> stop_timer;
    std::vector<std::array<float, 3>> turned, moved;
    std::vector<uint32_t> identities;
    Fake<fn::func_801963C0> identity{[&](uint8_t*, velkor_context* x) { identities.push_back(gpr(x, reg::a0)); }};
    auto vec = [](uint8_t* r, uint32_t at) { return std::array<float, 3>{lwc1(r, at), lwc1(r, at + 4), lwc1(r, at + 8)}; };
    // The vector is copied during the call, because the memory the argument points to may hold
    // something else once the routine goes on.
    Fake<fn::func_80194360> rotate{[&](uint8_t* r, velkor_context* x) { turned.push_back(vec(r, gpr(x, reg::a1))); }};
    Fake<fn::func_80194424> translate{[&](uint8_t* r, velkor_context* x) { moved.push_back(vec(r, gpr(x, reg::a1))); }};
    l.h.args({model.item}).call(func_8018545C, {{model.record + 0x08, 4}, {0x80380000, 0x200}});
    ASSERT_EQ(alloc.fake.calls().size(), 2u);
    // Two entries of 76 bytes make 152. The list before them takes 12 bytes, rounded up to 16,
    // which puts the data at 0x80380010.
    EXPECT_EQ(alloc.fake.calls()[1].a[0], 152u);
    const uint32_t data = 0x80380010;
    EXPECT_EQ(l.word(0x80380000), 2u);
    EXPECT_EQ(l.word(0x80380004), 9u);
    EXPECT_EQ(l.word(0x80380008), data);
    ASSERT_EQ(identities.size(), 2u);
    ASSERT_EQ(turned.size(), 2u);
    ASSERT_EQ(moved.size(), 2u);
    for (uint32_t e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        const uint32_t m = data + 76 * e;
        EXPECT_EQ(identities[e], m);
        EXPECT_EQ(rotate.calls()[e].a[0], m);
        EXPECT_EQ(translate.calls()[e].a[0], m);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(bits(turned[e][k]), bits(0.35f * static_cast<float>(v[e][3 + k])));
            EXPECT_EQ(moved[e][k], static_cast<float>(v[e][6 + k]));
            EXPECT_EQ(bits(l.h.rdram.f32(m + 0x40 + 4 * k)), bits(0.35f * static_cast<float>(v[e][k])));
        }
    }
}

// Each failure must stop the game once with its own message. The timer has been started by then
// but is never ended, and no data is copied, even though the faked stop returns to the routine.
TEST(Group16_112, ModelConversionFailuresStopTheGame) {
    struct Case {
        const char* name;
        int what; // 0 no model, 1 no list, 2 list memory, 3 unknown kind, 4 data memory
        int32_t kind;
        uint32_t message;
    };
    // Kind 9 is refused as input although the conversion itself produces it from kind 3, so a list
    // with converted rotations cannot be converted again.
    const Case cases[] = {{"no model", 0, 1, 0x801B6318}, {"no list", 1, 1, 0x801B6328},
                          {"no memory for the list", 2, 1, 0x801B633C}, {"kind 4", 3, 4, 0x801B635C},
                          {"kind 5", 3, 5, 0x801B635C}, {"kind 9", 3, 9, 0x801B635C}, {"kind 10", 3, 10, 0x801B635C},
                          {"kind 12", 3, 12, 0x801B635C}, {"kind -2", 3, -2, 0x801B635C},
                          {"no memory for the data", 4, 7, 0x801B6380}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library l;
        Model model(l, {{3, c.kind, static_cast<int32_t>(0x80301000u)}, {-1, 0, 0}});
        if (c.what == 0) l.w(model.item + 0x18, 0);
        if (c.what == 1) l.w(model.record + 0x08, 0);
        Allocator alloc;
        // 12 bytes is the copy of a list with one descriptor, and 18 is three entries of kind 7 at
        // 6 bytes each. Each size therefore picks out a single allocation.
        if (c.what == 2) alloc.fail = {12};
        if (c.what == 4) alloc.fail = {18};
        Fake<fn::func_8018C44C> start;
        Fake<fn::func_8018C598> stop_timer;
        Fake<fn::func_80185410> copy;
        Fake<fn::func_8018D298> stop;
        // Unlike the successful conversion, the range leaves out the record's list pointer, which
        // is not expected to change after a failure.
        l.h.args({model.item}).call(func_8018545C, {{0x80380000, 0x100}});
        ASSERT_EQ(stop.calls().size(), 1u);
        EXPECT_EQ(stop.calls()[0].a[0], c.message);
        EXPECT_EQ(start.calls().size(), 1u);
        EXPECT_TRUE(stop_timer.calls().empty());
        EXPECT_TRUE(copy.calls().empty());
    }
}

// Starting from the item in the global 0x801A83E4, each step saves and then makes the owner
// current. Where the owner is found depends on the type: +0x20C for 4, +0xBC for 8 and +0x1E8 for
// 32.
TEST(Group16_112, TheBuildingChainReportWalksTheOwners) {
    Library l;
    const uint32_t first = l.item(4), middle = l.item(8), t32 = l.item(32), top = l.item(4);
    l.w(first + 0x20C, middle);
    l.w(middle + 0xBC, t32);
    l.w(t32 + 0x1E8, top);
    l.w(top + 0x20C, 0);
    l.w(0x801A83E4, first);
    l.w(0x801BA0C8, 0x80777770);
    std::vector<uint32_t> made;
    Fake<fn::func_80183A50> save;
    Fake<fn::func_80186C84> make{[&](uint8_t* r, velkor_context* x) {
        made.push_back(gpr(x, reg::a0));
        // The fake has to store the new current item, because the walk continues from this global.
        // Without the write the first item would be seen again and again.
        sw(r, 0x801A83E4, gpr(x, reg::a0));
    }};
    Fake<fn::func_8018D298> stop;
    l.h.call(func_8018837C, {{0x801A83E4, 4}});
    EXPECT_EQ(save.calls().size(), 4u);
    // The owner of the top item is 0, and this too is made current before the walk ends. That is
    // why four items give four saves and four calls here.
    EXPECT_EQ(made, (std::vector<uint32_t>{middle, t32, top, 0}));
    ASSERT_EQ(stop.calls().size(), 1u);
    EXPECT_EQ(stop.calls()[0].a[0], 0x801B6EB4u);
    // The final report takes its second argument from the global 0x801BA0C8, planted above.
    EXPECT_EQ(stop.calls()[0].a[1], 0x80777770u);
}

// Both cases stop before another item is made current. A missing item is caught before anything is
// saved, while an unknown type is reported together with the item and the word from 0x801BA0C0.
TEST(Group16_112, TheBuildingChainReportStopsOnAnUnknownOrMissingItem) {
    for (uint32_t type : {16u, 0u}) {
        SCOPED_TRACE(type);
        Library l;
        // Type 0 stands for no item at all: the global gets a null address and no item is planted.
        const uint32_t it = type == 0 ? 0 : l.item(type);
        l.w(0x801A83E4, it);
        l.w(0x801BA0C0, 0x80666660);
        Fake<fn::func_80183A50> save;
        Fake<fn::func_80186C84> make;
        Fake<fn::func_8018D298> stop;
        l.h.call(func_8018837C);
        ASSERT_EQ(stop.calls().size(), 1u);
        EXPECT_TRUE(make.calls().empty());
        if (type == 0) {
            EXPECT_EQ(stop.calls()[0].a[0], 0x801B6E48u);
            EXPECT_TRUE(save.calls().empty());
        } else {
            EXPECT_EQ(stop.calls()[0].a[0], 0x801B6E6Cu);
            EXPECT_EQ(stop.calls()[0].a[1], it);
            EXPECT_EQ(stop.calls()[0].a[2], 0x80666660u);
        }
    }
}

// Here a is owned by b and b by a, so no owner is ever 0 and only a limit on the number of steps
// can end the walk. The test leaves that number open and checks that the routine returns.
TEST(Group16_112, ACyclicBuildingChainEndsAtTheBound) {
    Library l;
    const uint32_t a = l.item(4), b = l.item(8);
    l.w(a + 0x20C, b);
    l.w(b + 0xBC, a);
    l.w(0x801A83E4, a);
    Fake<fn::func_80183A50> save;
    Fake<fn::func_80186C84> make{[](uint8_t* r, velkor_context* x) { sw(r, 0x801A83E4, gpr(x, reg::a0)); }};
    Fake<fn::func_8018D298> stop;
    l.h.call(func_8018837C, {{0x801A83E4, 4}});
    ASSERT_EQ(stop.calls().size(), 1u);
    // Reaching the limit gives the same final message as reaching an item without an owner.
    EXPECT_EQ(stop.calls()[0].a[0], 0x801B6EB4u);
}
