#include "ui/tray/Notifier.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace orv::ui {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

Notifier::Notifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
    if (!bus_.isConnected())
        return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    watcher_ =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // Another server may list other capabilities.
        capabilities_ = -1;
        if (serverMissing_) {
            serverMissing_ = false;
            emit serverAppeared();
        }
    });
}

bool Notifier::SupportsActions() {
    if (capabilities_ < 0) {
        capabilities_ = 0;
        if (bus_.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                               QStringLiteral("GetCapabilities"));
            QDBusReply<QStringList> reply = bus_.call(call, QDBus::Block, 2000);
            if (reply.isValid() && reply.value().contains(QStringLiteral("actions")))
                capabilities_ = 1;
        }
    }
    return capabilities_ == 1;
}

bool Notifier::NotifyOnce(const QString& key, const QString& summary, const QString& body,
                          const QStringList& actions) {
    if (shown_.contains(key) || !bus_.isConnected() || serverMissing_)
        return false;
    const QStringList offered = !actions.isEmpty() && SupportsActions() ? actions : QStringList();
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Orvanta") << uint(0) << QStringLiteral("orvanta") << summary << body
         << offered << QVariantMap() << int(-1);
    // A missing server must not hold the tray up for long.
    QDBusReply<uint> reply = bus_.call(call, QDBus::Block, 2000);
    if (!reply.isValid()) {
        // No server, or one that does not answer: calls wait for the next server. A server's
        // refusal of this one notification holds the others up no longer.
        switch (reply.error().type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::NoServer:
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
        case QDBusError::Disconnected:
            serverMissing_ = true;
            break;
        default:
            // An installed service whose activation failed (a daemon that needs a display):
            // the next server that registers is the one to ask.
            if (reply.error().name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn")))
                serverMissing_ = true;
            break;
        }
        return false;
    }
    shown_.insert(key);
    keyOfId_.insert(reply.value(), key);
    return true;
}

void Notifier::Clear(const QString& key) {
    shown_.remove(key);
}

void Notifier::Withdraw(const QString& key) {
    Clear(key);
    for (auto it = keyOfId_.begin(); it != keyOfId_.end();) {
        if (it.value() != key) {
            ++it;
            continue;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("CloseNotification"));
        call << it.key();
        // Not waited for: a server that went away has nothing left to close.
        bus_.send(call);
        it = keyOfId_.erase(it);
    }
}

void Notifier::ClearAll() {
    shown_.clear();
}

void Notifier::OnActionInvoked(uint id, const QString& action) {
    const auto it = keyOfId_.constFind(id);
    if (it != keyOfId_.constEnd())
        emit actionInvoked(*it, action);
}

} // namespace orv::ui
