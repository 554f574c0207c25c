/*
 * Tests DispatchReply, which reads the reply frame in the link's InBuffer together with the
 * request in OutBuffer and acts by command code. It can change the ECU mode, clear both buffers,
 * queue data for a waiting read, copy error and firmware bytes into the link, pass frames to the
 * host, write a pending settings file, or hold the exchange after a flash end. DispatchRig loads a
 * request and its reply and then dispatches them. Tests that need timing use FakeTime.
 */
#include "LinkFixture.h"
#include "LinkRig.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"
#include "link/ReplyDispatch.h"
#include "support/Clock.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace comm;
using link_test::LinkInTree;
using link_test::TestHost;

namespace {

// The reply payload starts with one zero byte before the data.
QByteArray Reply(quint8 command, const QByteArray& data = {}) {
    return BuildMsg(ReplyHeader, ReplyByte2, command, QByteArray(1, '\0') + data);
}

// The TestHost records each call the dispatch makes as a name and the frame it received.
struct DispatchRig : LinkInTree {
    TestHost host;
    DispatchRig() { link.Host(&host); }
    // The request payload lets a test give the address that a memory zone read asks for.
    void Dispatch(quint8 command, const QByteArray& data = {},
                  const QByteArray& requestPayload = {}) {
        link.OutBuffer(BuildMsg(ReqHeader, ReqByte2, command, requestPayload));
        link.InBuffer(Reply(command, data));
        DispatchReply(link);
    }
};

} // namespace

// Mode commands move the ECU out of ECU_SLAVE, and plain acknowledgements leave it there. Both
// clear the buffers.
TEST(DispatchReply, ModesAndAcknowledgementsClearTheBuffers) {
    const struct {
        quint8 command;
        int mode; // -1: unchanged
    } cases[] = {{CMD_SET_ECU_SLAVE, ECU_SLAVE},
                 {CMD_SET_ECU_RUN, ECU_RUN},
                 {CMD_SET_ECU_PRG, ECU_PRG},
                 {CMD_ERASE_FLASH, ECU_FLASH_WRT},
                 {CMD_WRT_FLASH_ZONE, ECU_FLASH_WRT},
                 {CMD_SAVE_FLASH, -1},
                 {CMD_WRT_MEM3, -1},
                 {CMD_WRITE_CMP_SMAG, -1},
                 {CMD_WRIT_DCOL, -1},
                 {CMD_WRT_TBL_COR, -1}};
    for (const auto& c : cases) {
        DispatchRig rig;
        rig.link.EcuState(ECU_SLAVE);
        rig.Dispatch(c.command);
        EXPECT_TRUE(rig.link.InBuffer().isEmpty()) << int(c.command);
        EXPECT_TRUE(rig.link.OutBuffer().isEmpty()) << int(c.command);
        EXPECT_EQ(rig.link.EcuState(), c.mode < 0 ? ECU_SLAVE : c.mode) << int(c.command);
    }
}

TEST(DispatchReply, CodesOutsideTheTableKeepTheBuffers) {
    // Codes without a handler leave both buffers as they were and queue nothing.
    for (const quint8 command : {quint8{40}, quint8{CMD_GEN}, quint8{0}}) {
        DispatchRig rig;
        rig.Dispatch(command, "zz");
        EXPECT_EQ(rig.link.InBuffer(), Reply(command, "zz"));
        EXPECT_FALSE(rig.link.OutBuffer().isEmpty());
        EXPECT_EQ(rig.link.Replies().Pending(), 0);
    }
}

TEST(DispatchReply, TableReadsQueueTheirData) {
    DispatchRig rig;
    for (const quint8 command :
         {CMD_EOBD, CMD_READ_TBL_COR, CMD_READ_TBL_ADT, CMD_READ_COMP_RID_TEMP,
          CMD_READ_COMP_GAS_TEMP, CMD_READ_COMP_PRES_GAS, CMD_READ_CMP_SMAG}) {
        // Each read queues its own data byte, and popping in the same order shows the queue keeps
        // that order.
        rig.Dispatch(command, QByteArray(1, static_cast<char>(command)));
    }
    for (const quint8 command :
         {CMD_EOBD, CMD_READ_TBL_COR, CMD_READ_TBL_ADT, CMD_READ_COMP_RID_TEMP,
          CMD_READ_COMP_GAS_TEMP, CMD_READ_COMP_PRES_GAS, CMD_READ_CMP_SMAG}) {
        EXPECT_EQ(PopReplyQueue(rig.link), QByteArray(1, static_cast<char>(command)));
    }
}

TEST(DispatchReply, MemoryZoneQueuesOnlyTheIdentityAddresses) {
    const struct {
        const char* request;
        QByteArray data;
        bool queued;
    } cases[] = {{"00FFE00006", "abcdef", true},
                 {"00FFE00620", "descriptor", true},
                 {"00FFE00620", "", false},
                 {"00FFE01006", "abcdef", false}};
    for (const auto& c : cases) {
        DispatchRig rig;
        rig.Dispatch(CMD_READ_MEM_ZONE, c.data, QByteArray::fromHex(c.request));
        EXPECT_EQ(rig.link.Replies().Pending(), c.queued ? 1 : 0) << c.request;
        EXPECT_TRUE(rig.link.InBuffer().isEmpty());
    }
}

TEST(DispatchReply, ErrorBytesFirmwareAndTestRecord) {
    DispatchRig rig;
    for (quint8 i = 0; i < 64; ++i) {
        rig.link.ErrInj(i, 9);
    }
    // Eight error bytes overwrite slots 0 to 7, and slot 8 keeps its 9. A 70-byte reply fills up
    // to slot 63 and no further.
    rig.Dispatch(CMD_READ_ERR, QByteArray::fromHex("0102030405060708"));
    EXPECT_EQ(rig.link.ErrInj(0), 1);
    EXPECT_EQ(rig.link.ErrInj(7), 8);
    EXPECT_EQ(rig.link.ErrInj(8), 9);
    rig.Dispatch(CMD_READ_ERR, QByteArray(70, '\x04'));
    EXPECT_EQ(rig.link.ErrInj(63), 4);

    // The first six bytes are stored as hex digits and the text after them is kept as it is. A
    // three-byte reply gives just "0A0B0C".
    rig.Dispatch(CMD_READ_FIRMWARE, QByteArray::fromHex("011214042011") + "LX735 CLIENT X1");
    EXPECT_EQ(rig.link.FirmwareEcu(), "011214042011LX735 CLIENT X1");
    rig.Dispatch(CMD_READ_FIRMWARE, QByteArray::fromHex("0A0B0C"));
    EXPECT_EQ(rig.link.FirmwareEcu(), "0A0B0C");

    rig.Dispatch(CMD_READ_DCOL_FL, "0123456789ABCDEF");
    // The test record keeps the whole reply frame, not only its data.
    EXPECT_EQ(rig.link.MemoDataCollaudo(), Reply(CMD_READ_DCOL_FL, "0123456789ABCDEF"));

    // Two address bytes fill IndVar 0 and 1, set RichiediIndVar, and leave slot 2 at -1.
    rig.Dispatch(CMD_GET_ADR_VAR, QByteArray::fromHex("0A0B"));
    EXPECT_TRUE(rig.link.RichiediIndVar());
    EXPECT_EQ(rig.link.IndVar(1), 0x0B);
    EXPECT_EQ(rig.link.IndVar(2), -1);
}

TEST(DispatchReply, ZoneRepliesGoToTheHostAsWholeFrames) {
    DispatchRig rig;
    const struct {
        quint8 command;
        const char* call;
        bool frame;
    } cases[] = {
        {CMD_READ_MEM1, "ParseMem1", true},          {CMD_READ_MEM2, "ParseMem2", true},
        {CMD_READ_MEM3, "ParseMem3", true},          {CMD_READ_SMPL_BNZ, "ParseSmplBnz0", true},
        {CMD_READ_SMPL_GAS, "ParseSmplGas0", true},  {CMD_READ_SMPL_BNZ1, "ParseSmplBnz1", true},
        {CMD_READ_SMPL_GAS1, "ParseSmplGas1", true}, {CMD_CANC_SMPL_BNZ, "ClearSmplBnz", false},
        {CMD_CANC_SMPL_GAS, "ClearSmplGas", false},  {CMD_READ_EMUS, "StoreEmulaBlock", true},
        {CMD_READ_EMUS_FL, "StoreEmulaBlock", true}};
    for (const auto& c : cases) {
        rig.host.calls.clear();
        rig.Dispatch(c.command, "data");
        ASSERT_EQ(rig.host.calls.size(), 1) << c.call;
        EXPECT_EQ(rig.host.calls[0].first, c.call);
        // The two clear commands call the host with no frame, and every other command passes the
        // whole reply frame.
        EXPECT_EQ(rig.host.calls[0].second, c.frame ? Reply(c.command, "data") : QByteArray());
        EXPECT_TRUE(rig.link.InBuffer().isEmpty());
    }
}

// With no host attached, a zone reply is only acknowledged and its buffer cleared.
TEST(DispatchReply, WithoutAHostZoneRepliesAreOnlyAcknowledged) {
    LinkInTree t;
    t.link.InBuffer(Reply(CMD_READ_MEM1, "x"));
    DispatchReply(t.link);
    EXPECT_TRUE(t.link.InBuffer().isEmpty());
}

TEST(DispatchReply, KeepAliveWritesThePendingSettingsFileOnce) {
    DispatchRig rig;
    // With no settings file yet, reading marks the settings as pending to be written.
    rig.link.ReadSetCom(SetComIniPath); // no file yet
    ASSERT_TRUE(rig.link.MemoDatiCom());
    rig.link.WDogPresente(true);
    // The keep-alive clears WDogPresente and writes the pending file. The second keep-alive, after
    // the file is deleted, must not write it again.
    rig.Dispatch(CMD_GET_ECO, "ECO");
    EXPECT_FALSE(rig.link.WDogPresente());
    EXPECT_FALSE(rig.link.MemoDatiCom());
    ASSERT_TRUE(QFile::remove(rig.tree.Path("BIN/SetCom.ini")));
    rig.Dispatch(CMD_GET_ECO, "ECO");
    EXPECT_FALSE(QFile::exists(rig.tree.Path("BIN/SetCom.ini")));
}

TEST(DispatchReply, ASettingsFileThatCannotBeWrittenStaysPending) {
    DispatchRig rig;
    rig.link.ReadSetCom(SetComIniPath);
    // Without the BIN folder the write fails, so the settings stay pending and the next keep-alive
    // writes them.
    ASSERT_TRUE(QDir(rig.tree.Path("BIN")).removeRecursively());
    rig.Dispatch(CMD_GET_ECO, "ECO");
    EXPECT_TRUE(rig.link.MemoDatiCom());
    ASSERT_TRUE(QDir().mkpath(rig.tree.Path("BIN")));
    rig.Dispatch(CMD_GET_ECO, "ECO");
    EXPECT_FALSE(rig.link.MemoDatiCom());
    EXPECT_TRUE(QFile::exists(rig.tree.Path("BIN/SetCom.ini")));
}

// The ECU restarts after a flash end: the exchange is held for ten seconds, the reply
// deadline refreshed at each step meanwhile, and only then ends with the ECU running.
TEST(DispatchReply, FlashEndHoldsTenSecondsWithTheDeadlineRefreshed) {
    testing_support::FakeTime time;
    DispatchRig rig;
    rig.link.EcuState(ECU_FLASH_WRT);
    rig.link.ComState(COM_WAIT_REPLY); // as the step that took the reply leaves it
    const double start = time.NowUsec();
    rig.Dispatch(CMD_WRT_FLASH_END);
    EXPECT_EQ(time.NowUsec(), start) << "the dispatch itself does not wait";
    // The hold ends ten seconds after the dispatch, scaled by the test time scale.
    EXPECT_EQ(rig.link.ReplyHeldUntil(), start + 10e6 * support::TestTimeScale());
    EXPECT_TRUE(rig.link.InBuffer().isEmpty());

    // Time jumps straight to each next pump step, with at most 100 steps, until the hold is
    // cleared.
    for (int step = 0; step < 100 && rig.link.ReplyHeldUntil() > 0; ++step) {
        // The pump's next step comes at least every second: the deadline stays fresh.
        EXPECT_LE(NextStepDueUsec(rig.link), time.NowUsec() + 1e6);
        time.Advance(NextStepDueUsec(rig.link) - time.NowUsec());
        ProcessComState(rig.link);
        // While the hold lasts, the exchange keeps waiting, the ECU stays in flash writing, and
        // the watchdog send check stays on.
        if (time.NowUsec() < rig.link.ReplyHeldUntil()) {
            ASSERT_EQ(rig.link.ComState(), COM_WAIT_REPLY) << time.NowUsec() - start;
            EXPECT_EQ(rig.link.EcuState(), ECU_FLASH_WRT);
            EXPECT_TRUE(rig.link.CkWDogSend());
        }
    }
    // Only after the full hold does the link become ready, with the ECU running and the hold
    // cleared.
    EXPECT_GE(time.NowUsec() - start, 10e6 * support::TestTimeScale());
    EXPECT_EQ(rig.link.ComState(), COM_READY);
    EXPECT_EQ(rig.link.EcuState(), ECU_RUN);
    EXPECT_EQ(rig.link.ReplyHeldUntil(), 0);
}
