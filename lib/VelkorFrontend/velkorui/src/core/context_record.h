#pragma once
#include "velkorui/document.h"
#include "velkorui/element.h"
#include "velkorui/slot_map.h"
#include "velkorui/ui_context.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace velkorui {

/// A context's record. The lock is held by the thread that has the context open (recursive, so
/// a thread holding it may still open it); resources, the top-level list and the pending updates
/// and texts are touched only under it. document, root, root_navigation, autofocus and the
/// capture flags are read by id under the registry lock.
struct Context {
    struct PendingText {
        std::string text;
        ResourceId element;
    };

    explicit Context(docui::ElementDocument* document);
    ~Context();

    std::recursive_mutex lock;
    SlotMap<std::unique_ptr<Style>> resources;
    docui::ElementDocument* document;
    /// Wraps the document; its resource id is the root id.
    std::unique_ptr<Document> root;
    /// The root's navigation calls: the root itself unless a test installed others.
    RootNavigation* root_navigation = nullptr;
    Element* autofocus = nullptr;
    /// Elements created under a wrapping parent, which the context destroys with itself.
    std::vector<Element*> top_level_elements;
    std::unordered_set<uint32_t> pending_updates;
    std::vector<PendingText> pending_texts;
    bool captures_input = true;
    bool captures_mouse = true;
};

namespace detail {
/// The record of the thread's open context; error 5 when none is open.
Context& current_context_record();
/// The record of the thread's open context, or null.
Context* open_context_record();
/// The record's root navigation calls, read under the registry lock; null when none.
RootNavigation* root_navigation(const Context& record);
} // namespace detail

} // namespace velkorui
