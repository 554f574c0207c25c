/*
 * Checks the simulated ECU's framing: the request and reply builders against fixed frames,
 * requests split over several receives, garbage before a header, two requests in one receive, a
 * bad checksum answered with status 255, unknown commands answered with 254, and a partial request
 * abandoned after a long gap. Each test builds a fresh Ecu in fast mode, feeds it bytes with
 * Receive at a given time and collects what it sends with Transmit at a later time. Parse,
 * Exchange and Command from the shared helpers turn the sent bytes into status, echo and data.
 */
#include "SimHelpers.h"

#include <gtest/gtest.h>

using namespace sim;
using simtest::Answer;
using simtest::Parse;

namespace {

// The exact bytes BuildRequest(CMD_GET_ECO, "ECO") must produce, as the first test checks.
const QByteArray kEcoRequest = QByteArray::fromHex("4102060945434F05");

// Fast mode hands out a whole reply at once, so these tests need no pacing per byte.
EcuConfig Fast() {
    EcuConfig config;
    config.fast = true;
    return config;
}

} // namespace

TEST(Framing, BuildersMatchTheWireExamples) {
    EXPECT_EQ(BuildRequest(CMD_GET_ECO, "ECO"), kEcoRequest);
    EXPECT_EQ(BuildRequest(CMD_SAVE_FLASH, QByteArray(1, '\0')).toHex(), "410204150052");
    // The three replies differ only in the status byte and the last byte, which keeps the XOR of
    // all bytes at zero: 0x4E ^ 0xFE = 0xB0 and 0x4E ^ 0xFF = 0xB1.
    EXPECT_EQ(BuildReply(CMD_GET_ECO, 0, {}).toHex(), "42010409004e");
    EXPECT_EQ(BuildReply(CMD_GET_ECO, 254, {}).toHex(), "42010409feb0");
    EXPECT_EQ(BuildReply(CMD_GET_ECO, 255, {}).toHex(), "42010409ffb1");
}

TEST(Framing, EcoIsAnsweredWithItsEchoAndStatusAlone) {
    Ecu ecu(Fast());
    ecu.Receive(kEcoRequest, 0);
    const QByteArray reply = ecu.Transmit(0);
    EXPECT_EQ(reply.toHex(), "42010409004e");
    EXPECT_EQ(XorOf(reply), 0);
}

// The program writes a frame byte by byte: every way of cutting it gives one reply, and
// only once the last byte is in.
TEST(Framing, ARequestSplitAcrossReceivesIsAnsweredOnceWhenComplete) {
    const QByteArray request = BuildRequest(CMD_READ_MEM2);
    // Every pair cut1 <= cut2 splits the request into three parts, empty parts included; a request
    // of n bytes gives (n + 1)(n + 2) / 2 splits.
    for (int cut1 = 0; cut1 <= request.size(); ++cut1) {
        for (int cut2 = cut1; cut2 <= request.size(); ++cut2) {
            Ecu ecu(Fast());
            double now = 0;
            qsizetype received = 0;
            for (const QByteArray& part :
                 {request.left(cut1), request.mid(cut1, cut2 - cut1), request.mid(cut2)}) {
                // Checked only until the last byte is in, since after that the reply may already
                // be waiting.
                if (received < request.size()) {
                    ASSERT_TRUE(ecu.Transmit(now).isEmpty()) << "reply before the request";
                }
                ecu.Receive(part, now);
                received += part.size();
                now += 500;
            }
            const Answer a = Parse(ecu.Transmit(now));
            ASSERT_EQ(a.status, 0) << cut1 << "/" << cut2;
            EXPECT_EQ(a.data.size(), kZone2Size);
            // Long after the reply, nothing more comes out, so the request was not answered twice.
            EXPECT_TRUE(ecu.Transmit(now + 1e6).isEmpty()) << "exactly one reply";
        }
    }
}

TEST(Framing, GarbageBeforeAHeaderIsSkipped) {
    struct Case {
        const char* name;
        QByteArray garbage;
    };
    const Case cases[] = {
        {"noise bytes", QByteArray::fromHex("00ff1342")},
        {"header byte without its second byte", QByteArray::fromHex("4141")},
        {"header with a length too small to be one", QByteArray::fromHex("410201")},
        {"a reply-like frame", QByteArray::fromHex("42010409004e")},
    };
    for (const Case& c : cases) {
        Ecu ecu(Fast());
        double now = 0;
        const Answer a = simtest::Exchange(ecu, c.garbage + kEcoRequest, now);
        EXPECT_EQ(a.status, 0) << c.name;
        // Only the ECO command reaches the log, so no garbage case, not even the reply-like frame,
        // was taken as a request.
        EXPECT_EQ(ecu.CommandLog(), QList<quint8>{CMD_GET_ECO}) << c.name;
    }
}

TEST(Framing, TwoRequestsInOneReceiveGetTwoRepliesInOrder) {
    Ecu ecu(Fast());
    ecu.Receive(BuildRequest(CMD_READ_MEM2) + kEcoRequest, 0);
    const QByteArray out = ecu.Transmit(0);
    // A READ_MEM2 reply is its zone-2 data plus six framing bytes, the size of a reply with no
    // data, so the second reply starts there.
    const Answer first = Parse(out.left(kZone2Size + 6));
    const Answer second = Parse(out.mid(kZone2Size + 6));
    EXPECT_EQ(static_cast<quint8>(first.frame[3]), CMD_READ_MEM2);
    EXPECT_EQ(static_cast<quint8>(second.frame[3]), CMD_GET_ECO);
}

TEST(Framing, WrongRequestChecksumIsAnsweredWithStatus255AndNotExecuted) {
    Ecu ecu(Fast());
    double now = 0;
    QByteArray request = BuildRequest(CMD_SET_ECU_SLAVE, QByteArray(1, '\0'));
    // Flipping one bit of the last byte breaks the checksum and nothing else.
    request[request.size() - 1] = static_cast<char>(request.back() ^ 0x10);
    const Answer a = simtest::Exchange(ecu, request, now);
    EXPECT_EQ(a.frame.toHex(), BuildReply(CMD_SET_ECU_SLAVE, 255, {}).toHex());
    // The mode stays Run, so the slave command was answered but not carried out.
    EXPECT_EQ(ecu.Mode(), EcuMode::Run);
}

TEST(Framing, UnknownAndUnsentCommandsAreNotExecuted) {
    for (const quint8 command : {0, 2, 11, 15, 22, 40, 70, 200}) {
        Ecu ecu(Fast());
        double now = 0;
        const Answer a = simtest::Command(ecu, command, {}, now);
        // Each unknown command is answered with status 254, its own echo and no data.
        EXPECT_EQ(a.status, 254) << int(command);
        EXPECT_EQ(static_cast<quint8>(a.frame[3]), command);
        EXPECT_TRUE(a.data.isEmpty());
    }
}

TEST(Framing, AnAbandonedPartialRequestDoesNotSwallowTheNextOne) {
    Ecu ecu(Fast());
    double now = 0;
    ecu.Receive(BuildRequest(CMD_READ_MEM3).left(3), now); // length byte says 5 bytes
    now += 500e3;                                          // the program gave up and resends
    // After the long gap the three held bytes are dropped, so the ECO request is not read as the
    // rest of the old frame.
    const Answer a = simtest::Exchange(ecu, kEcoRequest, now);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(static_cast<quint8>(a.frame[3]), CMD_GET_ECO);
}

// The simulator read the rest of a request late (a busy machine), but the line was last
// seen empty just after the first bytes: no gap, the request is answered.
TEST(Framing, BytesThatWaitedUnreadAreNoGap) {
    Ecu ecu(Fast());
    ecu.Receive(kEcoRequest.left(3), 0);
    ecu.Receive(kEcoRequest.mid(3), 500e3, 1e3);
    // Answered even though the later bytes were taken in long after the first ones.
    const Answer a = Parse(ecu.Transmit(600e3));
    EXPECT_EQ(a.status, 0);
    ASSERT_GE(a.frame.size(), 4);
    EXPECT_EQ(static_cast<quint8>(a.frame[3]), CMD_GET_ECO);
}
