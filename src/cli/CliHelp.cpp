#include "cli/CliHelp.h"

namespace orv::cli {

namespace {

constexpr std::string_view kGeneral = R"(Usage: orvanta-cli COMMAND [ARGUMENTS]

Orvanta without the tray: the Forgets folder, the Mirror folder and the Twin folders, driven
from the command line with the same settings as the tray program.

Commands:
  status                      what is on, folders, sources, pairs, and whether Orvanta runs
  log                         the whole report log of the tray program and the daemon
  run mirror|twins|forgets    one run of one feature now, to its end
  daemon                      the scheduler without a tray, until SIGTERM or SIGINT
  settings list [SECTION]     the stored settings (sections Forgets, Mirror, Sync, Setting)
  settings get SECTION NAME   one stored value
  settings set SECTION NAME VALUE
  settings unset SECTION NAME
  help [COMMAND]              this text, or that of one command

Every command takes --help (or -h); --version alone prints the version. HOME and the XDG
variables are honoured: the settings live in $XDG_CONFIG_HOME/Pelmoro/Orvanta.reg.

Exit status: 0 done; 1 declined (feature off, volume name not matching) or failed;
2 usage or a refused setting; 3 a run stopped on a missing folder or invalid pair lists;
4 another instance of Orvanta is running; 5 held/partial: something was held back.
)";

constexpr std::string_view kStatus = R"(Usage: orvanta-cli status

Shows whether the settings have been saved, which features are on, their folders with the
recorded volume names, the Mirror sources, the Twin pairs, and whether another instance of
Orvanta (the tray program or orvanta-cli run/daemon) is running. Takes no lock.
)";

constexpr std::string_view kLog = R"(Usage: orvanta-cli log

Prints the report log, oldest line first: what the automatic work met that has no message of
its own (skipped sources and pairs, refused folders, failed deletions and moves, held
deletions), one stamped line each. The log is $XDG_STATE_HOME/Orvanta/orvanta.log
(~/.local/state when the variable is unset) with its rotated files orvanta.log.1, .2, ...;
"status" shows its last lines. Prints nothing when nothing has been logged. Takes no lock.
)";

constexpr std::string_view kRun = R"(Usage: orvanta-cli run mirror|twins|forgets

Runs one feature once, now, to its end: the Mirror folder copies every source, the Twin
folders make every pair identical, the Forgets folder deletes its oldest entries while it is
over its share of the drive (and those past the retention period). Only that feature works;
on a terminal a progress line shows on stderr. SIGINT or SIGTERM cancels the run.

Takes the instance lock: while the tray program or the daemon runs, this refuses (status 4).

Exit status: 0 the run ended; 1 the feature is off, the settings were never saved, the drive
does not carry the recorded volume name, or a deletion failed; 3 the run stopped because the
Forgets or Mirror folder is missing or the Twin pair lists disagree; 4 another instance runs;
5 held/partial: something was held back (history or shadow copies are on but their folder
cannot be used, so a pair or source copied only new entries and replaced, removed or carried
over nothing); 2 usage. Where several apply: 3 before 5 before 1.
)";

constexpr std::string_view kDaemon = R"(Usage: orvanta-cli daemon

Runs the scheduler without a tray, on 100 ms ticks, until SIGTERM or SIGINT, which cancel and
await the running work and end with status 0. SIGHUP reloads the settings and restarts every
schedule, as closing a settings dialog of the tray program does. Reports and messages go to
stderr. Makes no shortcut and records no program path.

Takes the instance lock: while the tray program or another daemon runs, this refuses
(status 4). With no settings saved yet every feature stays off.
)";

constexpr std::string_view kSettings = R"(Usage: orvanta-cli settings list [SECTION]
       orvanta-cli settings get SECTION NAME
       orvanta-cli settings set SECTION NAME VALUE
       orvanta-cli settings unset SECTION NAME

Reads and edits the stored settings by their section and value names, as the tray program
stores them. SECTION is Forgets, Mirror, Sync (the Twin folders) or Setting. Numbered values
are reached by their names: the Mirror sources "フォルダ0" to "フォルダ99" ("display
name;folder path"), the Twin pairs "データ100" to "データ199" (elder side) and "データ200" to
"データ299" (younger side), each "pair name;folder path;volume name" (the volume name may be
empty). Setting a numbered value past "リスト数" raises the count to include it.

"set" refuses (status 2) a name the schema does not have, a value of the wrong type, a number
outside the range the settings dialog allows, a folder path that is not absolute, not UTF-8 or
holds ";", "|", CR or LF, and a source or pair with the wrong number of fields. "unset"
removes a value, so that its default applies. A value set in section Setting also marks the
settings saved ("Registry" 100), as the tray program's general settings do.

A running daemon takes changes in at SIGHUP; the tray program when a dialog is next opened.

Examples:
  orvanta-cli settings set Mirror フォルダ /srv/mirror
  orvanta-cli settings set Mirror フォルダ0 "Documents;/home/ann/Documents"
  orvanta-cli settings set Mirror 使用 1
  orvanta-cli settings set Setting Registry 100
)";

} // namespace

std::string HelpText(std::string_view topic) {
    if (topic == "status")
        return std::string(kStatus);
    if (topic == "log")
        return std::string(kLog);
    if (topic == "run")
        return std::string(kRun);
    if (topic == "daemon")
        return std::string(kDaemon);
    if (topic == "settings")
        return std::string(kSettings);
    return std::string(kGeneral);
}

std::string FirstRunAdvice() {
    return "No settings have been saved yet, so every feature stays off. Set them up in the "
           "tray program, or with \"orvanta-cli settings set SECTION NAME VALUE\" (see "
           "\"orvanta-cli settings --help\") and then mark them saved with \"orvanta-cli "
           "settings set Setting Registry 100\".";
}

} // namespace orv::cli
