#include "support/LineReader.h"
#include "common/TempTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using support::LineReader;

namespace {

QList<QByteArray> AllLines(LineReader& reader) {
    QList<QByteArray> lines;
    while (const auto line = reader.Next()) {
        lines << *line;
    }
    return lines;
}

constexpr qsizetype Chunk = 64 * 1024; // the reader's block size, where a line end may split

} // namespace

TEST(LineReader, EveryLineEndAndEveryBlockBoundary) {
    const QByteArray longA(Chunk - 1, 'a'); // its CR ends one block, the LF begins the next
    const struct {
        const char* name;
        QByteArray text;
        QList<QByteArray> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF and a lone CR", "a\nb\rc", {"a", "b", "c"}},
        {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"no end on the last line", "a\r\nb", {"a", "b"}},
        {"CR LF across two blocks", longA + "\r\nz\r\n", {longA, "z"}},
        {"a line longer than a block",
         QByteArray(3 * Chunk, 'q') + "\nz",
         {QByteArray(3 * Chunk, 'q'), "z"}},
    };
    testing_support::TempTree tree;
    for (const auto& c : cases) {
        tree.Write("f.txt", c.text);
        LineReader reader(tree.Path("f.txt"), 4 * Chunk);
        ASSERT_TRUE(reader.IsOpen()) << c.name;
        EXPECT_EQ(AllLines(reader), c.lines) << c.name;
        EXPECT_FALSE(reader.Next()) << c.name; // stays at the end
    }
}

// Files no reader should take: each is refused with its reason, naming the line or the
// bound, after the lines that came before it; nothing past a bound is kept, and a file
// too large, a device or a pipe is refused before anything is read.
TEST(LineReader, HostileFilesAreRefusedAtTheirBound) {
    testing_support::TempTree tree;
    tree.Write("lines.txt", "a\r\nb\r\n" + QByteArray(11, 'x') + "\r\nnever read\r\n");
    tree.Write("endless.txt", QByteArray(3 * Chunk + 5, 'x'));
    tree.Write("sized.txt", QByteArray("line\n").repeated(40));
    {
        QFile sparse(tree.Path("huge.txt"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(4LL * 1024 * 1024 * 1024));
    }
    ASSERT_TRUE(QFile::link("/dev/zero", tree.Path("zero")));
    ASSERT_EQ(mkfifo(QFile::encodeName(tree.Path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(tree.Root()).mkpath("folder"));
    const QString notAFile = "it is not a file but a folder, a device or a pipe";
    const struct {
        const char* file;
        qsizetype maxLine;
        qint64 maxFile;
        QList<QByteArray> lines;
        QString why;
    } cases[] = {
        {"lines.txt",
         10,
         LineReader::NoFileBound,
         {"a", "b"},
         "line 3 is longer than 10 characters"},
        {"endless.txt", 8192, LineReader::NoFileBound, {}, "line 1 is longer than 8192 characters"},
        {"sized.txt", 80, 100, {}, "the file is larger than 100 bytes"},
        {"huge.txt", 80, 1024 * 1024, {}, "the file is larger than 1048576 bytes"},
        {"zero", 80, LineReader::NoFileBound, {}, notAFile},
        {"pipe", 80, LineReader::NoFileBound, {}, notAFile},
        {"folder", 80, LineReader::NoFileBound, {}, notAFile},
    };
    for (const auto& c : cases) {
        LineReader reader(tree.Path(c.file), c.maxLine, c.maxFile);
        EXPECT_EQ(AllLines(reader), c.lines) << c.file;
        EXPECT_TRUE(reader.Refused()) << c.file;
        EXPECT_FALSE(reader.IsOpen()) << c.file;
        EXPECT_EQ(reader.ErrorString(), c.why) << c.file;
        EXPECT_FALSE(reader.Next()) << c.file;
    }
}

// A system file that gives no size (here one of /proc's) is held to the bound as it is
// read.
TEST(LineReader, AFileThatGrowsPastItsBoundIsRefusedWhenItGetsThere) {
    LineReader reader("/proc/self/maps", 4096, 10);
    EXPECT_TRUE(AllLines(reader).isEmpty());
    EXPECT_EQ(reader.ErrorString(), "the file is larger than 10 bytes");
}

TEST(LineReader, AMissingFileReadsNothingAndSaysWhy) {
    LineReader reader("/nonexistent/f.txt");
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.ErrorString().isEmpty());
    EXPECT_FALSE(reader.Next());
}
