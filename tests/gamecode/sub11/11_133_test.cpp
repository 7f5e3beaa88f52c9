// Files of the in-memory archive.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using scene_test::returns;

namespace {

constexpr uint32_t archive = 0x80400000;
constexpr uint32_t heap = 0x80500000;
constexpr uint32_t out = 0x80600000;

std::string text_of(uint8_t* rdram, uint32_t at) {
    std::string s;
    for (uint8_t c; (c = lbu(rdram, at)) != 0; ++at) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// An archive of named files in game memory, with fakes of the text services it calls.
struct Archive {
    Harness h;
    FatalTrap trap;
    uint32_t end = archive;
    std::vector<uint32_t> data_at;
    // Returns its argument unchanged; its calls also count the entries looked at, two when the
    // second file is opened.
    Fake<fn::func_801A5AEC> pass{[](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0)); }};
    Fake<fn::func_8018DFF0> compare{[](uint8_t* rdram, velkor_context* ctx) {
        returns(ctx, text_of(rdram, gpr(ctx, reg::a0)) == text_of(rdram, gpr(ctx, reg::a1)) ? 0 : 1);
    }};
    Fake<fn::func_8018E098> contains{[](uint8_t* rdram, velkor_context* ctx) {
        returns(ctx, text_of(rdram, gpr(ctx, reg::a0)).find(text_of(rdram, gpr(ctx, reg::a1))) != std::string::npos);
    }};
    uint32_t next_handle = heap;
    // The lambda keeps this, so an Archive must stay where it was built. Handles are 0x60 apart,
    // which leaves room for the 84 bytes asked for.
    Fake<fn::func_8019BD58> allocate{[this](uint8_t*, velkor_context* ctx) {
        returns(ctx, next_handle);
        next_handle += 0x60;
    }};
    Archive() {
        h.rdram.write_words(0x801BA320, {archive});
        menu_test::plant_text(h.rdram, 0x801B8544, "r");
        menu_test::plant_text(h.rdram, 0x801B8548, "b");
    }
    // An entry is a size word, 0x40 bytes for the name with its terminator, and then the data,
    // with no padding before the next entry. After cube with its three bytes the next entry starts
    // at 0x80400047, so size words can lie at odd addresses.
    void file(const std::string& name, const std::string& data) {
        h.rdram.write_words(end, {static_cast<uint32_t>(data.size())});
        menu_test::plant_text(h.rdram, end + 4, name);
        data_at.push_back(end + 0x44);
        h.rdram.write(end + 0x44, std::vector<uint8_t>(data.begin(), data.end()));
        end += 0x44 + static_cast<uint32_t>(data.size());
    }
    // A zero size word ends the directory, so this comes after the last file(). For the same
    // reason a file with empty data would hide the entries behind it.
    void close() {
        h.rdram.write_words(end, {0});
    }
    uint32_t open(const std::string& name, const std::string& mode) {
        menu_test::plant_text(h.rdram, 0x80610000, name);
        menu_test::plant_text(h.rdram, 0x80610100, mode);
        h.args({0x80610000, 0x80610100}).sets({reg::v0}).call(func_8018E16C, {{heap, 0x1000}});
        return h.v0();
    }
};

} // namespace

TEST(Group11_133, OpeningFindsTheNamedFile) {
    Archive a;
    a.file("cube", "abc");
    a.file("ball", "0123456789");
    a.close();
    const uint32_t f = a.open("ball", "rb");
    EXPECT_EQ(f, heap);
    // In the handle, 0x08 is the data address, 0x50 the size, 0x04 the read position and 0x0C the
    // flags. In the flags r sets 1 and b sets 2, so rb gives 3 and w leaves 0.
    EXPECT_EQ(a.h.rdram.word(f + 0x08), a.data_at[1]);
    EXPECT_EQ(a.h.rdram.word(f + 0x50), 10u);
    EXPECT_EQ(a.h.rdram.word(f + 0x04), 0u);
    EXPECT_EQ(a.h.rdram.word(f + 0x0C), 3u);
    EXPECT_EQ(a.allocate.calls()[0].a[0], 84u);
    EXPECT_EQ(a.pass.calls().size(), 2u);
    const uint32_t g = a.open("cube", "w");
    EXPECT_EQ(a.h.rdram.word(g + 0x0C), 0u);
    EXPECT_EQ(a.h.rdram.word(g + 0x08), a.data_at[0]);
    const uint32_t k = a.open("cube", "b");
    EXPECT_EQ(a.h.rdram.word(k + 0x0C), 2u);
}

// A missing name and an archive that ends at once give the same report, while a found file with no
// block for its handle gives another.
TEST(Group11_133, AMissingNameOrAFirstEmptyEntryIsFatal) {
    Archive a;
    a.file("cube", "abc");
    a.close();
    menu_test::plant_text(a.h.rdram, 0x80610000, "none");
    a.h.args({0x80610000, 0x80610100});
    const auto missing = menu_test::fatal_of([&] { a.h.call(func_8018E16C); });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->format, 0x801B84FCu);
    EXPECT_EQ(missing->a1, 0x80610000u);
    Archive empty;
    empty.close();
    menu_test::plant_text(empty.h.rdram, 0x80610000, "cube");
    empty.h.args({0x80610000, 0x80610100});
    EXPECT_FATAL(empty.h.call(func_8018E16C), 0x801B84FC);
    Archive full;
    full.file("cube", "abc");
    full.close();
    Fake<fn::func_8019BD58> none([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    menu_test::plant_text(full.h.rdram, 0x80610000, "cube");
    full.h.args({0x80610000, 0x80610100});
    EXPECT_FATAL(full.h.call(func_8018E16C), 0x801B851C);
}

TEST(Group11_133, ASizeRunningPastTheConsoleMemoryEndsTheDirectory) {
    Archive a;
    // The name matches, so only the size can rule the entry out: 0x80400044 + 0x7FFFFFF0 passes 32
    // bits and would wrap to 0x00400034.
    a.h.rdram.write_words(archive, {0x7FFFFFF0});
    menu_test::plant_text(a.h.rdram, archive + 4, "cube");
    menu_test::plant_text(a.h.rdram, 0x80610000, "cube");
    a.h.args({0x80610000, 0x80610100});
    EXPECT_FATAL(a.h.call(func_8018E16C), 0x801B84FC);
    // A base outside memory finds nothing and reads nothing there.
    Archive b;
    b.h.rdram.write_words(0x801BA320, {0});
    menu_test::plant_text(b.h.rdram, 0x80610000, "cube");
    b.h.args({0x80610000, 0x80610100});
    EXPECT_FATAL(b.h.call(func_8018E16C), 0x801B84FC);
}

TEST(Group11_133, ReadsStopAtTheEndOfTheFile) {
    Archive a;
    a.file("data", "ABCDEFGHIJKLMN");
    a.close();
    const uint32_t f = a.open("data", "r");
    struct Step {
        uint32_t count;
        int32_t got;
        std::string bytes;
    };
    for (const Step& s : {Step{10, 10, "ABCDEFGHIJ"}, Step{10, 4, "KLMN"}, Step{10, -1, ""}}) {
        // The filler shows that a read stores neither a terminator nor bytes past those it counts.
        a.h.rdram.write(out, std::vector<uint8_t>(12, '.'));
        // The second argument is the byte count, and the 99 is not multiplied in. With 14 bytes in
        // the file the reads give 10, then 4, then -1.
        a.h.args({out, s.count, 99, f}).sets({reg::v0}).call(func_8018E37C, {{out, 16}, {f, 0x60}});
        EXPECT_EQ(static_cast<int32_t>(a.h.v0()), s.got);
        EXPECT_EQ(a.h.rdram.read(out, s.bytes.size()), std::vector<uint8_t>(s.bytes.begin(), s.bytes.end()));
        EXPECT_EQ(a.h.rdram.byte(out + static_cast<uint32_t>(s.bytes.size())), '.');
    }
    // The value 4 in the flags marks the end of the file, and the position stays at 14 after the
    // read that found nothing.
    EXPECT_EQ(a.h.rdram.word(f + 0x0C) & 4, 4u);
    EXPECT_EQ(a.h.rdram.word(f + 0x04), 14u);
    a.h.args({f}).sets({reg::v0}).call(func_8018E4C4);
    EXPECT_EQ(a.h.v0(), 14u);
}

TEST(Group11_133, SmallFileRoutines) {
    Harness h;
    constexpr uint32_t f = heap;
    h.rdram.write_words(f + 0x0C, {0x3});
    h.args({f}).call(func_8018E14C, {{f, 0x60}});
    EXPECT_EQ(h.rdram.word(f + 0x0C), 0x7u);
    h.args({0x1234}).sets({reg::v0}).call(func_8018E4A8);
    EXPECT_EQ(h.v0(), 0x1234u);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x1234u);
    // 0x10A has 10 in its low byte and still gives 0, so the whole word is compared.
    for (const auto& [c, want] : {std::pair{10u, 1u}, {13u, 1u}, {12u, 0u}, {14u, 0u}, {0u, 0u}, {0x10Au, 0u}}) {
        h.args({c}).sets({reg::v0}).call(func_8018E4E0);
        EXPECT_EQ(h.v0(), want) << c;
    }
}

namespace {

// The line reader over a file of the archive, with the real read and line-end test.
struct Lines : Archive {
    uint32_t f = 0;
    explicit Lines(const std::string& data) {
        file("text", data);
        close();
        f = open("text", "r");
    }
    std::pair<int32_t, std::string> line(uint32_t limit) {
        // Refilled for each line, so a missing terminator would show up as # in the text.
        h.rdram.write(out, std::vector<uint8_t>(300, '#'));
        h.args({out, limit, f}).sets({reg::v0}).call(func_8018E518, {{out, 300}, {f, 0x60}});
        return {static_cast<int32_t>(h.v0()), text_of(h.rdram.data(), out)};
    }
};

} // namespace

TEST(Group11_133, LinesSkipEmptyLinesAndEndAtLineEndsOr0xFF) {
    // The count is the text length plus one, so first gives 6. That line ends at the carriage
    // return, and the newline after it is skipped as an empty line. The \xFF escape stops at t,
    // which is no hex digit; a word beginning with a to f would be drawn into it.
    Lines l("\n\nfirst\r\nsecond\xFFthird");
    EXPECT_EQ(l.line(255), (std::pair<int32_t, std::string>{6, "first"}));
    EXPECT_EQ(l.line(255), (std::pair<int32_t, std::string>{7, "second"}));
    EXPECT_EQ(l.line(255), (std::pair<int32_t, std::string>{6, "third"}));
    EXPECT_EQ(l.line(255), (std::pair<int32_t, std::string>{1, ""}));
    EXPECT_EQ(l.h.rdram.byte(out), 0u);
}

// The limit leaves out the terminator: 255 characters count 256, the other 45 count 46, and none
// is lost between the pieces. The newline ends the second piece, so the next call gives end.
TEST(Group11_133, ALongLineIsReadInPiecesOfTheLimit) {
    const std::string longer(300, 'x');
    Lines l(longer + "\nend");
    const auto [n, first] = l.line(255);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(first, std::string(255, 'x'));
    const auto [m, rest] = l.line(255);
    EXPECT_EQ(m, 46);
    EXPECT_EQ(rest, std::string(45, 'x'));
    EXPECT_EQ(l.line(255).second, "end");
}
