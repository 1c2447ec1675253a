// The option reader and its texts, argument lists in and invocations or errors out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_line/command_line.h"

namespace {

using command_line::Action;
using command_line::Invocation;
using command_line::ParseResult;
using command_line::ProgramDescription;

ParseResult parse(const ProgramDescription& program,
                  const std::vector<std::string_view>& arguments) {
    return command_line::parseArguments(program, arguments);
}

struct Accepted {
    std::vector<std::string_view> arguments;
    Action action;
    std::vector<std::string> directories;
    bool quiet;
    std::string addSource;
    std::vector<std::string> words;
};

TEST(CommandLine, ReadsEveryFormOfTheWordGamesOptions) {
    const Accepted cases[] = {
        {{}, Action::Play, {}, false, "", {}},
        {{"-q"}, Action::Play, {}, true, "", {}},
        {{"--quiet"}, Action::Play, {}, true, "", {}},
        {{"-C", "x"}, Action::Play, {"x"}, false, "", {}},
        {{"-Cx"}, Action::Play, {"x"}, false, "", {}},
        {{"--directory=x"}, Action::Play, {"x"}, false, "", {}},
        {{"--directory", "x"}, Action::Play, {"x"}, false, "", {}},
        {{"--directory="}, Action::Play, {""}, false, "", {}},
        {{"-C", "a", "-Cb", "--directory=c"}, Action::Play, {"a", "b", "c"}, false, "", {}},
        // A folder may look like an option: it is the value all the same.
        {{"-C", "-q"}, Action::Play, {"-q"}, false, "", {}},
        {{"-qC", "x"}, Action::Play, {"x"}, true, "", {}},
        {{"-qCx"}, Action::Play, {"x"}, true, "", {}},
        {{"-Cq"}, Action::Play, {"q"}, false, "", {}},
        {{"--list"}, Action::List, {}, false, "", {}},
        {{"--list", "--list"}, Action::List, {}, false, "", {}},
        {{"-q", "--list"}, Action::List, {}, true, "", {}},
        {{"--add", "words.txt"}, Action::Add, {}, false, "words.txt", {}},
        {{"--add=words.txt"}, Action::Add, {}, false, "words.txt", {}},
        {{"--add", "-"}, Action::Add, {}, false, "-", {}},
        {{"--add", "--list"}, Action::Add, {}, false, "--list", {}},
        {{"-C", "d", "--add", "w"}, Action::Add, {"d"}, false, "w", {}},
        {{"--remove", "kissa"}, Action::Remove, {}, false, "", {"kissa"}},
        {{"--remove", "kissa", "-C", "d", "koira"},
         Action::Remove,
         {"d"},
         false,
         "",
         {"kissa", "koira"}},
        {{"kissa", "--remove"}, Action::Remove, {}, false, "", {"kissa"}},
        {{"--remove", "a", "--remove", "b"}, Action::Remove, {}, false, "", {"a", "b"}},
        {{"--remove", "--", "-q", "--list", "--"},
         Action::Remove,
         {},
         false,
         "",
         {"-q", "--list", "--"}},
        {{"--remove", "-"}, Action::Remove, {}, false, "", {"-"}},
        {{"--remove", "pöllö", "äiti"}, Action::Remove, {}, false, "", {"pöllö", "äiti"}},
        {{"--"}, Action::Play, {}, false, "", {}},
        // --help and --version answer at once, whatever comes after them.
        {{"--help"}, Action::Help, {}, false, "", {}},
        {{"-h"}, Action::Help, {}, false, "", {}},
        {{"-qh", "--bogus"}, Action::Help, {}, true, "", {}},
        {{"--version", "-C"}, Action::Version, {}, false, "", {}},
        {{"--list", "--version", "x"}, Action::Version, {}, false, "", {}},
    };
    for (const Accepted& expected : cases) {
        std::string trace;
        for (std::string_view argument : expected.arguments)
            trace += " [" + std::string(argument) + "]";
        SCOPED_TRACE(trace);
        const ParseResult result = parse(command_line::Wordguess, expected.arguments);
        ASSERT_EQ(result.error, "");
        const Invocation& got = result.invocation;
        EXPECT_EQ(got.action, expected.action);
        EXPECT_EQ(got.directories, expected.directories);
        EXPECT_EQ(got.quiet, expected.quiet);
        EXPECT_EQ(got.addSource, expected.addSource);
        EXPECT_EQ(got.words, expected.words);
    }
}

struct Refused {
    const ProgramDescription* program;
    std::vector<std::string_view> arguments;
    std::string error;
};

TEST(CommandLine, RefusesWhatItCannotUnderstandAndSaysWhy) {
    const ProgramDescription* drill = &command_line::Mathdrill;
    const ProgramDescription* game = &command_line::Wordguess;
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
        EXPECT_EQ(parse(*expected.program, expected.arguments).error, expected.error);
    }
}

TEST(CommandLine, UsageIsOneLineThatNamesEveryOption) {
    EXPECT_EQ(command_line::usageLine(command_line::Mathdrill),
              "usage: mathdrill [-hq] [-C DIR] [--list]");
    EXPECT_EQ(command_line::usageLine(command_line::MathdrillFi),
              "usage: mathdrill-fi [-hq] [-C DIR] [--list]");
    EXPECT_EQ(command_line::usageLine(command_line::Wordguess),
              "usage: wordguess [-hq] [-C DIR] [--list | --add FILE | --remove WORD...]");
}

TEST(CommandLine, HelpGivesEachOptionOneLineThatFitsTheTerminal) {
    const std::string expected =
        "wordguess: a word-guessing game whose words the players add themselves.\n"
        "usage: wordguess [-hq] [-C DIR] [--list | --add FILE | --remove WORD...]\n"
        "\n"
        "Without options the game starts in the terminal.\n"
        "\n"
        "  -C DIR, --directory=DIR  keep and look for the files in DIR\n"
        "  -q, --quiet              no sound at all; tunes keep their timing as silence\n"
        "      --list               print the words of 'sanat', one per line\n"
        "      --add FILE           add each line of FILE as a word; - is standard input\n"
        "      --remove WORD...     remove each WORD from 'sanat'\n"
        "  -h, --help               print this help and exit\n"
        "      --version            print the version and exit\n"
        "\n"
        "Several -C go each into the folder inside the last; a FILE is read from there.\n"
        "Exit status: 0 when all went well, 1 when a tool could not do all it was asked,\n"
        "2 for options that are not understood or a folder that cannot be used.\n"
        "The game's own exit codes are in the manual page wordguess(6).\n";
    EXPECT_EQ(command_line::helpText(command_line::Wordguess), expected);

    for (const ProgramDescription* program :
         {&command_line::Mathdrill, &command_line::MathdrillFi}) {
        SCOPED_TRACE(program->name);
        const std::string help = command_line::helpText(*program);
        EXPECT_NE(help.find("\n      --list               print each child's name, excellent "
                            "results and bank\n"),
                  std::string::npos);
        EXPECT_EQ(help.find("--add"), std::string::npos);
        EXPECT_EQ(help.find("--remove"), std::string::npos);
    }
    for (const ProgramDescription* program :
         {&command_line::Mathdrill, &command_line::MathdrillFi, &command_line::Wordguess}) {
        std::istringstream lines(command_line::helpText(*program));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

TEST(CommandLine, VersionNamesTheProgramAndTheLicence) {
    EXPECT_EQ(command_line::versionText(command_line::MathdrillFi),
              "mathdrill-fi 1.0.0\nMIT licence\n");
}

}  // namespace
