// The sheet's Settings menu: save and load register settings files (with the recent files),
// export them as a script or a register table, and open the bus log. Owned by the sheet.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QWidget;

namespace lk {

class CBusLogDialog;
class CLS3100Sheet;

inline constexpr char kSettingsGroup[] = "SettingsFiles";
inline constexpr char kRecentKey[] = "Recent";
inline constexpr int kMaxRecentFiles = 6;

class SettingsCommands : public QObject {
    Q_OBJECT
public:
    explicit SettingsCommands(CLS3100Sheet& sheet);
    ~SettingsCommands() override;

    QMenu* Menu() const { return menu_; }
    // Ctrl+S, Ctrl+O and Ctrl+L on the sheet, usable while `enabler` is enabled.
    void AddShortcuts(QWidget* enabler);

    void Save();
    void Load();
    // Reads the file and, only when all of it is good, puts it into the pages; then writes it
    // when Auto Write is on or the user agrees. False when nothing was taken.
    bool LoadFile(const QString& path);
    void ExportScript();
    void ExportRegisterTable();
    void ShowBusLog();
    CBusLogDialog* BusLogDialog() const { return busLog_.get(); }

    // Newest first.
    QStringList RecentFiles() const;

private:
    void Remember(const QString& path);
    void FillMenu();
    // Writes an export to a file the user chooses; none: the pages hold no valid dividers.
    void ExportText(const QString& caption, const QString& filter, const QString& suffix,
                    const std::optional<std::string>& text);

    CLS3100Sheet& sheet_;
    QMenu* menu_;
    std::unique_ptr<CBusLogDialog> busLog_;
};

} // namespace lk
