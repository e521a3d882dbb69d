#pragma once

// One tray program per set of settings. The instance lock beside the settings file decides
// who runs; the holder takes the command lines of later starts over a local socket in
// $XDG_RUNTIME_DIR (the data folder when that is unset, never the shared temporary folder),
// whose path it writes into the lock file for starts that see other variables.

#include "platform/Platform.h"
#include "settings/InstanceLock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace orv::ui {

enum class StartDecision {
    Run,        // this start holds the lock (or runs without one that cannot be had)
    HandedOver, // a running tray program took the command line
    DaemonRuns, // orvanta-cli daemon runs over the same settings
    Stopped,    // asked to stop while waiting
    NoHandOff,  // a tray program holds the lock but took no hand-off
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(Platform& platform, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Where this start would listen: $XDG_RUNTIME_DIR/Orvanta, else the data folder's
    // Orvanta/Orvanta. Empty when neither is known.
    static Path SocketPath(Platform& platform);

    // Takes the lock, or hands `commandLine` to the tray program that holds it. While an
    // `orvanta-cli run` holds it, waits and tries again (`onWait` is told once);
    // `stopRequested` ends the wait.
    StartDecision Acquire(const QString& commandLine, const std::function<bool()>& stopRequested,
                          const std::function<void(const QString&)>& onWait);

    // Starts listening (after Acquire gave Run). A stale socket file is removed first.
    bool Listen();
    // Lets go of socket and lock (before the program runs itself again).
    void Release();

    QString holderDescription() const { return holderDescription_; }
    bool locked() const { return lock_ != nullptr; }

    // Sends `commandLine` to the server at `socket` and waits for its receipt.
    static bool HandOver(const QString& socket, const QString& commandLine, int timeoutMs);

signals:
    void handOffReceived(const QString& commandLine);

private:
    void OnNewConnection();

    Platform& platform_;
    std::unique_ptr<FileLock> lock_;
    QLocalServer* server_ = nullptr;
    Path socketPath_;
    QString holderDescription_;
};

} // namespace orv::ui
