#pragma once

#include <string_view>

namespace orv {

// The program's string table, addressed by the numbers the dialogs and messages use.
// Returns the empty text for a number the table does not hold.
std::string_view LoadString(int id);

// The numbers of the table's texts, named after what the texts say (their words are in
// Strings.cpp).
inline constexpr int kTextProgramName = 102;
inline constexpr int kTextChooseFolder = 103;
inline constexpr int kTextSourceFolder = 104;
inline constexpr int kTextStartupLinkName = 105;
inline constexpr int kTextForgetsLinkName = 106;
inline constexpr int kTextMakesSpecialFolders = 107;
inline constexpr int kTextForgettingFolder = 108;
inline constexpr int kTextForgetsFolderMissing = 109;
inline constexpr int kTextMirrorFolderMissing = 110;
inline constexpr int kTextRemovableDisk = 111;
inline constexpr int kTextFixedDisk = 112;
inline constexpr int kTextNetworkDisk = 113;
inline constexpr int kTextOpticalDisk = 114;
inline constexpr int kTextRamDisk = 115;
inline constexpr int kTextDriveInfo = 116;
inline constexpr int kTextSharedFolder = 117;
inline constexpr int kTextForgetsFolderNotMade = 118;
inline constexpr int kTextMirrorFolderNotMade = 119;
inline constexpr int kTextForgetsFolderError = 120;
inline constexpr int kTextMirrorFolderError = 121;
inline constexpr int kTextSearchAndCopy = 122;
inline constexpr int kTextDeleting = 123;
inline constexpr int kTextName = 124;
inline constexpr int kTextProgramUsedByOthers = 125;
inline constexpr int kTextWarning = 126;
inline constexpr int kTextListFull = 127;
inline constexpr int kTextElderFolder = 128;
inline constexpr int kTextYoungerFolder = 129;
inline constexpr int kTextFolderDuplicateOrUnset = 130;
inline constexpr int kTextParentRegistered = 131;
inline constexpr int kTextReplaceChildFolders = 132;
inline constexpr int kTextError = 135;
inline constexpr int kTextQuestion = 136;
inline constexpr int kTextTwinListInvalid = 137;
inline constexpr int kTextCompareListsAndDelete = 138;
inline constexpr int kTextCompareAndCopy = 139;

} // namespace orv
