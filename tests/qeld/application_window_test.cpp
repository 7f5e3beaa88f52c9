// The window's refresh-rate rounding and the application's function keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qeld/application_window.h"

namespace QELD::test {
namespace {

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

SDL_Event keyDown(SDL_Scancode scancode) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    return event;
}

TEST(ApplicationKeys, InspectorNeedsDeveloperModeAndTheKeyIsConsumedAnyway) {
    PresentQueue queue;
    ApplicationInputTargets targets;
    targets.presentQueue = &queue;
    targets.stateMade = true;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Inspector is not available: developer mode is not enabled in the configuration.\n");
    EXPECT_EQ(queue.inspector, nullptr);

    targets.developerMode = true;
    targets.inspectorLayoutPath = "/data/qeld-imgui.ini";
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    ASSERT_NE(queue.inspector, nullptr);
    EXPECT_EQ(queue.inspector->layoutPath(), "/data/qeld-imgui.ini");
    EXPECT_TRUE(filterApplicationEvent(targets, keyDown(SDL_SCANCODE_F1)));
    EXPECT_EQ(queue.inspector, nullptr);
}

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
    EXPECT_TRUE(window.windowMoved());
    EXPECT_FALSE(window.windowMoved());
}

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
        ApplicationWindow window;
        ASSERT_TRUE(window.setup("QELD test", &listener));
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window.installSdlEventFilter(false);
        SDL_Event key = keyDown(SDL_SCANCODE_A);
        SDL_PushEvent(&key);
        EXPECT_EQ(listener.seen, 0);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        window.installSdlEventFilter(true);
        window.installSdlEventFilter(true); // once only
        SDL_PushEvent(&key);
        SDL_Event user = {};
        user.type = SDL_USEREVENT;
        SDL_PushEvent(&user);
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
    EXPECT_FALSE(SDL_GetEventFilter(&filter, &userData));
}

} // namespace
} // namespace QELD::test
