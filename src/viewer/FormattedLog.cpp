/*
 * Parses the formatted log into Mem1Rec samples and builds the viewer's " # " export. A load first
 * refuses a file that is not regular or is too big. It then decodes at most MaxFormattedLogBytes
 * as CP1252 and refuses the whole file if any line is too long. Finally it walks the inner lines:
 * '|' lines become samples stamped with a running time, which '>' lines advance. ExportText
 * formats any chosen subset of the samples, and WriteTextFile encodes the text back to CP1252.
 */
#include "viewer/FormattedLog.h"

#include "support/Codepage.h"
#include "support/Conversions.h"
#include "support/FileWriter.h"
#include "support/ProgramTexts.h"

#include <QFile>
#include <cmath>

namespace viewer {

namespace {

// Size in bytes of the file's end that is read while recording. The seek can land mid-line, which
// is why the parse loop skips the first line.
constexpr qint64 RecordingTail = 50000;
constexpr int SampleFields = 12;

// Floors before formatting, e.g. 2345.7 is written as 2345 and -0.5 as -1.
QString Whole(double value, const QString& sep) {
    return support::GeneralNumberText(std::floor(value), sep);
}

// Fills a sample from the fields of its line; False at the first field that is not a
// number.
bool FillSample(const QStringList& fields, Mem1Rec& m, const QString& sep) {
    std::array<double, SampleFields> v{};
    for (int i = 0; i < SampleFields; ++i) {
        // When a line has fewer than twelve fields, ReadNumber gets empty text instead of an index
        // past the list.
        const auto n = ReadNumber(i < fields.size() ? fields[i].trimmed() : QString(), sep);
        if (!n) {
            return false;
        }
        v[i] = *n;
    }
    // Times are stored divided by 1000 (e.g. 4500 becomes 4.5). The single gas and petrol time of
    // the line fills every injector slot.
    m.TInjGas.fill(v[0] / 1000);
    m.TInjBenz.fill(v[1] / 1000);
    m.TInjAux[0] = v[2] / 1000;
    m.TInjGasBar[0] = v[3] / 1000;
    m.Rpm = v[4];
    m.PressGas = v[5];
    m.Vacuum = v[6];
    m.Lambda1 = static_cast<float>(v[7] / 1000);
    m.Level1 = static_cast<qint32>(support::RoundHalfEven(v[8]));
    m.Temp = v[9];
    m.Temp1 = v[10];
    m.Supply = v[11];
    return true;
}

} // namespace

FormattedLogLoad LoadFormattedLog(const QString& path, bool tailOnly, const QString& decimalSep,
                                  const std::function<void()>& progress) {
    FormattedLogLoad load;
    QFile file(path);
    // A missing file is not an error: the result keeps its one empty sample and an empty error.
    if (!file.exists()) {
        return load;
    }
    // Refusal is checked before the file is opened, so a refused file is never read.
    load.error = OutsideFileRefusal(path, MaxFormattedLogBytes);
    load.refused = !load.error.isEmpty();
    if (load.refused) {
        return load;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        load.error = file.errorString();
        return load;
    }
    if (tailOnly && file.size() > RecordingTail) {
        file.seek(file.size() - RecordingTail);
    }
    // Reads no more than the byte bound, even if the file grew after the check. Lines are split on
    // CRLF only.
    const QStringList lines = support::DecodeCp1252(file.read(MaxFormattedLogBytes)).split("\r\n");
    // Every line is checked before any is parsed, so one over-long line refuses the whole file.
    // The message gives its 1-based line number.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > MaxFormattedLine) {
            load.error =
                path + ": " +
                support::Text(support::ProgramText::LineTooLong).arg(i + 1).arg(MaxFormattedLine);
            load.refused = true;
            return load;
        }
    }
    // Drops the initial empty sample so only parsed samples remain; one is put back below if none
    // parse.
    load.samples.clear();
    // Skips the first line, which is cut in a tail read, and the last element, which is whatever
    // follows the final CRLF and is empty for a complete file.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        if (progress) {
            progress();
        }
        if (line.isEmpty()) {
            continue;
        }
        // A sample takes the time reached so far. A line that fails to parse ends the load with
        // that line as the error, and the samples already read are kept.
        if (line.contains('|')) {
            Mem1Rec m;
            if (!FillSample(line.split('|'), m, decimalSep)) {
                load.error = line;
                break;
            }
            m.TimeStamp = load.TimeLast;
            load.samples.push_back(m);
            if (load.TimeFirst == 0) {
                load.TimeFirst = load.TimeLast;
            }
        } else if (line.startsWith('>') && line.size() >= 4) {
            const auto step = ReadNumber(line.mid(1).trimmed(), decimalSep);
            if (!step) {
                load.error = line;
                break;
            }
            // The sum goes through ClampedMs before being narrowed to qint32.
            load.TimeLast = static_cast<qint32>(ClampedMs(load.TimeLast + std::floor(*step)));
        }
    }
    // An empty result still holds one zeroed sample, so callers can always read the first slot.
    if (load.samples.empty()) {
        load.samples.emplace_back();
    }
    return load;
}

QString ExportText(const Samples& samples, const std::vector<std::size_t>& order, int selInjector,
                   const std::array<QString, 8>& names, const QString& sep) {
    QString text = " # Time";
    for (const QString& name : names) {
        text += " # " + name;
    }
    text += "\r\n";
    // An out-of-range selection is clamped, e.g. -1 picks injector 0 and 9 picks injector 7.
    const int inj = std::clamp(selInjector, 0, 7);
    // Times are relative to the store's first sample, not to the first index in order, so an
    // exported subset starts wherever its first sample sits.
    const double t0 = samples.empty() ? 0 : samples.front().TimeStamp;
    for (const std::size_t k : order) {
        // Indices past the store are skipped without a message.
        if (k >= samples.size()) {
            continue;
        }
        const Mem1Rec& m = samples[k];
        // Vacuum and pressure are divided by 1000, e.g. 1013 is written as 1.013. The last three
        // columns are floored whole numbers, and Temp1 comes before Temp.
        const QStringList items{support::GeneralNumberText(m.TimeStamp - t0, sep),
                                Rounded3Text(m.TInjGas[inj], sep),
                                Rounded3Text(m.TInjBenz[inj], sep),
                                Rounded3Text(m.Vacuum / 1000, sep),
                                Rounded3Text(m.PressGas / 1000, sep),
                                Rounded3Text(m.Lambda1, sep),
                                Whole(m.Rpm, sep),
                                Whole(m.Temp1, sep),
                                Whole(m.Temp, sep)};
        for (const QString& item : items) {
            text += " # " + item;
        }
        text += "\r\n";
    }
    return text;
}

bool WriteTextFile(const QString& path, const QString& text, QString& error) {
    // Encodes to CP1252, the same code page the load decodes.
    return support::WriteWholeFile(path, support::EncodeCp1252(text), &error);
}

} // namespace viewer
