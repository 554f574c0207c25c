#pragma once

// An intact S-record line of the type, its fields (address and data) given as bytes: the
// count and the checksum are worked out. It ends in CR, as an image's lines split at LF do.

#include <QByteArray>

namespace testing_support {

inline QByteArray SRecord(char type, const QByteArray& fields) {
    QByteArray body;
    body.append(static_cast<char>(fields.size() + 1));
    body.append(fields);
    quint8 sum = 0;
    for (const char b : body) {
        sum += static_cast<quint8>(b);
    }
    body.append(static_cast<char>(~sum & 0xFF));
    return QByteArray("S") + type + body.toHex().toUpper() + "\r";
}

// A count record (S5) holding the number of data records.
inline QByteArray CountRecord(int dataRecords) {
    return SRecord('5',
                   QByteArray::fromHex(QByteArray::number(dataRecords, 16).rightJustified(4, '0')));
}

} // namespace testing_support
