// Sequence channel script interpreter.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_154.h"

using namespace gvda;
using namespace gvda::sound;

namespace {

// Interprets the byte script that drives one sequence channel, then hands over to the channel's
// layers. Each update builds a Script around the channel record, and run() repeats step() until a
// command waits, ends the channel or turns out to be bad. Position, call depth, loop counts and
// ports live in the record and so last from update to update, while the working value v_ starts
// again at zero. Offsets in commands are relative to the sequence data, and reads of script bytes
// are checked against the length in the sequence table. A false result from run() means that the
// channel was stopped, and its layers must then be left alone.
constexpr uint32_t sequence_table = g::address_sequence_table_memory;
constexpr uint32_t sequence_count = 0x80226B5C; // u16
constexpr uint32_t sequence_bank_map = g::address_256_byte_sequence;
constexpr uint32_t float_table = g::data_80333598; // 256 f32
// Four return words and four count bytes lie in front of the depth byte. The return word of a
// fifth level would overwrite the counts.
constexpr uint32_t max_depth = 4;
// Port 8 would be the first byte of the program counter, so port numbers are checked before use.
constexpr uint32_t port_count = 8;
constexpr uint32_t layer_count = 4;
// Commands one update may run before the channel is taken for a script that never waits.
constexpr uint32_t commands_per_update = 0x10000;

// Script state at channel +0x5C.
constexpr uint32_t pc_field = channel::script + 0x00;
// Depth 1 is the first word after the program counter; depth 0 would be the program counter
// itself.
constexpr uint32_t return_field(uint32_t depth) { return channel::script + 4 * depth; } // depths 1..4
// Numbered one lower than the return word of the same level: the loop at depth 1 has its count in
// slot 0.
constexpr uint32_t count_field(uint32_t depth) { return channel::script + 0x14 + depth; } // depths 0..3
constexpr uint32_t depth_field = channel::script + 0x18;

class Script {
public:
    // Takes the limits from the player's current sequence. If the table is absent or the number is
    // outside it, bounded_ stays false and addresses are not checked.
    Script(uint8_t* rdram, velkor_context* ctx, uint32_t channel_record)
        : rdram_(rdram), ctx_(ctx), c_(channel_record), player_(channel::player::load(rdram, channel_record)) {
        base_ = player::data::load(rdram, player_);
        const uint32_t table = lw(rdram, sequence_table);
        const uint32_t sequence = player::sequence::load(rdram, player_);
        if (table != 0 && sequence < lhu(rdram, sequence_count)) {
            // Second word of the 8-byte table entry, the length: for sequence 3 it lies 4 + 24 + 4
            // = 32 bytes into the table.
            limit_ = base_ + lw(rdram, table + 4 + 8 * sequence + 4);
            bounded_ = true;
        }
    }

    // Runs commands until one ends the update; false when the channel was taken for a bad script.
    bool run() {
        // A script that loops without ever waiting would hang the update, so after 65536 commands
        // the channel is stopped.
        for (uint32_t n = 0; n < commands_per_update; ++n) {
            switch (step()) {
            case Result::next: break;
            case Result::end: return true;
            // The command has already stopped the channel, so stop() is not called a second time.
            case Result::stopped: return false;
            case Result::bad: stop(); return false;
            }
        }
        stop();
        return false;
    }

private:
    enum class Result { next, end, stopped, bad };

    // The whole access must fit: with 0x200 bytes of data, offset 0x1FF passes for width 1 and
    // fails for width 2. The last comparison refuses an address that wraps past the end of the
    // 32-bit range.
    bool inside(uint32_t address, uint32_t width) const {
        return !bounded_ || (address >= base_ && address + width <= limit_ && address + width > address);
    }
    // Held in the channel record and not in this object, which is gone after the update; that is
    // how a script resumes where it waited.
    uint32_t pc() const { return lw(rdram_, c_ + pc_field); }
    void jump(uint32_t address) { sw(rdram_, c_ + pc_field, address); }
    uint32_t depth() const { return lbu(rdram_, c_ + depth_field); }
    void set_depth(uint32_t d) { sb(rdram_, c_ + depth_field, static_cast<uint8_t>(d)); }

    // Reads the byte at the program counter and steps past it; on failure the counter does not
    // move.
    bool u8(uint32_t& out) {
        const uint32_t at = pc();
        if (!inside(at, 1)) return false;
        out = lbu(rdram_, at);
        jump(at + 1);
        return true;
    }
    // High byte first. If only the second byte is out of range, the counter has already moved by
    // one, but the callers then give the channel up.
    bool u16(uint32_t& out) {
        uint32_t hi, lo;
        if (!u8(hi) || !u8(lo)) return false;
        out = hi << 8 | lo;
        return true;
    }
    // Values up to 127 take one byte. A set top bit adds a second byte for 15 bits in all: 0x81
    // 0x2C is 1 * 256 + 44 = 300.
    bool var(uint32_t& out) {
        uint32_t b;
        if (!u8(b)) return false;
        if ((b & 0x80) == 0) {
            out = b;
            return true;
        }
        uint32_t c;
        if (!u8(c)) return false;
        out = (b & 0x7F) * 256 + c;
        return true;
    }
    // Reads from a table without moving the program counter, byte by byte, so odd addresses work
    // too.
    bool data_u16(uint32_t at, uint32_t& out) const {
        if (!inside(at, 2)) return false;
        out = static_cast<uint32_t>(lbu(rdram_, at)) << 8 | lbu(rdram_, at + 1);
        return true;
    }

    uint32_t other_channel(uint32_t n) const { return lw(rdram_, player_ + player::channels + 4 * n); }
    uint32_t layer(uint32_t n) const { return lw(rdram_, c_ + channel::layers + 4 * n); }
    uint32_t port(uint32_t channel_record, uint32_t k) const { return channel_record + channel::ports + k; }
    float operand_float(uint32_t x, float divisor) const { return static_cast<float>(x) / divisor; }

    void stop() { call_fn(rdram_, ctx_, fn::func_8031BAF0, c_); }
    void set_half(uint32_t offset, uint32_t value) { sh(rdram_, c_ + offset, static_cast<uint16_t>(value)); }

    // Sets up layer n; on success its program counter = `address`.
    void start_layer(uint32_t n, uint32_t address) {
        // Zero is the success value here. The layer word is read after the call, and on any other
        // result no program counter is written.
        if (call_fn(rdram_, ctx_, fn::func_8031B940, c_, n) == 0) {
            layer::program_counter::store(rdram_, layer(n), address);
        }
    }
    // Refuses a fifth level and leaves the state unchanged. The raised depth is also the index of
    // the return word, so the first push writes slot 1.
    bool push(uint32_t return_address) {
        const uint32_t d = depth();
        if (d >= max_depth) return false;
        set_depth(d + 1);
        sw(rdram_, c_ + return_field(d + 1), return_address);
        return true;
    }

    Result step() {
        uint32_t cmd;
        if (!u8(cmd)) return Result::bad;
        // Below 0xC0 the high nibble picks the command and the low nibble is a channel, port,
        // layer or priority number.
        const uint32_t n = cmd & 0xF;
        uint32_t x = 0, y = 0, z = 0;
        if (cmd < 0xC0) {
            switch (cmd >> 4) {
            case 0x0:
                // If the layer does not exist, v_ keeps its earlier value.
                if (n < layer_count && layer(n) != 0) {
                    v_ = (layer::flags::load(rdram_, layer(n)) & 0x40) != 0 ? 1 : 0;
                }
                return Result::next;
            case 0x1:
                if (!u16(x)) return Result::bad;
                call_fn(rdram_, ctx_, fn::func_8031BDA0, player_, n, base_ + x);
                return Result::next;
            case 0x2: call_fn(rdram_, ctx_, fn::func_8031BAF0, other_channel(n)); return Result::next;
            case 0x3:
                if (!u8(x) || x >= port_count) return Result::bad;
                sb(rdram_, port(other_channel(n), x), static_cast<uint8_t>(v_));
                return Result::next;
            case 0x4:
                if (!u8(x) || x >= port_count) return Result::bad;
                // Ports hold bytes but are read as signed, so 0xFF comes back as -1, the value
                // that the table commands treat as no choice.
                v_ = static_cast<int8_t>(lbu(rdram_, port(other_channel(n), x)));
                return Result::next;
            case 0x5:
                if (n >= port_count) return Result::bad;
                // The difference is cut to 8 bits: -100 less 100 is -200, which becomes 56.
                v_ = static_cast<int8_t>(v_ - static_cast<int8_t>(lbu(rdram_, port(c_, n))));
                return Result::next;
            case 0x6: channel::priority::store(rdram_, c_, static_cast<uint8_t>(n)); return Result::next;
            case 0x7:
                if (n >= port_count) return Result::bad;
                sb(rdram_, port(c_, n), static_cast<uint8_t>(v_));
                return Result::next;
            case 0x8:
                if (n >= port_count) return Result::bad;
                v_ = static_cast<int8_t>(lbu(rdram_, port(c_, n)));
                // Ports 0 to 3 deliver a value once and read as -1 afterwards until something is
                // written again; ports 4 to 7 keep theirs.
                if (n < 4) sb(rdram_, port(c_, n), 0xFF);
                return Result::next;
            case 0x9:
                if (!u16(x) || n >= layer_count) return Result::bad;
                start_layer(n, base_ + x);
                return Result::next;
            case 0xA:
                if (n >= layer_count) return Result::bad;
                call_fn(rdram_, ctx_, fn::func_8031BA6C, c_, n);
                return Result::next;
            default: // 0xB
                if (n >= layer_count) return Result::bad;
                // With -1 the command does nothing. Otherwise v_ picks a halfword in the channel's
                // table, so 3 reads the one at byte 6, and that is the layer script's offset.
                if (v_ != -1) {
                    if (!data_u16(channel::table::load(rdram_, c_) + 2 * static_cast<uint32_t>(v_), x)) return Result::bad;
                    start_layer(n, base_ + x);
                }
                return Result::next;
            }
        }
        switch (cmd) {
        case 0xC1:
            if (!u8(x)) return Result::bad;
            call_fn(rdram_, ctx_, fn::func_8031CFD4, c_, x);
            return Result::next;
        case 0xC2:
            if (!u16(x)) return Result::bad;
            channel::table::store(rdram_, c_, base_ + x);
            return Result::next;
        case 0xC3: channel::flags::store(rdram_, c_, channel::flags::load(rdram_, c_) & ~0x02); return Result::next;
        case 0xC4: channel::flags::store(rdram_, c_, channel::flags::load(rdram_, c_) | 0x02); return Result::next;
        case 0xC5:
            if (v_ != -1) {
                if (!data_u16(channel::table::load(rdram_, c_) + 2 * static_cast<uint32_t>(v_), x)) return Result::bad;
                // The chosen entry becomes the new table, which lets tables point to further
                // tables.
                channel::table::store(rdram_, c_, base_ + x);
            }
            return Result::next;
        case 0xC6: {
            if (!u8(x)) return Result::bad;
            const uint32_t map = lw(rdram_, sequence_bank_map);
            const uint32_t list = map + lhu(rdram_, map + 2 * player::sequence::load(rdram_, player_));
            // Counts back from the end of the sequence's bank list: with bytes 2, 5, 7 an operand
            // of 0 gives bank 7 and 1 gives bank 5.
            const uint32_t bank = lbu(rdram_, list + lbu(rdram_, list) - x);
            // A bank that is not in the cache is passed over, and the channel keeps the bank it
            // had.
            if (call_fn(rdram_, ctx_, fn::func_8031782C, bank_cache, 2, bank) != 0) {
                channel::bank::store(rdram_, c_, static_cast<uint8_t>(bank));
            }
            return Result::next;
        }
        case 0xC7:
            if (!u8(x) || !u16(y) || !inside(base_ + y, 1)) return Result::bad;
            // Writes into the loaded sequence data itself, so the script can patch its own
            // operands, and later reads of that copy see the new byte. The sum is cut to 8 bits.
            sb(rdram_, base_ + y, static_cast<uint8_t>(v_ + static_cast<int32_t>(x)));
            return Result::next;
        case 0xC8:
            if (!u8(x)) return Result::bad;
            v_ = static_cast<int8_t>(v_ - static_cast<int32_t>(x));
            return Result::next;
        case 0xC9:
            if (!u8(x)) return Result::bad;
            // v_ is widened with its sign first, so -1 masked with 0x80 gives 0x80, stored as
            // -128.
            v_ = static_cast<int8_t>(v_ & static_cast<int32_t>(x));
            return Result::next;
        case 0xCA:
            if (!u8(x)) return Result::bad;
            // Bit 0x80 is the one that the update tests to hold the channel while its player has
            // flag 0x20.
            channel::pause_flags::store(rdram_, c_, static_cast<uint8_t>(x));
            return Result::next;
        case 0xCB: {
            if (!u16(x)) return Result::bad;
            // v_ is signed here, so a negative value reads in front of the given offset; the check
            // covers the final address.
            const uint32_t at = base_ + x + static_cast<uint32_t>(v_);
            if (!inside(at, 1)) return Result::bad;
            v_ = static_cast<int8_t>(lbu(rdram_, at));
            return Result::next;
        }
        case 0xCC:
            if (!u8(x)) return Result::bad;
            v_ = static_cast<int8_t>(x);
            return Result::next;
        case 0xD0:
            if (!u8(x)) return Result::bad;
            // Only bit 0 of the operand counts, and it replaces flag 0x04 without touching the
            // others.
            channel::flags::store(rdram_, c_, static_cast<uint8_t>((channel::flags::load(rdram_, c_) & ~0x04) | (x & 1) << 2));
            return Result::next;
        case 0xD1:
            if (!u8(x)) return Result::bad;
            // These are the bits by which 8031A94C chooses the pools to search for a note.
            channel::policy::store(rdram_, c_, static_cast<uint8_t>(x));
            return Result::next;
        case 0xD2:
            if (!u8(x)) return Result::bad;
            set_half(0x7A, x << 8);
            return Result::next;
        case 0xD3:
            if (!u8(x)) return Result::bad;
            // Treats the operand as signed around entry 127: 0 reads entry 127, 0x81 (-127) entry
            // 0, 0x7F entry 254, and 0x80 wraps to 255.
            swc1(rdram_, c_ + 0x2C, lwc1(rdram_, float_table + 4 * ((x + 127) & 0xFF)));
            return Result::next;
        case 0xD4:
            if (!u8(x)) return Result::bad;
            sb(rdram_, c_ + 0x03, static_cast<uint8_t>(x));
            return Result::next;
        case 0xD6:
            if (!u8(x)) return Result::bad;
            // Zero selects the driver's own updates-per-frame value instead of a literal zero.
            sb(rdram_, c_ + 0x06, x != 0 ? static_cast<uint8_t>(x) : lbu(rdram_, g::updates_per_frame));
            return Result::next;
        case 0xD7:
            if (!u8(x)) return Result::bad;
            // The short form of 0xE1: one operand sets both halfwords to the same value and clears
            // the third.
            set_half(0x08, x << 5);
            set_half(0x0C, x << 5);
            set_half(0x10, 0);
            return Result::next;
        case 0xD8:
            if (!u8(x)) return Result::bad;
            // The short form of 0xE2, with the other two halfwords cleared.
            set_half(0x0E, x << 3);
            set_half(0x0A, 0);
            set_half(0x12, 0);
            return Result::next;
        case 0xD9:
            if (!u8(x)) return Result::bad;
            sb(rdram_, c_ + 0x78, static_cast<uint8_t>(x));
            return Result::next;
        case 0xDA:
            if (!u16(x)) return Result::bad;
            // Stored as a full address, so it stays tied to the sequence data that is loaded now.
            sw(rdram_, c_ + 0x7C, base_ + x);
            return Result::next;
        case 0xDB:
            if (!u8(x)) return Result::bad;
            // Sign-extended to 16 bits: 0xF0 is stored as 0xFFF0, or -16.
            set_half(0x1A, static_cast<uint32_t>(static_cast<int8_t>(x)));
            return Result::next;
        case 0xDC:
            if (!u8(x)) return Result::bad;
            // 128 is 1.0, and the largest operand, 255, is just under 2.
            swc1(rdram_, c_ + 0x28, operand_float(x, 128.0f));
            return Result::next;
        case 0xDD:
            if (!u8(x)) return Result::bad;
            swc1(rdram_, c_ + 0x24, operand_float(x, 128.0f));
            return Result::next;
        case 0xDE:
            if (!u16(x)) return Result::bad;
            // 0x8000 is 1.0. Command 0xD3 writes the same field, so whichever ran last counts.
            swc1(rdram_, c_ + 0x2C, operand_float(x, 32768.0f));
            return Result::next;
        case 0xDF:
            if (!u8(x)) return Result::bad;
            call_fn(rdram_, ctx_, fn::func_8031D068, c_, x);
            return Result::next;
        case 0xE0:
            if (!u8(x)) return Result::bad;
            swc1(rdram_, c_ + 0x1C, operand_float(x, 128.0f));
            return Result::next;
        case 0xE1:
            if (!u8(x) || !u8(y) || !u8(z)) return Result::bad;
            set_half(0x08, x << 5);
            set_half(0x0C, y << 5);
            set_half(0x10, z << 4);
            return Result::next;
        case 0xE2:
            if (!u8(x) || !u8(y) || !u8(z)) return Result::bad;
            set_half(0x0A, x << 3);
            set_half(0x0E, y << 3);
            set_half(0x12, z << 4);
            return Result::next;
        case 0xE3:
            if (!u8(x)) return Result::bad;
            set_half(0x14, x << 4);
            return Result::next;
        case 0xE4:
            if (v_ != -1) {
                // The lookup comes first, so a bad table entry pushes nothing. The saved counter
                // already points behind this command, which is where 0xFF returns to.
                if (!data_u16(channel::table::load(rdram_, c_) + 2 * static_cast<uint32_t>(v_), x) || !push(pc())) {
                    return Result::bad;
                }
                jump(base_ + x);
            }
            return Result::next;
        case 0xF1: call_fn(rdram_, ctx_, fn::func_8031A368, c_ + channel::notes); return Result::next;
        case 0xF2:
            if (!u8(x)) return Result::bad;
            call_fn(rdram_, ctx_, fn::func_8031A368, c_ + channel::notes);
            // Asks for up to 255 notes; the channel gets fewer when the global pool runs short.
            call_fn(rdram_, ctx_, fn::func_8031A494, c_ + channel::notes, x);
            return Result::next;
        // Later updates see flag 0x20 and skip the script, but the layers go on playing, in this
        // update too.
        case 0xF3: channel::flags::store(rdram_, c_, channel::flags::load(rdram_, c_) | 0x20); return Result::end;
        case 0xF5:
        case 0xF9:
        case 0xFA:
        case 0xFB:
            if (!u16(x)) return Result::bad;
            // The offset has been read in every case, so a jump not taken continues behind its
            // operand.
            if ((cmd == 0xF5 && v_ >= 0) || (cmd == 0xF9 && v_ < 0) || (cmd == 0xFA && v_ == 0) || cmd == 0xFB) {
                jump(base_ + x);
            }
            return Result::next;
        case 0xF6:
            if (depth() == 0) return Result::bad;
            // Drops one level without jumping, which lets a script leave a loop or a subroutine
            // early.
            set_depth(depth() - 1);
            return Result::next;
        case 0xF7: {
            const uint32_t d = depth();
            if (d == 0) return Result::bad;
            // Lowered before the test, so a count of 3 jumps back twice and runs the body three
            // times. A count of 0 wraps to 255 and gives 256 passes.
            const uint8_t left = static_cast<uint8_t>(lbu(rdram_, c_ + count_field(d - 1)) - 1);
            sb(rdram_, c_ + count_field(d - 1), left);
            if (left != 0) {
                // The depth stays as it is, so the same return word serves each pass.
                jump(lw(rdram_, c_ + return_field(d)));
            } else {
                set_depth(d - 1);
            }
            return Result::next;
        }
        case 0xF8: {
            if (!u8(x)) return Result::bad;
            const uint32_t d = depth();
            if (d >= max_depth) return Result::bad;
            // Written at the old depth, which is slot d - 1 for 0xF7 once the push has raised it.
            // The depth test above guarantees that the push succeeds.
            sb(rdram_, c_ + count_field(d), static_cast<uint8_t>(x));
            push(pc());
            return Result::next;
        }
        case 0xFC:
            if (!u16(x) || !push(pc())) return Result::bad;
            jump(base_ + x);
            return Result::next;
        case 0xFD:
            if (!var(x)) return Result::bad;
            // Counted down once per update: 48 lets 47 updates pass without the script, and it
            // resumes on the 48th.
            channel::delay::store(rdram_, c_, static_cast<uint16_t>(x));
            return Result::end;
        // No delay is written; it is already zero whenever the script runs, so the script resumes
        // on the next update.
        case 0xFE: return Result::end;
        case 0xFF: {
            const uint32_t d = depth();
            if (d == 0) {
                // At depth 0 there is nothing to return to, so this is the end of the channel's
                // script.
                stop();
                return Result::stopped;
            }
            // Uses the old depth as the index, since the return word of level d is in slot d.
            jump(lw(rdram_, c_ + return_field(d)));
            set_depth(d - 1);
            return Result::next;
        }
        default: return Result::next; // 0xC0 and the unused bytes are read and ignored
        }
    }

    uint8_t* rdram_;
    velkor_context* ctx_;
    uint32_t c_;
    uint32_t player_;
    // Start of the sequence data; the 16-bit offsets in commands are added to it.
    uint32_t base_;
    uint32_t limit_ = 0;
    bool bounded_ = false;
    // Working value of the script, one signed byte. It is lost when the update ends, so a script
    // that needs it later has to put it in a port.
    int8_t v_ = 0;
};

} // namespace

// One update of sequence channel a0: its script until it waits, then its four layers.
GVDA_FUNC(func_8031D08C) {
    const uint32_t c = gpr(ctx, reg::a0);
    const uint8_t flags = channel::flags::load(rdram, c);
    if ((flags & 0x80) == 0) {
        return;
    }
    if ((flags & 0x20) == 0) {
        const uint32_t p = channel::player::load(rdram, c);
        // Holds the whole channel: the delay is not counted down and the layers do not advance, so
        // it picks up at the same point.
        if ((player::flags::load(rdram, p) & 0x20) != 0 && (channel::pause_flags::load(rdram, c) & 0x80) != 0) {
            return;
        }
        uint16_t delay = channel::delay::load(rdram, c);
        bool run = true;
        if (delay != 0) {
            --delay;
            channel::delay::store(rdram, c, delay);
            // With no delay pending the script runs at once; otherwise it runs in the update in
            // which the count reaches zero.
            run = delay == 0;
        }
        if (run) {
            Script script(rdram, ctx, c);
            // The channel has been stopped, so the layer loop below is skipped.
            if (!script.run()) {
                return;
            }
        }
    }
    // Comes after the script, so a layer started in this update gets its first step in the same
    // update. Empty slots are skipped.
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t l = lw(rdram, c + channel::layers + 4 * k);
        if (l != 0) {
            call_fn(rdram, ctx, fn::func_8031C0C4, l);
        }
    }
}
