// The port operations of the link object on a scriptable port: pacing, the three
// send outcomes, receiving, failed driver calls and their log lines, set-up and close.

#include "LinkFixture.h"
#include "common/MsgBoxCapture.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"
#include "platform/SerialPosix.h"
#include "support/Conversions.h"

#include <QDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace comm;
using link_test::FakePort;
using link_test::PortRig;
using link_test::ReadLogLines;
using link_test::Texts;

namespace {

// The one request frame shared by the send tests; each one compares the port's transmitted bytes
// and the logged "T", "D" or "H" lines against it.
const QByteArray Probe = BuildMsg(ReqHeader, ReqByte2, CMD_GET_ECO, "ECO");

} // namespace

TEST(SendMsg, PacesEachByteLogsAndArmsTheReplyWait) {
    PortRig rig;
    rig.Open(false);
    QList<double> times;
    // Each byte written stamps the simulated time, so the differences between neighbouring stamps
    // measure the pacing that SendMsg keeps between bytes.
    rig.port.onByte = [&](char) { times << rig.time.NowUsec(); };
    ASSERT_TRUE(rig.link.SendMsg(Probe));
    EXPECT_EQ(rig.port.tx, Probe);
    // Starting at 1 compares each byte with the one before it: a frame of N bytes gives N-1 gaps,
    // each at least 500 us.
    for (int i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 500);
    }
    EXPECT_EQ(Texts(rig.tree), (QStringList{"CMD_GET_ECO", "T 4102060945434F05"}));
    EXPECT_EQ(rig.link.ComState(), COM_WAIT_REPLY);
    EXPECT_EQ(rig.link.OutBuffer(), Probe);

    // The reply is already in the port, but the link must first wait out its idle time after the
    // last byte, so this read returns false and leaves InBuffer empty.
    rig.port.rx = QByteArray::fromHex("42010409004E");
    EXPECT_FALSE(rig.link.ReciveMsg()) << "not before the idle time";
    EXPECT_TRUE(rig.link.InBuffer().isEmpty());
    // 100000 us is the 100 ms idle wait; after it the same bytes are read whole.
    rig.time.Advance(100000);
    EXPECT_TRUE(rig.link.ReciveMsg());
    EXPECT_EQ(rig.link.InBuffer(), QByteArray::fromHex("42010409004E"));
    EXPECT_TRUE(rig.link.CtrlEndRecive());
    EXPECT_EQ(Texts(rig.tree).last(), "R 42010409004E");

    // The watchdog is checked at three instants: 100 ms after the last byte, exactly 4.1 s after
    // it, and 1 us later. Only the last is past the deadline.
    EXPECT_TRUE(rig.link.CkWDogSend());
    rig.time.Advance(4000000);
    EXPECT_TRUE(rig.link.CkWDogSend());
    rig.time.Advance(1);
    EXPECT_FALSE(rig.link.CkWDogSend()) << "deadline: 4 s + 100 ms after the last byte";
}

// On a busy machine the step that judges the reply wait may come after the deadline: a
// reply then waiting whole in the port was answered and is taken; an empty port is a try
// left unanswered.
TEST(StepWaitReply, AReplyWaitingInThePortWhenTheStepComesLateIsTaken) {
    // The same late step runs twice, once with a whole reply waiting and once with an empty port,
    // so that the two outcomes can be compared.
    for (const bool replied : {true, false}) {
        PortRig rig;
        rig.Open(false);
        ASSERT_TRUE(rig.link.SendMsg(Probe));
        if (replied) {
            rig.port.rx = QByteArray::fromHex("42010409004E");
        }
        // 4100001 us is 4 s plus 100 ms plus 1 us, which is one microsecond past the reply
        // deadline when the step finally runs.
        rig.time.Advance(4100001);
        ProcessComState(rig.link);
        EXPECT_EQ(rig.link.NoReply(), !replied) << replied;
        EXPECT_EQ(rig.link.ComState() == COM_READY, replied) << replied;
        EXPECT_EQ(Texts(rig.tree).contains("R 42010409004E"), replied) << replied;
    }
}

// The ECU talking ends the send at once; the wait for the end of its talk is a deadline
// of the steps (see StepDeadlinesTest), not a wait inside the send.
TEST(SendMsg, InputWaitingInterruptsASerialSendEvenBeforeTheLastByte) {
    PortRig rig;
    rig.Open(false);
    // Once all but the last byte are out, input shows up. The send notices it before writing that
    // byte and stops.
    rig.port.onByte = [&](char) {
        if (rig.port.tx.size() == Probe.size() - 1) {
            rig.port.rx = "x";
        }
    };
    const double start = rig.time.NowUsec();
    ASSERT_TRUE(rig.link.SendMsg(Probe));
    EXPECT_EQ(rig.port.tx, Probe.left(Probe.size() - 1));
    // A paced send of N bytes takes about N times 500 us. Staying under that bound shows that the
    // send returned at the interruption and did not keep waiting.
    EXPECT_LT(rig.time.NowUsec() - start, Probe.size() * 500 + 1) << "returns once interrupted";
    // The drain deadline is set to now plus AttesaGlobale_usec. Until then the ECU's input stays
    // in the port.
    EXPECT_EQ(rig.link.DrainUntil(), rig.time.NowUsec() + rig.link.AttesaGlobale_usec());
    EXPECT_EQ(rig.port.rx, "x") << "dropped only once the ECU has finished";
    // An interrupted frame is logged with "D" instead of the "T" of a frame that went out whole.
    EXPECT_EQ(Texts(rig.tree).last(), "D 4102060945434F05");
    EXPECT_EQ(rig.link.ComState(), COM_WAIT_REPLY);
}

TEST(SendMsg, OnTheCableOnlyInputBeforeAnEarlierByteInterrupts) {
    // There are two cases on the cable. Input that arrives after the seventh byte does not stop
    // the frame, while input that arrives after the first byte does.
    for (const int arrivesAfter : {7, 1}) {
        PortRig rig;
        rig.Open(true);
        rig.port.onByte = [&](char) {
            if (rig.port.tx.size() == arrivesAfter) {
                rig.port.rx = "x";
            }
        };
        // The purge count is taken before the send, so that only purges caused by this send are
        // counted.
        const std::size_t purges = rig.ftdi.purges.size();
        ASSERT_TRUE(rig.link.SendMsg(Probe));
        if (arrivesAfter == 7) {
            EXPECT_EQ(rig.port.tx, Probe);
            EXPECT_EQ(Texts(rig.tree).last(), "T 4102060945434F05");
            // Zero means that no drain is pending once the frame went out whole.
            EXPECT_EQ(rig.link.DrainUntil(), 0);
            continue;
        }
        EXPECT_EQ(rig.port.tx, Probe.left(1));
        EXPECT_EQ(Texts(rig.tree).last(), "D 4102060945434F05");
        EXPECT_EQ(rig.ftdi.purges.size(), purges) << "nothing dropped while the ECU talks";
        // Simulated time is moved exactly to the drain deadline. The single state-machine step
        // that follows then performs the one input purge.
        rig.time.Advance(rig.link.DrainUntil() - rig.time.NowUsec());
        ProcessComState(rig.link);
        ASSERT_EQ(rig.ftdi.purges.size(), purges + 1);
        EXPECT_EQ(rig.ftdi.purges.back(), 3) << "input purge clears both buffers";
        EXPECT_TRUE(rig.port.rx.isEmpty());
    }
}

// A failed write still returns true and still waits for a reply. The failure is left to the reply
// wait, and the log holds the call, its error fields and an "H" line with the frame.
TEST(SendMsg, AFailedWriteIsLoggedWithItsErrorAndStillAwaitsAReply) {
    PortRig rig;
    rig.Open(false);
    rig.port.failWrite = true;
    ASSERT_TRUE(rig.link.SendMsg(Probe));
    EXPECT_EQ(Texts(rig.tree), (QStringList{"WriteFile Send", "lpErrors 0", "GetLastError B",
                                            "LastDllError B", "H 114102060945434F05"}));
    EXPECT_EQ(rig.link.ComState(), COM_WAIT_REPLY);
}

// On the cable, the driver's numeric status is logged in place of the serial error fields,
// followed by the DLL error and the "H" line: four lines in all.
TEST(SendMsg, AFailedCableWriteLogsTheDriverStatus) {
    PortRig rig;
    rig.Open(true);
    rig.ftdi.writeStatus = platform::FtStatusOtherError;
    ASSERT_TRUE(rig.link.SendMsg(Probe));
    const QStringList texts = Texts(rig.tree);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], "FT_Write Send");
    EXPECT_EQ(texts[1], "FtStatus_Val 12");
    EXPECT_TRUE(texts[2].startsWith("LastDllError "));
    EXPECT_TRUE(texts[3].startsWith("H ") && texts[3].endsWith("4102060945434F05"));
}

// The link is already waiting for a reply. SendMsg waits about half a second (checked between
// 500000 and 510000 us) for it to become ready, then gives up and leaves the buffer, the state and
// the port as they were.
TEST(SendMsg, WaitsHalfASecondForTheLinkThenRefusesUntouched) {
    PortRig rig;
    rig.Open(false);
    rig.link.ComState(COM_WAIT_REPLY);
    rig.link.OutBuffer("old");
    const double start = rig.time.NowUsec();
    EXPECT_FALSE(rig.link.SendMsg(Probe));
    EXPECT_GE(rig.time.NowUsec() - start, 500000);
    EXPECT_LT(rig.time.NowUsec() - start, 510000);
    EXPECT_EQ(rig.link.OutBuffer(), "old");
    EXPECT_EQ(rig.link.ComState(), COM_WAIT_REPLY);
    EXPECT_TRUE(rig.port.tx.isEmpty());
}

// An empty frame is logged as "T " with no bytes after it, and it still moves the link to the
// reply wait.
TEST(SendMsg, AnEmptyFrameStillEndsWaitingForAReply) {
    PortRig rig;
    rig.Open(false);
    ASSERT_TRUE(rig.link.SendMsg({}));
    EXPECT_EQ(Texts(rig.tree), QStringList{"T "});
    EXPECT_EQ(rig.link.ComState(), COM_WAIT_REPLY);
}

TEST(ReciveMsg, AppendsOnlyWhatAReadDelivered) {
    PortRig rig;
    rig.Open(false);
    rig.port.rx = QByteArray::fromHex("42010409004E");
    // Each read delivers at most two bytes, so only those two reach InBuffer.
    rig.port.shortReadLimit = 2;
    EXPECT_TRUE(rig.link.ReciveMsg());
    EXPECT_EQ(rig.link.InBuffer(), QByteArray::fromHex("4201"));

    // The failed read adds nothing. The log repeats "R" with the unchanged buffer, then writes an
    // "H" line with the error code and the same bytes.
    rig.port.failRead = true;
    EXPECT_TRUE(rig.link.ReciveMsg());
    EXPECT_EQ(rig.link.InBuffer(), QByteArray::fromHex("4201")) << "no stale bytes";
    EXPECT_EQ(Texts(rig.tree),
              (QStringList{"R 4201", "ReadFile Recive", "lpErrors 0", "GetLastError 5",
                           "LastDllError 5", "R 4201", "H 5 4201"}));
}

// When the cable read fails, the status is logged, nothing is appended, and "R " with an empty
// buffer follows. The third line is not checked.
TEST(ReciveMsg, AFailedQueryOnTheCableLogsAndReadsNothing) {
    PortRig rig;
    rig.Open(true);
    rig.port.rx = QByteArray::fromHex("4201");
    rig.ftdi.readStatus = platform::FtStatusIoError;
    EXPECT_TRUE(rig.link.ReciveMsg());
    EXPECT_TRUE(rig.link.InBuffer().isEmpty());
    const QStringList texts = Texts(rig.tree);
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], "FT_Read Recive");
    EXPECT_EQ(texts[1], "FtStatus_Val 4");
    EXPECT_EQ(texts[3], "R ");
    EXPECT_TRUE(texts[4].startsWith("H ") && texts[4].endsWith(" "));
}

TEST(Deadlines, SilenceWatchdogAndDelayGate) {
    testing_support::FakeTime time;
    link_test::LinkInTree t;
    // The trace with a 10 ms gate gives false at creation, true 1 us later, false 10 ms after
    // that, and true again 1 us later.
    EXPECT_FALSE(t.link.SendDelay(10)) << "the gate starts at creation";
    time.Advance(1);
    EXPECT_TRUE(t.link.SendDelay(10));
    time.Advance(10000);
    EXPECT_FALSE(t.link.SendDelay(10));
    // Restarting the connection time leaves the gate alone.
    time.Advance(1);
    ASSERT_TRUE(t.link.SendDelay(10));
    t.link.TimeCom_RSet();
    time.Advance(1000);
    EXPECT_FALSE(t.link.SendDelay(10));

    // The silence deadline starts at 0, so the first check is already past it. The call with true
    // then moves it 4000 ms on: 3999000 us later it is not reached, and 4000001 us later it is.
    EXPECT_TRUE(t.link.Silenzio(4000, true)) << "the silence deadline starts at 0";
    time.Advance(3999000);
    EXPECT_FALSE(t.link.Silenzio(4000, false));
    time.Advance(1001);
    EXPECT_TRUE(t.link.Silenzio(4000, false));

    // No simulated time passes between loading and the first two checks, so both of them fall at
    // the load instant itself.
    t.link.LoadWDogSend();
    EXPECT_TRUE(t.link.CkWDogSend());
    t.link.UnloadWDogSend();
    EXPECT_TRUE(t.link.CkWDogSend()) << "the deadline itself still counts";
    time.Advance(1);
    EXPECT_FALSE(t.link.CkWDogSend());
}

TEST(SetComm, SerialPortFromTheMapWithItsHandleRecorded) {
    PortRig rig;
    // The bit-field value 256 in SetCom.ini must reach the port as its open flags, and COM1 maps
    // to the rig's fake device.
    rig.tree.Write("BIN/SetCom.ini", "[DCB_fBitFields]\r\n256\r\n[Comport]\r\n1\r\n");
    rig.link.ReadSetCom("/BIN/SetCom.ini");
    ASSERT_TRUE(rig.link.SetComm());
    EXPECT_EQ(rig.port.openAttempts, QStringList{"/dev/fake"});
    EXPECT_EQ(rig.port.openFlags, 256u);
    EXPECT_TRUE(rig.link.IsOpen());
    EXPECT_EQ(rig.link.nPorta(), rig.port.Handle());
    // An open port's handle is written to Handle.ini followed by CRLF. Closing the port leaves the
    // file holding only CRLF.
    EXPECT_EQ(rig.tree.Read("BIN/Handle.ini"), QByteArray::number(rig.port.Handle()) + "\r\n");

    EXPECT_TRUE(rig.link.CloseComPort());
    EXPECT_FALSE(rig.link.IsOpen());
    EXPECT_EQ(rig.tree.Read("BIN/Handle.ini"), "\r\n");
}

// The link time is read only while the ECU is polled, never while the port is closed:
// after ten minutes off-line it counts from the new open, not from the first one.
TEST(SetComm, TheLinkTimeCountsFromTheLastOpen) {
    // TimeCom counts in seconds: 5e6 us gives 5.0. After a close, 600 s off-line and a reopen, 2e6
    // us gives 2.0, not 607.
    PortRig rig;
    rig.Open(false);
    rig.time.Advance(5e6);
    EXPECT_EQ(rig.link.TimeCom(), 5.0);
    rig.link.CloseComPort();
    rig.time.Advance(600e6);
    rig.Open(false);
    rig.time.Advance(2e6);
    EXPECT_EQ(rig.link.TimeCom(), 2.0);
}

// With no accepted paths every open fails, and nPorta stays 0.
TEST(SetComm, AFailedSerialOpenLeavesThePortClosed) {
    PortRig rig;
    rig.port.acceptedPaths.clear();
    EXPECT_FALSE(rig.link.SetComm());
    EXPECT_FALSE(rig.link.IsOpen());
    EXPECT_EQ(rig.link.nPorta(), 0);
    // An empty path is now accepted by the fake, so the refusal that follows comes from the link
    // itself. TimeCom stays 0 because no open ever succeeded.
    rig.link.ComPort(10);
    rig.port.acceptedPaths << "";
    EXPECT_FALSE(rig.link.SetComm()) << "COM10 has no name";
    EXPECT_EQ(rig.link.TimeCom(), 0.0);
}

// Every failed open writes its log line with the call, the device and the reason; the
// status-bar message changes once per port and reason, and an empty map line is refused.
TEST(SetComm, FailedOpensAreLoggedAndToldOncePerPortAndReason) {
    // The same errno twice leaves the message serial at 1. A new errno (EBUSY) raises it to 2.
    PortRig rig;
    rig.port.acceptedPaths.clear();
    rig.port.openError = EACCES;
    EXPECT_FALSE(rig.link.SetComm());
    EXPECT_FALSE(rig.link.SetComm());
    EXPECT_EQ(rig.link.PortMessageSerial(), 1u);
    EXPECT_TRUE(rig.link.PortMessage().contains("COM1 (/dev/fake): permission denied"));
    rig.port.openError = EBUSY;
    EXPECT_FALSE(rig.link.SetComm());
    EXPECT_EQ(rig.link.PortMessageSerial(), 2u);
    EXPECT_TRUE(rig.link.PortMessage().contains("another program holds the port"));

    // With an empty device line for COM1 no open is attempted, so the count of open attempts stays
    // at the three made before.
    rig.tree.Write("BIN/ComPorts.ini", "[COM1]\r\n\r\n");
    EXPECT_FALSE(rig.link.SetComm());
    EXPECT_EQ(rig.port.openAttempts.size(), 3) << "no default device stands in";
    EXPECT_TRUE(rig.link.PortMessage().startsWith("COM1: BIN/ComPorts.ini"));

    // There are four log lines: three carry the errno number and its system text, and the one for
    // the empty map line only mentions " open ".
    const QList<QByteArray> log = ReadLogLines(rig.tree);
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0].endsWith(" open /dev/fake 13 Permission denied\""));
    EXPECT_TRUE(log[1].endsWith(" open /dev/fake 13 Permission denied\""));
    EXPECT_TRUE(log[2].endsWith(" open /dev/fake 16 Device or resource busy\""));
    EXPECT_TRUE(log[3].contains(" open ")) << log[3].constData();
}

// A parameter file or a folder named as a port (a careless ComPorts.ini) is refused like
// a missing port, with the reason in the link log, and is left as it was: the port
// search writes no frame into it.
TEST(SetComm, AFileOrAFolderNamedAsAPortIsRefusedAndLeftAsItIs) {
    // A real POSIX serial port is used here, so the named file and folder are actually opened and
    // refused, not simulated.
    testing_support::TempTree tree;
    testing_support::FakeTime time;
    platform::PosixSerialPort serial;
    platform::FakeFtdiDriver ftdi;
    const QByteArray params = "[INFO]\r\nthe installer's parameters\r\n";
    tree.Write("BIN/golf.var", params);
    ASSERT_TRUE(QDir(tree.Root()).mkpath("BIN/folder"));
    tree.Write("BIN/ComPorts.ini", ("[COM1]\r\n" + tree.Path("BIN/golf.var") + "\r\n[COM2]\r\n" +
                                    tree.Path("BIN/folder") + "\r\n")
                                       .toUtf8());
    comm::ClsComm link(tree.Root(), serial, ftdi);
    // COM1 comes again at the end, to show that a second try on the same file is refused the same
    // way and still leaves it unchanged.
    for (const int com : {1, 2, 1}) {
        link.ComPort(qint16(com));
        EXPECT_FALSE(link.SetComm()) << com;
        EXPECT_FALSE(link.IsOpen()) << com;
        EXPECT_TRUE(link.PortMessage().endsWith("not a serial port; pick another port"))
            << link.PortMessage().toStdString();
    }
    EXPECT_EQ(tree.Read("BIN/golf.var"), params);
    // One "Inappropriate ioctl for device" line is written per attempt, which makes three lines
    // for the three tries.
    EXPECT_EQ(Texts(tree).filter("Inappropriate ioctl for device").size(), 3)
        << Texts(tree).join('\n').toStdString();
}

// Handle.ini is read only when this process holds a port to close; a file that cannot
// be read (here a folder) is told once a run.
TEST(SetComm, AnUnreadableHandleFileGivesAtMostOneBox) {
    PortRig rig;
    testing_support::MsgBoxCapture boxes;
    // Handle.ini is a folder, so reading it fails.
    QDir(rig.tree.Root()).mkpath("BIN/Handle.ini");
    rig.port.acceptedPaths.clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(rig.link.SetComm());
    }
    EXPECT_TRUE(boxes.boxes.empty()) << "no port of ours: the file is not read";
    rig.port.acceptedPaths << "/dev/fake";
    // Opening the fake port directly holds it, so each SetComm open fails while this process holds
    // a port. Only then is Handle.ini read.
    ASSERT_TRUE(rig.port.Open("/dev/fake", 0)); // held, and the next open fails
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(rig.link.SetComm());
    }
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// When the cable set-up fails, the driver handle stays nonzero and FtStatus keeps the failing
// status, so that CloseComPort can still release the handle and call the driver's close once.
TEST(SetComm, CableSetUpFailureLeavesItOpenForTheClose) {
    PortRig rig;
    rig.link.UsbCom(true);
    rig.ftdi.AddDevice(rig.port);
    rig.ftdi.setupStatus = platform::FtStatusIoError;
    EXPECT_FALSE(rig.link.SetComm());
    EXPECT_NE(rig.link.LngHand(), 0);
    EXPECT_EQ(rig.link.FtStatus(), platform::FtStatusIoError);
    EXPECT_TRUE(rig.link.CloseComPort());
    EXPECT_EQ(rig.link.LngHand(), 0);
    EXPECT_EQ(rig.ftdi.closes, 1);
}

// The serial port is opened first and the kind is switched to the cable afterwards. The close
// still releases the serial handle.
TEST(CloseComPort, ClosesTheOtherKindToo) {
    PortRig rig;
    ASSERT_TRUE(rig.link.SetComm()); // serial
    rig.link.UsbCom(true);           // the installer picked USB meanwhile
    EXPECT_TRUE(rig.link.CloseComPort());
    EXPECT_EQ(rig.port.Handle(), 0);
    EXPECT_EQ(rig.link.nPorta(), 0);
}

TEST(Purges, CableAndSerialBranches) {
    PortRig serial;
    serial.Open(false);
    serial.port.rx = "abc";
    // The serial input purge reads out the pending bytes and drops them, while the output purge
    // issues one PURGE_RXABORT.
    serial.link.CleanInputCom();
    EXPECT_TRUE(serial.port.rx.isEmpty()) << "read and dropped";
    serial.link.CleanOutputCom();
    EXPECT_EQ(serial.port.purges, QList<int>{platform::PURGE_RXABORT});

    PortRig usb;
    usb.Open(true);
    usb.link.CleanInputCom();
    usb.link.CleanOutputCom();
    // On the cable, each purge is one driver call, and they are recorded in call order: input
    // first, then output.
    EXPECT_EQ(usb.ftdi.purges, (std::vector<int>{3, 2}));
}
