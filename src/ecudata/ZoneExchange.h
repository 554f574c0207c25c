#pragma once

// One request to the ECU and the judgement of its reply, as every zone procedure makes
// it: an exchange counts as done only when the reply the request asked for was stored.
// Each comes twice over one body: as a task a procedure awaits (the poll's, which never
// waits), and as a blocking call for a button's own wait, which runs that task to its end.

#include "support/Task.h"

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace comm {
class ClsComm;
}

namespace ecudata {

struct EcuImages;

// Sends a request ("A", 0x02, command, payload); True when its good reply came.
support::Task<bool> Request(comm::ClsComm& link, quint8 command, QByteArray payload = {});
bool SendRequest(comm::ClsComm& link, quint8 command, const QByteArray& payload = {});

// A read whose reply a zone parser stores: True only when the parser accepted it (a
// short reply is a failed read).
support::Task<bool> ParsedRead(comm::ClsComm& link, quint8 command, const EcuImages& images);
bool SendParsedRead(comm::ClsComm& link, quint8 command, const EcuImages& images);

// A read whose data the dispatcher queues: it takes the data of its own exchange only,
// so neither data left by an earlier, aborted read nor those of a read it runs inside
// the wait of (or that runs inside its own) are taken for it. The data, or nothing when
// the exchange failed.
support::Task<std::optional<QByteArray>> QueuedRead(comm::ClsComm& link, quint8 command,
                                                    QByteArray payload = {});
std::optional<QByteArray> SendQueuedRead(comm::ClsComm& link, quint8 command,
                                         const QByteArray& payload = {});

// Runs a zone procedure's task to its end in the caller's wait (a button's); its exchanges
// take their turn on the link behind those awaited already. Each exchange ends within its
// bound, so the task does.
bool RunExchanges(support::Task<bool> task);
std::optional<QByteArray> RunExchanges(support::Task<std::optional<QByteArray>> task);

} // namespace ecudata
