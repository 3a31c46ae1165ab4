/*
 * Runs the main sheet modally and returns 0 once it closes.
 */
#include "gui/CLS3100App.h"

#include "gui/CLS3100Sheet.h"

namespace lk {

int CLS3100App::Run() {
    CLS3100Sheet sheet;
    sheet.exec();
    return 0;
}

} // namespace lk
