// The decoder against a committed reference disassembly (make_corpus.py).
#include "mipsdec/decoder.h"

#include <gtest/gtest.h>

#include "recompiler_options.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t corpus_base = 0x80100000;

// The reference prints bare o32 names for general registers.
const std::set<std::string>& reference_gpr_names() {
    static const std::set<std::string> names = {
        "zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
        "s0",   "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};
    return names;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

// Rewrites "L_XXXXXXXX" labels as "0x..." without leading zeros and lower-cases the text.
std::string lower_hex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "L_") == 0 && i + 10 <= text.size() &&
            text.find_first_not_of("0123456789ABCDEF", i + 2) >= i + 10) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "0x%lx", std::stoul(text.substr(i + 2, 8), nullptr, 16));
            out += buffer;
            i += 10;
        } else {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            ++i;
        }
    }
    return out;
}

// Our disassembly in the reference's shape: "mnemonic op,op,op" with hex in lower case.
std::string normalised_ours(const mipsdec::Instruction& instruction) {
    const std::string text = instruction.disassemble();
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return text;
    std::string operands = text.substr(text.find_first_not_of(' ', space));
    std::string compact;
    for (char c : operands) {
        if (c != ' ') compact += c;
    }
    return text.substr(0, space) + " " + lower_hex(compact);
}

// Maps one operand of the reference to our spelling of it.
std::string map_operand(const std::string& operand) {
    const std::size_t paren = operand.find('(');
    if (paren != std::string::npos) {
        const std::string base = operand.substr(paren + 1, operand.size() - paren - 2);
        return operand.substr(0, paren) + "(" + map_operand(base) + ")";
    }
    if (operand == "s8") return "$fp";
    if (operand == "c1_fir") return "$0";
    if (operand == "c1_fcsr") return "$31";
    if (reference_gpr_names().count(operand)) return "$" + operand;
    return lower_hex(operand);
}

// The reference line in our shape. Where the reference and the decoder legitimately differ,
// this says how:
// - ".word" and the generic "c0"/"c1" forms are reserved encodings, "invalid" here; so are
//   jalx, cfc0, ctc0 and wait, which the reference accepts for this machine but the R4300
//   does not have. The generic COP2 operation "c2" is our "cop2".
// - The reference prints some aliases even without aliases: neg, dneg, dnegu and dli. The
//   decoder reports b (beq $zero, $zero) and nop (the zero word) as the recompiler wants.
std::string normalised_reference(std::uint32_t word, const std::string& line) {
    const std::size_t space = line.find(' ');
    std::string mnemonic = line.substr(0, space);
    std::vector<std::string> operands;
    if (space != std::string::npos) operands = split(line.substr(space + 1), ',');

    static const std::set<std::string> invalid = {".word", "c0", "c1", "jalx", "cfc0", "ctc0", "wait"};
    if (invalid.count(mnemonic)) return "invalid";
    if (mnemonic == "c2") mnemonic = "cop2";
    if (word == 0) return "nop";
    if (mnemonic == "beq" && operands.size() == 3 && operands[0] == "zero" && operands[1] == "zero") {
        mnemonic = "b";
        operands.erase(operands.begin(), operands.begin() + 2);
    }
    static const std::map<std::string, std::string> negations = {{"neg", "sub"}, {"dneg", "dsub"},
                                                                  {"dnegu", "dsubu"}};
    if (auto it = negations.find(mnemonic); it != negations.end() && operands.size() == 2) {
        mnemonic = it->second;
        operands.insert(operands.begin() + 1, "zero");
    }
    if (mnemonic == "dli" && operands.size() == 2) {
        mnemonic = "ori";
        operands.insert(operands.begin() + 1, "zero");
    }
    std::string out = mnemonic;
    for (std::size_t i = 0; i < operands.size(); ++i) out += (i == 0 ? " " : ",") + map_operand(operands[i]);
    return out;
}

struct CorpusEntry {
    std::uint32_t word;
    std::string text;
};

std::vector<CorpusEntry> read_corpus() {
    std::ifstream in(MIPSDEC_CORPUS_PATH);
    std::vector<CorpusEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        entries.push_back({static_cast<std::uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16)), line.substr(9)});
    }
    return entries;
}

class Corpus : public mipsdec_test::RecompilerOptions {};

TEST_F(Corpus, EveryWordAgreesWithTheReference) {
    const std::vector<CorpusEntry> corpus = read_corpus();
    ASSERT_GT(corpus.size(), 20000u) << "corpus missing at " << MIPSDEC_CORPUS_PATH;
    std::set<mipsdec::InstrId> seen;
    int mismatches = 0;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const auto vram = static_cast<std::uint32_t>(corpus_base + 4 * i);
        const mipsdec::Instruction instruction(corpus[i].word, vram);
        seen.insert(instruction.id());
        const std::string expected = normalised_reference(corpus[i].word, corpus[i].text);
        const std::string actual = normalised_ours(instruction);
        if (expected != actual && ++mismatches <= 40) {
            ADD_FAILURE() << std::hex << corpus[i].word << ": reference \"" << corpus[i].text << "\" -> \""
                          << expected << "\", decoder \"" << actual << "\"";
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Every identity but the pseudo-instructions that the recompiler's settings switch off
    // appears in the corpus.
    const std::set<mipsdec::InstrId> switched_off = {mipsdec::InstrId::bal, mipsdec::InstrId::beqz,
                                                     mipsdec::InstrId::bnez, mipsdec::InstrId::move,
                                                     mipsdec::InstrId::not_};
    for (std::size_t i = 0; i < mipsdec::instr_id_count; ++i) {
        const auto id = static_cast<mipsdec::InstrId>(i);
        if (!switched_off.count(id)) {
            EXPECT_TRUE(seen.count(id)) << mipsdec::instr_name(id) << " not covered";
        }
    }
}

} // namespace
