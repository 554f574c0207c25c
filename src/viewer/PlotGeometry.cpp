/*
 * Pure plot arithmetic shared by drawing and cursor code, in twips. Every position goes through
 * Nearest, which rounds halves to even and saturates at the int range. The time base moves along
 * the fixed ladder 1, 2, 5, 7.5, 10, 20 s per division. The cursor search turns an x into a time
 * using the ms-per-twip factor k and takes the first sample at or after it, refusing times that
 * fall inside a gap. TimeOrder and FirstDrawnSample give the order of the store and where the
 * viewing window starts.
 */
#include "viewer/PlotGeometry.h"

#include "support/Conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace viewer {

namespace {

// One grid division is 1500 twips wide and 585 high; the grid is drawn in eighths of a division.
constexpr double DivisionWidth = 1500;
constexpr double DivisionHeight = 585;

// The nearest whole number, halves to even; a value beyond the int range (a position far
// off the picture, a span of years) stays at its end instead of overflowing.
int Nearest(double v) {
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    // NaN yields 0. For example, 2.5 gives 2 and 3.5 gives 4 under the default rounding mode.
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(std::nearbyint(v), low, high));
}

// The first sample at or past time t in from .. to; -1 when none.
int FirstAtOrAfter(const Samples& s, int from, int to, double t) {
    // A linear scan of from..to inclusive; the callers keep both ends inside the store.
    for (int i = from; i <= to; ++i) {
        if (s[i].TimeStamp >= t) {
            return i;
        }
    }
    return -1;
}

// Whether time t, before sample i, lies in a gap that ends at i (i - 1 no lower than first).
bool InGapBefore(const Samples& s, int i, int first, double t) {
    // i > first makes sure s[i - 1] lies within the searched range.
    return i > first && t < s[i].TimeStamp && IsGap(s[i - 1].TimeStamp, s[i].TimeStamp);
}

// The sample at or past time t in from .. to, as the recording's cursor reads it.
int SweepIndex(const Samples& s, int from, int to, double t) {
    const int i = FirstAtOrAfter(s, from, to, t);
    return i >= 0 && InGapBefore(s, i, from, t) ? -1 : i;
}

} // namespace

int XOfStart(double ta, double to, double k) {
    // For example, with secDiv 5 (k = 3.333), ta 1300 and to 1000 give x = 90.
    return Nearest((ta - to) / k);
}

int XOfEnd(double ta, double tb, int xa, double k) {
    // For example, with the same k, ta 1300, tb 1310 and xa 90 give 3 + 90 = 93.
    return Nearest((tb - ta) / k + xa);
}

int YOfValue(double offset, double value, double zoom) {
    // y grows downward, so a larger value sits higher: offset 1065, value 10 and zoom 64 give 1065
    // + 120 - 640 = 545.
    return Nearest(offset + 120 - value * zoom);
}

double ChannelValue(const Mem1Rec& m, int c, int selInjector) {
    // Any c other than 0..6, including a negative one, reads Temp.
    const auto inj = static_cast<std::size_t>(std::clamp(selInjector, 0, 7));
    switch (c) {
    case 0:
        return m.TInjGas[inj];
    case 1:
        return m.TInjBenz[inj];
    case 2:
        return m.Vacuum;
    case 3:
        return m.PressGas;
    case 4:
        return m.Lambda1;
    case 5:
        return m.Rpm;
    case 6:
        return m.Temp1;
    default:
        return m.Temp;
    }
}

QString ReadoutText(const Mem1Rec& m, int c, int selInjector, const QString& decimalSep) {
    const double v = ChannelValue(m, c, selInjector);
    switch (c) {
    case 2:
    case 3:
        // For example, v = 1234.56 becomes 1.23456, which is rounded to 1.235.
        return Rounded3Text(v / 1000, decimalSep);
    case 5:
        return QString::number(support::RoundHalfEven(v), 'f', 0);
    default:
        return Rounded3Text(v, decimalSep);
    }
}

std::vector<QPoint> GridDots(int width, int height) {
    std::vector<QPoint> dots;
    // Rows are 73.125 twips apart and columns 187.5. A dot is placed only on a division line, that
    // is, where the row or the column is a multiple of 8. With width 9120, a row between lines
    // gets dots at columns 0, 8, …, 48.
    for (int r = 0; r * DivisionHeight / 8 <= height; ++r) {
        const double y = r * DivisionHeight / 8;
        for (int c = 0; c * DivisionWidth / 8 <= width; ++c) {
            if (c % 8 == 0 || r % 8 == 0) {
                dots.emplace_back(Nearest(c * DivisionWidth / 8), Nearest(y + 15));
            }
        }
    }
    return dots;
}

double ZoomIn(double zoom) {
    // For example, 1500 saturates to 2048, since 3000 reaches the top.
    return zoom * 2 >= MaxZoom ? MaxZoom : zoom * 2;
}

double ZoomOut(double zoom) {
    return zoom / 2 <= MinZoom ? MinZoom : zoom / 2;
}

double OffsetUp(double offset) {
    // For example, -50 minus 73.125 would be -123.125, so the result is MinOffset, -105.
    return offset - OffsetStep < MinOffset ? MinOffset : offset - OffsetStep;
}

double OffsetDown(double offset, double ceiling) {
    return offset + OffsetStep > ceiling ? ceiling : offset + OffsetStep;
}

SecDivStep SecDivUp(double s) {
    SecDivStep step;
    // At the top, only the button states are reported, and Changed stays false.
    if (s == 20) {
        step.SecDiv = 20;
        step.UpEnabled = false;
        step.DownEnabled = true;
        step.Changed = false;
        return step;
    }
    double next = 20;
    // The first ladder value above s is taken: 3 goes to 5, and anything from 10 up to 20 goes to
    // 20.
    for (const double v : {1.0, 2.0, 5.0, 7.5, 10.0}) {
        if (s < v) {
            next = v;
            break;
        }
    }
    step.SecDiv = next;
    if (next >= 20) {
        step.SecDiv = 20;
        step.UpEnabled = false;
        step.FocusDown = true;
    }
    // When s is below 1, the result is 1 and DownEnabled stays nullopt.
    if (step.SecDiv > 1) {
        step.DownEnabled = true;
    }
    return step;
}

SecDivStep SecDivDown(double s) {
    SecDivStep step;
    if (s == 1) {
        step.SecDiv = 1;
        step.DownEnabled = false;
        step.UpEnabled = true;
        step.Changed = false;
        return step;
    }
    double next = 1;
    // Anything below 5 (other than exactly 1) drops to 1; for example, 2 or 3 give 1 with Down
    // disabled.
    if (s >= 20) {
        next = 10;
    } else if (s >= 10) {
        next = 7.5;
    } else if (s >= 7.5) {
        next = 5;
    } else if (s >= 5) {
        next = 2;
    }
    step.SecDiv = next;
    if (next <= 1) {
        step.SecDiv = 1;
        step.DownEnabled = false;
        step.FocusUp = true;
    }
    if (step.SecDiv < 20) {
        step.UpEnabled = true;
    }
    return step;
}

QString SecDivText(double secDiv, const QString& sep) {
    return support::GeneralNumberText(secDiv + 0.001, sep).chopped(1) + " s";
}

QString ZoomText(double zoom, const QString& sep) {
    if (zoom < 1) {
        return support::GeneralNumberText(zoom + 0.000001, sep).chopped(3);
    }
    return QString::number(Nearest(zoom));
}

QString OffsetText(double offset) {
    return QString::number(Nearest(offset));
}

QString CursorTimeText(double t, const QString& sep) {
    // For example, t = 75250 gives m = 1, s = 15 and r = 250, so the text is " 1: 15. 250 min ",
    // and s = 5 is padded to "05".
    const double m = std::trunc(t / 60000);
    const double s = std::trunc((t - 60000 * m) / 1000);
    const double r = t - 60000 * m - 1000 * s;
    const QString sText = "0" + support::GeneralNumberText(s, sep);
    const QString rText = "000" + support::GeneralNumberText(r, sep);
    return " " + support::GeneralNumberText(m, sep) + ": " + sText.right(2) + ". " +
           rText.right(3) + " min ";
}

int ReadoutHeight(int n) {
    if (n < 1) {
        n = 1;
    }
    // For example, n = 8 gives (6285 - 720) / 8 / 15 = 46.375, floored to 46, which makes 690
    // twips.
    return static_cast<int>(std::floor(((6870.0 - 585) - 90.0 * n) / n / 15)) * 15;
}

std::optional<SliderRange> SliderRangeFor(double secDiv, qint32 timeFirst, qint32 timeLast) {
    // The difference is taken in double, so extreme qint32 times cannot overflow.
    const double span = static_cast<double>(timeLast) - timeFirst;
    if (span <= 1) {
        return std::nullopt;
    }
    // LargeChange is half of secDiv × 6 seconds, in ms: secDiv 5 gives 15000.
    const double w = support::RoundHalfEven(secDiv * 6);
    return SliderRange{Nearest(span), Nearest(w / 2 * 1000)};
}

int RecordingCursorIndex(const Samples& s, double x, int lastX, int lastSample, double k) {
    const int last = static_cast<int>(s.size()) - 1;
    // A lastSample left over from a larger store reads nothing.
    if (s.empty() || lastSample > last) {
        return -1;
    }
    // Left of the pen, x reads the current sweep, timed from slot 0. Right of the pen, it reads
    // the previous sweep, starting at the slot after the newest sample and timed from that slot's
    // stamp.
    if (x <= lastX) {
        if (lastSample >= last) {
            return -1;
        }
        return SweepIndex(s, 0, lastSample, s[0].TimeStamp + x * k);
    }
    const int from = lastSample + 1;
    if (from < 0 || from > last) {
        return -1;
    }
    return SweepIndex(s, from, last, s[from].TimeStamp + (x - lastX) * k);
}

int ViewingCursorIndex(const Samples& s, double x, double sliderValue, qint32 timeFirst,
                       int firstDrawn, double k) {
    const int last = static_cast<int>(s.size()) - 1;
    const double t = timeFirst + x * k + sliderValue;
    const int i = FirstAtOrAfter(s, std::max(firstDrawn, 0), last, t);
    // The sample after the found one must exist.
    if (i < 0 || i + 1 > last || InGapBefore(s, i, 0, t)) {
        return -1;
    }
    // When the next sample lies beyond a gap, the found one is read instead.
    return IsGap(s[i].TimeStamp, s[i + 1].TimeStamp) ? i : i + 1;
}

std::vector<std::size_t> TimeOrder(const Samples& s, std::size_t stored, bool recording) {
    std::vector<std::size_t> order(std::min(stored, s.size()));
    // Only the first stored slots, so unfilled store slots never enter the order.
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (recording) {
        // stable_sort keeps slots with equal stamps in slot order; the older previous sweep sorts
        // ahead of the current one.
        std::stable_sort(order.begin(), order.end(), [&s](std::size_t a, std::size_t b) {
            return s[a].TimeStamp < s[b].TimeStamp;
        });
    }
    return order;
}

int FirstDrawnSample(const Samples& s, double sliderValue) {
    const int last = static_cast<int>(s.size()) - 1;
    int i = 0;
    // Returns one past the first sample whose time from s[0] reaches sliderValue: times 0, 10, 20,
    // 30 with slider 15 give 3. When no sample reaches it, the result is last + 1.
    while (i < last && s[i].TimeStamp - s[0].TimeStamp < sliderValue) {
        ++i;
    }
    return i + 1;
}

} // namespace viewer
