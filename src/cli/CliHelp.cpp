#include "cli/CliHelp.h"

namespace orv::cli {

namespace {

constexpr std::string_view kGeneral = R"(Usage: orvanta-cli COMMAND [ARGUMENTS]
       orvanta-cli --version

Orvanta without the tray: the Forgets folder, the Mirror folder and the Twin folders, driven
from the command line with the same settings as the tray program.

Commands:
  status [--json]             what is on, folders (missing ones marked), sources, pairs,
                              last and next runs, holds, whether Orvanta runs, recent reports
  log [--lines N]             the report log of the tray program, the daemon and run
  run mirror|twins|forgets [--quiet|--verbose] [--dry-run]
                              one run of one feature now, to its end, or its plan
  daemon                      the scheduler without a tray, until SIGTERM or SIGINT
  mirror add PATH [--name NAME]
  mirror remove NAME|PATH
  mirror list                 the Mirror folder's sources
  twins add NAME ELDER YOUNGER
  twins remove NAME
  twins list                  the Twin folders' pairs
  confirm twins|mirror NAME   let the held deletions of a pair or source go through
  restore twins NAME          bring the held deletions of a pair back instead
  keep twins NAME PATH elder|younger
                              settle two versions no run decides between: that side's
                              version goes to both sides
  settings list [SECTION]     every setting: English key, stored name, value, meaning
  settings describe [KEY]     the keys, or one setting's unit, range, default and codes
  settings get KEY            one value (also: settings get SECTION NAME)
  settings set KEY VALUE      (also: settings set SECTION NAME VALUE)
  settings unset KEY          back to the default (also: settings unset SECTION NAME)
  version                     the version (also --version)
  help [COMMAND]              this text, or that of one command

Every command takes --help (or -h). HOME and the XDG variables are honoured: the settings
live in $XDG_CONFIG_HOME/Pelmoro/Orvanta.reg.

Setting up: turn a feature on ("orvanta-cli settings set mirror.enabled on") and register
its folders ("orvanta-cli mirror add ~/Documents"); turning a feature on marks the settings
as set up, so the tray program and the daemon run it.

What the defaults mean: with shadow copies (mirror.shadows) and history (twins.history) off,
as they are at first, a file a run replaces, removes or carries a deletion over to is deleted
for good. Turn them on to keep what runs displace:
  orvanta-cli settings set mirror.shadows on
  orvanta-cli settings set twins.history-folder /srv/history
  orvanta-cli settings set twins.history on
The Forgets folder's entries expire by their creation time (forgets.expire-after, with
forgets.expire on), not by when they were last changed.

Exit status: 0 done; 1 declined (feature off, set-up not done, volume name not matching);
2 usage, a refused setting or a refused source or pair, or (run, daemon) a settings file that
cannot be read; 3 a run stopped on a missing folder or
invalid pair lists; 4 another instance of Orvanta is running; 5 held/partial: something was
held back; 6 the run ended with failures, or skipped a source, a pair or a file.
)";

constexpr std::string_view kStatus = R"(Usage: orvanta-cli status [--json]

Shows whether set-up was done (and the command that does it when not), which features are
on, their folders (missing ones marked) with the recorded volume names, the Mirror sources,
the Twin pairs, whether another instance of Orvanta (the tray program or orvanta-cli
run/daemon) is running, and per feature its last run (when, by which program, its result
and counts), its next run as the running tray program or daemon has it due (none while
neither runs), and its holds; then the last lines of the report log. The runs are recorded
in $XDG_STATE_HOME/Orvanta/runs.txt by whichever program ran them. A settings file that
cannot be read is named with the line where it is damaged; status renames nothing. Takes no
lock.

With --json the same as one JSON object:
  {"settingsFile": str, "settingsReadable": bool,
   "settingsError": {"line": int|null, "message": str, "text": str}|null,
   "setAside": [str], "setUp": bool|null, "setUpCommand": str|null,
   "runningInstance": str|null, "volumeCheck": bool|null,
   "forgets": {"enabled": bool|null, "folder": str, "folderExists": bool,
               "capacityPercent": int, "checkInterval": str, "expire": bool,
               "expireAfter": int, "expireUnit": str, "deleteDirectly": bool, RUNS},
   "mirror": {"enabled": bool|null, "folder": str, "folderExists": bool, "intervalHours": int,
              "shadows": bool, "shadowCount": int,
              "sources": [{"name": str, "path": str, "exists": bool}], RUNS, HOLDS},
   "twins": {"enabled": bool|null, "intervalHours": int, "history": bool,
             "historyFolder": str, "historyCount": int,
             "pairs": [{"name": str, "elder": str, "elderExists": bool, "younger": str,
                        "youngerExists": bool, "listsAgree": bool}], RUNS, HOLDS},
   "recentReports": [str]}
where RUNS is
  "schedule": str|null ("every 6 hours", "every 1 minute", "by hand only"),
  "lastRun": {"started": str, "ended": str (ISO 8601, local time with offset),
              "startedUnix": int, "endedUnix": int,
              "result": "completed"|"failures"|"skipped"|"held"|"stopped"|"declined"|
                        "interrupted",
              "by": "tray"|"daemon"|"run", "counts": {str: int}}|null,
  "nextRun": {"due": str, "dueUnix": int, "by": "tray"|"daemon"}|null
and HOLDS is
  "holds": [{"name": str, "entries": int, "since": str, "movedFrom": str|null}].
While the settings file cannot be read, "enabled", "setUp", "volumeCheck", "schedule" and
"nextRun" are null and each feature has only "enabled" and RUNS (and HOLDS).
)";

constexpr std::string_view kLog = R"(Usage: orvanta-cli log [--lines N]

Prints the report log, oldest line first: what the automatic work met that has no message of
its own (skipped sources and pairs, refused folders, failed deletions and moves, held
deletions), and the start and result of each run of the tray program, the daemon and
"orvanta-cli run", one stamped line each. The log is $XDG_STATE_HOME/Orvanta/orvanta.log
(~/.local/state when the variable is unset) with its rotated files orvanta.log.1, .2, ...;
"status" shows its last lines. Prints nothing when nothing has been logged. Takes no lock.

  --lines N       only the last N lines
)";

constexpr std::string_view kRun =
    R"(Usage: orvanta-cli run mirror|twins|forgets [--quiet|--verbose] [--dry-run]

Runs one feature once, now, to its end: the Mirror folder copies every source, the Twin
folders make every pair identical, the Forgets folder deletes its oldest entries while it is
over its share of the drive (and those past the retention period). Only that feature works.
On a terminal one progress line shows on stderr (phase, source or pair, bytes done, current
item); nothing of it when stderr is not a terminal. At the end one line on stdout counts
what the run did: files copied, replaced, removed (deleted for good), moved into shadow
copies or history, folders made or removed, deletions held, then holds, skips and failures;
for the Forgets folder the entries trashed or deleted, holds, skips and failures.
SIGINT or SIGTERM cancels the run (status 1).

  --quiet, -q     no progress line, no reports, no closing counts: only errors
  --verbose, -v   also each source or pair as the run takes it, and each act as it is done,
                  one line on stdout in the form --dry-run prints
  --dry-run, -n   change nothing: print on stdout what the run would do, one line each with
                  its reason -- copy, make folder, replace, remove, remove folder, move into
                  shadow copies or history, trash (or delete), hold (a mass deletion that
                  would wait for confirm or restore) -- then the counts it would end with.
                  No file, list file, hold, setting, time stamp or data-folder record is
                  written and nothing is logged; the plan comes from the same decisions as
                  the run, and takes no lock. The exit status is the one the run would have.

With shadow copies or history off (the defaults) what the run replaces or removes is deleted
for good; see "orvanta-cli --help".

Takes the instance lock: while the tray program or the daemon runs, this refuses (status 4)
and says which instance holds it.

Exit status: 0 the run ended with nothing left out; 1 the feature is off, set-up was never
done, the drive does not carry the recorded volume name, or the run was interrupted; 3 the
run stopped because the Forgets or Mirror folder is missing or the Twin pair lists disagree;
4 another instance runs; 5 held/partial: something was held back (history or shadow copies
are on but their folder cannot be used, so a pair or source copied only new entries and
replaced, removed or carried over nothing); 6 the run ended with failures (a copy, replace,
move into history or shadows, deletion, folder, list file save or flush to disk that failed,
a Forgets deletion that failed) or skipped a source (a missing folder, one inside the Mirror
folder, a copy folder name another source has), a pair (equal or nested folders, a missing
folder) or a file; each is named on stderr; 2 usage, or a settings file that cannot be read.
Where several apply: 3 before 6 before 5 before 1.
)";

constexpr std::string_view kHolds = R"(Usage: orvanta-cli confirm twins|mirror NAME
       orvanta-cli restore twins NAME

A run that would carry over (Twin folders) or remove (Mirror folder) many entries at once -- at
least 10 and at least the share general.deletion-question of the pair's or the source's entries
--, or one that would empty a side of a pair but for a stray file or two, holds them: nothing
is carried over or removed there, new entries still go across, the run ends with status 5 and
"status" lists the hold. NAME is the pair's name, or the Mirror source's name or path.

A pair folder or a Mirror source found elsewhere than at its last run (a link pointed at another
folder, another drive, a drive not mounted) is held too: nothing is copied, carried over or
removed there until "confirm" accepts it. Confirming starts a pair afresh (its list is dropped,
both sides are joined, nothing is deleted); a Mirror source's next run only adds to its mirror
copy. A folder that is empty and on its parent's drive (a drive not mounted) is never accepted.

  confirm   the next run carries over (or removes) exactly the held entries that are still as
            they were recorded, into history or shadow copies when those are on; any other
            deletion is judged on its own
  restore   the next run leaves the held entries alone and copies them back to the side that
            lost them (Twin folders only)

The decision is written beside the holds and only a run uses it up, so it works while the tray
program or the daemon runs. A hold whose cause is gone clears itself.

What the guard does not catch: losses below its share, losses spread over several runs, and
files whose contents were replaced rather than deleted.

Exit status: 0 the decision is recorded; 2 usage, or no such hold.
)";

constexpr std::string_view kKeep = R"(Usage: orvanta-cli keep twins NAME PATH elder|younger

Settles two versions of one entry of the pair NAME that no run decides between: a file of which
one version is dated more than a day ahead of the clock (a camera with a wrong clock), or a
folder on one side where the other holds a file. Runs leave both as they are and report them
each time; a deletion of either is not carried over meanwhile.

The next run puts the chosen side's version on both sides. The other side's version goes into
history when history is on; with history off it is kept beside it under a "-conflict" name
("photo-conflict.jpg", numbered when taken), which then goes to both sides as well.

PATH is the entry below the pair's folders ("Pictures/photo.jpg"), or its full path in either
folder. The choice is written beside the holds (one file per entry) and only a run uses it up,
so it works while the tray program or the daemon runs.

Exit status: 0 the choice is recorded; 2 usage, no such pair, or the entry is missing on
either side.
)";

constexpr std::string_view kDaemon = R"(Usage: orvanta-cli daemon

Runs the scheduler without a tray, on 100 ms ticks, until SIGTERM or SIGINT, which cancel and
await the running work and end with status 0. SIGHUP reloads the settings and restarts every
schedule, as closing a settings dialog of the tray program does. Reports and messages go to
stderr and the report log, with a line for each run's start and result. Makes no shortcut and
records no program path.

Takes the instance lock: while the tray program or another daemon runs, this refuses
(status 4). With set-up never done every feature stays off. A settings file that cannot be
read is refused (status 2) at start; at a reload the settings in effect stay.
)";

constexpr std::string_view kMirror = R"(Usage: orvanta-cli mirror add PATH [--name NAME]
       orvanta-cli mirror remove NAME|PATH
       orvanta-cli mirror list

The Mirror folder's sources. "add" registers a folder under NAME (its last folder name when
not given) and stores it first in the list, as the settings dialog stores a new source;
"remove" takes one out by its name or its folder; "list" shows them in stored order, missing
folders marked.

"add" refuses (status 2, nothing stored, the conflict named): a path holding ";", "|" or a
line break, a path that is not absolute, a file, a source that is the Mirror folder, lies in
it or holds it, a folder registered already or lying inside a registered one (or holding
one), a source whose copy folder name (its last folder name) another source has, a name
another source has, and a 101st source. A folder that does not exist now (a drive not
plugged in) is stored with a warning. While the Mirror folder is on, an add also marks the
settings as set up.
)";

constexpr std::string_view kTwins = R"(Usage: orvanta-cli twins add NAME ELDER YOUNGER
       orvanta-cli twins remove NAME
       orvanta-cli twins list

The Twin folders' pairs. "add" registers the pair NAME of the folders ELDER and YOUNGER,
with the volume names of their drives, and stores it first in the list, as the settings
dialog stores a new pair; "remove" takes the pair of that name out; "list" shows the pairs
in stored order, missing folders marked.

"add" refuses (status 2, nothing stored, the conflict named): a path holding ";", "|" or a
line break, a path that is not absolute, a name holding \ / : , ; * ? " < > |, one folder
twice or one folder inside the other, a folder in the Mirror folder or in the Forgets folder
while that feature is on, a pair with the same two folders, a name another pair has (the two
would share one list file), and a 101st pair. A folder that does not exist now is stored with
a warning. While the Twin folders are on, an add also marks the settings as set up.
)";

constexpr std::string_view kSettings = R"(Usage: orvanta-cli settings list [SECTION]
       orvanta-cli settings describe [KEY]
       orvanta-cli settings get KEY | SECTION NAME
       orvanta-cli settings set KEY VALUE | SECTION NAME VALUE
       orvanta-cli settings unset KEY | SECTION NAME

Reads and edits the stored settings. Every setting has an English KEY, "section.name"
(sections forgets, mirror, twins, general; for example mirror.shadows, mirror.shadow-count,
twins.history-folder, forgets.expire-after), beside the Japanese name it is stored under;
"settings list" shows both with the value's unit and meaning, "settings describe KEY" its
unit, range, default and what each code means. A setting is also reached by a SECTION
(forgets, mirror, twins or general, or the stored Forgets, Mirror, Sync, Setting) and its
stored name or the last part of its key: "settings set Mirror 影身設定 on",
"settings set mirror shadows on".

Values that are codes take words: on/off values on, off, yes, no, true, false, 1, 0;
forgets.check-interval 10s, 1min, 10min, 1h; forgets.expire-unit days, months;
general.double-click none, open-forgets, run-mirror, run-twins; general.deletion-question
off or 10 to 100. A value that begins with "-" is taken as a value ("-3" is refused as a
number, not as an option).

Numbered values: the Mirror sources mirror.source.0 to .99 ("display name;folder path"), the
Twin pairs twins.elder.0 to .99 and twins.younger.0 to .99 ("pair name;folder path;volume
name"); "orvanta-cli mirror" and "orvanta-cli twins" edit them with their checks. Setting a
numbered value past the count raises the count to include it.

"set" refuses (status 2) a name the schema does not have, a value of the wrong type, a number
outside the range the settings dialog allows, a folder path that is not absolute, not UTF-8 or
holds ";", "|", CR or LF, and a source or pair with the wrong number of fields. "unset"
removes a value, so that its default applies. Both keep the values that depend on the one
changed in range: changing forgets.expire-unit carries forgets.expire-after over (a month
counts 30 days), and a period that does not fit its unit is brought into range. Turning a
feature on (forgets/mirror/twins.enabled on) marks the settings as set up
(general.set-up 100, with the general values), as does any value set in section general.

A running daemon takes changes in at SIGHUP; the tray program when a dialog is next opened.

Examples:
  orvanta-cli settings set mirror.folder /srv/mirror
  orvanta-cli settings set mirror.shadows on
  orvanta-cli settings set mirror.enabled on
  orvanta-cli settings set forgets.check-interval 10min
  orvanta-cli settings describe forgets.expire-after
)";

} // namespace

std::string HelpText(std::string_view topic) {
    if (topic == "status")
        return std::string(kStatus);
    if (topic == "log")
        return std::string(kLog);
    if (topic == "run")
        return std::string(kRun);
    if (topic == "confirm" || topic == "restore")
        return std::string(kHolds);
    if (topic == "keep")
        return std::string(kKeep);
    if (topic == "daemon")
        return std::string(kDaemon);
    if (topic == "settings")
        return std::string(kSettings);
    if (topic == "mirror")
        return std::string(kMirror);
    if (topic == "twins")
        return std::string(kTwins);
    return std::string(kGeneral);
}

std::string FirstRunAdvice() {
    return "Set-up was never done, so every feature stays off. Set the features up in the "
           "tray program, or turn one on from here, which counts as set-up: \"orvanta-cli "
           "settings set mirror.enabled on\" (or forgets.enabled, twins.enabled); see "
           "\"orvanta-cli settings --help\".";
}

} // namespace orv::cli
