// The wire as the ECU meets it: three runs of the whole program against the simulated
// ECU, on the link's shipped timings, put the requests on the wire that the program put
// there before its poll awaited its exchanges (fixtures/wire/, recorded from that program
// with the same runs): the same commands in the same order, each with the same tries.
// A run is cut at its ECU's request of a set number, so the pace of the events does not
// move its end.

#include "WireRecord.h"
#include "common/SimProgram.h"
#include "common/TempTree.h"
#include "common/Wait.h"
#include "link/Frames.h"
#include "link/RxTxLog.h"
#include "sim/Faults.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;

// The port alone: the reply wait (4 s), the resends (10) and the pace are the link's own.
const QByteArray ShippedSetCom = "[SearchCom]\r\n 255 \r\n[Comport]\r\n1\r\n";

// The ECU's requests by the time the program has identified it, read it whole and polled a
// second or two (it has read it whole after some 20).
constexpr int FirstReadDone = 30;
// The silence: every request after that many, until the link has given its exchange up and
// the probe of the port opened again has gone unanswered twice.
constexpr int SilentAfter = FirstReadDone;
constexpr int SilentRequests = 11 + 2;
// The change-over rpm chosen on the Configuration page once the ECU has had this many.
constexpr int EditAt = FirstReadDone;
const QString EditedRpm = "2000";

struct WireRun {
    const char* name;                       // fixtures/wire/<name>.txt
    int requests;                           // the run is cut at the ECU's request of this number
    std::function<void(SimProgram&)> setUp; // before the program starts
};

void Silence(SimProgram& rig) {
    sim::Fault silence;
    silence.kind = sim::FaultKind::Silence;
    silence.skip = SilentAfter;
    silence.count = SilentRequests;
    rig.ecu.AddFault(silence);
}

// Chooses the rpm on the page at the pump that brings the ECU's request of number EditAt,
// whatever is under way then.
void EditOnThePage(SimProgram& rig) {
    const std::function<void()> pump = rig.time.onPump;
    rig.time.onPump = [&rig, pump, done = false]() mutable {
        pump();
        if (done || rig.ecu.CommandLog().size() < EditAt) {
            return;
        }
        done = true;
        auto& combo = rig.Get<QComboBox>("CmbSwtchRpm");
        const int index = combo.findText(EditedRpm);
        EXPECT_TRUE(index >= 0 && index != combo.currentIndex());
        combo.setCurrentIndex(index);
        EXPECT_TRUE(rig.context->Requests.Mem2WriteCountdown > 0) << "the choice was refused";
    };
}

void PrintTo(const WireRun& run, std::ostream* os) {
    *os << run.name;
}

const WireRun Runs[] = {
    {"normal-poll", 120, [](SimProgram&) {}},
    {"silent-ecu", 120, Silence},
    {"installer-edit", 80, EditOnThePage},
};

QStringList RecordOf(const WireRun& run) {
    SimProgram rig;
    rig.StageProgram();
    rig.tree.Write("BIN/SetCom.ini", ShippedSetCom);
    rig.Prepare();
    rig.BuildProgram();
    run.setUp(rig);
    rig.Start();
    const bool reached = WaitFor([&] { return rig.ecu.CommandLog().size() >= run.requests; }, 600s);
    EXPECT_TRUE(reached) << run.name << ": the ECU had " << rig.ecu.CommandLog().size();
    rig.StopTimers();
    const QStringList record = wire_record::Record(rig.tree.Read("BIN/RxTx.TXT"));
    EXPECT_GE(record.size(), run.requests);
    return record.mid(0, run.requests);
}

class WireRecordTest : public testing::TestWithParam<WireRun> {};

TEST_P(WireRecordTest, TheRequestsAndTheirTriesAreThoseRecorded) {
    const WireRun& run = GetParam();
    const QStringList expected =
        wire_record::ReadRecordFile(QStringLiteral(LX735_FIXTURES "/wire/%1.txt").arg(run.name));
    const QStringList actual = RecordOf(run);
    ASSERT_EQ(expected.size(), run.requests) << "the fixture of " << run.name;
    const QString parted = wire_record::FirstDifference(expected, actual);
    EXPECT_TRUE(parted.isEmpty()) << run.name << ": " << parted.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, WireRecordTest, testing::ValuesIn(Runs),
                         [](const testing::TestParamInfo<WireRun>& info) {
                             return QString(info.param.name).remove('-').toStdString();
                         });

// The recorder on a log written by the link's own writer: a try is numbered from the frame
// it repeats, unless a good reply or a restart of the link came between.
TEST(WireRecord, NumbersTheTriesOfEachExchange) {
    TempTree tree;
    const auto log = [&](const QString& tag, const QString& text) {
        comm::WriteRxTxLog(tree.Root(), tag, text);
    };
    const auto hex = [](const QByteArray& bytes) { return QString(bytes.toHex().toUpper()); };
    const auto request = [&](quint8 command) {
        return hex(comm::BuildMsg(comm::ReqHeader, comm::ReqByte2, command, ""));
    };
    const QString live = request(comm::CMD_READ_MEM1);
    const QString probe = request(comm::CMD_GET_ECO);
    const QByteArray reply =
        comm::BuildMsg(comm::ReplyHeader, comm::ReplyByte2, comm::CMD_READ_MEM1, QByteArray(2, 0));
    QByteArray garbled = reply;
    garbled[5] = 1;

    log("T ", live);
    log("R ", hex(reply));
    log("T ", live); // a new exchange of the same frame
    log("C ", "3");
    log("T ", live); // unanswered before
    log("R ", hex(garbled));
    log("T ", live); // garbled before
    log("C ", "5");
    log("C ", "0");
    log("C ", "7");
    log("open ", "/dev/pts/x 38400,N,8,1");
    log("T ", probe);
    log("T ", probe);
    log("C ", "0");
    log("T ", probe); // a restart between
    log("D ", request(comm::CMD_WRT_MEM2));

    const QStringList expected = {
        "0C CMD_READ_MEM1 try 1", "0C CMD_READ_MEM1 try 1",    "0C CMD_READ_MEM1 try 2",
        "0C CMD_READ_MEM1 try 3", "09 CMD_GET_ECO try 1",      "09 CMD_GET_ECO try 2",
        "09 CMD_GET_ECO try 1",   "10 CMD_WRT_MEM2 try 1 cut",
    };
    EXPECT_EQ(wire_record::Record(tree.Read("BIN/RxTx.TXT")), expected);
}

} // namespace
