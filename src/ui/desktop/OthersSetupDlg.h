#pragma once

// The general settings' dialog: the start-up link, the volume check, the icon animation, the
// double-click action, the share of the mass-deletion question, the program's language (from
// its next start) and the choice to remove everything stored and end the program. Values in,
// values out.

#include "app/AppState.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class COthersSetupDlg;
}

namespace orv::ui {

// Bits of the features that are on, as the dialog receives them.
inline constexpr std::uint32_t kMaskForgets = 1;
inline constexpr std::uint32_t kMaskMirror = 2;
inline constexpr std::uint32_t kMaskTwin = 4;

class COthersSetupDlg : public QDialog {
    Q_OBJECT
public:
    // `general.doubleClick` is the action to show (1, 2 or 4 selects its radio button).
    COthersSetupDlg(const GeneralSettings& general, std::uint32_t featureMask,
                    bool deleteSettingsAtExit, QWidget* parent = nullptr);
    ~COthersSetupDlg() override;

    // The general values as the controls hold them (the others as handed in).
    GeneralSettings Values() const;
    bool DeleteSettingsAtExit() const;

private:
    void OnGuardChanged(int value);

    std::unique_ptr<Ui::COthersSetupDlg> ui_;
    GeneralSettings values_;
    int lastGuard_ = 0;
};

} // namespace orv::ui
