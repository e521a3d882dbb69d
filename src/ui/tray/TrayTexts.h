#pragma once

// Every text the tray program itself shows: menu items, tooltip, message texts and captions,
// the About box. The font chosen at start must cover them.

#include <QStringList>

namespace orv::ui {

QStringList TrayTexts();

} // namespace orv::ui
