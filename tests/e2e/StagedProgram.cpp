/*
 * Drives the real program and its simulated ECUs in a staged tree for end-to-end tests. The
 * constructor writes port settings and a COM map. Simulators are reached by dropping control files
 * they take and by reading the dump files they write. StartProgram launches the program with its
 * switches, and Run, ReadControl, Items and Grid send script lines and then poll the program's
 * recorded events, counting only those after the count taken before sending. Free helpers filter
 * the link log by name and time and check grabbed pictures against the colours a read recorded.
 * Switches, time scale and staged files must be set before StartProgram, and SimControl needs
 * StartSim first.
 */
#include "StagedProgram.h"

#include "common/BuildTools.h"
#include "common/Wait.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>

using namespace std::chrono_literals;

namespace e2e {

namespace {

// The bound for short waits: a control file taken, a dump or picture written, and in multiples for
// the X server and window manager.
constexpr int StartMs = staging::StartMs;
// The bound, in ms, for the program to reach its first reads after it starts.
constexpr int ConnectMs = 180000;

} // namespace

StagedProgram::StagedProgram()
    : tree_({LX735_EXECUTABLE, LX735_SIM_EXE, testing_support::StagedRootPath("")}) {
    // Settings for COM1 without search and with the quick timings, then all nine ports to nowhere,
    // so the tree is usable before a test changes anything.
    WriteSetCom(1, false);
    WriteComPorts();
}

void StagedProgram::WriteSetCom(int comPort, bool search, bool shippedTimings) {
    staging::PortSettings settings;
    settings.comPort = comPort;
    settings.title = "End-to-end";
    settings.search = search;
    if (!shippedTimings) {
        // Short reply waits and few resends, so that a failed exchange ends quickly, and
        // a quick pace (the simulator's link is a pseudo-terminal: bytes 100 us apart,
        // the reply looked for 5 ms after the request).
        settings.attesaByteTxUsec = 100;
        // Read at the time of the call, so SetReplyWait only affects WriteSetCom calls made after
        // it (500000 us by default).
        settings.attesaGlobaleUsec = replyWaitUsec_;
        settings.molAttesaGlobale = 500;
        settings.idleUsec = 5000;
        settings.numResend = 2;
    }
    tree_.WriteSetCom(settings);
}

// The whole port file is rewritten from comPorts_, so earlier mappings are kept and a second map
// of the same n replaces the first.
void StagedProgram::MapCom(int n, const QString& path) {
    comPorts_[n] = path;
    WriteComPorts();
}

void StagedProgram::WriteComPorts() {
    QMap<int, QString> ports;
    // COM1 to COM9 each get an entry, the mapped path or BIN/no-such-port, so the file always
    // lists nine ports.
    for (int n = 1; n <= 9; ++n) {
        ports[n] = comPorts_.value(n, Path("BIN/no-such-port"));
    }
    tree_.WriteComPorts(ports);
}

bool StagedProgram::WriteImage(const QString& version, const QString& date,
                               const QString& project) {
    // The tool writes the image to BIN/TarvencoInj468.frh; the result is the tool's own success.
    return testing_support::RunBuildTool("lx735-make-firmware",
                                         {"--version", version, "--date", date, "--project",
                                          project, Path("BIN/TarvencoInj468.frh")});
}

// Where a simulator started under that name reads its control lines, in the tree.
QString StagedProgram::ControlPath(const QString& name) const {
    // Relative to the tree: Drop takes it as it is, while waits on the file go through Path for
    // the full path.
    return "sim-" + name + ".control";
}

QString StagedProgram::StartSim(const QString& name, const QStringList& extra) {
    const QString link = Path("BIN/" + name);
    auto sim = std::make_unique<Child>();
    // The control file's path comes first, then the caller's arguments; on a failed start the
    // Child is destroyed here and "" is returned.
    if (!tree_.StartSim(*sim, link, QStringList{"--control", Path(ControlPath(name))} + extra)) {
        return {};
    }
    // sims_ owns every started simulator until this object ends; simsByName_ only points at the
    // last one per name, so starting a name again leaves the earlier one running but unreachable
    // by name.
    simsByName_.insert(name, sim.get());
    sims_.push_back(std::move(sim));
    return link;
}

bool StagedProgram::StopSim(const QString& name) {
    // take removes the name, so a second StopSim of the same name returns false; the Child itself
    // stays owned by sims_.
    Child* sim = simsByName_.take(name);
    if (!sim) {
        return false;
    }
    sim->Stop();
    return !sim->Running();
}

bool StagedProgram::SimControl(const QString& name, const QString& lines) {
    const QString target = Path(ControlPath(name));
    // The simulator takes the lines by removing the file, so its disappearance is the
    // acknowledgement; a failed Drop skips the wait.
    return tree_.Drop(ControlPath(name), lines.toUtf8() + '\n') &&
           testing_support::WaitFor([&] { return !QFile::exists(target); }, StartMs * 1ms);
}

bool StagedProgram::SimPoke(const QString& name, const QString& block, int offset,
                            const QByteArray& bytes) {
    // Bytes go as lower-case hex: {0x2D, 0x00} at offset 4 of "zone3" gives "poke zone3 4 2d00".
    return SimControl(
        name,
        QString("poke %1 %2 %3").arg(block).arg(offset).arg(QString::fromLatin1(bytes.toHex())));
}

std::optional<SimDump> StagedProgram::SimState(const QString& name) {
    // dumps_ grows on each call so no dump reuses a file name: the first dump of "ecu" is
    // sim-ecu.dump1, the next sim-ecu.dump2.
    const QString path = Path(QString("sim-%1.dump%2").arg(name).arg(++dumps_));
    if (!SimControl(name, "dump " + path) ||
        !testing_support::WaitFor([&] { return QFile::exists(path); }, StartMs * 1ms)) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    SimDump dump;
    // Each line splits at its first blank; a line without one has blank -1, so its key is the
    // whole line and it is dropped unless it is "mode" or "flash", and empty lines are dropped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray key = line.left(blank), value = line.mid(blank + 1);
        if (key == "mode") {
            dump.mode = QString::fromLatin1(value);
        } else if (key == "flash") {
            const QList<QByteArray> fields = value.split(' ');
            // A flash line is "<hex address> <hex bytes>"; the address is parsed in base 16.
            dump.flash.insert(fields.value(0).toUInt(nullptr, 16),
                              QByteArray::fromHex(fields.value(1)));
        } else if (blank > 0) {
            dump.images.insert(QString::fromLatin1(key), QByteArray::fromHex(value));
        }
    }
    // The dump file is removed once read, so the tree keeps none of them.
    file.remove();
    return dump;
}

QByteArray SimDump::Bytes(const QString& image, int offset, int count) const {
    const QByteArray bytes = images.value(image);
    // Empty unless the whole range lies inside the image: with 10 bytes, offset 8 and count 4
    // reach 12, past the end, and give "".
    return offset >= 0 && offset + count <= bytes.size() ? bytes.mid(offset, count) : QByteArray();
}

QByteArray SimDump::FlashBytes(quint32 address, int count) const {
    // The window starts erased and each dumped block overlays only the bytes that fall inside it.
    QByteArray bytes(count, static_cast<char>(0xFF));
    for (auto block = flash.cbegin(); block != flash.cend(); ++block) {
        for (int i = 0; i < block.value().size(); ++i) {
            // Computed in qint64 so a block below address gives a negative position instead of
            // wrapping: a block at 0x1000 with address 0x1040 and count 16 places its bytes 64 to
            // 79 at 0 to 15.
            const qint64 at = static_cast<qint64>(block.key()) + i - address;
            if (at >= 0 && at < count) {
                bytes[at] = block.value()[i];
            }
        }
    }
    return bytes;
}

QString SimDump::Hex(const QString& image, int offset, int count) const {
    // Empty when Bytes is empty, otherwise e.g. {0x2D, 0x00, 0x4C} gives "2D 00 4C".
    return QString::fromLatin1(Bytes(image, offset, count).toHex(' ').toUpper());
}

XServer::XServer(const QString& screen) {
    // Without Xvfb on the path, display_ stays empty and the constructor starts nothing.
    if (!Installed()) {
        return;
    }
    // It picks a free display and writes its number on standard output.
    if (server_.Start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen},
                      QProcessEnvironment::systemEnvironment()) &&
        server_.process.waitForReadyRead(2 * StartMs)) {
        // The first line written, e.g. "99\n", becomes ":99"; nothing within 2 * StartMs, or an
        // empty line, leaves display_ empty.
        const QString number = QString::fromLatin1(server_.process.readLine()).trimmed();
        display_ = number.isEmpty() ? QString() : ":" + number;
    }
}

bool StartWindowManager(Child& manager, const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The manager and every xprop probe run with DISPLAY set to the given display, not the test's
    // own.
    environment.insert("DISPLAY", display);
    if (!manager.Start("openbox", {}, environment)) {
        return false;
    }
    // It marks the root window once it manages the screen.
    return testing_support::WaitFor(
        [&] {
            QProcess xprop;
            xprop.setProcessEnvironment(environment);
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            // Each probe is bounded by StartMs and counts only when xprop exits with 0 and prints
            // a window id for the property.
            return xprop.waitForFinished(StartMs) && xprop.exitCode() == 0 &&
                   xprop.readAllStandardOutput().contains("window id");
        },
        2ms * StartMs);
}

bool XServer::Installed() const {
    return !QStandardPaths::findExecutable("Xvfb").isEmpty();
}

QList<int> SimDump::Words(const QString& image, int first, int count) const {
    QList<int> words;
    const QByteArray bytes = Bytes(image, 2 * first, 2 * count);
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first and read as signed: the bytes FE FF give 0xFFFE, that is -2; a range past
        // the image gives an empty list.
        words << qint16(quint8(bytes[i]) | quint8(bytes[i + 1]) << 8);
    }
    return words;
}

bool StagedProgram::StartProgram(const QString& display) {
    // The test's switches go in first, then the time scale (0.1 unless set); a display also
    // selects the xcb platform.
    QMap<QString, QString> environment = switches_;
    environment.insert("LX735_TEST_TIME_SCALE", QString::number(timeScale_));
    if (!display.isEmpty()) {
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display);
    }
    return tree_.StartProgram(program_, environment);
}

bool StagedProgram::ShortenCalibration() {
    return tree_.ShortenCalibration();
}

bool StagedProgram::StartOnCalibrationTab(const QString& engine, const QStringList& simArgs) {
    if (!ShortenCalibration()) {
        return false;
    }
    const QString link = StartSim("com1", simArgs);
    if (link.isEmpty()) {
        return false;
    }
    MapCom(1, link);
    // Steps run in order and the first failure stops the rest: the engine line, the start, at
    // least four CMD_READ_TBL_COR requests within ConnectMs, then the Calibration tab with Start
    // enabled. The simulator stays mapped and running after a failure.
    return SimControl("com1", staging::CalibrationEngine + engine) && StartProgram() &&
           testing_support::WaitFor([&] { return Requests("CMD_READ_TBL_COR").size() >= 4; },
                                    ConnectMs * 1ms) &&
           Run({"tab SstMain 2", "until CmdCalStart enabled 1 60000"});
}

bool StagedProgram::StartConnected(const QString& sim) {
    const QString link = StartSim(sim, {"--fast"});
    if (link.isEmpty()) {
        return false;
    }
    MapCom(1, link);
    // Only a logged CMD_READ_ERR request is needed, not an answer to it.
    return StartProgram() &&
           testing_support::WaitFor([&] { return !Requests("CMD_READ_ERR").isEmpty(); },
                                    ConnectMs * 1ms);
}

bool StagedProgram::SendCommand(const QString& line) {
    return SendScript({line});
}

bool StagedProgram::SendScript(const QStringList& lines) {
    return tree_.SendScript(lines);
}

bool StagedProgram::Run(const QStringList& lines, int ms) {
    // Events recorded before the send are skipped, so lines of earlier scripts cannot satisfy this
    // wait.
    const qsizetype before = Events().size();
    if (!SendScript(lines)) {
        return false;
    }
    // Empty lines are not counted: three lines with one blank expect two records.
    const qsizetype expected = lines.size() - lines.count(QString());
    QStringList refused;
    qsizetype done = 0;
    const bool recorded = testing_support::WaitFor(
        [&] {
            // Recounted from scratch on every poll, as Events() returns the whole record each
            // time; a refused line and a carried-out one each count once.
            done = 0;
            refused.clear();
            for (const ProgramEvent& event : Events().mid(before)) {
                if (event.kind == "EVENT" && event.text.startsWith("command refused: ")) {
                    refused << event.text;
                    ++done;
                } else if (event.kind == "EVENT" && event.text.startsWith("command: ")) {
                    ++done;
                }
            }
            return done >= expected;
        },
        ms * 1ms);
    for (const QString& line : refused) {
        qWarning("%s", qPrintable(line));
    }
    if (!recorded) {
        QStringList outstanding = lines;
        outstanding.removeAll(QString());
        // With blanks removed, index done names the first line not yet recorded: two of three
        // recorded names the third.
        ADD_FAILURE() << "the program did not carry out \"" << outstanding.value(done).toStdString()
                      << "\" within " << ms << " ms";
    }
    return recorded && refused.isEmpty();
}

std::optional<QMap<QString, QString>> StagedProgram::ReadControl(const QString& name, int ms) {
    const qsizetype before = Events().size();
    if (!SendScript({"read " + name})) {
        return std::nullopt;
    }
    // Stays empty when the read is refused or nothing matches within ms; the wait's own result is
    // not needed.
    std::optional<QMap<QString, QString>> fields;
    testing_support::WaitFor(
        [&] {
            for (const ProgramEvent& event : Events().mid(before)) {
                // A control of another window is recorded by its own name.
                if (event.text.startsWith("read: " + name + " ") ||
                    event.text.startsWith("read: " + name.section('.', -1) + " ")) {
                    // section(' ', 2) drops "read:" and the name, leaving the fields of "read:
                    // Name text=... back=...".
                    fields = ParseFields(event.text.section(' ', 2));
                    return true;
                }
                if (event.text.startsWith("command refused: read " + name)) {
                    return true;
                }
            }
            return false;
        },
        ms * 1ms);
    return fields;
}

QStringList StagedProgram::Refusals() const {
    QStringList refused;
    for (const ProgramEvent& event : Events()) {
        if (event.kind == "EVENT" && event.text.startsWith("command refused: ")) {
            // 17 is the length of "command refused: ", leaving "<line> (<why>)".
            refused << event.text.mid(17);
        }
    }
    return refused;
}

QStringList StagedProgram::MessageBoxes() const {
    QStringList boxes;
    for (const ProgramEvent& event : Events()) {
        if (event.kind == "MSGBOX") {
            boxes << event.text;
        }
    }
    return boxes;
}

QStringList StagedProgram::RecordedWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (int i = 0; i < text.size(); ++i) {
        // Runs of blanks yield no empty words, as a word is only pushed when one was started.
        if (text[i] == ' ') {
            if (inWord) {
                words << word;
            }
            word.clear();
            inWord = false;
            continue;
        }
        // A quote also starts a word, so "" yields an empty word.
        inWord = true;
        if (text[i] != '"') {
            word += text[i];
            continue;
        }
        // The quoted part joins the current word, so b="x y" gives "b=x y"; an unclosed quote runs
        // to the end of the text.
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const QChar next = text[++i];
                // \n and \r become line breaks; any other escaped character, a quote or backslash
                // included, is kept as it is.
                word += next == 'n' ? QChar('\n') : next == 'r' ? QChar('\r') : next;
            } else {
                word += text[i];
            }
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

QMap<QString, QString> StagedProgram::ParseFields(const QString& text) {
    QMap<QString, QString> fields;
    for (const QString& word : RecordedWords(text)) {
        // The key is everything before the first '=' and the value everything after; a word
        // without '=' gets an empty value, and a repeated key keeps the last value.
        fields.insert(word.section('=', 0, 0), word.section('=', 1));
    }
    return fields;
}

std::optional<QStringList> StagedProgram::Items(const QString& name, int ms) {
    const qsizetype before = Events().size();
    if (!Run({"items " + name}, ms)) {
        return std::nullopt;
    }
    for (const ProgramEvent& event : Events().mid(before)) {
        if (event.text.startsWith("items: " + name + " ") || event.text == "items: " + name) {
            // mid(2) drops "items:" and the name; the exact match handles a list with no entries,
            // giving an empty list.
            return RecordedWords(event.text).mid(2);
        }
    }
    return std::nullopt;
}

std::optional<GridCells> StagedProgram::Grid(const QString& name, int ms) {
    const qsizetype before = Events().size();
    if (!Run({"grid " + name}, ms)) {
        return std::nullopt;
    }
    std::optional<GridCells> grid;
    // The lines of one grid are written one after the other: wait for the last row.
    testing_support::WaitFor(
        [&] {
            // Rebuilt on every poll from all events after the send, so rows are never counted
            // twice.
            grid = GridCells();
            int rows = -1;
            for (const ProgramEvent& event : Events().mid(before)) {
                const QString prefix = "grid: " + name + " ";
                if (!event.text.startsWith(prefix)) {
                    continue;
                }
                const QStringList words = RecordedWords(event.text.mid(prefix.size()));
                if (words.value(0).startsWith("rows=")) {
                    // "rows=N" gives the count the wait needs; until it is seen, rows stays -1 and
                    // the wait goes on.
                    rows = words[0].mid(5).toInt();
                } else if (words.value(0) == "head") {
                    grid->head = words.mid(1);
                } else {
                    // Any other line is a row, its first word dropped.
                    grid->rows << words.mid(1);
                }
            }
            return rows >= 0 && grid->rows.size() == rows;
        },
        ms * 1ms);
    return grid;
}

std::optional<int> StagedProgram::WaitForProgramEnd(int ms) {
    // The end may have been taken already, by the events an earlier wait pumped.
    if (!testing_support::WaitFor([&] { return !program_.Running(); }, ms * 1ms) ||
        program_.process.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return program_.process.exitCode();
}

QByteArray StagedProgram::Read(const QString& relative) const {
    return tree_.Read(relative);
}

bool StagedProgram::Write(const QString& relative, const QByteArray& bytes) const {
    return tree_.Write(relative, bytes);
}

QList<LoggedRequest> StagedProgram::Requests() const {
    return tree_.Log().Requests();
}

QList<LoggedRequest> StagedProgram::Requests(const QString& name) const {
    QList<LoggedRequest> found;
    // Exact name match, in the log's order.
    for (const LoggedRequest& r : Requests()) {
        if (r.name == name) {
            found.append(r);
        }
    }
    return found;
}

qint64 StagedProgram::LogStartMs() const {
    return tree_.Log().StartMs();
}

QList<LogLine> StagedProgram::LogLines() const {
    return tree_.Log().Lines();
}

QList<LoggedExchange> StagedProgram::Exchanges() const {
    return tree_.Log().Exchanges();
}

QList<ProgramEvent> StagedProgram::Events() const {
    return tree_.Events();
}

QList<LoggedRequest> RequestsAfter(const StagedProgram& staged, const QString& name, qint64 ms) {
    QList<LoggedRequest> after;
    for (const LoggedRequest& r : staged.Requests(name)) {
        // Strictly after: a request logged at ms itself is left out.
        if (r.ms > ms) {
            after.append(r);
        }
    }
    return after;
}

bool WaitForRequestsAfter(const StagedProgram& staged, const QString& name, qint64 ms, int count,
                          int bound) {
    // RequestsAfter is recomputed on every poll from the whole log.
    return testing_support::WaitFor([&] { return RequestsAfter(staged, name, ms).size() >= count; },
                                    bound * 1ms);
}

QList<LoggedExchange> GoodExchangesAfter(const StagedProgram& staged, const QString& name,
                                         qint64 ms) {
    QList<LoggedExchange> good;
    for (const LoggedExchange& e : staged.Exchanges()) {
        // Name, time and e.Good() must all hold.
        if (e.name == name && e.ms > ms && e.Good()) {
            good.append(e);
        }
    }
    return good;
}

bool WaitForSettingsRead(const StagedProgram& staged, int bound) {
    return testing_support::WaitFor(
        [&] {
            // The tables are read first, as the last good table exchange is the time after which a
            // good CMD_READ_MEM1 must follow.
            const auto tables = GoodExchangesAfter(staged, "CMD_READ_COMP_PRES_GAS", 0);
            return GoodExchangesAfter(staged, "CMD_READ_TBL_COR", 0).size() >= 4 &&
                   !tables.isEmpty() &&
                   !GoodExchangesAfter(staged, "CMD_READ_MEM1", tables.last().ms).isEmpty();
        },
        bound * 1ms);
}

bool SaveSettings(StagedProgram& staged, const QString& path, const QString& control, int ms) {
    // The box of a save refused while the settings are read again (LNG/M3.diz, English).
    const QString refusal = "The ECU's replies broke off: its settings are being read again.";
    // One deadline covers every retry, so repeated refusals cannot stretch the call past ms.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Boxes shown before this press are skipped, so an earlier refusal does not count again.
        const qsizetype boxes = staged.MessageBoxes().size();
        if (!staged.Run({"file \"" + path + "\"", "click " + control})) {
            return false;
        }
        // The press's time on the link log's clock, from which the next good poll read is looked
        // for.
        const qint64 pressed = staged.CommandMs("click " + control);
        bool refused = false;
        testing_support::WaitFor(
            [&] {
                refused = staged.MessageBoxes().mid(boxes).join('\n').contains(refusal);
                return refused || QFile::exists(path);
            },
            std::chrono::milliseconds(deadline.remainingTime()));
        if (!refused) {
            // Not refused: the file's presence decides, whether it came or the deadline ran out.
            return QFile::exists(path);
        }
        // The check goes on with the poll: a read answered after the press.
        testing_support::WaitFor(
            [&] { return !GoodExchangesAfter(staged, "CMD_READ_MEM1", pressed).isEmpty(); },
            std::chrono::milliseconds(deadline.remainingTime()));
    }
    // Reached when the deadline ran out between retries.
    return QFile::exists(path);
}

bool HoldsFor(const std::function<bool()>& condition, int ms) {
    // WaitFor ends true as soon as the condition fails, so a failure at any look gives false.
    return !testing_support::WaitFor([&] { return !condition(); }, ms * 1ms);
}

QRect RectOf(const QMap<QString, QString>& fields) {
    const QStringList parts = fields.value("rect").split(',');
    // "10,20,30,40" gives QRect(10, 20, 30, 40) as x, y, width, height; any other count of parts
    // gives a null rect.
    return parts.size() == 4
               ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())
               : QRect();
}

std::optional<QImage> Grab(StagedProgram& staged, const QString& path, const QString& window) {
    // The path is quoted so blanks in it survive RecordedWords; no window name leaves the main
    // window.
    const QString line = "grab \"" + path + "\"" + (window.isEmpty() ? "" : " " + window);
    if (!staged.Run({line})) {
        return std::nullopt;
    }
    // The line is recorded before the picture is written: it is taken once it reads whole.
    QImage picture;
    // load fails on a missing or partly written file, so the poll goes on until the file reads as
    // a whole PNG or StartMs runs out.
    testing_support::WaitFor([&] { return picture.load(path, "PNG"); }, StartMs * 1ms);
    return picture.isNull() ? std::nullopt : std::optional<QImage>(picture);
}

QString PictureMisses(const QImage& picture, const QMap<QString, QString>& fields) {
    const QRect rect = RectOf(fields);
    if (rect.isEmpty() || !picture.rect().contains(rect)) {
        return QString("the control's rect \"%1\" is not within the picture of %2x%3")
            .arg(fields.value("rect"))
            .arg(picture.width())
            .arg(picture.height());
    }
    // Its interior, as read judged the colours.
    const int margin = std::min({3, rect.width() / 4, rect.height() / 4});
    const QRect inner = rect.adjusted(margin, margin, -margin, -margin);
    const QRgb back = QColor(fields.value("back")).rgb();
    const bool hasFore = fields.value("fore") != "none";
    const QRgb fore = hasFore ? QColor(fields.value("fore")).rgb() : 0;
    int backs = 0;
    int fores = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            // Alpha is forced opaque to match QColor::rgb(), so the picture's alpha cannot spoil a
            // match.
            const QRgb pixel = picture.pixel(x, y) | 0xff000000u;
            backs += pixel == back;
            fores += hasFore && pixel == fore;
        }
    }
    // Needs as many back pixels as one inner row is wide, anywhere in the interior, not one full
    // row.
    if (backs < inner.width()) {
        return QString("its back %1 covers %2 pixels of %3, less than a row")
            .arg(fields.value("back"))
            .arg(backs)
            .arg(fields.value("rect"));
    }
    // A fore of "none" skips the check; otherwise one matching pixel is enough.
    if (hasFore && fores == 0) {
        return QString("its fore %1 is nowhere in %2")
            .arg(fields.value("fore"), fields.value("rect"));
    }
    return {};
}

} // namespace e2e
