/*
 * Ties elements to the docui nodes they create or wrap, and keeps the element tree, state styles,
 * enabled state and navigation lists that go with them. docui events enter at ProcessEvent, which
 * opens the context of the target's document; handle_event translates them, and dispatch_event
 * queues the registered callbacks before it runs the element's own process_event. A handler may
 * destroy the element it runs on, which is why observer pointers to it are held across dispatches.
 * Creating and reparenting elements needs an open context on the thread.
 */
#include "velkorui/element.h"

#include "context_record.h"
#include "nav_box.h"

#include <docui/box.h>
#include <docui/controls.h>
#include <docui/element_document.h>
#include <docui/input.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace velkorui {

namespace {

constexpr int kBorderBox = 1;
constexpr int kMissingButton = 3;

template <typename T> void erase_first(std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// Goes through 64 bits so that values outside the 32-bit range wrap: -1.0 becomes 4294967295 and
// 4294967296.0 becomes 0. The bounds are tested first because casting a double that doesn't fit
// int64_t is undefined.
uint32_t truncate_to_u32(double value) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (std::isnan(value)) return 0;
    int64_t wide;
    if (value >= kTwo63) wide = std::numeric_limits<int64_t>::max();
    else if (value < -kTwo63) wide = std::numeric_limits<int64_t>::min();
    else wide = static_cast<int64_t>(value);
    return static_cast<uint32_t>(static_cast<uint64_t>(wide));
}

} // namespace

std::optional<NavDirection> arrow_key_direction(int key) {
    switch (static_cast<docui::Key>(key)) {
    case docui::Key::Left: return NavDirection::Left;
    case docui::Key::Up: return NavDirection::Up;
    case docui::Key::Right: return NavDirection::Right;
    case docui::Key::Down: return NavDirection::Down;
    default: return std::nullopt;
    }
}

// Creates the node from the open context's document and holds it in owned_rml_element_ until a
// parent's node takes it over. A parent that can take text doesn't list the new element in
// children_, so its destructor and its navigation don't reach it.
Element::Element(ResourceId id, Element* parent, uint32_t events, const std::string& tag, bool can_set_text)
    : Style(id), can_set_text_(can_set_text) {
    Context& record = detail::current_context_record();
    owned_rml_element_ = record.document->CreateElement(tag);
    if (parent != nullptr) {
        docui::Element* parent_rml = parent->get_rml_element();
        docui::Element* appended = parent_rml ? parent_rml->AppendChild(std::move(owned_rml_element_)) : nullptr;
        rml_element_ = appended ? appended->GetObserverPtr() : docui::ObserverPtr<docui::Element>();
        if (!parent->can_set_text_) {
            parent->children_.push_back(this);
            // A wrapping parent doesn't destroy its children, so the context is given the element.
            if (parent->wraps_) get_current_context().add_loose_element(this);
        }
        parent_ = parent->GetObserverPtr();
    } else {
        rml_element_ = owned_rml_element_->GetObserverPtr();
    }
    set_display(Display::Block);
    set_property(docui::PropertyId::BoxSizing, docui::Property(kBorderBox, docui::Unit::Keyword));
    register_event_listeners(events);
}

// The node belongs to someone else: while wraps_ stays set, the destructor neither destroys
// children nor takes the node out of its tree.
Element::Element(ResourceId id, docui::Element* element) : Style(id), wraps_(true) {
    if (element != nullptr) rml_element_ = element->GetObserverPtr();
}

// Children go first, then the node leaves its docui parent; dropping what RemoveChild returns
// frees it. An open context is asked for here only when there are children. A node still held in
// owned_rml_element_ has no docui parent to leave and goes with the member.
Element::~Element() {
    if (!wraps_) {
        if (!children_.empty()) {
            const ContextId context = get_current_context();
            // Each child erases itself from its parent's children_ as it is destroyed, so the loop
            // runs over a list moved out of its reach.
            const std::vector<Element*> children = std::move(children_);
            children_.clear();
            for (Element* child : children) context.destroy_element(child);
        }
        docui::Element* rml = get_rml_element();
        if (!owned_rml_element_ && rml != nullptr) {
            if (docui::Element* rml_parent = rml->GetParentNode()) rml_parent->RemoveChild(rml);
        }
    }
    // An element destroyed on its own leaves its parent's list, so the parent never reaches it.
    if (Element* parent = get_parent()) erase_first(parent->children_, this);
}

Element* Element::get_parent() const { return static_cast<Element*>(parent_.Get()); }

// The style records the value beside the node, so apply_styles can go back to it after a state
// style is switched off.
void Element::set_property(docui::PropertyId id, const docui::Property& property) {
    if (docui::Element* rml = get_rml_element()) rml->SetProperty(id, property);
    Style::set_property(id, property);
}

void Element::remove_property(docui::PropertyId id) {
    if (docui::Element* rml = get_rml_element()) rml->RemoveProperty(id);
    Style::remove_property(id);
}

bool Element::filter_event(docui::Event&) { return false; }
void Element::process_event(const Event&) {}
ElementValue Element::get_input_value() { return std::monostate{}; }
void Element::set_input_value(const ElementValue&) {}

void Element::set_text(std::string_view text) {
    if (can_set_text_) queue_text(escape_rml_text(text));
}

void Element::set_text_unescaped(std::string_view rml) {
    if (can_set_text_) queue_text(std::string(rml));
}

void Element::queue_text(std::string&& text) { get_current_context().queue_set_text(this, std::move(text)); }

void Element::set_id(const std::string& id) {
    id_ = id;
    if (docui::Element* rml = get_rml_element()) rml->SetId(id);
}

// Navigate and MenuAction share one keydown listener, so a key is handled once even with both set.
// Event types with no docui event behind them, such as Enable, need only their bit in the mask.
void Element::register_event_listeners(uint32_t events) {
    events_ = events;
    docui::Element* rml = get_rml_element();
    if (rml == nullptr) return;
    auto listen = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) rml->AddEventListener(name, this);
    };
    if (has_event(EventType::Click)) listen({"click"});
    if (has_event(EventType::Focus)) listen({"focus", "blur"});
    if (has_event(EventType::Hover)) listen({"mouseover", "mouseout"});
    if (has_event(EventType::Drag)) listen({"drag", "dragstart", "dragend"});
    if (has_event(EventType::Text)) listen({"change"});
    if (has_event(EventType::Navigate) || has_event(EventType::MenuAction)) listen({"keydown"});
    if (has_event(EventType::MouseButton)) listen({"mousedown", "mouseup"});
}

void Element::listen_for_focus_within() {
    docui::Element* rml = get_rml_element();
    if (rml == nullptr || focus_within_) return;
    focus_within_ = true;
    events_ |= event_mask(EventType::Focus);
    // Listeners of the capture phase also hear the events aimed at the element itself.
    for (const char* name : {"focus", "blur"}) {
        // A listener left in the bubble phase would report the element's own focus a second time.
        rml->RemoveEventListener(name, this);
        rml->AddEventListener(name, this, true);
    }
}

// Handlers act on the thread's current context, so the one open now is closed and that of the
// event's document opened in its place, and afterwards the switch is undone. Both ids are locals
// because the element may be gone by then. Without a target or a known context the handler runs
// with none open.
void Element::ProcessEvent(docui::Event& event) {
    const ContextId previous = try_close_current_context();
    ContextId opened = kNoContext;
    if (docui::Element* target = event.GetTargetElement()) {
        const ContextId context = get_context_from_document(target->GetOwnerDocument());
        if (context != kNoContext) {
            context.open();
            opened = context;
        }
    }
    handle_event(event); // may destroy this element
    if (opened != kNoContext) opened.close();
    if (previous != kNoContext) previous.open();
}

// Works in two steps. The first switch takes mouse buttons, clicks, drag moves and keys in
// whatever phase they are heard, so those bubbling up from children count too. The second takes
// the rest only at the target itself, or focus and blur from below when focus_within_ is set. self
// turns null when a handler destroys the element, after which no member may be touched.
void Element::handle_event(docui::Event& event) {
    const docui::ObserverPtr<docui::EventListener> self = GetObserverPtr();
    const float x = event.GetParameter<float>("mouse_x", 0.0f);
    const float y = event.GetParameter<float>("mouse_y", 0.0f);
    switch (event.GetId()) {
    case docui::EventId::Mousedown:
    case docui::EventId::Mouseup: {
        const int button = event.GetParameter<int>("button", kMissingButton);
        // A missing button parameter reads as 3 and is dropped here with the other values outside
        // 0 to 2.
        if (button < 0 || button > 2) break;
        dispatch_event({EventType::MouseButton, EventMouseButton{x, y, static_cast<MouseButton>(button),
                                                                 event.GetId() == docui::EventId::Mousedown}});
        break;
    }
    case docui::EventId::Click: dispatch_event({EventType::Click, EventClick{x, y}}); break;
    case docui::EventId::Drag: dispatch_event({EventType::Drag, EventDrag{x, y, DragPhase::Move}}); break;
    case docui::EventId::Keydown: {
        const auto key = static_cast<uint8_t>(event.GetParameter<int>("key_identifier", 0));
        if (has_event(EventType::Navigate)) {
            // A key used up by the filter gives neither a Navigate nor a MenuAction event.
            if (filter_event(event)) return;
            if (std::optional<NavDirection> direction = arrow_key_direction(key)) {
                dispatch_event({EventType::Navigate, EventNavigate{*direction}});
                if (!self) return;
            }
        }
        const MenuAction action = get_menu_action(key);
        if (has_event(EventType::MenuAction) && action != MenuAction::None) {
            dispatch_event({EventType::MenuAction, EventMenuAction{action}});
        }
        break;
    }
    default: break;
    }
    if (!self) return;
    const bool at_target = event.GetPhase() == docui::EventPhase::Target;
    const bool focus_below = focus_within_ && event.GetPhase() == docui::EventPhase::Capture &&
                             (event.GetId() == docui::EventId::Focus || event.GetId() == docui::EventId::Blur);
    if (!at_target && !focus_below) return;
    Context* record = detail::open_context_record();
    RootNavigation* root = record ? detail::root_navigation(*record) : nullptr;
    switch (event.GetId()) {
    case docui::EventId::Mouseover:
        dispatch_event({EventType::Hover, EventHover{true}});
        if (self && root) root->element_hovered(this);
        break;
    case docui::EventId::Mouseout: dispatch_event({EventType::Hover, EventHover{false}}); break;
    case docui::EventId::Focus: {
        const bool is_document = record && get_rml_element() == record->document;
        dispatch_event({EventType::Focus, EventFocus{true}});
        if (at_target && root && !is_document) root->focus_changed(this);
        break;
    }
    case docui::EventId::Blur: dispatch_event({EventType::Focus, EventFocus{false}}); break;
    case docui::EventId::Dragstart: dispatch_event({EventType::Drag, EventDrag{x, y, DragPhase::Start}}); break;
    case docui::EventId::Dragend: dispatch_event({EventType::Drag, EventDrag{x, y, DragPhase::End}}); break;
    case docui::EventId::Change: {
        docui::Element* rml = get_rml_element();
        if (has_event(EventType::Text) && rml && rml->HasAttribute("value")) {
            dispatch_event({EventType::Text, EventText{rml->GetAttribute<std::string>("value", "")}});
        }
        break;
    }
    default: break;
    }
}

// Callbacks are queued with the resource id, not the pointer, and before process_event, which may
// destroy this element; nothing here reads a member afterwards.
void Element::dispatch_event(const Event& event) {
    for (const CallbackRegistration& registration : callbacks_) {
        queue_element_callback(get_resource_id(), event, registration);
    }
    process_event(event);
}

void Element::register_callback(ContextId context, uint32_t callback, uint32_t user_data) {
    callbacks_.push_back({context, callback, user_data});
}

// Tree.

void Element::clear_children() {
    const ContextId context = get_current_context();
    const std::vector<Element*> children = std::move(children_);
    children_.clear();
    for (Element* child : children) context.destroy_element(child);
}

// The entry leaves the list before the child is destroyed, so the child finds nothing left to
// erase. With destroy false the child is only unlisted: its node and its parent_ stay as they are.
bool Element::remove_child(ResourceId child, bool destroy) {
    const ContextId context = get_current_context();
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](Element* c) { return c->get_resource_id() == child; });
    if (it == children_.end()) return false;
    Element* removed = *it;
    children_.erase(it);
    if (destroy) context.destroy_element(removed);
    return true;
}

// Leaves the old parent's list, moves the node over and joins the new parent's list by the same
// rule as in the constructor. An element that has no parent is left as it is.
void Element::set_parent(Element* new_parent) {
    Element* old_parent = get_parent();
    if (old_parent == nullptr) return;
    const ContextId context = get_current_context();
    Context& record = detail::current_context_record();
    auto it = std::find_if(old_parent->children_.begin(), old_parent->children_.end(),
                           [&](Element* c) { return c->get_resource_id() == get_resource_id(); });
    if (it != old_parent->children_.end()) old_parent->children_.erase(it);
    // Moved away from a wrapping parent, the element is no longer the context's to destroy.
    if (old_parent->wraps_) erase_first(record.top_level_elements, this);
    docui::Element* rml = get_rml_element();
    // RemoveChild hands back ownership, which has to be held until AppendChild takes it, or the
    // node would be freed. If the new parent has no node, it stays held here.
    if (rml != nullptr && rml->GetParentNode() != nullptr) owned_rml_element_ = rml->GetParentNode()->RemoveChild(rml);
    parent_ = new_parent->GetObserverPtr();
    docui::Element* new_parent_rml = new_parent->get_rml_element();
    if (owned_rml_element_ && new_parent_rml != nullptr) {
        docui::Element* appended = new_parent_rml->AppendChild(std::move(owned_rml_element_));
        rml_element_ = appended ? appended->GetObserverPtr() : docui::ObserverPtr<docui::Element>();
    }
    if (!new_parent->can_set_text_) {
        new_parent->children_.push_back(this);
        if (new_parent->wraps_) context.add_loose_element(this);
    }
}

// State styles.

void Element::add_style(Style* style, std::string_view state) { add_style(style, {state}); }

// states_off_ counts how many of a style's states are not enabled; the style applies at 0. With
// hover enabled, a style for hover and focus starts at 1 and applies once focus is enabled. An
// empty list starts at 0 and so always applies. The pointer is kept, so the style must outlive its
// use here. The new style takes effect at the next apply_styles.
void Element::add_style(Style* style, std::initializer_list<std::string_view> states) {
    uint32_t off = 0;
    for (std::string_view state : states) {
        styles_by_state_.emplace(std::string(state), styles_.size());
        if (enabled_states_.find(state) == enabled_states_.end()) ++off;
    }
    styles_.push_back(style);
    states_off_.push_back(off);
}

void Element::set_style_enabled(std::string_view state, bool on) {
    auto found = enabled_states_.find(state);
    // Without this exit, enabling a state twice would take the unsigned counts below zero and wrap
    // them.
    if (on == (found != enabled_states_.end())) return;
    if (on) enabled_states_.emplace(state);
    else enabled_states_.erase(found);
    auto [begin, end] = styles_by_state_.equal_range(state);
    for (auto it = begin; it != end; ++it) {
        if (on) --states_off_[it->second];
        else ++states_off_[it->second];
    }
    apply_styles();
}

bool Element::is_style_enabled(std::string_view state) const {
    return enabled_states_.find(state) != enabled_states_.end();
}

// The element's own properties come first and put back what a switched-off style had changed;
// active styles follow in the order they were added, so the later one wins on a shared property.
void Element::apply_styles() {
    apply_style(*this);
    for (size_t i = 0; i < styles_.size(); ++i) {
        if (states_off_[i] == 0) apply_style(*styles_[i]);
    }
}

void Element::apply_style(const Style& style) {
    docui::Element* rml = get_rml_element();
    if (rml == nullptr) return;
    for (const auto& [id, property] : style.get_properties()) {
        const docui::Property* local = rml->GetLocalProperty(id);
        if (local == nullptr || !(*local == property)) rml->SetProperty(id, property);
    }
}

// Enabled state.

void Element::set_enabled(bool enabled) {
    // The element's own flag is kept apart from its parent's state, so a child disabled by itself
    // stays disabled when its parent is enabled again.
    enabled_ = enabled;
    propagate_disabled(disabled_by_parent_);
}

bool Element::is_enabled() const { return enabled_ && !disabled_by_parent_; }

// An element is disabled when its parent is or when its own flag is off, and passes that result on
// as parent_disabled. The walk stops where the result doesn't change: enabling a parent touches
// nothing below a child whose enabled_ is false.
void Element::propagate_disabled(bool parent_disabled) {
    disabled_by_parent_ = parent_disabled;
    const bool disabled = parent_disabled || !enabled_;
    if (disabled == disabled_) return;
    disabled_ = disabled;
    if (docui::Element* rml = get_rml_element()) {
        if (disabled) rml->SetAttribute("disabled", true);
        else rml->RemoveAttribute("disabled");
    }
    const docui::ObserverPtr<docui::EventListener> self = GetObserverPtr();
    if (has_event(EventType::Enable)) {
        dispatch_event({EventType::Enable, EventEnable{!disabled}});
        if (!self) return;
    }
    // A handler may destroy children, which then leave the list.
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->propagate_disabled(disabled);
        if (!self) return;
    }
}

// Text, values and attributes.

std::string escape_rml_text(std::string_view text) {
    // The input is read once, character by character, so the ampersands written here are not
    // escaped again. Bytes of multi-byte UTF-8 characters never equal these ASCII characters and
    // pass unchanged.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\n': out += "<br/>"; break;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// A float or double loses its fraction and wraps if negative: 7.9 gives 7 and -1.0 gives
// 4294967295. A value of another type, or none, gives 0.
uint32_t Element::get_input_value_u32() {
    const ElementValue value = get_input_value();
    if (const auto* u = std::get_if<uint32_t>(&value)) return *u;
    if (const auto* f = std::get_if<float>(&value)) return truncate_to_u32(*f);
    if (const auto* d = std::get_if<double>(&value)) return truncate_to_u32(*d);
    return 0;
}

float Element::get_input_value_float() {
    const ElementValue value = get_input_value();
    if (const auto* u = std::get_if<uint32_t>(&value)) return static_cast<float>(*u);
    if (const auto* f = std::get_if<float>(&value)) return *f;
    if (const auto* d = std::get_if<double>(&value)) return static_cast<float>(*d);
    return 0.0f;
}

std::string Element::get_input_text() const {
    docui::Element* rml = get_rml_element();
    return rml ? rml->GetAttribute<std::string>("value", "") : std::string();
}

void Element::set_input_text(std::string_view text) { set_attribute("value", std::string(text)); }

void Element::set_src(std::string_view src) { set_attribute("src", std::string(src)); }

void Element::set_attribute(const std::string& name, const std::string& value) {
    if (docui::Element* rml = get_rml_element()) rml->SetAttribute(name, value);
}

void Element::set_select_value(std::string_view value) {
    docui::Element* rml = get_rml_element();
    if (rml == nullptr || rml->GetTagName() != "select") return;
    if (auto* select = dynamic_cast<docui::ElementFormControlSelect*>(rml)) select->SetValue(std::string(value));
}

// Searches direct children only. The result is a wrapping element with resource id 0, so
// destroying it leaves the node in the tree. It throws when nothing matches, and also when this
// element has no node.
Element Element::get_child_by_tag(std::string_view tag) const {
    docui::Element* rml = get_rml_element();
    const int count = rml ? rml->GetNumChildren(true) : 0;
    for (int i = 0; i < count; ++i) {
        docui::Element* child = rml->GetChild(i);
        if (child != nullptr && child->GetTagName() == tag) return Element(ResourceId{0}, child);
    }
    throw std::runtime_error("Select element has no child with the specified tag name");
}

bool Element::is_pseudo_class_set(const std::string& name) const {
    docui::Element* rml = get_rml_element();
    return rml != nullptr && rml->IsPseudoClassSet(name);
}

// Geometry, focus and scrolling.

float Element::get_absolute_left() const { return get_rml_element() ? get_rml_element()->GetAbsoluteLeft() : 0; }
float Element::get_absolute_top() const { return get_rml_element() ? get_rml_element()->GetAbsoluteTop() : 0; }
float Element::get_offset_top() const { return get_rml_element() ? get_rml_element()->GetOffsetTop() : 0; }
float Element::get_scroll_top() const { return get_rml_element() ? get_rml_element()->GetScrollTop() : 0; }
float Element::get_client_width() const { return get_rml_element() ? get_rml_element()->GetClientWidth() : 0; }
float Element::get_client_height() const { return get_rml_element() ? get_rml_element()->GetClientHeight() : 0; }

bool Element::focus() { return get_rml_element() != nullptr && get_rml_element()->Focus(false); }

void Element::scroll_into_view(bool smooth) {
    docui::Element* rml = get_rml_element();
    if (rml == nullptr) return;
    docui::ScrollIntoViewOptions options;
    options.vertical = docui::ScrollAlignment::Nearest;
    options.horizontal = docui::ScrollAlignment::Nearest;
    options.behaviour = smooth ? docui::ScrollBehaviour::Smooth : docui::ScrollBehaviour::Instant;
    rml->ScrollIntoView(options);
}

void Element::queue_update() { get_current_context().queue_element_update(get_resource_id()); }

// Navigation data.

void Element::enable_focus() {
    // get_nav_state answers 1, the state key navigation looks for, only for an automatic tab index
    // on a node whose focus property isn't None.
    set_tab_index_auto();
    set_focusable(true);
    for (NavDirection direction : {NavDirection::Up, NavDirection::Down, NavDirection::Left, NavDirection::Right}) {
        set_nav_auto(direction);
    }
}

void Element::set_as_navigation_container(uint32_t kind) {
    nav_container_ = true;
    nav_kind_ = kind;
    if (Element* ancestor = get_nav_container_ancestor()) ancestor->nav_children_.push_back(this);
}

Element* Element::get_nav_container_ancestor() const {
    for (Element* e = get_parent(); e != nullptr; e = e->get_parent()) {
        if (e->nav_container_) return e;
    }
    return nullptr;
}

bool Element::is_nav_excluded() {
    docui::Element* rml = get_rml_element();
    // Only the element's own flag is read; children of a disabled element are left out because
    // build_nav_children doesn't descend into it. The node test must come first, as later ones
    // read through it.
    return rml == nullptr || !rml->IsVisible() || !enabled_ ||
           rml->GetComputedValues().focus == docui::Style::Focus::None;
}

// Reads the node without a test, so a caller has to rule out a missing one first, as get_nav_state
// does through is_nav_excluded.
bool Element::has_tab_index_auto() {
    return get_rml_element()->GetComputedValues().tab_index == docui::Style::TabIndex::Auto;
}

uint32_t Element::get_nav_state() {
    if (is_nav_excluded()) return 2;
    return has_tab_index_auto() ? 1 : 0;
}

// Lists the first element with an automatic tab index on each branch and doesn't look below it; an
// excluded element hides its whole branch.
void Element::collect_navigable_descendants(Element* container) {
    for (Element* c : children_) {
        if (c->is_nav_excluded()) continue;
        if (c->has_tab_index_auto()) container->nav_children_.push_back(c);
        else c->collect_navigable_descendants(container);
    }
}

// Fills container's list, which the caller must have emptied, with the entries below this element
// in child order; nested containers get lists of their own. focused is listed even when hidden or
// disabled, so that a search can start from it, and nothing below it is visited.
void Element::build_nav_children(Element* container, Element* focused) {
    docui::Element* rml = get_rml_element();
    if (rml == nullptr || !rml->IsVisible()) return;
    for (Element* c : children_) {
        if (c == focused) {
            container->nav_children_.push_back(c);
            continue;
        }
        docui::Element* child_rml = c->get_rml_element();
        if (child_rml == nullptr || !child_rml->IsVisible() || !c->enabled_) continue;
        if (c->get_nav_state() == 1 || c->nav_container_) container->nav_children_.push_back(c);
        if (c->nav_container_) {
            c->nav_children_.clear();
            c->build_nav_children(c, focused);
            // Example: c holds only an inner container that has an automatic tab index but no
            // entries. The inner one was popped from c's list for being empty; this second search
            // lists it as a plain element, so c keeps one entry.
            if (c->nav_children_.empty()) c->collect_navigable_descendants(c);
            // The recursion wrote only to lists at or below c, so the last entry of container is
            // still c.
            if (c->nav_children_.empty()) container->nav_children_.pop_back();
        } else {
            // Descendants of a plain element join the same list, so a focusable one is followed by
            // the focusable ones inside it.
            c->build_nav_children(container, focused);
        }
    }
}

} // namespace velkorui

namespace velkorui {

// Edges of the content area in absolute coordinates, without padding and border: an offset of 10,
// 20 and a size of 30, 40 give 10, 20, 40, 60.
NavBox nav_box_of(const Element* element) {
    const docui::Element* rml = element->get_rml_element();
    if (rml == nullptr) return {};
    const docui::Vector2f offset = rml->GetAbsoluteOffset(docui::BoxArea::Content);
    const docui::Vector2f size = rml->GetBox().GetSize(docui::BoxArea::Content);
    return {offset.x, offset.y, offset.x + size.x, offset.y + size.y};
}

// The distance is the smallest of four edge gaps, so the closer axis alone decides. From a box
// spanning 0 to 10 both ways, one beside it starting at 12 scores 2 and one below it starting at
// 15 scores 5. Ties keep the earlier entry; the result is null only if the list has no element but
// this one.
Element* Element::find_nearest(const std::vector<Element*>& list) const {
    const NavBox from = nav_box_of(this);
    Element* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Element* c : list) {
        if (c == this) continue;
        const NavBox to = nav_box_of(c);
        const float d = std::min({std::fabs(from.right - to.left), std::fabs(from.left - to.right),
                                  std::fabs(from.bottom - to.top), std::fabs(from.top - to.bottom)});
        if (nearest == nullptr || d < best) {
            nearest = c;
            best = d;
        }
    }
    return nearest;
}

} // namespace velkorui
