// Cost of an event trigger and of a hook dispatch with 0, 1 and 4 callbacks, against two
// copies of the register context; "allocations" counts heap allocations after the first call.
#include "velkor/mod_events.h"
#include "velkor/mod_hooks.h"

#include <benchmark/benchmark.h>

#include "counting_new.h"

#include <cstring>

namespace {

[[gnu::noinline]] void empty_callback(uint8_t*, velkor_context* ctx) { benchmark::DoNotOptimize(ctx->gpr[2]); }

void setup(int callbacks) {
    velkor::mods::reset_events();
    velkor::mods::reset_hooks();
    velkor::mods::set_num_events(1);
    velkor::mods::set_hook_slot_count(1);
    for (int i = 0; i < callbacks; i++) {
        velkor::mods::register_event_callback(0, 0, empty_callback);
        velkor::mods::add_hook_callback(0, 0, empty_callback);
    }
}

template <typename Dispatch>
void run(benchmark::State& state, Dispatch dispatch) {
    setup(static_cast<int>(state.range(0)));
    velkor_context ctx{};
    dispatch(&ctx); // the hook stack takes its storage here
    const size_t before = counted_allocations.load();
    for (auto _ : state) {
        dispatch(&ctx);
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = static_cast<double>(counted_allocations.load() - before);
}

void BM_TriggerEvent(benchmark::State& state) {
    run(state, [](velkor_context* ctx) { velkor_trigger_event(nullptr, ctx, 0); });
}
void BM_RunHook(benchmark::State& state) {
    run(state, [](velkor_context* ctx) { run_hook(nullptr, ctx, 0); });
}
void BM_TwoContextCopies(benchmark::State& state) {
    velkor_context ctx{};
    velkor_context copy{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(&ctx);
        std::memcpy(&copy, &ctx, sizeof(ctx));
        benchmark::ClobberMemory();
        std::memcpy(&ctx, &copy, sizeof(ctx));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_TriggerEvent)->Arg(0)->Arg(1)->Arg(4);
BENCHMARK(BM_RunHook)->Arg(0)->Arg(1)->Arg(4);
BENCHMARK(BM_TwoContextCopies);

} // namespace

BENCHMARK_MAIN();
