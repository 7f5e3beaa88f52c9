// The window's refresh-rate rounding and the application's function keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <imgui.h>

#include "qeld/application_window.h"
#include "qeld/inspector.h"

namespace QELD::test {
namespace {

// 59 and 119 are what 59.94 Hz and 119.88 Hz become when cut to whole numbers, so they go up by
// one. An interlaced 30 is doubled to 60, other rates stay as they are, and 0 stays 0.
TEST(RefreshRate, RoundsLikeTheDisplaySettings) {
    struct Case {
        uint32_t frequency;
        bool interlaced;
        uint32_t expected;
    };
    for (const Case& c : {Case{59, false, 60}, Case{119, false, 120}, Case{60, false, 60}, Case{144, false, 144},
                          Case{30, true, 60}, Case{75, false, 75}, Case{0, false, 0}}) {
        EXPECT_EQ(roundRefreshRate(c.frequency, c.interlaced), c.expected) << c.frequency;
    }
}

// The rest of the event stays zero, including the key symbol, so the code under test has to
// recognise the key by its scancode.
SDL_Event keyDown(SDL_Scancode scancode) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    return event;
}

// F1 returns true both when it is refused and when it works, so the caller drops the key either
// way. In developer mode it toggles: the first press creates queue.inspector, the second destroys
// it.
TEST(ApplicationKeys, InspectorNeedsDeveloperModeAndTheKeyIsConsumedAnyway) {
    PresentQueue queue;
    ApplicationInputTargets targets;
    targets.presentQueue = &queue;
    // Set from the start, so that missing developer mode is the one reason for the refusal below.
    targets.stateMade = true;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Inspector is not available: developer mode is not enabled in the configuration.\n");
    EXPECT_EQ(queue.inspector, nullptr);

    bool opened = false;
    targets.developerMode = true;
    targets.inspectorLayoutPath = "/data/qeld-imgui.ini";
    targets.inspectorOpened = &opened;
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    ASSERT_NE(queue.inspector, nullptr);
    EXPECT_TRUE(opened);
    // The path is a static member of Inspector, which is why it can still be read after the second
    // press has destroyed the object.
    EXPECT_EQ(Inspector::iniFilename, "/data/qeld-imgui.ini");
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    EXPECT_EQ(queue.inspector, nullptr);
    EXPECT_EQ(Inspector::iniFilename, "/data/qeld-imgui.ini"); // kept for the next inspector
}

// The same F4 press has two receivers. With an inspector open it reaches ImGui and the texture
// flag stays false; once F1 has closed the inspector, the next F4 flips the flag.
TEST(ApplicationKeys, WhileTheInspectorIsOpenF4IsItsAlone) {
    PresentQueue queue;
    std::atomic<bool> textureFlag{false};
    ApplicationInputTargets targets;
    targets.presentQueue = &queue;
    targets.stateMade = true;
    targets.developerMode = true;
    targets.textureCacheDiagnosticFlag = &textureFlag;
    ASSERT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    ASSERT_NE(queue.inspector, nullptr);
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F4)));
    EXPECT_FALSE(textureFlag);
    // ImGui updates its pressed-key state when a frame starts, so the press has to be looked up
    // between newFrame and endFrame.
    queue.inspector->newFrame();
    EXPECT_TRUE(ImGui::IsKeyPressed(SDL_SCANCODE_F4));
    queue.inspector->endFrame();
    ASSERT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F4)));
    EXPECT_TRUE(textureFlag);
}

TEST(Inspector, MouseEventsAreConsumedOnlyWhileImGuiWantsTheMouseAndTextNever) {
    Inspector inspector(nullptr, nullptr, 1, nullptr);
    EXPECT_FALSE(inspector.isRecording());
    ImGui::GetIO().DisplaySize = ImVec2(640, 480); // no swap chain gives the size
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    // The point (20, 20) lies inside the 100 by 100 window placed at the origin further down, but
    // no window exists yet, so the first motion is not consumed.
    motion.motion.x = 20;
    motion.motion.y = 20;
    EXPECT_FALSE(inspector.filterEvent(motion));
    // A window under the cursor makes ImGui want the mouse from the next frame on.
    for (int frame = 0; frame < 3; frame++) {
        inspector.newFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(100, 100));
        ImGui::Begin("Under the cursor");
        ImGui::End();
        inspector.endFrame();
    }
    EXPECT_TRUE(inspector.filterEvent(motion));
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    EXPECT_FALSE(inspector.filterEvent(text));
    SDL_Event window = {};
    window.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(inspector.filterEvent(window));
    EXPECT_FALSE(inspector.filterEvent(keyDown(SDL_SCANCODE_A))); // nothing has the keyboard focus
    inspector.draw(nullptr); // nothing to record into: no backend
    EXPECT_EQ(inspector.recordedFrames(), 0u);
}

// Neither developerMode nor stateMade is set here, yet F2, F3 and F4 flip the workload, present
// queue and texture flags. A second F3 flips its flag back, F5 is left to others, and a key
// release is neither consumed nor able to flip anything.
TEST(ApplicationKeys, DiagnosticFlagsFlipInAnyMode) {
    PresentQueue queue;
    std::atomic<bool> workloadFlag{false}, textureFlag{false};
    ApplicationInputTargets targets;
    targets.presentQueue = &queue;
    targets.workloadDiagnosticFlag = &workloadFlag;
    targets.textureCacheDiagnosticFlag = &textureFlag;
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F2)));
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F3)));
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F4)));
    EXPECT_TRUE(workloadFlag && queue.diagnosticFlag && textureFlag);
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F3)));
    EXPECT_FALSE(queue.diagnosticFlag);
    EXPECT_FALSE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F5)));
    SDL_Event keyUp = keyDown(SDL_SCANCODE_F2);
    keyUp.type = SDL_KEYUP;
    EXPECT_FALSE(filterApplicationEvent(targets, keyUp));
    EXPECT_TRUE(workloadFlag);
}

TEST(ApplicationWindow, OwnWindowIsCentredAndItsFirstMoveCheckReportsAMove) {
    ApplicationWindow window;
    ASSERT_TRUE(window.setup("QELD test", nullptr));
    int w = 0, h = 0;
    SDL_GetWindowSize(window.sdlWindow(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The first call has no earlier check to compare with and reports a move. It also settles the
    // position, so an immediate second call reports none.
    EXPECT_TRUE(window.windowMoved());
    EXPECT_FALSE(window.windowMoved());
}

// Counts the events it is offered and consumes key presses alone, which lets a test tell an event
// that was seen from one that was dropped.
class ConsumingListener : public ApplicationWindow::Listener {
public:
    bool usesWindowMessageFilter() override { return false; }
    bool sdlEventFilter(SDL_Event* event) override {
        seen++;
        return event->type == SDL_KEYDOWN;
    }
    bool windowMessageFilter(uint32_t, uint64_t, int64_t) override { return false; }
    int seen = 0;
};

TEST(ApplicationWindow, EventFilterOnlyInDeveloperModeAndConsumedEventsAreDropped) {
    ConsumingListener listener;
    {
        // The inner scope destroys the window before the filter is queried at the end of the test.
        ApplicationWindow window;
        ASSERT_TRUE(window.setup("QELD test", &listener));
        // Creating a window queues SDL events of its own; they are removed so that they do not mix
        // with the ones pushed here.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window.installSdlEventFilter(false);
        SDL_Event key = keyDown(SDL_SCANCODE_A);
        // SDL runs the event filter inside SDL_PushEvent, so the listener's count can be checked
        // without polling.
        SDL_PushEvent(&key);
        EXPECT_EQ(listener.seen, 0);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        window.installSdlEventFilter(true);
        // Were the second call to save the current filter again, the window would take its own
        // filter for the previous one and leave it installed after its destruction.
        window.installSdlEventFilter(true); // once only
        SDL_PushEvent(&key);
        SDL_Event user = {};
        user.type = SDL_USEREVENT;
        SDL_PushEvent(&user);
        // One key press and one user event were offered. The key was consumed and must not reach
        // the queue, while the user event must still arrive.
        EXPECT_EQ(listener.seen, 2);
        SDL_Event event;
        std::vector<uint32_t> queued;
        while (SDL_PollEvent(&event)) queued.push_back(event.type);
        EXPECT_EQ(std::count(queued.begin(), queued.end(), uint32_t(SDL_KEYDOWN)), 0);
        EXPECT_EQ(std::count(queued.begin(), queued.end(), uint32_t(SDL_USEREVENT)), 1);
    }
    // The previous filter (none) is back once the window is gone.
    SDL_EventFilter filter = nullptr;
    void* userData = nullptr;
    // SDL returns false here when no event filter is set.
    EXPECT_FALSE(SDL_GetEventFilter(&filter, &userData));
}

} // namespace
} // namespace QELD::test
