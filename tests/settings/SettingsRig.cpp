/*
 * Runs the main window with its live displays and the Configuration page against the simulated
 * ECU, and gives tests helpers to connect, choose combo entries, wait for zone writes to be read
 * back, drop pending edits, format bytes and run a one-shot action inside a wait. The constructor
 * hands LiveWindowRig a callback that builds the page and hooks the parameter-file send onto the
 * monitor. It also wraps the time source's pump handler, so each pump first runs any queued
 * one-shot action and then the timers. The destructor releases the page before the window rig is
 * torn down.
 */
#include "SettingsRig.h"

#include "common/Wait.h"
#include "ecudata/Edits.h"
#include "settings/ParamFileSend.h"

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace settings_test {

SettingsRig::SettingsRig()
    : LiveWindowRig([this] {
          // PageHolder is a base listed before LiveWindowRig, so page already exists when
          // LiveWindowRig runs this callback.
          page = std::make_unique<settings::ConfigPage>(*context, *window, services);
          monitor->hooks.FileParametriInvia = [this](const QString& path) {
              return settings::FileParametriInvia(
                  path, *context, services,
                  [this](const QString& c) { window->setWindowTitle(c); });
          };
      }) {
    // The old handler is copied and captured by value; the new handler then calls that copy rather
    // than itself.
    const std::function<void()> timers = time.onPump;
    time.onPump = [this, timers] {
        if (once_) {
            // Moving the action out and clearing it before the call lets the action queue another
            // one for a later pump, and a pump nested inside it cannot run it twice.
            const std::function<void()> action = std::move(once_);
            once_ = nullptr;
            action();
        }
        timers();
    };
}

SettingsRig::~SettingsRig() {
    // Base destructors run after this body, so the page is released while the window and context
    // it was built on still exist.
    page.reset();
}

void SettingsRig::Connect() {
    StartTimers();
    ASSERT_TRUE(WaitFor(
        [this] {
            const ecudata::EcuRequests& r = context->Requests;
            return r.FirmwareOk && !r.FirstReadPending && !r.RefreshPending &&
                   !context->Images.Mem3Changed && Combo("CmbSwtchTemp").currentIndex() >= 0;
        },
        60s))
        << "identified, read and shown";
}

void SettingsRig::Choose(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text);
    // An ASSERT here returns only from this helper; the caller goes on, with the test already
    // marked failed.
    ASSERT_GE(index, 0) << combo.objectName().toStdString() << " has no " << text.toStdString();
    combo.setCurrentIndex(index);
}

bool SettingsRig::WrittenAndReadBack() {
    return WaitFor(
        [this] {
            const ecudata::EcuRequests& r = context->Requests;
            return r.Mem3WriteCountdown == 0 && r.Mem2WriteCountdown == 0 && !r.ReqWriteMem3 &&
                   !r.ReqWriteMem2 && !r.ReqReadMem3 && !r.ReqReadMem2 && r.InjSetMode == 0;
        },
        60s);
}

void SettingsRig::DropZoneEdits() {
    ecudata::EcuModel model = context->Model();
    ecudata::DropEdits(model, ecudata::EditBlock::Mem2);
    ecudata::DropEdits(model, ecudata::EditBlock::Mem3);
}

QString SettingsRig::Hex(const QByteArray& bytes, int offset, int count) const {
    // For example, bytes 0A FF 10 with offset 1 and count 2 give "FF 10"; mid() clamps a range
    // past the end.
    return QString::fromLatin1(bytes.mid(offset, count).toHex(' ').toUpper());
}

void SettingsRig::AtNextPump(const std::function<void()>& action) {
    // Only one action is held: a second call before the pump replaces the first.
    once_ = action;
}

} // namespace settings_test
