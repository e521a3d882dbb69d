#include "ui/tray/HandOffMessage.h"

#include <QDataStream>

namespace orv::ui {

QByteArray EncodeHandOff(const QString& commandLine) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << commandLine;
    return message;
}

HandOffRead TakeHandOff(QIODevice& device) {
    QDataStream in(&device);
    in.startTransaction();
    QString commandLine;
    in >> commandLine;
    if (in.commitTransaction())
        return {HandOffRead::State::Whole, commandLine};
    // A transaction that ran past the end is rolled back to wait for the rest; any other
    // failure is data no sender writes.
    return {in.status() == QDataStream::ReadPastEnd ? HandOffRead::State::Partial
                                                    : HandOffRead::State::Damaged,
            {}};
}

} // namespace orv::ui
