// ROM DMA read and audio-library helpers.
#include "gvda/game.h"
#include "gvda/records.h"

#include "velkor/pi.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t dummy_channel = 0x80225BD8;
constexpr uint32_t free_layers = 0x80225C98;
// The 52 layer records of 128 bytes lie between the channel array and the dummy channel.
constexpr uint32_t layer_records = 0x802241D8;
constexpr uint32_t layer_count = 52;
constexpr uint32_t layer_size = 128;

} // namespace

// Starts a read of a2 bytes from ROM address a0 to RDRAM a1, completed on the queue a3
// (stack word: the I/O message block). A read past the ROM's end is refused: nothing is
// written, and the completion message is posted all the same so the waiting caller goes on.
GVDA_FUNC(func_803180C4) {
    const uint32_t rom = gpr(ctx, reg::a0);
    const uint32_t ram = gpr(ctx, reg::a1);
    const uint32_t length = gpr(ctx, reg::a2);
    const uint32_t queue = gpr(ctx, reg::a3);
    const uint32_t block = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, ram);
    set_gpr(ctx, reg::a1, length);
    GVDA_CALL(osInvalDCache_velkor);
    const uint64_t offset = rom & 0x0FFFFFFFu;
    if (offset + length > velkor::get_rom().size()) {
        set_gpr(ctx, reg::a0, queue);
        set_gpr(ctx, reg::a1, block);
        set_gpr(ctx, reg::a2, 0); // do not block
        GVDA_CALL(osSendMesg_velkor);
        return;
    }
    set_gpr(ctx, reg::a0, block);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, rom);
    sw(rdram, frame.outgoing_arg(0), ram);
    sw(rdram, frame.outgoing_arg(1), length);
    sw(rdram, frame.outgoing_arg(2), queue);
    GVDA_CALL(osPiStartDma_velkor);
}

// Releases the channels of player a0 named by the mask a1; their slots get the dummy channel.
GVDA_FUNC(func_8031BCD0) {
    const uint32_t player = gpr(ctx, reg::a0);
    const uint32_t mask = gpr(ctx, reg::a1) & 0xFFFF;
    for (uint32_t i = 0; i < 16; ++i) {
        if ((mask & (1u << i)) == 0) {
            continue;
        }
        const uint32_t slot = player + 0x2C + 4 * i;
        const uint32_t channel = lw(rdram, slot);
        if (channel == dummy_channel) {
            continue;
        }
        if (lw(rdram, channel + 0x40) == player) {
            set_gpr(ctx, reg::a0, channel);
            GVDA_CALL(func_8031BAF0);
            sw(rdram, channel + 0x40, 0);
        }
        sw(rdram, slot, dummy_channel);
    }
}

// An empty free-layer list, then every layer record appended to it.
GVDA_FUNC(func_8031BF94) {
    sw(rdram, free_layers + 0x0, free_layers);
    sw(rdram, free_layers + 0x4, free_layers);
    sw(rdram, free_layers + 0x8, 0);
    sw(rdram, free_layers + 0xC, 0);
    for (uint32_t i = 0; i < layer_count; ++i) {
        const uint32_t layer = layer_records + layer_size * i;
        sw(rdram, layer + 0x78, layer);
        sw(rdram, layer + 0x70, 0);
        set_gpr(ctx, reg::a0, free_layers);
        set_gpr(ctx, reg::a1, layer + 0x70);
        GVDA_CALL(func_8031BF14);
    }
}

// record+0x20 = the byte a1 / 127.
GVDA_FUNC(func_8031D068) {
    const uint32_t record = gpr(ctx, reg::a0);
    swc1(rdram, record + 0x20, static_cast<float>(gpr(ctx, reg::a1) & 0xFF) / 127.0f);
}
