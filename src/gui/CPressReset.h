// The prompt the start-up shows when the board's boot loader does not answer: press the
// board's reset button, or Abort to end the program. Created by the main sheet.
#pragma once

#include <QDialog>

namespace lk {

class CPressReset : public QDialog {
    Q_OBJECT
public:
    CPressReset();

    // Escape does nothing; only Abort or the board's answer ends the prompt.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace lk
