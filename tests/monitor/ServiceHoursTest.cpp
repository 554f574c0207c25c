// The service-hours window: the counters as last read, and Erase.

#include "LiveWindowRig.h"

#include "ecudata/BreakCheck.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuModel.h"
#include "monitor/FrmService.h"

#include <QGroupBox>

namespace monitor_test {
namespace {

TEST(ServiceHours, NumbersWithAPointAndALeadingBlank) {
    EXPECT_EQ(monitor::HoursText(123.5), " 123.5");
    EXPECT_EQ(monitor::HoursText(0), " 0");
    EXPECT_EQ(monitor::HoursText(-1), "-1");
}

class ServiceHoursTest : public LiveWindowRig {};

TEST_F(ServiceHoursTest, ShowsTheReadHoursOnlyAndEraseAsksForTheReset) {
    // The counters are set before the window opens, but zone 2 is not yet marked read, so the
    // labels must still show no number.
    context->Images.Mem2Data.HoursGas = 123.5;
    context->Images.Mem2Data.HoursBenz = 7;
    Live().CmdService_Click();
    monitor::FrmService& service = Live().Service();
    EXPECT_FALSE(service.isHidden());
    EXPECT_EQ(service.GasHoursText, "Hours on gas:") << "from the dictionary";
    EXPECT_EQ(service.windowTitle(), context->Texts.AppTitle + " - " + app::ReleaseText);
    EXPECT_EQ(static_cast<QGroupBox&>(Widget("FrmTempo")).title(), "Running time");

    // Before zone 2 is read: no number, and the reset is no edit to take.
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas:");
    EXPECT_EQ(Text("LblTimePetrol"), "Hours on petrol:");
    EXPECT_FALSE(Widget("CmdErase").isEnabled());
    // Clicked while disabled, Erase must leave Mem2Write and the write countdown at 0.
    service.CmdErase_Click();
    EXPECT_EQ(context->Images.Mem2Write.HoursGas, 0) << "no edit";
    EXPECT_EQ(context->Requests.Mem2WriteCountdown, 0);

    // The window left open fills itself once zone 2 is read.
    EXPECT_TRUE(service.ReadWatch().isActive());
    // A tick before Blocks.SetRead(Mem2) changes nothing; only the tick after it fills the labels
    // and enables Erase.
    service.WatchZoneRead();
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas:");
    context->Images.Blocks.SetRead(ecudata::EditBlock::Mem2);
    service.WatchZoneRead();
    EXPECT_TRUE(service.ReadWatch().isActive()) << "it follows zone 2's reads while open";
    EXPECT_TRUE(Widget("CmdErase").isEnabled());
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas:  123.5");
    EXPECT_EQ(Text("LblTimePetrol"), "Hours on petrol:  7");
    // Erase puts -1.0 into both counters of Mem2Write and a countdown of 1, and sets the labels to
    // 0 with one blank, not a read value's two.
    service.CmdErase_Click();
    EXPECT_EQ(context->Images.Mem2Write.HoursGas, -1.0);
    EXPECT_EQ(context->Images.Mem2Write.HoursBenz, -1.0);
    EXPECT_EQ(context->Requests.Mem2WriteCountdown, 1.0);
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas: 0");
    EXPECT_EQ(Text("LblTimePetrol"), "Hours on petrol: 0");
    service.WatchZoneRead();
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas: 0") << "no read since: Erase's text stays";
    // After the close, the next tick must stop the watch timer.
    service.close();
    service.WatchZoneRead();
    EXPECT_FALSE(service.ReadWatch().isActive());
}

// Left open across a break (the cable moved to another vehicle), the window shows no hours
// until zone 2 is read from the ECU answering, then that ECU's.
TEST_F(ServiceHoursTest, OpenAcrossABreakShowsTheHoursOfTheEcuReadAfterIt) {
    ecudata::EcuImages& images = context->Images;
    images.Mem2Data.HoursGas = 123.5;
    images.Mem2Data.HoursBenz = 7;
    images.Blocks.SetRead(ecudata::EditBlock::Mem2);
    // Zone 2 is read and marked fresh before the window opens, so the first fill shows 123.5.
    images.Break.Fresh(ecudata::EditBlock::Mem2);
    Live().CmdService_Click();
    monitor::FrmService& service = Live().Service();
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas:  123.5");

    ecudata::EcuModel model = context->Model();
    // A break heard on a copy of the model must make the next tick drop the hours held and disable
    // Erase.
    ecudata::HearBreak(model, QByteArray());
    service.WatchZoneRead();
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas:") << "the hours held may be another ECU's";
    EXPECT_EQ(Text("LblTimePetrol"), "Hours on petrol:");
    EXPECT_FALSE(Widget("CmdErase").isEnabled());

    images.Mem2Data.HoursGas = 1234;
    images.Mem2Data.HoursBenz = 56;
    // New counters, marked fresh again, stand for zone 2 read from the ECU answering after the
    // break.
    images.Break.Fresh(ecudata::EditBlock::Mem2);
    service.WatchZoneRead();
    EXPECT_EQ(Text("LblTimeGas"), "Hours on gas:  1234");
    EXPECT_EQ(Text("LblTimePetrol"), "Hours on petrol:  56");
    EXPECT_TRUE(Widget("CmdErase").isEnabled());
}

} // namespace
} // namespace monitor_test
