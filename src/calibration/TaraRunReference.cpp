// The calibration run's reference in supply mode 0: the wait for a warm reducer (which
// resets the model), the settling, the samples at idle and at the raised rpm, and the
// rpm waits.

#include "calibration/TaraRun.h"

#include "app/CalibrationTexts.h"

#include "app/ProgramContext.h"
#include "calibration/CalibrationPage.h"
#include "calibration/ModelingPage.h"
#include "calibration/TaraRunShared.h"
#include "ecudata/Edits.h"

#include <algorithm>

namespace calibration {

using namespace tara_run;

namespace {
// The model put back to its defaults shows this long before supply mode 0 is asked for.
constexpr double ModelShownUsec = 200000;
// Applied after supply mode 0 is set or found set, before the offset is zeroed and Settle begins.
constexpr double PetrolSettleUsec = 500000;
} // namespace

// Each tick up to the limit only shows the temperature against it and returns. The first tick
// above it does the whole change-over with two awaited pauses: the defaults stored and shown,
// supply mode 0, then the offset zeroed, the reference values cleared and Settle entered.
support::Task<void> TaraRun::RunTaraWaitTemp() {
    StepFrame("00");
    const QString& sep = ctx_.DecimalSep;
    const double temp = ctx_.Images.Mem1Data.Temp;
    const int limit = ctx_.TaraParams.TaraPar01;
    // The reducer must be strictly above the limit: with a limit of 40, a reading of exactly 40
    // keeps waiting.
    if (temp <= limit) {
        page_.SetLiveMessage(ctx_.Texts.MsgTara[5],
                             CrLf + " " + Fixed(temp, 0, 2, sep) + " < " + Fixed(limit, 0, 2, sep));
        page_.Blink(CalibrationPage::LiveBox::TmpVap);
        page_.ResetTaraProgress();
        co_return;
    }
    page_.SetMessage(ctx_.Texts.MsgTara[4]);
    ecudata::ModRec defaults = ctx_.Images.ModPoints;
    DisponiMatriceModDefault(defaults);
    const bool armed = model_.StoreModel(defaults, ecudata::ArmModel);
    model_.DrawRefLineMod();
    RedrawModel();
    model_.DeselezionaPuntiMod();
    if (armed) {
        samples_.ModelWriteArmed();
    }
    support::Sleep shown = Pause(ModelShownUsec);
    co_await shown;
    if (ctx_.Images.Mem2Data.FuelState != SupplyPetrol) {
        support::Task<bool> petrol = SetSupplyMode(SupplyPetrol);
        const bool set = co_await std::move(petrol);
        // A refused or waiting switch leaves the state as it is: the next tick tests the
        // temperature again and stores the defaults once more.
        if (!set) {
            co_return;
        }
    }
    support::Sleep settle = Pause(PetrolSettleUsec);
    co_await settle;
    // Offset 0 is stored with NoArm, on top of the defaults stored armed above.
    ecudata::ModRec level = ctx_.Images.ModPoints;
    level.Offset = 0;
    model_.StoreModel(level, ecudata::NoArm);
    tara_.TaraCycTime = tara_.TaraCorr = tara_.TaraMaxRefTime = tara_.TaraRefTime = 0;
    tara_.TaraLoadTime = 0;
    Enter(TaraState::Settle);
    TaraTicks = ctx_.TaraParams.TaraPar02;
    page_.SetBoxColours(CalibrationPage::LiveBox::TmpVap, 0x000000, 0x00FFFF);
    page_.ResetTaraProgress();
}

// The count is truncated: at 4 ticks a second, 10 ticks left shows 2.
QString TaraRun::SecondsLeftText() const {
    return app::TextOf(ctx_, app::CalibrationText::SecondsLeft)
        .arg(static_cast<int>(TaraTicks / TicksPerSecond));
}

void TaraRun::RunTaraSettle() {
    StepFrame("01");
    const int settle = ctx_.TaraParams.TaraPar02;
    page_.SetMessage(ctx_.Texts.MsgTara[6] + CrLf + CrLf + ctx_.Texts.MsgTara[7] +
                     SecondsLeftText());
    // A setting of N gives N ticks here: the tick that takes the count from 1 to 0 enters
    // SampleRef. The first clause only matters for a setting of 0 or less, where the count goes
    // negative and SampleRef follows at once.
    if (TaraTicks == settle || TaraTicks >= 1) {
        --TaraTicks;
    }
    page_.ResetTaraProgress();
    if (TaraTicks < 1) {
        Enter(TaraState::SampleRef);
        TaraTicks = ctx_.TaraParams.TaraPar03;
    }
}

// The four entries are weighted equally, so one outlier moves the reference by a quarter of its
// step.
double TaraRun::LiveTime() const {
    const auto& h = ctx_.InjTimes.TInjHist1;
    return (h[0] + h[1] + h[2] + h[3]) / 4;
}

// With n = 5: the tick at 5 clears the sums, the ticks at 4, 3, 2 and 1 add four samples, and the
// tick at 0 divides by 4. That makes six ticks in all.
void TaraRun::RunTaraSampleRef(bool raised) {
    const ecudata::CalibrationParams& p = ctx_.TaraParams;
    StepFrame(raised ? "02" : "01");
    page_.SetMessage(ctx_.Texts.MsgTara[raised ? 9 : 6] + CrLf + CrLf + ctx_.Texts.MsgTara[8]);
    const int n = raised ? p.TaraPar05 : p.TaraPar03;
    if (TaraTicks == n) {
        sums_ = {};
        --TaraTicks;
        page_.RestartTaraProgress();
        return;
    }
    if (TaraTicks >= 1) {
        sums_.time += LiveTime();
        sums_.rpm += ctx_.Images.Mem1Data.Rpm;
        --TaraTicks;
        page_.StepTaraProgress(ProgressStep);
        return;
    }
    // The floor of 1 avoids a division by zero when n is 1 or less; no sample was added then, so
    // the result is 0.
    const int samples = std::max(n - 1, 1);
    if (raised) {
        tara_.TaraMaxRefTime = sums_.time / samples;
        TaraMaxRefRpm = sums_.rpm / samples;
        Enter(TaraState::MaxCycle);
        // The cycle and zero counts start over, so the first MaxCycle's length is MaxCycleTicks at
        // cycle 0.
        TaraCycle = TaraZeroCount = 0;
        TaraTicks = MaxCycleTicks(0, p);
    } else {
        tara_.TaraRefTime = sums_.time / samples;
        TaraRefRpm = sums_.rpm / samples;
        Enter(TaraState::WaitRpm);
        TaraTicks = p.TaraPar04;
        page_.AnimateTaraProgress();
    }
}

support::Task<void> TaraRun::RunTaraWaitRpm(bool reference) {
    const ecudata::CalibrationParams& p = ctx_.TaraParams;
    const QString& sep = ctx_.DecimalSep;
    StepFrame(reference ? "03" : "02");
    QString text =
        reference ? ctx_.Texts.MsgTara[6] + CrLf + CrLf + ctx_.Texts.MsgTara[7] + SecondsLeftText()
                  : ctx_.Texts.MsgTara[9] + CrLf + CrLf + ctx_.Texts.MsgTara[7];
    // The switch's result is not checked: the tick goes on to count the rpm whether or not supply
    // mode 0 took.
    if (reference && ctx_.Images.Mem2Data.FuelState != SupplyPetrol) {
        support::Task<bool> petrol = SetSupplyMode(SupplyPetrol);
        co_await std::move(petrol);
    }
    const int n = reference ? p.TaraPar16 : p.TaraPar04;
    // With TaraPar10 = 2000 and TaraPar11 = 0.1, the raised wait counts ticks above 1800. The
    // reference wait's limit follows the reference rpm sampled earlier.
    const double limit =
        reference ? (1 - p.TaraPar15) * TaraRefRpm : (1 - p.TaraPar11) * p.TaraPar10;
    const double rpm = ctx_.Images.Mem1Data.Rpm;
    QString reading;
    // The first tick only starts the count, with no rpm test. For the raised wait it also clears
    // the previous raised reference time.
    if (TaraTicks == n) {
        --TaraTicks;
        if (!reference) {
            tara_.TaraMaxRefTime = 0;
        }
    } else if (TaraTicks >= 1) {
        if (rpm > limit) {
            --TaraTicks;
            page_.SetBoxColours(CalibrationPage::LiveBox::Rpm, 0x00FFFF, 0x000000);
        } else {
            // In the reference wait, a reading exactly at the limit blinks without showing the
            // numbers.
            if (!reference || rpm < limit) {
                reading = CrLf + CrLf + Fixed(rpm, 0, 4, sep) + " < " + Fixed(limit, 0, 4, sep);
            }
            page_.Blink(CalibrationPage::LiveBox::Rpm);
        }
        page_.ResetTaraProgress();
    }
    page_.SetLiveMessage(text, reading);
    // Ticks at or below the limit never count, so this wait has no end of its own.
    if (TaraTicks < 1) {
        page_.SetBoxColours(CalibrationPage::LiveBox::Rpm, 0x00FFFF, 0x000000);
        if (reference) {
            page_.RestartTaraProgress();
            Enter(TaraState::MinCycle);
            TaraCycle = TaraZeroCount = 0;
            TaraTicks = MinCycleTicks(0, p);
        } else {
            Enter(TaraState::SampleMax);
            TaraTicks = p.TaraPar05;
        }
    }
}

} // namespace calibration
