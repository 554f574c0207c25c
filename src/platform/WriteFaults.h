#pragma once

// Test switch: with LX735_TEST_FAIL_WRITES naming a folder, every write of a file below
// it fails as on a full disk (end-to-end tests where no small file system can be
// mounted): whole-file writes, copies and appends alike; naming a file, that file's
// writes fail. Without it nothing changes.

#include <QString>

namespace platform {

// True when the switch makes a write to the path fail.
bool WriteFailsForTest(const QString& path);

} // namespace platform
