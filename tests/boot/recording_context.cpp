/*
 * Walks each graphics task's display list and hands the outcome to the callback as a FrameRecord.
 * One QELD::State lasts for the whole life of the context, while the interpreter is built on the
 * first usable task and again when the microcode addresses change. The state keeps a raw pointer
 * to the interpreter and reads the caller's RDRAM, so that memory must outlive the context.
 */
#include "recording_context.h"

#include <xxhash.h>

#include "qeld/core.h"
#include "qeld/dl/gbi.h"
#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"

namespace gvda::boot {

namespace {

constexpr uint32_t address_mask = 0x3FFFFFF;
constexpr uint32_t prefix = 0x100;

// The built-in descriptor of the family that the F3D version text names.
const QELD::GBIDescriptor* f3d_descriptor() {
    uint32_t family = 0, flags = 0;
    if (!QELD::gbiFamilyFromName("RSP SW Version: 2.0D, 04-01-96", family, flags)) return nullptr;
    for (const QELD::GBIDescriptor& d : QELD::builtInGBIDescriptors()) {
        if (d.family == family) return &d;
    }
    return nullptr;
}

} // namespace

RecordingContext::RecordingContext(uint8_t* rdram, uint32_t rdram_size, FrameCallback on_frame)
    : rdram_(rdram), rdram_size_(rdram_size), on_frame_(std::move(on_frame)) {
    QELD::Core core;
    core.rdram = rdram_;
    core.miInterruptRegister = &mi_;
    core.checkInterrupts = [] {};
    state_ = std::make_unique<QELD::State>(core, rdram_size_);
}

// Defined here because the header only forward-declares Interpreter and State, and unique_ptr
// needs the complete types to delete them.
RecordingContext::~RecordingContext() = default;

void RecordingContext::process_display_list(const ostrakern::OSTask& task) {
    FrameRecord record;
    record.index = frames_.load() + 1;
    record.list = task.command_list;
    const uint32_t text = task.ucode & address_mask, data = task.ucode_dmem_image & address_mask;
    // Both prefixes must lie inside RDRAM before they are hashed. Otherwise the list is not
    // walked, but the frame is still counted and reported with microcode false.
    if (text + prefix <= rdram_size_ && data + prefix <= rdram_size_) {
        if (interpreter_ == nullptr || interpreter_->lastTextAddress != (text & 0xFFFFF8) ||
            interpreter_->lastDataAddress != (data & 0xFFFFF8)) {
            // Whatever bytes the task's microcode holds are taken as the F3D family.
            QELD::GBIDatabase database;
            const QELD::GBIDescriptor* descriptor = f3d_descriptor();
            // Hashing the bytes now in RDRAM makes the interpreter's lookup match them.
            database.textRows = {{prefix, XXH3_64bits(rdram_ + (text & 0xFFFFF8), prefix), {descriptor}}};
            database.dataRows = {{prefix, XXH3_64bits(rdram_ + (data & 0xFFFFF8), prefix), {descriptor}}};
            interpreter_ = std::make_unique<QELD::Interpreter>(database);
            interpreter_->setState(state_.get());
            QELD::StateSetup setup;
            setup.interpreter = interpreter_.get();
            state_->setup(setup);
        }
        state_->rsp.reset();
        interpreter_->loadUCodeGBI(text, data, true);
        record.microcode = interpreter_->currentGBI != nullptr;
    }
    if (record.microcode) {
        const uint32_t list = task.command_list & address_mask;
        if (list + 8 <= rdram_size_) {
            interpreter_->processDisplayLists(list, reinterpret_cast<const QELD::GBICommand*>(state_->fromRDRAM(list)));
            state_->flush();
        }
        // A list without room for one 8-byte command is never walked, so the bounds test has to
        // report it.
        record.fault = state_->listFaultReported || list + 8 > rdram_size_;
        const uint64_t total = state_->workload().drawData.drawCalls.size();
        // The total can run on across tasks: 5 then 8 gives 3. If it dropped, to 2 say, counting
        // began anew and all 2 belong to this list.
        record.draw_calls = uint32_t(total >= draw_calls_seen_ ? total - draw_calls_seen_ : total);
        draw_calls_seen_ = total;
    }
    frames_.fetch_add(1);
    if (on_frame_) on_frame_(record);
}

} // namespace gvda::boot
