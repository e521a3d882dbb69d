// A stand-in for a desktop's notification server, for the tests on a private session bus
// (dbus-run-session). It owns org.freedesktop.Notifications and writes one line to stderr for
// everything it is asked, so that a test reads what the tray program sent:
//   "stub: bus <bus address>"                   at once
//   "stub: ready"                               once the name is owned
//   "stub: capabilities"                        for each GetCapabilities
//   "stub: notify <id>\t<summary>\t<body>\t<actions joined by |>"
//   "stub: close <id>"                          for each CloseNotification
// Options: --actions lists "actions" among the capabilities; --invoke KEY answers each
// notification that offers actions with ActionInvoked(id, KEY); --late MS takes the name only
// after MS milliseconds, as a notification service that starts after the program. The method Quit
// of the same interface ends it, and with it the private bus; it ends by itself after two minutes
// anyway, so a test that died early leaves nothing behind for long.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>
#include <sys/prctl.h>

#include <csignal>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

void Say(const QString& line) {
    std::fprintf(stderr, "stub: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

class Server final : public QDBusVirtualObject {
public:
    Server(bool actions, QString invoke) : actions_(actions), invoke_(std::move(invoke)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == QLatin1String("GetCapabilities")) {
            Say(QStringLiteral("capabilities"));
            QStringList caps{QStringLiteral("body")};
            if (actions_)
                caps << QStringLiteral("actions");
            connection.send(message.createReply(QVariant(caps)));
            return true;
        }
        if (member == QLatin1String("GetServerInformation")) {
            connection.send(message.createReply(
                QVariantList{QStringLiteral("orvanta-stub"), QStringLiteral("orvanta"),
                             QStringLiteral("1"), QStringLiteral("1.2")}));
            return true;
        }
        if (member == QLatin1String("Notify")) {
            const QVariantList args = message.arguments();
            if (args.size() != 8) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                         QStringLiteral("eight arguments")));
                return true;
            }
            const uint id = ++lastId_;
            const QStringList actions = args.at(5).toStringList();
            Say(QStringLiteral("notify %1\t%2\t%3\t%4")
                    .arg(id)
                    .arg(args.at(3).toString(), args.at(4).toString(),
                         actions.join(QLatin1Char('|'))));
            connection.send(message.createReply(QVariant::fromValue(id)));
            if (!invoke_.isEmpty() && !actions.isEmpty()) {
                QDBusMessage signal =
                    QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
                signal << QVariant::fromValue(id) << invoke_;
                connection.send(signal);
            }
            return true;
        }
        if (member == QLatin1String("CloseNotification")) {
            Say(QStringLiteral("close %1").arg(message.arguments().value(0).toUInt()));
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("Quit")) {
            connection.send(message.createReply());
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return true;
        }
        return false;
    }

private:
    bool actions_;
    QString invoke_;
    uint lastId_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    // Ends with the dbus-run-session that started it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool actions = args.contains(QStringLiteral("--actions"));
    const auto option = [&args](const char* name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const QString invoke = option("--invoke");
    const int lateMs = option("--late").toInt();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Say(QStringLiteral("no session bus"));
        return 2;
    }
    Say(QStringLiteral("bus %1").arg(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
    Server server(actions, invoke);
    if (!bus.registerVirtualObject(kPath, &server)) {
        Say(QStringLiteral("cannot serve %1").arg(kPath));
        return 3;
    }
    QTimer::singleShot(lateMs, &app, [&bus] {
        if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
            Say(QStringLiteral("cannot own org.freedesktop.Notifications"));
            QCoreApplication::exit(3);
            return;
        }
        Say(QStringLiteral("ready"));
    });
    QTimer::singleShot(120 * 1000, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
