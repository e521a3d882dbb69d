#include "ui/common/QtText.h"

namespace orv::ui {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString TableText(int id) {
    return FromUtf8(LoadString(id));
}

} // namespace orv::ui
