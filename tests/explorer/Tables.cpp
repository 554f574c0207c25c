#include "explorer/Tables.h"

#include <iterator>

namespace explorer {

namespace {

QString Choose(const char* combo, Prng& r, int items) {
    return QStringLiteral("choose %1 %2").arg(QLatin1String(combo)).arg(r.Range(0, items - 1));
}

ActionRow Combo(const char* name, int page, unsigned blocks, const char* combo, int items) {
    return {name, page, blocks, false,
            [combo, items](Prng& r) { return QStringList{Choose(combo, r, items)}; }};
}

QString ParamFile(Prng& r) {
    static const char* const files[] = {"$TREE/P1.var", "$TREE/P2.var", "$TREE/LNG/Default.Xar",
                                        "$TREE/LNG/DefaultCng.Xar"};
    return QStringLiteral("file \"%1\"").arg(files[r.Range(0, 3)]);
}

QString Answer(Prng& r) {
    return r.Percent(50) ? QStringLiteral("answer Yes") : QStringLiteral("answer No");
}

// A cell of a compensation grid stepped with the keypad.
QStringList CompCell(Prng& r) {
    static const char* const grids[] = {"FrmCompensaTbl.GrdTemp", "FrmCompensaTbl.GrdPres",
                                        "FrmCompensaTbl.GrdSmag"};
    const QString grid = grids[r.Range(0, 2)];
    QStringList lines{
        QStringLiteral("click %1 %2 %3").arg(grid).arg(r.Range(0, 2)).arg(r.Range(1, 14))};
    const char* key = r.Percent(50) ? "KP_Add" : "KP_Subtract";
    for (int n = r.Range(1, 3); n > 0; --n) {
        lines << QStringLiteral("key %1 %2").arg(grid, key);
    }
    return lines;
}

// A cell of the Lambda page's output table stepped with the keypad.
QStringList EmulaCell(Prng& r) {
    QStringList lines{QStringLiteral("click GrdEmul %1 %2").arg(r.Range(0, 3)).arg(r.Range(0, 11))};
    const char* key = r.Percent(50) ? "KP_Add" : "KP_Subtract";
    for (int n = r.Range(1, 3); n > 0; --n) {
        lines << QStringLiteral("key GrdEmul %1").arg(key);
    }
    return lines;
}

QStringList Threshold(Prng& r) {
    const char* box = r.Percent(50) ? "TxtEmulLevBassoAnte" : "TxtEmulLevBassoPost";
    return {QStringLiteral("click %1").arg(box), QStringLiteral("key %1 Ctrl+A").arg(box),
            QStringLiteral("type %1 \"0.%2\"").arg(box).arg(r.Range(1, 9)),
            QStringLiteral("key %1 Return").arg(box)};
}

// Presses on one scroll bar of a settings dialog, opened by its button and closed after.
QStringList DialogBars(Prng& r, const char* button, const char* dialog, const char* bar, int bars) {
    static const char* const keys[] = {"Right", "Left", "PgUp", "PgDown"};
    const QString target = QStringLiteral("%1.%2(%3)")
                               .arg(QLatin1String(dialog), QLatin1String(bar))
                               .arg(r.Range(0, bars - 1));
    QStringList lines{QStringLiteral("click %1").arg(QLatin1String(button))};
    const char* key = keys[r.Range(0, 3)];
    for (int n = r.Range(1, 3); n > 0; --n) {
        lines << QStringLiteral("key %1 %2").arg(target, QLatin1String(key));
    }
    return lines << QStringLiteral("close %1").arg(QLatin1String(dialog));
}

QStringList InjectorDialog(Prng& r) {
    QStringList lines = DialogBars(r, "CmdTpyInj", "FrmInjSet", "HScrTime", 4);
    if (r.Percent(50)) {
        lines.insert(lines.size() - 1, r.Percent(50) ? "key FrmInjSet.SldBadBit Right"
                                                     : "click FrmInjSet.CmdDefaultTime(1)");
    }
    return lines;
}

QStringList LevelDialog(Prng& r) {
    QStringList lines = DialogBars(r, "CmdTpyGLS", "FrmLevelSetting", "HScrLevel", 4);
    if (r.Percent(25)) {
        lines.insert(lines.size() - 1, "click FrmLevelSetting.CmdDefaultLevel");
    }
    return lines;
}

// The expert dialog behind its password: one of its boxes ticked or cleared.
QStringList ExpertDialog(Prng& r) {
    static const char* const boxes[] = {"ChkAbilDiag", "CHK_FiloRPM", "CHK_RPMx1x2",
                                        "ChkMinRpmAbil"};
    return {"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+E", "click CmdExpert(0)",
            QStringLiteral("click FrmSetExpert.%1").arg(QLatin1String(boxes[r.Range(0, 3)])),
            "close FrmSetExpert"};
}

// A model point or the whole line stepped on the Modeling page.
QStringList ModelStep(Prng& r) {
    QStringList lines;
    const bool offset = r.Percent(30);
    if (!offset) {
        lines << QStringLiteral("click LblPntMod(%1)").arg(r.Range(0, 8));
    }
    const char* button = offset ? (r.Percent(50) ? "CmdOffsetUp" : "CmdOffsetDown")
                                : (r.Percent(50) ? "CmdUp" : "CmdDown");
    for (int n = r.Range(1, 3); n > 0; --n) {
        lines << QStringLiteral("click %1").arg(QLatin1String(button));
    }
    return lines;
}

// The viewer opened from the General page's button (shown in the developer view), left
// recording a moment, then stopped by its Stop or by its close box; the question whether
// to keep the recording answered, and its file dialog answered with a file or cancelled.
// A viewer that did not open (the link down) leaves the lines after the wait refused. One
// draw, as a row of one choice takes: the steps after it keep the schedule their seed drew.
QStringList Viewer(Prng& r) {
    const std::uint64_t d = r.Next();
    const bool keep = (d >> 32) & 1;
    const bool toFile = (d >> 33) & 1;
    const bool stop = (d >> 34) & 1;
    QStringList lines{"click CmdView", "until FrmView visible 1 5000",
                      QStringLiteral("wait %1").arg(d % 1501), keep ? "answer Yes" : "answer No",
                      toFile ? "file \"$TREE/SAMPLES/kept.vfl\"" : "file cancel"};
    if (stop) {
        lines << "click FrmView.OptRun(1)";
    }
    return lines << "close FrmView";
}

// The Map page (the developer view): a band chosen clears the ECU's samples and writes its
// edges to zone 3; a map saved, or one opened (a map file only opens off line).
QStringList MapFile(Prng& r) {
    const QString file = r.Percent(50) ? "$TREE/a.map" : "$TREE/b.map";
    return {QStringLiteral("file \"%1\"").arg(file),
            r.Percent(50) ? "click CmdMapSave" : "click CmdMapOpen"};
}

// A model opened from a parameter file (asked first), saved as one, or the default set's
// table queued by the Modeling page's reset (asked first).
QStringList ModelFile(Prng& r) {
    switch (r.Range(0, 2)) {
    case 0:
        return {Answer(r), ParamFile(r), "click CmdModOpen"};
    case 1:
        return {r.Percent(50) ? "file \"$TREE/P1.var\"" : "file \"$TREE/P2.var\"",
                "click CmdModSave"};
    default:
        return {Answer(r), "click CmdReset"};
    }
}

// The reference line's slope stepped; the page reads the ECU's table again as it is shown,
// its editors disabled meanwhile.
QStringList ModelSlope(Prng& r) {
    const char* button = r.Percent(50) ? "click CmdAlfaUp" : "click CmdAlfaDown";
    QStringList lines{"until CmdAlfaUp enabled 1 3000"};
    for (int n = r.Range(1, 3); n > 0; --n) {
        lines << button;
    }
    return lines;
}

// The reset dialog of the Configuration page: the LPG or CNG default set queued, or the
// dialog left; now and then a value chosen at once after the set is queued.
QStringList ResetDialog(Prng& r) {
    static const char* const leaves[] = {
        "click FrmResetParam.CmdTipoALim(0)", "click FrmResetParam.CmdTipoALim(1)",
        "click FrmResetParam.CmdTipoALim(2)", "close FrmResetParam"};
    const int leave = r.Range(0, 3);
    QStringList lines{"click CmdReserVar", leaves[leave]};
    if (leave < 2 && r.Percent(30)) {
        lines << Choose("CmbSwtchTemp", r, 11);
    }
    return lines;
}

// The fuel type's option: Yes queues that fuel's default set, No writes the type alone.
QStringList FuelType(Prng& r) {
    return {Answer(r), QStringLiteral("click OptTypFuel(%1)").arg(r.Range(0, 1))};
}

// One of the expert dialog's combos. Its button shows in the developer view; the hot key
// and the password switch it on or off.
QStringList ExpertCombo(Prng& r) {
    struct Box {
        const char* name;
        int items;
    };
    static const Box combos[] = {{"CmbRpmLow", 5},       {"CmbRpmHight", 5}, {"CmbMaxPowerSoh", 7},
                                 {"CmbTInjMaxPower", 5}, {"CmbIsteresi", 6}, {"CmbTypSensTemp", 3}};
    const Box& combo = combos[r.Range(0, 5)];
    QStringList lines;
    if (r.Percent(50)) {
        lines << "input \"KOLT5829\""
              << "key FrmLX735 Ctrl+Alt+Shift+E";
    }
    return lines << "click CmdExpert(0)"
                 << QStringLiteral("choose FrmSetExpert.%1 %2")
                        .arg(QLatin1String(combo.name))
                        .arg(r.Range(0, combo.items - 1))
                 << "close FrmSetExpert";
}

// An injector's mode in the injector dialog (the first injector's is fixed).
QStringList InjectorMode(Prng& r) {
    return {
        "click CmdTpyInj",
        QStringLiteral("choose FrmInjSet.CmbSelect(%1) %2").arg(r.Range(1, 3)).arg(r.Range(0, 2)),
        "close FrmInjSet"};
}

// A breakpoint of the Lambda page's table, an rpm or a pressure, stepped with the keypad.
QStringList Breakpoint(Prng& r) {
    const bool rpm = r.Percent(50);
    const char* grid = rpm ? "GrdRpm" : "GrdBar";
    QStringList lines{rpm ? QStringLiteral("click GrdRpm 0 %1").arg(r.Range(0, 11))
                          : QStringLiteral("click GrdBar %1 0").arg(r.Range(0, 3))};
    const char* key = r.Percent(50) ? "KP_Add" : "KP_Subtract";
    for (int n = r.Range(1, 3); n > 0; --n) {
        lines << QStringLiteral("key %1 %2").arg(QLatin1String(grid), QLatin1String(key));
    }
    return lines;
}

// An error the ECU has raised, its list opened from the General page and cleared. The long
// waits of these rows pause the queue before they look (a look goes over every control at
// every turn of the event loop): the error is read some 8 s on, a calibration's result
// comes some 55 s on, an update ends some 23 s on.
QStringList ErrorsCleared(Prng&) {
    return {"engine error 3 1",
            "wait 6000",
            "until CmdErrInj visible 1 10000",
            "click CmdErrInj",
            "until FrmErrEcu visible 1 2000",
            "click FrmErrEcu.CmdErrInjCanc",
            "close FrmErrEcu"};
}

// A whole calibration on an engine held at a steady 2200 rpm, warm: Start, the run awaited
// to its end (Start is offered again at its result, some 55 s on, or once it has stopped),
// then Start again, which stores the result (or, after a stop, tries once more), awaited
// as well; the drive cycle goes on after it.
QStringList CalibrationRun(Prng&) {
    return {"engine set rpm 2200",
            "engine set petrol 3.0",
            "engine set reducer 60",
            "click CmdCalStart",
            "until CmdCalStart enabled 0 2000",
            "wait 40000",
            "until CmdCalStart enabled 1 50000",
            "click CmdCalStart",
            "until CmdCalStart enabled 1 20000",
            "engine set animate 1"};
}

// A firmware update carried to its end, the engine stopped and the key off as it asks:
// from the About box, Next (ready), Next (the backup read, the flash written and the backup
// written back; Next hidden until the end, Esc shown at it), then the window left by Esc;
// the key on and the engine running after.
QStringList UpdateRun(Prng&) {
    return {"engine set rpm 0",
            "engine set key 0",
            "click MnuInfoAbout",
            "until FrmStartUp.CmdUpdateFrm visible 1 2000",
            "click FrmStartUp.CmdUpdateFrm",
            "until FrmUpdate exists 1 5000",
            "click FrmUpdate.CmdUpdate",
            "until FrmUpdate.CmdUpdate enabled 1 10000",
            "click FrmUpdate.CmdUpdate",
            "until FrmUpdate.CmdUpdate visible 0 10000",
            "wait 15000",
            "until FrmUpdate.CmdEsc visible 1 75000",
            "click FrmUpdate.CmdEsc",
            "engine set key 1",
            "engine set animate 1"};
}

} // namespace

const std::vector<ActionRow>& ActionTable() {
    static const std::vector<ActionRow> rows = {
        Combo("config.temp", 1, Mem3, "CmbSwtchTemp", 11),
        Combo("config.delay", 1, Mem3, "CmbSwtchDelay", 11),
        Combo("config.rpm", 1, Mem2 | Mem3, "CmbSwtchRpm", 10),
        Combo("config.force", 1, Mem3, "CmbSwtchForce", 6),
        Combo("config.drect", 1, Mem3, "CmbSwtchDrect", 2),
        Combo("config.seq", 1, Mem3, "CmbSwtchSeq", 6),
        Combo("config.cylinders", 1, Mem2 | Mem3, "CmbSwtchCilindri", 7),
        Combo("config.coils", 1, Mem2 | Mem3, "CmbSwtchBobine", 7),
        Combo("config.bar", 1, Mem3, "CmbSwtchBar", 8),
        Combo("config.delaypress", 1, Mem3, "CmbSwtchDelayPress", 8),
        Combo("config.emptygas", 1, Mem3, "CmbEmptyGas", 2),
        Combo("config.level", 1, Mem3, "CmbTpyGLS", 4),
        Combo("config.injector", 1, Mem3, "CmbTpyInj", 5),
        Combo("lambda.enable", 4, Mem2 | Emula, "CmbAbilEmula", 2),
        Combo("lambda.probe", 4, Emula, "CmbSwtchLambda", 7),
        Combo("lambda.filter", 4, Emula, "CmbFiltro", 10),
        Combo("lambda.delay", 4, Emula, "CmbRitardo", 10),
        {"lambda.cell", 4, Emula, false, EmulaCell},
        {"lambda.threshold", 4, Emula, false, Threshold},
        {"comp.cell", CompWindowPage, Comp, true, CompCell},
        {"comp.close", AnyPage, NoBlock, false,
         [](Prng&) { return QStringList{"close FrmCompensaTbl"}; }},
        {"file.save", AnyPage, NoBlock, false,
         [](Prng& r) {
             return QStringList{r.Percent(50) ? "file \"$TREE/P1.var\"" : "file \"$TREE/P2.var\"",
                                "click MnuFileSaveConf"};
         }},
        {"file.load", AnyPage, AllBlocks, false,
         [](Prng& r) {
             return QStringList{ParamFile(r), "click MnuFileLoadConf"};
         }},
        {"file.load-cancel", AnyPage, NoBlock, false,
         [](Prng&) {
             return QStringList{"file cancel", "click MnuFileLoadConf"};
         }},
        {"file.esc", AnyPage, AllBlocks, false,
         [](Prng& r) {
             return QStringList{Answer(r), "click MnuFileEsc"};
         }},
        {"close", AnyPage, AllBlocks, false,
         [](Prng& r) {
             return QStringList{Answer(r), "close"};
         }},
        {"offline", AnyPage, AllBlocks, false,
         [](Prng&) { return QStringList{"click MnuOffLine"}; }},
        {"port.com1", AnyPage, AllBlocks, false,
         [](Prng&) { return QStringList{"click MnuDevCom(1)"}; }},
        {"port.search", AnyPage, AllBlocks, false,
         [](Prng&) { return QStringList{"click MnuSearcCom"}; }},
        {"dialog.injector", 1, Mem3, false, InjectorDialog},
        {"dialog.level", 1, Mem3, false, LevelDialog},
        {"dialog.expert", 1, Mem2 | Mem3, false, ExpertDialog},
        {"modeling.model", 3, Correction, false, ModelStep},
        {"calibration", 2, Mem2 | Mem3 | Correction, false,
         [](Prng& r) {
             QStringList lines{"click CmdCalStart", "click CmdCalCancel"};
             if (r.Percent(70)) {
                 lines << "click CmdCalCancel";
             }
             return lines;
         }},
        {"viewer", 0, NoBlock, false, Viewer},
        {"hours.reset", 0, Mem2, false,
         [](Prng& r) {
             return QStringList{"click CmdService", Answer(r), "click FrmService.CmdErase",
                                "close FrmService"};
         }},
        // File > Save onto a disk with no room left: the failing-writes switch covers the
        // tree's folder "full".
        {"file.save-full-disk", AnyPage, NoBlock, false,
         [](Prng& r) {
             return QStringList{r.Percent(50) ? "file \"$TREE/full/P1.var\""
                                              : "file \"$TREE/full/P2.var\"",
                                "click MnuFileSaveConf"};
         }},
        // The update window from the About box up to its first Next, then left with Esc
        // (asked, then confirmed): the program ends without an updated ECU. The waits are
        // short, so that the lines of a window that did not open (the update not offered
        // off line) hold the script no longer than the program would take.
        {"update.first-next", AnyPage, AllBlocks, false,
         [](Prng&) {
             return QStringList{"click MnuInfoAbout",
                                "until FrmStartUp.CmdUpdateFrm visible 1 2000",
                                "click FrmStartUp.CmdUpdateFrm",
                                "until FrmUpdate exists 1 5000",
                                "click FrmUpdate.CmdUpdate",
                                "until FrmUpdate.CmdUpdate enabled 1 5000",
                                "click FrmUpdate.CmdEsc",
                                "click FrmUpdate.CmdEsc"};
         }},
        {"page", AnyPage, NoBlock, false,
         [](Prng& r) { return QStringList{QStringLiteral("tab SstMain %1").arg(r.Range(0, 5))}; }},
        {"map.acquire", 5, NoBlock, false,
         [](Prng&) { return QStringList{"click ChkAbilAcqVacum"}; }, Occasional},
        {"map.band", 5, Mem3, false, [](Prng& r) { return QStringList{Choose("CmbShoRpm", r, 4)}; },
         Occasional},
        {"map.read", 5, NoBlock, false, [](Prng&) { return QStringList{"click CmdMapRead"}; },
         Occasional},
        {"map.clear", 5, NoBlock, false,
         [](Prng& r) {
             return QStringList{r.Percent(50) ? "click CmdMapClrGas" : "click CmdMapClrPet"};
         },
         Occasional},
        {"map.file", 5, NoBlock, false, MapFile, Occasional},
        {"modeling.file", 3, AllBlocks, false, ModelFile, Occasional},
        {"modeling.slope", 3, Correction, false, ModelSlope, Occasional},
        {"reset.dialog", 1, AllBlocks, false, ResetDialog, Occasional},
        {"fuel.switch", 0, Mem2, false, [](Prng&) { return QStringList{"click ImgLogo"}; },
         Occasional},
        {"fuel.type", 1, AllBlocks, false, FuelType, Occasional},
        {"language", AnyPage, NoBlock, false,
         [](Prng& r) {
             return QStringList{QStringLiteral("click MnuLngT(%1)").arg(r.Range(0, 1))};
         },
         Occasional},
        {"dialog.expert-combo", 1, Mem2 | Mem3, false, ExpertCombo, Occasional},
        {"dialog.injector-mode", 1, Mem2 | Mem3, false, InjectorMode, Occasional},
        {"lambda.breakpoint", 4, Emula, false, Breakpoint, Occasional},
        {"errors.clear", 0, NoBlock, false, ErrorsCleared, Occasional},
        {"calibration.result", 2, Mem2 | Mem3 | Correction, false, CalibrationRun, Rare},
        {"update.complete", AnyPage, AllBlocks, false, UpdateRun, Rare},
    };
    return rows;
}

const ActionRow& DrawAction(Prng& r, bool wide) {
    const auto counts = [wide](const ActionRow& row) {
        return wide || row.weight == Common ? row.weight : 0;
    };
    const int total = [&] {
        int sum = 0;
        for (const ActionRow& row : ActionTable()) {
            sum += counts(row);
        }
        return sum;
    }();
    int at = r.Range(0, total - 1);
    for (const ActionRow& row : ActionTable()) {
        if (at < counts(row)) {
            return row;
        }
        at -= counts(row);
    }
    return ActionTable().back();
}

namespace {

// The commands the ECU answers while the program runs: polls, reads and writes.
constexpr int Commands[] = {9,  12, 13, 14, 16, 17, 18, 19, 21, 54,
                            55, 56, 57, 58, 59, 65, 66, 93, 94};
constexpr int Writes[] = {16, 17, 19, 21, 57, 58, 59, 66, 94};

QString MoveText(Prng& r) {
    return r.Percent(50) ? QStringLiteral("move vanish") : QStringLiteral("move kept");
}

// A move to the far vehicle, of a firmware identity drawn (where the seed's first move built
// a near one, that one).
QString FarMoveText(Prng& r) {
    const QString kind = EcuKinds()[r.Range(0, int(EcuKinds().size()) - 1)].name;
    return MoveText(r) + " far=" + kind;
}

int AnyCommand(Prng& r) {
    return Commands[r.Range(0, int(std::size(Commands)) - 1)];
}

FaultRow Kind(const char* name, int maxValue) {
    return {name, [name, maxValue](Prng& r) {
                QString text = QStringLiteral("%1 cmd=%2 count=%3")
                                   .arg(QLatin1String(name))
                                   .arg(AnyCommand(r))
                                   .arg(r.Range(1, 3));
                if (maxValue > 0) {
                    text += QStringLiteral(" value=%1").arg(r.Range(1, maxValue));
                }
                return text;
            }};
}

} // namespace

const std::vector<FaultRow>& FaultTable() {
    static const std::vector<FaultRow> rows = {
        Kind("silence", 0),
        Kind("delay", 250000),
        Kind("badchecksum", 0),
        Kind("wrongecho", 0),
        {"status",
         [](Prng& r) {
             return QStringLiteral("status cmd=%1 count=%2 value=254")
                 .arg(AnyCommand(r))
                 .arg(r.Range(1, 3));
         }},
        Kind("split", 300000),
        Kind("garble", 0),
        Kind("noise", 8),
        {"hangup",
         [](Prng& r) {
             return QStringLiteral("hangup count=1 value=%1").arg(r.Range(100000, 3000000));
         }},
        // A reply later than the reply wait.
        {"late",
         [](Prng& r) {
             return QStringLiteral("delay cmd=%1 count=1 value=%2")
                 .arg(AnyCommand(r))
                 .arg(r.Range(400000, 3000000));
         }},
        // The ECU refuses a write on every try.
        {"refuse-always",
         [](Prng& r) {
             return QStringLiteral("status cmd=%1 count=forever value=254")
                 .arg(Writes[r.Range(0, int(std::size(Writes)) - 1)]);
         }},
        // Switched off and on: RAM reloaded from flash.
        {"power", [](Prng&) { return QStringLiteral("power"); }},
        // Switched off for a while and on again, RAM reloaded from flash: at least one try
        // goes unanswered, the longer ones past the link's restart.
        {"power-off",
         [](Prng& r) { return QStringLiteral("power off=%1").arg(r.Range(350000, 2500000)); }},
        // The cable moved to another vehicle's ECU (and at the next move back): the port
        // vanishing for a while, or kept while the ECU is silent once.
        {"move", [](Prng& r) { return MoveText(r); }},
        // The ignition switched off for a while: a silence of seconds, the link restarted
        // and searching, then RAM reloaded from flash.
        {"ignition-off",
         [](Prng& r) { return QStringLiteral("power off=%1").arg(r.Range(4000, 40000) * 1000); },
         true},
        // The ECU raises an error of its own (an error byte of either set).
        {"ecu-error",
         [](Prng& r) {
             return QStringLiteral("error %1 %2").arg(r.Range(0, 63)).arg(r.Range(1, 3));
         },
         true},
        // The cable moved where the second vehicle differs from the first in its
        // installation, its errors, its map samples and maybe its firmware (the second
        // vehicle is built at the seed's first move).
        {"move.far", [](Prng& r) { return FarMoveText(r); }, true},
    };
    return rows;
}

namespace {

Step Action(double atMs, QStringList lines) {
    Step step;
    step.atUsec = atMs * 1000;
    step.lines = std::move(lines);
    return step;
}

Step Fault(double atMs, QString text) {
    Step step;
    step.atUsec = atMs * 1000;
    step.fault = std::move(text);
    return step;
}

// A move that waits for the ECU to hear a request of this command: that request is lost
// (the cable pulled as it went out), its resends meet the move's break and then the other
// ECU. Timed with the request, not the clock: the acts take their time at either pace.
QString MoveAfter(Prng& r, int command, int count) {
    return FarMoveText(r) + QStringLiteral(" after=%1:%2 lost").arg(command).arg(count);
}

// An update started on one ECU, the cable moved to another inside it (after a flash block,
// the erase, the flash's end or a write-back), then Next pressed as the window offers it,
// and the window left. The engine stopped and the key off first, as the update asks; the
// drive cycle back a while later. The move waits for its request, so it lands inside the
// update at either pace (and, where no update ran, on a later write of that command).
std::vector<Step> UpdateResumed(Prng& r) {
    static const int cuts[][2] = {{8, 0}, {7, 1}, {10, 1}, {16, 1}, {17, 1}, {21, 1}};
    const auto& cut = cuts[r.Range(0, int(std::size(cuts)) - 1)];
    const int count = cut[1] > 0 ? cut[1] : r.Range(1, 32);
    return {Fault(0, "set key 0"), Fault(0, "set rpm 0"), Fault(0, MoveAfter(r, cut[0], count)),
            Action(10, {"click MnuInfoAbout", "until FrmStartUp.CmdUpdateFrm visible 1 3000",
                        "click FrmStartUp.CmdUpdateFrm", "until FrmUpdate exists 1 5000",
                        "click FrmUpdate.CmdUpdate", "until FrmUpdate.CmdUpdate enabled 1 10000",
                        Answer(r), "click FrmUpdate.CmdUpdate",
                        "until FrmUpdate.CmdUpdate enabled 1 60000", "click FrmUpdate.CmdUpdate",
                        "until FrmUpdate.CmdUpdate enabled 1 60000", "click FrmUpdate.CmdEsc",
                        "click FrmUpdate.CmdEsc"}),
            Fault(r.Range(40, 120) * 1000.0, "set animate 1")};
}

// An act that is a write the program's tick sends, and the move around it: cut by the
// move (its request lost, its resends after the move), or made some seconds after the move
// (before the other ECU is identified, or after the installer's answer).
std::vector<Step> AroundMove(Prng& r, const QStringList& reach, const QStringList& act,
                             int command) {
    if (r.Percent(50)) {
        return {Fault(0, MoveAfter(r, command, 1)), Action(10, reach + act)};
    }
    const double moveMs = r.Range(200, 3000);
    return {Action(0, reach), Fault(moveMs, FarMoveText(r)), Action(moveMs, {Answer(r)}),
            Action(moveMs + r.Range(0, 6000), act)};
}

// The error list opened on an ECU with an error, and cleared around a move.
std::vector<Step> ErrorsClearedAcrossAMove(Prng& r) {
    std::vector<Step> steps = AroundMove(r,
                                         {"tab SstMain 0", "until CmdErrInj visible 1 10000",
                                          "click CmdErrInj", "until FrmErrEcu visible 1 2000"},
                                         {"click FrmErrEcu.CmdErrInjCanc", "close FrmErrEcu"}, 20);
    steps.insert(steps.begin(),
                 Fault(0, QStringLiteral("error %1 %2").arg(r.Range(0, 31)).arg(r.Range(1, 3))));
    return steps;
}

// The Map page's samples cancelled around a move: a band chosen or a fuel's samples cleared.
std::vector<Step> MapCancelled(Prng& r) {
    const int kind = r.Range(0, 2);
    const QStringList act =
        kind == 0   ? QStringList{"until CmbShoRpm enabled 1 3000",
                                QStringLiteral("choose CmbShoRpm %1").arg(r.Range(0, 2))}
        : kind == 1 ? QStringList{"click CmdMapClrGas"}
                    : QStringList{"click CmdMapClrPet"};
    // A band change cancels both fuels' samples, petrol's first.
    const int command = kind == 2 || (kind == 0 && r.Percent(50)) ? 29 : 30;
    return AroundMove(r, {"tab SstMain 5"}, act, command);
}

// A recording of the viewer across a move: opened, the cable moved while it records, then
// kept or not and closed.
std::vector<Step> RecordingAcross(Prng& r) {
    const double moveMs = r.Range(300, 2500);
    const std::uint64_t d = r.Next();
    QStringList end{(d & 1) ? "answer Yes" : "answer No",
                    (d & 2) ? "file \"$TREE/SAMPLES/across.vfl\"" : "file cancel"};
    if (d & 4) {
        end << "click FrmView.OptRun(1)";
    }
    end << "close FrmView";
    return {Action(0, {"tab SstMain 0", "click CmdView", "until FrmView visible 1 5000",
                       QStringLiteral("wait %1").arg(moveMs + r.Range(500, 6000))}),
            Fault(moveMs, FarMoveText(r)), Action(moveMs + 1, end)};
}

} // namespace

const std::vector<ScenarioRow>& ScenarioTable() {
    static const std::vector<ScenarioRow> rows = {
        {"move.update-resume", UpdateResumed, true},
        {"move.errors-clear", ErrorsClearedAcrossAMove},
        {"move.map-cancel", MapCancelled},
        {"move.recording", RecordingAcross},
    };
    return rows;
}

// The image is 01.12 of 14/04/2011. An ECU of the same version and an earlier date is
// offered the update and has no leaning table to read; one of the image's date or later
// reads its own; one of another customer's words is the same project.
const std::vector<EcuKind>& EcuKinds() {
    static const std::vector<EcuKind> kinds = {
        {"day-older", "01.12 13/04/2011 LX735 SEQGAS T468", true},
        {"image", "01.12 14/04/2011 LX735 SEQGAS T468", false},
        {"day-newer", "01.12 02/09/2011 LX735 SEQGAS T468", false},
        {"other-words", "01.12 14/04/2011 LX735 GASSEQ T468", false},
    };
    return kinds;
}

const EcuKind& EcuKindNamed(const QString& name) {
    for (const EcuKind& kind : EcuKinds()) {
        if (name == QLatin1String(kind.name)) {
            return kind;
        }
    }
    return EcuKinds().front();
}

QStringList Reach(const ActionRow& row, Screen& screen) {
    QStringList lines;
    if (row.page != AnyPage && row.page != screen.page) {
        lines << QStringLiteral("tab SstMain %1").arg(row.page);
        screen.page = row.page;
    }
    if (row.compWindow && !screen.compWindow) {
        // The page's buttons take a moment after the tab is chosen.
        lines << "until CmdTableComp enabled 1 2000"
              << "click CmdTableComp";
        screen.compWindow = true;
    }
    return lines;
}

} // namespace explorer
