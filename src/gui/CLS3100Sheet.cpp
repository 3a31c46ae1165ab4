#include "gui/CLS3100Sheet.h"

#include "gui/AppIcon.h"
#include "gui/CAboutBox.h"
#include "gui/CBootProgressDialog.h"
#include "gui/CKelPage01.h"
#include "gui/COptions.h"
#include "gui/CPressReset.h"
#include "gui/CScript.h"
#include "gui/DialogUnits.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"
#include "gui/RegisterPages.h"
#include "gui/SettingsCommands.h"
#include "gui/SheetRules.h"
#include "gui/WheelGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <chrono>

namespace lk {

namespace {

// The size of a standard sheet button, and the gap between the slots of the own row.
constexpr int kButtonWidth = 82;
constexpr int kSlotGap = 7;
constexpr int kRegisterCommandWidth = 100;
// Every page is laid out on this area.
constexpr int kPageWidthDialogUnits = 398;
constexpr int kPageHeightDialogUnits = 262;

// What a window manager's frame and title bar usually take.
constexpr int kWindowFrameWidth = 16;
constexpr int kWindowFrameHeight = 48;

// Moves the page's controls into a scroll area that fills the page.
void PutContentInScrollArea(QWidget& page) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pageContent"));
    // Takes the layout, and with it the controls, from the page.
    content->setLayout(page.layout());
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("pageScrollArea"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
}

// The size that shows a whole page, within the screen the sheet is on.
QSize PreferredSize(const CLS3100Sheet& sheet, const QTabWidget& tabs) {
    // Room for the largest page, also of those added only once the device is known, and at
    // least the page area of the dialog templates.
    QSize pages = DialogUnitsToPixels(sheet, kPageWidthDialogUnits, kPageHeightDialogUnits);
    // The sheet's own size hint holds the pages its tabs hold so far, no others.
    QSize tabbedPages;
    for (const CSheetPage* page : sheet.findChildren<CSheetPage*>()) {
        if (const auto* area = page->findChild<QScrollArea*>()) {
            pages = pages.expandedTo(area->widget()->sizeHint());
        }
        if (tabs.indexOf(page) >= 0) {
            tabbedPages = tabbedPages.expandedTo(page->sizeHint());
        }
    }
    // Around the pages: the tab bar, the frames and the own row.
    const QSize wanted = sheet.sizeHint() - tabbedPages + pages;
    const QScreen* shownOn = sheet.screen();
    if (shownOn == nullptr) {
        return wanted;
    }
    // The window manager's title bar and frame come on top.
    const QSize frame(kWindowFrameWidth, kWindowFrameHeight);
    return wanted.boundedTo(shownOn->availableGeometry().size() - frame)
        .expandedTo(sheet.minimumSizeHint());
}

// Takes the Escape key before the sheet's dialog handling would close it.
class KeepOpenOnEscape : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QPushButton* RowButton(const char* name, const QString& text, int width = kButtonWidth) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFixedWidth(width);
    return button;
}

} // namespace

CLS3100Sheet::CLS3100Sheet(const DriverTable* driver)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      driver_(driver), progress_(std::make_unique<CBootProgressDialog>(this)),
      tabs_(new QTabWidget), page01_(new CKelPage01(this)), page02_(new CKelPage02(this)),
      page03_(new CKelPage03(this)), page02Plus_(new CKelPage02Plus(this)),
      page03Plus_(new CKelPage03Plus(this)), script_(new CScript(this)),
      options_(std::make_unique<COptions>(this)) {
    setWindowTitle(QString::fromLatin1(kSheetCaption));
    // Pages that are not added stay constructed but hidden.
    for (QWidget* page : {static_cast<QWidget*>(page02_), static_cast<QWidget*>(page03_),
                          static_cast<QWidget*>(page02Plus_), static_cast<QWidget*>(page03Plus_),
                          static_cast<QWidget*>(script_)}) {
        page->hide();
    }
    tabs_->setObjectName(QStringLiteral("pages"));
    tabs_->tabBar()->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setElideMode(Qt::ElideNone);
    // Every page scrolls where the screen is too small for it; the own row stays in view.
    for (CSheetPage* page : findChildren<CSheetPage*>()) {
        PutContentInScrollArea(*page);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, &CLS3100Sheet::OnTabChanged);
    AddPage(page01_);
    kit_.Board().SetAccessObserver([this](const RegisterAccess& access) {
        busLog_.AddAccess(access.write ? settings::BusEvent::Write : settings::BusEvent::Read,
                          access.header, access.address, access.value, access.widthBits,
                          access.succeeded);
    });
    kit_.SetNotifier(&notifier_);
    kit_.SetBootProgress(progress_.get());
    // Disabled until the board has booted.
    setEnabled(false);
}

CLS3100Sheet::~CLS3100Sheet() {
    // Removing a page makes the tab widget report a new current page; by then this sheet and
    // the page that goes are half destroyed, so nothing may reach OnTabChanged any more.
    disconnect(tabs_, nullptr, this, nullptr);
    activePage_ = nullptr;
    StopBootThread();
    // The script page's run thread uses the board: the page goes before the board does.
    delete script_;
    script_ = nullptr;
    pressReset_.reset();
}

int CLS3100Sheet::exec() {
    if (!initialised_) {
        initialised_ = true;
        Initialise();
        resize(PreferredSize(*this, *tabs_));
    }
    return QDialog::exec();
}

bool CLS3100Sheet::Initialise() {
    if (const KitOutcome opened = kit_.Open(driver_); !opened) {
        ShowFatalError(this, kOpenConnectionError, CauseDetails(opened));
        return false;
    }
    setWindowIcon(AppIcon());
    CreateOwnControls();
    for (CRegisterPage* page : RegisterPages()) {
        page->SetSheet(this);
    }
    page01_->SetSheet(this);
    script_->SetSheet(this);
    options_->SetSheet(this);
    StartBootThread();
    cardPresent_ = 0;
    return true;
}

void CLS3100Sheet::CreateOwnControls() {
    closeButton_ = RowButton("closeButton", QStringLiteral("Close"));
    optionsButton_ = RowButton("optionsButton", QStringLiteral("Options"));
    writeAllButton_ =
        RowButton("writeAllButton", QStringLiteral("Write All"), kRegisterCommandWidth);
    writeAllButton_->hide();
    autoWriteBox_ = new QCheckBox(QStringLiteral("Auto Write"));
    autoWriteBox_->setObjectName(QStringLiteral("autoWriteBox"));
    autoWriteBox_->setFixedWidth(kRegisterCommandWidth);
    autoWriteBox_->hide();
    clockSelector_ = new QComboBox;
    clockSelector_->setObjectName(QStringLiteral("clockSelector"));
    clockSelector_->setMaxVisibleItems(static_cast<int>(kQWireClocks.size()));
    clockSelector_->setFixedWidth(kButtonWidth);
    for (const QWireClock& clock : kQWireClocks) {
        clockSelector_->addItem(QString::fromLatin1(clock.sheetText));
    }
    // The start-up sets the board to this clock; the selector shows what the board runs at.
    clockSelector_->setCurrentIndex(kStartupClockIndex);
    clockLabel_ = new QLabel(QStringLiteral("Q-WIRE Freq"));
    clockLabel_->setObjectName(QStringLiteral("clockLabel"));
    settingsCommands_ = std::make_unique<SettingsCommands>(*this);
    settingsButton_ = RowButton("settingsButton", QStringLiteral("&Settings"));
    settingsButton_->setMenu(settingsCommands_->Menu());
    // Stands in for the system menu's About entry, which X11 and Wayland do not offer.
    aboutButton_ = RowButton("aboutButton", QStringLiteral("About..."));

    // From the right: Close, Options, About in the first free slot, one free slot, then the
    // clock selector and its label; Write All and Auto Write stand at the left edge.
    auto* row = new QHBoxLayout;
    row->setSpacing(kSlotGap);
    row->addWidget(writeAllButton_);
    row->addWidget(autoWriteBox_);
    row->addStretch();
    row->addWidget(clockLabel_);
    row->addWidget(clockSelector_);
    row->addWidget(settingsButton_);
    row->addWidget(aboutButton_);
    row->addWidget(optionsButton_);
    row->addWidget(closeButton_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);

    connect(closeButton_, &QPushButton::clicked, this, [] { RequestProgramEnd(); });
    connect(optionsButton_, &QPushButton::clicked, this, &CLS3100Sheet::OnOptions);
    connect(writeAllButton_, &QPushButton::clicked, this, &CLS3100Sheet::OnWriteAll);
    connect(autoWriteBox_, &QCheckBox::clicked, this, &CLS3100Sheet::OnAutoWrite);
    connect(clockSelector_, &QComboBox::activated, this, &CLS3100Sheet::OnClockSelected);
    connect(aboutButton_, &QPushButton::clicked, this, &CLS3100Sheet::OnAbout);
    // Escape does not end the program (a dialog's Escape would): Close and the window's close
    // button do.
    installEventFilter(new KeepOpenOnEscape(this));
    settingsCommands_->AddShortcuts(settingsButton_);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CLS3100Sheet::OnAbout);
    // Pages and own row: a list or slider changes by the wheel only while it has focus.
    TakeWheelOnlyWithFocus(*this);
}

void CLS3100Sheet::StartBootThread() {
    bootThreadRunning_ = 1;
    bootThread_ = std::thread([this] { BootThread(); });
}

void CLS3100Sheet::StopBootThread() {
    if (bootThreadRunning_ != 0) {
        stopBootThread_ = 1;
    }
    while (bootThreadRunning_ != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (bootThread_.joinable()) {
        bootThread_.join();
    }
}

void CLS3100Sheet::closeEvent(QCloseEvent* event) {
    // The firmware download cannot be cut short; the window closes once it is through.
    if (downloading_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CLS3100Sheet::SetSheetTitle(std::uint8_t) {
    // The name is bytes from the bridge's EEPROM, not necessarily UTF-8.
    setWindowTitle(QString::fromLatin1(SheetTitle(Board().BoardName())));
}

void CLS3100Sheet::SelectQWireClock(int index) {
    if (index < 0 || index >= static_cast<int>(kQWireClocks.size())) {
        return;
    }
    if (!Board().SetQWireClock(kQWireClocks[static_cast<std::size_t>(index)].value)) {
        ShowFatalError(this, kCommunicationError);
        return;
    }
    clockSelector_->setCurrentIndex(index);
}

void CLS3100Sheet::ShowRegisterCommands(bool shown) {
    if (writeAllButton_ != nullptr) {
        writeAllButton_->setVisible(shown);
        autoWriteBox_->setVisible(shown);
    }
}

std::array<CRegisterPage*, 4> CLS3100Sheet::RegisterPages() const {
    return {page02_, page03_, page02Plus_, page03Plus_};
}

std::array<CRegisterPage*, 2> CLS3100Sheet::ShownRegisterPages() const {
    if (IsPlusVariant(variantCode_)) {
        return {page02Plus_, page03Plus_};
    }
    return {page02_, page03_};
}

void CLS3100Sheet::ResetRegisterPages() {
    for (CRegisterPage* page : RegisterPages()) {
        page->ResetRegisters();
    }
}

void CLS3100Sheet::EnableOutsideScriptPage(bool enabled) {
    tabs_->tabBar()->setEnabled(enabled);
    if (optionsButton_ != nullptr) {
        optionsButton_->setEnabled(enabled);
        clockSelector_->setEnabled(enabled);
        aboutButton_->setEnabled(enabled);
        settingsButton_->setEnabled(enabled);
    }
}

void CLS3100Sheet::AddPage(CSheetPage* page) {
    tabs_->addTab(page, page->Caption());
}

void CLS3100Sheet::OnTabChanged(int index) {
    if (activePage_ != nullptr) {
        activePage_->OnKillActive();
    }
    activePage_ = qobject_cast<CSheetPage*>(tabs_->widget(index));
    if (activePage_ != nullptr) {
        activePage_->OnSetActive();
    }
}

void CLS3100Sheet::OnWriteAll() {
    WriteAll();
}

bool CLS3100Sheet::AutoWriteOn() const {
    return autoWriteBox_ != nullptr && autoWriteBox_->isChecked();
}

settings::RegisterSettings CLS3100Sheet::PageSettings() const {
    settings::RegisterSettings pages;
    pages.variantCode = variantCode_;
    pages.header = selectedHeader_;
    const int clock = clockSelector_ != nullptr ? clockSelector_->currentIndex() : -1;
    if (clock >= 0 && clock < static_cast<int>(kQWireClocks.size())) {
        pages.qwireClock = kQWireClocks[static_cast<std::size_t>(clock)].sheetText;
    }
    const auto shown = ShownRegisterPages();
    pages.page1 = static_cast<const CRegisterPage1*>(shown[0])->State();
    pages.page2 = static_cast<const CRegisterPage2*>(shown[1])->State();
    return pages;
}

void CLS3100Sheet::TakePageSettings(const settings::RegisterSettings& loaded) {
    const auto shown = ShownRegisterPages();
    static_cast<CRegisterPage1*>(shown[0])->TakeState(loaded.page1);
    static_cast<CRegisterPage2*>(shown[1])->TakeInputs(loaded.page2);
    page01_->SelectHeader(loaded.header);
}

void CLS3100Sheet::NoteScriptRun(bool started, const std::string& note) {
    busLog_.AddScriptLine(started ? settings::BusEvent::ScriptStart : settings::BusEvent::ScriptEnd,
                          note);
}

void CLS3100Sheet::WriteAll() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (CRegisterPage* page : ShownRegisterPages()) {
        page->WriteAllRegisters();
    }
    QApplication::restoreOverrideCursor();
}

void CLS3100Sheet::OnAutoWrite() {
    const int flag = autoWriteBox_->isChecked() ? 1 : 0;
    for (CRegisterPage* page : RegisterPages()) {
        page->autoWrite = flag;
    }
    page01_->autoWrite = 0;
}

void CLS3100Sheet::OnClockSelected(int index) {
    SelectQWireClock(index);
    options_->selectorIndex = index;
}

void CLS3100Sheet::OnOptions() {
    options_->exec();
}

void CLS3100Sheet::OnAbout() {
    // F1 follows the button's enabling.
    if (aboutButton_ == nullptr || !aboutButton_->isEnabled()) {
        return;
    }
    BoardInfo info;
    // A failed exchange shows what arrived, zeros for the rest.
    Board().GetBoardInfo(info);
    CAboutBox box(info, this);
    box.exec();
}

} // namespace lk
