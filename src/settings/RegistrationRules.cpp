/*
 * Checks a Mirror source or a Twin pair about to be registered against the text rules and against
 * what the settings already hold, and words each problem for the user. Each folder text is first
 * turned into a FolderView, which is normalised, resolved through links and given one status read.
 * Same, Inside and SameOrInside then compare those views, by path first and by folder identity
 * second. CheckMirrorSource and CheckTwinPair collect every refusal and warning into one
 * RegistrationCheck rather than stopping at the first, and they skip the entry being edited
 * through editedIndex so it never clashes with itself. RegistrationMessage turns each recorded
 * issue into an English sentence.
 */
#include "settings/RegistrationRules.h"

#include "app/AppState.h"
#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "settings/SettingsSchema.h"
#include "settings/Utf8Check.h"
#include "sync/RunSupport.h"

#include <algorithm>
#include <cctype>

namespace orv {

namespace {

using RC = RegistrationConflict;
using Side = RegistrationSide;

// Flags bytes below 0x20 and DEL. The cast keeps UTF-8 bytes of 0x80 and above from reading as
// negative and counting as control characters.
bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A folder as the rules see it: its normalised text and, through links, the folder it names.
struct FolderView {
    std::string text; // as given
    Path normal;      // empty when the text is no usable path
    // The folder reached through links, or the normalised path when resolving fails. Every
    // comparison uses this field.
    Path resolved;
    // Both flags stay false for an unusable text, because no status is read for it.
    bool exists = false;
    bool isFolder = false;
};

FolderView ViewOf(Platform& platform, const std::string& text) {
    FolderView view;
    view.text = text;
    auto normal = NormalizePath(text);
    if (!normal)
        return view;
    view.normal = *normal;
    // value_or keeps the normalised path when resolution fails, so a missing folder can still be
    // compared by its text.
    view.resolved = ResolveConfiguredFolder(platform, text).value_or(*normal);
    auto status = platform.Status(view.resolved);
    view.exists = static_cast<bool>(status);
    view.isFolder = status && status->IsFolder();
    return view;
}

bool Usable(const FolderView& view) {
    return !view.normal.empty();
}

bool Same(Platform& platform, const FolderView& a, const FolderView& b) {
    return a.resolved == b.resolved || SameFolder(platform, a.resolved, b.resolved);
}

// True when `inner` lies inside `outer` (not the same folder): by path after the links, or by
// identity where a parent of `inner` is `outer` reached another way (a bind mount).
bool Inside(Platform& platform, const FolderView& inner, const FolderView& outer) {
    // Same folders are excluded first, so Inside never holds between a folder and itself.
    if (Same(platform, inner, outer))
        return false;
    if (IsSameOrInside(inner.resolved, outer.resolved))
        return true;
    // The identity walk needs outer to be an existing folder; a missing outer is judged by path
    // alone.
    if (!outer.isFolder)
        return false;
    // For example, with inner at /a/b/c and outer also mounted at /a, the walk checks /a/b, then
    // /a, which matches. It goes no further than the root.
    for (Path p = inner.resolved.parent_path(); !p.empty(); p = p.parent_path()) {
        if (SameFolder(platform, p, outer.resolved))
            return true;
        // The parent of a root is the root itself, so without this break the loop would not end.
        if (p == p.root_path())
            break;
    }
    return false;
}

bool SameOrInside(Platform& platform, const FolderView& inner, const FolderView& outer) {
    return Same(platform, inner, outer) || Inside(platform, inner, outer);
}

// The checks of a folder text on its own. False when the text cannot be compared further.
bool CheckFolderText(Platform& platform, const std::string& text, Side side,
                     RegistrationCheck& check, FolderView& view) {
    // Records a refusal for this side with the text as given and answers false. An index of -1
    // means no registered entry is involved.
    auto refuse = [&](RC conflict) {
        check.refusals.push_back({conflict, side, text, {}, -1, {}});
        return false;
    };
    if (text.empty())
        return refuse(RC::EmptyFolder);
    // These characters are refused before the UTF-8 and control checks, so a line break is
    // reported as reserved rather than as a control character.
    if (text.find_first_of(";|\r\n") != std::string::npos)
        return refuse(RC::ReservedCharacter);
    if (!IsValidUtf8(text) || HasControl(text))
        return refuse(RC::InvalidText);
    view = ViewOf(platform, text);
    if (!Usable(view))
        return refuse(RC::NotAbsolute);
    // A non-folder is refused, yet the function still returns true, so the comparisons that follow
    // still run and report their own problems.
    if (view.exists && !view.isFolder)
        refuse(RC::NotAFolder);
    else if (!view.exists)
        check.warnings.push_back({RC::FolderMissing, side, view.normal.string(), {}, -1, {}});
    return true;
}

void CheckName(const std::string& name, Side side, RegistrationCheck& check) {
    // The else keeps the check to one refusal per name, with invalid text taking precedence over
    // bad name characters.
    if (!IsValidUtf8(name) || HasControl(name))
        check.refusals.push_back({RC::InvalidText, side, name, {}, -1, {}});
    else if (RemoveNameChars(name) != name)
        check.refusals.push_back({RC::BadName, side, name, {}, -1, {}});
}

std::string FoldAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool Skipped(std::optional<std::size_t> editedIndex, std::size_t i) {
    return editedIndex && *editedIndex == i;
}

std::size_t CountOthers(std::size_t size, std::optional<std::size_t> editedIndex) {
    // For example, five entries with index 2 being edited count as four others, while an index
    // past the end counts all five. The list is full when this count reaches kMaxListCount, so an
    // entry in a full list can still be edited.
    return editedIndex && *editedIndex < size ? size - 1 : size;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string SideWord(Side side) {
    switch (side) {
    case Side::Elder:
        return "the elder folder ";
    case Side::Younger:
        return "the younger folder ";
    case Side::Source:
        return "the source folder ";
    case Side::None:
        break;
    }
    // Each side word ends in a space so the quoted path can follow it directly; Side::None gives
    // the general word.
    return "the folder ";
}

std::string Entry(const RegistrationIssue& issue, std::string_view kind) {
    std::string text = std::string(kind);
    // For example, kind source with otherName Docs and other /data/docs gives: source "Docs"
    // (/data/docs). other is left out when it is empty or equal to the name.
    if (!issue.otherName.empty())
        text += " " + Quoted(issue.otherName);
    if (!issue.other.empty() && issue.other != issue.otherName)
        text += " (" + issue.other + ")";
    return text;
}

} // namespace

// True when any refusal of this kind was recorded; warnings are not searched.
bool RegistrationCheck::Refused(RegistrationConflict conflict) const {
    return std::any_of(refusals.begin(), refusals.end(),
                       [&](const RegistrationIssue& i) { return i.conflict == conflict; });
}

RegisteredSettings RegisteredSettingsOf(const AppState& state) {
    return RegisteredSettings{state.forgets, state.mirror, state.twin};
}

RegistrationCheck CheckMirrorSource(Platform& platform, const MirrorSource& candidate,
                                    const RegisteredSettings& current,
                                    std::optional<std::size_t> editedIndex) {
    RegistrationCheck check;
    check.source = candidate;
    CheckName(candidate.name, Side::None, check);
    FolderView source;
    // Any name refusals already recorded stay in the check when the folder text cannot be
    // compared.
    if (!CheckFolderText(platform, candidate.path, Side::Source, check, source))
        return check;
    // From here on the check holds the normalised path, and refusals quote it.
    check.source.path = source.normal.string();
    const std::string leaf = GetPathLeaf(source.normal.native());
    // A leaf that is not one single name cannot name the copy folder. The source is refused, but
    // the checks go on.
    if (!IsSingleName(leaf))
        check.refusals.push_back({RC::NoFolderName, Side::Source, check.source.path, {}, -1, {}});

    const MirrorSettings& mirror = current.mirror;
    const FolderView mirrorFolder = ViewOf(platform, mirror.folder);
    // The Mirror folder is compared whether or not Mirror is enabled. A source is refused when it
    // is that folder, lies in it, or holds it.
    if (Usable(mirrorFolder)) {
        const std::string shown = mirrorFolder.normal.string();
        if (SameOrInside(platform, source, mirrorFolder))
            check.refusals.push_back(
                {RC::SourceInMirror, Side::Source, check.source.path, shown, -1, {}});
        else if (Inside(platform, mirrorFolder, source))
            check.refusals.push_back(
                {RC::SourceHoldsMirror, Side::Source, check.source.path, shown, -1, {}});
    }

    // Copy folders are named after the source's last folder name; on a drive that folds case
    // two spellings of one name are one folder.
    auto volume = Usable(mirrorFolder) ? platform.QueryVolume(mirrorFolder.resolved)
                                       : Result<VolumeInfo>::Error(ENOENT);
    // Names compare exactly when the Mirror folder is unusable or its volume cannot be queried.
    const bool foldsCase = volume && FoldsCase(volume->fsType);
    auto key = [&](const std::string& name) { return foldsCase ? FoldAscii(name) : name; };

    for (std::size_t i = 0; i < mirror.sources.size(); ++i) {
        if (Skipped(editedIndex, i))
            continue;
        const MirrorSource& other = mirror.sources[i];
        const int index = static_cast<int>(i);
        const FolderView view = ViewOf(platform, other.path);
        if (Usable(view)) {
            const std::string shown = view.normal.string();
            // The three placement checks exclude each other, but the copy-name check below can add
            // its own refusal beside InsideSource or HoldsSource.
            if (Same(platform, source, view))
                check.refusals.push_back({RC::DuplicateSource, Side::Source, check.source.path,
                                          shown, index, other.name});
            else if (Inside(platform, source, view))
                check.refusals.push_back(
                    {RC::InsideSource, Side::Source, check.source.path, shown, index, other.name});
            else if (Inside(platform, view, source))
                check.refusals.push_back(
                    {RC::HoldsSource, Side::Source, check.source.path, shown, index, other.name});
            const std::string otherLeaf = GetPathLeaf(view.normal.native());
            // For example, /a/Photos and /b/photos on a case-folding volume both give the key
            // photos and are refused. A folder that is Same is left to DuplicateSource.
            if (!Same(platform, source, view) && IsSingleName(leaf) && key(otherLeaf) == key(leaf))
                check.refusals.push_back(
                    {RC::CopyFolderTaken, Side::Source, leaf, shown, index, other.name});
        }
        // An empty candidate name never clashes, so several unnamed sources may coexist.
        if (!candidate.name.empty() && other.name == candidate.name)
            check.refusals.push_back(
                {RC::DuplicateName, Side::None, candidate.name, other.path, index, other.name});
    }
    // Checked once after the loop, independent of any other refusal.
    if (CountOthers(mirror.sources.size(), editedIndex) >= kMaxListCount)
        check.refusals.push_back({RC::ListFull, Side::None, {}, {}, -1, {}});
    return check;
}

RegistrationCheck CheckTwinPair(Platform& platform, const std::string& name,
                                const std::string& elder, const std::string& younger,
                                const RegisteredSettings& current,
                                std::optional<std::size_t> editedIndex) {
    RegistrationCheck check;
    check.pairName = name;
    check.elder = elder;
    check.younger = younger;
    CheckName(name, Side::None, check);
    FolderView elderView;
    FolderView youngerView;
    // Both sides are checked even when the elder fails, so one call reports the problems of both.
    const bool elderOk = CheckFolderText(platform, elder, Side::Elder, check, elderView);
    const bool youngerOk = CheckFolderText(platform, younger, Side::Younger, check, youngerView);
    // check.elder and check.younger keep the raw text unless the side was usable, in which case
    // they hold the normalised path.
    if (elderOk)
        check.elder = elderView.normal.string();
    if (youngerOk)
        check.younger = youngerView.normal.string();

    if (elderOk && youngerOk) {
        // Sameness is recorded against the younger side. Nesting is recorded against whichever
        // side lies inside the other.
        if (Same(platform, elderView, youngerView))
            check.refusals.push_back(
                {RC::SameFolders, Side::Younger, check.younger, check.elder, -1, {}});
        else if (Inside(platform, youngerView, elderView))
            check.refusals.push_back(
                {RC::NestedFolders, Side::Younger, check.younger, check.elder, -1, {}});
        else if (Inside(platform, elderView, youngerView))
            check.refusals.push_back(
                {RC::NestedFolders, Side::Elder, check.elder, check.younger, -1, {}});
    }

    // Compares each usable side with a feature's folder, but only when that feature is enabled and
    // its folder text is usable.
    auto againstFeature = [&](bool enabled, const std::string& folderText, RC conflict) {
        if (!enabled)
            return;
        const FolderView folder = ViewOf(platform, folderText);
        if (!Usable(folder))
            return;
        const std::pair<bool, const FolderView*> sides[] = {{elderOk, &elderView},
                                                            {youngerOk, &youngerView}};
        for (std::size_t s = 0; s < 2; ++s) {
            // A side that is the feature's folder, or lies in it, is refused. A side that holds
            // the feature's folder is not refused here.
            if (sides[s].first && SameOrInside(platform, *sides[s].second, folder))
                check.refusals.push_back({conflict,
                                          s == 0 ? Side::Elder : Side::Younger,
                                          sides[s].second->normal.string(),
                                          folder.normal.string(),
                                          -1,
                                          {}});
        }
    };
    againstFeature(current.mirror.enabled, current.mirror.folder, RC::InsideMirrorFolder);
    againstFeature(current.forgets.enabled, current.forgets.folder, RC::InsideForgetsFolder);

    const std::vector<TwinPairRecord>& pairs = current.twin.pairs;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (Skipped(editedIndex, i))
            continue;
        const TwinPairRecord& other = pairs[i];
        const int index = static_cast<int>(i);
        // Pairs are compared side for side, elder with elder and younger with younger, and only
        // when both candidate sides are usable.
        if (elderOk && youngerOk) {
            const FolderView otherElder = ViewOf(platform, other.elder.folderText);
            const FolderView otherYounger = ViewOf(platform, other.younger.folderText);
            if (Usable(otherElder) && Usable(otherYounger) &&
                Same(platform, elderView, otherElder) && Same(platform, youngerView, otherYounger))
                check.refusals.push_back(
                    {RC::DuplicatePair, Side::None, check.elder,
                     otherElder.normal.string() + " + " + otherYounger.normal.string(), index,
                     other.name});
        }
        // Each pair's list file is named after the pair: two pairs of one name would overwrite
        // each other's list in every run.
        if (other.name == name || other.youngerName == name)
            check.refusals.push_back(
                {RC::DuplicateName, Side::None, name, other.elder.folderText, index, other.name});
    }
    if (CountOthers(pairs.size(), editedIndex) >= kMaxListCount)
        check.refusals.push_back({RC::ListFull, Side::None, {}, {}, -1, {}});
    return check;
}

std::string RegistrationMessage(const RegistrationIssue& issue) {
    // The quoted path is built once. Most cases begin with SideWord, so the side reads first.
    const std::string path = Quoted(issue.path);
    switch (issue.conflict) {
    case RC::EmptyFolder:
        return SideWord(issue.side) + "is empty";
    case RC::ReservedCharacter:
        return SideWord(issue.side) + path +
               " holds \";\", \"|\" or a line break, which the stored records cannot hold";
    case RC::NotAbsolute:
        return SideWord(issue.side) + path + " is not an absolute path (begin it with \"/\")";
    case RC::InvalidText:
        // InvalidText serves both names and folders; Side::None marks a name.
        return (issue.side == Side::None ? std::string("the name ") : SideWord(issue.side)) + path +
               " is not UTF-8 text without control characters";
    case RC::BadName:
        return "the name " + path + " may not hold any of \\ / : , ; * ? \" < > |";
    case RC::NotAFolder:
        return SideWord(issue.side) + path + " is not a folder";
    case RC::NoFolderName:
        return "the source " + path +
               " has no folder name of its own for its copy in the Mirror folder";
    case RC::SameFolders:
        return "the elder and the younger folder are one folder: " + path;
    case RC::NestedFolders:
        return SideWord(issue.side) + path + " lies inside the other folder of the pair, " +
               Quoted(issue.other);
    case RC::InsideMirrorFolder:
        return SideWord(issue.side) + path + " lies in the Mirror folder " + Quoted(issue.other) +
               ", which Mirror runs rewrite";
    case RC::InsideForgetsFolder:
        return SideWord(issue.side) + path + " lies in the Forgets folder " + Quoted(issue.other) +
               ", whose entries go to the trash";
    case RC::SourceInMirror:
        return "the source " + path + " is the Mirror folder " + Quoted(issue.other) +
               " or lies in it: a run would copy its own copies";
    case RC::SourceHoldsMirror:
        return "the source " + path + " holds the Mirror folder " + Quoted(issue.other) +
               ": a run would copy its own copies";
    case RC::DuplicateSource:
        return "the source " + path + " is registered already as " + Entry(issue, "source");
    case RC::InsideSource:
        return "the source " + path + " lies inside the registered " + Entry(issue, "source");
    case RC::HoldsSource:
        return "the source " + path + " holds the registered " + Entry(issue, "source") +
               "; remove that one first";
    case RC::CopyFolderTaken:
        return "the copy folder name " + path + " is taken by the registered " +
               Entry(issue, "source") + ": both copies would be one folder";
    case RC::DuplicatePair:
        return "a pair with these two folders is registered already: " + Entry(issue, "pair");
    case RC::DuplicateName:
        // other holds the clashing entry's folder text or path. When it is empty, the sentence
        // names no entry.
        return "the name " + path + " is taken by " +
               (issue.other.empty() ? std::string("another entry")
                                    : "the entry of " + Quoted(issue.other));
    case RC::ListFull:
        return "the list holds " + std::to_string(kMaxListCount) +
               " entries already, the most it can hold";
    case RC::FolderMissing:
        return SideWord(issue.side) + path +
               " does not exist now; it is stored all the same (a drive not plugged in?)";
    }
    // Reached only for a conflict value that no case names.
    return "refused";
}

} // namespace orv
