// The link's own waits as deadlines of its steps, stepped on the simulated clock: the
// ECU's talk that interrupted a send, the restart's pause and the hold after a flash end.
// No step acts before its deadline, and a state set meanwhile stands.

#include "LinkFixture.h"
#include "LinkRig.h"
#include "common/Wait.h"
#include "link/Exchange.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"
#include "support/Clock.h"
#include "support/Task.h"

#include <gtest/gtest.h>

using namespace comm;
using link_test::LinkRig;
using link_test::PortRig;
using link_test::Texts;

namespace {

const QByteArray Probe = BuildMsg(ReqHeader, ReqByte2, CMD_GET_ECO, "ECO");
const QByteArray ProbeReply = QByteArray::fromHex("42010409004E");
const QByteArray FlashEnd = BuildMsg(ReqHeader, ReqByte2, CMD_WRT_FLASH_END, {});
const QByteArray FlashEndReply =
    BuildMsg(ReplyHeader, ReplyByte2, CMD_WRT_FLASH_END, QByteArray(1, '\0'));

// The ECU starts talking once the first byte of a frame is out.
void TalkAfterTheFirstByte(PortRig& rig, const QByteArray& talk) {
    rig.port.onByte = [&rig, talk](char) {
        if (rig.port.tx.size() == 1) {
            rig.port.rx = talk;
        }
    };
}

support::Task<bool> Awaited(ClsComm& link, QByteArray frame) {
    Exchange exchange(link, std::move(frame));
    co_return co_await exchange;
}

} // namespace

// Even a well-formed reply said while the send was interrupted is the ECU's talk: the
// steps neither read it nor drop it before the talk's time has passed, then drop it.
TEST(Drain, TheEcusTalkIsNeitherReadNorDroppedUntilItsTimeHasPassed) {
    for (const bool usb : {false, true}) {
        PortRig rig;
        rig.Open(usb);
        TalkAfterTheFirstByte(rig, ProbeReply);
        ASSERT_TRUE(rig.link.SendMsg(Probe));
        const double drainUntil = rig.link.DrainUntil();
        ASSERT_EQ(drainUntil, rig.time.NowUsec() + rig.link.AttesaGlobale_usec()) << usb;
        EXPECT_EQ(NextStepDueUsec(rig.link), drainUntil) << "the pump sleeps through the talk";

        while (rig.time.NowUsec() + 1000 < drainUntil) {
            rig.time.Advance(1000);
            ProcessComState(rig.link);
            ASSERT_EQ(rig.link.ComState(), COM_WAIT_REPLY) << usb;
            ASSERT_TRUE(rig.link.InBuffer().isEmpty()) << usb;
            ASSERT_EQ(rig.port.rx, ProbeReply) << usb;
        }
        rig.time.Advance(drainUntil - rig.time.NowUsec());
        ProcessComState(rig.link);
        EXPECT_TRUE(rig.port.rx.isEmpty()) << usb;
        EXPECT_TRUE(rig.link.InBuffer().isEmpty()) << usb;
        EXPECT_EQ(rig.link.ComState(), COM_WAIT_REPLY) << usb;
        EXPECT_FALSE(Texts(rig.tree).join('\n').contains("R ")) << usb;
    }
}

// The reply wait counts from the end of the talk: a reply is read from then plus the idle
// time on, and an unanswered frame is resent after the talk's wait and a whole reply
// wait, as when the send itself waited for the talk to end.
TEST(Drain, TheReplyWaitCountsFromTheEndOfTheTalk) {
    for (const bool answered : {true, false}) {
        PortRig rig;
        rig.Open(false);
        TalkAfterTheFirstByte(rig, "x");
        ASSERT_TRUE(rig.link.SendMsg(Probe));
        rig.port.onByte = nullptr;
        const double interrupted = rig.time.NowUsec();
        const double talk = rig.link.AttesaGlobale_usec();
        const double idle = rig.link.Idle_usec();

        bool replied = false;
        double readAt = 0;
        double resentAt = 0;
        while (readAt == 0 && resentAt == 0 && rig.time.NowUsec() < interrupted + 3 * talk) {
            rig.time.Advance(1000);
            const double now = rig.time.NowUsec();
            ProcessComState(rig.link);
            if (rig.link.ComState() == COM_READY) {
                readAt = now;
            } else if (rig.port.tx.size() > 1) {
                resentAt = now;
            }
            if (answered && !replied && now >= interrupted + talk) {
                rig.port.rx = ProbeReply; // the ECU answers once its talk has been dropped
                replied = true;
            }
        }
        if (answered) {
            EXPECT_GE(readAt, interrupted + talk + idle);
            EXPECT_LE(readAt, interrupted + talk + idle + 1000);
        } else {
            EXPECT_GT(resentAt, interrupted + 2 * talk + idle);
            EXPECT_LE(resentAt, interrupted + 2 * talk + idle + 1000);
            EXPECT_EQ(rig.port.tx, Probe.left(1) + Probe);
        }
    }
}

// The restart closes the port and pauses: the steps of the pause do nothing, and a stop
// set during it stands over the search that would have followed.
TEST(RestartPause, NoStepActsBeforeItsEndAndAStopSetDuringItStands) {
    for (const bool stop : {false, true}) {
        PortRig rig;
        rig.Open(false);
        rig.link.ComState(COM_RESTART);
        const double start = rig.time.NowUsec();
        ProcessComState(rig.link);
        EXPECT_FALSE(rig.link.IsOpen()) << stop;
        EXPECT_TRUE(rig.link.RestartPaused()) << stop;
        const double pauseEnd = rig.link.StepNotBefore();
        EXPECT_EQ(pauseEnd - start, 400000 * support::TestTimeScale()) << stop;
        EXPECT_EQ(NextStepDueUsec(rig.link), pauseEnd) << stop;
        const qsizetype opens = rig.port.openAttempts.size();

        while (rig.time.NowUsec() + 1000 < pauseEnd) {
            rig.time.Advance(1000);
            if (stop && rig.time.NowUsec() - start >= 200000) {
                rig.link.ComState(COM_STOP);
            }
            ProcessComState(rig.link);
        }
        EXPECT_EQ(rig.link.ComState(), stop ? COM_STOP : COM_RESTART) << stop;
        EXPECT_EQ(rig.link.LastLoggedComState(), COM_RESTART)
            << "no step ran in the pause " << stop;

        rig.time.Advance(pauseEnd - rig.time.NowUsec());
        ProcessComState(rig.link);
        EXPECT_EQ(rig.link.ComState(), stop ? COM_STOP : COM_SEARCH) << stop;
        ProcessComState(rig.link);
        EXPECT_EQ(rig.port.openAttempts.size(), opens + (stop ? 0 : 1)) << stop;
        EXPECT_EQ(rig.link.ComState(), stop ? COM_STOP : COM_WAIT_REPLY) << stop;
    }
}

// The exchange of a flash end ends with the hold, and the keep-alive's four seconds of
// silence count from there: the ECU is not probed the moment it has restarted.
TEST(FlashEndHold, TheKeepAliveCountsFromTheEndOfTheHold) {
    PortRig rig;
    rig.Open(false);
    rig.link.EcuState(ECU_PRG);
    ASSERT_TRUE(rig.link.SendMsg(FlashEnd));
    ClsComm::ExchangeWaiter waiter{rig.link.ExchangeId()};
    rig.link.AddWaiter(waiter);
    rig.port.rx = FlashEndReply;
    rig.time.Advance(rig.link.Idle_usec());
    ProcessComState(rig.link);
    const double holdEnd = rig.link.ReplyHeldUntil();
    ASSERT_EQ(holdEnd, rig.time.NowUsec() + 10e6 * support::TestTimeScale());

    const qsizetype sent = rig.port.tx.size();
    double endedAt = 0;
    double probedAt = 0;
    while (probedAt == 0 && rig.time.NowUsec() < holdEnd + 10e6) {
        rig.time.Advance(1000);
        const double now = rig.time.NowUsec();
        ProcessComState(rig.link);
        if (endedAt == 0 && waiter.good) {
            endedAt = now;
        }
        if (rig.port.tx.size() > sent) {
            probedAt = now;
        }
    }
    rig.link.RemoveWaiter(waiter);
    EXPECT_GE(endedAt, holdEnd);
    EXPECT_LE(endedAt, holdEnd + 1000);
    EXPECT_GT(probedAt, endedAt + 4e6);
    EXPECT_LE(probedAt, endedAt + 4e6 + 1000);
    EXPECT_EQ(rig.port.tx.mid(sent), Probe);
}

// Blocking or awaited, the exchange ends good only once the hold has passed; a stop
// during the hold ends it at once as failed, and the stop stands.
TEST(FlashEndHold, EndsGoodAfterTenSecondsOrFailedAtAStopDuringIt) {
    for (const bool awaited : {false, true}) {
        for (const bool stop : {false, true}) {
            LinkRig rig;
            ASSERT_TRUE(rig.Connect());
            ASSERT_TRUE(SendMsgAndWait(
                rig.link, BuildMsg(ReqHeader, ReqByte2, CMD_SET_ECU_PRG, QByteArray(1, '\0'))));
            const double start = rig.time.NowUsec();
            const std::function<void()> tick = rig.time.onPump;
            rig.time.onPump = [&] {
                if (stop && rig.link.ReplyHeldUntil() > 0 && rig.time.NowUsec() >= start + 5e6) {
                    rig.link.ComState(COM_STOP);
                }
                tick();
            };
            const bool good =
                awaited ? support::RunToEnd(Awaited(rig.link, FlashEnd), 30e6).value_or(false)
                        : SendMsgAndWait(rig.link, FlashEnd);
            const double took = rig.time.NowUsec() - start;
            const std::string row =
                std::string(awaited ? "awaited" : "blocking") + (stop ? ", stopped" : "");
            EXPECT_EQ(good, !stop) << row;
            if (stop) {
                EXPECT_LT(took, 6e6) << row;
                testing_support::RunFor(std::chrono::seconds(10));
                EXPECT_EQ(rig.link.ComState(), COM_STOP) << row;
                EXPECT_EQ(rig.link.ReplyHeldUntil(), 0) << row;
            } else {
                EXPECT_GE(took, 10e6 * support::TestTimeScale()) << row;
                EXPECT_LT(took, 11e6) << row;
                EXPECT_EQ(rig.link.EcuState(), ECU_RUN) << row;
            }
            EXPECT_EQ(rig.Received(CMD_WRT_FLASH_END), 1) << row;
        }
    }
}
