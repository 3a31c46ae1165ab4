#include "device/ReadOnlyBlock.h"

#include <cstdio>

namespace lk::device {
namespace {

using F = ReadOnlyField;

constexpr std::array<ReadOnlyFieldSpec, 8> kFields = {{
    {F::GenControl, "Gen Control", 2},
    {F::RxControl, "Rx Control", 2},
    {F::RxOffset, "Rx Offset", 2},
    {F::Intermodulation, "Intermodulation", 2},
    {F::RxGain, "Rx Gain", 2},
    {F::PllM, "PLL M", 6},
    {F::PllR, "PLL R", 4},
    {F::VcoControl, "VCO Control", 2},
}};
constexpr std::array<ReadOnlyFieldSpec, 10> kFieldsPlus = {{
    {F::GenControl, "Gen Control($E1)", 2},
    {F::RxControl, "Rx Control($E2)", 2},
    {F::RxOffset, "Rx Offset($E3)", 2},
    {F::Intermodulation, "Interm.($E4)", 2},
    {F::OptionsControl, "Options Ctrl($E5)", 2},
    {F::RxGain, "Rx Gain($E6)", 2},
    {F::ExtendedRxOffset, "Ext Rx Off($E7)", 4},
    {F::PllM, "PLL M($D0-2)", 6},
    {F::PllR, "PLL R($D3-4)", 4},
    {F::VcoControl, "VCO Ctrl($D5)", 2},
}};

constexpr std::array<RegisterRead, 11> kReadOrder = {{{0xE1, 8},
                                                      {0xE2, 8},
                                                      {0xE3, 8},
                                                      {0xE4, 8},
                                                      {0xD0, 8},
                                                      {0xD1, 8},
                                                      {0xD2, 8},
                                                      {0xD3, 8},
                                                      {0xD4, 8},
                                                      {0xD5, 8},
                                                      {0xE6, 8}}};
constexpr std::array<RegisterRead, 13> kReadOrderPlus = {{{0xE1, 8},
                                                          {0xE2, 8},
                                                          {0xE3, 8},
                                                          {0xE4, 8},
                                                          {0xE5, 8},
                                                          {0xE7, 16},
                                                          {0xD0, 8},
                                                          {0xD1, 8},
                                                          {0xD2, 8},
                                                          {0xD3, 8},
                                                          {0xD4, 8},
                                                          {0xD5, 8},
                                                          {0xE6, 8}}};
constexpr std::array<RegisterRead, 5> kDividerReadBack = {
    {{0xD0, 8}, {0xD1, 8}, {0xD2, 8}, {0xD3, 8}, {0xD4, 8}}};

} // namespace

std::span<const ReadOnlyFieldSpec> ReadOnlyFields(PageForm form) {
    if (form == PageForm::Plus) {
        return kFieldsPlus;
    }
    return kFields;
}

int HexDigitsOf(ReadOnlyField field) {
    for (const ReadOnlyFieldSpec& spec : kFieldsPlus) {
        if (spec.field == field) {
            return spec.hexDigits;
        }
    }
    return 2;
}

std::span<const RegisterRead> ReadOnlyBlockOrder(PageForm form) {
    if (form == PageForm::Plus) {
        return kReadOrderPlus;
    }
    return kReadOrder;
}

std::span<const RegisterRead> DividerReadBackOrder() {
    return kDividerReadBack;
}

std::string HexText(std::uint32_t value, int digits) {
    const int width = digits < 1 ? 1 : (digits > 8 ? 8 : digits);
    const std::uint32_t mask = width >= 8 ? 0xFFFFFFFFu : (1u << (4 * width)) - 1;
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", width, static_cast<unsigned>(value & mask));
    return text;
}

std::string_view LdSynthText(bool locked) {
    return locked ? "L" : " ";
}

} // namespace lk::device
