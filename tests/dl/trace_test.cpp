/*
 * Runs the trace tool as a separate process on JSON fixtures and compares the text it prints. A
 * fixture gives blocks of RDRAM words by address, the addresses of the microcode's text and data,
 * the start of a display list and, optionally, a raw command range or hash rows. The first test
 * rebuilds the committed fixture in code, compares the two, then traces the committed one. The
 * second writes its own fixtures to a temporary folder and alters a hash between two runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "dl_kit.h"
#include "temp_folder.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// Binary mode keeps line endings as they are, so the comparisons are byte for byte. A file that
// can't be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every common RDP command, a texture rectangle with its halves, a call and its return, then a
// raw buffer with a shaded, textured, z-buffered triangle.
nlohmann::ordered_json traceFixture() {
    RDRAMImage image(1u << 16);
    const std::string name = "RSP SW Version: 2.0D, 04-01-96";
    // Goes to 0x2800, the address the main list calls; its end command leads back to the command
    // after the call.
    ListBuilder callee;
    callee.raw(0xFB000000, 0x11223344).end();
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x00100000)
        .raw(0xFE000000, 0x00200000)
        .raw(0xFD100000, 0x00300000)
        .raw(0xFC127E03, 0xFFFFF7F8)
        .call(0x2800)
        .raw(0xFA000510, 0x10203040)
        .raw(0xF9000000, 0x50607080)
        .raw(0xF8000000, 0x90A0B0C0)
        .raw(0xF7000000, 0x00010001)
        .raw(0xF6140078, 0x00000000)
        .setTile(0xF5101000, 0x07094250)
        .raw(0xF4000000, 0x0707C07C)
        .raw(0xF3000000, 0x073FF100)
        .raw(0xF2000000, 0x0007C07C)
        .raw(0xF0000000, 0x070FC000)
        .raw(0xEF382C30, 0x00504240)
        .raw(0xEE000000, 0x80011234)
        .raw(0xED000000, 0x005003C0)
        .raw(0xEC1FFFFF, 0xF8000000 | (3u << 18) | (4u << 9) | 5u)
        .raw(0xEB000000, 0x00005566)
        .raw(0xEA000000, 0x11223344)
        .raw(0xE8000000, 0)
        .raw(0xE7000000, 0)
        .raw(0xE6000000, 0)
        .textureRect(4, 8, 64, 32, 7, 0x20, 0x40, 0x400, 0x400)
        .raw(0xE5000000 | (32u << 12) | 32u, 0)
        .raw(0xB4000000, 0)
        .raw(0xB3000000, 0x04000400)
        .fullSync()
        .end();
    // 8 edge words, 16 shade, 16 texture and 4 depth make 44, so shade starts at word 8, texture
    // at 24 and depth at 40.
    std::vector<uint32_t> triangle(44, 0);
    triangle[0] = 0x0F000000 | (2u << 16) | (1u << 19) | uint32_t(40 * 4);
    triangle[1] = (uint32_t(20 * 4) << 16) | uint32_t(10 * 4);
    triangle[2] = 30u << 16;
    triangle[4] = 10u << 16;
    triangle[5] = 1u << 15;
    triangle[8] = (100u << 16) | 50u;
    triangle[10] = 1u;
    triangle[16] = 2u << 16;
    triangle[24] = (64u << 16) | 32u;
    triangle[32] = 16u << 16;
    triangle[40] = 1u << 30;
    triangle[42] = 1u << 20;
    // Other modes without perspective first.
    std::vector<uint32_t> raw = {0x2F000000, 0};
    raw.insert(raw.end(), triangle.begin(), triangle.end());
    // A fill colour and a full sync close the buffer: 2 + 44 + 4 = 50 words.
    raw.insert(raw.end(), {0x37000000, 0x0000FFFF, 0x29000000, 0});
    nlohmann::ordered_json fixture;
    fixture["rdramSize"] = 1u << 16;
    // Host-order words as hexadecimal texts.
    auto block = [](uint32_t address, const std::vector<uint32_t>& words) {
        std::vector<std::string> texts;
        char text[16];
        for (uint32_t word : words) {
            snprintf(text, sizeof(text), "0x%08X", word);
            texts.push_back(text);
        }
        return nlohmann::ordered_json{{"address", address}, {"words", texts}};
    };
    std::vector<uint32_t> data(0x40, 0x80808080u);
    RDRAMImage named(1u << 16);
    named.writeConsoleBytes(0, name + '\n');
    // Copies whole words: 30 characters and the newline are 31 bytes, and (30 + 4) / 4 * 4 rounds
    // that up to 32.
    for (uint32_t i = 0; i < (name.size() + 4) / 4 * 4; i += 4) data[i / 4] = named.word(i);
    // The blocks must not overlap: the list has 0x800 bytes before the callee begins.
    fixture["memory"] = {block(0x1000, std::vector<uint32_t>(0x10, 0x12345678)), block(0x1800, data),
                         block(0x2000, list.words()), block(0x2800, callee.words()), block(0x3000, raw)};
    fixture["ucode"] = {{"text", 0x1000}, {"data", 0x1800}};
    fixture["list"] = 0x2000;
    // The end is exclusive and in bytes: 50 words from 0x3000 end at 0x30C8.
    fixture["raw"] = {0x3000, 0x3000 + raw.size() * 4};
    return fixture;
}

TEST(Trace, TheFixtureTracesAsTheCommittedTrace) {
    const std::string fixturePath = std::string(QELD_DL_TEST_DATA) + "/trace_fixture.json";
    // The ordered JSON type keeps keys in insertion order, so reordering the assignments in
    // traceFixture changes this text.
    EXPECT_EQ(readFile(fixturePath), traceFixture().dump(1) + "\n") << "the kit writes the committed fixture";
    velkor::test::TempFolder folder("qeld_dl_trace");
    const std::string out = (folder.path() / "trace.txt").string();
    // Error output joins the trace, so an extra message from the tool fails the comparison too.
    const std::string command = std::string(QELD_DL_TRACE) + " " + fixturePath + " > " + out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(out), readFile(std::string(QELD_DL_TEST_DATA) + "/trace_fixture.trace"));
}

TEST(Trace, InjectedRowsChooseTheTableAndAFailedDetectionWalksNothing) {
    RDRAMImage image(1u << 16);
    writeSyntheticUCode(image, 0x1000, 0x4000, 5);
    const auto hex = [](uint64_t value) {
        char text[24];
        snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(value));
        return std::string(text);
    };
    nlohmann::ordered_json fixture;
    fixture["rdramSize"] = 1u << 16;
    // 0x5000 bytes reach past both hashed prefixes, which end at 0x2390 and 0x4420.
    std::vector<uint32_t> segments(0x5000 / 4);
    std::memcpy(segments.data(), image.data(), 0x5000);
    fixture["memory"] = {{{"address", 0}, {"words", segments}}, {{"address", 0x8000}, {"words", {0xDF000000u, 0u}}}};
    fixture["ucode"] = {{"text", 0x1000}, {"data", 0x4000}};
    fixture["list"] = 0x8000;
    const GBIHashRow text = rowFromPrefix(image, 0x1000, 0x1390, {});
    const GBIHashRow data = rowFromPrefix(image, 0x4000, 0x420, {});
    fixture["rows"] = {{"text", {{{"size", 0x1390}, {"hash", hex(text.hash)}, {"descriptors", {"F3DEX2.fifo 2.08"}}}}},
                       {"data", {{{"size", 0x420}, {"hash", hex(data.hash)}, {"descriptors", {"F3DEX2.fifo 2.08"}}}}}};
    velkor::test::TempFolder folder("qeld_dl_trace_rows");
    const auto traceOf = [&](const nlohmann::ordered_json& f) {
        const std::string in = (folder.path() / "fixture.json").string(), out = (folder.path() / "out.txt").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the tool starts. Both runs reuse the same two paths.
        std::ofstream(in) << f.dump();
        EXPECT_EQ(std::system((std::string(QELD_DL_TRACE) + " " + in + " > " + out + " 2>&1").c_str()), 0);
        return readFile(out);
    };
    std::string trace = traceOf(fixture);
    EXPECT_NE(trace.find("list 0x008000 (family 7)\n008000 DF G_ENDDL"), std::string::npos) << trace;
    // Spoils the data row alone; the text row still matches, which must not be enough to choose a
    // table.
    fixture["rows"]["data"][0]["hash"] = "0x1";
    trace = traceOf(fixture);
    // Position 0 means the message opens the output. The tool still has to exit with 0 here, as
    // traceOf checks.
    EXPECT_EQ(trace.find("Unable to find a matching GBI"), 0u) << trace;
    EXPECT_NE(trace.find("no microcode table: the list is not walked\nRDP state\n"), std::string::npos) << trace;
}

} // namespace
