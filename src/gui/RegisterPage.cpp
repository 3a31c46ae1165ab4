#include "gui/RegisterPage.h"

#include "gui/CLS3100Sheet.h"

namespace lk {

void CRegisterPage::OnSetActive() {
    Sheet()->ShowRegisterCommands(true);
}

void CRegisterPage::OnKillActive() {
    Sheet()->ShowRegisterCommands(false);
}

} // namespace lk
