/*
 * Builds the About dialog as a three-column grid. The drawn icon sits on the left, spanning two
 * rows, with OK at the top right. Five labels run down the middle column: the program version,
 * then the firmware version and three buffer sizes taken from the BoardInfo passed in.
 */
#include "gui/CAboutBox.h"

#include "gui/AppIcon.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace lk {

namespace {

QLabel* NamedLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    // The object name lets each label be found with QObject::findChild without relying on its
    // text.
    label->setObjectName(name);
    return label;
}

} // namespace

CAboutBox::CAboutBox(const BoardInfo& info, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About LS5520KT"));
    auto* icon = new QLabel;
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is pressed by Enter, and its click accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Passing this installs the layout on the dialog, which then becomes the parent of every
    // widget added.
    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(
        NamedLabel(QStringLiteral("programVersion"), QStringLiteral("LS5520KT Version 4.1")), 0, 1);
    layout->addWidget(
        NamedLabel(
            QStringLiteral("firmwareVersion"),
            QStringLiteral("LF3100 Version %1.%2").arg(info.firmwareMajor).arg(info.firmwareMinor)),
        1, 1);
    layout->addWidget(
        NamedLabel(QStringLiteral("commandBufferSize"),
                   QStringLiteral("Command Buffer Size: %1 commands").arg(info.commandBufferSize)),
        2, 1);
    layout->addWidget(
        NamedLabel(QStringLiteral("dataBufferSize"),
                   QStringLiteral("Data Buffer Size: %1 words").arg(info.dataBufferSize)),
        3, 1);
    layout->addWidget(
        NamedLabel(QStringLiteral("fileBufferSize"),
                   QStringLiteral("File Buffer Size: %1 words").arg(info.fileBufferSize)),
        4, 1);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
}

} // namespace lk
