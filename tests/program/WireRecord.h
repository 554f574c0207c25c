#pragma once

// The requests the program put on the wire, read from its link log (BIN/RxTx.TXT) and
// stripped of time: one line per request frame, its command byte, its name and which try
// of its exchange it was ("0C CMD_READ_MEM1 try 1"; " cut" when the ECU talked over it).
// Two runs that met the ECU alike give the same lines, whatever their pace.

#include <QByteArray>
#include <QStringList>

namespace wire_record {

// A frame is a try after the first when it repeats the frame before it, whose try got no
// good reply, with no restart or stop of the link between them.
QStringList Record(const QByteArray& rxTxLog);

// A record file: its lines without the comment lines ("# ...") and blank ones.
QStringList ReadRecordFile(const QString& path);
// Writes the record under a comment line; False when it could not.
bool WriteRecordFile(const QString& path, const QString& comment, const QStringList& record);

// "" when the records are equal; else where they part, with a few lines around it.
QString FirstDifference(const QStringList& expected, const QStringList& actual);

} // namespace wire_record
