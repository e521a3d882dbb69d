#include "ui/tray/SingleInstance.h"

#include "filesvc/PathUtil.h"
#include "ui/common/QtText.h"
#include "ui/tray/HandOffMessage.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace orv::ui {

namespace {

constexpr int kHandOffTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(Platform& platform, QObject* parent)
    : QObject(parent), platform_(platform) {}

SingleInstance::~SingleInstance() {
    Release();
}

Path SingleInstance::SocketPath(Platform& platform) {
    const Path runtime = platform.GetSpecialFolder(SpecialFolder::RuntimeDir);
    if (!runtime.empty())
        return runtime / std::string(kApplicationName);
    const Path data = platform.GetSpecialFolder(SpecialFolder::DataHome);
    if (data.empty())
        return {};
    return data / std::string(kApplicationName) / std::string(kApplicationName);
}

bool SingleInstance::HandOver(const QString& socket, const QString& commandLine, int timeoutMs) {
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(timeoutMs))
        return false;
    client.write(EncodeHandOff(commandLine));
    if (!client.waitForBytesWritten(timeoutMs))
        return false;
    // The running program stores the text before it answers, as a synchronous send would.
    while (client.bytesAvailable() < 1)
        if (!client.waitForReadyRead(timeoutMs))
            return false;
    char receipt = 0;
    return client.getChar(&receipt) && receipt == kHandOffReceipt;
}

StartDecision SingleInstance::Acquire(const QString& commandLine,
                                      const std::function<bool()>& stopRequested,
                                      const std::function<void(const QString&)>& onWait) {
    socketPath_ = SocketPath(platform_);
    bool waitTold = false;
    QElapsedTimer handOffTime; // since a tray program was first seen holding the lock
    for (;;) {
        if (stopRequested && stopRequested())
            return StartDecision::Stopped;
        auto lock = TakeInstanceLock(platform_, InstanceKind::Tray, getpid(), socketPath_);
        if (lock) {
            lock_ = std::move(lock).value();
            return StartDecision::Run;
        }
        if (lock.error() != EWOULDBLOCK)
            return StartDecision::Run; // no guard to be had: run all the same
        const InstanceHolder holder = ReadInstanceHolder(platform_);
        holderDescription_ = FromUtf8(DescribeInstanceHolder(holder));
        if (holder.kind == InstanceKind::Daemon)
            return StartDecision::DaemonRuns;
        if (holder.kind == InstanceKind::Tray) {
            if (!handOffTime.isValid())
                handOffTime.start();
            const Path socket = holder.handOffSocket.empty() ? socketPath_ : holder.handOffSocket;
            if (HandOver(FromUtf8(socket.string()), commandLine, 1000))
                return StartDecision::HandedOver;
            // The first program may still be starting: its socket comes shortly.
            if (handOffTime.hasExpired(kHandOffTimeoutMs))
                return StartDecision::NoHandOff;
            QThread::msleep(100);
            continue;
        }
        handOffTime.invalidate();
        if (holder.kind == InstanceKind::Run && onWait && !waitTold) {
            waitTold = true;
            onWait(holderDescription_);
        }
        // A one-off run (or a holder that has not written itself yet): try again shortly.
        QThread::msleep(holder.kind == InstanceKind::Run ? 500 : 50);
    }
}

bool SingleInstance::Listen() {
    if (socketPath_.empty())
        return false;
    CreateDirectoryChain(platform_, socketPath_.parent_path());
    const QString name = FromUtf8(socketPath_.string());
    // Only the lock holder gets here, so a socket file left there is a dead program's.
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return server_->listen(name);
}

void SingleInstance::Release() {
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    lock_.reset();
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        auto read = [this, client] {
            const HandOffRead message = TakeHandOff(*client);
            if (message.state == HandOffRead::State::Partial)
                return; // not all there yet
            if (message.state == HandOffRead::State::Damaged) {
                // Not a later start of ours: no receipt, and no waiting for more.
                client->disconnectFromServer();
                return;
            }
            client->putChar(kHandOffReceipt);
            client->flush();
            client->disconnectFromServer();
            emit handOffReceived(message.commandLine);
        };
        connect(client, &QLocalSocket::readyRead, client, read);
        if (client->bytesAvailable() > 0)
            read();
    }
}

} // namespace orv::ui
