// A game thread changing a shown or a hidden context while the frame hook runs frames with mouse
// moves and key presses and draws on the recording backend; meant for the TSan build.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/ui_state.h"
#include "ui_render_fake.h"
#include "threads_within_hang_bound.h"
#include "ui_start_fixture.h"
#include "velkorui/basic_elements.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"

namespace velkorui::test {
namespace {

class SizedFramebuffer : public vlarn::RenderFramebuffer {
public:
    uint32_t getWidth() const override { return 640; }
    uint32_t getHeight() const override { return 360; }
};

/// Builds, restyles and destroys `count` labels in the context, ten at a time, asking the UI
/// between them.
void churn(ContextId context, int count) {
    std::vector<Element*> made;
    for (int i = 0; i < count; ++i) {
        context.open();
        Element* label = context.create_element<Label>(context.get_root_element(), "row " + std::to_string(i),
                                                       LabelStyle::Normal);
        label->set_width(static_cast<float>(20 + i % 50), Unit::Dp);
        label->set_color(ThemeColor::Primary);
        // A query with the context open steps out of it: the frame hook waits, never deadlocks.
        EXPECT_TRUE(is_context_capturing_input());
        made.push_back(label);
        if (made.size() == 10) {
            for (Element* e : made) {
                e->set_opacity(0.5f);
                context.destroy_element(e);
            }
            made.clear();
        }
        context.close();
    }
    context.open();
    for (Element* e : made) context.destroy_element(e);
    context.close();
}

class ui_framehook_threads : public ::testing::Test {
protected:
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        config::create_general_tab({true, true, true}, "General");
        device_.sampleCounts = vlarn::RenderSampleCount::COUNT_1;
        folder_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
        list_ = device_.createCommandQueue(vlarn::RenderCommandListType::DIRECT)->createCommandList();
    }
    void TearDown() override {
        if (detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
    }
    /// Runs frames with input until the game thread is done, and at least `frames` of them.
    void run_frames(int frames, const std::atomic<bool>& done) {
        SizedFramebuffer framebuffer;
        for (int i = 0; i < frames || !done; ++i) {
            SDL_Event move{};
            move.type = SDL_MOUSEMOTION;
            move.motion.x = (i * 37) % 640;
            move.motion.y = (i * 53) % 360;
            queue_event(move);
            SDL_Event press{};
            press.type = SDL_KEYDOWN;
            press.key.keysym.scancode = SDL_SCANCODE_DOWN;
            press.key.keysym.sym = SDLK_DOWN;
            if (i % 3 == 0) queue_event(press);
            draw_hook(list_.get(), &framebuffer);
        }
    }

    WorkingFolder folder_;
    FakeInterface render_interface_;
    RecordingDevice device_;
    std::unique_ptr<vlarn::RenderCommandList> list_;
};

TEST_F(ui_framehook_threads, AGameThreadChangesAShownOrAHiddenContextWhileFramesRun) {
    for (const bool show : {true, false}) {
        const ContextId other = create_context();
        show_context(other);
        const ContextId context = create_context();
        if (show) show_context(context);
        std::atomic<bool> done{false};
        std::thread game([&] {
            churn(context, 1000);
            done = true;
        });
        run_frames(300, done);
        game.join();
        EXPECT_EQ(is_context_shown(context), show);
        context.open();
        EXPECT_EQ(context.get_root_element()->get_rml_element()->GetNumChildren(), 0) << "shown " << show;
        context.close();
        hide_all_contexts();
    }
}

TEST_F(ui_framehook_threads, HidingEveryContextWithOneOpenWhileFramesRunBothFinish) {
    // The frame hook holds the UI lock and takes the shown contexts' locks; hiding every context
    // from inside an open one must step out of it first.
    const ContextId context = create_context();
    show_context(context);
    std::atomic<bool> done{false};
    velkor::test::run_threads_within_hang_bound(
        {[&] {
             for (int i = 0; i < 5000; ++i) {
                 context.open();
                 hide_all_contexts();
                 show_context(context);
                 context.close();
             }
             done = true;
         },
         [&] { run_frames(100, done); }},
        "hiding every context while frames run");
    EXPECT_TRUE(is_context_shown(context));
    hide_all_contexts();
}

} // namespace
} // namespace velkorui::test
