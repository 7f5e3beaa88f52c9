// Scene library name lookup, named timers and number scaling.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <cstring>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// A lookup follows the word at table_pointer to the table and takes the number of entries from
// count_at, so both have to be planted first. Entries are 20 bytes apart: entry 2 lies at
// 0x80300028.
constexpr uint32_t table_pointer = 0x801A83E0;
constexpr uint32_t table = 0x80300000;
constexpr uint32_t count_at = 0x801BA0BC;
constexpr uint32_t suffix = 0x801BA0B0;
constexpr uint32_t format_switch = 0x801A8400;
// There are 32 records of 36 bytes. The word at +0x18 holds the address of the timer's name, and a
// slot is free while nothing is stored there.
constexpr uint32_t timers = 0x801BA430;

std::string text_at(uint8_t* rdram, uint32_t at) {
    std::string s;
    // Stops at the terminating zero and leaves it out of the result. Nothing else ends the loop,
    // so the text has to be terminated.
    for (char c; (c = static_cast<char>(lbu(rdram, at))) != 0; ++at) s += c;
    return s;
}
void put_text(uint8_t* rdram, uint32_t at, const std::string& s) {
    // Runs one step past the last character to store the terminating zero, so "_X" planted over
    // "_L2" reads back as "_X".
    for (size_t i = 0; i <= s.size(); ++i) sb(rdram, at + static_cast<uint32_t>(i), i < s.size() ? s[i] : 0);
}

// The text routines, as their callers use them: copy, append (v0 = the end), compare (0 equal), and
// a formatter that writes "#" and the value in decimal.
struct Texts {
    Fake<fn::func_8018DDD8> copy{[](uint8_t* r, velkor_context* x) { put_text(r, gpr(x, reg::a0), text_at(r, gpr(x, reg::a1))); }};
    Fake<fn::func_8018DF6C> append{[](uint8_t* r, velkor_context* x) {
        // Both texts are read into a host string before anything is written. "gate" and "_a" give
        // "gate_a", and v0 becomes a0 + 6, the address of the terminating zero.
        const std::string s = text_at(r, gpr(x, reg::a0)) + text_at(r, gpr(x, reg::a1));
        put_text(r, gpr(x, reg::a0), s);
        sub16::returns_v0(x, gpr(x, reg::a0) + static_cast<uint32_t>(s.size()));
    }};
    Fake<fn::func_8018DFF0> compare{[](uint8_t* r, velkor_context* x) {
        sub16::returns_v0(x, text_at(r, gpr(x, reg::a0)) == text_at(r, gpr(x, reg::a1)) ? 0 : 1);
    }};
    Fake<fn::func_803224F0> format{[](uint8_t* r, velkor_context* x) {
        // The format text in a1 is ignored, so the tests check that argument separately. v0 is the
        // length without the zero: 3 for "#12".
        const std::string s = "#" + std::to_string(gpr(x, reg::a2));
        put_text(r, gpr(x, reg::a0), s);
        sub16::returns_v0(x, static_cast<uint32_t>(s.size()));
    }};
};

struct Kit {
    Harness h;
    void names(const std::vector<std::string>& names) {
        h.rdram.write_words(table_pointer, {table});
        h.rdram.write_words(count_at, {static_cast<uint32_t>(names.size())});
        // A name has 19 characters at most; a longer one would run into the next entry and lose
        // its end when that entry is written.
        for (size_t i = 0; i < names.size(); ++i) put_text(h.rdram.data(), table + 20 * static_cast<uint32_t>(i), names[i]);
    }
};

} // namespace

TEST(Group16_113, TheSuffixIsSavedAndPutBack) {
    Kit k;
    Texts t;
    put_text(k.h.rdram.data(), suffix, "_L2");
    k.h.call(func_801844A8, {{0x801BA0F8, 8}});
    ASSERT_EQ(t.copy.calls().size(), 1u);
    EXPECT_EQ(t.copy.calls()[0].a[0], 0x801BA0F8u);
    EXPECT_EQ(t.copy.calls()[0].a[1], suffix);
    // The live suffix changes between the two calls; otherwise it would read "_L2" at the end even
    // if nothing had been put back.
    put_text(k.h.rdram.data(), suffix, "_X");
    k.h.call(func_801844DC, {{suffix, 8}});
    ASSERT_EQ(t.copy.calls().size(), 2u);
    EXPECT_EQ(t.copy.calls()[1].a[0], suffix);
    EXPECT_EQ(t.copy.calls()[1].a[1], 0x801BA0F8u);
    EXPECT_EQ(text_at(k.h.rdram.data(), suffix), "_L2");
}

TEST(Group16_113, TheLookupComparesTheNameWithTheSuffixAppended) {
    struct Case {
        const char* name;
        std::vector<std::string> table;
        std::string suffix;
        bool formatting;
        uint32_t value; // the name's text at 0x80310000, or the value when formatting
        const char* text;
        int found; // entry index, -1 none
    };
    // The first case builds "gate_a" and so has to find entry 1, not the bare "gate" in entry 2.
    // In the formatted case 12 becomes "#12" and then "#12_s", which the plain "12" in entry 0
    // does not match.
    const Case cases[] = {
        {"plain with suffix", {"lamp", "gate_a", "gate"}, "_a", false, 0, "gate", 1},
        {"empty suffix", {"lamp", "gate_a", "gate"}, "", false, 0, "gate", 2},
        {"two entries of one name: the earlier", {"x", "dup", "dup"}, "", false, 0, "dup", 1},
        {"the last entry", {"a", "b", "c"}, "", false, 0, "c", 2},
        {"none", {"a", "b"}, "", false, 0, "z", -1},
        {"formatted", {"12", "#12_s"}, "_s", true, 12, nullptr, 1},
        {"an empty table", {}, "", false, 0, "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit k;
        Texts t;
        k.names(c.table);
        put_text(k.h.rdram.data(), suffix, c.suffix);
        k.h.rdram.write_words(format_switch, {c.formatting ? 1u : 0u});
        uint32_t arg = c.value;
        if (c.text != nullptr) {
            arg = 0x80310000;
            put_text(k.h.rdram.data(), arg, c.text);
        }
        k.h.args({arg}).sets({reg::v0}).call(func_80184510);
        EXPECT_EQ(k.h.v0(), c.found < 0 ? 0u : table + 20 * static_cast<uint32_t>(c.found));
        // With no entries the function returns 0 before it builds the name, so there are no
        // recorded calls for the checks below to index.
        if (c.table.empty()) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(t.format.calls().size(), c.formatting ? 1u : 0u);
        ASSERT_EQ(t.copy.calls().size(), c.formatting ? 0u : 1u);
        ASSERT_EQ(t.append.calls().size(), 1u);
        // This stack address cannot be known beforehand, so it is taken from the append call, and
        // the other calls are held to it: the name is built and compared in one buffer.
        const uint32_t buffer = t.append.calls()[0].a[0];
        EXPECT_EQ(t.append.calls()[0].a[1], suffix);
        if (c.formatting) {
            EXPECT_EQ(t.format.calls()[0].a[0], buffer);
            EXPECT_EQ(t.format.calls()[0].a[1], 0x801B603Cu);
            EXPECT_EQ(t.format.calls()[0].a[2], c.value);
        } else {
            EXPECT_EQ(t.copy.calls()[0].a[0], buffer);
            EXPECT_EQ(t.copy.calls()[0].a[1], arg);
        }
        // The buffer is a local of the frame: 256 bytes below the caller's sp.
        EXPECT_LE(buffer + 256, gvda::testing::stack_top);
        // The search is linear and stops at the first match: "dup" at entry 1 takes 2 compares,
        // while a miss takes one per entry.
        const size_t compares = c.found < 0 ? c.table.size() : static_cast<size_t>(c.found) + 1;
        ASSERT_EQ(t.compare.calls().size(), compares);
        for (size_t i = 0; i < compares; ++i) {
            EXPECT_EQ(t.compare.calls()[i].a[0], buffer);
            EXPECT_EQ(t.compare.calls()[i].a[1], table + 20 * static_cast<uint32_t>(i));
        }
    }
}

TEST(Group16_113, AValueIsFormattedAsANameOnlyWhenFormattingIsOn) {
    struct Case {
        uint32_t value, on;
        bool formats;
    };
    // 0x100 has a zero low byte, so the switch has to be read as a whole word. The value 0 gives 0
    // without formatting even when the switch is on.
    for (const Case& c : {Case{42, 1, true}, Case{42, 0x100, true}, Case{0, 1, false}, Case{42, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.value << " " << c.on);
        Kit k;
        Texts t;
        k.h.rdram.write_words(format_switch, {c.on});
        k.h.args({c.value}).sets({reg::v0}).call(func_80184B84, {{0x801BA090, 16}});
        EXPECT_EQ(k.h.v0(), c.formats ? 0x801BA090u : 0u);
        ASSERT_EQ(t.format.calls().size(), c.formats ? 1u : 0u);
        if (c.formats) {
            EXPECT_EQ(t.format.calls()[0].a[0], 0x801BA090u);
            EXPECT_EQ(t.format.calls()[0].a[1], 0x801B6150u);
            EXPECT_EQ(t.format.calls()[0].a[2], c.value);
            EXPECT_EQ(text_at(k.h.rdram.data(), 0x801BA090), "#42");
        }
    }
}

TEST(Group16_113, TimersTakeTheFirstFreeOfTheir32Slots) {
    Kit k;
    // The first words are nonzero in free slots too, so a search that judged a slot by +0x00 would
    // find none free.
    for (uint32_t i = 0; i < 32; ++i) k.h.rdram.write_words(timers + 36 * i, {0xA0 + i}); // +0x00 stays
    // Slots 0 and 2 are in use; 1 is taken first, then 3, 4 ...
    k.h.rdram.write_words(timers + 0x18, {0x80500000});
    k.h.rdram.write_words(timers + 72 + 0x18, {0x80500010});
    // That leaves 30 slots, 1 and 3 to 31. The calls share one memory, so each claim fills a slot
    // that the next call has to pass over.
    std::vector<uint32_t> expected = {timers + 36};
    for (uint32_t i = 3; i < 32; ++i) expected.push_back(timers + 36 * i);
    for (size_t n = 0; n < expected.size(); ++n) {
        const uint32_t name = 0x80600000 + 16 * static_cast<uint32_t>(n);
        k.h.args({name}).sets({reg::v0}).call(func_8018CA88, {{expected[n] + 0x18, 4}});
        ASSERT_EQ(k.h.v0(), expected[n]) << n;
        EXPECT_EQ(k.h.rdram.word(expected[n] + 0x18), name);
    }
    k.h.args({0x80700000}).sets({reg::v0}).call(func_8018CA88); // the 33rd
    EXPECT_EQ(k.h.v0(), 0u);
    EXPECT_EQ(k.h.rdram.word(timers + 0x18), 0x80500000u);
    EXPECT_EQ(k.h.rdram.word(timers), 0xA0u);
}

TEST(Group16_113, TheFirstTimerOfAllFreeSlotsIsSlot0) {
    Kit k;
    k.h.args({0x80600000}).sets({reg::v0}).call(func_8018CA88, {{timers + 0x18, 4}});
    EXPECT_EQ(k.h.v0(), timers);
    EXPECT_EQ(k.h.rdram.word(timers + 0x18), 0x80600000u);
}

// func_8018CBF4 hands its name to func_8018CB34 and returns a nonzero result as it is. On 0 it
// calls func_8018D298 with a fixed address and the name; v0 is not checked in that case.
TEST(Group16_113, FindingATimerByName) {
    for (uint32_t found : {timers + 36 * 5, 0u}) {
        SCOPED_TRACE(found);
        Kit k;
        Fake<fn::func_8018CB34> find{[found](uint8_t*, velkor_context* x) { sub16::returns_v0(x, found); }};
        Fake<fn::func_8018D298> stop;
        k.h.args({0x80500020}).sets({reg::v0}).call(func_8018CBF4);
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x80500020u);
        if (found != 0) {
            EXPECT_EQ(k.h.v0(), found);
            EXPECT_TRUE(stop.calls().empty());
        } else {
            ASSERT_EQ(stop.calls().size(), 1u);
            EXPECT_EQ(stop.calls()[0].a[0], 0x801B838Cu);
            EXPECT_EQ(stop.calls()[0].a[1], 0x80500020u);
        }
    }
}

TEST(Group16_113, ScalingByPowersOfTen) {
    struct Case {
        uint32_t value;
        int32_t digits;
        uint32_t result;
    };
    // The result is value * 10^(digits - 1) modulo 2^32, or the value unchanged when digits is 1
    // or less: 7 with 3 digits is 7 * 100 = 700.
    const Case cases[] = {
        {7, 1, 7}, {7, 3, 700}, {7, 0, 7}, {7, -5, 7}, {7, 2, 70}, {0xFFFFFFFF, 2, 0xFFFFFFF6},
        {3, 11, static_cast<uint32_t>(3ull * 10000000000ull)}, // wraps in 32 bits
        {1, 33, 0},                                              // 10^32 is 0 modulo 2^32
        {5, 32, 0x80000000},                                     // 5 * 10^31: the last factor of 2 left
        {1, 0x7FFFFFFF, 0},
        {9, INT32_MIN, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " " << c.digits);
        Harness h;
        // digits travels as a register word but has to be compared as signed: -5 arrives as
        // 0xFFFFFFFB. For INT32_MIN, taking 1 off before that comparison would wrap to 0x7FFFFFFF,
        // and the result would be 0 instead of 9.
        h.args({c.value, static_cast<uint32_t>(c.digits)}).sets({reg::v0}).call(func_8018DAE4);
        EXPECT_EQ(h.v0(), c.result);
    }
}
