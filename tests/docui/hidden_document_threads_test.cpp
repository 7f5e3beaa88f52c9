// An owner changing a hidden document on a thread of its own while the context's thread runs
// input, focus, smooth scrolls, resizes and updates on a shown document; meant for the TSan
// build, where any shared state the hidden document reached would be reported.
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace docui {
namespace {

// One row of the parameterised test. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
struct HiddenPath {
    const char* name;
    /// One change of the hidden document through the path.
    std::function<void(ElementDocument* hidden, int round)> change;
};

Element* Add(ElementDocument* document, Element* parent, const std::string& tag) {
    return parent->AppendChild(document->CreateElement(tag));
}

// Every change runs 300 times on the same document. The paths therefore either remove what they
// added or reuse the first child, which keeps the tree from growing with the rounds.
const HiddenPath kPaths[] = {
    {"RemoveChild",
     [](ElementDocument* hidden, int) {
         Element* box = Add(hidden, hidden, "button");
         Add(hidden, box, "div");
         hidden->RemoveChild(box);
     }},
    {"SelectOpenCloseAndDestruction",
     [](ElementDocument* hidden, int) {
         auto* select = static_cast<ElementFormControlSelect*>(Add(hidden, hidden, "select"));
         select->AddOption("", "a");
         select->Open();
         select->Close();
         // Opened again so that the select is removed while open, not after a tidy close.
         select->Open();
         hidden->RemoveChild(select);
     }},
    {"SmoothScroll",
     [](ElementDocument* hidden, int round) {
         Element* box = hidden->GetNumChildren() > 0 ? hidden->GetChild(0) : nullptr;
         // Only the first round finds no child and builds the box; later rounds scroll that same
         // one.
         if (box == nullptr) {
             box = Add(hidden, hidden, "div");
             box->SetProperty("overflow", "scroll");
         }
         // The target cycles through 0 to 6, so it differs from the one before in every round:
         // round 6 asks for 6 and round 7 for 0.
         box->ScrollTo({0.0f, static_cast<float>(round % 7)}, ScrollBehaviour::Smooth);
         box->ScrollIntoView(round % 2 == 0);
     }},
    {"FocusAndBlur",
     [](ElementDocument* hidden, int) {
         Element* button = hidden->GetNumChildren() > 0 ? hidden->GetChild(0) : Add(hidden, hidden, "button");
         // Focus is refused because the document is never shown; Blur then runs on an element that
         // has no focus.
         EXPECT_FALSE(button->Focus());
         button->Blur();
     }},
    {"RestyleWhileTheContextResizes",
     [](ElementDocument* hidden, int round) {
         Element* box = Add(hidden, hidden, "div");
         box->SetClass("on", round % 2 == 0);
         // Widths run from 10dp to 14dp. The dp unit ties this restyle to the pixel ratio that the
         // context's thread keeps switching.
         box->SetProperty("width", std::to_string(10 + round % 5) + "dp");
         hidden->RemoveChild(box);
     }},
};

class HiddenDocumentThreads : public ::testing::TestWithParam<HiddenPath> {};

TEST_P(HiddenDocumentThreads, ChangesReachNoStateOfTheContext) {
    test::Library library;
    Context* context = CreateContext("main", {640, 480});
    ElementDocument* shown = context->CreateDocument();
    Element* scroller = Add(shown, shown, "div");
    scroller->SetProperty("overflow", "scroll");
    scroller->SetProperty("height", "50px");
    Element* buttons[2] = {Add(shown, scroller, "button"), Add(shown, scroller, "button")};
    auto* select = static_cast<ElementFormControlSelect*>(Add(shown, shown, "select"));
    select->AddOption("", "x");
    shown->Show(FocusFlag::None);
    // Created before the owner thread starts, so making the document is not itself part of the
    // race being tested.
    ElementDocument* hidden = context->CreateDocument();
    context->Update();

    // Atomic because the owner writes it while the frame loop reads it.
    std::atomic<bool> done{false};
    // The lambda captures the locals by reference, so the thread has to be joined before this
    // function returns.
    std::thread owner([&] {
        for (int round = 0; round < 300; ++round) GetParam().change(hidden, round);
        done = true;
    });
    // Runs at least 300 frames and goes on until the owner has finished, so no change happens
    // without a busy context beside it.
    for (int frame = 0; frame < 300 || !done; ++frame) {
        context->ProcessMouseMove(frame % 640, frame % 480);
        buttons[frame % 2]->Focus();
        // Frame 10 blurs the button it has just focused, while frame 5 focused the other one and
        // blurs a button without focus.
        if (frame % 5 == 0) buttons[0]->Blur();
        scroller->ScrollTo({0.0f, static_cast<float>(frame % 9)}, ScrollBehaviour::Smooth);
        // Opens on frames 0, 3, 6 and so on, then closes twice, so closing an already closed
        // select is covered too.
        frame % 3 == 0 ? select->Open() : select->Close();
        // The width alternates between 640 and 641, which makes every frame a real resize.
        context->SetDimensions({640 + frame % 2, 480});
        context->SetDensityIndependentPixelRatio(frame % 2 == 0 ? 1.0f : 1.5f);
        context->ProcessKeyDown(Key::Down);
        context->Update();
    }
    // Joining first means the check below, and the teardown after it, run with no other thread on
    // the document.
    owner.join();
    EXPECT_FALSE(hidden->IsShown());
}

INSTANTIATE_TEST_SUITE_P(Paths, HiddenDocumentThreads, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<HiddenPath>& info) { return info.param.name; });

} // namespace
} // namespace docui
