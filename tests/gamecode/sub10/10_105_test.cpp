// Frame loop, display-list buffers, code loading and the request block.
#include "patch_kit.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::SymbolFake;

namespace {

constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t index_a = 0x8032D5D8;
constexpr uint32_t index_b = 0x8032D5DC;
// Three words, one framebuffer address each, picked by index A or index B; both indices run 0, 1,
// 2 and back to 0.
constexpr uint32_t framebuffers = 0x8033B050;
// Address of a function to call once after the first message wait of the frame end; 0 means there
// is none.
constexpr uint32_t after_task_callback = 0x8032D5E0;
constexpr uint32_t graphics_pool = 0x8033B074;
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t dl_end = 0x8033B070;
constexpr uint32_t task_pointer = 0x8033B068;
constexpr uint32_t in_use = 0x80876E18;
constexpr uint32_t block = 0x808108E0;

// The halfwords used here all sit at word-aligned addresses, so in big-endian memory their value
// belongs in the upper 16 bits of the word written. That write also sets the two bytes after the
// halfword to 0.
uint32_t half_word(uint32_t address) { return address & ~3u; } // the word holding a halfword

} // namespace

TEST(Group10_105, FrameEndWaitsSwapsAndAdvancesInOrder) {
    struct Case {
        // With the lag reduced the swap shows the framebuffer of index B, otherwise that of index
        // A. Both use the indices from before the request block step.
        uint32_t lag_reduced;
        uint32_t shown;
    };
    // Index A = 2, B = 1 at the start; the request block step moves A to 1 and B to 0,
    // which the swap must not see and the advance must start from.
    for (const Case c : {Case{1, 0x80100000}, Case{0, 0x80200000}}) {
        Harness h;
        // The table holds addresses without the top bit; the swap must receive them with
        // 0x80000000 set, so 0x00100000 becomes 0x80100000.
        h.rdram.write_words(framebuffers, {0x00000000, 0x00100000, 0x00200000});
        h.rdram.write_words(half_word(index_a), {0x00020000 /* A = 2 */, 0x00010000 /* B = 1 */});
        h.rdram.write_words(frame_counter, {41});
        h.rdram.write_words(after_task_callback, {0x80301234});
        h.rdram.write_words(graphics_pool, {0x80207D00});
        SymbolFake lag(patch::symbol::input_lag_reduced, SymbolFake::returns(c.lag_reduced));
        // Changes both indices in the middle of the frame end. This separates values read before
        // the step, which the swap uses, from values read again afterwards, which the advance
        // uses.
        Fake<fn::func_80802140> requests([](uint8_t* rdram, velkor_context*) {
            sh(rdram, index_a, 1);
            sh(rdram, index_b, 0);
        });
        Fake<fn::func_8027E3E0> profiler;
        Fake<fn::osRecvMesg_velkor> receive;
        Fake<fn::func_80246C10> submit;
        Fake<fn::osViSwapBuffer_velkor> swap;
        IndirectFake callback(0x80301234);
        h.call(func_80248090, {{0x8032D5D4, 12}, {after_task_callback, 4}});

        const auto& log = call_log();
        // The lag query, the request block, three profiler marks (2, 3, 4), three message waits,
        // the callback, the task submission and the swap make eleven.
        ASSERT_EQ(log.size(), 11u);
        EXPECT_EQ(log[0].vram, patch::symbol::input_lag_reduced);
        EXPECT_EQ(log[1].callee, fn::func_80802140);
        EXPECT_EQ(log[2].callee, fn::func_8027E3E0);
        EXPECT_EQ(log[2].a[0], 2u);
        EXPECT_EQ(log[3].callee, fn::osRecvMesg_velkor);
        // osRecvMesg takes three arguments, so the fourth register holds no argument and is
        // compared with itself.
        EXPECT_EQ(log[3].a, (std::array<uint32_t, 4>{0x8033B028, 0x8033AF5C, 1, log[3].a[3]}));
        EXPECT_EQ(log[4].vram, 0x80301234u);
        EXPECT_EQ(log[5].callee, fn::func_80246C10);
        // The task record sits 0xC800 bytes into the graphics pool, the same place that
        // func_80247FDC stores in the task pointer and func_80247B3C fills.
        EXPECT_EQ(log[5].a[0], 0x80207D00u + 0xC800);
        EXPECT_EQ(log[6].a[0], 3u);
        EXPECT_EQ(log[7].a[0], 0x8033B010u);
        EXPECT_EQ(log[7].a[2], 1u);
        EXPECT_EQ(log[8].callee, fn::osViSwapBuffer_velkor);
        EXPECT_EQ(log[8].a[0], c.shown | 0x80000000u) << "lag reduced " << c.lag_reduced;
        EXPECT_EQ(log[9].a[0], 4u);
        // The last wait comes after the swap and uses the same queue as the wait before it; the
        // first wait used 0x8033B028.
        EXPECT_EQ(log[10].a[0], 0x8033B010u);

        // The pointer is cleared, so the callback does not run again next frame unless it is set
        // again.
        EXPECT_EQ(h.rdram.word(after_task_callback), 0u);
        // Advancing the old value instead would wrap 2 + 1 to 0. For B below, the old 1 would give
        // 2 instead of 1.
        EXPECT_EQ(h.rdram.half(index_a), 2u);     // 1 + 1: the value in memory, not the 2 kept for the swap
        EXPECT_EQ(h.rdram.half(index_b), 1u);     // from the value in memory at this point
        EXPECT_EQ(h.rdram.word(frame_counter), 42u);
    }
}

TEST(Group10_105, FrameEndWithoutCallbackCallsNothingIndirectly) {
    Harness h;
    h.rdram.write_words(half_word(index_a), {0x00010000 /* A = 1 */, 0x00020000 /* B = 2 */});
    SymbolFake lag(patch::symbol::input_lag_reduced, SymbolFake::returns(0));
    Fake<fn::func_80802140> requests;
    Fake<fn::func_8027E3E0> profiler;
    Fake<fn::osRecvMesg_velkor> receive;
    Fake<fn::func_80246C10> submit;
    Fake<fn::osViSwapBuffer_velkor> swap;
    h.call(func_80248090, {{0x8032D5D4, 12}});
    // The same sequence as with a callback, less the indirect call.
    EXPECT_EQ(call_log().size(), 10u);
    EXPECT_EQ(swap.calls()[0].a[0], 0x80000000u); // framebuffer word 1 is 0 here
    EXPECT_EQ(h.rdram.half(index_a), 2u);
    EXPECT_EQ(h.rdram.half(index_b), 0u); // 2 + 1 wraps
}

// The low bit of the frame counter picks one of two pools 0xC850 bytes apart and one of two
// display-list buffers 0x32000 bytes apart, so consecutive frames do not share memory.
TEST(Group10_105, FrameStartAlternatesTheBuffersByParity) {
    struct Case {
        uint32_t frame;
        uint32_t pool;
        uint32_t buffer;
    };
    for (const Case c : {Case{10, 0x80207D00, 0x80812E18}, Case{11, 0x80207D00 + 0xC850, 0x80844E18}}) {
        Harness h;
        h.rdram.write_words(frame_counter, {c.frame});
        Fake<fn::func_80277EE0> segment;
        // The first range covers four neighbouring words: task pointer, list head, list end and
        // graphics pool.
        h.call(func_80247FDC, {{0x8033B068, 16}, {in_use, 4}, {c.buffer, 8}});
        ASSERT_EQ(segment.calls().size(), 1u);
        EXPECT_EQ(segment.calls()[0].a[0], 1u);
        EXPECT_EQ(segment.calls()[0].a[1], c.buffer);
        EXPECT_EQ(h.rdram.word(graphics_pool), c.pool);
        // The end is the buffer's start plus its size. For an even frame that is 0x80812E18 +
        // 0x32000 = 0x80844E18, where the odd frame's buffer begins.
        EXPECT_EQ(h.rdram.word(dl_end), c.buffer + 0x32000);
        EXPECT_EQ(h.rdram.word(in_use), c.buffer);
        // The head starts 8 bytes in, behind the one two-word command already written at the start
        // of the buffer.
        EXPECT_EQ(h.rdram.word(dl_head), c.buffer + 8);
        EXPECT_EQ(h.rdram.word(task_pointer), c.pool + 0xC800);
        EXPECT_EQ(h.rdram.word(c.buffer), 0x0051454Cu); // extended-command enable
        EXPECT_EQ(h.rdram.word(c.buffer + 4), 0x10000064u);
    }
}

TEST(Group10_105, TaskRecordDescribesThisFramesList) {
    struct Case {
        uint32_t in_use;
        uint32_t start;
    };
    constexpr uint32_t pool = 0x80207D00 + 0xC850;
    // A zero in-use word means that no separate buffer was chosen; the list then starts at the
    // beginning of the graphics pool.
    for (const Case c : {Case{0x80844E18, 0x80844E18}, Case{0, pool}}) {
        Harness h;
        h.rdram.write_words(graphics_pool, {pool});
        h.rdram.write_words(in_use, {c.in_use});
        // The head lies 0x1238 bytes behind the start, and that difference is the length expected
        // in the record. Measuring from the wrong start would change it.
        h.rdram.write_words(dl_head, {c.start + 0x1238});
        SymbolFake font(patch::symbol::hires_font_textures);
        h.call(func_80247B3C, {{pool + 0xC800, 0x48}});
        // Eighteen words, 0x48 bytes. Words 12 and 13 are the list's start and length and depend
        // on the case. Word 16 is the queue 0x8033B028, on which the frame end waits first.
        const uint32_t expected[] = {1,          0,          0x8032B260, 0xD0,       0x8032B330, 0x1000,
                                     0x80339AC0, 0x800,      0x80207900, 0x400,      0x80227000, 0x80246000,
                                     c.start,    0x1238,     0x80206E00, 0x900,      0x8033B028, 2};
        for (uint32_t i = 0; i < 18; ++i) {
            EXPECT_EQ(h.rdram.word(pool + 0xC800 + 4 * i), expected[i]) << "word +" << 4 * i;
        }
        EXPECT_EQ(font.calls().size(), 1u);
    }
}

TEST(Group10_105, RomCopyRoundsUpAndCopiesInChunks) {
    // The length is rounded up to a multiple of 16 and then cut into pieces of at most 0x1000
    // bytes: 0x2801 becomes 0x2810, copied as 0x1000, 0x1000 and 0x810. An exact multiple leaves
    // no empty last piece.
    struct Case {
        uint32_t length;
        uint32_t rounded;
        std::vector<uint32_t> chunks;
    };
    const Case cases[] = {
        {0x2801, 0x2810, {0x1000, 0x1000, 0x810}},
        {0x2000, 0x2000, {0x1000, 0x1000}},
        {0, 0, {}},
    };
    constexpr uint32_t ram = 0x80300000, rom = 0x00B01000;
    for (const Case& c : cases) {
        Harness h;
        SymbolFake load(patch::symbol::load_overlays);
        Fake<fn::osInvalDCache_velkor> inval;
        Fake<fn::osPiStartDma_velkor> dma;
        Fake<fn::osRecvMesg_velkor> receive;
        // The third argument is the end address in ROM, not a length, so the size is the
        // difference of the last two.
        h.args({ram, rom, rom + c.length}).call(func_80278504);
        // The overlay loader and the cache invalidation run once for the whole rounded size, even
        // for length 0, where no DMA follows.
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], rom);
        EXPECT_EQ(load.calls()[0].a[1], ram);
        EXPECT_EQ(load.calls()[0].a[2], c.rounded);
        EXPECT_EQ(inval.calls()[0].a[0], ram);
        EXPECT_EQ(inval.calls()[0].a[1], c.rounded);
        ASSERT_EQ(dma.calls().size(), c.chunks.size());
        ASSERT_EQ(receive.calls().size(), c.chunks.size());
        uint32_t offset = 0;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const Call& d = dma.calls()[i];
            // osPiStartDma takes seven arguments: message block, priority, direction and ROM
            // address in registers, then RAM address, size and queue on the stack.
            EXPECT_EQ(d.a, (std::array<uint32_t, 4>{0x8033AF48, 0, 0, rom + offset}));
            EXPECT_EQ(d.stack[0], ram + offset);
            EXPECT_EQ(d.stack[1], c.chunks[i]);
            EXPECT_EQ(d.stack[2], 0x8033AF60u);
            EXPECT_EQ(receive.calls()[i].a[0], 0x8033AF60u);
            EXPECT_EQ(receive.calls()[i].a[1], 0x8033AF5Cu);
            EXPECT_EQ(receive.calls()[i].a[2], 1u);
            offset += c.chunks[i];
        }
        // Each copy is waited for before the next starts.
        const auto& log = call_log();
        // Entries 0 and 1 are the overlay load and the cache invalidation; from 2 on the log must
        // alternate between a DMA and its wait. For length 0 the loop does not run.
        for (size_t i = 2; i + 1 < log.size(); i += 2) {
            EXPECT_EQ(log[i].callee, fn::osPiStartDma_velkor);
            EXPECT_EQ(log[i + 1].callee, fn::osRecvMesg_velkor);
        }
    }
}

TEST(Group10_105, WaitClearsTheCounterAndYieldsUntilItReachesTheTarget) {
    constexpr uint32_t counter = 0x80226B80;
    struct Case {
        int32_t target;
        size_t yields;
    };
    // A negative target ends at once because the comparison is signed; as unsigned, -1 would be
    // the largest possible target.
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{-1, 0}}) {
        Harness h;
        // 5 is already past the target of 3, so without clearing the counter first there would be
        // no yield at all.
        h.rdram.write_words(counter, {5});
        // The counter moves nowhere else in this test, so the wait ends because the yield steps
        // it: 0, 1, 2, 3 takes three yields.
        SymbolFake yield(patch::symbol::yield,
                         [](uint8_t* rdram, velkor_context*) { sw(rdram, counter, lw(rdram, counter) + 1); });
        h.args({static_cast<uint32_t>(c.target)}).call(func_80317914, {{counter, 4}});
        EXPECT_EQ(yield.calls().size(), c.yields) << c.target;
    }
}

namespace {

constexpr uint32_t area = 0x8032DDCC;
constexpr uint32_t player_pointer = 0x8032D93C;
constexpr uint32_t player = 0x8033B170;
constexpr uint32_t player_object = 0x8033D488 + 3 * 0x260;
constexpr uint32_t mode = 0x8033B238;
constexpr uint32_t requests_ignored = 0x8032D5F0;

// The defaults describe a world in which requests are carried out, so a case names the one
// condition it breaks. The members `area`, `player_object` and `mode` share their names with the
// address constants above; in plant, the bare names are the addresses and `w.` gives the values.
struct World {
    bool area = true;
    bool player_object = true;
    uint16_t mode = 0;
    uint32_t ignored = 0;
    uint16_t selector = 1;
};

void plant(Harness& h, const World& w) {
    h.rdram.write_words(area, {w.area ? 0x80400100u : 0u});
    // Planted even when the area pointer is 0, so that a read through a missing area could not
    // pass for the expected -1.
    h.rdram.write(0x80400100, {0xFD}); // first byte of the area record: -3
    h.rdram.write_words(player_pointer, {player});
    h.rdram.write_words(player + 0x88, {w.player_object ? player_object : 0u});
    h.rdram.write_words(player + 0x0C, {0x0C400201});
    h.rdram.write_words(half_word(mode), {uint32_t{w.mode} << 16});
    h.rdram.write_words(requests_ignored, {w.ignored});
    h.rdram.write_words(0x8033BAC4, {w.selector});
    // The value is in the upper half of the word and is read signed, so the block reports it as
    // 0xFFFFFFF6.
    h.rdram.write_words(0x8032DDF8, {0xFFF60000}); // level halfword -10
    h.rdram.write_words(frame_counter, {777});
}

// The block is fourteen words long; its last word, at +0x34, is the spawn request.
constexpr gvda::testing::Range block_range{block, 0x38};

} // namespace

TEST(Group10_105, RequestBlockWarpsOnlyWhenReady) {
    struct Case {
        const char* what;
        World world;
        bool warps;
    };
    const Case cases[] = {
        {"ready", {}, true},
        {"no area", {.area = false}, false},
        {"no player object", {.player_object = false}, false},
        {"mode set", {.mode = 1}, false},
        {"requests ignored", {.ignored = 1}, false},
    };
    for (const Case& c : cases) {
        Harness h;
        plant(h, c.world);
        // From +0x08: the request flag, three warp arguments and a count of warps done. The
        // arguments carry extra upper bits to show that their low 16 bits are what counts.
        h.rdram.write_words(block + 0x08, {1, 0x00010005, 0xFFFF8001, 0x7FFFFFFF, 6});
        Fake<fn::func_8024A700> warp;
        Fake<fn::func_802497B8> start;
        h.call(func_80802140, {block_range});
        ASSERT_EQ(warp.calls().size(), c.warps ? 1u : 0u) << c.what;
        // A warp that cannot run yet keeps its flag and leaves the count alone, so the request
        // stays queued.
        EXPECT_EQ(h.rdram.word(block + 0x08), c.warps ? 0u : 1u) << c.what;
        EXPECT_EQ(h.rdram.word(block + 0x18), c.warps ? 7u : 6u) << c.what;
        if (c.warps) {
            // 0x00010005 is cut to 5, while 0x8001 and 0xFFFF are sign-extended, so 0x7FFFFFFF
            // arrives as -1.
            EXPECT_EQ(warp.calls()[0].a, (std::array<uint32_t, 4>{5, 0xFFFF8001, 0xFFFFFFFF, 0}));
            EXPECT_EQ(start.calls()[0].a[0], 0u);
            EXPECT_EQ(start.calls()[0].a[1], 0u);
            EXPECT_EQ(call_log()[0].callee, fn::func_8024A700);
        }
    }
}

TEST(Group10_105, RequestBlockSpawnsRefillsAndReports) {
    struct Case {
        const char* what;
        World world;
        uint32_t n;
        bool spawns;
        // The request number less one, shifted into the top byte: request 1 gives 0, request 3
        // gives 2 << 24 = 0x02000000.
        uint32_t parameter;
    };
    const Case cases[] = {
        {"request 1", {}, 1, true, 0},
        {"request 3", {}, 3, true, 0x02000000},
        {"selector clear", {.selector = 0}, 1, false, 0},
        {"mode set", {.mode = 2}, 1, false, 0},
        {"no area", {.area = false}, 1, false, 0},
        {"no player object", {.player_object = false}, 1, false, 0},
        {"requests ignored", {.ignored = 1}, 1, true, 0}, // only the warp waits for 0x8032D5F0
    };
    constexpr uint32_t spawned = 0x8033D488 + 9 * 0x260;
    for (const Case& c : cases) {
        Harness h;
        plant(h, c.world);
        // A filler that differs from all expected parameters, so request 1 must really write its
        // 0.
        h.rdram.write_words(spawned + 0x188, {0xAAAAAAAA});
        h.rdram.write_words(block + 0x34, {c.n});
        h.rdram.write_words(block + 0x1C, {1});
        h.rdram.write_words(player + 0xAC, {0x00001234});
        // Byte +0xB2 is 0xFF and its neighbour +0xB3 is 0x77; the refill clears the first and must
        // leave the second.
        h.rdram.write_words(player + 0xB0, {0x0000FF77});
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, spawned); });
        h.call(func_80802140, {block_range, {spawned + 0x188, 4}, {player + 0xAE, 2}, {player + 0xB2, 1}});
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u) << c.what;
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a[0], player_object);
            EXPECT_EQ(spawn.calls()[0].a[1], 0x7Au);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13003E3Cu);
            EXPECT_EQ(h.rdram.word(spawned + 0x188), c.parameter) << c.what;
        }
        // The number is cleared once the spawn has happened and otherwise stays queued.
        EXPECT_EQ(h.rdram.word(block + 0x34), c.spawns ? 0u : c.n) << c.what;
        // The refill keeps its request and, when ready, fills the two player fields.
        const bool ready = c.world.area && c.world.player_object;
        EXPECT_EQ(h.rdram.word(block + 0x1C), 1u);
        EXPECT_EQ(h.rdram.half(player + 0xAE), ready ? 0x880u : 0x1234u) << c.what;
        EXPECT_EQ(h.rdram.byte(player + 0xB2), ready ? 0u : 0xFFu) << c.what;
        EXPECT_EQ(h.rdram.byte(player + 0xB3), 0x77u);
        // From here on the block's report words are checked: level, area, mode, the player word at
        // +0x0C and the frame counter. They are written whether or not a request could run.
        EXPECT_EQ(h.rdram.word(block + 0x20), 0xFFFFFFF6u);
        // The area byte 0xFD is sign-extended to -3; without an area the word is -1.
        EXPECT_EQ(h.rdram.word(block + 0x24), c.world.area ? 0xFFFFFFFDu : 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.word(block + 0x28), static_cast<uint32_t>(c.world.mode));
        EXPECT_EQ(h.rdram.word(block + 0x2C), 0x0C400201u);
        EXPECT_EQ(h.rdram.word(block + 0x30), 777u);
    }
}

TEST(Group10_105, RequestBlockWithoutAreaReportsMinusOne) {
    Harness h;
    plant(h, World{.area = false});
    h.rdram.write_words(block + 0x1C, {1});
    h.call(func_80802140, {block_range});
    EXPECT_EQ(h.rdram.word(block + 0x24), 0xFFFFFFFFu);
    // Nothing was planted in this field, so a refill would show as 0x880.
    EXPECT_EQ(h.rdram.half(player + 0xAE), 0u); // not ready: no refill
}
