/*
 * Turns register settings into two export texts: a script and a CSV table. Both are built from the
 * steps WriteAllSteps yields, so they list registers in the same order, and both give nothing when
 * it gives nothing. The script selects the header, then writes each step's value with its byte
 * width, followed by the register's name as a comment. It adds a delay line after every step that
 * carries a settle time. The table gives one row per step: address, CSV-quoted name, hex value and
 * header number.
 */
#include "settings/SettingsExport.h"

#include "device/ReadOnlyBlock.h"
#include "settings/RegisterNames.h"
#include "text/Csv.h"

#include <algorithm>

namespace lk::settings {
namespace {

std::string ValueText(const device::RegisterWrite& write) {
    // One hex digit per four bits, so a 16-bit register prints as four digits and an 8-bit one as
    // two.
    return device::HexText(write.value, write.widthBits / 4);
}

} // namespace

std::optional<std::string> ExportScript(const RegisterSettings& settings) {
    const auto steps = WriteAllSteps(settings);
    if (!steps) {
        return std::nullopt;
    }
    const device::PageForm form = device::FormOfVariant(settings.variantCode);
    std::string text = "// Register settings for the " +
                       VariantName(settings.variantCode).value_or("standard") +
                       " device on header " + std::to_string(settings.header) +
                       ", written in the order of Write All.\n"
                       "// The Q-WIRE clock of these settings is " +
                       settings.qwireClock + "; scripts leave it to the sheet.\n\n";
    text += "  device " + std::to_string(settings.header) + "\n";
    for (const WriteStep& step : *steps) {
        std::string line = "  write $" + ValueText(step.write) + ", *" +
                           AddressText(step.write.address) + ", " +
                           std::to_string(step.write.widthBits / 8);
        // Pads to 28 characters so the name comments line up. A longer line keeps one space before
        // its comment, so a 30-character line becomes 31.
        line.resize(std::max<std::size_t>(line.size() + 1, 28), ' ');
        text += line + "// " + RegisterName(step.write.address, form) + "\n";
        // The delay takes the step's settle time as the duration's own tick count. Steps with a
        // zero time get no delay line.
        if (step.settleAfter.count() > 0) {
            line = "  delay " + std::to_string(step.settleAfter.count());
            line.resize(28, ' ');
            text += line + "// the synthesiser settles\n";
        }
    }
    return text;
}

std::optional<std::string> ExportRegisterTable(const RegisterSettings& settings) {
    const auto steps = WriteAllSteps(settings);
    if (!steps) {
        return std::nullopt;
    }
    const device::PageForm form = device::FormOfVariant(settings.variantCode);
    std::string text = "Address,Name,Value (hex),Header\n";
    for (const WriteStep& step : *steps) {
        text += AddressText(step.write.address) + "," +
                text::CsvField(RegisterName(step.write.address, form)) + "," +
                ValueText(step.write) + "," + std::to_string(settings.header) + "\n";
    }
    return text;
}

} // namespace lk::settings
