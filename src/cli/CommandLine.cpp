/*
 * Declares orvanta-cli's whole grammar on one CLI11 App when a CommandLine is built, and turns a
 * parse of it into a ParsedArgs. Each command's callback writes its command and words into the
 * shared Request member request_. Parse runs CLI11, which calls the callback of the command given,
 * then returns that Request, a help request naming the command, or a usage error worded from what
 * CLI11 reported. Each command's long help is stored as its footer, which is how Help tells
 * whether a topic has its own text. ParseArgs and HelpText build a new CommandLine for each call,
 * so request_ always starts from its defaults.
 */
#include "cli/CommandLine.h"

#include "cli/HelpLayout.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace orv::cli {

namespace {

// The description at the head of the program's help; the constructor passes it to the App.
constexpr std::string_view kProgramText =
    R"(Orvanta without the tray: the Forgets folder, the Mirror folder and the Twin folders, driven
from the command line with the same settings as the tray program.)";

// Footer of the program's help, printed after the list of commands. Help falls back to the
// program's help for every topic that has no text of its own.
constexpr std::string_view kProgramFooter =
    R"(Every command takes --help (or -h). HOME and the XDG variables are honoured: the settings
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
invalid pair lists, or an instance lock that cannot be taken; 4 another instance of Orvanta is running; 5 held/partial: something was
held back; 6 the run ended with failures, or skipped a source, a pair or a file.
)";

// Footer of the help of "status". AddCommand stores each of these texts as its command's footer,
// where Help finds it.
constexpr std::string_view kStatusHelp =
    R"(Shows whether set-up was done (and the command that does it when not), which features are
on, their folders (missing ones marked) with the recorded volume names, the Mirror sources,
the Twin pairs, whether another instance of Orvanta (the tray program or orvanta-cli
run/daemon) is running, and per feature its last run (when, by which program, its result
and counts), its next run as the running tray program or daemon has it due (none while
neither runs), and its holds; then the last lines of the report log. The runs are recorded
in $XDG_STATE_HOME/Orvanta/runs.txt by whichever program ran them. A settings file that
cannot be read is named with the line where it is damaged, and one holding values their
settings do not allow with each such value ("values"); status renames nothing. Takes no
lock.

With --json the same as one JSON object:
  {"settingsFile": str, "settingsReadable": bool,
   "settingsError": {"line": int|null, "message": str, "text": str,
                     "values": [{"line": int|null, "message": str}]}|null,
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
   "journal": {"file": str, "error": str|null, "bytes": int, "runs": int, "actions": int,
               "first": str|null, "last": str|null},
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
  "holds": [{"name": str, "key": str, "entries": int, "since": str, "movedFrom": str|null,
             "answer": null|{"decision": "confirm"|"restore", "answered": str,
                             "answeredUnix": int, "text": str}}]
  (a Mirror hold's name is its source's name, its key the source's path).
While the settings file cannot be read, "enabled", "setUp", "volumeCheck", "schedule" and
"nextRun" are null and each feature has only "enabled" and RUNS (and HOLDS).

A path or a report line may hold bytes that are not UTF-8 (a file name from another system).
Each byte that is not part of a UTF-8 character is written as \udcXX, XX the byte in
hexadecimal (80 to ff), as Python's "surrogateescape" does: UTF-8 text never holds these
codes, so they cannot be taken for a character, and os.fsencode() of the string read gives
the bytes back.
)";

// Footer of the help of "log".
constexpr std::string_view kLogHelp =
    R"(Prints the report log, oldest line first: what the automatic work met that has no message of
its own (skipped sources and pairs, refused folders, failed deletions and moves, held
deletions), and the start and result of each run of the tray program, the daemon and
"orvanta-cli run", one stamped line each. The log is $XDG_STATE_HOME/Orvanta/orvanta.log
(~/.local/state when the variable is unset) with its rotated files orvanta.log.1, .2, ...;
"status" shows its last lines. Prints nothing when nothing has been logged. Takes no lock.
)";

// Footer of the help of "journal"; its filters are declared in DeclareJournal.
constexpr std::string_view kJournalHelp =
    R"(Shows the journal of actions: every run of the tray program, the daemon, "orvanta-cli run"
and "undo" that did something, with one row for each thing it did to a file. Without RUN, the
recent runs, newest first, one line each: its number, when it started, the feature, who ran
it, the sources or pairs it acted on, its result and its counts. With RUN, that run's
actions in the order they were done: the action (copied, replaced, removed, moved,
trashed, folder-made, folder-removed, held, skipped, failed, restored, restored-beside), its
reason (new, newer, gone-from-source, deleted-other-side, emptied-folder, expired,
over-share, mass-deletion, reported, undo), the path, and where the displaced version went
(its place in history, the shadow copies or the trash). "removed" is deleted for good.

The journal is $XDG_STATE_HOME/Orvanta/journal.sqlite (SQLite). A dry run records nothing;
runs that did nothing leave no row. Runs older than 180 days go, and the oldest runs go
while the journal holds more than 200 MB. A journal that cannot be read is set aside as
journal.sqlite.damaged-YYYYMMDDTHHMMSS and a new one started; runs never stop for it.
Takes no lock.

Filters: --feature keeps the runs of one feature; --path the runs (or actions) of a path and
everything below it; --action those with that action; --since those started at or after a
local date ("2026-12-01"), date and time ("2026-12-01T08:00") or an age ("7d", "12h",
"30min"). --limit N shows the N newest runs (20 at first), --all every one. With --json:
  {"runs": [RUN]} without RUN, {"run": RUN, "actions": [ACTION]} with it, where RUN is
  {"id": int, "feature": str, "by": str, "started": str, "startedUnix": int,
   "ended": str|null, "endedUnix": int|null, "result": str|null, "undoOf": int|null,
   "subjects": str, "counts": {ACTION-WORD: int}}
  and ACTION is {"seq": int, "at": str, "atUnix": int, "subject": str, "action": str,
   "reason": str, "path": str, "source": str|null, "kept": str|null, "note": str|null,
   "left": {"size": int, "mtimeNs": int}|null, "displaced": {...}|null}.
A run without an end ("ended": null) was killed, or is still working.
)";

// Footer of the help of "undo", which DeclareJournal declares right after "journal".
constexpr std::string_view kUndoHelp =
    R"(Takes a run back, from its journal (see "orvanta-cli journal"): each entry the run
replaced, removed into history or shadow copies, carried a deletion over to, or sent to the
trash is put back at its path from where the journal says it went; newest action first.
Nothing is overwritten: where the path now holds a version the run did not leave there, the
one brought back goes beside it as "NAME (restored YYYY-MM-DD).EXT" and is named. The version
a replacement left, when unchanged, takes the old one's place in history or shadow copies.
What the run deleted for good (history or shadow copies off), and what is no longer where it
went (a pruned generation, an emptied trash), is listed as not recoverable.

For a Twin pair, an entry whose deletion the run carried over comes back on that side and is
copied to the other side, so that the next run carries nothing over again. Files the run
merely copied stay, unless --remove-copies is given: then each one unchanged since goes to the
trash. The undo is a run of its own in the journal ("by undo"), and can be undone in turn.

Mirror copies follow their sources: the next Mirror run replaces or removes again what the
source still says. Takes the instance lock, as "run" does.

Exit status: 0 done; 2 no such run; 4 another instance of Orvanta is running; 6 something
failed or was not recoverable.
)";

// Footer of the help of "run"; the flags it names are declared in DeclareRun.
constexpr std::string_view kRunHelp =
    R"(Runs one feature once, now, to its end: the Mirror folder copies every source, the Twin
folders make every pair identical, the Forgets folder deletes its oldest entries while it is
over its share of the drive (and those past the retention period). Only that feature works.
On a terminal one progress line shows on stderr (phase, source or pair, bytes done, current
item); nothing of it when stderr is not a terminal. At the end one line on stdout counts
what the run did: files copied, replaced, removed (deleted for good), moved into shadow
copies or history, folders made or removed, deletions held, then holds, skips and failures;
for the Forgets folder the entries trashed or deleted, holds, skips and failures.
SIGINT or SIGTERM cancels the run (status 1).

With shadow copies or history off (the defaults) what the run replaces or removes is deleted
for good; see "orvanta-cli --help".

Takes the instance lock. While the tray program or the daemon runs, the Mirror and Twin runs
are handed to it: it runs them as its own run-now, and this command says so, follows the run
to its end (a progress line, the closing counts as recorded) and ends with the status the run
would have had here; --no-wait ends it once the run is taken. The Forgets folder and a lock
held by another "orvanta-cli run" refuse (status 4), saying which instance holds it. A lock
that cannot be taken for another reason (an I/O error) refuses the run too (status 3), naming
the lock file.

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

// One text shared by confirm, restore and later, so each of the three shows the whole account of
// holds.
constexpr std::string_view kHoldsHelp =
    R"(A run that would carry over (Twin folders) or remove (Mirror folder) many entries at once -- at
least 10 and at least the share general.deletion-question of the pair's or the source's entries
--, or one that would empty a side of a pair but for a stray file or two, holds them: nothing
is carried over or removed there, new entries still go across, the run ends with status 5 and
"status" lists the hold. NAME is the pair's name, or the Mirror source's name or path.

A pair folder or a Mirror source found elsewhere than at its last run (a link pointed at another
folder, another drive, a drive not mounted) is held too: nothing is copied, carried over or
removed there until "confirm" accepts it. Confirming starts a pair afresh (its list is dropped,
both sides are joined, nothing is deleted); a Mirror source's next run only adds to its mirror
copy. A folder that is empty and on its parent's drive (a drive not mounted) is never accepted.

  confirm   the held entries that are still as they were recorded are carried over (or
            removed), into history or shadow copies when those are on; any other deletion is
            judged on its own
  restore   the held entries are left alone and copied back to the side that lost them (Twin
            folders only)
  later     withdraws the answer given before; the deletions stay held

One answer per hold, wherever it is given (this command, the tray's notification or its
dialogs): a later answer replaces an earlier one. An answer names the hold it answers: should
the hold change before a run carries it out (more deletions, fewer, or the hold gone), the
answer is void, reported and dropped, and nothing is done by it. A running tray program or
daemon carries the answer out at once, in a run it starts; without either, the next run does,
and --run starts it now. "status" shows the answer waiting. A hold whose cause is gone clears
itself.

What the guard does not catch: losses below its share, losses spread over several runs, and
files whose contents were replaced rather than deleted.

Exit status: 0 the answer is recorded; 2 usage, no such hold, or a folder the run would refuse to
accept (an empty folder on its parent's drive); with --run the status of the run.
)";

// Footer of the help of "keep".
constexpr std::string_view kKeepHelp =
    R"(Settles two versions of one entry of the pair NAME that no run decides between: a file of which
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

// Footer of the help of "daemon", a command that takes no operands or options.
constexpr std::string_view kDaemonHelp =
    R"(Runs the scheduler without a tray, on 100 ms ticks, until SIGTERM or SIGINT, which cancel and
await the running work and end with status 0. SIGHUP reloads the settings and restarts every
schedule, as closing a settings dialog of the tray program does. Reports and messages go to
stderr and the report log, with a line for each run's start and result. Makes no shortcut and
records no program path.

Takes the instance lock: while the tray program or another daemon runs, this refuses
(status 4); a lock that cannot be taken for another reason refuses it too (status 3). With set-up never done every feature stays off. A settings file that cannot be
read is refused (status 2) at start; at a reload the settings in effect stay.
)";

// Footer of the help of "mirror", shared by its add, remove and list actions.
constexpr std::string_view kMirrorHelp =
    R"(The Mirror folder's sources. "add" registers a folder under NAME (its last folder name when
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

// Footer of the help of "twins", shared by its add, remove and list actions.
constexpr std::string_view kTwinsHelp =
    R"(The Twin folders' pairs. "add" registers the pair NAME of the folders ELDER and YOUNGER,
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

// Footer of the help of "settings". Its values can begin with "-" because ParseArgs puts the words
// after the key of "settings set" behind "--" before this parser sees them.
constexpr std::string_view kSettingsHelp =
    R"(Reads and edits the stored settings. Every setting has an English KEY, "section.name"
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

// The words given to `app`'s operands, in the order they are declared.
std::vector<std::string> Operands(const CLI::App& app) {
    // Positional options come in the order they were declared, and each one's words in the order
    // given, because Parse reverses the words for CLI11. Example: "twins add Docs /a /b" gives
    // {"Docs", "/a", "/b"}. A SETTING option that took three words gives all three.
    std::vector<std::string> words;
    for (const CLI::Option* operand :
         app.get_options([](const CLI::Option* option) { return option->get_positional(); }))
        words.insert(words.end(), operand->results().begin(), operand->results().end());
    return words;
}

// Every operand made here is required, so a missing one is a CLI11 parse error, and the callbacks
// may index their operands without checking the count.
CLI::Option* AddOperand(CLI::App* app, std::string name) {
    return app->add_option(std::move(name))->required();
}

// An operand that is one of a few fixed words ("mirror|twins|forgets").
CLI::Option* AddWord(CLI::App* app, std::vector<std::string> words) {
    // The words joined with "|" become the operand's name in the help: {"mirror", "twins",
    // "forgets"} shows as "mirror|twins|forgets". The name is built before the list is moved into
    // the IsMember check, which refuses any other word.
    std::string name;
    for (const std::string& word : words)
        name += (name.empty() ? "" : "|") + word;
    return AddOperand(app, name)->check(CLI::IsMember(std::move(words)));
}

// A run's number; 0 (no run has it) when it does not fit.
std::int64_t RunNumber(const std::string& text) {
    // The whole text must parse. "12" gives 12, while "12x" (the parse stops before the end) and a
    // number too large for 64 bits (out of range) both give 0.
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

RunFeature FeatureNamed(const std::string& word) {
    // Any word other than twins or forgets gives Mirror; the callbacks pass only words their
    // AddWord operands have already limited.
    return word == "twins"     ? RunFeature::Twin
           : word == "forgets" ? RunFeature::Forgets
                               : RunFeature::Mirror;
}

// A count of lines, in decimal digits only (no sign, no "0x"). Leading zeros go, or CLI11
// would read "010" as octal.
CLI::Validator LineCount() {
    // Used as a transform, so besides refusing a word it may rewrite it before the value is
    // converted.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // At most 9 digits, so "1234567890" is refused before conversion. Empty text, signs
            // and "0x" are refused too.
            if (text.empty() || text.size() > 9 ||
                text.find_first_not_of("0123456789") != std::string::npos)
                return "takes a number of lines, not \"" + text + "\"";
            // Leading zeros go, but the last digit stays. "010" has its first nonzero at 1, and
            // min(1, 2) erases one character, leaving "10". "000" has none (npos), so min(npos, 2)
            // erases two, leaving "0".
            text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
            return {};
        },
        ""); // no description: the option's help names N already
}

// "add, remove or list".
std::string Choices(const std::vector<const CLI::App*>& actions) {
    // Three actions give "add, remove or list": nothing before the first, a comma before each
    // middle one, "or" before the last. One action gives its name alone.
    std::string out;
    for (std::size_t i = 0; i < actions.size(); ++i)
        out += (i == 0 ? "" : i + 1 == actions.size() ? " or " : ", ") + actions[i]->get_name();
    return out;
}

// The words of the command or action ("mirror add") that declares the option `word` names
// ("--name", "--name=Docs", "-q"); empty when none does.
std::string OwnerOf(const CLI::App& program, const std::string& word) {
    // Only a word of two or more characters starting with "-" can name an option. "--name=Docs" is
    // cut to "--name" before the search.
    if (word.size() < 2 || word[0] != '-')
        return {};
    const std::string name = word.substr(0, word.find('='));
    // Searches each command, then each of its actions, skipping the help flag that every one has,
    // and answers with the first that declares the option. "--name" gives "mirror add"; "-q" gives
    // "run".
    for (const CLI::App* command : program.get_subcommands([](const CLI::App*) { return true; })) {
        std::vector<const CLI::App*> forms{command};
        for (const CLI::App* action :
             command->get_subcommands([](const CLI::App*) { return true; }))
            forms.push_back(action);
        for (const CLI::App* form : forms)
            if (const CLI::Option* option = form->get_option_no_throw(name);
                option && option != form->get_help_ptr())
                return form == command ? command->get_name()
                                       : command->get_name() + " " + form->get_name();
    }
    return {};
}

// A Help request for `topic`; an empty topic gives the program's help.
ParsedArgs HelpRequest(std::string topic) {
    Request request;
    request.command = Command::Help;
    request.helpTopic = std::move(topic);
    return ParsedArgs{.request = std::move(request)};
}

} // namespace

CommandLine::CommandLine() : program_(std::string(kProgramText), "orvanta-cli") {
    // Before the commands, which take over the help flag and the layout.
    program_.formatter(std::make_shared<HelpLayout>());
    program_.set_help_flag("-h,--help", "this help");
    // "--version" ends the parse with CallForVersion, which Parse turns into a Version request.
    program_.set_version_flag("--version", "", "the version");
    program_.footer(std::string(kProgramFooter));
    // One command, and no more: a word that names another command is an operand.
    program_.require_subcommand(0, 1);
    DeclareStatus();
    DeclareLog();
    DeclareRun();
    DeclareDaemon();
    DeclareMirror();
    DeclareTwins();
    DeclareHolds();
    DeclareKeep();
    DeclareJournal();
    DeclareSettings();
    DeclareVersionAndHelp();
}

// The long help becomes the command's footer. Commands given an empty one (version, help) have no
// help of their own in Help.
CLI::App* CommandLine::AddCommand(std::string name, std::string summary, std::string help) {
    CLI::App* command = program_.add_subcommand(std::move(name), std::move(summary));
    command->footer(std::move(help));
    return command;
}

void CommandLine::DeclareStatus() {
    CLI::App* status =
        AddCommand("status",
                   "what is on, folders (missing ones marked), sources, pairs, last and next "
                   "runs, holds, whether Orvanta runs, recent reports",
                   std::string(kStatusHelp));
    // The flag writes straight into request_.json, as the journal's --json does. Only one command
    // is parsed per line, so the two never meet.
    status->add_flag("--json", request_.json, "the same as one JSON object, of the shape below");
    status->callback([this] { request_.command = Command::Status; });
}

void CommandLine::DeclareLog() {
    CLI::App* log = AddCommand("log", "the report log of the tray program, the daemon and run",
                               std::string(kLogHelp));
    CLI::Option* lines = log->add_option("--lines", lines_, "only the last N lines")
                             ->type_name("N")
                             ->transform(LineCount())
                             ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    log->callback([this, lines] {
        request_.command = Command::Log;
        if (lines->count() != 0)
            request_.lines = lines_;
    });
}

void CommandLine::DeclareRun() {
    CLI::App* run = AddCommand("run", "one run of one feature now, to its end, or its plan",
                               std::string(kRunHelp));
    AddWord(run, {"mirror", "twins", "forgets"});
    CLI::Option* quiet = run->add_flag("-q,--quiet", request_.quiet,
                                       "no progress line, no reports, no closing counts: only "
                                       "errors");
    // Through excludes, giving both --quiet and --verbose is a usage error.
    run->add_flag("-v,--verbose", request_.verbose,
                  "also each source or pair as the run takes it, and each act as it is done, "
                  "one line on stdout in the form --dry-run prints")
        ->excludes(quiet);
    run->add_flag("--no-wait", request_.noWait,
                  "beside a running tray program or daemon: end once it has taken the run, "
                  "without following it");
    run->add_flag("-n,--dry-run", request_.dryRun,
                  "change nothing: print on stdout what the run would do, one line each with "
                  "its reason -- copy, make folder, replace, remove, remove folder, move into "
                  "shadow copies or history, trash (or delete), hold (a mass deletion that "
                  "would wait for confirm or restore) -- then the counts it would end with. No "
                  "file, list file, hold, setting, time stamp or data-folder record is written "
                  "and nothing is logged; the plan comes from the same decisions as the run, "
                  "and takes no lock. The exit status is the one the run would have.");
    run->callback([this, run] {
        request_.command = Command::Run;
        // The feature word is this command's only operand and is required, so [0] always exists.
        request_.feature = FeatureNamed(Operands(*run)[0]);
    });
}

void CommandLine::DeclareDaemon() {
    CLI::App* daemon = AddCommand("daemon", "the scheduler without a tray, until SIGTERM or SIGINT",
                                  std::string(kDaemonHelp));
    daemon->callback([this] { request_.command = Command::Daemon; });
}

void CommandLine::DeclareMirror() {
    CLI::App* mirror =
        AddCommand("mirror", "the Mirror folder's sources", std::string(kMirrorHelp));
    // "mirror" without an action is a usage error, which UsageError words as "mirror: say add,
    // remove or list".
    mirror->require_subcommand(1);
    CLI::App* add = mirror->add_subcommand("add", "register a source");
    AddOperand(add, "PATH");
    CLI::Option* name = add->add_option("--name", entryName_,
                                        "the source's name; its last folder name when not "
                                        "given")
                            ->type_name("NAME")
                            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    add->callback([this, add, name] {
        request_.command = Command::MirrorAdd;
        request_.operands = Operands(*add);
        // entryName is set only when --name was given. Otherwise it stays empty, which the
        // option's text says means the folder's last name.
        if (name->count() != 0)
            request_.entryName = entryName_;
    });
    CLI::App* remove = mirror->add_subcommand("remove", "take a source out");
    AddOperand(remove, "NAME|PATH");
    remove->callback([this, remove] {
        request_.command = Command::MirrorRemove;
        request_.operands = Operands(*remove);
    });
    mirror->add_subcommand("list", "the Mirror folder's sources")->callback([this] {
        request_.command = Command::MirrorList;
    });
}

void CommandLine::DeclareTwins() {
    CLI::App* twins = AddCommand("twins", "the Twin folders' pairs", std::string(kTwinsHelp));
    // As with mirror, "twins" needs exactly one action.
    twins->require_subcommand(1);
    CLI::App* add = twins->add_subcommand("add", "register a pair");
    AddOperand(add, "NAME");
    AddOperand(add, "ELDER");
    AddOperand(add, "YOUNGER");
    add->callback([this, add] {
        request_.command = Command::TwinsAdd;
        request_.operands = Operands(*add);
    });
    CLI::App* remove = twins->add_subcommand("remove", "take a pair out");
    AddOperand(remove, "NAME");
    remove->callback([this, remove] {
        request_.command = Command::TwinsRemove;
        request_.operands = Operands(*remove);
    });
    twins->add_subcommand("list", "the Twin folders' pairs")->callback([this] {
        request_.command = Command::TwinsList;
    });
}

void CommandLine::DeclareHolds() {
    CLI::App* confirm =
        AddCommand("confirm", "let the held deletions of a pair or source go through",
                   std::string(kHoldsHelp));
    AddWord(confirm, {"twins", "mirror"});
    AddOperand(confirm, "NAME");
    confirm->add_flag("--run", request_.runNow,
                      "carry the answer out now, in a run of the feature (when no tray program or "
                      "daemon runs)");
    // The operands are the feature word and then NAME. Only NAME goes on as an operand; the
    // feature is carried in request_.feature.
    confirm->callback([this, confirm] {
        const std::vector<std::string> words = Operands(*confirm);
        request_.command = Command::HoldConfirm;
        request_.feature = FeatureNamed(words[0]);
        request_.operands = {words[1]};
    });
    CLI::App* restore = AddCommand("restore", "bring the held deletions of a pair back instead",
                                   std::string(kHoldsHelp));
    AddWord(restore, {"twins"});
    AddOperand(restore, "NAME");
    restore->add_flag("--run", request_.runNow,
                      "carry the answer out now, in a run of the Twin folders (when no tray "
                      "program or daemon runs)");
    // restore is for Twin folders only, so the feature is fixed and only the second word, NAME, is
    // kept.
    restore->callback([this, restore] {
        request_.command = Command::HoldRestore;
        request_.feature = RunFeature::Twin;
        request_.operands = {Operands(*restore)[1]};
    });
    CLI::App* later =
        AddCommand("later", "withdraw the answer given to held deletions", std::string(kHoldsHelp));
    AddWord(later, {"twins", "mirror"});
    AddOperand(later, "NAME");
    // later declares no --run flag, so request_.runNow stays false.
    later->callback([this, later] {
        const std::vector<std::string> words = Operands(*later);
        request_.command = Command::HoldLater;
        request_.feature = FeatureNamed(words[0]);
        request_.operands = {words[1]};
    });
}

void CommandLine::DeclareKeep() {
    CLI::App* keep = AddCommand("keep",
                                "settle two versions no run decides between: that side's version "
                                "goes to both sides",
                                std::string(kKeepHelp));
    AddWord(keep, {"twins"});
    AddOperand(keep, "NAME");
    AddOperand(keep, "PATH");
    AddWord(keep, {"elder", "younger"});
    // The leading "twins" is dropped, leaving NAME, PATH and the side word, which Dispatch reads
    // at indices 0 to 2.
    keep->callback([this, keep] {
        const std::vector<std::string> words = Operands(*keep);
        request_.command = Command::Keep;
        request_.feature = RunFeature::Twin;
        request_.operands.assign(words.begin() + 1, words.end());
    });
}

void CommandLine::DeclareJournal() {
    CLI::App* journal = AddCommand("journal", "the runs and what each did to which files",
                                   std::string(kJournalHelp));
    // RUN is optional and read as text. journal.run is set only when RUN was given, so without it
    // the recent runs are listed.
    CLI::Option* run = journal->add_option("RUN", runText_, "one run's actions");
    journal->add_option("--feature", request_.journal.feature, "one feature's runs")
        ->type_name("forgets|mirror|twins")
        ->check(CLI::IsMember({"forgets", "mirror", "twins"}));
    journal->add_option("--path", request_.journal.pathPrefix, "a path and all below it")
        ->type_name("PREFIX");
    journal->add_option("--action", request_.journal.action, "one action")->type_name("ACTION");
    journal
        ->add_option("--since", request_.journal.since,
                     "from a local date, date and time, or an age (7d, 12h)")
        ->type_name("WHEN");
    CLI::Option* limit =
        journal->add_option("--limit", request_.journal.limit, "the N newest runs (20)")
            ->type_name("N");
    // --all and --limit together are a usage error.
    journal->add_flag("--all", request_.journal.all, "every run")->excludes(limit);
    journal->add_flag("--json", request_.json, "as JSON, of the shape below");
    journal->callback([this, run] {
        request_.command = Command::Journal;
        if (run->count() != 0)
            request_.journal.run = RunNumber(runText_);
    });
    // The check refuses zero, negative numbers and words that are not numbers.
    run->check(CLI::PositiveNumber);

    CLI::App* undo = AddCommand("undo", "take a run back from its journal", std::string(kUndoHelp));
    // undo's RUN is required and checked the same way. It is stored in request_.journal.run, where
    // Dispatch looks for it with a fallback of 0.
    AddOperand(undo, "RUN")->check(CLI::PositiveNumber);
    // The same request_.dryRun as run's -n; only one of the two commands is ever parsed.
    undo->add_flag("-n,--dry-run", request_.dryRun,
                   "change nothing: print what the undo would do, one line each");
    undo->add_flag("--remove-copies", request_.removeCopies,
                   "also send the files the run copied to the trash, when unchanged since");
    undo->callback([this, undo] {
        request_.command = Command::Undo;
        request_.journal.run = RunNumber(Operands(*undo)[0]);
    });
}

void CommandLine::DeclareSettings() {
    CLI::App* settings = AddCommand("settings", "the stored settings", std::string(kSettingsHelp));
    settings->require_subcommand(1);
    CLI::App* list =
        settings->add_subcommand("list", "every setting: English key, stored name, value, meaning");
    // SECTION is optional; request_.section stays empty when it is not given.
    list->add_option("SECTION");
    list->callback([this, list] {
        request_.command = Command::SettingsList;
        if (const std::vector<std::string> words = Operands(*list); !words.empty())
            request_.section = words[0];
    });
    CLI::App* describe = settings->add_subcommand(
        "describe", "the keys, or one setting's unit, range, default and codes");
    describe->add_option("KEY");
    describe->callback([this, describe] {
        request_.command = Command::SettingsDescribe;
        if (const std::vector<std::string> words = Operands(*describe); !words.empty())
            request_.name = words[0];
    });
    // A setting is named by its KEY or by SECTION NAME; "set" takes one word more, its value.
    const auto addTarget = [this, settings](std::string name, std::string summary, Command command,
                                            std::size_t values) {
        CLI::App* action = settings->add_subcommand(std::move(name), std::move(summary));
        // One SETTING option takes every word: 1 to 2 for get and unset, 2 to 3 for set.
        // allow_extra_args lets it take the most rather than stop at the least, so the callback
        // can tell the forms apart by counting.
        action->add_option("SETTING")
            ->required()
            ->expected(static_cast<int>(1 + values), static_cast<int>(2 + values))
            ->allow_extra_args() // up to the most, not only the least
            ->option_text(values == 0 ? "KEY | SECTION NAME" : "KEY VALUE | SECTION NAME VALUE");
        action->callback([this, action, command, values] {
            const std::vector<std::string> words = Operands(*action);
            request_.command = command;
            // The word count tells the forms apart. "set mirror shadows on": values is 1 and there
            // are three words, so the section is "mirror", the name words[1] "shadows", the value
            // "on". "set mirror.shadows on": two words, no section, name words[0]. "get
            // mirror.shadows": one word, name words[0].
            if (words.size() == 2 + values)
                request_.section = words[0];
            request_.name = words[words.size() - 1 - values];
            if (values != 0)
                request_.value = words.back();
        });
    };
    addTarget("get", "one value", Command::SettingsGet, 0);
    addTarget("set", "store one value", Command::SettingsSet, 1);
    addTarget("unset", "back to the default", Command::SettingsUnset, 0);
}

void CommandLine::DeclareVersionAndHelp() {
    // version and help get empty footers, so a help topic naming either gives the program's help.
    AddCommand("version", "the version (also --version)", "")->callback([this] {
        request_.command = Command::Version;
    });
    CLI::App* help = AddCommand("help", "this text, or that of one command", "");
    help->add_option("COMMAND");
    help->callback([this, help] {
        const std::vector<std::string> words = Operands(*help);
        request_.command = Command::Help;
        // Without COMMAND the topic is empty, which Help answers with the program's help.
        request_.helpTopic = words.empty() ? std::string() : words[0];
    });
}

ParsedArgs CommandLine::Parse(const std::vector<std::string>& args) {
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // as CLI11 takes them
    try {
        program_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // The topic is the first command given, so "mirror add --help" asks for the help of
        // "mirror".
        return HelpRequest(Topic());
    } catch (const CLI::CallForVersion&) {
        Request version;
        version.command = Command::Version;
        return ParsedArgs{.request = version};
    } catch (const CLI::ParseError& error) {
        // CLI11 may fail on the words before it counts the help flag; the help still wins.
        // Example: "run nonsense --help" fails the IsMember check, yet gives the help of run.
        if (HelpAsked())
            return HelpRequest(Topic());
        return UsageError(error);
    }
    // With no command the error carries an empty help topic, so RunCli prints the program's help
    // after it.
    if (program_.get_subcommands().empty())
        return ParsedArgs{.error = "no command given"};
    // A copy of the request the callback filled.
    return ParsedArgs{.request = request_};
}

std::string CommandLine::Topic() const {
    const std::vector<CLI::App*> given = program_.get_subcommands();
    // Only the top-level command names the topic; the help of an action is the help of its
    // command.
    return given.empty() ? std::string() : given.front()->get_name();
}

// CLI11 checks the words before it looks at the help flags; the help wins all the same.
bool CommandLine::HelpAsked() const {
    // Walks down the chain of commands given, taking the first one at each level, and reports a
    // help flag counted anywhere along it.
    for (const CLI::App* app = &program_; app;) {
        if (app->get_help_ptr() && app->get_help_ptr()->count() != 0)
            return true;
        const std::vector<CLI::App*> given = app->get_subcommands();
        app = given.empty() ? nullptr : given.front();
    }
    return false;
}

ParsedArgs CommandLine::UsageError(const CLI::ParseError& error) const {
    // The words of the command given ("settings set"), and the last of them.
    std::string path;
    // Walks the same chain, building "settings set" and keeping the deepest command given, whose
    // actions decide the wording below.
    const CLI::App* last = &program_;
    for (std::vector<CLI::App*> given = program_.get_subcommands(); !given.empty();
         given = given.front()->get_subcommands()) {
        path += (path.empty() ? "" : " ") + given.front()->get_name();
        last = given.front();
    }
    std::string message = error.what();
    // Example: "status a b" gives "status: unexpected arguments "a" "b"".
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // In the order given, each quoted (CLI11 lists them backwards).
        const std::vector<std::string> extra = program_.remaining(true);
        message = extra.size() == 1 ? "unexpected argument" : "unexpected arguments";
        for (const std::string& word : extra)
            message += " \"" + word + "\"";
        // When the first extra word is an option another command declares, the message names its
        // owner instead: "status --name x" gives "status: --name goes with mirror add only".
        if (const std::string owner = OwnerOf(program_, extra.front()); !owner.empty())
            message =
                extra.front().substr(0, extra.front().find('=')) + " goes with " + owner + " only";
    }
    const std::vector<const CLI::App*> actions =
        last->get_subcommands([](const CLI::App*) { return true; });
    const std::vector<std::string> unknown = program_.remaining();
    // When no command was recognised and the first leftover word is not an option, that word is
    // taken for a command name: "orvanta-cli stats" gives "unknown command "stats"".
    if (last == &program_ && !unknown.empty() && !unknown.front().starts_with('-'))
        message = "unknown command \"" + unknown.front() + "\"";
    else if (last != &program_ && !actions.empty())
        message = "say " + Choices(actions);
    // The topic sent along is the top-level command, for RunCli to print its help after the error.
    return ParsedArgs{.error = path.empty() ? message : path + ": " + message,
                      .helpTopic = Topic()};
}

// Only top-level commands with a footer have help of their own. Any other topic, such as
// "version", "help" or an unknown word, gives the program's help.
std::string CommandLine::Help(std::string_view topic) const {
    for (const CLI::App* command : program_.get_subcommands([](const CLI::App*) { return true; }))
        if (command->get_name() == topic && !command->get_footer().empty())
            return command->help();
    return program_.help();
}

} // namespace orv::cli
