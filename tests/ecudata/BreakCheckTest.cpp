// The comparison after a break: a fresh read counts as the same ECU's only where it equals
// the earlier read or what a write may have carried, apart from what the ECU holds as its
// own state.

#include "ecudata/BreakCheck.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuModel.h"
#include "ecudata/EcuRequests.h"
#include "ecudata/Edits.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ecudata;

namespace {

constexpr auto Cor = std::size_t(EditBlock::Correction);
constexpr auto Zone2 = std::size_t(EditBlock::Mem2);

// A table the wire carries: small cells, the model's offset and slope, its cells.
TblCor Table() {
    TblCor t{};
    for (int c = 0; c <= 180; ++c) {
        t[c] = (c % 7 - 3) * 0.008;
    }
    t[181] = 0.25;
    t[182] = 1.125;
    const int cells[8] = {0, 28, 55, 71, 86, 102, 125, 157};
    for (int i = 0; i < 8; ++i) {
        t[183 + i] = cells[i];
    }
    return t;
}

struct Rig {
    ConfigScale scale;
    EcuImages images;
    EcuRequests requests;
    EcuModel model{images, requests, scale};

    void Read(const TblCor& table) {
        images.TblCorRead = table;
        images.Blocks.SetRead(EditBlock::Correction);
        images.Break.Fresh(EditBlock::Correction);
    }
    void Read(const Mem2Rec& zone2) {
        images.Mem2Data = zone2;
        images.Blocks.SetRead(EditBlock::Mem2);
        images.Break.Fresh(EditBlock::Mem2);
    }
};

TEST(BreakCheck, TheCorrectionTableIsComparedWithWhatTheFirstEcuHeldOrWasSent) {
    const TblCor first = Table();
    TblCor sent = first; // a model write whose reply the break cut
    sent[40] += 0.008;
    TblCor other = first;
    other[20] += 0.056;
    struct Case {
        const char* name;
        std::function<void(Rig&)> beforeBreak;
        TblCor fresh;
        bool differs;
    };
    const Case cases[] = {
        {"the same table", nullptr, first, false},
        {"the table a cut write carried", [&](Rig& r) { r.images.TblCorEdit = sent; }, sent, false},
        {"another ECU's table", nullptr, other, true},
    };
    for (const Case& c : cases) {
        Rig r;
        r.Read(first);
        r.images.TblCorEdit = first;
        if (c.beforeBreak) {
            c.beforeBreak(r);
        }
        HearBreak(r.model, {});
        r.Read(c.fresh);
        // The pages take the complete read: with no model waiting the working table becomes
        // the fresh read, which is no table of the first ECU's.
        DropEdits(r.model, EditBlock::Correction);
        EXPECT_EQ(CompareAfterBreak(r.model, {}, {}).differs[Cor], c.differs) << c.name;
    }
}

// The fuel asked lives in the ECU's RAM: one restarted comes back asking its own (gas) where
// a calibration had asked petrol, and is still the same ECU. A setting it keeps tells.
TEST(BreakCheck, ZoneTwoIsComparedOnTheSettingsTheEcuKeepsNotOnTheFuelAsked) {
    Mem2Rec first;
    first.ModeReq = 0; // petrol, as a calibration asks
    first.EcuRunState = 1;
    first.Flags = 0x10;
    first.SwitchRpmPeriod = 2000;
    Mem2Rec restarted = first;
    restarted.ModeReq = 3;
    restarted.EcuRunState = 0;
    Mem2Rec other = restarted;
    other.Flags = 0x12;
    const std::pair<const Mem2Rec*, bool> cases[] = {{&restarted, false}, {&other, true}};
    for (const auto& [fresh, differs] : cases) {
        Rig r;
        r.Read(first);
        HearBreak(r.model, {});
        r.Read(*fresh);
        EXPECT_EQ(CompareAfterBreak(r.model, {}, {}).differs[Zone2], differs) << int(fresh->Flags);
    }
}

} // namespace
