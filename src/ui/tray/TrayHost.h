#pragma once

// Follows the tray hosts of the session. Qt picks up an XEmbed tray that starts late on its
// own, but decides only once per process whether a StatusNotifierItem host exists: when a
// watcher with a registered host appears while no tray shows the icon, the program must run
// itself again; when the watcher restarts under a program that uses it, hiding and showing
// the icon registers it again.

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;
class QSystemTrayIcon;
class QTimer;

namespace orv::ui {

class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    TrayHostWatch(const QDBusConnection& bus, QSystemTrayIcon* icon, QObject* parent = nullptr);

    // True when a StatusNotifierWatcher with a registered host answers now.
    static bool StatusNotifierHostPresent(const QDBusConnection& bus);

    // Whether the icon goes through a StatusNotifierItem host (decided at start).
    bool usesStatusNotifier() const { return sniAtStart_; }

signals:
    // A host appeared that this process cannot use: run the program again.
    void restartWanted();

private slots:
    void OnHostRegistered();

private:
    void OnWatcherRegistered();

    QDBusConnection bus_;
    QSystemTrayIcon* icon_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer* hostPoll_ = nullptr;
    int pollsLeft_ = 0;
    bool sniAtStart_ = false;
};

} // namespace orv::ui
