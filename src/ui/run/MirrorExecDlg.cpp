/*
 * Polls the feature's worker job on a precise 10 ms timer and shows its phase, title and current
 * item, each elided in the middle. The next refresh after the step's close request asks
 * holdsAtClose_ for the run's holds and drops those answeredElsewhere_ reports. It then either
 * closes through a posted done or switches to the hold panel. In the panel the refresh timer
 * stops, answers are appended to decisions_ one hold at a time, and a 250 ms timer skips holds
 * answered elsewhere. After the last hold the dialog finishes with Rejected.
 */
#include "ui/run/MirrorExecDlg.h"

#include "mirror/MirrorEngine.h"
#include "twins/TwinEngine.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtText.h"
#include "ui_MirrorExecDlg.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTimer>

namespace orv::ui {

namespace {

constexpr int kRefreshMs = 10;
constexpr int kAnswerCheckMs = 250;

} // namespace

CMirrorExecDlg::CMirrorExecDlg(ProgressMode mode, WorkerJob& job, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CMirrorExecDlg>()), mode_(mode), job_(job) {
    ui_->setupUi(this);
    connect(ui_->closeButton, &QPushButton::clicked, this, &CMirrorExecDlg::reject);
    connect(ui_->holdConfirmButton, &QPushButton::clicked, this,
            [this] { Answer(HoldDecision::Confirm); });
    connect(ui_->holdRestoreButton, &QPushButton::clicked, this,
            [this] { Answer(HoldDecision::Restore); });
    connect(ui_->holdLaterButton, &QPushButton::clicked, this,
            [this] { Answer(HoldDecision::None); });
    SetMinimumDialogUnits(this, 218, 89);
    // The refresh timer starts at once; answerTimer_ is only created here and starts when holds
    // are shown and answeredElsewhere_ is set.
    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &CMirrorExecDlg::Refresh);
    timer_->start();
    answerTimer_ = new QTimer(this);
    answerTimer_->setInterval(kAnswerCheckMs);
    connect(answerTimer_, &QTimer::timeout, this, &CMirrorExecDlg::DropHoldsAnsweredElsewhere);
}

CMirrorExecDlg::~CMirrorExecDlg() = default;

void CMirrorExecDlg::SetElided(QLabel* label, const QString& text) {
    // Paths are long: the middle goes, the label keeps the dialog's width.
    const int width = label->contentsRect().width();
    // Before the label is laid out its width is 0, so the full text is set; the tooltip always
    // carries the full text.
    label->setText(width > 0 ? label->fontMetrics().elidedText(text, Qt::ElideMiddle, width)
                             : text);
    label->setToolTip(text);
}

void CMirrorExecDlg::Refresh() {
    int phaseId = 0;
    QString title;
    QString item;
    if (mode_ == ProgressMode::Mirror) {
        // In each mode the job's poll result chooses between two phase text ids.
        phaseId = PollMirrorJob(job_) == 2 ? kTextDeleting : kTextSearchAndCopy;
        title = FromUtf8(GetMirrorJobTitle(job_));
        item = FromUtf8(GetMirrorJobCurrentItem(job_));
    } else {
        phaseId = PollTwinJob(job_) == 1 ? kTextCompareListsAndDelete : kTextCompareAndCopy;
        title = FromUtf8(GetTwinJobTitle(job_));
        item = FromUtf8(GetTwinJobCurrentItem(job_));
    }
    // A text the table lacks leaves the last one in place.
    if (const QString text = TableText(phaseId); !text.isEmpty())
        phase_ = text;
    SetElided(ui_->phaseText, phase_);
    SetElided(ui_->titleText, title);
    SetElided(ui_->itemText, item);
    // closing_ stops a second refresh that comes before the posted done from asking for holds
    // again or posting another done. showingHolds_ ends these checks once the hold panel is up.
    if (!closeRequested_ || closing_ || showingHolds_)
        return;
    // With no holds callback the list is empty, so the dialog closes as soon as the close is
    // requested.
    std::vector<HeldChoice> holds = holdsAtClose_ ? holdsAtClose_() : std::vector<HeldChoice>{};
    // Answered already (a notification, the command line): the user is not asked again.
    if (answeredElsewhere_)
        std::erase_if(holds, [this](const HeldChoice& c) { return answeredElsewhere_(c.hold); });
    if (!holds.empty()) {
        ShowHolds(std::move(holds));
        return;
    }
    // Posted, like a close message: the step that asked is still on the stack.
    closing_ = true;
    QMetaObject::invokeMethod(
        this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void CMirrorExecDlg::reject() {
    // While holds wait, Esc and the close box do nothing, and only an answer moves the dialog on.
    if (showingHolds_)
        return;
    QDialog::reject();
}

void CMirrorExecDlg::ShowHolds(std::vector<HeldChoice> holds) {
    holds_ = std::move(holds);
    current_ = 0;
    showingHolds_ = true;
    // The refresh timer stops here, so the progress labels keep their last values while holds are
    // asked about.
    timer_->stop();
    ui_->closeButton->hide();
    ui_->holdBox->show();
    ShowCurrentHold();
    if (answeredElsewhere_)
        answerTimer_->start();
    // The minimum was set for the texts alone.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    resize(size().expandedTo(sizeHint()));
}

void CMirrorExecDlg::ShowCurrentHold() {
    const HeldChoice& choice = holds_[current_];
    ui_->holdText->setText(choice.Heading());
    ui_->holdEntries->clear();
    ui_->holdEntries->addItems(choice.entries);
    ui_->holdRestoreButton->setVisible(MayRestore(choice.hold));
    ui_->holdHint->setText(
        MayRestore(choice.hold)
            ? QCoreApplication::translate("Holds", "確認すると削除を反映し、復元すると消えた"
                                                   "項目を戻します。")
            : QCoreApplication::translate("Holds", "確認すると削除を反映します。"));
    // Confirm is the default button, so Enter confirms the hold on show.
    ui_->holdConfirmButton->setDefault(true);
    ui_->holdConfirmButton->setFocus();
}

void CMirrorExecDlg::Answer(HoldDecision decision) {
    if (!showingHolds_)
        return;
    // Later is recorded too, as None, so each hold answered here gets one pair; a hold skipped
    // because it was answered elsewhere gets none.
    decisions_.emplace_back(holds_[current_].hold, decision);
    NextHold();
}

void CMirrorExecDlg::NextHold() {
    if (++current_ < holds_.size()) {
        ShowCurrentHold();
        return;
    }
    showingHolds_ = false;
    answerTimer_->stop();
    // The result is Rejected even after answers, so callers read Decisions rather than the result.
    done(QDialog::Rejected);
}

void CMirrorExecDlg::DropHoldsAnsweredElsewhere() {
    if (!showingHolds_ || !answeredElsewhere_)
        return;
    // The one on show first: the user sees the dialog move on, as after an answer of its own.
    while (showingHolds_ && answeredElsewhere_(holds_[current_].hold))
        NextHold();
}

} // namespace orv::ui
