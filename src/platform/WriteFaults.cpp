/*
 * Decides whether a write under the folder named by LX735_TEST_FAIL_WRITES should fail.
 */
#include "platform/WriteFaults.h"

#include <QDir>

namespace platform {

bool WriteFailsForTest(const QString& path) {
    const QString folder = qEnvironmentVariable("LX735_TEST_FAIL_WRITES");
    if (folder.isEmpty()) {
        return false;
    }
    const QString named = QDir::cleanPath(folder);
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // Example: folder "/tmp/full/" cleans to "/tmp/full"; "/tmp/full/a" matches, "/tmp/fuller/a"
    // does not.
    return target == named || target.startsWith(named + u'/');
}

} // namespace platform
