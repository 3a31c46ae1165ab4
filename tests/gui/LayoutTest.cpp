// Every page and dialog at its default size: nothing overlaps, nothing is cut off. Each is
// also saved as a picture under the build folder for a person to look at.
#include "GuiTestSupport.h"
#include "gui/CAboutBox.h"
#include "gui/CBootProgressDialog.h"
#include "gui/CIntroDlg.h"
#include "gui/CLS3100Sheet.h"
#include "gui/COptions.h"
#include "gui/CPressReset.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

namespace lk::test {
namespace {

// Class and object name, so a failure message says which widget broke the layout.
std::string Describe(const QWidget* widget) {
    return std::string(widget->metaObject()->className()) + " '" +
           widget->objectName().toStdString() + "'";
}

// ExpectTidyLayout does not look inside these widgets; only their own place in the parent is
// checked.
bool IsLeaf(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QProgressBar*>(widget) ||
           qobject_cast<const QAbstractScrollArea*>(widget);
}

// Children lie inside their parent, apart from each other, and get the room they need.
void ExpectTidyLayout(const QWidget* parent) {
    // Hidden children and separate windows are left out: only what is on screen inside the parent
    // is checked.
    std::vector<const QWidget*> children;
    for (const QObject* object : parent->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child != nullptr && child->isVisible() && !child->isWindow()) {
            children.push_back(child);
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        // Geometry is in the parent's coordinates, so it is compared with the parent's own rect.
        // Each pair is checked once, so 4 children give 6 overlap checks.
        EXPECT_TRUE(parent->rect().contains(child->geometry()))
            << Describe(child) << " sticks out of " << Describe(parent);
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            EXPECT_FALSE(child->geometry().intersects(children[j]->geometry()))
                << Describe(child) << " overlaps " << Describe(children[j]);
        }
        // Only labels and buttons are held to their minimum size hint, since their text is cut off
        // when they are smaller.
        if (qobject_cast<const QLabel*>(child) || qobject_cast<const QAbstractButton*>(child)) {
            const QSize needed = child->minimumSizeHint();
            EXPECT_GE(child->width(), needed.width()) << Describe(child) << " is cut off";
            EXPECT_GE(child->height(), needed.height()) << Describe(child) << " is cut off";
        }
        if (const auto* area = qobject_cast<const QScrollArea*>(child)) {
            // A page's controls: laid out on the area's content, which scrolls.
            ExpectTidyLayout(area->widget());
        } else if (!IsLeaf(child)) {
            ExpectTidyLayout(child);
        }
    }
}

// Pending events are processed first, so layouts are applied before any geometry is read.
void CheckAndSave(QWidget* window, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    QApplication::processEvents();
    ExpectTidyLayout(window);
    QDir().mkpath(QStringLiteral(LK_SCREENSHOT_FOLDER));
    // Run again at 200% (QT_SCALE_FACTOR=2), the pictures carry the scale in their names.
    const QString scale =
        window->devicePixelRatio() > 1.5 ? QStringLiteral("-200") : QStringLiteral("-100");
    EXPECT_TRUE(
        window->grab().save(QStringLiteral(LK_SCREENSHOT_FOLDER "/") + name + scale + ".png"));
}

using Layout = ProgramTest;

// One program run for each of three kit header options. Every tab is shown in turn and saved, for
// example as "sheet-plus4-" followed by the tab text with dashes.
TEST_F(Layout, SheetPagesAndOptions) {
    for (const char* kit : {"header1=standard", "header1=plus4", "header1=plus16"}) {
        SetKit(kit);
        RunRunningProgram(
            [&](CLS3100Sheet& sheet) {
                QTabWidget& tabs = sheet.Tabs();
                for (int i = 0; i < tabs.count(); ++i) {
                    tabs.setCurrentIndex(i);
                    CheckAndSave(&sheet, QStringLiteral("sheet-%1-%2")
                                             .arg(QString::fromLatin1(kit).section('=', 1))
                                             .arg(tabs.tabText(i).replace(' ', '-')));
                }
                // Clicked last in the action, so the next step finds the Options dialog. That step
                // checks it and rejects it, and then the Close step runs.
                Child<QPushButton>(&sheet, "optionsButton")->click();
            },
            [&](CLS3100Sheet&, Scenario& scenario) {
                InOptions(scenario, [](COptions& options) {
                    CheckAndSave(&options, QStringLiteral("options"));
                    options.reject();
                });
            });
    }
}

// The dialogs are built directly, without a program. The about box gets board information filled
// in by hand.
TEST_F(Layout, Dialogs) {
    EnsureApplication();
    BoardInfo info;
    info.firmwareMajor = 2;
    info.firmwareMinor = 6;
    info.commandBufferSize = 4096;
    info.dataBufferSize = 4096;
    info.fileBufferSize = 65536;
    CAboutBox about(info, nullptr);
    CIntroDlg intro(nullptr);
    CPressReset prompt;
    CBootProgressDialog progress;
    const std::pair<QWidget*, const char*> dialogs[] = {{&about, "about"},
                                                        {&intro, "introduction"},
                                                        {&prompt, "press-reset"},
                                                        {&progress, "progress"}};
    for (const auto& [dialog, name] : dialogs) {
        // Shown before the check, because children of a hidden window are not visible and
        // ExpectTidyLayout would skip them all.
        dialog->show();
        CheckAndSave(dialog, QString::fromLatin1(name));
        dialog->hide();
    }
}

} // namespace
} // namespace lk::test
