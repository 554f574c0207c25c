/*
 * Shows the emulation block and Mem2/Mem3 on the Lambda page and turns the user's choices into
 * pending edits. The constructor builds the design, binds the controls by name and connects them.
 * Install hands the page's refresh, layout, load and marker entry points to the shared services
 * and hooks. The two Aggiorna methods fill the controls from the shown images while PageFilling is
 * held true, which makes every change handler return at once. Handlers edit a copy of the shown
 * block through EditBlock, which submits only the bytes they name.
 */
#include "emulation/EmulaPage.h"

#include "app/FrmLX735.h"
#include "app/MainControls.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "ecudata/ParamFile.h"
#include "emulation/EmulaDesign.h"
#include "emulation/EmulaLayout.h"
#include "emulation/FrmEnterValueLambda.h"
#include "emulation/GridCells.h"
#include "monitor/MonitorHooks.h"
#include "ui/ControlBuilder.h"
#include "ui/ControlLook.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <utility>

namespace emulation {

namespace {

// The threshold boxes, in the order of their bytes.
constexpr const char* LevelBoxes[] = {"TxtEmulLevAltoAnte", "TxtEmulLevBassoAnte",
                                      "TxtEmulLevAltoPost", "TxtEmulLevBassoPost"};

// The marker: a small filled square with a frame.
QPixmap MarkerPicture() {
    // The picture is 11 × 11 pixels; drawRect(0, 0, 10, 10) draws the black frame over its
    // outermost pixels.
    QPixmap picture(11, 11);
    picture.fill(Qt::red);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 10, 10);
    painter.end();
    return picture;
}

} // namespace

EmulaPage::EmulaPage(app::ProgramContext& context, app::FrmLX735& window)
    : ctx_(context), window_(window) {
    frame_ = &ui::Bind<QWidget>(window_, "FrmEmul");
    // The design must exist before BindControls looks its controls up by name.
    app::BuildOnMainWindow(*window_.centralWidget(), "EmulaPageDesign", EmulaPageDesign());
    BindControls();
    marker_->setPixmap(MarkerPicture());
    marker_->hide(); // until the working point places it
    ConnectSettings();
    ConnectEditors();
    // Result and Oper are copied however the dialog closed, so callers judge the outcome by Oper.
    ShowEnterValue = [this](double& result, int& oper) {
        FrmEnterValueLambda dialog(ctx_, &window_, Mode());
        dialog.exec();
        result = dialog.Result;
        oper = dialog.Oper;
    };
}

void EmulaPage::Install(app::PageServices& pages, monitor::MonitorHooks& hooks) {
    // Each entry captures this, so the page must outlive the services and hooks it is installed
    // into.
    pages.InitEmulaGrids = [this] { InitEmulaGrids(); };
    pages.AggiornaVariabiliEmulazioneLambda = [this] { AggiornaVariabiliEmulazioneLambda(); };
    pages.AggiornaVariabiliTabellaEmulazioneLambda = [this] {
        AggiornaVariabiliTabellaEmulazioneLambda();
    };
    pages.LayoutEmulaPage = [this] { LayoutEmulaPage(); };
    pages.LoadEmulaFromParFile = [this](const QString& path) { LoadEmulaFromParFile(path); };
    hooks.MoveEmulaMarker = [this] { MoveEmulaMarker(); };
}

void EmulaPage::BindControls() {
    QWidget& root = window_;
    cmbSwtchLambda_ = &ui::Bind<QComboBox>(root, "CmbSwtchLambda");
    cmbAbilEmula_ = &ui::Bind<QComboBox>(root, "CmbAbilEmula");
    cmbSonda1_ = &ui::Bind<QComboBox>(root, "CmbSonda1");
    cmbSonda2_ = &ui::Bind<QComboBox>(root, "CmbSonda2");
    cmbRitardo_ = &ui::Bind<QComboBox>(root, "CmbRitardo");
    cmbFiltro_ = &ui::Bind<QComboBox>(root, "CmbFiltro");
    cmbSwtchLambdaBis_ = &ui::Bind<QComboBox>(root, "CmbSwtchLambdaBis");
    cmbSonda1Bis_ = &ui::Bind<QComboBox>(root, "CmbSonda1Bis");
    cmbSonda2Bis_ = &ui::Bind<QComboBox>(root, "CmbSonda2Bis");
    // levels_ follows the order of LevelBoxes, so levels_[i] shows byte FirstLevelByte + i.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        levels_[i] = &ui::Bind<QLineEdit>(root, LevelBoxes[i]);
    }
    grdEmul_ = &ui::Bind<QTableWidget>(root, "GrdEmul");
    grdRpm_ = &ui::Bind<QTableWidget>(root, "GrdRpm");
    grdBar_ = &ui::Bind<QTableWidget>(root, "GrdBar");
    grdTitolo_ = &ui::Bind<QTableWidget>(root, "GrdTitolo");
    lblTabSoglie_ = &ui::Bind<QWidget>(root, "LblTabSoglie");
    marker_ = &ui::Bind<QLabel>(root, "PctGrdLambda");
    // The layout places these at every resize.
    layout_.emplace(root, "EmulaLayout", EmulaPageControls());
}

void EmulaPage::ConnectSettings() {
    const std::pair<QComboBox*, void (EmulaPage::*)()> handlers[] = {
        {cmbAbilEmula_, &EmulaPage::CmbAbilEmula_Click},
        {cmbSonda1_, &EmulaPage::CmbSonda1_Click},
        {cmbSonda2_, &EmulaPage::CmbSonda2_Click},
        {cmbFiltro_, &EmulaPage::CmbFiltro_Click},
        {cmbRitardo_, &EmulaPage::CmbRitardo_Click},
        {cmbSwtchLambda_, &EmulaPage::CmbSwtchLambda_Click},
    };
    // Each handler returns at once while PageFilling is set, so the page's own fills make no
    // edits.
    for (const auto& [combo, handler] : handlers) {
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, handler] { (this->*handler)(); });
    }
    // The mirrors copy their index into the main combo and run its handler once.
    struct Mirror {
        QComboBox* bis;
        QComboBox* main;
        void (EmulaPage::*handler)();
    };
    const Mirror mirrors[] = {
        {cmbSonda1Bis_, cmbSonda1_, &EmulaPage::CmbSonda1_Click},
        {cmbSonda2Bis_, cmbSonda2_, &EmulaPage::CmbSonda2_Click},
        {cmbSwtchLambdaBis_, cmbSwtchLambda_, &EmulaPage::CmbSwtchLambda_Click},
    };
    for (const Mirror& m : mirrors) {
        // The blocker keeps the main combo's own signal from running the handler a second time.
        connect(m.bis, &QComboBox::currentIndexChanged, this, [this, m] {
            if (window_.PageFilling) {
                return;
            }
            {
                const QSignalBlocker quiet(m.main);
                m.main->setCurrentIndex(m.bis->currentIndex());
            }
            (this->*m.handler)();
        });
    }
}

void EmulaPage::InitEmulaGrids() {
    struct GridDef {
        QTableWidget* grid;
        int rows, cols, colWidth, rowHeight;
        bool axis;
    };
    // Sizes are in twips. The table is 4 × 12, the rpm axis 1 × 12, the pressure axis 4 × 1 and
    // the corner 1 × 1. The three axis grids get the button-face colour and single selection.
    const GridDef defs[] = {{grdEmul_, TableRows, TableCols, 735, 330, false},
                            {grdRpm_, 1, TableCols, 735, 390, true},
                            {grdBar_, TableRows, 1, 1170, 330, true},
                            {grdTitolo_, 1, 1, 1170, 390, true}};
    for (const GridDef& def : defs) {
        QTableWidget& grid = *def.grid;
        grid.setRowCount(def.rows);
        grid.setColumnCount(def.cols);
        // PageFilling is held true while this grid's cells are set up, and restored at the end of
        // each pass.
        const QScopedValueRollback filling(window_.PageFilling, true);
        for (int r = 0; r < def.rows; ++r) {
            grid.setRowHeight(r, ui::ToPixels(def.rowHeight));
            for (int c = 0; c < def.cols; ++c) {
                grid.setColumnWidth(c, ui::ToPixels(def.colWidth));
                QTableWidgetItem& item = Cell(grid, r, c);
                if (def.axis) {
                    item.setBackground(support::ColorFromBgr(support::ColorButtonFace));
                }
            }
        }
        PrepareSteppedGrid(grid, def.axis ? QAbstractItemView::SingleSelection
                                          : QAbstractItemView::ContiguousSelection);
    }
    // Sizes and places from the design cells: the rpm grid over the table, the pressure
    // grid to its left, the corner above that.
    const int rpmWidth = 735 * TableCols + 30;
    const int rpmHeight = 390 + 30;
    const int emulHeight = 330 * TableRows + 30;
    // The grids start 30 twips right of the label and 330 twips below its top.
    const int barLeft = ui::LeftTwips(*lblTabSoglie_) + 30;
    const int rpmTop = ui::TopTwips(*lblTabSoglie_) + 330;
    ui::MoveTwips(*grdBar_, barLeft, rpmTop + rpmHeight, 1170 + 30, emulHeight);
    ui::MoveTwips(*grdEmul_, barLeft + ui::WidthTwips(*grdBar_), rpmTop + rpmHeight, rpmWidth,
                  emulHeight);
    ui::MoveTwips(*grdRpm_, ui::LeftTwips(*grdEmul_), rpmTop, rpmWidth, rpmHeight);
    ui::MoveTwips(*grdTitolo_, barLeft, rpmTop, ui::WidthTwips(*grdBar_), rpmHeight);
    // Shown as read so far: nothing, and disabled, until the blocks are read.
    AggiornaVariabiliEmulazioneLambda();
    AggiornaVariabiliTabellaEmulazioneLambda();
}

int EmulaPage::LambdaIndex() const {
    return cmbSwtchLambda_->currentIndex();
}

CellMode EmulaPage::Mode() const {
    // A Tag of "1" means offset cells. Any other text, including an empty one, means voltage
    // cells.
    return {grdEmul_->property("Tag").toString().toInt() == 1, LambdaIndex()};
}

EmulaBlk EmulaPage::ShownBlock() const {
    return ecudata::ShownEmula(ctx_.Images);
}

bool EmulaPage::Read(ecudata::EditBlock block) const {
    return ctx_.Images.Blocks.Read(block);
}

// The range is half-open: Bytes(80, 82) marks bytes 80 and 81.
EmulaPage::ByteSet EmulaPage::Bytes(int first, int end) {
    ByteSet set;
    for (int i = first; i < end; ++i) {
        set.set(std::size_t(i));
    }
    return set;
}

// The edit acts on the block as shown; the bytes it sets become pending byte edits. A
// block not read yet takes none: its placeholders would go out as edits.
bool EmulaPage::EditBlock(const std::function<void(EmulaBlk&)>& edit, const ByteSet& set, int arm) {
    // Only the bytes in set are submitted, each as its own one-byte edit, so other bytes the edit
    // changed are left out.
    EmulaBlk block = ShownBlock();
    edit(block);
    ecudata::EcuModel model = ctx_.Model();
    if (set.none()) {
        // An empty set still makes one call, with no bytes, carrying arm.
        return ecudata::EditEmulaBytes(model, 0, {}, arm);
    }
    bool ok = true;
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (set.test(i)) {
            // The call comes before && ok, so every marked byte is submitted even after a failure.
            // The result is true only when all succeeded.
            ok = ecudata::EditEmulaBytes(model, i, std::span(block).subspan(i, 1), arm) && ok;
        }
    }
    return ok;
}

void EmulaPage::ApplyTableEnable(const EmulaBlk& block) {
    // The level boxes and the three data grids are enabled only when the emulation block was read
    // and TableEnabled holds.
    const bool on = Read(ecudata::EditBlock::Emula) &&
                    TableEnabled(LambdaIndex(), cmbAbilEmula_->currentIndex(), block);
    for (QLineEdit* box : levels_) {
        box->setEnabled(on);
    }
    for (QTableWidget* grid : {grdBar_, grdRpm_, grdEmul_}) {
        grid->setEnabled(on);
    }
}

void EmulaPage::EnableSettings() {
    // Probe and filter combos need a lambda type. The delay also needs emulation on (index 1).
    const bool typed = Read(ecudata::EditBlock::Emula) && LambdaIndex() != 0;
    for (QComboBox* combo : {cmbSonda1_, cmbSonda2_, cmbSonda1Bis_, cmbSonda2Bis_, cmbFiltro_}) {
        combo->setEnabled(typed);
    }
    cmbRitardo_->setEnabled(typed && cmbAbilEmula_->currentIndex() == 1);
}

void EmulaPage::CmbAbilEmula_Click() {
    // Emulation-on is bit 0x02 of Mem2's Flags, so Mem2 must have been read.
    if (window_.PageFilling || !Read(ecudata::EditBlock::Mem2)) {
        return;
    }
    const bool wanted = cmbAbilEmula_->currentIndex() == 1;
    const bool shown = (ecudata::ShownMem2(ctx_.Images).Flags & 0x02) != 0;
    // Only a change is written, so choosing the state already shown makes no edit.
    if (wanted != shown) {
        ecudata::EcuModel model = ctx_.Model();
        ecudata::EditMem2Flags(model, 0x02, wanted);
    }
    EnableSettings();
    ApplyTableEnable(ShownBlock());
}

// A probe's type (0 to 2) goes into its byte of the block, beside the bits kept there.
void EmulaPage::ChooseProbeType(const QComboBox& combo, int byte, quint8 keptBits) {
    if (window_.PageFilling) {
        return;
    }
    const int index = combo.currentIndex();
    // No selection (−1) or an item past 2 leaves the block unchanged.
    if (index < 0 || index > 2) {
        return;
    }
    EditBlock([index, byte, keptBits](
                  EmulaBlk& block) { block[byte] = quint8((block[byte] & keptBits) | index); },
              Bytes(byte, byte + 1));
    ApplyTableEnable(ShownBlock());
}

void EmulaPage::CmbSonda1_Click() {
    ChooseProbeType(*cmbSonda1_, 86, 0x00);
}

void EmulaPage::CmbSonda2_Click() {
    ChooseProbeType(*cmbSonda2_, 87, 0xF0); // the high bits hold the filter
}

void EmulaPage::CmbFiltro_Click() {
    if (window_.PageFilling) {
        return;
    }
    const int index = cmbFiltro_->currentIndex();
    // An index outside 0..15 writes filter 0. Index 3 on 0x02 gives 0x32.
    const int v = index >= 0 && index <= 15 ? index : 0;
    EditBlock([v](EmulaBlk& block) { block[87] = quint8((block[87] & 0x0F) | (v << 4)); },
              Bytes(87, 88));
}

void EmulaPage::CmbRitardo_Click() {
    if (window_.PageFilling) {
        return;
    }
    const std::optional<double> seconds = DelaySeconds(cmbRitardo_->currentText());
    // An item that does not parse leaves the delay unchanged.
    if (!seconds) {
        return;
    }
    // The units are stored low byte first in bytes 80..81.
    EditBlock([units = DelayUnits(*seconds)](EmulaBlk& block) { SetWord(block, 80, units); },
              Bytes(80, 82));
}

void EmulaPage::CmbSwtchLambda_Click() {
    // The type goes to zone 3 and resets the emulation block: both must have been read.
    if (window_.PageFilling || !TypeEditable()) {
        return;
    }
    QComboBox* combo = cmbSwtchLambda_;
    const int index = combo->currentIndex();
    const auto& table = ctx_.Tables.TblLambda;
    // This branch covers no selection, or an item past the end of TblLambda.
    if (index < 0 || index >= int(table.size())) {
        // An item without its record: the type shown before comes back, nothing changes.
        // The combo takes an index set from inside its own change signal only afterwards.
        QMetaObject::invokeMethod(
            combo,
            [combo, shown = lambdaIndexShown_] {
                const QSignalBlocker quiet(combo);
                combo->setCurrentIndex(shown);
            },
            Qt::QueuedConnection);
        return;
    }
    const ecudata::LambdaRec& record = table[std::size_t(index)];
    // Recorded so a later refused choice comes back to this type.
    lambdaIndexShown_ = index;
    {
        // The mirror is set silently so its own handler does not run this one again.
        const QSignalBlocker quiet(cmbSwtchLambdaBis_);
        cmbSwtchLambdaBis_->setCurrentIndex(index);
    }
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem3(model, &ecudata::Mem3Rec::LambdaSwitch, record.Id);
    // Tag "1" makes Mode() report offset cells, so the table is shown and entered as offsets.
    grdEmul_->setProperty(
        "Tag", ecudata::FindLambda(ctx_.Tables, record.Id) == OffsetModeIndex ? "1" : "0");
    // The type's defaults: the table's levels and the four thresholds.
    EditBlock([&record](EmulaBlk& block) { ApplyLambdaDefaults(block, record); },
              Bytes(32, 80) | Bytes(82, 86));
    // The page is refilled from the shown block so the new defaults appear.
    AggiornaVariabiliEmulazioneLambda();
    AggiornaVariabiliTabellaEmulazioneLambda();
}

bool EmulaPage::TypeEditable() const {
    return Read(ecudata::EditBlock::Mem3) && Read(ecudata::EditBlock::Emula);
}

// A control of a block not read yet shows no value.
void EmulaPage::AggiornaVariabiliEmulazioneLambda() {
    // Held true so the index and text changes below create no edits. The rollback restores it on
    // return.
    const QScopedValueRollback filling(window_.PageFilling, true);
    const EmulaBlk block = ShownBlock();
    const bool emula = Read(ecudata::EditBlock::Emula);
    const bool mem2 = Read(ecudata::EditBlock::Mem2);
    const auto setIndex = [](QComboBox* combo, int index, bool read) {
        // An unread block, or an index past the combo's items, shows no selection.
        combo->setCurrentIndex(read && index < combo->count() ? index : -1);
    };
    // Probe types above 2 have no item and show no selection.
    const auto probe = [](int type) { return type <= 2 ? type : -1; };
    setIndex(cmbAbilEmula_, (ecudata::ShownMem2(ctx_.Images).Flags & 0x02) ? 1 : 0, mem2);
    setIndex(cmbSonda1_, probe(block[86]), emula);
    setIndex(cmbSonda2_, probe(block[87] & 0x0F), emula);
    setIndex(cmbSonda1Bis_, probe(block[86]), emula);
    setIndex(cmbSonda2Bis_, probe(block[87] & 0x0F), emula);
    // The filter is the high nibble, 0..15.
    setIndex(cmbFiltro_, block[87] >> 4, emula);
    QStringList delays;
    for (int i = 0; i < cmbRitardo_->count(); ++i) {
        delays << cmbRitardo_->itemText(i);
    }
    // DelayIndex gives −1, no selection, when no item reaches the stored units.
    cmbRitardo_->setCurrentIndex(emula ? DelayIndex(delays, Word(block, 80)) : -1);
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        levels_[i]->setText(emula ? VoltText(block[FirstLevelByte + int(i)], ctx_.DecimalSep)
                                  : QString());
    }
    for (QComboBox* type : {cmbSwtchLambda_, cmbSwtchLambdaBis_}) {
        type->setEnabled(TypeEditable());
    }
    cmbAbilEmula_->setEnabled(mem2 && LambdaIndex() != 0);
    EnableSettings();
    ApplyTableEnable(block);
    // This is the type CmbSwtchLambda_Click restores after a refused choice.
    lambdaIndexShown_ = LambdaIndex();
}

void EmulaPage::AggiornaVariabiliTabellaEmulazioneLambda() {
    const EmulaBlk block = ShownBlock();
    const bool read = Read(ecudata::EditBlock::Emula);
    // Held true only while the cells below are rewritten.
    const QScopedValueRollback repainting(emulaRepainting_, true);
    const auto number = [read](int value) { return read ? QString::number(value) : QString(); };
    for (int c = 0; c < TableCols; ++c) {
        // The rpm breakpoints are the words at bytes 0..23, and the pressure breakpoints the words
        // at 24..31.
        Cell(*grdRpm_, 0, c).setText(number(Word(block, 2 * c)));
    }
    for (int r = 0; r < TableRows; ++r) {
        Cell(*grdBar_, r, 0).setText(number(Word(block, 24 + 2 * r)));
    }
    // A grid with no Tag yet is shown in offset mode until a type choice sets the Tag.
    if (grdEmul_->property("Tag").toString().isEmpty()) {
        grdEmul_->setProperty("Tag", "1");
    }
    const CellMode mode = Mode();
    for (int c = 0; c < TableCols; ++c) {
        for (int r = 0; r < TableRows; ++r) {
            Cell(*grdEmul_, r, c)
                .setText(read ? CellText(block[TableByte(r, c)], mode, ctx_.DecimalSep)
                              : QString());
        }
    }
}

void EmulaPage::LayoutEmulaPage() {
    ui::SetBackColor(*frame_, support::ColorButtonFace);
    // The geometry read before the layout is handed to Write together with the new one.
    const ui::TwipsGeometry before = layout_->Read();
    ui::TwipsGeometry page = before;
    QWidget& tabs = window_.SstMain();
    emulation::LayoutEmulaPage(page, float(ui::WidthTwips(tabs)), float(ui::HeightTwips(tabs)),
                               float(ui::ToTwips(window_.frameGeometry().width())),
                               float(ui::ToTwips(window_.frameGeometry().height())));
    layout_->Write(before, page);
    const EmulaGridCells cells = EmulaGridCellsOf(page);
    const int row = ui::ToPixels(int(cells.RowHeight));
    for (QTableWidget* grid : {grdTitolo_, grdRpm_, grdBar_, grdEmul_}) {
        // The single-column grids, the pressure axis and the corner, take the pressure column
        // width; the others take the rpm width.
        const bool press = grid->columnCount() == 1;
        for (int c = 0; c < grid->columnCount(); ++c) {
            grid->setColumnWidth(c, ui::ToPixels(int(press ? cells.PressColumn : cells.RpmColumn)));
        }
        for (int r = 0; r < grid->rowCount(); ++r) {
            grid->setRowHeight(r, row);
        }
    }
    // This keeps the marker above the grids after they are resized.
    marker_->raise();
}

void EmulaPage::MoveEmulaMarker() {
    if (ctx_.Comm().LiveStale()) {
        marker_->hide(); // no working point is current
        return;
    }
    // An empty first rpm cell means the table is unread, so the marker stays where it is.
    if (Cell(*grdRpm_, 0, 0).text().isEmpty()) {
        return;
    }
    std::array<int, TableCols> rpmBreaks{};
    std::array<int, TableRows> pressBreaks{};
    for (int c = 0; c < TableCols; ++c) {
        // The breakpoints are read back from the cell texts; a text that is not a number counts as
        // 0.
        rpmBreaks[c] = Cell(*grdRpm_, 0, c).text().toInt();
    }
    for (int r = 0; r < TableRows; ++r) {
        pressBreaks[r] = Cell(*grdBar_, r, 0).text().toInt();
    }
    const ecudata::Mem1Rec& live = ctx_.Images.Mem1Data;
    const MarkerCell cell = EmulaMarkerCell(rpmBreaks, pressBreaks, live.Rpm, live.Press2);
    // The first column's width and the first row's height serve every cell, as LayoutEmulaPage
    // gives them all one size. The 165-twip marker sits 15 twips inside its cell.
    const int left =
        ui::LeftTwips(*grdEmul_) + ui::ToTwips(grdEmul_->columnWidth(0)) * (cell.col - 1) + 15;
    const int top =
        ui::TopTwips(*grdEmul_) + ui::ToTwips(grdEmul_->rowHeight(0)) * (cell.row - 1) + 15;
    ui::MoveTwips(*marker_, left, top, 165, 165);
    marker_->show();
    marker_->raise();
}

void EmulaPage::LoadEmulaFromParFile(const QString& path) {
    // Both refreshes follow, so the controls show the imported block.
    ecudata::ImportParamFileEmula(path, ctx_.Images);
    AggiornaVariabiliEmulazioneLambda();
    AggiornaVariabiliTabellaEmulazioneLambda();
}

} // namespace emulation
