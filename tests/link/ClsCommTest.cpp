/*
 * Checks the link object's starting state, its firmware identity getters, port naming,
 * bounds-checked index accessors, flash table sizing, connected time and the reply queue. Every
 * link test builds its own LinkInTree fixture so that no state carries over between tests, and the
 * ReplyQueue tests use a bare queue. Expected values come only from what the getters return after
 * simple setter calls, so each test pins one accessor rule.
 */
#include "LinkFixture.h"

#include <gtest/gtest.h>

using namespace comm;
using link_test::LinkInTree;

// A new link is searching for its port, assumes the ECU is running, has no open port and has
// counted no connected time.
TEST(ClsComm, StartsSearchingWithDefaults) {
    LinkInTree t;
    EXPECT_EQ(t.link.ComState(), COM_SEARCH);
    EXPECT_EQ(t.link.EcuState(), ECU_RUN);
    EXPECT_EQ(t.link.AdrFrmwarEcu, "00FFE000");
    EXPECT_FALSE(t.link.IsOpen());
    EXPECT_EQ(t.link.TimeCom(), 0.0);
}

// Each row lengthens the identity. Per the rows, the version needs six characters, the day and
// month ten, the date text twelve, and the year plus the project words need text past the twelfth
// character. Words split at single spaces, so "CLIENT  X1" leaves an empty third word and a fourth
// word is ignored.
TEST(FirmwareIdentity, GettersFollowTheIdentityLength) {
    const struct {
        const char* id;
        const char* vers;
        int versNum;
        const char* date;
        int day, month, year;
        const char* w1;
        const char* w2;
        const char* w3;
    } cases[] = {
        {"", "00.00", 0, "00000000", 0, 0, 0, "", "", ""},
        {"0112", "00.00", 0, "00000000", 0, 0, 0, "", "", ""},
        {"011214", "01.12", 112, "00000000", 0, 0, 0, "", "", ""},
        {"0112140420", "01.12", 112, "00000000", 14, 4, 0, "", "", ""},
        {"011214042011", "01.12", 112, "14/04/2011", 14, 4, 0, "", "", ""},
        {"011214042011LX735 CLIENT  X1", "01.12", 112, "14/04/2011", 14, 4, 2011, "LX735", "CLIENT",
         ""},
        {"011214042011A B C D", "01.12", 112, "14/04/2011", 14, 4, 2011, "A", "B", "C"},
        // Identity digits are hex: fields that are not decimal read as 0 (unknown).
        {"010A1A0B20FFX", "01.0A", 0, "1A/0B/20FF", 0, 0, 0, "X", "", ""},
        {"FFFFFFFFFFFF\xFF\xFF", "FF.FF", 0, "FF/FF/FFFF", 0, 0, 0, "\xFF\xFF", "", ""},
    };
    for (const auto& c : cases) {
        // A fresh link per row, so a longer identity from an earlier row cannot leave values
        // behind.
        LinkInTree t;
        // Latin-1 keeps each byte, including the 0xFF bytes of the last row, as exactly one
        // character.
        const QString id = QString::fromLatin1(c.id);
        // The ECU and file identities are set from the same text and must parse alike.
        t.link.FirmwareEcu(id);
        t.link.FirmwareFle(id);
        EXPECT_EQ(t.link.FirmwareEcuVersStr(), c.vers) << c.id;
        EXPECT_EQ(t.link.FirmwareEcuVersNum(), c.versNum) << c.id;
        EXPECT_EQ(t.link.FirmwareEcuDataStr(), c.date) << c.id;
        EXPECT_EQ(t.link.FirmwareEcuDayNum(), c.day) << c.id;
        EXPECT_EQ(t.link.FirmwareEcuMonthNum(), c.month) << c.id;
        EXPECT_EQ(t.link.FirmwareEcuYearNum(), c.year) << c.id;
        EXPECT_EQ(t.link.DescProgettoEcu_LXXXX(), QString::fromLatin1(c.w1)) << c.id;
        EXPECT_EQ(t.link.DescProgettoEcu_CLIENTE(), c.w2) << c.id;
        EXPECT_EQ(t.link.DescProgettoEcu_CODICE(), c.w3) << c.id;
        EXPECT_EQ(t.link.FirmwareFleVersStr(), c.vers) << c.id;
        EXPECT_EQ(t.link.FirmwareFleVersNum(), c.versNum) << c.id;
        EXPECT_EQ(t.link.FirmwareFleDataStr(), c.date) << c.id;
        EXPECT_EQ(t.link.FirmwareFleDayNum(), c.day) << c.id;
        EXPECT_EQ(t.link.FirmwareFleMonthNum(), c.month) << c.id;
        EXPECT_EQ(t.link.FirmwareFleYearNum(), c.year) << c.id;
        EXPECT_EQ(t.link.DescProgettoFle_CLIENTE(), c.w2) << c.id;
    }
}

// While USB is on, the number reads 0 but the name still shows COM3; turning USB off brings 3
// back. Names exist only for 1 to 9, so 0, 10 and -1 give empty text.
TEST(ClsComm, ComPortUnderUsbAndItsName) {
    LinkInTree t;
    t.link.ComPort(3);
    t.link.UsbCom(true);
    EXPECT_EQ(t.link.ComPort(), 0);
    EXPECT_EQ(t.link.ComPortNome(), "COM3");
    t.link.UsbCom(false);
    EXPECT_EQ(t.link.ComPort(), 3);
    for (qint16 n : {0, 10, -1}) {
        t.link.ComPort(n);
        EXPECT_EQ(t.link.ComPortNome(), "") << n;
    }
}

// A negative watchdog count is stored as 0. Error slots run from 0 to 63, so a write to 64 is
// ignored and reads past 63 give 0. BFlash accepts (13, 1) but refuses (14, 0), column 2 and a
// negative row.
TEST(ClsComm, GuardedAndCheckedIndexes) {
    LinkInTree t;
    t.link.NumWDogSend(-3);
    EXPECT_EQ(t.link.NumWDogSend(), 0);

    t.link.ErrInj(63, 7);
    t.link.ErrInj(64, 5);
    EXPECT_EQ(t.link.ErrInj(63), 7);
    EXPECT_EQ(t.link.ErrInj(64), 0);
    EXPECT_EQ(t.link.ErrInj(200), 0);
    EXPECT_EQ(t.link.ErrInjUBound(), 63);
    t.link.ErrInjClr();
    EXPECT_EQ(t.link.ErrInj(63), 0);

    EXPECT_TRUE(t.link.BFlash(13, 1, 9));
    EXPECT_EQ(t.link.BFlash(13, 1), 9);
    EXPECT_FALSE(t.link.BFlash(14, 0, 1));
    EXPECT_FALSE(t.link.BFlash(0, 2).has_value());
    EXPECT_FALSE(t.link.BFlash(-1, 0).has_value());
}

// The flash table starts empty with upper bound -1. RedimTableFlash(n, keep) makes the bound n and
// keeps the contents only when keep is true. A negative size returns true and changes nothing,
// while an impossible size returns false and leaves the table as it was.
TEST(ClsComm, TableFlashIsSizedAndBounded) {
    LinkInTree t;
    EXPECT_EQ(t.link.TableFlashUBound(), -1);
    EXPECT_FALSE(t.link.TableFlash(0).has_value());
    EXPECT_TRUE(t.link.RedimTableFlash(3, false));
    EXPECT_EQ(t.link.TableFlashUBound(), 3);
    EXPECT_TRUE(t.link.TableFlash(3, 0xAB));
    EXPECT_FALSE(t.link.TableFlash(4, 1));
    EXPECT_TRUE(t.link.RedimTableFlash(5, true));
    EXPECT_EQ(t.link.TableFlash(3), 0xAB);
    EXPECT_EQ(t.link.TableFlash(5), 0);
    EXPECT_TRUE(t.link.RedimTableFlash(-1, false));
    EXPECT_EQ(t.link.TableFlashUBound(), 5) << "a negative size changes nothing";
    EXPECT_TRUE(t.link.RedimTableFlash(5, false));
    EXPECT_EQ(t.link.TableFlash(3), 0);
    EXPECT_FALSE(t.link.RedimTableFlash(0x7FFFFFFF, false)) << "a damaged flash map";
    EXPECT_EQ(t.link.TableFlashUBound(), 5);
}

TEST(ClsComm, AggiornaIndVarTakesTheReplyData) {
    LinkInTree t;
    // The data bytes 0A, 0B and FF fill IndVar 0 to 2, and the slots after them read -1.
    t.link.AggiornaIndVar(QByteArray::fromHex("42010701000A0BFF47"));
    EXPECT_EQ(t.link.IndVar(0), 0x0A);
    EXPECT_EQ(t.link.IndVar(1), 0x0B);
    EXPECT_EQ(t.link.IndVar(2), 0xFF);
    EXPECT_EQ(t.link.IndVar(3), -1);
    EXPECT_EQ(t.link.IndVar(15), -1);
}

// FakeTime drives the clock, so microsecond steps map exactly to seconds: 3e6 µs while open gives
// 3.0.
TEST(ClsComm, TimeComCountsOnlyWhileOpen) {
    testing_support::FakeTime time;
    LinkInTree t;
    // Five seconds pass while the port is closed and add nothing.
    time.Advance(5e6);
    EXPECT_EQ(t.link.TimeCom(), 0.0);
    t.link.nPorta(7); // as if the serial port were open
    time.Advance(3e6);
    EXPECT_EQ(t.link.TimeCom(), 3.0);
    t.link.TimeCom_RSet();
    EXPECT_EQ(t.link.TimeCom(), 0.0);
}

// Empty pushes are skipped, and a pop on an empty queue returns empty text.
TEST(ReplyQueue, FirstInFirstOutWithTwentySlots) {
    ReplyQueue queue;
    queue.PushReplyQueue("a");
    queue.PushReplyQueue("");
    queue.PushReplyQueue("b");
    queue.PushReplyQueue("c");
    EXPECT_EQ(queue.PopReplyQueue(), "a");
    EXPECT_EQ(queue.PopReplyQueue(), "b");
    EXPECT_EQ(queue.PopReplyQueue(), "c");
    EXPECT_EQ(queue.PopReplyQueue(), "");

    // Only twenty slots exist, so push 21 is lost. One pop frees a slot for "x", which then comes
    // out last.
    for (int i = 0; i < 21; ++i) {
        queue.PushReplyQueue(QByteArray::number(i));
    }
    EXPECT_EQ(queue.Pending(), 20) << "the 21st push is dropped";
    EXPECT_EQ(queue.PopReplyQueue(), "0");
    queue.PushReplyQueue("x");
    for (int i = 1; i < 20; ++i) {
        EXPECT_EQ(queue.PopReplyQueue(), QByteArray::number(i));
    }
    EXPECT_EQ(queue.PopReplyQueue(), "x");
    EXPECT_EQ(queue.Pending(), 0);
}

// Each read takes the data of its own exchange, wherever they stand in the queue; data
// of exchanges no one waits for any more go before a new read.
TEST(ReplyQueue, DataArePairedWithTheirExchange) {
    ReplyQueue queue;
    queue.PushReplyQueue("stale", 3);
    queue.PushReplyQueue("outer", 5);
    queue.PushReplyQueue("inner", 6);
    EXPECT_EQ(queue.Take(6), "inner");
    EXPECT_EQ(queue.Take(7), "") << "an exchange without data";
    // The predicate names the exchanges still awaited: id 3 fails it and its data are dropped,
    // leaving only "outer".
    queue.DropUnclaimed([](quint64 id) { return id == 5; });
    EXPECT_EQ(queue.Pending(), 1);
    EXPECT_EQ(queue.Take(5), "outer");
    EXPECT_EQ(queue.Pending(), 0);
}
