#pragma once
#include <mutex>

namespace docui {
class Context;
class ElementDocument;
} // namespace docui

// The docui context that holds every UI context's document, and the UI lock around it.
namespace velkorui {

/// The UI lock (recursive): guards the docui context's set of documents.
std::recursive_mutex& get_ui_lock();

/// The docui context "main" that the UI's start-up made, or null while the UI is down.
docui::Context* get_ui_docui_context();
/// Installs the docui context the UI works in (start-up, tests); null: none.
void set_ui_docui_context(docui::Context* context);

/// Under the UI lock: a new empty, hidden "body" document of the UI's docui context; null
/// while there is none.
docui::ElementDocument* create_empty_document();

} // namespace velkorui
