/*
 * Tests for reading and writing the oscilloscope channel settings file: a round trip of edited
 * settings, skipping of marker and unknown blocks, refusal of hostile inputs with a named cause,
 * limiting of out-of-range values, and a byte-for-byte match of the shipped file. Each test builds
 * its files in a TempTree and starts from DefaultChannelSettings(). The third argument of the read
 * and write calls is the decimal separator, so "," turns -103.125 into "-103,125".
 */
#include "viewer/OsciConfig.h"
#include "common/TempTree.h"
#include "viewer/PlotGeometry.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace viewer;

TEST(ViewerOsciConfig, WrittenAndReadBack) {
    testing_support::TempTree tree;
    ChannelSettings s = DefaultChannelSettings();
    s[4].Zoom = 2048;
    s[2].Offset = -103.125;
    s[7].ShowTag = "0";
    s[1].Color = 0x123456;
    QString error;
    // Written with a comma separator, so the non-integer offset must appear as "-103,125" in the
    // text below.
    ASSERT_TRUE(WriteOsciConfig(tree.Path("LNG/OsciConfig.ini"), s, ",", error));
    const QByteArray text = tree.Read("LNG/OsciConfig.ini");
    // Each block is a bracketed channel name, then ShowTag, colour, offset and zoom. Each number
    // is padded by a space on both sides and every line ends in CRLF.
    EXPECT_TRUE(
        text.startsWith("[T Inj Gas]\r\n1\r\n 16776960 \r\n 1065 \r\n 64 \r\n[T Inj Benz]"));
    EXPECT_TRUE(text.contains("[Vacuum]\r\n1\r\n 33023 \r\n-103,125 \r\n 0,5 \r\n"));
    EXPECT_TRUE(text.contains("[Lambda]\r\n1\r\n 65280 \r\n 4575 \r\n 2048 \r\n"));
    // Eight channels of five lines each give exactly 40 line ends, so nothing extra is written.
    EXPECT_EQ(text.count("\r\n"), 40);

    ChannelSettings read;
    ASSERT_TRUE(ReadOsciConfig(tree.Path("LNG/OsciConfig.ini"), read, ",", error));
    // Exact equality holds because -103.125 and 0.5 are binary fractions and survive the text
    // round trip.
    for (std::size_t c = 0; c < 8; ++c) {
        EXPECT_EQ(read[c].ShowTag, s[c].ShowTag) << c;
        EXPECT_EQ(read[c].Color, s[c].Color) << c;
        EXPECT_EQ(read[c].Offset, s[c].Offset) << c;
        EXPECT_EQ(read[c].Zoom, s[c].Zoom) << c;
    }
}

TEST(ViewerOsciConfig, MarkersAndUnknownBlocksAreSkipped) {
    testing_support::TempTree tree;
    // The first [Rpm] is followed at once by another header and sets nothing. [SecDiv], [Unknown]
    // and [ChannelSel] are passed over, so only the last block fills channel 5.
    tree.Write("o.ini",
               "[LastPath]\r\n[Rpm]\r\n[SecDiv]\r\n 20 \r\n[Unknown]\r\n0\r\n 1 \r\n 2 \r\n"
               " 3 \r\n\r\n[ChannelSel]\r\n4\r\n[Rpm]\r\n0\r\n 255 \r\n 100 \r\n 1 \r\n");
    ChannelSettings s = DefaultChannelSettings();
    QString error;
    ASSERT_TRUE(ReadOsciConfig(tree.Path("o.ini"), s, ".", error));
    EXPECT_EQ(s[5].ShowTag, "0");
    EXPECT_EQ(s[5].Color, 255u);
    EXPECT_EQ(s[5].Offset, 100);
    EXPECT_EQ(s[5].Zoom, 1);
    EXPECT_EQ(s[0].Zoom, 64); // untouched channels keep their values

    // A missing file fails and leaves an error text behind.
    EXPECT_FALSE(ReadOsciConfig(tree.Path("none.ini"), s, ".", error));
    EXPECT_FALSE(error.isEmpty());
}

// A device, a line past its bound or a file far larger than the program writes is
// refused, naming why.
TEST(ViewerOsciConfig, HostileFilesAreRefusedNamingWhy) {
    testing_support::TempTree tree;
    tree.Write("long.ini", "[Rpm]\r\n" + QByteArray(9000, '1') + "\r\n");
    // 10000 copies of a 10-byte block make 100000 bytes, past the 65536 limit.
    tree.Write("huge.ini", QByteArray("[Rpm]\r\n1\r\n").repeated(10000));
    // A link to /dev/zero would never reach its end, so it must be refused by its type, not by its
    // size.
    QFile::link("/dev/zero", tree.Path("zero.ini"));
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"long.ini", "line 2 is longer than 8192 characters"},
        {"huge.ini", "the file is larger than 65536 bytes"},
        {"zero.ini", "it is not a file but a folder, a device or a pipe"},
    };
    for (const auto& c : cases) {
        ChannelSettings s = DefaultChannelSettings();
        QString error;
        EXPECT_FALSE(ReadOsciConfig(tree.Path(c.file), s, ".", error)) << c.file;
        // The error is the path, a colon and the cause.
        EXPECT_EQ(error, tree.Path(c.file) + ": " + c.why);
    }
}

// Values beyond what the controls show are limited to it and named once each; the ends
// themselves and a line that is no number (the value kept) are not named.
TEST(ViewerOsciConfig, OutOfRangeValuesAreLimitedAndNamed) {
    const struct {
        const char* colour;
        const char* offset;
        const char* zoom;
        quint32 wantColour;
        double wantOffset;
        double wantZoom;
        QStringList limited;
    } cases[] = {
        {"255", "100", "1", 255, 100, 1, {}},
        {"16777215", "-105", "2048", 0xFFFFFF, MinOffset, MaxZoom, {}},
        {"0", "6915", "0,125", 0, MaxOffset, MinZoom, {}},
        {"-1", "100", "1", 0, 100, 1, {"[Rpm] colour"}},
        {"16777216", "100", "1", 0xFFFFFF, 100, 1, {"[Rpm] colour"}},
        {"255", "-2147483649", "1", 255, MinOffset, 1, {"[Rpm] offset"}},
        {"255", "99999999999999999999", "1", 255, MaxOffset, 1, {"[Rpm] offset"}},
        {"255", "100", "0", 255, 100, MinZoom, {"[Rpm] zoom"}},
        {"255", "100", "-4", 255, 100, MinZoom, {"[Rpm] zoom"}},
        {"255", "100", "4096", 255, 100, MaxZoom, {"[Rpm] zoom"}},
        {"-5",
         "7000",
         "0,1",
         0,
         MaxOffset,
         MinZoom,
         {"[Rpm] colour", "[Rpm] offset", "[Rpm] zoom"}},
        {"nan", "inf", "1e9", 0xFF8080, 5745, 0.25, {}}, // no numbers: the defaults stay
    };
    testing_support::TempTree tree;
    for (const auto& c : cases) {
        const QString name = QString("%1/%2/%3").arg(c.colour, c.offset, c.zoom);
        tree.Write("o.ini", QByteArray("[Rpm]\r\n1\r\n ") + c.colour + " \r\n " + c.offset +
                                " \r\n " + c.zoom + " \r\n");
        ChannelSettings s = DefaultChannelSettings();
        QString error;
        // Pre-filled so the test shows that the read replaces the list's contents instead of
        // appending to it.
        QStringList limited{"left from before"};
        ASSERT_TRUE(ReadOsciConfig(tree.Path("o.ini"), s, ",", error, &limited));
        EXPECT_EQ(s[5].Color, c.wantColour) << name.toStdString();
        EXPECT_EQ(s[5].Offset, c.wantOffset) << name.toStdString();
        EXPECT_EQ(s[5].Zoom, c.wantZoom) << name.toStdString();
        EXPECT_EQ(limited, c.limited) << name.toStdString();
    }
}

TEST(ViewerOsciConfig, TheShippedFileHoldsTheDefaults) {
    const QByteArray shipped =
        testing_support::ReadFixture(QString(LX735_SOURCE_DATA_DIR) + "/LNG/OsciConfig.ini");
    // The shipped file uses "." as its separator and must equal the generated text byte for byte
    // in Latin-1.
    EXPECT_EQ(shipped, OsciConfigText(DefaultChannelSettings(), ".").toLatin1());
}
