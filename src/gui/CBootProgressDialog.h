// The firmware download's progress bar, "LK3100 initialization...". The main sheet owns it
// (as its parent, so it stands above the sheet, centred on it) and hands it to the board
// object, which reports from the download's worker thread.
#pragma once

#include "board/CLK3100Brd.h"

#include <QDialog>

class QProgressBar;

namespace lk {

class CBootProgressDialog : public QDialog, public BootProgress {
    Q_OBJECT
public:
    explicit CBootProgressDialog(QWidget* parent = nullptr);

    void Open() override;
    void SetPosition(int position) override;
    void Close() override;

    int Position() const;

private:
    QProgressBar* bar_;
};

} // namespace lk
