// The Lambda page's editors: the threshold boxes (a value stored on Enter, dropped on
// leaving the box) and the grids (the axes and the table stepped by the plus and minus
// keys while held, the table's block set through the value-entry dialog on Enter).

#include "app/FrmLX735.h"
#include "app/ProgramContext.h"
#include "emulation/EmulaPage.h"
#include "emulation/FrmEnterValueLambda.h"
#include "emulation/GridCells.h"
#include "emulation/StepKeys.h"
#include "platform/Sound.h"
#include "support/Conversions.h"
#include "support/MessageBox.h"
#include "ui/ControlLook.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <algorithm>
#include <memory>
#include <utility>

namespace emulation {

namespace {

// Return and the keypad's Enter both count; an auto-repeat never does, so a held Return is taken
// once on its press and once on its release.
bool IsReturn(const QKeyEvent& key) {
    return !key.isAutoRepeat() && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

// The hold's pace for the axis grids, in milliseconds as handed to HoldRepeat::Start; the table is
// stepped faster.
constexpr int AxisPaceMs = 250;
constexpr int TablePaceMs = 150;
// A held key's steps are edits at once but arm no write: the block's countdown is
// shorter than the pace, and the write goes out once, after the hold, which ends at the
// latest when the program is asked to close.
constexpr int WhileHeld = 0;

// Yellow on black marks a threshold box whose text is not stored yet; the window colours come back
// when it is stored or dropped.
void PaintBox(QLineEdit& box, quint32 back, quint32 fore) {
    ui::SetBackColor(box, back);
    ui::SetForeColor(box, fore);
}

// The cells the keys and the value entry act on: the current cell and the selected
// blocks, as one block around them.
QTableWidgetSelectionRange ActedBlock(const QTableWidget& grid) {
    // The block starts as the current cell and grows to the box around every selected range, so
    // unselected cells between them are acted on too: current cell (2,3) with rows 4..5 of column
    // 1 selected gives rows 2..5, columns 1..3.
    int top = grid.currentRow(), bottom = top, left = grid.currentColumn(), right = left;
    for (const QTableWidgetSelectionRange& range : grid.selectedRanges()) {
        top = std::min(top, range.topRow());
        bottom = std::max(bottom, range.bottomRow());
        left = std::min(left, range.leftColumn());
        right = std::max(right, range.rightColumn());
    }
    return {top, left, bottom, right};
}

// Each cell of the block gets the text made from its own.
void RewriteBlock(QTableWidget& grid, const QTableWidgetSelectionRange& block,
                  const std::function<QString(const QString&)>& text) {
    // Row by row, each cell's new text is made from its old text.
    for (int r = block.topRow(); r <= block.bottomRow(); ++r) {
        for (int c = block.leftColumn(); c <= block.rightColumn(); ++c) {
            QTableWidgetItem& item = Cell(grid, r, c);
            item.setText(text(item.text()));
        }
    }
}

} // namespace

void EmulaPage::ConnectEditors() {
    // Ends a running hold when the window is asked to close, so its end step still arms the write.
    hold_.EndOnClose(window_);
    for (QLineEdit* box : levels_) {
        box->installEventFilter(this);
        // Any change of text while the page is not filling marks the box as unstored; StoreLevel
        // rewrites the text under PageFilling so its own rewrite leaves the stored colours.
        connect(box, &QLineEdit::textChanged, this, [this, box] {
            if (!window_.PageFilling) {
                PaintBox(*box, Yellow, Black);
            }
        });
    }
    for (QTableWidget* grid : {grdBar_, grdRpm_, grdEmul_}) {
        // No cell takes typing: values change only by the plus and minus keys and the value-entry
        // dialog.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        hold_.Watch(*grid);
        grid->installEventFilter(this);
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, grid](int, int, int oldRow, int oldCol) {
                    // Repaints started inside DeselectEmulaCell (its setCurrentCell) land here
                    // while emulaRepainting_ is set and are ignored.
                    if (window_.PageFilling || emulaRepainting_) {
                        return;
                    }
                    // On the emulation grid the whole table is repainted and the current cell
                    // kept; on an axis grid only the cell left is repainted; then the new current
                    // cell is painted yellow.
                    if (grid == grdEmul_) {
                        DeselectEmulaCell(*grid, false);
                    } else {
                        PaintCell(*grid, oldRow, oldCol, support::ColorButtonFace,
                                  support::ColorButtonText);
                    }
                    SelectEmulaCell(*grid);
                });
    }
}

bool EmulaPage::eventFilter(QObject* watched, QEvent* event) {
    if (auto* grid = qobject_cast<QTableWidget*>(watched)) {
        // A grid event is consumed only when GridEvent says so; a threshold box's events are
        // watched and still go on to the box, so it keeps its typing and focus.
        if (GridEvent(*grid, event)) {
            return true;
        }
    } else if (const int level = LevelOf(watched); level >= 0) {
        LevelEvent(level, event);
    }
    return QObject::eventFilter(watched, event);
}

// --- Threshold boxes -------------------------------------------------------------

int EmulaPage::LevelOf(const QObject* box) const {
    // A linear search over the four boxes; a null entry never matches a watched object.
    const auto it = std::find(levels_.begin(), levels_.end(), box);
    return it == levels_.end() ? -1 : int(it - levels_.begin());
}

void EmulaPage::LevelEvent(int level, QEvent* event) {
    QLineEdit& box = *levels_[std::size_t(level)];
    switch (event->type()) {
    case QEvent::FocusIn:
        // A text that is no number keeps the value saved before.
        if (const auto value = support::LocaleNumber(box.text(), ctx_.DecimalSep)) {
            emulaLevEntryValue_ = *value;
        }
        break;
    case QEvent::FocusOut:
        // Leaving the box shows the saved value again, so an edit not stored by Enter is dropped;
        // after a store the saved value already equals the stored one.
        box.setText(support::GeneralNumberText(emulaLevEntryValue_, ctx_.DecimalSep));
        PaintBox(box, support::ColorWindow, support::ColorWindowText);
        break;
    case QEvent::KeyRelease: {
        // On each key release the text's decimal separator is normalised and the caret put back,
        // then Return or Enter stores the value.
        const int caret = box.cursorPosition();
        const QString normal = NormaliseSeparator(box.text(), ctx_.DecimalSep);
        if (normal != box.text()) {
            box.setText(normal);
            box.setCursorPosition(caret);
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            StoreLevel(level);
        }
        break;
    }
    default:
        break;
    }
}

// The boxes go in pairs, the upper threshold first: Ante (0, 1), Post (2, 3).
void EmulaPage::StoreLevel(int level) {
    QLineEdit& box = *levels_[std::size_t(level)];
    // level ^ 1 pairs 0 with 1 and 2 with 3; the even box of a pair is the upper threshold.
    const QLineEdit& partner = *levels_[std::size_t(level ^ 1)];
    const bool upper = level % 2 == 0;
    const int caret = box.cursorPosition();
    // The text is checked against the range of the lambda type shown; a failure warns, restores
    // the saved value and stores nothing.
    const std::optional<int> cv =
        ValidateLevelCentivolts(box.text(), LambdaIndex(), ctx_.DecimalSep);
    if (!cv) {
        support::MsgBox(ctx_.Texts.MsgEmula[1], support::vbCritical, window_.windowTitle());
        box.setText(support::GeneralNumberText(emulaLevEntryValue_, ctx_.DecimalSep));
        box.setCursorPosition(std::max(0, caret - 1));
        return;
    }
    // A valid entry is shown as its limited centivolt text, with the caret pulled back one place
    // when the text changes.
    const QString limited = CentivoltText(*cv, ctx_.DecimalSep);
    if (box.text() != limited) {
        box.setText(limited);
        box.setCursorPosition(std::max(0, caret - 1));
    }
    PaintBox(box, support::ColorWindow, support::ColorWindowText);
    // The upper threshold of a pair never stands below the lower one.
    const double own = support::LocaleNumber(box.text(), ctx_.DecimalSep).value_or(0);
    const double other = support::LocaleNumber(partner.text(), ctx_.DecimalSep).value_or(0);
    // A box that would cross its partner takes the partner's text: an upper box holding 0,30
    // against a lower 0,45 becomes 0,45, and a lower box above its upper one comes down to it.
    if (upper ? other > own : other < own) {
        box.setText(partner.text());
    }
    const int code = LevelCode(support::LocaleNumber(box.text(), ctx_.DecimalSep).value_or(0));
    // Threshold box level writes byte 82 + level alone, so box 2 sets byte 84.
    const int byte = FirstLevelByte + level;
    EditBlock([byte, code](EmulaBlk& block) { block[byte] = quint8(code); }, Bytes(byte, byte + 1));
    {
        const QScopedValueRollback filling(window_.PageFilling, true);
        // The text shown is remade from the byte code written, so the box shows what goes out; the
        // caret is clamped to the new text's length.
        box.setText(VoltText(code, ctx_.DecimalSep));
        box.setCursorPosition(std::min(caret, int(box.text().size())));
    }
    // The saved value follows the stored one, so the next FocusOut keeps this text.
    emulaLevEntryValue_ = support::LocaleNumber(box.text(), ctx_.DecimalSep).value_or(0);
}

// --- Grids -----------------------------------------------------------------------

void EmulaPage::SelectEmulaCell(QTableWidget& grid) {
    // No painting while the grid is being repainted, so a current-cell change raised by that
    // repaint paints no cell yellow.
    if (emulaRepainting_) {
        return;
    }
    PaintCell(grid, grid.currentRow(), grid.currentColumn(), Yellow, Black);
}

void EmulaPage::DeselectEmulaCell(QTableWidget& grid, bool leavingGrid) {
    if (emulaRepainting_) {
        return;
    }
    // The flag stays set until return, also on the early return, so signals raised by the repaint
    // are ignored.
    const QScopedValueRollback repainting(emulaRepainting_, true);
    if (&grid != grdEmul_) {
        PaintCell(grid, grid.currentRow(), grid.currentColumn(), support::ColorButtonFace,
                  support::ColorButtonText);
        return;
    }
    // Every cell of the emulation grid goes back to its plain colours, not only the current one.
    for (int c = 0; c < grid.columnCount(); ++c) {
        for (int r = 0; r < grid.rowCount(); ++r) {
            PaintCell(grid, r, c, support::ColorHighlightText, support::ColorWindowText);
        }
    }
    // Leaving the grid leaves its current cell on the last one, as the walk over the
    // cells did; coming back (by Tab) starts there.
    if (leavingGrid) {
        grid.setCurrentCell(TableRows - 1, TableCols - 1);
    }
}

void EmulaPage::StepAxisCell(QTableWidget& grid, bool up, bool shift) {
    // The Bar axis is a column, stepped by row; the rpm axis is a row, stepped by column.
    const bool isBar = &grid == grdBar_;
    const int row = grid.currentRow();
    const int col = grid.currentColumn();
    if (row < 0 || col < 0) {
        return;
    }
    const int index = isBar ? row : col;
    const int last = isBar ? TableRows - 1 : TableCols - 1;
    const auto valueAt = [&grid, isBar](int i) {
        const QTableWidgetItem* item = isBar ? grid.item(i, 0) : grid.item(0, i);
        return item ? int(Nearest(item->text().toDouble())) : 0;
    };
    // A breakpoint stays between its neighbours; the first has 0 below it and the last 5000 (Bar)
    // or 6000 (rpm) above.
    const int upper = index < last ? valueAt(index + 1) : (isBar ? 5000 : 6000);
    const int lower = index > 0 ? valueAt(index - 1) : 0;
    const int small = isBar ? 10 : 100;
    // Bar steps by 10 and rpm by 100, ten times that with Shift alone: Shift with plus on rpm adds
    // 1000 each pace.
    const int delta = (up ? 1 : -1) * (shift ? small * 10 : small);
    // The value is shared by every step of the hold so steps add up; the bounds are taken once,
    // when the key goes down.
    auto value = std::make_shared<int>(valueAt(index));
    QTableWidget* stepped = &grid;
    hold_.Start(
        AxisPaceMs,
        [this, stepped, row, col, index, value, delta, lower, upper] {
            *value = StepBreakpoint(*value, delta, lower, upper);
            Cell(*stepped, row, col).setText(QString::number(*value));
            StoreAxis(*stepped, index, WhileHeld);
        },
        [this] { ArmBlockWrite(); });
}

// No edit and no byte: the write copy is made from the block shown and only the countdown is
// armed.
void EmulaPage::ArmBlockWrite() {
    EditBlock([](EmulaBlk&) {}, {});
}

void EmulaPage::StoreAxis(QTableWidget& grid, int index, int arm) {
    const bool isBar = &grid == grdBar_;
    // The rpm words start at byte 0 and the Bar words at byte 24, two bytes each: Bar index 3
    // writes bytes 30 and 31; a missing item writes 0.
    const int offset = isBar ? 24 + 2 * index : 2 * index;
    const QTableWidgetItem* item = isBar ? grid.item(index, 0) : grid.item(0, index);
    const int value = item ? int(Nearest(item->text().toDouble())) : 0;
    EditBlock([offset, value](EmulaBlk& block) { SetWord(block, offset, value); },
              Bytes(offset, offset + 2), arm);
}

void EmulaPage::StepGrdEmulBlock(bool up, bool shift) {
    if (grdEmul_->currentRow() < 0) {
        return;
    }
    // The block is fixed when the key goes down; later selection changes during the hold do not
    // move it.
    const QTableWidgetSelectionRange block = ActedBlock(*grdEmul_);
    hold_.Start(
        TablePaceMs,
        [this, block, up, shift] {
            // The cell mode is read again at each step, so each step uses the mode shown at that
            // moment.
            const CellMode mode = Mode();
            RewriteBlock(*grdEmul_, block, [&](const QString& text) {
                return StepTableCell(text, up, shift, mode, ctx_.DecimalSep);
            });
            StoreTable(block, WhileHeld);
        },
        [this] { ArmBlockWrite(); });
}

void EmulaPage::StoreTable(const QTableWidgetSelectionRange& acted, int arm) {
    const CellMode mode = Mode();
    ByteSet set;
    // The cells' bytes are gathered in a scratch block and marked in set; only marked bytes
    // replace the block shown, the rest keep their value.
    EmulaBlk cells{};
    for (int c = acted.leftColumn(); c <= acted.rightColumn(); ++c) {
        for (int r = acted.topRow(); r <= acted.bottomRow(); ++r) {
            // A cell outside a byte keeps the byte as shown.
            if (const auto byte = CellByte(Cell(*grdEmul_, r, c).text(), mode, ctx_.DecimalSep)) {
                cells[std::size_t(TableByte(r, c))] = quint8(*byte);
                set.set(std::size_t(TableByte(r, c)));
            }
        }
    }
    EditBlock(
        [&](EmulaBlk& block) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                block[i] = set.test(i) ? cells[i] : block[i];
            }
        },
        set, arm);
}

void EmulaPage::EnterOnGrdEmul() {
    double result = 0;
    // A dialog closed without an answer leaves oper as cancelled; PageFilling stays set while it
    // is open so the page's handlers do nothing.
    int oper = OperCancelled;
    {
        const QScopedValueRollback filling(window_.PageFilling, true);
        ShowEnterValue(result, oper);
    }
    if (oper == OperCancelled) {
        // A cancel beeps and gives focus back to the grid with no cell changed.
        platform::Beep(600, 100);
        grdEmul_->setFocus();
        return;
    }
    const CellMode mode = Mode();
    const QTableWidgetSelectionRange acted = ActedBlock(*grdEmul_);
    RewriteBlock(*grdEmul_, acted, [&](const QString& text) {
        return ApplyEnterValueCell(text, result, oper, mode, ctx_.DecimalSep);
    });
    // Unlike a held key's steps, the value entry arms the block's write at once.
    StoreTable(acted, ecudata::ArmEmula);
    grdEmul_->setFocus();
    if (oper == OperAbsolute) {
        // Over the cells that show the value taken; the grid keeps its selection.
        const QScopedValueRollback filling(window_.PageFilling, true);
        // Only an absolute value is reported as limited to what the cells can take.
        TellValueLimited(ctx_, result, mode);
    }
}

bool EmulaPage::GridEvent(QTableWidget& grid, QEvent* event) {
    const bool isEmul = &grid == grdEmul_;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!window_.PageFilling) {
            SelectEmulaCell(grid);
        }
        break;
    case QEvent::FocusOut:
        // A Return pressed before focus left must not open the dialog when it is released.
        returnPressed_ = false;
        if (!window_.PageFilling) {
            DeselectEmulaCell(grid, true);
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEmul && IsReturn(*key)) {
            returnPressed_ = true;
        }
        const StepKey step = ClassifyStepKey(key->key(), key->modifiers());
        // The emulation grid takes only the keypad's plus and minus; the axis grids also take the
        // main keyboard's.
        const bool handled = isEmul ? (step == KeyPadPlus || step == KeyPadMinus)
                                    : (step == KeyPadPlus || step == KeyPadMinus ||
                                       step == KeyMainPlus || step == KeyMainMinus);
        if (!handled) {
            break;
        }
        // Every handled key is consumed, repeats included, but only the first press starts a hold;
        // HoldRepeat does the stepping while the key stays down.
        if (!key->isAutoRepeat() && !hold_.Active()) {
            const bool shift = ShiftAlone(key->modifiers());
            if (isEmul) {
                StepGrdEmulBlock(IsPlusKey(step), shift);
            } else {
                StepAxisCell(grid, IsPlusKey(step), shift);
            }
        }
        return true;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a Return pressed on the grid opens the dialog: the release of one that
        // closed a box or the dialog itself reaches the grid alone.
        if (isEmul && IsReturn(*key) && std::exchange(returnPressed_, false)) {
            EnterOnGrdEmul();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace emulation
