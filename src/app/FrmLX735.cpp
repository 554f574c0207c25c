/*
 * Builds the program's main window and runs its three timers. The constructor creates the designed
 * controls, binds the ones it reuses, builds the menus and wires the timers. timer1 runs the link
 * and page tick and resets its own wait to the next deadline. timer2 runs the poll and the quit
 * handling, and timer3 forwards to the page services every 250 ms. Show runs Form_Load before the
 * window appears; EnableTimers then hooks the link's callbacks and starts timer1 and timer2. A
 * user close goes through RequestQuit, and Unload stops the link and timers step by step, then
 * closes for good.
 */
#include "app/FrmLX735.h"

#include "app/CaptionTranslation.h"
#include "app/LablesFile.h"
#include "app/LinkLogRestart.h"
#include "app/MainControls.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "ecudata/ParamRecords.h"
#include "ecudata/RecordTables.h"
#include "link/LinkStateMachine.h"
#include "link/RxTxLog.h"
#include "platform/FtdiDriver.h"
#include "support/Clock.h"
#include "support/Colors.h"
#include "support/Cursor.h"
#include "support/FileRoutines.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "support/UCtrlBar.h"
#include "ui/ControlBuilder.h"
#include "ui/TabStrip.h"
#include "ui/TextCell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

namespace {

// The link timer sleeps to the link's next deadline, but never longer than this (what
// no hook wakes, it still finds soon), and off-line it ticks at this pace.
constexpr int MaxPumpSleepMs = 100;
// 80 000 µs is 80 ms, below MaxPumpSleepMs, so off-line ticks come sooner than the cap.
constexpr double OffLineTickUsec = 80000;

} // namespace

namespace {

constexpr int ComItems = 9; // "  COM1" .. "  COM 9"
constexpr int Injectors = 8;
const QString DictionaryError = QStringLiteral("Dictionary error: ");

// Used between the unload's steps, so the events each step queues are handled before the next step
// starts.
void PumpEvents() {
    QCoreApplication::processEvents();
}

QAction* AddItem(QMenu& menu, const QString& name, const QString& caption, bool checkable = false) {
    QAction* item = menu.addAction(caption);
    item->setObjectName(name);
    item->setCheckable(checkable);
    return item;
}

QMenu* AddMenu(QMenuBar& bar, const QString& name, const QString& caption) {
    QMenu* menu = bar.addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

QMenu* AddSubmenu(QMenu& menu, const QString& name, const QString& caption) {
    QMenu* sub = menu.addMenu(caption);
    sub->setObjectName(name);
    return sub;
}

// The ECU images as they stand before the first read.
void StoreDefaultImages(ecudata::EcuImages& images) {
    ecudata::Mem1Rec& m1 = images.Mem1Data;
    m1.Rpm = m1.PressGas = m1.Press2 = m1.Lambda1 = 0;
    m1.StatusKey = m1.StatusEv1 = m1.StatusEv2 = m1.StatusKeyHigh = 0;
    m1.Level1 = m1.Level2 = m1.Temp = m1.Temp1 = m1.Supply = 0;
    m1.LevelLamps = 0;
    m1.Lambda2 = m1.LambdaOut1 = m1.LambdaOut2 = 0;

    ecudata::Mem2Rec& m2 = images.Mem2Data;
    m2.ModeReq = m2.FuelState = m2.EcuRunState = 0;
    m2.HoursGas = m2.HoursBenz = 0.0;
    m2.Flags = 0;
    m2.SwitchRpmPeriod = 75.0;

    ecudata::Mem3Rec& m3 = images.Mem3Data;
    m3.Bobine = 4;
    m3.Cilindri = 4;
    m3.SwitchTemp = 50.0;
    m3.SwitchRpm = 0.0;
    m3.InjType = 0;
    m3.FuelType = 0;
    m3.InjTime = 3000.0;
    m3.InjPwm1 = 28.0;
    m3.InjPwm2 = 24.0;
    m3.CylState.fill(1);
    m3.CylTime.fill(0.0);
    m3.LevelType = 0;
    m3.Param121 = 0;
    m3.SwitchDrect = 0;
    m3.SwitchSeq = 0;
    m3.Isteresi = 300;
    m3.SwitchDelay = 10.0;
    m3.Param152 = 900;
    m3.Param156 = 1200;
    m3.SwitchForce = 300.0;
    m3.LambdaSwitch = 0;
    m3.EndGasPress = 500.0;
    m3.DelayPress = 1.0 / 10.0;
    m3.ExpertFlags = 1;
    m3.EmptyGas = 1;
    m3.MaxPowerSoh = 0;
    m3.TypSensTemp = 0;
    m3.TypSensMap = 0;
    m3.BadBit = 0;
}

} // namespace

FrmLX735::FrmLX735(ProgramContext& context, PageServices& services)
    : Timer1Busy(context.Ticks.Timer1), Timer2Busy(context.Ticks.Timer2), ctx_(context),
      services_(services) {
    setObjectName("FrmLX735");
    setWindowTitle("%Titolo%");
    auto* client = new QWidget(this);
    client->setObjectName("FrmLX735Client");
    setCentralWidget(client);
    sstMain_ = BuildMainControls(*client);
    BindControls(*client);
    BindDeveloperView();
    BuildMenus();
    client->installEventFilter(this);
    // The hot keys work whichever control of the window has the keyboard.
    qApp->installEventFilter(this);

    // timer1 starts at 1 ms with a precise timer; ScheduleTimer1 then stretches its interval to
    // the next deadline, between 1 and 100 ms.
    timer1_.setTimerType(Qt::PreciseTimer);
    timer1_.setInterval(1);
    timer2_.setInterval(14);
    timer3_.setInterval(250);
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    timer2_.OnTimeout([this] { Timer2_Timer(); });
    timer3_.OnTimeout([this] { services_.Timer3Tick(); });
    // Tab changes made before the load ends, or by the program while settingTab_ is set, are not
    // taken as clicks.
    connect(sstMain_, &ui::TabStrip::currentChanged, this, [this] {
        if (loaded_ && !settingTab_) {
            SstMain_Click();
        }
    });
}

// Clears both link callbacks, which capture this window, so the link no longer holds calls into
// it.
FrmLX735::~FrmLX735() {
    ctx_.Comm().OnWork(nullptr);
    ctx_.Comm().OnLiveLost(nullptr);
}

void FrmLX735::BindControls(QWidget& client) {
    statusCells_ = ui::BindArray<ui::TextCell>(client, "TxtStatusBar", 0, 3);
    cmdBarBack_ = &ui::Bind<QWidget>(client, "CmdBarBack");
    frmParametri_ = &ui::Bind<QWidget>(client, "FrmParametri");
    cmdParametri_ = &ui::Bind<QWidget>(client, "CmdParametri");
    frmPrincipe_ = &ui::Bind<QWidget>(client, "FrmPrincipe");
    lblCalMsg_ = &ui::Bind<QLabel>(client, "LblCalMsg");
    shpCalStep_ = ui::BindArray<QWidget>(client, "ShpCalStep", 0, 2);
    cmbSwtchLambda_ = &ui::Bind<QWidget>(client, "CmbSwtchLambda");
    // The control to focus for each tab, by tab index. Tabs 3 and 4 have none until SetTabFocus
    // sets one.
    tabFocus_ = {&ui::Bind<QWidget>(client, "TxtInjTimePet", 0),
                 &ui::Bind<QWidget>(client, "CmdTpyGLS"),
                 &ui::Bind<QWidget>(client, "CmdCalStart"),
                 nullptr,
                 nullptr,
                 &ui::Bind<QWidget>(client, "CmdMapRead")};
}

void FrmLX735::SetTabFocus(int tab, QWidget& control) {
    // at() throws std::out_of_range for a tab index outside the list.
    tabFocus_.at(size_t(tab)) = &control;
}

void FrmLX735::BuildMenus() {
    QMenuBar& bar = *menuBar();
    QMenu* file = AddMenu(bar, "MnuFile", "&File");
    connect(AddItem(*file, "MnuFileLoadConf", "Load configuration"), &QAction::triggered, this,
            [this] { MnuFileLoadConf_Click(); });
    connect(AddItem(*file, "MnuFileSaveConf", "Save configuration"), &QAction::triggered, this,
            [this] { MnuFileSaveConf_Click(); });
    file->addSeparator();
    connect(AddItem(*file, "MnuFileEsc", "&Esc"), &QAction::triggered, this,
            [this] { MnuFileEsc_Click(); });

    QMenu* view = AddMenu(bar, "MnuView", "&View");
    const char* pages[] = {"General", "Configuration", "Calibration", "Modeling", "Lambda", "Map"};
    const Qt::Key keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8};
    // Six pages on F2, F3 and F5 to F8 (F4 is skipped); item i opens tab i through
    // MnuViewTab_Click.
    for (int i = 0; i < 6; ++i) {
        QAction* item = AddItem(*view, ui::ArrayName("MnuViewTab", i), pages[i]);
        item->setShortcut(QKeySequence(keys[i]));
        connect(item, &QAction::triggered, this, [this, i] { MnuViewTab_Click(i); });
        mnuViewTab_.append(item);
    }

    QMenu* project = AddMenu(bar, "MnuPjct", "&Project");
    mnuDevice_ = AddSubmenu(*project, "MnuDevice", "De&vice");
    mnuOffLine_ = AddItem(*mnuDevice_, "MnuOffLine", "OFFLINE", true);
    connect(mnuOffLine_, &QAction::triggered, this, [this] { MnuOffLine_Click(); });
    mnuSearcCom_ = AddItem(*mnuDevice_, "MnuSearcCom", "SEARCH COM");
    connect(mnuSearcCom_, &QAction::triggered, this, [this] { MnuSearcCom_Click(); });
    mnuDevice_->addSeparator();
    // Only USB (index 0) and COM1 (index 1) are added here. LoadDevComItems appends COM2 to COM9
    // after them, so each list index matches its port number.
    for (const auto& [index, caption] : {std::pair{0, "  USB"}, std::pair{1, "  COM1"}}) {
        QAction* item = AddItem(*mnuDevice_, ui::ArrayName("MnuDevCom", index), caption, true);
        connect(item, &QAction::triggered, this, [this, i = index] { MnuDevCom_Click(i); });
        mnuDevCom_.append(item);
    }
    mnuLng_ = AddSubmenu(*project, "MnuLng", "&Language");
    // The built-in language item, index 0. LoadLanguageMenu renames it and adds one item for each
    // further dictionary language.
    QAction* first = AddItem(*mnuLng_, ui::ArrayName("MnuLngT", 0), "LINGUA - ...", true);
    connect(first, &QAction::triggered, this, [this] { MnuLngT_Click(0); });
    mnuLngT_.append(first);

    QMenu* info = AddMenu(bar, "MnuInfo", "&?");
    QAction* help = AddItem(*info, "MnuInfoHelp", "Help");
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [this] { MnuInfoHelp_Click(); });
    connect(AddItem(*info, "MnuInfoAbout", "&About"), &QAction::triggered, this,
            [this] { MnuInfoAbout_Click(); });
}

QObject* FrmLX735::Control(const QString& name) {
    return ui::FindControl(*this, name);
}

QWidget* FrmLX735::Page(int tab) {
    return sstMain_->widget(tab);
}

void FrmLX735::Show() {
    Form_Load();
    show();
}

void FrmLX735::EnableTimers() {
    // Does nothing once Unload has begun, so the timers and hooks are not started again.
    if (unloaded_) {
        return;
    }
    // Any link work wakes timer1 at once, instead of letting it wait out a stretched interval.
    ctx_.Comm().OnWork([this] { WakeTimer1(); });
    // Emptied the moment the live record is lost, not at the next poll tick: the tick
    // may stand behind the exchange that found the ECU silent for its every resend.
    ctx_.Comm().OnLiveLost([this] { services_.LiveLost(); });
    timer1_.start();
    timer2_.start();
}

void FrmLX735::WakeTimer1() {
    // Inside a tick the next one is chosen when the tick ends.
    if (timer1_.isActive() && !Timer1Busy && timer1_.interval() > 1) {
        timer1_.start(1);
    }
}

void FrmLX735::ScheduleTimer1() {
    if (!timer1_.isActive()) {
        return;
    }
    const double now = support::GetTimeUsec();
    double due = std::min(comm::NextStepDueUsec(ctx_.Comm()), NextStatusStepUsec(now));
    if (ctx_.Comm().ComState() == COM_STOP) {
        // Off-line each tick watches the USB cables and takes pending edits in.
        due = std::min(due, now + OffLineTickUsec);
    }
    // Worked example: now at 1 000 000 µs and the earliest step due at 1 004 300 µs gives
    // ceil(4.3) = 5 ms. A due time already past is clamped to 1 ms, and one 2 s away is clamped to
    // 100 ms.
    const double waitMs = std::ceil((due - now) / 1000.0);
    const int interval = static_cast<int>(std::clamp(waitMs, 1.0, double(MaxPumpSleepMs)));
    if (timer1_.interval() != interval) {
        timer1_.setInterval(interval);
    }
}

void FrmLX735::Form_Load() {
    support::CursorOverride hourglass(Qt::WaitCursor);
    ecudata::EcuImages& images = ctx_.Images;
    ecudata::EcuRequests& requests = ctx_.Requests;
    const QString& folder = ctx_.AppFolder;
    const QString& decimalSep = ctx_.DecimalSep;

    // Two bar arrays, petrol and gas. Each bar in them gets maximum 21, step 1 and its array's bar
    // colour.
    for (const auto& [array, color] :
         {std::pair{"InjPetBar", 0x000000u}, std::pair{"InjGasBar", 0xFFFF00u}}) {
        for (support::UCtrlBar* bar :
             ui::BindArray<support::UCtrlBar>(*this, array, 0, Injectors)) {
            qint16 maxVal = 21;
            qint16 stepVal = 1;
            bar->Configura(maxVal, 0, stepVal, support::ColorButtonFace, color, 0);
        }
    }
    ApplyLablesMainPage(*this, LablesPath(folder));
    ApplyLablesStatusBar(*this, LablesPath(folder));

    if (support::IsFilePresent(folder + "/LNG/ico.img")) {
        setWindowIcon(QIcon(folder + "/LNG/ico.img"));
    }
    for (const auto& [name, file] :
         {std::pair{"ImgLogo", "/LNG/img2.img"}, std::pair{"ImgLogoS", "/LNG/img3.img"}}) {
        auto& image = ui::Bind<QLabel>(*this, name);
        if (support::IsFilePresent(folder + file)) {
            image.setScaledContents(true);
            image.setPixmap(QPixmap(folder + file));
        }
    }

    LoadLanguageMenu();
    ApplyTranslation(ctx_.ObjLingue.IdLingua());
    LoadDevComItems();
    // The cables attached at the start are no change: the watch restarts the link only
    // when one is plugged in or pulled out later.
    qint32 cables = 0;
    // If the listing fails, UsbDeviceCount keeps its previous value.
    if (ctx_.Comm().Ftdi().FT_ListDevices(cables) == platform::FT_OK) {
        UsbDeviceCount = cables;
    }

    TabStripHeight = ui::HeightTwips(*sstMain_);
    CheckTab();

    // Every block is marked to be read and the first read is flagged as pending; the init notice
    // shows while that flag stands.
    requests.ReqReadMem1 = requests.ReqReadMem2 = requests.ReqReadMem3 = true;
    requests.ReqReadEmus = requests.ReqReadTblCor = requests.ReqReadComp = true;
    requests.ReqReadDcol = true;
    // The first error read thus comes 102 identified ticks after the load.
    requests.PollCountdown = {3, 7, 17, 23, 53, 101};
    requests.FirstReadPending = true;
    requests.RefreshPending = true;

    // IstanzaInj takes the cylinder count the images hold before StoreDefaultImages, further down,
    // sets it to 4.
    int cilindri = images.Mem3Data.Cilindri;
    services_.IstanzaInj(cilindri);
    DisponiFrmMain();
    ecudata::ResetMemToWrite(images);
    ctx_.Tables.TblGasLevel = {ecudata::BuiltInGasLevelRow()};
    images.Mem3Data.LevelType = 0;
    StoreDefaultImages(images);
    ecudata::LoadGasLevelTbl(ctx_.Tables, folder, decimalSep);
    ecudata::LoadInjTypeTbl(ctx_.Tables, folder, decimalSep, ctx_.Scale.K_Time_Pwm_us);
    ecudata::LoadLambdaTbl(ctx_.Tables, folder, decimalSep, ctx_.Texts.GridHeader15);
    services_.RiempiCmbSwtch();

    services_.InizVarMap();
    services_.DrawGridMap();
    services_.LoadPointLabelsMap();
    services_.InizVarMod();
    services_.DrawGridMod();
    services_.DisponiMatriceModDefault();
    bool redraw = false;
    services_.PlottaMatricePuntiMod(redraw);
    services_.AggiornaStatoPuntoMod();
    services_.DrawRefLineMod();
    services_.DeselezionaPuntiMod();

    images.EmulaBlkData.fill(0);
    services_.InitEmulaGrids();
    ctx_.FirmwareFilePath = folder + "/BIN/TarvencoInj468.frh";
    PrepareInitSplash();

    const QSize frameExtra = frameGeometry().size() - size();
    // The window's outer size is 10920 x 8580 twips. The frame's own size is taken off, so the
    // whole window, frame included, has that size.
    resize(QSize(ui::ToPixels(10920), ui::ToPixels(8580)) - frameExtra);
    RestartLinkLogOnce();
    if (ctx_.Comm().FlagLogPoint()) {
        StartLogPoint();
    }
    support::CenterForm(*this);
    LampBlinkPeriod = 1e3 * 200;
    // Only from here do tab changes count as clicks, and Form_Activate checks the dictionary.
    loaded_ = true;
}

void FrmLX735::LoadLanguageMenu() {
    const support::ClsLingue& lingue = ctx_.ObjLingue;
    if (!DictionaryLoaded(lingue)) {
        return; // the built-in item stays
    }
    // Item 0 exists already from BuildMenus. Items 1 to UboundLingue are created here, so mnuLngT_
    // index equals the language number. Every item is then shown and named after its language.
    for (int i = 0; i <= lingue.UboundLingue(); ++i) {
        if (i > 0) {
            QAction* item = AddItem(*mnuLng_, ui::ArrayName("MnuLngT", i), QString(), true);
            connect(item, &QAction::triggered, this, [this, i] { MnuLngT_Click(i); });
            mnuLngT_.append(item);
        }
        mnuLngT_[i]->setVisible(true);
        mnuLngT_[i]->setText(lingue.NomeLingua(qint16(i)));
    }
}

void FrmLX735::ApplyTranslation(qint16 language) {
    QString notStored;
    const TranslationResult result = TranslateMainWindow(*this, ctx_, language, &notStored);
    portNotice_.width = -1; // the port-open reason is told again in the new language
    if (!notStored.isEmpty()) {
        support::MsgBox(support::Text(support::ProgramText::LanguageNotSaved)
                            .arg(ctx_.ObjLingue.PathAttualeLingua(), notStored),
                        support::vbExclamation, ctx_.Texts.AppTitle);
    }
    // The missing-marker error is told once per run, however many times the language changes.
    if (result == TranslationResult::NoErrorMarker && !errorMarkerReported_) {
        errorMarkerReported_ = true;
        ReportDictionaryError(language);
    }
}

void FrmLX735::LoadDevComItems() {
    // COM2 to COM9 are appended after USB and COM1, so mnuDevCom_[n] is port n for 1 to 9, and 0
    // is USB.
    for (int i = 2; i <= ComItems; ++i) {
        QAction* item = AddItem(*mnuDevice_, ui::ArrayName("MnuDevCom", i),
                                "  COM " + QString::number(i), true);
        connect(item, &QAction::triggered, this, [this, i] { MnuDevCom_Click(i); });
        mnuDevCom_.append(item);
    }
    // A port number outside the menu (a hand-edited settings file) checks nothing.
    const ClsComm& comm = ctx_.Comm();
    if (comm.UsbCom()) {
        mnuDevCom_[0]->setChecked(true);
    } else if (comm.ComPort() >= 1 && comm.ComPort() <= ComItems) {
        mnuDevCom_[comm.ComPort()]->setChecked(true);
    }
    // With SoloUSB set, the search item and every COM item are hidden, leaving only USB and
    // OFFLINE.
    const bool comPorts = !ctx_.Scale.SoloUSB;
    mnuSearcCom_->setVisible(comPorts);
    for (int i = 1; i < mnuDevCom_.size(); ++i) {
        mnuDevCom_[i]->setVisible(comPorts);
    }
}

void FrmLX735::RestartLinkLogOnce() {
    QString why;
    // A failure is told in a box naming the log path and the reason, and the load goes on.
    if (!RestartLinkLog(ctx_.AppFolder, ctx_.Texts.AppTitle, &why)) {
        support::MsgBox(support::Text(support::ProgramText::LinkLogNotWritten)
                            .arg(comm::RxTxLogPath(ctx_.AppFolder), why),
                        support::vbExclamation, ctx_.Texts.AppTitle);
    }
}

void FrmLX735::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // From the event loop: an activation delivered while the window is being shown
        // must not open a box before the timers run (the link and its splash would wait
        // behind it).
        support::RunLater(*this, 0, [this] { OnActivationChanged(isActiveWindow()); });
    }
    QMainWindow::changeEvent(event);
}

void FrmLX735::OnActivationChanged(bool active) {
    if (!active) {
        // Losing the focus to the dictionary box must not re-open the box on return.
        deactivatedByOwnBox_ = dictionaryBoxOpen_;
        return;
    }
    Form_Activate();
}

void FrmLX735::Form_Activate() {
    // std::exchange reads and clears the flag in one step. The first activation after a
    // deactivation caused by the dictionary box is skipped, and the next one checks again.
    if (!loaded_ || dictionaryBoxOpen_ || std::exchange(deactivatedByOwnBox_, false)) {
        return;
    }
    const qint16 n = support::FindLinguaMismatch(ctx_.ObjLingue);
    // -1 means no mismatch was found; any other index is the language to report.
    if (n > -1) {
        ReportDictionaryError(n);
    }
}

void FrmLX735::ReportDictionaryError(qint16 language) {
    // The flag stands while the box is open, so Form_Activate opens no second box, and a
    // deactivation meanwhile is recorded as caused by this box.
    dictionaryBoxOpen_ = true;
    support::MsgBox(DictionaryError + ctx_.ObjLingue.NomeLingua(language) + "\n" +
                        QDir::toNativeSeparators(ctx_.ObjLingue.PathDizionario()),
                    support::vbCritical, ctx_.Texts.AppTitle);
    dictionaryBoxOpen_ = false;
}

void FrmLX735::closeEvent(QCloseEvent* event) {
    // A close the user asks for is refused and turned into RequestQuit. Only the close Unload
    // makes, after setting closingByProgram_, goes through.
    if (closingByProgram_) {
        event->accept();
        return;
    }
    event->ignore();
    RequestQuit();
}

void FrmLX735::TakeNoMoreInput() {
    setEnabled(false);
    // Every action is disabled one by one, so menu shortcuts stop too, not only the window's
    // controls.
    for (QAction* item : findChildren<QAction*>()) {
        item->setEnabled(false);
    }
}

// Stops input and the link, then raises QuitRequest. The window closes later, when timer2's tick
// sees the flag and calls Unload.
void FrmLX735::QueryUnloadFromWindow() {
    support::CursorOverride hourglass(Qt::WaitCursor);
    TakeNoMoreInput();
    ctx_.Comm().ComState(COM_STOP);
    ctx_.Comm().CloseComPort();
    ctx_.QuitRequest = true;
    PumpEvents();
}

void FrmLX735::Unload() {
    // Runs once; the flag also stops EnableTimers and further timer2 ticks.
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // Also where the close was decided elsewhere (the identification, the update window).
    TakeNoMoreInput();
    support::CursorOverride hourglass(Qt::WaitCursor);
    // Events are pumped between steps, so each stop is taken in before the next one starts.
    PumpEvents();
    ctx_.Comm().ComState(COM_STOP);
    PumpEvents();
    timer1_.stop();
    PumpEvents();
    timer2_.stop();
    PumpEvents();
    // A handler may still be inside a tick further up the stack (the unload can come
    // from a tick nested in another one's wait). Nothing it uses is destroyed here: the
    // link object ends with the program context, after the event loop has returned.
    ctx_.Comm().CloseComPort();
    PumpEvents();
    ctx_.Comm().ComState(COM_STOP);
    UnloadInitSplash();
    services_.UnloadFrmSetExpert();
    PumpEvents();
    closingByProgram_ = true;
    close();
    // OnUnloaded is told last, after the window has closed.
    if (OnUnloaded) {
        OnUnloaded();
    }
}

void FrmLX735::MnuFileEsc_Click() {
    RequestQuit();
}

void FrmLX735::MnuOffLine_Click() {
    // The switch off-line happens at timer1's next tick, which is woken here at once. The menu
    // already shows OFFLINE and no port checked.
    ctx_.OffLineRequest = true;
    WakeTimer1();
    mnuOffLine_->setChecked(true);
    for (QAction* item : std::as_const(mnuDevCom_)) {
        item->setChecked(false);
    }
}

void FrmLX735::MnuLngT_Click(int index) {
    PumpEvents();
    ApplyTranslation(qint16(index));
    // After the new language, the lambda table is reloaded with the new header text, and the lists
    // and labels that show translated texts are refilled.
    ecudata::LoadLambdaTbl(ctx_.Tables, ctx_.AppFolder, ctx_.DecimalSep, ctx_.Texts.GridHeader15);
    services_.RiempiCmbSwtch();
    services_.ShowConfigParams();
    services_.AggiornaVariabiliEmulazioneLambda();
    services_.AggiornaVariabiliTabellaEmulazioneLambda();
    lblCalMsg_->setText(ctx_.Texts.MsgTara[1]);
}

void FrmLX735::Timer1_Timer() {
    // Re-entry is refused: a tick let in by events pumped inside another tick returns at once.
    if (Timer1Busy) {
        return;
    }
    Timer1Busy.Begin();
    // An off-line request is carried out here, at the tick: the link stops, the watchdog count is
    // zeroed and file sending is cleared.
    if (ctx_.OffLineRequest) {
        ClsComm& comm = ctx_.Comm();
        comm.ComState(COM_STOP);
        comm.NumWDogSend(0);
        ctx_.OffLineRequest = false;
        ctx_.OffLineMode = true;
        ctx_.ParamFileSending = false;
        // A DefaultParamPending of 1 queues the default file for the images only, unless a file is
        // queued already; in that case only the flag clears.
        if (ctx_.DefaultParamPending == 1) {
            ctx_.DefaultParamPending = 0;
            // A file the installer queued already is loaded instead, never replaced. The
            // default set replaces what waits for its write: told as unsent once back.
            if (ctx_.ParamFilePending.isEmpty()) {
                // Or-ed with the earlier value, so a pending write already marked as unsent stays
                // marked.
                ctx_.OffLineEditsUnsent = ctx_.OffLineEditsUnsent || WritesPending(ctx_);
                ctx_.QueueParamFile(ctx_.AppFolder + "/LNG/Default.Xar");
                ctx_.ParamFileForImagesOnly = true;
            }
        }
    }
    {
        const support::TickScope tick;
        services_.Timer1Tick();
    }
    WatchQuitLink();
    Timer1Busy.End();
    // The next wait is chosen after Busy ends, which is why WakeTimer1 leaves the interval alone
    // during a tick.
    ScheduleTimer1();
}

void FrmLX735::Timer2_Timer() {
    // Once the unload has begun the poll has nothing left to do: a tick let in by the
    // unload's own pumps would identify the ECU again, and an update window decided to
    // close would open again over the unload, which then never ends.
    if (Timer2Busy || unloaded_) {
        return;
    }
    Timer2Busy.Begin();
    {
        const support::TickScope tick;
        services_.Timer2Tick();
    }
    WatchQuitLink();
    Timer2Busy.End();
    // After the tick: a box it opens leaves every tick running.
    StepQuit();
    // Unload is called from the poll's tick, after its busy flag has ended.
    if (ctx_.QuitRequest) {
        Unload();
    }
}

} // namespace app
