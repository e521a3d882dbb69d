#include "ui/twins/Name2Dlg.h"

#include "ui/common/DialogUnits.h"
#include "ui/common/MessagePresenter.h"
#include "ui/mirror/Name1Dlg.h"
#include "ui_Name2Dlg.h"

#include <QKeyEvent>

namespace orv::ui {

namespace {

bool IsEnterOrEscape(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Filters the keys for the dialog and every widget in it, also those made later (a spin box's
// field, a list's editor).
class EnterEscapeFilter final : public QObject {
public:
    explicit EnterEscapeFilter(QDialog* dialog) : QObject(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                Watch(child);
            return false;
        }
        // A key press swallowed here is one the dialog never sees; a shortcut override
        // claimed keeps a button's mnemonic or a default button from taking it first.
        if (IsEnterOrEscape(event)) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            return event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }

    void Watch(QObject* object) {
        object->installEventFilter(this);
        for (QObject* child : object->children())
            if (child->isWidgetType())
                Watch(child);
    }
};

} // namespace

void SwallowEnterAndEscape(QDialog* dialog) {
    auto* filter = new EnterEscapeFilter(dialog);
    filter->Watch(dialog);
}

CName2Dlg::CName2Dlg(const QString& name, const QString& elder, const QString& younger,
                     DialogSeams seams, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CName2Dlg>()), seams_(std::move(seams)),
      elder_(elder), younger_(younger) {
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    connect(ui_->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->c2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->c1008, &QPushButton::clicked, this, [this] { OnBrowse(true); });
    connect(ui_->c1009, &QPushButton::clicked, this, [this] { OnBrowse(false); });
    ui_->c1025->setText(name);
    ui_->c1026->setText(elder);
    ui_->c1027->setText(younger);
    SwallowEnterAndEscape(this);
    SetMinimumDialogUnits(this, 240, 170);
}

CName2Dlg::~CName2Dlg() = default;

QString CName2Dlg::Name() const {
    return CleanedName(ui_->c1025->text());
}

QString CName2Dlg::Elder() const {
    return ui_->c1026->text();
}

QString CName2Dlg::Younger() const {
    return ui_->c1027->text();
}

void CName2Dlg::OnBrowse(bool elder) {
    QString& member = elder ? elder_ : younger_;
    const QString chosen = seams_.Choose(this, member, TableText(103));
    if (chosen.isEmpty())
        return;
    member = chosen;
    (elder ? ui_->c1026 : ui_->c1027)->setText(chosen);
}

} // namespace orv::ui
