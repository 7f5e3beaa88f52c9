/*
 * Checks how a Clickable turns mouse input into pressed and dragged callbacks, and how being
 * disabled or draggable changes that. The fixture makes a box whose callbacks append short strings
 * to log_, and the tests send mouse events through docui_context_ and compare the log, which shows
 * order and number of calls at once. The log is shared by the boxes of one test, so it is cleared
 * between steps.
 */
#include "ui_fixture.h"

#include "velkorui/clickable.h"

#include <docui/input.h>

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;

// The element must have a cursor property of its own, as the result is read straight from it.
std::string local_cursor(const Element* element) {
    return element->get_rml_element()->GetLocalProperty(Id::Cursor)->value.Get<std::string>();
}

class ClickableTest : public OpenContextFixture {
protected:
    /// A 100 x 100 box at 10, 10 that logs its pressed and dragged callbacks.
    Clickable* make(bool draggable) {
        auto* box = a_.create_element<Clickable>(a_.get_root_element(), draggable);
        box->set_position(Position::Absolute);
        box->set_inset(10);
        box->set_width(100);
        box->set_height(100);
        // The letters a and b tell the two pressed callbacks apart, with an empty one between
        // them, so the log shows both their order and that the empty one was passed over.
        box->add_pressed_callback([this](float x, float y) { log_.push_back("a " + xy(x, y)); });
        box->add_pressed_callback(nullptr);
        box->add_pressed_callback([this](float x, float y) { log_.push_back("b " + xy(x, y)); });
        box->add_dragged_callback(nullptr);
        box->add_dragged_callback([this](float x, float y, DragPhase phase) {
            log_.push_back("drag " + std::to_string(int(phase)) + " " + xy(x, y));
        });
        // Layout must run before the mouse events, or there is no box at 10 to 110 for them to
        // land on.
        draw();
        return box;
    }
    static std::string xy(float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }
    // Leaves the button held down, so the caller can go on to drag and has to send the release
    // itself.
    void press(int x, int y, int button = docui::kMouseLeft) {
        docui_context_->ProcessMouseMove(x, y);
        docui_context_->ProcessMouseButtonDown(button);
    }

    std::vector<std::string> log_;
};

TEST_F(ClickableTest, ALeftPressRunsEachPressedCallbackOnceInOrder) {
    make(false);
    press(40, 50);
    EXPECT_EQ(log_, (std::vector<std::string>{"a 40,50", "b 40,50"})) << "the empty callback is skipped";
    log_.clear();
    // The log was cleared after the press, so anything recorded from here on would come from the
    // release or the right button.
    docui_context_->ProcessMouseButtonUp(docui::kMouseLeft);
    press(40, 50, docui::kMouseRight);
    docui_context_->ProcessMouseButtonUp(docui::kMouseRight);
    EXPECT_TRUE(log_.empty()) << "releases and other buttons run nothing";
}

TEST_F(ClickableTest, DragsReportTheirPhasesOnlyWhenDraggable) {
    make(true);
    press(40, 50);
    docui_context_->ProcessMouseMove(60, 50);
    docui_context_->ProcessMouseMove(70, 55);
    docui_context_->ProcessMouseButtonUp(docui::kMouseLeft);
    // The first move gives both phase 1 and phase 2 at the same point, the second move gives phase
    // 2 alone, and the release gives phase 3 at the last position, 70,55.
    EXPECT_EQ(log_, (std::vector<std::string>{"a 40,50", "b 40,50", "drag 1 60,50", "drag 2 60,50", "drag 2 70,55",
                                              "drag 3 70,55"}));
    // The next box is made at the same place, so the draggable one is removed first and cannot
    // take its events.
    a_.destroy_element(a_.get_root_element()->get_children().front());

    make(false);
    log_.clear();
    press(40, 50);
    docui_context_->ProcessMouseMove(60, 50);
    docui_context_->ProcessMouseButtonUp(docui::kMouseLeft);
    EXPECT_EQ(log_, (std::vector<std::string>{"a 40,50", "b 40,50"}));
}

TEST_F(ClickableTest, ADisabledClickableRunsNothingAndIsNotHovered) {
    // A draggable box is used so that the silent log covers drags as well as presses.
    Clickable* box = make(true);
    box->set_enabled(false);
    EXPECT_TRUE(box->is_style_enabled("disabled"));
    EXPECT_EQ(local_cursor(box), "");
    EXPECT_EQ(*box->get_rml_element()->GetLocalProperty(Id::Focus), docui::Property(0, docui::Unit::Keyword));
    press(40, 50);
    docui_context_->ProcessMouseMove(60, 50);
    docui_context_->ProcessMouseButtonUp(docui::kMouseLeft);
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(box->is_style_enabled("hover"));

    box->set_enabled(true);
    EXPECT_FALSE(box->is_style_enabled("disabled"));
    EXPECT_EQ(local_cursor(box), "pointer");
    EXPECT_EQ(*box->get_rml_element()->GetLocalProperty(Id::Focus), docui::Property(1, docui::Unit::Keyword));
    // Hover is set when the pointer enters. It is still over the box from the drag, so it has to
    // leave and come back.
    docui_context_->ProcessMouseMove(300, 300);
    docui_context_->ProcessMouseMove(40, 50);
    EXPECT_TRUE(box->is_style_enabled("hover"));
}

TEST_F(ClickableTest, EventMaskHasDragOnlyWhenDraggable) {
    // The two masks differ in two bits: 570 contains 32 and not 1, 539 contains 1 and not 32, and
    // both share 538. A draggable box therefore swaps one event for another and does not simply
    // add one.
    EXPECT_EQ(a_.create_element<Clickable>(a_.get_root_element(), true)->get_events(), 570u);
    EXPECT_EQ(a_.create_element<Clickable>(a_.get_root_element(), false)->get_events(), 539u);
    EXPECT_EQ(a_.create_element<Clickable>(a_.get_root_element(), false)->get_type_name(), "Clickable");
}

} // namespace
} // namespace velkorui::test
