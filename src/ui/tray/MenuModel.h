#pragma once

// The tray menu (menu 129) as data: its items in order with their texts, and the state each
// item takes for the features that are on, the modal-open flags, the busy word and the
// double-click action. Qt-free but for the translation markers, so that the whole table can be
// checked without a menu.

#include "ui/common/TrayCore.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orv::ui {

enum MenuCommand : int {
    kCmdExit = 32777,
    kCmdAbout = 32778,
    kCmdMirrorSettings = 32779,
    kCmdForgetsSettings = 32780,
    kCmdOpenForgets = 32781,
    kCmdOtherSettings = 32783,
    kCmdRunMirror = 32786,
    kCmdTwinSettings = 32790,
    kCmdRunTwins = 32791,
    kCmdHeldDeletions = 32800, // shown only while a deletion is held
};

// Modal-open flag bits: each command that opens a dialog sets its own bit while it runs.
inline constexpr std::uint32_t kModalAbout = 0x001;
inline constexpr std::uint32_t kModalForgetsSettings = 0x002;
inline constexpr std::uint32_t kModalMirrorSettings = 0x004;
inline constexpr std::uint32_t kModalTwinSettings = 0x008;
inline constexpr std::uint32_t kModalOtherSettings = 0x010;
inline constexpr std::uint32_t kModalHeldDeletions = 0x020;
inline constexpr std::uint32_t kModalRunMirror = 0x100;
inline constexpr std::uint32_t kModalRunTwins = 0x200;

struct MenuEntry {
    int command = 0; // 0: a separator
    std::string_view text;
};

// Menu 129 in order: nine items and three separators.
inline constexpr std::array<MenuEntry, 12> kTrayMenu{{
    {kCmdOpenForgets, QT_TRANSLATE_NOOP("Menu", "忘却フォルダを開く")},
    {kCmdForgetsSettings, QT_TRANSLATE_NOOP("Menu", "忘却フォルダ設定")},
    {0, {}},
    {kCmdRunMirror, QT_TRANSLATE_NOOP("Menu", "移身を実行")},
    {kCmdMirrorSettings, QT_TRANSLATE_NOOP("Menu", "移身フォルダ設定")},
    {0, {}},
    {kCmdRunTwins, QT_TRANSLATE_NOOP("Menu", "双子の実行")},
    {kCmdTwinSettings, QT_TRANSLATE_NOOP("Menu", "双子フォルダ設定")},
    {0, {}},
    {kCmdOtherSettings, QT_TRANSLATE_NOOP("Menu", "その他の設定")},
    {kCmdAbout, QT_TRANSLATE_NOOP("Menu", "バージョン情報")},
    {kCmdExit, QT_TRANSLATE_NOOP("Menu", "終了")},
}};

// Text of the item that leads to the held deletions (after "その他の設定").
inline constexpr std::string_view kHeldDeletionsText = QT_TRANSLATE_NOOP("Menu", "保留中の削除…");

enum class ItemMark : std::uint8_t { None, Folder, Ball };

struct MenuItemState {
    int command = 0;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    ItemMark mark = ItemMark::None;
};

struct MenuInputs {
    FeatureFlags on;
    std::uint32_t modalFlags = 0;
    std::uint32_t busyWord = 0;
    std::uint32_t doubleClick = 0;
    // Commands whose dialog is not built into this program: their items stay grey.
    std::vector<int> unavailable;
};

// The state of every item of `kTrayMenu` (separators left out), in menu order.
std::vector<MenuItemState> ComputeMenuState(const MenuInputs& in);

} // namespace orv::ui
