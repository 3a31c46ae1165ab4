// The Q-Wire control page driven through its widgets against the simulated device.
#include "GuiTestSupport.h"
#include "gui/CKelPage01.h"
#include "gui/CLS3100Sheet.h"
#include "sim/TargetDevice.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace lk::test {
namespace {

// Fills the page's fields by typing, as a user does, and presses its buttons.
class PageDriver {
public:
    // Finds the page once, as the sheet's CKelPage01 child; every other method looks up its named
    // widget again on each call.
    explicit PageDriver(CLS3100Sheet& sheet) : page_(sheet.findChild<CKelPage01*>()) {}

    // Clearing first makes the typed text replace what was there. keyClicks sends one key event
    // per character, so the field's own input handling, such as turning lower case into upper
    // case, runs as it would for a user.
    void Type(const char* field, const char* text) {
        auto* edit = Child<QLineEdit>(page_, field);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    QString Text(const char* field) { return Child<QLineEdit>(page_, field)->text(); }
    void Click(const char* name) { Child<QAbstractButton>(page_, name)->click(); }

    // A width button is clicked on every call, the 8-bit one when wide is false, so a width chosen
    // by an earlier call never carries over.
    void Write(const char* address, const char* data, bool wide = false) {
        Click(wide ? "write16Bit" : "write8Bit");
        Type("writeAddress", address);
        Type("writeData", data);
        Click("writeButton");
    }
    // Returns the readData text after the click, so the result is what the page shows rather than
    // the device register.
    QString Read(const char* address, bool wide = false) {
        Click(wide ? "read16Bit" : "read8Bit");
        Type("readAddress", address);
        Click("readButton");
        return Text("readData");
    }

private:
    CKelPage01* page_;
};

using QWireControlPage = ProgramTest;

TEST_F(QWireControlPage, WritesAndReadsReachTheDeviceOnTheSelectedHeader) {
    // Two standard devices, one per header, so each write can be told apart by where it lands.
    SetKit("header1=standard,header2=standard");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        PageDriver page(sheet);
        sim::TargetDevice& device1 = Kit()->Device(1);
        sim::TargetDevice& device2 = Kit()->Device(2);

        page.Write("11", "55");
        EXPECT_EQ(device1.Register(0x11), 0x55);
        page.Write("12", "ABCD"); // an 8-bit write sends the low byte
        EXPECT_EQ(device1.Register(0x12), 0xCD);
        page.Write("17", "7", true);
        EXPECT_EQ(device1.Register(0x17), 0x0007);
        page.Write("1", "3C"); // one digit addresses $01
        EXPECT_EQ(device1.Register(0x01), 0x3C);
        // $13 has not been written and shows 0x88, the value the reset test expects at power on.
        EXPECT_EQ(page.Read("13"), "88");
        EXPECT_EQ(page.Read("E1"), "55"); // read-back of $11
        // A 16-bit read shows four digits, zero padded, so 0x0007 becomes "0007".
        EXPECT_EQ(page.Read("17", true), "0007");
        page.Write("14", "a"); // typed lower case becomes upper case
        EXPECT_EQ(page.Text("writeData"), "A");
        // The 8-bit read pads 0x0A to two digits.
        EXPECT_EQ(page.Read("14"), "0A");

        // From here commands go to device 2, while device 1 keeps its $11 of 0x55.
        page.Click("header2");
        EXPECT_EQ(sheet.SelectedHeader(), 2);
        page.Write("11", "22");
        EXPECT_EQ(device2.Register(0x11), 0x22);
        EXPECT_EQ(device1.Register(0x11), 0x55);
        // Device 2's $17 was never written, so it reads 0x2020 rather than the 0x0007 written to
        // device 1.
        EXPECT_EQ(page.Read("17", true), "2020");
        page.Click("header1");
        EXPECT_EQ(sheet.SelectedHeader(), 1);
        EXPECT_EQ(page.Read("11"), "55");
    });
    // No message box may appear anywhere in the run.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(QWireControlPage, RefusedTextsShowTheirMessageAndSendNothing) {
    const struct {
        const char* button;
        const char* address;
        const char* data;
        const char* message;
    } cases[] = {
        {"writeButton", "", "12", "Error - A null register address is not valid"},
        {"writeButton", "G1", "12", "Error - Register address must be hexadecimal"},
        {"writeButton", "1 ", "12", "Error - Register address must be hexadecimal"},
        {"writeButton", "11", "", "Error - Null register data is not valid"},
        {"writeButton", "11", "12X", "Error - Register data must be hexadecimal"},
        {"readButton", "", "", "Error - A null register address is not valid"},
        {"readButton", "-1", "", "Error - Register address must be hexadecimal"},
    };
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        PageDriver page(sheet);
        // A first read leaves "00" in readData from $11, which is 0 at power on, so each case can
        // check that a refused read never changed it.
        page.Read("11");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.button) + " '" + c.address + "' '" + c.data + "'");
            // Cleared per case so each case expects exactly one box, showing its own error.
            boxes.shown.clear();
            const bool read = std::string(c.button) == "readButton";
            page.Type(read ? "readAddress" : "writeAddress", c.address);
            // Read cases type an empty data text, which does not matter because a read checks only
            // the address.
            page.Type("writeData", c.data);
            page.Click(c.button);
            EXPECT_EQ(boxes.shown, std::vector<RecordedMessage>{ErrorMessage(c.message)});
            // $11 staying 0 shows that no refused write reached the device.
            EXPECT_EQ(Kit()->Device(1).Register(0x11), 0);
            EXPECT_EQ(page.Text("readData"), "00");
        }
    });
}

TEST_F(QWireControlPage, ResetsBringTheDeviceBackToPowerOnValues) {
    // A standard device and a plus4 device, so each reset is seen on both kinds.
    SetKit("header1=standard,header2=plus4");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        PageDriver page(sheet);
        sim::TargetDevice& device1 = Kit()->Device(1);
        sim::TargetDevice& device2 = Kit()->Device(2);
        // Moves $11 and $13 away from their power-on values on both devices and ends with header 2
        // selected. The ASSERTs return only from the lambda, not from the test.
        const auto scribble = [&] {
            for (const char* header : {"header1", "header2"}) {
                page.Click(header);
                page.Write("11", "5A");
                page.Write("13", "01");
            }
            ASSERT_EQ(device1.Register(0x11), 0x5A);
            ASSERT_EQ(device2.Register(0x11), 0x5A);
        };
        // Power-on values are 0x00 in $11 and 0x88 in $13; otherwise the values scribble wrote
        // must remain.
        const auto expectPowerOn = [](sim::TargetDevice& device, bool powerOn) {
            EXPECT_EQ(device.Register(0x11), powerOn ? 0x00 : 0x5A);
            EXPECT_EQ(device.Register(0x13), powerOn ? 0x88 : 0x01);
        };
        // Each reset must restore only the selected header's device and leave the other one as
        // written.
        for (const char* reset : {"generalResetButton", "hardwareResetButton"}) {
            SCOPED_TRACE(reset);
            scribble();
            page.Click("header2");
            page.Click(reset);
            expectPowerOn(device2, true);
            expectPowerOn(device1, false);
            scribble();
            page.Click("header1");
            page.Click(reset);
            expectPowerOn(device1, true);
            expectPowerOn(device2, false);
        }
    });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(QWireControlPage, FailedCommandsShowTheErrorOnceAndEndTheProgram) {
    // Each case names the frame on which the simulated link is made to fail and the page action
    // that sends that frame.
    const struct {
        const char* name;
        std::vector<std::uint8_t> failingFrame;
        std::function<void(PageDriver&)> act;
    } cases[] = {
        {"write", {0x7E, 0x02, 0x11}, [](PageDriver& page) { page.Write("11", "01"); }},
        {"16-bit write", {0x7E, 0x03, 0x17}, [](PageDriver& page) { page.Write("17", "1", true); }},
        {"read", {0x7E, 0x04, 0x11}, [](PageDriver& page) { page.Read("11"); }},
        {"gen. reset",
         {0x7E, 0x02, 0x10},
         [](PageDriver& page) { page.Click("generalResetButton"); }},
        // The line goes low, then the link fails: the line is not raised again.
        {"hw reset",
         {0x7E, 28, 2, 0x00, 0x00},
         [](PageDriver& page) { page.Click("hardwareResetButton"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCommunicationFailureEndsProgram(c.failingFrame, [&](CLS3100Sheet& sheet) {
            PageDriver page(sheet);
            c.act(page);
        });
    }
}

} // namespace
} // namespace lk::test
