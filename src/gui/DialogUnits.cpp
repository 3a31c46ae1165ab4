#include "gui/DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

namespace lk {

QSize DialogUnitsToPixels(const QWidget& widget, int width, int height) {
    const QFontMetrics metrics(widget.font());
    // The average width of the letters, as dialog templates measure it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int averageWidth = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return {width * averageWidth / 4, height * metrics.height() / 8};
}

} // namespace lk
