/*
 * Converts the ECU's recorded map samples (petrol and gas pressure and injection time) into what
 * the Map and Modeling charts show, and reads and writes them as .map and list files.
 * MatchMapPoints merges petrol samples that share a 20 mbar pressure step and counts those with a
 * gas sample in the same step. MatchedPoints turns each such pair into a point on the model chart,
 * adding the correction table's cell to the gas time. The Fields order ties the file writer, the
 * parser and the list together: each point is four consecutive values.
 */
#include "calibration/OperatingMap.h"

#include "ecudata/EcuImages.h"
#include "support/Conversions.h"
#include "support/FileWriter.h"
#include "support/LineReader.h"
#include "support/ProgramTexts.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <limits>

namespace calibration {

namespace {

using support::RoundHalfEven;

// The lowest top the auto-scaled time axis takes, in ms.
constexpr double MinMaxY = 8.0;
// A peak at least this far below the current top, but not above it, leaves the axis unchanged.
constexpr double HeadRoomMs = 3.0;
// Petrol time covered by one correction-table cell.
constexpr double CellMs = 0.128;
constexpr int LastCorrectionCell = 157; // the cells above hold copies and the model

// The members in a point's order in the files.
constexpr MapArray MapSamples::*Fields[] = {&MapSamples::VacmBnz, &MapSamples::TinjBnz,
                                            &MapSamples::VacmGas, &MapSamples::TinjGas};

// Even indexes in Fields are the pressures, odd ones the times.
bool IsPressure(int field) {
    return field % 2 == 0;
}

// Local 8-bit text in double quotes, ending in CRLF: one line of the list file.
QByteArray Quoted(const QString& text) {
    return '"' + text.toLocal8Bit() + "\"\r\n";
}

} // namespace

MapSamples MapSamples::From(const ecudata::EcuImages& images) {
    return {images.MapVacmBnz, images.MapTinjBnz, images.MapVacmGas, images.MapTinjGas};
}

void MapSamples::Into(ecudata::EcuImages& images) const {
    images.MapVacmBnz = VacmBnz;
    images.MapTinjBnz = TinjBnz;
    images.MapVacmGas = VacmGas;
    images.MapTinjGas = TinjGas;
}

// Rounds half to even, so 410 mbar (20.5) falls in step 20 and 430 mbar (21.5) in step 22.
double PressureStep(double mbar) {
    return RoundHalfEven(mbar / 20);
}

// Works on a copy. Each kept petrol sample takes the mean time and pressure of every later one in
// its step, and those later ones are zeroed; for example, 400 and 405 mbar both give step 20 and
// merge. The gas arrays pass through unchanged.
int MatchMapPoints(const MapSamples& samples, MapSamples& sel) {
    MapSamples w = samples;
    for (int i = 0; i < MapPointCount; ++i) {
        if (w.TinjBnz[i] <= 0) {
            continue;
        }
        const double step = PressureStep(w.VacmBnz[i]);
        int count = 1;
        double sumT = w.TinjBnz[i];
        double sumP = w.VacmBnz[i];
        for (int j = i + 1; j < MapPointCount; ++j) {
            if (w.TinjBnz[j] > 0 && PressureStep(w.VacmBnz[j]) == step) {
                sumT += w.TinjBnz[j];
                sumP += w.VacmBnz[j];
                w.TinjBnz[j] = 0;
                w.VacmBnz[j] = 0;
                ++count;
            }
        }
        w.TinjBnz[i] = sumT / count;
        w.VacmBnz[i] = sumP / count;
    }
    // Counts the merged petrol samples that have at least one gas sample in their step. The break
    // keeps a sample from being counted twice.
    int pairs = 0;
    for (int i = 0; i < MapPointCount; ++i) {
        for (int j = 0; j < MapPointCount; ++j) {
            if (w.VacmBnz[i] > 0 && w.VacmGas[j] > 0 &&
                PressureStep(w.VacmBnz[i]) == PressureStep(w.VacmGas[j])) {
                ++pairs;
                break;
            }
        }
    }
    sel = w;
    return pairs;
}

// Returns whether maxY changed.
bool AutoScaleMapY(const MapSamples& samples, double& maxY) {
    double m = 0;
    for (const MapArray* times : {&samples.TinjBnz, &samples.TinjGas}) {
        for (double t : *times) {
            m = std::max(m, t);
        }
    }
    if (m == 0) {
        return false; // an empty chart keeps its range
    }
    m = std::max(m, MinMaxY);
    // A peak in [maxY-3, maxY) keeps the axis, which avoids rescaling on small changes.
    if (maxY - HeadRoomMs <= m && m < maxY) {
        return false;
    }
    // Rounds up to an even top with headroom: a peak of 10.2 gives 2*round(5.6) = 12.
    const double next = 2 * RoundHalfEven((m + 1) / 2);
    const bool changed = next != maxY;
    maxY = next;
    return changed;
}

QStringList BandItems(const QList<qint32>& low, const QList<qint32>& high) {
    QStringList items;
    for (qsizetype i = 0; i < low.size() && i < high.size(); ++i) {
        items << QStringLiteral("%1 - %2").arg(low[i]).arg(high[i]);
    }
    return items;
}

// Picks the last band whose low end is at or below the ECU's. It falls back to 0 when none does or
// when the index is beyond the listed items.
int SelectBand(const QList<qint32>& low, qint32 ecuBandLow, int itemCount) {
    int band = 0;
    for (qsizetype i = 0; i < low.size(); ++i) {
        if (ecuBandLow >= low[i]) {
            band = static_cast<int>(i);
        }
    }
    return band < itemCount ? band : 0;
}

// Within 100 rpm of the low end gives 500 and RoundHalfEven(52.5) = 52. Within 100 of the high end
// gives 700 and 28. In a band narrower than 200 rpm the high end wins, since it is tested last.
Tone BandBeepTone(double rpm, qint32 low, qint32 high) {
    int d = 0;
    if (rpm < low + 100) {
        d = -100;
    }
    if (rpm > high - 100) {
        d = 100;
    }
    return {600 + d, static_cast<int>(RoundHalfEven(40 - d / 8.0))};
}

std::optional<double> ShownRpm(const QString& text) {
    return support::DataFileNumber(text);
}

// Pressure is shown in bar and clamped to both axes. w and h are half sizes, so the label is
// centred on the sample.
Twips SampleLabelPos(const MapGeometry& map, double mbar, double ms, double w, double h) {
    const double x = std::clamp(mbar / 1000, 0.0, map.MaxX);
    const double y = std::clamp(ms, 0.0, map.MaxY);
    return {map.ScaleX * x + map.OrgX - w, map.OrgY - map.ScaleY * y - h};
}

// Unlike SampleLabelPos, there is no lower clamp, so a negative reading can place the point left
// of or below the origin.
Twips LivePointPos(const MapGeometry& map, double mbar, double ms, double w, double h) {
    const double x = std::min(mbar / 1000, map.MaxX);
    const double y = ms < map.MaxY ? ms : map.MaxY;
    return {map.ScaleX * x + map.OrgX - w, map.OrgY - map.ScaleY * y - h};
}

// For example, 5 ms / 0.128 = 39.06 gives cell 39. Results are clamped to 0..157.
int CorrectionCell(double petrolMs) {
    const double cell = RoundHalfEven(petrolMs / CellMs);
    return static_cast<int>(std::clamp(cell, 0.0, double(LastCorrectionCell)));
}

// A petrol sample with several gas samples in its step yields one point for each. A gas time of 31
// ms or more is plotted at 31 without the correction.
std::vector<ChartPoint> MatchedPoints(const MapSamples& sel, const ecudata::TblCor& table) {
    std::vector<ChartPoint> points;
    for (int i = 0; i < MapPointCount; ++i) {
        if (sel.VacmBnz[i] <= 0) {
            continue;
        }
        const double tp = sel.TinjBnz[i];
        for (int j = 0; j < MapPointCount; ++j) {
            if (sel.VacmGas[j] > 0 &&
                PressureStep(sel.VacmBnz[i]) == PressureStep(sel.VacmGas[j])) {
                const double tg = sel.TinjGas[j];
                points.push_back({tp, tg >= 31 ? 31.0 : table[CorrectionCell(tp)] + tg});
            }
        }
    }
    return points;
}

Twips MatchedPointPos(const ModGeometry& mod, ChartPoint at, double w, double h) {
    const double x = std::clamp<double>(at.x, 0, mod.XMax());
    const double y = std::clamp<double>(at.y, 0, mod.YMax());
    return {mod.ScaleX * x + mod.OrgX - w, mod.OrgY - y * mod.ScaleY - h};
}

Twips MapSampleCellPos(int cell, double correction, double frameHeight) {
    return {CellMs * cell * 330 + 150, frameHeight - 120 * correction - 1500};
}

// Four lines per point in Fields order. Values that are not negative get a leading space, and
// every line ends in a space and CRLF.
QByteArray MapFileText(const MapSamples& samples, const QString& decimalSep) {
    QByteArray text;
    for (int i = 0; i < MapPointCount; ++i) {
        for (auto field : Fields) {
            const double v = (samples.*field)[i];
            const QByteArray number = support::GeneralNumberText(v, decimalSep).toLatin1();
            text += (v < 0 ? "" : " ") + number + " \r\n";
        }
    }
    return text;
}

bool SaveMapFile(const QString& path, const MapSamples& samples, const QString& decimalSep,
                 QString* error) {
    return support::WriteWholeFile(path, MapFileText(samples, decimalSep), error);
}

namespace {

// The value of a .map line: an empty one reads 0, ",6" reads 0.6, either decimal mark
// reads, and so does an exponent ("1e300": beyond any field, told as such, however many
// digits it takes); nothing for anything else ("inf" and "nan" included).
std::optional<double> MapValue(const QByteArray& line, const QString& decimalSep) {
    // Trimming also drops the '\r' of CRLF lines.
    const QString text = QString::fromLatin1(line).trimmed();
    if (text.isEmpty()) {
        return 0.0;
    }
    if (const std::optional<double> n = support::LocaleNumber(text, decimalSep)) {
        return n;
    }
    static const QRegularExpression number(
        QStringLiteral("^[+-]?[0-9]+([.,][0-9]*)?([eE][+-]?[0-9]+)?$"));
    if (!number.match(text).hasMatch()) {
        return std::nullopt;
    }
    // Read in no locale. Out of a double's range: an infinity (outside every field all
    // the same), or 0 for a tiny one.
    const QByteArray c = QString(text).replace(u',', u'.').remove(u'+').toLatin1();
    const bool negative = c.startsWith('-');
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(c.constData() + (negative ? 1 : 0), c.constData() + c.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // An overflow with a negative exponent is an underflow and reads 0; any other overflow
        // reads infinity, which the caller then rejects as out of range.
        value = c.toLower().contains("e-") ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// A value as the file writes it, cut short when it runs long (a number of 300 digits).
QString ShownValue(const QByteArray& line) {
    constexpr qsizetype MaxShown = 20;
    const QString text = QString::fromLatin1(line).trimmed();
    return text.size() > MaxShown ? text.left(MaxShown - 3) + QStringLiteral("...") : text;
}

// The upper end of a field's values, with its unit: what the ECU's own samples are held
// to.
std::pair<double, QString> FieldLimit(int field) {
    return IsPressure(field) ? std::pair{ecudata::MaxSampleMbar, QStringLiteral("mbar")}
                             : std::pair{ecudata::MaxSampleMs, QStringLiteral("ms")};
}

} // namespace

bool ParseMapFile(const QByteArray& text, MapSamples& samples, const QString& decimalSep,
                  QString* why) {
    // A final newline would leave an empty last element, which is removed so it is not read as a
    // value.
    QList<QByteArray> lines = text.split('\n');
    if (text.endsWith('\n')) {
        lines.removeLast();
    }
    const auto damaged = [why](int line, const QString& what) {
        if (why) {
            *why = support::Text(support::ProgramText::MapDamagedLine).arg(line).arg(what);
        }
        return false;
    };
    // Values go into a copy, so samples is left untouched on any rejected line.
    MapSamples read = samples;
    int next = 0;
    for (int i = 0; i < MapPointCount; ++i) {
        for (int f = 0; f < 4; ++f, ++next) {
            const std::optional<double> v =
                next < lines.size() ? MapValue(lines[next], decimalSep) : 0.0;
            if (!v) {
                return damaged(next + 1, support::Text(support::ProgramText::MapNoNumber));
            }
            // Held to the steps the ECU keeps; "-0" reads as 0.
            const double value =
                (IsPressure(f) ? RoundHalfEven(*v / 20) * 20 : RoundHalfEven(*v / 0.2) * 0.2) + 0.0;
            const auto [limit, unit] = FieldLimit(f);
            // The raw value must not be negative and the snapped one must not exceed the field's
            // limit, so infinity is refused. Line numbers in the message count from 1.
            if (*v < 0 || value > limit) {
                return damaged(next + 1, support::Text(support::ProgramText::MapOutside)
                                             .arg(ShownValue(lines[next]))
                                             .arg(limit)
                                             .arg(unit));
            }
            (read.*Fields[f])[i] = value;
        }
    }
    samples = read;
    return true;
}

bool LoadMapFile(const QString& path, MapSamples& samples, const QString& decimalSep,
                 QString* why) {
    // The program writes lines of a few characters, 240 of them: about 3 KB.
    constexpr qsizetype MaxMapLine = 256;
    constexpr qint64 MaxMapBytes = 64 * 1024;
    // Caps on line length and total size bound what is read from any file.
    support::LineReader file(path, MaxMapLine, MaxMapBytes);
    QByteArray text;
    // Reads no more lines than the parser uses.
    for (int n = 0; n < 4 * MapPointCount && file.IsOpen(); ++n) {
        const std::optional<QByteArray> line = file.Next();
        if (!line) {
            break;
        }
        text += *line + '\n';
    }
    // A reader that is no longer open is reported with its error text instead of being parsed.
    if (!file.IsOpen()) {
        if (why) {
            *why = support::Text(support::ProgramText::MapUnreadable).arg(file.ErrorString());
        }
        return false;
    }
    return ParseMapFile(text, samples, decimalSep, why);
}

QByteArray MapListText(const MapSamples& samples, const MapSamples& sel,
                       const QString& decimalSep) {
    const QString heading = QStringLiteral("X_VacmBnz | Y_TinjBnz | X_VacmGas(i) | Y_TinjGas(i)");
    // Each block has its title, the column heading, and one line per point with the four values
    // separated by " | ".
    const auto block = [&](const QString& title, const MapSamples& s) {
        QByteArray text = Quoted(title) + Quoted(heading);
        for (int i = 0; i < MapPointCount; ++i) {
            QStringList values;
            for (auto field : Fields) {
                values << support::GeneralNumberText((s.*field)[i], decimalSep);
            }
            text += Quoted(values.join(QStringLiteral(" | ")));
        }
        return text;
    };
    // A quoted empty line separates the recorded samples from the merged selection.
    return block(QStringLiteral("Punti Mappati"), samples) + Quoted(QString()) +
           block(QStringLiteral("Punti Selezionati"), sel);
}

bool WriteMapList(const QString& path, const MapSamples& samples, const MapSamples& sel,
                  const QString& decimalSep) {
    return support::WriteWholeFile(path, MapListText(samples, sel, decimalSep));
}

} // namespace calibration
