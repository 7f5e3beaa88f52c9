/*
 * Keeps one docui context pointer behind a recursive mutex; a caller that goes on using the
 * returned pointer must hold that lock itself.
 */
#include "velkorui/ui_docui.h"

#include <docui/context.h>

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
    return g_docui_context;
}

void set_ui_docui_context(docui::Context* context) {
    std::lock_guard lock(get_ui_lock());
    g_docui_context = context;
}

docui::ElementDocument* create_empty_document() {
    std::lock_guard lock(get_ui_lock());
    // While no context is set the result is null, so callers must check it.
    return g_docui_context != nullptr ? g_docui_context->CreateDocument("body") : nullptr;
}

} // namespace velkorui
