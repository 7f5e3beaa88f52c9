#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "ostrakern/rsp.h"

using namespace rsp_test;
namespace rsp = ostrakern::rsp;

TEST(RspTables, ReciprocalAndInverseSquareRootEntries) {
    rsp::init_tables();
    EXPECT_EQ(rsp::state().rcp_table[0], 0xFFFF);
    EXPECT_EQ(rsp::state().rcp_table[1], 0xFF00);
    EXPECT_EQ(rsp::state().rcp_table[511], 0x0040);
    EXPECT_EQ(rsp::state().rsq_table[1], 0xFFFF);
    EXPECT_EQ(rsp::state().rsq_table[2], 0x6955);
    // The tables lie directly behind DMEM.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(rsp::state().rcp_table), rsp::dmem() + rsp::dmem_size);
}

namespace {

std::vector<uint8_t> g_seen_dmem;
int g_exit_reason = 1;

// The copy is taken before the marks are written, so a run sees only the marks of the run before
// it.
int snapshot_ucode(uint8_t*, uint32_t) {
    g_seen_dmem.assign(rsp::dmem(), rsp::dmem() + rsp::dmem_size);
    // Leave marks in the area the runner must keep between tasks.
    for (uint32_t a = 0xF80; a < 0xFC0; a++) rsp::dmem()[a] = uint8_t(a);
    // The runner treats 1 as success; the value 5 below makes run_task fail.
    return g_exit_reason;
}

rsp::ucode_func_t* lookup_snapshot(const ostrakern::OSTask*) { return &snapshot_ucode; }
rsp::ucode_func_t* lookup_none(const ostrakern::OSTask*) { return nullptr; }

} // namespace

TEST(RspRunner, PreparesDmemAndKeepsTheScratchAreaBetweenTasks) {
    AudioFixture f;
    for (uint32_t j = 0; j < 0x1000; j++) f.put8(0x300000 + j, uint8_t(j * 7 + 1));
    rsp::set_ucode_lookup_callback(&lookup_snapshot);
    g_exit_reason = 1;

    ostrakern::OSTask task{};
    uint32_t words[16];
    for (uint32_t i = 0; i < 16; i++) words[i] = 0x11110000u + i;
    // The distinct words give each task field its own value, so a misplaced or swapped field shows
    // up in the comparison.
    std::memcpy(&task, words, sizeof(task));
    // Segment bits and low bits of the image address are dropped.
    task.ucode_dmem_image = 0xA0300005;
    ASSERT_TRUE(rsp::run_task(f.rdram.data(), &task));
    for (uint32_t j = 0; j < 0xF80; j++) {
        // DMEM holds each 32-bit word in host order, so byte addresses are flipped within the
        // word: image byte 0 (value 1) lies at offset 3, byte 1 (value 8) at offset 2.
        ASSERT_EQ(g_seen_dmem[j ^ 3], uint8_t(j * 7 + 1)) << "image byte " << j;
    }
    EXPECT_EQ(std::memcmp(g_seen_dmem.data() + 0xFC0, &task, 64), 0);

    ostrakern::OSTask second = task;
    second.flags = 0xDEADBEEF;
    ASSERT_TRUE(rsp::run_task(f.rdram.data(), &second));
    // These 64 bytes lie between the image and the task header at 0xFC0. The image bytes there
    // would differ from the marks, so a load of the full 0x1000 bytes fails here.
    for (uint32_t a = 0xF80; a < 0xFC0; a++) ASSERT_EQ(g_seen_dmem[a], uint8_t(a));
    EXPECT_EQ(std::memcmp(g_seen_dmem.data() + 0xFC0, &second, 64), 0);
}

TEST(RspRunner, UnknownTaskTypeIsReportedAndFails) {
    AudioFixture f;
    rsp::set_ucode_lookup_callback(&gvda::get_rsp_microcode);
    ostrakern::OSTask task = f.task(3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rsp::run_task(f.rdram.data(), &task));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unknown task: 3\nNo registered RSP ucode for 3 (returned `nullptr`)\n");
}

TEST(RspRunner, MissingLookupLeavesDmemUntouched) {
    AudioFixture f;
    rsp::dmem()[0x100] = 0x5A;
    rsp::set_ucode_lookup_callback(&lookup_none);
    ostrakern::OSTask task = f.task(7);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rsp::run_task(f.rdram.data(), &task));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rsp::dmem()[0x100], 0x5A);
}

TEST(RspRunner, NonzeroExitReasonIsAFailure) {
    AudioFixture f;
    rsp::set_ucode_lookup_callback(&lookup_snapshot);
    g_exit_reason = 5;
    ostrakern::OSTask task = f.task(2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rsp::run_task(f.rdram.data(), &task));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RSP ucode 2 exited unexpectedly. exit_reason: 5\n");
    // Later tests that use the snapshot ucode share this global and expect success.
    g_exit_reason = 1;
}

TEST(RspRunner, CallbackRecordForwards) {
    rsp::set_callbacks(rsp::runtime_callbacks());
    // Earlier tests may have filled the table already; clearing it proves that call_init does the
    // work.
    std::memset(rsp::state().rcp_table, 0, sizeof(rsp::state().rcp_table));
    rsp::call_init();
    EXPECT_EQ(rsp::state().rcp_table[1], 0xFF00);

    AudioFixture f;
    f.command(NOOP, 0, 0);
    rsp::set_ucode_lookup_callback(&gvda::get_rsp_microcode);
    ostrakern::OSTask task = f.task();
    EXPECT_TRUE(rsp::call_run_task(f.rdram.data(), &task));
}
