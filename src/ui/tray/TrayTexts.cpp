#include "ui/tray/TrayTexts.h"

#include "ui/common/QtText.h"
#include "ui/tray/AboutDlg.h"
#include "ui/tray/MenuModel.h"

namespace orv::ui {

QStringList TrayTexts() {
    QStringList texts;
    for (const MenuEntry& entry : kTrayMenu)
        if (entry.command != 0)
            texts << FromUtf8(entry.text);
    texts << FromUtf8(kHeldDeletionsText);
    for (int id : {kTextProgramName, kTextForgetsFolderMissing, kTextMirrorFolderMissing,
                   kTextProgramUsedByOthers, kTextWarning, kTextError, kTextTwinListInvalid})
        texts << TableText(id);
    texts << QStringLiteral("バージョン情報 Orvanta") << CAboutDlg::Texts() << QStringLiteral("OK");
    return texts;
}

} // namespace orv::ui
