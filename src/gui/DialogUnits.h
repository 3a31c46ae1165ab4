// Sizes given in dialog units (a quarter of the average character width, an eighth of the
// line height) turned into pixels for a widget's font, so pages keep their proportions at any
// font size. Used by the sheet for the size of its pages.
#pragma once

#include <QSize>

class QWidget;

namespace lk {

QSize DialogUnitsToPixels(const QWidget& widget, int width, int height);

} // namespace lk
