// The trace viewer after traced runs on the simulated kit: rows newest first, "NO DATA",
// paging with wrap-around, the start-address messages, and the saved trace file.
#include "ScriptPageSupport.h"
#include "VcdChecker.h"
#include "gui/CDataViewer.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CMTrace.h"
#include "gui/CScript.h"
#include "gui/TraceTimeline.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <iterator>
#include <string>

namespace lk::test {
namespace {

// Returns every column's text for one top-level row. The row must exist, because a missing item
// would be null.
QStringList Row(const QTreeWidget* list, int row) {
    QStringList cells;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int column = 0; column < list->columnCount(); ++column) {
        cells.push_back(item->text(column));
    }
    return cells;
}

// The example script that fills all of the board's trace.
std::string FullTraceExample() {
    // Reads the whole file as bytes. An unreadable file gives empty text, which is flagged but
    // still returned.
    std::ifstream file(LK_EXAMPLES_FOLDER "/full_trace.pes", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_FALSE(text.empty()) << "examples/full_trace.pes cannot be read";
    return text;
}

// Fixture that runs a script to its end, opens the trace viewer and hands it to a check while it
// is still the modal dialog.
class TraceViewer : public ScriptPageTest {
protected:
    // Runs a traced script, opens the viewer and runs the steps inside it.
    void View(const std::string& source, const std::function<void(CMTrace&)>& check) {
        // Steps run in the order given: the script finishes, See Trace is clicked, the check runs
        // inside the open viewer, and then OK closes it.
        const QString path = WriteScript(QStringLiteral("trace.pes"), source);
        RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
            const auto page = StartScript(sheet, scenario, path);
            scenario.When(
                "finished", [page] { return page->Finished(); },
                [page] { page->Click("seeTraceButton"); });
            scenario.When(
                "the viewer is open", [] { return ModalDialog<CMTrace>() != nullptr; },
                [&] {
                    CMTrace& trace = *ModalDialog<CMTrace>();
                    // The check runs inside this step, so its own clicks and message boxes happen
                    // while the viewer is modal; it must not close the viewer itself, because OK
                    // is clicked after it.
                    check(trace);
                    Child<QPushButton>(&trace, "okButton")->click();
                });
            // Not merely "no longer the top modal window": a save's progress dialog is that.
            scenario.When("the viewer is closed", [] {
                const auto* trace = FindTopLevel<CMTrace>();
                return trace == nullptr || !trace->isVisible();
            });
        });
    }

    static void Type(CMTrace& trace, const char* text, const char* button) {
        auto* edit = Child<QLineEdit>(&trace, "startAddress");
        // The field is cleared first so that the new text does not append to the address already
        // shown.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        Child<QPushButton>(&trace, button)->click();
    }
    static QString Address(CMTrace& trace) {
        return Child<QLineEdit>(&trace, "startAddress")->text();
    }
};

// One write comes before logon and one after logoff. Only the four accesses in between are traced,
// so the first page shows four rows plus a NO DATA row at trace address 4.
TEST_F(TraceViewer, ShowsTheTraceNewestFirstAndSavesIt) {
    const QString saved = FolderPath(QStringLiteral("trace.txt"));
    QString savedPath;
    View(
        "v word 0\n"
        "  write $5A, *$11, 1\n" // before logon: not traced
        "  logon\n"
        "  write 1, *$11, 1\n"
        "  write 2, *$12, 1\n"
        "  read *$E1, v, 1\n"
        "  device 2\n"
        "  write $0102, *$17, 2\n"
        "  logoff\n"
        "  write 4, *$11, 1\n"
        "  stop\n",
        [&](CMTrace& trace) {
            auto* list = Child<QTreeWidget>(&trace, "traceList");
            QStringList headers;
            for (int column = 0; column < list->columnCount(); ++column) {
                headers.push_back(list->headerItem()->text(column));
            }
            EXPECT_EQ(headers,
                      (QStringList{"Trace Address", "Timestamp (us)", "Q-WIRE", "Device", "Address",
                                   "Bytes per Access", "Access", "Data", "Register"}));
            EXPECT_EQ(Address(trace), QStringLiteral("00000"));
            ASSERT_EQ(list->topLevelItemCount(), 5);
            const QStringList newest = Row(list, 0);
            // The timestamp column always shows ten digits.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{10}$")).match(newest[1]).hasMatch())
                << newest[1].toStdString();
            // The newest access is the two-byte write after device 2, so the data shows both
            // bytes, 0x0102.
            EXPECT_EQ(newest.mid(2, 6),
                      (QStringList{"Write", "2", "0x17", "2", "1 of 1", "0x0102"}));
            EXPECT_EQ(Row(list, 1).mid(2, 6),
                      (QStringList{"Read", "1", "0xE1", "1", "1 of 1", "0x0001"}));
            // Trace address 0 holds the newest access and address 3 the oldest. That is why the
            // older row's timestamp may not exceed the newest one.
            EXPECT_EQ(Row(list, 3)[0], QStringLiteral("0x00003"));
            EXPECT_EQ(Row(list, 3).mid(2, 6),
                      (QStringList{"Write", "1", "0x11", "1", "1 of 1", "0x0001"}));
            EXPECT_LE(Row(list, 3)[1], newest[1]);
            // The first unused trace address shows NO DATA with all other cells empty.
            EXPECT_EQ(Row(list, 4),
                      (QStringList{"0x00004", "NO DATA", "", "", "", "", "", "", ""}));

            // The start address: refused texts leave the list as it was.
            Type(trace, "1fff", "readButton");
            Type(trace, "20000", "readButton");
            Type(trace, "1FG", "nextButton");
            EXPECT_EQ(answering.shown,
                      (std::vector<RecordedMessage>{
                          ErrorMessage("Error - Register address must be hexadecimal"),
                          ErrorMessage("Error - Trace start address must be 0x00000 to 0x1FFFF"),
                          ErrorMessage("Error - Register address must be hexadecimal")}));
            EXPECT_EQ(list->topLevelItemCount(), 5);

            // The last valid address, 0x1FFFF, is unused, so its page starts with NO DATA.
            Type(trace, "1FFFF", "readButton");
            EXPECT_EQ(Row(list, 0)[0], QStringLiteral("0x1FFFF"));
            EXPECT_EQ(Row(list, 0)[1], QStringLiteral("NO DATA"));
            // Pages hold 0x800 entries. 0x1F800 + 0x800 = 0x20000, one past the last address, so
            // Next wraps to 00000 and Previous from 00000 returns to 1F800.
            Type(trace, "1F800", "nextButton"); // wraps to the start
            EXPECT_EQ(Address(trace), QStringLiteral("00000"));
            EXPECT_EQ(trace.StartAddress(), 0u);
            EXPECT_EQ(list->topLevelItemCount(), 5);
            Child<QPushButton>(&trace, "previousButton")->click(); // and back round
            EXPECT_EQ(Address(trace), QStringLiteral("1F800"));
            EXPECT_EQ(Row(list, 0),
                      (QStringList{"0x1F800", "NO DATA", "", "", "", "", "", "", ""}));
            Child<QPushButton>(&trace, "nextButton")->click();
            EXPECT_EQ(Address(trace), QStringLiteral("00000"));

            // The save answer is queued before the click, so the file dialog returns this path.
            files.saveAnswers.push_back(saved);
            Child<QPushButton>(&trace, "saveButton")->click();
            ASSERT_EQ(files.saveRequests.size(), 1u);
            EXPECT_EQ(files.saveRequests[0].caption, QStringLiteral("Save Trace"));
            savedPath = saved;

            QTest::keyClick(&trace, Qt::Key_Escape); // Esc saves too; the viewer stays
            // The Escape press made a second save request even though no answer was queued for it.
            EXPECT_EQ(files.saveRequests.size(), 2u);
            EXPECT_TRUE(trace.isVisible());
        });
    ASSERT_FALSE(savedPath.isEmpty());
    const QStringList lines =
        QString::fromStdString(FileBytes(QStringLiteral("trace.txt"))).split('\n');
    // The header lines are the note, a blank line, the file path, the creation time and another
    // blank line.
    ASSERT_EQ(lines.size(), 10); // five header lines, four entries, the final newline
    EXPECT_EQ(lines[0], QStringLiteral("Note: Ordered from last Q-WIRE access to first Q-WIRE "
                                       "access"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Trace File: ") + savedPath);
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^File created: \\d{1,2}/\\d{1,2}/\\d{4} - \\d\\d:\\d\\d:\\d\\d$"))
            .match(lines[3])
            .hasMatch())
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString());
    // Operation is padded to five characters, so a read appears as " Read", and each access count
    // is right-aligned in a field of four.
    const QRegularExpression entry(QStringLiteral(
        "^Trace Address 0x0000(\\d) Timestamp \\d{10} Device (\\d) Operation (.{5}) Address "
        "(0x..) Bytes per Access (\\d) Access   1 of   1 Data (0x....)$"));
    // The file lists entries from trace address 0, the newest, to 3, the oldest, which is the same
    // order as the list.
    const QStringList expected[] = {{"0", "2", "Write", "0x17", "2", "0x0102"},
                                    {"1", "1", " Read", "0xE1", "1", "0x0001"},
                                    {"2", "1", "Write", "0x12", "1", "0x0002"},
                                    {"3", "1", "Write", "0x11", "1", "0x0001"}};
    for (int k = 0; k < 4; ++k) {
        const auto match = entry.match(lines[5 + k]);
        ASSERT_TRUE(match.hasMatch()) << lines[5 + k].toStdString();
        EXPECT_EQ(match.capturedTexts().mid(1), expected[k]);
    }
    EXPECT_EQ(lines[9], QString());
}

// Register names, the timeline that finds an access in the list, and the CSV and VCD exports.
TEST_F(TraceViewer, NamesRegistersShowsTheTimelineAndExports) {
    View("v word 0\n"
         "  logon\n"
         "  write 1, *$11, 1\n"
         "  write 2, *$22, 1\n"
         "  read *$E1, v, 1\n"
         "  device 2\n"
         "  write 7, *$42, 1\n"
         "  logoff\n"
         "  stop\n",
         [&](CMTrace& trace) {
             auto* list = Child<QTreeWidget>(&trace, "traceList");
             ASSERT_EQ(list->topLevelItemCount(), 5);
             // Row 0 is the write of 7 to $42 on device 2; the other rows name their registers,
             // the read of $E1 included.
             EXPECT_EQ(Row(list, 0)[8], QString()); // no register of that address
             EXPECT_EQ(Row(list, 1)[8], QStringLiteral("General Control Reg read-back"));
             EXPECT_EQ(Row(list, 2)[8], QStringLiteral("PLL Control"));
             EXPECT_EQ(Row(list, 3)[8], QStringLiteral("General Control Reg"));

             auto* timeline = Child<TraceTimeline>(&trace, "traceTimeline");
             ASSERT_EQ(timeline->Accesses().size(), 4U);
             // The timeline stores accesses oldest first, the opposite of the list, and has one
             // lane for each device used, here 1 and 2.
             EXPECT_EQ(timeline->Accesses().front().traceAddress, 3U); // oldest first
             EXPECT_EQ(timeline->Lanes(), (std::vector<std::uint8_t>{1, 2}));
             // Clicking the read's mark shows it in the list; choosing a row marks it.
             QTest::mouseClick(timeline, Qt::LeftButton, {}, timeline->MarkPosition(1));
             EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1);
             EXPECT_EQ(timeline->Selected(), 1U);
             list->setCurrentItem(list->topLevelItem(3));
             EXPECT_EQ(timeline->Selected(), 3U);
             // mkpath makes the folder first, so the screenshot save does not fail on a missing
             // folder.
             QDir().mkpath(QStringLiteral(LK_SCREENSHOT_FOLDER));
             EXPECT_TRUE(
                 trace.grab().save(QStringLiteral(LK_SCREENSHOT_FOLDER "/trace_timeline.png")));

             // Both answers go in the queue in the order the VCD and CSV dialogs ask for them.
             files.saveAnswers.push_back(FolderPath(QStringLiteral("trace.vcd")));
             Child<QPushButton>(&trace, "vcdButton")->click();
             files.saveAnswers.push_back(FolderPath(QStringLiteral("trace.csv")));
             Child<QPushButton>(&trace, "csvButton")->click();
             EXPECT_TRUE(answering.shown.empty());
         });
    const auto dump = analysis::testing::ParseVcd(FileBytes(QStringLiteral("trace.vcd")));
    ASSERT_EQ(dump.error, "");
    std::map<std::string, std::string> now;
    std::vector<std::string> accesses;
    // Replays the dump and keeps each variable's current value. Each time qwire.access turns 1,
    // the read flag, device, address and data are recorded as binary text.
    for (const auto& change : dump.changes) {
        now[dump.variables.at(change.id).name] = change.value;
        if (dump.variables.at(change.id).name == "qwire.access" && change.value == "1") {
            accesses.push_back(now["qwire.read"] + " " + now["qwire.device"] + " " +
                               now["qwire.address"] + " " + now["qwire.data"]);
        }
    }
    // Read in binary: 0x11 is 10001, 0x22 is 100010, 0xE1 is 11100001, 0x42 is 1000010, device 2
    // is 10 and data 7 is 111.
    EXPECT_EQ(accesses, (std::vector<std::string>{"0 1 10001 1", "0 1 100010 10", "1 1 11100001 1",
                                                  "0 10 1000010 111"}));
    const QStringList csv =
        QString::fromStdString(FileBytes(QStringLiteral("trace.csv"))).split(QLatin1Char('\n'));
    // Six lines: a heading, the four entries, and the empty text after the last newline.
    ASSERT_EQ(csv.size(), 6); // heading, four entries, the final newline
    EXPECT_TRUE(csv[0].endsWith(QStringLiteral(",Data,Register")));
    EXPECT_TRUE(csv[2].endsWith(QStringLiteral(",Read,1,0xE1,1,1 of 1,0x0001,"
                                               "General Control Reg read-back")))
        << csv[2].toStdString();
}

// Plot offers the files the last run stored and opens the data viewer on the one chosen.
TEST_F(TraceViewer, PlotOpensAFileTheRunStored) {
    // The script writes six values to a two-channel file. The values alternate between channels,
    // so channel 0 gets 1, 3 and 5 and channel 1 gets 2, 4 and 6.
    const QString path =
        WriteScript(QStringLiteral("store.pes"), "i word 0\n"
                                                 "  fopenw \"out\\tone.wav\", 8000, 2\n"
                                                 "  while i < 6\n"
                                                 "    add 1, i\n"
                                                 "    filew \"%d\", i\n"
                                                 "  endwhile\n"
                                                 "  fclose\n"
                                                 "  stop\n");
    CDataViewer* viewer = nullptr;
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        const auto page = StartScript(sheet, scenario, path);
        scenario.When(
            "finished", [page] { return page->Finished(); },
            [page] {
                ASSERT_TRUE(page->Enabled("plotButton"));
                page->Click("plotButton");
            });
        scenario.When(
            "the menu of stored files shows", [] { return OpenMenu() != nullptr; },
            [] {
                const QStringList texts = MenuTexts(OpenMenu());
                ASSERT_EQ(texts.size(), 3); // the file, a separator, Other File...
                EXPECT_TRUE(texts[0].endsWith(QStringLiteral("out/tone.wav")))
                    << texts[0].toStdString();
                EXPECT_EQ(texts[2], QStringLiteral("Other File..."));
                PickMenuEntry(OpenMenu(), texts[0]);
            });
        scenario.When(
            "the viewer shows the file",
            [&viewer, page] {
                viewer = page->Page().findChild<CDataViewer*>(QStringLiteral("dataViewer"));
                return viewer != nullptr && viewer->isVisible();
            },
            [&viewer] {
                // The assertions read the data the viewer loaded, then closing the viewer lets the
                // run end.
                ASSERT_EQ(viewer->Data().channels.size(), 2U);
                EXPECT_EQ(viewer->Data().channels[0], (std::vector<float>{1, 3, 5}));
                EXPECT_EQ(viewer->Data().channels[1], (std::vector<float>{2, 4, 6}));
                viewer->close();
            });
    });
    EXPECT_TRUE(answering.shown.empty());
}

TEST_F(TraceViewer, AFullPageHasNoNoDataRow) {
    // 2048 traced writes fill exactly one 0x800-entry page, so the first page has no NO DATA row.
    View("i word 0\n"
         "  logon\n"
         "  while i < 2048\n"
         "    add 1, i\n"
         "    write i, *$11, 1\n"
         "  endwhile\n"
         "  logoff\n"
         "  stop\n",
         [&](CMTrace& trace) {
             auto* list = Child<QTreeWidget>(&trace, "traceList");
             ASSERT_EQ(list->topLevelItemCount(), 2048);
             EXPECT_EQ(Row(list, 0)[7], QStringLiteral("0x0000")); // 2048 written as a byte
             EXPECT_EQ(Row(list, 2047)[0], QStringLiteral("0x007FF"));
             // The oldest row, at trace address 0x7FF, holds the first write, i = 1.
             EXPECT_EQ(Row(list, 2047)[7], QStringLiteral("0x0001"));
             Child<QPushButton>(&trace, "nextButton")->click();
             // The next page starts at the first unused address and shows only its single NO DATA
             // row.
             ASSERT_EQ(list->topLevelItemCount(), 1);
             EXPECT_EQ(Row(list, 0)[0], QStringLiteral("0x00800"));
             EXPECT_EQ(Row(list, 0)[1], QStringLiteral("NO DATA"));

             files.saveAnswers.push_back(FolderPath(QStringLiteral("full.txt")));
             Child<QPushButton>(&trace, "saveButton")->click();
         });
    const QStringList lines =
        QString::fromStdString(FileBytes(QStringLiteral("full.txt"))).split('\n');
    // Five header lines, 2048 entries, and the empty text after the last newline.
    ASSERT_EQ(lines.size(), 5 + 2048 + 1);
    EXPECT_TRUE(lines[5 + 2047].startsWith(QStringLiteral("Trace Address 0x007FF ")));
}

// The whole trace, 131,072 entries, is read and written off the GUI thread: the window's event
// loop turns all the while, and Cancel stops a save or an export and leaves no file behind.
TEST_F(TraceViewer, AFullTraceIsSavedWhileTheWindowKeepsTurning) {
    View(FullTraceExample(), [&](CMTrace& trace) {
        // A 1 ms timer counts event-loop turns. A positive count after the click shows that events
        // were handled while the save ran.
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        ticker.start(1);
        files.saveAnswers.push_back(FolderPath(QStringLiteral("whole.txt")));
        Child<QPushButton>(&trace, "saveButton")->click();
        EXPECT_GT(turns, 0) << "the event loop stood still during the save";

        // Cancel as soon as the save's progress dialog exists, shown or not yet.
        QTimer cancel;
        // This timer polls on every turn until the save's progress dialog exists, then clicks its
        // only push button and stops itself. An inactive timer afterwards proves the cancel
        // happened.
        QObject::connect(&cancel, &QTimer::timeout, [&cancel, &trace] {
            if (auto* progress =
                    trace.findChild<QProgressDialog*>(QStringLiteral("workProgress"))) {
                // As the user does: its Cancel button.
                progress->findChild<QPushButton*>()->click();
                cancel.stop();
            }
        });
        // Started before the click, so it can fire while the save is still in progress.
        cancel.start(0);
        files.saveAnswers.push_back(FolderPath(QStringLiteral("cancelled.txt")));
        Child<QPushButton>(&trace, "saveButton")->click();
        EXPECT_FALSE(cancel.isActive()) << "no progress dialog to cancel";
        EXPECT_FALSE(QFile::exists(FolderPath(QStringLiteral("cancelled.txt"))));

        // An export reads the whole trace the same way and is cancelled the same way.
        cancel.start(0);
        files.saveAnswers.push_back(FolderPath(QStringLiteral("cancelled.vcd")));
        Child<QPushButton>(&trace, "vcdButton")->click();
        EXPECT_FALSE(cancel.isActive()) << "no progress dialog to cancel the export";
        EXPECT_FALSE(QFile::exists(FolderPath(QStringLiteral("cancelled.vcd"))));
        EXPECT_TRUE(answering.shown.empty());
    });
    const QStringList lines =
        QString::fromStdString(FileBytes(QStringLiteral("whole.txt"))).split('\n');
    // 0x20000 is 131,072 entries, every trace address from 0 to 0x1FFFF.
    ASSERT_EQ(lines.size(), 5 + 0x20000 + 1);
    EXPECT_TRUE(lines[5 + 0x1FFFF].startsWith(QStringLiteral("Trace Address 0x1FFFF ")));
}

TEST_F(TraceViewer, AFileThatCannotBeCreatedIsReported) {
    View("  logon\n  write 1, *$11, 1\n  logoff\n  stop\n", [&](CMTrace& trace) {
        // The folder does not exist, so the file cannot be created and a single error box appears.
        files.saveAnswers.push_back(FolderPath(QStringLiteral("no/such/folder/t.txt")));
        Child<QPushButton>(&trace, "saveButton")->click();
        EXPECT_EQ(answering.shown,
                  std::vector<RecordedMessage>{ErrorMessage("Error - Unable to save results")});
        Child<QPushButton>(&trace, "saveButton")->click(); // cancelled: nothing shown
        EXPECT_EQ(answering.shown.size(), 1u);
    });
}

TEST_F(TraceViewer, SeeTraceStaysOffWithoutATrace) {
    // This script never logs on, so after the run there is no trace: See Trace stays disabled
    // while Save Results is enabled.
    const QString plain = WriteScript(QStringLiteral("plain.pes"), "  write 1, *$11, 1\n  stop\n");
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        const auto page = StartScript(sheet, scenario, plain);
        scenario.When(
            "finished", [page] { return page->Finished(); },
            [page] {
                EXPECT_FALSE(page->Enabled("seeTraceButton"));
                EXPECT_TRUE(page->Enabled("saveResultsButton"));
            });
    });
}

} // namespace
} // namespace lk::test
