/*
 * Maps the numeric style bits to a QMessageBox's buttons, icon and default button, and maps the
 * pressed button back to a numeric answer. Every box passes through one function-local handler,
 * which starts as ShowModal. ScopedMsgBoxHandler swaps that handler and restores the previous one
 * when it is destroyed, so nested scopes unwind in reverse order. Without a QApplication,
 * ShowModal writes the text to stderr and answers without waiting.
 */
#include "support/MessageBox.h"

#include "support/Timer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <cstdio>

namespace support {

namespace {

QMessageBox::StandardButtons ButtonsOf(int style) {
    // Only the low three bits choose the buttons. Example: style 292 (4 | 32 | 256) gives 292 & 7
    // = 4, which is Yes and No. The values 0 and 2 fall to OK.
    switch (style & 7) {
    case vbOKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case vbYesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case vbYesNo:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(int style) {
    // Bits 0x70 choose the icon. vbExclamation (48) gives Warning.
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int AnswerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    // Ok, and any button not listed above, answers vbOK.
    default:
        return vbOK;
    }
}

// The buttons in the order the box lays them out on a desktop without a style of its own.
QList<QMessageBox::StandardButton> ButtonList(int style) {
    switch (style & 7) {
    case vbOKCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case vbYesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case vbYesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    default:
        return {QMessageBox::Ok};
    }
}

int ShowModal(const QString& prompt, int style, const QString& title) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(prompt));
        // Yes/No styles answer No, and every other style answers OK.
        return (style & 7) == vbYesNo || (style & 7) == vbYesNoCancel ? vbNo : vbOK;
    }
    QMessageBox box(IconOf(style), title, prompt, ButtonsOf(style));
    // For Yes/No and Yes/No/Cancel styles the default becomes No.
    if (style & vbDefaultButton2) {
        box.setDefaultButton((style & 7) == vbOKCancel ? QMessageBox::Cancel : QMessageBox::No);
    }
    KeepInFront(box);
    return AnswerOf(box.exec());
}

MsgBoxHandler& Handler() {
    // The handler is created on first use. ScopedMsgBoxHandler assigns through this reference.
    static MsgBoxHandler handler = ShowModal;
    return handler;
}

} // namespace

QStringList ButtonTexts(int style) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return {};
    }
    // The box is never shown. It exists only to read the platform's translated captions, with "&"
    // removed so that "&Yes" becomes "Yes".
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), ButtonsOf(style));
    QStringList texts;
    for (const QMessageBox::StandardButton which : ButtonList(style)) {
        if (const QAbstractButton* button = box.button(which)) {
            texts << QString(button->text()).remove(u'&');
        }
    }
    return texts;
}

void KeepInFront(QWidget& box) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::ApplicationModal);
    // Once shown: a window manager may have left another window active.
    RunLater(box, 0, [&box] {
        box.raise();
        box.activateWindow();
    });
}

int MsgBox(const QString& prompt, int style, const QString& title) {
    // A copy: the handler may be replaced while the box is open.
    const MsgBoxHandler handler = Handler();
    return handler(prompt, style, title);
}

void MsgBoxOnce(const QString& prompt, int style, const QString& title) {
    static QSet<QString> standing;
    // The NUL separator keeps title "ab" with prompt "c" distinct from title "a" with prompt "bc".
    const QString cause = title + QChar(0) + prompt;
    if (standing.contains(cause)) {
        return;
    }
    standing.insert(cause);
    // A call that repeats the cause while this one waits on the box returns at once. The cause is
    // removed after the box closes, so a later recurrence shows the box again.
    MsgBox(prompt, style, title);
    standing.remove(cause);
}

// The current handler is saved before the new one is installed, and the destructor puts it back.
ScopedMsgBoxHandler::ScopedMsgBoxHandler(MsgBoxHandler handler) : previous_(Handler()) {
    Handler() = std::move(handler);
}

ScopedMsgBoxHandler::~ScopedMsgBoxHandler() {
    Handler() = std::move(previous_);
}

} // namespace support
