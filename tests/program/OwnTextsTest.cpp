// The program's own messages have their English twice: in C++ and in the shipped
// dictionary, which the generator writes. Each section of the program must read the same
// in both, entry for entry, so that an edit cannot change one language's copy alone.

#include "support/OwnTexts.h"
#include "common/ShippedDictionary.h"
#include "program/Program.h"
#include "support/Lingue.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(OwnTexts, EverySectionReadsTheSameInTheShippedDictionary) {
    support::ClsLingue lingue;
    ASSERT_TRUE(testing_support::LoadShippedDictionary(lingue));

    QSet<QString> markers;
    for (const support::OwnSection* section : support::OwnSection::All()) {
        const QString& marker = section->Marker();
        markers.insert(marker);
        const QStringList& english = section->English();
        EXPECT_EQ(support::SectionTexts(lingue, marker, int(english.size())), english)
            << marker.toStdString();
        // The dictionary holds no entry more: the next is another section or the end.
        for (int entry = 0; entry <= lingue.UboundVoci(); ++entry) {
            if (lingue.VoceDizionario(0, qint16(entry)) == marker) {
                const QString after = lingue.VoceDizionario(0, qint16(entry + english.size() + 1));
                EXPECT_TRUE(after.isEmpty() || after.startsWith('['))
                    << marker.toStdString() << ": " << after.toStdString();
            }
        }
    }
    for (const char* marker :
         {"[ProgramTexts]", "[StartUpFiles]", "[Help]", "[CloseProgram]", "[CalibrationTexts]",
          "[CalibrationRun]", "[FirmwareUpdate]", "[EditModel]", "[ParamFileLoad]", "[PortOpen]"}) {
        EXPECT_TRUE(markers.contains(marker)) << marker;
    }
}

} // namespace
