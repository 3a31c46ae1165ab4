// What the window tests share: offscreen Qt, recording message boxes, isolated settings, a kit
// per test, a link that fails on demand, and scenarios that act inside the running program.
#pragma once

#include "gui/MessageBoxes.h"
#include "link/D2xx.h"
#include "sim/Kit.h"

#include <QApplication>
#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class QComboBox;

namespace lk {
class CLS3100Sheet;
class COptions;
} // namespace lk

namespace lk::test {

struct RecordedMessage {
    QMessageBox::Icon icon;
    std::string caption;
    std::string text;
    bool operator==(const RecordedMessage&) const = default;
};

void PrintTo(const RecordedMessage& message, std::ostream* out);

class RecordingMessageBoxes : public MessageBoxes {
public:
    QMessageBox::StandardButton Show(const MessageRequest& request) override;
    std::vector<RecordedMessage> shown;
    std::vector<std::string> details; // beside each message shown: its details text
};

// The simulated kit's link with faults that can be switched on: from the first write that
// begins with the given bytes on, every write fails (the writes tried afterwards are
// counted); or the EEPROM user area cannot be written.
class FaultyLink {
public:
    static const DriverTable& Table();
    static void FailFrom(std::vector<std::uint8_t> prefix);
    // The bridge refuses to write its EEPROM user area.
    static void FailUserAreaWrite();
    // The bridge's EEPROM user area cannot be located, as the libftdi driver reports for an
    // image whose layout it cannot be sure of.
    static void LoseUserArea();
    static void Clear();
    static bool Failed();
    static int WritesAfterFailure();
};

// Steps run one after the other from inside the running program: each waits until its
// condition holds, then acts. An action may open a modal dialog; the following steps run
// inside that dialog's event loop.
class Scenario {
public:
    Scenario& When(std::string what, std::function<bool()> condition,
                   std::function<void()> action = {});
    void Start();
    bool Finished() const { return next_ == steps_.size(); }
    // Empty unless a step timed out.
    const std::string& Failure() const { return failure_; }
    std::string PendingStep() const;

private:
    struct Step {
        std::string what;
        std::function<bool()> condition;
        std::function<void()> action;
    };
    void Poll();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    qint64 waitingSince_ = 0;
    std::string failure_;
    QObject context_; // pending polls die with the scenario
};

// The Qt application of the tests, created on first use (offscreen unless a platform is set).
void EnsureApplication();

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Options of the simulated kit for the next program run ("pace=off" is always added).
    void SetKit(const std::string& options);
    void SetIntroductionFlag(int flag);
    // The value stored for the introduction, or -1 when there is none.
    int IntroductionFlag() const;

    // Runs the sheet modally, as the program does, until the program ends.
    void RunProgram(CLS3100Sheet& sheet, Scenario& scenario);
    // Runs a program on the kit to its running state, acts on the sheet there, runs any
    // further steps, then ends the program with the Close button.
    void RunRunningProgram(
        const std::function<void(CLS3100Sheet& sheet)>& act,
        const std::function<void(CLS3100Sheet& sheet, Scenario& scenario)>& moreSteps = {});

    // Runs a program on the faulty link to its running state, makes every write fail from the
    // first frame that begins with failingFrame on, and acts. Expects the communication error
    // shown once, the program's end requested and nothing more written.
    void ExpectCommunicationFailureEndsProgram(std::vector<std::uint8_t> failingFrame,
                                               const std::function<void(CLS3100Sheet& sheet)>& act);

    std::shared_ptr<sim::Kit> Kit() const;

    RecordingMessageBoxes boxes;
    QTemporaryDir settingsFolder;
};

// The widget of the given class and name under root, failing the test when absent.
template <typename Widget> Widget* Child(const QObject* root, const char* name) {
    auto* widget = root->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << "no child named " << name;
    return widget;
}

// The top modal dialog of the given class, or null.
template <typename Dialog> Dialog* ModalDialog() {
    return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

// A step that waits for the Options dialog and acts on it.
void InOptions(Scenario& scenario, std::function<void(COptions& options)> act);

// The top-level window of the given class, or null.
template <typename Window> Window* FindTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget)) {
            return window;
        }
    }
    return nullptr;
}

// Chooses an entry from a combo box's list, as a user does with the mouse or keyboard.
void ChooseFromList(QComboBox* combo, int index);

RecordedMessage ErrorMessage(const std::string& text);

} // namespace lk::test
