#pragma once

// Sizes given in dialog units, turned into pixels the way Windows turns them: a dialog unit is
// a quarter of the font's average character width across (the width of "A"-"Z" and "a"-"z"
// over 52) and an eighth of its height down.

#include <QSize>

class QFont;
class QWidget;

namespace orv::ui {

QSize DialogUnitsToPixels(const QFont& font, int widthUnits, int heightUnits);

// A list view's column width given in pixels of the original's 8-point dialog font, whose
// average character is 6 pixels wide: it grows with the desktop's font as the dialog does.
int ListColumnWidth(const QFont& font, int pixelsAtSixPerCharacter);

// Makes the dialog's size in dialog units, measured with its own font, its minimum size.
void SetMinimumDialogUnits(QWidget* dialog, int widthUnits, int heightUnits);

} // namespace orv::ui
