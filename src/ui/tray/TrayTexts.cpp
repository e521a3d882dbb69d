/*
 * Collects into one list, translated, the menu items' texts under the Menu context, the
 * held-deletions item, the message-table texts the tray uses and the About box's texts.
 */
#include "ui/tray/TrayTexts.h"

#include "ui/common/QtText.h"
#include "ui/tray/AboutDlg.h"
#include "ui/tray/MenuModel.h"

#include <QCoreApplication>

namespace orv::ui {

QStringList TrayTexts() {
    QStringList texts;
    // Entries with command 0 add no text.
    for (const MenuEntry& entry : kTrayMenu)
        if (entry.command != 0)
            texts << QCoreApplication::translate("Menu", entry.text.data());
    texts << QCoreApplication::translate("Menu", kHeldDeletionsText.data());
    for (int id : {kTextProgramName, kTextForgetsFolderMissing, kTextMirrorFolderMissing,
                   kTextProgramUsedByOthers, kTextWarning, kTextError, kTextTwinListInvalid})
        texts << TableText(id);
    texts << QCoreApplication::translate("Tray", "バージョン情報 Orvanta") << CAboutDlg::Texts()
          << QStringLiteral("OK");
    return texts;
}

} // namespace orv::ui
