/*
 * Decodes the ECU's map-sample replies into each fuel's time and pressure arrays, and runs the
 * exchanges that ask for them or cancel them. One shared parser serves both fuels: part 0 fills
 * points 0..29 and any other part fills points 30..59. Reads ask for both parts in turn, and the
 * arrays are zeroed only through the Clear functions.
 */
#include "ecudata/MapSamples.h"

#include "ecudata/ConfigScale.h"
#include "ecudata/EcuImages.h"
#include "ecudata/ZoneCodec.h"
#include "ecudata/ZoneExchange.h"
#include "link/Frames.h"
#include "support/Conversions.h"

#include <cmath>

namespace ecudata {

namespace {

constexpr int PointsPerPart = 30;

// The value brought to the nearest multiple of step (an exact half to the even one).
double ToStep(double value, double step) {
    // Example with step 20: 1030 gives 51.5, which becomes 52 and so 1040, while 1010 gives 50.5,
    // which becomes 50 and so 1000.
    return std::nearbyint(value / step) * step;
}

bool ParseSmpl(const QByteArray& frame, quint8 part, MapArray& times, MapArray& press,
               EcuImages& images, const ConfigScale& scale) {
    // Raised before the size check, so a short reply also marks the map as changed.
    images.MapChanged = true;
    const QByteArray data = ReplyData(frame);
    if (data.size() < SmplWireSize) {
        return false;
    }
    HexReader r(support::ByteStrToHex(data));
    r.Byte(); // not used
    const int base = part != 0 ? PointsPerPart : 0;
    // Each point is a time word followed by a pressure word, so one leading byte plus 30 times 4
    // bytes makes the 121 bytes that SmplWireSize requires.
    for (int i = base; i < base + PointsPerPart; ++i) {
        times[i] = ToStep(r.UInt16() * scale.K_Time_Inj_us, 0.2);
        press[i] = ToStep(r.UInt16() * scale.K_Map_In_mBar, 20);
        // Both values of the point are zeroed together, so a time is never kept without its
        // pressure.
        if (times[i] > MaxSampleMs || press[i] > MaxSampleMbar) {
            times[i] = 0;
            press[i] = 0;
        }
    }
    // Counted only for a reply that was stored.
    ++images.AcceptedReplies[ReplyCmd(frame)];
    return true;
}

void ClearSmpl(MapArray& times, MapArray& press) {
    // Entry 60 is left untouched.
    for (int i = 0; i < 2 * PointsPerPart; ++i) {
        times[i] = 0;
        press[i] = 0;
    }
}

} // namespace

bool ParseSmplBnz(const QByteArray& frame, quint8 part, EcuImages& images,
                  const ConfigScale& scale) {
    return ParseSmpl(frame, part, images.MapTinjBnz, images.MapVacmBnz, images, scale);
}

bool ParseSmplGas(const QByteArray& frame, quint8 part, EcuImages& images,
                  const ConfigScale& scale) {
    return ParseSmpl(frame, part, images.MapTinjGas, images.MapVacmGas, images, scale);
}

void ClearSmplBnz(EcuImages& images) {
    ClearSmpl(images.MapTinjBnz, images.MapVacmBnz);
}

void ClearSmplGas(EcuImages& images) {
    ClearSmpl(images.MapTinjGas, images.MapVacmGas);
}

namespace {

support::Task<bool> ReadBothParts(comm::ClsComm& link, const EcuImages& images, quint8 first,
                                  quint8 second) {
    // The first part's result is dropped, so the second part is asked for even after the first one
    // fails.
    co_await ParsedRead(link, first, images);
    co_return co_await ParsedRead(link, second, images);
}

} // namespace

support::Task<bool> ReadSmplBnzTask(comm::ClsComm& link, const EcuImages& images) {
    return ReadBothParts(link, images, comm::CMD_READ_SMPL_BNZ, comm::CMD_READ_SMPL_BNZ1);
}

support::Task<bool> ReadSmplGasTask(comm::ClsComm& link, const EcuImages& images) {
    return ReadBothParts(link, images, comm::CMD_READ_SMPL_GAS, comm::CMD_READ_SMPL_GAS1);
}

bool ReadSmplBnz(comm::ClsComm& link, const EcuImages& images) {
    return RunExchanges(ReadSmplBnzTask(link, images));
}

bool ReadSmplGas(comm::ClsComm& link, const EcuImages& images) {
    return RunExchanges(ReadSmplGasTask(link, images));
}

bool CancSmplBnz(comm::ClsComm& link) {
    return SendRequest(link, comm::CMD_CANC_SMPL_BNZ);
}

bool CancSmplGas(comm::ClsComm& link) {
    return SendRequest(link, comm::CMD_CANC_SMPL_GAS);
}

} // namespace ecudata
