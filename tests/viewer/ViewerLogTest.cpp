/*
 * Checks how the viewer reads what the link writes: a memory reply's data bytes decoded into a
 * Mem1Rec, the guess of a log's kind, the K_gm constant, paging in steps of 3,000,000 bytes, and
 * the loading, cleaning and writing of link logs. Most tests write a log text into a TempTree,
 * call one viewer function on its path and compare the result. The LinkLog tests end most logs
 * with a T line, because the last line of a file is never decoded.
 */
#include "viewer/ViewerLog.h"
#include "ViewerFiles.h"
#include "common/TempTree.h"
#include "link/Frames.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace viewer;
using viewer_test::LiveData;
using viewer_test::LogLine;
using viewer_test::ReplyHex;

namespace {

// The quoted first line of a log, ending in CR LF like every line the tests write.
const QByteArray Header = "\"1000 O Release  ver 01.12.82 - 14/04/2011 LX735 10/12/2026\"\r\n";

// The constants block: each quoted section name is followed by a value line. The K_gm value is a
// parameter so cases can put a comma, a word, zero or a negative number there.
QByteArray Constants(const QByteArray& kgm = " 7500000 ") {
    return "\"[K_gm]\"\r\n" + kgm + "\r\n\"[K_Lambda]\"\r\n 0.0048828125 \r\n";
}

// One field of the data bytes: where its bytes go, a reader for the decoded Mem1Rec and the value
// it must give.
struct DecodeCase {
    const char* field;
    int offset; // data byte
    QByteArray bytes;
    std::function<double(const Mem1Rec&)> read;
    double expected;
};

} // namespace

// The expected values show how words are read: low byte first, so "FEFF" is -2 as a signed word
// (times 0.008 gives -0.016) and 65534 as an unsigned one. Each case sets only its own bytes, so a
// wrong offset reads zero and fails.
TEST(ViewerDecode, EveryFieldFromItsHexPosition) {
    const ecudata::ConfigScale scale = viewer_test::TestScale();
    const std::vector<DecodeCase> cases{
        {"TInjGas[7] signed", 0, QByteArray::fromHex("FEFF"), [](auto& m) { return m.TInjGas[7]; },
         -2 * 0.008},
        {"TInjGas[0]", 14, QByteArray::fromHex("6400"), [](auto& m) { return m.TInjGas[0]; },
         100 * 0.008},
        {"TInjBenz[7] unsigned", 16, QByteArray::fromHex("FEFF"),
         [](auto& m) { return m.TInjBenz[7]; }, 65534 * 0.008},
        {"TInjAux[5]", 36, QByteArray::fromHex("0A00"), [](auto& m) { return m.TInjAux[5]; },
         10 * 0.008},
        {"TInjGasBar[0] signed", 62, QByteArray::fromHex("FFFF"),
         [](auto& m) { return m.TInjGasBar[0]; }, -0.008},
        {"Rpm from the period", 64, QByteArray::fromHex("E803"), [](auto& m) { return m.Rpm; },
         15000},
        {"PressGas", 66, QByteArray::fromHex("0001"), [](auto& m) { return m.PressGas; }, 512},
        {"Press2", 68, QByteArray::fromHex("0100"), [](auto& m) { return m.Press2; }, 3},
        {"Lambda1", 70, QByteArray::fromHex("6600"), [](auto& m) { return double(m.Lambda1); },
         double(float(102 * 0.0048828125))},
        {"StatusKey", 72, QByteArray::fromHex("A5"), [](auto& m) { return m.StatusKey; }, 0xA5},
        {"StatusEv1", 73, QByteArray::fromHex("05"), [](auto& m) { return m.StatusEv1; }, 5},
        {"StatusEv2", 74, QByteArray::fromHex("06"), [](auto& m) { return m.StatusEv2; }, 6},
        {"Level1", 75, QByteArray::fromHex("07"), [](auto& m) { return m.Level1; }, 28},
        {"Level2", 76, QByteArray::fromHex("08"), [](auto& m) { return m.Level2; }, 32},
        {"Temp signed", 77, QByteArray::fromHex("F6FF"), [](auto& m) { return m.Temp; }, -5},
        {"Temp1 signed", 79, QByteArray::fromHex("2800"), [](auto& m) { return m.Temp1; }, 10},
        {"Supply", 81, QByteArray::fromHex("7800"), [](auto& m) { return m.Supply; }, 12},
        {"LevelLamps", 83, QByteArray::fromHex("3412"), [](auto& m) { return m.LevelLamps; },
         0x1234},
        {"Vacuum", 85, QByteArray::fromHex("0A00"), [](auto& m) { return m.Vacuum; }, 30},
        {"Lambda2", 87, QByteArray::fromHex("0002"), [](auto& m) { return double(m.Lambda2); },
         2.5},
        {"LambdaOut1", 89, QByteArray::fromHex("0A"), [](auto& m) { return m.LambdaOut1; }, 196},
        {"LambdaOut2", 90, QByteArray::fromHex("FF"), [](auto& m) { return m.LambdaOut2; }, 5000},
    };
    for (const DecodeCase& c : cases) {
        // The data bytes of a reply, all zero so that no other field can supply the expected
        // value.
        QByteArray data(91, '\0');
        data.replace(c.offset, c.bytes.size(), c.bytes);
        Mem1Rec m;
        DecodeReadMem1Frame(ReplyHex(data), m, scale);
        EXPECT_DOUBLE_EQ(c.read(m), c.expected) << c.field;
    }
}

// A period of 0 gives an Rpm of 0 rather than a division by zero.
TEST(ViewerDecode, APeriodOfZeroIsNoRpmAndAShortTextLeavesTheRestAlone) {
    Mem1Rec m;
    DecodeReadMem1Frame(ReplyHex(LiveData(0)), m, viewer_test::TestScale());
    EXPECT_EQ(m.Rpm, 0);

    // The text ends inside the vacuum word: what lies beyond keeps its value.
    Mem1Rec cut;
    cut.Vacuum = 77;
    cut.LambdaOut2 = 9;
    // 182 hex characters are the first 91 bytes of the reply. The rpm period still lies within
    // them and decodes to 15000 as in the whole frame.
    DecodeReadMem1Frame(ReplyHex(LiveData(1000)).left(182), cut, viewer_test::TestScale());
    EXPECT_EQ(cut.Rpm, 15000);
    EXPECT_EQ(cut.Vacuum, 77);
    EXPECT_EQ(cut.LambdaOut2, 9);
}

// In the first case a later pipe-separated line cannot turn a link log into a formatted one. In
// the second case noise and empty lines come first, and a link line after the pipe-separated row
// changes nothing.
TEST(ViewerLogKind, TheFirstDecidingLineWins) {
    testing_support::TempTree tree;
    struct Case {
        QByteArray text;
        LogKind kind;
    } cases[] = {
        {Header + Constants() + LogLine(5, "T", "4102030C4C") + "1 | 2 | 3\r\n", LogKind::LinkLog},
        {"noise line here\r\n\r\n1 | 2 | 3 | 4\r\n" + LogLine(5, "T", "4102030C4C"),
         LogKind::FormattedLog},
        {Header + LogLine(5, "R", "42010C") + LogLine(6, "T", "4202030C4C"), LogKind::None},
    };
    for (const Case& c : cases) {
        tree.Write("log.txt", c.text);
        EXPECT_EQ(ProbeLogKind(tree.Path("log.txt")), c.kind) << c.text.constData();
    }
    // A file that does not exist gives None rather than an error.
    EXPECT_EQ(ProbeLogKind(tree.Path("missing.txt")), LogKind::None);
}

// A number is taken only when the constants block lies in the first thousand bytes: 1000 'x' bytes
// push it out, and the default is used. A value that is no number gives the default with no
// refused value. A zero or negative one gives the default with refused holding the number read,
// and in no case is error set.
TEST(ViewerLogKgm, FromTheFirstThousandBytesOrTheDefault) {
    testing_support::TempTree tree;
    struct Case {
        QByteArray text;
        double kgm;
        std::optional<double> refused;
    } cases[] = {
        {Header + Constants(" 7500000 "), 7500000, {}},
        {Header + Constants(" 3750000,5 "), 3750000.5, {}},
        {Header + Constants(" fast "), DefaultKgm, {}},
        {Header, DefaultKgm, {}},
        {Header + QByteArray(1000, 'x') + "\r\n" + Constants(), DefaultKgm, {}},
        // An rpm can be neither infinite nor negative: the default, and a word.
        {Header + Constants(" 0 "), DefaultKgm, 0},
        {Header + Constants("-7500000 "), DefaultKgm, -7500000},
    };
    for (const Case& c : cases) {
        tree.Write("log.txt", c.text);
        // The "," is the decimal separator: " 3750000,5 " reads as 3750000.5.
        const LogKgm kgm = ReadLogKgm(tree.Path("log.txt"), ",");
        EXPECT_DOUBLE_EQ(kgm.value, c.kgm) << c.text.left(80).constData();
        EXPECT_EQ(kgm.refused, c.refused) << c.text.left(80).constData();
        EXPECT_TRUE(kgm.error.isEmpty());
    }
}

// Pages start at 1, 3,000,001 and 6,000,001 for a 7,000,000-byte file. A direction of 1 moves one
// page on and stops at the last page, -1 moves one page back, and 0 keeps the position. Any
// position that is not a page start inside the file falls back to 1, as 2,000,000 and 9,000,001
// do.
TEST(ViewerLogPages, StepsOfThreeMillionBytes) {
    struct Case {
        qint64 pos, length;
        int direction;
        qint64 newPos;
        bool paged, next, prev;
    } cases[] = {
        {1, 3000000, 0, 1, false, false, false},    // exactly one page: read whole
        {1, 3000001, 0, 1, true, false, false},     // one byte more: pages
        {1, 7000000, 0, 1, true, true, false},      //
        {1, 7000000, 1, 3000001, true, true, true}, //
        {3000001, 7000000, 1, 6000001, true, false, true},
        {6000001, 7000000, 1, 6000001, true, false, true}, // no page beyond the last
        {6000001, 7000000, -1, 3000001, true, true, true},
        {2000000, 7000000, -1, 1, true, true, false}, // back from below byte 3,000,001
        {9000001, 7000000, 0, 1, true, true, false},  // left from a longer file
    };
    for (const Case& c : cases) {
        const PagePlace p = StepPage(c.pos, c.length, c.direction);
        EXPECT_EQ(p.PagePos, c.newPos) << c.pos << " " << c.length << " " << c.direction;
        EXPECT_EQ(p.Paged, c.paged);
        EXPECT_EQ(p.NextEnabled, c.next);
        EXPECT_EQ(p.PrevEnabled, c.prev);
    }
}

TEST(ViewerLinkLog, DecodesGoodRepliesAndCountsBadOnes) {
    testing_support::TempTree tree;
    const QString good = ReplyHex(LiveData(3000));
    QString bad = good;
    // Swapping one hex digit between '0' and '1' keeps the line's length but changes one byte, so
    // its checksum no longer matches.
    bad[20] = bad[20] == '0' ? '1' : '0';
    tree.Write("log.txt", Header + Constants() + "\"CMD_READ_MEM1\"\r\n" +
                              LogLine(1200, "T", "4102030C4C") + LogLine(1210, "R", good) +
                              LogLine(1220, "R", good.left(100)) + LogLine(1230, "R", bad) +
                              LogLine(1240, "R", ReplyHex(LiveData(1500))) +
                              LogLine(1250, "T", "4102030C4C"));
    ecudata::ConfigScale scale = viewer_test::TestScale();
    // With K_gm at 7,500,000 a period of 3000 gives 2500 rpm and one of 1500 gives 5000, as the
    // samples below expect.
    scale.K_gm = 7500000;
    // Of the four R lines only the two whole good replies become samples. The cut and the damaged
    // lines add one checksum error between them.
    const LinkLogLoad load = LoadLinkLog(tree.Path("log.txt"), 1, 0, scale);
    ASSERT_EQ(load.samples.size(), 2u);
    EXPECT_EQ(load.samples[0].Rpm, 2500);
    EXPECT_EQ(load.samples[1].Rpm, 5000);
    EXPECT_EQ(load.samples[0].TimeStamp, 1210);
    EXPECT_EQ(load.TimeFirst, 1210);
    EXPECT_EQ(load.TimeLast, 1240);
    EXPECT_EQ(load.LogStartTime, 1210);
    EXPECT_EQ(load.ChecksumErrors, 1);
    EXPECT_FALSE(load.page.Paged);
}

// The link logs its whole receive buffer at every read: a reply arriving in pieces gives
// lines of its beginnings before the whole reply. They are no damaged lines, while a
// reply cut short by a silence is one, even when its bytes happen to have an XOR of 0.
TEST(ViewerLinkLog, RepliesArrivingInPiecesAreOneSample) {
    testing_support::TempTree tree;
    const QString whole = ReplyHex(LiveData(3000));
    // The first 94 of its 97 bytes, the last of them set so that their XOR is 0.
    QByteArray cut = QByteArray::fromHex(whole.left(188).toLatin1());
    // Byte 93 is cleared before the checksum is taken, so the sum covers only the other 93 bytes.
    // Storing it back makes the XOR of all 94 bytes zero.
    cut[93] = 0;
    cut[93] = static_cast<char>(comm::CalcCheckSum(cut));
    const QString zeroXor = QString::fromLatin1(cut.toHex().toUpper());
    // The whole reply under a header the link takes from no ECU, its XOR kept at 0.
    QByteArray foreign = QByteArray::fromHex(whole.toLatin1());
    // The same bit is flipped in two bytes, so the two changes cancel and the XOR of the frame
    // stays as it was.
    foreign[0] = static_cast<char>(foreign[0] ^ 0x01);
    foreign[1] = static_cast<char>(foreign[1] ^ 0x01);
    const QString foreignHex = QString::fromLatin1(foreign.toHex().toUpper());
    struct Case {
        const char* what;
        QList<QString> replies; // the R lines of one exchange
        int samples;
        int damaged;
    } cases[] = {
        {"pieces, then the whole", {whole.left(184), whole.left(190), whole}, 1, 0},
        {"pieces cut by a silence", {whole.left(184), whole.left(190)}, 0, 1},
        {"a cut reply whose XOR is 0", {zeroXor}, 0, 1},
        {"a piece, then another reply", {whole.left(190), ReplyHex(LiveData(1500))}, 1, 1},
        {"a whole frame under another header", {foreignHex}, 0, 1},
    };
    // Each exchange has one T line before the replies and one after, so no reply is on the first
    // or the last line. The replies get consecutive times from 1000 ms.
    for (const Case& c : cases) {
        QByteArray text = Header + Constants() + LogLine(900, "T", "4102030C4C");
        qint64 ms = 1000;
        for (const QString& reply : c.replies) {
            text += LogLine(ms++, "R", reply);
        }
        tree.Write("log.txt", text + LogLine(2000, "T", "4102030C4C"));
        const LinkLogLoad load = LoadLinkLog(tree.Path("log.txt"), 1, 0, viewer_test::TestScale());
        // A load marked Empty counts as no samples, whatever its samples list holds.
        EXPECT_EQ(load.Empty ? 0 : int(load.samples.size()), c.samples) << c.what;
        EXPECT_EQ(load.ChecksumErrors, c.damaged) << c.what;
        // LastReplyTime finds a time in exactly the cases that decode a sample.
        EXPECT_EQ(LastReplyTime(tree.Path("log.txt")).has_value(), c.samples > 0) << c.what;
    }
}

TEST(ViewerLinkLog, TheFirstAndLastElementsAreNeverDecoded) {
    testing_support::TempTree tree;
    const QString reply = ReplyHex(LiveData(3000));
    // A reply on the first line and one on a last line without its line end.
    QByteArray text = LogLine(100, "R", reply) + LogLine(200, "R", reply);
    // chopped(2) removes the CR LF, so the 300 ms reply is on a last line without its line end.
    text += LogLine(300, "R", reply).chopped(2);
    tree.Write("log.txt", text);
    const LinkLogLoad load = LoadLinkLog(tree.Path("log.txt"), 1, 0, viewer_test::TestScale());
    ASSERT_EQ(load.samples.size(), 1u);
    EXPECT_EQ(load.samples[0].TimeStamp, 200);

    // Nothing decoded: one empty sample stays.
    tree.Write("log.txt", Header + LogLine(100, "T", "4102030C4C"));
    const LinkLogLoad none = LoadLinkLog(tree.Path("log.txt"), 1, 0, viewer_test::TestScale());
    EXPECT_EQ(none.samples.size(), 1u);
    EXPECT_EQ(none.samples[0], Mem1Rec{});
    EXPECT_EQ(none.TimeFirst, 0);
}

TEST(ViewerLinkLog, ALargeLogIsReadOnePageAtATime) {
    testing_support::TempTree tree;
    QByteArray text = Header + Constants();
    const QString reply = ReplyHex(LiveData(3000));
    qint64 ms = 10000;
    int replies = 0;
    qint64 straddling = -1; // the time of the reply that runs over byte 3,000,000
    // T and R pairs 10 ms apart until the text passes 7,000,000 bytes, making three pages. Every
    // reply is LiveData(3000), so every sample has the same rpm.
    while (text.size() < 7000000) {
        text += LogLine(ms, "T", "4102030C4C");
        const qint64 start = text.size();
        text += LogLine(ms + 5, "R", reply);
        // The R line starts before the page size and ends after it, so it runs across the first
        // boundary.
        if (start < PageSize && text.size() > PageSize) {
            straddling = ms + 5;
        }
        ms += 10;
        ++replies;
    }
    ASSERT_GT(straddling, 0) << "the fixture puts a reply across the pages' boundary";
    tree.Write("big.txt", text);
    const ecudata::ConfigScale scale = viewer_test::TestScale();

    const LinkLogLoad first = LoadLinkLog(tree.Path("big.txt"), 1, 0, scale);
    // Direction 1 from position 1 loads the second page.
    const LinkLogLoad second = LoadLinkLog(tree.Path("big.txt"), 1, 1, scale);
    EXPECT_EQ(second.page.PagePos, 3000001);
    EXPECT_EQ(second.LogStartTime, 10005); // from the whole file
    EXPECT_EQ(first.LogStartTime, 10005);
    EXPECT_EQ(first.TimeFirst, 10005);
    // The reply across the boundary belongs to the page it starts on, decoded whole.
    EXPECT_EQ(first.TimeLast, straddling);
    // The second page starts with the reply after the straddling one, 10 ms later.
    EXPECT_EQ(second.TimeFirst, straddling + 10);
    // An equal rpm shows the straddling reply at the end of the first page was decoded from its
    // whole line.
    EXPECT_EQ(first.samples.back().Rpm, first.samples.front().Rpm);
    EXPECT_EQ(first.ChecksumErrors + second.ChecksumErrors, 0);
    const LinkLogLoad third = LoadLinkLog(tree.Path("big.txt"), second.page.PagePos, 1, scale);
    EXPECT_FALSE(third.page.NextEnabled);
    EXPECT_TRUE(third.page.PrevEnabled);
    // The loop adds 10 to ms after writing the last reply at ms + 5, so that reply's time is ms -
    // 5.
    EXPECT_EQ(third.TimeLast, static_cast<qint32>(ms - 5));
    // Any page is read alone, as the page buttons reach it.
    EXPECT_EQ(LoadLinkLog(tree.Path("big.txt"), 6000001, 0, scale).TimeFirst, third.TimeFirst);
    const auto decoded = first.samples.size() + second.samples.size() + third.samples.size();
    // The sum of the three pages equals the number of replies written, so no reply is lost or
    // counted twice at a boundary.
    EXPECT_EQ(decoded, std::size_t(replies)) << "no sample lost between pages";
}

// Reply lines with a good checksum but a damaged time: skipped and counted with the
// checksum errors, and never at the cost of a good line after them.
TEST(ViewerLinkLog, RepliesWithDamagedTimesAreSkippedAndCounted) {
    testing_support::TempTree tree;
    const QString reply = ReplyHex(LiveData(3000));
    struct Case {
        const char* what;
        QList<QByteArray> times;
        QList<double> kept;
    } cases[] = {
        {"not a number", {"1000", "1O2000", "1100", "1200"}, {1000, 1100, 1200}},
        {"not whole", {"1000", "1050.5", "1100"}, {1000, 1100}},
        {"running back", {"1000", "1100", "900", "1200"}, {1000, 1100, 1200}},
        {"far ahead", {"1000", "99999999", "1100", "1200"}, {1000, 1100, 1200}},
        {"far ahead first", {"99999999", "1000", "1100"}, {1000, 1100}},
        {"zero", {"1000", "0", "1100"}, {1000, 1100}},
        {"equal times stay", {"1000", "1000", "1100"}, {1000, 1000, 1100}},
    };
    for (const Case& c : cases) {
        QByteArray text = Header + Constants();
        for (const QByteArray& t : c.times) {
            // These lines are built by hand, not with LogLine, so the time field can hold any
            // text, such as a letter O in place of a zero.
            text += "\"" + t + " R " + reply.toLatin1() + "\"\r\n";
        }
        tree.Write("log.txt", text + LogLine(5000, "T", "4102030C4C"));
        const LinkLogLoad load = LoadLinkLog(tree.Path("log.txt"), 1, 0, viewer_test::TestScale());
        QList<double> kept;
        for (const Mem1Rec& m : load.samples) {
            kept << m.TimeStamp;
        }
        EXPECT_EQ(kept, c.kept) << c.what;
        // Each reply that is dropped counts once: in "running back" four lines keep three, giving
        // one error.
        EXPECT_EQ(load.ChecksumErrors, c.times.size() - c.kept.size()) << c.what;
    }
}

// A line of 300 MB (a damaged disk): read past a bound at a time, counted as damaged, and
// the replies either side of it decoded on their pages.
TEST(ViewerLinkLog, AnEndlessLineIsSkippedAndCounted) {
    testing_support::TempTree tree;
    const QString reply = ReplyHex(LiveData(3000));
    const QString path = tree.Path("long.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Header + Constants() + LogLine(1000, "R", reply) + LogLine(1100, "R", reply));
        // A hole of the file system: 300 MB of NUL bytes that take no disk.
        const qint64 longLine = 300LL * 1000 * 1000;
        // Resizing fills the new bytes with NUL. Seeking to the new end puts the CR LF after them,
        // closing the long line.
        ASSERT_TRUE(file.resize(file.size() + longLine));
        ASSERT_TRUE(file.seek(file.size()));
        file.write("\r\n" + LogLine(1200, "R", reply) + LogLine(1300, "R", reply) +
                   LogLine(1400, "T", "4102030C4C"));
    }
    const LinkLogLoad first = LoadLinkLog(path, 1, 0, viewer_test::TestScale());
    // The first page holds the replies at 1000 and 1100. The long line that starts on it counts as
    // one error.
    EXPECT_EQ(first.samples.size(), 2u);
    EXPECT_EQ(first.TimeLast, 1100);
    EXPECT_EQ(first.ChecksumErrors, 1);
    EXPECT_EQ(first.LogStartTime, 1000);
    // Position 3,000,001 lies inside the long line, so that page decodes nothing.
    const LinkLogLoad inside = LoadLinkLog(path, 3000001, 0, viewer_test::TestScale());
    EXPECT_TRUE(inside.Empty);
    EXPECT_EQ(inside.ChecksumErrors, 0) << "the line belongs to the page it starts on";
    // 300,000,001 is 1 + 100 × 3,000,000, the page start that holds the lines after the long one.
    LinkLogLoad last = LoadLinkLog(path, 300000001, 0, viewer_test::TestScale());
    EXPECT_EQ(last.samples.size(), 2u);
    EXPECT_EQ(last.TimeFirst, 1200);
    // LastReplyTime reaches the file's last reply across the long line. The T line at 1400 is not
    // a reply.
    EXPECT_EQ(LastReplyTime(path), 1300);
}

// The T line at 5 is followed by another T line, and the R line at 15 by another R line, so both
// are dropped. The empty line between 20 and 30 is gone from the written file too.
TEST(ViewerLinkLog, CleaningDropsTheFirstOfTwoLinesWithOneTag) {
    testing_support::TempTree tree;
    const QByteArray kept = Header + Constants() + LogLine(10, "T", "4102030C4C") +
                            LogLine(20, "R", "42010C") + LogLine(30, "T", "4102030C4C");
    const QByteArray text = Header + Constants() + LogLine(5, "T", "4102030C4C") +
                            LogLine(10, "T", "4102030C4C") + LogLine(15, "R", "4201") +
                            LogLine(20, "R", "42010C") + "\r\n" + LogLine(30, "T", "4102030C4C");
    tree.Write("rec.vfl", text);
    QString error;
    // The error text is only printed if the cleaning fails.
    ASSERT_TRUE(CleanLogRxTx(tree.Path("rec.vfl"), error)) << error.toStdString();
    EXPECT_EQ(tree.Read("rec.vfl"), kept);

    // Nothing to drop: the file stays as it is, empty lines included.
    const QByteArray clean = kept + "\r\n" + LogLine(40, "R", "42");
    tree.Write("clean.vfl", clean);
    ASSERT_TRUE(CleanLogRxTx(tree.Path("clean.vfl"), error));
    EXPECT_EQ(tree.Read("clean.vfl"), clean);
}

TEST(ViewerLinkLog, ARecordingLogStartsWithItsHeaderAndConstants) {
    testing_support::TempTree tree;
    // The header text is written quoted, and both constants are written with the "," separator.
    ASSERT_TRUE(WriteRecordingLog(tree.Path("BIN/RxTx.TXT"), "5 O Release", 7500000.5, ","));
    EXPECT_EQ(
        tree.Read("BIN/RxTx.TXT"),
        "\"5 O Release\"\r\n\"[K_gm]\"\r\n 7500000,5 \r\n\"[K_Lambda]\"\r\n 0,0048828125 \r\n");
    // Reading the written file back gives the value that was written, so the two functions agree
    // on the format.
    EXPECT_DOUBLE_EQ(ReadLogKgm(tree.Path("BIN/RxTx.TXT"), ",").value, 7500000.5);
}
