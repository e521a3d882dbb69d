#pragma once

// How orvanta-cli's help reads, drawn from the command declarations: the program's help lists
// every command with its words, operands and options; a command's help gives its usage lines,
// its options and then its own text (the footer of its declaration). An action ("mirror add")
// has no help of its own: it shows that of its command.

#include <CLI/CLI.hpp>

namespace orv::cli {

class HelpLayout : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;

private:
    std::string ProgramHelp(const CLI::App& program) const;
    std::string CommandHelp(const CLI::App& command) const;
};

} // namespace orv::cli
