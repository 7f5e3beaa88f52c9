/*
 * Resolves event names to ids and back through one table and keeps what a dispatch works with: the
 * target, the current element and the flag that stops propagation. The constructor looks the id up
 * once; the two lookups scan or index the same table, so they cannot disagree.
 */
#include <docui/element.h>
#include <docui/event.h>

#include <array>

namespace docui {

namespace {
constexpr std::array<const char*, static_cast<size_t>(EventId::NumEvents)> kEventNames = {
    "",          "click",     "mousedown", "mouseup", "mouseover", "mouseout", "mousemove",
    "mousescroll", "focus",   "blur",      "keydown", "keyup",     "textinput", "change",
    "dragstart", "drag",      "dragend",   "show",    "hide"};
static_assert(kEventNames.size() == static_cast<size_t>(EventId::NumEvents));
} // namespace

// The id is looked up from the member type_, as the parameter has been moved from by then; type_
// must stay declared before id_.
Event::Event(Element* target, std::string type, Dictionary parameters, bool interruptible)
    : type_(std::move(type)), id_(GetIdForName(type_)), interruptible_(interruptible),
      parameters_(std::move(parameters)) {
    if (target) target_ = target->GetObserverPtr();
}

Element* Event::GetTargetElement() const { return target_.Get(); }
Element* Event::GetCurrentElement() const { return current_.Get(); }

void Event::StopPropagation() {
    if (interruptible_) propagating_ = false;
}

EventId Event::GetIdForName(std::string_view name) {
    // An entry's index is its id, so "focus" gives 8. Index 0 is not searched, and a name found
    // nowhere becomes Custom.
    for (size_t i = 1; i < kEventNames.size(); ++i)
        if (name == kEventNames[i]) return static_cast<EventId>(i);
    return EventId::Custom;
}

const char* Event::GetNameForId(EventId id) {
    const size_t index = static_cast<size_t>(id);
    return index < kEventNames.size() ? kEventNames[index] : "";
}

bool Event::Bubbles(std::string_view name) {
    return name != "focus" && name != "blur" && name != "show" && name != "hide";
}

} // namespace docui
