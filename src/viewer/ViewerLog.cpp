#include "viewer/ViewerLog.h"

#include "link/Frames.h"
#include "support/Codepage.h"
#include "support/Conversions.h"
#include "support/FileRoutines.h"
#include "support/FileWriter.h"
#include "support/LineReader.h"
#include "support/ProgramTexts.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace viewer {

namespace {

const QByteArray LineEnd = "\r\n";
constexpr int MinSampleLine = 183;
constexpr int MinReplyHex = 182;
constexpr qint64 KgmSearchBytes = 1000;
// Longer than any line the link writes (a frame of the longest reply in hex, its time
// and tag); a longer line is damaged.
constexpr qsizetype MaxLogLine = 4 * comm::MaxFrameSize + 64;
constexpr qint64 ChunkBytes = 64 * 1024;

// Blank-separated fields, at least count of them (missing ones empty).
QStringList Fields(const QString& line, int count) {
    QStringList fields = line.split(' ');
    while (fields.size() < count) {
        fields << QString();
    }
    return fields;
}

bool IsReadMem1Reply(const QStringList& f) {
    return f[1] == "R" && f[2].mid(6, 2) == "0C" && f[2].size() >= MinReplyHex;
}

// The hex digits at a 1-based position; nothing when the text ends first or they are
// not hex.
std::optional<uint> HexAt(const QString& hex, int position, int digits) {
    if (position - 1 + digits > hex.size()) {
        return std::nullopt;
    }
    bool ok = false;
    const uint v = hex.mid(position - 1, digits).toUInt(&ok, 16);
    return ok ? std::optional<uint>(v) : std::nullopt;
}

// A little-endian word: low byte first.
std::optional<uint> WordAt(const QString& hex, int position) {
    const auto low = HexAt(hex, position, 2);
    const auto high = HexAt(hex, position + 2, 2);
    if (!low || !high) {
        return std::nullopt;
    }
    return *high * 256 + *low;
}

std::optional<int> SignedWordAt(const QString& hex, int position) {
    const auto w = WordAt(hex, position);
    if (!w) {
        return std::nullopt;
    }
    return static_cast<qint16>(static_cast<quint16>(*w));
}

template <class T, class V> void Store(T& field, const std::optional<V>& raw, double scale) {
    if (raw) {
        field = static_cast<T>(*raw * scale);
    }
}

QString Unquoted(QString text) {
    text = text.trimmed();
    if (text.startsWith('"')) {
        text.remove(0, 1);
    }
    if (text.endsWith('"')) {
        text.chop(1);
    }
    return text;
}

// The time field of a log line, the number after the opening quote: a whole number of
// ms, nothing for anything else (a damaged digit).
std::optional<double> LineTime(const QString& field0) {
    const QString digits = field0.mid(1);
    constexpr int MaxDigits = 15;
    if (!field0.startsWith('"') || digits.isEmpty() || digits.size() > MaxDigits) {
        return std::nullopt;
    }
    for (const QChar c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return ClampedMs(digits.toDouble());
}

// One line of a log: where it starts, its first MaxLogLine bytes without the line end,
// and whether it was longer or ended without a line end (cut at the file's end).
struct LogLine {
    qint64 start = 0;
    QByteArray text;
    bool tooLong = false;
    bool ended = false;
};

// Reads a log's lines from a byte position, a chunk at a time: a line of any length
// costs at most MaxLogLine bytes of memory.
class LogLineReader {
public:
    LogLineReader(QFile& file, qint64 from) : file_(file), pos_(from) { file_.seek(from); }

    qint64 Pos() const { return pos_; }

    bool Next(LogLine& line) {
        line = LogLine{pos_, {}, false, false};
        bool any = false;
        for (;;) {
            if (at_ == buffer_.size()) {
                buffer_ = file_.read(ChunkBytes);
                at_ = 0;
                if (buffer_.isEmpty()) {
                    return any;
                }
            }
            any = true;
            const qsizetype end = buffer_.indexOf('\n', at_);
            const qsizetype stop = end < 0 ? buffer_.size() : end;
            const qsizetype room = MaxLogLine + 1 - line.text.size();
            line.text.append(buffer_.constData() + at_, std::min(stop - at_, room));
            pos_ += stop - at_;
            at_ = stop;
            if (end >= 0) {
                ++at_;
                ++pos_;
                line.ended = true;
                if (line.text.endsWith('\r')) {
                    line.text.chop(1);
                }
                line.tooLong = line.text.size() > MaxLogLine;
                return true;
            }
        }
    }

private:
    QFile& file_;
    qint64 pos_;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

// A reply line read whole, before its time is judged.
struct Candidate {
    std::optional<double> time;
    QString hex;
};

// The reply line's fields when it is a CMD_READ_MEM1 reply; nothing otherwise.
std::optional<QStringList> ReplyFields(const LogLine& line) {
    if (line.tooLong || line.text.size() < MinSampleLine) {
        return std::nullopt;
    }
    const QStringList f = Fields(QString::fromLatin1(line.text), 3);
    return IsReadMem1Reply(f) ? std::optional<QStringList>(f) : std::nullopt;
}

// A reply as the link takes it: complete, and an XOR of 0. The first bytes of a reply
// still arriving can have an XOR of 0 by chance.
bool WholeReply(const QString& field2) {
    QString hex = field2.chopped(1);
    const QByteArray bytes = support::HexToByteStr(hex);
    return comm::ReplyComplete(bytes) && comm::CalcCheckSum(bytes) == 0;
}

// The link logs its whole receive buffer at every read, so a reply arriving in pieces (as
// on any real line) gives a line of each longer beginning before the line of the whole
// reply: a reply line that the next line repeats and lengthens is one of them.
bool GrowsInto(const QStringList& reply, const LogLine& next) {
    if (next.tooLong) {
        return false;
    }
    const QStringList f = Fields(QString::fromLatin1(next.text), 3);
    return f[1] == "R" && f[2].size() > reply[2].size() && f[2].startsWith(reply[2].chopped(1));
}

// The time of the first reply of the whole file, whichever page is read.
qint64 FirstReplyTime(QFile& file) {
    LogLineReader reader(file, 0);
    LogLine line;
    while (reader.Next(line)) {
        if (const auto f = ReplyFields(line)) {
            if (const auto t = LineTime((*f)[0])) {
                return static_cast<qint64>(*t);
            }
        }
    }
    return 0;
}

// Keeps the candidates whose times are in order: one that is earlier than the sample
// kept before it, or later than the next one while that one is in order (with the kept
// sample before, or at the start with the one after it), is damaged. One damaged time so
// never costs a good line after it.
std::vector<const Candidate*> InTimeOrder(const std::vector<Candidate>& all, int& damaged) {
    // The next candidate with a readable time after each one; all.size() for none.
    std::vector<std::size_t> next(all.size(), all.size());
    for (std::size_t i = all.size(); i-- > 1;) {
        next[i - 1] = all[i].time ? i : next[i];
    }
    auto timeAt = [&all](std::size_t i) {
        return i < all.size() ? all[i].time : std::optional<double>();
    };
    std::vector<const Candidate*> kept;
    std::optional<double> previous;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::optional<double> t = all[i].time;
        const std::optional<double> after = timeAt(next[i]);
        const std::optional<double> afterThat =
            next[i] < all.size() ? timeAt(next[next[i]]) : std::nullopt;
        const bool backwards = t && previous && *t < *previous;
        const bool ahead = t && after && *t > *after &&
                           (previous ? *after >= *previous : !afterThat || *t > *afterThat);
        if (!t || backwards || ahead) {
            ++damaged;
            continue;
        }
        kept.push_back(&all[i]);
        previous = t;
    }
    return kept;
}

} // namespace

QString OutsideFileRefusal(const QString& path, qint64 maxBytes) {
    const auto why =
        support::RefuseOutsideFile(path, maxBytes > 0 ? maxBytes : support::NoSizeBound);
    return why ? path + ": " + *why : QString();
}

QString NumberLine(double value, const QString& decimalSep) {
    const QString text = support::GeneralNumberText(value, decimalSep);
    return (value >= 0 ? " " : "") + text + " ";
}

QString Rounded3Text(double value, const QString& decimalSep) {
    return support::GeneralNumberText(support::RoundHalfEven(value * 1000) / 1000, decimalSep);
}

double ClampedMs(double ms) {
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    return std::isnan(ms) ? 0 : std::clamp(ms, low, high);
}

std::optional<double> ReadNumber(const QString& text, const QString& decimalSep) {
    if (auto v = support::LocaleNumber(text, decimalSep)) {
        return v;
    }
    return support::LocaleNumber(text, decimalSep == "," ? "." : ",");
}

LogKind ProbeLogKind(const QString& path) {
    // Bounded lines: a binary file without a line end is not read into memory whole.
    support::LineReader file(path);
    while (const auto raw = file.Next()) {
        const QString line = QString::fromLatin1(*raw);
        if (line.isEmpty()) {
            continue;
        }
        const QStringList f = Fields(line, 7);
        if (f[1].isEmpty() || f[2].isEmpty()) {
            continue;
        }
        if (f[1] == "T" && f[2].startsWith("4102")) {
            return LogKind::LinkLog;
        }
        if (f[1] == "|" && f[3] == "|") {
            return LogKind::FormattedLog;
        }
    }
    return LogKind::None;
}

LogKgm ReadLogKgm(const QString& path, const QString& decimalSep) {
    LogKgm kgm;
    QFile file(path);
    if (!file.exists()) {
        return kgm;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        kgm.error = file.errorString();
        return kgm;
    }
    LogLineReader reader(file, 0);
    LogLine line;
    while (reader.Pos() <= KgmSearchBytes && reader.Next(line)) {
        if (line.tooLong || Unquoted(support::DecodeCp1252(line.text)) != "[K_gm]") {
            continue;
        }
        if (reader.Next(line) && !line.tooLong) {
            if (const auto v = ReadNumber(Unquoted(support::DecodeCp1252(line.text)), decimalSep)) {
                if (*v > 0) {
                    kgm.value = *v;
                } else {
                    kgm.refused = *v;
                }
            }
        }
        break;
    }
    return kgm;
}

void DecodeReadMem1Frame(const QString& hex, Mem1Rec& m, const ecudata::ConfigScale& scale) {
    const double kInj = scale.K_Time_Inj_us;
    for (int k = 0; k < 8; ++k) {
        Store(m.TInjGas[7 - k], SignedWordAt(hex, 11 + 4 * k), kInj);
        Store(m.TInjBenz[7 - k], WordAt(hex, 43 + 4 * k), kInj);
        Store(m.TInjAux[7 - k], WordAt(hex, 75 + 4 * k), kInj);
        Store(m.TInjGasBar[7 - k], SignedWordAt(hex, 107 + 4 * k), kInj);
    }
    if (const auto period = WordAt(hex, 139)) {
        m.Rpm = *period > 0 ? scale.K_gm / *period : 0;
    }
    Store(m.PressGas, WordAt(hex, 143), scale.K_Map_In_mBar);
    Store(m.Press2, WordAt(hex, 147), scale.K_Map_In_1_mBar);
    Store(m.Lambda1, WordAt(hex, 151), LambdaStep);
    Store(m.StatusKey, HexAt(hex, 155, 2), 1);
    Store(m.StatusEv1, HexAt(hex, 157, 2), 1);
    Store(m.StatusEv2, HexAt(hex, 159, 2), 1);
    Store(m.Level1, HexAt(hex, 161, 2), 4);
    Store(m.Level2, HexAt(hex, 163, 2), 4);
    Store(m.Temp, SignedWordAt(hex, 165), scale.K_Temp_c);
    Store(m.Temp1, SignedWordAt(hex, 169), scale.K_Temp_1_c);
    Store(m.Supply, WordAt(hex, 173), scale.K_Supply_V);
    Store(m.LevelLamps, WordAt(hex, 177), 1);
    Store(m.Vacuum, WordAt(hex, 181), scale.K_Map_In_1_mBar);
    Store(m.Lambda2, WordAt(hex, 185), LambdaStep);
    constexpr float mvPerCount = 19.607843f;
    if (const auto b = HexAt(hex, 189, 2)) {
        m.LambdaOut1 = static_cast<qint32>(std::nearbyint(static_cast<float>(*b) * mvPerCount));
    }
    if (const auto b = HexAt(hex, 191, 2)) {
        m.LambdaOut2 = static_cast<qint32>(std::nearbyint(static_cast<float>(*b) * mvPerCount));
    }
}

PagePlace StepPage(qint64 pagePos, qint64 length, int direction) {
    PagePlace p;
    if (length <= PageSize) {
        return p;
    }
    // A position left from another file never reads beyond this one's end.
    p.PagePos = pagePos >= 1 && pagePos <= length ? pagePos : 1;
    if (direction > 0 && p.PagePos + PageSize < length) {
        p.PagePos += PageSize;
    } else if (direction < 0) {
        p.PagePos = p.PagePos - PageSize >= 1 ? p.PagePos - PageSize : 1;
    }
    p.Paged = true;
    p.NextEnabled = p.PagePos + PageSize < length;
    p.PrevEnabled = p.PagePos - PageSize >= 0;
    return p;
}

LinkLogLoad LoadLinkLog(const QString& path, qint64 pagePos, int direction,
                        const ecudata::ConfigScale& scale, const std::function<void()>& progress) {
    LinkLogLoad load;
    QFile file(path);
    if (!file.exists()) {
        return load;
    }
    load.error = OutsideFileRefusal(path);
    if (!load.error.isEmpty()) {
        return load;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        load.error = file.errorString();
        return load;
    }
    load.LogStartTime = FirstReplyTime(file);
    const qint64 length = file.size();
    load.page = StepPage(pagePos, length, direction);
    const qint64 begin = load.page.PagePos - 1;
    const qint64 end = load.page.Paged ? begin + PageSize : length;
    // From the byte before the page: the rest of the line that holds it belongs to the
    // page before (an empty rest when that byte ends a line).
    // The file's first line is its header.
    LogLineReader reader(file, begin > 0 ? begin - 1 : 0);
    LogLine line;
    reader.Next(line);
    std::vector<Candidate> candidates;
    // A line cut by the file's end (being written) is not read. Each line is judged with
    // the one after it at hand, which may lie beyond the page.
    bool inPage = reader.Pos() < end && reader.Next(line) && line.ended;
    while (inPage) {
        const LogLine current = line;
        const bool after = reader.Next(line) && line.ended;
        inPage = after && line.start < end;
        if (current.tooLong) {
            ++load.ChecksumErrors;
            continue;
        }
        const auto f = ReplyFields(current);
        if (!f || (after && GrowsInto(*f, line))) {
            continue;
        }
        if (!WholeReply((*f)[2])) {
            ++load.ChecksumErrors;
            continue;
        }
        candidates.push_back({LineTime((*f)[0]), (*f)[2]});
    }
    Samples& samples = load.samples;
    samples.clear();
    for (const Candidate* c : InTimeOrder(candidates, load.ChecksumErrors)) {
        Mem1Rec& rec = samples.emplace_back();
        DecodeReadMem1Frame(c->hex, rec, scale);
        rec.TimeStamp = *c->time;
        load.TimeLast = static_cast<qint32>(std::nearbyint(rec.TimeStamp));
        if (load.TimeFirst == 0) {
            load.TimeFirst = load.TimeLast;
        }
        if (progress) {
            progress();
        }
    }
    load.Empty = samples.empty();
    if (samples.empty()) {
        samples.emplace_back();
    }
    return load;
}

std::optional<double> LastReplyTime(const QString& path) {
    QFile file(path);
    if (!OutsideFileRefusal(path).isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    LogLineReader reader(file, std::max<qint64>(file.size() - PageSize, 0));
    LogLine line;
    std::optional<double> last;
    while (reader.Next(line)) {
        if (const auto f = ReplyFields(line); f && line.ended && WholeReply((*f)[2])) {
            if (const auto t = LineTime((*f)[0])) {
                last = *t;
            }
        }
    }
    return last;
}

bool CleanLogRxTx(const QString& path, QString& error) {
    QFile file(path);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    bool changed = false;
    QByteArray next;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray tag = Fields(QString::fromLatin1(lines[i]), 3)[1].toLatin1();
        next = Fields(QString::fromLatin1(lines[i + 1]), 3)[1].toLatin1();
        if (tag == next) {
            lines[i].clear();
            changed = true;
        }
    }
    if (!changed) {
        return true;
    }
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        if (!line.isEmpty()) {
            bytes += line + LineEnd;
        }
    }
    return support::WriteWholeFile(path, bytes, &error);
}

bool WriteRecordingLog(const QString& path, const QString& header, double kgm,
                       const QString& decimalSep, QString* why) {
    const QString text = '"' + header + "\"\r\n\"[K_gm]\"\r\n" + NumberLine(kgm, decimalSep) +
                         "\r\n\"[K_Lambda]\"\r\n" +
                         NumberLine(static_cast<float>(LambdaStep), decimalSep) + "\r\n";
    return support::WriteWholeFile(path, support::EncodeCp1252(text), why);
}

} // namespace viewer
