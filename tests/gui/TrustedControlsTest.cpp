// What the user can trust in the real window: nothing is written that was not asked for (Enter,
// the mouse wheel, Escape), the controls show what the board and the device hold, and the
// dialogs stand where they can be seen.
#include "RegisterPageDriver.h"
#include "gui/CBootProgressDialog.h"
#include "gui/CIntroDlg.h"
#include "gui/CKelPage01.h"
#include "gui/CLS3100Sheet.h"
#include "gui/ProgramEnd.h"
#include "gui/RegisterFieldGroup.h"
#include "sim/TargetDevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

namespace lk::test {
namespace {

constexpr std::uint8_t kRxGain = 0x16;
constexpr std::size_t kLnaGain = 1;
constexpr std::size_t kQOffset = 0;
constexpr std::size_t kIntermodulation = 0;
constexpr std::uint8_t kRxControl = 0x12;
constexpr std::size_t kStepDoubler = 4;

// One wheel step down over the middle of the widget, as the mouse sends it. False when the
// widget left the event to its parents.
bool WheelOver(QWidget* widget) {
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

using TrustedControls = ProgramTest;

TEST_F(TrustedControls, EnterInTheReadFieldOnlyReads) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        Kit()->Device(1).Write(0x11, 0x5A, 1);
        auto* page = sheet.findChild<CKelPage01*>();
        sheet.Tabs().setCurrentWidget(page);
        auto* address = Child<QLineEdit>(page, "readAddress");
        address->setFocus();
        QTest::keyClicks(address, QStringLiteral("11"));
        QTest::keyClick(address, Qt::Key_Return);
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text; // no Write attempted
        EXPECT_EQ(Child<QLineEdit>(page, "readData")->text(), QStringLiteral("5A"));

        // In the write group Enter writes.
        auto* writeAddress = Child<QLineEdit>(page, "writeAddress");
        QTest::keyClicks(writeAddress, QStringLiteral("14"));
        QTest::keyClicks(Child<QLineEdit>(page, "writeData"), QStringLiteral("21"));
        QTest::keyClick(Child<QLineEdit>(page, "writeData"), Qt::Key_Return);
        EXPECT_EQ(Kit()->Device(1).Register(0x14), 0x21);
        for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
            if (button->window() == &sheet) { // the sheet's own, not its dialogs'
                EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
            }
        }
    });
}

TEST_F(TrustedControls, TheWheelChangesNothingThatHasNoFocus) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(1);
        RegisterPageDriver page(sheet);
        Child<QCheckBox>(&sheet, "autoWriteBox")->click();
        const std::uint8_t clock = Kit()->QWireClockValue();
        auto* lnaGain = sheet.findChild<QComboBox*>(FieldControlName(kRxGain, kLnaGain));
        auto* clockSelector = Child<QComboBox>(&sheet, "clockSelector");
        QSlider* offset = page.Slider(0x13, kQOffset);
        for (int step = 0; step < 2; ++step) {
            WheelOver(lnaGain);
            WheelOver(clockSelector);
            WheelOver(offset);
        }
        EXPECT_EQ(lnaGain->currentIndex(), 0);
        EXPECT_EQ(offset->value(), 7);
        EXPECT_EQ(Kit()->Device(1).Register(kRxGain), 0x00) << "written by the wheel";
        EXPECT_EQ(Kit()->QWireClockValue(), clock) << "clock changed by the wheel";
    });
}

// The wheel that an unfocused list passes on scrolls the page it stands on. (Qt hands only
// the mouse's own wheel events on to the parents, so the page gets one of its own here.)
TEST_F(TrustedControls, TheWheelOverAnUnfocusedListScrollsThePage) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(1);
        // Low enough that the page must scroll; laid out now, without turning the event loop.
        sheet.resize(sheet.width(), sheet.minimumSizeHint().height());
        sheet.layout()->activate();
        auto* page = sheet.Tabs().currentWidget()->findChild<QScrollArea*>();
        ASSERT_NE(page, nullptr);
        QScrollBar* scroll = page->verticalScrollBar();
        ASSERT_GT(scroll->maximum(), 0) << "the page does not need to scroll";
        auto* lnaGain = sheet.findChild<QComboBox*>(FieldControlName(kRxGain, kLnaGain));
        EXPECT_FALSE(WheelOver(lnaGain)) << "the list kept the wheel";
        EXPECT_EQ(lnaGain->currentIndex(), 0);
        WheelOver(page->viewport());
        EXPECT_GT(scroll->value(), 0) << "the page did not scroll";
    });
}

TEST_F(TrustedControls, EscapeLeavesTheSheetOpen) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(ProgramEndRequested());
    });
}

TEST_F(TrustedControls, TheSelectorAndTheIntroductionShowTheClockTheBoardRunsAt) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        auto* selector = Child<QComboBox>(&sheet, "clockSelector");
        EXPECT_EQ(Kit()->QWireClockValue(), 50);
        EXPECT_EQ(selector->currentText(), QStringLiteral("5MHz"));
        EXPECT_FALSE(selector->isEditable()) << "typed text could stand there";
        CIntroDlg intro(&sheet);
        QStringList texts;
        for (const QLabel* label : intro.findChildren<QLabel*>()) {
            texts.push_back(label->text());
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("Q-WIRE Frequency set to 5MHz by default")))
            << texts.join('|').toStdString();
    });
}

// After a commit the text beside a slider shows what the register field holds.
TEST_F(TrustedControls, SliderTextsShowTheHeldValueAfterACommit) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(1);
        RegisterPageDriver page(sheet);
        page.Type(0x13, kQOffset, QStringLiteral("30")); // the step is 25
        EXPECT_EQ(page.Text(0x13, kQOffset), QStringLiteral("30")) << "changed while typing";
        page.Write(0x13);
        EXPECT_EQ(page.Text(0x13, kQOffset), QStringLiteral("25"));

        page.SetCheck(kRxControl, kStepDoubler, true);
        // Typed key by key: "-35" puts the slider at -50 mV, "-351" lies beyond the range.
        page.Type(0x13, kQOffset, QStringLiteral("-351"));
        EXPECT_EQ(page.Text(0x13, kQOffset), QStringLiteral("-351"));
        QTest::keyClick(sheet.findChild<QLineEdit*>(FieldTextName(0x13, kQOffset)), Qt::Key_Return);
        EXPECT_EQ(page.Text(0x13, kQOffset), QStringLiteral("-50"));
        page.SetCheck(kRxControl, kStepDoubler, false);
        EXPECT_EQ(page.Text(0x13, kQOffset), QStringLiteral("-25"));

        page.Type(0x14, kIntermodulation, QStringLiteral("99"));
        page.Write(0x14);
        EXPECT_EQ(page.Text(0x14, kIntermodulation), QStringLiteral("63"));
        EXPECT_EQ(Kit()->Device(1).Register(0x14), 63);
    });
}

// An empty header reads all ones: Read Reg says so instead of showing a locked PLL. The
// frequency fields take nothing but a decimal number.
TEST_F(TrustedControls, RegisterPage2ShowsOnlyWhatTheDeviceHolds) {
    SetKit("header1=none");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(2);
        RegisterPageDriver page(sheet);
        page.Click("readRegButton");
        EXPECT_EQ(boxes.shown, std::vector<RecordedMessage>{
                                   ErrorMessage("Error - No device answers on Q-WIRE header 1")});
        EXPECT_EQ(page.Page2Text("ldSynth"), QStringLiteral(" "));

        auto* required = Child<QLineEdit>(&sheet, "requiredFrequency");
        required->clear();
        QTest::keyClicks(required, QStringLiteral("0x380"));
        EXPECT_EQ(required->text(), QStringLiteral("0380"));
        required->clear();
        QTest::keyClicks(required, QStringLiteral("12,5"));
        EXPECT_EQ(required->text(), QStringLiteral("125"));
    });
}

// The progress dialog belongs to the sheet: the window manager keeps it above, centred on it.
TEST_F(TrustedControls, TheProgressDialogStandsOverTheSheet) {
    CLS3100Sheet sheet;
    auto* progress = sheet.findChild<CBootProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->parentWidget(), &sheet);
    EXPECT_TRUE(progress->isWindow());
    sheet.setGeometry(100, 100, 900, 600);
    sheet.show();
    progress->Open();
    QApplication::processEvents();
    ASSERT_TRUE(progress->isVisible());
    ASSERT_NE(progress->windowHandle(), nullptr);
    EXPECT_EQ(progress->windowHandle()->transientParent(), sheet.windowHandle());
    const QPoint offCentre = progress->frameGeometry().center() - sheet.frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 20) << offCentre.x() << "," << offCentre.y();
    progress->Close();
    sheet.hide();
}

// Where the screen has the room (the test's screen is 800x600), the sheet opens large enough
// for every page added once the device is known: Reg 2 and the script page need no scrolling.
TEST_F(TrustedControls, ThePagesNeedNoScrollingWhereTheScreenHasRoom) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        ASSERT_EQ(sheet.Tabs().count(), 4);
        for (const int tab : {0, 2, 3}) {
            sheet.Tabs().setCurrentIndex(tab);
            sheet.layout()->activate();
            const auto* area = sheet.Tabs().currentWidget()->findChild<QScrollArea*>();
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->verticalScrollBar()->maximum(), 0)
                << sheet.Tabs().tabText(tab).toStdString() << " scrolls in a sheet of "
                << sheet.width() << "x" << sheet.height();
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                << sheet.Tabs().tabText(tab).toStdString();
        }
    });
}

// The whole window, its own row included, fits 1366x768 at 100% and 1920x1080 at 200%
// (960x540 logical pixels), less a window manager's frame and a panel.
TEST_F(TrustedControls, TheSheetFitsSmallScreens) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        const QSize least = sheet.minimumSizeHint().expandedTo(sheet.minimumSize());
        EXPECT_LE(least.width(), 960 - 16);
        EXPECT_LE(least.height(), 540 - 48 - 32);
        for (int i = 0; i < sheet.Tabs().count(); ++i) {
            EXPECT_NE(sheet.Tabs().widget(i)->findChild<QScrollArea*>(), nullptr)
                << "page " << i << " cannot scroll";
        }
        sheet.resize(least);
        QApplication::processEvents();
        const auto* close = Child<QPushButton>(&sheet, "closeButton");
        EXPECT_TRUE(sheet.rect().contains(QRect(close->mapTo(&sheet, QPoint()), close->size())));
    });
}

} // namespace
} // namespace lk::test
