/*
 * Builds the About box in code: the application icon on the left, one mouse-selectable label for
 * each entry of Texts, and an OK button that accepts.
 */
#include "ui/tray/AboutDlg.h"

#include "ui/tray/TrayIcons.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

// The constructor lays these out top to bottom in this order, so a line added here appears in the
// dialog with no other change.
QStringList CAboutDlg::Texts() {
    return {
        QStringLiteral("Orvanta, Version 1.00"),
        QCoreApplication::translate("Tray", "忘却フォルダ (1.02.01)"),
        QCoreApplication::translate("Tray", "移身フォルダ (1.00.01)"),
        QCoreApplication::translate("Tray", "双子フォルダ (1.00.01)"),
        QStringLiteral("© 2026 Orvanta developers"),
    };
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QCoreApplication::translate("Tray", "バージョン情報 Orvanta"));
    setWindowIcon(TrayIcons::Instance().Application());

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("icon"));
    // The icon is drawn at 48 by 48 and aligned to the top of the row, so it stays beside the
    // first line of text.
    picture->setPixmap(TrayIcons::Instance().Application().pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    for (const QString& text : Texts()) {
        auto* label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(label);
    }

    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addSpacing(12);
    row->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog takes the layout's size hint as its fixed size, so the user cannot resize it and
    // it grows to fit longer texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace orv::ui
