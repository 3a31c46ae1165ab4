/*
 * Builds the sheet's Settings menu and shortcuts and runs each command against the sheet's page
 * settings. Save and load go through a file dialog and the settings file reader and writer. A
 * successful save or load moves the file's absolute path to the front of a capped recent list kept
 * in QSettings, and the menu is rebuilt from that list each time it is about to show. Loading
 * takes a file only when it reads and names a clock in kQWireClocks; the file is fitted to the
 * current variant, any skipped fields are reported, and it is then written to the device if asked.
 * Both exports share one routine that writes the generated text to a chosen file.
 */
#include "gui/SettingsCommands.h"

#include "device/PllDividers.h"
#include "gui/CBusLogDialog.h"
#include "gui/CLS3100Sheet.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"
#include "gui/SheetRules.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QWidget>

namespace lk {

namespace {

const QString kSettingsFilter = QStringLiteral("Register settings (*.lks.json);;All files (*)");

QString Qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Searches kQWireClocks by sheet text, so "5MHz" gives 5; -1 means no entry matches, and LoadFile
// then rejects the file.
int ClockIndexOf(const std::string& name) {
    for (std::size_t i = 0; i < kQWireClocks.size(); ++i) {
        if (name == kQWireClocks[i].sheetText) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Uses the same names as ScriptSettings, so the recent list lives in the same store.
QSettings Store() {
    return QSettings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"));
}

} // namespace

SettingsCommands::SettingsCommands(CLS3100Sheet& sheet)
    : QObject(&sheet), sheet_(sheet), menu_(new QMenu(&sheet)) {
    menu_->setObjectName(QStringLiteral("settingsMenu"));
    // Rebuilding on aboutToShow keeps the recent entries current after each save or load; the call
    // below fills the menu before its first showing.
    connect(menu_, &QMenu::aboutToShow, this, &SettingsCommands::FillMenu);
    FillMenu();
}

SettingsCommands::~SettingsCommands() = default;

void SettingsCommands::AddShortcuts(QWidget* enabler) {
    const auto add = [this, enabler](const QKeySequence& keys,
                                     void (SettingsCommands::*command)()) {
        auto* shortcut = new QShortcut(keys, &sheet_);
        // The enabler is checked when the key is pressed, not when the shortcut is made, so
        // commands stay blocked while that widget is disabled.
        connect(shortcut, &QShortcut::activated, this, [this, enabler, command] {
            if (enabler->isEnabled()) {
                (this->*command)();
            }
        });
    };
    add(QKeySequence(QKeySequence::Save), &SettingsCommands::Save);
    add(QKeySequence(QKeySequence::Open), &SettingsCommands::Load);
    add(QKeySequence(QStringLiteral("Ctrl+L")), &SettingsCommands::ShowBusLog);
}

void SettingsCommands::FillMenu() {
    menu_->clear();
    menu_->addAction(QStringLiteral("&Save Settings...\tCtrl+S"), this, &SettingsCommands::Save);
    menu_->addAction(QStringLiteral("&Load Settings...\tCtrl+O"), this, &SettingsCommands::Load);
    QMenu* recent = menu_->addMenu(QStringLiteral("&Recent Settings"));
    const QStringList files = RecentFiles();
    recent->setEnabled(!files.isEmpty());
    for (int i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        // Entries are numbered from 1 with an accelerator, so the second path shows as "&2 path";
        // each lambda holds its own copy of the path.
        recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), this,
                          [this, path] { LoadFile(path); });
    }
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Export as S&cript..."), this, &SettingsCommands::ExportScript);
    menu_->addAction(QStringLiteral("Export Register &Table..."), this,
                     &SettingsCommands::ExportRegisterTable);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("&Bus Log...\tCtrl+L"), this, &SettingsCommands::ShowBusLog);
}

QStringList SettingsCommands::RecentFiles() const {
    QSettings store = Store();
    store.beginGroup(QString::fromLatin1(kSettingsGroup));
    QStringList files = store.value(QString::fromLatin1(kRecentKey)).toStringList();
    // Trimming on read as well means at most kMaxRecentFiles entries ever show, even if a longer
    // list is stored.
    while (files.size() > kMaxRecentFiles) {
        files.removeLast();
    }
    return files;
}

void SettingsCommands::Remember(const QString& path) {
    // Absolute paths let removeAll find an earlier entry for the same file before it moves to the
    // front; with six entries already stored, a new file pushes out the oldest.
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kMaxRecentFiles) {
        files.removeLast();
    }
    QSettings store = Store();
    store.beginGroup(QString::fromLatin1(kSettingsGroup));
    store.setValue(QString::fromLatin1(kRecentKey), files);
}

void SettingsCommands::Save() {
    const QString path = ChooseFileToSave({&sheet_,
                                           QStringLiteral("Save Settings"),
                                           {},
                                           kSettingsFilter,
                                           QStringLiteral("lks.json")});
    if (path.isEmpty()) {
        return;
    }
    std::string error;
    if (!settings::SaveSettingsFile(path.toStdString(), sheet_.PageSettings(), error)) {
        ShowErrorMessage(&sheet_, QStringLiteral("Error - Unable to save settings\n") + Qt(error));
        return;
    }
    // Only a successful save is remembered.
    Remember(path);
}

void SettingsCommands::Load() {
    const QString path = ChooseFileToOpen({&sheet_,
                                           QStringLiteral("Load Settings"),
                                           {},
                                           kSettingsFilter,
                                           QStringLiteral("lks.json")});
    if (!path.isEmpty()) {
        LoadFile(path);
    }
}

bool SettingsCommands::LoadFile(const QString& path) {
    const settings::SettingsReadResult read = settings::ReadSettingsFile(path.toStdString());
    // The clock is looked up only when the read succeeded.
    const int clock = read.settings ? ClockIndexOf(read.settings->qwireClock) : -1;
    // A failed read and an unknown clock name both reject the whole file before anything reaches
    // the pages.
    if (!read.settings || clock < 0) {
        const QString why = read.settings ? QStringLiteral("Q-WIRE Freq: \"%1\" is not a clock "
                                                           "the sheet offers")
                                                .arg(Qt(read.settings->qwireClock))
                                          : Qt(read.error);
        ShowErrorMessage(
            &sheet_,
            QStringLiteral("Error - Unable to load settings from\n%1\n\n%2").arg(path, why));
        return false;
    }
    const settings::FittedSettings fitted =
        settings::FitToVariant(*read.settings, sheet_.PageSettings());
    // The pages take the fitted settings before any message is shown, so skipped fields do not
    // stop the load.
    sheet_.TakePageSettings(fitted.settings);
    Remember(path);
    if (!fitted.skipped.empty()) {
        QString list;
        for (const std::string& field : fitted.skipped) {
            list += QStringLiteral("\n  ") + Qt(field);
        }
        ShowMessage(
            {&sheet_, QMessageBox::Information, QStringLiteral("Load Settings"),
             QStringLiteral("The file was made for the %1 device. These of its fields "
                            "have no place on these pages and were skipped:%2")
                 .arg(Qt(settings::VariantName(read.settings->variantCode).value_or("")), list),
             QMessageBox::Ok});
    }
    // With Auto Write on, the question is never asked.
    const bool write = sheet_.AutoWriteOn() ||
                       ShowMessage({&sheet_, QMessageBox::Question, QStringLiteral("Load Settings"),
                                    QStringLiteral("Write the loaded settings to the device now?"),
                                    QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
    if (write) {
        // The clock is selected only when writing; the check that follows keeps WriteAll from
        // starting once an end of the program has been requested.
        sheet_.SelectQWireClock(clock);
        if (!ProgramEndRequested()) {
            sheet_.WriteAll();
        }
    }
    // True even when the user declines the write, because the pages have already taken the file.
    return true;
}

void SettingsCommands::ExportText(const QString& caption, const QString& filter,
                                  const QString& suffix, const std::optional<std::string>& text) {
    if (!text) {
        // The pages' dividers could not be written either.
        ShowErrorMessage(&sheet_, Qt(std::string(device::kInvalidDividersMessage)));
        return;
    }
    const QString path = ChooseFileToSave({&sheet_, caption, {}, filter, suffix});
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    const qint64 size = static_cast<qint64>(text->size());
    // Success needs the open, a write of the full length and a flush; Truncate empties an existing
    // file first.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(text->data(), size) == size && file.flush();
    if (!written) {
        ShowErrorMessage(&sheet_, QStringLiteral("Error - Unable to write\n") + path);
    }
}

void SettingsCommands::ExportScript() {
    ExportText(QStringLiteral("Export as Script"),
               QStringLiteral("Script Files (*.pes);;All files (*)"), QStringLiteral("pes"),
               settings::ExportScript(sheet_.PageSettings()));
}

void SettingsCommands::ExportRegisterTable() {
    ExportText(QStringLiteral("Export Register Table"),
               QStringLiteral("CSV Files (*.csv);;All files (*)"), QStringLiteral("csv"),
               settings::ExportRegisterTable(sheet_.PageSettings()));
}

void SettingsCommands::ShowBusLog() {
    // The dialog is made on first use and kept, so later calls show the same window again; raise
    // and activateWindow bring it to the front if it is already open.
    if (!busLog_) {
        busLog_ = std::make_unique<CBusLogDialog>(sheet_.BusLog(), sheet_.VariantCode(), &sheet_);
    }
    busLog_->show();
    busLog_->raise();
    busLog_->activateWindow();
}

} // namespace lk
