#pragma once

// The journal database's schema, in one place: the statements that make each version from the
// one before. A new version adds a step at the end; a file is brought forward step by step in
// one transaction, so it is either at its old version or at the new one.

#include <span>
#include <string_view>

namespace orv {

struct JournalSchemaStep {
    int version;          // the version the file has after this step
    std::string_view sql; // statements, run in one transaction with the version's update
};

std::span<const JournalSchemaStep> JournalSchemaSteps();
int CurrentJournalSchemaVersion();

} // namespace orv
