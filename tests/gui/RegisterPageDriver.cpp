/*
 * Gives the register-page tests three helpers that share no state with each other.
 * RegisterPageTest runs a parameterised test on its kit variant. RegisterPageDriver finds a page's
 * controls by register address and field index, or by object name, and works them the way a user
 * would. RecordingLink wraps the simulated driver table so that every register frame passed to
 * FT_Write is parsed into a SentFrame while recording is on. Tests call Start before the action
 * and Stop after it, then compare the frames with Write8/Write16/Read8/Read16 values.
 */
#include "RegisterPageDriver.h"

#include "board/CLK3100Brd.h"
#include "gui/RegisterFieldGroup.h"
#include "link/SimDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <mutex>

namespace lk::test {

// Names each instance after the text that follows '=', so "header1=plus4" becomes "plus4".
std::string VariantName(const testing::TestParamInfo<KitVariant>& info) {
    return QString::fromLatin1(info.param.kit).section('=', 1).toStdString();
}

void RegisterPageTest::SetUp() {
    // The base set-up runs first, so the variant's kit is chosen only after the program fixture
    // exists.
    ProgramTest::SetUp();
    SetKit(GetParam().kit);
}

void RegisterPageTest::RunOn(const DriverTable& driver,
                             const std::function<void(CLS3100Sheet&)>& act) {
    CLS3100Sheet sheet(&driver);
    Scenario scenario;
    // The step waits until the sheet reports running. It then runs the test's action and clicks
    // Close, which lets RunProgram return.
    scenario.When(
        "the program is running", [&] { return sheet.Running(); },
        [&] {
            act(sheet);
            Child<QPushButton>(&sheet, "closeButton")->click();
        });
    RunProgram(sheet, scenario);
    // An empty failure text means no step failed. PendingStep names the step that was never
    // reached when the program stopped early.
    EXPECT_EQ(scenario.Failure(), "");
    EXPECT_TRUE(scenario.Finished()) << "stopped before: " << scenario.PendingStep();
}

// Uses the first two shown register pages. If dynamic_cast finds the wrong type it yields null,
// and the delegated constructor reports that as a non-fatal failure.
RegisterPageDriver::RegisterPageDriver(CLS3100Sheet& sheet)
    : RegisterPageDriver(dynamic_cast<CRegisterPage1*>(sheet.ShownRegisterPages()[0]),
                         dynamic_cast<CRegisterPage2*>(sheet.ShownRegisterPages()[1])) {}

RegisterPageDriver::RegisterPageDriver(CRegisterPage1* page1, CRegisterPage2* page2)
    : page1_(page1), page2_(page2) {
    EXPECT_NE(page1_, nullptr);
    EXPECT_NE(page2_, nullptr);
}

bool RegisterPageDriver::Plus() const {
    // The form comes from page 1's state, so a driver built on the Plus pair answers true whatever
    // variant is running.
    return page1_->State().form == device::PageForm::Plus;
}

QWidget* RegisterPageDriver::Field(std::uint8_t address, std::size_t field) {
    // Register 0x25 is the only address whose fields live on page 2. Every other address is looked
    // up on page 1.
    QWidget* page = address == 0x25 ? static_cast<QWidget*>(page2_) : page1_;
    auto* widget = page->findChild<QWidget*>(FieldControlName(address, field));
    EXPECT_NE(widget, nullptr) << "no field " << int(address) << "." << field;
    return widget;
}

void RegisterPageDriver::SetCheck(std::uint8_t address, std::size_t field, bool checked) {
    auto* box = qobject_cast<QCheckBox*>(Field(address, field));
    ASSERT_NE(box, nullptr);
    // click() toggles the box through the same signals a mouse press emits, so handlers connected
    // to clicked run. Clicking only when the state differs keeps the call idempotent.
    if (box->isChecked() != checked) {
        box->click();
    }
}

bool RegisterPageDriver::IsChecked(std::uint8_t address, std::size_t field) {
    auto* box = qobject_cast<QCheckBox*>(Field(address, field));
    // A missing or non-checkbox widget reads as unchecked, and Field has already recorded the
    // failure.
    return box != nullptr && box->isChecked();
}

void RegisterPageDriver::Choose(std::uint8_t address, std::size_t field, int item) {
    auto* combo = qobject_cast<QComboBox*>(Field(address, field));
    // In a void helper, a fatal assertion returns only from this helper. The calling test keeps
    // running.
    ASSERT_NE(combo, nullptr);
    ChooseFromList(combo, item);
}

QSlider* RegisterPageDriver::Slider(std::uint8_t address, std::size_t field) {
    return qobject_cast<QSlider*>(Field(address, field));
}

void RegisterPageDriver::MoveSlider(std::uint8_t address, std::size_t field, int position) {
    QSlider* slider = Slider(address, field);
    ASSERT_NE(slider, nullptr);
    // setValue emits valueChanged like a drag does, but it does not emit the slider's user-action
    // signals.
    slider->setValue(position);
}

void RegisterPageDriver::Type(std::uint8_t address, std::size_t field, const QString& text) {
    // Only page 1 is searched, so the edits of register 0x25 fields cannot be reached through this
    // method.
    auto* edit = page1_->findChild<QLineEdit*>(FieldTextName(address, field));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // Backspace deletes the whole selection. Each following character then arrives as its own key
    // event, so validation and edit handlers see every partial text.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void RegisterPageDriver::Paste(std::uint8_t address, std::size_t field, const QString& text) {
    auto* edit = page1_->findChild<QLineEdit*>(FieldTextName(address, field));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // insert replaces the selection in a single edit, unlike Type's keystrokes.
    edit->insert(text);
}

QString RegisterPageDriver::Text(std::uint8_t address, std::size_t field) {
    auto* edit = page1_->findChild<QLineEdit*>(FieldTextName(address, field));
    return edit != nullptr ? edit->text() : QStringLiteral("<none>");
}

void RegisterPageDriver::Write(std::uint8_t address) {
    QWidget* page = address == 0x25 ? static_cast<QWidget*>(page2_) : page1_;
    auto* button = page->findChild<QPushButton*>(WriteButtonName(address));
    ASSERT_NE(button, nullptr);
    button->click();
}

void RegisterPageDriver::TypeInto(const char* edit, const QString& text) {
    auto* field = Child<QLineEdit>(page2_, edit);
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QString RegisterPageDriver::Page2Text(const char* name) {
    // An edit with the name is preferred. A label with the same name is used only when no such
    // edit exists.
    if (auto* edit = page2_->findChild<QLineEdit*>(QString::fromLatin1(name))) {
        return edit->text();
    }
    auto* label = Child<QLabel>(page2_, name);
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

void RegisterPageDriver::Click(const char* name) {
    auto* button = Child<QAbstractButton>(page2_, name);
    ASSERT_NE(button, nullptr);
    button->click();
}

void RegisterPageDriver::SetPage2Check(const char* name, bool checked) {
    auto* box = Child<QCheckBox>(page2_, name);
    ASSERT_NE(box, nullptr);
    if (box->isChecked() != checked) {
        box->click();
    }
}

QString RegisterPageDriver::ReadOnlyText(device::ReadOnlyField field) {
    auto* edit = page2_->findChild<QLineEdit*>(ReadOnlyFieldName(field));
    return edit != nullptr ? edit->text() : QStringLiteral("<none>");
}

void PrintTo(const SentFrame& frame, std::ostream* out) {
    *out << "{code " << int(frame.code) << ", $" << std::hex << int(frame.address) << ", 0x"
         << frame.value << std::dec << "}";
}

namespace {

struct Recording {
    // Guards on and frames, which FT_Write and Start/Stop touch from wherever the link is driven.
    std::mutex mutex;
    bool on = false;
    std::vector<SentFrame> frames;
};

Recording& Recorded() {
    // A function-local static lives for the whole test program and is built on first use.
    static Recording recording;
    return recording;
}

FtStatus RecordingWrite(FtHandle handle, void* buffer, FtDword toWrite, FtDword* written) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    {
        Recording& recording = Recorded();
        std::lock_guard lock(recording.mutex);
        // Buffers shorter than four bytes, or buffers that do not begin with the frame start, are
        // not recorded.
        if (recording.on && toWrite >= 4 && bytes[0] == command::kFrameStart) {
            const std::uint8_t code = bytes[1];
            if (code == command::kWriteRegister8) {
                recording.frames.push_back({code, bytes[2], bytes[3]});
            } else if (code == command::kWriteRegister16 && toWrite >= 5) {
                // The value is built big-endian from bytes 3 and 4, so bytes 0x20 0x20 give
                // 0x2020, which matches Write16(0x17, 0x2020).
                recording.frames.push_back(
                    {code, bytes[2], static_cast<std::uint16_t>(bytes[3] << 8 | bytes[4])});
            } else if (code == command::kReadRegister8 || code == command::kReadRegister16) {
                // Reads are stored with value 0 so that they compare equal to Read8/Read16. Other
                // command codes are ignored.
                recording.frames.push_back({code, bytes[2], 0});
            }
        }
    }
    // The forward happens after the lock's scope has closed. It runs whether or not recording is
    // on, so the simulated device still receives every write.
    return SimDriverTable().FT_Write(handle, buffer, toWrite, written);
}

} // namespace

const DriverTable& RecordingLink::Table() {
    // A copy of the simulated table with only FT_Write swapped out, built once on the first call.
    static const DriverTable table = [] {
        DriverTable recording = SimDriverTable();
        recording.FT_Write = &RecordingWrite;
        return recording;
    }();
    return table;
}

void RecordingLink::Start() {
    std::lock_guard lock(Recorded().mutex);
    // Clearing here drops any leftovers, including the moved-from vector that Stop leaves behind.
    Recorded().frames.clear();
    Recorded().on = true;
}

std::vector<SentFrame> RecordingLink::Stop() {
    std::lock_guard lock(Recorded().mutex);
    Recorded().on = false;
    // Moves the frames out, so a second Stop without a Start returns whatever the moved-from
    // vector holds.
    return std::move(Recorded().frames);
}

SentFrame Write8(std::uint8_t address, std::uint8_t value) {
    return {command::kWriteRegister8, address, value};
}

SentFrame Write16(std::uint8_t address, std::uint16_t value) {
    return {command::kWriteRegister16, address, value};
}

SentFrame Read8(std::uint8_t address) {
    return {command::kReadRegister8, address, 0};
}

SentFrame Read16(std::uint8_t address) {
    return {command::kReadRegister16, address, 0};
}

} // namespace lk::test
