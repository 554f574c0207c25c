/*
 * Converts the ECU's two parameter zones between hex reply frames and the Mem2Rec/Mem3Rec images,
 * and manages the to-write copies, whose fields hold pending edits or no-edit markers. Zone 3 is
 * described once, in VisitMem3, as a list of field specs in wire order. Parsing, building,
 * merging, clearing, counting and resetting all walk that list with a generic visitor, so the
 * field order and each field's rule live in one place. Zone 2 is small and is handled field by
 * field. A build merges a copy into a record, and a zone-3 build may also change K_gm and raise
 * RefreshPending; ClearCarriedMem2/ClearCarriedMem3 later drop the edits that a write carried.
 */
#include "ecudata/ParamRecords.h"

#include "ecudata/ConfigScale.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuRequests.h"
#include "ecudata/ZoneCodec.h"
#include "support/Conversions.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace ecudata {

namespace {

// How a zone-3 field is read and written, besides its width.
enum class Rule {
    Plain,     // the raw value
    Coils,     // outside 1..8 reads as 4
    Cylinders, // the same; an edit also rebuilds the pages
    ChangeRpm, // a period of K_gm on the wire, rpm in the record
    Direct,    // anything but 1 reads as 0
    Threshold, // a wire value above 32767 leaves the element as it was
    Hundreds,  // wire x 100; written value \ 100
    Steps25,   // wire x 25; written value \ 25
    TempC,     // wire x K_Temp_c
    TimeInj,   // wire x K_Time_Inj_us
    TimePwm,   // wire x K_Time_Pwm_us
    TimerGen,  // wire x K_Timer_Gen_us
    MapMbar,   // wire x K_Map_In_mBar
    CylTime,   // signed wire x K_Time_Inj_us; no-edit marker 99999999.0
};

// The width on the wire (1 or 2 bytes), the rule that scales or checks the value, and the
// HexWriter conversion used when writing, which is Int32 unless one is given.
struct FieldSpec {
    int bytes;
    Rule rule;
    HexConv conv = HexConv::Int32;
};

// Calls fn(def, field of each record...) for every zone-3 field in wire order.
template <class Fn, class... Recs> void VisitMem3(Fn&& fn, Recs&... r) {
    // Each fn call gets the same field of every record passed, so one visitor can merge a copy
    // into a record or compare two images. The widths add up to 74 bytes, and the CylState bytes
    // sit at offsets 14..21, as Mem3CylStateFirst/End expect.
    const HexConv dbl = HexConv::Double;
    fn(FieldSpec{1, Rule::Coils}, r.Bobine...);
    fn(FieldSpec{1, Rule::Cylinders}, r.Cilindri...);
    fn(FieldSpec{2, Rule::TempC}, r.SwitchTemp...);
    fn(FieldSpec{2, Rule::ChangeRpm}, r.SwitchRpm...);
    fn(FieldSpec{1, Rule::Plain}, r.InjType...);
    fn(FieldSpec{1, Rule::Plain}, r.FuelType...);
    fn(FieldSpec{2, Rule::TimeInj, dbl}, r.InjTime...);
    fn(FieldSpec{2, Rule::TimePwm, dbl}, r.InjPwm1...);
    fn(FieldSpec{2, Rule::TimePwm, dbl}, r.InjPwm2...);
    // Cylinder states and times go out from the eighth cylinder down to the first, so index 7
    // comes first on the wire.
    for (int i = 7; i >= 0; --i) {
        fn(FieldSpec{1, Rule::Plain, dbl}, r.CylState[i]...);
    }
    for (int i = 7; i >= 0; --i) {
        fn(FieldSpec{2, Rule::CylTime, HexConv::Int16}, r.CylTime[i]...);
    }
    fn(FieldSpec{1, Rule::Plain, dbl}, r.LevelType...);
    fn(FieldSpec{1, Rule::Plain, dbl}, r.Param121...);
    for (int i = 0; i < 6; ++i) {
        fn(FieldSpec{2, Rule::Threshold, dbl}, r.LevelThr[i]...);
    }
    fn(FieldSpec{1, Rule::Direct, dbl}, r.SwitchDrect...);
    // Isteresi is visited before SwitchSeq because that is their wire order, although the struct
    // declares them the other way round.
    fn(FieldSpec{1, Rule::Hundreds}, r.Isteresi...);
    fn(FieldSpec{1, Rule::Steps25}, r.SwitchSeq...);
    fn(FieldSpec{2, Rule::TimerGen}, r.SwitchDelay...);
    fn(FieldSpec{1, Rule::Hundreds}, r.Param152...);
    fn(FieldSpec{1, Rule::Hundreds}, r.Param156...);
    fn(FieldSpec{2, Rule::TimerGen}, r.SwitchForce...);
    fn(FieldSpec{1, Rule::Plain, dbl}, r.LambdaSwitch...);
    fn(FieldSpec{2, Rule::MapMbar}, r.EndGasPress...);
    fn(FieldSpec{2, Rule::TimerGen}, r.DelayPress...);
    fn(FieldSpec{1, Rule::Plain}, r.ExpertFlags...);
    fn(FieldSpec{1, Rule::Plain}, r.EmptyGas...);
    fn(FieldSpec{1, Rule::Hundreds}, r.MaxPowerSoh...);
    fn(FieldSpec{1, Rule::Hundreds}, r.RpmLow...);
    fn(FieldSpec{1, Rule::Hundreds}, r.RpmHigh...);
    fn(FieldSpec{1, Rule::Plain}, r.TypSensTemp...);
    fn(FieldSpec{1, Rule::Plain}, r.TypSensMap...);
    fn(FieldSpec{1, Rule::Plain}, r.BadBit...);
}

// The no-edit marker by field type: 255 for bytes, -1 for integers, and -1.0 for doubles. CylTime
// uses 99999999.0 because a signed time offset may itself be negative.
template <class T> T Marker(const FieldSpec& def) {
    if constexpr (std::is_same_v<T, quint8>) {
        return 255;
    } else if constexpr (std::is_same_v<T, double>) {
        return def.rule == Rule::CylTime ? CylTimeNoEdit : -1.0;
    } else {
        return -1;
    }
}

// The mirror of Marker. An edit is pending when a byte is below 255, when an integer or double is
// above -1, or when a CylTime differs from its marker; so any negative edit of a field other than
// CylTime counts as no edit.
template <class T> bool Pending(const FieldSpec& def, T value) {
    if constexpr (std::is_same_v<T, quint8>) {
        return value < 255;
    } else if constexpr (std::is_same_v<T, double>) {
        return def.rule == Rule::CylTime ? value != CylTimeNoEdit : value > -1.0;
    } else {
        return value > -1;
    }
}

// The factor between wire and record. Reading multiplies by it and writing divides by it; rules
// without scaling return 1.
double Multiplier(Rule rule, const ConfigScale& scale) {
    switch (rule) {
    case Rule::Hundreds:
        return 100;
    case Rule::Steps25:
        return 25;
    case Rule::TempC:
        return scale.K_Temp_c;
    case Rule::TimeInj:
    case Rule::CylTime:
        return scale.K_Time_Inj_us;
    case Rule::TimePwm:
        return scale.K_Time_Pwm_us;
    case Rule::TimerGen:
        return scale.K_Timer_Gen_us;
    case Rule::MapMbar:
        return scale.K_Map_In_mBar;
    default:
        return 1;
    }
}

// rpm from the wire period; 65535 and 0 mean no change-over rpm.
double RpmOfPeriod(qint32 period, double kgm) {
    // A period of 0 would divide by zero. 65535 is the FFFF that WriteChangeRpm sends for no rpm.
    if (period == 65535 || period <= 0) {
        return 0;
    }
    // Example: K_gm 15000000 and a period of 5000 give 3000 rpm.
    return std::nearbyint(kgm / period);
}

// An rpm of 0, or one whose period does not fit 16 bits, goes out as none (FFFF).
bool RpmGoesOut(double rpm, double kgm) {
    // Example with K_gm 15000000: 3000 rpm gives a period of 5000 and goes out; 200 rpm gives
    // 75000, which does not fit, so FFFF is sent.
    return rpm > 0 && kgm / rpm <= 65535;
}

void WriteChangeRpm(HexWriter& w, double rpm, double kgm) {
    if (RpmGoesOut(rpm, kgm)) {
        w.Word(kgm / rpm);
    } else {
        w.Raw("FFFF");
    }
}

// Writes one zone-3 field in its wire width after undoing the read scaling; a ChangeRpm field is
// written as a period instead.
template <class T>
void WriteField(HexWriter& w, const FieldSpec& def, T value, const ConfigScale& scale) {
    double v = static_cast<double>(value);
    switch (def.rule) {
    case Rule::ChangeRpm:
        WriteChangeRpm(w, v, scale.K_gm);
        return;
    // Example: a Hundreds value of 1550 goes out as 15 and reads back as 1500, so anything below a
    // hundred is lost.
    case Rule::Hundreds:
    case Rule::Steps25:
        // Integer division that truncates towards zero.
        v = static_cast<double>(static_cast<qint64>(value) /
                                static_cast<qint64>(Multiplier(def.rule, scale)));
        break;
    default:
        v /= Multiplier(def.rule, scale);
        break;
    }
    if (def.bytes == 1) {
        w.Byte(v, def.conv);
    } else {
        w.Word(v, def.conv);
    }
}

// A pending edit of the coil or cylinder count or of the change-over rpm changes the
// clock constant with which the rpm goes out.
void AfterMem3Edit(Rule rule, Mem3Rec& record, Mem3Rec& copy, ConfigScale& scale,
                   EcuRequests& requests) {
    // Called after the edit has been merged into record, so CalcRpmConst already sees the new
    // counts.
    if (rule != Rule::Coils && rule != Rule::Cylinders && rule != Rule::ChangeRpm) {
        return;
    }
    scale.K_gm = CalcRpmConst(record);
    if (rule == Rule::ChangeRpm) {
        return;
    }
    // With no rpm edit pending, the record's rpm becomes one. SwitchRpm is visited after Bobine
    // and Cilindri, so it is then merged and goes out as a period of the new K_gm rather than as
    // the old period.
    if (!Pending(FieldSpec{2, Rule::ChangeRpm}, copy.SwitchRpm)) {
        copy.SwitchRpm = record.SwitchRpm;
    }
    if (rule == Rule::Cylinders) {
        // Only a change of cylinder count raises RefreshPending; a coil count does not.
        requests.RefreshPending = true;
    }
}

// Example: 0 and 9 are rejected; 1 and 8 pass.
bool ValidCount(qint32 n) {
    return n >= 1 && n <= 8;
}

} // namespace

bool ParseMem2(const QByteArray& reply, EcuImages& images, ConfigScale& scale) {
    const QByteArray data = ReplyData(reply);
    // A short reply returns before anything is touched, so the images and RpmClock keep their last
    // good values.
    if (data.size() < Mem2WireSize) {
        return false;
    }
    HexReader r(support::ByteStrToHex(data));
    Mem2Rec& m = images.Mem2Data;
    // Read in wire order: three bytes, two 4-byte counters, the flag byte and the 2-byte period,
    // 14 bytes in all.
    m.ModeReq = r.Byte();
    m.FuelState = r.Byte();
    m.EcuRunState = r.Byte();
    m.HoursGas = r.UInt32();
    m.HoursBenz = r.UInt32();
    m.Flags = r.Byte();
    m.SwitchRpmPeriod = r.UInt16();
    // A record as read carries no edited bits; the mask only has meaning in the to-write copy.
    m.FlagsMask = 0;
    scale.RpmClock = GetRpmClock(m.Flags);
    images.Blocks.SetRead(EditBlock::Mem2);
    ++images.AcceptedReplies[ReplyCmd(reply)];
    return true;
}

bool ParseMem3(const QByteArray& reply, EcuImages& images, EcuRequests& requests,
               ConfigScale& scale) {
    const QByteArray data = ReplyData(reply);
    if (data.size() < Mem3WireSize) {
        return false;
    }
    // The old image is saved before decoding so that Mem3Changed can compare against it.
    images.Mem3Prev = images.Mem3Data;
    Mem3Rec& m = images.Mem3Data;
    HexReader r(support::ByteStrToHex(data));
    VisitMem3(
        [&](const FieldSpec& def, auto& field) {
            using T = std::remove_reference_t<decltype(field)>;
            // The raw width follows the spec: one byte, a signed 16-bit word for CylTime, or an
            // unsigned 16-bit word otherwise.
            const qint32 raw = def.bytes == 1              ? r.Byte()
                               : def.rule == Rule::CylTime ? r.Int16()
                                                           : r.UInt16();
            switch (def.rule) {
            case Rule::Coils:
            case Rule::Cylinders:
                if (ValidCount(raw)) {
                    field = static_cast<T>(raw);
                    return;
                }
                // An out-of-range count reads as 4, and the same 4 is queued as an edit, so the
                // next write puts a valid count back into the ECU.
                field = 4;
                (def.rule == Rule::Coils ? images.Mem3Write.Bobine : images.Mem3Write.Cilindri) = 4;
                requests.Mem3WriteCountdown = 1.0;
                return;
            case Rule::ChangeRpm:
                // Bobine and Cilindri come before SwitchRpm on the wire, so m already holds this
                // reply's counts when K_gm is recomputed here.
                scale.K_gm = CalcRpmConst(m);
                field = static_cast<T>(RpmOfPeriod(raw, scale.K_gm));
                return;
            case Rule::Direct:
                field = static_cast<T>(raw == 1 ? 1 : 0);
                return;
            case Rule::Threshold:
                // A value above 32767 leaves the element at whatever Mem3Data held before this
                // reply.
                if (raw <= 32767) {
                    field = static_cast<T>(raw);
                }
                return;
            default:
                // Example: under the Hundreds rule a raw 15 becomes 1500.
                field = static_cast<T>(raw * Multiplier(def.rule, scale));
                return;
            }
        },
        m);
    images.Mem3Changed = CmpMem3(images.Mem3Data, images.Mem3Prev);
    images.Blocks.SetRead(EditBlock::Mem3);
    ++images.AcceptedReplies[ReplyCmd(reply)];
    return true;
}

bool CmpMem3(const Mem3Rec& a, const Mem3Rec& b) {
    return !(a == b);
}

QByteArray BuildMem2(Mem2Rec& record, Mem2Rec& copy) {
    HexWriter w;
    // Each pending field is merged into record and its marker is put back, so building again from
    // the same copy no longer carries the edit.
    if (copy.ModeReq < 255) {
        record.ModeReq = copy.ModeReq;
        copy.ModeReq = 255;
    }
    // FuelState and EcuRunState always go out as they were read; the copy has no say in them.
    w.Byte(record.ModeReq);
    w.Byte(record.FuelState);
    w.Byte(record.EcuRunState);
    for (auto hours : {&Mem2Rec::HoursGas, &Mem2Rec::HoursBenz}) {
        // An hour edit of -1.0 is merged like any other edit and goes out as the 4-byte value -1.
        if (copy.*hours != 0) {
            record.*hours = copy.*hours;
            copy.*hours = 0;
        }
        w.Long(record.*hours);
    }
    if (copy.FlagsMask != 0) {
        // Only the masked bits take the copy's state. Example: record 0x81, mask 0x02 and copy
        // flags 0x02 give 0x83.
        record.Flags = quint8((record.Flags & ~copy.FlagsMask) | (copy.Flags & copy.FlagsMask));
        copy.Flags = copy.FlagsMask = 0;
    }
    w.Byte(record.Flags);
    if (copy.SwitchRpmPeriod > -1.0) {
        record.SwitchRpmPeriod = copy.SwitchRpmPeriod;
        copy.SwitchRpmPeriod = -1.0;
    }
    w.Word(record.SwitchRpmPeriod, HexConv::Double);
    QString hex = w.Text();
    return support::HexToByteStr(hex);
}

QByteArray BuildMem3(Mem3Rec& record, Mem3Rec& copy, ConfigScale& scale, EcuRequests& requests) {
    HexWriter w;
    VisitMem3(
        [&](const FieldSpec& def, auto& field, auto& edit) {
            using T = std::remove_reference_t<decltype(field)>;
            // Merges the edit, puts the marker back, then lets AfterMem3Edit update K_gm and
            // copy.SwitchRpm before the later fields are visited.
            if (Pending(def, edit)) {
                field = edit;
                edit = Marker<T>(def);
                AfterMem3Edit(def.rule, record, copy, scale, requests);
            }
            WriteField(w, def, field, scale);
            // The record holds what went out: an rpm sent as none is none, as the ECU's
            // read-back will say (and the pages show meanwhile, also if it is lost).
            if (def.rule == Rule::ChangeRpm && !RpmGoesOut(double(field), scale.K_gm)) {
                field = 0;
            }
        },
        record, copy);
    QString hex = w.Text();
    return support::HexToByteStr(hex);
}

void ClearCarriedHours(Mem2Rec& copy, const Mem2Rec& carried) {
    for (auto hours : {&Mem2Rec::HoursGas, &Mem2Rec::HoursBenz}) {
        // A zero in carried means no hour edit was sent, and the copy is left as it is.
        if (carried.*hours != 0 && copy.*hours == carried.*hours) {
            copy.*hours = 0;
        }
    }
}

void ClearCarriedMem2(Mem2Rec& copy, const Mem2Rec& carried) {
    // The mode request is cleared only while the copy still asks for the same mode that was sent.
    if (carried.ModeReq < 255 && copy.ModeReq == carried.ModeReq) {
        copy.ModeReq = 255;
    }
    ClearCarriedHours(copy, carried);
    // A bit is done when it was carried and is still wanted in the state carried.
    const quint8 done = quint8(carried.FlagsMask & copy.FlagsMask & ~(copy.Flags ^ carried.Flags));
    // Example: carried has mask 0x02 and wants the bit on; the copy now has mask 0x03 and flags
    // 0x01, so it wants 0x02 off. The XOR is 0x03, done is 0, and both bits stay pending.
    copy.FlagsMask = quint8(copy.FlagsMask & ~done);
    copy.Flags = quint8(copy.Flags & ~done);
    if (carried.SwitchRpmPeriod > -1.0 && copy.SwitchRpmPeriod == carried.SwitchRpmPeriod) {
        copy.SwitchRpmPeriod = -1.0;
    }
}

void OffBeyondCount(Mem3Rec& copy, const Mem3Rec& record) {
    // A pending count takes precedence over the record's. Example: a count of 4 checks elements 4
    // to 7; only pending non-zero states there become 0, and unedited ones (255) stay unedited.
    const int count = copy.Cilindri > -1 ? copy.Cilindri : record.Cilindri;
    for (std::size_t i = std::size_t(std::max(count, 0)); i < copy.CylState.size(); ++i) {
        quint8& state = copy.CylState[i];
        if (Pending(FieldSpec{1, Rule::Plain}, state) && state != 0) {
            state = 0;
        }
    }
}

void ClearCarriedMem3(Mem3Rec& copy, const Mem3Rec& carried) {
    // VisitMem3 takes non-const references, so the const carried record is copied first.
    Mem3Rec from = carried;
    VisitMem3(
        [](const FieldSpec& def, auto& now, auto& sent) {
            // The values are compared, so an edit changed again after the write differs from what
            // was sent and stays pending.
            if (Pending(def, sent) && now == sent) {
                now = Marker<std::remove_reference_t<decltype(now)>>(def);
            }
        },
        copy, from);
}

Mem2Rec ShownMem2(const EcuImages& images) {
    Mem2Rec shown = images.Mem2Data;
    Mem2Rec copy = images.Mem2Write;
    // Builds on local copies, so the images and their pending edits are untouched; the returned
    // payload is discarded.
    BuildMem2(shown, copy);
    for (double* hours : {&shown.HoursGas, &shown.HoursBenz}) {
        *hours = std::max(*hours, 0.0); // a reset asked for shows as done
    }
    return shown;
}

Mem3Rec ShownMem3(const EcuImages& images) {
    Mem3Rec shown = images.Mem3Data;
    Mem3Rec copy = images.Mem3Write;
    // Only merges values. Unlike BuildMem3, it neither recomputes K_gm nor zeroes an rpm that
    // would go out as none.
    VisitMem3(
        [](const FieldSpec& def, auto& field, auto& edit) {
            if (Pending(def, edit)) {
                field = edit;
            }
        },
        shown, copy);
    return shown;
}

bool Mem2EditsPending(const Mem2Rec& copy) {
    return copy.ModeReq < 255 || copy.HoursGas != 0 || copy.HoursBenz != 0 || copy.FlagsMask != 0 ||
           copy.SwitchRpmPeriod > -1.0;
}

bool Mem3EditsPending(const Mem3Rec& copy) {
    // Copied because the visitor takes non-const references.
    Mem3Rec c = copy;
    bool any = false;
    VisitMem3([&any](const FieldSpec& def, auto& edit) { any = any || Pending(def, edit); }, c);
    return any;
}

bool ChangedByEcu(int block, int byte) {
    if (block == 0) {
        return byte >= Mem2OwnFirst && byte < Mem2OwnEnd;
    }
    return block == 1 && byte >= Mem3CylStateFirst && byte < Mem3CylStateEnd;
}

bool SameSetting(int block, int byte, quint8 a, quint8 b) {
    // In zone 2, every byte the ECU changes by itself counts as the same setting, whatever it
    // holds.
    if (a == b || (block == 0 && ChangedByEcu(block, byte))) {
        return true;
    }
    // In zone 3, two cylinder states match when both are off or both are not. Example: 1 and 3
    // match, but 0 and 1 do not.
    return ChangedByEcu(block, byte) && (a == 0) == (b == 0);
}

int Mem2EditCount(const Mem2Rec& copy) {
    int bits = 0;
    // Each round clears the lowest set bit. Example: a mask of 0x12 counts 2.
    for (quint8 mask = copy.FlagsMask; mask != 0; mask &= quint8(mask - 1)) {
        ++bits;
    }
    // The two hour counters together count as a single edit.
    return int(copy.ModeReq < 255) + int(copy.HoursGas != 0 || copy.HoursBenz != 0) + bits +
           int(copy.SwitchRpmPeriod > -1.0);
}

int Mem3EditCount(const Mem3Rec& copy) {
    Mem3Rec c = copy;
    int count = 0;
    VisitMem3([&count](const FieldSpec& def, auto& edit) { count += int(Pending(def, edit)); }, c);
    return count;
}

double CalcRpmConst(const Mem3Rec& record) {
    const double a = record.Bobine;
    const double b = record.Cilindri;
    // Example: 4 coils and 4 cylinders give 240000000 x 4 / 64 = 15000000. Zero cylinders would
    // divide by zero, so 1.0 is returned instead.
    if (a > 8 || b > 8 || b == 0) {
        return 1.0;
    }
    // The float cast rounds the result to single precision before it widens back to double.
    return static_cast<float>(240000000.0 * a / (16.0 * b));
}

qint32 GetRpmClock(quint8 flags) {
    return (flags & 0x80) ? 7500000 : 15000000;
}

void ResetMem2Write(Mem2Rec& m2) {
    // FuelState and EcuRunState also get 255, although BuildMem2 never takes them from the copy.
    m2.ModeReq = 255;
    m2.FuelState = 255;
    m2.EcuRunState = 255;
    m2.HoursGas = 0;
    m2.HoursBenz = 0;
    m2.Flags = 0;
    m2.FlagsMask = 0;
    m2.SwitchRpmPeriod = -1.0;
}

void ResetMem3Write(Mem3Rec& m3) {
    VisitMem3([](const FieldSpec& def,
                 auto& field) { field = Marker<std::remove_reference_t<decltype(field)>>(def); },
              m3);
}

void ResetMemToWrite(EcuImages& images) {
    ResetMem2Write(images.Mem2Write);
    ResetMem3Write(images.Mem3Write);
}

} // namespace ecudata
