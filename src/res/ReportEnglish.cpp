/*
 * Renders a Report as one line of English for orvanta-cli. Lead names whom the report concerns
 * from its feature and subject. Body picks a sentence by code and splices in the path, the detail
 * and the errno text that Because builds. RenderReportEnglish joins the two with a colon, and the
 * helpers keep no state and only read the report. For a Twin report with subject "Docs", code
 * PairFolderMissing and path "/mnt/b", the line is "Twin folders Docs: /mnt/b is missing;
 * skipped".
 */
#include "res/Report.h"

#include <cerrno>
#include <system_error>

namespace orv {

namespace {

// Who the report is about: "Forgets folder", "Mirror folder", "Mirror source Docs",
// "Twin folders Docs".
std::string Lead(const Report& report) {
    // The Forgets lead ignores the subject. For Mirror and Twin an empty subject means the
    // feature's own folder, so a Mirror report with subject "Docs" leads with "Mirror source Docs"
    // and one without a subject leads with "Mirror folder".
    switch (report.feature) {
    case ReportFeature::Forgets:
        return "Forgets folder";
    case ReportFeature::Mirror:
        return report.subject.empty() ? "Mirror folder" : "Mirror source " + report.subject;
    case ReportFeature::Twin:
        return report.subject.empty() ? "Twin folders" : "Twin folders " + report.subject;
    }
    // Reached only for a feature value outside the three enumerators; the empty lead leaves the
    // line starting with the colon.
    return {};
}

// Turns an errno into a parenthesised suffix with its own leading space, ready to append right
// after a word. A value of 0 gives nothing, so callers append it unconditionally. The text is the
// standard library's message for that errno under the generic category.
std::string Because(int error) {
    return error == 0 ? std::string() : " (" + std::generic_category().message(error) + ")";
}

// Used where the code does not say which folder of the pair is meant: path holds the elder folder
// and detail the younger. The closing comma lets the caller's text read on, as in "a folder of the
// pair, /a or /b, is missing".
std::string EitherFolder(const Report& report) {
    return "a folder of the pair, " + report.path + " or " + report.detail + ",";
}

// What happened, after the lead and its colon.
std::string Body(const Report& r) {
    // The suffix is built once before the switch. Codes that have no error, or that word it
    // themselves, simply leave it out, so an error set on them does not show.
    const std::string& path = r.path;
    const std::string because = Because(r.error);
    // No default case, so compilers that warn on unhandled enumerators flag a code added to
    // ReportCode but given no sentence here; such a code reaches the generic line at the end.
    switch (r.code) {
    case ReportCode::ForgetsDeleteFailed:
        return path + " could not be deleted" + because;
    case ReportCode::ForgetsTrashFailed:
        return path + " could not be moved to the trash" + because;
    case ReportCode::ForgetsFolderRefused:
        return path + " is the root folder, the home folder or a folder holding it; nothing "
                      "is deleted";
    case ReportCode::ForgetsFolderMoved:
        return "the Forgets folder now leads to " + path + " instead of " + r.detail +
               "; nothing is deleted until its settings are confirmed again";
    case ReportCode::MirrorLayoutUnusable:
        return "the names of the copy and shadow folders of " + path +
               " are not usable; nothing is copied";
    case ReportCode::SourceNotAbsolute:
        return "its path " + path + " is not absolute; skipped";
    case ReportCode::SourceInsideMirrorFolder:
        return path + " lies inside the Mirror folder; skipped";
    case ReportCode::SourceWithoutFolderName:
        return path + " has no folder name for its mirror copy; skipped";
    case ReportCode::SourceCopyFolderTaken:
        return "the mirror copy folder of " + path + " belongs to an earlier source; skipped";
    // The wording comes from the errno itself rather than its text: ENOTDIR says the entry is not
    // a folder, and any other value, ENOENT or 0 included, says it does not exist. Because is not
    // appended here.
    case ReportCode::SourceMissing:
        return "the source folder " + path +
               (r.error == ENOTDIR ? " is not a folder" : " does not exist") +
               "; skipped, its mirror copy is kept as it is";
    case ReportCode::SourceEmptyCopyKept:
        return "the source folder " + path + " holds nothing; its mirror copy is kept as it is";
    case ReportCode::SourceGoneDuringRemoval:
        return "the source folder " + path +
               " went away during the run; nothing more is removed from its copy";
    case ReportCode::SourceShadowUnavailable:
        return "shadow copies are on but the shadow folder " + path + " cannot be used" + because +
               "; only new entries are copied, nothing is replaced or removed";
    case ReportCode::PairFolderNotAbsolute:
        return path + " is not an absolute path; skipped";
    case ReportCode::PairVolumeMismatch:
        return "the drive of " + path + " does not carry the volume name \"" + r.detail +
               "\"; skipped";
    case ReportCode::PairFolderIsRoot:
        return "a folder of the pair is the root folder " + path + "; skipped";
    case ReportCode::PairFoldersOverlap:
        return "its folders " + path + " and " + r.detail +
               " are the same or one lies inside the other; skipped";
    case ReportCode::PairInsideHistoryFolder:
        return path + " lies inside the history folder " + r.detail + "; skipped";
    case ReportCode::PairInsideListFolder:
        return path + " lies inside the list folder " + r.detail + "; skipped";
    case ReportCode::PairInsideMirrorFolder:
        return path + " lies inside the Mirror folder " + r.detail + "; skipped";
    case ReportCode::PairInsideForgetsFolder:
        return path + " lies inside the Forgets folder " + r.detail + "; skipped";
    case ReportCode::PairListUnreadable:
        return "its list file " + path + " cannot be read" + because +
               (r.detail.empty() ? std::string() : " (damaged at line " + r.detail + ")") +
               "; skipped: nothing is copied or carried over for it until it can be read or is "
               "removed";
    case ReportCode::PairFolderNotCreated:
        return path + " cannot be created" + because + "; skipped";
    case ReportCode::PairFolderMissing:
        return path + " is missing; skipped";
    case ReportCode::PairFolderUnreadable:
        return path + " cannot be read" + because + "; skipped";
    case ReportCode::PairFolderNotAFolder:
        return path + " is not a folder; skipped";
    case ReportCode::PairListNotRenewed:
        return "its list file " + path + " can be neither renewed nor removed" + because +
               "; the copy run is skipped";
    case ReportCode::PairListOtherFolders:
        return "the list file " + path + " records other folders; no deletion is carried over";
    case ReportCode::PairFolderAbsent:
        return EitherFolder(r) + " is missing; no deletion is carried over";
    case ReportCode::PairFolderGoneBeforeSync:
        return EitherFolder(r) + " went away before the sync run; the pair waits for the next run";
    case ReportCode::PairFolderGoneDuringSync:
        return EitherFolder(r) + " went away during the sync run; the pair waits for the next run";
    case ReportCode::PairFolderChangedBeforeCopy:
        return EitherFolder(r) +
               " is not the one its checks saw; the copy run is skipped and its list file dropped";
    case ReportCode::PairFolderGoneDuringCopy:
        return EitherFolder(r) + " went away during the copy run; its list file is dropped";
    case ReportCode::PairListNotWritten:
        return "its list file " + path + " could not be written or removed" + because;
    // An empty path means no history folder is set, and the sentence then says "(not set)" where
    // the folder would be named.
    case ReportCode::PairHistoryUnavailable:
        return "history is on but the history folder " + (path.empty() ? "(not set)" : path) +
               " cannot be used" + because +
               "; only new entries are copied, nothing is replaced, removed or carried over";
    // The detail is the count and opens the sentence: detail "250" and path "/a" give "250
    // deletions from /a are held: ...". The commands quoted tell the user how to decide.
    case ReportCode::PairDeletionsHeld:
        return r.detail + " deletions from " + path +
               " are held: too many at once; new and changed files are still copied, nothing is "
               "carried over until 'orvanta-cli confirm twins' or 'orvanta-cli restore twins' "
               "decides";
    case ReportCode::SourceRemovalsHeld:
        return r.detail + " removals from its mirror copy " + path +
               " are held: too many at once; new and changed files are still copied, nothing "
               "is removed until 'orvanta-cli confirm mirror' decides";
    case ReportCode::PairSideMoved:
        return path + " is not the folder of its last run (" + r.detail +
               "): nothing is copied, carried over or removed until 'orvanta-cli confirm twins' "
               "starts the pair afresh there";
    case ReportCode::PairSideMovedEmpty:
        return path + " is an empty folder on its parent's drive (a drive not mounted?); the "
                      "confirmation is refused and the pair waits";
    case ReportCode::SourceMoved:
        return path + " is not the folder of its last run (" + r.detail +
               "): nothing is copied or removed until 'orvanta-cli confirm mirror' accepts it";
    case ReportCode::SourceMovedEmpty:
        return path + " is an empty folder on its parent's drive (a drive not mounted?); the "
                      "confirmation is refused and the source waits";
    // The detail is where the other version went, into history or under a "-conflict" name, and is
    // shown as it stands.
    case ReportCode::ConflictResolved:
        return path + ": kept on both sides as chosen; the other version went to " + r.detail;
    case ReportCode::ConflictChoiceGone:
        return path + ": the version chosen to keep is gone; the choice is dropped and both "
                      "sides stay as they are";
    // Any detail is appended in parentheses after the sentence; an empty one adds nothing.
    case ReportCode::HoldCleared:
        return "the held deletions of " + path + " are no longer held" +
               (r.detail.empty() ? std::string() : " (" + r.detail + ")");
    // An empty detail means the answer could not be read, and the sentence shows "unreadable"
    // instead, giving "an answer (unreadable) given to the hold of /a ...".
    case ReportCode::HoldAnswerVoid:
        return "an answer (" + (r.detail.empty() ? std::string("unreadable") : r.detail) +
               ") given to the hold of " + path +
               " answers no hold that stands now (the hold changed or is gone): nothing was done "
               "by it and it is dropped; answer the hold again if it is still held";
    case ReportCode::EntryStatusUnknown:
        return path + ": left alone, its status cannot be read" + because;
    case ReportCode::EntryOtherKind:
        return path + ": left alone, the other side holds another kind of entry under this name";
    case ReportCode::EntryOtherSpelling:
        return path + ": left alone, the destination holds this name in another spelling";
    // The report comes once a run, so the sentence speaks for every later copy to that filesystem
    // in the same run too.
    case ReportCode::ModesNotKept:
        return path + ": copied without its permissions, the filesystem there keeps none (and "
                      "so for every copy there this run)";
    case ReportCode::EntryDatedAhead:
        return path + ": the two versions differ and one is dated more than a day ahead of the "
                      "clock; both are left as they are";
    case ReportCode::SurvivorChanged:
        return path + ": changed since the last run while deleted on the other side; kept and "
                      "copied back";
    case ReportCode::EntryNotCopied:
        return path + ": the copy of " + r.detail + " failed" + because;
    case ReportCode::EntryNotReplaced:
        return path + ": not replaced by the newer " + r.detail + because +
               "; it keeps its old version";
    // The tail depends on the feature: Twin says the deletion is not carried over, while any other
    // feature gets the mirror-copy wording, as these codes come from Mirror or Twin walks.
    case ReportCode::EntryNotMoved:
        return path + ": could not be moved to " + r.detail + because +
               (r.feature == ReportFeature::Twin ? "; the deletion is not carried over"
                                                 : "; it stays in the mirror copy");
    case ReportCode::EntryNotDeleted:
        return path + ": could not be deleted" + because +
               (r.feature == ReportFeature::Twin ? "; the deletion is not carried over"
                                                 : "; it stays in the mirror copy");
    case ReportCode::FolderNotMade:
        return path + ": the folder could not be made" + because + "; nothing was copied into it";
    case ReportCode::EntryChangedWhileCopied:
        return path + ": changed while it was copied; " + r.detail +
               " keeps its previous version until the next run";
    case ReportCode::FilesystemNotFlushed:
        return "what was written on the filesystem of " + path +
               " could not be flushed to the disk" + because;
    case ReportCode::RunLedgerNotWritten:
        return "the record of this run, " + path + ", could not be written" + because +
               "; should the run be killed, its partial copies stay as ordinary files";
    case ReportCode::PairListNotSaved:
        return "its list file " + path + " could not be saved" + because +
               "; the next run carries no deletion over, so whatever is deleted before it "
               "comes back";
    case ReportCode::RecordDamaged:
        return "the record " + path + " is damaged" +
               (r.detail.empty() ? std::string() : " at line " + r.detail) +
               (r.error == 0 ? "; it was kept aside and is not used"
                             : "; it could not be kept aside" + because + " and is not used");
    case ReportCode::EntryNotRecorded:
        return path + " cannot be recorded" + because + ": its deletion is not carried over";
    // The only code whose sentence names no path; the lead alone says which feature or subject it
    // concerns.
    case ReportCode::FurtherEntriesLeftOut:
        return "further entries were left alone";
    }
    // Reached only for a code outside the named enumerators. It still prints the numeric value,
    // the path and any errno text, as in "report 200 /x", so the line shows what it can.
    return "report " + std::to_string(static_cast<int>(r.code)) + " " + path + because;
}

} // namespace

// Every line has the form lead, colon, body: a ForgetsDeleteFailed report with path "/f/x" and
// error 0 becomes "Forgets folder: /f/x could not be deleted".
std::string RenderReportEnglish(const Report& report) {
    return Lead(report) + ": " + Body(report);
}

} // namespace orv
