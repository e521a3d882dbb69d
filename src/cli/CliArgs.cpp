#include "cli/CliArgs.h"

#include "cli/CommandLine.h"

namespace orv::cli {

namespace {

// A setting's value may begin with "-" ("settings set forgets.expire-after -3" is refused as a
// number, not as an unknown option), which an option parser cannot tell from an option by the
// word alone. So the words after the key of "settings set" go to CLI11 behind "--", which
// makes them operands; "--help" or "-h" among them still asks for help and goes in front, and
// an end of options the user gave there is dropped, since everything after the key is an
// operand already.
std::vector<std::string> SettingValuesAsOperands(const std::vector<std::string>& args) {
    std::size_t words = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--")
            return args; // the user ended the options before the key
        if (arg.size() > 1 && arg[0] == '-')
            continue;
        ++words;
        if ((words == 1 && arg != "settings") || (words == 2 && arg != "set"))
            return args;
        if (words < 3)
            continue;
        std::vector<std::string> out(args.begin(),
                                     args.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        std::vector<std::string> operands;
        bool optionsEnded = false;
        for (std::size_t k = i + 1; k < args.size(); ++k) {
            if (!optionsEnded && args[k] == "--")
                optionsEnded = true;
            else if (!optionsEnded && (args[k] == "--help" || args[k] == "-h"))
                out.push_back(args[k]);
            else
                operands.push_back(args[k]);
        }
        if (!operands.empty()) {
            out.push_back("--");
            out.insert(out.end(), operands.begin(), operands.end());
        }
        return out;
    }
    return args;
}

} // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args) {
    return CommandLine().Parse(SettingValuesAsOperands(args));
}

std::string HelpText(std::string_view topic) {
    return CommandLine().Help(topic);
}

} // namespace orv::cli
