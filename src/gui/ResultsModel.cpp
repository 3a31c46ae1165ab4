/*
 * Keeps a Qt list model's rows in step with a results list without rebuilding them on every
 * change. Follow compares the list's first line number and clear count with the values it last
 * saw, then removes rows from the front, rewrites the last row or appends new lines. Each change
 * is wrapped in the matching begin/end or dataChanged notice, so attached views redraw only the
 * rows that changed.
 */
#include "gui/ResultsModel.h"

namespace lk {

void ResultsModel::Follow(const script::ResultsList& list) {
    const auto& lines = list.lines();
    const std::uint64_t first = list.firstLineNumber();
    const auto shown = static_cast<std::uint64_t>(rows_.size());
    // After a Clear, or once every row has left the list, the rows start again.
    if (list.clearCount() != clearCount_ || shown == 0 || first >= firstLine_ + shown) {
        clearCount_ = list.clearCount();
        if (!rows_.isEmpty()) {
            beginRemoveRows({}, 0, static_cast<int>(rows_.size()) - 1);
            rows_.clear();
            endRemoveRows();
        }
        firstLine_ = first;
    } else if (first > firstLine_) {
        const auto dropped = static_cast<int>(first - firstLine_);
        beginRemoveRows({}, 0, dropped - 1);
        rows_.remove(0, dropped);
        endRemoveRows();
        firstLine_ = first;
    }
    // Only the last line is ever rewritten: a later output joined to it.
    const auto kept = static_cast<std::size_t>(rows_.size());
    // The upper bound keeps the index inside lines when the list holds fewer lines than the rows
    // kept.
    if (kept > 0 && kept <= lines.size()) {
        const QString last = QString::fromStdString(lines[kept - 1]);
        if (rows_.back() != last) {
            rows_.back() = last;
            const QModelIndex changed = index(static_cast<int>(kept) - 1);
            emit dataChanged(changed, changed, {Qt::DisplayRole});
        }
    }
    if (kept < lines.size()) {
        beginInsertRows({}, static_cast<int>(kept), static_cast<int>(lines.size()) - 1);
        for (std::size_t i = kept; i < lines.size(); ++i) {
            rows_.push_back(QString::fromStdString(lines[i]));
        }
        endInsertRows();
    }
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    // Other roles, and rows past the end, give an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) {
        return {};
    }
    return rows_[index.row()];
}

} // namespace lk
