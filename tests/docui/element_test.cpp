/*
 * Checks the element tree, attributes, event dispatch, focus and library lifecycle by calling
 * docui directly, with no mouse or keyboard input. The fixture sets up the library, one context
 * and one empty document, and its tests hang elements on that document. Event tests give Recorder
 * listeners a shared log, so one vector comparison shows which listeners ran, in what phase and in
 * what order. The last test stands outside the fixture because it starts and stops the library
 * itself.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace docui {
namespace {

class Recorder : public EventListener {
public:
    explicit Recorder(std::vector<std::string>* log, std::string name, std::function<void(Event&)> action = {})
        : log_(log), name_(std::move(name)), action_(std::move(action)) {}
    void ProcessEvent(Event& event) override {
        // The phase's numeric value is the index, so target sits at 2 and bubble at 4. Renumbering
        // the enum without changing this table would mislabel entries or read past its end.
        static const char* const phases[] = {"none", "capture", "target", "", "bubble"};
        log_->push_back(name_ + ":" + event.GetType() + ":" + phases[static_cast<int>(event.GetPhase())]);
        // The entry is logged before the action runs, so a listener whose action destroys elements
        // or other listeners still leaves its own mark.
        if (action_) action_(event);
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
    std::function<void(Event&)> action_;
};

// The constructor body relies on library being built before it runs, since CreateContext gives
// null until the library is initialised. The document starts hidden, so a test that needs focus
// must show it first.
class ElementTest : public ::testing::Test {
protected:
    ElementTest() {
        context = CreateContext("main", {640, 480});
        document = context->CreateDocument();
    }
    // Ownership of the new element passes to parent; the returned raw pointer stays usable while
    // the tree, or an ElementPtr taken from it, keeps the element alive.
    Element* Add(Element* parent, const std::string& tag) {
        return parent->AppendChild(document->CreateElement(tag));
    }

    test::Library library;
    Context* context = nullptr;
    ElementDocument* document = nullptr;
};

TEST_F(ElementTest, TreeKeepsDomChildrenBeforeNonDomParts) {
    Element* select = Add(document, "div"); // a plain element: select makes parts of its own
    // The false argument makes this a non-DOM child, which the plain count leaves out and
    // GetNumChildren(true) includes.
    Element* value = select->AppendChild(document->CreateElement("selectvalue"), false);
    Element* option = Add(select, "option");
    EXPECT_EQ(select->GetNumChildren(), 1);
    EXPECT_EQ(select->GetNumChildren(true), 2);
    // Indexes run through the DOM children first, then the non-DOM ones. The option comes out at 0
    // and the value at 1 although the value was appended earlier; 2 is past the end and gives
    // null.
    EXPECT_EQ(select->GetChild(0), option);
    EXPECT_EQ(select->GetChild(1), value);
    EXPECT_EQ(select->GetChild(2), nullptr);
    EXPECT_EQ(option->GetParentNode(), select);
    EXPECT_EQ(option->GetOwnerDocument(), document);
    EXPECT_EQ(option->GetContext(), context);

    // RemoveChild hands ownership back. Holding it in taken keeps option alive for the checks
    // below and lets the document adopt the same object later.
    ElementPtr taken = select->RemoveChild(option);
    ASSERT_EQ(taken.get(), option);
    EXPECT_EQ(option->GetParentNode(), nullptr);
    EXPECT_EQ(select->GetNumChildren(true), 1);
    EXPECT_EQ(select->RemoveChild(option), nullptr);
    document->AppendChild(std::move(taken));
    EXPECT_EQ(document->GetChild(1), option);

    // An element cannot go inside its own subtree; the attempt is refused, not a crash.
    test::LogCapture log;
    // value still lives inside the subtree that outer now owns, so this append would make the
    // element its own ancestor. The refusal gives null and writes one log message.
    ElementPtr outer = document->RemoveChild(select);
    EXPECT_EQ(value->AppendChild(std::move(outer)), nullptr);
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(ElementTest, AttributesClassesAndDisabled) {
    Element* input = Add(document, "input");
    input->SetAttribute("class", "text wide");
    EXPECT_TRUE(input->IsClassSet("text"));
    EXPECT_TRUE(input->IsClassSet("wide"));
    // SetClass and the class attribute are two views of one list: "text wide" loses wide, then
    // gains password at the end.
    input->SetClass("wide", false);
    input->SetClass("password", true);
    EXPECT_EQ(input->GetAttribute<std::string>("class", ""), "text password");

    input->SetAttribute("id", "name");
    EXPECT_EQ(input->GetId(), "name");
    EXPECT_EQ(document->GetElementById("name"), input);
    input->SetAttribute("value", "abc");
    EXPECT_EQ(input->GetAttribute<std::string>("value", ""), "abc");
    EXPECT_EQ(input->GetAttribute<int>("missing", 7), 7);

    input->SetAttribute("disabled", true);
    EXPECT_TRUE(input->HasAttribute("disabled"));
    EXPECT_TRUE(input->IsPseudoClassSet("disabled"));
    input->RemoveAttribute("disabled");
    EXPECT_FALSE(input->HasAttribute("disabled"));
    EXPECT_FALSE(input->IsPseudoClassSet("disabled"));
}

TEST_F(ElementTest, SettingTheSamePropertyOrAttributeChangesNothing) {
    class Counting : public Element {
    public:
        using Element::Element;
        int changes = 0;

    protected:
        void OnAttributeChange(const Dictionary&) override { ++changes; }
    };
    ElementInstancerGeneric<Counting> instancer;
    Factory::RegisterElementInstancer("counting", &instancer);
    auto* e = static_cast<Counting*>(Add(document, "counting"));
    e->SetAttribute("danger", "");
    e->SetAttribute("danger", "");
    EXPECT_EQ(e->changes, 1);

    e->SetProperty(PropertyId::Width, Property(10.0f, Unit::Dp));
    e->GetComputedValues();
    // Style is computed and the flag cleared first, so a dirty layout afterwards could come only
    // from the repeated SetProperty.
    document->SetLayoutDirty(false);
    e->SetProperty(PropertyId::Width, Property(10.0f, Unit::Dp));
    EXPECT_FALSE(document->IsLayoutDirty());
    const Property* local = e->GetLocalProperty(PropertyId::Width);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->unit, Unit::Dp);
    EXPECT_EQ(local->value.Get<float>(), 10.0f);
}

TEST_F(ElementTest, EventsRunCaptureTargetBubbleAndStop) {
    std::vector<std::string> log;
    Element* outer = Add(document, "div");
    Element* inner = Add(outer, "button");
    Recorder doc_capture(&log, "doc"), outer_bubble(&log, "outer"), target(&log, "inner");
    document->AddEventListener("click", &doc_capture, true);
    outer->AddEventListener("click", &outer_bubble);
    inner->AddEventListener("click", &target);
    inner->AddEventListener("click", &target); // a second registration is ignored
    // DispatchEvent returns true when the event ran its whole course and false when a listener
    // stopped it, as the second dispatch shows.
    EXPECT_TRUE(inner->DispatchEvent("click", {{"button", 0}}));
    EXPECT_EQ(log, (std::vector<std::string>{"doc:click:capture", "inner:click:target", "outer:click:bubble"}));

    log.clear();
    Recorder stopper(&log, "stop", [](Event& e) { e.StopPropagation(); });
    // stopper joins the same element after target. Both run, and outer drops out of the log
    // because the bubble phase is cut.
    inner->AddEventListener("click", &stopper);
    EXPECT_FALSE(inner->DispatchEvent("click", {}));
    EXPECT_EQ(log, (std::vector<std::string>{"doc:click:capture", "inner:click:target", "stop:click:target"}));

    log.clear();
    inner->DispatchEvent("focus", {}, false); // does not bubble
    inner->RemoveEventListener("click", &stopper);
    inner->DispatchEvent("click", {});
    EXPECT_EQ(log, (std::vector<std::string>{"doc:click:capture", "inner:click:target", "outer:click:bubble"}));
}

TEST_F(ElementTest, DestroyedListenersAndElementsAreNeverCalledAgain) {
    std::vector<std::string> log;
    Element* outer = Add(document, "div");
    Element* inner = Add(outer, "button");
    auto second = std::make_unique<Recorder>(&log, "second");
    // The first listener destroys the second one and then the clicked element itself.
    Recorder first(&log, "first", [&](Event&) {
        second.reset();
        outer->RemoveChild(inner); // the returned pointer is dropped: the element is destroyed
    });
    Recorder ancestor(&log, "outer");
    inner->AddEventListener("click", &first);
    inner->AddEventListener("click", second.get());
    outer->AddEventListener("click", &ancestor);
    inner->DispatchEvent("click", {});
    // second is gone before its turn and is skipped, yet outer still gets the bubble: the way up
    // survives the loss of the target.
    EXPECT_EQ(log, (std::vector<std::string>{"first:click:target", "outer:click:bubble"}));
    EXPECT_EQ(outer->GetNumChildren(), 0);

    // A listener destroyed while still registered is skipped.
    log.clear();
    auto gone = std::make_unique<Recorder>(&log, "gone");
    outer->AddEventListener("mousedown", gone.get());
    gone.reset();
    outer->DispatchEvent("mousedown", {});
    EXPECT_TRUE(log.empty());
}

TEST_F(ElementTest, EventParameters) {
    Element* e = Add(document, "div");
    // The starting values differ from the sent values and from the fallbacks, so a listener that
    // did not run would show.
    int key = -1, button = -1;
    float x = -1;
    std::vector<std::string> log;
    Recorder r(&log, "r", [&](Event& event) {
        key = event.GetParameter("key_identifier", 0);
        x = event.GetParameter("mouse_x", 0.0f);
        button = event.GetParameter("button", 3);
        EXPECT_EQ(event.GetTargetElement(), e);
    });
    e->AddEventListener("keydown", &r);
    e->DispatchEvent("keydown", {{"key_identifier", 72}, {"mouse_x", 12.5f}});
    EXPECT_EQ(key, 72);
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(button, 3); // missing: the fallback
}

TEST_F(ElementTest, FocusFollowsFocusPropertyDisplayAndShow) {
    std::vector<std::string> log;
    Element* a = Add(document, "button");
    Element* b = Add(document, "button");
    Recorder ra(&log, "a"), rb(&log, "b");
    a->AddEventListener("focus", &ra);
    a->AddEventListener("blur", &ra);
    b->AddEventListener("focus", &rb);

    EXPECT_FALSE(a->Focus()) << "a hidden document takes no focus";
    document->Show(FocusFlag::None);
    EXPECT_TRUE(a->Focus());
    EXPECT_EQ(context->GetFocusElement(), a);
    EXPECT_TRUE(a->IsPseudoClassSet("focus"));
    EXPECT_TRUE(b->Focus());
    EXPECT_FALSE(a->IsPseudoClassSet("focus"));
    // The old element's blur is sent before the new one's focus.
    EXPECT_EQ(log, (std::vector<std::string>{"a:focus:target", "a:blur:target", "b:focus:target"}));
    EXPECT_EQ(document->GetFocusLeafNode(), b);

    a->SetProperty("focus", "none");
    EXPECT_FALSE(a->Focus());
    // The focus property is put back first so that display alone accounts for the next refusal.
    a->SetProperty("focus", "auto");
    a->SetProperty("display", "none");
    EXPECT_FALSE(a->Focus());
    EXPECT_FALSE(document->CreateElement("div")->Focus()); // in no tree

    // Removing the focused element gives the focus to its document.
    ElementPtr removed = document->RemoveChild(b);
    EXPECT_EQ(context->GetFocusElement(), document);
    removed.reset();
    document->Hide();

    // Show with the automatic flag focuses the first element with "autofocus".
    ElementDocument* second = context->CreateDocument();
    // The plain div comes first and the button lies inside it, so the search must descend and pick
    // by the attribute, not by position.
    Element* plain = second->AppendChild(second->CreateElement("div"));
    Element* wanted = plain->AppendChild(second->CreateElement("button"));
    wanted->SetAttribute("autofocus", "");
    second->Show();
    EXPECT_EQ(context->GetFocusElement(), wanted);
    // The last index is the front-most document, so Show has also raised second.
    EXPECT_EQ(context->GetDocument(context->GetNumDocuments() - 1), second);
    second->Hide();
    EXPECT_EQ(context->GetFocusElement(), nullptr); // no other document is shown
    document->Show(FocusFlag::Document);
    EXPECT_EQ(context->GetFocusElement(), document);
    wanted->Blur();
    EXPECT_EQ(context->GetFocusElement(), document);

    // Hiding the document that has the focus hands it to the front-most shown document.
    second->Show();
    EXPECT_EQ(context->GetFocusElement(), wanted);
    EXPECT_EQ(context->GetDocument(context->GetNumDocuments() - 1), second);
    second->Hide();
    EXPECT_EQ(context->GetFocusElement(), document);
    document->PullToFront();
    EXPECT_EQ(context->GetDocument(context->GetNumDocuments() - 1), document);
}

// Runs one full life cycle and then a second one, so the order of steps matters: the first check
// needs the library down, and the closing Shutdown leaves it down again.
TEST(Core, LifecycleHooksAndFactory) {
    EXPECT_EQ(CreateContext("early", {1, 1}), nullptr) << "contexts need Initialise";
    ASSERT_TRUE(Initialise());
    EXPECT_FALSE(Initialise());

    std::vector<ElementDocument*> created;
    // The callback has to see the document while it is still empty. It writes to a local, which
    // must outlive the calls.
    SetDocumentCreatedCallback([&](ElementDocument* d) {
        EXPECT_EQ(d->GetNumChildren(), 0);
        created.push_back(d);
    });
    Context* context = CreateContext("main", {1920, 1080});
    ASSERT_NE(context, nullptr);
    // Context names are unique: a second "main" is refused and the first stays registered.
    EXPECT_EQ(CreateContext("main", {1, 1}), nullptr);
    EXPECT_EQ(GetContext("main"), context);
    ElementDocument* document = context->CreateDocument("body");
    EXPECT_EQ(created, std::vector<ElementDocument*>{document});
    EXPECT_FALSE(document->IsShown());
    EXPECT_EQ(document->GetTagName(), "body");
    EXPECT_EQ(document->GetContext(), context);

    class Custom : public Element {
    public:
        using Element::Element;
    };
    ElementInstancerGeneric<Custom> instancer;
    Factory::RegisterElementInstancer("custom", &instancer);
    EXPECT_NE(dynamic_cast<Custom*>(document->CreateElement("custom").get()), nullptr);
    EXPECT_EQ(dynamic_cast<Custom*>(document->CreateElement("div").get()), nullptr);

    Shutdown();
    EXPECT_FALSE(IsInitialised());
    EXPECT_EQ(GetContext("main"), nullptr);
    ASSERT_TRUE(Initialise());
    // Registrations do not survive a shutdown.
    EXPECT_EQ(dynamic_cast<Custom*>(Factory::InstanceElement("custom").get()), nullptr);
    CreateContext("main", {1, 1})->CreateDocument();
    // The callback was dropped at shutdown too: this document is created without growing the list.
    EXPECT_EQ(created.size(), 1u);
    Shutdown();
}

} // namespace
} // namespace docui
