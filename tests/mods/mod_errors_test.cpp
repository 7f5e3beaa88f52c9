/*
 * Compares the text error_to_string returns for chosen values of three error enums, one overload
 * per enum, including numbers without a text of their own.
 */
#include "velkor/mod_errors.h"

#include <gtest/gtest.h>

using namespace velkor::mods;

TEST(ModErrorTexts, CoverEachTableAndItsEdges) {
    EXPECT_EQ(error_to_string(ModOpenError::Good), "Good");
    EXPECT_EQ(error_to_string(ModOpenError::DuplicateEnumStrings),
              "Duplicate enum strings found in mod.json (enum strings are case insensitive)");
    EXPECT_EQ(error_to_string(ModOpenError::WrongGame), "Mod is for a different game");
    // A number without a text is printed in decimal, after a colon here but after a plain space in
    // the ModLoadError text.
    EXPECT_EQ(error_to_string(ModOpenError(21)), "Unknown mod opening error: 21");

    EXPECT_EQ(error_to_string(ModLoadError::Good), "Good");
    EXPECT_EQ(error_to_string(ModLoadError::MinimumVelkorVersionNotMet), "Mod requires a newer version of this project");
    EXPECT_EQ(error_to_string(ModLoadError::InvalidRomPatch), "Invalid ROM patch");
    EXPECT_EQ(error_to_string(ModLoadError(8)), "Unknown mod loading error 8");

    EXPECT_EQ(error_to_string(CodeModLoadError::Good), "Good");
    EXPECT_EQ(error_to_string(CodeModLoadError::UnsupportedApiVersion), "Mod DLL has an unsupported API version");
}
