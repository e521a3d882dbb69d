#pragma once

// orvanta-cli's command line, declared once: every command with its words, operands, options
// and help, through CLI11. Taking a command line apart, its usage errors and the help all
// come from these declarations.

#include "cli/CliArgs.h"

#include <CLI/CLI.hpp>

#include <string_view>

namespace orv::cli {

class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Takes `args` apart, once per instance: a request, a request for help or a usage error.
    // "--help" anywhere asks for the help of the command (not of the action, such as "mirror
    // add") it goes with, even where the words around it are wrong.
    ParsedArgs Parse(const std::vector<std::string>& args);

    // The help of one command, or of the program for any other topic.
    std::string Help(std::string_view topic) const;

private:
    CLI::App* AddCommand(std::string name, std::string summary, std::string help);
    void DeclareStatus();
    void DeclareLog();
    void DeclareRun();
    void DeclareDaemon();
    void DeclareMirror();
    void DeclareTwins();
    void DeclareHolds();
    void DeclareKeep();
    void DeclareJournal();
    void DeclareSettings();
    void DeclareVersionAndHelp();

    std::string Topic() const;
    bool HelpAsked() const;
    ParsedArgs UsageError(const CLI::ParseError& error) const;

    CLI::App program_;
    Request request_;       // what the callback of the command given fills in
    std::size_t lines_ = 0; // log --lines
    std::string entryName_; // mirror add --name
    std::string runText_;   // journal RUN, undo RUN
};

} // namespace orv::cli
