/*
 * Shows the shared bus log as a read-only table that follows the log while the dialog is open.
 * BusLogModel keeps its own copy of the rows, formatted once per entry with settings::RowOf and
 * the page form. Its Refresh rebuilds that copy only when the log's Added counter or entry count
 * has moved. CBusLogDialog owns the model and the view and polls every 250 ms, doing work only
 * while visible; showEvent catches up at once. Copy reads the model's rows, SaveCsv reads the log
 * itself, and Clear empties the log and then refreshes the model so the table empties with it.
 */
#include "gui/CBusLogDialog.h"

#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QPushButton>
#include <QShowEvent>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <chrono>
#include <set>

namespace lk {

namespace {

// Header order must match the pointer order inside Column, since both are indexed by the same
// column number.
constexpr int kColumnCount = 7;
const char* const kColumns[kColumnCount] = {"Time", "Header", "Access", "Address",
                                            "Name", "Value",  "Result"};
// Poll period of the dialog's timer; about four checks a second, each one cheap when nothing
// changed.
constexpr std::chrono::milliseconds kRefreshInterval{250};

// Maps a column number to the matching field of a row; column must lie in 0..kColumnCount-1, which
// the model's valid indexes ensure.
const std::string& Column(const settings::BusLogRow& row, int column) {
    const std::string* columns[kColumnCount] = {&row.time, &row.header, &row.access, &row.address,
                                                &row.name, &row.value,  &row.result};
    return *columns[column];
}

} // namespace

BusLogModel::BusLogModel(const settings::BusLog& log, device::PageForm form, QObject* parent)
    : QAbstractTableModel(parent), log_(log), form_(form) {
    // seen_ and seenCount_ start at 0, so for an empty log whose Added is 0 this returns early and
    // leaves rows_ empty, which is already right.
    Refresh();
}

int BusLogModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BusLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant BusLogModel::data(const QModelIndex& index, int role) const {
    // Only display text is served; every other role, and an invalid index, gets an empty QVariant
    // so the view uses its defaults.
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return QString::fromStdString(Column(Row(index.row()), index.column()));
}

QVariant BusLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and out-of-range sections fall back to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(kColumns[section]);
}

bool BusLogModel::Refresh() {
    const std::uint64_t added = log_.Added();
    const auto entries = log_.Entries();
    // Both values are checked, so a change in either one rebuilds. A clear that leaves Added as it
    // was still shows as the count dropping to 0.
    if (added == seen_ && entries.size() == seenCount_) {
        return false;
    }
    // A full reset rather than inserted rows keeps the code short. The view asks for every row
    // again, and any selection is dropped.
    beginResetModel();
    rows_.clear();
    rows_.reserve(entries.size());
    for (const settings::BusLogEntry& entry : entries) {
        // Rows are formatted here once, so data() only picks a string.
        rows_.push_back(settings::RowOf(entry, form_));
    }
    seen_ = added;
    seenCount_ = entries.size();
    endResetModel();
    return true;
}

// form_ is declared before model_, so it is set from the variant code before the model is built
// with it.
CBusLogDialog::CBusLogDialog(settings::BusLog& log, std::uint8_t variantCode, QWidget* parent)
    : QDialog(parent), log_(log), form_(device::FormOfVariant(variantCode)),
      model_(new BusLogModel(log, form_, this)), view_(new QTableView) {
    setObjectName(QStringLiteral("busLogDialog"));
    setWindowTitle(QStringLiteral("Bus Log"));
    view_->setObjectName(QStringLiteral("busLogTable"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->verticalHeader()->hide();
    // One line of text a row: the log is read as a list.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setWordWrap(false);
    auto* copy = new QPushButton(QStringLiteral("&Copy"));
    auto* save = new QPushButton(QStringLiteral("&Save CSV..."));
    auto* clear = new QPushButton(QStringLiteral("C&lear"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    // With autoDefault off, Enter in the table does not trigger Copy, Save, Clear or Close.
    for (QPushButton* button : {copy, save, clear, close}) {
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(copy, &QPushButton::clicked, this, &CBusLogDialog::Copy);
    connect(save, &QPushButton::clicked, this, &CBusLogDialog::SaveCsv);
    connect(clear, &QPushButton::clicked, this, &CBusLogDialog::Clear);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The platform's copy keys call the same Copy as the button while this window is active.
    auto* copyKeys = new QShortcut(QKeySequence::Copy, view_);
    connect(copyKeys, &QShortcut::activated, this, &CBusLogDialog::Copy);
    connect(&timer_, &QTimer::timeout, this, &CBusLogDialog::Refresh);
    // The timer runs for the dialog's whole life; Refresh itself skips the work while hidden.
    timer_.start(kRefreshInterval);
    view_->resizeColumnsToContents();
    // Opens with the newest entries in sight, since they are appended at the bottom.
    view_->scrollToBottom();
}

void CBusLogDialog::Refresh() {
    // Hidden dialogs do nothing; model_->Refresh returns false when the log did not change, so an
    // idle log costs one comparison per tick.
    if (isVisible() && model_->Refresh()) {
        // Column 4 is Name, the one whose width varies with new entries; the other columns keep
        // the user's widths.
        view_->resizeColumnToContents(4);
        view_->scrollToBottom();
    }
}

void CBusLogDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Catches up with entries added while the dialog was hidden, because the timer skipped them.
    model_->Refresh();
    view_->resizeColumnsToContents();
    view_->scrollToBottom();
}

void CBusLogDialog::Copy() {
    // A set sorts and removes duplicates, so the rows come out in table order whatever order they
    // were selected in.
    std::set<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
        rows.insert(index.row());
    }
    // With nothing selected, every row is copied.
    if (rows.empty()) {
        for (int r = 0; r < model_->rowCount(); ++r) {
            rows.insert(r);
        }
    }
    std::string text;
    for (const int r : rows) {
        text += settings::CsvLine(model_->Row(r));
    }
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void CBusLogDialog::SaveCsv() {
    // An empty path means the user cancelled the file chooser.
    const QString path = ChooseFileToSave({this,
                                           QStringLiteral("Save Bus Log"),
                                           {},
                                           QStringLiteral("CSV Files (*.csv);;All files (*)"),
                                           QStringLiteral("csv")});
    if (path.isEmpty()) {
        return;
    }
    // Written from the log, not the model, so entries added since the last poll are included too.
    const std::string text = log_.ToCsv(form_);
    const qint64 size = static_cast<qint64>(text.size());
    QFile file(path);
    // Opening, a short write and flushing each count as failures; the file is closed when it goes
    // out of scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), size) != size || !file.flush()) {
        ShowErrorMessage(this, QStringLiteral("Error - Unable to write\n") + path);
    }
}

void CBusLogDialog::Clear() {
    log_.Clear();
    // Refreshes at once instead of waiting up to one timer period to show the empty log.
    model_->Refresh();
}

} // namespace lk
