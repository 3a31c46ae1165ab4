// What every page of the main sheet shares: its tab caption, the sheet it belongs to, and the
// hooks the sheet calls when the page becomes or stops being the active tab.
#pragma once

#include <QWidget>

namespace lk {

class CLS3100Sheet;

class CSheetPage : public QWidget {
    Q_OBJECT
public:
    CSheetPage(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {}

    const QString& Caption() const { return caption_; }
    void SetSheet(CLS3100Sheet* sheet) { sheet_ = sheet; }
    CLS3100Sheet* Sheet() const { return sheet_; }

    virtual void OnSetActive() {}
    virtual void OnKillActive() {}

private:
    QString caption_;
    CLS3100Sheet* sheet_ = nullptr;
};

} // namespace lk
