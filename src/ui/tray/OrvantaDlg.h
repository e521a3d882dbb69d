#pragma once

// The tray program's owner of everything: the tray icon and its menu, the 100 ms scheduler
// timer, the application state (through TrayCore), the modal-open flags and the handling of
// the engines' messages and reports. A plain QObject: the program shows no window of its own.

#include "app/AppState.h"
#include "records/ReportLog.h"
#include "records/RunRecords.h"
#include "settings/SettingsStore.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/TrayCore.h"
#include "ui/tray/MenuModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace orv::ui {

class Notifier;

// The commands whose dialogs come from elsewhere. An empty entry is a dialog not built into
// this program: its command is skipped (also in the first-run sequence) and its item is grey.
struct DialogCommands {
    // Each runs its dialog and applies the result; the tray sets the command's modal bit and
    // stops the scheduler before, clears the bit and re-arms after.
    std::function<void()> forgetsSettings;
    std::function<void()> mirrorSettings;
    std::function<void()> twinSettings;
    std::function<void()> otherSettings;
    // The run-now progress dialog, shown after the run was armed; returns when it closes.
    std::function<void(ProgressMode)> progress;
    // The held deletions and their choices; `anyHeld` tells whether the menu shows the item.
    std::function<bool()> anyHeld;
    std::function<void()> heldDeletions;
    // The About box; the program's own CAboutDlg when empty.
    std::function<void()> about;
    // Opens a folder in the file manager; the desktop's file manager when empty.
    std::function<void(const QString&)> openFolder;
};

class COrvantaDlg : public QObject, public AppEvents {
    Q_OBJECT
public:
    COrvantaDlg(Platform& platform, MessagePresenter& messages, QObject* parent = nullptr);
    ~COrvantaDlg() override;

    void SetDialogCommands(DialogCommands commands) { dialogs_ = std::move(commands); }
    // The notifier of the reports; a hold's notification answered there is recorded here.
    void SetNotifier(Notifier* notifier);
    // The report log; the runs' start and result lines and their records go beside it too.
    void SetReportLog(ReportLog* log);
    // Where each run's actions are kept (none: not kept).
    void SetActionJournal(ActionJournal* journal);
    // Whether the tray host delivers no double-click (a StatusNotifierItem host): a left click
    // then opens the menu.
    void SetSingleClickHost(bool single) { singleClickHost_ = single; }

    // Initialisation: tray icon, settings (or the first-run sequence), shortcuts, executable
    // path, arming. `pendingCommandLine` is what this start was given.
    void Start(const QString& pendingCommandLine);
    // The end, in order: every job stopped, the tray icon gone and, when asked, everything
    // stored for the user removed. Runs once.
    void Shutdown();

    // Menu commands.
    void RunCommand(int command);
    // The tray icon's double-click.
    void OnDoubleClick();
    // A second start handed over its command line.
    void OnHandOff(const QString& commandLine);
    // One 100 ms tick.
    void OnTick();
    // Refreshes the items' states from the features, the flags and the words.
    void RefreshMenu();

    // What the tray says of a run's end: a run with failures once per feature until a run
    // ends without; the reports of the run that were not met again may be told of anew.
    void OnRunEnded(const LastRun& run);

    // AppEvents: called on this thread by the feature steps.
    void PostAppMessage(AppMessage message) override;
    void Report(const orv::Report& report) override;

    TrayCore& core() { return *core_; }
    QMenu* menu() const { return menu_; }
    QAction* action(int command) const;
    QSystemTrayIcon* trayIcon() const { return tray_; }
    std::uint32_t modalFlags() const { return modalFlags_; }
    int shownIcon() const { return shownIcon_; }
    const QString& pendingCommandLine() const { return pendingCommandLine_; }
    void SetDeleteSettingsAtExit(bool on) { deleteSettingsAtExit_ = on; }
    // The report log's folder ($XDG_STATE_HOME/Orvanta), removed with the settings.
    void SetLogFolder(const Path& folder) { logFolder_ = folder; }
    // The scheduler's period; 100 ms but for tests.
    void SetTickInterval(int ms);
    // The menu as a small window, where no tray can exist.
    void ShowMenuWindow();

signals:
    // The program should end (Exit); the owner quits the event loop and then calls Shutdown.
    void exitRequested();
    // The icon shown changed (147 or 134..141).
    void iconChanged(int id);
    // Bringing the program to the front happened (for the hand-off and the messages).
    void broughtToFront();
    // A step's report, as it arrives (the progress dialog looks for holds among them).
    void reported(const orv::Report& report);

private:
    void HandleAppMessage(AppMessage message);
    void TellUnreadableSettings(const SettingsReadProblem& problem);
    void OnNotificationAction(const QString& key, const QString& action);
    void BringToFront();
    void ShowIcon(int id);
    void BuildMenu();
    void RunSettingsCommand(std::uint32_t bit, const std::function<void()>& dialog);
    void RunNowCommand(std::uint32_t bit, ProgressMode mode);
    void CommandAbout();
    void CommandOpenForgets();
    void CommandHeldDeletions();
    std::vector<int> UnavailableCommands() const;

    Platform& platform_;
    MessagePresenter& messages_;
    std::unique_ptr<TrayCore> core_;
    DialogCommands dialogs_;
    Notifier* notifier_ = nullptr;
    ReportLog* log_ = nullptr;
    Path logFolder_;

    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    QTimer* timer_ = nullptr;
    QPointer<QWidget> menuWindow_;
    std::vector<std::pair<int, QAction*>> actions_;
    QAction* heldAction_ = nullptr;

    // Per feature: the notification keys of the reports the last run met, and of those met in
    // the run now going; a key not met again by the end of a run is cleared, so its return is
    // news, and one met again is not told of again.
    // The notification keys of the holds told of: each is withdrawn once its hold is answered
    // (anywhere), carried out or cleared.
    QSet<QString> holdKeys_;
    int holdCheckTicks_ = 0;
    void WithdrawAnsweredHoldNotifications();
    QSet<QString> shownKeys_[3];
    QSet<QString> metKeys_[3];
    int notifiedThisRun_[3] = {0, 0, 0};

    std::uint32_t modalFlags_ = 0;
    bool deleteSettingsAtExit_ = false;
    bool singleClickHost_ = false;
    bool shutDown_ = false;
    int shownIcon_ = 147;
    QString pendingCommandLine_;
};

} // namespace orv::ui
