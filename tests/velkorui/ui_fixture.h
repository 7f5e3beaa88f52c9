#pragma once
// A headless UI: docui with the software render interface, the theme colour parser and
// "velkor-color", and the "main" context the UI contexts live in; every context is destroyed
// after each test.
#include "velkorui/color_markup.h"
#include "velkorui/element.h"
#include "velkorui/ui.h"
#include "velkorui/ui_context.h"
#include "velkorui/ui_docui.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "software_render_interface.h"

namespace velkorui::test {

/// Writes each message box text to standard error, where death tests match it.
inline void print_message_box_text(const char* text) { std::fprintf(stderr, "box: %s\n", text); }

/// text as a POSIX extended regular expression that matches it literally.
inline std::string literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

/// What death tests expect of context_error(code) with the text of that code.
inline std::string context_error_output(const std::string& text) {
    return literal("box: Fatal error in mod - " + text + ".") + ".*" +
           literal("Exiting with exit status '1'. Function context_error, at file "
                   "lib/VelkorFrontend/velkorui/src/core/ui_context:176");
}

/// Another thread's open of context returns only after release() ran on this thread.
inline void expect_open_waits_for(ContextId context, const std::function<void()>& release) {
    std::atomic<bool> opened{false};
    std::thread other([&] {
        context.open();
        opened = true;
        context.close();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(opened) << "the other thread's open returned early";
    release();
    other.join();
    EXPECT_TRUE(opened);
}

class UiFixture : public testing::Test {
protected:
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        set_message_box_hook(&print_message_box_text);
        docui::SetRenderInterface(&render_);
        ASSERT_TRUE(docui::Initialise());
        install_color_parser();
        register_color_element();
        docui_context_ = docui::CreateContext("main", {800, 600});
        set_ui_docui_context(docui_context_);
    }
    void TearDown() override {
        destroy_all_contexts();
        set_ui_docui_context(nullptr);
        docui::Shutdown();
        set_message_box_hook(nullptr);
    }
    /// A context whose document is shown.
    ContextId make_shown_context() {
        const ContextId id = create_context();
        id.get_document()->Show(docui::FocusFlag::None);
        return id;
    }
    /// Lays out and paints the shown documents.
    void draw() {
        docui_context_->Update();
        docui_context_->Render();
    }

    docui::testing::SoftwareRenderInterface render_{800, 600};
    docui::Context* docui_context_ = nullptr;
};

/// A UiFixture whose shown context a_ is open for the whole test.
class OpenContextFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        a_ = make_shown_context();
        a_.open();
    }
    void TearDown() override {
        a_.close();
        UiFixture::TearDown();
    }

    ContextId a_ = kNoContext;
};

} // namespace velkorui::test
