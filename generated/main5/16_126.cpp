// Save data: EEPROM image, record checks, backup copies and course ranks.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t image = global::save_buffer;
constexpr uint32_t file_record_size = 56;
constexpr uint32_t file_stride = 2 * file_record_size;
constexpr uint16_t file_magic = 0x4441;
constexpr uint32_t shared_record = image + 0x1C0;
constexpr uint32_t shared_record_size = 32;
constexpr uint16_t shared_magic = 0x4849;
constexpr uint32_t course_count = 15;
constexpr uint32_t best_counts = 0x25; // u8 per course in a file record
constexpr int transfer_attempts = 4;
constexpr uint32_t eeprom_queue = global::controller_event_queue;
constexpr uint32_t result_new_best_all = 0x8032DD88;
constexpr uint32_t result_new_best_file = 0x8032DD8C;
constexpr uint32_t behaviour_keys = global::segmented_addresses;
constexpr uint32_t behaviour_values = global::one_word;
constexpr uint32_t behaviour_entries = 20;
constexpr uint32_t behaviour_segment = 19;

constexpr uint32_t file_copy(uint32_t file, uint32_t copy) {
    return image + file_stride * file + file_record_size * copy;
}
constexpr uint32_t shared_copy(uint32_t copy) { return shared_record + shared_record_size * copy; }
constexpr uint32_t rank_word(uint32_t file) { return shared_copy(0) + 4 * file; }

// Up to four attempts of an EEPROM transfer of `count` bytes at image address `at`; the
// last result.
void transfer(uint8_t* rdram, velkor_context* ctx, bool write, uint32_t at, uint32_t count) {
    const uint32_t block = (at - image) >> 3;
    for (int attempt = 0; attempt < transfer_attempts; ++attempt) {
        set_gpr(ctx, reg::a0, eeprom_queue);
        set_gpr(ctx, reg::a1, block);
        set_gpr(ctx, reg::a2, at);
        set_gpr(ctx, reg::a3, count);
        if (write) {
            GVDA_CALL(osEepromLongWrite_velkor);
        } else {
            GVDA_CALL(osEepromLongRead_velkor);
        }
        if (gpr(ctx, reg::v0) == 0) {
            return;
        }
    }
}

void seal(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t size, uint32_t magic) {
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, size);
    set_gpr(ctx, reg::a2, magic);
    GVDA_CALL(func_8027939C);
}

void copy_bytes(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t to, uint32_t count) {
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, count);
    GVDA_CALL(func_80324910);
}

void write_eeprom(uint8_t* rdram, velkor_context* ctx, uint32_t at, uint32_t count) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, count);
    GVDA_CALL(func_80279218);
}

void zero_bytes(uint8_t* rdram, velkor_context* ctx, uint32_t at, uint32_t count) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, count);
    GVDA_CALL(func_80324570);
}

uint32_t rank(uint8_t* rdram, velkor_context* ctx, uint32_t file, uint32_t course) {
    set_gpr(ctx, reg::a0, file);
    set_gpr(ctx, reg::a1, course);
    GVDA_CALL(func_802795A0);
    return gpr(ctx, reg::v0);
}

void set_rank(uint8_t* rdram, velkor_context* ctx, uint32_t file, uint32_t course, uint32_t value) {
    set_gpr(ctx, reg::a0, file);
    set_gpr(ctx, reg::a1, course);
    set_gpr(ctx, reg::a2, value);
    GVDA_CALL(func_802795D4);
}

uint32_t file_flags(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_8027A16C);
    return gpr(ctx, reg::v0);
}

void set_file_flags(uint8_t* rdram, velkor_context* ctx, uint32_t bits) {
    set_gpr(ctx, reg::a0, bits);
    GVDA_CALL(func_8027A0A8);
}

} // namespace

// Called at the end of the save-data load; does nothing.
GVDA_FUNC(func_80279160) {}

// Reads a1 bytes of EEPROM into the image at a0; v0 = 0 without EEPROM.
GVDA_FUNC(func_80279174) {
    if (lbu(rdram, global::eeprom_present) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    transfer(rdram, ctx, false, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
}

// Writes a1 bytes of the image at a0 to EEPROM; v0 = 1 without EEPROM.
GVDA_FUNC(func_80279218) {
    if (lbu(rdram, global::eeprom_present) == 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    transfer(rdram, ctx, true, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
}

// v0 = the sum of the first a1 - 2 bytes at a0, modulo 65536.
GVDA_FUNC(func_802792C0) {
    const uint32_t at = gpr(ctx, reg::a0);
    const int32_t count = gpr_s(ctx, reg::a1) - 2;
    uint16_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum = static_cast<uint16_t>(sum + lbu(rdram, at + static_cast<uint32_t>(i)));
    }
    set_gpr(ctx, reg::v0, sum);
}

// v0 = 1 when the record a0 of a1 bytes ends in magic a2 and its checksum.
GVDA_FUNC(func_80279314) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t size = gpr(ctx, reg::a1);
    const uint32_t footer = record + size - 4;
    bool valid = false;
    if (lhu(rdram, footer) == (gpr(ctx, reg::a2) & 0xFFFF)) {
        GVDA_CALL(func_802792C0); // a0, a1 as given
        valid = lhu(rdram, footer + 2) == (gpr(ctx, reg::v0) & 0xFFFF);
    }
    set_gpr(ctx, reg::v0, valid ? 1 : 0);
}

// Writes magic a2 and then the checksum that covers it at the end of record a0.
GVDA_FUNC(func_8027939C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t footer = record + gpr(ctx, reg::a1) - 4;
    sh(rdram, footer, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    GVDA_CALL(func_802792C0); // a0, a1 as given
    sh(rdram, footer + 2, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}

// Restores the other copy of the shared record from good copy a0 and stores it.
GVDA_FUNC(func_802793FC) {
    const uint32_t good = gpr(ctx, reg::a0);
    const uint32_t other = 1 - good;
    seal(rdram, ctx, shared_copy(good), shared_record_size, shared_magic);
    copy_bytes(rdram, ctx, shared_copy(good), shared_copy(other), shared_record_size);
    write_eeprom(rdram, ctx, shared_copy(other), shared_record_size);
}

// Stores both copies of the shared record when it changed.
GVDA_FUNC(func_802794A0) {
    if (lbu(rdram, global::main_block_dirty) == 0) {
        return;
    }
    seal(rdram, ctx, shared_copy(0), shared_record_size, shared_magic);
    copy_bytes(rdram, ctx, shared_copy(0), shared_copy(1), shared_record_size);
    write_eeprom(rdram, ctx, shared_copy(0), 2 * shared_record_size);
    sb(rdram, global::main_block_dirty, 0);
}

// Resets the shared record (ranks 3, 2, 1, 0 for files 0..3 on every course) and stores it.
GVDA_FUNC(func_8027951C) {
    zero_bytes(rdram, ctx, shared_copy(0), shared_record_size);
    sw(rdram, rank_word(0), 0x3FFFFFFF);
    sw(rdram, rank_word(1), 0x2AAAAAAA);
    sw(rdram, rank_word(2), 0x15555555);
    sb(rdram, global::main_block_dirty, 1);
    GVDA_CALL(func_802794A0);
}

// v0 = the rank of file a0 on course a1.
GVDA_FUNC(func_802795A0) {
    const uint32_t word = lw(rdram, rank_word(gpr(ctx, reg::a0)));
    set_gpr(ctx, reg::v0, (word >> ((2 * gpr(ctx, reg::a1)) & 31)) & 3);
}

// Sets the rank of file a0 on course a1 to a2.
GVDA_FUNC(func_802795D4) {
    const uint32_t at = rank_word(gpr(ctx, reg::a0));
    const uint32_t shift = (2 * gpr(ctx, reg::a1)) & 31;
    const uint32_t word = lw(rdram, at) & ~(3u << shift);
    sw(rdram, at, word | (gpr(ctx, reg::a2) << shift));
}

// Makes file a0 the most recent on course a1: the files ranked before it move back one.
GVDA_FUNC(func_80279650) {
    const uint32_t file = gpr(ctx, reg::a0);
    const uint32_t course = gpr(ctx, reg::a1);
    const uint32_t old = rank(rdram, ctx, file, course);
    if (old == 0) {
        return;
    }
    for (uint32_t other = 0; other < 4; ++other) {
        const uint32_t value = rank(rdram, ctx, other, course);
        if (value < old) {
            set_rank(rdram, ctx, other, course, value + 1);
        }
    }
    set_rank(rdram, ctx, file, course, 0);
    sb(rdram, global::main_block_dirty, 1);
}

// Makes file a0 the most recent on every course.
GVDA_FUNC(func_80279700) {
    const uint32_t file = gpr(ctx, reg::a0);
    for (uint32_t course = 0; course < course_count; ++course) {
        set_gpr(ctx, reg::a0, file);
        set_gpr(ctx, reg::a1, course);
        GVDA_CALL(func_80279650);
    }
}

// Restores the other copy of file a0 from good copy a1 and stores it.
GVDA_FUNC(func_80279748) {
    const uint32_t file = gpr(ctx, reg::a0);
    const uint32_t good = gpr(ctx, reg::a1);
    const uint32_t other = 1 - good;
    seal(rdram, ctx, file_copy(file, good), file_record_size, file_magic);
    copy_bytes(rdram, ctx, file_copy(file, good), file_copy(file, other), file_record_size);
    write_eeprom(rdram, ctx, file_copy(file, other), file_record_size);
}

// Erases save file a0 and stores it.
GVDA_FUNC(func_802798FC) {
    const uint32_t file = gpr(ctx, reg::a0);
    GVDA_CALL(func_80279700);
    zero_bytes(rdram, ctx, file_copy(file, 0), file_record_size);
    sb(rdram, global::save_dirty, 1);
    set_gpr(ctx, reg::a0, file);
    GVDA_CALL(func_80279840);
}

// Records a course result: count a0, item a1 of the current course and save file.
GVDA_FUNC(func_80279C44) {
    const int32_t count = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t item = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t file = lh(rdram, global::save_file_number) - 1;
    const int32_t course = lh(rdram, global::selector_word) - 1;
    const uint32_t bit = 1u << (static_cast<uint32_t>(item) & 31);
    file_flags(rdram, ctx);

    sb(rdram, global::result_course, static_cast<uint8_t>(course + 1));
    sb(rdram, global::result_item, static_cast<uint8_t>(item + 1));
    sb(rdram, result_new_best_all, 0);
    sb(rdram, result_new_best_file, 0);

    if (course >= 0 && course < static_cast<int32_t>(course_count)) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(course));
        GVDA_CALL(func_80279E80);
        // The best count lies in the low half; the high half names its file.
        if (static_cast<int32_t>(gpr(ctx, reg::v0) & 0xFFFF) < count) {
            sb(rdram, result_new_best_all, 1);
        }
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(file));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(course));
        GVDA_CALL(func_8027A310);
        if (gpr_s(ctx, reg::v0) < count) {
            sb(rdram, file_copy(static_cast<uint32_t>(file), 0) + best_counts + static_cast<uint32_t>(course),
               static_cast<uint8_t>(count));
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(file));
            set_gpr(ctx, reg::a1, static_cast<uint32_t>(course));
            GVDA_CALL(func_80279650);
            sb(rdram, result_new_best_file, 1);
            sb(rdram, global::save_dirty, 1);
        }
    }

    switch (lh(rdram, global::level_number)) {
    case 30:
        if ((file_flags(rdram, ctx) & 0x50) == 0) {
            set_file_flags(rdram, ctx, 0x10);
        }
        break;
    case 33:
        if ((file_flags(rdram, ctx) & 0xA0) == 0) {
            set_file_flags(rdram, ctx, 0x20);
        }
        break;
    case 34:
        break;
    default:
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(file));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(course));
        GVDA_CALL(func_8027A1C8);
        if ((gpr(ctx, reg::v0) & bit) == 0) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(file));
            set_gpr(ctx, reg::a1, static_cast<uint32_t>(course));
            set_gpr(ctx, reg::a2, bit);
            GVDA_CALL(func_8027A23C);
        }
        break;
    }
}

// v0 = the byte that the table at 0x8032DE4C keeps for object a0's behaviour, 0 when none.
GVDA_FUNC(func_8027A93C) {
    set_gpr(ctx, reg::a1, object::behaviour_script::load(rdram, gpr(ctx, reg::a0)));
    set_gpr(ctx, reg::a0, behaviour_segment);
    GVDA_CALL(func_80277FA8);
    const uint32_t script = gpr(ctx, reg::v0);
    for (uint32_t entry = 0; entry < behaviour_entries; ++entry) {
        if (lw(rdram, behaviour_keys + 4 * entry) == script) {
            set_gpr(ctx, reg::v0, lbu(rdram, behaviour_values + entry));
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}
