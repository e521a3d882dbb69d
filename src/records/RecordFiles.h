#pragma once

// Every file Orvanta keeps about its runs, in one table: its name, its folder, what it holds
// and who writes it. The records live in two folders: the user's data folder
// ($XDG_DATA_HOME/Orvanta/<logon name>) holds what later runs need again, the state folder
// ($XDG_STATE_HOME/Orvanta) what was run, for the user to read. Whatever is stored under a name
// of this table is ours; removing the stored data goes by it and by nothing else.

#include "platform/Platform.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class RecordFolder : std::uint8_t {
    Data,     // $XDG_DATA_HOME/Orvanta/<logon name>
    DataRoot, // $XDG_DATA_HOME/Orvanta, the parent of every user's data folder
    State,    // $XDG_STATE_HOME/Orvanta
    Config,   // $XDG_CONFIG_HOME/Pelmoro, beside the settings file and the instance lock
};

// The user's data folder, through any link the user made of it; empty when it is not known.
// Creates nothing.
Path DataFolderOf(Platform& platform);
// The folder of the settings file and the instance lock; empty when it is not known. Every
// process over the same settings finds it, whatever its data folder.
Path ConfigFolderOf(Platform& platform);
// $XDG_STATE_HOME/Orvanta, given the variable's value (ignored when empty or relative) and the
// home folder; empty when neither gives an absolute folder.
Path StateFolderOf(std::string_view stateHomeVariable, const Path& home);

// The names. A "*" stands for the part that tells the files of one family apart.
inline constexpr std::string_view kHoldsFile = "holds.txt";
inline constexpr std::string_view kHoldDecisionFiles = "decision-*.txt";
inline constexpr std::string_view kKeepChoiceFiles = "keep-twins-*.txt";
inline constexpr std::string_view kRunRequestFiles = "run-request-*.txt";
inline constexpr std::string_view kRunLedgerFile = "unfinished-runs.txt";
inline constexpr std::string_view kEarlierRunLedgerFile = "runs.txt";
inline constexpr std::string_view kFolderIdentitiesFile = "folders.txt";
inline constexpr std::string_view kTimeStepsFile = "granularity.txt";
inline constexpr std::string_view kAdditionsOnlyFile = "additions-only.txt";
inline constexpr std::string_view kTwinListFiles = "SyncData(*).txt";
inline constexpr std::string_view kRunRecordsFile = "runs.txt";
inline constexpr std::string_view kReportLogFile = "orvanta.log";
inline constexpr std::string_view kReportLogRotations = "orvanta.log.*";
inline constexpr std::string_view kActionJournalFile = "journal.sqlite";
inline constexpr std::string_view kActionJournalSideFiles = "journal.sqlite-*";

// The name of the family `pattern` for `part`, and back: the part a name of the family has.
std::string FileOfFamily(std::string_view pattern, std::string_view part);
std::optional<std::string_view> PartOfFamily(std::string_view pattern, std::string_view name);

struct RecordFileRow {
    std::string_view name; // a name, or a family's pattern
    RecordFolder folder;
    std::string_view holds;
    std::string_view writtenBy;
};

std::span<const RecordFileRow> RecordFileTable();

// Whether `fileName` in the row's folder is the row's file: under its name, as a temporary while
// it is written anew (".<name>.orvanta-..."), or set aside as damaged ("<name>.damaged-...").
bool IsFileOfRow(const RecordFileRow& row, std::string_view fileName);

// The record files of `folder` (the table's `which`) that were set aside as damaged, oldest
// first, for the user to look at.
std::vector<Path> SetAsideRecordFiles(Platform& platform, RecordFolder which, const Path& folder);

} // namespace orv
