// The script page's results rows follow the session's list through every kind of change, seen
// at any moment: lines added, pushed out of the front, joined to the last line, cleared.
#include "gui/ResultsModel.h"

#include "GuiTestSupport.h"

#include <QSignalSpy>
#include <random>

namespace lk::test {
namespace {

QStringList Lines(const script::ResultsList& list) {
    QStringList lines;
    for (const std::string& line : list.lines()) {
        lines.push_back(QString::fromStdString(line));
    }
    return lines;
}

TEST(ResultsModel, FollowsEveryChangeOfTheList) {
    EnsureApplication();
    script::ResultsList list;
    ResultsModel rows;
    std::mt19937 random(12);
    int number = 0;
    for (int step = 0; step < 20000; ++step) {
        const int kind = static_cast<int>(random() % 100);
        const std::string text = std::to_string(++number);
        if (kind < 70) {
            list.AddLine(text);
        } else if (kind < 85) {
            list.AddOutput(text + "\\c"); // the next output joins this line
        } else if (kind < 98) {
            list.AddOutput(text);
        } else if (kind < 99) {
            list.AddUnchecked(text);
        } else {
            list.Clear();
        }
        // The window looks now and then: after one change or after several hundred.
        if (random() % 97 == 0 || step % 1200 == 0) {
            rows.Follow(list);
            ASSERT_EQ(rows.Rows(), Lines(list)) << "after step " << step;
            ASSERT_EQ(rows.rowCount(), static_cast<int>(list.lines().size()));
        }
    }
}

TEST(ResultsModel, AppendsAndDropsRowsInsteadOfRebuilding) {
    EnsureApplication();
    script::ResultsList list;
    ResultsModel rows;
    for (int i = 0; i < 500; ++i) {
        list.AddLine(std::to_string(i));
    }
    rows.Follow(list);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    list.AddLine("500");
    list.AddLine("501");
    rows.Follow(list);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0); // the two oldest rows
    EXPECT_EQ(removed[0][2].toInt(), 1);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 498); // the two new ones at the end
    EXPECT_EQ(inserted[0][2].toInt(), 499);
    EXPECT_EQ(rows.Rows().front(), QStringLiteral("2"));
    EXPECT_EQ(rows.Rows().back(), QStringLiteral("501"));
}

} // namespace
} // namespace lk::test
