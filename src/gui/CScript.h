// The script page, the last page of the sheet. Its controls, the run thread and the host
// services are built on this class as they arrive; it has no set-active behaviour, so the
// sheet's Write All and Auto Write stay hidden while it is shown.
#pragma once

#include "gui/SheetPage.h"

namespace lk {

class CScript : public CSheetPage {
    Q_OBJECT
public:
    explicit CScript(QWidget* parent) : CSheetPage(QStringLiteral("Script Handler"), parent) {}
};

} // namespace lk
