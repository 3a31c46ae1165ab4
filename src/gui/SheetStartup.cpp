// The start-up sequence of the main sheet: the boot thread, its three reports, and what the
// GUI thread does once the boot loader answers.
#include "board/BootLoader.h"
#include "gui/CIntroDlg.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CPressReset.h"
#include "gui/CScript.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"
#include "gui/RegisterPage.h"
#include "gui/SheetRules.h"

#include <QCoreApplication>
#include <QSettings>

namespace lk {

namespace {

constexpr char kIntroGroup[] = "IntroDialog";
constexpr char kIntroValue[] = "Value";

bool Stored(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

void CLS3100Sheet::BootThread() {
    RunBootLoaderProbe(board_, stopBootThread_, [this](BootReport report) {
        // The thread touches no window: each report runs on the GUI thread.
        switch (report) {
        case BootReport::LoaderReady:
            QMetaObject::invokeMethod(this, &CLS3100Sheet::OnLoaderReady, Qt::QueuedConnection);
            break;
        case BootReport::DisplayDialog:
            QMetaObject::invokeMethod(this, &CLS3100Sheet::OnDisplayDialog, Qt::QueuedConnection);
            break;
        case BootReport::ThreadError:
            QMetaObject::invokeMethod(this, &CLS3100Sheet::OnBootThreadError, Qt::QueuedConnection);
            break;
        }
    });
    bootThreadRunning_ = 0;
}

void CLS3100Sheet::OnDisplayDialog() {
    pressReset_ = std::make_unique<CPressReset>();
    pressReset_->show();
}

void CLS3100Sheet::OnBootThreadError() {
    ShowFatalError(this, kOpenConnectionError, TakeCauseDetails());
}

void CLS3100Sheet::OnLoaderReady() {
    SetSheetTitle(0);
    setEnabled(true);
    activateWindow();
    SetSheetTitle(0);
    if (pressReset_ != nullptr) {
        pressReset_->hide();
    }
    const bool booted = BootFirmwareKeepingPainted();
    board_.SetBoardName(board_.Link().ReadBoardName());
    SetSheetTitle(0);
    if (!booted) {
        ShowFatalError(this, kOpenConnectionError, TakeCauseDetails());
        return;
    }
    // An unreadable EEPROM has ended the program already; nothing more goes to the board.
    if (ProgramEndRequested()) {
        return;
    }
    if (!board_.Link().SetHighSpeed()) {
        ShowFatalError(this, kOpenConnectionError, TakeCauseDetails());
        return;
    }
    std::uint8_t header1Code = 0;
    std::uint8_t header2Code = 0;
    // After a failed read the link is gone: the other header is not asked, and the page set
    // is still added before the program ends.
    const bool codesRead = ReadVariantCode(1, header1Code) && ReadVariantCode(2, header2Code);
    ChoosePageSet(header1Code, header2Code);
    if (!codesRead) {
        return;
    }
    if (!board_.SetQWireClock(kQWireClocks[kStartupClockIndex].value)) {
        ShowFatalError(this, kCommunicationError);
        return;
    }
    BoardInfo info;
    board_.GetBoardInfo(info);
    ShowIntroduction();
    cardPresent_ = 0;
    cardPresent_ = board_.QueryCapability() ? 1 : 0;
    running_ = true;
    emit StartupFinished();
}

bool CLS3100Sheet::BootFirmwareKeepingPainted() {
    // The download runs on a worker while this thread keeps the windows painted but takes no
    // input; the board's messages and progress come back here as blocking calls.
    downloading_ = true;
    std::atomic<bool> done{false};
    bool booted = false;
    std::thread worker([&] {
        booted = board_.BootFirmware();
        done = true;
        QMetaObject::invokeMethod(
            this, [] {}, Qt::QueuedConnection);
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    downloading_ = false;
    return booted;
}

bool CLS3100Sheet::ReadVariantCode(std::uint8_t header, std::uint8_t& code) {
    std::uint8_t value = 0;
    if (!board_.ReadRegister8(kVariantRegister, value, header)) {
        ShowFatalError(this, kCommunicationError);
        return false;
    }
    code = NormaliseVariantCode(value);
    return true;
}

void CLS3100Sheet::ChoosePageSet(std::uint8_t header1Code, std::uint8_t header2Code) {
    variantCode_ = ChooseVariantCode(header1Code, header2Code);
    for (CRegisterPage* page : ShownRegisterPages()) {
        AddPage(page);
    }
    AddPage(script_);
    SetSheetTitle(TitleIndexOf(variantCode_));
}

void CLS3100Sheet::ShowIntroduction() {
    QSettings settings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"));
    if (settings.status() != QSettings::NoError || !settings.isWritable()) {
        ShowErrorMessage(this, QStringLiteral("Error - Cannot create registry key"));
        return;
    }
    settings.beginGroup(QString::fromLatin1(kIntroGroup));
    const QString value = QString::fromLatin1(kIntroValue);
    unsigned flag = 0;
    if (!settings.contains(value)) {
        settings.setValue(value, 0);
        if (!Stored(settings)) {
            ShowErrorMessage(this, QStringLiteral("Error - Cannot create registry entry"));
            return;
        }
    } else {
        bool ok = false;
        flag = settings.value(value).toUInt(&ok);
        // The flag is one byte.
        if (!ok || flag > 0xFF) {
            ShowErrorMessage(this, QStringLiteral("Error - Cannot read registry entry"));
            return;
        }
    }
    if (flag != 0) {
        return;
    }
    CIntroDlg intro(this);
    intro.exec();
    settings.setValue(value, intro.checkState);
    if (!Stored(settings)) {
        ShowErrorMessage(this, QStringLiteral("Error - Cannot create registry entry"));
    }
}

} // namespace lk
