/*
 * Checks that Version::from_string accepts three numbers with an optional suffix, refuses other
 * text without touching its output, and that to_string gives the parsed text back.
 */
#include "velkor/version.h"

#include <gtest/gtest.h>

using velkor::Version;

// Covers the edges: 65535 is the largest part, leading zeros are dropped, and a suffix keeps its
// "-" or "+", even when nothing follows it.
TEST(Version, ParsesWellFormedText) {
    struct Case {
        const char* text;
        Version expected;
    } cases[] = {
        {"0.1.16", {0, 1, 16, ""}},
        {"1.2.3-beta", {1, 2, 3, "-beta"}},
        {"1.2.3+build.7", {1, 2, 3, "+build.7"}},
        {"65535.65535.65535", {65535, 65535, 65535, ""}},
        {"00.0.000", {0, 0, 0, ""}},
        {"4.5.6-", {4, 5, 6, "-"}},
    };
    for (const Case& c : cases) {
        Version v;
        ASSERT_TRUE(Version::from_string(c.text, v)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(Version, RejectsMalformedTextAndLeavesTheOutputAlone) {
    const char* cases[] = {
        "",          "1",        "1.",        "1.2",       "1.2.",      ".2.3",     "1..3",
        "a.2.3",     "1.b.3",    "1.2.c",     "1.2.3x",    "1.2.3.4",   "1.2.3 ",   "65536.0.0",
        "0.65536.0", "0.0.65536", "-1.2.3",   "1.2.-3",    "99999999999.0.0",        "1.2.3_rc",
    };
    for (const char* text : cases) {
        // Starts from a recognisable value, so a partial write by a failed parse would show.
        Version v{7, 8, 9, "-keep"};
        EXPECT_FALSE(Version::from_string(text, v)) << '"' << text << '"';
        EXPECT_EQ(v, (Version{7, 8, 9, "-keep"})) << '"' << text << '"';
    }
}

TEST(Version, PrintsBackAsParsed) {
    Version v;
    ASSERT_TRUE(Version::from_string("2.10.0+x", v));
    EXPECT_EQ(v.to_string(), "2.10.0+x");
}
