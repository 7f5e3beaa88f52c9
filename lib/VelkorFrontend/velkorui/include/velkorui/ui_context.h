#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace docui {
class ElementDocument;
}

// UI contexts: one docui document each with the styles and elements built in it, addressed by
// versioned 32-bit handles. A thread works in at most one context at a time, its open context;
// opening waits on the context's lock. Lock order: the UI lock, a context's lock, the registry
// lock (Concurrency in ui_context.cpp).
namespace velkorui {

class Style;
class Element;
class RootNavigation;

/// Handle of a style or element of a context: bits 0-11 slot, 12-19 page, 20-29 version, bit 30
/// set for elements.
struct ResourceId {
    uint32_t slot_map_key;

    /// The resource in the thread's open context; error 12 with none open, 13 when it names nothing.
    Style* get() const;
    /// As get; null when the resource is a bare style.
    Element* get_element() const;

    friend bool operator==(ResourceId, ResourceId) = default;
};

/// Handle of a context (bit 30 clear).
struct ContextId {
    uint32_t slot_map_key;

    // The operations below that say "open" need this to be the thread's open context.
    /// Makes this the thread's open context, waiting for its lock; errors 0, 1.
    void open() const;
    /// Ends the thread's open context; errors 2, 3.
    void close() const;
    /// Opens unless already the thread's open context; true when it opened it.
    bool open_if_not_open() const;
    /// Holds this context's lock without opening it (recursive: event handling on this thread can
    /// still open it). Empty for an id that names no context.
    std::unique_lock<std::recursive_mutex> hold_lock() const;

    /// Open: reserves a slot with no value; bit 30 set for an element. Errors 6, 7.
    ResourceId create_resource_id(bool element) const;
    /// Open: stores the object in the id's slot (a previous occupant is deleted); an element gets
    /// its id and a pending update. Errors 6, 7.
    Style* add_resource(ResourceId id, std::unique_ptr<Style> object) const;
    /// Open: reserves an element id, constructs T(id, args...) and stores it (element.h).
    template <typename T, typename... Args> T* create_element(Args&&... args) const;
    /// Open: a bare style. Errors 6, 7.
    Style* create_style() const;
    /// Open: takes the object out of its slot, frees the slot and deletes the object. Errors 14, 15, 16.
    void destroy_resource(ResourceId id) const;
    /// Open: the root forgets the element, then destroy_resource of its id.
    void destroy_element(Element* element) const;
    /// Open: the context destroys the element with itself (an element under a wrapping parent). Errors 6, 7.
    void add_loose_element(Element* element) const;
    /// Open: the element (or the root) gets one Update event at the next update. Errors 8, 9.
    void queue_element_update(ResourceId id) const;
    /// Open: the element's inner markup becomes text at the next update. Errors 10, 11.
    void queue_set_text(Element* element, std::string&& text) const;
    /// Open: sends the pending Update events, then applies the pending texts in order. Error 20.
    void process_updates() const;
    /// Open: the element of this context that has docui's focus, or null. Errors 6, 7.
    Element* get_focused_element() const;

    // Any thread; an id that names no context gives the error noted.
    Element* get_root_element() const;                  // 17
    docui::ElementDocument* get_document() const;       // 17
    Element* get_autofocus_element() const;             // 18
    void set_autofocus_element(Element* element) const; // 19
    Element* get_last_focused_element() const;          // 17
    /// Installs the root's navigation calls (not owned; null: none). Error 17.
    void set_root_navigation(RootNavigation* navigation) const;
    /// False for an id that names no context; the setters ignore such an id.
    bool captures_input() const;
    bool captures_mouse() const;
    void set_captures_input(bool captures) const;
    void set_captures_mouse(bool captures) const;

    friend bool operator==(ContextId, ContextId) = default;
};

/// No context or no resource.
constexpr ContextId kNoContext{0xFFFFFFFF};
constexpr ResourceId kNoResource{0xFFFFFFFF};
/// The mod API's name for the root element of the thread's open context.
constexpr ResourceId kRootResource{0xFFFFFFFE};
/// Bit 30 of element ids.
constexpr uint32_t kElementTag = 0x40000000;

/// What element event handling and destruction tell a context's root; the root document fills it in.
class RootNavigation {
public:
    virtual ~RootNavigation() = default;
    /// The pointer moved onto element.
    virtual void element_hovered(Element* element) = 0;
    /// element, which is not the document, took the focus.
    virtual void focus_changed(Element* element) = 0;
    /// element is about to be destroyed.
    virtual void forget_element(Element* element) = 0;
    virtual Element* get_last_focused_element() const = 0;
};

/// A context with a new hidden document of the UI's docui context, relative paths resolving
/// against the assets folder.
ContextId create_context();
/// Registers a context for an existing document (null: a shared empty one).
ContextId create_context_record(docui::ElementDocument* document);
/// Closes the thread's open context and returns its id, or kNoContext when none was open.
ContextId try_close_current_context();
/// The thread's open context; error 5 when there is none.
ContextId get_current_context();
/// The context registered for the document, or kNoContext.
ContextId get_context_from_document(docui::ElementDocument* document);
/// Hides and destroys every context.
void destroy_all_contexts();

/// Error box titled with the program name (not shown headless); the text is also printed
/// as "[ERROR] <text>" on standard output.
void message_box(const char* text);
/// Whether a message box of message_box is up (on any thread).
bool is_message_box_shown();
/// When the last message box of message_box returned, in SDL ticks (never 0); 0 before the first.
uint32_t get_message_box_closed_ticks();
/// Test hook: also called with every message box text, while the box counts as shown; null
/// removes it.
using message_box_hook_t = void (*)(const char* text);
void set_message_box_hook(message_box_hook_t hook);

/// Reports "Fatal error in mod - <text of code>." and ends the process with status 1.
[[noreturn]] void context_error(uint32_t code);

} // namespace velkorui
