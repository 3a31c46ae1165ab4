// What the register-page tests share: the shown pages' controls reached by register address and
// field, driven as a user does, and a link that records every register frame the host sends.
#pragma once

#include "GuiTestSupport.h"
#include "gui/CLS3100Sheet.h"
#include "gui/RegisterPage1.h"
#include "gui/RegisterPage2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QSlider;

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace lk::test {

// A device variant of the simulated kit on header 1, and the code the sheet finds for it.
struct KitVariant {
    const char* kit;
    std::uint8_t code;
};
inline constexpr KitVariant kKitVariants[] = {
    {"header1=standard", 0}, {"header1=plus4", 4}, {"header1=plus16", 16}};
std::string VariantName(const testing::TestParamInfo<KitVariant>& info);

// Runs each test on the simulated kit of its variant.
class RegisterPageTest : public ProgramTest, public testing::WithParamInterface<KitVariant> {
protected:
    void SetUp() override;
    std::uint8_t Variant() const { return GetParam().code; }
    bool PlusVariant() const { return Variant() != 0; }
    // As RunRunningProgram, on the given link.
    void RunOn(const DriverTable& driver, const std::function<void(CLS3100Sheet&)>& act);
};

// Register pages driven through their widgets: by default the pair the sheet shows.
class RegisterPageDriver {
public:
    explicit RegisterPageDriver(CLS3100Sheet& sheet);
    RegisterPageDriver(CRegisterPage1* page1, CRegisterPage2* page2);

    CRegisterPage1& Page1() { return *page1_; }
    CRegisterPage2& Page2() { return *page2_; }
    bool Plus() const;

    // Page 1 and VCO Control fields, by register address and field index.
    void SetCheck(std::uint8_t address, std::size_t field, bool checked);
    bool IsChecked(std::uint8_t address, std::size_t field);
    void Choose(std::uint8_t address, std::size_t field, int item);
    QSlider* Slider(std::uint8_t address, std::size_t field);
    void MoveSlider(std::uint8_t address, std::size_t field, int position);
    // Replaces the text of a slider's edit, one key at a time.
    void Type(std::uint8_t address, std::size_t field, const QString& text);
    // Replaces it in one change, as pasting does.
    void Paste(std::uint8_t address, std::size_t field, const QString& text);
    QString Text(std::uint8_t address, std::size_t field);
    void Write(std::uint8_t address);

    // Page 2 widgets by object name.
    void TypeInto(const char* edit, const QString& text);
    QString Page2Text(const char* name);
    void Click(const char* name);
    void SetPage2Check(const char* name, bool checked);
    QString ReadOnlyText(device::ReadOnlyField field);

private:
    QWidget* Field(std::uint8_t address, std::size_t field);

    CRegisterPage1* page1_;
    CRegisterPage2* page2_;
};

// One register frame as sent: command code, address, value.
struct SentFrame {
    std::uint8_t code;
    std::uint8_t address;
    std::uint16_t value; // 0 for reads
    bool operator==(const SentFrame&) const = default;
};
void PrintTo(const SentFrame& frame, std::ostream* out);

// The simulated kit's link, recording the register frames written while recording is on.
class RecordingLink {
public:
    static const DriverTable& Table();
    static void Start();
    static std::vector<SentFrame> Stop();
};

// Shorthands for the frames of the register commands.
SentFrame Write8(std::uint8_t address, std::uint8_t value);
SentFrame Write16(std::uint8_t address, std::uint16_t value);
SentFrame Read8(std::uint8_t address);
SentFrame Read16(std::uint8_t address);

} // namespace lk::test
