#pragma once

// The service-hours window: the hours the engine has run on gas and on petrol, as last
// read from zone 2, and Erase, which asks the ECU to reset both counters. Modeless, owned
// by the main window; the labels are filled when it opens and after Erase, and again while
// it stands open whenever zone 2 is read anew. They show no number before zone 2 is read,
// nor after a break until it is read from the ECU answering (the hours held may be another
// vehicle's).

#include "support/Timer.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace app {
struct ProgramContext;
}

namespace monitor {

// An hour count as the labels write it: "." as decimal point and a leading blank when
// not negative (123.5 gives " 123.5").
QString HoursText(double hours);

class FrmService : public QWidget {
public:
    FrmService(app::ProgramContext& context, QWidget& owner);

    // Shows the window, loading it afresh when it was closed; raises it when open.
    void ShowModeless();

    void Form_Load();
    void LoadServiceTexts();
    void CmdErase_Click();
    // The watch's tick while the window stands open: the hours shown again when zone 2's
    // read changed (read, read anew, or stale after a break); stopped once the window closed.
    void WatchZoneRead();
    const support::Timer& ReadWatch() const { return readWatch_; }

    QString GasHoursText = QStringLiteral("Hours on gas:");
    QString PetrolHoursText = QStringLiteral("Hours on petrol:");

private:
    bool ZoneRead() const;
    // What the labels were filled from: whether zone 2 counted as read, and its hours.
    struct Shown {
        bool read = false;
        double gas = 0;
        double petrol = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown ShownNow() const;
    void ShowHours();

    app::ProgramContext& ctx_;
    support::Timer readWatch_;
    Shown shown_;
    QGroupBox* frmTempo_;
    QLabel* lblTimeGas_;
    QLabel* lblTimePetrol_;
    QLabel* lblHelp_;
    QPushButton* cmdErase_;
};

} // namespace monitor
