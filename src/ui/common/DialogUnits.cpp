/*
 * Converts dialog units to pixels from a font's measured average character width and line height;
 * the two helpers below build on DialogUnitsToPixels.
 */
#include "ui/common/DialogUnits.h"

#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

namespace orv::ui {

QSize DialogUnitsToPixels(const QFont& font, int widthUnits, int heightUnits) {
    const QFontMetricsF metrics(font);
    const qreal average = metrics.horizontalAdvance(QStringLiteral(
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                          52.0;
    const qreal height = metrics.height();
    // With a 7-pixel average and a 16-pixel height, 100×50 units give 175×100 pixels, each rounded
    // to the nearest pixel.
    return QSize(static_cast<int>(std::lround(widthUnits * average / 4.0)),
                 static_cast<int>(std::lround(heightUnits * height / 8.0)));
}

int ListColumnWidth(const QFont& font, int pixelsAtSixPerCharacter) {
    // Pixels at 6 per character become dialog units first: 60 gives 40 units, which is 60 pixels
    // again with a 6-pixel average and 70 with a 7-pixel one; the integer division truncates, so
    // 100 gives 66.
    return DialogUnitsToPixels(font, pixelsAtSixPerCharacter * 4 / 6, 0).width();
}

void SetMinimumDialogUnits(QWidget* dialog, int widthUnits, int heightUnits) {
    const QSize units = DialogUnitsToPixels(dialog->font(), widthUnits, heightUnits);
    // The layouts may need more with a wide desktop font; they win then.
    dialog->setMinimumSize(units.expandedTo(dialog->minimumSizeHint()));
    // Resizing to the minimum makes the dialog open at exactly its computed size.
    dialog->resize(dialog->minimumSize());
}

} // namespace orv::ui
