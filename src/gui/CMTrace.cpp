/*
 * Pages through the board's trace memory, listing each access with its register name beside a
 * timeline, and saves or exports the whole trace to a file. GoTo parses the typed start address,
 * may step it one page, stores it in startAddress_ and calls ShowPage, which reads that page off
 * the GUI thread and fills the list and the timeline. The two stay in step: a chosen row zooms the
 * timeline to startAddress_ plus the row, and an access chosen on the timeline selects the row at
 * its distance from startAddress_. Save and Export read the full trace with progress and
 * cancelling.
 */
#include "gui/CMTrace.h"

#include "analysis/TraceExport.h"
#include "device/RegisterDecode.h"
#include "gui/CLS3100Sheet.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/SheetRules.h"
#include "gui/TraceTimeline.h"
#include "gui/WorkWithProgress.h"
#include "script/TraceLog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <fstream>

namespace lk {

namespace {

// Not auto-default, so focusing one of these buttons does not make it the button that Enter
// presses.
QPushButton* Button(const char* name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

CMTrace::CMTrace(CLS3100Sheet& sheet, QWidget* parent)
    : QDialog(parent), sheet_(sheet), addressEdit_(new QLineEdit),
      previousButton_(Button("previousButton", QStringLiteral("<<"))), list_(new QTreeWidget),
      timeline_(new TraceTimeline) {
    setWindowTitle(QStringLiteral("Trace"));
    addressEdit_->setObjectName(QStringLiteral("startAddress"));
    // The field is nine '0' digits wide in its own font, so the five allowed characters fit.
    addressEdit_->setMaxLength(5);
    addressEdit_->setFixedWidth(addressEdit_->fontMetrics().horizontalAdvance(QStringLiteral("0")) *
                                9);
    auto* read = Button("readButton", QStringLiteral("Read"));
    auto* next = Button("nextButton", QStringLiteral(">>"));
    auto* save = Button("saveButton", QStringLiteral("Save..."));
    auto* ok = Button("okButton", QStringLiteral("OK"));
    auto* csv = Button("csvButton", QStringLiteral("Export CSV..."));
    auto* vcd = Button("vcdButton", QStringLiteral("Export VCD..."));

    list_->setObjectName(QStringLiteral("traceList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList headers;
    // The trace columns come first; one extra column takes the register name that ShowPage adds to
    // each row.
    for (const auto column : script::kTraceColumns) {
        headers.push_back(
            QString::fromLatin1(column.data(), static_cast<qsizetype>(column.size())));
    }
    headers.push_back(QStringLiteral("Register"));
    list_->setHeaderLabels(headers);
    // The given widths, widened where this system's font needs more room for the heading.
    const QFontMetrics metrics(list_->header()->font());
    for (int column = 0; column < static_cast<int>(script::kTraceColumnWidths.size()); ++column) {
        // The heading's text width plus two average characters. For example, a 50-pixel heading
        // with 7-pixel characters gives 64, so a given width of 60 grows to 64.
        const int heading =
            metrics.horizontalAdvance(headers[column]) + 2 * metrics.averageCharWidth();
        list_->header()->resizeSection(
            column,
            std::max(script::kTraceColumnWidths[static_cast<std::size_t>(column)], heading));
    }

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Trace Start Address 0x")));
    top->addWidget(addressEdit_);
    top->addWidget(read);
    top->addStretch();
    top->addWidget(previousButton_);
    top->addWidget(next);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(csv);
    bottom->addWidget(vcd);
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 3);
    layout->addWidget(timeline_, 1);
    layout->addLayout(bottom);
    // The register column has no given width and gets 200 pixels. The dialog is then as wide as
    // all the sections together, plus 60 pixels.
    list_->header()->resizeSection(static_cast<int>(script::kTraceColumns.size()), 200);
    resize(list_->header()->length() + 60, 640);

    // Each of the three buttons starts from the typed address, not from the page on show. Read
    // shows that page as typed, and >> and << step one page forward or back from it.
    connect(read, &QPushButton::clicked, this, [this] { GoTo(0); });
    connect(next, &QPushButton::clicked, this, [this] { GoTo(1); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { GoTo(-1); });
    connect(save, &QPushButton::clicked, this, &CMTrace::Save);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(csv, &QPushButton::clicked, this, [this] { Export(false); });
    connect(vcd, &QPushButton::clicked, this, [this] { Export(true); });
    connect(timeline_, &TraceTimeline::AccessChosen, this, &CMTrace::ShowAccess);
    // When the list is cleared there is no current item, so the row is -1 and the timeline is left
    // as it is.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
        const int row = list_->indexOfTopLevelItem(list_->currentItem());
        if (row >= 0) {
            timeline_->ZoomTo(startAddress_ + static_cast<std::uint32_t>(row));
        }
    });

    // Starts at trace address 0, written into the field in the same form GoTo uses.
    addressEdit_->setText(QString::fromStdString(script::TraceAddressText(0)));
    ShowPage(0);
}

void CMTrace::ShowPage(std::uint32_t start) {
    // The worker fills these. They are read only after RunWithProgress has returned.
    std::vector<TraceEntry> entries;
    bool read = false;
    // The read runs off the GUI thread; a turn asked for while another read runs is ignored.
    if (!RunWithProgress(this, QStringLiteral("Reading the trace..."), 1,
                         [&](WorkProgress& progress) {
                             read = sheet_.Board().ReadTrace(start, script::kTracePage, entries);
                             progress.done = 1;
                         })) {
        return;
    }
    // The list is cleared before the result is checked. After a failed read the list is empty and
    // the timeline keeps its previous entries.
    list_->clear();
    if (!read) {
        ShowFatalError(this, QString::fromLatin1(kCommunicationError));
        return;
    }
    QList<QTreeWidgetItem*> items;
    const auto rows = script::TracePageRows(start, entries);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        QStringList cells;
        for (const std::string& cell : rows[k]) {
            cells.push_back(QString::fromStdString(cell));
        }
        // Rows beyond the entries that were read get no register cell.
        if (k < entries.size()) {
            cells.push_back(QString::fromStdString(
                device::RegisterName(entries[k].address, sheet_.VariantCode())));
        }
        items.push_back(new QTreeWidgetItem(cells));
    }
    list_->addTopLevelItems(items);
    timeline_->SetEntries(start, entries);
}

// Only the sign of pages matters: 0 keeps the typed address, a positive value steps forward and a
// negative one steps back.
void CMTrace::GoTo(int pages) {
    std::string message;
    const auto typed = script::ParseTraceAddress(addressEdit_->text().toStdString(), message);
    // Text that cannot be parsed leaves startAddress_, the field and the list unchanged.
    if (!typed) {
        ShowErrorMessage(this, QString::fromStdString(message));
        return;
    }
    std::uint32_t start = *typed;
    if (pages != 0) {
        start = script::StepTraceAddress(start, pages > 0);
    }
    // The start address is stored before the read, and the field is rewritten in canonical form.
    startAddress_ = start;
    addressEdit_->setText(QString::fromStdString(script::TraceAddressText(start)));
    ShowPage(start);
}

void CMTrace::Save() {
    const QString path = ChooseFileToSave({this,
                                           QStringLiteral("Save Trace"),
                                           {},
                                           QStringLiteral("Text Files (*.txt);;All files (*)"),
                                           QStringLiteral("txt")});
    if (path.isEmpty()) {
        return;
    }
    // The file's time stamp is in UTC, taken on the GUI thread before the worker starts.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // A full trace is some 17 MB of text: written off the GUI thread, and it can be cancelled.
    auto result = script::TraceSaveResult::Cancelled;
    const bool ran =
        RunWithProgress(this, QStringLiteral("Saving the trace..."),
                        static_cast<int>(script::kTraceSize), [&](WorkProgress& progress) {
                            result = script::SaveTrace(sheet_.Board(), path.toStdString(), utc,
                                                       [&progress](std::uint32_t written) {
                                                           // Progress counts what SaveTrace reports against
                                                           // kTraceSize. The callback returns false once Cancel
                                                           // has been pressed.
                                                           progress.done =
                                                               static_cast<int>(written);
                                                           return !progress.cancelled;
                                                       });
                        });
    // When RunWithProgress returns false, nothing more is reported.
    if (!ran) {
        return;
    }
    switch (result) {
    // A cancelled save needs no message, just like a completed one.
    case script::TraceSaveResult::Saved:
    case script::TraceSaveResult::Cancelled:
        break;
    case script::TraceSaveResult::FileFailed:
        ShowErrorMessage(this, QStringLiteral("Error - Unable to save results"));
        break;
    case script::TraceSaveResult::LinkFailed:
        ShowFatalError(this, QString::fromLatin1(kCommunicationError));
        break;
    }
}

void CMTrace::ShowAccess(std::uint32_t traceAddress) {
    // The subtraction is unsigned, then cast to int. An access outside the shown page gives a row
    // with no item, and nothing is selected. Selecting a row also makes the list's handler zoom
    // the timeline to that access.
    const int row = static_cast<int>(traceAddress - startAddress_);
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
        list_->setCurrentItem(item);
        list_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    }
}

void CMTrace::Export(bool vcd) {
    const QString path = ChooseFileToSave(
        {this,
         vcd ? QStringLiteral("Export Trace as VCD") : QStringLiteral("Export Trace as CSV"),
         {},
         vcd ? QStringLiteral("Value change dumps (*.vcd);;All files (*)")
             : QStringLiteral("CSV files (*.csv);;All files (*)"),
         vcd ? QStringLiteral("vcd") : QStringLiteral("csv")});
    if (path.isEmpty()) {
        return;
    }
    // The variant is taken on the GUI thread. The naming lambda for the CSV captures it by value.
    const std::uint8_t variant = sheet_.VariantCode();
    auto read = script::TraceReadResult::Cancelled;
    bool written = false;
    // The whole trace is read and written off the GUI thread, like Save, and can be cancelled.
    const bool ran = RunWithProgress(
        this, QStringLiteral("Exporting the trace..."), static_cast<int>(script::kTraceSize),
        [&](WorkProgress& progress) {
            std::vector<TraceEntry> entries;
            read = script::ReadWholeTrace(sheet_.Board(), entries,
                                          [&progress](std::uint32_t entriesRead) {
                                              progress.done = static_cast<int>(entriesRead);
                                              return !progress.cancelled;
                                          });
            if (read != script::TraceReadResult::Read) {
                return;
            }
            // The file is opened only after the whole trace has been read. A cancelled or failed
            // read leaves an existing file as it was.
            std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
            if (vcd) {
                analysis::WriteTraceVcd(out, entries);
            } else {
                // The CSV names each access's register for this variant. The VCD writer gets no
                // names.
                analysis::WriteTraceCsv(out, entries, [variant](std::uint8_t address) {
                    return device::RegisterName(address, variant);
                });
            }
            out.close();
            // This is true only if the stream is still good after closing, so a file that failed
            // to open also counts as not written.
            written = static_cast<bool>(out);
        });
    if (!ran) {
        return;
    }
    // The link failure is checked before written, which is false whenever the read did not finish.
    if (read == script::TraceReadResult::LinkFailed) {
        ShowFatalError(this, QString::fromLatin1(kCommunicationError));
        return;
    }
    // A cancelled export has written nothing.
    if (read == script::TraceReadResult::Cancelled) {
        return;
    }
    if (!written) {
        ShowErrorMessage(this, QStringLiteral("Error - Unable to save results"));
    }
}

// Escape calls reject: here it offers to save the trace, and the dialog stays open.
void CMTrace::reject() {
    Save();
}

// The window's close button accepts the dialog directly, bypassing reject, so it closes without
// the save prompt.
void CMTrace::closeEvent(QCloseEvent* event) {
    event->accept();
    accept();
}

} // namespace lk
