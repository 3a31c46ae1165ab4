// The main window: tabbed pages and its own row of controls; owns the board, boots it at start-up
// and carries the sheet commands. Run modally by CLS3100App; pages reach the board through it.
#pragma once

#include "board/CLK3100Brd.h"
#include "gui/GuiNotifier.h"
#include "kit/KitSession.h"
#include "settings/BusLog.h"
#include "settings/RegisterSettings.h"

#include <QDialog>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lk {

struct DriverTable;
class CBootProgressDialog;
class CKelPage01;
class CKelPage02;
class CKelPage02Plus;
class CKelPage03;
class CKelPage03Plus;
class COptions;
class CPressReset;
class CRegisterPage;
class CScript;
class CSheetPage;
class SettingsCommands;

class CLS3100Sheet : public QDialog {
    Q_OBJECT
public:
    // Without a driver table the link loads the provider LK3100_DRIVER names.
    explicit CLS3100Sheet(const DriverTable* driver = nullptr);
    ~CLS3100Sheet() override;

    // Initialises (link, own controls, boot thread), then runs the sheet modally.
    int exec() override;

    CLK3100Brd& Board() { return kit_.Board(); }
    KitSession& Kit() { return kit_; }
    std::uint8_t SelectedHeader() const { return selectedHeader_; }
    void SetSelectedHeader(std::uint8_t header) { selectedHeader_ = header; }
    std::uint8_t VariantCode() const { return variantCode_; }
    int CardPresent() const { return cardPresent_; }

    // Every index gives the same text: the caption and the board name.
    void SetSheetTitle(std::uint8_t titleIndex);
    // Sets the board's clock to the table entry and shows it in the selector; on failure the
    // communication error ends the program.
    void SelectQWireClock(int index);
    // Write All: both shown register pages, in their order.
    void WriteAll();
    bool AutoWriteOn() const;
    // The shown register pages, the selected header and the clock, as a settings file holds them.
    settings::RegisterSettings PageSettings() const;
    // Loaded settings (fitted to the variant) into the shown pages and the header choice;
    // nothing is written.
    void TakePageSettings(const settings::RegisterSettings& loaded);
    settings::BusLog& BusLog() { return busLog_; }
    // The script page's run started or ended: one bus log line each.
    void NoteScriptRun(bool started, const std::string& note);
    SettingsCommands& Settings() { return *settingsCommands_; }
    // Register pages show Write All and Auto Write while they are active.
    void ShowRegisterCommands(bool shown);
    // After a device reset: every register page, shown or not, back to power-on values.
    void ResetRegisterPages();
    // While a script runs the user cannot leave its page, open Options or About, or change
    // the clock: the run thread shares the link with them.
    void EnableOutsideScriptPage(bool enabled);

    COptions& Options() { return *options_; }
    QTabWidget& Tabs() { return *tabs_; }
    // The register pages in the order resets reach them: standard 1, 2, Plus 1, 2.
    std::array<CRegisterPage*, 4> RegisterPages() const;
    // The pair the sheet shows (and Write All writes) for the variant found at start-up.
    std::array<CRegisterPage*, 2> ShownRegisterPages() const;
    CPressReset* PressResetPrompt() const { return pressReset_.get(); }
    bool BootThreadRunning() const { return bootThreadRunning_ != 0; }
    // True once the start-up sequence has run to its end.
    bool Running() const { return running_; }

signals:
    // The start-up sequence has run to its end (tests wait for it).
    void StartupFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool Initialise();
    void CreateOwnControls();
    void StartBootThread();
    void BootThread();
    void StopBootThread();

    // The boot thread's reports, on the GUI thread.
    void OnLoaderReady();
    void OnDisplayDialog();
    void OnBootThreadError(const QString& details);
    // The download blocks the start-up; the window stays painted meanwhile.
    KitOutcome BootFirmwareKeepingPainted();
    // Adds the pages of the variant the kit found.
    void ChoosePageSet();
    void ShowIntroduction();

    void OnTabChanged(int index);
    void OnWriteAll();
    void OnAutoWrite();
    void OnClockSelected(int index);
    void OnOptions();
    void OnAbout();
    void AddPage(CSheetPage* page);

    // Before the board: the board reports every register access to it.
    settings::BusLog busLog_;
    KitSession kit_;
    GuiNotifier notifier_;
    const DriverTable* driver_;
    std::unique_ptr<CBootProgressDialog> progress_;

    std::atomic<int> stopBootThread_{0};
    std::atomic<int> bootThreadRunning_{0};
    std::thread bootThread_;

    QTabWidget* tabs_ = nullptr;
    CSheetPage* activePage_ = nullptr;
    CKelPage01* page01_ = nullptr;
    CKelPage02* page02_ = nullptr;
    CKelPage03* page03_ = nullptr;
    CKelPage02Plus* page02Plus_ = nullptr;
    CKelPage03Plus* page03Plus_ = nullptr;
    CScript* script_ = nullptr;
    std::unique_ptr<COptions> options_;
    std::unique_ptr<CPressReset> pressReset_;
    std::unique_ptr<SettingsCommands> settingsCommands_;

    QPushButton* closeButton_ = nullptr;
    QPushButton* optionsButton_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    QPushButton* writeAllButton_ = nullptr;
    QCheckBox* autoWriteBox_ = nullptr;
    QComboBox* clockSelector_ = nullptr;
    QLabel* clockLabel_ = nullptr;

    std::uint8_t variantCode_ = 0;
    std::uint8_t selectedHeader_ = 1;
    int cardPresent_ = 0;
    bool initialised_ = false;
    bool downloading_ = false;
    bool running_ = false;
};

} // namespace lk
