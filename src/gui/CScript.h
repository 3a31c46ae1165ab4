// The script page, last page of the sheet; its controls and run thread are built on this class.
// It has no set-active behaviour, so Write All and Auto Write stay hidden while it shows.
#pragma once

#include "gui/SheetPage.h"

namespace lk {

class CScript : public CSheetPage {
    Q_OBJECT
public:
    explicit CScript(QWidget* parent) : CSheetPage(QStringLiteral("Script Handler"), parent) {}
};

} // namespace lk
