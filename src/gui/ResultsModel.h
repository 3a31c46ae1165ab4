// The rows of the script page's results list, following the session's results by their
// changes: rows that left the front are removed, new lines appended, a joined last line
// rewritten. Only the rows in view are ever drawn, so a script printing at the full line rate
// costs the window little. The script page shows it in a list view.
#pragma once

#include "script/ResultsList.h"

#include <QAbstractListModel>
#include <QStringList>
#include <cstdint>

namespace lk {

class ResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Brings the rows up to the list's present lines.
    void Follow(const script::ResultsList& list);
    const QStringList& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList rows_;
    // The list's line number of the first row, and the list's Clears followed.
    std::uint64_t firstLine_ = 0;
    std::uint64_t clearCount_ = 0;
};

} // namespace lk
