#pragma once
#include "velkorui/menu_actions.h"
#include "velkorui/style.h"
#include "velkorui/ui_context.h"

#include <docui/element.h>
#include <docui/event.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velkorui {

enum class EventType : uint32_t {
    None = 0, Click, Focus, Hover, Enable, Drag, Text, Update, Navigate, MouseButton, MenuAction, Count
};

/// Bit of an event type in an element's event mask.
constexpr uint32_t event_mask(EventType type) { return 1u << static_cast<uint32_t>(type); }

enum class DragPhase : uint32_t { None = 0, Start = 1, Move = 2, End = 3 };
/// Numbered as docui numbers them.
enum class MouseButton : uint32_t { Left = 0, Right = 1, Middle = 2 };

struct EventClick {
    float x, y;
};
struct EventFocus {
    bool active;
};
struct EventHover {
    bool active;
};
struct EventEnable {
    bool active;
};
struct EventDrag {
    float x, y;
    DragPhase phase;
};
struct EventText {
    std::string text;
};
struct EventNavigate {
    NavDirection direction;
};
struct EventMouseButton {
    float x, y;
    MouseButton button;
    bool pressed;
};
struct EventMenuAction {
    MenuAction action;
};

/// The datum of an event; Update events carry the empty alternative (index 9).
using EventData = std::variant<EventClick, EventFocus, EventHover, EventEnable, EventDrag, EventText, EventNavigate,
                               EventMouseButton, EventMenuAction, std::monostate>;

struct Event {
    EventType type;
    EventData data;
};

/// An input control's value: u32, float, double or empty.
using ElementValue = std::variant<uint32_t, float, double, std::monostate>;

/// A mod's registration of its function for an element's events.
struct CallbackRegistration {
    ContextId context;
    uint32_t callback;  ///< game address of the function
    uint32_t user_data; ///< handed back unchanged
};

/// One registration and one event, as queued for the mod's code; owns its copies.
struct QueuedCallback {
    ResourceId element;
    EventType event_type;
    EventData event_data;
    CallbackRegistration registration;
};

/// Puts a record of the event for the registration on the process-wide queue; any thread. A
/// record that cannot be queued (no memory) is dropped.
void queue_element_callback(ResourceId element, const Event& event, const CallbackRegistration& registration);
/// Takes the oldest record of some producing thread off the queue; false when it is empty.
bool take_queued_element_callback(QueuedCallback& out);

/// The direction of an arrow key's docui identifier (Left 90, Up 91, Right 92, Down 93), else none.
std::optional<NavDirection> arrow_key_direction(int key);

/// Escapes text for docui markup: line feed "<br/>", '"', '&', '<' and '>' as entities.
std::string escape_rml_text(std::string_view text);

/// The base of every interface element: one docui element (made here, or wrapped) with the
/// style setters written through to it, state styles, an event mask turning docui events into
/// Events (queued for the mods' callbacks before process_event sees them), an enabled state
/// passed down to children, text applied at the context's next update, and navigation data.
/// Used only by the thread that has its context open.
class Element : public Style, public docui::EventListener {
public:
    /// Creates a docui element of tag in the open context's document, under parent's docui
    /// element when there is a parent. Error 5 with no context open.
    Element(ResourceId id, Element* parent, uint32_t events, const std::string& tag, bool can_set_text = false);
    /// Stands for an existing docui element, which it never changes nor destroys, nor its children.
    Element(ResourceId id, docui::Element* element);
    ~Element() override;

    void set_property(docui::PropertyId id, const docui::Property& property) override;
    void remove_property(docui::PropertyId id) override;
    bool is_element() const override { return true; }
    /// True when the element consumed a keydown before it became Navigate or MenuAction events.
    virtual bool filter_event(docui::Event& event);
    /// Subclasses react to their events here.
    virtual void process_event(const Event& event);
    virtual ElementValue get_input_value();
    virtual void set_input_value(const ElementValue& value);
    /// Part of the element's id; each subclass names itself.
    virtual std::string_view get_type_name() const { return "Element"; }
    /// Escapes the text and queues it (only on an element that can set text).
    virtual void set_text(std::string_view text);

    /// The docui entry point: the element's own context is open while the event is handled, and
    /// the caller's open context is restored afterwards.
    void ProcessEvent(docui::Event& event) override;

    // Identity and tree.
    const std::string& get_id() const { return id_; }
    /// Also the docui element's "id" attribute.
    void set_id(const std::string& id);
    /// The docui element, or null once docui destroyed it.
    docui::Element* get_rml_element() const { return rml_element_.Get(); }
    /// The element this one was created under, or null (also once it is destroyed).
    Element* get_parent() const;
    const std::vector<Element*>& get_children() const { return children_; }
    bool wraps() const { return wraps_; }
    bool can_set_text() const { return can_set_text_; }
    /// Destroys every child's resource in the open context.
    void clear_children();
    /// Forgets the first child with that id; with destroy, the context destroys it. False when
    /// no child has the id.
    bool remove_child(ResourceId child, bool destroy);
    /// Moves the element under new_parent; nothing for an element without parent.
    void set_parent(Element* new_parent);

    // State styles: a style applies while every one of its states is on.
    void add_style(Style* style, std::string_view state);
    void add_style(Style* style, std::initializer_list<std::string_view> states);
    void set_style_enabled(std::string_view state, bool on);
    bool is_style_enabled(std::string_view state) const;
    /// State styles registered, each registration counted.
    size_t get_state_style_count() const { return styles_.size(); }
    /// The own properties, then each state style whose states are all on.
    void apply_styles();

    // Enabled state.
    void set_enabled(bool enabled);
    /// Own flag on and not disabled by the parent.
    bool is_enabled() const;
    bool is_disabled() const { return disabled_; }

    // Events.
    uint32_t get_events() const { return events_; }
    void register_callback(ContextId context, uint32_t callback, uint32_t user_data);
    /// Queues a record per registration, in order, then calls process_event.
    void dispatch_event(const Event& event);

    // Text.
    /// As set_text, without escaping.
    void set_text_unescaped(std::string_view rml);

    // Input values and attributes.
    /// u32 as is; float and double truncated toward zero to 64 bits (NaN 0, saturated beyond
    /// +-2^63) and the low 32 bits taken; empty 0.
    uint32_t get_input_value_u32();
    float get_input_value_float();
    /// The "value" attribute, or "".
    std::string get_input_text() const;
    void set_input_text(std::string_view text);
    void set_src(std::string_view src);
    void set_attribute(const std::string& name, const std::string& value);
    /// On a "select" element, sets its value; nothing on other tags.
    void set_select_value(std::string_view value);
    /// A wrapping element for the first child (non-DOM ones included) with that tag; throws
    /// std::runtime_error when there is none.
    Element get_child_by_tag(std::string_view tag) const;
    bool is_pseudo_class_set(const std::string& name) const;

    // Geometry, focus and scrolling of the docui element.
    float get_absolute_left() const;
    float get_absolute_top() const;
    float get_offset_top() const;
    float get_scroll_top() const;
    float get_client_width() const;
    float get_client_height() const;
    /// Focus without the visible focus indicator; docui's answer.
    bool focus();
    void scroll_into_view(bool smooth);

    /// Queues an Update event in the open context.
    void queue_update();

    // Navigation data, read by the root document.
    /// tab-index auto, focus auto, navigation auto up, down, left and right.
    void enable_focus();
    void set_as_navigation_container(uint32_t kind);
    Element* get_nav_container_ancestor() const;
    void set_nav_wrap(bool wrap) { nav_wrap_ = wrap; }
    void set_nav_selected(bool selected) { nav_selected_ = selected; }
    bool is_nav_container() const { return nav_container_; }
    bool get_nav_wrap() const { return nav_wrap_; }
    uint32_t get_nav_kind() const { return nav_kind_; }
    bool is_nav_selected() const { return nav_selected_; }
    std::vector<Element*>& nav_children() { return nav_children_; }
    /// 2: not navigable (hidden, disabled or focus none); 1: navigable (tab-index auto); 0: a
    /// focusable box whose descendants count instead.
    uint32_t get_nav_state();
    void collect_navigable_descendants(Element* container);
    void build_nav_children(Element* container, Element* focused);
    /// The element of list other than this one whose content box edge lies nearest to this
    /// one's (the first on ties), or null.
    Element* find_nearest(const std::vector<Element*>& list) const;

protected:
    void register_event_listeners(uint32_t events);
    /// Focus events also when the focus enters or leaves an element below this one: a box
    /// that holds focusable controls hears of their focus as its own.
    void listen_for_focus_within();
    void set_wraps(bool wraps) { wraps_ = wraps; }

private:
    void apply_style(const Style& style);
    void propagate_disabled(bool parent_disabled);
    void queue_text(std::string&& text);
    /// Hidden (own visibility), own flag off, or focus none.
    bool is_nav_excluded();
    bool has_tab_index_auto();
    bool has_event(EventType type) const { return (events_ & event_mask(type)) != 0; }
    /// The handling of one docui event with the element's context open.
    void handle_event(docui::Event& event);

    docui::ObserverPtr<docui::Element> rml_element_;
    docui::ElementPtr owned_rml_element_;
    uint32_t events_ = 0;
    std::vector<Style*> styles_;
    std::vector<uint32_t> states_off_;
    std::set<std::string, std::less<>> enabled_states_;
    std::multimap<std::string, size_t, std::less<>> styles_by_state_;
    std::vector<CallbackRegistration> callbacks_;
    docui::ObserverPtr<docui::EventListener> parent_;
    std::vector<Element*> children_;
    std::string id_;
    bool wraps_ = false;
    bool enabled_ = true;
    bool disabled_ = false;
    bool disabled_by_parent_ = false;
    bool can_set_text_ = false;
    bool focus_within_ = false;
    bool nav_container_ = false;
    bool nav_wrap_ = false;
    uint32_t nav_kind_ = 1;
    bool nav_selected_ = false;
    std::vector<Element*> nav_children_;
};

template <typename T, typename... Args> T* ContextId::create_element(Args&&... args) const {
    const ResourceId id = create_resource_id(true);
    auto element = std::make_unique<T>(id, std::forward<Args>(args)...);
    T* result = element.get();
    add_resource(id, std::move(element));
    return result;
}

} // namespace velkorui
