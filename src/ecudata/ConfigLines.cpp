/*
 * Builds the path of LNG/ConfigScale.ini, reads its lines, and shapes error objects for a bad
 * line: type mismatch, overflow, or input past end of file. ReadConfigScaleLines stores the path
 * in a function-local static that every message appends, so errors name the file last read.
 */
#include "ecudata/ConfigLines.h"

#include "support/DataFiles.h"

#include <algorithm>
#include <cmath>

namespace ecudata {

namespace {

constexpr qint64 ErrOverflow = 6;
constexpr qint64 ErrTypeMismatch = 13;
constexpr qint64 ErrPastEndOfFile = 62;

// The file whose lines the readers last took: the boxes name it. Every reader of these
// lines reads them through ReadConfigScaleLines just before.
QString& LinesPath() {
    static QString path;
    return path;
}

QString LineText(qsizetype lineIndex, const QString& line) {
    const QString of = LinesPath().isEmpty() ? QString() : QStringLiteral(" of ") + LinesPath();
    return QStringLiteral(" (line %1%2: \"%3\")").arg(lineIndex + 1).arg(of, line);
}

} // namespace

QString ConfigScalePath(const QString& appFolder) {
    return appFolder + QStringLiteral("/LNG/ConfigScale.ini");
}

QStringList ReadConfigScaleLines(const QString& appFolder) {
    LinesPath() = ConfigScalePath(appFolder);
    return support::ReadDataFileLines(LinesPath());
}

support::ErrObject TypeMismatch(qsizetype lineIndex, const QString& line) {
    return {ErrTypeMismatch, QStringLiteral("Type mismatch") + LineText(lineIndex, line)};
}

support::ErrObject Overflow(qsizetype lineIndex, const QString& line) {
    return {ErrOverflow, QStringLiteral("Overflow") + LineText(lineIndex, line)};
}

// Names the key line whose value was expected after it.
support::ErrObject PastEndOfFile(qsizetype keyLineIndex, const QString& keyLine) {
    return {ErrPastEndOfFile,
            QStringLiteral("Input past end of file") + LineText(keyLineIndex, keyLine)};
}

} // namespace ecudata
