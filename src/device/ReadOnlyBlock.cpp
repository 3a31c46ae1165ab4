/*
 * Keeps the read-only block of register page 2 as constant tables. There is one list of fields
 * with their labels and digit counts, and one read order for the Plus page. Each is filtered at
 * compile time into the standard page's shorter copy. The accessors hand out spans over these
 * static arrays, so the spans stay valid for the whole program. HexText and LdSynthText turn the
 * values read back into the texts the fields show.
 */
#include "device/ReadOnlyBlock.h"

#include <cstdio>

namespace lk::device {
namespace {

using F = ReadOnlyField;

// Every read-only field with its label on each page; an empty standard label: Plus only.
struct ReadOnlyRow {
    ReadOnlyField field;
    std::string_view standardLabel;
    std::string_view plusLabel;
    int hexDigits;
};
// Rows are in the order the pages list the fields, and FieldsOf keeps that order. A row whose
// standard label is empty is left off the standard page.
constexpr std::array<ReadOnlyRow, 10> kRows = {{
    {F::GenControl, "Gen Control", "Gen Control($E1)", 2},
    {F::RxControl, "Rx Control", "Rx Control($E2)", 2},
    {F::RxOffset, "Rx Offset", "Rx Offset($E3)", 2},
    {F::Intermodulation, "Intermodulation", "Interm.($E4)", 2},
    {F::OptionsControl, "", "Options Ctrl($E5)", 2},
    {F::RxGain, "Rx Gain", "Rx Gain($E6)", 2},
    {F::ExtendedRxOffset, "", "Ext Rx Off($E7)", 4},
    {F::PllM, "PLL M", "PLL M($D0-2)", 6},
    {F::PllR, "PLL R", "PLL R($D3-4)", 4},
    {F::VcoControl, "VCO Control", "VCO Ctrl($D5)", 2},
}};

// Copies the rows whose label for the form is non-empty into an array of N. N has to equal that
// count: 8 for the standard page, because OptionsControl and ExtendedRxOffset have no standard
// label, and 10 for Plus. A larger N would leave default entries at the end.
template <std::size_t N> constexpr std::array<ReadOnlyFieldInfo, N> FieldsOf(PageForm form) {
    std::array<ReadOnlyFieldInfo, N> fields{};
    std::size_t n = 0;
    for (const ReadOnlyRow& row : kRows) {
        const std::string_view label = form == PageForm::Plus ? row.plusLabel : row.standardLabel;
        if (!label.empty()) {
            fields[n++] = {row.field, label, row.hexDigits};
        }
    }
    return fields;
}
constexpr auto kFields = FieldsOf<8>(PageForm::Standard);
constexpr auto kFieldsPlus = FieldsOf<10>(PageForm::Plus);

// "Read Reg" on the Plus page; the standard page reads the same without $E5 and $E7.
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

// Drops $E5 and $E7 from the 13 Plus reads, which leaves 11 in the same relative order, so the two
// read orders cannot drift apart.
constexpr std::array<RegisterRead, 11> StandardReadOrder() {
    std::array<RegisterRead, 11> reads{};
    std::size_t n = 0;
    for (const RegisterRead& read : kReadOrderPlus) {
        if (read.address != 0xE5 && read.address != 0xE7) {
            reads[n++] = read;
        }
    }
    return reads;
}
constexpr auto kReadOrder = StandardReadOrder();

constexpr std::array<RegisterRead, 5> kDividerReadBack = {
    {{0xD0, 8}, {0xD1, 8}, {0xD2, 8}, {0xD3, 8}, {0xD4, 8}}};

} // namespace

std::span<const ReadOnlyFieldInfo> ReadOnlyFields(PageForm form) {
    if (form == PageForm::Plus) {
        return kFieldsPlus;
    }
    return kFields;
}

// A linear search over the rows; a field that no row lists gets 2 digits.
int HexDigitsOf(ReadOnlyField field) {
    for (const ReadOnlyRow& row : kRows) {
        if (row.field == field) {
            return row.hexDigits;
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

// Digits are clamped to 1..8. At 8 the mask is all ones, because a shift by 32 would be undefined
// for a 32-bit value. For example, 0x1234 with 2 digits masks to 0x34 and prints "34".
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
