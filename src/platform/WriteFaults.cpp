#include "platform/WriteFaults.h"

#include <QDir>

namespace platform {

bool WriteFailsForTest(const QString& path) {
    const QString folder = qEnvironmentVariable("LX735_TEST_FAIL_WRITES");
    if (folder.isEmpty()) {
        return false;
    }
    const QString below = QDir::cleanPath(folder) + u'/';
    return QDir::cleanPath(QDir(path).absolutePath()).startsWith(below);
}

} // namespace platform
