#pragma once

namespace support {
class ClsLingue;
}

namespace testing_support {

// Loads the dictionary the program ships (language 0 current); true when it read whole.
bool LoadShippedDictionary(support::ClsLingue& lingue);

} // namespace testing_support
