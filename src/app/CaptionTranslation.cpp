/*
 * Puts one language's texts on the main window and program captions on the other windows.
 * TranslateMainWindow switches the dictionary's language, keeping the old one when the choice is
 * not stored. It then ticks the language menu item, applies program texts and Qt's translation,
 * and, if a dictionary is loaded, walks the entries in a fixed order. Translator::Head maps
 * entries 0 to 70, the ECU error texts run from 72 to an end marker, and Translator::Tail maps the
 * entries after that marker. Each step writes its text into captions, tool tips, tabs or
 * ProgramContext::Texts.
 */
#include "app/CaptionTranslation.h"

#include "app/ProgramContext.h"
#include "support/ProgramTexts.h"
#include "ui/ControlBuilder.h"
#include "ui/TabStrip.h"

#include <QAction>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTableWidget>
#include <QTranslator>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace app {

namespace {

// Ends the ECU error texts; the Tail entries follow it.
const QString EndErrorMarker = QStringLiteral("[END_ERROR_ECU]");
constexpr int FirstErrorEntry = 72;
// With the loop running to 72 + 255 inclusive, 256 entries are searched for the marker before
// giving up.
constexpr int MaxErrorTexts = 255;

using Apply = std::function<void(const QString&)>;

// Applies the entries of one language to the window, one target list per entry.
class Translator {
public:
    // The tab strip is bound here through ui::Bind, the same call Named uses.
    Translator(QWidget& window, ProgramContext& context)
        : window_(window), context_(context), texts_(context.Texts),
          sstMain_(ui::Bind<ui::TabStrip>(window, "SstMain")) {}

    // Each step's index in the vector is its entry offset (Head from 0, Tail from marker + 1).
    // Inserting or removing a step shifts every later entry.
    std::vector<Apply> Head();
    std::vector<Apply> Tail();

private:
    // A control of the window's design or menus: one the window lacks stops the program.
    QObject* Named(const QString& name) { return &ui::Bind<QObject>(window_, name); }
    // Names are copied into the closure, so the step outlives the initializer list. Every named
    // control gets the same text.
    Apply Caption(std::initializer_list<const char*> names) {
        std::vector<QString> list(names.begin(), names.end());
        return [this, list](const QString& text) {
            for (const QString& name : list) {
                ui::SetCaption(Named(name), text);
            }
        };
    }
    // A caption of a control a page makes: the window alone has none.
    Apply PageCaption(const char* name) {
        // The control is looked up with FindControl each time the text is applied, rather than
        // bound through Named.
        return [this, name](const QString& text) {
            ui::SetCaption(ui::FindControl(window_, name), text);
        };
    }
    // One text for a pair: "Lambda" becomes "Lambda #1" and "Lambda #2".
    Apply Suffixed(const char* first, const char* second) {
        return [this, first, second](const QString& text) {
            ui::SetCaption(Named(first), text + " #1");
            ui::SetCaption(Named(second), text + " #2");
        };
    }
    Apply ToolTip(const char* name) {
        return [this, name](const QString& text) { ui::SetToolTip(Named(name), text); };
    }
    // The closure holds a reference, so target must outlive the step. The targets here live in
    // ProgramContext::Texts.
    static Apply Message(QString& target) {
        return [&target](const QString& text) { target = text; };
    }
    // Adds family[first] through family[last] inclusive, one step each: MsgTara 1..20 yields 20
    // steps. The caller's container must hold index last.
    static void AddMessages(std::vector<Apply>& steps, QString* family, int first, int last) {
        for (int n = first; n <= last; ++n) {
            steps.push_back(Message(family[n]));
        }
    }
    // View menu item and tab of the same page; the tab carries its key.
    Apply Page(int tab, const char* key) {
        // Page(2, "F5") with text "Live" captions menu item MnuViewTab2 "Live" and tab 2 "Live -
        // F5".
        return [this, tab, key](const QString& text) {
            ui::SetCaption(Named(ui::ArrayName("MnuViewTab", tab)), text);
            SetTab(tab, text + " - " + key);
        };
    }
    void SetTab(int tab, const QString& text) { sstMain_.setTabText(tab, text); }
    // The page's menu item is shown only while its tab is visible.
    void FollowTabVisibility(int tab) {
        ui::Bind<QAction>(window_, ui::ArrayName("MnuViewTab", tab))
            .setVisible(sstMain_.isTabVisible(tab));
    }

    QWidget& window_;
    ProgramContext& context_;
    MessageTexts& texts_;
    ui::TabStrip& sstMain_;
};

std::vector<Apply> Translator::Head() {
    std::vector<Apply> steps;
    // Entry 0 is also kept as AppTitle. The window title adds ReleaseText after it.
    steps.push_back([this](const QString& text) {
        texts_.AppTitle = text;
        window_.setWindowTitle(text + " - " + ReleaseText);
    });
    steps.push_back(Caption({"MnuFileLoadConf"}));
    steps.push_back(Caption({"MnuFileSaveConf"}));
    steps.push_back(Caption({"MnuFileEsc"}));
    steps.push_back(Caption({"MnuView"}));
    steps.push_back(Page(2, "F5"));
    steps.push_back(Page(3, "F6"));
    // Entry 7 also brings the menu items of tabs 5 and 4 in line with their tabs. Tab 4's own
    // caption comes later, in Tail.
    steps.push_back([this, map = Page(5, "F8")](const QString& text) {
        map(text);
        FollowTabVisibility(5);
        FollowTabVisibility(4);
    });
    steps.push_back(Page(0, "F2"));
    steps.push_back(Page(1, "F3"));
    steps.push_back(Caption({"MnuPjct"}));
    steps.push_back(Caption({"MnuDevice"}));
    steps.push_back(Caption({"MnuLng"}));
    for (const char* name : {"LblInjTPetrol", "LblInjTGas", "LblInjCmb", "LblParRpm",
                             "FrmParametri", "LblParTmpVap", "LblParTmpGas"}) {
        steps.push_back(Caption({name}));
    }
    steps.push_back(Caption({"LblParGradi(0)", "LblParGradi(1)"}));
    steps.push_back(Caption({"LblParPressure"}));
    steps.push_back(Caption({"LblParBar"}));
    steps.push_back(Suffixed("LblParLambda(0)", "LblParLambda(1)"));
    steps.push_back(Caption({"LblParLambdaMv(0)"}));
    steps.push_back(Caption({"LblSupVoltage"}));
    steps.push_back(Message(texts_.MsgConfig[1]));
    steps.push_back(Message(texts_.GridHeader15));
    AddMessages(steps, texts_.MsgLive.data(), 1, 3);
    AddMessages(steps, texts_.MsgUpdate.data(), 1, 6);
    steps.push_back(Message(texts_.MsgMod[1]));
    steps.push_back(Message(texts_.MsgComError));
    steps.push_back(Message(texts_.MsgMod[2]));
    steps.push_back(Message(texts_.MsgConfig[2]));
    steps.push_back(Message(texts_.MsgConfirm));
    steps.push_back(Message(texts_.MsgMod[3]));
    steps.push_back(Caption({"CmdCalStart"}));
    AddMessages(steps, texts_.MsgTara.data(), 1, 20);
    // Empty steps keep unused entries 64 and 70 in place, so the entries after them stay aligned.
    steps.push_back([](const QString&) {}); // 64: not used
    AddMessages(steps, texts_.MsgTara.data(), 21, 25);
    steps.push_back([](const QString&) {}); // 70: not used
    return steps;
}

std::vector<Apply> Translator::Tail() {
    std::vector<Apply> steps;
    steps.push_back(Message(texts_.MsgLive[4]));
    for (const char* name : {"CkbeV_01", "CkbeV_02", "CkbKey", "CkbStatoAlim", "CkbStatoEcu"}) {
        steps.push_back(ToolTip(name));
    }
    for (const char* name :
         {"LblFrmSwitch", "LblSwtchRpm", "LblShoRpm", "LblSwtchTemp", "LblSwtchDelay",
          "LblSwtchForce", "LblSwtchSeq", "LblFrmTyp", "LblTypFuel", "OptTypFuel(0)",
          "OptTypFuel(1)", "LblSwtchCilindri", "LblSwtchBobine", "LblFrmSensor"}) {
        steps.push_back(Caption({name}));
    }
    steps.push_back(Caption({"LblTypGLS", "LblTypInj"}));
    for (const char* name : {"LblEmptyGas", "LblSwtchPres", "LblSwtchPressDelay", "CmdTpyGLS",
                             "CmdTpyInj", "LblFrmOption"}) {
        steps.push_back(Caption({name}));
    }
    steps.push_back(Caption({"LblSwtchLambda", "LblSwtchLambdaBis"}));
    steps.push_back(Caption({"CmdReserVar"}));
    steps.push_back(Caption({"CmdExpert(0)"}));
    steps.push_back(Caption({"TxtGasMod"}));
    steps.push_back(Caption({"TxtPetrolMod", "TxtMapPetrol"}));
    // This entry empties the frame's caption and goes to MsgConfig[3] instead.
    steps.push_back([this](const QString& text) {
        ui::SetCaption(Named("FrmModPnt"), QString());
        texts_.MsgConfig[3] = text;
    });
    for (const char* name : {"LblPlace", "LblMul", "FrmModLine", "LblAlfa", "LblOffset"}) {
        steps.push_back(Caption({name}));
    }
    steps.push_back(Caption({"TxtMapPressure", "LblCalPres"}));
    for (const char* name :
         {"FrmMapTuning", "CmdMapRead", "ChkAbilAcqVacum", "CmdMapCompute", "CmdMapClrGas",
          "CmdMapClrPet", "CmdShpMapMod", "LblMapPetrol", "LblMapGas", "LblCalVacuum",
          "LblCalInjTp", "LblCalInjTg", "LblCalTempVap", "LblCalTempGas"}) {
        steps.push_back(Caption({name}));
    }
    steps.push_back(Suffixed("LblCalLambda", "LblCalLambda2"));
    AddMessages(steps, texts_.MsgTara.data(), 26, 30);
    steps.push_back(Message(texts_.MsgConfig[4]));
    steps.push_back(Caption({"LblCompAttiva"}));
    steps.push_back(Caption({"LblEmulAttiva"}));
    // Tab 4 gets its text with key F7 here; its menu item is not touched.
    steps.push_back([this](const QString& text) { SetTab(4, text + " - F7"); });
    steps.push_back([this](const QString& text) {
        // The table takes ownership of the new item, and Qt deletes the item it replaces at (0,
        // 0).
        ui::Bind<QTableWidget>(window_, "GrdTitolo").setItem(0, 0, new QTableWidgetItem(text));
    });
    steps.push_back(PageCaption("LblFrmRPM"));
    steps.push_back(ToolTip("CmdService"));
    AddMessages(steps, texts_.MsgConfig.data(), 5, 9);
    steps.push_back(Caption({"LblAbilEmula"}));
    steps.push_back(Caption({"LblSonda1", "LblSonda1Bis"}));
    steps.push_back(Caption({"LblSonda2", "LblSonda2Bis"}));
    for (const char* name :
         {"LblRitardo", "LblAnte", "LblPost", "LblEmulLevAlto", "LblEmulLevBasso", "LblLambdaOut1",
          "LblLambdaOut2", "LblTabSoglie", "LblHelpTabDelay", "LblAbsPres"}) {
        steps.push_back(Caption({name}));
    }
    AddMessages(steps, texts_.MsgEmula.data(), 1, 7);
    steps.push_back(Caption({"LblFiltro"}));
    return steps;
}

using support::ProgramText;

// Captions by window and control name.
const struct {
    const char* window;
    const char* name;
    ProgramText text;
} ProgramCaptions[] = {
    {"FrmUpdate", "CmdUpdate", ProgramText::Next},
    {"FrmUpdate", "CmdEsc", ProgramText::Esc},
    {"FrmService", "CmdErase", ProgramText::Erase},
    {"FrmLX735", "CmdCalCancel", ProgramText::Cancel},
    {"FrmLX735", "CmdModOpen", ProgramText::Open},
    {"FrmLX735", "CmdModSave", ProgramText::Save},
    {"FrmLX735", "CmdReset", ProgramText::Reset},
    {"FrmLX735", "CmdResetLine", ProgramText::Reset},
    {"FrmLX735", "CmdMapOpen", ProgramText::Open},
    {"FrmLX735", "CmdMapSave", ProgramText::Save},
    {"FrmLX735", "CmdComputeModl(0)", ProgramText::Compute},
    {"FrmLX735", "CmdTableComp", ProgramText::Compensation},
    {"FrmLX735", "CmdService", ProgramText::Service},
    {"FrmView", "CmdUp", ProgramText::ViewUp},
    {"FrmView", "CmdDw", ProgramText::ViewDown},
    {"FrmView", "CmdReset", ProgramText::Reset},
    {"FrmView", "OptRun(0)", ProgramText::ViewRun},
    {"FrmView", "OptRun(1)", ProgramText::ViewStop},
    {"FrmView", "CmdOpen", ProgramText::Open},
    {"FrmView", "CmdReload", ProgramText::ViewReload},
    {"FrmView", "CmdSaveLogOsc", ProgramText::Save},
    {"FrmView", "CmdEsporta", ProgramText::ViewExport},
    {"FrmView", "Frame1", ProgramText::ViewSetting},
    {"FrmView", "CmdEscSet", ProgramText::Esc},
    {"FrmView", "Frame2", ProgramText::ViewCylCoilFrame},
    {"FrmView", "Label1", ProgramText::ViewCylinder},
    {"FrmView", "Label2", ProgramText::ViewCoil},
    {"FrmView", "CmdEscCylCoil", ProgramText::Esc},
};

// The first control of that name inside window, not inside another window it owns.
QObject* OwnControl(QObject& parent, const QString& name) {
    // Depth first in child order. A child widget that is a window is skipped along with everything
    // beneath it, so a dialog the window owns keeps its own captions.
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow()) {
            continue;
        }
        if (child->objectName() == name) {
            return child;
        }
        if (QObject* found = OwnControl(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The view's check boxes name the channels; the settings file keys its blocks by the
// English captions, never by these.
constexpr int ViewChannels = 8;

// Qt's own texts (message-box buttons, file dialogs) from Qt's translations folder. A
// language Qt has no file for, or a missing file, leaves Qt's English.
const struct {
    const char* languageName;
    const char* code;
} QtLanguages[] = {{"Italiano", "it"}, {"Italian", "it"}};

void FollowQtLanguage(const QString& languageName) {
    // Kept across calls so the previous translator is removed and deleted before a new one goes
    // in. At most one is installed at a time, and the QPointer clears itself if the translator is
    // destroyed elsewhere.
    static QPointer<QTranslator> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    for (const auto& [name, code] : QtLanguages) {
        // The match ignores case; the first matching row decides.
        if (languageName.compare(QLatin1String(name), Qt::CaseInsensitive) != 0) {
            continue;
        }
        auto translator = std::make_unique<QTranslator>(app);
        if (translator->load(QStringLiteral("qtbase_") + code,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator.get())) {
            // On a failed load or install, the unique_ptr deletes the translator and none is
            // installed.
            installed = translator.release();
        }
        return;
    }
}

// Walks MnuLngT0, MnuLngT1 and so on until a name gives no action. Only the item whose index
// equals language is ticked.
void CheckLanguageItem(QWidget& window, qint16 language) {
    for (int i = 0;; ++i) {
        auto* item = qobject_cast<QAction*>(ui::FindControl(window, ui::ArrayName("MnuLngT", i)));
        if (!item) {
            break;
        }
        item->setChecked(i == language);
    }
}

} // namespace

// Controls the window lacks are skipped. The check boxes ChkSignal0..7 take the consecutive texts
// from ViewChannel0 on.
void TranslateProgramCaptions(QWidget& window) {
    for (const auto& [owner, name, text] : ProgramCaptions) {
        if (window.objectName() != QLatin1String(owner)) {
            continue;
        }
        if (QObject* control = OwnControl(window, QLatin1String(name))) {
            ui::SetCaption(control, support::Text(text));
        }
    }
    for (int c = 0; c < ViewChannels; ++c) {
        if (QObject* box = OwnControl(window, ui::ArrayName("ChkSignal", c))) {
            ui::SetCaption(box, support::Text(ProgramText(int(ProgramText::ViewChannel0) + c)));
        }
    }
}

bool DictionaryLoaded(const support::ClsLingue& lingue) {
    // Loaded means more than one entry, or a first entry with text.
    return lingue.UboundVoci() > 0 || !lingue.VoceDizionario(0, 0).isEmpty();
}

TranslationResult TranslateMainWindow(QWidget& window, ProgramContext& context, qint16 language,
                                      QString* notStored) {
    support::ClsLingue& lingue = context.ObjLingue;
    // A language outside the dictionary's range falls back to 0.
    if (language < 0 || language > lingue.UboundLingue()) {
        language = 0;
    }
    if (lingue.IdLingua() != language) {
        QString why;
        // The call's result is judged by reading IdLingua back, not by a return value.
        lingue.IdLingua(language, &why);
        // A choice that is not stored would be lost at the next start and leave the texts
        // read by number in the old language: the language stays as it is.
        if (lingue.IdLingua() != language) {
            if (notStored) {
                *notStored = why.isEmpty() ? QStringLiteral("the file is missing") : why;
            }
            // Falling back to the language in force keeps the menu tick and the texts on what is
            // stored.
            language = lingue.IdLingua();
        }
    }
    CheckLanguageItem(window, language);
    support::ApplyProgramTexts(lingue);
    FollowQtLanguage(lingue.NomeLingua(language));
    TranslateProgramCaptions(window);
    // Without a dictionary, only the program texts and Qt's translation change.
    if (!DictionaryLoaded(lingue)) {
        // The design's placeholder caption would stand otherwise.
        context.Texts.AppTitle = QStringLiteral("LX735 Sequential Gas Injection");
        window.setWindowTitle(context.Texts.AppTitle + " - " + ReleaseText);
        return TranslationResult::Done;
    }

    Translator translator(window, context);
    // Every step reads from the chosen language, entry by entry.
    const auto entry = [&](int n) { return lingue.VoceDizionario(language, qint16(n)); };
    int n = 0;
    for (const Apply& apply : translator.Head()) {
        apply(entry(n++));
    }

    // Entry 71 heads the error texts; the texts run from 72 up to the end marker.
    QStringList errors;
    int marker = -1;
    // Every text before the marker is collected. Entry 71 itself is never read.
    for (int k = FirstErrorEntry; k <= FirstErrorEntry + MaxErrorTexts; ++k) {
        const QString text = entry(k);
        if (text == EndErrorMarker) {
            marker = k;
            break;
        }
        errors.append(text);
    }
    // Head has already been applied here. Without a marker, the error texts are emptied and Tail
    // is not applied.
    if (marker < 0) {
        context.Texts.EcuErrorTexts.clear();
        return TranslationResult::NoErrorMarker;
    }
    context.Texts.EcuErrorTexts = errors;

    // Tail therefore moves with the number of error texts: a marker at 100 makes entry 101 its
    // first.
    n = marker + 1;
    for (const Apply& apply : translator.Tail()) {
        apply(entry(n++));
    }
    return TranslationResult::Done;
}

} // namespace app
