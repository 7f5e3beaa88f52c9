// The code stages of loading one large mod: a 4 MiB binary with 10,000 32-bit relocations
// and 1,000 replaced game functions, precompiled code found by hash. A memcpy of the binary
// into RDRAM is the anchor; the stages together should stay under 10 ms.
#include "mod_test_support.h"
#include "symbol_file_builder.h"

#include "velkor/mod_code_handle.h"
#include "velkor/mod_context.h"
#include "velkor/overlays.h"
#include "velkor/platform/virtual_memory.h"
#include "velkor/runtime.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using namespace velkor::mods;

// The data section built in Setup takes what these 1,000 functions leave of the binary. At 8 bytes
// each they fill 8,000 bytes, so 4,194,304 - 8,000 = 4,186,304 bytes remain for the relocations.
constexpr size_t function_count = 1000;
constexpr size_t reloc_count = 10000;
constexpr uint32_t binary_size = 4u << 20;
constexpr uint32_t code_size = function_count * 8;
constexpr uint32_t game_rom = 0x1000;
constexpr uint32_t game_vram = 0x80300000;

// Each N gives a function with its own address and its own body. noipa keeps the compiler from
// inlining, cloning or folding these functions, so the table below holds 1,000 separate targets
// for the mod to replace.
template <size_t N> [[gnu::noipa, gnu::aligned(16)]] void game_function(uint8_t*, velkor_context* ctx) {
    ctx->gpr[2] = N;
}

template <size_t... I> std::array<velkor::FuncEntry, sizeof...(I)> game_entries(std::index_sequence<I...>) {
    return {{{game_function<I>, uint32_t(I * 16), 16}...}};
}

std::array<velkor::FuncEntry, function_count> game_functions = game_entries(std::make_index_sequence<function_count>{});
std::array<velkor::SectionTableEntry, 1> game_sections = {
    {{game_rom, game_vram, function_count * 16, 0, game_functions.data(), game_functions.size(), nullptr, 0, 0}}};

void replacement(uint8_t*, velkor_context* ctx) { ctx->gpr[2] = 0; }
// Empty until Setup fills it. The record below stores only the pointer, so filling the array later
// still reaches it, and these arrays must live as long as the record.
std::array<velkor_func_t*, function_count> record_functions;
velkor_func_t* record_imports[1];
velkor_func_t* record_references[1];
uint32_t record_event_base = 0;
int32_t* record_reference_sections = nullptr;
int32_t record_sections[2];
const PrecompiledCodeRecord record{function_count,    record_functions.data(),    record_imports, record_references,
                                   &record_event_base, &record_reference_sections, record_sections};

// Inputs shared by the benchmarks: the game's section table, the mod's files on disk and the RDRAM
// block.
struct Setup {
    velkor::test::TempFolder folder{"velkor_mod_bench"};
    std::vector<uint8_t> syms;
    std::vector<uint8_t> binary = std::vector<uint8_t>(binary_size);
    uint8_t* rdram = nullptr;

    Setup() {
        velkor::overlays::register_overlays({game_sections.data(), game_sections.size(), game_sections.size()}, {});
        velkor::overlays::init_overlays();
        record_functions.fill(replacement);

        symbol_file_test::Builder b;
        // The two sections split the binary without a gap: code takes the first 8,000 bytes and
        // data starts where code ends.
        symbol_file_test::Section code{0, 0, 0x80400000, code_size, 0};
        symbol_file_test::Section data{0, code_size, 0x80500000, binary_size - code_size, 0};
        for (uint32_t i = 0; i < function_count; ++i) {
            code.functions.emplace_back(i * 8, 8);
            // Mod function i replaces game function i. For the last one, i = 999, the mod offset
            // is 7,992 and the game address is 0x80300000 + 15,984 = 0x80303E70.
            b.replacements.push_back({i, game_rom, game_vram + i * 16, 0});
        }
        // The last relocation lies at 9,999 * 400 = 3,999,600, still inside the data section.
        // Raising reloc_count or the step must keep that true.
        for (uint32_t i = 0; i < reloc_count; ++i) data.relocs.push_back({i * 400, 2, 0, 0x80000000});
        b.sections = {code, data};
        syms = b.build();
        test::write_folder(folder.path() / "big", {{"mod.json", test::manifest_json("big").dump()},
                                                   {"mod_syms.bin", std::string(syms.begin(), syms.end())},
                                                   {"mod_binary.bin", std::string(binary.begin(), binary.end())}});
        rdram = static_cast<uint8_t*>(velkor::platform::reserve_memory(velkor::rdram_commit_size));
        // Reserving only claims the address range; the pages can be written once they are
        // committed.
        velkor::platform::commit_memory(rdram, velkor::rdram_commit_size);
    }
};

// A function-local static is built on the first call, when the namespace-scope tables above
// already exist.
Setup& setup() {
    static Setup instance;
    return instance;
}

/// A context with the big mod opened and its precompiled code registered.
struct Loaded {
    test::ConfigFolder config;
    ModContext context;
    ModHandle* mod = nullptr;
    // Declared after the context, so it is destroyed before the context it was built with.
    std::unique_ptr<ModHandle> handle;

    explicit Loaded(bool precompiled = true) {
        context.register_game(test::test_game);
        // The hash is taken from the same bytes that Setup wrote to mod_binary.bin and
        // mod_syms.bin, so the code found for the opened mod is this record. Calling setup() here
        // also fills the record's functions before it is registered.
        if (precompiled) context.register_precompiled_mod(hash_mod_code(setup().binary, setup().syms), record);
        ModManifest manifest;
        manifest.mod_id = "big";
        manifest.mod_root_path = setup().folder.path() / "big";
        ModOpenError error = ModOpenError::Good;
        manifest.file_handle = std::make_unique<LooseModFileHandle>(manifest.mod_root_path, error);
        handle = std::make_unique<ModHandle>(context, std::move(manifest), velkor::config::Config{},
                                             std::vector<size_t>{0}, std::vector<ModContentTypeId>{},
                                             std::vector<char>{});
        mod = handle.get();
    }
    // First stage. A failure in any stage aborts, so a stage that stopped early cannot show up as
    // a fast time.
    void place() {
        int32_t size = 0;
        std::string detail;
        if (context.load_mod_code(setup().rdram, velkor::overlays::get_code_sections_by_rom(), *mod, 0x81000000, true,
                                  size, detail) != CodeModLoadError::Good) {
            std::fprintf(stderr, "placing failed: %s\n", detail.c_str());
            std::abort();
        }
    }
    void give_code() {
        std::string detail;
        if (context.init_mod_code(*mod, 0, detail) != CodeModLoadError::Good) {
            std::fprintf(stderr, "code handle failed: %s\n", detail.c_str());
            std::abort();
        }
    }
    // Last stage: it needs the mod placed and its code handle made.
    void link() {
        std::string detail;
        if (context.resolve_code_dependencies(*mod, 0, {}, detail) != CodeModLoadError::Good) {
            std::fprintf(stderr, "linking failed: %s\n", detail.c_str());
            std::abort();
        }
    }
};

void BM_MemcpyBinary(benchmark::State& state) {
    for (auto _ : state) {
        // The offset 0x01000000 matches the address 0x81000000 used by place(), counted from
        // 0x80000000, so both write to the same part of RDRAM.
        std::memcpy(setup().rdram + 0x01000000, setup().binary.data(), binary_size);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyBinary)->Unit(benchmark::kMillisecond);

// With no precompiled code registered (as in the program) the files are not hashed.
void BM_PlaceMod(benchmark::State& state) {
    Loaded loaded(state.range(0) != 0);
    for (auto _ : state) loaded.place();
}
BENCHMARK(BM_PlaceMod)->ArgName("precompiled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GiveModCode(benchmark::State& state) {
    // The earlier stage runs once outside the loop, so only making the code handle is timed.
    Loaded loaded;
    loaded.place();
    for (auto _ : state) loaded.give_code();
}
BENCHMARK(BM_GiveModCode)->Unit(benchmark::kMillisecond);

void BM_LinkMod(benchmark::State& state) {
    Loaded loaded;
    loaded.place();
    loaded.give_code();
    for (auto _ : state) {
        loaded.link();
        // Unloading is left out of the time, but it has to happen so that each round links against
        // unreplaced game functions.
        state.PauseTiming();
        loaded.context.unload_mods(); // puts the 1,000 game functions back
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkMod)->Unit(benchmark::kMillisecond);

void BM_AllStages(benchmark::State& state) {
    Loaded loaded;
    for (auto _ : state) {
        loaded.place();
        loaded.give_code();
        loaded.link();
        state.PauseTiming();
        loaded.context.unload_mods();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AllStages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
