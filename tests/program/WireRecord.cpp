/*
 * Turns the program's link log into time-free request lines and compares such records. Record
 * walks the log's lines once, numbering each request's try from the exchange before it.
 * ReadRecordFile and WriteRecordFile keep records as fixtures, and FirstDifference reports where
 * two records part, with Window showing the lines around that point.
 */
#include "WireRecord.h"

#include "common/LinkLog.h"
#include "link/ClsComm.h"
#include "link/Frames.h"

#include <QFile>
#include <algorithm>

namespace wire_record {

namespace {

// The number of lines shown on each side of the parting line.
constexpr qsizetype Context = 4;

bool IsRequest(const QString& text) {
    return text.startsWith("T 41") || text.startsWith("D 41");
}

// A state the link leaves its exchange in for good: the next frame is a first try.
bool EndsExchanges(const QString& text) {
    if (text.startsWith("open ")) {
        return true;
    }
    if (!text.startsWith("C ")) {
        return false;
    }
    const int state = text.mid(2).toInt();
    return state == comm::COM_RESTART || state == comm::COM_ERROR || state == comm::COM_SEARCH ||
           state == comm::COM_STOP;
}

QString Line(const QByteArray& frame, int tryNumber, bool cut) {
    const quint8 command = comm::GetMsgCmd(frame);
    // Two upper-case hex digits, so command 0x0C reads "0C".
    const QString code = QStringLiteral("%1").arg(command, 2, 16, QChar('0')).toUpper();
    return QStringLiteral("%1 %2 try %3%4")
        .arg(code, comm::CmdName(command).trimmed())
        .arg(tryNumber)
        .arg(cut ? " cut" : "");
}

QString Window(const QStringList& lines, qsizetype at) {
    QStringList shown;
    for (qsizetype i = std::max<qsizetype>(0, at - Context);
         i < std::min(lines.size(), at + Context + 1); ++i) {
        shown << QStringLiteral("%1%2: %3").arg(i == at ? "> " : "  ").arg(i + 1).arg(lines[i]);
    }
    return shown.join('\n');
}

} // namespace

QStringList Record(const QByteArray& rxTxLog) {
    QStringList record;
    staging::LoggedExchange last;
    int lastTry = 0;
    for (const staging::LogLine& line : staging::LinkLog(rxTxLog).Lines()) {
        const QString& text = line.text;
        if (IsRequest(text)) {
            const QByteArray frame = QByteArray::fromHex(text.mid(2).toLatin1());
            // A frame sent, left unanswered and sent again gives try 1 then try 2; a good reply
            // between them gives try 1 twice.
            const bool again = lastTry > 0 && frame == last.request && !last.Good();
            lastTry = again ? lastTry + 1 : 1;
            // Clears the reply too, so a reply belongs only to the latest request.
            last = {};
            last.request = frame;
            record << Line(frame, lastTry, text.startsWith('D'));
        } else if (text.startsWith("R ") && lastTry > 0) {
            last.reply = QByteArray::fromHex(text.mid(2).toLatin1());
        } else if (EndsExchanges(text)) {
            lastTry = 0;
        }
    }
    return record;
}

QStringList ReadRecordFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty record, just as an empty file would.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList record;
    for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith('#')) {
            record << line.trimmed();
        }
    }
    return record;
}

bool WriteRecordFile(const QString& path, const QString& comment, const QStringList& record) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray bytes = ("# " + comment + "\n" + record.join('\n') + "\n").toLatin1();
    // True only when every byte was written and the flush succeeded.
    return file.write(bytes) == bytes.size() && file.flush();
}

QString FirstDifference(const QStringList& expected, const QStringList& actual) {
    const auto parted =
        std::mismatch(expected.cbegin(), expected.cend(), actual.cbegin(), actual.cend());
    // With four iterators the comparison stops at the shorter record, so a record that is a prefix
    // of the other parts at its own end: three lines against five part at request 4.
    if (parted.first == expected.cend() && parted.second == actual.cend()) {
        return {};
    }
    const qsizetype at = parted.first - expected.cbegin();
    return QStringLiteral(
               "the records part at request %1 (expected %2 requests, got %3)\nexpected:\n%4\n"
               "got:\n%5")
        .arg(at + 1)
        .arg(expected.size())
        .arg(actual.size())
        .arg(Window(expected, at), Window(actual, at));
}

} // namespace wire_record
