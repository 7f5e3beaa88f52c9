/*
 * Feeds symbol files made by Builder to read_symbol_file and checks the status, the printed text
 * and the resulting SymbolContext. The read() helper runs the reader with stdout captured, against
 * a binary whose bytes equal their own offsets and a single known game section. One test checks a
 * file with every block filled in; further tests damage such a file, through the builder or in its
 * finished bytes, and expect a rejection that leaves the context empty. The expected numbers
 * depend on full_file(), so a change there has to be followed here.
 */
#include "n64velkor/symbol_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "symbol_file_builder.h"

namespace {

using N64Velkor::SymbolContext;
using N64Velkor::SymbolFileStatus;
using symbol_file_test::Builder;
using symbol_file_test::full_file;
using symbol_file_test::Section;

// The key is a ROM address and 5 the section index it resolves to, so a relocation against 0x1000
// ends up with target_section 5.
const N64Velkor::SectionsByRom game_sections = {{0x1000, 5}};
// The last function of full_file() starts at 0x20 and ends at 0x30, so a binary one byte shorter
// is already too small.
constexpr std::size_t binary_size = 0x30;

// Each byte holds its own offset, which makes expected words easy to derive: offset 0x2C gives 2C
// 2D 2E 2F, read little-endian as 0x2F2E2D2C. Values would repeat past 256 bytes.
std::vector<std::uint8_t> binary(std::size_t size = binary_size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; i++) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

struct Read {
    SymbolFileStatus status;
    std::string out;
};

// The context belongs to the caller, so a test can put old data in it first and see whether a
// failed read clears it.
Read read(const std::vector<std::uint8_t>& syms, SymbolContext& context,
          const std::vector<std::uint8_t>& code = binary()) {
    testing::internal::CaptureStdout();
    const SymbolFileStatus status = N64Velkor::read_symbol_file(syms.data(), syms.size(), code.data(), code.size(),
                                                                game_sections, context);
    // The reader's lines may still sit in stdio's buffer; without the flush they could be absent
    // from the captured text.
    std::fflush(stdout);
    return {status, testing::internal::GetCapturedStdout()};
}

// Names the containers one by one, so a container added to SymbolContext goes unchecked until it
// is listed here.
bool is_empty(const SymbolContext& c) {
    return c.symbol_names.empty() && c.sections.empty() && c.functions.empty() && c.functions_by_vram.empty() &&
           c.dependency_names.empty() && c.dependency_index_by_name.empty() && c.imports.empty() &&
           c.dependency_events.empty() && c.dependency_events_by_name.empty() && c.imports_by_name.empty() &&
           c.replacements.empty() && c.exports.empty() && c.callbacks.empty() && c.events.empty() &&
           c.hooks.empty() && c.code_bytes.empty();
}

// Overwrites four bytes in place, lowest byte first: 6 at offset 48 becomes 06 00 00 00. The
// vector doesn't grow, so at + 4 must not exceed its size.
void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(SymbolFile, ReadsEveryBlock) {
    Builder b = full_file();
    SymbolContext c;
    const Read r = read(b.build(), c);
    ASSERT_EQ(r.status, SymbolFileStatus::ok) << r.out;
    EXPECT_EQ(r.out, "");

    ASSERT_EQ(c.sections.size(), 2u);
    EXPECT_EQ(c.sections[1].name, "mod_section_1");
    EXPECT_TRUE(c.sections[0].relocatable);
    EXPECT_FALSE(c.sections[0].fixed_address);
    EXPECT_TRUE(c.sections[1].fixed_address && c.sections[1].globally_loaded);
    EXPECT_EQ(c.sections[0].bss_size, 0x10u);

    // Sorted by address, the two at 0x80400000 in file order.
    const auto& relocs = c.sections[0].relocs;
    ASSERT_EQ(relocs.size(), 3u);
    EXPECT_EQ(relocs[0].address, 0x80400000u);
    EXPECT_EQ(relocs[0].target_section, N64Velkor::event_section);
    EXPECT_EQ(relocs[0].symbol_index, 3u);
    EXPECT_EQ(relocs[0].target_section_offset, 0u);
    EXPECT_TRUE(relocs[0].reference);
    EXPECT_EQ(relocs[1].target_section, 5u); // the game section at rom 0x1000
    EXPECT_EQ(relocs[1].target_section_offset, 0x10u);
    EXPECT_TRUE(relocs[1].reference);
    EXPECT_EQ(relocs[1].type, 6u);
    EXPECT_EQ(relocs[2].address, 0x80400004u);
    EXPECT_EQ(relocs[2].target_section, 1u);
    // A relocation to one of the file's own sections is not a reference; those to events, imports
    // and game sections are.
    EXPECT_FALSE(relocs[2].reference);
    const auto& import_reloc = c.sections[1].relocs.at(0);
    EXPECT_EQ(import_reloc.target_section, N64Velkor::import_section);
    EXPECT_TRUE(import_reloc.reference);

    // Functions count across sections; words keep the file's byte order.
    ASSERT_EQ(c.functions.size(), 3u);
    EXPECT_EQ(c.functions[0].words, (std::vector<std::uint32_t>{0x03020100, 0x07060504}));
    // A function without words still takes index 1, which is why the first function of the next
    // section has index 2.
    EXPECT_TRUE(c.functions[1].words.empty());
    EXPECT_EQ(c.functions[2].rom, 0x20u);
    EXPECT_EQ(c.functions[2].vram, 0x80500000u);
    EXPECT_EQ(c.functions[2].section_index, 1u);
    EXPECT_EQ(c.functions[2].words.back(), 0x2F2E2D2Cu); // ends exactly at the binary's end
    EXPECT_EQ(c.functions[2].name, "export_f");
    EXPECT_EQ(c.functions_by_vram.at(0x80400008), (std::vector<std::size_t>{1}));

    EXPECT_EQ(c.dependency_names, (std::vector<std::string>{"dep_a"}));
    EXPECT_EQ(c.imports.at(0).name, "imp_f");
    // The outer index is the dependency and the inner map gives the position in the flat imports
    // list; dependency events are looked up the same way.
    EXPECT_EQ(c.imports_by_name.at(0).at("imp_f"), 0u);
    EXPECT_EQ(c.dependency_events_by_name.at(0).at("ev_x"), 0u);
    EXPECT_EQ(c.replacements.at(0).original_vram, 0x80001000u);
    // An export is stored as a function index; its name goes to the function itself, checked above
    // as export_f.
    EXPECT_EQ(c.exports, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(c.callbacks.at(0).function_index, 1u);
    ASSERT_EQ(c.events.size(), 2u);
    // An event's symbol pairs the special event_section with the event's position in the events
    // list, here the second one.
    EXPECT_EQ(c.symbol_names.at("my_ev"), (std::pair<std::uint16_t, std::uint64_t>{N64Velkor::event_section, 1}));
    EXPECT_EQ(c.hooks.at(0).original_vram, 0x80001234u);
    EXPECT_EQ(c.hooks.at(0).flags, 1u);
}

TEST(SymbolFile, AnEmptyFileReadsAsAnEmptyContext) {
    Builder b;
    SymbolContext c;
    const std::vector<std::uint8_t> bytes = b.build();
    // Twelve bytes and ten 4-byte fields, 12 + 40 = 52, make up a file that has a header and no
    // blocks.
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(read(bytes, c).status, SymbolFileStatus::ok);
    EXPECT_TRUE(is_empty(c));
}

// One damaged input and its expected result. `change` edits the builder before the file is built,
// `bytes` edits the finished file, and `binary` sets the size of the code binary. The last two
// have defaults, so rows that damage only the builder can leave them out.
struct Case {
    const char* what;
    std::function<void(Builder&)> change;
    SymbolFileStatus status;
    std::string out;
    std::function<void(std::vector<std::uint8_t>&)> bytes = nullptr;
    std::size_t binary = binary_size;
};

TEST(SymbolFile, RejectsEachFaultWithItsLineAndAnEmptyContext) {
    // For rows whose damage is done in the finished bytes or by the binary's size, where the
    // builder stays as it is.
    const auto same = [](Builder&) {};
    // An empty text means that the reader must print nothing. Several rows sit right at a limit: a
    // name at 30 of size 3 ends at 33, one past the 32 bytes of string data. The wrapping name
    // matters because 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would pass a check made on the
    // truncated sum. Local section targets carry the top bit, so 0x80000002 means section 2 when
    // only 0 and 1 exist. Two functions of 0x20 bytes at offset 0 each fit in 0x30, but together
    // they claim 0x40.
    const std::vector<Case> cases = {
        {"short", same, SymbolFileStatus::bad_magic, "", [](auto& v) { v.resize(11); }},
        {"magic", same, SymbolFileStatus::bad_magic, "", [](auto& v) { v[3] = 'X'; }},
        {"version", [](Builder& b) { b.version = 2; }, SymbolFileStatus::bad_version, ""},
        {"string size 6", same, SymbolFileStatus::bad_contents, "String data size of 6 is not a multiple of 4\n",
         [](auto& v) { put_u32(v, 48, 6); }},
        {"trailing byte", same, SymbolFileStatus::bad_contents, "", [](auto& v) { v.push_back(0); }},
        {"flags 1", [](Builder& b) { b.sections[1].flags = 1; }, SymbolFileStatus::bad_contents,
         "Fixed address sections that aren't globally loaded aren't currently supported\n"},
        {"flags 2", [](Builder& b) { b.sections[1].flags = 2; }, SymbolFileStatus::bad_contents,
         "A globally loaded section must have a fixed address\n"},
        {"function offset", [](Builder& b) { b.sections[1].functions[0].first = 2; }, SymbolFileStatus::bad_contents,
         "Function 0 in section 1 file offset is not a multiple of 4\n"},
        {"function size", [](Builder& b) { b.sections[0].functions[1].second = 6; }, SymbolFileStatus::bad_contents,
         "Function 1 in section 0 size is not a multiple of 4\n"},
        {"local section = count", [](Builder& b) { b.sections[0].relocs[2].target_section = 0x80000002; },
         SymbolFileStatus::bad_contents, "Reloc 2 in section 0 references local section 2, but only 2 exist\n"},
        {"unknown game rom", [](Builder& b) { b.sections[1].relocs[0].target_section = 0x2000; },
         SymbolFileStatus::bad_contents,
         "Reloc 0 in section 1 has a target section vrom (00002000) that doesn't match any original section\n"},
        {"name wraps in 32 bits", [](Builder& b) { b.dependencies[0] = {0xFFFFFFF0, 0x20}; },
         SymbolFileStatus::bad_contents,
         "Dependency 0 has a name start of 4294967280 and size of 32, which extend beyond the string data's total "
         "size of 32\n"},
        {"event name", [](Builder& b) { b.events[1] = {30, 3}; }, SymbolFileStatus::bad_contents,
         "Event 1 has a name start of 30 and size of 3, which extend beyond the string data's total size of 32\n"},
        {"import dependency", [](Builder& b) { b.imports[0].index = 1; }, SymbolFileStatus::bad_contents,
         "Import 0 belongs to dependency 1, but only 1 dependencies were specified\n"},
        {"dependency event dependency", [](Builder& b) { b.dependency_events[0].index = 1; },
         SymbolFileStatus::bad_contents, ""},
        {"double export", [](Builder& b) { b.exports.push_back({b.exports[0].name, 2}); },
         SymbolFileStatus::bad_contents, "Function 2 is exported twice (export_f and export_f)\n"},
        {"export index", [](Builder& b) { b.exports[0].index = 3; }, SymbolFileStatus::bad_contents,
         "Export 0 has a function index of 3, but the symbol file only has 3 functions\n"},
        {"replacement index", [](Builder& b) { b.replacements[0][0] = 3; }, SymbolFileStatus::bad_contents,
         "Replacement 0 has a function index of 3, but the symbol file only has 3 functions\n"},
        {"hook index = function count", [](Builder& b) { b.hooks[0][0] = 3; }, SymbolFileStatus::bad_contents,
         "Hook 0 has a function index of 3, but the symbol file only has 3 functions\n"},
        {"callback event", [](Builder& b) { b.callbacks[0].first = 1; }, SymbolFileStatus::bad_contents,
         "Callback 0 is connected to dependency event 1, but only 1 dependency events were specified\n"},
        {"callback function", [](Builder& b) { b.callbacks[0].second = 3; }, SymbolFileStatus::bad_contents,
         "Callback 0 uses function 3, but only 3 functions were specified\n"},
        {"function one byte past the binary", same, SymbolFileStatus::code_outside_binary, "", nullptr,
         binary_size - 1},
        {"section one byte past the binary", [](Builder& b) { b.sections[0].size = 0x31; },
         SymbolFileStatus::code_outside_binary, ""},
        {"functions sharing bytes past the binary's size",
         [](Builder& b) { b.sections[0].functions = {{0, 0x20}, {0, 0x20}}; }, SymbolFileStatus::code_outside_binary,
         ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new builder for each row keeps one row's damage out of the next.
        Builder b = full_file();
        test.change(b);
        std::vector<std::uint8_t> bytes = b.build();
        // An empty std::function tests false, and calling it would throw, so rows without a byte
        // edit skip this step.
        if (test.bytes) test.bytes(bytes);
        SymbolContext c;
        c.exports = {7}; // a failed read leaves no trace of the context before it either
        const Read r = read(bytes, c, binary(test.binary));
        EXPECT_EQ(r.status, test.status);
        EXPECT_EQ(r.out, test.out);
        EXPECT_TRUE(is_empty(c));
    }
}

TEST(SymbolFile, TruncationAtEveryBlockBoundaryIsRejected) {
    Builder b = full_file();
    const std::vector<std::uint8_t> bytes = b.build();
    // Without a lower bound, an empty or shortened boundary list would let the loop below pass
    // while testing little or nothing.
    ASSERT_GE(b.boundaries.size(), 14u);
    for (const auto& [offset, message] : b.boundaries) {
        SCOPED_TRACE(offset);
        SymbolContext c;
        // The copy ends just before the byte at `offset`. Each boundary carries the text expected
        // for that cut, so the test also pins which block is reported as unreadable.
        const Read r = read({bytes.begin(), bytes.begin() + offset}, c);
        EXPECT_EQ(r.status, SymbolFileStatus::bad_contents);
        EXPECT_EQ(r.out, message);
        EXPECT_TRUE(is_empty(c));
    }
}

// Gives the peak resident memory of the process, which Linux reports in kilobytes. The peak
// doesn't fall when memory is freed, so a difference of two readings shows how far it was pushed
// up in between.
long max_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(SymbolFile, HugeCountsAreRejectedBeforeAnythingIsReserved) {
    const long before = max_rss_kb();
    // These are nine of the ten header fields; the tenth, at 48, is the string data size and has
    // its own row in the table above.
    for (std::size_t count_field : {12, 16, 20, 24, 28, 32, 36, 40, 44}) {
        SCOPED_TRACE(count_field);
        Builder b;
        std::vector<std::uint8_t> bytes = b.build();
        // Eight bytes after the 52-byte header give the reader some data, though far too little
        // for the claimed count.
        bytes.resize(60);
        put_u32(bytes, count_field, 0xFFFFFFFF);
        SymbolContext c;
        EXPECT_EQ(read(bytes, c).status, SymbolFileStatus::bad_contents);
        EXPECT_TRUE(is_empty(c));
    }
    // A section claiming 2^32 - 1 functions and relocations.
    Builder b;
    b.sections = {Section{}};
    std::vector<std::uint8_t> bytes = b.build();
    // The first section record follows the header directly, with its function count at +20 and its
    // relocation count at +24.
    put_u32(bytes, 52 + 20, 0xFFFFFFFF);
    put_u32(bytes, 52 + 24, 0xFFFFFFFF);
    SymbolContext c;
    // The count 0xFFFFFFFF appears as -1 because the message prints it as a signed number.
    EXPECT_EQ(read(bytes, c).out, "Failed to read funcs (count: -1)\n");
    // Functions are read before relocations, so their count has to be valid before the relocation
    // count is reached.
    put_u32(bytes, 52 + 20, 0);
    EXPECT_EQ(read(bytes, c).out, "Failed to read relocs (count: -1)\n");
    // The limit is 50 MiB. Filling 2^32 - 1 entries of even one byte each would take about 4 GiB.
    EXPECT_LT(max_rss_kb() - before, 50 * 1024);
}

} // namespace
