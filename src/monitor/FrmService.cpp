#include "monitor/FrmService.h"

#include "app/CaptionTranslation.h"
#include "app/ProgramContext.h"
#include "ecudata/EcuImages.h"
#include "ecudata/Edits.h"
#include "ecudata/ParamRecords.h"
#include "monitor/DialogDesigns.h"
#include "support/Conversions.h"
#include "support/Lingue.h"
#include "ui/ControlBuilder.h"
#include "ui/DialogIcon.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace monitor {

namespace {

const QString SectionMarker = QStringLiteral("[FrmService]");
constexpr int WatchMs = 500; // how often an open window looks for a new read of zone 2

} // namespace

QString HoursText(double hours) {
    const QString number = support::GeneralNumberText(hours, ".");
    return hours >= 0 ? " " + number : number;
}

FrmService::FrmService(app::ProgramContext& context, QWidget& owner)
    : QWidget(&owner, Qt::Dialog), ctx_(context) {
    setObjectName("FrmService");
    resize(ui::ToPixels(5400), ui::ToPixels(2880));
    BuildFrmService(*this);
    frmTempo_ = &ui::Bind<QGroupBox>(*this, "FrmTempo");
    lblTimeGas_ = &ui::Bind<QLabel>(*this, "LblTimeGas");
    lblTimePetrol_ = &ui::Bind<QLabel>(*this, "LblTimePetrol");
    lblHelp_ = &ui::Bind<QLabel>(*this, "LblHelp");
    lblHelp_->setWordWrap(true);
    cmdErase_ = &ui::Bind<QPushButton>(*this, "CmdErase");
    connect(cmdErase_, &QPushButton::clicked, this, [this] { CmdErase_Click(); });
    // Left open, the window follows zone 2's reads: a break and another ECU read since.
    readWatch_.setInterval(WatchMs);
    readWatch_.OnTimeout([this] { WatchZoneRead(); });
}

void FrmService::WatchZoneRead() {
    if (isHidden()) {
        readWatch_.stop();
        return;
    }
    // Unchanged, the labels keep what they show (Erase's own "0" included).
    if (ShownNow() != shown_) {
        ShowHours();
    }
}

// After a break zone 2 holds the ECU before it until read from the one answering.
bool FrmService::ZoneRead() const {
    const ecudata::EcuImages& images = ctx_.Images;
    return ecudata::CanEdit(images, ecudata::EditBlock::Mem2) &&
           !images.Break.stale[std::size_t(ecudata::EditBlock::Mem2)];
}

FrmService::Shown FrmService::ShownNow() const {
    const ecudata::Mem2Rec& zone2 = ctx_.Images.Mem2Data;
    return {ZoneRead(), zone2.HoursGas, zone2.HoursBenz};
}

void FrmService::ShowModeless() {
    if (isHidden()) {
        Form_Load();
    }
    show();
    raise();
    activateWindow();
}

void FrmService::LoadServiceTexts() {
    app::TranslateProgramCaptions(*this);
    const QStringList texts = support::SectionTexts(ctx_.ObjLingue, SectionMarker, 4);
    if (texts.size() != 4) {
        return;
    }
    frmTempo_->setTitle(texts[0]);
    lblHelp_->setText(texts[1]);
    GasHoursText = texts[2];
    PetrolHoursText = texts[3];
}

void FrmService::Form_Load() {
    ui::LoadDialogIcon(*this, ctx_.AppFolder);
    LoadServiceTexts();
    setWindowTitle(ctx_.Texts.AppTitle + " - " + app::ReleaseText);
    ShowHours();
    readWatch_.start();
}

// The counters as shown (a reset asked for shows 0); no number before zone 2 is read.
void FrmService::ShowHours() {
    shown_ = ShownNow();
    const bool read = shown_.read;
    const ecudata::Mem2Rec zone2 = ecudata::ShownMem2(ctx_.Images);
    lblTimeGas_->setText(GasHoursText + (read ? " " + HoursText(zone2.HoursGas) : QString()));
    lblTimePetrol_->setText(PetrolHoursText +
                            (read ? " " + HoursText(zone2.HoursBenz) : QString()));
    cmdErase_->setEnabled(read);
}

// The reset is a zone-2 edit: none before zone 2 is read.
void FrmService::CmdErase_Click() {
    ecudata::EcuModel model = ctx_.Model();
    if (!ecudata::ResetMem2Hours(model)) {
        return;
    }
    lblTimeGas_->setText(GasHoursText + " 0");
    lblTimePetrol_->setText(PetrolHoursText + " 0");
}

} // namespace monitor
