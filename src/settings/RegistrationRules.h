#pragma once

// The one set of rules for registering a Mirror source or a Twin pair, shared by the settings
// dialogs and "orvanta-cli mirror add" / "twins add". The engines skip such entries at run
// time; these rules tell the user when the entry is made.
//
// How to call it:
//
//     RegisteredSettings current{state.forgets, workingMirror, workingTwin};
//     RegistrationCheck check = CheckMirrorSource(platform, {name, path}, current);
//     if (!check.Accepted()) {
//         show RegistrationMessage(check.refusals.front()) (or your own text per conflict)
//         and store nothing;
//     } else {
//         for (const RegistrationIssue& w : check.warnings) show RegistrationMessage(w);
//         store check.source (the folder normalised) where the entry goes;
//     }
//
// - `current` holds the settings the candidate is checked against. A dialog passes its working
//   copies (the Mirror folder text and source list as edited so far, the pair list as shown),
//   the command line what it loaded. Only the folders, the on flags, the Mirror copy-folder name
//   and the two lists are read.
// - `editedIndex`: the index in `current`'s list (MirrorSettings::sources, TwinSettings::pairs,
//   stored order) of the entry being edited; that entry is left out of every comparison and of
//   the 100-entry limit, so editing a row never conflicts with itself. Nothing for a new entry.
// - `refusals` lists every conflict found, in a fixed order (the candidate's own text first,
//   then the feature folders, then the other entries, then the limit), so a caller that does
//   not enforce one kind (say, duplicate display names) can pass over it and still see the rest.
// - Folders are compared by identity where they exist (links followed, device and inode) and
//   by their normalised text where they do not. A folder that does not exist now (a drive not
//   plugged in) is accepted with a FolderMissing warning.
// - A Mirror folder changed in the dialog: run CheckMirrorSource for every listed source with
//   its own index as `editedIndex` to find the ones the new Mirror folder conflicts with.
//
// Qt-free and without side effects: it only reads the file system through `platform`.

#include "forgets/ForgetsSettings.h"
#include "mirror/MirrorSettings.h"
#include "platform/Platform.h"
#include "twins/TwinSettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

struct AppState;

enum class RegistrationConflict : std::uint8_t {
    // The candidate's own texts.
    EmptyFolder,       // a folder text is empty
    ReservedCharacter, // a folder text holds ";", "|", CR or LF, which the records cannot hold
    NotAbsolute,       // a folder text is not an absolute path
    InvalidText,       // a text that is not UTF-8 or holds control characters
    BadName,           // a name holding one of \ / : , ; * ? " < > | (or control characters)
    NotAFolder,        // something other than a folder stands at the path
    NoFolderName,      // a source without a last folder name (the root) has no copy folder
    // The two folders of a pair.
    SameFolders,   // elder and younger are one folder
    NestedFolders, // one of them lies inside the other
    // The feature folders.
    InsideMirrorFolder,  // a pair folder lies in the Mirror folder (Mirror on)
    InsideForgetsFolder, // a pair folder lies in the Forgets folder (Forgets on)
    SourceInMirror,      // a source is the Mirror folder or lies in it
    SourceHoldsMirror,   // a source holds the Mirror folder
    // The other entries of the list.
    DuplicateSource, // the source folder is registered already
    InsideSource,    // the source lies inside a registered source
    HoldsSource,     // a registered source lies inside the new one (the dialog may replace it)
    CopyFolderTaken, // another source already has a copy folder of this name
    DuplicatePair,   // a pair with the same elder and younger folders is registered
    DuplicateName,   // another pair (or source) carries this name
    ListFull,        // the list holds 100 entries already
    // Warnings only.
    FolderMissing, // the folder does not exist now; stored all the same
};

// Which folder of the candidate an issue concerns.
enum class RegistrationSide : std::uint8_t { None, Source, Elder, Younger };

struct RegistrationIssue {
    RegistrationConflict conflict;
    RegistrationSide side = RegistrationSide::None;
    std::string path;      // the candidate's folder (or name) the issue is about
    std::string other;     // what it clashes with: a feature folder, an entry's folder or name
    int otherIndex = -1;   // the index of the clashing entry in its list, or -1
    std::string otherName; // that entry's name, when it has one
};

struct RegistrationCheck {
    std::vector<RegistrationIssue> refusals;
    std::vector<RegistrationIssue> warnings;
    // The entry as it is to be stored: folders normalised (no "." or "..", no trailing "/"),
    // names as given. Filled also when refused, as far as it could be formed.
    MirrorSource source;
    std::string pairName;
    std::string elder;
    std::string younger;

    bool Accepted() const { return refusals.empty(); }
    bool Refused(RegistrationConflict conflict) const;
};

// The settings a candidate is checked against.
struct RegisteredSettings {
    const ForgetsSettings& forgets; // its folder counts while it is enabled
    const MirrorSettings& mirror;   // folder, copyName, sources, enabled
    const TwinSettings& twin;       // pairs
};

RegisteredSettings RegisteredSettingsOf(const AppState& state);

// A Mirror source: display name (may be empty) and folder.
RegistrationCheck CheckMirrorSource(Platform& platform, const MirrorSource& candidate,
                                    const RegisteredSettings& current,
                                    std::optional<std::size_t> editedIndex = std::nullopt);

// A Twin pair: its name and its two folders.
RegistrationCheck CheckTwinPair(Platform& platform, const std::string& name,
                                const std::string& elder, const std::string& younger,
                                const RegisteredSettings& current,
                                std::optional<std::size_t> editedIndex = std::nullopt);

// One English sentence naming the conflict (or the warning) and what it clashes with, for
// orvanta-cli and the log. The tray's Japanese texts are its own.
std::string RegistrationMessage(const RegistrationIssue& issue);

} // namespace orv
