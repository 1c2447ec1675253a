// A program's command line from a table of its options: the reading of argv, the usage and
// help texts built from the same rows, and the run that answers --help, enters the -C
// folders and then plays or runs the tool asked for. Each program's main.cpp holds its
// table; this module knows no program.
//
// Why not getopt_long: it keeps its state in globals (optind, opterr), reorders argv in
// place and prints its own messages in its own words on standard error, so it can be
// neither tested as a function from arguments to a result nor made to speak the programs'
// language. It also takes any unambiguous prefix of a long option ("--qui" for --quiet)
// and lets POSIXLY_CORRECT change the reading; here an option is its whole name, always.
//
// Adding an option: one row in the program's table, and its handling where the Invocation
// is read (the play function, or the tool).
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/error_numbers.h"
#include "tty/error_output.h"

namespace command_line {

// Exit codes of the command line itself; the game and the tools give their own.
using text::ExitToolFailed;
using text::ExitUsage;

struct Invocation;

// A data tool: runs instead of the game, needs no terminal, writes plain UTF-8 on out and
// err, and returns the exit code.
using ToolFunction = int (*)(const Invocation& invocation, std::ostream& out, std::ostream& err);

enum class OptionKind {
    Setting,  // changes how the game or a tool runs; may be given again
    Tool,     // runs its tool instead of the game; one tool per run
    Help,     // answers with the help text, whatever follows
    Version,  // answers with the version, whatever follows
};

struct Option {
    std::string_view longName;  // after "--"
    char shortName = '\0';      // '\0' when there is none
    // The value it takes, as the texts name it ("DIR", "FILE"); empty when it takes none.
    // A tool's "WORD..." takes the words that are not options instead.
    std::string_view valueName = {};
    // What its error says is missing when the value or the words are not there: "a folder",
    // "at least one word".
    std::string_view needs = {};
    std::string_view help = {};  // its line in --help
    OptionKind kind = OptionKind::Setting;
    ToolFunction tool = nullptr;  // with OptionKind::Tool

    bool takesValue() const { return !valueName.empty() && !takesWords(); }
    bool takesWords() const { return valueName.ends_with("..."); }
};

// The rows every program has.
inline constexpr Option DirectoryOption{.longName = "directory",
                                        .shortName = 'C',
                                        .valueName = "DIR",
                                        .needs = "a folder",
                                        .help = "keep and look for the files in DIR"};
inline constexpr Option QuietOption{.longName = "quiet",
                                    .shortName = 'q',
                                    .help = "no sound at all; tunes keep their timing as silence"};
// The menu entries start the programs with these two: the files in the user's own folder
// (userDataFolder), and a wait for Enter after an error, before the window closes.
inline constexpr Option UserFolderOption{
    .longName = "user-folder", .help = "keep the files in the user's own folder (see below)"};
inline constexpr Option PauseOnErrorOption{
    .longName = "pause-on-error", .help = "after an error, wait for Enter before ending"};
// The lines of --help that say where --user-folder keeps the files, after the program's
// own notes in every program that has the option.
inline constexpr std::string_view UserFolderNotes =
    "The user's own folder is $XDG_DATA_HOME/lasten-oppimisohjelmat, by default\n"
    "~/.local/share/lasten-oppimisohjelmat, made on first use, private to the user;\n"
    "a -C goes on from there. A class folder shared by several logins takes its\n"
    "place when lasten-oppimisohjelmat/asetukset, in $XDG_CONFIG_HOME or\n"
    "$XDG_CONFIG_DIRS (~/.config, /etc/xdg), holds the line kansio=/PATH.\n"
    "The menu starts the programs with --user-folder --pause-on-error.\n";
inline constexpr Option SpeakOption{.longName = "speak",
                                    .shortName = 's',
                                    .help = "read aloud what the program writes"};
inline constexpr Option SpeakWithOption{
    .longName = "speak-with",
    .valueName = "ENGINE",
    .needs = "speech-dispatcher or espeak-ng",
    .help = "with --speak: speech-dispatcher or espeak-ng"};
inline constexpr Option SpeakRateOption{
    .longName = "speak-rate",
    .valueName = "N",
    .needs = "words a minute (80 to 450)",
    .help = "with --speak: N words a minute (80 to 450)"};
// The lines of --help on speech, after the user folder's, in every program that speaks.
inline constexpr std::string_view SpeakNotes =
    "With --speak, Tab says again what the program asks and the balance; it is never\n"
    "part of an answer. speech-dispatcher speaks where one runs, else eSpeak NG.\n";
inline constexpr Option PlainOption{.longName = "plain",
                                    .help = "plain lines in reading order, for screen readers"};
inline constexpr Option HelpOption{.longName = "help",
                                   .shortName = 'h',
                                   .help = "print this help and exit",
                                   .kind = OptionKind::Help};
inline constexpr Option VersionOption{
    .longName = "version", .help = "print the version and exit", .kind = OptionKind::Version};

struct Program {
    std::string_view name;            // as typed at the shell, and in every message
    std::string_view summary = {};    // the first line of --help
    std::string_view playName = {};   // what starts without options: "drill", "game"
    std::span<const Option> options;  // in the order --help lists them
    std::string_view notes = {};      // lines of --help after the options, each with its end
};

enum class Action { Play, Help, Version, Tool };

struct Invocation {
    // A setting, or the tool's value, as it was given.
    struct Given {
        std::string_view option;  // its long name
        std::string value;        // empty when it takes none
    };

    Action action = Action::Play;
    const Option* tool = nullptr;    // with Action::Tool: its row in the program's table
    std::vector<Given> given;        // in the order given
    std::vector<std::string> words;  // for a tool that takes them

    bool has(const Option& option) const;
    // Every value given to option, in order (-C a -C b: a, b).
    std::vector<std::string> values(const Option& option) const;
    // The last value given to option.
    std::optional<std::string> value(const Option& option) const;
};

struct ParseResult {
    Invocation invocation;
    std::string error;  // what was not understood, without the program's name; empty: none
};

// Reads the arguments after the program's name. Options come in any order and mix with
// words; "--" ends the options. --help and --version end the reading where they stand.
ParseResult parseArguments(const Program& program, std::span<const std::string_view> arguments);

// "usage: <program> ...", without its last line end; when the options do not fit in 80
// columns, the rest goes on the next lines, under the first option.
std::string usageLine(const Program& program);
// Every option with one line each, and the exit codes; ends with a line end.
std::string helpText(const Program& program);
// "<program> <version>" and the licence line; ends with a line end.
std::string versionText(const Program& program);

// Changes into each folder in turn. At the first that cannot be entered, writes
// "<program>: cannot use folder 'DIR': <reason>" on err and returns false.
bool enterDirectories(std::string_view program, std::span<const std::string> directories,
                      const tty::ErrorOutput& err);

// The name of the folder, in the user's data folder, that --user-folder keeps the files in.
inline constexpr std::string_view UserFolderName = "lasten-oppimisohjelmat";

// The per-user folder of the files: $XDG_DATA_HOME/lasten-oppimisohjelmat, where
// XDG_DATA_HOME counts only when it is an absolute path, and ~/.local/share otherwise.
// Empty when there is no home folder to put it in.
std::string userDataFolder();

// A class folder that several logins share can stand in for the user's own folder: the
// line "kansio=/PATH" in the settings file lasten-oppimisohjelmat/asetukset names it. The
// file is looked for in $XDG_CONFIG_HOME (by default ~/.config), then in each folder of
// $XDG_CONFIG_DIRS (by default /etc/xdg); the first found counts.
inline constexpr std::string_view SettingsFileName = "asetukset";
inline constexpr std::string_view FolderSettingKey = "kansio=";

// Changes into the class folder that the settings file names, when it names one: it must be
// an absolute path to a folder the user may read and write, or the error names the settings
// file. Otherwise makes the user's own folder and any missing folder above it, private to
// the user (mode 0700), and changes into it. On failure writes "<program>: cannot use
// folder 'DIR': <reason>" (or the class folder's error) on err and returns false. A folder
// that is already there is used as it is.
bool enterUserFolder(std::string_view program, const tty::ErrorOutput& err);

// Gives read the file at source ("-": standard input) and returns its exit code. A file
// that cannot be opened, or not read to its end, is said on err and gives ExitToolFailed.
int readInput(std::string_view program, const std::string& source, std::ostream& err,
              const std::function<int(std::istream& lines)>& read);

// The whole command line of main(argc, argv): parses it, answers --help and --version on
// standard output, enters the user's folder (--user-folder) and the -C folders, then runs
// the tool asked for or play. A usage error or a folder that cannot be entered gives
// ExitUsage before any terminal is opened; with --pause-on-error a game then waits for
// Enter first. Before anything else, descriptors 0-2 that are closed are opened onto
// /dev/null. Running out of memory outside the game's console is said on standard error
// and gives run-time error 203.
int run(const Program& program, int argc, const char* const* argv,
        const std::function<int(const Invocation&)>& play);

}  // namespace command_line
