/*
 * Builds the calibration's pages and run, and fills the callback slots through which lower
 * libraries reach them. Construction order follows the dependencies: the modeling page comes
 * first, the map chart and map page are built on it, then the calibration page, and the run is
 * built on the modeling page and the calibration page. Every slot captures references to objects
 * owned by the Calibration's unique_ptrs, so that object must outlive any call through pages or
 * hooks. The start and cancel buttons are then tied to the run, and the calibration parameters are
 * checked last.
 */
#include "calibration/Calibration.h"

#include "app/FrmLX735.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "calibration/PageControls.h"
#include "monitor/MonitorHooks.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"

namespace calibration {

void InstallCalibration(Calibration& c, app::ProgramContext& ctx, app::PageServices& pages,
                        monitor::MonitorHooks& hooks, app::FrmLX735& window) {
    c.modeling = std::make_unique<ModelingPage>(ctx, window, c.tara);
    c.map = std::make_unique<MapChart>(ctx, window, *c.modeling);
    c.mapPage = std::make_unique<MapPage>(ctx, window, *c.map, *c.modeling);
    c.page = std::make_unique<CalibrationPage>(ctx, window);
    c.run = std::make_unique<TaraRun>(ctx, window, *c.modeling, *c.page, c.tara);
    TaraRun& run = *c.run;
    ModelingPage& mod = *c.modeling;
    MapChart& map = *c.map;

    // Each assignment fills a slot, so calling it no longer stops the program; the lambdas keep
    // references, not copies.
    pages.InizVarMod = [&mod] { mod.InizVarMod(); };
    pages.DrawGridMod = [&mod] { mod.DrawGridMod(); };
    pages.DisponiMatriceModDefault = [&mod] { mod.DisponiMatriceModDefault(); };
    pages.PlottaMatricePuntiMod = [&mod](bool& animate) { mod.PlottaMatricePuntiMod(animate); };
    pages.AggiornaStatoPuntoMod = [&mod] { mod.AggiornaStatoPuntoMod(); };
    pages.DrawRefLineMod = [&mod] { mod.DrawRefLineMod(); };
    pages.DeselezionaPuntiMod = [&mod] { mod.DeselezionaPuntiMod(); };
    pages.PlotCorTableMod = [&mod] { mod.PlotCorTableMod(); };
    pages.LayoutModPage = [&mod] { mod.LayoutModPage(); };
    pages.Timer3Tick = [&run] { run.Timer3_Timer(); };
    pages.AbortTara = [&run] { run.Abort(); };
    pages.TaraEmulationToPutBack = [&run] { return run.EmulationToPutBack(); };
    // Captures the raw pointer, because the page is reached only through c.page.
    pages.LayoutCalPage = [page = c.page.get()] { page->LayoutCalPage(); };
    pages.HoldTaraStart = [page = c.page.get()](bool held) { page->HoldStart(held); };
    pages.InizVarMap = [&map] { map.InizVarMap(); };
    pages.DrawGridMap = [&map] { map.DrawGridMap(); };
    pages.LoadPointLabelsMap = [&map] { map.LoadPointLabelsMap(); };

    hooks.UpdateCorTable = [&mod](bool force) { mod.UpdateCorTable(force); };
    hooks.ModButtonHeld = [&mod] { return mod.ModButtonHeld(); };
    hooks.CalibrationTickUnderWay = [&run] { return run.TickUnderWay(); };
    hooks.CalibrationReadsLive = [&run] { return run.Ticking(); };
    hooks.AbortCalibration = [&run] { run.Abort(); };
    hooks.BlankTaraReading = [page = c.page.get()] { page->BlankReading(); };
    hooks.VisualizzaPuntoInjTimeMod = [&mod] { mod.VisualizzaPuntoInjTimeMod(); };
    hooks.ShowModLimits = [&mod] { mod.ShowModLimits(); };

    MapPage& mapPage = *c.mapPage;
    pages.LayoutMapPage = [&mapPage] { mapPage.LayoutMapPage(); };
    hooks.VisualizzaPuntoInjTimeMap = [&mapPage] { mapPage.VisualizzaPuntoInjTimeMap(); };
    hooks.ShowRpmBand = [&mapPage] { mapPage.ShowRpmBand(); };
    hooks.RefreshMapAcq = [&mapPage](bool onModChart) { mapPage.RefreshMapAcq(onModChart); };
    // The calibration limits are refreshed before each map sample is drawn, so the sample is drawn
    // against current limits.
    hooks.DrawMapSample = [&mapPage, &run] {
        run.RefreshTaraLimits();
        mapPage.DrawMapSample();
    };

    // Binds the two buttons by their control names to the run's click handlers.
    ConnectClicks<TaraRun>(window, window, run,
                           {{"CmdCalStart", &TaraRun::CmdCalStart_Click},
                            {"CmdCalCancel", &TaraRun::CmdCalCancel_Click}});

    // Any refused parameter names are joined with commas into one warning box; an empty list shows
    // nothing.
    const QStringList refused = RefuseUnsafeTaraParams(ctx.TaraParams);
    if (!refused.isEmpty()) {
        support::MsgBox(
            support::Text(support::ProgramText::CalibrationParamsUnsafe).arg(refused.join(", ")),
            support::vbExclamation, ctx.Texts.AppTitle);
    }
}

} // namespace calibration
