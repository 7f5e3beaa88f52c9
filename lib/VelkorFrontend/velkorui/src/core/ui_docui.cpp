#include "velkorui/ui_docui.h"

#include "velkorui/color_markup.h"
#include "velkorui/ui.h"

#include <docui/context.h>
#include <docui/core.h>

namespace velkorui {

namespace {
// Guarded by the UI lock.
docui::Context* g_docui_context = nullptr;
} // namespace

std::recursive_mutex& get_ui_lock() {
    static std::recursive_mutex lock;
    return lock;
}

docui::Context* get_ui_docui_context() {
    std::lock_guard lock(get_ui_lock());
    if (g_docui_context == nullptr) {
        if (!docui::IsInitialised()) {
            docui::Initialise();
            install_color_parser();
            register_color_element();
        }
        g_docui_context = docui::GetContext("main");
        if (g_docui_context == nullptr) {
            int width = 0, height = 0;
            get_window_size(width, height);
            g_docui_context = docui::CreateContext("main", {width, height});
        }
    }
    return g_docui_context;
}

void set_ui_docui_context(docui::Context* context) {
    std::lock_guard lock(get_ui_lock());
    g_docui_context = context;
}

docui::ElementDocument* create_empty_document() {
    std::lock_guard lock(get_ui_lock());
    return get_ui_docui_context()->CreateDocument("body");
}

} // namespace velkorui
