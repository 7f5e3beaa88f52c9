/*
 * Checks how docui's mouse, key and change events become velkorui events, using two nested
 * recorders that write what they receive to one shared log. A test feeds input to the docui
 * context and compares the log, whose order shows the path from the target up through its
 * ancestors. Further tests cover the open context and its lock during handling, elements destroyed
 * by their own handlers, and the queue of callback records. The callback queue outlives a test, so
 * the fixture empties it first. The last test replaces the root's navigation object with a probe.
 */
#include "ui_fixture.h"

#include <docui/input.h>

#include <functional>

namespace velkorui::test {
namespace {

/// Records the events it gets, with the open context at the time.
class Recorder : public Element {
public:
    // The log belongs to the fixture and is shared by the recorders, so entries from different
    // elements keep their true order. It must outlive them.
    Recorder(ResourceId id, Element* parent, uint32_t events, std::string name, std::vector<std::string>* log)
        : Element(id, parent, events, "div"), name_(std::move(name)), log_(log) {}
    void process_event(const Event& event) override {
        // Updates come from rendering and not from input; logging them would make the exact
        // comparisons depend on how often a test draws.
        if (event.type == EventType::Update) return;
        open_context = get_current_context();
        log_->push_back(name_ + " " + describe(event));
        // Runs last, after the context and the entry are stored, because the handler may destroy
        // this element and nothing here may touch a member afterwards.
        if (on_event) on_event(*this, event);
    }
    // True withholds the event from this element only; its ancestors still get it, as the key test
    // shows.
    bool filter_event(docui::Event&) override { return filter; }

    // Coordinates are cut to whole numbers and enumerators are printed as their numeric values, so
    // the expected strings depend on the enums' order: in the key test Up reads "navigate 0" and
    // Left "navigate 3".
    static std::string describe(const Event& e) {
        auto xy = [](float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); };
        switch (e.type) {
        case EventType::Click: return "click " + xy(std::get<EventClick>(e.data).x, std::get<EventClick>(e.data).y);
        case EventType::Hover: return std::get<EventHover>(e.data).active ? "hover on" : "hover off";
        case EventType::Focus: return std::get<EventFocus>(e.data).active ? "focus on" : "focus off";
        case EventType::Navigate:
            return "navigate " + std::to_string(uint32_t(std::get<EventNavigate>(e.data).direction));
        case EventType::MenuAction:
            return "action " + std::to_string(uint32_t(std::get<EventMenuAction>(e.data).action));
        case EventType::MouseButton: {
            const auto& b = std::get<EventMouseButton>(e.data);
            return std::string(b.pressed ? "down " : "up ") + std::to_string(uint32_t(b.button)) + " " + xy(b.x, b.y);
        }
        case EventType::Text: return "text " + std::get<EventText>(e.data).text;
        // An unforeseen event still leaves an entry, so it breaks an exact log comparison and does
        // not pass unnoticed.
        default: return "type " + std::to_string(uint32_t(e.type));
        }
    }

    ContextId open_context = kNoContext;
    bool filter = false;
    std::function<void(Recorder&, const Event&)> on_event;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// The recorders all use this one mask, so a difference between their logs comes from the dispatch
// and not from what they asked for.
constexpr uint32_t kAll = 0x7FE;

class ElementEventsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Records left by earlier tests would otherwise be taken for this test's own, since the
        // queue is shared by all contexts.
        QueuedCallback stale;
        while (take_queued_element_callback(stale)) {
        }
        a_ = make_shown_context();
        a_.open();
        // outer: 0,0 400x400; inner: 100,100 100x100 inside it.
        outer_ = a_.create_element<Recorder>(a_.get_root_element(), kAll, "outer", &log_);
        place(outer_, 0, 0, 400);
        inner_ = a_.create_element<Recorder>(outer_, kAll, "inner", &log_);
        place(inner_, 100, 100, 100);
        a_.close();
        // Positions take effect only with a layout; without this draw the first mouse move would
        // not find the boxes.
        draw();
    }
    // The position is relative to the parent. outer sits at 0, 0, so inner covers 100 to 200 on
    // both axes in window coordinates too.
    static void place(Element* e, float left, float top, float size) {
        e->set_position(Position::Absolute);
        e->set_left(left);
        e->set_top(top);
        e->set_width(size);
        e->set_height(size);
    }
    // The log is cleared after the move, so it holds only what the press and release cause and no
    // hover entries.
    void click(int x, int y) {
        docui_context_->ProcessMouseMove(x, y);
        log_.clear();
        docui_context_->ProcessMouseButtonDown(docui::kMouseLeft);
        docui_context_->ProcessMouseButtonUp(docui::kMouseLeft);
    }

    ContextId a_ = kNoContext;
    Recorder* outer_ = nullptr;
    Recorder* inner_ = nullptr;
    std::vector<std::string> log_;
};

// The press, the release and the click each climb from inner to outer before the next one starts,
// and the click comes only after the release.
TEST_F(ElementEventsTest, AClickReachesTheTargetAndEachAncestorWithTheClickBit) {
    click(150, 160);
    EXPECT_EQ(log_, (std::vector<std::string>{"inner down 0 150,160", "outer down 0 150,160", "inner up 0 150,160",
                                              "outer up 0 150,160", "inner click 150,160", "outer click 150,160"}));
    // No context was open in this test, so the dispatch itself must have opened the element's
    // context for the handler.
    EXPECT_EQ(inner_->open_context, a_);
}

TEST_F(ElementEventsTest, MouseoverGivesHoverOnlyToItsTarget) {
    docui_context_->ProcessMouseMove(50, 50);
    EXPECT_EQ(log_, (std::vector<std::string>{"outer hover on"}));
    log_.clear();
    // Moving into a child does not leave the parent, so outer gets no "hover off" here, and on the
    // way back no second "hover on".
    docui_context_->ProcessMouseMove(150, 150);
    EXPECT_EQ(log_, (std::vector<std::string>{"inner hover on"}));
    log_.clear();
    docui_context_->ProcessMouseMove(50, 50);
    EXPECT_EQ(log_, (std::vector<std::string>{"inner hover off"}));
}

TEST_F(ElementEventsTest, MouseButtonsOutsideTheThreeGiveNothing) {
    docui::Element* rml = inner_->get_rml_element();
    // Sends raw events, as the mouse calls do not produce these cases: a button above the range,
    // one below it, and an event with no button or position at all.
    rml->DispatchEvent("mousedown", {{"button", 3}, {"mouse_x", 1}, {"mouse_y", 2}});
    rml->DispatchEvent("mousedown", {{"button", -1}});
    rml->DispatchEvent("mousedown", {});
    EXPECT_TRUE(log_.empty());
    docui_context_->ProcessMouseMove(120, 130);
    log_.clear();
    // A valid button other than the left one passes through the same path, and its release alone,
    // with no press before it, is still reported.
    docui_context_->ProcessMouseButtonUp(docui::kMouseRight);
    EXPECT_EQ(log_, (std::vector<std::string>{"inner up 1 120,130", "outer up 1 120,130"}));
}

TEST_F(ElementEventsTest, KeysBecomeNavigationAndMenuActionsUnlessFiltered) {
    a_.open();
    inner_->enable_focus();
    ASSERT_TRUE(inner_->focus());
    a_.close();
    // Taking the focus logs an entry of its own, which is dropped so that the comparisons hold key
    // events only.
    log_.clear();
    docui_context_->ProcessKeyDown(docui::Key::Left);
    EXPECT_EQ(log_, (std::vector<std::string>{"inner navigate 3", "outer navigate 3"})) << "no row for an arrow";
    log_.clear();
    docui_context_->ProcessKeyDown(docui::Key::Escape);
    EXPECT_EQ(log_, (std::vector<std::string>{"inner action 4", "outer action 4"}));
    log_.clear();
    docui_context_->ProcessKeyDown(docui::Key::Return);
    // The click follows both menu actions. It comes from the key, so its position reads 0,0
    // although inner starts at 100, 100.
    EXPECT_EQ(log_, (std::vector<std::string>{"inner action 1", "outer action 1", "inner click 0,0",
                                              "outer click 0,0"}))
        << "Return also clicks, with no pointer position";

    // The filter is set on inner alone, which shows that filtering does not stop the event on its
    // way up to outer.
    inner_->filter = true;
    log_.clear();
    docui_context_->ProcessKeyDown(docui::Key::Up);
    docui_context_->ProcessKeyDown(docui::Key::Escape);
    EXPECT_EQ(log_, (std::vector<std::string>{"outer navigate 0", "outer action 4"}))
        << "the filtering element gets neither";
}

// The caller has a different context open during the input. The dispatch has to switch to a_ for
// the handler and then reopen b, or the caller's next element calls would go to the wrong context.
TEST_F(ElementEventsTest, HandlingRestoresTheCallersOpenContext) {
    const ContextId b = create_context();
    b.open();
    click(150, 150);
    EXPECT_EQ(inner_->open_context, a_);
    EXPECT_EQ(get_current_context(), b);
    b.close();
}

TEST_F(ElementEventsTest, AThreadHoldingTheContextsLockStillHandlesItsEvents) {
    // The events are dispatched on the thread that already holds the lock, so opening the context
    // for the handler must not wait for it; that wait would never end.
    std::unique_lock held = a_.hold_lock();
    ASSERT_TRUE(held.owns_lock());
    click(150, 150);
    EXPECT_EQ(inner_->open_context, a_);
    // Handling the events must not have given up the caller's lock: another thread can open the
    // context only once the lock is released here.
    expect_open_waits_for(a_, [&] { held.unlock(); });
}

// The dispatch must not use an element after its handler has run without checking that it still
// exists. The first half destroys the next element on the path, the second half the current one.
TEST_F(ElementEventsTest, AHandlerMayDestroyItsElementOrItsParent) {
    inner_->on_event = [](Recorder& self, const Event& e) {
        // Destroys outer, and inner with it, while the click is still due to reach outer.
        if (e.type == EventType::Click) get_current_context().destroy_element(self.get_parent());
    };
    click(150, 150);
    EXPECT_EQ(log_.back(), "inner click 150,150") << "the destroyed parent hears nothing more";
    // Both trees have to be empty, the velkorui one and the docui one, so no element is left
    // behind in either.
    EXPECT_EQ(a_.get_root_element()->get_children().size(), 0u);
    EXPECT_EQ(a_.get_document()->GetNumChildren(), 0);

    a_.open();
    auto* self_destroying = a_.create_element<Recorder>(a_.get_root_element(), kAll, "self", &log_);
    place(self_destroying, 0, 0, 50);
    // Acts on the first button event, the press. The release and the click then have no element to
    // go to, which leaves a single entry in the log.
    self_destroying->on_event = [](Recorder& self, const Event& e) {
        if (e.type == EventType::MouseButton) get_current_context().destroy_element(&self);
    };
    a_.close();
    draw();
    click(10, 10);
    EXPECT_EQ(log_, (std::vector<std::string>{"self down 0 10,10"}));
}

TEST_F(ElementEventsTest, CallbacksAreQueuedInOrderBeforeTheElementsOwnHandler) {
    a_.open();
    inner_->register_callback(a_, 0x80001000, 1);
    inner_->register_callback(a_, 0x80002000, 2);
    a_.close();
    // Enters inner ahead of time and throws away the hover's records. The move inside click() goes
    // to the same point and so queues nothing more.
    docui_context_->ProcessMouseMove(150, 150);
    QueuedCallback hover;
    while (take_queued_element_callback(hover)) {
    }
    // Each handler call drains what its event queued.
    std::vector<QueuedCallback> seen;
    int handled = 0;
    inner_->on_event = [&](Recorder&, const Event& e) {
        ++handled;
        // Emptying the queue on each call means that a batch holds the current event's records
        // only: one for each of the two registrations.
        std::vector<QueuedCallback> batch;
        QueuedCallback record;
        while (take_queued_element_callback(record)) batch.push_back(record);
        ASSERT_EQ(batch.size(), 2u) << "both records are on the queue when the handler runs";
        for (const QueuedCallback& r : batch) EXPECT_EQ(r.event_type, e.type);
        // Only the click's batch is kept for the checks below, since the press and the release
        // come through the same handler.
        if (e.type == EventType::Click) seen = batch;
    };
    click(150, 150);
    EXPECT_EQ(handled, 3) << "down, up, click";
    ASSERT_EQ(seen.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].element, inner_->get_resource_id());
        EXPECT_EQ(std::get<EventClick>(seen[i].event_data).x, 150);
        EXPECT_EQ(seen[i].registration.context, a_);
    }
    // The records come in the order of registration: callback 0x80001000 first, then the one
    // registered with user data 2.
    EXPECT_EQ(seen[0].registration.callback, 0x80001000u);
    EXPECT_EQ(seen[1].registration.user_data, 2u);
}

TEST_F(ElementEventsTest, RecordsKeepTheirDataAndTheElementsFormerId) {
    QueuedCallback record;
    a_.open();
    inner_->register_callback(a_, 0x80001000, 7);
    // Read before the destruction, after which inner_ must not be used; the records have to name
    // the element by this id.
    const ResourceId inner_id = inner_->get_resource_id();
    inner_->queue_update();
    a_.process_updates();
    inner_->get_rml_element()->SetAttribute("value", std::string("abc"));
    inner_->get_rml_element()->DispatchEvent("change", {});
    // Changes the value after the event. The record must still hold "abc", so the text has to be
    // copied when the event is queued and not looked up when it is taken.
    inner_->get_rml_element()->SetAttribute("value", std::string("changed"));
    a_.destroy_element(inner_);
    a_.close();

    ASSERT_TRUE(take_queued_element_callback(record));
    EXPECT_EQ(record.event_type, EventType::Update);
    // An update carries no data, so the variant holds its empty alternative; reading any event
    // struct from it would throw.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(record.event_data));
    ASSERT_TRUE(take_queued_element_callback(record));
    EXPECT_EQ(record.event_type, EventType::Text);
    EXPECT_EQ(std::get<EventText>(record.event_data).text, "abc");
    EXPECT_EQ(record.element, inner_id);
    EXPECT_EQ(record.registration.user_data, 7u);
    // Exactly two records were queued; destroying the element neither removed them nor added
    // another.
    EXPECT_FALSE(take_queued_element_callback(record));
}

} // namespace
} // namespace velkorui::test

namespace velkorui::test {
namespace {

// Stands in for the root's navigation and writes down the calls in order. forget_element reads the
// id, so it relies on being called while the element is still alive.
class RootProbe : public RootNavigation {
public:
    void element_hovered(Element* element) override { calls.push_back("hovered " + element->get_id()); }
    void focus_changed(Element* element) override { calls.push_back("focused " + element->get_id()); }
    void forget_element(Element* element) override { calls.push_back("forget " + element->get_id()); }
    Element* get_last_focused_element() const override { return last; }
    std::vector<std::string> calls;
    Element* last = nullptr;
};

TEST_F(ElementEventsTest, TheRootHearsOfHoverFocusAndDestruction) {
    RootProbe probe;
    // The probe is a local that the context reaches by pointer, so it must be detached before the
    // test returns.
    a_.set_root_navigation(&probe);
    probe.last = inner_;
    // The context keeps no copy of the last focused element; it asks the navigation object each
    // time.
    EXPECT_EQ(a_.get_last_focused_element(), inner_);
    docui_context_->ProcessMouseMove(150, 150);
    // The pointer enters both boxes at once, and the root hears of the outer one first. The
    // elements' own Hover events differ, as they go to the target only.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"hovered " + outer_->get_id(), "hovered " + inner_->get_id()}));
    probe.calls.clear();
    a_.open();
    inner_->enable_focus();
    ASSERT_TRUE(inner_->focus());
    // The root is told during the focus() call itself, with no update in between.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"focused " + inner_->get_id()}));
    probe.calls.clear();
    const std::string inner_id = inner_->get_id();
    a_.destroy_element(inner_);
    // The id is saved beforehand because inner_ is gone by now. The exact comparison also shows
    // that the destruction reports no extra focus or hover change.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"forget " + inner_id}));
    a_.close();
    a_.set_root_navigation(nullptr);
}

} // namespace
} // namespace velkorui::test
