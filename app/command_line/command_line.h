#pragma once
// The programs' command lines: one parser (CLI11 underneath) with the kinds of value every program takes,
// each refusing what it cannot hold with a message that names the option and what it accepts. A program
// lists its options, calls Parse, and reads the values it bound; --help is generated from the same list.
//
// Adding an option: one call in the program's option list, with the variable it fills and one line of help:
//   p.Whole("--levels", o.levels, 1, 100000, "stop once N levels are finished");
//   p.Seconds("--max-seconds", o.maxSeconds, {0, 86400}, "restart a level that takes longer");
//   p.Real("--replay-speed", o.speed, {0, 64, true}, "a speed factor", "X", "play back this many times as fast");
//   p.Choice("--bot", o.bot, {"casual", "expert", "both"}, "which bot plays");
// and, for options that go together or not at all, CLI11's own ->needs(other) and ->excludes(other).

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CommandLine {

/// What a refused command line was refused for: the option as the user wrote it (empty when the
/// refusal names no option, as a missing command) and the whole message, without the program's name.
struct Refusal {
    std::string option;
    std::string message;
};

/// A range of a real number; `above` makes the low end excluded (a duration above 0).
struct RealRange {
    double low = 0;
    double high = 0;
    bool above = false;
};

class Parser {
public:
    Parser(std::string program, std::string description);

    /// The underlying app, for subcommands, groups and CLI11's ->needs / ->excludes.
    CLI::App& App() { return app_; }

    CLI::Option* Flag(const std::string& name, bool& value, const std::string& help);
    /// Any text except one that reads as another option ("--data-dir --mute" is refused, not a folder
    /// named "--mute").
    CLI::Option* Text(const std::string& name, std::string& value, const std::string& valueName, const std::string& help);
    CLI::Option* Path(const std::string& name, std::filesystem::path& value, const std::string& valueName,
                      const std::string& help);
    /// A folder that exists or can be made: a path naming something else (a file, a device) is refused.
    CLI::Option* Folder(const std::string& name, std::filesystem::path& value, const std::string& help);
    /// Whole numbers only, the whole text read ("2.5", "1xyz", "0x10" and " 3" are refused), in [low, high].
    CLI::Option* Whole(const std::string& name, int& value, int low, int high, const std::string& help);
    CLI::Option* Whole(const std::string& name, std::uint64_t& value, std::uint64_t low, std::uint64_t high,
                       const std::string& help);
    /// A finite decimal number of seconds in the range (no NaN, no infinity, no trailing letters).
    CLI::Option* Seconds(const std::string& name, double& value, RealRange range, const std::string& help);
    /// A finite decimal number in the range, of what `what` says ("a speed factor"), shown in the help as
    /// `valueName` (X): Seconds for numbers that are not seconds.
    CLI::Option* Real(const std::string& name, double& value, RealRange range, const std::string& what,
                      const std::string& valueName, const std::string& help);
    /// "WxH" in whole numbers, each side in [low, high].
    CLI::Option* Size(const std::string& name, int& width, int& height, int low, int high, const std::string& help);
    /// One of the words listed.
    CLI::Option* Choice(const std::string& name, std::string& value, std::vector<std::string> words,
                        const std::string& help);

    /// Reads the arguments (without the program's name). nullopt: go on and run. Otherwise the exit code:
    /// 0 after --help (printed on `out`), 2 after a refusal (one line "<program>: <message>" on `err`,
    /// also kept in LastRefusal()).
    std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    std::optional<int> Parse(int argc, char** argv, std::ostream& out, std::ostream& err);

    const Refusal& LastRefusal() const { return refusal_; }
    const std::string& Program() const { return program_; }

private:
    std::string program_;
    CLI::App app_;
    Refusal refusal_;
};

// The checks the parser's kinds use, for a value that arrives another way; each returns the reason
// for a refusal, or an empty string when the text is good.
std::string CheckWhole(const std::string& text, long double low, long double high);
std::string CheckReal(const std::string& text, RealRange range, const std::string& what = "a number of seconds");
std::string CheckSize(const std::string& text, int low, int high, int* width = nullptr, int* height = nullptr);

}  // namespace CommandLine
