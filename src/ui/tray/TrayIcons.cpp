/*
 * Builds every icon once, on the first Instance call, from SVG files compiled into the program's
 * resources. ResourcePath maps icon numbers to those files, and TrayIcon falls back to the idle
 * icon for any number outside the frames.
 */
#include "ui/tray/TrayIcons.h"

#include <QFile>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this file-scope helper.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace orv::ui {

QString TrayIcons::ResourcePath(int id) {
    switch (id) {
    case 128:
        return QStringLiteral(":/orvanta/icons/orvanta.svg");
    case 146:
        return QStringLiteral(":/orvanta/icons/mark-folder.svg");
    case 153:
        return QStringLiteral(":/orvanta/icons/mark-ball.svg");
    case 147:
        return QStringLiteral(":/orvanta/icons/tray-idle.svg");
    default:
        // Frames 134..141 map to tray-frame-1..8; for example, 136 gives tray-frame-3.svg.
        if (id >= 134 && id <= 141)
            return QStringLiteral(":/orvanta/icons/tray-frame-%1.svg").arg(id - 133);
        return {};
    }
}

TrayIcons& TrayIcons::Instance() {
    static TrayIcons icons;
    return icons;
}

TrayIcons::TrayIcons() {
    InitIconResources();
    application_ = QIcon(ResourcePath(128));
    idle_ = QIcon(ResourcePath(147));
    for (int i = 0; i < 8; ++i)
        frames_[i] = QIcon(ResourcePath(134 + i));
    folderMark_ = QIcon(ResourcePath(146));
    ballMark_ = QIcon(ResourcePath(153));
}

QIcon TrayIcons::TrayIcon(int id) const {
    if (id >= 134 && id <= 141)
        return frames_[id - 134];
    return idle_;
}

} // namespace orv::ui
