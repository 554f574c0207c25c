#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <functional>

namespace comm {

// Reply data waiting for the procedures that requested them, first in first out, each
// with the exchange it answers: a read that starts inside another read's wait goes out
// as soon as the first reply is in, before the first caller has taken it, so position
// alone does not pair data with requests. Twenty entries at most: a push to a full queue
// is dropped, an empty push stores nothing, a pop of an empty queue gives "".
class ReplyQueue {
public:
    static constexpr int Slots = 21;

    void PushReplyQueue(const QByteArray& data, quint64 exchange = 0);
    QByteArray PopReplyQueue();
    // The data of this exchange, taken out of the queue; "" when it has none.
    QByteArray Take(quint64 exchange);
    // Drops the entries of the exchanges no one waits for any more.
    void DropUnclaimed(const std::function<bool(quint64)>& awaited);
    // Entries waiting (slots in use before the first empty one).
    int Pending() const;

private:
    struct Entry {
        QByteArray data;
        quint64 exchange = 0;
    };
    void RemoveAt(int i);
    std::array<Entry, Slots> slots_;
};

} // namespace comm
