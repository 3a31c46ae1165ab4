/*
 * Maps variant codes to page-set title indices, giving 1 for any code other than the two Plus
 * variants, and appends the board name to the caption only when there is one.
 */
#include "gui/SheetRules.h"

namespace lk {

std::uint8_t TitleIndexOf(std::uint8_t variantCode) {
    switch (variantCode) {
    case kPlus4Variant:
        return 2;
    case kPlus16Variant:
        return 3;
    default:
        return 1;
    }
}

std::string SheetTitle(const std::string& boardName) {
    std::string title = kSheetCaption;
    if (!boardName.empty()) {
        title += "            LK3100 Name: " + boardName;
    }
    return title;
}

} // namespace lk
