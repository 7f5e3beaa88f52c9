// The process-wide queue of element events for mods' callbacks, and their delivery in game code.
#include "api/mod_arguments.h"
#include "velkorui/element.h"
#include "velkorui/mod_ui_api.h"

#include "velkor/heap.h"

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace velkorui {

namespace {
// Each producing thread enqueues through its own implicit producer, so one thread's records
// stay in order.
moodycamel::ConcurrentQueue<QueuedCallback>& callback_queue() {
    static moodycamel::ConcurrentQueue<QueuedCallback> queue(1024);
    return queue;
}

// Records on the queue; a producer reserves its place here before it enqueues.
std::atomic<size_t> g_waiting{0};
// Set by the first drop since the last delivery, so each game frame warns at most once.
std::atomic<bool> g_dropped_this_frame{false};
} // namespace

void queue_element_callback(ResourceId element, const Event& event, const CallbackRegistration& registration) {
    if (g_waiting.fetch_add(1) >= kMaxQueuedCallbacks) {
        g_waiting.fetch_sub(1);
        if (!g_dropped_this_frame.exchange(true)) {
            std::fprintf(stderr, "[WARN] %zu mod UI callbacks wait for delivery; further ones are dropped\n",
                         kMaxQueuedCallbacks);
        }
        return;
    }
    QueuedCallback record{element, event.type, std::monostate{}, {}};
    record.event_data = event.data;
    record.registration = registration;
    if (!callback_queue().enqueue(std::move(record))) g_waiting.fetch_sub(1);
}

bool take_queued_element_callback(QueuedCallback& out) {
    if (!callback_queue().try_dequeue(out)) return false;
    g_waiting.fetch_sub(1);
    return true;
}

size_t count_queued_element_callbacks() { return g_waiting.load(); }

namespace {

uint32_t as_word(bool flag) { return flag ? 1u : 0u; }

/// The block's fields for the record's datum; a text datum names text_address.
void fill_block(ModEventBlock& block, const EventData& data, uint32_t text_address) {
    std::visit(
        [&](const auto& datum) {
            using T = std::decay_t<decltype(datum)>;
            if constexpr (std::is_same_v<T, EventClick>) {
                block.click = {datum.x, datum.y};
            } else if constexpr (std::is_same_v<T, EventFocus> || std::is_same_v<T, EventHover> ||
                                 std::is_same_v<T, EventEnable>) {
                block.active = {as_word(datum.active)};
            } else if constexpr (std::is_same_v<T, EventDrag>) {
                block.drag = {datum.x, datum.y, static_cast<uint32_t>(datum.phase)};
            } else if constexpr (std::is_same_v<T, EventText>) {
                block.text = {text_address};
            } else if constexpr (std::is_same_v<T, EventNavigate>) {
                block.navigate = {static_cast<uint32_t>(datum.direction)};
            } else if constexpr (std::is_same_v<T, EventMouseButton>) {
                block.mouse_button = {datum.x, datum.y, static_cast<uint32_t>(datum.button), as_word(datum.pressed)};
            } else if constexpr (std::is_same_v<T, EventMenuAction>) {
                block.menu_action = {static_cast<uint32_t>(datum.action)};
            }
        },
        data);
}

void warn_full_heap(const QueuedCallback& record) {
    std::fprintf(stderr, "[WARN] The mod heap is full: the UI callback 0x%08X of element 0x%08X was skipped\n",
                 record.registration.callback, record.element.slot_map_key);
}

void deliver(uint8_t* rdram, velkor_context* ctx, const QueuedCallback& record) {
    uint32_t text_address = 0;
    if (const EventText* datum = std::get_if<EventText>(&record.event_data)) {
        text_address = mod_api::copy_to_mod_heap(rdram, datum->text);
        if (text_address == 0) {
            warn_full_heap(record);
            return;
        }
    }
    void* text = text_address != 0 ? velkor::rdram_ptr(rdram, text_address) : nullptr;
    void* block_memory = velkor::alloc(rdram, sizeof(ModEventBlock));
    if (block_memory == nullptr) {
        velkor::free(rdram, text);
        warn_full_heap(record);
        return;
    }
    ModEventBlock block{};
    block.type = static_cast<uint32_t>(record.event_type);
    fill_block(block, record.event_data, text_address);
    // Whole 32-bit words at a 16-aligned address read in game code as they are stored.
    std::memcpy(block_memory, &block, sizeof(block));

    velkor_func_t* function = get_function(static_cast<int32_t>(record.registration.callback));
    const velkor_context saved = *ctx;
    ctx->gpr[velkor::reg::a0] = velkor::sign_extend(record.element.slot_map_key);
    ctx->gpr[velkor::reg::a1] = velkor::sign_extend(mod_api::game_address(rdram, block_memory));
    ctx->gpr[velkor::reg::a2] = velkor::sign_extend(record.registration.user_data);
    ctx->gpr[velkor::reg::sp] = velkor::sign_extend(static_cast<uint32_t>(saved.gpr[velkor::reg::sp]) - 32);
    function(rdram, ctx);
    *ctx = saved;
    velkor::free(rdram, block_memory);
    velkor::free(rdram, text);
}

} // namespace

void deliver_element_callbacks(uint8_t* rdram, velkor_context* ctx) {
    g_dropped_this_frame.store(false);
    // Only what waits now: callbacks that cause events of their own do not keep this frame going.
    size_t remaining = g_waiting.load();
    QueuedCallback record;
    while (remaining-- > 0 && take_queued_element_callback(record)) {
        deliver(rdram, ctx, record);
    }
}

} // namespace velkorui
