#pragma once

// Desktop notifications through org.freedesktop.Notifications on the session bus, each
// condition shown once until it changes. A notification may offer actions, but only where the
// server lists "actions" among its capabilities; elsewhere the caller offers the same choices
// in the tray menu.
//
// A condition counts as shown only once a server took its notification. While no server
// answers (a session still starting: the program is often started before its desktop's
// notification service) nothing is marked shown and no further call waits on the bus until a
// server registers; `serverAppeared` then lets the owner repeat what still matters.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orv::ui {

class Notifier : public QObject {
    Q_OBJECT
public:
    explicit Notifier(const QDBusConnection& bus, QObject* parent = nullptr);

    // Shows a notification for the condition `key` unless it was shown already and the
    // condition has not changed since (`Clear`). `actions` are pairs of key and label. True
    // when a notification went out; a condition whose notification could not go out is not
    // marked shown.
    bool NotifyOnce(const QString& key, const QString& summary, const QString& body,
                    const QStringList& actions = {});
    // The condition is over: the next NotifyOnce with this key shows again.
    void Clear(const QString& key);
    // As Clear, and the notification on screen goes too (CloseNotification): its question has
    // been answered or has no object any more.
    void Withdraw(const QString& key);
    void ClearAll();

    // True when a notification server answers and lists "actions" in its capabilities.
    bool SupportsActions();

signals:
    // The user chose `action` on the notification of condition `key`.
    void actionInvoked(const QString& key, const QString& action);
    // A notification server registered on the bus after a notification found none.
    void serverAppeared();

private slots:
    void OnActionInvoked(uint id, const QString& action);

private:
    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool serverMissing_ = false; // a Notify found no server; none has registered since
    QSet<QString> shown_;
    QHash<uint, QString> keyOfId_;
    int capabilities_ = -1; // -1 unknown, 0 no actions, 1 actions
};

} // namespace orv::ui
