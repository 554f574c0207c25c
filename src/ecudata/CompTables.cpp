/*
 * Converts the four compensation tables between their 32-Long form and their wire or
 * parameter-file bytes, and moves them to and from the ECU. A read decodes a reply into the
 * images' table and, through CompTblTaken, marks it read and fresh for the break check. A write
 * sends the table as shown (read plus pending cell edits), clamped, records those bytes with the
 * break check before the request, then makes the sent table the read one and clears the edits it
 * carried. When the firmware has no leaning table to read, id 4 comes from the default file or
 * from SmagWritten, and SmagUnsure marks an unanswered write for RewriteUnsureSmag to send again.
 */
#include "ecudata/CompTables.h"

#include "ecudata/EcuImages.h"
#include "ecudata/ParamFile.h"
#include "ecudata/ZoneCodec.h"
#include "ecudata/ZoneExchange.h"
#include "link/ClsComm.h"
#include "support/Conversions.h"
#include "support/FileRoutines.h"

#include <QFile>
#include <algorithm>

namespace ecudata {

const std::array<CompTblInfo, 4> CompTables = {{
    {1, 55, 58, CompForm::Bytes, "[BLKCompTempGas]"},
    {2, 54, 57, CompForm::Bytes, "[BLKCompTempRid]"},
    {3, 56, 59, CompForm::Words, "[BLKCompPress]"},
    {4, 93, 94, CompForm::Words, "[BLKSmagAcc]"},
}};

namespace {

// Bytes form sends one byte per element and words form two, so a table is 32 or 64 wire bytes.
constexpr int Elements = 32;

int WireBytes(CompForm form) {
    return form == CompForm::Bytes ? Elements : 2 * Elements;
}

// Callers check first that bytes holds at least WireBytes(form) bytes; bytes beyond that are not
// decoded.
void Decode(const QByteArray& bytes, CompForm form, CompTbl& table) {
    if (form == CompForm::Bytes) {
        for (int i = 0; i < Elements; ++i) {
            table[i] = ByteToSigned(static_cast<quint8>(bytes[i]));
        }
        return;
    }
    HexReader r(support::ByteStrToHex(bytes));
    for (int i = 0; i < Elements; ++i) {
        table[i] = r.Int16();
    }
}

// The lines of a parameter file (CR LF, a lone LF tolerated); none when it cannot be read.
QStringList FileLines(const QString& path) {
    const std::optional<QByteArray> bytes = ReadParamFileBytes(path, nullptr);
    if (!bytes) {
        return {};
    }
    QStringList lines;
    // Splits on LF and drops a trailing CR, so "A\r\nB" gives "A" and "B"; a final LF adds one
    // empty line, which never matches a marker.
    for (QByteArray line : bytes->split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines.append(QString::fromLatin1(line));
    }
    return lines;
}

// Decodes the line after each marker of the tables whose id passes the filter.
template <class Filter> void LoadSections(const QString& path, EcuImages& images, Filter wanted) {
    const QStringList lines = FileLines(path);
    // The i + 1 bound gives every marker a following line, and a marker on the last line is
    // ignored; ++i consumes the data line so it is never tested as a marker. A malformed data line
    // leaves that table unchanged.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        for (const CompTblInfo& info : CompTables) {
            if (wanted(info.id) && line == QLatin1String(info.marker)) {
                CompTblFromHexLine(lines[++i], info.form, CompTable(images, info.id));
                break;
            }
        }
    }
}

} // namespace

// Every id other than 1..3 gives the leaning table, so an id out of range lands on it rather than
// failing.
CompTbl& CompTable(EcuImages& images, int id) {
    switch (id) {
    case 1:
        return images.CompTblGasTemp;
    case 2:
        return images.CompTblRidTemp;
    case 3:
        return images.CompTblPress;
    default:
        return images.CompTblSmag;
    }
}

const CompTbl& CompTable(const EcuImages& images, int id) {
    return CompTable(const_cast<EcuImages&>(images), id);
}

// CompEdit is indexed by id - 1, so id must be 1..4 here.
CompTbl ShownCompTable(const EcuImages& images, int id) {
    return images.CompEdit[std::size_t(id - 1)].Merge(CompTable(images, id));
}

// Even elements are axis values and odd ones corrections, including the flag at 30 and its copy at
// 31; for example, in bytes form 200 becomes 127 and -150 becomes -100.
void ClampCompTbl(CompTbl& table, CompForm form) {
    const qint32 low = form == CompForm::Bytes ? -128 : 0;
    const qint32 high = form == CompForm::Bytes ? 127 : 4000;
    for (int i = 0; i < Elements; i += 2) {
        table[i] = std::clamp(table[i], low, high);
        table[i + 1] = std::clamp(table[i + 1], -100, 100);
    }
}

// Clamps the caller's table in place, so WriteCompTblTask records the clamped table as written; in
// words form 4500 goes out as 4000.
QByteArray CompTblToBytes(CompTbl& table, CompForm form) {
    ClampCompTbl(table, form);
    if (form == CompForm::Bytes) {
        QByteArray bytes;
        for (const qint32 v : table) {
            bytes.append(static_cast<char>(SignedToByte(v)));
        }
        return bytes;
    }
    HexWriter w;
    for (const qint32 v : table) {
        w.Word(v, HexConv::Int16);
    }
    QString hex = w.Text();
    return support::HexToByteStr(hex);
}

bool CompTblFromBytes(const QByteArray& data, CompForm form, CompTbl& table) {
    if (data.size() < WireBytes(form)) {
        return false;
    }
    Decode(data, form, table);
    return true;
}

// The hex text's length is checked, then the decoded byte count is checked again before any
// element changes.
bool CompTblFromHexLine(const QString& line, CompForm form, CompTbl& table) {
    QString hex = line.trimmed();
    if (hex.size() != 2 * WireBytes(form)) {
        return false;
    }
    const QByteArray bytes = support::HexToByteStr(hex);
    if (bytes.size() != WireBytes(form)) {
        return false;
    }
    Decode(bytes, form, table);
    return true;
}

void LoadCompTblsFile(const QString& path, EcuImages& images) {
    LoadSections(path, images, [](int) { return true; });
}

void LoadSmagAccFile(const QString& path, EcuImages& images) {
    LoadSections(path, images, [](int id) { return id == 4; });
}

// True unless the file's firmware date is newer than the ECU's.
bool EcuHasSmagTable(const comm::ClsComm& link) {
    return !support::IsDateNewer(link.FirmwareFleDataStr(), link.FirmwareEcuDataStr());
}

// SmagWritten lets later reads of an ECU without the table show what it was sent instead of the
// default set, and a confirmed write clears SmagUnsure.
void CompTblWritten(const comm::ClsComm& link, EcuImages& images, int id, const CompTbl& table) {
    CompTable(images, id) = table;
    if (id == 4 && !EcuHasSmagTable(link)) {
        images.SmagWritten = table;
        images.SmagUnsure = false;
    }
}

void CompTblNotWritten(const comm::ClsComm& link, EcuImages& images, int id) {
    if (id == 4 && !EcuHasSmagTable(link)) {
        // A refusal leaves the table the ECU held; a write unanswered may have gone in.
        images.SmagUnsure = !link.ExchangeRefused();
    }
}

support::Task<bool> RewriteUnsureSmagTask(comm::ClsComm& link, EcuImages& images) {
    // Nothing is sent when no write is unsure, the ECU has its own table, a leaning edit waits,
    // the table is unread or the link is stopped; each such case returns True.
    if (!images.SmagUnsure || EcuHasSmagTable(link) || images.CompEdit[3].Any() ||
        !images.Blocks.Read(CompBlock(4)) || link.ComState() == comm::COM_STOP) {
        co_return true;
    }
    co_return co_await WriteCompTblTask(link, images, 4);
}

bool RewriteUnsureSmag(comm::ClsComm& link, EcuImages& images) {
    return RunExchanges(RewriteUnsureSmagTask(link, images));
}

void ForgetSmagWritten(const comm::ClsComm& link, EcuImages& images) {
    // SmagUnsure is cleared even when nothing was written, so no rewrite goes to the new ECU;
    // CompTblReads counts the default set loaded as one more read.
    images.SmagUnsure = false;
    if (!images.SmagWritten) {
        return;
    }
    images.SmagWritten.reset();
    if (!EcuHasSmagTable(link)) {
        LoadSmagAccFile(link.AppFolder() + "/LNG/Default.Xar", images);
        ++images.CompTblReads;
    }
}

// Fresh clears the block's stale mark and file record, and outside a check its sent bytes too.
void CompTblTaken(EcuImages& images, int id) {
    images.Blocks.SetRead(CompBlock(id));
    images.Break.Fresh(CompBlock(id));
    ++images.CompTblReads;
}

support::Task<bool> ReadCompTblTask(comm::ClsComm& link, EcuImages& images,
                                    const CompTblInfo& info) {
    const auto data = co_await QueuedRead(link, info.readCmd);
    // A short reply leaves the table untouched and the block not taken.
    if (!data || !CompTblFromBytes(*data, info.form, CompTable(images, info.id))) {
        co_return false;
    }
    CompTblTaken(images, info.id);
    co_return true;
}

bool ReadCompTbl(comm::ClsComm& link, EcuImages& images, const CompTblInfo& info) {
    return RunExchanges(ReadCompTblTask(link, images, info));
}

bool ReadCompTbls(comm::ClsComm& link, EcuImages& images) {
    return RunExchanges(ReadCompTblsTask(link, images));
}

support::Task<bool> ReadCompTblsTask(comm::ClsComm& link, EcuImages& images) {
    bool ok = true;
    // Indices 1, 0, 2 read reducer temperature, gas temperature and pressure; the first failure
    // stops the rest.
    for (const std::size_t t : {1, 0, 2}) {
        const bool read = co_await ReadCompTblTask(link, images, CompTables[t]);
        if (!read) {
            ok = false;
            break;
        }
    }
    // For an ECU without the table the leaning table is taken even after a failed read, and the
    // earlier result is returned.
    if (!EcuHasSmagTable(link)) {
        // The ECU is not asked for its leaning table: the default set stands for it until
        // the program has written one to it (one written to the ECU before a break whose
        // read found another is dropped). Loading the default set over a table written would
        // show the installer's values as lost, and the next cell edit would send the
        // default set's cells along with it.
        if (images.SmagWritten) {
            images.CompTblSmag = *images.SmagWritten;
        } else {
            LoadSmagAccFile(link.AppFolder() + "/LNG/Default.Xar", images);
        }
        CompTblTaken(images, 4); // this ECU has none to read
        co_return ok;
    }
    if (!ok) {
        co_return false;
    }
    co_return co_await ReadCompTblTask(link, images, CompTables[3]);
}

bool WriteCompTbl(comm::ClsComm& link, EcuImages& images, int id) {
    return RunExchanges(WriteCompTblTask(link, images, id));
}

support::Task<bool> WriteCompTblTask(comm::ClsComm& link, EcuImages& images, int id) {
    for (const CompTblInfo& info : CompTables) {
        if (id != 0 && id != info.id) {
            continue;
        }
        auto& edits = images.CompEdit[std::size_t(info.id - 1)];
        // carried and drops snapshot the edits and FileDrops before the await; if a file dropped
        // edits meanwhile, the edits are left as they stand.
        const auto carried = edits;
        const quint64 drops = images.FileDrops;
        CompTbl shown = ShownCompTable(images, info.id);
        const QByteArray payload = CompTblToBytes(shown, info.form);
        // Noted before the request, so a reply lost to a break still leaves these bytes counted as
        // possibly held.
        images.Break.NoteSent(CompBlock(info.id), payload); // as the zones' writes
        const bool ok = co_await Request(link, info.writeCmd, payload);
        images.Blocks.WriteEnded(CompBlock(info.id), ok, link.ExchangeRefused());
        if (!ok) {
            // Returns at once, so with id 0 later tables are not sent.
            CompTblNotWritten(link, images, info.id);
            co_return false;
        }
        CompTblWritten(link, images, info.id, shown);
        if (images.FileDrops == drops) {
            edits.ClearCarried(carried); // as the zones' writes
        }
    }
    co_return true;
}

} // namespace ecudata
