/*
 * Feeds mouse, wheel and keyboard input to a laid-out document through its context and checks the
 * events, pseudo-classes, focus and scroll offsets that follow. The fixture's boxes sit at known
 * pixels, so a coordinate picks the element that input reaches. Listen attaches a Recorder to an
 * element, and the recorders share one log that tests compare as a whole, which also catches
 * events that should not have come. Positions come from layout, so the document is updated before
 * the pointer is first moved.
 */
#include "base_sheet.h"
#include "layout_support.h"

#include <docui/input.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace docui {
namespace {

using test::LayoutDocument;

/// Records "type@id:phase" for every event it receives, and runs an optional action.
class Recorder : public EventListener {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void ProcessEvent(Event& event) override {
        Element* current = event.GetCurrentElement();
        const char* phase = event.GetPhase() == EventPhase::Capture ? "capture"
                            : event.GetPhase() == EventPhase::Target ? "target"
                                                                     : "bubble";
        // An event without a current element is logged with "?" in place of the id. A phase other
        // than capture or target is written as bubble.
        log_.push_back(event.GetType() + "@" + (current ? current->GetId() : "?") + ":" + phase);
        // Kept for checks made after the dispatch, when the event itself is no longer at hand.
        last_parameters = event.GetParameters();
        if (action) action(event);
    }
    std::function<void(Event&)> action;
    Dictionary last_parameters;

private:
    std::vector<std::string>& log_;
};

class EventTest : public ::testing::Test {
protected:
    // With the document at the origin, outer covers x 0 to 400 and y 0 to 300, inner x 100 to 300
    // and y 0 to 200, child x 100 to 200 and y 0 to 100, and other starts at y 300. Thus (150, 50)
    // hits child, (150, 150) inner, (50, 50) outer and (10, 310) other.
    EventTest() {
        doc.document->SetId("doc");
        outer = doc.Div(doc.document, "width: 400px; height: 300px");
        outer->SetId("outer");
        inner = doc.Div(outer, "width: 200px; height: 200px; margin-left: 100px");
        inner->SetId("inner");
        child = doc.Div(inner, "width: 100px; height: 100px");
        child->SetId("child");
        other = doc.Div(doc.document, "width: 50px; height: 50px");
        other->SetId("other");
        doc.Update();
    }
    Recorder& Listen(Element* e, const std::string& type, bool capture = false) {
        // Each recorder is a heap object, so the registered pointer and the returned reference
        // stay valid when the vector grows. Its place in the vector follows the order of Listen
        // calls, which some tests index by.
        recorders.push_back(std::make_unique<Recorder>(log));
        e->AddEventListener(type, recorders.back().get(), capture);
        return *recorders.back();
    }
    void ClickAt(int x, int y) {
        // Button calls carry no position; they act where the last move left the pointer.
        doc.context->ProcessMouseMove(x, y);
        doc.context->ProcessMouseButtonDown(kMouseLeft);
        doc.context->ProcessMouseButtonUp(kMouseLeft);
    }

    LayoutDocument doc;
    Element *outer, *inner, *child, *other;
    std::vector<std::string> log;
    // Declared last, so destroyed first: nothing that happens while doc is torn down can reach a
    // live recorder.
    std::vector<std::unique_ptr<Recorder>> recorders;
};

TEST_F(EventTest, ClickOnNestedChildPassesEveryPhase) {
    Listen(doc.document, "click", true);
    for (Element* e : std::initializer_list<Element*>{doc.document, outer, inner, child}) Listen(e, "click");
    Recorder& target = *recorders.back();
    ClickAt(150, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"click@doc:capture", "click@child:target", "click@inner:bubble",
                                             "click@outer:bubble", "click@doc:bubble"}));
    EXPECT_EQ(target.last_parameters["button"].Get<int>(-1), 0);
    EXPECT_FLOAT_EQ(target.last_parameters["mouse_x"].Get<float>(0), 150);
    EXPECT_FLOAT_EQ(target.last_parameters["mouse_y"].Get<float>(0), 50);
}

TEST_F(EventTest, StopPropagationAtTheTargetStopsTheBubble) {
    Listen(child, "click").action = [](Event& e) { e.StopPropagation(); };
    Listen(inner, "click");
    Listen(doc.document, "click");
    ClickAt(150, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"click@child:target"}));
}

TEST_F(EventTest, ClickNeedsPressAndReleaseOnTheSameElement) {
    Listen(doc.document, "click");
    doc.context->ProcessMouseMove(150, 50);
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    doc.context->ProcessMouseMove(10, 310); // onto "other"
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    ClickAt(150, 50); // the right button clicks nothing
    doc.context->ProcessMouseButtonDown(kMouseRight);
    doc.context->ProcessMouseButtonUp(kMouseRight);
    // Three presses, one click: the first is released over other, the third uses the right button.
    // The document logs it in the bubble phase, as the target is child.
    EXPECT_EQ(log, (std::vector<std::string>{"click@doc:bubble"}));
}

TEST_F(EventTest, HoverSendsMouseoverOnlyToElementsEnteringTheChain) {
    for (Element* e : {outer, inner, child}) {
        Listen(e, "mouseover");
        Listen(e, "mouseout");
    }
    doc.context->ProcessMouseMove(50, 50); // outer only
    // inner and child enter the chain, outermost first. outer was already in it and hears nothing
    // new, and no bubble entry appears, so these events stay with the element they are sent to.
    doc.context->ProcessMouseMove(150, 50); // into child, through inner
    EXPECT_TRUE(child->IsPseudoClassSet("hover"));
    EXPECT_TRUE(outer->IsPseudoClassSet("hover"));
    doc.context->ProcessMouseMove(150, 150); // back to inner
    doc.context->ProcessMouseLeave();
    EXPECT_EQ(log, (std::vector<std::string>{"mouseover@outer:target", "mouseover@inner:target",
                                             "mouseover@child:target", "mouseout@child:target",
                                             "mouseout@inner:target", "mouseout@outer:target"}));
    EXPECT_FALSE(outer->IsPseudoClassSet("hover"));
    EXPECT_EQ(doc.context->GetHoverElement(), nullptr);
}

TEST_F(EventTest, PressSetsActiveOnThePressedChainUntilRelease) {
    doc.context->ProcessMouseMove(150, 50);
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    EXPECT_TRUE(child->IsPseudoClassSet("active"));
    EXPECT_TRUE(inner->IsPseudoClassSet("active"));
    EXPECT_FALSE(other->IsPseudoClassSet("active"));
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    EXPECT_FALSE(child->IsPseudoClassSet("active"));
}

TEST_F(EventTest, ReturnOnTheFocusedElementClicksItOnce) {
    child->SetProperty("tab-index", "auto");
    Listen(child, "click");
    ASSERT_TRUE(child->Focus());
    doc.context->ProcessKeyDown(Key::Return);
    doc.context->ProcessKeyUp(Key::Return);
    EXPECT_EQ(log, (std::vector<std::string>{"click@child:target"}));
    // A listener that stops the keydown keeps the click from happening.
    Listen(inner, "keydown").action = [](Event& e) { e.StopPropagation(); };
    // The stop comes from an ancestor while the keydown bubbles, and the click is still withheld,
    // so the click waits for the whole dispatch. The log holds the earlier click and this keydown.
    doc.context->ProcessKeyDown(Key::Return);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log.back(), "keydown@inner:bubble");
}

TEST_F(EventTest, ElementsAndListenersDestroyedDuringDispatchAreNotTouched) {
    // The clicked element removes itself; the listener of an ancestor is destroyed by the
    // target's listener and must never run.
    Recorder* doomed = &Listen(outer, "click");
    Listen(child, "click").action = [&](Event& e) {
        ElementPtr removed = inner->RemoveChild(e.GetCurrentElement());
        removed.reset();
        // The slot is emptied but stays in the vector, so the other recorders are not disturbed
        // while one of them is running.
        for (auto& r : recorders)
            if (r.get() == doomed) r.reset();
    };
    Listen(inner, "click");
    ClickAt(150, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"click@child:target", "click@inner:bubble"}));
    EXPECT_EQ(inner->GetNumChildren(), 0);
    // The destroyed element was hovered and pressed; further input goes to what lies there now.
    ClickAt(150, 60);
    doc.context->ProcessMouseLeave();
    // Two entries from the first click and one from the second, now aimed at inner since child no
    // longer lies there.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "click@inner:target");
}

TEST_F(EventTest, PressFocusesTheNearestFocusableElementElseTheDocument) {
    inner->SetProperty("tab-index", "auto");
    // child itself cannot take the focus, so the press looks up its ancestors and stops at inner.
    ClickAt(150, 50);
    EXPECT_EQ(doc.context->GetFocusElement(), inner);
    EXPECT_TRUE(inner->IsPseudoClassSet("focus"));
    ClickAt(10, 310);
    EXPECT_EQ(doc.context->GetFocusElement(), doc.document);
}

TEST_F(EventTest, TabAndNavigationMoveTheFocus) {
    for (Element* e : {inner, child, other}) e->SetProperty("tab-index", "auto");
    ASSERT_TRUE(inner->Focus());
    struct Step {
        Key key;
        int modifiers;
        Element* expected;
    };
    child->SetProperty("nav-down", "#other");
    other->SetProperty("nav-up", "auto");
    other->SetProperty("nav-left", "none");
    // Steps run in sequence, each starting from the focus the one before left. For Up, from
    // other's centre (25, 325), child's centre (150, 50) is 275 up and 125 aside, inner's (200,
    // 100) is 225 up and 175 aside; doubling the sideways part gives 250 against 350, and child
    // wins although inner is closer vertically.
    const Step steps[] = {
        {Key::Tab, 0, child},             {Key::Tab, 0, other},   {Key::Tab, 0, inner}, // wraps
        {Key::Tab, kModifierShift, other}, {Key::Left, 0, other},  // nav-left none
        {Key::Up, 0, child},              // auto: the nearest centre above, sideways counting double
        {Key::Down, 0, other},            // "#other"
        {Key::Right, 0, other},           // no nav-right
    };
    for (const Step& step : steps) {
        doc.context->ProcessKeyDown(step.key, step.modifiers);
        EXPECT_EQ(doc.context->GetFocusElement(), step.expected) << static_cast<int>(step.key);
    }
    // A stopped keydown does not navigate.
    Listen(doc.document, "keydown").action = [](Event& e) { e.StopPropagation(); };
    doc.context->ProcessKeyDown(Key::Tab);
    EXPECT_EQ(doc.context->GetFocusElement(), other);
}

TEST_F(EventTest, DragGivesStartMovesAndEndButNoClick) {
    child->SetProperty("drag", "drag");
    for (const char* type : {"dragstart", "drag", "dragend", "click"}) Listen(child, type);
    Recorder& end = *recorders[2];
    doc.context->ProcessMouseMove(150, 50);
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    doc.context->ProcessMouseMove(151, 50); // below the threshold
    // The press was at 150. The move to 152 sends dragstart and the first drag, and 153, 154 and
    // 155 send one drag each, which makes four drags.
    for (int x = 152; x <= 155; ++x) doc.context->ProcessMouseMove(x, 50);
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    EXPECT_EQ(log, (std::vector<std::string>{"dragstart@child:target", "drag@child:target", "drag@child:target",
                                             "drag@child:target", "drag@child:target", "dragend@child:target"}));
    // dragend carries the pointer's last position, though the button call has none.
    EXPECT_FLOAT_EQ(end.last_parameters["mouse_x"].Get<float>(0), 155);
    EXPECT_FLOAT_EQ(end.last_parameters["mouse_y"].Get<float>(0), 50);
    // A press that barely moves is still a click.
    log.clear();
    // The pointer is still at 155, so the move to 156 covers one pixel and no drag begins.
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    doc.context->ProcessMouseMove(156, 50);
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    EXPECT_EQ(log, (std::vector<std::string>{"click@child:target"}));
}

TEST_F(EventTest, HidingADocumentDropsItsHoverPressAndDrag) {
    child->SetProperty("drag", "drag");
    for (const char* type : {"drag", "dragend", "click"}) Listen(child, type);
    Recorder& inner_out = Listen(inner, "mouseout");
    Listen(child, "mouseout");
    doc.context->ProcessMouseMove(150, 50);
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    doc.context->ProcessMouseMove(155, 50); // the drag has started
    ASSERT_EQ(log, (std::vector<std::string>{"drag@child:target"}));
    ASSERT_TRUE(child->IsPseudoClassSet("hover"));
    log.clear();
    // The hovered chain hears that the pointer left it, and nothing after.
    inner_out.action = [&](Event&) { EXPECT_EQ(doc.context->GetHoverElement(), nullptr); };
    doc.document->Hide();
    // outer is in the chain as well but has no mouseout recorder. Besides the order, it matters
    // that no dragend or click shows up: the hide drops the press instead of finishing it.
    EXPECT_EQ(log, (std::vector<std::string>{"mouseout@child:target", "mouseout@inner:target"}));
    for (Element* e : std::initializer_list<Element*>{doc.document, outer, inner, child}) {
        EXPECT_FALSE(e->IsPseudoClassSet("hover")) << e->GetId();
        EXPECT_FALSE(e->IsPseudoClassSet("active")) << e->GetId();
    }
    log.clear();
    doc.context->ProcessMouseMove(160, 50);
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    doc.Update();
    // log.front() is evaluated only when the check fails, which means the log has an entry.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(EventTest, ShowingOrHidingADocumentLooksUpThePointersElementAtTheNextUpdate) {
    // A second document with a box over the child's place.
    ElementDocument* front = doc.context->CreateDocument();
    front->SetStyleSheetContainer(doc.document->GetStyleSheetContainer());
    front->SetId("front");
    Element* cover = front->AppendChild(front->CreateElement("div"));
    // cover spans x 100 to 300 and y 0 to 200 and so lies over (150, 50), where the pointer will
    // rest.
    ASSERT_TRUE(test::SetStyle(cover, "position: absolute; top: 0; left: 100px; width: 200px; height: 200px"));
    cover->SetId("cover");
    for (Element* e : {child, cover}) {
        Listen(e, "mouseover");
        Listen(e, "mouseout");
    }
    doc.context->ProcessMouseMove(150, 50);
    ASSERT_EQ(log, (std::vector<std::string>{"mouseover@child:target"}));
    log.clear();
    front->Show();
    EXPECT_TRUE(log.empty()) << "nothing before the front document is laid out";
    doc.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"mouseout@child:target", "mouseover@cover:target"}));
    EXPECT_FALSE(child->IsPseudoClassSet("hover"));
    log.clear();
    front->Hide();
    doc.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"mouseout@cover:target", "mouseover@child:target"}));
    EXPECT_EQ(doc.context->GetHoverElement(), child);
    log.clear();
    doc.Update();
    EXPECT_TRUE(log.empty()) << "an update with nothing shown or hidden looks nothing up";
}

TEST(EventScrollTest, AfterAWheelScrollTheHoverIsOnTheRowNowUnderThePointer) {
    LayoutDocument doc({800, 600}, test::kBaseSheet);
    Element* list = doc.Div(doc.document, "width: 300px; height: 200px; overflow-y: auto");
    std::vector<Element*> rows;
    for (int i = 0; i < 20; ++i) rows.push_back(doc.Div(list, "height: 48px"));
    doc.Update();
    std::vector<std::string> log;
    // One recorder serves all rows; the id in each entry tells them apart, so the ids must be set
    // before input arrives.
    Recorder recorder(log);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->SetId("row" + std::to_string(i));
        rows[i]->AddEventListener("mouseover", &recorder);
        rows[i]->AddEventListener("mouseout", &recorder);
    }
    doc.context->ProcessMouseMove(50, 10);
    ASSERT_TRUE(rows[0]->IsPseudoClassSet("hover"));
    log.clear();
    // The pointer stays at y 10, which is content position 10 before the scroll and 58 after it.
    // Row 1 spans 48 to 96, so the hover passes to it without a mouse move or an update.
    doc.context->ProcessMouseWheel(1); // one step: 48 px, a row
    ASSERT_FLOAT_EQ(list->GetScrollTop(), 48);
    EXPECT_FALSE(rows[0]->IsPseudoClassSet("hover")) << "the row moved away from the pointer";
    EXPECT_TRUE(rows[1]->IsPseudoClassSet("hover"));
    EXPECT_EQ(doc.context->GetHoverElement(), rows[1]);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseout@row0:target", "mouseover@row1:target"}));
}

TEST(EventScrollTest, WheelAndScrollbarsScrollTheNearestScrollBox) {
    LayoutDocument doc({800, 600}, test::kBaseSheet);
    Element* list = doc.Div(doc.document, "width: 300px; height: 200px; overflow-y: auto");
    Element* fixed = doc.Div(list, "height: 100px; overflow-y: auto"); // nothing to scroll
    for (int i = 0; i < 40; ++i) doc.Div(fixed, "height: 1px");
    for (int i = 0; i < 49; ++i) doc.Div(list, "height: 20px"); // 100 + 980 = 1080 px in all
    doc.Update();
    ASSERT_FLOAT_EQ(list->GetScrollHeight(), 1080);
    doc.context->ProcessMouseMove(50, 50); // over the inner box, which cannot move
    doc.context->ProcessMouseWheel(1);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 48);
    // 48 minus two steps of 48 would be -48; the offset stops at 0.
    doc.context->ProcessMouseWheel(-2);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0);

    // Track below the bar: a page down. Then drag the bar by half the travel.
    doc.context->ProcessMouseMove(295, 190);
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 200);
    // Slider length 200 * 200 / 1080; travel = 200 - that; range 880.
    const float travel = 200 - 200.0f * 200 / 1080;
    // The bar's length is about 37 and its travel about 163, so at offset 200 its top is near 37
    // and a press 5 px lower lands on it.
    const float bar_top = travel * 200 / 880;
    doc.context->ProcessMouseMove(295, static_cast<int>(bar_top) + 5);
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    Element* slider = doc.context->GetHoverElement();
    ASSERT_EQ(slider->GetTagName(), "sliderbar");
    EXPECT_TRUE(slider->IsPseudoClassSet("active"));
    doc.context->ProcessMouseMove(295, static_cast<int>(bar_top) + 5 + 50);
    // 880 / travel is 5.4 content pixels per pointer pixel, so 50 px add 270 and the offset ends
    // at about 470.
    EXPECT_NEAR(list->GetScrollTop(), 200 + 50 * 880 / travel, 0.01);
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    doc.context->ProcessMouseMove(295, 5);
    EXPECT_NEAR(list->GetScrollTop(), 200 + 50 * 880 / travel, 0.01); // released: no longer follows
}

} // namespace
} // namespace docui
