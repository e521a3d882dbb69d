// The settings file: any bytes, and documents built value by value.
//
// Properties: what parsed is written and parsed again without a value lost or changed and
// without damage; a document of any values that the file can hold reads back as it was.

#include "FuzzSupport.h"

#include "settings/SettingsDocument.h"
#include "settings/Utf8Check.h"

#include <string>

namespace {

using orv::SettingsDocument;
using orv::SettingValue;

void CheckWrittenReadsBack(const SettingsDocument& doc) {
    const std::string written = doc.Serialize();
    const auto again = SettingsDocument::ParseChecked(written);
    FUZZ_CHECK(!again.damage.has_value());
    FUZZ_CHECK(again.document == doc);
}

// Key paths and value names are what the file stores them as: a path between brackets holds
// no bracket and no control byte, and both are UTF-8.
bool Storable(std::string_view path, std::string_view name) {
    if (path.empty() || !orv::IsValidUtf8(path) || !orv::IsValidUtf8(name))
        return false;
    for (const char c : path)
        if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::fuzz::InputPieces in(data, size);
    if (in.Byte() % 2 == 0) {
        const std::string_view bytes = in.Rest();
        const auto checked = SettingsDocument::ParseChecked(bytes);
        FUZZ_CHECK(SettingsDocument::Parse(bytes) == checked.document);
        if (checked.damage)
            FUZZ_CHECK(checked.damage->line >= 1);
        CheckWrittenReadsBack(checked.document);
        return 0;
    }
    SettingsDocument doc;
    while (!in.empty()) {
        const std::string path(in.Text());
        const std::string name(in.Text());
        const std::uint8_t kind = in.Byte();
        if (!Storable(path, name))
            continue;
        switch (kind % 4) {
        case 0:
            doc.Set(path, SettingValue::Number(name, kind * 0x01010101U));
            break;
        case 1:
            doc.Set(path, SettingValue::Text(name, std::string(in.Text())));
            break;
        case 2:
            doc.Remove(path, name);
            break;
        default:
            doc.RemoveKey(path);
            break;
        }
    }
    CheckWrittenReadsBack(doc);
    return 0;
}
