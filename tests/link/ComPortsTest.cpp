/*
 * Tests how a port name such as COM3 becomes a device path, whether BIN/ComPorts.ini under a root
 * folder is well formed, and the message shown when a port cannot be opened. ComPortDevice reads
 * the file's marker and path pairs and falls back to /dev/ttyS with the port number minus one.
 * ComPortsFileWhole judges the same file as a whole. PortOpenMessage turns a failure's errno into
 * a plain reason with its remedy.
 */
#include "link/ComPorts.h"
#include "common/TempTree.h"
#include "support/LineReader.h"

#include <QDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace comm;
using testing_support::TempTree;

// With no file, COMn maps to /dev/ttyS(n-1): COM1 gives ttyS0 and COM9 gives ttyS8.
TEST(ComPortDevice, MapFileThenTtySDefault) {
    TempTree tree;
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM1"), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM9"), "/dev/ttyS8");

    // Markers are trimmed and case-blind, and CRLF endings are accepted. COM1 is listed twice,
    // COM2 has an empty path, and COM4 is not listed at all.
    tree.Write("BIN/ComPorts.ini", " [com3] \r\n/dev/pts/7 \r\n[COM1]\r\n/dev/ttyUSB0\r\n"
                                   "[COM1]\r\n/dev/serial/by-id/usb-cable\r\n[COM2]\r\n\r\n");
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM3"), "/dev/pts/7");
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM1"), "/dev/serial/by-id/usb-cable")
        << "a later pair wins";
    // The optional flag reports that the empty result came from an empty path rather than an
    // unknown name.
    bool emptyPath = false;
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM2", &emptyPath), "") << "an empty path is refused";
    EXPECT_TRUE(emptyPath);
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM4"), "/dev/ttyS3");
}

// The requested name must be exactly "COM" followed by 1 to 9 in upper case, so a listed COM10 and
// a lower-case "com1" both give empty text.
TEST(ComPortDevice, OnlyCom1ToCom9HaveADevice) {
    TempTree tree;
    tree.Write("BIN/ComPorts.ini", "[COM10]\n/dev/pts/3\n");
    for (const char* name : {"", "COM0", "COM10", "COM", "USB", "com1"}) {
        EXPECT_EQ(ComPortDevice(tree.Root(), name), "") << name;
    }
}

TEST(ComPortDevice, PathsAreUtf8) {
    TempTree tree;
    // The file is written as UTF-8 bytes and must decode back to the same accented path.
    tree.Write("BIN/ComPorts.ini",
               QString("[COM5]\r\n/dev/serial/by-id/usb-Câble_Ünï-if00\r\n").toUtf8());
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM5"), QString("/dev/serial/by-id/usb-Câble_Ünï-if00"));
}

// A line past its bound stops the reading there: the pairs before it map, the rest keep
// their defaults. A file past its bound maps nothing.
TEST(ComPortDevice, ReadingStopsAtALineOrASizePastItsBound) {
    TempTree tree;
    // One byte past the line bound stops the reading at that line.
    const QByteArray longLine(support::LineReader::DefaultMaxLine + 1, 'x');
    tree.Write("BIN/ComPorts.ini",
               "[COM2]\r\n/dev/pts/4\r\n" + longLine + "\r\n[COM3]\r\n/dev/pts/5\r\n");
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM2"), "/dev/pts/4");
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM3"), "/dev/ttyS2");

    tree.Write("BIN/ComPorts.ini",
               "[COM2]\r\n/dev/pts/4\r\n" + QByteArray(64, '\n').repeated(64 * 1024));
    EXPECT_EQ(ComPortDevice(tree.Root(), "COM2"), "/dev/ttyS1");
}

// What the README describes is whole; anything else is told at start as damaged. A
// missing or empty file keeps the defaults without a word.
TEST(ComPortsFileWhole, OnlyPortPairsAreWhole) {
    const struct {
        const char* what;
        QByteArray text; // null: no file
        bool whole;
    } cases[] = {
        {"no file", QByteArray(), true},
        {"an empty file", "", true},
        {"pairs with blank lines and any case",
         "[COM1]\r\n/dev/ttyUSB0\r\n\r\n [com3] \n/dev/pts/7\n", true},
        {"junk", "garbage\r\n", false},
        {"a marker without its path", "[COM1]\r\n", false},
        {"an empty path", "[COM1]\r\n\r\n[COM2]\r\n/dev/pts/1\r\n", false},
        {"a marker in place of a path", "[COM1]\r\n[COM2]\r\n/dev/pts/1\r\n", false},
        {"COM10", "[COM10]\r\n/dev/pts/3\r\n", false},
        {"a NUL byte", QByteArray("[COM1]\r\n/dev/tty\0S0\r\n", 21), false},
        {"a line past its bound",
         "[COM1]\r\n" + QByteArray(support::LineReader::DefaultMaxLine + 1, '/') + "\r\n", false},
    };
    // A null text means no file is written, unlike "", which writes an empty file. Both count as
    // whole.
    for (const auto& c : cases) {
        TempTree tree;
        if (!c.text.isNull()) {
            tree.Write("BIN/ComPorts.ini", c.text);
        }
        EXPECT_EQ(ComPortsFileWhole(tree.Root()), c.whole) << c.what;
    }
    TempTree folder;
    // mkpath makes a folder at the file's own path, so the file cannot be read as text and the
    // check fails.
    ASSERT_TRUE(QDir(folder.Root()).mkpath("BIN/ComPorts.ini"));
    EXPECT_FALSE(ComPortsFileWhole(folder.Root())) << "a folder in its place";
}

// The installer's words for a port that cannot be opened, by the system's reason, in the
// texts given (the dictionary's) or in English.
TEST(PortOpenMessage, PlainWordsWithTheRemedy) {
    // EACCES and EPERM share one reason, as do ENOENT and ENXIO. An errno without its own reason,
    // such as EIO, falls back to the system's error text, and a code of 0 with no path names the
    // map file.
    const struct {
        PortOpenFailure failure;
        const char* english;
    } cases[] = {
        {{"COM3", "/dev/ttyUSB0", EACCES},
         "COM3 (/dev/ttyUSB0): permission denied; add user to group dialout, log in again"},
        {{"COM3", "/dev/ttyUSB0", EPERM},
         "COM3 (/dev/ttyUSB0): permission denied; add user to group dialout, log in again"},
        {{"COM3", "/dev/ttyUSB0", EBUSY},
         "COM3 (/dev/ttyUSB0): another program holds the port; close it"},
        {{"COM1", "/dev/ttyS0", ENOENT},
         "COM1 (/dev/ttyS0): no such device; plug in the cable or pick another port"},
        {{"COM1", "/dev/ttyS0", ENXIO},
         "COM1 (/dev/ttyS0): no such device; plug in the cable or pick another port"},
        {{"COM3", "/dev/ttyUSB0", EIO},
         "COM3 (/dev/ttyUSB0): cannot be opened: Input/output error"},
        {{"COM2", "", 0}, "COM2: BIN/ComPorts.ini gives this port no device path"},
        {{"COM1", "/home/a/golf.var", ENOTTY},
         "COM1 (/home/a/golf.var): not a serial port; pick another port"},
    };
    const QStringList numbered = {"t0", "t1", "t2", "t3", "t4", "t5"};
    for (const auto& c : cases) {
        EXPECT_EQ(PortOpenMessage(c.failure), c.english);
        const QString given = PortOpenMessage(c.failure, numbered);
        // The numbered text at each reason's index must take the place of the English reason and
        // leave the rest of the message the same.
        EXPECT_EQ(given, QString(c.english).replace(PortOpenTexts().value(int(ReasonOf(c.failure))),
                                                    numbered.value(int(ReasonOf(c.failure)))))
            << given.toStdString();
    }
}
