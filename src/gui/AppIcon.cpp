#include "gui/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace lk {

QIcon AppIcon() {
    // A board with a chip on it: the kit at a glance, at any size the window system asks for.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1E, 0x6B, 0x3A));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(4, 10, 56, 44, 6, 6);
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    painter.drawRect(22, 22, 20, 20);
    painter.setPen(QPen(QColor(0xD4, 0xAF, 0x37), 3));
    for (int y = 25; y <= 39; y += 7) {
        painter.drawLine(16, y, 22, y);
        painter.drawLine(42, y, 48, y);
    }
    return QIcon(pixmap);
}

} // namespace lk
