#pragma once

// F1's guide handed to the desktop's opener, xdg-open, run as a program with the guide's
// path as its one argument (no shell). The opener's exit status tells whether a viewer
// took the file; it is read without holding up the window.

#include <QString>
#include <functional>

class QObject;

namespace app {

enum class GuideOpening { Opened, NoOpener, OpenerFailed };

// The desktop's opener the guide is handed to.
inline const QString GuideOpenerName = QStringLiteral("xdg-open");

// Starts the opener found on PATH and tells done once what became of it: NoOpener at
// once when there is none; OpenerFailed when it cannot start or ends with a failure;
// Opened when it ends well, or is still running after a few seconds (an opener that
// waits for its viewer), which is then left to run. The opener belongs to owner.
void OpenGuide(const QString& path, QObject& owner, std::function<void(GuideOpening)> done);

} // namespace app
