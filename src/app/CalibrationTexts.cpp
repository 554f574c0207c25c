/*
 * Looks up a calibration message by its CalibrationText index. The list comes from the dictionary
 * section of the current language, and the English list of CalibrationOwn is used where that
 * section has no text.
 */
#include "app/CalibrationTexts.h"

#include "app/ProgramContext.h"
#include "support/Lingue.h"
#include "support/OwnTexts.h"

namespace app {

namespace {

// In the order of CalibrationText.
const support::OwnSection CalibrationOwn{
    QStringLiteral("[CalibrationTexts]"),
    {
        QStringLiteral("The calibration's result is stored in the ECU."),
        QStringLiteral("A cell holds %1 V to %2 V: the cells take %3 V."),
        QStringLiteral("%1 s left"),
    }};
const QString& Section = CalibrationOwn.Marker();
const QStringList& Fallbacks = CalibrationOwn.English();

} // namespace

QString TextOf(const ProgramContext& ctx, CalibrationText entry) {
    return support::SectionTexts(ctx.ObjLingue, Section, Fallbacks).value(int(entry));
}

} // namespace app
