/*
 * Shared machinery for the window tests, built around one lazily created QApplication and one
 * mutex-guarded fault state that the driver callbacks and the test thread both use. FaultyLink's
 * table wraps the simulated driver, and its callbacks read the fault switches at each call. A
 * Scenario polls its steps on timers owned by its own QObject, so steps keep running inside any
 * modal loop the program opens. ProgramTest isolates settings, records message boxes, selects the
 * simulated driver and firmware through environment variables, and runs the sheet's exec inside
 * QCoreApplication::exec. RunRunningProgram adds the caller's steps between "running" and a final
 * Close click.
 */
#include "GuiTestSupport.h"

#include "gui/CLS3100Sheet.h"
#include "gui/COptions.h"
#include "gui/ProgramEnd.h"
#include "gui/SheetRules.h"
#include "link/Diagnostics.h"
#include "link/SimDriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace lk::test {

namespace {

// Each step may wait this long for its condition, counted from when the previous step fired or
// from Start.
constexpr qint64 kStepTimeoutMs = 30000;
// Time between two polls of the current step's condition.
constexpr int kPollMs = 5;

// Declared ahead so EnsureApplication, outside the anonymous namespace, can call it before its
// definition.
QApplication& Application();

} // namespace

void EnsureApplication() {
    Application();
}

namespace {

// argc and argv are statics because QApplication keeps references to them for its whole life.
QApplication& Application() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    // The offscreen platform is set only when none is given, so a platform chosen by the caller
    // wins.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Created on the first call only and never deleted, so every test in the process shares one
    // application.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Guarded by mutex, because driver callbacks may run on other threads than the test. An empty
// prefix means no write fault; failing stays set until Clear.
struct FaultState {
    std::mutex mutex;
    std::vector<std::uint8_t> prefix;
    bool failing = false;
    int writesAfterFailure = 0;
    bool failUserAreaWrite = false;
    bool userAreaLost = false;
};

FaultState& Faults() {
    static FaultState state;
    return state;
}

// The write that matches the prefix fails and latches failing, but is not counted. Only writes
// tried after it raise writesAfterFailure. The lock is released before the simulated write, so the
// real call runs outside the mutex.
FtStatus FaultyWrite(FtHandle handle, void* buffer, FtDword toWrite, FtDword* written) {
    FaultState& faults = Faults();
    {
        std::lock_guard lock(faults.mutex);
        if (faults.failing) {
            ++faults.writesAfterFailure;
            *written = 0;
            return kFtIoError;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        // A write shorter than the prefix never matches: for example, prefix {1, 2} matches a
        // five-byte write starting 01 02, but not a one-byte write.
        if (!faults.prefix.empty() && toWrite >= faults.prefix.size() &&
            std::equal(faults.prefix.begin(), faults.prefix.end(), bytes)) {
            faults.failing = true;
            *written = 0;
            return kFtIoError;
        }
    }
    // No fault applies, so the write goes to the simulated driver unchanged.
    return SimDriverTable().FT_Write(handle, buffer, toWrite, written);
}

// While failUserAreaWrite is set, every user-area write fails without reaching the simulator.
FtStatus FaultyUserAreaWrite(FtHandle handle, std::uint8_t* data, FtDword length) {
    {
        std::lock_guard lock(Faults().mutex);
        if (Faults().failUserAreaWrite) {
            return kFtOtherError;
        }
    }
    return SimDriverTable().FT_EE_UAWrite(handle, data, length);
}

// While userAreaLost is set, a cause is reported and the size query fails as unprogrammed before
// the simulator is asked.
FtStatus FaultyUserAreaSize(FtHandle handle, FtDword* size) {
    {
        std::lock_guard lock(Faults().mutex);
        if (Faults().userAreaLost) {
            ReportCause("the board name's place in the EEPROM cannot be found safely: test");
            return kFtEepromNotProgrammed;
        }
    }
    return SimDriverTable().FT_EE_UASize(handle, size);
}

} // namespace

// Lets googletest print recorded messages when an expectation on them fails.
void PrintTo(const RecordedMessage& message, std::ostream* out) {
    *out << "{icon " << message.icon << ", \"" << message.caption << "\", \"" << message.text
         << "\"}";
}

// Every message is recorded and answered with Ok, so no message box window ever opens.
QMessageBox::StandardButton RecordingMessageBoxes::Show(const MessageRequest& request) {
    shown.push_back({request.icon, request.caption.toStdString(), request.text.toStdString()});
    // Kept in step with shown: the details at an index belong to the message at the same index.
    details.push_back(request.details.toStdString());
    return QMessageBox::Ok;
}

RecordedMessage ErrorMessage(const std::string& text) {
    return {QMessageBox::Critical, "Error", text};
}

// Built once as a copy of the simulated table with three entries replaced. Faults are read at call
// time, so switches set later still take effect.
const DriverTable& FaultyLink::Table() {
    static const DriverTable table = [] {
        DriverTable faulty = SimDriverTable();
        faulty.FT_Write = &FaultyWrite;
        faulty.FT_EE_UAWrite = &FaultyUserAreaWrite;
        faulty.FT_EE_UASize = &FaultyUserAreaSize;
        return faulty;
    }();
    return table;
}

// Only the prefix is replaced; a failure already latched stays until Clear.
void FaultyLink::FailFrom(std::vector<std::uint8_t> prefix) {
    std::lock_guard lock(Faults().mutex);
    Faults().prefix = std::move(prefix);
}

void FaultyLink::FailUserAreaWrite() {
    std::lock_guard lock(Faults().mutex);
    Faults().failUserAreaWrite = true;
}

void FaultyLink::LoseUserArea() {
    std::lock_guard lock(Faults().mutex);
    Faults().userAreaLost = true;
}

// Every fault is switched off and the counter reset; SetUp and
// ExpectCommunicationFailureEndsProgram call this.
void FaultyLink::Clear() {
    std::lock_guard lock(Faults().mutex);
    Faults().failUserAreaWrite = false;
    Faults().userAreaLost = false;
    Faults().prefix.clear();
    Faults().failing = false;
    Faults().writesAfterFailure = 0;
}

bool FaultyLink::Failed() {
    std::lock_guard lock(Faults().mutex);
    return Faults().failing;
}

int FaultyLink::WritesAfterFailure() {
    std::lock_guard lock(Faults().mutex);
    return Faults().writesAfterFailure;
}

// Steps run in the order added; returning the scenario allows chained calls.
Scenario& Scenario::When(std::string what, std::function<bool()> condition,
                         std::function<void()> action) {
    steps_.push_back({std::move(what), std::move(condition), std::move(action)});
    return *this;
}

// The timeout clock starts now. The first poll is queued until an event loop runs, and is tied to
// context_.
void Scenario::Start() {
    waitingSince_ = QDateTime::currentMSecsSinceEpoch();
    QTimer::singleShot(0, &context_, [this] { Poll(); });
}

// "none" once every step has run, because steps_[next_] would then be past the end.
std::string Scenario::PendingStep() const {
    return Finished() ? std::string("none") : steps_[next_].what;
}

// Polling stops for good once all steps ran or a step timed out. Each step takes at least one
// poll, so conditions that are already true still fire kPollMs apart.
void Scenario::Poll() {
    if (Finished() || !failure_.empty()) {
        return;
    }
    Step& step = steps_[next_];
    if (step.condition()) {
        ++next_;
        waitingSince_ = QDateTime::currentMSecsSinceEpoch();
        // Scheduled first: the action may block in a modal dialog's loop, where the next
        // steps then run.
        QTimer::singleShot(kPollMs, &context_, [this] { Poll(); });
        if (step.action) {
            step.action();
        }
        return;
    }
    // On timeout the failure names the step and the top modal class, the program's end is
    // requested, and no further poll is scheduled.
    if (QDateTime::currentMSecsSinceEpoch() - waitingSince_ > kStepTimeoutMs) {
        QWidget* modal = QApplication::activeModalWidget();
        failure_ = "timed out waiting until " + step.what + " (top modal window: " +
                   (modal != nullptr ? modal->metaObject()->className() : "none") + ")";
        RequestProgramEnd();
        return;
    }
    QTimer::singleShot(kPollMs, &context_, [this] { Poll(); });
}

// Both settings formats point to this test's temporary folder, so stored values never carry over
// between tests. The environment variables choose the simulated driver and firmware before any
// sheet is built.
void ProgramTest::SetUp() {
    Application();
    ASSERT_TRUE(settingsFolder.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    SetIntroductionFlag(1);
    SetMessageBoxes(&boxes);
    ClearProgramEndRequest();
    FaultyLink::Clear();
    setenv("LK3100_DRIVER", "sim", 1);
    setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE_FILE, 1);
    SetKit("");
}

void ProgramTest::TearDown() {
    SetMessageBoxes(nullptr);
    ClearProgramEndRequest();
}

void ProgramTest::SetKit(const std::string& options) {
    // For example, "header1=plus4" becomes "header1=plus4,pace=off", and "" becomes "pace=off".
    const std::string value = options.empty() ? "pace=off" : options + ",pace=off";
    setenv("LK3100_SIM", value.c_str(), 1);
}

// A negative flag removes the key, so IntroductionFlag then reports -1.
void ProgramTest::SetIntroductionFlag(int flag) {
    QSettings settings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"));
    if (flag < 0) {
        settings.remove(QStringLiteral("IntroDialog/Value"));
    } else {
        settings.setValue(QStringLiteral("IntroDialog/Value"), flag);
    }
}

int ProgramTest::IntroductionFlag() const {
    QSettings settings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"));
    const QVariant value = settings.value(QStringLiteral("IntroDialog/Value"));
    return value.isValid() ? value.toInt() : -1;
}

void ProgramTest::RunProgram(CLS3100Sheet& sheet, Scenario& scenario) {
    ClearProgramEndRequest();
    // The board's waits give a real board time to reset and boot; the kit at pace=off answers
    // at once. A millisecond keeps loops that wait for the reset button from spinning.
    const char* kitOptions = std::getenv("LK3100_SIM");
    // The sleep is replaced unless the kit options contain "pace=line". Each wait is capped at 1
    // ms, so a 500 ms wait sleeps 1 ms.
    if (kitOptions == nullptr || std::string(kitOptions).find("pace=line") == std::string::npos) {
        sheet.Board().SetSleepFunction([](unsigned ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 1u)));
        });
    }
    scenario.Start();
    // Queued after the scenario's first poll, so the sheet's exec runs inside the outer loop. When
    // it returns, exit ends QCoreApplication::exec and RunProgram returns.
    QTimer::singleShot(0, &sheet, [&sheet] {
        sheet.exec();
        QCoreApplication::exit(0);
    });
    // Also clears the end request's hold on event loops before and after the run.
    QCoreApplication::exec();
}

void ProgramTest::RunRunningProgram(
    const std::function<void(CLS3100Sheet& sheet)>& act,
    const std::function<void(CLS3100Sheet& sheet, Scenario& scenario)>& moreSteps) {
    CLS3100Sheet sheet;
    Scenario scenario;
    scenario.When(
        "the program is running", [&] { return sheet.Running(); }, [&] { act(sheet); });
    if (moreSteps) {
        moreSteps(sheet, scenario);
    }
    // This condition is always true, so Close is clicked on the poll after the last caller step
    // fired.
    scenario.When(
        "the steps are done", [] { return true; },
        [&] { Child<QPushButton>(&sheet, "closeButton")->click(); });
    RunProgram(sheet, scenario);
    EXPECT_EQ(scenario.Failure(), "");
    EXPECT_TRUE(scenario.Finished()) << "stopped before: " << scenario.PendingStep();
}

void ProgramTest::ExpectCommunicationFailureEndsProgram(
    std::vector<std::uint8_t> failingFrame, const std::function<void(CLS3100Sheet& sheet)>& act) {
    // Messages from earlier in the same test are dropped, so the check below sees only this run's
    // messages.
    boxes.shown.clear();
    boxes.details.clear();
    FaultyLink::Clear();
    // The sheet talks through the faulty table. Faults are armed only once the program runs, so
    // startup traffic is untouched.
    CLS3100Sheet sheet(&FaultyLink::Table());
    Scenario scenario;
    scenario.When(
        "the program is running", [&] { return sheet.Running(); },
        [&] {
            FaultyLink::FailFrom(failingFrame);
            act(sheet);
        });
    // There is no Close step: the program must end by itself after the failure for RunProgram to
    // return.
    RunProgram(sheet, scenario);
    EXPECT_TRUE(scenario.Finished()) << scenario.PendingStep();
    EXPECT_TRUE(FaultyLink::Failed());
    EXPECT_EQ(boxes.shown, std::vector<RecordedMessage>{ErrorMessage(kCommunicationError)});
    EXPECT_EQ(FaultyLink::WritesAfterFailure(), 0);
    EXPECT_TRUE(ProgramEndRequested());
}

std::shared_ptr<sim::Kit> ProgramTest::Kit() const {
    return ActiveSimKit();
}

// The dialog is looked up again when the step acts, because the condition only proved that one was
// open.
void InOptions(Scenario& scenario, std::function<void(COptions& options)> act) {
    scenario.When(
        "the Options dialog opens", [] { return ModalDialog<COptions>() != nullptr; },
        [act = std::move(act)] { act(*ModalDialog<COptions>()); });
}

// The row is made current on the opened list and committed with Return, so the combo box takes it
// as a user's choice, not a programmatic index change.
void ChooseFromList(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    list->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
}

} // namespace lk::test

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a cache for the life of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads one suppression pattern per line of the returned text.
    return "leak:libfontconfig.so\n";
}
#endif
