/*
 * Builds the item texts of the Configuration page's combos from the lines of a settings file, and
 * maps record values back to entry indexes. BuildConfigLists goes through a fixed sequence of
 * combos. For each it takes either the one line after the combo's header, split at "|", or a
 * built-in list, and it writes numbers with the caller's decimal separator. The selection
 * functions compare whole counts, not doubles. An entry and a record value are each turned into a
 * count through their ListScale and rounded half to even once by WholeCount. FirstEntry then
 * returns the first numeric entry whose count passes the test.
 */
#include "settings/ConfigLists.h"

#include "app/ProgramContext.h"
#include "ecudata/RecordTables.h"
#include "support/Conversions.h"

#include <algorithm>
#include <cmath>

namespace settings {

namespace {

using support::GeneralNumberText;
using support::LocaleNumber;
using support::ParseNumber;

// Includes `to` when the step lands on it: Range(400, 3000, 200) gives 400, 600, ..., 3000,
// fourteen items. When from is above to the list is empty.
QStringList Range(int from, int to, int step) {
    QStringList items;
    for (int v = from; v <= to; v += step) {
        items << QString::number(v);
    }
    return items;
}

QStringList Numbers(const QList<double>& values, const QString& sep) {
    QStringList items;
    for (const double v : values) {
        items << GeneralNumberText(v, sep);
    }
    return items;
}

// Each value is n / 10.0, so Tenths(1, 12) gives 0.1 up to 1.2. The values come from a division
// each time, not from adding 0.1 again and again.
QList<double> Tenths(int from, int to) {
    QList<double> values;
    for (int n = from; n <= to; ++n) {
        values << n / 10.0;
    }
    return values;
}

// For combos not filled from a table: one -1 per text, so texts and tableIndex keep the same
// length.
ComboItems Plain(const QStringList& texts) {
    return {texts, QList<int>(texts.size(), -1)};
}

// The section's items, or the built-in list when the header is missing or last.
QStringList SectionItems(const QStringList& lines, const QString& header,
                         const QStringList& builtIn) {
    // A section line that is present but empty splits into one empty item; it does not fall back
    // to the built-in list.
    const std::optional<QString> line = SectionLine(lines, header);
    return line ? line->split('|') : builtIn;
}

// File items in thousandths, shown in units: ParseNumber(item) / 1000 in the locale.
QStringList Thousandths(const QStringList& lines, const QString& header, const QStringList& builtIn,
                        const QString& sep) {
    const std::optional<QString> line = SectionLine(lines, header);
    if (!line) {
        return builtIn;
    }
    QStringList items;
    for (const QString& item : line->split('|')) {
        // Example: the item "1500" becomes 1.5, written with sep.
        items << GeneralNumberText(ParseNumber(item) / 1000, sep);
    }
    return items;
}

QStringList LambdaNames(const ecudata::RecordTables& tables, const QString& gridHeader15) {
    // An empty table, or one whose first row is named "NULL", gives the built-in names headed by
    // the grid header text. Otherwise every row's name is taken, blank ones too, so the combo
    // index equals the table row.
    if (tables.TblLambda.empty() || tables.TblLambda.front().Name == "NULL") {
        return {gridHeader15, "0..0,8", "0..5 Direct", "0..5 Inverted", "0,8..1,6"};
    }
    QStringList names;
    for (const ecudata::LambdaRec& r : tables.TblLambda) {
        names << r.Name;
    }
    return names;
}

ComboItems InjectorTypes(const ecudata::RecordTables& tables) {
    ComboItems items;
    // Rows with a blank name are skipped, so combo index and table row can differ. tableIndex
    // keeps row k for each entry, and the closing "- - -" entry carries -1.
    for (int k = 0; k < int(tables.TblInjType.size()); ++k) {
        if (!tables.TblInjType[size_t(k)].Name.trimmed().isEmpty()) {
            items.texts << tables.TblInjType[size_t(k)].Name;
            items.tableIndex << k;
        }
    }
    items.texts << NoInjectorType;
    items.tableIndex << -1;
    return items;
}

ComboItems LevelTypes(const ecudata::RecordTables& tables) {
    ComboItems items;
    // Every row is taken, blank names included, so the entry index equals the table row;
    // ConfigPage selects this combo by the row FindGasLevel returns.
    for (int k = 0; k < int(tables.TblGasLevel.size()); ++k) {
        items.texts << tables.TblGasLevel[size_t(k)].Name;
        items.tableIndex << k;
    }
    return items;
}

std::optional<double> EntryNumber(const QString& entry, const QString& sep) {
    return LocaleNumber(entry, sep);
}

// value rounded half to even, held within qint64 (a number that is none counts as 0).
qint64 WholeCount(double value) {
    // 9e18 lies inside qint64's range, so the cast after clamping is defined. std::clamp passes
    // NaN through unchanged, so NaN is mapped to 0 before that. Half to even: 2.5 gives 2, 3.5
    // gives 4.
    constexpr double Limit = 9.0e18;
    const double whole = support::RoundHalfEven(value);
    return std::isnan(whole) ? 0 : qint64(std::clamp(whole, -Limit, Limit));
}

qint64 EntryCount(double entry, const ListScale& scale) {
    // Example: the entry 1.2 bar with perEntry 1000 and a step of 10 mbar per count gives 1.2 x
    // 1000 / 10 = 120 counts.
    return WholeCount(entry * scale.perEntry / scale.step);
}

qint64 RecordCount(double value, const ListScale& scale) {
    // The record value is already in record units: 1250 mbar at step 10 gives 125 counts. The
    // entry 1.2 (120) is below it, and 1.3 (130) is the first entry not below it.
    return WholeCount(value / scale.step);
}

// The first entry that is a number and passes; -1 when none.
template <class Pass> int FirstEntry(const QStringList& entries, const QString& sep, Pass pass) {
    // Entries that are not numbers are passed over, but the index returned is still the entry's
    // position in the whole list.
    for (int i = 0; i < entries.size(); ++i) {
        const std::optional<double> v = EntryNumber(entries[i], sep);
        if (v && pass(*v)) {
            return i;
        }
    }
    return -1;
}

} // namespace

std::optional<QString> SectionLine(const QStringList& lines, const QString& header) {
    // indexOf matches the whole line exactly and takes its first occurrence. A header on the last
    // line has no item line and counts as missing.
    const qsizetype at = lines.indexOf(header);
    if (at < 0 || at + 1 >= lines.size()) {
        return std::nullopt;
    }
    return lines[at + 1];
}

const ComboItems* ConfigLists::Find(const QString& combo) const {
    // Linear search in fill order; the first pair with that name wins.
    for (const auto& [name, items] : combos) {
        if (name == combo) {
            return &items;
        }
    }
    return nullptr;
}

ConfigLists BuildConfigLists(const QStringList& lines, const app::MessageTexts& texts,
                             const ecudata::RecordTables& tables, const QStringList& sequenzaComm,
                             const QString& sep) {
    ConfigLists lists;
    // Pairs are appended, so the order of the add calls below is the order in which the page fills
    // its combos.
    auto add = [&lists](const QString& combo, const ComboItems& items) {
        lists.combos.append({combo, items});
    };
    // Built-in rpm list: "0", then 400 to 3000 in steps of 200.
    const QStringList rpm = QStringList{"0"} + Range(400, 3000, 200);
    add("CmbSwtchRpm", Plain(SectionItems(lines, "[RPM DI COMM.]", rpm)));
    add("CmbSwtchTemp", Plain(SectionItems(lines, "[TEMP. DI COMM.]", Range(20, 70, 5))));

    DelayLists& d = lists.delays;
    // A delay line missing from the file keeps its DelayLists default. The lines stay unsplit:
    // DelayListFor picks one of them later from the change-over temperature.
    d.ThresholdDelayTab =
        SectionLine(lines, "[SOGLIA RITARDO TEMP. DI COMM.]").value_or(d.ThresholdDelayTab);
    d.DelayListCold = SectionLine(lines, "[RITARDO TEMP. DI COMM.]").value_or(d.DelayListCold);
    d.DelayListWarm =
        SectionLine(lines, "[RITARDO TEMP. DI COMM. TAB.2]").value_or(d.DelayListWarm);

    add("CmbSwtchBar",
        Plain(Thousandths(lines, "[PRESSIONI DI FINE GAS]", Numbers(Tenths(1, 12), sep), sep)));
    // 0.1 to 0.9 in tenths, then 1 to 5 in halves: eighteen entries.
    const QList<double> pressDelays =
        Tenths(1, 9) + QList<double>{1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
    add("CmbSwtchDelayPress",
        Plain(Thousandths(lines, "[RITARDO DI FINE GAS]", Numbers(pressDelays, sep), sep)));
    add("CmbEmptyGas", Plain({texts.GridHeader15, texts.MsgConfig[4]}));
    const QStringList counts{"1", "2", "3", "4", "5", "6", "8"};
    add("CmbSwtchCilindri", Plain(counts));
    add("CmbSwtchBobine", Plain(counts));
    add("CmbSwtchForce",
        Plain(SectionItems(lines, "[FORZA COMM.]",
                           {"0", "30", "60", "90", "120", "240", "300", "420", "600"})));
    // Both lambda combos get the same names, and ConfigPage keeps them on the same index.
    const QStringList lambda = LambdaNames(tables, texts.GridHeader15);
    add("CmbSwtchLambda", Plain(lambda));
    add("CmbSwtchLambdaBis", Plain(lambda));
    add("CmbTpyInj", InjectorTypes(tables));
    add("CmbTpyGLS", LevelTypes(tables));
    add("CmbSwtchDrect", Plain({texts.MsgConfig[6], texts.MsgConfig[5]}));

    QStringList steps;
    // A blank item becomes an empty entry and keeps its place. A number is divided by 1000 ("250"
    // gives 0.25). Any other item is dropped from the combo and recorded in badSequenceItems.
    for (const QString& item : sequenzaComm) {
        if (item.trimmed().isEmpty()) {
            steps << QString();
        } else if (const std::optional<double> v = EntryNumber(item, sep)) {
            steps << GeneralNumberText(*v / 1000, sep);
        } else {
            lists.badSequenceItems << item;
        }
    }
    add("CmbSwtchSeq", Plain(steps));

    add("CmbAbilEmula", Plain({texts.GridHeader15, texts.MsgConfig[1]}));
    const QStringList probe{texts.MsgConfig[7], texts.MsgConfig[8], texts.MsgConfig[9]};
    for (const char* combo : {"CmbSonda1", "CmbSonda1Bis", "CmbSonda2", "CmbSonda2Bis"}) {
        add(combo, Plain(probe));
    }
    const std::optional<QString> delay = SectionLine(lines, "[Ritardo attivazione Emulaz s]");
    QStringList delays;
    // A missing or empty section line gives the built-in delays. Unlike the thousandths lists,
    // these items are shown unscaled.
    for (const QString& item :
         (delay && !delay->isEmpty() ? *delay
                                     : QStringLiteral("0|1|3|5|7|10|15|20|25|30|35|40|50|60|"
                                                      "90|120|150|180|210|240|250|280|300"))
             .split('|')) {
        delays << GeneralNumberText(ParseNumber(item), sep);
    }
    add("CmbRitardo", Plain(delays));
    add("CmbFiltro", Plain(QStringList{texts.GridHeader15} + Range(1, 15, 1)));
    return lists;
}

QStringList DelayListFor(const DelayLists& lists, double switchTemp, const ListScale& tempScale,
                         const QString& sep) {
    // A threshold text that is not a number counts as 0. With a temperature step of 1, the
    // threshold "40" is 40 counts: a change-over temperature of 40 takes the cold list, 41 takes
    // the warm one.
    const qint64 threshold =
        EntryCount(EntryNumber(lists.ThresholdDelayTab, sep).value_or(0), tempScale);
    return (RecordCount(switchTemp, tempScale) <= threshold ? lists.DelayListCold
                                                            : lists.DelayListWarm)
        .split('|');
}

int FirstNotBelow(const QStringList& entries, double value, const ListScale& scale,
                  const QString& sep) {
    const qint64 count = RecordCount(value, scale);
    return FirstEntry(entries, sep, [&](double v) { return EntryCount(v, scale) >= count; });
}

int DelaySelection(const QStringList& entries, double delay, const ListScale& scale,
                   const QString& sep) {
    const int first = FirstNotBelow(entries, delay, scale, sep);
    // When every entry is below the delay the last entry is taken; for an empty list, size - 1
    // gives -1.
    return first >= 0 ? first : int(entries.size()) - 1;
}

int SequenceSelection(const QStringList& entries, qint32 stepMs, const QString& sep) {
    // Entries are in seconds: 0.25 x 1000 rounds to 250 and matches a stepMs of 250.
    return FirstEntry(entries, sep, [&](double v) { return WholeCount(v * 1000) == stepMs; });
}

int EqualSelection(const QStringList& entries, qint64 value, const QString& sep) {
    return FirstEntry(entries, sep, [&](double v) { return WholeCount(v) == value; });
}

double SwitchRpmPeriod(double rpm, qint32 rpmClock) {
    // The rpm is rounded half to even before dividing, so 400.4 rpm counts as 400. Zero is caught
    // before the division.
    const double n = support::RoundHalfEven(rpm);
    if (n == 0) {
        return -1.0;
    }
    // Example: a clock of 1000000 at 400 rpm gives 2500. The same clock at 10 rpm gives 100000,
    // above 65535, so the result is -1.0.
    const double p = std::floor(rpmClock / n);
    return p <= 65535 ? p : -1.0;
}

} // namespace settings
