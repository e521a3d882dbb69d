#include "ui/tray/MenuModel.h"

#include <algorithm>

namespace orv::ui {

std::vector<MenuItemState> ComputeMenuState(const MenuInputs& in) {
    // The action item of each feature, its settings item, whether it is on and its bit.
    struct Feature {
        int action;
        int settings;
        bool on;
        std::uint32_t bit;
    };
    const Feature features[] = {
        {kCmdOpenForgets, kCmdForgetsSettings, in.on.forgets, kActionOpenForgets},
        {kCmdRunMirror, kCmdMirrorSettings, in.on.mirror, kActionRunMirror},
        {kCmdRunTwins, kCmdTwinSettings, in.on.twin, kActionRunTwins},
    };

    std::vector<MenuItemState> items;
    for (const MenuEntry& entry : kTrayMenu) {
        if (entry.command == 0)
            continue;
        MenuItemState item;
        item.command = entry.command;
        for (const Feature& f : features) {
            if (entry.command == f.settings) {
                item.checkable = true;
                item.checked = f.on;
            } else if (entry.command == f.action) {
                item.enabled = f.on;
                // The ball while this feature alone works; else the folder on the double-click
                // action's item.
                if (in.busyWord == f.bit)
                    item.mark = ItemMark::Ball;
                else if (in.doubleClick == f.bit)
                    item.mark = ItemMark::Folder;
            }
        }
        if (in.modalFlags != 0)
            item.enabled = false;
        if (std::find(in.unavailable.begin(), in.unavailable.end(), entry.command) !=
            in.unavailable.end())
            item.enabled = false;
        items.push_back(item);
    }
    return items;
}

} // namespace orv::ui
