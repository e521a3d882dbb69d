// The hand-off message a later start of the tray program sends the running one: any bytes,
// coming in any pieces, and any command line.
//
// Properties: the messages taken do not depend on how the bytes were cut into pieces on the
// way; any command line sent is taken back as it was.

#include "FuzzSupport.h"

#include "ui/tray/HandOffMessage.h"

#include <QBuffer>

#include <vector>

namespace {

using orv::ui::HandOffRead;

struct Taken {
    std::vector<QString> messages;
    bool damaged = false;
    bool operator==(const Taken&) const = default;
};

// Feeds `bytes` to a reader in the pieces `cuts` makes, taking every message as it becomes
// whole, as the socket's reader does on each arrival.
Taken Feed(const QByteArray& bytes, const std::vector<qsizetype>& cuts) {
    QBuffer device;
    device.open(QIODevice::ReadWrite);
    Taken taken;
    qsizetype fed = 0;
    auto arrive = [&](qsizetype upTo) {
        const qsizetype at = device.pos();
        device.seek(device.size());
        device.write(bytes.mid(fed, upTo - fed));
        device.seek(at);
        fed = upTo;
        while (!taken.damaged) {
            const HandOffRead read = orv::ui::TakeHandOff(device);
            if (read.state == HandOffRead::State::Partial)
                break;
            if (read.state == HandOffRead::State::Damaged)
                taken.damaged = true;
            else
                taken.messages.push_back(read.commandLine);
        }
    };
    for (const qsizetype cut : cuts)
        if (cut > fed && cut < bytes.size() && !taken.damaged)
            arrive(cut);
    if (!taken.damaged)
        arrive(bytes.size());
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::fuzz::InputPieces in(data, size);
    if (in.Byte() % 2 == 0) {
        std::vector<qsizetype> cuts;
        for (int i = in.Byte() % 8; i > 0; --i)
            cuts.push_back((cuts.empty() ? 0 : cuts.back()) + in.Byte());
        const std::string_view rest = in.Rest();
        const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));
        FUZZ_CHECK(Feed(bytes, cuts) == Feed(bytes, {}));
        return 0;
    }
    // Any UTF-16 units, lone surrogates included: the message carries units, not characters.
    const std::string_view rest = in.Rest();
    QString commandLine;
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
        commandLine.append(QChar(static_cast<char16_t>(
            static_cast<unsigned char>(rest[i]) | static_cast<unsigned char>(rest[i + 1]) << 8)));
    const QByteArray message = orv::ui::EncodeHandOff(commandLine);
    const Taken taken = Feed(message + message, {message.size() / 2, message.size() + 1});
    FUZZ_CHECK(!taken.damaged);
    FUZZ_CHECK(taken.messages.size() == 2);
    for (const QString& back : taken.messages)
        FUZZ_CHECK(back == commandLine);
    return 0;
}
