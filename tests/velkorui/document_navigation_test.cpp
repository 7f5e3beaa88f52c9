// The root document's arrow-key navigation over a fixture tree of navigation containers, its
// focus bookkeeping, and the tab-order search.
#include "ui_fixture.h"

#include "velkorui/document.h"
#include "velkorui/focus_order.h"

#include <docui/input.h>

#include <map>

namespace velkorui::test {
namespace {

/// Every box is placed absolutely at its own coordinates (containers lie at 0, 0), so the
/// geometric searches see the numbers written here.
class NavigationTest : public OpenContextFixture {
protected:
    // Lays the fixture out from top to bottom in the order of creation. Both matter: coordinates
    // decide the geometric searches, while creation order decides the steps within a list and
    // breaks ties.
    void SetUp() override {
        OpenContextFixture::SetUp();
        Element* root = a_.get_root_element();
        box("X", root, 0, 0);
        Element* tabs = container(root, NavContainerKind::Horizontal);
        box("t0", tabs, 0, 40);
        box("t1", tabs, 50, 40);
        // t0 lies straight below X, so only the selected mark can explain why Down from X lands on
        // t2.
        box("t2", tabs, 100, 40)->set_nav_selected(true);
        Element* wrapping = container(root, NavContainerKind::Vertical);
        wrapping->set_nav_wrap(true);
        for (int i = 0; i < 3; ++i) box("l" + std::to_string(i), wrapping, 0, 80 + 20 * i);
        Element* plain = container(root, NavContainerKind::Vertical);
        box("n0", plain, 0, 160);
        box("n1", plain, 0, 180);
        box("Y", root, 0, 200);
        // The boxes are at x 100, 300 and 500. c02 is at x 100 in column 2, so going up from it by
        // nearness gives h0, while going by column would give h2.
        Element* row = container(root, NavContainerKind::Horizontal);
        for (int i = 0; i < 3; ++i) box("h" + std::to_string(i), row, 100 + 200 * i, 220);
        Element* grid = container(root, NavContainerKind::VerticalGrid);
        // The middle line has just two cells, so column 2 has no counterpart there and Down from
        // c02 must fall back to c11.
        const int cells[] = {3, 2, 3};
        for (int r = 0; r < 3; ++r) {
            Element* line = container(grid, NavContainerKind::HorizontalGrid);
            for (int c = 0; c < cells[r]; ++c) {
                // Names are line, then column: c21 is the third line's second cell, at x 50 and y
                // 300.
                box("c" + std::to_string(r) + std::to_string(c), line, 50 * c, 260 + 20 * r);
            }
        }
        // Left of o: d overlaps o sideways; c is farther; b is as near as the others but
        // farther vertically; "below" and "above" tie on both distances, "below" comes first.
        Element* spatial = container(root, NavContainerKind::Spatial);
        // o has its left edge at 400. d ends at 420 and so overlaps it sideways. c ends at 240,
        // 160 away. The other three end at 350, 50 away. Of those, b lies 100 lower, while "below"
        // and "above" are each 60 off, which leaves list order to choose "below".
        box("o", spatial, 400, 400, 40, 40);
        box("d", spatial, 380, 460, 40, 40);
        box("c", spatial, 200, 400, 40, 40);
        box("b", spatial, 310, 500, 40, 40);
        box("below", spatial, 310, 460, 40, 40);
        box("above", spatial, 310, 340, 40, 40);
    }

    // Names key the map, so each must be unique: a second box with the same name would replace the
    // first one's entry. The default height of 20 makes boxes placed 20 apart touch without
    // overlapping.
    Element* box(const std::string& name, Element* parent, float left, float top, float width = 40,
                 float height = 20) {
        // Hover is asked for because the root's record of the last hovered element is tested on
        // these boxes.
        Element* e = a_.create_element<Element>(parent, event_mask(EventType::Hover), "div");
        e->set_position(Position::Absolute);
        e->set_left(left);
        e->set_top(top);
        e->set_width(width);
        e->set_height(height);
        e->enable_focus();
        boxes_[name] = e;
        return e;
    }
    // Placed at 0, 0 with no size of its own, so a box's coordinates mean the same in whichever
    // container it sits.
    Element* container(Element* parent, NavContainerKind kind) {
        Element* e = a_.create_element<Element>(parent, 0u, "div");
        e->set_position(Position::Absolute);
        e->set_left(0);
        e->set_top(0);
        e->set_as_navigation_container(static_cast<uint32_t>(kind));
        return e;
    }
    // Looks up the docui element that has the focus among the named boxes. "(other)" means that
    // something without a name has it, which is kept apart from no focus at all.
    std::string focused_name() const {
        docui::Element* focused = docui_context_->GetFocusElement();
        for (const auto& [name, e] : boxes_) {
            if (e->get_rml_element() == focused) return name;
        }
        return focused == nullptr ? "(none)" : "(other)";
    }
    /// Presses key; true when docui left it to the caller (not consumed).
    bool press(docui::Key key) { return docui_context_->ProcessKeyDown(key); }

    // Plain pointers into the a_ context's tree. Destroying a box does not remove its entry, so
    // focused_name, which dereferences every entry up to a match, is not for use after that.
    std::map<std::string, Element*> boxes_;
};

// Each case sets its own starting focus, so the cases do not depend on each other and can be
// reordered or extended freely.
TEST_F(NavigationTest, ArrowKeysMoveThroughListsGridsTabsAndSpatialBoxes) {
    const struct {
        const char* from;
        docui::Key key;
        const char* to;
        const char* why;
    } cases[] = {
        {"l2", docui::Key::Down, "l0", "a wrapping list wraps to its first item"},
        {"l0", docui::Key::Up, "l2", "and to its last"},
        {"n1", docui::Key::Down, "Y", "without wrap the search moves on in the list's container"},
        {"c01", docui::Key::Down, "c11", "the grid keeps the column"},
        {"c11", docui::Key::Down, "c21", "through every line"},
        {"c02", docui::Key::Down, "c11", "a short line gives its last cell"},
        {"c02", docui::Key::Up, "h0", "up from the first line leaves the grid, entered by nearness, not column"},
        {"t0", docui::Key::Right, "t1", "a horizontal list steps right"},
        {"X", docui::Key::Down, "t2", "a tab row is entered at its selected tab"},
        {"o", docui::Key::Left, "below", "spatial: nearest right edge, then nearest vertically, then list order"},
        {"X", docui::Key::Up, "X", "nothing above: the key is consumed and the focus stays"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(boxes_.at(c.from)->focus()) << c.from;
        // False means that the key was consumed. That holds for every case, even the last, where
        // the focus does not move.
        EXPECT_FALSE(press(c.key)) << c.why;
        EXPECT_EQ(focused_name(), c.to) << c.why;
    }
}

// The counterpart of the case above in which nothing lies in the key's direction: without a
// focused element there is no starting point, so the key is left to the caller.
TEST_F(NavigationTest, AnArrowKeyWithNothingFocusedIsNotConsumed) {
    ASSERT_EQ(docui_context_->GetFocusElement(), nullptr);
    EXPECT_TRUE(press(docui::Key::Down));
    EXPECT_EQ(docui_context_->GetFocusElement(), nullptr);
}

TEST_F(NavigationTest, TheRootRecordsTheLastFocusedAndHoveredElementsAndForgetsDestroyedOnes) {
    Element* l0 = boxes_.at("l0");
    Element* l1 = boxes_.at("l1");
    ASSERT_TRUE(l0->focus());
    // Moves the focus from l0 to l1. The root's record lags behind until process_updates, so code
    // that reads it in between sees the earlier value, here null.
    press(docui::Key::Down);
    EXPECT_EQ(a_.get_last_focused_element(), nullptr) << "recorded at the next update";
    a_.process_updates();
    EXPECT_EQ(a_.get_last_focused_element(), l1);
    auto* root = static_cast<Document*>(a_.get_root_element());
    // The point 5, 85 lies inside l0, which covers x 0 to 40 and y 80 to 100. Unlike the focus,
    // the hover is recorded at once, with no update.
    docui_context_->ProcessMouseMove(5, 85);
    EXPECT_EQ(root->get_last_hovered_element(), l0);
    // The two records name different elements, l1 for focus and l0 for hover, so each destruction
    // has to clear its own record.
    a_.destroy_element(l1);
    a_.destroy_element(l0);
    EXPECT_EQ(a_.get_last_focused_element(), nullptr);
    EXPECT_EQ(root->get_last_hovered_element(), nullptr);
}

TEST_F(NavigationTest, ABrokenTreeReportsOnceDropsTheKeyAndKeepsTheFocus) {
    // A focused element under a hidden plain element is left out of its container's list.
    Element* hidden = a_.create_element<Element>(a_.get_root_element(), 0u, "div");
    Element* inside = a_.create_element<Element>(hidden, 0u, "div");
    inside->enable_focus();
    // The focus is given while the parent is still visible and the parent is hidden afterwards.
    // That order leaves a focused element which its container's list does not contain.
    ASSERT_TRUE(inside->focus());
    hidden->set_visibility(Visibility::Hidden);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(press(docui::Key::Down));
    // Comparing the whole output, and not searching in it, is what proves that the error is
    // printed just once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("[ERROR] ") + kNavTreeError + "\n");
    EXPECT_EQ(docui_context_->GetFocusElement(), inside->get_rml_element());
}

// Tab order over plain docui elements.

class FocusOrderTest : public UiFixture {
protected:
    // Uses a document made directly by docui, with no element wrappers. It is shown without taking
    // the focus, so each search starts only from the element passed to it.
    void SetUp() override {
        UiFixture::SetUp();
        document_ = docui_context_->CreateDocument();
        document_->Show(docui::FocusFlag::None);
    }
    // Without a tab-index the element is no stop itself, but its children are still searched, as
    // "box" and "in-box" show below.
    docui::Element* add(docui::Element* parent, const std::string& id, bool tab_stop) {
        docui::Element* e = parent->AppendChild(document_->CreateElement("div"));
        e->SetId(id);
        if (tab_stop) e->SetProperty("tab-index", "auto");
        return e;
    }
    static std::string id_of(docui::Element* e) { return e == nullptr ? "(null)" : e->GetId(); }

    docui::ElementDocument* document_ = nullptr;
};

// The stops in tree order are E1, E2, E3, E3-child and in-box. The two hidden or unfocusable
// branches each contain a stop that must never turn up.
TEST_F(FocusOrderTest, NextAndPreviousWrapThroughTheDocumentAndSkipWhatCannotTakeFocus) {
    docui::Element* e1 = add(document_, "E1", true);
    docui::Element* hidden = add(document_, "hidden", false);
    hidden->SetProperty("display", "none");
    add(hidden, "in-hidden", true);
    docui::Element* no_focus = add(document_, "no-focus", false);
    // This shuts out the whole branch: "in-no-focus" has a tab-index of its own and is still
    // skipped.
    no_focus->SetProperty("focus", "none");
    add(no_focus, "in-no-focus", true);
    docui::Element* e2 = add(document_, "E2", true);
    docui::Element* e3 = add(document_, "E3", true);
    // A stop nested in another stop: going forward, the parent comes first and then its child,
    // before the parent's next sibling.
    docui::Element* inner = add(e3, "E3-child", true);
    docui::Element* box = add(document_, "box", false);
    add(box, "in-box", true);
    const struct {
        docui::Element* from;
        bool forward;
        const char* expected;
    } cases[] = {
        {e1, true, "E2"},         {e2, true, "E3"},     {e3, true, "E3-child"}, {inner, true, "in-box"},
        {e1, false, "in-box"},    {e2, false, "E1"},    {document_, true, "E1"}, {document_, false, "in-box"},
        {inner, false, "E2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(id_of(find_next_focusable(c.from, c.forward)), c.expected)
            << id_of(c.from) << (c.forward ? " forward" : " backward");
    }
    // The subtree search also tests its root: an unfocusable root gives null whatever it contains,
    // and E3 is found as the root of its own subtree.
    EXPECT_EQ(id_of(find_focusable_in_subtree(no_focus, true)), "(null)");
    EXPECT_EQ(id_of(find_focusable_in_subtree(box, true)), "in-box");
    EXPECT_EQ(id_of(find_focusable_in_subtree(e3, false)), "E3");
}

TEST_F(FocusOrderTest, AFocusableDocumentComesAfterTheLastElementAndAnEmptyOneGivesNull) {
    docui::Element* only = add(document_, "only", false);
    // With no stop anywhere the search must end with null after wrapping and not go round for
    // ever.
    EXPECT_EQ(find_next_focusable(only, true), nullptr);
    EXPECT_EQ(find_next_focusable(document_, true), nullptr);
    docui::Element* last = add(document_, "last", true);
    document_->SetProperty("tab-index", "auto");
    // Once the document is a stop itself, it sits between the last element and the wrap to the
    // first: last, document, then last again, since "last" is the only other stop.
    EXPECT_EQ(find_next_focusable(last, true), document_);
    EXPECT_EQ(id_of(find_next_focusable(document_, true)), "last") << "from the document: straight to the wrap";
}

} // namespace
} // namespace velkorui::test
