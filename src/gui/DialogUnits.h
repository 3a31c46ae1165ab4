// Dialog units (a quarter of the average letter width, an eighth of the line height) in pixels
// for a widget's font. The sheet sizes its pages with it.
#pragma once

#include <QSize>

class QWidget;

namespace lk {

QSize DialogUnitsToPixels(const QWidget& widget, int width, int height);

} // namespace lk
