/*
 * Builds and shows the program's error box: an optional context line, the tag, and, unless the
 * error is silent, its number and description, taken from the operating system's last error or
 * from the trapped error object. The box is shown under an arrow cursor.
 */
#include "support/ErrorBox.h"

#include "platform/OsError.h"
#include "support/Cursor.h"
#include "support/MessageBox.h"

namespace support {

namespace {

const QString ErrorBoxTitle = "LX735: Error";
constexpr qint64 SilentTrappedError = 3146;

QString NumberText(qint64 number) {
    // Numbers from 0 to 99999 show in decimal; others as 32-bit hex, so -1 shows " = &HFFFFFFFF".
    if (number >= 0 && number < 100000) {
        return QString::number(number);
    }
    const auto word = static_cast<quint32>(number);
    return " = &H" + QString::number(word, 16).toUpper().rightJustified(8, '0');
}

} // namespace

void ShowErrorBox(const QString& tag, const QString& context, bool useSystemError,
                  const ErrObject& trapped) {
    // Each part on a line of its own: a lone CR shows as nothing in a box.
    QString text = (context.isEmpty() ? QString() : context + "\n") + "Error " + tag + ":";
    const ErrObject err = useSystemError ? ErrObject{platform::LastOsError(), QString()} : trapped;
    // Number 0, or 3146 when trapped, leaves out the number line.
    const bool silent = err.Number == 0 || (!useSystemError && err.Number == SilentTrappedError);
    if (!silent) {
        text += "\n" + NumberText(err.Number) + " - " + err.Description;
    }
    CursorOverride arrow(Qt::ArrowCursor);
    MsgBox(text, vbExclamation, ErrorBoxTitle);
}

} // namespace support
