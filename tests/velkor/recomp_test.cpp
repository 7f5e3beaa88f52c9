/*
 * Checks the runtime's base layer: where guest addresses fall in host memory, how the status
 * register moves the odd float registers, and what the fatal handlers print. Guest words are kept
 * in host order, so bytes and halfwords are reached at swapped positions within their word. The
 * expected values assume a little-endian host.
 */
#include "velkor/recomp.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the distance in bytes from the start of the context, which shows the slot a pointer refers
// to.
size_t offset_in(const velkor_context& ctx, const void* p) {
    return static_cast<size_t>(static_cast<const uint8_t*>(p) - reinterpret_cast<const uint8_t*>(&ctx));
}

} // namespace

TEST(RdramAddressing, BytesAndHalfwordsUseTheirByteLanes) {
    std::vector<uint8_t> rdram(64, 0);
    // A byte address has its low two bits flipped, so 1 becomes index 2. A halfword flips only bit
    // 1, so address 6 becomes index 4.
    velkor::store_u8(rdram.data(), 0xFFFFFFFF80000001ull, 0xAB);
    EXPECT_EQ(rdram[2], 0xAB);
    velkor::store_u16(rdram.data(), 0xFFFFFFFF80000006ull, 0x1234);
    uint16_t half;
    std::memcpy(&half, &rdram[4], sizeof(half));
    EXPECT_EQ(half, 0x1234);

    // A word is read natively; its big-endian bytes come back through the lanes.
    velkor::store_u32(rdram.data(), 0x80000010u, 0x11223344u);
    // The word at 0x10 is stored in host order with 0x11 as its last byte, at index 0x13. Guest
    // address 0x10 flips to just that index, and 0x13 flips to 0x10, where 0x44 lies.
    EXPECT_EQ(velkor::load_u8(rdram.data(), 0x80000010u), 0x11);
    EXPECT_EQ(velkor::load_u8(rdram.data(), 0x80000013u), 0x44);
    EXPECT_EQ(velkor::load_u16(rdram.data(), 0x80000012u), 0x3344);

    velkor::store_u16(rdram.data(), 0x80000002u, 0xBEEF);
    std::memcpy(&half, &rdram[0], sizeof(half));
    EXPECT_EQ(half, 0xBEEF);
}

TEST(RdramAddressing, AnAddressMapsByItsLow32BitsSignExtendedPlus0x80000000) {
    struct Case {
        uint64_t vram;
        uint64_t offset;
    };
    // Two examples of the sum: 0x80000000 extends to 0xFFFFFFFF80000000, and adding 0x80000000
    // wraps to 0. The address 0 has no sign to extend and lands at 0x80000000.
    const Case cases[] = {
        {0x80000000u, 0},
        {0xFFFFFFFF80000010ull, 0x10},         // a register's sign-extended form
        {0x9FFFFFFCu, 0x1FFFFFFC},             // the last word of the committed 512 MiB
        {0xA0000000u, 0x20000000},             // past it, in the reserved space
        {0x00000000u, 0x80000000},             // below KSEG0: above the reservation
        {0x7FFFFFFFu, 0xFFFFFFFF},
        {0xFFFFFFFFu, 0x7FFFFFFF},
        {0x0000000123456788ull, 0xA3456788},   // the upper 32 bits are not looked at
    };
    // A made-up base that is never read or written. Only pointer differences are taken, so offsets
    // up to 4 GiB need no memory.
    uint8_t* const base = reinterpret_cast<uint8_t*>(uintptr_t(1) << 40);
    for (const Case& c : cases) {
        EXPECT_EQ(velkor::rdram_ptr(base, c.vram) - base, static_cast<ptrdiff_t>(c.offset)) << std::hex << c.vram;
    }
}

TEST(RdramAddressing, RangesInCommittedRdramTakeTheLow32BitsAndNeverWrap) {
    struct Case {
        uint64_t address, size;
        bool inside;
    };
    // The end is exclusive: 0x9FFFFFFD + 4 passes it by one byte, while an empty range may sit
    // right at 0xA0000000. The huge size has 0 in its low 32 bits and would be accepted if it were
    // cut to them.
    const Case cases[] = {
        {0x80000000u, 0x20000000u, true},           {0xFFFFFFFF9FFFFFFCull, 4, true},
        {0x9FFFFFFDu, 4, false},                     {0x7FFFFFFFu, 1, false},
        {0xA0000000u, 0, true},                      {0xA0000001u, 0, false},
        {0xBFFFFFF0u, 4, false},                     {0x80000000u, 0xFFFFFFFF00000000ull, false},
        {0x1'80000000ull, 16, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velkor::in_rdram(c.address, c.size), c.inside) << std::hex << c.address << " + " << c.size;
    }
}

TEST(Cop0Status, FrBitMovesTheOddFloatRegisters) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    // The float slots start at 256, so 260 is the upper half of f0's slot. After FR is set, 264 is
    // the start of f1's own slot.
    EXPECT_EQ(offset_in(ctx, ctx.odd_fpr), 260u);

    velkor::set_f32(&ctx, 1, 1.5f);
    uint64_t slot0 = ctx.fpr[0];
    float upper;
    std::memcpy(&upper, reinterpret_cast<uint8_t*>(&slot0) + 4, sizeof(upper));
    EXPECT_EQ(upper, 1.5f); // FR = 0: f1 is the upper half of f0's slot

    cop0_status_write(&ctx, 1u << 26);
    EXPECT_EQ(offset_in(ctx, ctx.odd_fpr), 264u);
    EXPECT_EQ(ctx.fr_bit, 1);
    velkor::set_f32(&ctx, 3, 2.5f);
    float f3;
    std::memcpy(&f3, &ctx.fpr[3], sizeof(f3));
    EXPECT_EQ(f3, 2.5f); // FR = 1: every register has its own slot

    // The same FR again leaves the pointer and the bit alone.
    uint32_t sentinel = 0;
    // The sentinel would be lost if the write set the pointer again. The changed bit 0 shows that
    // the status itself is still stored.
    ctx.odd_fpr = &sentinel;
    cop0_status_write(&ctx, (1u << 26) | 0x1);
    EXPECT_EQ(ctx.odd_fpr, &sentinel);
    EXPECT_EQ(ctx.status, (1u << 26) | 0x1);

    cop0_status_write(&ctx, 0x1);
    EXPECT_EQ(offset_in(ctx, ctx.odd_fpr), 260u);
    EXPECT_EQ(ctx.fr_bit, 0);
}

TEST(Cop0Status, ReadIsSignExtended) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    // Bit 31 is set in this value, so the 64-bit result has its upper half filled with ones.
    cop0_status_write(&ctx, 0x84000001u);
    EXPECT_EQ(cop0_status_read(&ctx), static_cast<int64_t>(0xFFFFFFFF84000001ull));
    EXPECT_EQ(static_cast<uint32_t>(cop0_status_read(&ctx)), 0x84000001u);
}

TEST(FatalHandlers, MessagesNameThePlaces) {
    // Each runs in a child whose standard output comes back through a pipe.
    auto run = [](void (*fn)()) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // Descriptor 1 now leads into the pipe. The handler must end the process, or the child
            // would go on running the parent's test code.
            dup2(fds[1], 1);
            fn();
        }
        // The parent has to close its own write end, otherwise read would never report the end of
        // the output.
        close(fds[1]);
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) {
            out.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        int status = 0;
        // Waits only after the pipe is drained, so a child with much output cannot block on a full
        // pipe while the parent waits for it.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        return out;
    };
    EXPECT_EQ(run([] { switch_error("fatal_printf", 0x80246010, 0x80300000); }),
              "Switch-case out of bounds in fatal_printf at 0x80246010 for jump table at 0x80300000\n");
    EXPECT_EQ(run([] { do_break(0x80246020); }), "Encountered break at original vram 0x80246020\n");
}
