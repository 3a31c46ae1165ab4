// The trace viewer "Trace": the board's trace of Q-Wire accesses, 2048 entries a page, newest
// first, with paging, a typed start address and Save of the whole trace. The script page shows
// it modally after a traced run; it reads the trace through the sheet's board. Beside the list:
// the register names of the fitted variant, the page on a timeline, CSV and VCD export.
#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace lk {

class CLS3100Sheet;
class TraceTimeline;

class CMTrace : public QDialog {
    Q_OBJECT
public:
    CMTrace(CLS3100Sheet& sheet, QWidget* parent);

    std::uint32_t StartAddress() const { return startAddress_; }

    // Esc starts a save, as the Save button does; the dialog stays open.
    void reject() override;

protected:
    // The window's close button closes, like OK.
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPage(std::uint32_t start);
    // Read, ">>" and "<<": the typed address, stepped by pages (0 keeps it).
    void GoTo(int pages);
    void Save();
    // The whole trace as CSV (with register names) or as a value change dump.
    void Export(bool vcd);
    void ShowAccess(std::uint32_t traceAddress);

    CLS3100Sheet& sheet_;
    QLineEdit* addressEdit_;
    QPushButton* previousButton_;
    QTreeWidget* list_;
    TraceTimeline* timeline_;
    std::uint32_t startAddress_ = 0;
};

} // namespace lk
