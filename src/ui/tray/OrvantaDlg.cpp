/*
 * Runs the tray icon and its menu around a TrayCore and handles every menu command. The menu is
 * built from kTrayMenu, and RefreshMenu recomputes each item's state through ComputeMenuState
 * whenever the menu opens or a 100 ms tick finds it visible. Each command that opens a dialog sets
 * its own bit in modalFlags_ while the dialog runs; that bit greys every menu item and makes
 * double-clicks do nothing. Settings and About stop the core before their dialog and re-arm it
 * afterwards. Reports become desktop notifications through the Notifier: failures are deduplicated
 * per feature and per run, and holds get their own keys, which are withdrawn once answered. Start
 * follows construction, and Shutdown runs once, from the destructor or earlier.
 */
#include "ui/tray/OrvantaDlg.h"

#include "desktop/SettingsRemoval.h"
#include "desktop/StoredDataRemoval.h"
#include "records/RecordCodec.h"
#include "res/Report.h"
#include "res/Strings.h"
#include "ui/common/QtText.h"
#include "ui/common/UiLanguage.h"
#include "ui/run/HoldChoices.h"
#include "ui/tray/AboutDlg.h"
#include "ui/tray/Notifier.h"
#include "ui/tray/TrayIcons.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace orv::ui {

namespace {

// Whether the desktop has a program for folders that xdg-open would start.
bool HasFolderHandler() {
    // Without xdg-open there is nothing left to start, whatever the mime database says.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // xdg-mime is only used to ask; when it is absent, xdg-open is still tried.
    if (mime.isEmpty())
        return true; // cannot tell: xdg-open is left to try
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("inode/directory")});
    // A query still running after 3 s counts as a handler being present, so the open is still
    // attempted.
    if (!query.waitForFinished(3000))
        return true;
    // xdg-mime prints the default handler's desktop file; empty output means no handler is
    // registered for folders.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// Opens a folder in the desktop's file manager, never through a shell; false when there is
// nothing to open it with.
bool OpenInFileManager(const QString& folder) {
    const QString uri = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"));
        // The second argument is the startup id, left empty.
        call << QStringList{uri} << QString();
        // Blocks for up to 3 s; an error reply or a timeout falls through to xdg-open.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // The plain path is passed as a single argument to a detached xdg-open; false also when that
    // process cannot start.
    return HasFolderHandler() && QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

} // namespace

COrvantaDlg::COrvantaDlg(Platform& platform, MessagePresenter& messages, QObject* parent)
    : QObject(parent), platform_(platform), messages_(messages),
      core_(std::make_unique<TrayCore>(platform, *this)) {
    // The journal calls back at the end of every run so that OnRunEnded can reset the per-run
    // notification bookkeeping.
    core_->journal().onRunEnded = [this](const LastRun& run) { OnRunEnded(run); };
    timer_ = new QTimer(this);
    // OnTick counts ten ticks for its hold check, which gives about once a second only at this
    // interval; SetTickInterval changes it.
    timer_->setInterval(100);
    timer_->setTimerType(Qt::CoarseTimer);
    connect(timer_, &QTimer::timeout, this, &COrvantaDlg::OnTick);
    // The menu must exist before setContextMenu below.
    BuildMenu();
    tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(TrayIcons::Instance().TrayIcon(147));
    tray_->setToolTip(TableText(kTextProgramName));
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double-click goes to OnDoubleClick, which ignores it while any dialog is open.
                if (reason == QSystemTrayIcon::DoubleClick) {
                    OnDoubleClick();
                } else if (reason == QSystemTrayIcon::Trigger && singleClickHost_) {
                    // Such hosts send no double-click: the menu keeps the marked action one
                    // click away.
                    RefreshMenu();
                    menu_->popup(QCursor::pos());
                }
            });
}

COrvantaDlg::~COrvantaDlg() {
    Shutdown();
    // menu_ and the menu window are created without a Qt parent, so the destructor deletes them
    // itself.
    delete menuWindow_;
    delete menu_;
}

void COrvantaDlg::BuildMenu() {
    menu_ = new QMenu;
    menu_->setObjectName(QStringLiteral("TaskMenu"));
    for (const MenuEntry& entry : kTrayMenu) {
        if (entry.command == 0) {
            menu_->addSeparator();
            continue;
        }
        // The held-deletions item goes just before "その他の設定". It stays hidden until RefreshMenu
        // finds a held deletion, and it is kept out of actions_, so action() looks it up
        // separately.
        if (entry.command == kCmdOtherSettings) {
            heldAction_ =
                menu_->addAction(QCoreApplication::translate("Menu", kHeldDeletionsText.data()));
            heldAction_->setVisible(false);
            connect(heldAction_, &QAction::triggered, this,
                    [this] { RunCommand(kCmdHeldDeletions); });
        }
        QAction* a = menu_->addAction(QCoreApplication::translate("Menu", entry.text.data()));
        a->setData(entry.command);
        const int command = entry.command;
        connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
        // actions_ pairs each command with its QAction in menu order; the held-deletions item is
        // not among them.
        actions_.emplace_back(entry.command, a);
    }
    // Item states are recomputed each time the menu is about to show, not kept up to date in
    // between.
    connect(menu_, &QMenu::aboutToShow, this, &COrvantaDlg::RefreshMenu);
}

// Linear search; it returns null for a command without an item, and RefreshMenu skips those.
QAction* COrvantaDlg::action(int command) const {
    if (command == kCmdHeldDeletions)
        return heldAction_;
    for (const auto& [id, a] : actions_)
        if (id == command)
            return a;
    return nullptr;
}

// A settings dialog hook left empty makes its item unavailable, so ComputeMenuState greys it
// whatever the feature flags say.
std::vector<int> COrvantaDlg::UnavailableCommands() const {
    std::vector<int> missing;
    if (!dialogs_.forgetsSettings)
        missing.push_back(kCmdForgetsSettings);
    if (!dialogs_.mirrorSettings)
        missing.push_back(kCmdMirrorSettings);
    if (!dialogs_.twinSettings)
        missing.push_back(kCmdTwinSettings);
    if (!dialogs_.otherSettings)
        missing.push_back(kCmdOtherSettings);
    return missing;
}

// Core state and dialog state meet here: while About runs, modalFlags_ is 0x001, so every item
// comes out disabled.
void COrvantaDlg::RefreshMenu() {
    MenuInputs in;
    in.on = core_->Features();
    in.modalFlags = modalFlags_;
    in.busyWord = core_->BusyWord();
    in.doubleClick = core_->DoubleClickAction();
    in.unavailable = UnavailableCommands();
    for (const MenuItemState& item : ComputeMenuState(in)) {
        QAction* a = action(item.command);
        if (!a)
            continue;
        a->setEnabled(item.enabled);
        a->setCheckable(item.checkable);
        a->setChecked(item.checked);
        switch (item.mark) {
        case ItemMark::Ball:
            a->setIcon(TrayIcons::Instance().BallMark());
            break;
        case ItemMark::Folder:
            a->setIcon(TrayIcons::Instance().FolderMark());
            break;
        case ItemMark::None:
            a->setIcon(QIcon());
            break;
        }
    }
    // anyHeld is tested before it is called; the item shows only when both hooks exist and a
    // deletion is held.
    const bool held = dialogs_.anyHeld && dialogs_.heldDeletions && dialogs_.anyHeld();
    heldAction_->setVisible(held);
    // Enabled only while no dialog is open, the same rule that ComputeMenuState applies to the
    // other items.
    heldAction_->setEnabled(modalFlags_ == 0);
}

void COrvantaDlg::Start(const QString& pendingCommandLine) {
    timer_->start();
    tray_->show();
    RefreshMenu();
    pendingCommandLine_ = pendingCommandLine;
    // LoadAtStart reports whether settings were saved, but an unreadable settings file takes
    // precedence over that answer.
    const bool saved = core_->LoadAtStart();
    if (const auto& problem = core_->SettingsProblem()) {
        // Not a first run: the user's settings are there, only unreadable. Every feature stays
        // off; the file stays in place until a settings dialog saves (which sets it aside).
        TellUnreadableSettings(*problem);
        core_->ChooseDoubleClickAction();
        // Every branch chooses the double-click action before arming, so the tray's default action
        // matches the loaded features.
        core_->Arm(false, false);
    } else if (saved) {
        core_->RefreshShortcuts();
        core_->ChooseDoubleClickAction();
        // Queued, so the hand-off runs from the event loop after Start has finished.
        if (!pendingCommandLine_.isEmpty())
            QMetaObject::invokeMethod(
                this, [this] { OnHandOff(pendingCommandLine_); }, Qt::QueuedConnection);
        core_->Arm(false, false);
    } else {
        // First run: the settings commands one after the other, each skipped while its
        // dialog is not part of the program. Then whatever has been set (also through
        // orvanta-cli) is loaded and runs.
        pendingCommandLine_.clear();
        RunSettingsCommand(kModalForgetsSettings, dialogs_.forgetsSettings);
        RunSettingsCommand(kModalMirrorSettings, dialogs_.mirrorSettings);
        RunSettingsCommand(kModalTwinSettings, dialogs_.twinSettings);
        RunSettingsCommand(kModalOtherSettings, dialogs_.otherSettings);
        // Loaded after the dialogs, so it picks up whatever they, or orvanta-cli, saved meanwhile.
        core_->LoadFeatureSections();
        core_->ChooseDoubleClickAction();
        core_->Arm(false, false);
    }
    // Recorded in every branch, first run included.
    core_->RecordExecutablePath();
    RefreshMenu();
}

// shutDown_ makes repeated calls harmless; the destructor calls this again after an exit.
void COrvantaDlg::Shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    timer_->stop();
    core_->StopEverything();
    tray_->hide();
    if (!deleteSettingsAtExit_)
        return;
    // Only when deleteSettingsAtExit_ is set; the Forgets folder and the log folder are passed
    // along for the removal.
    RemoveStoredData(platform_, {core_->ForgetsFolder(), logFolder_});
    // After removal, a warning appears if another user still uses the program.
    if (IsUsedByOtherUser(platform_, platform_.ProgramPath()))
        messages_.ShowMessage(TableText(kTextProgramUsedByOthers), TableText(kTextWarning),
                              MessageIcon::Warning);
}

// Unknown commands do nothing but the refresh below.
void COrvantaDlg::RunCommand(int command) {
    switch (command) {
    case kCmdOpenForgets:
        CommandOpenForgets();
        break;
    case kCmdForgetsSettings:
        RunSettingsCommand(kModalForgetsSettings, dialogs_.forgetsSettings);
        break;
    case kCmdRunMirror:
        RunNowCommand(kModalRunMirror, ProgressMode::Mirror);
        break;
    case kCmdMirrorSettings:
        RunSettingsCommand(kModalMirrorSettings, dialogs_.mirrorSettings);
        break;
    case kCmdRunTwins:
        RunNowCommand(kModalRunTwins, ProgressMode::Twin);
        break;
    case kCmdTwinSettings:
        RunSettingsCommand(kModalTwinSettings, dialogs_.twinSettings);
        break;
    case kCmdOtherSettings:
        RunSettingsCommand(kModalOtherSettings, dialogs_.otherSettings);
        break;
    case kCmdHeldDeletions:
        CommandHeldDeletions();
        break;
    case kCmdAbout:
        CommandAbout();
        break;
    case kCmdExit:
        emit exitRequested();
        break;
    default:
        break;
    }
    // The menu or menu window may still be open after a dialog closes; it is refreshed so items
    // reflect the new settings.
    if (menu_->isVisible() || (menuWindow_ && menuWindow_->isVisible()))
        RefreshMenu();
}

// Each command clears only its own bit: a command that cleared the whole word would open the
// menu again over a dialog that is still open.
void COrvantaDlg::RunSettingsCommand(std::uint32_t bit, const std::function<void()>& dialog) {
    if (!dialog)
        return;
    // The bit is set before the dialog runs and cleared only after it returns; the command relies
    // on dialog() blocking until the dialog closes.
    modalFlags_ |= bit;
    // The scheduler is stopped while settings may change and re-armed afterwards from whatever was
    // saved.
    core_->Stop();
    dialog();
    modalFlags_ &= ~bit;
    core_->Arm(false, false);
}

void COrvantaDlg::RunNowCommand(std::uint32_t bit, ProgressMode mode) {
    modalFlags_ |= bit;
    core_->WatchJob(mode);
    // Mirror asks only whether it is idle; Twin also accepts a job started by hand.
    const bool idle =
        mode == ProgressMode::Mirror ? core_->MirrorIdle() : core_->TwinIdleOrByHand();
    if (idle) {
        core_->Stop();
        // Re-armed for the chosen mode only; for Mirror this is Arm(true, false).
        core_->Arm(mode == ProgressMode::Mirror, mode == ProgressMode::Twin);
    }
    // Without a progress hook no dialog shows, yet the watch still ends and the bit is cleared
    // right away.
    if (dialogs_.progress)
        dialogs_.progress(mode);
    core_->EndWatch(mode);
    modalFlags_ &= ~bit;
}

void COrvantaDlg::CommandAbout() {
    modalFlags_ |= kModalAbout;
    core_->Stop();
    if (dialogs_.about) {
        dialogs_.about();
    } else {
        CAboutDlg about;
        about.show();
        about.raise();
        about.activateWindow();
        // The built-in About box is shown, raised and activated before exec so that it comes up
        // over other windows.
        about.exec();
    }
    modalFlags_ &= ~kModalAbout;
    core_->Arm(false, false);
}

void COrvantaDlg::CommandOpenForgets() {
    const Path folder = core_->ForgetsFolder();
    // An unset Forgets folder makes the command do nothing, with no message.
    if (folder.empty())
        return;
    BringToFront();
    const QString path = FromUtf8(folder.string());
    // The hook, when set, takes over entirely; otherwise the file manager is tried, and a warning
    // naming the path follows a failure.
    if (dialogs_.openFolder)
        dialogs_.openFolder(path);
    else if (!OpenInFileManager(path))
        messages_.ShowMessage(QCoreApplication::translate(
                                  "Tray", "忘却フォルダを開けませんでした。フォルダを開くファイル"
                                          "マネージャーが見つかりません。\n\n%1")
                                  .arg(path),
                              TableText(kTextProgramName), MessageIcon::Warning);
}

void COrvantaDlg::CommandHeldDeletions() {
    if (!dialogs_.heldDeletions)
        return;
    // Unlike the settings commands, this leaves the scheduler running while its dialog is open.
    modalFlags_ |= kModalHeldDeletions;
    dialogs_.heldDeletions();
    modalFlags_ &= ~kModalHeldDeletions;
}

void COrvantaDlg::OnDoubleClick() {
    // Nested dialog loops deliver tray clicks too; a command started over an open dialog
    // would later have its values overwritten by that dialog's OK.
    if (modalFlags_ != 0)
        return;
    // Only the three known action words lead anywhere; any other value does nothing.
    switch (core_->DoubleClickAction()) {
    case kActionOpenForgets:
        RunCommand(kCmdOpenForgets);
        break;
    case kActionRunMirror:
        RunCommand(kCmdRunMirror);
        break;
    case kActionRunTwins:
        RunCommand(kCmdRunTwins);
        break;
    default:
        break;
    }
}

void COrvantaDlg::OnHandOff(const QString& commandLine) {
    pendingCommandLine_ = commandLine;
    // Where no tray can show the icon, a second start is the way to the menu.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        ShowMenuWindow();
    // Brought to the front only when a command line came and Twin is on.
    if (!pendingCommandLine_.isEmpty() && core_->Features().twin)
        BringToFront();
}

void COrvantaDlg::ShowMenuWindow() {
    // The window is built once and reused. Its buttons share the menu's QActions, so RefreshMenu
    // drives both, and a button runs the same command as its menu item; separators become 6 px
    // gaps.
    if (!menuWindow_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("MenuWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(TableText(kTextProgramName));
        window->setWindowIcon(TrayIcons::Instance().Application());
        auto* layout = new QVBoxLayout(window);
        layout->setSpacing(2);
        for (QAction* a : menu_->actions()) {
            if (a->isSeparator()) {
                layout->addSpacing(6);
                continue;
            }
            auto* button = new QToolButton(window);
            button->setDefaultAction(a);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button);
        }
        menuWindow_ = window;
    }
    RefreshMenu();
    menuWindow_->show();
    menuWindow_->raise();
    menuWindow_->activateWindow();
}

void COrvantaDlg::BringToFront() {
    // An open modal dialog is raised first, so a second start shows the dialog that is waiting;
    // the owner hears of it through broughtToFront.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    emit broughtToFront();
}

void COrvantaDlg::SetTickInterval(int ms) {
    timer_->setInterval(ms);
}

void COrvantaDlg::WithdrawAnsweredHoldNotifications() {
    if (!notifier_ || holdKeys_.isEmpty())
        return;
    // Iterates over a copy because the loop removes keys from holdKeys_.
    const QSet<QString> keys = holdKeys_;
    for (const QString& key : keys) {
        const std::optional<Hold> hold = HoldOfNotificationKey(platform_, key);
        // A key stays while its hold exists and is undecided; it is withdrawn once the hold is
        // gone (nullopt) or has a decision, answered from anywhere.
        if (hold && ReadHoldDecision(platform_, *hold) == HoldDecision::None)
            continue;
        notifier_->Withdraw(key);
        holdKeys_.remove(key);
    }
}

void COrvantaDlg::OnTick() {
    // About once a second: answers may come from anywhere, the command line too.
    if (++holdCheckTicks_ >= 10) {
        holdCheckTicks_ = 0;
        WithdrawAnsweredHoldNotifications();
    }
    const TickResult result = core_->Tick();
    // An icon id of 0 means the tick leaves the icon unchanged.
    if (result.icon != 0)
        ShowIcon(result.icon);
    // An open menu is refreshed on every tick so its busy ball follows the core.
    if (menu_->isVisible() || (menuWindow_ && menuWindow_->isVisible()))
        RefreshMenu();
}

void COrvantaDlg::ShowIcon(int id) {
    shownIcon_ = id;
    tray_->setIcon(TrayIcons::Instance().TrayIcon(id));
    emit iconChanged(id);
}

void COrvantaDlg::PostAppMessage(AppMessage message) {
    // Posted, as the steps expect: the box comes after the tick that stopped the scheduler.
    QMetaObject::invokeMethod(
        this, [this, message] { HandleAppMessage(message); }, Qt::QueuedConnection);
}

// reported is emitted even when no notifier is set.
void COrvantaDlg::Report(const orv::Report& report) {
    // The recorders logged it in English for orvanta-cli; the desktop notification speaks the
    // tray's language.
    emit reported(report);
    if (!notifier_)
        return;
    const QString body =
        FromUtf8(CurrentUiLanguage() == UiLanguage::Japanese ? RenderReportJapanese(report)
                                                             : RenderReportEnglish(report));
    if (IsHeldReport(report)) {
        // Once per hold, however often later runs find it still held; with the choices where
        // the server takes actions (else the menu item has them).
        const QString key = HoldNotificationKey(report);
        // An answered hold is not asked about again, however often a run finds it held.
        const std::optional<Hold> hold = HoldOfNotificationKey(platform_, key);
        if (hold && ReadHoldDecision(platform_, *hold) != HoldDecision::None)
            return;
        // The key is remembered only when the notification went out, so the hold check withdraws
        // only what is on screen.
        if (notifier_->NotifyOnce(key, TableText(kTextProgramName), body,
                                  HoldNotificationActions(report.feature)))
            holdKeys_.insert(key);
        return;
    }
    // A cleared hold withdraws its question, then is reported like any other condition below.
    if (report.code == ReportCode::HoldCleared) {
        notifier_->Withdraw(HoldNotificationKey(report));
        holdKeys_.remove(HoldNotificationKey(report));
    }
    const int f = static_cast<int>(report.feature);
    // The key is the body text itself: the same text met twice in one run counts once.
    metKeys_[f].insert(body);
    // Met by the last run as well: told of then (or summed up in its end's notification).
    if (shownKeys_[f].contains(body))
        return;
    // A run that fails on many entries says so once at its end, not once per entry.
    constexpr int kNotifiedPerRun = 5;
    // The sixth and later new bodies in a run still enter metKeys_, so the next run, which copies
    // them into shownKeys_, stays quiet about them too.
    if (notifiedThisRun_[f] >= kNotifiedPerRun)
        return;
    // Counted only when sent; NotifyOnce refuses a key already shown, which uses none of the five.
    if (notifier_->NotifyOnce(body, TableText(kTextProgramName), body))
        ++notifiedThisRun_[f];
}

void COrvantaDlg::SetReportLog(ReportLog* log) {
    log_ = log;
    // The core writes to the same log.
    core_->SetReportLog(log);
}

void COrvantaDlg::SetActionJournal(ActionJournal* journal) {
    core_->journal().SetActionJournal(journal);
}

void COrvantaDlg::TellUnreadableSettings(const SettingsReadProblem& problem) {
    if (log_)
        log_->Append("the settings file cannot be read: " + problem.Describe() +
                     "; every feature stays off until it is mended or settings are saved");
    const QString where = FromUtf8(problem.Describe());
    const QString file = FromUtf8(problem.file.string());
    // A nonzero read error gives the short text; otherwise the text explains that saving moves the
    // file aside under its name plus kSetAsideMark and a date.
    const QString text =
        problem.error != 0
            ? QCoreApplication::translate(
                  "Tray", "設定ファイルを読み込めません。\n%1\n\n読み込めるようになるまで、"
                          "どの機能も動きません。")
                  .arg(where)
            : QCoreApplication::translate(
                  "Tray", "設定ファイルを読み込めません。\n%1\n\nファイルはそのまま残して"
                          "あります。直すまで、どの機能も動きません。設定を保存すると、この"
                          "ファイルは %2%3<日時> という名前で保管され、設定は既定値から始まり"
                          "ます。")
                  .arg(where, file, FromUtf8(kSetAsideMark));
    BringToFront();
    messages_.ShowMessage(text, TableText(kTextError), MessageIcon::Error);
}

void COrvantaDlg::OnRunEnded(const LastRun& run) {
    const int f = static_cast<int>(run.feature);
    if (notifier_) {
        // Conditions not met again in this run are over: their return is news.
        for (const QString& key : shownKeys_[f])
            if (!metKeys_[f].contains(key))
                notifier_->Clear(key);
    }
    // This run's set becomes the known set, and the counters reset even when there is no notifier.
    shownKeys_[f] = metKeys_[f];
    metKeys_[f].clear();
    notifiedThisRun_[f] = 0;
    if (!notifier_)
        return;
    // One failure key per feature. It is cleared after any run that ends without failures, so the
    // next failing run notifies again.
    const QString key = QStringLiteral("run-failures:") + FromUtf8(FeatureWord(run.feature));
    if (run.result != RunResult::Failures) {
        notifier_->Clear(key);
        return;
    }
    // Any feature other than Forgets and Mirror gets the Twin title.
    const char* title =
        run.feature == ReportFeature::Forgets  ? QT_TRANSLATE_NOOP("Tray", "忘却フォルダ")
        : run.feature == ReportFeature::Mirror ? QT_TRANSLATE_NOOP("Tray", "移身フォルダ")
                                               : QT_TRANSLATE_NOOP("Tray", "双子フォルダ");
    // Points at the log file when one is set, otherwise at a fixed fallback phrase.
    const QString where =
        log_ ? FromUtf8(log_->file().string()) : QStringLiteral("orvanta-cli log");
    notifier_->NotifyOnce(key, TableText(kTextProgramName),
                          QCoreApplication::translate(
                              "Tray", "%1の実行は失敗があって終わりました（失敗 %2 件、スキップ "
                                      "%3 件）。詳しくはログにあります: %4")
                              .arg(QCoreApplication::translate("Tray", title))
                              .arg(run.Count("failed").value_or(0))
                              .arg(run.Count("skipped").value_or(0))
                              .arg(where));
}

void COrvantaDlg::SetNotifier(Notifier* notifier) {
    // The previous notifier's connections to this object are dropped, so a replaced notifier no
    // longer delivers actions here.
    if (notifier_)
        disconnect(notifier_, nullptr, this, nullptr);
    notifier_ = notifier;
    if (notifier_)
        connect(notifier_, &Notifier::actionInvoked, this, &COrvantaDlg::OnNotificationAction);
}

void COrvantaDlg::OnNotificationAction(const QString& key, const QString& action) {
    HoldDecision decision = HoldDecision::None;
    // The confirm and restore actions map to decisions; the later action keeps None, and any other
    // action is ignored.
    if (action == QLatin1String(kHoldActionConfirm))
        decision = HoldDecision::Confirm;
    else if (action == QLatin1String(kHoldActionRestore))
        decision = HoldDecision::Restore;
    else if (action != QLatin1String(kHoldActionLater))
        return; // not a hold's action
    const std::optional<Hold> hold = HoldOfNotificationKey(platform_, key);
    // The hold no longer exists: when the key looks like a hold's, it is forgotten and the user is
    // told; other keys are ignored.
    if (!hold) {
        if (key.startsWith(HoldKeyPrefix())) {
            holdKeys_.remove(key);
            messages_.ShowMessage(HoldGoneText(), TableText(kTextProgramName),
                                  MessageIcon::Information);
        }
        return;
    }
    // A restore is refused where MayRestore says no.
    if (decision == HoldDecision::Restore && !MayRestore(*hold))
        return; // never offered for a Mirror source
    // A nonzero result from DecideHold counts as failure and shows an error naming the hold.
    if (DecideHold(platform_, *hold, decision) != 0)
        messages_.ShowMessage(HoldDecisionFailedText(*hold), TableText(kTextError),
                              MessageIcon::Error);
}

void COrvantaDlg::HandleAppMessage(AppMessage message) {
    // Messages without a text mapping leave text at 0 and return below.
    int text = 0;
    switch (message) {
    case kMsgForgetsFolderMissing:
        text = kTextForgetsFolderMissing;
        break;
    case kMsgMirrorFolderMissing:
        text = kTextMirrorFolderMissing;
        break;
    case kMsgTwinListsInvalid:
        text = kTextTwinListInvalid;
        break;
    }
    if (text == 0)
        return;
    if (log_) {
        // The log gets the string from LoadString, and the box gets the tray's TableText.
        const std::string_view line = LoadString(text);
        log_->Append(line);
    }
    BringToFront();
    messages_.ShowMessage(TableText(text), TableText(kTextError), MessageIcon::Error);
    // The Forgets settings follow, so that the folder can be set again; not over a dialog
    // that is open already, whose own end re-arms the scheduler.
    if (message == kMsgForgetsFolderMissing && modalFlags_ == 0)
        RunSettingsCommand(kModalForgetsSettings, dialogs_.forgetsSettings);
    // Only the tray menu is refreshed here; the menu window is not checked.
    if (menu_->isVisible())
        RefreshMenu();
}

} // namespace orv::ui
