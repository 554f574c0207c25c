#include "ecudata/ZoneExchange.h"

#include "ecudata/EcuImages.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"

namespace ecudata {

namespace {

bool Exchange(comm::ClsComm& link, quint8 command, const QByteArray& payload, quint64* exchange) {
    const QByteArray frame = comm::BuildMsg(comm::ReqHeader, comm::ReqByte2, command, payload);
    return !frame.isEmpty() && comm::SendMsgAndWait(link, frame, exchange) && !link.WDogPresente();
}

} // namespace

bool SendRequest(comm::ClsComm& link, quint8 command, const QByteArray& payload) {
    return Exchange(link, command, payload, nullptr);
}

bool SendParsedRead(comm::ClsComm& link, quint8 command, const EcuImages& images) {
    const quint32 before = images.AcceptedReplies[command];
    return SendRequest(link, command) && images.AcceptedReplies[command] != before;
}

std::optional<QByteArray> SendQueuedRead(comm::ClsComm& link, quint8 command,
                                         const QByteArray& payload) {
    comm::ReplyQueue& queue = link.Replies();
    // Data left by an earlier, aborted read go; those of a read still waiting below this
    // one (this one runs inside its wait) stay for it.
    queue.DropUnclaimed([&link](quint64 id) { return link.Awaited(id); });
    quint64 exchange = 0;
    const bool ok = Exchange(link, command, payload, &exchange);
    const QByteArray data = exchange != 0 ? queue.Take(exchange) : QByteArray();
    if (!ok) {
        return std::nullopt;
    }
    return data;
}

} // namespace ecudata
