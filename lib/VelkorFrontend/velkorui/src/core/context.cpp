// Contexts, their registry and the open context of each thread.
//
// Concurrency: the registry lock (recursive) guards the registry's map, the document map and
// the record fields read by id from any thread; it is never held while waiting for a record's
// lock. A record's lock is held by the thread that has the context open. Lock order: the UI
// lock, a context's lock, the registry lock.
#include "context_record.h"

#include "velkor/message_box.h"
#include "velkorui/ui.h"
#include "velkorui/ui_docui.h"

#include "ostrakern/error_handling.h"

#include <docui/context.h>
#include <docui/element_document.h>

#include <SDL2/SDL_timer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <iterator>
#include <unordered_map>

namespace velkorui {

namespace {

// Indexed by the codes of the Error enum below, so the order is fixed: a text inserted in the
// middle would shift the message of every later code.
constexpr const char* kErrorTexts[] = {
    "Attempted to open a UI context without closing another UI context",
    "Attempted to open an invalid UI context",
    "Attempted to close a UI context without one being open",
    "Attempted to close a different UI context than the one that's open",
    "Attempted to destroy an invalid UI element",
    "Attempted to get the current UI context with no UI context open",
    "Attempted to create a UI resource with no open UI context",
    "Attempted to create a UI resource in a different UI context than the one that's open",
    "Attempted to update a UI element with no open UI context",
    "Attempted to update a UI element in a different UI context than the one that's open",
    "Attempted to set the text of a UI element with no open UI context",
    "Attempted to set the text of a UI element in a different UI context than the one that's open",
    "Attempted to get a UI resource with no open UI context",
    "Failed to get a UI resource from the current open UI context",
    "Attempted to destroy a UI resource with no open UI context",
    "Attempted to destroy a UI resource in a different UI context than the one that's open",
    "Attempted to destroy a UI resource that doesn't exist in the current context",
    "Attempted to get the document of an invalid UI context",
    "Attempted to get the autofocus element of an invalid UI context",
    "Attempted to set the autofocus element of an invalid UI context",
    "Internal error in UI context",
};
// Ties the table to kInternal = 20, its last index. A new text needs this count raised and, if
// used here, a matching enum value.
static_assert(std::size(kErrorTexts) == 21);

enum Error : uint32_t {
    kSecondOpen = 0, kOpenInvalid = 1, kCloseNoneOpen = 2, kCloseOther = 3, kNoCurrent = 5, kCreateNoneOpen = 6,
    kCreateOther = 7, kUpdateNoneOpen = 8, kUpdateOther = 9, kTextNoneOpen = 10, kTextOther = 11,
    kGetNoneOpen = 12, kGetMissing = 13, kDestroyNoneOpen = 14, kDestroyOther = 15, kDestroyMissing = 16,
    kDocumentInvalid = 17, kGetAutofocusInvalid = 18, kSetAutofocusInvalid = 19, kInternal = 20,
};

// Contexts are found by the key inside a ContextId, or by their document. Code that needs a record
// looks it up under the mutex, releases that, and only then waits for the record's own lock.
struct Registry {
    std::recursive_mutex mutex;
    SlotMap<Context> contexts;
    std::unordered_map<docui::ElementDocument*, ContextId> documents;
};

// Never destroyed: records destroyed at exit would run element destructors after docui is gone.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// The context this thread has open, at most one. The record pointer and the id are set and cleared
// together, and while they are set the thread holds the record's lock.
thread_local Context* t_open_record = nullptr;
thread_local uint32_t t_open_id = kNoContext.slot_map_key;

std::atomic<message_box_hook_t> g_message_box_hook{nullptr};
// Message boxes up now, on any thread, and when the last one returned.
std::atomic<int> g_message_boxes_shown{0};
// 0 means that no message box has closed yet.
std::atomic<uint32_t> g_message_box_closed_ticks{0};

/// The record of id when it is the thread's open context; else the error for none open or for
/// another one open.
Context& require_open(ContextId id, uint32_t none_open, uint32_t other_open) {
    // The dereference below relies on context_error not returning.
    if (t_open_record == nullptr) context_error(none_open);
    if (t_open_id != id.slot_map_key) context_error(other_open);
    return *t_open_record;
}

/// The record of id under the registry lock (held by the caller), or null.
Context* find_record(ContextId id) { return registry().contexts.find(id.slot_map_key); }

// Ends the life of a resource in three steps: out of the slot map, off the list of loose elements,
// then destroyed. The destructor may come back here for its children, and by then neither the map
// nor the list still leads to the dying object.
void release_resource(Context& record, ResourceId id) {
    std::optional<std::unique_ptr<Style>> taken = record.resources.release(id.slot_map_key);
    // Also the path for destroying the same id twice, which is fatal.
    if (!taken) context_error(kDestroyMissing);
    if (*taken && (*taken)->is_element()) {
        auto& list = record.top_level_elements;
        list.erase(std::remove(list.begin(), list.end(), static_cast<Element*>(taken->get())), list.end());
    }
    taken->reset();
}

} // namespace

Context::Context(docui::ElementDocument* doc) : document(doc) {}

// The queues and the list of plain element pointers go first and the resources, which own the
// elements, go last, so nothing is left pointing at a destroyed element.
Context::~Context() {
    pending_texts.clear();
    pending_updates.clear();
    top_level_elements.clear();
    root.reset();
    resources.clear();
}

namespace detail {
Context& current_context_record() {
    if (t_open_record == nullptr) context_error(kNoCurrent);
    return *t_open_record;
}

Context* open_context_record() { return t_open_record; }

// Takes the registry lock because set_root_navigation may replace the pointer under that lock from
// another thread. The result can be null.
RootNavigation* root_navigation(const Context& record) {
    std::lock_guard lock(registry().mutex);
    return record.root_navigation;
}
} // namespace detail

// Shows a message and blocks until the box has been dismissed. Must work at any time, even before
// the program has a name, because context_error reports through it.
void message_box(const char* text) {
    std::string title;
    try {
        title = programconfig::get_program_name();
    } catch (const std::exception&) {
        // An unset program name must not keep a fatal message from being shown.
    }
    // A counter rather than a flag, since boxes can be up on several threads at once and the first
    // to close must not hide the others.
    ++g_message_boxes_shown;
    // Printed first: the text is there while the box is up.
    std::printf("[ERROR] %s\n", text);
    // Flushed because a caller such as context_error ends the process soon after.
    std::fflush(stdout);
    velkor::show_error_message_box(title.c_str(), text);
    // Loaded once into a local, so the pointer that is tested is also the one called, even if the
    // hook is replaced meanwhile. The hook runs after the box has closed.
    if (message_box_hook_t hook = g_message_box_hook.load()) hook(text);
    // Raised to at least 1 to keep 0 free for "none yet". Stored before the counter drops, so a
    // thread that sees no box shown also finds the new time.
    g_message_box_closed_ticks = std::max<uint32_t>(SDL_GetTicks(), 1);
    --g_message_boxes_shown;
}

bool is_message_box_shown() { return g_message_boxes_shown.load() > 0; }

uint32_t get_message_box_closed_ticks() { return g_message_box_closed_ticks.load(); }

void set_message_box_hook(message_box_hook_t hook) { g_message_box_hook = hook; }

// Reports the fault and exits the process with status 1. Callers go on to use the pointer they
// have just tested, so this must never return. A code past the table, such as 21, gets the generic
// text instead of reading beyond the array.
void context_error(uint32_t code) {
    const char* text = code < std::size(kErrorTexts) ? kErrorTexts[code] : "Unknown UI context error";
    const std::string message = std::string("Fatal error in mod - ") + text + ".";
    message_box(message.c_str());
    ostrakern::exit_with_status("lib/VelkorFrontend/velkorui/src/core/ui_context", 176, "context_error", 1);
}

// Registers a context for a new empty document and leaves it closed and hidden. The caller must
// open it before creating elements.
ContextId create_context() {
    docui::ElementDocument* document = create_empty_document();
    const ContextId id = create_context_record(document);
    // While the UI is down the context stands on the shared empty document.
    if (document == nullptr) return id;
    // Opened so that this thread holds the record's lock while the document is changed.
    id.open();
    document->SetSourceURL(get_asset_path("").string());
    id.close();
    document->Hide();
    return id;
}

ContextId create_context_record(docui::ElementDocument* document) {
    // Remembered because document is replaced below, and the shared empty document must not enter
    // the document map, where contexts would overwrite each other's entry.
    const bool real_document = document != nullptr;
    if (!real_document) {
        static docui::ElementDocument* empty = new docui::ElementDocument("");
        document = empty;
    }
    Registry& r = registry();
    // Held to the end of the function, so no other thread can find the record before its root is
    // in place.
    std::lock_guard lock(r.mutex);
    const ContextId id{r.contexts.insert(document)};
    Context& record = *r.contexts.find(id.slot_map_key);
    record.root = std::make_unique<Document>(ResourceId{0}, document);
    record.root_navigation = record.root.get();
    // The slot is reserved first because the element stored in it needs its own id. The root
    // document takes the same id, which is how process_updates recognises updates meant for the
    // root.
    const ResourceId root_id{record.resources.insert(nullptr)};
    record.root->set_resource_id(root_id);
    *record.resources.find(root_id.slot_map_key) = std::make_unique<Element>(root_id, document);
    if (real_document) r.documents[document] = id;
    return id;
}

// Fatal if this thread has any context open, even the same one; open_if_not_open is for callers
// that may already be inside it. Blocks while another thread has the context open.
void ContextId::open() const {
    if (t_open_record != nullptr) context_error(kSecondOpen);
    Context* record;
    {
        // The registry lock ends with this block. Waiting for the record's lock while holding it
        // would break the lock order and stall lookups on every thread.
        std::lock_guard lock(registry().mutex);
        record = find_record(*this);
    }
    if (record == nullptr) context_error(kOpenInvalid);
    record->lock.lock();
    t_open_record = record;
    t_open_id = slot_map_key;
}

void ContextId::close() const {
    if (t_open_record == nullptr) context_error(kCloseNoneOpen);
    if (t_open_id != slot_map_key) context_error(kCloseOther);
    Context* record = t_open_record;
    // The thread's state is cleared before the unlock, so it never names a context whose lock it
    // no longer holds.
    t_open_record = nullptr;
    t_open_id = kNoContext.slot_map_key;
    record->lock.unlock();
}

// True means that this call opened the context and the caller must close it; false means that an
// outer caller will. With a different context open, open() ends in a fatal error.
bool ContextId::open_if_not_open() const {
    if (t_open_record != nullptr && t_open_id == slot_map_key) return false;
    open();
    return true;
}

// Locks the record without making it the thread's open context, so functions that need an open one
// still fail. An unknown id gives an empty lock, which the caller can detect with owns_lock().
std::unique_lock<std::recursive_mutex> ContextId::hold_lock() const {
    Context* record;
    {
        std::lock_guard lock(registry().mutex);
        record = find_record(*this);
    }
    return record ? std::unique_lock(record->lock) : std::unique_lock<std::recursive_mutex>();
}

// Returns the id so that the caller can open the same context again later, or kNoContext when
// there was nothing to close.
ContextId try_close_current_context() {
    if (t_open_record == nullptr) return kNoContext;
    const ContextId id{t_open_id};
    id.close();
    return id;
}

ContextId get_current_context() {
    if (t_open_record == nullptr) context_error(kNoCurrent);
    return {t_open_id};
}

// Reserves an empty slot, since an object needs its id when it is constructed; add_resource fills
// the slot afterwards. Until then ResourceId::get returns null for this id. Element ids carry
// kElementTag, which process_updates checks before it casts.
ResourceId ContextId::create_resource_id(bool element) const {
    Context& record = require_open(*this, kCreateNoneOpen, kCreateOther);
    const uint32_t key = record.resources.insert(nullptr);
    return {element ? key | kElementTag : key};
}

// Moves ownership into the reserved slot and returns a plain pointer that stays valid until the
// resource is destroyed.
Style* ContextId::add_resource(ResourceId id, std::unique_ptr<Style> object) const {
    Context& record = require_open(*this, kCreateNoneOpen, kCreateOther);
    std::unique_ptr<Style>* slot = record.resources.slot(id.slot_map_key);
    if (slot == nullptr) context_error(kInternal);
    *slot = std::move(object);
    Style* stored = slot->get();
    if (stored != nullptr && stored->is_element()) {
        auto* element = static_cast<Element*>(stored);
        // The type name plus the key makes the id unique within the context; get_focused_element
        // depends on that to match elements by id.
        element->set_id(std::string(element->get_type_name()) + "-" + std::to_string(id.slot_map_key));
        // Gives every new element one Update event at the next process_updates.
        record.pending_updates.insert(id.slot_map_key);
    }
    return stored;
}

Style* ContextId::create_style() const {
    const ResourceId id = create_resource_id(false);
    return add_resource(id, std::make_unique<Style>(id));
}

void ContextId::destroy_resource(ResourceId id) const {
    Context& record = require_open(*this, kDestroyNoneOpen, kDestroyOther);
    release_resource(record, id);
}

void ContextId::destroy_element(Element* element) const {
    Context& record = require_open(*this, kDestroyNoneOpen, kDestroyOther);
    // The navigation must drop its pointers while the element still exists, so this comes before
    // the release.
    if (RootNavigation* root = detail::root_navigation(record)) root->forget_element(element);
    release_resource(record, element->get_resource_id());
}

// The list does not own the element, the resource slot does; release_resource takes it off again.
void ContextId::add_loose_element(Element* element) const {
    Context& record = require_open(*this, kCreateNoneOpen, kCreateOther);
    record.top_level_elements.push_back(element);
}

void ContextId::queue_element_update(ResourceId id) const {
    Context& record = require_open(*this, kUpdateNoneOpen, kUpdateOther);
    // A reserved slot that is still empty counts as present, so an element can queue an update
    // from its own constructor. The set keeps one entry however often an element is queued.
    if (record.resources.find(id.slot_map_key) == nullptr && id != record.root->get_resource_id()) {
        context_error(kUpdateOther);
    }
    record.pending_updates.insert(id.slot_map_key);
}

// Stores the element's id rather than the pointer, so an element destroyed before the text is
// applied is simply skipped.
void ContextId::queue_set_text(Element* element, std::string&& text) const {
    Context& record = require_open(*this, kTextNoneOpen, kTextOther);
    record.pending_texts.push_back({std::move(text), element->get_resource_id()});
}

void ContextId::process_updates() const {
    if (t_open_record == nullptr || t_open_id != slot_map_key) context_error(kInternal);
    Context& record = *t_open_record;
    // Taken out of the record before dispatching: handlers may queue further updates, which would
    // otherwise change the set during the loop. Those wait for the next call, so an element that
    // queues itself each time cannot loop forever here.
    const std::unordered_set<uint32_t> updates = std::move(record.pending_updates);
    record.pending_updates.clear();
    const Event update{EventType::Update, std::monostate{}};
    for (uint32_t id : updates) {
        if (id == record.root->get_resource_id().slot_map_key) {
            record.root->dispatch_event(update);
        } else if ((id & kElementTag) != 0 && (id & 0x80000000u) == 0) {
            std::unique_ptr<Style>* slot = record.resources.find(id);
            // An earlier handler in this pass may have destroyed the element, so a missing or
            // empty slot is normal.
            if (slot != nullptr && *slot) static_cast<Element*>(slot->get())->dispatch_event(update);
        }
    }
    // Taken only after the updates have run, so texts set by those handlers appear in this same
    // pass. They are applied in the order queued, and the last text for an element wins.
    const std::vector<Context::PendingText> texts = std::move(record.pending_texts);
    record.pending_texts.clear();
    for (const Context::PendingText& entry : texts) {
        std::unique_ptr<Style>* slot = record.resources.find(entry.element.slot_map_key);
        if (slot == nullptr || !*slot || !(*slot)->is_element()) continue;
        if (docui::Element* rml = static_cast<Element*>(slot->get())->get_rml_element()) rml->SetInnerRML(entry.text);
    }
}

Element* ContextId::get_focused_element() const {
    Context& record = require_open(*this, kCreateNoneOpen, kCreateOther);
    docui::Context* docui_context = record.document ? record.document->GetContext() : nullptr;
    docui::Element* focused = docui_context ? docui_context->GetFocusElement() : nullptr;
    if (focused == nullptr) return nullptr;
    Element* found = nullptr;
    // Matches by id string over all resources, so the cost grows with their number. Null is
    // returned when the focus lies on something that has no element here.
    record.resources.for_each([&](uint32_t, const std::unique_ptr<Style>& resource) {
        if (found == nullptr && resource && resource->is_element()) {
            auto* element = static_cast<Element*>(resource.get());
            if (element->get_id() == focused->GetId()) found = element;
        }
    });
    return found;
}

// This and the getters below need only the registry lock, so they work from any thread with the
// context closed. An unknown id is fatal.
Element* ContextId::get_root_element() const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    if (record == nullptr) context_error(kDocumentInvalid);
    return record->root.get();
}

docui::ElementDocument* ContextId::get_document() const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    if (record == nullptr) context_error(kDocumentInvalid);
    return record->document;
}

Element* ContextId::get_autofocus_element() const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    if (record == nullptr) context_error(kGetAutofocusInvalid);
    return record->autofocus;
}

void ContextId::set_autofocus_element(Element* element) const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    if (record == nullptr) context_error(kSetAutofocusInvalid);
    record->autofocus = element;
}

Element* ContextId::get_last_focused_element() const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    if (record == nullptr) context_error(kDocumentInvalid);
    return record->root_navigation ? record->root_navigation->get_last_focused_element() : nullptr;
}

void ContextId::set_root_navigation(RootNavigation* navigation) const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    if (record == nullptr) context_error(kDocumentInvalid);
    record->root_navigation = navigation;
}

// Unlike the getters above, an unknown id is no error here and reads as false; the setters ignore
// it likewise.
bool ContextId::captures_input() const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    return record != nullptr && record->captures_input;
}

bool ContextId::captures_mouse() const {
    std::lock_guard lock(registry().mutex);
    Context* record = find_record(*this);
    return record != nullptr && record->captures_mouse;
}

void ContextId::set_captures_input(bool captures) const {
    std::lock_guard lock(registry().mutex);
    if (Context* record = find_record(*this)) record->captures_input = captures;
}

void ContextId::set_captures_mouse(bool captures) const {
    std::lock_guard lock(registry().mutex);
    if (Context* record = find_record(*this)) record->captures_mouse = captures;
}

// Contexts made while the UI was down share one unregistered document, so looking that up gives
// kNoContext.
ContextId get_context_from_document(docui::ElementDocument* document) {
    std::lock_guard lock(registry().mutex);
    auto it = registry().documents.find(document);
    return it == registry().documents.end() ? kNoContext : it->second;
}

// Tears every context down in two stages: first the resources, with each context open in turn,
// then the records themselves. The calling thread has no context open afterwards.
void destroy_all_contexts() {
    hide_all_contexts();
    Registry& r = registry();
    std::vector<ContextId> ids;
    {
        std::lock_guard lock(r.mutex);
        // Only ids are collected under the registry lock, because the loop below waits for record
        // locks, which must not happen while holding it.
        r.contexts.for_each([&](uint32_t key, const Context&) { ids.push_back({key}); });
    }
    for (ContextId id : ids) {
        Context* record;
        {
            std::lock_guard lock(r.mutex);
            record = find_record(id);
        }
        std::lock_guard record_lock(record->lock);
        // Set by hand because the lock is already held by record_lock. Destructors that run below
        // call functions such as destroy_resource, which demand an open context.
        t_open_record = record;
        t_open_id = id.slot_map_key;
        record->root->clear_children();
        // Destroying an element takes it off the list, so only live elements are reached.
        while (!record->top_level_elements.empty()) {
            id.destroy_resource(record->top_level_elements.front()->get_resource_id());
        }
        // The rest go while the context is open too: an element's destructor destroys its
        // children through the open context.
        std::vector<uint32_t> keys;
        record->resources.for_each([&](uint32_t key, const std::unique_ptr<Style>&) { keys.push_back(key); });
        for (uint32_t key : keys) {
            // Destroying one element can destroy others whose keys are still in this list.
            // Releasing a missing key is fatal, hence the test.
            if (record->resources.find(key) != nullptr) release_resource(*record, {key});
        }
        t_open_record = nullptr;
        t_open_id = kNoContext.slot_map_key;
    }
    std::lock_guard lock(r.mutex);
    // The resources are already gone, so the record destructors do not need an open context here.
    r.contexts.clear();
    r.documents.clear();
}

// Resolves the id in whatever context the thread has open. Ids carry no context of their own, so
// the right one must be open. Null means a slot reserved but not yet filled.
Style* ResourceId::get() const {
    if (t_open_record == nullptr) context_error(kGetNoneOpen);
    std::unique_ptr<Style>* slot = t_open_record->resources.find(slot_map_key);
    if (slot == nullptr) context_error(kGetMissing);
    return slot->get();
}

// Null for a plain style as well as for an empty slot; a missing id is still fatal through get().
Element* ResourceId::get_element() const {
    Style* style = get();
    return style != nullptr && style->is_element() ? static_cast<Element*>(style) : nullptr;
}

} // namespace velkorui
