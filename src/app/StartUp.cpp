/*
 * Prepares the shared state before the main window exists, and reports the start-up files found
 * damaged. First the executable's own path, from RunningExecutablePath, is checked by
 * ExecutableDirFromPath before any file is read, and UnusableFolderMessage words the refusal when
 * it fails. PrepareProgram then fills the context in a fixed order and collects a DamagedFile for
 * each reader that says its file is not whole. DamagedFilesMessage turns that list into text
 * through the dictionary PrepareProgram has just loaded, so it must run after it; TellDamagedFiles
 * shows that text once the event loop runs.
 */
#include "app/StartUp.h"

#include "app/LablesFile.h"
#include "app/ProgramContext.h"
#include "ecudata/CalibrationParams.h"
#include "ecudata/ConfigLines.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/RecordTables.h"
#include "ecudata/UnfinishedUpdate.h"
#include "link/ComPorts.h"
#include "support/FileRoutines.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "support/OwnTexts.h"
#include "support/Timer.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <array>
#include <unistd.h>

namespace app {

namespace {

// Kept relative: ReadSetCom is handed it as it stands, while the damage message joins it to
// AppFolder.
const QString SetComIni = QStringLiteral("/BIN/SetCom.ini");

// The heading, then one line per DamagedFile in its order.
const support::OwnSection StartUpTexts{
    QStringLiteral("[StartUpFiles]"),
    {
        QStringLiteral("Damaged start-up files were found; the program goes on without them:"),
        QStringLiteral("%1: built-in values are used for what it does not give."),
        QStringLiteral("%1: the texts are shown in English."),
        QStringLiteral("%1: the chosen language cannot be read; %2 is used and the file is left "
                       "as it is."),
        QStringLiteral("%1: the default port settings are used for what it does not give."),
        QStringLiteral("%1: a port it does not map opens its default device, /dev/ttyS0 for COM1 "
                       "to /dev/ttyS8 for COM9."),
        QStringLiteral("%1: the main window keeps its designed layout for what it does not give."),
        QStringLiteral("%1: the language %2 is cut short and the texts it lacks are left blank; "
                       "choose another language, or install the program again."),
    }};
// The texts are indexed as 1 + int(DamagedFile), after the heading at 0, so the lines above must
// follow the enum's order: Labels (5) takes texts[6], the layout line, and DictionaryCut (6) takes
// the last.
const QString& Section = StartUpTexts.Marker();
const QStringList& Fallbacks = StartUpTexts.English();

// The path each damaged file was read from, for naming it in the message; both dictionary cases
// name the same file.
QString FilePath(const ProgramContext& context, DamagedFile file) {
    switch (file) {
    case DamagedFile::ConfigScale:
        return ecudata::ConfigScalePath(context.AppFolder);
    case DamagedFile::Dictionary:
    case DamagedFile::DictionaryCut:
        return context.ObjLingue.PathDizionario();
    case DamagedFile::Language:
        return context.ObjLingue.PathAttualeLingua();
    case DamagedFile::PortSettings:
        return context.AppFolder + SetComIni;
    case DamagedFile::PortMap:
        return comm::ComPortsPath(context.AppFolder);
    case DamagedFile::Labels:
        return LablesPath(context.AppFolder);
    }
    // Reached only for a value outside the enum, since every enumerator returns above.
    return {};
}

// The language that stands in for an unreadable choice: the dictionary's first.
QString FirstLanguageName(const support::ClsLingue& lingue) {
    // An empty first name falls back to the literal English name.
    const QString name = lingue.NomeLingua(0);
    return name.isEmpty() ? QStringLiteral("English") : name;
}

} // namespace

// Per the header's contract the application folder is one level up, so an executable in
// "/opt/prog/BIN" gives "/opt/prog".
QString AppFolderFromExecutableDir(const QString& executableDir) {
    return support::GetParentPath(executableDir);
}

std::optional<QString> ExecutableDirFromPath(const QByteArray& executablePath) {
    // With no slash, or only a leading one as in "/prog", lastIndexOf gives -1 or 0, the left part
    // is empty, and the path is refused below.
    const QByteArray dir = executablePath.left(executablePath.lastIndexOf('/'));
    const QString decoded = QFile::decodeName(dir);
    // Decoding and encoding again must give back the same bytes, or the name is not valid in the
    // file system's encoding; the parent above the executable's folder must also exist as a
    // folder.
    if (dir.isEmpty() || QFile::encodeName(decoded) != dir ||
        AppFolderFromExecutableDir(decoded).isEmpty() ||
        !QFileInfo(AppFolderFromExecutableDir(decoded)).isDir()) {
        return std::nullopt;
    }
    return decoded;
}

QByteArray RunningExecutablePath() {
    // The link names the file as the system opened it, whatever its bytes.
    std::array<char, 4096> buffer{};
    // readlink writes no terminating zero and returns -1 on failure; a length equal to the buffer
    // may be cut short, so that case also gives an empty path, which ExecutableDirFromPath then
    // refuses.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    return length > 0 && length < ssize_t(buffer.size()) ? QByteArray(buffer.data(), length)
                                                         : QByteArray();
}

// The path is shown as UTF-8 even when its bytes are not valid in it; with no folder part, the
// whole path is named.
QString UnusableFolderMessage(const QByteArray& executablePath) {
    const QByteArray dir = executablePath.left(executablePath.lastIndexOf('/'));
    return QStringLiteral("The program's folder %1 cannot be used: its name is not valid in the "
                          "system's encoding, or it is not found. Nothing was read or written. "
                          "Move the program's folder to one whose name has only plain letters "
                          "and digits, and start it again.")
        .arg(QString::fromUtf8(dir.isEmpty() ? executablePath : dir));
}

QList<DamagedFile> PrepareProgram(ProgramContext& context, const QString& executableDir) {
    QList<DamagedFile> damaged;
    // Damage is listed in the order of the checks below, and the message's lines keep that order.
    const auto judge = [&damaged](bool whole, DamagedFile file) {
        if (!whole) {
            damaged.append(file);
        }
    };
    context.AppFolder = AppFolderFromExecutableDir(executableDir);
    // Set before the scales are loaded, since LoadConfigScale reads numbers with this separator.
    context.DecimalSep = support::GetLocaleString(0, 14);
    // The device tables are read with the window; a file cut short is told here as well.
    judge(ecudata::LoadConfigScale(context.Scale, context.AppFolder, context.DecimalSep) &&
              ecudata::RecordBlocksWhole(ecudata::ReadConfigScaleLines(context.AppFolder)),
          DamagedFile::ConfigScale);

    // Both dictionary paths must be set before LoadDizionario, and before DamagedFilesMessage
    // names them.
    context.ObjLingue.PathDizionario(context.AppFolder + "/LNG/M3.diz");
    context.ObjLingue.PathAttualeLingua(context.AppFolder + "/LNG/M3.con");
    const support::ClsLingue::LoadVerdict dictionary = context.ObjLingue.LoadDizionario();
    judge(dictionary.dictionaryWhole, DamagedFile::Dictionary);
    // When the dictionary itself is damaged this test is true by construction, so the file is not
    // also listed as cut short; otherwise a mismatch index of 0 or more marks a language shorter
    // than the first.
    judge(!dictionary.dictionaryWhole || support::FindLinguaMismatch(context.ObjLingue) < 0,
          DamagedFile::DictionaryCut);
    judge(dictionary.languageWhole, DamagedFile::Language);

    // Made before ReadSetCom, because Comm() dereferences ObjComm.
    context.NewLink();
    judge(context.Comm().ReadSetCom(SetComIni), DamagedFile::PortSettings);
    judge(comm::ComPortsFileWhole(context.AppFolder), DamagedFile::PortMap);
    judge(LablesFileWhole(LablesPath(context.AppFolder)), DamagedFile::Labels);

    // The load step makes one injector bar per cylinder of this count.
    context.Images.Mem3Data.Cilindri = 8;
    ecudata::LoadParamTaratura(context.TaraParams, context.AppFolder);
    // Keeps the default parameter set pending for an off-line start.
    context.DefaultParamPending = 1;
    // Before any link: the only copy of an installation may be waiting in a file.
    ecudata::TellUnfinishedUpdates(context.AppFolder, context.ObjLingue);
    return damaged;
}

QString DamagedFilesMessage(const ProgramContext& context, const QList<DamagedFile>& damaged) {
    if (damaged.isEmpty()) {
        return {};
    }
    // The dictionary's texts for the section, with the English lines standing in where it gives
    // none.
    const QStringList texts = support::SectionTexts(context.ObjLingue, Section, Fallbacks);
    QStringList lines{texts[0]};
    for (const DamagedFile file : damaged) {
        const QString& text = texts[1 + int(file)];
        const support::ClsLingue& lingue = context.ObjLingue;
        lines << (file == DamagedFile::Language
                      ? text.arg(FilePath(context, file), FirstLanguageName(lingue))
                  : file == DamagedFile::DictionaryCut
                      ? text.arg(FilePath(context, file),
                                 lingue.NomeLingua(support::FindLinguaMismatch(lingue)))
                      : text.arg(FilePath(context, file)));
    }
    // Lines are separated by a blank line.
    return lines.join(QStringLiteral("\r\n\r\n"));
}

void TellDamagedFiles(const ProgramContext& context, const QList<DamagedFile>& damaged,
                      QWidget& window) {
    const QString message = DamagedFilesMessage(context, damaged);
    if (message.isEmpty()) {
        return;
    }
    // The message and the title are copied into the lambda, so the box does not depend on the
    // context's texts changing before it runs.
    const QString title = context.Texts.AppTitle;
    support::RunLater(
        window, 0, [message, title] { support::MsgBox(message, support::vbExclamation, title); });
}

} // namespace app
