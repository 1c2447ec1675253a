// The three programs' command line: the options, the usage and help texts, and the one
// function that turns argv into a game on the terminal or a run of a data tool.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// Exit codes of the command line itself; the game and the tools give their own.
inline constexpr int ExitToolFailed = 1;  // a tool could not do all it was asked
inline constexpr int ExitUsage = 2;       // the arguments were not understood, or -C failed

// Which data a program keeps, and so which tools it offers beside the game.
enum class DataFiles {
    PlayerRecords,  // the drills: one record file per child; --list
    Vocabulary,     // the word game: the file "sanat"; --list, --add, --remove
};

struct ProgramDescription {
    std::string_view name;     // as typed at the shell, and in every message
    std::string_view summary;  // the first line of --help
    DataFiles files;
};

inline constexpr ProgramDescription Mathdrill{
    "mathdrill", "an addition and subtraction drill for children in Finnish or English",
    DataFiles::PlayerRecords};
inline constexpr ProgramDescription MathdrillFi{
    "mathdrill-fi", "a Finnish addition and subtraction drill with the numbers 2 to 6",
    DataFiles::PlayerRecords};
inline constexpr ProgramDescription Wordguess{
    "wordguess", "a word-guessing game whose words the players add themselves",
    DataFiles::Vocabulary};

enum class Action { Play, Help, Version, List, Add, Remove };

struct Invocation {
    Action action = Action::Play;
    std::vector<std::string> directories;  // -C in the order given, each relative to the last
    bool quiet = false;
    std::string addSource;           // --add: a file, "-" for standard input
    std::vector<std::string> words;  // --remove
};

struct ParseResult {
    Invocation invocation;
    std::string error;  // what was not understood, without the program's name; empty: none
};

// Reads the arguments after the program's name. Options come in any order and mix with
// words; "--" ends the options. --help and --version end the reading where they stand.
ParseResult parseArguments(const ProgramDescription& program,
                           std::span<const std::string_view> arguments);

// "usage: <program> ...", one line without its line end.
std::string usageLine(const ProgramDescription& program);
// Every option with one line each, and the exit codes; ends with a line end.
std::string helpText(const ProgramDescription& program);
// "<program> <version>" and the licence line; ends with a line end.
std::string versionText(const ProgramDescription& program);

// Changes into each folder in turn. At the first that cannot be entered, writes
// "<program>: cannot use folder 'DIR': <reason>" on err and returns false.
bool enterDirectories(const ProgramDescription& program, std::span<const std::string> directories,
                      std::ostream& err);

// What a program does for each action. Each returns the program's exit code and works on
// the current folder; the tools write plain UTF-8 on the streams they are given.
struct Actions {
    std::function<int(const Invocation&)> play = {};
    std::function<int(std::ostream& out, std::ostream& err)> list = {};
    // Only for DataFiles::Vocabulary.
    std::function<int(std::istream& lines, std::ostream& err)> add = {};
    std::function<int(std::span<const std::string> words, std::ostream& out, std::ostream& err)>
        remove = {};
};

// The whole command line of main(argc, argv): parses it, answers --help and --version on
// standard output, enters the -C folders, then plays or runs the tool asked for. A usage
// error or a folder that cannot be entered gives ExitUsage before any terminal is opened.
int run(const ProgramDescription& program, int argc, const char* const* argv,
        const Actions& actions);

}  // namespace command_line
