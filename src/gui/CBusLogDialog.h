// The bus log window: the sheet's log of register accesses and script runs as a table, newest
// at the bottom, with Copy, Save CSV and Clear. Opened from the sheet's Settings menu; it
// follows the log while open.
#pragma once

#include "settings/BusLog.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <vector>

class QTableView;

namespace lk {

class BusLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BusLogModel(const settings::BusLog& log, device::PageForm form, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Takes the log's entries again when anything was added or cleared; true when it did.
    bool Refresh();
    const settings::BusLogRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }

private:
    const settings::BusLog& log_;
    device::PageForm form_;
    std::vector<settings::BusLogRow> rows_;
    std::uint64_t seen_ = 0;
    std::size_t seenCount_ = 0;
};

class CBusLogDialog : public QDialog {
    Q_OBJECT
public:
    CBusLogDialog(settings::BusLog& log, std::uint8_t variantCode, QWidget* parent);

    BusLogModel& Model() { return *model_; }
    // The selected rows (all rows when none is selected) as CSV, to the clipboard.
    void Copy();
    void SaveCsv();
    void Clear();
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    settings::BusLog& log_;
    device::PageForm form_;
    BusLogModel* model_;
    QTableView* view_;
    QTimer timer_;
};

} // namespace lk
