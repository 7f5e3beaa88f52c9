// Cost of a call of a game function recompiled with one entry and one return hook, against
// the same function recompiled without hooks; of a patch function wrapped with the same two
// hooks, against its plain entry forwarder; and the anchor: two `run_hook` calls with one
// callback each.
#include "n64velkor/decoder_config.h"
#include "velkor/mod_code_handle.h"
#include "velkor/mod_hooking.h"
#include "velkor/mod_hooks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using velkor::mods::HookedFunctionSet;

[[gnu::noinline]] void empty_callback(uint8_t*, velkor_context* ctx) { benchmark::DoNotOptimize(ctx->gpr[2]); }

/// `jr ra; addiu v0, zero, 5` at ROM 0x10 of a small image, in the console's byte order.
const std::vector<uint8_t>& image() {
    static const std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0x03, 0xE0, 0x00, 0x08, 0x24, 0x02, 0x00, 0x05};
    return bytes;
}

/// Slot 0 an entry slot, slot 1 a return slot, one empty callback each.
void make_slots() {
    velkor::mods::reset_hooks();
    velkor::mods::set_hook_slot_count(2);
    velkor::mods::set_hook_slot_at_return(1, 1);
    velkor::mods::add_hook_callback(0, 0, empty_callback);
    velkor::mods::add_hook_callback(1, 0, empty_callback);
}

std::unique_ptr<velkor::mods::LiveRecompilerCodeHandle> compile(bool hooked) {
    velkor::mods::configure_mips_decoder();
    make_slots();
    HookedFunctionSet set;
    set.sections = {{0, 0x80000400, 0, 0, 0, false}};
    set.functions = {{0x10, 8}};
    set.host_addresses = {0};
    if (hooked) {
        set.entry_hooks[0] = 0;
        set.return_hooks[0] = 1;
    }
    return velkor::mods::compile_hooked_functions(set, image());
}

void call_compiled(benchmark::State& state, bool hooked) {
    const auto handle = compile(hooked);
    if (handle == nullptr) {
        state.SkipWithError("the function did not recompile");
        return;
    }
    velkor_func_t* function = std::get<velkor_func_t*>(handle->get_function(0));
    velkor_context ctx{};
    for (auto _ : state) {
        function(nullptr, &ctx);
        benchmark::ClobberMemory();
    }
}

void BM_UnhookedCall(benchmark::State& state) { call_compiled(state, false); }
void BM_HookedCall(benchmark::State& state) { call_compiled(state, true); }
void BM_TwoRunHooks(benchmark::State& state) {
    const auto handle = compile(false);
    velkor_context ctx{};
    for (auto _ : state) {
        run_hook(nullptr, &ctx, 0);
        run_hook(nullptr, &ctx, 1);
        benchmark::ClobberMemory();
    }
}

// A patch function as the generated code has it: the body behind an entry forwarder.
[[gnu::noipa, gnu::aligned(16)]] void patch_body(uint8_t*, velkor_context* ctx) { ctx->gpr[2] = 5; }
[[gnu::noipa, gnu::aligned(16)]] void patch_entry(uint8_t* rdram, velkor_context* ctx) { patch_body(rdram, ctx); }

void BM_UnhookedPatchCall(benchmark::State& state) {
    velkor_func_t* volatile entry = patch_entry;
    velkor_context ctx{};
    for (auto _ : state) {
        entry(nullptr, &ctx);
        benchmark::ClobberMemory();
    }
}

void BM_HookedPatchCall(benchmark::State& state) {
    make_slots();
    const velkor::mods::WrappedPatchCode wrapped({{reinterpret_cast<uint64_t>(patch_entry), {patch_body, 0, 1}}});
    if (!wrapped.good()) {
        state.SkipWithError("no trampoline");
        return;
    }
    velkor_func_t* const entry = wrapped.entry(0);
    velkor_context ctx{};
    for (auto _ : state) {
        entry(nullptr, &ctx);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_UnhookedCall);
BENCHMARK(BM_HookedCall);
BENCHMARK(BM_UnhookedPatchCall);
BENCHMARK(BM_HookedPatchCall);
BENCHMARK(BM_TwoRunHooks);

} // namespace

BENCHMARK_MAIN();
