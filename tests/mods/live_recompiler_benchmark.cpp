// A generated mod of 100,000 instructions taken from its symbol file to finished code by the
// live code handle, in MIPS instructions per second.
#include <benchmark/benchmark.h>

#include <random>

#include "mips_asm.h"
#include "n64velkor/decoder_config.h"
#include "n64velkor/symbol_file.h"
#include "symbol_file_builder.h"
#include "velkor/mod_code_handle.h"

namespace {

using namespace mips_asm;

// Builds one synthetic mod in memory and measures how fast it goes from symbol-file bytes to
// recompiled functions. The generator lays out code words, jump tables, relocations and function
// entries so that their offsets agree, then returns the symbol file and the binary as a pair. The
// benchmark generates that pair once, before timing starts, and in each iteration reads it into a
// new context, prepares the context and constructs a code handle. The rate counts the generated
// instructions, not the table words.
constexpr std::uint32_t text_vram = 0x80400000;
constexpr std::uint32_t function_words = 1000;
constexpr std::uint32_t function_count = 100;
constexpr std::uint32_t table_entries = 8;

struct GeneratedMod {
    std::vector<std::uint8_t> syms, binary;
};

// Appends the highest byte first, the byte order of MIPS code in the binary: 0x80400014 becomes 80
// 40 00 14.
void push_be(std::vector<std::uint8_t>& out, std::uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(w >> shift));
}

// Each function: a jump-table dispatch on t1 into its body, table instructions with a forward
// branch every 10 words, and a return. The tables lie in a second section.
GeneratedMod generate() {
    // The fixed seed gives the same instruction mix on each run, so timings of two builds can be
    // compared.
    std::mt19937 rng(54);
    symbol_file_test::Builder builder;
    symbol_file_test::Section text{0, 0, text_vram, function_words * function_count * 4, 0, {}, {}};
    const std::uint32_t data_vram = text_vram + text.size;
    // The second field is the section's offset in the binary. It equals the code size, 400,000
    // bytes, because the tables are appended right after the code.
    symbol_file_test::Section data{0, text.size, data_vram, function_count * table_entries * 4, 0, {}, {}};
    std::vector<std::uint8_t> code, tables;
    const Reg scratch[] = {t0, t2, t3};
    for (std::uint32_t f = 0; f < function_count; ++f) {
        const std::uint32_t start = text_vram + f * function_words * 4;
        // The lui half adds 0x8000 before the shift because lw sign-extends its offset. Table 0 at
        // 0x80461A80 splits into 0x8046 and 0x1A80.
        const std::uint32_t table = data_vram + f * table_entries * 4;
        text.functions.emplace_back(start - text_vram, function_words * 4);
        // As linked: the words carry the table's address, the relocations name it.
        std::vector<std::uint32_t> words = {lui(t0, (table + 0x8000) >> 16), addu(t0, t0, t1),
                                            lw(t0, static_cast<std::int16_t>(table & 0xFFFF), t0), jr(t0), nop};
        // `code` does not yet hold this function, so its size is the offset of the lui, and 8
        // bytes further is the lw. Appending the words earlier would shift both relocations.
        text.relocs.push_back({static_cast<std::uint32_t>(code.size()), 5, table - data_vram, 0x80000001});
        text.relocs.push_back({static_cast<std::uint32_t>(code.size() + 8), 6, table - data_vram, 0x80000001});
        while (words.size() < function_words - 2) {
            const std::uint32_t i = static_cast<std::uint32_t>(words.size());
            // The branch at word i lands on i + 3, so the bound keeps its target inside the body,
            // before the closing jr: the last one, at 990, lands on 993.
            if (i % 10 == 0 && i + 4 < function_words - 2) {
                words.push_back(itype(5, t2, zero, 2)); // bne t2, zero, +3 words
                words.push_back(addiu(t3, t3, 1));
                continue;
            }
            const Reg rd = scratch[rng() % 3], rs = scratch[rng() % 3], rt = scratch[rng() % 3];
            switch (rng() % 6) {
            case 0: words.push_back(addu(rd, rs, rt)); break;
            case 1: words.push_back(or_(rd, rs, rt)); break;
            case 2: words.push_back(sll(rd, rt, rng() % 32)); break;
            case 3: words.push_back(addiu(rd, rs, static_cast<std::int32_t>(rng() % 2000) - 1000)); break;
            case 4: words.push_back(sw(rt, static_cast<std::int32_t>(4 * (rng() % 16)), sp)); break;
            default: words.push_back(lw(rd, static_cast<std::int32_t>(4 * (rng() % 16)), sp)); break;
            }
        }
        words.push_back(jr(ra));
        words.push_back(nop);
        // Entries point at words 5, 12, 19 and so on up to 54. Word 5 is the first after the
        // dispatch, and none of the eight is a branch's delay slot.
        for (std::uint32_t e = 0; e < table_entries; ++e) push_be(tables, start + 4 * (5 + 7 * e));
        for (std::uint32_t w : words) push_be(code, w);
    }
    builder.sections = {text, data};
    GeneratedMod mod;
    mod.binary = code;
    mod.binary.insert(mod.binary.end(), tables.begin(), tables.end());
    mod.syms = builder.build();
    return mod;
}

void BM_RecompileGeneratedMod(benchmark::State& state) {
    velkor::mods::configure_mips_decoder();
    const GeneratedMod mod = generate();
    bool good = true;
    for (auto _ : state) {
        N64Velkor::SymbolContext context;
        N64Velkor::read_symbol_file(mod.syms.data(), mod.syms.size(), mod.binary.data(), mod.binary.size(), {},
                                    context);
        velkor::mods::prepare_mod_symbol_context(context, mod.binary);
        velkor::mods::LiveRecompilerCodeHandle handle(context, velkor::mods::make_code_mod_abi(0), {}, {}, {}, false);
        // One failed iteration keeps this false, and the error is reported after the loop.
        good = good && handle.good();
        benchmark::DoNotOptimize(handle.get_function(0));
    }
    if (!good) state.SkipWithError("the generated mod did not recompile");
    // kIsRate divides the total by elapsed time: 100,000 instructions in 50 ms show as 2 million
    // per second.
    state.counters["MIPS instructions/s"] = benchmark::Counter(
        static_cast<double>(function_words) * function_count * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecompileGeneratedMod)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
