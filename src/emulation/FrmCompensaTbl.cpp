/*
 * Builds the compensation-tables window from its design and binds each of the four tables' frame,
 * check box, grid and marker, then wires their signals to edits of the tables. Every edit goes
 * through EditTable, which changes a copy of the shown table and passes the flagged elements to
 * EditCompCells with an arm count. Key steps run under hold_ with arm WhileHeld, and the hold's
 * finish arms the write once. ShowCompTables refills the grids, boxes and combo from the images,
 * with loadingTables_ keeping the handlers from writing back. It runs at construction, on each
 * activation, and from the 200 ms timer after a new read, but never during a hold; the timer also
 * places the live markers. Row 0 of a grid is the axis and row 1 the percent row, and column c
 * (from 1) shows elements 2(c-1) and 2(c-1)+1.
 */
#include "emulation/FrmCompensaTbl.h"

#include "app/FrmLX735.h"
#include "app/ProgramContext.h"
#include "emulation/CompMath.h"
#include "emulation/EmulaDesign.h"
#include "emulation/GridCells.h"
#include "emulation/StepKeys.h"
#include "support/Colors.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/Lingue.h"
#include "ui/ControlBuilder.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace emulation {

namespace {

using support::ColorFromBgr;

// Pace, in milliseconds, of the repeated steps while a key is held, handed to hold_.Start in
// StepCell.
constexpr int PaceMs = 150;
// A held key's steps are edits at once but arm no write: the write goes out once, after
// the hold, which ends at the latest when the window or the program is asked to close.
constexpr int WhileHeld = 0;
// Period of timer1_, which checks for a new read and moves the markers on each tick.
constexpr int MarkerMs = 200;
// One fixed unit column, then one column per compensation point: grid column c shows point c-1.
constexpr int Columns = CompPoints + 1;

// The tables' controls (see CompensaTblDesign), in the order of the tables' ids 1..4.
struct TableDef {
    // The object names bound in MakeControls; unit is the text of the fixed axis cell, and axis is
    // the step editor for that table's axis cells.
    const char* frame;
    const char* check;
    const char* grid;
    const char* marker;
    const char* unit;
    CompEditor axis;
};
// Index t here is table id t+1 for CompBlock, ShownCompTable and EditCompCells, and Timer1_Timer
// pairs the first three with Temp1, Temp and PressGas in this order.
constexpr TableDef Tables[] = {
    {"FrmGrdTemp", "ChkGrdTemp", "GrdTemp", "PctGrdTemp", "\u00b0C", TempEditor},
    {"FrmGrdTempRid", "ChkGrdTempRid", "GrdTempRid", "PctGrdTempRid", "\u00b0C", TempEditor},
    {"FrmGrdPres", "ChkGrdPres", "GrdPres", "PctGrdPres", "mBar", PressEditor},
    {"FrmSmagAcc", "ChkSmagAcc", "GrdSmag", "PctGrdSmag", "ms", SmagTimeEditor},
};
constexpr int Smag = 3; // the leaning table's index

// Fixed cells take no selection and no current cell.
void SetFixed(QTableWidgetItem& item, bool fixed) {
    // With no flags a cell can be neither selected nor made current; steppable cells are enabled
    // and selectable but never editable, so their values change only through steps and fills.
    item.setFlags(fixed ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item.setForeground(ColorFromBgr(Black));
    // The background alone tells fixed cells from steppable ones.
    item.setBackground(ColorFromBgr(fixed ? support::ColorButtonFace : support::ColorWindow));
}

// The marker: a small red triangle pointing down at the axis.
QPixmap MarkerPicture() {
    // 11 by 11 pixels holds the triangle's corners at 0 and 10 and its tip at the middle, 5.
    QPixmap picture(11, 11);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawPolygon(QPolygon({{0, 0}, {10, 0}, {5, 10}}));
    painter.end();
    return picture;
}

// A cell with no item gives no value; otherwise the result is whatever LocaleNumber makes of the
// text with the given separator, so empty or unparsable text can also give none.
std::optional<double> Number(const QTableWidget& grid, int row, int col, const QString& sep) {
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? support::LocaleNumber(item->text(), sep) : std::nullopt;
}

} // namespace

FrmCompensaTbl::FrmCompensaTbl(app::ProgramContext& context, app::FrmLX735& owner)
    : QWidget(&owner, Qt::Window), ctx_(context) {
    setObjectName("FrmCompensaTbl");
    // Each close destroys the window, so the QPointer kept by ConnectCmdTableComp turns null and
    // the next click builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Compensa");
    setFixedSize(ui::ToPixels(10230), ui::ToPixels(8070));
    // The controls must exist before the captions, marker placement and ShowCompTables below,
    // which all reach them through tables_.
    MakeControls();
    // A held key's steps get their write armed before either close is looked at.
    hold_.EndOnClose(*this);
    // Closing the main window also ends a hold first, so its finish arms the write before the
    // close goes on.
    hold_.EndOnClose(owner);
    // Load: placed by the main window, captions, the grids' fixed texts, the tables.
    move(owner.pos() + QPoint(ui::ToPixels(60), ui::ToPixels(60)));
    LoadCompCaptions();
    // No cell is selected at the start, so SetCaption adds no coordinates.
    selRow_ = selCol_ = -1;
    for (Table& t : tables_) {
        // Only the height is set here, 15 units below the grid's top; Timer1_Timer sets the left
        // edge on each tick.
        t.marker->move(t.marker->x(), t.grid->y() + ui::ToPixels(15));
    }
    SetCaption();
    ShowCompTables();
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    // The markers first move after one MarkerMs period; until then they stay at their design
    // position.
    timer1_.start(MarkerMs);
}

void FrmCompensaTbl::MakeControls() {
    ui::ControlBuilder builder(*this);
    builder.Build(CompensaTblDesign());
    const QPixmap markerPicture = MarkerPicture();
    // 4 is the number of entries in Tables and in tables_.
    for (int t = 0; t < 4; ++t) {
        const TableDef& def = Tables[t];
        Table& table = tables_[t];
        table.frame = &ui::Bind<QGroupBox>(*this, def.frame);
        table.check = &ui::Bind<QCheckBox>(*this, def.check);
        table.grid = &ui::Bind<QTableWidget>(*this, def.grid);
        table.marker = &ui::Bind<QLabel>(*this, def.marker);
        // One pixmap, made once, is given to all four markers.
        table.marker->setPixmap(markerPicture);
        // The frame's filter catches right clicks with Shift for ToggleCompGridFlag.
        table.frame->installEventFilter(this);
        PrepareGrid(t);
        hold_.Watch(*table.grid);
        // Installed after hold_'s filter, so Qt runs this window's filter first on the grid's
        // events; the key branch in eventFilter checks hold_.Active itself.
        table.grid->installEventFilter(this);
        connect(table.grid, &QTableWidget::currentCellChanged, this,
                [this, t](int, int, int oldRow, int oldCol) {
                    // The old cell is unpainted before the new one is painted, so selRow_ and
                    // selCol_ end up on the new cell.
                    DeselectCompCell(t, oldRow, oldCol);
                    SelectCompCell(t);
                });
        connect(table.check, &QCheckBox::toggled, this, [this, t](bool on) {
            // ShowCompTables calls setChecked, which would otherwise write the shown value
            // straight back.
            if (loadingTables_) {
                return;
            }
            // The enable flag, and its copy where the table has one.
            CellSet set;
            // In the leaning table element 31 is the step number that cmbSmagAcc_ sets, so only
            // element 30 is sent there; the other tables also get their copy at 31.
            set.set(30).set(31, t != Smag);
            EditTable(
                t,
                [t, on](ecudata::CompTbl& table) {
                    table[30] = on ? 1 : 0;
                    if (t != Smag) {
                        table[31] = table[30];
                    }
                },
                set);
        });
    }
    cmdModScala_ = &ui::Bind<QPushButton>(*this, "CmdModScala");
    cmdTInj_ = &ui::Bind<QPushButton>(*this, "CmdAutoMinMaxSmagTInj");
    cmdPerc_ = &ui::Bind<QPushButton>(*this, "CmdAutoMinMaxSmagPerc");
    cmbSmagAcc_ = &ui::Bind<QComboBox>(*this, "CmbSmagAcc");
    lblHelp_ = &ui::Bind<QLabel>(*this, "LblHelp");
    connect(cmdModScala_, &QPushButton::clicked, this, [this] { CmdModScala_Click(); });
    connect(cmdTInj_, &QPushButton::clicked, this, [this] { CmdAutoMinMaxSmagTInj_Click(); });
    connect(cmdPerc_, &QPushButton::clicked, this, [this] { CmdAutoMinMaxSmagPerc_Click(); });
    // Items "1" to "32", so the item at index i-1 reads i.
    for (int i = 1; i <= 32; ++i) {
        cmbSmagAcc_->addItem(QString::number(i));
    }
    connect(cmbSmagAcc_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when ShowCompTables clears the combo for a leaning table not read yet.
        if (loadingTables_ || index < 0) {
            return;
        }
        const int steps = cmbSmagAcc_->itemText(index).toInt();
        EditTable(
            Smag, [steps](ecudata::CompTbl& table) { table[31] = steps; }, CellSet().set(31));
    });
}

// Two rows, the axis over the percent row, with their units in a fixed first column;
// the axis row locked.
void FrmCompensaTbl::PrepareGrid(int table) {
    QTableWidget& grid = *tables_[table].grid;
    grid.setRowCount(2);
    grid.setColumnCount(Columns);
    // No cell ever opens an editor; only StepCell and the fills change the text.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrepareSteppedGrid(grid, QAbstractItemView::SingleSelection);
    grid.setColumnWidth(0, ui::ToPixels(840));
    for (int c = 1; c < Columns; ++c) {
        grid.setColumnWidth(c, ui::ToPixels(585));
    }
    for (int r = 0; r < 2; ++r) {
        grid.setRowHeight(r, ui::ToPixels(435));
        for (int c = 0; c < Columns; ++c) {
            // For the pressure table, cell (0,0) reads "mBar", (1,0) reads "%", and every other
            // cell "0" until ShowCompTables fills them.
            Cell(grid, r, c).setText(c == 0 ? (r == 0 ? QString(Tables[table].unit) : "%") : "0");
            SetFixed(Cell(grid, r, c), c == 0);
        }
    }
    // The axis starts locked, so only the percent row can be stepped until the axis is unlocked.
    SetAxisLocked(grid, true);
}

void FrmCompensaTbl::LoadCompCaptions() {
    // Entries 0 to 2 title the first three frames, 3 is the help text and 4 the check caption;
    // QStringList::value gives an empty string for any entry missing.
    const QStringList own = support::SectionTexts(ctx_.ObjLingue, "[FrmCompensaTbl]", 5);
    const QStringList added = support::SectionTexts(ctx_.ObjLingue, "[New_Functions]", 7);
    for (int t = 0; t < 3; ++t) {
        tables_[t].frame->setTitle(own.value(t));
    }
    lblHelp_->setText(own.value(3));
    for (Table& t : tables_) {
        t.check->setText(own.value(4));
        // A click beside its caption would miss the box.
        t.check->adjustSize();
    }
    // The leaning frame's title and the three buttons' captions come from the second section,
    // entries 3 to 6.
    tables_[Smag].frame->setTitle(added.value(3));
    cmdModScala_->setText(added.value(4));
    cmdTInj_->setText(added.value(5));
    cmdPerc_->setText(added.value(6));
}

bool FrmCompensaTbl::AxisLocked(const QTableWidget& grid) {
    // A grid without the property converts to 0 and counts as unlocked.
    return grid.property("FixedRows").toInt() == 1;
}

void FrmCompensaTbl::SetAxisLocked(QTableWidget& grid, bool locked) {
    grid.setProperty("FixedRows", locked ? 1 : 0);
    for (int c = 1; c < grid.columnCount(); ++c) {
        SetFixed(Cell(grid, 0, c), locked);
    }
    // When the axis row gets locked while it is current, the current cell moves to the percent row
    // in the same column, so no step can reach the axis.
    if (locked && grid.currentRow() == 0) {
        grid.setCurrentCell(1, grid.currentColumn());
    }
}

QString FrmCompensaTbl::AxisText(int table, qint32 value) const {
    // The leaning axis shows milliseconds through SmagMsText; the other axes show whole numbers.
    return table == Smag ? SmagMsText(value, ctx_.DecimalSep) : QString::number(value);
}

qint32 FrmCompensaTbl::WholeNumber(const QString& text) const {
    // Unparsable text counts as 0, and halves round to even: with a comma as the separator, "2,5"
    // gives 2 and "3,5" gives 4.
    return qint32(support::RoundHalfEven(support::LocaleNumber(text, ctx_.DecimalSep).value_or(0)));
}

qint32 FrmCompensaTbl::AxisValue(int table, const QString& text) const {
    // The inverse of AxisText: milliseconds text back to units for the leaning axis, whole numbers
    // for the others.
    return table == Smag ? SmagUnits(text, ctx_.DecimalSep) : WholeNumber(text);
}

// Each table as shown (read with its pending edits); a table not read yet shows no value
// and cannot be edited.
void FrmCompensaTbl::ShowCompTables() {
    // The wait cursor lasts until hourglass goes out of scope at the end of the refill.
    const support::CursorOverride hourglass(Qt::WaitCursor);
    const ecudata::EcuImages& images = ctx_.Images;
    // The read count is recorded so Timer1_Timer refills only after a newer read.
    shownReads_ = images.CompTblReads;
    loadingTables_ = true;
    for (int t = 0; t < 4; ++t) {
        const bool read = images.Blocks.Read(ecudata::CompBlock(t + 1));
        const ecudata::CompTbl shown = ecudata::ShownCompTable(images, t + 1);
        for (int c = 1; c <= CompPoints; ++c) {
            // For example, column 3 shows element 4 on the axis row and element 5 on the percent
            // row.
            Cell(*tables_[t].grid, 0, c)
                .setText(read ? AxisText(t, shown[2 * (c - 1)]) : QString());
            Cell(*tables_[t].grid, 1, c)
                .setText(read ? QString::number(shown[2 * (c - 1) + 1]) : QString());
        }
        // Element 30 is the enable flag: any nonzero value checks the box.
        tables_[t].check->setChecked(read && shown[30] != 0);
        // A disabled grid takes neither the focus nor steps, so an unread table cannot be edited.
        tables_[t].grid->setEnabled(read);
        tables_[t].check->setEnabled(read);
    }
    const bool smagRead = images.Blocks.Read(ecudata::CompBlock(Smag + 1));
    // findText gives -1 when the stored number is not one of 1 to 32, which leaves the combo
    // blank.
    cmbSmagAcc_->setCurrentIndex(smagRead ? cmbSmagAcc_->findText(QString::number(
                                                ecudata::ShownCompTable(images, Smag + 1)[31]))
                                          : -1);
    for (QWidget* control : {static_cast<QWidget*>(cmbSmagAcc_), static_cast<QWidget*>(cmdTInj_),
                             static_cast<QWidget*>(cmdPerc_)}) {
        control->setEnabled(smagRead);
    }
    // Reset only after every setter, since their signals fire during the calls above.
    loadingTables_ = false;
}

bool FrmCompensaTbl::EditTable(int table, const std::function<void(ecudata::CompTbl&)>& edit,
                               const CellSet& set, int arm) {
    // The edit changes a local copy of the table with its pending edits; only the elements flagged
    // in set are passed on.
    ecudata::CompTbl shown = ecudata::ShownCompTable(ctx_.Images, table + 1);
    edit(shown);
    ecudata::EcuModel model = ctx_.Model();
    if (set.none()) {
        // An empty set makes one call with no cells, which only arms the write.
        return ecudata::EditCompCells(model, table + 1, 0, {}, arm);
    }
    bool ok = true;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (set.test(i)) {
            // The call comes before the && so an earlier failure does not skip the later elements;
            // the result is true only when every call succeeded.
            ok = ecudata::EditCompCells(model, table + 1, i, std::span(shown).subspan(i, 1), arm) &&
                 ok;
        }
    }
    return ok;
}

// The leaning table's rows as its grid shows them after a fill.
void FrmCompensaTbl::StoreSmagGrid() {
    QTableWidget& grid = *tables_[Smag].grid;
    // Every point's axis and percent element is flagged; elements 30 and 31, the flag and the step
    // number, are left out.
    CellSet rows; // both rows of every point
    for (int i = 0; i < 2 * CompPoints; ++i) {
        rows.set(std::size_t(i));
    }
    EditTable(
        Smag,
        [&](ecudata::CompTbl& image) {
            for (int c = 1; c <= CompPoints; ++c) {
                // The whole grid is read back from its text, so cells that the fill did not touch
                // are sent with their shown values too.
                image[2 * (c - 1)] = AxisValue(Smag, Cell(grid, 0, c).text());
                image[2 * (c - 1) + 1] = WholeNumber(Cell(grid, 1, c).text());
            }
        },
        rows);
}

// Grids and frames map to their table's index; any other object gives -1.
int FrmCompensaTbl::TableOf(const QObject* control) const {
    for (int t = 0; t < 4; ++t) {
        if (control == tables_[t].grid || control == tables_[t].frame) {
            return t;
        }
    }
    return -1;
}

void FrmCompensaTbl::SetCaption() {
    QString caption = ctx_.Texts.AppTitle + " - " + app::ReleaseText;
    if (selRow_ >= 0) {
        // For example, with the percent row's fourth column current the caption ends in "  [1,4]".
        caption += QStringLiteral("  [%1,%2]").arg(selRow_).arg(selCol_);
    }
    setWindowTitle(caption);
}

void FrmCompensaTbl::SelectCompCell(int table) {
    QTableWidget& grid = *tables_[table].grid;
    const int row = grid.currentRow();
    const int col = grid.currentColumn();
    if (row < 0 || col < 0) {
        return;
    }
    // Only percent-row cells are highlighted; selecting an axis cell still puts its coordinates in
    // the caption.
    if (row == 1) {
        PaintCell(grid, row, col, Yellow, Black);
    }
    selRow_ = row;
    selCol_ = col;
    SetCaption();
}

void FrmCompensaTbl::DeselectCompCell(int table, int row, int col) {
    // col > 0 leaves the fixed unit column unpainted; a row or column of -1 from a grid with no
    // current cell fails the test.
    if (row == 1 && col > 0) {
        PaintCell(*tables_[table].grid, row, col, support::ColorWindow, Black);
    }
    selRow_ = selCol_ = -1;
}

void FrmCompensaTbl::StepCell(int table, bool plus, bool shift) {
    QTableWidget* grid = tables_[table].grid;
    const int row = grid->currentRow();
    const int col = grid->currentColumn();
    // Column 0 holds the units and is never stepped.
    if (row < 0 || col < 1) {
        return;
    }
    // The percent row and the axis rows other than the leaning one hold plain numbers.
    const bool axis = row == 0;
    const CompEditor editor = axis ? Tables[table].axis : PercentEditor;
    const bool inMs = axis && table == Smag;
    const QString text = Cell(*grid, row, col).text();
    // The step closure is copied into hold_ and runs on every tick, so the running value is kept
    // in shared storage, starting from the cell's text.
    auto value = std::make_shared<int>(inMs ? SmagUnits(text, ctx_.DecimalSep) : WholeNumber(text));
    // The element behind the cell: column 3 on the percent row gives 2*2+1 = 5.
    const int index = 2 * (col - 1) + row;
    hold_.Start(
        PaceMs,
        [this, table, grid, row, col, index, value, plus, shift, editor, inMs] {
            *value = StepComp(*value, plus, shift, editor);
            // WhileHeld arms no write on each step; the cell's text changes only when EditTable
            // accepts the value.
            if (EditTable(
                    table, [&](ecudata::CompTbl& image) { image[index] = *value; },
                    CellSet().set(std::size_t(index)), WhileHeld)) {
                Cell(*grid, row, col)
                    .setText(inMs ? SmagMsText(*value, ctx_.DecimalSep) : QString::number(*value));
            }
        },
        [this, table] { EditTable(table, [](ecudata::CompTbl&) {}, {}); });
}

void FrmCompensaTbl::Timer1_Timer() {
    // A read of the tables (or a file's) is shown at once, though not under a held key.
    if (shownReads_ != ctx_.Images.CompTblReads && !hold_.Active()) {
        ShowCompTables();
    }
    // No working point is current while the live record is stale.
    const bool current = !ctx_.Comm().LiveStale();
    for (Table& t : tables_) {
        t.marker->setVisible(current);
    }
    if (!current) {
        return;
    }
    const ecudata::Mem1Rec& live = ctx_.Images.Mem1Data;
    // In the order of Tables 0 to 2, each table's live value for its axis.
    const double values[3] = {live.Temp1, live.Temp, live.PressGas};
    for (int t = 0; t < 3; ++t) {
        std::array<std::optional<double>, CompPoints> axis;
        for (int c = 1; c <= CompPoints; ++c) {
            // Empty or unparsable axis cells stay without a value when handed to AxisMarkerColumn.
            axis[c - 1] = Number(*tables_[t].grid, 0, c, ctx_.DecimalSep);
        }
        const int column = AxisMarkerColumn(axis, values[t]);
        ui::SetLeftTwips(*tables_[t].marker,
                         AxisMarkerLeft(ui::LeftTwips(*tables_[t].grid), column));
    }
    // The leaning marker's place comes from StatusKeyHigh, not from the axis texts.
    ui::SetLeftTwips(*tables_[Smag].marker,
                     LeanMarkerLeft(ui::LeftTwips(*tables_[Smag].grid), live.StatusKeyHigh));
    for (Table& t : tables_) {
        // Raised so the markers draw over the grids.
        t.marker->raise();
    }
}

void FrmCompensaTbl::CmdAutoMinMaxSmagPerc_Click() {
    QTableWidget& grid = *tables_[Smag].grid;
    std::array<int, CompPoints> row{};
    for (int c = 1; c <= CompPoints; ++c) {
        row[c - 1] = WholeNumber(Cell(grid, 1, c).text());
    }
    const std::array<int, CompPoints> filled = PercentFill(row);
    // Only columns 2 to 14 take the fill; column 1 and any column past 14 keep their text.
    for (int c = 2; c <= 14; ++c) {
        Cell(grid, 1, c).setText(QString::number(filled[c - 1]));
    }
    // Stored after the grid is set, since StoreSmagGrid reads the grid's text.
    StoreSmagGrid();
}

void FrmCompensaTbl::CmdAutoMinMaxSmagTInj_Click() {
    QTableWidget& grid = *tables_[Smag].grid;
    std::array<double, CompPoints> row{};
    for (int c = 1; c <= CompPoints; ++c) {
        // An empty or unparsable axis cell counts as 0 in the fill.
        row[c - 1] = Number(grid, 0, c, ctx_.DecimalSep).value_or(0.0);
    }
    const std::array<double, CompPoints> filled = TimeFill(row);
    for (int c = 2; c <= 14; ++c) {
        // The filled milliseconds are written as text, and StoreSmagGrid turns them back into
        // units through SmagUnits.
        Cell(grid, 0, c).setText(support::GeneralNumberText(filled[c - 1], ctx_.DecimalSep));
    }
    StoreSmagGrid();
}

void FrmCompensaTbl::CmdModScala_Click() {
    QTableWidget& grid = *tables_[Smag].grid;
    const bool lock = !AxisLocked(grid);
    SetAxisLocked(grid, lock);
    // The caption changes with the new state, so it always names the action the next click takes.
    cmdModScala_->setText(lock ? "Modifica Scala" : "Blocca Scala");
}

void FrmCompensaTbl::ToggleCompGridFlag(int table, Qt::MouseButton button,
                                        Qt::KeyboardModifiers shift) {
    // Only Shift alone counts: Shift with Ctrl or Alt does not toggle.
    if (button == Qt::RightButton && shift == Qt::ShiftModifier) {
        QTableWidget& grid = *tables_[table].grid;
        SetAxisLocked(grid, !AxisLocked(grid));
    }
}

bool FrmCompensaTbl::eventFilter(QObject* watched, QEvent* event) {
    const int table = TableOf(watched);
    if (table < 0) {
        return QWidget::eventFilter(watched, event);
    }
    // A frame click may toggle the lock and is still passed on.
    if (watched == tables_[table].frame) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            ToggleCompGridFlag(table, mouse->button(), mouse->modifiers());
        }
        return QWidget::eventFilter(watched, event);
    }
    QTableWidget& grid = *tables_[table].grid;
    switch (event->type()) {
    case QEvent::FocusIn:
        SelectCompCell(table);
        break;
    case QEvent::FocusOut:
        DeselectCompCell(table, grid.currentRow(), grid.currentColumn());
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const StepKey step = ClassifyStepKey(key->key(), key->modifiers());
        if (step == KeyNone) {
            break;
        }
        // Auto-repeated presses and presses during a hold start nothing; hold_ paces the steps
        // itself.
        if (!key->isAutoRepeat() && !hold_.Active()) {
            StepCell(table, IsPlusKey(step), ShiftAlone(key->modifiers()));
        }
        // Every step key is consumed, so the grid does not also handle it.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool FrmCompensaTbl::event(QEvent* event) {
    // No refill during a hold, which would overwrite the cells being stepped.
    if (event->type() == QEvent::WindowActivate && !hold_.Active()) {
        ShowCompTables();
    }
    return QWidget::event(event);
}

void ConnectCmdTableComp(app::ProgramContext& context, app::FrmLX735& window) {
    QPushButton* button = &ui::Bind<QPushButton>(window, "CmdTableComp");
    // The pointer lives in the lambda across clicks and turns null when WA_DeleteOnClose deletes
    // the window.
    auto open = std::make_shared<QPointer<FrmCompensaTbl>>();
    QObject::connect(button, &QPushButton::clicked, &window, [&context, &window, open] {
        if (!*open) {
            *open = new FrmCompensaTbl(context, window);
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}

} // namespace emulation
