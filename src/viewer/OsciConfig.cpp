/*
 * Reads and writes the viewer's per-channel settings file, in which each channel has a block: its
 * caption in brackets, then a show tag, a colour, an offset and a zoom line. ReadOsciConfig starts
 * from whatever settings the caller passes in. It overwrites only the fields of the blocks it
 * finds, clamps each number into its key's range, and collects the clamped block and key pairs.
 * The [LastPath], [SecDiv] and [ChannelSel] headers each skip their one following line, and any
 * other unmatched line is ignored. OsciConfigText writes the eight blocks in caption order with
 * CRLF line ends, and WriteOsciConfig saves that text whole.
 */
#include "viewer/OsciConfig.h"

#include "support/Codepage.h"
#include "support/LineReader.h"
#include "viewer/FormattedLog.h"
#include "viewer/PlotGeometry.h"
#include "viewer/ViewerLog.h"

#include <algorithm>
#include <cmath>

namespace viewer {

// Every array here is indexed by channel: entry c belongs to the block whose header is
// ChannelCaptions[c] in brackets, the same order ChannelValue uses.
const std::array<QString, 8> ChannelCaptions{"T Inj Gas", "T Inj Benz", "Vacuum",   "Press",
                                             "Lambda",    "Rpm",        "Temp Inj", "Temp Gas"};
const std::array<quint32, 8> DefaultColors{0xFFFF00, 0xFFFF,   0x80FF,   0xFF,
                                           0xFF00,   0xFF8080, 0xFFFFFF, 0xFF00FF};
const std::array<double, 8> DefaultZooms{64, 64, 0.5, 0.5, 512, 0.25, 2, 8};
const std::array<double, 8> DefaultOffsets{1065, 1650, 2820, 3405, 4575, 5745, 6330, 6630};

namespace {

// A number line of a channel's block: its name in the report and the range the viewer's
// controls show.
struct ValueKey {
    const char* name;
    double low;
    double high;
};
constexpr ValueKey ColorKey{"colour", 0, 0xFFFFFF};
constexpr ValueKey OffsetKey{"offset", MinOffset, MaxOffset};
constexpr ValueKey ZoomKey{"zoom", MinZoom, MaxZoom};

// The line's number within the key's range, the block and key named in limited when it
// was not; nothing when the line holds no number.
std::optional<double> ReadValue(const QString& line, const ValueKey& key, const QString& sep,
                                const QString& block, QStringList& limited) {
    const auto v = ReadNumber(line, sep);
    if (!v) {
        return std::nullopt;
    }
    // For example, an offset line of 8000 in the [Vacuum] block becomes MaxOffset (7170 - 240 - 15
    // = 6915), and "[Vacuum] offset" is added to limited.
    const double within = std::clamp(*v, key.low, key.high);
    if (within != *v) {
        limited << block + ' ' + key.name;
    }
    return within;
}

} // namespace

ChannelSettings DefaultChannelSettings() {
    ChannelSettings s;
    for (std::size_t c = 0; c < s.size(); ++c) {
        // Each default block is shown (tag "1") with its default colour, offset and zoom.
        s[c] = {"1", DefaultColors[c], DefaultOffsets[c], DefaultZooms[c]};
    }
    return s;
}

QString OsciConfigPath(const QString& appFolder) {
    return appFolder + "/LNG/OsciConfig.ini";
}

bool ReadOsciConfig(const QString& path, ChannelSettings& settings, const QString& sep,
                    QString& error, QStringList* limited) {
    // The program writes five lines for each of eight channels: a few hundred bytes.
    constexpr qint64 MaxOsciConfigBytes = 64 * 1024;
    support::LineReader file(path, support::LineReader::DefaultMaxLine, MaxOsciConfigBytes);
    if (!file.IsOpen()) {
        error = path + ": " + file.ErrorString();
        return false;
    }
    // Once the file ends, this yields an empty text, so a block cut short gets an empty show tag,
    // and its missing numbers are left as they were unless an empty text reads as a number.
    auto next = [&file] { return support::DecodeCp1252(file.Next().value_or(QByteArray())); };
    QStringList outOfRange;
    while (const auto raw = file.Next()) {
        const QString line = support::DecodeCp1252(*raw);
        if (line.isEmpty()) {
            continue;
        }
        if (line == "[LastPath]" || line == "[SecDiv]" || line == "[ChannelSel]") {
            next();
            continue;
        }
        for (std::size_t c = 0; c < settings.size(); ++c) {
            // The header must match exactly, so a line with trailing blanks starts no block.
            if (line != '[' + ChannelCaptions[c] + ']') {
                continue;
            }
            ChannelSetting& s = settings[c];
            s.ShowTag = next().trimmed();
            const auto value = [&](const ValueKey& key) {
                return ReadValue(next(), key, sep, line, outOfRange);
            };
            if (const auto v = value(ColorKey)) {
                s.Color = static_cast<quint32>(std::nearbyint(*v));
            }
            if (const auto v = value(OffsetKey)) {
                s.Offset = *v;
            }
            if (const auto v = value(ZoomKey)) {
                s.Zoom = *v;
            }
            break;
        }
    }
    // A refusal by the reader still fails the whole read, although blocks read before it have
    // already changed settings.
    if (file.Refused()) {
        error = path + ": " + file.ErrorString();
        return false;
    }
    // Written only on success, and only when the caller asked for the list.
    if (limited) {
        *limited = outOfRange;
    }
    return true;
}

QString OsciConfigText(const ChannelSettings& settings, const QString& sep) {
    QString text;
    for (std::size_t c = 0; c < settings.size(); ++c) {
        const ChannelSetting& s = settings[c];
        // NumberLine puts a blank before non-negative values and one after every value.
        text += '[' + ChannelCaptions[c] + "]\r\n" + s.ShowTag + "\r\n" + NumberLine(s.Color, sep) +
                "\r\n" + NumberLine(s.Offset, sep) + "\r\n" + NumberLine(s.Zoom, sep) + "\r\n";
    }
    return text;
}

bool WriteOsciConfig(const QString& path, const ChannelSettings& settings, const QString& sep,
                     QString& error) {
    return WriteTextFile(path, OsciConfigText(settings, sep), error);
}

} // namespace viewer
