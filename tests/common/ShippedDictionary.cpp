/*
 * Copies the shipped dictionary into a temporary tree with a current-language file holding 0, then
 * loads it from there and reports whether it read whole.
 */
#include "common/ShippedDictionary.h"

#include "common/TempTree.h"
#include "support/Lingue.h"

namespace testing_support {

bool LoadShippedDictionary(support::ClsLingue& lingue) {
    TempTree tree;
    tree.Write("LNG/M3.diz", ReadFixture(LX735_SOURCE_DATA_DIR "/LNG/M3.diz"));
    tree.Write("LNG/M3.con", "0\r\n");
    lingue.PathDizionario(tree.Path("LNG/M3.diz"));
    lingue.PathAttualeLingua(tree.Path("LNG/M3.con"));
    return lingue.LoadDizionario().dictionaryWhole;
}

} // namespace testing_support
