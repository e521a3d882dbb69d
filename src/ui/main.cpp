// orvanta: the tray program. One instance per set of settings; a later start hands its command
// line to the running one. SIGTERM, SIGINT and SIGHUP (the end of the session) end it as Exit
// does, with every job stopped.

#include "platform/linux/LinuxPlatform.h"
#include "records/RecordFiles.h"
#include "records/ReportLog.h"
#include "records/sqlite/SqliteActionJournal.h"
#include "settings/SettingsStore.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/QtText.h"
#include "ui/common/UiFont.h"
#include "ui/common/UiLanguage.h"
#include "ui/tray/InstallCommands.h"
#include "ui/tray/Notifier.h"
#include "ui/tray/OrvantaDlg.h"
#include "ui/tray/SingleInstance.h"
#include "ui/tray/TrayHost.h"
#include "ui/tray/TrayIcons.h"
#include "ui/tray/TrayTexts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_signalPipe[0], &byte, 1);
}

void CatchEndSignals() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

// A test-only faster scheduler tick, in milliseconds (1 to 100).
int TickMs() {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("ORVANTA_TICK_MS", &ok);
    return ok && value >= 1 && value <= 100 ? value : 100;
}

void Say(const QString& text) {
    std::fprintf(stderr, "orvanta: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    CatchEndSignals();
    QApplication app(argc, argv);
    // The settings, the lock and the hand-off belong to "Orvanta" whatever the file is called.
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    // The installed desktop entry's name: Wayland compositors match windows to it by this id.
    QApplication::setDesktopFileName(QStringLiteral("org.orvanta.Orvanta"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(orv::ui::TrayIcons::Instance().Application());
    if (!orv::ui::ChooseJapaneseFont(orv::ui::TrayTexts()))
        Say(QStringLiteral("no installed font has every character of the menu "
                           "(install fonts-noto-cjk)"));

    orv::LinuxPlatform platform;
    {
        // The stored choice, else the desktop's; a changed setting takes effect at the next start.
        orv::GeneralSettings general;
        orv::SettingsStore(platform).LoadGeneralSettings(general);
        const auto language =
            orv::ui::ChooseUiLanguage(general.language, QLocale::system().uiLanguages());
        if (!orv::ui::InstallUiLanguage(language))
            Say(QStringLiteral("the texts' catalog could not be loaded; the texts stay Japanese"));
    }
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const QString commandLine = arguments.join(QLatin1Char(' '));

    orv::ui::SingleInstance instance(platform);
    const auto decision = instance.Acquire(
        commandLine, [] { return g_stop != 0; },
        [](const QString& holder) {
            Say(QStringLiteral("%1 works on the same settings; waiting until it ends").arg(holder));
        });
    orv::ui::MessageBoxPresenter messages;
    switch (decision) {
    case orv::ui::StartDecision::Run:
        break;
    case orv::ui::StartDecision::HandedOver:
    case orv::ui::StartDecision::Stopped:
        return 0;
    case orv::ui::StartDecision::DaemonRuns: {
        const QString text = QStringLiteral("%1 is running over the same settings. Stop it "
                                            "(it ends on SIGTERM) to use the tray program.")
                                 .arg(instance.holderDescription());
        Say(text);
        // Nobody could see a box on the offscreen platform, nor close it.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            messages.ShowMessage(
                QCoreApplication::translate("Tray", "%1 is running over the same settings. Stop it "
                                                    "(it ends on SIGTERM) to use the tray program.")
                    .arg(instance.holderDescription()),
                orv::ui::TableText(orv::kTextError), orv::ui::MessageIcon::Error);
        return 4;
    }
    case orv::ui::StartDecision::NoHandOff:
        Say(QStringLiteral("%1 runs but took no hand-over").arg(instance.holderDescription()));
        return 1;
    }
    if (instance.locked() && !instance.Listen())
        Say(QStringLiteral("later starts cannot hand over: no socket could be made"));

    QDBusConnection bus = QDBusConnection::sessionBus();
    orv::ReportLog log(platform,
                       orv::StateFolderOf(qEnvironmentVariable("XDG_STATE_HOME").toStdString(),
                                          platform.GetSpecialFolder(orv::SpecialFolder::Home)));
    // Before the tray, whose runs write into it until they end.
    std::string journalProblem;
    const std::unique_ptr<orv::SqliteActionJournal> actionJournal = orv::OpenSqliteActionJournal(
        platform, log.folder() / std::string(orv::kActionJournalFile), &journalProblem);
    if (!journalProblem.empty()) {
        (void)log.Append(journalProblem);
        Say(QString::fromStdString(journalProblem));
    }
    orv::ui::Notifier notifier(bus);
    orv::ui::COrvantaDlg tray(platform, messages);
    tray.SetReportLog(&log);
    tray.SetActionJournal(actionJournal.get());
    tray.SetLogFolder(log.folder());
    tray.SetNotifier(&notifier);
    orv::ui::DialogCommands dialogs;
    orv::ui::InstallSettingsCommands(tray, messages, dialogs);
    orv::ui::InstallRunCommands(tray, messages, dialogs);
    tray.SetDialogCommands(std::move(dialogs));
    QObject::connect(&tray, &orv::ui::COrvantaDlg::exitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&instance, &orv::ui::SingleInstance::handOffReceived, &tray,
                     [&tray](const QString& commandLine) {
                         Say(QStringLiteral("hand-over received: \"%1\"").arg(commandLine));
                         tray.OnHandOff(commandLine);
                     });

    QSocketNotifier* signalNotifier = nullptr;
    if (g_signalPipe[1] >= 0) {
        signalNotifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(signalNotifier, &QSocketNotifier::activated, &app, [] {
            char buffer[16];
            while (read(g_signalPipe[1], buffer, sizeof buffer) > 0) {
            }
            // exit, not quit: quit does nothing before the main loop runs, and the first
            // start's settings dialogs run their own loops before it.
            QCoreApplication::exit(0);
        });
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
        // The session ends: the program ends with it, as on Exit.
        QTimer::singleShot(0, &QApplication::quit);
    });

    orv::ui::TrayHostWatch hosts(bus, tray.trayIcon());
    tray.SetSingleClickHost(hosts.usesStatusNotifier());
    bool restart = false;
    QObject::connect(&hosts, &orv::ui::TrayHostWatch::restartWanted, &app, [&] {
        restart = true;
        QApplication::quit();
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        const QString text = QStringLiteral(
            "no system tray is available; the folders are looked after all the same, and the "
            "icon appears once a tray does. Starting orvanta again opens the menu as a window.");
        Say(text);
        const auto tell = [&notifier] {
            notifier.NotifyOnce(
                QStringLiteral("no-tray"), orv::ui::TableText(orv::kTextProgramName),
                QCoreApplication::translate(
                    "Tray", "no system tray is available; the folders are looked after all the "
                            "same, and the icon appears once a tray does. Starting orvanta again "
                            "opens the menu as a window."));
        };
        tell();
        // Started with the session, the program may find no notification server yet: the
        // notice goes out once one comes, unless a tray has come first.
        QObject::connect(&notifier, &orv::ui::Notifier::serverAppeared, &app, [tell] {
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                tell();
        });
    }

    Say(QStringLiteral("running (pid %1)").arg(getpid()));
    tray.SetTickInterval(TickMs());
    if (g_stop == 0) {
        tray.Start(commandLine);
        if (g_stop == 0)
            QApplication::exec();
    }
    tray.Shutdown();
    if (restart) {
        instance.Release();
        Say(QStringLiteral("a tray host appeared; starting again to show the icon there"));
        execv("/proc/self/exe", argv);
        Say(QStringLiteral("could not start again"));
        return 1;
    }
    Say(QStringLiteral("ended"));
    return 0;
}
