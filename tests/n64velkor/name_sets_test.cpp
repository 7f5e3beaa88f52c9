#include "n64velkor/name_sets.h"

#include <gtest/gtest.h>

namespace {

using namespace N64Velkor;

TEST(NameSets, Sizes) {
    EXPECT_EQ(os_library_names.size(), 116u);
    EXPECT_EQ(system_routine_names.size(), 358u);
    EXPECT_EQ(c_library_names.size(), 82u);
}

TEST(NameSets, OverlapsAndCase) {
    for (const std::string& name : os_library_names) {
        if (name != "osPiReadIo") {
            EXPECT_TRUE(system_routine_names.count(name)) << name;
        }
    }
    EXPECT_FALSE(system_routine_names.count("osPiReadIo"));
    EXPECT_TRUE(system_routine_names.count("setjmp"));
    EXPECT_TRUE(c_library_names.count("setjmp"));
    EXPECT_TRUE(os_library_names.count("osCreateThread"));
    EXPECT_FALSE(os_library_names.count("oscreatethread"));
    EXPECT_FALSE(c_library_names.count("Memcpy"));
}

} // namespace
