/*
 * Computes the automatic calibration's corrections, the model and table checks, the load-step
 * line, the cycle and pause tick counts, the readiness verdicts and the log lines. The correction
 * functions share Correction and CorrMinBand, and every correction comes out of
 * QuantiseCorrection. LimitsOf builds the TaraLimits that ApplyTaraResult and CalcModLine clamp
 * against. TaraSampleGate holds state across ticks: ModelWriteArmed, then BeforeReads and
 * AfterReads each tick, decide what Sample accepts. RefuseUnsafeTaraParams edits the parameters in
 * place.
 */
#include "calibration/TaraMaths.h"

#include "support/Conversions.h"

#include <algorithm>
#include <cmath>

namespace calibration {

namespace {

using support::RoundHalfEven;

// Narrows to single precision, so each limit is compared with the model's fields at the precision
// those fields hold.
constexpr float F(double v) {
    return static_cast<float>(v);
}

double Round(double v, int decimals) {
    // Scales, rounds half to even, then scales back: Round(0.3125, 3) gives 312.5, then 312, then
    // 0.312.
    const double scale = std::pow(10.0, decimals);
    return RoundHalfEven(v * scale) / scale;
}

// The gained difference, clamped and quantised, signed by the time against its band.
double Correction(double time, double refTime, double gain, double maximum, double lower) {
    // Only the magnitude is kept here; the sign comes from the band's lower bound, so a time above
    // the band always gives a positive result.
    double c = std::fabs((time - refTime) * gain);
    if (c > maximum) {
        c = maximum;
    }
    c = QuantiseCorrection(c);
    // Worked case: a difference of 0.5 at gain 0.5 gives 0.25, which is 2.40 quanta, so 2 quanta
    // or 0.208; with the time below its band the result is -0.208.
    return time < lower ? -c : c;
}

double CorrMinBand(double time, double refTime, double band, const CalibrationParams& p) {
    // The band is a fraction of the reference: a band of 0.1 around 3.0 ms accepts 2.7 to 3.3
    // inclusive.
    const double lower = (1 - band) * refTime;
    const double upper = (1 + band) * refTime;
    if (time >= lower && time <= upper) {
        return 0;
    }
    // The minimum and load corrections differ only in their band; they share the gain P21 and the
    // maximum P23.
    return Correction(time, refTime, p.TaraPar21, p.TaraPar23, lower);
}

QString Number(double v, const QString& sep) {
    return support::GeneralNumberText(Round(v, 4), sep);
}

QString Quoted(const QString& text) {
    return '"' + text + QStringLiteral("\"\r\n");
}

// Clamps the model to its limits, the first failing check only; its code or 0.
int ClampModel(ModRec& m, const TaraLimits& l) {
    // An offsetMin of exactly 0 skips the lower offset check. The order of the checks sets which
    // code wins when several limits fail.
    if (l.offsetMin != 0 && m.Offset <= F(l.offsetMin)) {
        m.Offset = F(l.offsetMin);
        return 1;
    }
    if (m.Offset >= F(l.offsetMax)) {
        m.Offset = F(l.offsetMax);
        return 2;
    }
    if (m.Alfa <= F(l.alfaMin)) {
        m.Alfa = F(l.alfaMin);
        return 3;
    }
    if (m.Alfa >= F(l.alfaMax)) {
        m.Alfa = F(l.alfaMax);
        return 4;
    }
    return 0;
}

} // namespace

double QuantiseCorrection(double c) {
    // Works for either sign, since the division and rounding keep it; 0.25 becomes 0.208.
    return Round(RoundHalfEven(c / TaraQuantum) * TaraQuantum, 3);
}

double CalcCorrTaraMax(double time, double refTime, double rpm, double refRpm,
                       const CalibrationParams& p) {
    const double b = p.TaraPar12;
    const double lower = (1 - b) * refTime;
    const double upper = (1 + b) * refTime;
    const double rpmLower = (1 - b) * refRpm;
    const double rpmUpper = (1 + b) * refRpm;
    // Both time and rpm must sit in the band; an rpm outside it alone still gives a correction,
    // positive while the time is in its band.
    if (time >= lower && time <= upper && rpm >= rpmLower && rpm <= rpmUpper) {
        return 0;
    }
    return Correction(time, refTime, p.TaraPar13, p.TaraPar14, lower);
}

double CalcCorrTaraMin(double time, double refTime, const CalibrationParams& p) {
    return CorrMinBand(time, refTime, p.TaraPar20, p);
}

double CalcCorrTaraLoad(double time, double refTime, const CalibrationParams& p) {
    return CorrMinBand(time, refTime, p.TaraPar30, p);
}

float CorrectedOffset(float offset, double correction, const CalibrationParams& p) {
    const double next = offset + correction;
    // A result below P33 gives P33, and a result at or above P24 gives P24.
    if (next < p.TaraPar33) {
        return F(p.TaraPar33);
    }
    if (next >= p.TaraPar24) {
        return F(p.TaraPar24);
    }
    return F(next);
}

TaraLimits LimitsOf(const CalibrationParams& p, double timeLow, double timeHigh) {
    // The list follows TaraLimits' field order, so the time arguments go in swapped: timeHigh,
    // then timeLow.
    return {p.TaraPar31, p.TaraPar32, p.TaraPar24, p.TaraPar33, timeHigh, timeLow};
}

int ApplyTaraResult(const TblCor& source, TblCor& trial, ModRec& model, const TaraLimits& l,
                    double refTime, const ecudata::ConfigScale& scale) {
    // The trial starts as a copy of the source, so the check never touches the source.
    trial = source;
    // A model code from 1 to 4 is kept; the cell codes 5 and 6 only replace a 0.
    int code = ClampModel(model, l);
    ecudata::CalcTblCor(trial, model, scale);
    // The last 8 cells are never checked; for a table of fewer than 9 cells the loop does not run.
    const int last = static_cast<int>(trial.size()) - 1 - 8;
    for (int i = 0; i <= last; ++i) {
        // Cell i lies at i times 0.128 ms: with refTime 1.0 the first cell checked is i = 8, at
        // 1.024 ms.
        const double t = i * TaraCellMs;
        if (!(t > refTime)) {
            continue;
        }
        double lower = t * (l.alfaMin - 1) + l.offsetMin;
        // The lower bound is the larger of the two; with timeLow at minus infinity the model line
        // always wins.
        if (l.timeLow - t > lower) {
            lower = l.timeLow - t;
        }
        double upper = t * l.alfaMax + l.offsetMax;
        if (l.timeHigh < upper) {
            upper = l.timeHigh;
        }
        if (trial[i] < lower) {
            trial[i] = lower;
            code = code == 0 ? 5 : code;
        } else if (trial[i] > upper) {
            trial[i] = upper;
            code = code == 0 ? 6 : code;
        }
    }
    return code;
}

int CalcModLine(double x1, double y1, double x2, double y2, ModRec& m, const TaraLimits& l) {
    double alfa = 1;
    double offset = 0;
    // Equal x values would divide by zero, so the line stays at slope 1 and offset 0.
    if (x1 != x2) {
        // Through (1, 2) and (3, 6): alfa = -4 / -2 = 2 and offset = (6 - 6) / -2 = 0.
        alfa = (y1 - y2) / (x1 - x2);
        offset = (x1 * y2 - y1 * x2) / (x1 - x2);
    }
    m.Alfa = F(alfa);
    m.Offset = F(offset);
    int code = 0;
    // Unlike ClampModel, this check still runs when offsetMin is 0.
    if (m.Offset <= F(l.offsetMin)) {
        m.Offset = F(l.offsetMin);
        code = 1;
    } else if (m.Offset >= F(l.offsetMax)) {
        m.Offset = F(l.offsetMax);
        code = 2;
    } else if (m.Alfa <= F(l.alfaMin)) {
        m.Alfa = F(l.alfaMin);
        code = 3;
    } else if (m.Alfa >= F(l.alfaMax)) {
        m.Alfa = F(l.alfaMax);
        code = 4;
    }
    // Clamping comes before quantising: the slope goes to whole steps of the float 0.01 and the
    // offset to whole TaraQuantum steps.
    m.Alfa = F(Round(RoundHalfEven(m.Alfa / static_cast<double>(0.01f)) * 0.01f, 2));
    m.Offset = F(Round(RoundHalfEven(m.Offset / TaraQuantum) * TaraQuantum, 3));
    return code;
}

int MaxCycleTicks(int cycle, const CalibrationParams& p) {
    // Cycles 0 and 1 have fixed tick counts; every later cycle, and any negative index, takes the
    // parameter.
    return cycle == 0 ? p.TaraFix01 : cycle == 1 ? p.TaraFix02 : p.TaraPar06;
}

int MinCycleTicks(int cycle, const CalibrationParams& p) {
    return cycle == 0 ? p.TaraFix04 : cycle == 1 ? p.TaraFix05 : p.TaraPar17;
}

int MaxPauseTicks(int done, const CalibrationParams& p) {
    return done == 1 ? p.TaraFix03 : p.TaraPar07;
}

int MinPauseTicks(int done, const CalibrationParams& p) {
    return done == 1 ? p.TaraFix07 : p.TaraPar18;
}

// Trace: a count of 0 or less becomes 9, calls two to nine take it from 9 to 1, and the tenth call
// sets 0 and returns true.
bool CountNotReady(int& count) {
    if (count <= 0) {
        count = 9;
        return false;
    }
    if (count > 1) {
        --count;
        return false;
    }
    count = 0;
    return true;
}

std::optional<TaraNotReady> TaraNotReadyWhy(const TaraReadiness& r) {
    // The order of the checks sets the reason reported when several hold.
    if (r.state == TaraState::Idle || r.state == TaraState::Abort) {
        return std::nullopt;
    }
    if (!r.linkRunning) {
        return TaraNotReady::LinkLost;
    }
    if (!r.liveRead) {
        return TaraNotReady::NoRecord;
    }
    if (r.statusKey == 0) {
        return TaraNotReady::KeyOff;
    }
    // Start is exempt because it is the state that asks for slave mode.
    if (!r.ecuSlave && r.state != TaraState::Start) {
        return TaraNotReady::NotSlave;
    }
    if (!r.rpmScaled) {
        return TaraNotReady::RpmUnknown;
    }
    if (r.rpm < 10.0) {
        return TaraNotReady::EngineStopped;
    }
    if (r.notReadyCount > 0) {
        return TaraNotReady::Counting;
    }
    return std::nullopt;
}

bool TaraNotReadyCounts(TaraNotReady why, const TaraReadiness& r) {
    switch (why) {
    case TaraNotReady::NoRecord:
    case TaraNotReady::RpmUnknown:
        return false;
    case TaraNotReady::LinkLost:
        // A lost link counts only once the rpm is scaled.
        return r.rpmScaled;
    default:
        return true;
    }
}

void TaraSampleGate::BeforeReads(bool modelWriteDue, quint32 liveReplies) {
    // The mark only moves forward here, so it never lets in a record from before an earlier mode
    // change.
    if (modelPending_ && !modelWriteDue) {
        modelPending_ = false;
        liveFrom_ = std::max(liveFrom_, liveReplies);
    }
}

void TaraSampleGate::AfterReads(int supplyMode, quint32 liveReplies) {
    if (mode_ != supplyMode) {
        mode_ = supplyMode;
        // mode_ starts empty, so the first AfterReads always sets the mark.
        liveFrom_ = liveReplies; // this tick's record may predate the mode
    }
}

bool TaraSampleGate::Sample(bool answered, quint32 liveReplies) const {
    // The strict comparison needs a record accepted after the mark, not the one at it.
    return answered && !modelPending_ && liveReplies > liveFrom_;
}

double RecordPetrolTime(const ecudata::Mem1Rec& live, int injectors) {
    // A negative count clamps to 0 and a count above the array's size is cut to that size; either
    // way no index goes past the array.
    const int count = std::clamp(injectors, 0, static_cast<int>(live.TInjBenz.size()));
    if (count < 1 || live.StatusKey == 0) {
        return 0;
    }
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += live.TInjBenz[i];
    }
    return sum / count;
}

QString TaraCycleRecord(const QString& title, double refTime, double time, double corr,
                        double offset, double tempVap, double pressVap, const QString& sep) {
    // Each number is rounded half to even to 4 decimals before it is formatted with the separator.
    return Quoted(title + " TInjRef " + Number(refTime, sep) + " TInjMed " + Number(time, sep) +
                  " TCorr " + Number(corr, sep) + " Offset " + Number(offset, sep) + " TempVap " +
                  Number(tempVap, sep) + " PressVap " + Number(pressVap, sep));
}

QString TaraEndRecord(const QString& title, double x1, double y1, double x2, double y2, double alfa,
                      double offset, const QString& sep) {
    // The end record is followed by a quoted line of 60 dashes.
    return Quoted(title + " X1 " + Number(x1, sep) + " Y1 " + Number(y1, sep) + " X2 " +
                  Number(x2, sep) + " Y2 " + Number(y2, sep) + " ALFA " + Number(alfa, sep) +
                  " OFFSET " + Number(offset, sep)) +
           Quoted(QString(60, '-'));
}

QStringList RefuseUnsafeTaraParams(CalibrationParams& p) {
    // The default-constructed parameters supply the replacement values.
    const CalibrationParams d;
    QStringList refused;
    const struct {
        const char* name;
        // A member pointer lets one loop check and reset each field.
        qint16 CalibrationParams::*field;
        int least;
    } checks[] = {
        {"P3", &CalibrationParams::TaraPar03, 2},  {"P5", &CalibrationParams::TaraPar05, 2},
        {"P6", &CalibrationParams::TaraPar06, 1},  {"P17", &CalibrationParams::TaraPar17, 1},
        {"P27", &CalibrationParams::TaraPar27, 2}, {"P28", &CalibrationParams::TaraPar28, 1}};
    for (const auto& c : checks) {
        // Each field below its least value is reset to its default, and its name is added in table
        // order.
        if (p.*c.field < c.least) {
            p.*c.field = d.*c.field;
            refused << c.name;
        }
    }
    return refused;
}

} // namespace calibration
