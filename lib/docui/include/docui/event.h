#pragma once
#include <docui/observer_ptr.h>
#include <docui/variant.h>

#include <string>

namespace docui {

class Element;

/// Events the library knows by id; any other name is EventId::Custom.
enum class EventId : uint8_t {
    Custom = 0, Click, Mousedown, Mouseup, Mouseover, Mouseout, Mousemove, Mousescroll, Focus, Blur, Keydown,
    Keyup, Textinput, Change, Dragstart, Drag, Dragend, Show, Hide, NumEvents
};

enum class EventPhase : uint8_t { None = 0, Capture = 1, Target = 2, Bubble = 4 };

/// An event on its way through the tree: capture (root to the target's parent), target, then
/// bubble (the target's parent to the root) when the event bubbles.
class Event {
public:
    Event(Element* target, std::string type, Dictionary parameters, bool interruptible);

    const std::string& GetType() const { return type_; }
    EventId GetId() const { return id_; }
    EventPhase GetPhase() const { return phase_; }
    /// The target element, or null once it has been destroyed.
    Element* GetTargetElement() const;
    /// The element whose listeners run now, or null once it has been destroyed.
    Element* GetCurrentElement() const;
    bool IsPropagating() const { return propagating_; }
    /// Stops the event after the listeners of the current element (interruptible events only).
    void StopPropagation();
    bool IsInterruptible() const { return interruptible_; }

    const Dictionary& GetParameters() const { return parameters_; }
    /// The named parameter converted to T, or fallback when it is missing.
    template <typename T> T GetParameter(const std::string& name, T fallback) const {
        auto it = parameters_.find(name);
        return it == parameters_.end() ? fallback : it->second.template Get<T>(fallback);
    }

    /// Event id of a name (EventId::Custom for unknown names) and the name of an id.
    static EventId GetIdForName(std::string_view name);
    static const char* GetNameForId(EventId id);
    /// Whether events of this name bubble (focus, blur, show and hide do not).
    static bool Bubbles(std::string_view name);

private:
    friend class Element;
    std::string type_;
    EventId id_;
    EventPhase phase_ = EventPhase::None;
    bool propagating_ = true;
    bool interruptible_;
    Dictionary parameters_;
    ObserverPtr<Element> target_, current_;
};

/// Receiver of events. Elements hold their listeners through observer pointers, so a listener
/// that is destroyed, even while an event is being dispatched, is never called again.
class EventListener : public EnableObserverPtr<EventListener> {
public:
    virtual ~EventListener() = default;
    virtual void ProcessEvent(Event& event) = 0;
    /// Called when the listener is added to an element.
    virtual void OnAttach(Element* element) { (void)element; }
    /// Called when the listener is removed from an element or the element is destroyed.
    virtual void OnDetach(Element* element) { (void)element; }
};

} // namespace docui
