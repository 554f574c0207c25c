#include "monitor/TestHooks.h"

#include "platform/Sound.h"
#include "support/Clock.h"
#include "support/MessageBox.h"
#include "support/Timer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cmath>

namespace monitor {

namespace {

QString& EventsPath() {
    static QString path;
    return path;
}

// "<kind> <ms> <text>", the time on the clock of the link log's lines.
void AppendLine(const QString& kind, const QString& text) {
    if (EventsPath().isEmpty()) {
        return;
    }
    const auto ms = static_cast<qint64>(std::nearbyint(support::GetTimeUsec() / 1000.0));
    QFile file(EventsPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write((kind + " " + QString::number(ms) + " " + text).toUtf8() + '\n');
    }
}

// The box's text on one line: CR and LF written as \r and \n.
QString OneLine(QString text) {
    return text.replace('\r', "\\r").replace('\n', "\\n");
}

int FirstButton(int style) {
    switch (style & 7) {
    case support::vbYesNoCancel:
    case support::vbYesNo:
        return support::vbYes;
    default:
        return support::vbOK;
    }
}

} // namespace

void InstallTestHooksFromEnvironment() {
    const QString path = qEnvironmentVariable("LX735_TEST_EVENTS");
    if (path.isEmpty() || !EventsPath().isEmpty()) {
        return;
    }
    EventsPath() = path;
    const bool boxButtons = !qEnvironmentVariable("LX735_TEST_BOX_BUTTONS").isEmpty();
    // Lives for the rest of the run.
    static const support::ScopedMsgBoxHandler handler(
        [boxButtons](const QString& prompt, int style, const QString& title) {
            AppendLine("MSGBOX", OneLine(title) + "|" + OneLine(prompt));
            if (boxButtons) {
                RecordTestEvent("box buttons " + support::ButtonTexts(style).join(u'|'));
            }
            return FirstButton(style);
        });
    platform::SetBeepObserver([](int hz, int ms) {
        RecordTestEvent("beep " + QString::number(hz) + " " + QString::number(ms));
    });
}

void RecordTestEvent(const QString& text) {
    AppendLine("EVENT", text);
}

namespace {

// A picture of the window every 2 s for as long as it lives.
void GrabEvery(QWidget& window, const QString& path) {
    support::RunLater(window, 2000, [&window, path] {
        window.grab().save(path, "PNG");
        GrabEvery(window, path);
    });
}

} // namespace

void GrabWindowFromEnvironment(QWidget& window) {
    const QString path = qEnvironmentVariable("LX735_TEST_GRAB");
    if (path.isEmpty()) {
        return;
    }
    GrabEvery(window, path);
}

} // namespace monitor
