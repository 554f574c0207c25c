// The real box: which answer Enter gives, the first button's or, asked for, the second's;
// and a box raised once per cause.

#include "support/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses Enter in the box as soon as it is up.
int AnswerWithEnter(int style) {
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        if (box) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        }
    });
    return support::MsgBox("Erase the ECU?", style, "test");
}

TEST(MessageBox, EnterTakesTheDefaultButton) {
    using namespace support;
    EXPECT_EQ(AnswerWithEnter(vbYesNo | vbQuestion), vbYes);
    EXPECT_EQ(AnswerWithEnter(vbYesNo | vbQuestion | vbDefaultButton2), vbNo);
    EXPECT_EQ(AnswerWithEnter(vbOKCancel | vbDefaultButton2), vbCancel);
}

} // namespace

// A tick running beneath a box it raised finds the same cause again: no second box of
// that text stands over the first, while a box of another cause still shows, and the
// same box shows again once the first has closed.
TEST(MessageBox, ABoxRaisedOnceStandsAloneUntilItCloses) {
    QStringList shown;
    support::ScopedMsgBoxHandler boxes([&shown](const QString& prompt, int, const QString& title) {
        shown << title + ": " + prompt;
        if (shown.size() == 1) {
            support::MsgBoxOnce("ECU silent", support::vbCritical, "Link");
            support::MsgBoxOnce("ECU silent", support::vbCritical, "Firmware");
        }
        return int(support::vbOK);
    });
    support::MsgBoxOnce("ECU silent", support::vbCritical, "Link");
    support::MsgBoxOnce("ECU silent", support::vbCritical, "Link");
    EXPECT_EQ(shown, QStringList({"Link: ECU silent", "Firmware: ECU silent", "Link: ECU silent"}));
}
