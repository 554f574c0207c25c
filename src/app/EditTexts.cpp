/*
 * Builds the installer's messages about parameter files and edits from two built-in text sections.
 * Each entry is read through OwnSection::Text with the program's dictionary object, by its
 * position in the section. The load section holds three message texts followed by one name per
 * parameter block, so block names are reached by an offset. The edit section is indexed by the
 * EditText enum. Message builders join a heading, one "\r\n- " line per marked block or act, and
 * closing sentences after blank lines, putting paths in native separators and counts into %1.
 */
#include "app/EditTexts.h"

#include "app/ProgramContext.h"
#include "ecudata/RequestServer.h"
#include "support/Lingue.h"
#include "support/OwnTexts.h"

#include <QDir>
#include <QStringList>

namespace app {

namespace {

// The message after a parameter file that did not reach the ECU whole: its texts in the
// order of LoadText, then the block names in the order of ecudata::ParamBlock.
const support::OwnSection LoadOwn{
    QStringLiteral("[ParamFileLoad]"),
    {
        QStringLiteral("The parameter file was not loaded completely:"),
        QStringLiteral("Not written to the ECU:"),
        QStringLiteral("Nothing was saved in the ECU's flash. Send the whole file again?"),
        QStringLiteral("Parameters, zone 2"),
        QStringLiteral("Parameters, zone 3"),
        QStringLiteral("Gas temperature compensation"),
        QStringLiteral("Reducer temperature compensation"),
        QStringLiteral("Reducer pressure compensation"),
        QStringLiteral("Leaning on acceleration"),
        QStringLiteral("Lambda emulation"),
        QStringLiteral("Correction table"),
    }};
// Block names start after the three texts that LoadText names (NotLoaded, NotWritten, SendAgain),
// so entry 3 is the first block name. A new LoadText value means moving this offset and the list
// above together.
constexpr int FirstBlockEntry = 3;

// Entries are read by position only, so each text must stay at the index its EditText enumerator
// gives. A text added here needs its enumerator at the same place in the enum below.
const support::OwnSection EditOwn{
    QStringLiteral("[EditModel]"),
    {
        QStringLiteral("The ECU's settings have not been read yet: there is nothing to save."),
        QStringLiteral("The ECU refuses the new values of:"),
        QStringLiteral(
            "Give these changes up and show the ECU's values again? No: your changes are "
            "kept and sent again."),
        QStringLiteral("The file %1 was loaded off-line only: it has not been sent to the ECU."),
        QStringLiteral(
            "While the ECU refuses them, the link to the ECU restarts again and again and "
            "no other change is written to the ECU."),
        QStringLiteral("The changes made or waiting off-line have not been written to the ECU: "
                       "the screen now shows the ECU's values."),
        QStringLiteral("The ECU answering now holds other settings than the one read before "
                       "(another vehicle, or changes the ECU lost?)"),
        QStringLiteral("Write your %1 pending changes into it?"),
        QStringLiteral("Test record"),
        QStringLiteral("The file %1 waits to be sent."),
        QStringLiteral("The ECU's replies broke off: its settings are being read again. Nothing "
                       "was saved. Still to be read:"),
        QStringLiteral("The ECU answering holds other settings than the one read before: answer "
                       "the question about your pending changes first. Nothing was saved."),
        QStringLiteral(
            "Not sent to the ECU answering: it is not known to be the one they were made for:"),
        QStringLiteral("Clear of the ECU's errors"),
        QStringLiteral("Clear of the petrol map samples"),
        QStringLiteral("Clear of the gas map samples"),
        QStringLiteral("Switch between petrol and gas"),
        QStringLiteral("Check this ECU, and do again what is meant for it."),
        QStringLiteral("The ECU's replies broke off while the file dialog stood, and the ECU "
                       "answering since holds other settings than the one read before, or is "
                       "still being compared with it (another vehicle, or settings the ECU "
                       "lost?). Nothing was saved."),
    }};
// Positions in EditOwn's list, counted from 0, so the order must match the list exactly. For
// example, TestRecord is 8 and reads the ninth text, "Test record".
enum EditText {
    SaveNotRead,
    Refuses,
    GiveUp,
    LoadedOffLine,
    HoldsOthers,
    OffLineEdits,
    OtherSettings,
    WritePending,
    TestRecord,
    FileWaits,
    SaveBeforeReread,
    SaveBeforeAnswer,
    DroppedActs,
    DroppedClearErrors,
    DroppedClearPetrol,
    DroppedClearGas,
    DroppedSwitchFuel,
    DroppedCheck,
    SaveAcrossBreak,
};

// The edit section's text at the enumerator's position, through the same OwnSection lookup as the
// load texts.
QString Edit(const ProgramContext& ctx, EditText entry) {
    return EditOwn.Text(ctx.ObjLingue, entry);
}

// Maps an edit block to the parameter block whose name it shares. Mem2, Mem3, Emula and Correction
// map by name. Every other EditBlock is taken as lying in a run that starts at CompGasTemp in both
// enums, in the same order.
ecudata::ParamBlock ParamBlockOf(ecudata::EditBlock block) {
    using E = ecudata::EditBlock;
    using P = ecudata::ParamBlock;
    switch (block) {
    case E::Mem2:
        return P::Mem2;
    case E::Mem3:
        return P::Mem3;
    case E::Emula:
        return P::Emulation;
    case E::Correction:
        return P::Correction;
    default:
        // Keeps the offset from CompGasTemp. For example, the edit block two after E::CompGasTemp
        // becomes the parameter block two after P::CompGasTemp.
        return P(int(P::CompGasTemp) + int(block) - int(E::CompGasTemp));
    }
}

} // namespace

// The block's enum value is added to FirstBlockEntry, so a ParamBlock whose value is 0 reads entry
// 3. The names must therefore follow ParamBlock's order.
QString BlockName(const ProgramContext& ctx, ecudata::ParamBlock block) {
    return LoadOwn.Text(ctx.ObjLingue, FirstBlockEntry + int(block));
}

QString TextOf(const ProgramContext& ctx, LoadText text) {
    // LoadText values index the first three entries directly, 0 to 2.
    return LoadOwn.Text(ctx.ObjLingue, int(text));
}

QString BlockName(const ProgramContext& ctx, ecudata::EditBlock block) {
    return BlockName(ctx, ParamBlockOf(block));
}

QString SaveNotReadText(const ProgramContext& ctx) {
    return Edit(ctx, SaveNotRead);
}

// Walks the flags by EditBlock index and adds one "- name" line for each set flag, in index order.
// It then appends the HoldsOthers and GiveUp texts, each after a blank line. With no flag set, the
// heading is followed straight by those two.
QString RefusedText(const ProgramContext& ctx,
                    const std::array<bool, ecudata::EditBlockCount>& blocks) {
    QString message = Edit(ctx, Refuses);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b]) {
            message += "\r\n- " + BlockName(ctx, ecudata::EditBlock(b));
        }
    }
    return message + "\r\n\r\n" + Edit(ctx, HoldsOthers) + "\r\n\r\n" + Edit(ctx, GiveUp);
}

QString LoadedOffLineText(const ProgramContext& ctx, const QString& path) {
    // The path is shown with the platform's separators and put in place of the text's %1.
    return Edit(ctx, LoadedOffLine).arg(QDir::toNativeSeparators(path));
}

QString OffLineEditsText(const ProgramContext& ctx) {
    return Edit(ctx, OffLineEdits);
}

namespace {

// One line per block marked, then the test record's when it is marked too.
QString BlockLines(const ProgramContext& ctx,
                   const std::array<bool, ecudata::EditBlockCount>& blocks, bool testRecord) {
    QString lines;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b]) {
            lines += "\r\n- " + BlockName(ctx, ecudata::EditBlock(b));
        }
    }
    // The test record is not an EditBlock, so it is listed last, after every block line.
    if (testRecord) {
        lines += "\r\n- " + Edit(ctx, TestRecord);
    }
    return lines;
}

} // namespace

// Joins the heading, the differing blocks and test record, the waiting file's line only when
// verdict.file is not empty, and then the question. For example, a pending count of 3 puts 3 into
// WritePending's %1.
QString OtherSettingsText(const ProgramContext& ctx, const ecudata::BreakVerdict& verdict) {
    QString message =
        Edit(ctx, OtherSettings) + BlockLines(ctx, verdict.differs, verdict.testRecord);
    if (!verdict.file.isEmpty()) {
        message += "\r\n\r\n" + Edit(ctx, FileWaits).arg(QDir::toNativeSeparators(verdict.file));
    }
    return message + "\r\n\r\n" + Edit(ctx, WritePending).arg(verdict.pending);
}

QString SaveBeforeRereadText(const ProgramContext& ctx, const ecudata::BreakCheck& check) {
    // Names the blocks and the test record that the check still marks as stale, under the heading.
    return Edit(ctx, SaveBeforeReread) + BlockLines(ctx, check.stale, check.testRecordStale);
}

QString SaveBeforeAnswerText(const ProgramContext& ctx) {
    return Edit(ctx, SaveBeforeAnswer);
}

// acts is a bit set: each HeldAct in the table is tested with a bitwise and. Matches are named in
// the table's fixed order, whatever order the bits lie in. Bits not in the table add no line, and
// with none set only the heading and the closing check text remain.
QString DroppedActsText(const ProgramContext& ctx, quint8 acts) {
    QString message = Edit(ctx, DroppedActs);
    const std::pair<ecudata::HeldAct, EditText> lines[] = {
        {ecudata::ActCancErr, DroppedClearErrors},
        {ecudata::ActCancSmplBnz, DroppedClearPetrol},
        {ecudata::ActCancSmplGas, DroppedClearGas},
        {ecudata::ActSwitchFuel, DroppedSwitchFuel},
    };
    for (const auto& [act, text] : lines) {
        if (acts & act) {
            message += "\r\n- " + Edit(ctx, text);
        }
    }
    return message + "\r\n\r\n" + Edit(ctx, DroppedCheck);
}

QString SaveAcrossBreakText(const ProgramContext& ctx) {
    return Edit(ctx, SaveAcrossBreak);
}

} // namespace app
