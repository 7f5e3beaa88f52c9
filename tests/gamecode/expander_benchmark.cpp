// Expansion speed of the compressed-block expander (func_8027F4E0) in MB/s of expanded data,
// beside a memcpy of the same output in the same run.
#include <benchmark/benchmark.h>

#include "benchmark_ratio.h"
#include "sub16/block_compressor.h"

#include "gvda/functions.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

// Offsets from 0x80000000 keep the regions apart in the 8 MiB buffer: the 1 MiB output fills
// 0x1C1000 to 0x2C1000, the stack grows down from 0x380000, and the block starts at 0x400000.
constexpr uint32_t block_at = 0x80400000;
constexpr uint32_t dest = 0x801C1000;
constexpr size_t rdram_bytes = 8u << 20;
constexpr size_t data_bytes = 1u << 20;

// Game-like data: runs of small records that repeat with changes, text, and noise.
std::vector<uint8_t> sample_data() {
    std::vector<uint8_t> data;
    // A fixed seed gives the same bytes in every run, so the speeds and the ratio stay comparable
    // between runs.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of a generator modulo a power of two repeat after short periods, so only
        // the upper half is handed out.
        return seed >> 16;
    };
    while (data.size() < data_bytes) {
        switch (next() % 3) {
        case 0: // vertex-like records: 16 bytes, a few fields changing
            for (int i = 0; i < 64; ++i) {
                const uint8_t rec[16] = {0, static_cast<uint8_t>(i), 0, 0x20, 0xFF, static_cast<uint8_t>(next()),
                                         0, 0,  0, 0,                  0x10, 0,    0x7F, 0x7F,
                                         0x7F, 0xFF};
                data.insert(data.end(), rec, rec + 16);
            }
            break;
        case 1: {
            static const char text[] = "the gate opens when every lamp of the room is lit; ";
            // The minus one leaves the terminating zero out, so each pass adds 51 bytes of text.
            for (int i = 0; i < 20; ++i) data.insert(data.end(), text, text + sizeof(text) - 1);
            break;
        }
        default:
            for (int i = 0; i < 512; ++i) data.push_back(static_cast<uint8_t>(next()));
            break;
        }
    }
    // The last run can end past data_bytes, since the size is tested only between runs; the excess
    // is cut off.
    data.resize(data_bytes);
    return data;
}

struct Fixture {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(rdram_bytes, 0);
    std::vector<uint8_t> data = sample_data();
    // Members are initialised in declaration order, so data must stay above block.
    std::vector<uint8_t> block = sub16::compress_block(data);
    velkor_context ctx{};

    Fixture() {
        for (size_t i = 0; i < block.size(); ++i) { // the console's byte order in host words
            const uint32_t physical = block_at - 0x80000000u + static_cast<uint32_t>(i);
            // Physical byte 0x400000 goes to index 0x400003 and byte 0x400003 to index 0x400000.
            rdram[(physical & ~3u) + (3 - (physical & 3))] = block[i];
        }
        // One expansion is compared with the input before any timing, so a wrong result ends the
        // program instead of yielding a speed.
        expand();
        for (size_t i = 0; i < data.size(); ++i) {
            const uint32_t physical = dest - 0x80000000u + static_cast<uint32_t>(i);
            if (rdram[(physical & ~3u) + (3 - (physical & 3))] != data[i]) {
                std::fprintf(stderr, "expanded data differs at byte %zu\n", i);
                std::exit(1);
            }
        }
    }
    void expand() {
        // Addresses are sign-extended to 64 bits, so 0x80400000 becomes 0xFFFFFFFF80400000. All
        // three registers are loaded again for each run because the expander may change them.
        ctx.gpr[4] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(block_at)));
        ctx.gpr[5] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(dest)));
        ctx.gpr[29] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(0x80380000)));
        func_8027F4E0(rdram.data(), &ctx);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Expand(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.expand();
        // This makes the compiler treat the output as read, so the writes cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
    state.counters["ratio"] = static_cast<double>(f.data.size()) / static_cast<double>(f.block.size());
}
BENCHMARK(BM_Expand);

void BM_MemcpyOutput(benchmark::State& state) {
    Fixture& f = fixture();
    // The copy leaves data here without the byte swap. That does no harm, as the constructor has
    // already made its comparison and each expansion writes the output afresh.
    uint8_t* out = f.rdram.data() + (dest - 0x80000000u);
    for (auto _ : state) {
        std::memcpy(out, f.data.data(), f.data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_MemcpyOutput);

} // namespace

int main(int argc, char** argv) {
    const double mb = static_cast<double>(data_bytes) / 1e6;
    return velkor::bench::run_with_ratios(
        argc, argv, {{"expansion against memcpy of the output", "BM_Expand", "BM_MemcpyOutput", 0}},
        {{"expansion", "BM_Expand", mb, "MB/s", 0}, {"memcpy of the output", "BM_MemcpyOutput", mb, "MB/s", 0}});
}
