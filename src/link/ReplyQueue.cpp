/*
 * Reply data sit packed at the front of a fixed array: a push fills the first empty slot among the
 * first twenty, and each removal shifts the later entries down, so the first empty slot marks the
 * queue's end.
 */
#include "link/ReplyQueue.h"

namespace comm {

void ReplyQueue::PushReplyQueue(const QByteArray& data, quint64 exchange) {
    // Slot 20 stays empty so that a pop always has an empty string to shift in.
    for (int i = 0; i < Slots - 1; ++i) {
        if (slots_[i].data.isEmpty()) {
            slots_[i] = {data, exchange};
            return;
        }
    }
}

QByteArray ReplyQueue::PopReplyQueue() {
    const QByteArray result = slots_[0].data;
    RemoveAt(0);
    return result;
}

QByteArray ReplyQueue::Take(quint64 exchange) {
    for (int i = 0; i < Pending(); ++i) {
        if (slots_[i].exchange == exchange) {
            const QByteArray result = slots_[i].data;
            RemoveAt(i);
            return result;
        }
    }
    return {};
}

void ReplyQueue::DropUnclaimed(const std::function<bool(quint64)>& awaited) {
    // i advances only when the entry stays, because RemoveAt moves the next entry into slot i.
    for (int i = 0; i < Pending();) {
        if (awaited(slots_[i].exchange)) {
            ++i;
        } else {
            RemoveAt(i);
        }
    }
}

int ReplyQueue::Pending() const {
    int n = 0;
    while (n < Slots && !slots_[n].data.isEmpty()) {
        ++n;
    }
    return n;
}

void ReplyQueue::RemoveAt(int i) {
    for (; i < Slots - 1; ++i) {
        slots_[i] = slots_[i + 1];
    }
    // The last slot is emptied after the shift so the queue stays packed.
    slots_[Slots - 1] = {};
}

} // namespace comm
