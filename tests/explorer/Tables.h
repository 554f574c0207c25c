#pragma once

// What the explorer may do: the installer's actions, each a row with its script lines,
// the page it needs and the blocks it may change; and the ECU's faults, each a row that
// draws one fault in the simulator's text form.

#include "explorer/Plan.h"
#include "explorer/Prng.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace explorer {

// The blocks an action may change (bits of ecudata::EditBlock).
enum BlockBits : unsigned {
    Mem2 = 1u << 0,
    Mem3 = 1u << 1,
    Emula = 1u << 2,
    Comp = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
    Correction = 1u << 7,
    AllBlocks = 0xFFu,
    NoBlock = 0,
};

inline constexpr int AnyPage = -1;
// The compensation window: opened from the Lambda page's neighbour (tab 3).
inline constexpr int CompWindowPage = 3;

// How often a row is drawn beside the others: the rows of every day's edits often, the
// rarer acts less, the long ones (a whole calibration, a firmware update) least.
enum Weight : int { Rare = 1, Occasional = 8, Common = 16 };

struct ActionRow {
    const char* name;
    int page; // the main window's tab the lines need, AnyPage for none
    unsigned blocks;
    bool compWindow; // needs the compensation window open
    std::function<QStringList(Prng&)> lines;
    int weight = Common;
};

// A row of the action table drawn by the rows' weights.
// Without wide, only the common rows.
const ActionRow& DrawAction(Prng& r, bool wide);

struct FaultRow {
    const char* name;
    std::function<QString(Prng&)> draw; // the simulator's text form, or "power"
    bool wide = false;                  // added last, a rare fault still seen: only with --wide
};

// Acts of the installer around a fault, as installers meet them: a few steps at set
// distances, drawn together (the first step carries the row's name, the others "NAME+").
// Their lines reach the pages they need themselves.
struct ScenarioRow {
    const char* name;
    std::function<std::vector<Step>(Prng&)> draw; // times from the row's first step
    // Drawn only where the ECU is offered the update: its lines wait for the update window.
    bool needsUpdate = false;
};

// The ECU a seed runs: its firmware identity.
struct EcuKind {
    const char* name;
    const char* identity; // sim::Identity's text form
    bool offersUpdate;    // the About box offers the image
};

const std::vector<ActionRow>& ActionTable();
const std::vector<FaultRow>& FaultTable();
const std::vector<ScenarioRow>& ScenarioTable();
const std::vector<EcuKind>& EcuKinds();
// The kind named, the first (the seeds' ECU before kinds were drawn) for an unknown name.
const EcuKind& EcuKindNamed(const QString& name);

// The lines that bring the window to the page (and the compensation window) a row needs,
// given what the lines before put up.
struct Screen {
    int page = 0;
    bool compWindow = false;
};
QStringList Reach(const ActionRow& row, Screen& screen);

} // namespace explorer
