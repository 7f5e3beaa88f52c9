/*
 * Opens a small shared library at run time, looks up a function by name and calls it. The other
 * tests check that a failed open or lookup gives false or null, with an error text that contains
 * the path or symbol asked for.
 */
#include "velkor/platform/dynamic_library.h"

#include <gtest/gtest.h>

using velkor::platform::DynamicLibrary;

TEST(DynamicLibrary, OpensTheFixtureAndCallsIt) {
    DynamicLibrary library;
    ASSERT_TRUE(library.open(FIXTURE_LIBRARY_PATH)) << library.error();
    // The plain name is found because the fixture exports it with C linkage; 6 * 7 - 2 gives 40.
    auto multiply_add = library.symbol_as<int (*)(int, int, int)>("fixture_multiply_add");
    ASSERT_NE(multiply_add, nullptr) << library.error();
    EXPECT_EQ(multiply_add(6, 7, -2), 40);
}

TEST(DynamicLibrary, MissingFileGivesAnErrorNamingIt) {
    DynamicLibrary library;
    EXPECT_FALSE(library.open("/nonexistent/libnothing_here.so"));
    EXPECT_FALSE(library.is_open());
    EXPECT_NE(library.error().find("/nonexistent/libnothing_here.so"), std::string::npos) << library.error();
}

TEST(DynamicLibrary, MissingSymbolGivesAnErrorNamingIt) {
    DynamicLibrary library;
    ASSERT_TRUE(library.open(FIXTURE_LIBRARY_PATH)) << library.error();
    EXPECT_EQ(library.symbol("fixture_not_exported"), nullptr);
    EXPECT_NE(library.error().find("fixture_not_exported"), std::string::npos) << library.error();
}

TEST(DynamicLibrary, SymbolWithoutAnOpenLibraryFails) {
    DynamicLibrary library;
    EXPECT_EQ(library.symbol("anything"), nullptr);
    EXPECT_NE(library.error().find("anything"), std::string::npos);
}
