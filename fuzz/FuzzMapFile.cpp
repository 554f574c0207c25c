// Operating-map files (*.map): any bytes are read without harm and within their bounds. A
// file that is taken holds samples the ECU's own samples could be, saved again it reads
// back the same; a file that is refused says why and leaves the samples as they were.

#include "FuzzSupport.h"

#include "calibration/OperatingMap.h"

using calibration::MapSamples;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteInput(QStringLiteral("/LNG/Input.map"), data, size);
    MapSamples samples;
    samples.VacmBnz[0] = 400;
    const MapSamples before = samples;
    QString why;
    if (!calibration::LoadMapFile(path, samples, QStringLiteral(","), &why)) {
        FUZZ_CHECK(!why.isEmpty());
        FUZZ_CHECK(samples.VacmBnz == before.VacmBnz && samples.TinjGas == before.TinjGas);
        return 0;
    }
    for (int i = 0; i < calibration::MapPointCount; ++i) {
        for (const double v :
             {samples.VacmBnz[i], samples.TinjBnz[i], samples.VacmGas[i], samples.TinjGas[i]}) {
            FUZZ_CHECK(v >= 0 && v <= 6000);
        }
    }
    const QString saved = fuzz::Root() + QStringLiteral("/LNG/Saved.map");
    FUZZ_CHECK(calibration::SaveMapFile(saved, samples, QStringLiteral(","), nullptr));
    MapSamples back = before;
    FUZZ_CHECK(calibration::LoadMapFile(saved, back, QStringLiteral(",")));
    FUZZ_CHECK(back.VacmBnz == samples.VacmBnz && back.TinjBnz == samples.TinjBnz &&
               back.VacmGas == samples.VacmGas && back.TinjGas == samples.TinjGas);
    return 0;
}
