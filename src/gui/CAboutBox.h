// The About box: the program's version and the firmware version and buffer sizes the board
// reported. Constructed by the main sheet for one showing.
#pragma once

#include "board/CLK3100Brd.h"

#include <QDialog>

namespace lk {

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    CAboutBox(const BoardInfo& info, QWidget* parent);
};

} // namespace lk
