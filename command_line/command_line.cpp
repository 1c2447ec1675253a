// The command line of the three programs: an option table, the texts built from it, and
// the run that applies -C before anything else touches a file or the terminal.
#include "command_line/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace command_line {
namespace {

enum class OptionKind { Help, Version, Quiet, Directory, List, Add, Remove };

struct OptionEntry {
    OptionKind kind;
    std::string_view longName;   // after "--"
    char shortName;              // '\0' when there is none
    std::string_view valueName;  // empty when the option takes no value
    bool vocabularyOnly;
};

// Every option of every program; the word tools belong to the word game alone.
constexpr OptionEntry Options[] = {
    {OptionKind::Directory, "directory", 'C', "DIR", false},
    {OptionKind::Quiet, "quiet", 'q', "", false},
    {OptionKind::List, "list", '\0', "", false},
    {OptionKind::Add, "add", '\0', "FILE", true},
    {OptionKind::Remove, "remove", '\0', "", true},
    {OptionKind::Help, "help", 'h', "", false},
    {OptionKind::Version, "version", '\0', "", false},
};

bool offers(const ProgramDescription& program, const OptionEntry& option) {
    return !option.vocabularyOnly || program.files == DataFiles::Vocabulary;
}

const OptionEntry* findLong(const ProgramDescription& program, std::string_view name) {
    for (const OptionEntry& option : Options) {
        if (option.longName == name && offers(program, option)) return &option;
    }
    return nullptr;
}

const OptionEntry* findShort(const ProgramDescription& program, char name) {
    for (const OptionEntry& option : Options) {
        if (option.shortName != '\0' && option.shortName == name && offers(program, option)) {
            return &option;
        }
    }
    return nullptr;
}

std::string inQuotes(std::string_view text) {
    // Built by appending: g++ 12 at -O3 sees a false overlap in "'" + string.
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

// The help line of each option, after its names.
std::string_view optionHelp(const ProgramDescription& program, OptionKind kind) {
    const bool drill = program.files == DataFiles::PlayerRecords;
    switch (kind) {
        case OptionKind::Directory:
            return "keep and look for the files in DIR";
        case OptionKind::Quiet:
            return "no sound at all; tunes keep their timing as silence";
        case OptionKind::List:
            return drill ? "print each child's name, excellent results and bank"
                         : "print the words of 'sanat', one per line";
        case OptionKind::Add:
            return "add each line of FILE as a word; - is standard input";
        case OptionKind::Remove:
            return "remove each WORD from 'sanat'";
        case OptionKind::Help:
            return "print this help and exit";
        case OptionKind::Version:
            return "print the version and exit";
    }
    return "";
}

std::string_view toolName(Action action) {
    switch (action) {
        case Action::List:
            return "--list";
        case Action::Add:
            return "--add";
        case Action::Remove:
            return "--remove";
        default:
            return "";
    }
}

// Reads the arguments one by one; the first error ends the reading.
class ArgumentReader {
public:
    ArgumentReader(const ProgramDescription& program, std::span<const std::string_view> arguments)
        : program_(program), arguments_(arguments) {}

    ParseResult read() {
        bool optionsEnded = false;
        for (next_ = 0; next_ < arguments_.size() && !done();) {
            const std::string_view argument = arguments_[next_++];
            if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
                operands_.emplace_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                readLong(argument.substr(2));
            } else {
                readShortCluster(argument.substr(1));
            }
        }
        if (result_.error.empty() && !stopped_) checkOperands();
        return std::move(result_);
    }

private:
    bool done() const { return stopped_ || !result_.error.empty(); }

    void readLong(std::string_view text) {
        const std::size_t equals = text.find('=');
        const std::string_view name = text.substr(0, equals);
        const OptionEntry* option = findLong(program_, name);
        if (option == nullptr) {
            result_.error = "unknown option " + inQuotes("--" + std::string(name));
            return;
        }
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
            if (option->valueName.empty()) {
                result_.error = "option " + inQuotes("--" + std::string(name)) + " takes no value";
                return;
            }
            value = text.substr(equals + 1);
        } else if (!option->valueName.empty()) {
            value = nextArgument();
            if (!value) {
                result_.error = missingValue("--" + std::string(name), *option);
                return;
            }
        }
        apply(*option, "--" + std::string(name), value.value_or(""));
    }

    // "-qC DIR", "-CDIR": options without a value bundle, and one with a value takes the
    // rest of the argument, or the next argument when nothing is left.
    void readShortCluster(std::string_view cluster) {
        for (std::size_t at = 0; at < cluster.size() && !done(); ++at) {
            const std::string name = std::string("-") + cluster[at];
            const OptionEntry* option = findShort(program_, cluster[at]);
            if (option == nullptr) {
                result_.error = "unknown option " + inQuotes(name);
                return;
            }
            if (option->valueName.empty()) {
                apply(*option, name, "");
                continue;
            }
            std::optional<std::string_view> value;
            if (at + 1 < cluster.size()) {
                value = cluster.substr(at + 1);
            } else {
                value = nextArgument();
            }
            if (!value) {
                result_.error = missingValue(name, *option);
                return;
            }
            apply(*option, name, *value);
            return;
        }
    }

    std::optional<std::string_view> nextArgument() {
        if (next_ >= arguments_.size()) return std::nullopt;
        return arguments_[next_++];
    }

    static std::string missingValue(const std::string& name, const OptionEntry& option) {
        if (option.kind == OptionKind::Directory)
            return "option " + inQuotes(name) + " needs a folder";
        return "option " + inQuotes(name) + " needs a file (- for standard input)";
    }

    void apply(const OptionEntry& option, const std::string& name, std::string_view value) {
        Invocation& invocation = result_.invocation;
        switch (option.kind) {
            case OptionKind::Help:
            case OptionKind::Version:
                // Like any getopt program: the help or version is the answer, whatever follows.
                invocation.action =
                    option.kind == OptionKind::Help ? Action::Help : Action::Version;
                stopped_ = true;
                return;
            case OptionKind::Quiet:
                invocation.quiet = true;
                return;
            case OptionKind::Directory:
                invocation.directories.emplace_back(value);
                return;
            case OptionKind::List:
                chooseTool(Action::List, name);
                return;
            case OptionKind::Remove:
                chooseTool(Action::Remove, name);
                return;
            case OptionKind::Add:
                if (invocation.action == Action::Add) {
                    result_.error = "only one " + inQuotes(name) + " at a time";
                    return;
                }
                chooseTool(Action::Add, name);
                invocation.addSource = value;
                return;
        }
    }

    // One tool per run; naming the same one again changes nothing.
    void chooseTool(Action tool, const std::string& name) {
        Invocation& invocation = result_.invocation;
        if (invocation.action != Action::Play && invocation.action != tool) {
            result_.error = inQuotes(std::string(toolName(invocation.action))) + " and " +
                            inQuotes(name) + " cannot be used together";
            return;
        }
        invocation.action = tool;
    }

    void checkOperands() {
        Invocation& invocation = result_.invocation;
        if (invocation.action == Action::Remove) {
            if (operands_.empty()) result_.error = "'--remove' needs at least one word";
            invocation.words = std::move(operands_);
        } else if (!operands_.empty()) {
            result_.error = "unexpected argument " + inQuotes(operands_.front());
        }
    }

    const ProgramDescription& program_;
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
    std::vector<std::string> operands_;
    bool stopped_ = false;
    ParseResult result_;
};

// Sends what is buffered for standard output; a full disk or a closed pipe behind it is a
// failure the caller must hear of.
int flushOutput(const ProgramDescription& program, int exitCode) {
    errno = 0;
    std::cout.flush();
    if (std::cout) return exitCode;
    std::cerr << program.name << ": cannot write the output";
    if (errno != 0) std::cerr << ": " << std::strerror(errno);
    std::cerr << '\n';
    return ExitToolFailed;
}

int addFrom(const ProgramDescription& program, const std::string& source, const Actions& actions) {
    if (source == "-") return actions.add(std::cin, std::cerr);
    std::ifstream file(source, std::ios::binary);
    int reason = errno;
    std::error_code ignored;
    if (file && std::filesystem::is_directory(source, ignored)) reason = EISDIR;
    if (!file || reason == EISDIR) {
        std::cerr << program.name << ": cannot read " << inQuotes(source) << ": "
                  << std::strerror(reason) << '\n';
        return ExitToolFailed;
    }
    const int exitCode = actions.add(file, std::cerr);
    if (file.bad()) {
        std::cerr << program.name << ": could not read all of " << inQuotes(source) << '\n';
        return ExitToolFailed;
    }
    return exitCode;
}

}  // namespace

ParseResult parseArguments(const ProgramDescription& program,
                           std::span<const std::string_view> arguments) {
    return ArgumentReader(program, arguments).read();
}

std::string usageLine(const ProgramDescription& program) {
    std::string line = "usage: " + std::string(program.name) + " [-hq] [-C DIR]";
    line += program.files == DataFiles::Vocabulary ? " [--list | --add FILE | --remove WORD...]"
                                                   : " [--list]";
    return line;
}

std::string helpText(const ProgramDescription& program) {
    std::string text = std::string(program.name) + ": " + std::string(program.summary) + ".\n";
    text += usageLine(program) + "\n\n";
    text += "Without options the ";
    text += program.files == DataFiles::Vocabulary ? "game" : "drill";
    text += " starts in the terminal.\n\n";
    constexpr std::size_t NameColumn = 27;
    for (const OptionEntry& option : Options) {
        if (!offers(program, option)) continue;
        std::string names = "  ";
        names += option.shortName != '\0' ? std::string("-") + option.shortName + ", " : "    ";
        names += "--" + std::string(option.longName);
        if (option.kind == OptionKind::Directory) {
            names = "  -C DIR, --directory=DIR";
        } else if (option.kind == OptionKind::Remove) {
            names += " WORD...";
        } else if (!option.valueName.empty()) {
            names += " " + std::string(option.valueName);
        }
        names.resize(std::max(names.size() + 1, NameColumn), ' ');
        text += names + std::string(optionHelp(program, option.kind)) + "\n";
    }
    text +=
        program.files == DataFiles::Vocabulary
            ? "\nSeveral -C go each into the folder inside the last; a FILE is read from there.\n"
            : "\nSeveral -C go each into the folder inside the last.\n";
    text +=
        "Exit status: 0 when all went well, 1 when a tool could not do all it was asked,\n"
        "2 for options that are not understood or a folder that cannot be used.\n";
    text += "The " + std::string(program.files == DataFiles::Vocabulary ? "game" : "drill") +
            "'s own exit codes are in the manual page " + std::string(program.name) + "(6).\n";
    return text;
}

std::string versionText(const ProgramDescription& program) {
    return std::string(program.name) + " " + LEARNING_VERSION + "\nMIT licence\n";
}

bool enterDirectories(const ProgramDescription& program, std::span<const std::string> directories,
                      std::ostream& err) {
    for (const std::string& directory : directories) {
        if (::chdir(directory.c_str()) != 0) {
            err << program.name << ": cannot use folder " << inQuotes(directory) << ": "
                << std::strerror(errno) << '\n';
            return false;
        }
    }
    return true;
}

int run(const ProgramDescription& program, int argc, const char* const* argv,
        const Actions& actions) {
    std::vector<std::string_view> arguments;
    for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
    const ParseResult parsed = parseArguments(program, arguments);
    if (!parsed.error.empty()) {
        std::cerr << program.name << ": " << parsed.error << '\n' << usageLine(program) << '\n';
        return ExitUsage;
    }
    const Invocation& invocation = parsed.invocation;
    switch (invocation.action) {
        case Action::Help:
            std::cout << helpText(program);
            return flushOutput(program, 0);
        case Action::Version:
            std::cout << versionText(program);
            return flushOutput(program, 0);
        default:
            break;
    }
    if (!enterDirectories(program, invocation.directories, std::cerr)) return ExitUsage;
    switch (invocation.action) {
        case Action::List:
            return flushOutput(program, actions.list(std::cout, std::cerr));
        case Action::Add:
            return addFrom(program, invocation.addSource, actions);
        case Action::Remove:
            return flushOutput(program, actions.remove(invocation.words, std::cout, std::cerr));
        default:
            return actions.play(invocation);
    }
}

}  // namespace command_line
