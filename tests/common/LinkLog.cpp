/*
 * Reads a link log's text into stamped and name entries, and pairs each named request frame with
 * the reply line that follows it. Tests can then check which commands went out, when, and whether
 * each reply passed the link's own checks.
 */
#include "common/LinkLog.h"

#include "link/Frames.h"

namespace staging {

namespace {

QString Unquoted(const QString& line) {
    QString text = line.trimmed();
    // The size check keeps a lone quote character from being cut into a negative length.
    if (text.startsWith('"') && text.endsWith('"') && text.size() >= 2) {
        text = text.mid(1, text.size() - 2);
    }
    return text;
}

// The time stamp of a line "<ms> <tag><text>"; -1 for a name line.
qint64 StampOf(const QString& text) {
    bool ok = false;
    const qint64 ms = text.section(' ', 0, 0).toLongLong(&ok);
    // A line with no space is a name line even if it is all digits.
    return ok && text.contains(' ') ? ms : -1;
}

} // namespace

LinkLog::LinkLog(const QByteArray& bytes) {
    QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    // Without this the text after the last CRLF would become an entry of its own.
    lines.removeLast(); // after the last end: "" or a line not yet ended
    for (const QString& line : lines) {
        const QString text = Unquoted(line);
        const qint64 ms = StampOf(text);
        // "120 R 0A0B" becomes ms 120 with text "R 0A0B", keeping the two-character tag.
        entries_.append({ms, ms < 0 ? text : text.section(' ', 1)});
    }
}

qint64 LinkLog::StartMs() const {
    // This is -1 when the log opens with a name line.
    return entries_.isEmpty() ? -1 : entries_.first().ms;
}

QList<LogLine> LinkLog::Lines() const {
    QList<LogLine> lines;
    for (const Entry& entry : entries_) {
        if (entry.ms >= 0) {
            lines.append({entry.ms, entry.text});
        }
    }
    return lines;
}

QList<LoggedExchange> LinkLog::Exchanges() const {
    QList<LoggedExchange> exchanges;
    QString name;
    const auto frame = [](const Entry& entry) {
        // This drops the two-character tag, so "R 0A0B" gives the bytes 0A 0B.
        return QByteArray::fromHex(entry.text.mid(2).toLatin1());
    };
    for (const Entry& entry : entries_) {
        if (entry.ms < 0) {
            name = entry.text; // the command's name before its frame
        } else if (!name.isEmpty()) {
            // The first stamped line after a name is taken as the request, whatever its tag.
            exchanges.append({name, entry.ms, frame(entry), {}, 0});
            name.clear();
        } else if (entry.text.startsWith("R ") && !exchanges.isEmpty()) {
            exchanges.last().reply = frame(entry);
            exchanges.last().replyMs = entry.ms;
        }
    }
    return exchanges;
}

QList<LoggedRequest> LinkLog::Requests() const {
    QList<LoggedRequest> requests;
    for (const LoggedExchange& exchange : Exchanges()) {
        requests.append({exchange.name, exchange.ms});
    }
    return requests;
}

bool LoggedExchange::Good() const {
    return comm::ReplyComplete(reply) && reply.size() == comm::GetMsgLen(reply) + 2 &&
           comm::ReplyCheckFailure(reply, request).isEmpty();
}

} // namespace staging
