// The texture cache's lock order.
#include <qeld/textures/lock_order.h>

#include <gtest/gtest.h>

namespace {

using namespace QELD;

// Sets bit uint32_t(lock) for each lock listed, so an empty list gives 0 and naming a lock twice
// changes nothing. The shift needs enumerator values below 32.
constexpr uint32_t held(std::initializer_list<TextureLock> locks) {
    uint32_t mask = 0;
    for (TextureLock lock : locks) mask |= 1u << uint32_t(lock);
    return mask;
}

TEST(TextureLockOrder, LoadingThenTableThenUploadOrStreamWithPoolAndStatisticsAlone) {
    using L = TextureLock;
    struct Case {
        uint32_t heldMask;
        TextureLock next;
        bool allowed;
    };
    // Each row asks about one lock against a whole held set, without touching a mutex. Loading may
    // be taken again even under Table, while Upload and Stream exclude each other whichever comes
    // first.
    const Case cases[] = {
        {held({}), L::Loading, true},
        {held({L::Loading}), L::Loading, true}, // taken again by its holder
        {held({L::Loading, L::Table}), L::Loading, true},
        {held({L::Table}), L::Loading, false},
        {held({L::Loading}), L::Table, true},
        {held({L::Upload}), L::Table, false},
        {held({L::Stream}), L::Table, false},
        {held({L::Loading, L::Table}), L::Upload, true},
        {held({L::Loading, L::Table}), L::Stream, true},
        {held({L::Upload}), L::Stream, false},
        {held({L::Stream}), L::Upload, false},
        {held({L::Loading}), L::Pool, true},
        {held({L::Table}), L::Pool, false},
        {held({L::Upload}), L::Pool, false},
        {held({}), L::Statistics, true},
        {held({L::Stream}), L::Statistics, false},
        {held({L::Pool}), L::Upload, false},
        {held({L::Statistics}), L::Table, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textureLockAllowed(c.heldMask, c.next), c.allowed) << c.heldMask << " then " << uint32_t(c.next);
    }
}

TEST(TextureLockOrderDeathTest, ABrokenOrderEndsTheProgramWhereItIsChecked) {
    if (!textureLockOrderChecked()) GTEST_SKIP() << "this build does not check the lock order";
    // The threadsafe style starts the test program afresh for the dying statement instead of only
    // forking, so the child does not inherit a half-copied set of threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TableMutex table;
            LoadingMutex loading;
            std::lock_guard first(table);
            std::lock_guard second(loading);
        },
        "lock order broken: the loading lock taken while holding the table lock");
    // The right order passes, and a lock released is no longer held.
    TableMutex table;
    UploadMutex upload;
    LoadingMutex loading;
    {
        std::lock_guard a(loading);
        std::lock_guard b(loading);
        std::lock_guard c(table);
        std::lock_guard d(upload);
    }
    // A held upload lock rules out the table lock, so this passes only if leaving the block took
    // the upload lock out of the held set.
    std::lock_guard again(table);
}

} // namespace
