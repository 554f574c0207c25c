/*
 * Tests PosixSerialPort against a pseudo-terminal pair whose master end the test drives as the
 * ECU, with the port opening the slave end by name. Other tests cover a missing path, paths that
 * are no terminal, and how DeviceGone sorts errno codes. The fixture sets the master raw and
 * non-blocking, so written frames pass unchanged and reads on it return instead of hanging. The
 * checks cover bytes both ways and the input queue count, an exclusive open at 38400 baud in raw
 * 8N1, the flags word turning on software flow control, purging, and failures once the far end has
 * closed.
 */
#include "platform/SerialPosix.h"
#include "common/FdRead.h"
#include "common/TempTree.h"
#include "common/Wait.h"
#include "platform/OsError.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

using platform::PosixSerialPort;

namespace {

// A pseudo-terminal pair: the test plays the ECU on the master side.
class PtyPair : public testing::Test {
protected:
    // openpty writes the slave's path into name; raw mode keeps the master from translating bytes,
    // and O_NONBLOCK keeps reads on it from waiting.
    void SetUp() override {
        char name[128] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        path_ = QString::fromLocal8Bit(name);
        termios tio{};
        tcgetattr(master_, &tio);
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    // Tests that close an end themselves set it to -1 first, and close(-1) only fails with EBADF.
    void TearDown() override {
        close(master_);
        close(slave_);
    }

    // Polls the port's input queue until n bytes wait.
    qint32 WaitForInput(PosixSerialPort& port, qint32 n) {
        // The wait ends once QueueStatus fails or in reaches n, within 60 s; the caller checks the
        // count it returns.
        qint32 errors = 0, in = 0, out = 0;
        WaitFor([&] { return !port.QueueStatus(errors, in, out) || in >= n; }, 60s);
        return in;
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

} // namespace

TEST_F(PtyPair, BytesBothWaysAndTheQueueCount) {
    PosixSerialPort port;
    ASSERT_TRUE(port.Open(path_, 0));
    // A handle above 2 is none of stdin, stdout or stderr; 0 means no port open.
    EXPECT_GT(port.Handle(), 2);

    qint32 written = 0;
    const QByteArray frame = QByteArray::fromHex("4102060945434F05");
    for (const char c : frame) {
        ASSERT_TRUE(port.WriteByte(c, written));
        EXPECT_EQ(written, 1);
    }
    EXPECT_EQ(testing_support::ReadAtLeast(master_, frame.size()), frame);

    const QByteArray reply = QByteArray::fromHex("42010409004E");
    ASSERT_EQ(write(master_, reply.constData(), reply.size()), reply.size());
    ASSERT_EQ(WaitForInput(port, 6), 6);
    char buf[16] = {};
    qint32 got = 0;
    // Asked for 16, Read returns only the 6 bytes waiting; with none waiting it succeeds with 0
    // instead of blocking.
    ASSERT_TRUE(port.Read(buf, 16, got));
    EXPECT_EQ(got, 6) << "only what was there";
    EXPECT_EQ(QByteArray(buf, got), reply);
    ASSERT_TRUE(port.Read(buf, 4, got));
    EXPECT_EQ(got, 0);

    EXPECT_TRUE(port.Close());
    EXPECT_EQ(port.Handle(), 0);
}

TEST_F(PtyPair, OpenIsExclusiveAndRawAt38400) {
    PosixSerialPort first;
    PosixSerialPort second;
    ASSERT_TRUE(first.Open(path_, 0));
    // The second open of the same path fails with EBUSY and keeps handle 0.
    EXPECT_FALSE(second.Open(path_, 0));
    EXPECT_EQ(platform::LastOsError(), EBUSY);
    EXPECT_EQ(second.Handle(), 0);

    termios tio{};
    // The settings are read from the slave end, the one the port opened.
    ASSERT_EQ(tcgetattr(slave_, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));

    first.Close();
    EXPECT_TRUE(second.Open(path_, 0)) << "free again once closed";
}

TEST_F(PtyPair, FlagsWordSwitchesSoftwareFlowControl) {
    PosixSerialPort port;
    ASSERT_TRUE(port.Open(path_, 0x0100 | 0x0200));
    termios tio{};
    ASSERT_EQ(tcgetattr(slave_, &tio), 0);
    EXPECT_TRUE(tio.c_iflag & IXON);
    EXPECT_TRUE(tio.c_iflag & IXOFF);
}

TEST_F(PtyPair, PurgeClearsTheInputQueue) {
    PosixSerialPort port;
    ASSERT_TRUE(port.Open(path_, 0));
    ASSERT_EQ(write(master_, "abc", 3), 3);
    ASSERT_EQ(WaitForInput(port, 3), 3);
    // PURGE_RXABORT leaves the 3 bytes queued; only PURGE_RXCLEAR empties the queue.
    EXPECT_TRUE(port.Purge(platform::PURGE_RXABORT));
    EXPECT_EQ(WaitForInput(port, 3), 3) << "an abort flag clears nothing";
    EXPECT_TRUE(port.Purge(platform::PURGE_RXCLEAR));
    // in starts at -1, so reading 0 proves QueueStatus wrote it.
    qint32 errors = 0, in = -1, out = 0;
    EXPECT_TRUE(port.QueueStatus(errors, in, out));
    EXPECT_EQ(in, 0);
}

TEST(PosixSerialPort, MissingDeviceFailsWithItsError) {
    PosixSerialPort port;
    EXPECT_FALSE(port.Open("/dev/lx735-no-such-port", 0));
    EXPECT_EQ(platform::LastOsError(), ENOENT);
    // An empty path also fails, and calls on the port left unopened fail with EBADF, while Close
    // still returns true.
    EXPECT_FALSE(port.Open("", 0));
    EXPECT_EQ(port.Handle(), 0);
    qint32 errors = 0, in = 0, out = 0, n = 0;
    EXPECT_FALSE(port.QueueStatus(errors, in, out));
    EXPECT_EQ(platform::LastOsError(), EBADF);
    EXPECT_FALSE(port.WriteByte('x', n));
    EXPECT_TRUE(port.Close());
}

// Only a character device that takes terminal settings is a port: a file, a folder, a
// pipe or a device such as /dev/null is refused as not a terminal, and nothing is
// written to it.
TEST(PosixSerialPort, WhatIsNoTerminalIsRefusedAndLeftAsItIs) {
    testing_support::TempTree tree;
    const QByteArray content = "[INFO]\r\nan installer's parameter file\r\n";
    tree.Write("params.var", content);
    ASSERT_TRUE(QDir(tree.Root()).mkpath("folder"));
    // The fifo, the folder and the link to a file are each refused as well; the file's bytes are
    // compared afterwards to show nothing was written.
    ASSERT_EQ(mkfifo(QFile::encodeName(tree.Path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(tree.Path("params.var"), tree.Path("link-to-file")));
    for (const QString& path : {tree.Path("params.var"), tree.Path("folder"), tree.Path("pipe"),
                                tree.Path("link-to-file"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        PosixSerialPort port;
        EXPECT_FALSE(port.Open(path, 0));
        EXPECT_EQ(platform::LastOsError(), ENOTTY);
        EXPECT_EQ(port.Handle(), 0);
        qint32 written = 0;
        EXPECT_FALSE(port.WriteByte('A', written));
    }
    EXPECT_EQ(tree.Read("params.var"), content);
}

// The cable pulled: the far end of the line closes. Every call on the port then fails
// with an error that says the device is gone, never as an empty input queue.
TEST_F(PtyPair, AClosedFarEndFailsEveryCallAsGone) {
    PosixSerialPort port;
    ASSERT_TRUE(port.Open(path_, 0));
    close(slave_);
    close(master_);
    // Set to -1 so TearDown does not close these descriptor numbers again, which by then may
    // belong to another open file.
    slave_ = master_ = -1;

    qint32 errors = 0, in = 0, out = 0, n = 0;
    EXPECT_FALSE(port.QueueStatus(errors, in, out));
    EXPECT_TRUE(platform::DeviceGone(platform::LastOsError())) << platform::LastOsError();
    char buffer[8];
    EXPECT_FALSE(port.Read(buffer, sizeof buffer, n));
    EXPECT_TRUE(platform::DeviceGone(platform::LastOsError())) << platform::LastOsError();
    // A failed Read also leaves the count at 0.
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(port.WriteByte('x', n));
    EXPECT_TRUE(platform::DeviceGone(platform::LastOsError())) << platform::LastOsError();
    EXPECT_TRUE(port.Close());
}

TEST(DeviceGone, OnlyTheErrorsOfADeviceNoLongerThere) {
    const struct {
        int code;
        bool gone;
    } cases[] = {{EIO, true},          {ENXIO, true},  {ENODEV, true},     {EAGAIN, false},
                 {EWOULDBLOCK, false}, {EINTR, false}, {ETIMEDOUT, false}, {EBUSY, false},
                 {EINVAL, false},      {0, false}};
    // Only EIO, ENXIO and ENODEV count as gone; would-block, interrupts, timeouts, busy, invalid
    // and 0 do not.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DeviceGone(c.code), c.gone) << c.code;
    }
}
