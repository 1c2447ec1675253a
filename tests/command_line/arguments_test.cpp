// The option reader and its texts on option tables like the programs' own, argument lists
// in and invocations or errors out. The real programs' texts are checked in programs_test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_line/command_line.h"

namespace {

using command_line::Action;
using command_line::Invocation;
using command_line::Option;
using command_line::OptionKind;
using command_line::ParseResult;
using command_line::Program;

// Fills the tool field of the tool options in these tables. The tests compare parsed actions and
// texts and never start a tool, so the returned 0 reaches no expectation.
int noTool(const Invocation&, std::ostream&, std::ostream&) { return 0; }

// Without a valueName the option takes no value: '--list=all' is refused, and the usage shows it
// as a bare '--list'.
constexpr Option List{.longName = "list",
                      .help = "print the words of 'sanat', one per line",
                      .kind = OptionKind::Tool,
                      .tool = noTool};
// valueName and needs end up in different texts. FILE is shown in the usage and the help, while
// needs completes the error "option '--add' needs ...", so a change to either has to be carried
// into the expected strings below.
constexpr Option Add{.longName = "add",
                     .valueName = "FILE",
                     .needs = "a file (- for standard input)",
                     .help = "add each line of FILE as a word; - is standard input",
                     .kind = OptionKind::Tool,
                     .tool = noTool};
// Its words are expected in Invocation::words and not as the value of the option, and they may
// stand anywhere on the line. With no word at all the error is worded differently from that of
// '--add': "'--remove' needs at least one word".
constexpr Option Remove{.longName = "remove",
                        .valueName = "WORD...",
                        .needs = "at least one word",
                        .help = "remove each WORD from 'sanat'",
                        .kind = OptionKind::Tool,
                        .tool = noTool};

// A game with three tools, and a drill with one, as the programs describe themselves.
constexpr Option GameOptions[] = {
    command_line::DirectoryOption, command_line::QuietOption,  List, Add, Remove,
    command_line::HelpOption,      command_line::VersionOption};
// The notes must end in a newline, because the help goes straight on with "Exit status:" after
// them.
constexpr Program Game{.name = "wordguess",
                       .summary = "a word-guessing game whose words the players add themselves",
                       .playName = "game",
                       .options = GameOptions,
                       .notes =
                           "Several -C go each into the folder inside the last; a FILE is "
                           "read from there.\n"};
// The drill has a '--list' of its own and neither '--add' nor '--remove', so the same arguments
// can be right for the game and unknown here.
constexpr Option DrillOptions[] = {command_line::DirectoryOption,
                                   command_line::QuietOption,
                                   {.longName = "list",
                                    .help = "print each child's name, excellent results and bank",
                                    .kind = OptionKind::Tool,
                                    .tool = noTool},
                                   command_line::HelpOption,
                                   command_line::VersionOption};
// Of these fields the refusal cases print none: an error from the parser carries no program name.
// The name shows in the usage line and in the version text.
constexpr Program Drill{.name = "mathdrill",
                        .summary = "a drill",
                        .playName = "drill",
                        .options = DrillOptions,
                        .notes = "Several -C go each into the folder inside the last.\n"};

// The list begins after the program's own name, so an empty list is a start without options and
// gives "play".
ParseResult parse(const Program& program, const std::vector<std::string_view>& arguments) {
    return command_line::parseArguments(program, arguments);
}

// "play", "help", "version" or the tool's long name.
std::string actionOf(const Invocation& invocation) {
    // The tool pointer is followed for Action::Tool alone; an invocation for play, help or version
    // need not carry one.
    switch (invocation.action) {
        case Action::Play:
            return "play";
        case Action::Help:
            return "help";
        case Action::Version:
            return "version";
        case Action::Tool:
            return std::string(invocation.tool->longName);
    }
    // There is no default label, so a compiler that checks switches can point out an action
    // without a case. An empty string equals none of the expected names, so such a value fails the
    // comparison.
    return "";
}

// One command line that must be accepted and what the reader must make of it. The rows are filled
// by position, so a new field belongs at the end or in each row.
struct Accepted {
    std::vector<std::string_view> arguments;
    std::string action;
    // Kept in the order given, repeats included, since a later folder is looked up inside the
    // earlier one.
    std::vector<std::string> directories;
    bool quiet;
    // Empty when no '--add' was given. The test turns a missing value into "" as well, so a row
    // cannot tell the two apart.
    std::string addSource;
    std::vector<std::string> words;
};

TEST(CommandLine, ReadsEveryFormOfTheWordGamesOptions) {
    // In a cluster of short options, 'C' takes the rest as its value: '-qCx' is quiet with folder
    // "x", but '-Cq' is folder "q" and not quiet. The first '--' ends the options, so in '--remove
    // -- -q --list --' the last '--' is itself a word. In 'kissa --remove' the word comes first,
    // so it cannot be refused before the rest of the line is read. '-qh --bogus' keeps quiet
    // because the q was read before the h answered.
    const Accepted cases[] = {
        {{}, "play", {}, false, "", {}},
        {{"-q"}, "play", {}, true, "", {}},
        {{"--quiet"}, "play", {}, true, "", {}},
        {{"-C", "x"}, "play", {"x"}, false, "", {}},
        {{"-Cx"}, "play", {"x"}, false, "", {}},
        {{"--directory=x"}, "play", {"x"}, false, "", {}},
        {{"--directory", "x"}, "play", {"x"}, false, "", {}},
        {{"--directory="}, "play", {""}, false, "", {}},
        {{"-C", "a", "-Cb", "--directory=c"}, "play", {"a", "b", "c"}, false, "", {}},
        // A folder may look like an option: it is the value all the same.
        {{"-C", "-q"}, "play", {"-q"}, false, "", {}},
        {{"-qC", "x"}, "play", {"x"}, true, "", {}},
        {{"-qCx"}, "play", {"x"}, true, "", {}},
        {{"-Cq"}, "play", {"q"}, false, "", {}},
        {{"--list"}, "list", {}, false, "", {}},
        {{"--list", "--list"}, "list", {}, false, "", {}},
        {{"-q", "--list"}, "list", {}, true, "", {}},
        {{"--add", "words.txt"}, "add", {}, false, "words.txt", {}},
        {{"--add=words.txt"}, "add", {}, false, "words.txt", {}},
        {{"--add", "-"}, "add", {}, false, "-", {}},
        {{"--add", "--list"}, "add", {}, false, "--list", {}},
        {{"-C", "d", "--add", "w"}, "add", {"d"}, false, "w", {}},
        {{"--remove", "kissa"}, "remove", {}, false, "", {"kissa"}},
        {{"--remove", "kissa", "-C", "d", "koira"}, "remove", {"d"}, false, "", {"kissa", "koira"}},
        {{"kissa", "--remove"}, "remove", {}, false, "", {"kissa"}},
        {{"--remove", "a", "--remove", "b"}, "remove", {}, false, "", {"a", "b"}},
        {{"--remove", "--", "-q", "--list", "--"}, "remove", {}, false, "", {"-q", "--list", "--"}},
        {{"--remove", "-"}, "remove", {}, false, "", {"-"}},
        {{"--remove", "pöllö", "äiti"}, "remove", {}, false, "", {"pöllö", "äiti"}},
        {{"--"}, "play", {}, false, "", {}},
        // --help and --version answer at once, whatever comes after them.
        {{"--help"}, "help", {}, false, "", {}},
        {{"-h"}, "help", {}, false, "", {}},
        {{"-qh", "--bogus"}, "help", {}, true, "", {}},
        {{"--version", "-C"}, "version", {}, false, "", {}},
        {{"--list", "--version", "x"}, "version", {}, false, "", {}},
    };
    for (const Accepted& expected : cases) {
        std::string trace;
        // Brackets around each argument keep empty ones and those with spaces visible in a failure
        // message.
        for (std::string_view argument : expected.arguments)
            trace += " [" + std::string(argument) + "]";
        SCOPED_TRACE(trace);
        const ParseResult result = parse(Game, expected.arguments);
        // An ASSERT, since after a refusal the invocation has no promised content, and actionOf
        // might follow a tool pointer that was never set.
        ASSERT_EQ(result.error, "");
        const Invocation& got = result.invocation;
        EXPECT_EQ(actionOf(got), expected.action);
        EXPECT_EQ(got.values(command_line::DirectoryOption), expected.directories);
        EXPECT_EQ(got.has(command_line::QuietOption), expected.quiet);
        EXPECT_EQ(got.value(Add).value_or(""), expected.addSource);
        EXPECT_EQ(got.words, expected.words);
    }
}

// A line that must be refused, with the complete error text. The program is part of the row
// because some arguments are wrong for one table only.
struct Refused {
    const Program* program;
    std::vector<std::string_view> arguments;
    std::string error;
};

TEST(CommandLine, RefusesWhatItCannotUnderstandAndSaysWhy) {
    const Program* drill = &Drill;
    const Program* game = &Game;
    // The error names the option as it was typed, without its value: '--bogus=1' gives '--bogus',
    // and '-qx' gives '-x', the one letter that is unknown. Long names must match in full and in
    // case. Reading goes from left to right, so '--bogus --help' is refused although help follows,
    // and two tools are named in the order they were given.
    const Refused cases[] = {
        {drill, {"--bogus"}, "unknown option '--bogus'"},
        {drill, {"--bogus=1"}, "unknown option '--bogus'"},
        {drill, {"-x"}, "unknown option '-x'"},
        {drill, {"-qx"}, "unknown option '-x'"},
        {drill, {"---"}, "unknown option '---'"},
        {drill, {"--Quiet"}, "unknown option '--Quiet'"},
        {drill, {"--qui"}, "unknown option '--qui'"},
        {drill, {"--bogus", "--help"}, "unknown option '--bogus'"},
        // The drills keep no words.
        {drill, {"--add", "w"}, "unknown option '--add'"},
        {drill, {"--remove", "Anna"}, "unknown option '--remove'"},
        {drill, {"Anna"}, "unexpected argument 'Anna'"},
        {drill, {"-"}, "unexpected argument '-'"},
        {drill, {"--list", "Anna"}, "unexpected argument 'Anna'"},
        {drill, {"-C"}, "option '-C' needs a folder"},
        {drill, {"-q", "--directory"}, "option '--directory' needs a folder"},
        {drill, {"--quiet=yes"}, "option '--quiet' takes no value"},
        {drill, {"--list=all"}, "option '--list' takes no value"},
        {drill, {"--help=me"}, "option '--help' takes no value"},
        {game, {"--add"}, "option '--add' needs a file (- for standard input)"},
        {game, {"--add", "a", "--add", "b"}, "only one '--add' at a time"},
        {game, {"--remove"}, "'--remove' needs at least one word"},
        {game, {"--remove", "--"}, "'--remove' needs at least one word"},
        {game, {"--list", "--add", "w"}, "'--list' and '--add' cannot be used together"},
        {game, {"--add", "w", "--remove", "x"}, "'--add' and '--remove' cannot be used together"},
        {game, {"--remove", "x", "--list"}, "'--remove' and '--list' cannot be used together"},
        {game, {"--add", "w", "extra"}, "unexpected argument 'extra'"},
        {game, {"--", "--list"}, "unexpected argument '--list'"},
    };
    for (const Refused& expected : cases) {
        std::string trace = std::string(expected.program->name) + ":";
        for (std::string_view argument : expected.arguments)
            trace += " [" + std::string(argument) + "]";
        SCOPED_TRACE(trace);
        // Only the error is compared; what the invocation holds after a refusal is left open.
        EXPECT_EQ(parse(*expected.program, expected.arguments).error, expected.error);
    }
}

// Settings that only have a long name, with a value and without, beside a tool.
constexpr Option Since{.longName = "since",
                       .valueName = "DATE",
                       .needs = "a date",
                       .help = "only what was done from DATE on"};
// No kind is named here or in Since, so Option's default applies. The usage is expected to show
// both in brackets of their own, ahead of the tools.
constexpr Option Plain{.longName = "plain", .help = "no colours"};
// Quiet stands after Since on purpose of the comparison: the help follows this order, while the
// usage gathers the short switches into '[-hq]' at the front.
constexpr Option MoreOptions[] = {command_line::DirectoryOption, Plain, Since,
                                  command_line::QuietOption,     List,  command_line::HelpOption,
                                  command_line::VersionOption};
// It has no notes, so its help shows that the exit status then follows the blank line under the
// options directly.
constexpr Program More{.name = "more",
                       .summary = "a program of every kind of option",
                       .playName = "show",
                       .options = MoreOptions};

TEST(CommandLine, UsageNamesEveryOptionWithinEightyColumns) {
    // Static, because a constexpr Program that refers to an option array needs that array at a
    // fixed address. With '--version' as its one option the usage stays bare, as the usage does
    // not mention it.
    static constexpr Option NoOptions[] = {command_line::VersionOption};
    static constexpr Program Bare{.name = "bare", .options = NoOptions};
    // Long enough to force a break: in brackets it takes 37 columns. "usage: wrapped [-C DIR]" is
    // 23, the first copy brings the line to 61, and the second would make it 99. That one moves
    // down, indented by 15, and with the tools after it the second line ends at 74.
    static constexpr Option LongName{.longName = "a-setting-with-a-rather-long-name"};
    static constexpr Option Wide[] = {command_line::DirectoryOption, LongName, LongName, List, Add};
    static constexpr Program Wrapped{.name = "wrapped", .options = Wide};
    const struct {
        const Program* program;
        std::string usage;
    } cases[] = {
        {&Drill, "usage: mathdrill [-hq] [-C DIR] [--list]"},
        {&Game, "usage: wordguess [-hq] [-C DIR] [--list | --add FILE | --remove WORD...]"},
        {&More, "usage: more [-hq] [-C DIR] [--plain] [--since DATE] [--list]"},
        {&Bare, "usage: bare"},
        // What does not fit goes on under the first option, a part never split.
        {&Wrapped,
         "usage: wrapped [-C DIR] [--a-setting-with-a-rather-long-name]\n"
         "               [--a-setting-with-a-rather-long-name] [--list | --add FILE]"},
    };
    for (const auto& c : cases) EXPECT_EQ(command_line::usageLine(*c.program), c.usage);
}

TEST(CommandLine, SettingsAreKeptForTheProgramToRead) {
    EXPECT_EQ(parse(More, {"--since"}).error, "option '--since' needs a date");
    // A setting may be repeated and may stand beside a tool, whereas a second '--add' is an error.
    const ParseResult given = parse(More, {"--plain", "--since=2026-01-05", "--list", "--plain"});
    EXPECT_EQ(given.error, "");
    EXPECT_TRUE(given.invocation.has(Plain));
    EXPECT_EQ(given.invocation.value(Since), "2026-01-05");
    EXPECT_FALSE(given.invocation.has(command_line::QuietOption));
    // An option that was not given has no value at all, which differs from an empty one such as
    // '--directory=' leaves.
    EXPECT_EQ(given.invocation.value(command_line::QuietOption), std::nullopt);
}

TEST(CommandLine, HelpGivesEachOptionOneLineInTheOrderOfTheTable) {
    // The descriptions start after 27 characters: the longest left part, '-C DIR, --directory=DIR'
    // with its indent, is 25 wide and two spaces follow. Options without a short letter are
    // indented by six so that the long names line up with '--quiet'.
    const std::string expected =
        "more: a program of every kind of option.\n"
        "usage: more [-hq] [-C DIR] [--plain] [--since DATE] [--list]\n"
        "\n"
        "Without options the show starts in the terminal.\n"
        "\n"
        "  -C DIR, --directory=DIR  keep and look for the files in DIR\n"
        "      --plain              no colours\n"
        "      --since DATE         only what was done from DATE on\n"
        "  -q, --quiet              no sound at all; tunes keep their timing as silence\n"
        "      --list               print the words of 'sanat', one per line\n"
        "  -h, --help               print this help and exit\n"
        "      --version            print the version and exit\n"
        "\n"
        "Exit status: 0 when all went well, 1 when a tool could not do all it was asked,\n"
        "2 for options that are not understood or a folder that cannot be used.\n"
        "The show's own exit codes are in the manual page more(6).\n";
    EXPECT_EQ(command_line::helpText(More), expected);
    // A word tool's words, and the notes under the options.
    const std::string game = command_line::helpText(Game);
    // The newlines at both ends make this match a whole line, indent and padding included.
    EXPECT_NE(game.find("\n      --remove WORD...     remove each WORD from 'sanat'\n"),
              std::string::npos);
    // Checks the joints as well: a blank line before the notes, and none between them and the exit
    // status.
    EXPECT_NE(game.find("\n\nSeveral -C go each into the folder inside the last; a FILE is read "
                        "from there.\nExit status:"),
              std::string::npos);
}

TEST(CommandLine, VersionNamesTheProgramAndTheLicence) {
    // The version number is also written out in programs_test; both places have to change
    // together.
    EXPECT_EQ(command_line::versionText(Drill), "mathdrill 1.0.0\nMIT licence\n");
}

}  // namespace
