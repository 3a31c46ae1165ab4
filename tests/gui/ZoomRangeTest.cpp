// The view of a plot's axis: kept inside the whole and no narrower than the smallest width,
// zoomed about a fixed point, panned and dragged up to the ends, and reporting each change.
#include "gui/ZoomRange.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

ZoomRange Whole(double first, double last, double smallest) {
    ZoomRange view;
    view.SetWhole(first, last, smallest);
    return view;
}

TEST(ZoomRange, StaysInsideTheWholeAndNoNarrowerThanTheSmallest) {
    ZoomRange view = Whole(10, 110, 4);
    EXPECT_EQ(view.First(), 10);
    EXPECT_EQ(view.Last(), 110);

    EXPECT_TRUE(view.Show(50, 51)); // widened to the smallest width about its start
    EXPECT_EQ(view.First(), 50);
    EXPECT_EQ(view.Last(), 54);
    EXPECT_TRUE(view.Show(100, 130)); // moved back inside, its width kept
    EXPECT_EQ(view.First(), 80);
    EXPECT_EQ(view.Last(), 110);
    EXPECT_TRUE(view.Show(-500, 500)); // no wider than the whole
    EXPECT_EQ(view.First(), 10);
    EXPECT_EQ(view.Last(), 110);
    EXPECT_FALSE(view.Show(0, 200)) << "the same view is no change";
    EXPECT_FALSE(view.ShowAll());
}

TEST(ZoomRange, AWholeNarrowerThanTheSmallestWidthIsShownWhole) {
    ZoomRange view = Whole(0, 1, 4);
    EXPECT_EQ(view.First(), 0);
    EXPECT_EQ(view.Last(), 1);
    view.ZoomAt(0.5, 0.1);
    EXPECT_EQ(view.First(), 0);
    EXPECT_EQ(view.Last(), 1);
}

TEST(ZoomRange, ZoomKeepsThePointWhereItIs) {
    ZoomRange view = Whole(0, 1000, 4);
    const double at = 250;
    const double before = view.FractionOf(at);
    EXPECT_TRUE(view.ZoomAt(at, 0.5));
    EXPECT_DOUBLE_EQ(view.Width(), 500);
    EXPECT_DOUBLE_EQ(view.FractionOf(at), before);
    EXPECT_DOUBLE_EQ(view.ValueAt(before), at);
    EXPECT_TRUE(view.ZoomAt(at, 4)); // out again, no further than the whole
    EXPECT_EQ(view.First(), 0);
    EXPECT_EQ(view.Last(), 1000);
}

TEST(ZoomRange, PanAndDragStopAtTheEnds) {
    ZoomRange view = Whole(0, 1000, 4);
    view.Show(400, 500);
    EXPECT_TRUE(view.Pan(0.5));
    EXPECT_EQ(view.First(), 450);
    EXPECT_TRUE(view.Pan(-10));
    EXPECT_EQ(view.First(), 0);
    EXPECT_EQ(view.Last(), 100);
    EXPECT_FALSE(view.Pan(-0.1));

    // Dragging 50 of 200 pixels to the left moves the view a quarter of its width right,
    // measured from where the button went down each time.
    view.Show(400, 500);
    view.StartDrag();
    EXPECT_TRUE(view.DragBy(-50, 200));
    EXPECT_EQ(view.First(), 425);
    EXPECT_TRUE(view.DragBy(-100, 200));
    EXPECT_EQ(view.First(), 450);
    EXPECT_TRUE(view.DragBy(10000, 200));
    EXPECT_EQ(view.First(), 0);
    EXPECT_EQ(view.Width(), 100);
    EXPECT_TRUE(view.DragBy(0, 0)) << "an area of no width";
    EXPECT_EQ(view.First(), 400);
}

} // namespace
} // namespace lk
