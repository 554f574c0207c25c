// The Configuration page's lists from the configuration file and the rules that pick an
// entry for a record value.

#include "settings/ConfigLists.h"
#include "app/ProgramContext.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/RecordTables.h"
#include "settings/ConfigPageDesign.h"

#include <gtest/gtest.h>

using namespace settings;

namespace {

// Builds the dictionary the list builder reads: GridHeader15 becomes the "Off" entry and MsgConfig
// 1 to 9 become "Msg1" to "Msg9", so cases can name dictionary entries by number (the end-of-gas
// check list is {"Off", "Msg4"}, the probe mirrors "Msg7" to "Msg9").
app::MessageTexts Texts() {
    app::MessageTexts t;
    t.GridHeader15 = "Off";
    for (int i = 1; i <= 9; ++i) {
        t.MsgConfig[size_t(i)] = QString("Msg%1").arg(i);
    }
    return t;
}

// The tables default to empty, the sequence to one empty item, and the decimal separator is always
// ",", the separator every expected number text in these tests uses.
ConfigLists Build(const QStringList& lines, const ecudata::RecordTables& tables = {},
                  const QStringList& sequence = {QString()}) {
    return BuildConfigLists(lines, Texts(), tables, sequence, ",");
}

QStringList Items(const ConfigLists& lists, const QString& combo) {
    const ComboItems* items = lists.Find(combo);
    return items ? items->texts : QStringList{"<none>"};
}

} // namespace

// The cases show that a header must match the whole line (a leading space misses it), only the
// first copy of a header is read, the line after it is split on "|" with empty and spaced items
// kept as they are, and a header with no line after it, or an empty line, falls back to the
// built-in list.
TEST(ConfigLists, FileSectionsAndBuiltIns) {
    struct Case {
        const char* what;
        QStringList lines;
        const char* combo;
        QStringList expected;
    };
    const QStringList rpm{"0",    "400",  "600",  "800",  "1000", "1200", "1400", "1600",
                          "1800", "2000", "2200", "2400", "2600", "2800", "3000"};
    // Pressures are written in thousandths and shown with the separator: 500 shows as 0,5 and
    // 1000,5 as 1,0005; an emulation delay item that is no number, "x", goes through ParseNumber
    // and shows as 0.
    const Case cases[] = {
        {"no file: built-in rpm", {}, "CmbSwtchRpm", rpm},
        {"header as the last line: built-in", {"[RPM DI COMM.]"}, "CmbSwtchRpm", rpm},
        {"verbatim, empty items count",
         {"[RPM DI COMM.]", "0||1500 "},
         "CmbSwtchRpm",
         {"0", "", "1500 "}},
        {"the first header wins",
         {"[TEMP. DI COMM.]", "30|40", "[TEMP. DI COMM.]", "50"},
         "CmbSwtchTemp",
         {"30", "40"}},
        {"the header matches the whole line",
         {" [TEMP. DI COMM.]", "30"},
         "CmbSwtchTemp",
         {"20", "25", "30", "35", "40", "45", "50", "55", "60", "65", "70"}},
        {"pressures in thousandths, the locale's separator",
         {"[PRESSIONI DI FINE GAS]", "500|1000,5"},
         "CmbSwtchBar",
         {"0,5", "1,0005"}},
        {"built-in pressures",
         {},
         "CmbSwtchBar",
         {"0,1", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,8", "0,9", "1", "1,1", "1,2"}},
        {"built-in end-of-gas delays",
         {},
         "CmbSwtchDelayPress",
         {"0,1", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,8", "0,9", "1", "1,5", "2", "2,5",
          "3", "3,5", "4", "4,5", "5"}},
        {"no 7 cylinders", {}, "CmbSwtchCilindri", {"1", "2", "3", "4", "5", "6", "8"}},
        {"dictionary entries", {}, "CmbSwtchDrect", {"Msg6", "Msg5"}},
        {"end-of-gas check", {}, "CmbEmptyGas", {"Off", "Msg4"}},
        {"probe mirrors", {}, "CmbSonda2Bis", {"Msg7", "Msg8", "Msg9"}},
        {"an empty emulation delay line: built-in",
         {"[Ritardo attivazione Emulaz s]", ""},
         "CmbRitardo",
         QString("0|1|3|5|7|10|15|20|25|30|35|40|50|60|90|120|150|180|210|240|250|"
                 "280|300")
             .split('|')},
        {"emulation delays through ParseNumber",
         {"[Ritardo attivazione Emulaz s]", "1,5|x"},
         "CmbRitardo",
         {"1,5", "0"}},
        {"filter", {}, "CmbFiltro", QString("Off|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15").split('|')},
    };
    // Each case builds its lists from its own lines only, so no section of one case reaches
    // another.
    for (const Case& c : cases) {
        EXPECT_EQ(Items(Build(c.lines), c.combo), c.expected) << c.what;
    }
}

// Of three injector rows the blank-named one is left out and "- - -" is appended; tableIndex keeps
// each entry's row, 0 and 2, with -1 for "- - -". Both level rows stay, even the one with an empty
// name.
TEST(ConfigLists, TablesGiveTheTypeLists) {
    ecudata::RecordTables tables;
    tables.TblInjType.resize(3);
    tables.TblInjType[0].Name = "Standard";
    tables.TblInjType[1].Name = "  ";
    tables.TblInjType[2].Name = "Fast";
    tables.TblGasLevel.resize(2);
    tables.TblGasLevel[1].Name = "";
    tables.TblLambda = {ecudata::BuiltInLambdaRow()};
    const ConfigLists lists = Build({}, tables);

    const ComboItems& inj = *lists.Find("CmbTpyInj");
    EXPECT_EQ(inj.texts, QStringList({"Standard", "Fast", "- - -"}));
    EXPECT_EQ(inj.tableIndex, QList<int>({0, 2, -1})) << "each entry knows its row";
    EXPECT_EQ(lists.Find("CmbTpyGLS")->texts.size(), 2) << "empty level names stay";

    // While the lambda table's only row is the built-in one, named "NULL", both lambda combos take
    // this fixed list; any other name makes the list the table's names.
    const QStringList builtIn{"Off", "0..0,8", "0..5 Direct", "0..5 Inverted", "0,8..1,6"};
    ASSERT_EQ(tables.TblLambda[0].Name, "NULL");
    EXPECT_EQ(Items(lists, "CmbSwtchLambda"), builtIn);
    EXPECT_EQ(Items(lists, "CmbSwtchLambdaBis"), builtIn);
    tables.TblLambda[0].Name = "None";
    EXPECT_EQ(Items(Build({}, tables), "CmbSwtchLambda"), QStringList{"None"});
}

// Sequence items are thousandths: 250 shows 0,25 and 1,5 shows 0,0015; the empty item is kept,
// while "fast" is left out of the list and reported in badSequenceItems.
TEST(ConfigLists, SequenceStepsAndTheirBadItems) {
    const ConfigLists lists = Build({}, {}, {"0", "250", "", "1,5", "fast"});
    EXPECT_EQ(Items(lists, "CmbSwtchSeq"), QStringList({"0", "0,25", "", "0,0015"}));
    EXPECT_EQ(lists.badSequenceItems, QStringList{"fast"});
}

// With the threshold line at 40, temperatures up to and including 40 take the cold list and 50
// takes the warm one; a selection in an empty list is -1.
TEST(ConfigLists, DelayListsFollowTheTemperature) {
    const ConfigLists lists = Build({"[SOGLIA RITARDO TEMP. DI COMM.]", "40"});
    const QString cold = lists.delays.DelayListCold, warm = lists.delays.DelayListWarm;
    EXPECT_EQ(DelayListFor(lists.delays, 30, {}, ","), cold.split('|'));
    EXPECT_EQ(DelayListFor(lists.delays, 40, {}, ","), cold.split('|'));
    EXPECT_EQ(DelayListFor(lists.delays, 50, {}, ","), warm.split('|'));
    EXPECT_EQ(DelaySelection({}, 10, {}, ","), -1);
}

namespace {

// The value a zone-3 read gives a field: the ECU's count times the field's scale.
double AsRead(int count, const ListScale& scale) {
    // The result keeps the scale's unit; FirstNotBelow is given the same scale, so entries and the
    // read value are compared in one unit.
    return count * scale.step;
}

} // namespace

// Every count the end-of-gas delay list writes (entry / 0,025 s) shows that entry again,
// and a count between two entries shows the one above it.
TEST(ConfigLists, TheEndOfGasDelayShowsTheEntryTheEcuHolds) {
    const ListScale timer{.step = ecudata::ConfigScale{}.K_Timer_Gen_us};
    const QStringList delays = Items(Build({}), "CmbSwtchDelayPress");
    const std::pair<int, const char*> cases[] = {
        {4, "0,1"},   {8, "0,2"},  {12, "0,3"},  {16, "0,4"}, {20, "0,5"},     {24, "0,6"},
        {28, "0,7"},  {32, "0,8"}, {36, "0,9"},  {40, "1"},   {60, "1,5"},     {80, "2"},
        {100, "2,5"}, {120, "3"},  {140, "3,5"}, {160, "4"},  {180, "4,5"},    {200, "5"},
        {0, "0,1"},   {13, "0,4"}, {25, "0,7"},  {41, "1,5"}, {201, "<none>"},
    };
    for (const auto& [count, shown] : cases) {
        const int at = FirstNotBelow(delays, AsRead(count, timer), timer, ",");
        EXPECT_EQ(delays.value(at, "<none>"), shown) << count << " counts of 25 ms";
    }
}

TEST(ConfigLists, OtherListsAtTheirEdges) {
    const ecudata::ConfigScale shipped;
    const ListScale timer{.step = shipped.K_Timer_Gen_us};
    // perEntry 1000 turns an entry in bar into mbar: with a 0,1 mbar step, 7000 counts read as 700
    // mbar, first matched by the entry 0,7.
    const ListScale bar{.step = shipped.K_Map_In_mBar, .perEntry = 1000};
    const QStringList cold = QString("60|65|70|75|80|85|90|95|100|105|110|115|120").split('|');
    const QStringList warm = QString("5|6|7|8|9|10|12|14|16|18|20").split('|');
    const QStringList force = QString("0|30|60|90|120|240|300|420|600").split('|');
    const QStringList bars = Items(Build({}), "CmbSwtchBar");
    const QStringList temps = QString("20|25|30|35|40|45|50|55|60|65|70").split('|');
    const QStringList rpm = Items(Build({}), "CmbSwtchRpm");
    const QStringList counts{"1", "2", "3", "4", "5", "6", "8"};
    struct Case {
        const char* what;
        QStringList entries;
        ListScale scale;
        int count; // as the ECU holds it
        const char* shown;
    };
    const Case cases[] = {
        {"cold delay", cold, timer, 2400, "60"},
        {"cold delay, a count above", cold, timer, 2401, "65"},
        {"cold delay", cold, timer, 4800, "120"},
        {"warm delay", warm, timer, 200, "5"},
        {"warm delay", warm, timer, 280, "7"},
        {"warm delay", warm, timer, 800, "20"},
        {"forced change-over", force, timer, 0, "0"},
        {"forced change-over", force, timer, 1200, "30"},
        {"forced change-over, a count above", force, timer, 1201, "60"},
        {"forced change-over", force, timer, 24000, "600"},
        {"forced change-over, above every entry", force, timer, 24001, "<none>"},
        {"end-of-gas pressure", bars, bar, 100, "0,1"},
        {"end-of-gas pressure, an mbar above", bars, bar, 101, "0,2"},
        {"end-of-gas pressure", bars, bar, 1200, "1,2"},
        {"end-of-gas pressure, 0,1 mbar a count",
         bars,
         {.step = 0.1, .perEntry = 1000},
         7000,
         "0,7"},
        {"change-over temperature", temps, {}, 35, "35"},
        {"change-over temperature, a degree above", temps, {}, 36, "40"},
        {"change-over temperature, above every entry", temps, {}, 71, "<none>"},
        {"change-over temperature, half degrees", temps, {.step = 0.5}, 71, "40"},
        {"change-over rpm", rpm, {}, 1500, "1600"},
        {"cylinders", counts, {}, 7, "8"},
    };
    // An empty scale reads a count as itself, as the temperature cases show (35 shows 35, 36 shows
    // 40); with step 0,5, 71 counts read as 35,5 and show 40.
    for (const Case& c : cases) {
        const int at = FirstNotBelow(c.entries, AsRead(c.count, c.scale), c.scale, ",");
        EXPECT_EQ(c.entries.value(at, "<none>"), c.shown) << c.what << ", count " << c.count;
    }
    // Unlike FirstNotBelow, DelaySelection picks the last entry above the list's top: 5000 counts
    // lie past the 4800 of "120", yet "120" is chosen.
    EXPECT_EQ(cold[DelaySelection(cold, AsRead(5000, timer), timer, ",")], "120")
        << "a change-over delay above every entry: the last";
}

// FirstNotBelow passes over entries that are no number, so "x" and "" are skipped and index 2 is
// chosen. SequenceSelection wants an exact match in thousandths: 250 finds "0,25", 260 finds none,
// and 0 does not match the empty entry. EqualSelection compares the whole number an entry stores,
// so "1500,4" matches 1500.
TEST(ConfigLists, SelectionRules) {
    EXPECT_EQ(FirstNotBelow({"x", "", "3"}, 1, {}, ","), 2) << "no numbers are passed over";

    const QStringList steps{"", "0,2", "0,25", "0,3"};
    EXPECT_EQ(SequenceSelection(steps, 250, ","), 2);
    EXPECT_EQ(SequenceSelection(steps, 300, ","), 3);
    EXPECT_EQ(SequenceSelection(steps, 260, ","), -1);
    EXPECT_EQ(SequenceSelection(steps, 0, ","), -1) << "the empty entry is no 0";

    const QStringList rpm{"Off", "1000", "1500,4", "2000"};
    EXPECT_EQ(EqualSelection(rpm, 1500, ","), 2) << "the whole number the choice stores";
    EXPECT_EQ(EqualSelection(rpm, 2000, ","), 3);
    EXPECT_EQ(EqualSelection(rpm, 1600, ","), -1);
}

// The period is the second argument divided by the rpm: 15000000 / 400 = 37500 and 15000000 / 1600
// = 9375; rpm 0 and a quotient too large give -1.
TEST(ConfigLists, ChangeOverRpmPeriod) {
    EXPECT_EQ(SwitchRpmPeriod(0, 15000000), -1.0);
    EXPECT_EQ(SwitchRpmPeriod(200, 15000000), -1.0) << "75000 does not fit";
    EXPECT_EQ(SwitchRpmPeriod(400, 15000000), 37500);
    EXPECT_EQ(SwitchRpmPeriod(2000, 7500000), 3750);
    EXPECT_EQ(SwitchRpmPeriod(1600, 15000000), 9375);
}

// Every list the builder fills must name a Combo of the page design, taking each such descriptor's
// name at index 0; CmbSwtchLambda is added by hand because it lives on the window.
TEST(ConfigLists, EveryListHasAComboOfThePageDesign) {
    QStringList designed{"CmbSwtchLambda"}; // the window's, under the Lambda page
    for (const ui::ControlDesc& desc : ConfigPageDesign()) {
        if (desc.kind == ui::ControlKind::Combo) {
            designed << ui::DescName(desc, 0);
        }
    }
    for (const auto& [combo, items] : Build({}).combos) {
        EXPECT_TRUE(designed.contains(combo)) << combo.toStdString() << " is filled, not designed";
    }
}
