#include "gui/SheetRules.h"

namespace lk {

std::uint8_t NormaliseVariantCode(std::uint8_t value) {
    const std::uint8_t code = value & (kPlus4Variant | kPlus16Variant);
    return IsPlusVariant(code) ? code : kStandardVariant;
}

std::uint8_t ChooseVariantCode(std::uint8_t header1Code, std::uint8_t header2Code) {
    if (IsPlusVariant(header1Code)) {
        return header1Code;
    }
    return IsPlusVariant(header2Code) ? header2Code : kStandardVariant;
}

bool IsPlusVariant(std::uint8_t variantCode) {
    return variantCode == kPlus4Variant || variantCode == kPlus16Variant;
}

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
