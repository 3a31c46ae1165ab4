// The program's icon, drawn once: the sheet's window icon and the About box's picture.
#pragma once

#include <QIcon>

namespace lk {

QIcon AppIcon();

} // namespace lk
