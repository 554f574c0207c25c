/*
 * Holds the program's own texts as one OwnSection, whose English list follows the order of
 * ProgramText, together with the program title. It also keeps a current copy of both in the
 * language last applied. Text and ProgramTitle read those copies, and ApplyProgramTexts replaces
 * both from a ClsLingue, so callers see English until it first runs. The copies are function-local
 * statics, filled on first use from the English constants here.
 */
#include "support/ProgramTexts.h"

#include "support/Lingue.h"
#include "support/OwnTexts.h"

#include <QStringList>

namespace support {

namespace {

// The English texts, in the order of ProgramText.
const OwnSection Section{
    QStringLiteral("[ProgramTexts]"),
    {
        QStringLiteral("Next"),
        QStringLiteral("Esc"),
        QStringLiteral("Erase"),
        QStringLiteral("Cancel"),
        QStringLiteral("Open"),
        QStringLiteral("Save"),
        QStringLiteral("Reset"),
        QStringLiteral("Compute"),
        QStringLiteral("Compensation"),
        QStringLiteral("Up"),
        QStringLiteral("Down"),
        QStringLiteral("Run"),
        QStringLiteral("Stop"),
        QStringLiteral("Reload"),
        QStringLiteral("Export"),
        QStringLiteral("Setting"),
        QStringLiteral(" Cilinder && Coil "),
        QStringLiteral("CYLINDER"),
        QStringLiteral("COIL"),
        QStringLiteral("T Inj Gas"),
        QStringLiteral("T Inj Benz"),
        QStringLiteral("Vacuum"),
        QStringLiteral("Press"),
        QStringLiteral("Lambda"),
        QStringLiteral("Rpm"),
        QStringLiteral("Temp Inj"),
        QStringLiteral("Temp Gas"),
        QStringLiteral("%1: %2. The map shown is kept."),
        QStringLiteral("the file is damaged: line %1 %2"),
        QStringLiteral("holds no number"),
        QStringLiteral("holds %1, outside 0 to %2 %3"),
        QStringLiteral("the file cannot be read: %1"),
        QStringLiteral("The map could not be saved to %1: %2"),
        QStringLiteral("Blocks not written: %1"),
        QStringLiteral("The link to the ECU is down. The update goes on once it is back; Esc "
                       "leaves it and closes the program."),
        QStringLiteral("The log %1 could not be written: %2. Nothing more is added to it."),
        QStringLiteral("The parameter file %1 could not be written: %2."),
        QStringLiteral("The parameter file %1 was not loaded: %2. Nothing was changed."),
        QStringLiteral("The language choice could not be saved to %1: %2."),
        QStringLiteral("The port choice could not be saved to %1: %2. It holds until the program "
                       "closes."),
        QStringLiteral("The link log cannot be written: %1: %2"),
        QStringLiteral("The operating-point log cannot be started: %1: %2"),
        QStringLiteral("The calibration parameters %1 of LNG/ConfigScale.ini would divide by zero; "
                       "their defaults are used."),
        QStringLiteral("The injection model gives a correction the ECU cannot take (check the "
                       "points' times and slope). The correction table was not changed."),
        QStringLiteral("%1: values out of range, limited to what the viewer shows: %2."),
        QStringLiteral("%1 holds no samples: it is neither a link log nor a formatted log."),
        QStringLiteral("The firmware image or the flash map BIN/Flash.ini cannot be read."),
        QStringLiteral("it is not a file but a folder, a device or a pipe"),
        QStringLiteral("the file is larger than %1 bytes"),
        QStringLiteral("line %1 is longer than %2 characters"),
        QStringLiteral("Service"),
        QStringLiteral("%1: this page holds no samples."),
        QStringLiteral("%1: the clock constant [K_gm] %2 is not above 0; %3 is used."),
        QStringLiteral("%1 damaged lines skipped"),
        QStringLiteral("The link log %1 is incomplete or missing: %2. Only the last sweep is "
                       "shown and can be exported."),
        QStringLiteral("it ends before the last sample recorded"),
        QStringLiteral(
            "The ECU's replies broke off during the recording, and the ECU answering since "
            "has another test record: another vehicle. The recording ends at the break."),
        QStringLiteral(
            "The ECU's replies broke off during the recording, and the test record of the ECU "
            "answering since cannot be read: it may be another vehicle. The recording ends "
            "at the break."),
    }};
// A reference into Section's own list. It is valid because Section is defined earlier in this file
// and so is initialised before it.
const QStringList& EnglishTexts = Section.English();
// Keeps the eight channel enumerators contiguous, so ViewChannel0 + c selects channel c. In the
// list these are positions 19 to 26, "T Inj Gas" through "Temp Gas".
static_assert(int(ProgramText::ViewChannel7) == int(ProgramText::ViewChannel0) + 7);

QStringList& CurrentTexts() {
    // Copies the English list on the first call, so a Text call made before any language is
    // applied answers in English.
    static QStringList texts = EnglishTexts;
    return texts;
}

// Kept as the title whenever the dictionary's first entry comes back empty.
const QString EnglishTitle = QStringLiteral("LX735 Sequential Gas Injection");

QString& CurrentTitle() {
    static QString title = EnglishTitle;
    return title;
}

} // namespace

QString ProgramTextsSection() {
    return Section.Marker();
}

QString Text(ProgramText text) {
    // Checked only in debug builds: the English list must hold exactly one entry per enumerator
    // before Count.
    Q_ASSERT(EnglishTexts.size() == int(ProgramText::Count));
    // value() answers an empty string, not undefined behaviour, for an index outside the current
    // list.
    return CurrentTexts().value(int(text));
}

QString ProgramTitle() {
    return CurrentTitle();
}

void ApplyProgramTexts(const ClsLingue& lingue) {
    // The whole current list is replaced at once. Section's English list is never modified, so the
    // English texts stay available for the fallback of every later apply.
    CurrentTexts() = Section.Texts(lingue);
    // Entry 0 of the chosen language is the title. An empty answer keeps the English title rather
    // than leaving a blank caption.
    const QString title = lingue.VoceDizionario(lingue.IdLingua(), 0);
    CurrentTitle() = title.isEmpty() ? EnglishTitle : title;
}

} // namespace support
