// lx735-sim: the simulated ECU on a pseudo-terminal, for end-to-end tests and the demo.

#include "sim/Control.h"
#include "sim/Ecu.h"
#include "sim/PseudoTerminal.h"

#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kIdlePollMs = 10; // the model and the control file move on meanwhile
// The control file is looked for at most once every 50 ms.
constexpr double kControlCheckUsec = 50e3;
constexpr int kReadChunk = 4096;

// Set only by OnSignal and read by Serve's loop. Being volatile sig_atomic_t, it can be written
// from a signal handler.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

double NowUsec() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
    QString link;
    QString control;
    sim::EcuConfig config;
    QList<sim::Fault> faults;
};

// Empty lines are dropped. Each remaining line gets `by` spaces and a newline, so the help texts
// line up under the option column of Usage.
QString Indent(const QString& lines, int by) {
    QString out;
    for (const QString& line : lines.split('\n', Qt::SkipEmptyParts)) {
        out += QString(by, ' ') + line + '\n';
    }
    return out;
}

QString Usage() {
    return QString("Usage: lx735-sim --link PATH [options]\n"
                   "The simulated ECU on a pseudo-terminal. PATH becomes a symbolic link to its\n"
                   "slave side (an earlier symbolic link there is replaced); the slave's path is\n"
                   "printed on one line. Serves until SIGTERM or SIGINT, then removes PATH.\n"
                   "\n"
                   "Options:\n"
                   "  --link PATH        where to put the symbolic link (required)\n"
                   "  --fast             reply at once instead of at the 38400-baud wire rate\n"
                   "  --identity TEXT    firmware identity \"VV.vv DD/MM/YYYY WORD1 WORD2 CODE\"\n"
                   "                     (default \"01.12 14/04/2011 LX735 SEQGAS T468\")\n"
                   "  --mode MODE        mode at start: run (default), slave, prg\n"
                   "  --gap US           a partial request silent this long is dropped\n"
                   "                     (default 100000)\n"
                   "  --fault FAULT      a scripted fault (repeatable), FAULT being\n"
                   "                     \"KIND [cmd=N] [skip=N] [count=N|forever] [value=X]\",\n"
                   "                     KIND one of:\n"
                   "%1"
                   "  --control PATH     read control lines from PATH whenever it appears, then\n"
                   "                     delete it (write it elsewhere and rename it there):\n"
                   "%2"
                   "  --help             this text\n")
        .arg(Indent(sim::FaultHelp(), 17), Indent(sim::ControlHelp(), 17));
}

// Index 0, the program name, is skipped. Later options overwrite earlier ones, except --fault,
// which appends. A value-taking option given last is caught by hasValue before its own branch
// could read past the end. Any last argument starting with "--" other than --fast fails this way.
bool ParseArgs(const QStringList& args, Options* options, QString* error) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--fast") {
            options->config.fast = true;
        } else if (!hasValue && arg.startsWith("--")) {
            *error = QString("%1 needs a value").arg(arg);
            return false;
        } else if (arg == "--link") {
            options->link = args[++i];
        } else if (arg == "--control") {
            options->control = args[++i];
        } else if (arg == "--identity") {
            const auto identity = sim::Identity::Parse(args[++i]);
            if (!identity) {
                *error = QString("bad identity '%1'").arg(args[i]);
                return false;
            }
            options->config.identity = *identity;
        } else if (arg == "--mode") {
            const QString mode = args[++i];
            if (mode == "run" || mode == "slave" || mode == "prg") {
                options->config.mode = mode == "run"     ? sim::EcuMode::Run
                                       : mode == "slave" ? sim::EcuMode::Slave
                                                         : sim::EcuMode::Prg;
            } else {
                *error = QString("bad mode '%1'").arg(mode);
                return false;
            }
        } else if (arg == "--gap") {
            bool ok = false;
            // The gap must parse as a number greater than 0.
            options->config.requestGapUsec = args[++i].toDouble(&ok);
            if (!ok || options->config.requestGapUsec <= 0) {
                *error = QString("bad gap '%1'").arg(args[i]);
                return false;
            }
        } else if (arg == "--fault") {
            // ParseFault writes its own reason into error, so nothing is added here.
            const auto fault = sim::ParseFault(args[++i], error);
            if (!fault) {
                return false;
            }
            options->faults.append(*fault);
        } else {
            *error = QString("unknown argument '%1'").arg(arg);
            return false;
        }
    }
    if (options->link.isEmpty()) {
        *error = "--link PATH is required";
        return false;
    }
    return true;
}

// The file is removed before its lines are applied, so a failing line is reported once and not
// read again. Every line is still tried, in order.
void ApplyControlFile(sim::Ecu& ecu, const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    file.close();
    file.remove();
    for (const QString& line : lines) {
        QString error;
        if (!sim::ApplyControlLine(ecu, line, &error)) {
            std::fprintf(stderr, "lx735-sim: control: %s\n", qPrintable(error));
        }
    }
}

// Opens a pseudo-terminal and points the link at it.
bool OpenLine(sim::PseudoTerminal& pty, const QString& link, QString* error) {
    // If the link cannot be made, the terminal is closed again, so no open line is left without
    // its link.
    if (!pty.Open(error)) {
        return false;
    }
    if (!sim::PointLink(link, pty.SlavePath(), error)) {
        pty.Close();
        return false;
    }
    return true;
}

void CloseLine(sim::PseudoTerminal& pty, const QString& link) {
    sim::RemoveLink(link, pty.SlavePath());
    pty.Close();
}

// Sleeps until the model's next transmission, rounded up to whole milliseconds and clamped to
// 0..10. For example, 2.3 ms ahead gives 3, an overdue one gives 0, and nothing scheduled gives
// 10.
int PollTimeoutMs(const sim::Ecu& ecu, double now) {
    const double next = ecu.NextTransmitUsec();
    if (!std::isfinite(next)) {
        return kIdlePollMs;
    }
    const double ms = std::ceil((next - now) / 1000);
    return static_cast<int>(std::clamp(ms, 0.0, static_cast<double>(kIdlePollMs)));
}

// Reads whatever the program has sent; false when the line failed. quietUsec is when the
// line was last seen empty: bytes read now arrived after it, however late this process
// got to read them, so a busy machine cannot make a whole request look cut by a gap.
bool ReadLine(int fd, sim::Ecu& ecu, double& quietUsec) {
    // Reads until the line has nothing more. `before` is taken ahead of each read, so when a read
    // finds the line empty (EAGAIN), quietUsec becomes a time at which the line was known empty.
    char buffer[kReadChunk];
    for (;;) {
        const double before = NowUsec();
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            ecu.Receive(QByteArray(buffer, static_cast<qsizetype>(n)), NowUsec(), quietUsec);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            quietUsec = before;
        }
        // End of file, EAGAIN, EINTR and EIO count as a working line. Only other errors make the
        // caller report a read failure.
        return n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EIO;
    }
}

// Writes what it can of out; the rest waits for the next turn.
void WriteLine(int fd, QByteArray& out) {
    // Written bytes are removed from out. EAGAIN and EINTR keep the rest for a later turn of
    // Serve's loop, and any other error drops it.
    while (!out.isEmpty()) {
        const ssize_t n = write(fd, out.constData(), static_cast<size_t>(out.size()));
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                out.clear(); // nobody can take it
            }
            return;
        }
        out.remove(0, n);
    }
}

// Faults are added before the line opens. The loop order is control file, reconnect, reopen, poll,
// read, hang-up, then transmit. A hang-up found after reading therefore stops that turn's
// transmission.
int Serve(const Options& options) {
    sim::Ecu ecu(options.config);
    for (const sim::Fault& fault : options.faults) {
        ecu.AddFault(fault);
    }
    sim::PseudoTerminal pty;
    QString error;
    if (!OpenLine(pty, options.link, &error)) {
        std::fprintf(stderr, "lx735-sim: %s\n", qPrintable(error));
        return 1;
    }
    // Flushed at once, so a process reading stdout learns the slave path without waiting for the
    // buffer to fill.
    std::printf("%s\n", qPrintable(pty.SlavePath()));
    std::fflush(stdout);

    QByteArray out;
    // 0 means a closed line is reopened at the first chance.
    double reopenAt = 0;
    double nextControl = 0;
    double quiet = 0; // when the line was last seen empty
    while (!g_stop) {
        double now = NowUsec();
        if (!options.control.isEmpty() && now >= nextControl) {
            ApplyControlFile(ecu, options.control);
            nextControl = now + kControlCheckUsec;
        }
        if (ecu.TakeReconnect()) {
            // reopenAt is only consulted while the line is closed.
            reopenAt = now; // a line that is up stays as it is
        }
        if (!pty.IsOpen()) { // hung up: the line comes back after its downtime
            // Until reopenAt passes, the loop sleeps for the idle interval and steps the model, so
            // the model's timers keep running while the line is down.
            if (now >= reopenAt && !OpenLine(pty, options.link, &error)) {
                std::fprintf(stderr, "lx735-sim: %s\n", qPrintable(error));
                return 1;
            }
            if (!pty.IsOpen()) {
                poll(nullptr, 0, kIdlePollMs);
                ecu.Step(NowUsec());
                continue;
            }
        }
        // POLLOUT is asked for only while output waits; otherwise the always-writable master would
        // end every poll at once.
        pollfd pfd{pty.MasterFd(), static_cast<short>(POLLIN | (out.isEmpty() ? 0 : POLLOUT)), 0};
        const double looked = NowUsec();
        // With output pending, the wait is 1 ms, so WriteLine retries soon.
        const int polled = poll(&pfd, 1, out.isEmpty() ? PollTimeoutMs(ecu, now) : 1);
        if (polled < 0 && errno != EINTR) {
            std::perror("lx735-sim: poll");
            break;
        }
        if (polled >= 0 && !(pfd.revents & POLLIN)) {
            // `looked` was taken before the poll, so no input had arrived by then.
            quiet = looked; // nothing had come when the poll returned
        }
        if ((pfd.revents & POLLIN) && !ReadLine(pty.MasterFd(), ecu, quiet)) {
            std::perror("lx735-sim: read");
        }
        if (const auto downtime = ecu.TakeHangUp()) {
            CloseLine(pty, options.link);
            // A hang-up discards any unsent reply bytes; the continue skips this turn's transmit.
            out.clear();
            reopenAt = NowUsec() + *downtime;
            continue;
        }
        // Transmit hands over the bytes due by now; they join whatever the last write left.
        out.append(ecu.Transmit(NowUsec()));
        WriteLine(pty.MasterFd(), out);
    }
    CloseLine(pty, options.link);
    return 0;
}

} // namespace

// --help or -h anywhere wins before any parsing. A parse error exits with 2, a failed line with 1.
int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(qPrintable(Usage()), stdout);
        return 0;
    }
    Options options;
    QString error;
    if (!ParseArgs(args, &options, &error)) {
        std::fprintf(stderr, "lx735-sim: %s\n\n%s", qPrintable(error), qPrintable(Usage()));
        return 2;
    }
    // sa_flags stays 0. A signal therefore breaks poll with EINTR, which Serve tolerates, and the
    // loop condition then sees g_stop.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
    // With SIGPIPE ignored, a write to a line nobody holds returns an error for WriteLine instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return Serve(options);
}
