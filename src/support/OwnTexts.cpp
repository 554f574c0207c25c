/*
 * Keeps a registry of every OwnSection built: each constructor appends itself to one
 * function-local list, which All() returns. Texts() looks up its entries by marker through
 * SectionTexts.
 */
#include "support/OwnTexts.h"

#include "support/Lingue.h"

namespace support {

namespace {

QList<const OwnSection*>& Sections() {
    static QList<const OwnSection*> sections;
    return sections;
}

} // namespace

OwnSection::OwnSection(QString marker, QStringList english)
    : marker_(std::move(marker)), english_(std::move(english)) {
    Sections().append(this);
}

QStringList OwnSection::Texts(const ClsLingue& lingue) const {
    return SectionTexts(lingue, marker_, english_);
}

const QList<const OwnSection*>& OwnSection::All() {
    return Sections();
}

} // namespace support
