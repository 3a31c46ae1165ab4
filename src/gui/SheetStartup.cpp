// The start-up sequence of the main sheet: the boot thread, its three reports, and what the
// GUI thread does once the boot loader answers.
#include "gui/CIntroDlg.h"
#include "gui/CKelPage01.h"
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
    // The thread touches no window: each report runs on the GUI thread.
    const auto post = [this](void (CLS3100Sheet::*handler)()) {
        QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
    };
    const KitOutcome probed = kit_.Probe({[&] { post(&CLS3100Sheet::OnDisplayDialog); },
                                          [this] { return stopBootThread_.load() == 0; }});
    if (probed) {
        post(&CLS3100Sheet::OnLoaderReady);
    } else if (probed.failure == KitFailure::ProbeLinkFailed) {
        QMetaObject::invokeMethod(
            this, [this, details = CauseDetails(probed)] { OnBootThreadError(details); },
            Qt::QueuedConnection);
    }
    bootThreadRunning_ = 0;
}

void CLS3100Sheet::OnDisplayDialog() {
    pressReset_ = std::make_unique<CPressReset>();
    pressReset_->show();
}

void CLS3100Sheet::OnBootThreadError(const QString& details) {
    ShowFatalError(this, kOpenConnectionError, details);
}

void CLS3100Sheet::OnLoaderReady() {
    SetSheetTitle(0);
    setEnabled(true);
    activateWindow();
    SetSheetTitle(0);
    if (pressReset_ != nullptr) {
        pressReset_->hide();
    }
    const KitOutcome booted = BootFirmwareKeepingPainted();
    const KitOutcome named = kit_.ReadBoardName();
    SetSheetTitle(0);
    if (!booted) {
        ShowFatalError(this, kOpenConnectionError, CauseDetails(booted));
        return;
    }
    // An unreadable EEPROM has shown its message and ended the program; nothing more goes to
    // the board.
    if (!named) {
        return;
    }
    if (const KitOutcome fast = kit_.SetHighSpeed(); !fast) {
        ShowFatalError(this, kOpenConnectionError, CauseDetails(fast));
        return;
    }
    // After a failed read the link is gone: the other header is not asked, and the page set
    // is still added before the program ends.
    const KitOutcome codesRead = kit_.ReadVariantCodes();
    if (!codesRead) {
        ShowFatalError(this, kCommunicationError);
    }
    ChoosePageSet();
    if (!codesRead) {
        return;
    }
    if (!kit_.SetStartupClock()) {
        ShowFatalError(this, kCommunicationError);
        return;
    }
    BoardInfo info;
    kit_.ReadBoardInfo(info);
    ShowIntroduction();
    cardPresent_ = 0;
    cardPresent_ = kit_.QueryCard() ? 1 : 0;
    running_ = true;
    emit StartupFinished();
}

KitOutcome CLS3100Sheet::BootFirmwareKeepingPainted() {
    // The download runs on a worker while this thread keeps the windows painted but takes no
    // input; the board's messages and progress come back here as blocking calls.
    downloading_ = true;
    std::atomic<bool> done{false};
    KitOutcome booted;
    std::thread worker([&] {
        booted = kit_.BootFirmware();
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

void CLS3100Sheet::ChoosePageSet() {
    variantCode_ = kit_.VariantCode();
    for (CRegisterPage* page : ShownRegisterPages()) {
        AddPage(page);
    }
    AddPage(script_);
    page01_->SelectHeader(kit_.StartingHeader());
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
