// The export layer's cost: 1,000 velkorui_set_width and 1,000 velkorui_set_text (64 characters)
// called as a game thread calls them, against the same Style and Element calls made directly;
// ns per call (the "per_call" counter).
#include "ui_modapi_fixture.h"

#include "velkorui/basic_elements.h"
#include "velkorui/color_markup.h"
#include "velkorui/ui_context.h"
#include "velkorui/ui_docui.h"

#include <benchmark/benchmark.h>
#include <docui/context.h>
#include <docui/core.h>

#include "software_render_interface.h"

namespace {

using namespace velkorui;
// One benchmark iteration is a batch of this many calls, and per_call() multiplies by it to get
// back to single calls.
constexpr int kCalls = 1'000;
// The top bit is set, so the export benchmark sign-extends this address before it goes into a
// register.
constexpr uint32_t kText = 0x80003000;

// The constructor body is a chain: the label needs the open context, and the id needs the label.
// The members are initialised before the body runs, so text is ready for put_string although it is
// declared further down.
struct Fixture {
    Fixture() {
        programconfig::set_program_name("Gorvanda: Velkored");
        docui::SetRenderInterface(&render);
        docui::Initialise();
        set_ui_docui_context(docui::CreateContext("main", {800, 600}));
        context = create_context();
        context.open();
        label = context.create_element<Label>(context.get_root_element(), std::string("label"), LabelStyle::Normal);
        id = label->get_resource_id().slot_map_key;
        memory.put_string(kText, text);
        // Both exports are looked up by name once, here, so the timed loops pay only for the calls
        // themselves.
        set_width = velkor::overlays::get_base_export("velkorui_set_width");
        set_text = velkor::overlays::get_base_export("velkorui_set_text");
    }
    docui::testing::SoftwareRenderInterface render{800, 600};
    test::ModMemory memory;
    ContextId context{};
    Label* label = nullptr;
    uint32_t id = 0;
    const std::string text = std::string(64, 'w');
    velkor_func_t* set_width = nullptr;
    velkor_func_t* set_text = nullptr;
};

Fixture& fixture() {
    // Built by whichever benchmark calls first and then shared by the others. They call it before
    // their timed loop, so the setup is not measured.
    static Fixture f;
    return f;
}

void per_call(benchmark::State& state) {
    // kIsRate divides the call count by the measured time, and kInvert turns that into time per
    // call. For example, 10 iterations in 1 ms are 10,000 calls, shown as 100 ns.
    state.counters["per_call"] =
        benchmark::Counter(double(state.iterations()) * kCalls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Applies the queued texts outside the timing, so both variants start each batch alike.
void apply_texts(benchmark::State& state, Fixture& f) {
    state.PauseTiming();
    f.context.process_updates();
    state.ResumeTiming();
}

void BM_ExportSetWidth(benchmark::State& state) {
    Fixture& f = fixture();
    velkor_context& ctx = f.memory.ctx();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; i++) {
            // The argument registers are written anew for every call, so filling them counts
            // towards the export's cost.
            ctx.gpr[velkor::reg::a0] = f.id;
            ctx.gpr[velkor::reg::a1] = test::ModMemory::bits(float(i));
            ctx.gpr[velkor::reg::a2] = 1;
            f.set_width(f.memory.rdram(), &ctx);
        }
    }
    per_call(state);
}
BENCHMARK(BM_ExportSetWidth);

void BM_DirectSetWidth(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; i++) {
            // The id is resolved again on every call, so the direct variant pays for a lookup too
            // instead of using the label pointer.
            ResourceId{f.id}.get()->set_width(float(i), Unit::Dp);
        }
    }
    per_call(state);
}
BENCHMARK(BM_DirectSetWidth);

void BM_ExportSetText(benchmark::State& state) {
    Fixture& f = fixture();
    velkor_context& ctx = f.memory.ctx();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; i++) {
            ctx.gpr[velkor::reg::a0] = f.id;
            ctx.gpr[velkor::reg::a1] = velkor::sign_extend(kText);
            f.set_text(f.memory.rdram(), &ctx);
        }
        apply_texts(state, f);
    }
    per_call(state);
}
BENCHMARK(BM_ExportSetText);

void BM_DirectSetText(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; i++) {
            ResourceId{f.id}.get_element()->set_text(f.text);
        }
        apply_texts(state, f);
    }
    per_call(state);
}
BENCHMARK(BM_DirectSetText);

} // namespace

BENCHMARK_MAIN();
