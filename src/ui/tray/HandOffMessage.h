#pragma once

// What a later start of the tray program sends the running one over the local socket: its
// command line, as QDataStream writes a QString. The running one answers with one receipt
// byte once it has taken the whole message.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace orv::ui {

inline constexpr char kHandOffReceipt = '\x06';

QByteArray EncodeHandOff(const QString& commandLine);

struct HandOffRead {
    enum class State { Whole, Partial, Damaged };
    State state = State::Partial;
    QString commandLine; // when Whole
};

// Takes one message from the front of what `device` holds. Partial while it has not all come
// (nothing is taken: the next try reads it from its start); Damaged when it cannot be a
// message at all, and no later data can mend it.
HandOffRead TakeHandOff(QIODevice& device);

} // namespace orv::ui
