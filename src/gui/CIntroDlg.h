// The one-time introduction message of the start-up, with its "do not show again" box.
// Shown modally by the main sheet, which stores the box's state.
#pragma once

#include <QDialog>

namespace lk {

class CIntroDlg : public QDialog {
    Q_OBJECT
public:
    explicit CIntroDlg(QWidget* parent);

    // 1 when "Do not show this message again" is ticked.
    int checkState = 0;
};

} // namespace lk
