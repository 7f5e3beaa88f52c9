#pragma once
#include <docui/font_engine.h>

#include <gtest/gtest.h>

#include <string>

namespace docui::testing {

// From Debian's fonts-dejavu-core and fonts-noto-color-emoji.
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const std::string kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const std::string kNotoColorEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

/// Starts and ends every test with no face loaded.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { FontEngine::Shutdown(); }
    void TearDown() override { FontEngine::Shutdown(); }
};

} // namespace docui::testing
