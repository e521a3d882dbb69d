/*
 * Tells the tray program when a StatusNotifierItem host appears after start. The constructor
 * records whether one answered at start, then follows the watcher service's registration and its
 * host-registered signal. A new watcher either has the shown icon registered again or starts a 200
 * ms poll for a host, and a host found while Qt still sees no tray emits restartWanted.
 */
#include "ui/tray/TrayHost.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QTimer>

namespace orv::ui {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

bool TrayHostWatch::StatusNotifierHostPresent(const QDBusConnection& bus) {
    // No bus, no bus interface or no registered watcher service counts as no host, and no call is
    // made.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(kWatcherService).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks this thread for at most 2000 ms; an error reply or one without arguments counts as no
    // host.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The property comes back wrapped in a D-Bus variant, which is unwrapped before the bool is
    // read.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

TrayHostWatch::TrayHostWatch(const QDBusConnection& bus, QSystemTrayIcon* icon, QObject* parent)
    : QObject(parent), bus_(bus), icon_(icon) {
    // Without a bus connection no watcher or poll timer is made, and sniAtStart_ stays false.
    if (!bus_.isConnected())
        return;
    sniAtStart_ = StatusNotifierHostPresent(bus_);
    watcher_ = new QDBusServiceWatcher(kWatcherService, bus_,
                                       QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this,
            &TrayHostWatch::OnWatcherRegistered);
    // The string-based SLOT form needs OnHostRegistered to be a declared slot.
    bus_.connect(kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(OnHostRegistered()));
    hostPoll_ = new QTimer(this);
    hostPoll_->setInterval(200);
    connect(hostPoll_, &QTimer::timeout, this, [this] {
        if (StatusNotifierHostPresent(bus_)) {
            hostPoll_->stop();
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                emit restartWanted();
        } else if (--pollsLeft_ <= 0) {
            // After 50 empty polls at 200 ms, about 10 seconds, the search stops.
            hostPoll_->stop();
        }
    });
}

void TrayHostWatch::OnHostRegistered() {
    if (!sniAtStart_ && !QSystemTrayIcon::isSystemTrayAvailable())
        emit restartWanted();
}

void TrayHostWatch::OnWatcherRegistered() {
    if (sniAtStart_) {
        // A restarted watcher has forgotten the item: register it again once it is up.
        QTimer::singleShot(300, this, [this] {
            if (icon_ && icon_->isVisible()) {
                icon_->hide();
                icon_->show();
            }
        });
        return;
    }
    // The host registers with the watcher a little after the watcher itself appears.
    pollsLeft_ = 50;
    hostPoll_->start();
}

} // namespace orv::ui
