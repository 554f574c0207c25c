/*
 * Builds each request frame, runs it as one exchange on the link and judges the outcome. Exchanged
 * is the shared step: an empty frame fails without any exchange, and a good exchange still fails
 * when the link reports WDogPresente afterwards. It also hands back the exchange id, which
 * QueuedRead uses to take only its own data from the reply queue. ParsedRead judges by whether the
 * parser's AcceptedReplies count for the command moved. Each task has a blocking twin that passes
 * it to RunExchanges, which runs it to its end.
 */
#include "ecudata/ZoneExchange.h"

#include "ecudata/EcuImages.h"
#include "link/ClsComm.h"
#include "link/Exchange.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"

#include <limits>

namespace ecudata {

namespace {

QByteArray RequestFrame(quint8 command, const QByteArray& payload) {
    return comm::BuildMsg(comm::ReqHeader, comm::ReqByte2, command, payload);
}

// A procedure's task ends once each of its exchanges has: each is bounded by the link.
constexpr double Unbounded = std::numeric_limits<double>::infinity();

// An empty frame fails before anything is sent, and *exchange keeps its value, so QueuedRead keeps
// its 0 and takes no data.
support::Task<bool> Exchanged(comm::ClsComm& link, QByteArray frame, quint64* exchange) {
    if (frame.isEmpty()) {
        co_return false;
    }
    comm::Exchange sent(link, frame);
    const bool good = co_await sent;
    // The id is handed out even when the exchange failed, so the caller can still remove that
    // exchange's queued data.
    if (exchange) {
        *exchange = sent.Id();
    }
    // A good reply still counts as failed when the link shows WDogPresente after it.
    co_return good && !link.WDogPresente();
}

} // namespace

bool RunExchanges(support::Task<bool> task) {
    // When RunToEnd yields no value, this counts as a failed exchange: false here, and nothing in
    // the overload below.
    return support::RunToEnd(std::move(task), Unbounded).value_or(false);
}

std::optional<QByteArray> RunExchanges(support::Task<std::optional<QByteArray>> task) {
    return support::RunToEnd(std::move(task), Unbounded).value_or(std::nullopt);
}

support::Task<bool> Request(comm::ClsComm& link, quint8 command, QByteArray payload) {
    co_return co_await Exchanged(link, RequestFrame(command, payload), nullptr);
}

bool SendRequest(comm::ClsComm& link, quint8 command, const QByteArray& payload) {
    return RunExchanges(Request(link, command, payload));
}

support::Task<bool> ParsedRead(comm::ClsComm& link, quint8 command, const EcuImages& images) {
    // The count is taken before sending. A good exchange whose reply the parser refused leaves it
    // unchanged, for example 5 before and 5 after, and so gives false.
    const quint32 before = images.AcceptedReplies[command];
    const bool good = co_await Request(link, command);
    co_return good&& images.AcceptedReplies[command] != before;
}

bool SendParsedRead(comm::ClsComm& link, quint8 command, const EcuImages& images) {
    return RunExchanges(ParsedRead(link, command, images));
}

support::Task<std::optional<QByteArray>> QueuedRead(comm::ClsComm& link, quint8 command,
                                                    QByteArray payload) {
    comm::ReplyQueue& queue = link.Replies();
    // Data left by an earlier, aborted read go; those of a read still waiting below this
    // one (this one runs inside its wait) stay for it.
    queue.DropUnclaimed([&link](quint64 id) { return link.Awaited(id); });
    quint64 exchange = 0;
    const bool ok = co_await Exchanged(link, RequestFrame(command, payload), &exchange);
    // The exchange's data are taken even when it failed, so they cannot stay in the queue for a
    // later read. A failed read still returns nothing.
    const QByteArray data = exchange != 0 ? queue.Take(exchange) : QByteArray();
    if (!ok) {
        co_return std::nullopt;
    }
    co_return data;
}

std::optional<QByteArray> SendQueuedRead(comm::ClsComm& link, quint8 command,
                                         const QByteArray& payload) {
    return RunExchanges(QueuedRead(link, command, payload));
}

} // namespace ecudata
