// ? > Help and F1 as an installer uses them: the program hands the staged LNG/help.pdf to
// the desktop's opener (a stand-in under test), and says what is missing when the guide,
// the opener or a viewer is. And a file saved under a bare name, found again by Load.

#include "StagedProgram.h"
#include "common/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace e2e {
namespace {

constexpr int LongMs = 120000;

// Puts a stand-in for the desktop's opener alone on the program's PATH: it records the
// arguments it is given (one line each run) and ends with the status. An empty status
// puts no opener there at all.
QString UseOpener(StagedProgram& staged, const QByteArray& status) {
    const QString folder = staged.Path("opener");
    QDir().mkpath(folder);
    const QString record = staged.Path("opened.txt");
    if (!status.isEmpty()) {
        EXPECT_TRUE(staged.Write("opener/xdg-open", "#!/bin/sh\nprintf '%s|\\n' \"$@\" >> '" +
                                                        record.toUtf8() + "'\nexit " + status +
                                                        "\n"));
        QFile::setPermissions(staged.Path("opener/xdg-open"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    staged.SetSwitch("PATH", folder);
    return record;
}

// The files the opener was given, one a run, as canonical paths.
QStringList Opened(const QString& record) {
    QFile file(record);
    QStringList files;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString& line :
             QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            files << QFileInfo(line.chopped(1)).canonicalFilePath();
        }
    }
    return files;
}

// Runs the lines, then reads the window: the queue starts a line only once the one before
// has returned, so the help's handler is over when the read is recorded.
void RunToTheEnd(StagedProgram& staged, const QStringList& lines) {
    ASSERT_TRUE(staged.Run(lines));
    ASSERT_TRUE(staged.ReadControl("FrmLX735", LongMs).has_value());
}

TEST(EndToEndHelp, F1AndTheMenuItemOpenTheShippedGuide) {
    StagedProgram staged;
    ASSERT_TRUE(staged.Valid());
    const QString help = QFileInfo(staged.Path("LNG/help.pdf")).canonicalFilePath();
    ASSERT_FALSE(help.isEmpty()) << "the staged tree ships LNG/help.pdf";
    QFile pdf(help);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), "%PDF-");
    const QString record = UseOpener(staged, "0");
    ASSERT_TRUE(staged.StartConnected());

    ASSERT_TRUE(staged.Run({"key FrmLX735 F1"}));
    ASSERT_TRUE(WaitFor([&] { return Opened(record).size() == 1; }, LongMs * 1ms));
    EXPECT_EQ(Opened(record), QStringList{help});

    ASSERT_TRUE(staged.Run({"click MnuInfoHelp"}));
    ASSERT_TRUE(WaitFor([&] { return Opened(record).size() == 2; }, LongMs * 1ms));
    EXPECT_EQ(Opened(record), (QStringList{help, help}));
    ASSERT_TRUE(staged.ReadControl("FrmLX735", LongMs).has_value());
    EXPECT_TRUE(staged.MessageBoxes().isEmpty());
}

// The boxes that name the guide.
qsizetype BoxesNaming(const StagedProgram& staged, const QString& help, const QString& words) {
    qsizetype count = 0;
    for (const QString& box : staged.MessageBoxes()) {
        count += box.contains(help) && box.contains(words);
    }
    return count;
}

TEST(EndToEndHelp, WithoutTheGuideEachPressSaysItIsMissing) {
    StagedProgram staged;
    ASSERT_TRUE(staged.Valid());
    const QString help = staged.Path("LNG/help.pdf");
    ASSERT_TRUE(QFile::remove(help));
    const QString record = UseOpener(staged, "0");
    ASSERT_TRUE(staged.StartConnected());

    RunToTheEnd(staged, {"key FrmLX735 F1", "click MnuInfoHelp"});
    ASSERT_TRUE(
        WaitFor([&] { return BoxesNaming(staged, help, "cannot be found") == 2; }, LongMs * 1ms))
        << staged.MessageBoxes().join('\n').toStdString();
    EXPECT_TRUE(Opened(record).isEmpty());
    EXPECT_TRUE(staged.ProgramRunning());
}

// An opener that finds no viewer, and no opener at all: each press names what is missing.
TEST(EndToEndHelp, EachPressNamesTheMissingViewerOrOpener) {
    const struct {
        QByteArray status;
        QString words;
    } cases[] = {
        {"3", "Install a PDF viewer"},
        {"", "Install the package xdg-utils"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        StagedProgram staged;
        ASSERT_TRUE(staged.Valid());
        const QString help = staged.Path("LNG/help.pdf");
        ASSERT_TRUE(QFile::exists(help));
        UseOpener(staged, c.status);
        ASSERT_TRUE(staged.StartConnected());

        ASSERT_TRUE(staged.Run({"key FrmLX735 F1"}));
        ASSERT_TRUE(WaitFor([&] { return BoxesNaming(staged, help, c.words) == 1; }, LongMs * 1ms))
            << staged.MessageBoxes().join('\n').toStdString();
        ASSERT_TRUE(staged.Run({"click MnuInfoHelp"}));
        ASSERT_TRUE(WaitFor([&] { return BoxesNaming(staged, help, c.words) == 2; }, LongMs * 1ms))
            << staged.MessageBoxes().join('\n').toStdString();
    }
}

// A parameter file saved as "golf" is written as golf.var, the name Load's filter lists.
TEST(EndToEndSavedFiles, ANameTypedWithoutItsExtensionIsSavedWithIt) {
    StagedProgram staged;
    ASSERT_TRUE(staged.Valid());
    ASSERT_TRUE(staged.StartConnected());
    ASSERT_TRUE(WaitForSettingsRead(staged, LongMs));

    const QString bare = staged.Path("golf");
    ASSERT_TRUE(staged.Run({"file \"" + bare + "\"", "click MnuFileSaveConf"}));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(bare + ".var"); }, LongMs * 1ms));
    EXPECT_FALSE(QFile::exists(bare));
    EXPECT_TRUE(staged.Read("golf.var").startsWith("[INFO]"));
}

} // namespace
} // namespace e2e
