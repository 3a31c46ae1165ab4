// The example scripts of examples/ run from the script page on the simulated kit, with their
// dialogs answered as a new user would, each to "Script finished".
#include "ScriptPageSupport.h"
#include "gui/CDialog_Entry.h"
#include "gui/CDialog_YesNo.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CScript.h"
#include "sim/TargetDevice.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lk::test {
namespace {

// The examples are copied into the test's folder before each test. Run drives one script through
// the script page and remembers whether See Trace was enabled at the end.
class Examples : public ScriptPageTest {
protected:
    void SetUp() override {
        ScriptPageTest::SetUp();
        // Run from a copy: the examples write their data files beside themselves.
        const QDir source(QStringLiteral(LK_EXAMPLES_FOLDER));
        // A failed copy stops the setup and names the file, since a script missing from the folder
        // could not start.
        for (const QString& name : source.entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(source.filePath(name), FolderPath(name))) << name.toStdString();
        }
    }

    // Runs the example, with steps that answer its dialogs; the rows it ended with.
    QStringList Run(const char* name, const std::function<void(Scenario&)>& answer = {}) {
        // Filled from inside the scenario steps; it stays empty if the program never reaches the
        // script step.
        QStringList rows;
        // The script is started as an extra step once the program is running. RunRunningProgram
        // then adds the Close step after all of these.
        RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
            const auto page = StartScript(sheet, scenario, FolderPath(QString::fromLatin1(name)));
            // The caller's dialog steps come after the start and before the "finished" step, so
            // they are matched in order while the script runs.
            if (answer) {
                answer(scenario);
            }
            // The condition copies the rows on every poll. If the step times out, rows still hold
            // the last output for the expectation below.
            scenario.When(
                "finished",
                [&rows, page] {
                    rows = page->Rows(); // what it showed, should it never finish
                    return page->Finished();
                },
                [this, &rows, page] {
                    rows = page->Rows();
                    // Read only when the script has finished, so seeTrace stays false for a run
                    // that never ends.
                    seeTrace = page->Enabled("seeTraceButton");
                });
        });
        // An empty list passes here, because the tests compare the rows themselves. A non-empty
        // list must end with the finish line.
        EXPECT_TRUE(rows.isEmpty() || rows.back() == QStringLiteral("Script finished"))
            << ::testing::PrintToString(rows);
        return rows;
    }

    // Set by the last Run that reached its end; false before that.
    bool seeTrace = false;
};

// Besides the page output, the simulated device 1 is checked directly for the value its register
// 0x16 holds after the sweep.
TEST_F(Examples, RegisterSweep) {
    EXPECT_EQ(Run("register_sweep.pes"),
              (QStringList{"Script running...", "Sweeping $16 through its read-back $E6...",
                           "Values written: 256", "Mismatches: 0", "Script finished"}));
    EXPECT_EQ(Kit()->Device(1).Register(0x16), 0xFF);
}

TEST_F(Examples, PllLock) {
    EXPECT_EQ(Run("pll_lock.pes"),
              (QStringList{"Script running...", "$D2 = E1: PLL locked at 896 MHz",
                           "$D2 = 81: unlocked with the charge pump off, as expected",
                           "Script finished"}));
}

// True while the top modal window is the script's entry dialog.
bool EntryOpen() {
    return ModalDialog<CDialog_Entry>() != nullptr;
}
bool YesNoOpen() {
    return ModalDialog<CDialog_YesNo>() != nullptr;
}
// The text is a string literal that outlives the step. The field is cleared first, so the typed
// keys replace any default text, then OK is clicked.
std::function<void()> Type(const char* text) {
    return [text] {
        auto* edit = Child<QLineEdit>(ModalDialog<CDialog_Entry>(), "value");
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        Child<QPushButton>(ModalDialog<CDialog_Entry>(), "okButton")->click();
    };
}
// Clicks the named button of the open yes/no dialog.
std::function<void()> Press(const char* button) {
    return [button] { Child<QPushButton>(ModalDialog<CDialog_YesNo>(), button)->click(); };
}

// The first answer, "$300", is refused with the recorded message. The second answer, 42, is 0x2A,
// which the page shows as "2A" and the device register then holds.
TEST_F(Examples, GainDialog) {
    const QStringList rows = Run("gain_dialog.pes", [](Scenario& scenario) {
        scenario.When("asked for a gain", EntryOpen, Type("$300"));
        scenario.When("asked again", EntryOpen, Type("42")); // after the script's own message
        scenario.When("asked to confirm", YesNoOpen, Press("yesButton"));
    });
    EXPECT_EQ(rows, (QStringList{"Script running...", "Rx gain now 2A", "Script finished"}));
    EXPECT_EQ(answering.shown, (std::vector<RecordedMessage>{
                                   {QMessageBox::Information, "Script Message-Script Paused",
                                    "A gain of $300 does not fit the register: at most $FF"}}));
    EXPECT_EQ(Kit()->Device(1).Register(0x16), 0x2A);

    // A second run in the same test: declining the confirmation leaves the script reporting that
    // nothing was written.
    const QStringList declined = Run("gain_dialog.pes", [](Scenario& scenario) {
        scenario.When("asked for a gain", EntryOpen, Type("0x10"));
        scenario.When("asked to confirm", YesNoOpen, Press("noButton"));
    });
    EXPECT_EQ(declined, (QStringList{"Script running...", "Nothing written", "Script finished"}));
}

TEST_F(Examples, DataFiles) {
    const QStringList rows = Run("data_files.pes");
    // Stops the test if the script showed nothing, before the rows from the third on are compared.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.mid(2), (QStringList{"6 gain steps to apply", "  step   0 read back   0",
                                        "  step  16 read back  16", "  step  32 read back  32",
                                        "  step  64 read back  64", "  step 128 read back 128",
                                        "  step 255 read back 255",
                                        "Stored 16 samples in readback.wav", "Script finished"}));
    const std::string wav = FileBytes(QStringLiteral("readback.wav"));
    // A 46-byte header followed by 16 samples of two bytes each: 46 + 32 = 78 bytes.
    ASSERT_EQ(wav.size(), 46u + 32u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    for (int k = 0; k < 16; ++k) { // the samples 0, 16, ... 240, low byte first
        // Sample k starts at byte 46 + 2k. For example, k = 3 is at byte 52 and holds 48.
        EXPECT_EQ(static_cast<unsigned char>(wav[46 + 2 * k]), 16 * k) << k;
        EXPECT_EQ(wav[46 + 2 * k + 1], 0) << k;
    }
}

// A traced run must end with See Trace enabled, so the user can open the trace.
TEST_F(Examples, TracedRun) {
    EXPECT_EQ(
        Run("traced_run.pes"),
        (QStringList{"Script running...", "16 accesses traced: 8 writes of $13, 8 reads of $E3",
                     "Press See Trace... to look at them", "Script finished"}));
    EXPECT_TRUE(seeTrace);
}

// A script that fills the trace still finishes normally and leaves See Trace enabled.
TEST_F(Examples, FullTrace) {
    EXPECT_EQ(Run("full_trace.pes"),
              (QStringList{"Script running...", "131072 accesses traced: the trace is full",
                           "Script finished"}));
    EXPECT_TRUE(seeTrace);
}

} // namespace
} // namespace lk::test
