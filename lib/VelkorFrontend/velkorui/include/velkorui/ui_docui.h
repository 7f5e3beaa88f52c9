#pragma once
#include <mutex>

namespace docui {
class Context;
class ElementDocument;
} // namespace docui

// The docui context that holds every UI context's document, and the UI lock around it.
namespace velkorui {

/// The UI lock (recursive): guards the docui context's set of documents and the UI state.
/// Lock order: the UI lock, then context locks (several only under the UI lock, in the order of
/// the shown stack), then the context registry's lock, then the texture registry's lock. A
/// thread with a context open steps out of it (try_close_current_context) before it takes the
/// UI lock, and opens it again after, as the frame hook holds the UI lock while it takes the
/// shown contexts' locks.
std::recursive_mutex& get_ui_lock();

/// The docui context "main" that the UI's start-up made, or null while the UI is down.
docui::Context* get_ui_docui_context();
/// Installs the docui context the UI works in (start-up, tests); null: none.
void set_ui_docui_context(docui::Context* context);

/// Under the UI lock: a new empty, hidden "body" document of the UI's docui context; null
/// while there is none.
docui::ElementDocument* create_empty_document();

} // namespace velkorui
