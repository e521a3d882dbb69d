/*
 * Lays out orvanta-cli's help from the CLI11 declarations. make_help sends the program to
 * ProgramHelp, a command to CommandHelp and an action up to its command. Both build their usage
 * lines with Synopsis and their option lists with Options, which leaves out operands and the help
 * flags. Row and Wrapped put each summary in a column and wrap it at kWidth.
 */
#include "cli/HelpLayout.h"

#include <algorithm>

namespace orv::cli {

namespace {

constexpr std::size_t kWidth = 94;         // where the help's lines end
constexpr std::size_t kCommandColumn = 30; // where a command's summary starts in the list

// The help flags CLI11 adds to an app are never listed in a synopsis or an option list.
bool IsHelpFlag(const CLI::App& app, const CLI::Option* option) {
    return option == app.get_help_ptr() || option == app.get_help_all_ptr();
}

std::vector<const CLI::App*> Actions(const CLI::App& command) {
    // Every subcommand of `command`, since the filter accepts each one.
    return command.get_subcommands([](const CLI::App*) { return true; });
}

std::vector<const CLI::Option*> Options(const CLI::App& app) {
    return app.get_options([&app](const CLI::Option* option) {
        return option->nonpositional() && !IsHelpFlag(app, option);
    });
}

// "--lines N", "--quiet".
std::string OptionWithValue(const CLI::Option& option) {
    const std::string name = option.get_name(false, false);
    // An option that takes no value has an empty type name and shows only its name, as "--quiet";
    // one with a value shows "--lines N".
    return option.get_type_name().empty() ? name : name + " " + option.get_type_name();
}

// The words a command line gives for `app`: its path below the program, its operands, its
// options ("[--quiet|--verbose]" for options that exclude each other).
std::string Synopsis(const CLI::App& app) {
    std::string out = app.get_name();
    // Climbs to the app just below the program and stops there: for "mirror add" it prepends
    // "mirror" and leaves out the program's name, which Usage writes as "orvanta-cli".
    for (const CLI::App* parent = app.get_parent(); parent && parent->get_parent();
         parent = parent->get_parent())
        out = parent->get_name() + " " + out;
    for (const CLI::Option* operand :
         app.get_options([](const CLI::Option* option) { return option->get_positional(); })) {
        // An operand shows its declared option text where it has one, else its name.
        const std::string text = operand->get_option_text().empty() ? operand->get_name(true)
                                                                    : operand->get_option_text();
        // An optional operand is shown in brackets; a required one is shown bare.
        out += " " + (operand->get_required() ? text : "[" + text + "]");
    }
    std::vector<const CLI::Option*> shown;
    for (const CLI::Option* option : Options(app)) {
        // An option already shown in another option's exclusion group is skipped, so
        // "--quiet|--verbose" appears once rather than again for --verbose.
        if (std::find(shown.begin(), shown.end(), option) != shown.end())
            continue;
        std::string group = OptionWithValue(*option);
        shown.push_back(option);
        for (const CLI::Option* other : option->get_excludes()) {
            group += "|" + OptionWithValue(*other);
            shown.push_back(other);
        }
        out += " [" + group + "]";
    }
    return out;
}

// `text` wrapped at kWidth, its lines after the first indented to `column`, which the first
// line is taken to start at.
std::string Wrapped(std::string_view text, std::size_t column) {
    std::string out;
    std::size_t at = column;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // A line breaks only after it holds a word, so a word longer than the room left still
        // starts a line and is never preceded by an empty one. For example, with column 30, at 88
        // and a 6-letter word: 88+1+6 = 95 > 94, so the word goes on a new line indented by 30.
        if (at > column && at + 1 + word.size() > kWidth) {
            out += "\n" + std::string(column, ' ');
            at = column;
        } else if (at > column) {
            out += ' ';
            ++at;
        }
        out += word;
        at += word.size();
        start = end + 1;
    }
    return out;
}

// "  LEFT   summary", the summary on a line of its own when LEFT reaches into its column.
std::string Row(const std::string& left, std::string_view summary, std::size_t column) {
    std::string out = "  " + left;
    if (!summary.empty()) {
        // The summary needs two spaces of gap after LEFT. With column 30, a 20-letter LEFT makes
        // out 22 long and is padded with 8 spaces; a 29-letter LEFT makes out 31, and 33 > 30 puts
        // the summary on the next line.
        if (out.size() + 2 > column)
            out += "\n" + std::string(column, ' ');
        else
            out += std::string(column - out.size(), ' ');
        out += Wrapped(summary, column);
    }
    return out + "\n";
}

std::string Usage(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += std::string(i == 0 ? "Usage: " : "       ") + "orvanta-cli" +
               (lines[i].empty() ? "" : " " + lines[i]) + "\n";
    return out;
}

} // namespace

std::string HelpLayout::make_help(const CLI::App* app, std::string name,
                                  CLI::AppFormatMode mode) const {
    // Only the program has no parent. An action's parent has a parent of its own, so the call
    // climbs to the command: "mirror add --help" shows the help of "mirror".
    if (!app->get_parent())
        return ProgramHelp(*app);
    if (app->get_parent()->get_parent())
        return make_help(app->get_parent(), name, mode);
    return CommandHelp(*app);
}

std::string HelpLayout::ProgramHelp(const CLI::App& program) const {
    // Each of the program's own options gets a usage line of its own after the command form.
    std::vector<std::string> usage{"COMMAND [ARGUMENTS]"};
    for (const CLI::Option* option : Options(program))
        usage.push_back(OptionWithValue(*option));
    std::string out = Usage(usage) + "\n" + program.get_description() + "\n\nCommands:\n";
    for (const CLI::App* command : Actions(program)) {
        const std::vector<const CLI::App*> actions = Actions(*command);
        // A command with actions is listed only through its actions, each with its full synopsis.
        // A command without actions is listed itself.
        if (actions.empty())
            out += Row(Synopsis(*command), command->get_description(), kCommandColumn);
        for (const CLI::App* action : actions)
            out += Row(Synopsis(*action), action->get_description(), kCommandColumn);
    }
    return out + "\n" + program.get_footer();
}

std::string HelpLayout::CommandHelp(const CLI::App& command) const {
    std::vector<const CLI::App*> forms = Actions(command);
    // A command without actions is its own single form, so its usage line is its own synopsis.
    if (forms.empty())
        forms.push_back(&command);
    std::vector<std::string> usage;
    std::vector<std::pair<std::string, const CLI::Option*>> options; // "--quiet, -q"
    std::size_t column = 18;
    for (const CLI::App* form : forms) {
        usage.push_back(Synopsis(*form));
        for (const CLI::Option* option : Options(*form)) {
            std::string names = OptionWithValue(*option);
            for (const std::string& letter : option->get_snames())
                names += ", -" + letter;
            // The summary column starts 5 past the longest names and is at least 18. Row's "  "
            // and two-space gap then fit every name, so each summary starts on its own name's
            // line.
            column = std::max(column, names.size() + 5);
            options.emplace_back(std::move(names), option);
        }
    }
    std::string out = Usage(usage);
    if (!options.empty()) {
        out += "\nOptions:\n";
        for (const auto& [names, option] : options)
            out += Row(names, option->get_description(), column);
    }
    // The footer holds the command's own help text, given after its usage and options.
    return out + "\n" + command.get_footer();
}

} // namespace orv::cli
