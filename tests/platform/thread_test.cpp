#include "velkor/platform/thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

TEST(PlatformThread, LongNamesAreTruncatedToWhatTheHostKeeps) {
    std::string seen;
    std::thread worker([&] {
        velkor::platform::set_current_thread_name("Game Start Thread");
        seen = velkor::platform::get_current_thread_name();
    });
    worker.join();
    EXPECT_EQ(seen, "Game Start Thre");
}

TEST(PlatformThread, TestsRunHeadless) {
    const char* video = std::getenv("SDL_VIDEODRIVER");
    ASSERT_NE(video, nullptr);
    EXPECT_STREQ(video, "offscreen");
    const char* box = std::getenv("VELKOR_NO_MESSAGE_BOX");
    ASSERT_NE(box, nullptr);
}
