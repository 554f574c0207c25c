#include "settings/ParamFileSend.h"

#include "app/EditTexts.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/Edits.h"
#include "ecudata/FuelMode.h"
#include "ecudata/ParamFile.h"
#include "ecudata/RequestServer.h"
#include "ecudata/UnfinishedUpdate.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"

#include <QDir>
#include <optional>
#include <utility>

namespace settings {

namespace {

constexpr int FuelStateChanging = 3;

void RedrawModel(const app::PageServices& pages) {
    pages.DrawRefLineMod();
    bool redraw = false;
    pages.PlottaMatricePuntiMod(redraw);
    pages.AggiornaStatoPuntoMod();
}

QString PlainCaption(const app::ProgramContext& ctx) {
    return ctx.Texts.AppTitle + " - " + app::ReleaseText;
}

// Only a file that the program and the ECU both hold whole is named.
QString FileCaption(const app::ProgramContext& ctx, const QString& path) {
    return PlainCaption(ctx) + " - [" + path + "]";
}

// The images take the file as the pages show them; nothing is sent.
void LoadOffLine(const QString& path, app::ProgramContext& ctx, const app::PageServices& pages) {
    pages.RefreshParamPages();
    ReadCompBlocks(path, ctx);
    pages.LoadEmulaFromParFile(path);
    ecudata::FixTblCor(ctx.Images);
    RedrawModel(pages);
}

QString NotWrittenMessage(const QString& path, const app::ProgramContext& ctx,
                          const QList<ecudata::ParamBlock>& blocks) {
    using app::LoadText;
    const auto text = [&ctx](LoadText entry) { return app::TextOf(ctx, entry); };
    QString message = text(LoadText::NotLoaded) + "\r\n" + QDir::toNativeSeparators(path) +
                      "\r\n\r\n" + text(LoadText::NotWritten);
    for (const ecudata::ParamBlock block : blocks) {
        message += "\r\n- " + app::BlockName(ctx, block);
    }
    return message + "\r\n\r\n" + text(LoadText::SendAgain);
}

// The ECU keeps what it took, unsaved; whether the whole file goes again is the
// installer's choice. True to send it again.
bool AskToSendAgain(const QString& path, app::ProgramContext& ctx,
                    const QList<ecudata::ParamBlock>& blocks) {
    const int answer =
        support::MsgBox(NotWrittenMessage(path, ctx, blocks),
                        support::vbYesNo | support::vbExclamation, ctx.Texts.AppTitle);
    ctx.Comm().LoadWDogSend();
    return answer == support::vbYes;
}

// The flash save's end: the caption, and what a file saved whole settles. Awaited at
// once by the send, whose frame holds what it refers to.
support::Task<void> SaveEnded(const QString& path, bool saved, app::ProgramContext& ctx,
                              const CaptionSetter& setCaption) {
    if (saved) {
        // An update's backup sent whole: its set is in an ECU again.
        ecudata::ClearUnfinishedUpdateIfSent(ctx.AppFolder, path);
    }
    // Switched to petrol by this try or by an earlier one that failed.
    if (saved && ctx.ParamFileSwitchedFuel) {
        ecudata::EcuModel model = ctx.Model();
        support::Task<void> back = ecudata::SwitchFuelModeTask(ctx.Comm(), model);
        co_await std::move(back);
    }
    setCaption(saved ? FileCaption(ctx, path) : PlainCaption(ctx));
}

// A send cut by a break (breaks: the check's count when it began): the link lost, a break
// begun and not yet heard, or one heard during the send. Asked about now, the question would
// come back at every try while nothing answers; it waits for the ECU that answers next.
bool CutByBreak(const app::ProgramContext& ctx, quint64 breaks) {
    const comm::ClsComm& link = *ctx.ObjComm;
    const bool up = link.ComState() == comm::COM_READY || link.ComState() == comm::COM_WAIT_REPLY;
    return !up || link.BreakPending() || ctx.Images.Break.serial != breaks;
}

// After the send: the flash save once every block is in (its reply is taken by a later
// call), the question after a load that is not whole. True when the file is done with.
bool Conclude(const QString& path, const ecudata::ParamFileLoad& load, quint64 breaks,
              app::ProgramContext& ctx, const app::PageServices& pages,
              const CaptionSetter& setCaption) {
    if (!load.read) {
        return true; // refused, and the installer told: nothing changed
    }
    comm::ClsComm& link = ctx.Comm();
    if (link.ComState() == comm::COM_STOP) {
        LoadOffLine(path, ctx, pages);
        setCaption(FileCaption(ctx, path));
        // Named while off-line; one queued for the ECU is told as not sent once back.
        ctx.OffLineFile = path;
        ctx.OffLineFileUnsent = ctx.ParamFileQueuedOnLine;
        return true;
    }
    ctx.OffLineFile.clear();
    if (!load.Complete()) {
        setCaption(PlainCaption(ctx));
        if (CutByBreak(ctx, breaks)) {
            ctx.ParamFileResend =
                app::ProgramContext::ResendQuestion{path, breaks, load.notWritten};
            return false;
        }
        return !AskToSendAgain(path, ctx, load.notWritten);
    }
    ecudata::FixTblCor(ctx.Images);
    RedrawModel(pages);
    // A save that fails keeps the file queued: it is sent again whole.
    if (!ecudata::SendSaveFlashLater(link, ctx.ParamFileSave)) {
        setCaption(PlainCaption(ctx)); // as a save that failed is told
        return false;
    }
    ctx.ParamFileSavePath = path;
    return false;
}

} // namespace

void ReadCompBlocks(const QString& path, app::ProgramContext& ctx) {
    QString error;
    const std::optional<ecudata::ParamFileData> data =
        ecudata::ReadParamFile(path, ctx.Scale, error);
    if (!data) {
        return;
    }
    for (std::size_t t = 0; t < ecudata::CompTables.size(); ++t) {
        const ecudata::CompTblInfo& info = ecudata::CompTables[t];
        if (!data->comp[t].isEmpty() &&
            ecudata::CompTblFromBytes(data->comp[t], info.form,
                                      ecudata::CompTable(ctx.Images, info.id))) {
            // The file replaces the table: edits made before it go.
            ecudata::EcuModel model = ctx.Model();
            ecudata::DropEdits(model, ecudata::CompBlock(info.id));
            ctx.Images.Blocks.SetRead(ecudata::CompBlock(info.id));
        }
    }
    ++ctx.Images.CompTblReads;
}

support::Task<bool> FileParametriInvia(QString path, app::ProgramContext& ctx,
                                       const app::PageServices& pages, CaptionSetter setCaption) {
    comm::ClsComm& link = ctx.Comm();
    // The flash save sent by an earlier call first. One that failed because the link was
    // stopped (OFFLINE) leaves the file to be loaded off-line below, as a file queued then
    // is; one that failed on line is sent again whole at the next call.
    if (ctx.ParamFileSave.Sent()) {
        const std::optional<bool> saved = ctx.ParamFileSave.Take(link);
        if (!saved) {
            co_return false; // still awaited
        }
        const QString savedPath = std::exchange(ctx.ParamFileSavePath, QString());
        support::Task<void> ended = SaveEnded(savedPath, *saved, ctx, setCaption);
        co_await std::move(ended);
        if (*saved) {
            ctx.ParamFileSwitchedFuel = false;
        }
        // A file queued while the save was awaited is sent at the next call.
        if (savedPath != path || *saved || link.ComState() != comm::COM_STOP) {
            co_return *saved&& savedPath == path;
        }
    }
    // The question of a send cut by a break, now that the ECU answering is identified: Yes
    // keeps the file queued for it (sent once it is compared), No drops it.
    if (ctx.ResendWaits() && link.ComState() != comm::COM_STOP) {
        const QList<ecudata::ParamBlock> notWritten = ctx.ParamFileResend->notWritten;
        ctx.ParamFileResend.reset();
        co_return !AskToSendAgain(path, ctx, notWritten);
    }
    const quint64 breaks = ctx.Images.Break.serial;
    ecudata::EcuModel model = ctx.Model();
    if (ctx.Images.Mem2Data.FuelState == FuelStateChanging) {
        support::Task<void> toPetrol = ecudata::SwitchFuelModeTask(link, model);
        co_await std::move(toPetrol);
        ctx.ParamFileSwitchedFuel = true;
    }
    support::Task<ecudata::ParamFileLoad> send =
        ecudata::SendParamFileTask(path, link, model, ctx.ParamNoSend);
    const ecudata::ParamFileLoad load = co_await std::move(send);
    ctx.Requests.RefreshPending = true;
    const bool done = Conclude(path, load, breaks, ctx, pages, setCaption);
    if (done) {
        ctx.ParamFileSwitchedFuel = false;
    }
    co_return done;
}

} // namespace settings
