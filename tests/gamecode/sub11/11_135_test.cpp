// Current-object field accessors.
#include "menu_test_support.h"

#include <cmath>
#include <map>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;

namespace {

// Checks accessors that look up the current object through a global pointer, compare its kind word
// at +0x0C and then read or write a field whose offset depends on that kind. A planted object
// holds a different value in each word, so comparing it afterwards shows which words an accessor
// changed. Most cases are tables of routine, kind and offset, run through a fresh object per row.
// The last cases cover a null object, unserved kinds, and the arguments of the reports these
// cause.
constexpr uint32_t current_object = 0x801A83E4;
// Holds the entry address that the reports about a wrong kind or selector pass on in a2.
constexpr uint32_t current_entry = 0x801BA0C0;
constexpr uint32_t object = 0x80290000;
constexpr uint32_t entry = 0x80288000;
// Kept apart from the object, so that changes on either side of a copy can be told from each
// other.
constexpr uint32_t buffer = 0x80270000; // source or destination of a triple or matrix
// Covers the highest field used here, the triple at 0x200, and the words after it.
constexpr uint32_t object_bytes = 0x220;

// Every word of the planted object holds a distinct float: offset o holds o + 1.
uint32_t planted(uint32_t offset) { return f32_to_bits(static_cast<float>(offset + 1)); }

// Three different values that singles hold exactly, one of them negative, so a swapped component
// or a lost sign shows up.
constexpr float SX = 1.5f, SY = -2.25f, SZ = 1000.0f;

struct Accessor {
    Harness h;
    FatalTrap trap;
    // Plants the object, makes it current and fills the buffer. Each case builds its own, so no
    // change carries over to the next.
    explicit Accessor(uint32_t kind) {
        for (uint32_t o = 0; o < object_bytes; o += 4) {
            h.rdram.write_words(object + o, {planted(o)});
        }
        // Must follow the loop, which also fills +0x0C with a planted float.
        h.rdram.write_words(object + 0x0C, {kind});
        h.rdram.write_words(current_object, {object});
        h.rdram.write_words(current_entry, {entry});
        menu_test::plant_vec3(h.rdram, buffer, SX, SY, SZ);
        // Fills the rest of a 4x4 matrix: word i holds 100 + i, so the last row starts with 112,
        // 113, 114 at words 12 to 14.
        for (uint32_t i = 3; i < 16; ++i) {
            h.rdram.write_f32(buffer + 4 * i, 100.0f + static_cast<float>(i));
        }
    }
    // The object's words that differ from what was planted.
    std::map<uint32_t, uint32_t> changed() {
        // Maps offset to new value. It starts at 0x10, past the kind word, which no longer holds
        // its planted value. An accessor that only reads gives an empty map.
        std::map<uint32_t, uint32_t> out;
        for (uint32_t o = 0x10; o < object_bytes; o += 4) {
            if (h.rdram.word(object + o) != planted(o)) {
                out[o] = h.rdram.word(object + o);
            }
        }
        return out;
    }
    // Takes no arguments of its own: they must be set on h beforehand. The 64 bytes of the buffer
    // are one full matrix.
    void call(velkor_func_t* f) { h.call(f, {{object, object_bytes}, {buffer, 64}}); }
};

// The expected result of changed() after the test triple is stored at these offsets. Two offsets
// give six words, and none gives an empty map, meaning the object stays as planted.
std::map<uint32_t, uint32_t> triple_at(std::initializer_list<uint32_t> offsets) {
    std::map<uint32_t, uint32_t> out;
    for (uint32_t at : offsets) {
        out[at] = f32_to_bits(SX);
        out[at + 4] = f32_to_bits(SY);
        out[at + 8] = f32_to_bits(SZ);
    }
    return out;
}

// The two ways a triple reaches a setter: by the address of three floats, or by value.
enum class In { source, xyz };

void give(Accessor& a, In in) {
    if (in == In::source) {
        a.h.args({buffer});
    } else {
        // By value, x and y travel in float registers, while z goes as raw bits in the third
        // integer argument; the two before it are placeholders.
        a.h.float_args(SX, SY).args({0, 0, f32_to_bits(SZ)});
    }
}

} // namespace

TEST(Group11_135, TripleSettersWriteTheKindsFieldsAndNothingElse) {
    // A row holds the routine, how it takes the triple, the kind, and where the triple has to
    // appear.
    struct Case {
        velkor_func_t* func;
        In in;
        uint32_t kind;
        std::initializer_list<uint32_t> at;
    };
    // The offsets differ between kinds even within one routine. Rows with an empty list are kinds
    // that the routine accepts while leaving the object alone.
    const Case cases[] = {
        {func_8018710C, In::source, 0x4, {0x78}},          {func_8018710C, In::source, 0x20, {0x50}},
        {func_8018739C, In::source, 0x20, {0xA4}},         {func_80187794, In::xyz, 0x4, {0x3C}},
        {func_80187794, In::xyz, 0x8, {0x20}},             {func_80187794, In::xyz, 0x100, {0x20}},
        {func_80187794, In::xyz, 0x8000, {0x14}},          {func_80187794, In::xyz, 0x20, {}},
        {func_801881B8, In::source, 0x4, {0x200, 0x54}},   {func_801881B8, In::source, 0x20, {0x1D8, 0x20}},
        {func_801881B8, In::source, 0x8, {}},              {func_80189240, In::xyz, 0x4, {0x9C}},
        {func_80189240, In::xyz, 0x20, {0x1AC}},           {func_80189240, In::xyz, 0x4000, {0x54}},
        {func_80189240, In::xyz, 0x8, {}},                 {func_80189240, In::xyz, 0x80000, {}},
        {func_8018945C, In::xyz, 0x4, {0x6C}},             {func_8018945C, In::xyz, 0x20, {0x68}},
        {func_80189584, In::xyz, 0x20, {0xB0}},            {func_80189660, In::xyz, 0x4, {0xC0}},
        {func_8018AA9C, In::xyz, 0x4, {0xDC}},             {func_8018AC24, In::xyz, 0x800, {0x30}},
        {func_8018AD00, In::xyz, 0x800, {0x3C}},           {func_8018AD00, In::xyz, 0x80000, {0x50}},
    };
    // Comparing the whole map checks both that the listed words were written and that no others
    // were.
    for (const Case& c : cases) {
        Accessor a(c.kind);
        give(a, c.in);
        a.call(c.func);
        EXPECT_EQ(a.changed(), triple_at(c.at)) << "kind 0x" << std::hex << c.kind;
    }
}

// Kind 0x200 stores the position at 0x40 and again at 0x140, followed by two scaled copies and a
// count.
TEST(Group11_135, TheKind512PositionAlsoSetsItsScaledPointsAndCount) {
    Accessor a(0x200);
    give(a, In::xyz);
    a.call(func_80187794);
    std::map<uint32_t, uint32_t> want = triple_at({0x40, 0x140});
    const float s[3] = {SX, SY, SZ};
    for (uint32_t i = 0; i < 3; ++i) {
        // The product with 1.5 is formed in double and then rounded to single: 1.5, -2.25, 1000
        // become 2.25, -3.375, 1500. The doubled copy is 3, -4.5, 2000.
        want[0x14C + 4 * i] = f32_to_bits(static_cast<float>(static_cast<double>(s[i]) * 1.5));
        want[0x158 + 4 * i] = f32_to_bits(s[i] * 2.0f);
    }
    // The count is an integer word, not a float.
    want[0x170] = 2;
    EXPECT_EQ(a.changed(), want);
}

// For kind 0x4, x at 0x3C is planted as 61.0 and ends as 62.5, so the routine has to add to the
// old value and not replace it.
TEST(Group11_135, AddingMovesThePositionOfTheKind) {
    for (const auto& [kind, at] : {std::pair{0x4u, 0x3Cu}, {0x8u, 0x20u}, {0x100u, 0x20u}}) {
        Accessor a(kind);
        a.h.args({buffer});
        a.call(func_80187AB0);
        const float s[3] = {SX, SY, SZ};
        std::map<uint32_t, uint32_t> want;
        for (uint32_t i = 0; i < 3; ++i) {
            want[at + 4 * i] = f32_to_bits(static_cast<float>(at + 4 * i + 1) + s[i]);
        }
        EXPECT_EQ(a.changed(), want);
    }
}

TEST(Group11_135, TripleGettersReadTheKindsFieldsOrTheirConstant) {
    struct Case {
        velkor_func_t* func;
        uint32_t kind;
        // Signed so that -1 can stand for no field.
        int32_t from; // offset, or -1 with the constant below
        float constant;
        // False marks a getter that leaves the caller's buffer as it was.
        bool writes;
    };
    const Case cases[] = {
        {func_80187244, 0x4, 0x78, 0, true},      {func_80187244, 0x20, 0x50, 0, true},
        {func_80187244, 0x8, -1, 0.0f, true},      {func_80187244, 0x400, -1, 0.0f, true},
        {func_80187608, 0x4, 0x6C, 0, true},      {func_80187608, 0x20, 0x68, 0, true},
        {func_80187608, 0x80000, -1, 0.0f, true}, {func_80187C80, 0x4, 0x3C, 0, true},
        {func_80187C80, 0x8, 0x20, 0, true},      {func_80187C80, 0x100, 0x20, 0, true},
        {func_80187C80, 0x200, 0x40, 0, true},    {func_80188030, 0x4, 0x9C, 0, true},
        {func_80188030, 0x20, 0x1AC, 0, true},    {func_80188030, 0x80000, -1, 1.0f, true},
        {func_801884D0, 0x4, 0x200, 0, true},     {func_801884D0, 0x20, 0x1D8, 0, true},
        {func_801884D0, 0x8, -1, 0, false},
    };
    for (const Case& c : cases) {
        Accessor a(c.kind);
        a.h.args({buffer});
        a.call(c.func);
        EXPECT_TRUE(a.changed().empty());
        for (uint32_t i = 0; i < 3; ++i) {
            uint32_t want;
            // Tested first, because the row that writes nothing also has -1 as its offset and
            // would otherwise be taken for a constant.
            if (!c.writes) {
                want = f32_to_bits(i == 0 ? SX : i == 1 ? SY : SZ);
            } else if (c.from < 0) {
                want = f32_to_bits(c.constant);
            } else {
                // The cast is reached only for offsets of 0 or more, so -1 cannot turn into a huge
                // one.
                want = planted(static_cast<uint32_t>(c.from) + 4 * i);
            }
            EXPECT_EQ(a.h.rdram.word(buffer + 4 * i), want) << "kind 0x" << std::hex << c.kind << " word " << i;
        }
    }
}

// Word getters return the field's raw bits in v0: for kind 0x4 at 0x1F8 these are the bits of
// 505.0. Address getters return a pointer into the object, such as object + 0x20.
TEST(Group11_135, WordAndAddressGettersReturnTheKindsField) {
    struct Case {
        velkor_func_t* func;
        uint32_t kind;
        uint32_t offset;
        bool address; // v0 = object + offset, else the word there
    };
    const Case cases[] = {
        {func_80187E78, 0x4, 0x1F8, false},  {func_80187E78, 0x20, 0x1D4, false}, {func_80187F54, 0x4, 0x20C, false},
        {func_80187F54, 0x20, 0x1E8, false}, {func_80188624, 0x4, 0x1FC, false},  {func_80188624, 0x8, 0xB8, false},
        {func_80188624, 0x20, 0x1E4, false}, {func_80188AB0, 0x8, 0x20, true},    {func_80188AB0, 0x100, 0x20, true},
        {func_8018AEDC, 0x20, 0xBC, true},   {func_8018AEDC, 0x40, 0x28, true},   {func_8018AEDC, 0x100000, 0x14, true},
        {func_8018B2E8, 0x4, 0x128, true},   {func_8018B2E8, 0x20, 0x168, true},  {func_8018B4D4, 0x2, 0x70, true},
        {func_8018B4D4, 0x4, 0xE8, true},    {func_8018B4D4, 0x20, 0x128, true},  {func_8018B4D4, 0x200, 0x64, true},
        {func_8018B5E8, 0x4, 0x168, true},   {func_8018B5E8, 0x20, 0xE8, true},
    };
    for (const Case& c : cases) {
        Accessor a(c.kind);
        a.h.sets({reg::v0});
        a.call(c.func);
        EXPECT_EQ(a.h.v0(), c.address ? object + c.offset : planted(c.offset)) << "kind 0x" << std::hex << c.kind;
        EXPECT_TRUE(a.changed().empty());
    }
    // Any other kind gives the fixed address, not one inside the object.
    for (const uint32_t kind : {0x4u, 0x1u}) {
        // Kind 0x4 is served by other accessors and 0x1 by none here, yet both get the same
        // address, the word right after the current-object pointer.
        Accessor other(kind);
        other.h.sets({reg::v0});
        other.call(func_8018AEDC);
        EXPECT_EQ(other.h.v0(), 0x801A83E8u) << "kind 0x" << std::hex << kind;
    }
}

TEST(Group11_135, WordSettersAndFlagBitsChangeOneField) {
    // Has some bits set and some clear against the planted floats, so setting, clearing and
    // overwriting give three different words. At 0x34 the planted 0x42540000 becomes 0x42F4F0F0
    // with the bits set and 0x42040000 with them cleared.
    constexpr uint32_t V = 0x00F0F0F0; // partly set in every planted word
    struct Case {
        velkor_func_t* func;
        uint32_t kind;
        uint32_t a0, a1;
        uint32_t offset;
        // Computes the expected word from the planted one, since flag routines must keep the bits
        // outside their mask.
        uint32_t (*want)(uint32_t old);
    };
    // These lambdas capture nothing, which lets them convert to a plain function pointer; V can
    // still be read because it is constexpr.
    auto word = [](uint32_t) { return V; };
    auto with = [](uint32_t old) { return old | V; };
    auto without = [](uint32_t old) { return old & ~V; };
    // Where a0 is a selector, it picks the field and the value comes in a1: for kind 0x2000,
    // selectors 2, 3 and 6 lead to 0x38, 0x3C and 0x30. The 0x55 row shows an a0 that does not
    // reach the object.
    const Case cases[] = {
        {func_801898D8, 0x8000, V, 0, 0x2C, word}, {func_8018AE30, 0x20, V, 0, 0x210, word},
        {func_8018A9EC, 0x80, 0x55, V, 0x44, word}, {func_8018A700, 0x4, V, 0, 0x1B4, word},
        {func_8018A700, 0x800, V, 0, 0x1C, word},  {func_8018A700, 0x80000, V, 0, 0x1C, word},
        {func_8018A828, 0x4, V, 0, 0x1C8, word},   {func_8018A828, 0x8, V, 0, 0x58, word},
        {func_8018A828, 0x20, V, 0, 0x40, word},   {func_8018A828, 0x2000, V, 0, 0x5C, word},
        {func_80189DA8, 0x2, V, 0, 0x104, with},   {func_80189DA8, 0x4, V, 0, 0x1BC, with},
        {func_80189DA8, 0x8, V, 0, 0x54, with},    {func_80189DA8, 0x10, V, 0, 0x44, with},
        {func_80189DA8, 0x20, V, 0, 0x34, with},   {func_80189DA8, 0x200, V, 0, 0x2C, with},
        {func_80189DA8, 0x4000, V, 0, 0x34, with}, {func_80189DA8, 0x80000, V, 0, 0x2C, with},
        {func_80189FB4, 0x2, V, 0, 0x104, without}, {func_80189FB4, 0x4, V, 0, 0x1BC, without},
        {func_80189FB4, 0x8, V, 0, 0x54, without}, {func_80189FB4, 0x20, V, 0, 0x34, without},
        {func_80189FB4, 0x200, V, 0, 0x2C, without}, {func_8018A12C, 0x10, 1, V, 0x58, word},
        {func_8018A12C, 0x100, 1, V, 0x40, word},  {func_8018A12C, 0x2000, 2, V, 0x38, word},
        {func_8018A12C, 0x2000, 3, V, 0x3C, word}, {func_8018A12C, 0x2000, 6, V, 0x30, word},
        {func_8018A358, 0x4000, 5, V, 0x6C, word}, {func_8018A358, 0x8000, 5, V, 0x20, word},
        {func_8018AB78, 0x2, 0, 0, 0x110, [](uint32_t) { return f32_to_bits(SX); }},
    };
    for (const Case& c : cases) {
        Accessor a(c.kind);
        // Integer and float arguments are both set for all rows; the last row is the one whose
        // routine stores the float.
        a.h.args({c.a0, c.a1}).float_args(SX);
        a.call(c.func);
        EXPECT_EQ(a.changed(), (std::map<uint32_t, uint32_t>{{c.offset, c.want(planted(c.offset))}}))
            << "kind 0x" << std::hex << c.kind;
    }
    // Kind 256 keeps the low 16 bits in the halfword at +0x38.
    Accessor half(0x100);
    // Of 0x1234ABCD only 0xABCD is stored. The halfword at +0x38 is the upper half of that word,
    // so the lower half must keep its planted bits.
    half.h.args({0x1234ABCD});
    half.call(func_8018A700);
    EXPECT_EQ(half.changed(), (std::map<uint32_t, uint32_t>{{0x38, 0xABCD0000u | (planted(0x38) & 0xFFFF)}}));
}

TEST(Group11_135, ASelectorOfTheWrongValueIsReported) {
    struct Case {
        velkor_func_t* func;
        uint32_t kind;
        uint32_t selector;
        uint32_t message;
    };
    // The selectors are neighbours of accepted ones: kind 0x10 takes 1 but not 2, and kind 0x2000
    // refuses 1, 4, 5 and 7 around its 2, 3 and 6.
    const Case cases[] = {
        {func_8018A12C, 0x10, 2, 0x801B75A4},   {func_8018A12C, 0x100, 0, 0x801B764C},
        {func_8018A12C, 0x2000, 1, 0x801B75F8}, {func_8018A12C, 0x2000, 4, 0x801B75F8},
        {func_8018A12C, 0x2000, 5, 0x801B75F8}, {func_8018A12C, 0x2000, 7, 0x801B75F8},
        {func_8018A358, 0x80, 2, 0x801B7738},   {func_8018A358, 0x4000, 4, 0x801B7710},
        {func_8018A358, 0x8000, 6, 0x801B7704},
    };
    for (const Case& c : cases) {
        Accessor a(c.kind);
        a.h.args({c.selector, 0x99});
        const auto report = menu_test::fatal_of([&] { a.call(c.func); });
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->format, c.message);
        // The second text of a report lies 52 bytes after its format: for 0x801B75A4 that is
        // 0x801B75D8.
        EXPECT_EQ(report->a1, c.message + 52);
        EXPECT_EQ(report->a2, entry);
        EXPECT_EQ(report->a3, c.kind);
        // The report must come before any store.
        EXPECT_TRUE(a.changed().empty());
    }
}

TEST(Group11_135, AKind128ListTakesFourWordsAndReportsTheFifth) {
    Accessor a(0x80);
    // The count has to be cleared, because the planted word is a float whose bits would read as a
    // huge integer.
    a.h.rdram.write_words(object + 0x30, {0});
    for (uint32_t i = 0; i < 4; ++i) {
        a.h.args({1, 0xC0 + i});
        a.call(func_8018A358);
        EXPECT_EQ(a.h.rdram.word(object + 0x30), i + 1);
        // The old count is the index: with count 2 the word goes to 0x34 + 8 = 0x3C, then the
        // count becomes 3.
        EXPECT_EQ(a.h.rdram.word(object + 0x34 + 4 * i), 0xC0 + i);
    }
    // A fifth word would land on 0x44, which is a separate field of this kind, so the routine must
    // stop with the count still 4.
    a.h.args({1, 0xC4});
    const auto report = menu_test::fatal_of([&] { a.call(func_8018A358); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B771Cu);
    EXPECT_EQ(a.h.rdram.word(object + 0x30), 4u);
    EXPECT_EQ(a.h.rdram.word(object + 0x44), planted(0x44));
}

TEST(Group11_135, AKind128ColourIndexCopiesItsEntry) {
    Accessor a(0x80);
    a.h.rdram.write_words(0x80260000, {0x11, 0x22, 0x33});
    // Knows only index 7 and returns null for others, which stands for an index without an entry.
    Fake<fn::func_80178ED8> table([](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 7 ? 0x80260000 : 0);
    });
    a.h.args({7});
    a.call(func_8018A828);
    ASSERT_EQ(table.calls().size(), 1u);
    EXPECT_EQ(table.calls()[0].a[0], 7u);
    // The three words of the entry are copied into the object and the index is kept after them at
    // 0x20.
    EXPECT_EQ(a.changed(), (std::map<uint32_t, uint32_t>{{0x14, 0x11}, {0x18, 0x22}, {0x1C, 0x33}, {0x20, 7}}));
    a.h.args({12});
    EXPECT_FATAL(a.call(func_8018A828), 0x801B7894);
    // The failed lookup must not store index 12; the object still holds the last good one.
    EXPECT_EQ(a.h.rdram.word(object + 0x20), 7u);
}

TEST(Group11_135, TheUnitVectorIsNormalisedBeforeItIsStored) {
    Accessor a(0x100);
    // func_80194D34 divides the vector by its length, in place.
    Fake<fn::func_80194D34> normalise([](uint8_t* rdram, velkor_context* ctx) {
        // Works on the vector through the pointer in a0, so the components passed by value have to
        // be in memory before this call, and the store must use the values as changed there.
        const uint32_t v = gpr(ctx, reg::a0);
        const float x = lwc1(rdram, v), y = lwc1(rdram, v + 4), z = lwc1(rdram, v + 8);
        const float l = std::sqrt(x * x + y * y + z * z);
        swc1(rdram, v, x / l);
        swc1(rdram, v + 4, y / l);
        swc1(rdram, v + 8, z / l);
    });
    give(a, In::xyz);
    a.call(func_801889A8);
    ASSERT_EQ(normalise.calls().size(), 1u);
    // Uses the same single-precision expression as the fake, so the results can be compared bit
    // for bit.
    const float l = std::sqrt(SX * SX + SY * SY + SZ * SZ);
    std::map<uint32_t, uint32_t> want = {
        {0x2C, f32_to_bits(SX / l)}, {0x30, f32_to_bits(SY / l)}, {0x34, f32_to_bits(SZ / l)}};
    EXPECT_EQ(a.changed(), want);
}

TEST(Group11_135, TheKind8192ScaleScalesItsModelWithTheBuildStateKept) {
    // Runs once with a model pointer at 0x50 and once with a null one.
    for (const uint32_t model : {0x80250000u, 0u}) {
        Accessor a(0x2000);
        a.h.rdram.write_words(object + 0x50, {model});
        Fake<fn::func_80183A50> save;
        Fake<fn::func_80183A80> restore;
        Fake<fn::func_8019848C> scale;
        give(a, In::xyz);
        a.call(func_80189240);
        if (model != 0) {
            // The order is the point here: save the build state, scale the model, restore the
            // state. Scaling outside the pair would leave the state changed.
            ASSERT_EQ(gvda::testing::call_log().size(), 3u);
            // The first argument of the scale call is an integer, so the three floats follow it as
            // raw bits in a1 to a3.
            EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::func_80183A50);
            EXPECT_EQ(gvda::testing::call_log()[1].a,
                      (std::array<uint32_t, 4>{model, f32_to_bits(SX), f32_to_bits(SY), f32_to_bits(SZ)}));
            EXPECT_EQ(gvda::testing::call_log()[2].callee, fn::func_80183A80);
        } else {
            EXPECT_TRUE(gvda::testing::call_log().empty());
        }
        // The scale is stored at 0x40 with or without a model; a null model only drops the three
        // calls. The model word itself differs from its planted value, so it is expected too.
        std::map<uint32_t, uint32_t> want = triple_at({0x40});
        want[0x50] = model;
        EXPECT_EQ(a.changed(), want);
    }
}

TEST(Group11_135, MatricesAreCopiedInAndOutByKind) {
    struct Case {
        velkor_func_t* func;
        uint32_t kind;
        uint32_t offset;
        // True when the buffer is copied into the object, false when the object is copied out.
        bool in;
    };
    const Case cases[] = {
        {func_8018AFB0, 0x4, 0xE8, false},   {func_8018AFB0, 0x20, 0x128, false}, {func_8018AFB0, 0x200, 0xE8, false},
        {func_8018B0FC, 0x4, 0xE8, true},    {func_8018B0FC, 0x20, 0x128, true},  {func_8018B0FC, 0x200, 0x64, true},
        {func_8018B210, 0x4, 0x128, true},   {func_8018B210, 0x20, 0x168, true},  {func_8018B3A4, 0x4, 0x168, true},
        {func_8018B3A4, 0x20, 0xE8, true},
    };
    for (const Case& c : cases) {
        Accessor a(c.kind);
        a.h.args({buffer});
        a.call(c.func);
        std::map<uint32_t, uint32_t> want;
        for (uint32_t i = 0; i < 16; ++i) {
            // Read after the call: for a copy out this is the result, for a copy in it is the
            // source that the object must now match.
            const uint32_t b = a.h.rdram.word(buffer + 4 * i);
            if (c.in) {
                want[c.offset + 4 * i] = b;
            } else {
                EXPECT_EQ(b, planted(c.offset + 4 * i));
            }
        }
        // For a copy out the map stays empty, so the object must be untouched.
        EXPECT_EQ(a.changed(), want) << "kind 0x" << std::hex << c.kind;
    }
    // Kind 0x80000 takes only the translation row.
    Accessor light(0x80000);
    // Words 12 to 14 of the buffer go to 0x74, 0x78 and 0x7C; the other 13 words are ignored.
    light.h.args({buffer});
    light.call(func_8018B3A4);
    EXPECT_EQ(light.changed(), (std::map<uint32_t, uint32_t>{{0x74, f32_to_bits(112)}, {0x78, f32_to_bits(113)},
                                                              {0x7C, f32_to_bits(114)}}));
    // Kinds 8 and 16 give the identity through the matrix routine.
    for (const uint32_t kind : {0x8u, 0x10u}) {
        Accessor a(kind);
        // Only the call is recorded; the fake writes no matrix, so the check is that the caller's
        // buffer is what gets passed.
        Fake<fn::func_801963C0> identity;
        a.h.args({buffer});
        a.call(func_8018AFB0);
        ASSERT_EQ(identity.calls().size(), 1u);
        EXPECT_EQ(identity.calls()[0].a[0], buffer);
    }
}

TEST(Group11_135, MissingObjectsAndUnservedKindsAreReported) {
    // One row per accessor with the message for a null object and the one for an unserved kind.
    struct Case {
        velkor_func_t* func;
        uint32_t null_message;
        uint32_t kind_message; // 0: an unserved kind is not reported
    };
    const Case cases[] = {
        {func_8018710C, 0x801B69AC, 0x801B69D0}, {func_80187244, 0x801B6A14, 0},
        {func_8018739C, 0x801B6A38, 0x801B6A5C}, {func_80187608, 0x801B6B08, 0x801B6B2C},
        {func_80187794, 0x801B6B70, 0x801B6B94}, {func_80187AB0, 0x801B6BD8, 0x801B6BFC},
        {func_80187C80, 0x801B6C40, 0x801B6C64}, {func_80187E78, 0x801B6CA8, 0x801B6CCC},
        {func_80187F54, 0x801B6D14, 0x801B6D38}, {func_80188030, 0x801B6D7C, 0x801B6DA0},
        {func_801881B8, 0x801B6DE0, 0x801B6E04}, {func_801884D0, 0x801B6EEC, 0x801B6F10},
        {func_80188624, 0x801B6F54, 0x801B6F78}, {func_801889A8, 0x801B7024, 0x801B7048},
        {func_80188AB0, 0x801B708C, 0x801B70B0}, {func_80189240, 0x801B7160, 0x801B7184},
        {func_8018945C, 0x801B71C4, 0x801B71E8}, {func_80189584, 0x801B722C, 0x801B7250},
        {func_80189660, 0x801B728C, 0x801B72B0}, {func_801898D8, 0x801B7380, 0x801B73A4},
        {func_80189DA8, 0x801B74B8, 0x801B74DC}, {func_80189FB4, 0x801B751C, 0x801B7540},
        {func_8018A12C, 0x801B7580, 0x801B76A0}, {func_8018A358, 0x801B76E0, 0x801B7744},
        {func_8018A700, 0x801B780C, 0x801B7830}, {func_8018A828, 0x801B7870, 0x801B78B8},
        {func_8018A9EC, 0x801B78FC, 0x801B7920}, {func_8018AA9C, 0x801B7964, 0x801B7988},
        {func_8018AB78, 0x801B79C8, 0x801B79EC}, {func_8018AC24, 0x801B7A30, 0x801B7A54},
        {func_8018AD00, 0x801B7A98, 0x801B7ABC}, {func_8018AE30, 0x801B7B00, 0x801B7B24},
        {func_8018AEDC, 0x801B7B68, 0},          {func_8018AFB0, 0x801B7B8C, 0x801B7BB0},
        {func_8018B0FC, 0x801B7BF4, 0x801B7C18}, {func_8018B210, 0x801B7C5C, 0x801B7C80},
        {func_8018B2E8, 0x801B7CC4, 0x801B7CE8}, {func_8018B3A4, 0x801B7D30, 0x801B7D54},
        {func_8018B4D4, 0x801B7D98, 0x801B7DBC}, {func_8018B5E8, 0x801B7E00, 0x801B7E24},
    };
    for (const Case& c : cases) {
        {
            // Even a report that returns ends the accessor: nothing is read past it.
            Harness quiet;
            // This fake returns to the accessor, unlike a trapped report, so the accessor itself
            // has to leave after the null check. A second entry in the call log would show that it
            // went on.
            Fake<fn::func_8018D298> report;
            // One set of arguments fits all the routines: an address or value in a0, 1 in a1, and
            // two floats.
            quiet.args({buffer, 1}).float_args(SX, SY).call(c.func);
            ASSERT_EQ(report.calls().size(), 1u);
            EXPECT_EQ(report.calls()[0].a[0], c.null_message);
            EXPECT_EQ(gvda::testing::call_log().size(), 1u);
        }
        Accessor none(0x4);
        // The null check has to come first, since there is no object to read a kind from.
        none.h.rdram.write_words(current_object, {0});
        none.h.args({buffer, 1}).float_args(SX, SY);
        const auto missing = menu_test::fatal_of([&] { none.call(c.func); });
        ASSERT_TRUE(missing.has_value());
        EXPECT_EQ(missing->format, c.null_message);

        // Kinds no accessor serves (1 is next to every kind bit) and every kind bit at once
        // (kinds are compared whole).
        for (const uint32_t kind : {0x1u, 0x400u, 0xFFFFFFFFu}) {
            Accessor other(kind);
            other.h.args({buffer, 1}).float_args(SX, SY);
            const auto report = menu_test::fatal_of([&] { other.call(c.func); });
            // Two accessors answer for other kinds as well, one with zeros and one with a fixed
            // address, so for them silence is the right outcome.
            if (c.kind_message == 0) {
                EXPECT_FALSE(report.has_value());
                continue;
            }
            ASSERT_TRUE(report.has_value()) << std::hex << c.kind_message;
            EXPECT_EQ(report->format, c.kind_message);
            EXPECT_EQ(report->a1, c.kind_message + 52);
            EXPECT_EQ(report->a2, entry);
            EXPECT_EQ(report->a3, kind);
            // An unserved kind must be refused before anything is stored.
            EXPECT_TRUE(other.changed().empty()) << std::hex << c.kind_message << " kind " << kind;
        }
    }
}

TEST(Group11_135, KindsOneAccessorServesAreReportedByAnother) {
    // The getter of kind 8 writes zeros, the other getter stops; kind 32 positions are kept.
    Accessor zeros(0x8);
    zeros.h.args({buffer});
    zeros.call(func_80187244);
    // The buffer held 1.5 before, so 0 shows that the getter really wrote.
    EXPECT_EQ(zeros.h.rdram.word(buffer), 0u);
    Accessor stops(0x8);
    stops.h.args({buffer});
    // The same kind that gets zeros from the first getter is a fatal report in this one, so a
    // caller cannot swap the two.
    EXPECT_FATAL(stops.call(func_80187608), 0x801B6B2C);
}
