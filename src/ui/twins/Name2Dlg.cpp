/*
 * Shows a Twin pair's name and two folders in editable fields. The browse buttons open a folder
 * picker through the dialog seams and write the choice into both the field and the remembered
 * start folder. The getters read the fields when called, so they give the texts as they stand at
 * that moment.
 */
#include "ui/twins/Name2Dlg.h"

#include "ui/common/DialogUnits.h"
#include "ui/common/EnterEscapeFilter.h"
#include "ui/common/EntryName.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/QtText.h"
#include "ui_Name2Dlg.h"

namespace orv::ui {

CName2Dlg::CName2Dlg(const QString& name, const QString& elder, const QString& younger,
                     DialogSeams seams, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CName2Dlg>()), seams_(std::move(seams)),
      elder_(elder), younger_(younger) {
    // Must come first: it creates the widgets that the connections below use.
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->elderBrowseButton, &QPushButton::clicked, this, [this] { OnBrowse(true); });
    connect(ui_->youngerBrowseButton, &QPushButton::clicked, this, [this] { OnBrowse(false); });
    ui_->nameEdit->setText(name);
    ui_->elderFolderEdit->setText(elder);
    ui_->youngerFolderEdit->setText(younger);
    SwallowEnterAndEscape(this);
    SetMinimumDialogUnits(this, 240, 170);
}

CName2Dlg::~CName2Dlg() = default;

QString CName2Dlg::Name() const {
    return CleanedName(ui_->nameEdit->text());
}

QString CName2Dlg::Elder() const {
    return ui_->elderFolderEdit->text();
}

QString CName2Dlg::Younger() const {
    return ui_->youngerFolderEdit->text();
}

void CName2Dlg::OnBrowse(bool elder) {
    QString& member = elder ? elder_ : younger_;
    const QString chosen = seams_.Choose(this, member, TableText(kTextChooseFolder));
    // An empty result, as when the picker is cancelled, leaves both the field and the start folder
    // as they were.
    if (chosen.isEmpty())
        return;
    member = chosen;
    (elder ? ui_->elderFolderEdit : ui_->youngerFolderEdit)->setText(chosen);
}

} // namespace orv::ui
