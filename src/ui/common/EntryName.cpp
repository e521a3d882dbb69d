/*
 * Round-trips the typed name through UTF-8 so that RemoveNameChars can strip it.
 */
#include "ui/common/EntryName.h"

#include "filesvc/PathUtil.h"
#include "ui/common/QtText.h"

namespace orv::ui {

QString CleanedName(const QString& typed) {
    return FromUtf8(RemoveNameChars(typed.toStdString()));
}

} // namespace orv::ui
