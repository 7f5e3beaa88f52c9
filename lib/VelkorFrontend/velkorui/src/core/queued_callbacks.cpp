#include "velkorui/element.h"

#include <concurrentqueue/concurrentqueue.h>

namespace velkorui {

namespace {
// Each producing thread enqueues through its own implicit producer, so one thread's records
// stay in order.
moodycamel::ConcurrentQueue<QueuedCallback>& callback_queue() {
    static moodycamel::ConcurrentQueue<QueuedCallback> queue(1024);
    return queue;
}
} // namespace

void queue_element_callback(ResourceId element, const Event& event, const CallbackRegistration& registration) {
    QueuedCallback record{element, event.type, std::monostate{}, {}};
    record.event_data = event.data;
    record.registration = registration;
    callback_queue().enqueue(std::move(record));
}

bool take_queued_element_callback(QueuedCallback& out) { return callback_queue().try_dequeue(out); }

} // namespace velkorui
