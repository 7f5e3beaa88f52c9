// The mod menu over 500 generated mods on the recording backend: one list rebuild (the goal is
// under 50 ms), the first build of the list from none, and one drag move that changes the target
// (the goal is under 0.5 ms).
#include <benchmark/benchmark.h>

#include <docui/context.h>

#include "mod_test_support.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/mods.h"
#include "velkorui/config_tabs.h"
#include "velkorui/mod_menu.h"
#include "velkorui/ui_docui.h"

#include <cstdio>
#include <optional>

namespace {

using namespace velkorui;
using namespace velkor::mods::test;

constexpr int kMods = 500;

/// The UI with a menu of kMods folder mods, laid out, in the modal's context (left open).
struct MenuBench {
    MenuBench() {
        programconfig::set_program_name("Gorvanda: Velkored");
        test::register_program_fonts();
        velkor::mods::init_mod_paths();
        {
            std::lock_guard lock(velkor::mods::mod_context_mutex());
            velkor::mods::mod_context().register_game(test_game);
        }
        for (int i = 0; i < kMods; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "mod%03d", i);
            write_folder(config.mods() / id, {{"mod.json", manifest_json(id).dump()}});
        }
        velkor::mods::scan_mods();
        assets.add_assets(true);
        test::run_init_hook(&render_interface, &device);
        update_game_mod_id(test_game);
        modal = config::get_modal_context_id();
        modal.open();
        menu = create_mod_menu(modal.get_root_element());
        show_context(modal);
        get_ui_docui_context()->SetDimensions({1280, 720});
        get_ui_docui_context()->Update();
    }
    ~MenuBench() {
        modal.close();
        test::run_deinit_hook();
    }
    ConfigFolder config;
    test::WorkingFolder assets;
    test::FakeInterface render_interface;
    test::RecordingDevice device;
    ContextId modal = kNoContext;
    ModMenu* menu = nullptr;
};

std::optional<MenuBench>& bench() {
    static std::optional<MenuBench> instance;
    if (!instance) instance.emplace();
    return instance;
}

void BM_Rebuild(benchmark::State& state) {
    ModMenu* menu = bench()->menu;
    for (auto _ : state) menu->refresh_mods(false);
    state.counters["entries"] = static_cast<double>(menu->entry_buttons.size());
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);

/// Every entry made anew: the list is emptied (a game without mods) outside the timing.
void BM_BuildFromEmpty(benchmark::State& state) {
    ModMenu* menu = bench()->menu;
    for (auto _ : state) {
        state.PauseTiming();
        menu->game_mod_id = "no-such-game";
        menu->refresh_mods(false);
        menu->game_mod_id = test_game;
        state.ResumeTiming();
        menu->refresh_mods(false);
    }
    state.counters["entries"] = static_cast<double>(menu->entry_buttons.size());
}
BENCHMARK(BM_BuildFromEmpty)->Unit(benchmark::kMillisecond);

void BM_DragMove(benchmark::State& state) {
    ModMenu* menu = bench()->menu;
    menu->refresh_mods(false);
    get_ui_docui_context()->Update();
    ModEntryButton* first = menu->entry_buttons[0];
    menu->mod_dragged(first->mod_index, {0, 0, DragPhase::Start});
    const float step = menu->entry_tops[2] - menu->entry_tops[1];
    float y = 0;
    for (auto _ : state) {
        y = y == 0 ? step * 250 : 0;
        menu->mod_dragged(first->mod_index, {0, y, DragPhase::Move});
    }
    menu->mod_dragged(first->mod_index, {0, 0, DragPhase::End});
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench().reset();
    benchmark::Shutdown();
    return 0;
}
