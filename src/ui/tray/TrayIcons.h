#pragma once

// The program's pictures, drawn as SVG and built into the program: the application icon
// (128), the idle tray icon (147), the eight animation frames (134 to 141) and the two 16 x 16
// menu marks (the folder, 146, and the ball, 153).

#include <QIcon>
#include <QString>

namespace orv::ui {

class TrayIcons {
public:
    static TrayIcons& Instance();

    QIcon Application() const { return application_; }
    // Icon 147 or one of 134..141; the idle icon for any other number.
    QIcon TrayIcon(int id) const;
    QIcon FolderMark() const { return folderMark_; }
    QIcon BallMark() const { return ballMark_; }

    // Resource path of an icon's SVG (":/orvanta/icons/...").
    static QString ResourcePath(int id);

private:
    TrayIcons();
    QIcon application_;
    QIcon idle_;
    QIcon frames_[8];
    QIcon folderMark_;
    QIcon ballMark_;
};

} // namespace orv::ui
