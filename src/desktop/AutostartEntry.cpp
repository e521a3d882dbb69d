/*
 * Builds the text of an XDG autostart desktop entry that starts the program at the given path.
 * AutostartEntryText first rejects any path that cannot sit on one line of a valid entry. It then
 * joins fixed keys, a localized Comment and an Exec line. QuoteExecArgument produces that Exec
 * value, adding double quotes only when NeedsQuoting finds a byte outside its plain set.
 */
#include "desktop/AutostartEntry.h"

#include "res/Strings.h"
#include "settings/Utf8Check.h"

namespace orv {

namespace {

bool NeedsQuoting(std::string_view argument) {
    // An empty argument is quoted so that it stays a distinct "" argument instead of disappearing
    // from the Exec line.
    if (argument.empty())
        return true;
    for (char c : argument) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-' ||
                           c == '+' || c == ',' || c == ':' || c == '@' || c == '%' ||
                           static_cast<unsigned char>(c) >= 0x80;
        if (!plain)
            return true;
    }
    return false;
}

} // namespace

std::string QuoteExecArgument(std::string_view argument) {
    // Two layers: inside double quotes the Exec rules escape " ` $ and \ with a backslash, and
    // the desktop-entry string rules then escape every backslash once more. A percent sign is
    // a field code unless doubled.
    std::string out;
    const bool quoted = NeedsQuoting(argument);
    if (quoted)
        out.push_back('"');
    for (char c : argument) {
        if (c == '%') {
            out += "%%";
        } else if (quoted && (c == '"' || c == '`' || c == '$')) {
            // A "$" inside quotes is written as two backslashes and the sign. The string rules
            // reduce this to \$, and the Exec rules then reduce it to $.
            out += "\\\\";
            out.push_back(c);
        } else if (c == '\\') {
            // The path "/a\b" is always quoted, because a backslash is not plain. Its backslash
            // becomes four in the file, which the two layers reduce back to one.
            out += quoted ? "\\\\\\\\" : "\\\\";
        } else {
            out.push_back(c);
        }
    }
    if (quoted)
        out.push_back('"');
    return out;
}

std::optional<std::string> AutostartEntryText(const Path& programPath) {
    const std::string path = programPath.string();
    // A CR or LF inside the path would end the Exec line early and begin a new key.
    if (!programPath.is_absolute() || !IsValidUtf8(path) ||
        path.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Orvanta\n";
    text += "Comment=" + std::string(LoadString(kTextMakesSpecialFolders)) + "\n";
    text += "Exec=" + QuoteExecArgument(path) + "\n";
    text += "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
    return text;
}

} // namespace orv
