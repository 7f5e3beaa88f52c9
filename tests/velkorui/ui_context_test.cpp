/*
 * Checks the lifetime rules of UI contexts and their resources: who may open a context, when an id
 * stops being valid, how queued updates run and what destruction reaches. Resources are made and
 * updated between open() and close() of one context. Misuse ends the process with exit code 1, so
 * those cases run inside EXPECT_EXIT, in a child process. CountingElement counts updates in the
 * object but destructions in a static map, because that count has to outlive the object.
 */
#include "ui_fixture.h"

#include <functional>
#include <map>

namespace velkorui::test {
namespace {

using UiContextTest = UiFixture;
using UiContextDeathTest = UiFixture;

/// Counts its Update events and its destructions, by resource id.
class CountingElement : public Element {
public:
    using Element::Element;
    ~CountingElement() override { ++destructions()[get_resource_id().slot_map_key]; }
    void process_event(const Event& event) override {
        if (event.type == EventType::Update) {
            // Update's payload is the alternative at index 9 of the event data, so reordering the
            // alternatives shows here.
            EXPECT_EQ(event.data.index(), 9u);
            ++updates;
            if (on_update) on_update(*this);
        }
    }
    // Shared by the whole test process and not reset by itself; a test that checks its size has to
    // clear it first.
    static std::map<uint32_t, int>& destructions() {
        static std::map<uint32_t, int> counts;
        return counts;
    }
    int updates = 0;
    std::function<void(CountingElement&)> on_update;
};

TEST_F(UiContextDeathTest, ASecondOpenEndsTheProcess) {
    const ContextId a = create_context(), b = create_context();
    a.open();
    EXPECT_EXIT(b.open(), testing::ExitedWithCode(1),
                context_error_output("Attempted to open a UI context without closing another UI context"));
    // The failing open ran in the child process. Here a is still open and has to be closed.
    a.close();
}

TEST_F(UiContextDeathTest, CreatingInAContextThatIsNotOpenEndsTheProcess) {
    const ContextId a = create_context(), b = create_context();
    b.open();
    EXPECT_EXIT(a.create_style(), testing::ExitedWithCode(1),
                context_error_output(
                    "Attempted to create a UI resource in a different UI context than the one that's open"));
    b.close();
}

TEST_F(UiContextDeathTest, AStaleIdFailsEvenAfterItsSlotIsReused) {
    const ContextId a = create_context();
    a.open();
    const ResourceId stale = a.create_element<Element>(nullptr, 0u, "div")->get_resource_id();
    a.destroy_resource(stale);
    // 64 more released keys, then 70 reuses of the oldest waiting ones, the stale slot first.
    bool reused = false;
    for (int i = 0; i < 64 + 70; ++i) {
        const ResourceId id = a.create_style()->get_resource_id();
        // The low 20 bits of a key name the slot; the bits above them differ between successive
        // owners of that slot.
        reused |= (id.slot_map_key & 0xFFFFF) == (stale.slot_map_key & 0xFFFFF);
        a.destroy_resource(id);
    }
    // Without a real reuse, stale.get() could fail just because the slot is empty, and the check
    // below would prove less.
    ASSERT_TRUE(reused);
    EXPECT_EXIT(stale.get(), testing::ExitedWithCode(1),
                context_error_output("Failed to get a UI resource from the current open UI context"));
    a.close();
}

// A second open on the same thread ends the process, but one from another thread blocks until the
// close, which the helper gets as a callback.
TEST_F(UiContextTest, AnotherThreadsOpenWaitsForTheClose) {
    const ContextId a = create_context();
    a.open();
    expect_open_waits_for(a, [&] { a.close(); });
}

TEST_F(UiContextTest, AFreshContextNumbersItsRootAndFirstElement) {
    const ContextId a = create_context();
    a.open();
    EXPECT_EQ(a.get_root_element()->get_resource_id().slot_map_key, 0x00100000u);
    EXPECT_EQ(ResourceId{0x00100000}.get_element()->get_rml_element(), a.get_document());
    Element* first = a.create_element<Element>(nullptr, 0u, "div");
    // 0x40100001 is slot 1 in the low 20 bits, a 1 above them, and the 0x40000000 bit, which the
    // root's key lacks. The id text is the same key in decimal, 1074790401.
    EXPECT_EQ(first->get_resource_id().slot_map_key, 0x40100001u);
    EXPECT_EQ(first->get_id(), "Element-1074790401");
    EXPECT_EQ(first->get_rml_element()->GetId(), "Element-1074790401");
    EXPECT_EQ(ResourceId{0x40100001}.get(), first);
    EXPECT_EQ(get_context_from_document(a.get_document()), a);
    a.close();
}

TEST_F(UiContextTest, UpdatesGoOncePerQueuingAndOnlyToElements) {
    const ContextId a = create_context();
    a.open();
    auto* element = a.create_element<CountingElement>(nullptr, 0u, "div");
    a.process_updates();
    EXPECT_EQ(element->updates, 1) << "a new element gets one update";
    element->queue_update();
    element->queue_update();
    a.process_updates();
    EXPECT_EQ(element->updates, 2) << "queued twice, updated once";

    // A bare style's id has no element tag; sending it an update would treat it as an element.
    Style* style = a.create_style();
    a.queue_element_update(style->get_resource_id());
    a.process_updates();
    // The element wasn't queued again after its second update, so this pass leaves it at 2.
    EXPECT_EQ(element->updates, 2);
    a.close();
}

TEST_F(UiContextTest, AnElementMadeDuringAnUpdateGetsItsFirstUpdateNextTime) {
    const ContextId a = create_context();
    a.open();
    CountingElement* made = nullptr;
    auto* maker = a.create_element<CountingElement>(nullptr, 0u, "div");
    maker->on_update = [&](CountingElement&) {
        // Runs while the context is in its update pass. The null check keeps it to one new
        // element, even if the maker were updated again.
        if (made == nullptr) made = get_current_context().create_element<CountingElement>(nullptr, 0u, "div");
    };
    a.process_updates();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->updates, 0);
    a.process_updates();
    EXPECT_EQ(made->updates, 1);
    EXPECT_EQ(maker->updates, 1);
    a.close();
}

TEST_F(UiContextTest, DestroyingEverythingReachesEachLiveResourceOnce) {
    CountingElement::destructions().clear();
    const ContextId a = create_context();
    a.open();
    Element* root = a.get_root_element();
    std::vector<uint32_t> live;
    auto make = [&](Element* parent) {
        auto* e = a.create_element<CountingElement>(parent, 0u, "div");
        live.push_back(e->get_resource_id().slot_map_key);
        return e;
    };
    // Under the wrapping root: on the context's top-level list.
    auto* gone = a.create_element<CountingElement>(root, 0u, "div");
    auto* top = make(root);
    make(top);
    auto* moved = make(root);
    // Without a parent, with a child: destroyed through the open context.
    auto* loose = make(nullptr);
    make(loose);
    // Moves from the root's children to those of loose. It has to leave the old list, or it would
    // be destroyed twice.
    moved->set_parent(loose);
    live.push_back(a.create_style()->get_resource_id().slot_map_key);
    const uint32_t gone_id = gone->get_resource_id().slot_map_key;
    a.destroy_element(gone);
    EXPECT_EQ(CountingElement::destructions()[gone_id], 1);
    a.close();

    destroy_all_contexts();
    EXPECT_EQ(CountingElement::destructions()[gone_id], 1);
    for (uint32_t id : live) {
        // A style never enters the counting map. Looking its id up with [] would also insert a
        // zero entry and upset the size check below.
        if (id & kElementTag) {
            EXPECT_EQ(CountingElement::destructions()[id], 1) << std::hex << id;
        }
    }
    // Five elements from make() plus the one destroyed by hand.
    EXPECT_EQ(CountingElement::destructions().size(), 6u);
}

TEST_F(UiContextTest, CaptureFlagsOfAnIdThatNamesNoContext) {
    const ContextId none{0x00100077};
    EXPECT_FALSE(none.captures_input());
    // Setting a flag through an id with no context behind it does nothing, and reading one gives
    // false. A real context starts out capturing input, even before it is opened.
    none.set_captures_mouse(false);
    EXPECT_FALSE(none.captures_mouse());
    const ContextId a = create_context();
    EXPECT_TRUE(a.captures_input());
    a.set_captures_input(false);
    EXPECT_FALSE(a.captures_input());
}

TEST_F(UiContextTest, AMessageBoxPrintsItsTextAndReachesTheHook) {
    // Static, so that the hook can reach it without a capture.
    static std::string hooked;
    set_message_box_hook([](const char* text) { hooked = text; });
    testing::internal::CaptureStdout();
    message_box("the text");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] the text\n");
    EXPECT_EQ(hooked, "the text");
}

} // namespace
} // namespace velkorui::test
