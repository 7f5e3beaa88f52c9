// Decoding throughput: identity, fields, flags and targets of a typical instruction mix, beside
// the same work on the plain nested-switch reference decoder, and the disassembly text on its own.
#include <benchmark/benchmark.h>

#include "benchmark_ratio.h"
#include "reference_decoder.h"

#include <cstdint>
#include <random>
#include <vector>

#include "mipsdec/decoder.h"

namespace {

// Compiled-code shapes (the register and immediate fields are randomised), with a few words
// of every other kind mixed in.
std::vector<std::uint32_t> instruction_mix(std::size_t count) {
    static constexpr std::uint32_t templates[] = {
        0x24000000, // addiu
        0x8C000000, // lw
        0xAC000000, // sw
        0x3C000000, // lui
        0x00000021, // addu
        0x00000025, // or
        0x00000000, // sll
        0x10000000, // beq
        0x14000000, // bne
        0x0C000000, // jal
        0x03E00008, // jr ra
        0xC4000000, // lwc1
        0x46000000, // add.s
        0x46200002, // mul.d
        0x44800000, // mtc1
        0x0000002A, // slt
    };
    std::mt19937 rng(1);
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t& word : words) {
        const std::uint32_t pick = rng() % 20;
        if (pick >= std::size(templates)) {
            word = rng();
            continue;
        }
        const std::uint32_t t = templates[pick];
        const std::uint32_t op = t >> 26;
        if (op == 0) {
            word = t | (rng() & 0x03FFF800); // rs, rt, rd
        } else if (op == 0x11) {
            word = t | (rng() & 0x001FFFC0); // ft, fs, fd
        } else if (op == 0x03) {
            word = t | (rng() & 0x03FFFFFF);
        } else if (t == 0x03E00008) {
            word = t;
        } else {
            word = t | (rng() & 0x03FFFFFF);
        }
    }
    return words;
}

void BM_Decode(benchmark::State& state) {
    const std::vector<std::uint32_t> words = instruction_mix(1 << 16);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        std::uint32_t vram = 0x80400000;
        for (std::uint32_t word : words) {
            const mipsdec::Instruction i(word, vram);
            sum += static_cast<unsigned>(i.id()) + i.rs() + i.rt() + i.rd() + i.immediate() + i.target_vram() +
                   i.is_branch() + i.writes_rd() + i.writes_rt();
            vram += 4;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_Decode);

// The same sums with the identity from the reference decoder: the baseline of the same run.
void BM_DecodeReference(benchmark::State& state) {
    const std::vector<std::uint32_t> words = instruction_mix(1 << 16);
    const mipsdec::PseudoOptions options = mipsdec::pseudo_options();
    std::uint64_t sum = 0;
    for (auto _ : state) {
        std::uint32_t vram = 0x80400000;
        for (std::uint32_t word : words) {
            const mipsdec::InstrId id = mipsdec_test::reference::decode_id(word, options);
            std::uint32_t target = 0;
            if (id == mipsdec::InstrId::j || id == mipsdec::InstrId::jal) {
                target = ((vram + 4) & 0xF0000000u) | ((word & 0x03FFFFFF) << 2);
            } else if (mipsdec::instr_is_branch(id)) {
                target = vram + 4 + (static_cast<std::uint32_t>(static_cast<std::int16_t>(word)) << 2);
            }
            sum += static_cast<unsigned>(id) + ((word >> 21) & 31) + ((word >> 16) & 31) + ((word >> 11) & 31) +
                   (word & 0xFFFF) + target +
                   mipsdec::instr_is_branch(id) + mipsdec::instr_writes_rd(id) + mipsdec::instr_writes_rt(id);
            vram += 4;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_DecodeReference);

void BM_Disassemble(benchmark::State& state) {
    const std::vector<std::uint32_t> words = instruction_mix(1 << 12);
    char text[64];
    std::size_t total = 0;
    for (auto _ : state) {
        std::uint32_t vram = 0x80400000;
        for (std::uint32_t word : words) {
            total += mipsdec::Instruction(word, vram).disassemble(text, sizeof text);
            vram += 4;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_Disassemble);

} // namespace

int main(int argc, char** argv) {
    return velkor::bench::run_with_ratios(argc, argv, {{"decode", "BM_Decode", "BM_DecodeReference", 0}},
                                          {{"decode", "BM_Decode", 65536 / 1e6, "M words/s", 100}});
}
