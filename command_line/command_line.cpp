// The command line from a program's option table: the reader, the texts built from the same
// rows, and the run that applies -C before anything else touches a file or the terminal.
#include "command_line/command_line.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <streambuf>
#include <vector>

#include "tty/tty.h"

namespace command_line {
namespace {

// Names match exactly, so an abbreviation such as "--dir" for "--directory" is unknown. The
// pointer returned leads into the program's own option table, and chooseTool() relies on that when
// it compares tools by address.
const Option* findLong(const Program& program, std::string_view name) {
    for (const Option& option : program.options) {
        if (option.longName == name) return &option;
    }
    return nullptr;
}

const Option* findShort(const Program& program, char name) {
    for (const Option& option : program.options) {
        // A '\0' short name marks an option that has only a long one; without the first test a
        // '\0' in a cluster would match such an option.
        if (option.shortName != '\0' && option.shortName == name) return &option;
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

std::string longForm(const Option& option) { return "--" + std::string(option.longName); }

// Reads the arguments one by one; the first error ends the reading.
class ArgumentReader {
public:
    ArgumentReader(const Program& program, std::span<const std::string_view> arguments)
        : program_(program), arguments_(arguments) {}

    // Each argument is counted as read before it is handled, so nextArgument() hands out the one
    // after it. An error or an answered help or version ends the loop through done(). The result
    // is moved out, so a reader can be read once.
    ParseResult read() {
        bool optionsEnded = false;
        for (next_ = 0; next_ < arguments_.size() && !done();) {
            const std::string_view argument = arguments_[next_++];
            // A lone "-" is a word, since readInput() takes it for standard input. An empty
            // argument is a word too, and so is everything after "--", dashes or not.
            if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
                words_.emplace_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                readLong(argument.substr(2));
            } else {
                readShortCluster(argument.substr(1));
            }
        }
        // Words are judged only when all options are known, because the tool they belong to may
        // come after them: "WORD --remove" is as good as "--remove WORD". When help or version has
        // stopped the reading, stray words are not complained about.
        if (result_.error.empty() && !stopped_) checkWords();
        return std::move(result_);
    }

private:
    bool done() const { return stopped_ || !result_.error.empty(); }

    void readLong(std::string_view text) {
        const std::size_t equals = text.find('=');
        // Without '=' the position is npos and the name is the whole text. Only the first '='
        // splits: "directory=a=b" gives the name "directory" and the value "a=b".
        const std::string_view name = text.substr(0, equals);
        const Option* option = findLong(program_, name);
        if (option == nullptr) {
            result_.error = "unknown option " + inQuotes("--" + std::string(name));
            return;
        }
        // Optional, so that "--directory=" with an empty value stays distinct from "--directory"
        // with no value at all; only the second looks at the next argument or reports an error.
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
            if (!option->takesValue()) {
                result_.error = "option " + inQuotes("--" + std::string(name)) + " takes no value";
                return;
            }
            value = text.substr(equals + 1);
        } else if (option->takesValue()) {
            // The next argument is taken as it stands, even if it begins with a dash: "--directory
            // -q" asks for a folder named "-q".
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
        // done() is asked after each letter, so a help letter or an error from apply() leaves the
        // rest of the cluster unread.
        for (std::size_t at = 0; at < cluster.size() && !done(); ++at) {
            const std::string name = std::string("-") + cluster[at];
            const Option* option = findShort(program_, cluster[at]);
            if (option == nullptr) {
                result_.error = "unknown option " + inQuotes(name);
                return;
            }
            if (!option->takesValue()) {
                apply(*option, name, "");
                continue;
            }
            std::optional<std::string_view> value;
            // In "-qC DIR" the C stands last, at 1 of 2 letters, so the value is the next
            // argument. In "-CDIR" it stands at 0 and the value is "DIR". An '=' is not skipped
            // here: "-C=DIR" means the folder "=DIR".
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
            // The value has used up the cluster, so no letters are left to read as options.
            return;
        }
    }

    // Moving next_ on keeps read() from seeing the value again as a word or an option.
    std::optional<std::string_view> nextArgument() {
        if (next_ >= arguments_.size()) return std::nullopt;
        return arguments_[next_++];
    }

    static std::string missingValue(const std::string& name, const Option& option) {
        return "option " + inQuotes(name) + " needs " + std::string(option.needs);
    }

    // `name` is the option as it was typed, for the messages; what is recorded goes under the long
    // name, so that "-C" and "--directory" count as the same option.
    void apply(const Option& option, const std::string& name, std::string_view value) {
        Invocation& invocation = result_.invocation;
        switch (option.kind) {
            case OptionKind::Help:
            case OptionKind::Version:
                // Like any getopt program: the help or version is the answer, whatever follows.
                invocation.action =
                    option.kind == OptionKind::Help ? Action::Help : Action::Version;
                stopped_ = true;
                return;
            case OptionKind::Setting:
                // Repeats are all kept, in the order given. Whether they add up or the last one
                // wins is decided by the caller, through values() or value().
                invocation.given.push_back({option.longName, std::string(value)});
                return;
            case OptionKind::Tool:
                // A tool's value names what it works on: one at a time.
                if (option.takesValue() && invocation.tool == &option) {
                    result_.error = "only one " + inQuotes(name) + " at a time";
                    return;
                }
                chooseTool(option, name);
                // chooseTool() may just have refused the option because another tool was chosen
                // earlier; then its value is not recorded.
                if (option.takesValue() && result_.error.empty()) {
                    invocation.given.push_back({option.longName, std::string(value)});
                }
                return;
        }
    }

    // One tool per run; naming the same one again changes nothing.
    void chooseTool(const Option& tool, const std::string& name) {
        Invocation& invocation = result_.invocation;
        // Comparing addresses is enough, since both pointers come from the same option table. The
        // message shows the earlier tool by its long name and the later one as typed.
        if (invocation.tool != nullptr && invocation.tool != &tool) {
            result_.error = inQuotes(longForm(*invocation.tool)) + " and " + inQuotes(name) +
                            " cannot be used together";
            return;
        }
        // The action and the tool are set together, so run() can use the tool pointer without a
        // test when the action is Tool.
        invocation.action = Action::Tool;
        invocation.tool = &tool;
    }

    void checkWords() {
        Invocation& invocation = result_.invocation;
        // Only a tool that takes words may have them, and it must have at least one. In every
        // other case, a plain start included, the first word is reported as unexpected.
        if (invocation.tool != nullptr && invocation.tool->takesWords()) {
            if (words_.empty()) {
                result_.error = inQuotes(longForm(*invocation.tool)) + " needs " +
                                std::string(invocation.tool->needs);
            }
            invocation.words = std::move(words_);
        } else if (!words_.empty()) {
            result_.error = "unexpected argument " + inQuotes(words_.front());
        }
    }

    // Held by reference, and the argument span does not own its elements either: both must outlive
    // the reader. The result keeps a pointer to the chosen tool, so the program's options must
    // outlive the result too.
    const Program& program_;
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
    std::vector<std::string> words_;
    bool stopped_ = false;
    ParseResult result_;
};

// Standard output as the tools and the help write it: buffered, and the reason of the first
// write that failed kept, however early in the output it came, for the message at the end.
class StandardOutput : public std::streambuf {
public:
    StandardOutput() { resetBuffer(); }
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // The errno of the first write that failed, or 0.
    int failure() const { return failure_; }

protected:
    // Called when the buffer is full: the buffer is written out first, then the character that
    // found no room becomes the first of the next load. Returning eof makes the stream set its
    // badbit, so later output is dropped.
    int_type overflow(int_type character) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(character);
            pbump(1);
        }
        // Gives a value other than eof even when eof was passed in, which asks for room without
        // storing a character; a plain return would then read as a failure.
        return traits_type::not_eof(character);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    void resetBuffer() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    bool drain() {
        const char* next = pbase();
        while (next < pptr()) {
            // write() may take fewer bytes than offered, for instance into a pipe, so the loop
            // goes on from where it stopped.
            const ssize_t put = ::write(STDOUT_FILENO, next, static_cast<std::size_t>(pptr() - next));
            if (put < 0 && errno == EINTR) continue;
            // A result of 0 sets no errno and would repeat without end, so it counts as an
            // input/output error.
            if (put <= 0) {
                if (failure_ == 0) failure_ = put < 0 ? errno : EIO;
                // The unsent bytes are given up; the buffer must have room again for whatever is
                // still written.
                resetBuffer();
                return false;
            }
            next += put;
        }
        resetBuffer();
        // One failure is final: even if a later write succeeds, the output has a gap, and the
        // stream must not look whole.
        return failure_ == 0;
    }

    // No destructor writes this out. What is still in the buffer when the object goes is lost,
    // which is why run() ends each use of it in flushOutput().
    std::array<char, 4096> buffer_{};
    int failure_ = 0;
};

// Sends what is buffered for standard output; a full disk or a closed output behind it is
// a failure the caller must hear of, with its reason.
int flushOutput(std::string_view program, std::ostream& out, const StandardOutput& output,
                int exitCode) {
    out.flush();
    if (output.failure() == 0 && out) return exitCode;
    std::ostream& err = tty::standardError();
    err << program << ": cannot write the output";
    if (output.failure() != 0) err << ": " << std::strerror(output.failure());
    err << '\n';
    return ExitToolFailed;
}

// "-C DIR, --directory=DIR", "-q, --quiet", "--add FILE", "--remove WORD...".
std::string optionNames(const Option& option) {
    // Built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) on "literal" + string.
    std::string names;
    if (option.shortName != '\0') {
        names.append("-").append(1, option.shortName);
        if (option.takesValue()) names.append(" ").append(option.valueName);
        names.append(", ").append(longForm(option));
        if (option.takesValue()) names.append("=").append(option.valueName);
        return names;
    }
    names = longForm(option);
    if (!option.valueName.empty()) names.append(" ").append(option.valueName);
    return names;
}

}  // namespace

// Options are compared by long name, not by address, so a shared constant such as DirectoryOption
// finds what was recorded from a program's own table.
bool Invocation::has(const Option& option) const {
    return std::ranges::any_of(given,
                               [&](const Given& entry) { return entry.option == option.longName; });
}

std::vector<std::string> Invocation::values(const Option& option) const {
    std::vector<std::string> found;
    for (const Given& entry : given) {
        if (entry.option == option.longName) found.push_back(entry.value);
    }
    return found;
}

// The last one given wins. An option that was not given yields nullopt, which differs from one
// given with an empty value.
std::optional<std::string> Invocation::value(const Option& option) const {
    std::optional<std::string> found;
    for (const Given& entry : given) {
        if (entry.option == option.longName) found = entry.value;
    }
    return found;
}

// The result may point to an option in `program`, so `program` has to live as long as the result
// is used.
ParseResult parseArguments(const Program& program, std::span<const std::string_view> arguments) {
    return ArgumentReader(program, arguments).read();
}

// Short options without a value bundle into one group; the help and version options show
// through their short names alone, and the tools as the alternatives they are.
std::string usageLine(const Program& program) {
    std::string bundle;
    std::vector<std::string> valued;
    std::vector<std::string> settings;
    std::string tools;
    for (const Option& option : program.options) {
        const bool answers = option.kind == OptionKind::Help || option.kind == OptionKind::Version;
        // This test comes first, so a tool with a short name and no value joins the bundle and not
        // the alternatives.
        if (option.shortName != '\0' && option.valueName.empty()) {
            bundle += option.shortName;
        } else if (option.kind == OptionKind::Tool) {
            tools.append(tools.empty() ? "" : " | ").append(optionNames(option));
        } else if (option.shortName != '\0') {
            std::string part = "[-";
            part.append(1, option.shortName).append(" ").append(option.valueName).append("]");
            // A help or version option without a short name falls through all the branches and is
            // left out of the line.
            valued.push_back(std::move(part));
        } else if (!answers) {
            std::string part = "[";
            part.append(optionNames(option)).append("]");
            settings.push_back(std::move(part));
        }
    }
    // Sorted by character code, capitals first: the letters q, h and V become "[-Vhq]".
    std::ranges::sort(bundle);
    std::vector<std::string> parts;
    if (!bundle.empty()) parts.push_back(std::string("[-").append(bundle).append("]"));
    parts.insert(parts.end(), valued.begin(), valued.end());
    parts.insert(parts.end(), settings.begin(), settings.end());
    if (!tools.empty()) parts.push_back(std::string("[").append(tools).append("]"));
    // What does not fit in 80 columns goes on the next line, under the first option.
    constexpr std::size_t Width = 80;
    const std::string head = std::string("usage: ").append(program.name);
    std::string text = head;
    std::size_t lineStart = 0;
    for (const std::string& part : parts) {
        // The 1 is the space before the part. On a line of 60 characters a part of 19 still fits,
        // 60 + 1 + 19 = 80, and one of 20 wraps. The second condition asks that the line already
        // holds a part, so one too long for any line is set down anyway and leaves no empty line
        // before it.
        if (text.size() - lineStart + 1 + part.size() > Width &&
            text.size() > lineStart + head.size()) {
            text.append("\n").append(head.size(), ' ');
            // The line is counted from the first character after the line break, so its
            // indentation, as wide as the head, is part of its length.
            lineStart = text.size() - head.size();
        }
        text.append(" ").append(part);
    }
    return text;
}

std::string helpText(const Program& program) {
    std::string text = std::string(program.name) + ": " + std::string(program.summary) + ".\n";
    text += usageLine(program) + "\n\n";
    text += "Without options the " + std::string(program.playName) + " starts in the terminal.\n\n";
    constexpr std::size_t NameColumn = 27;
    for (const Option& option : program.options) {
        // Short names stand in a column of their own.
        std::string names = option.shortName != '\0' ? "  " : "      ";
        names += optionNames(option);
        names.resize(std::max(names.size() + 1, NameColumn), ' ');
        text += names + std::string(option.help) + "\n";
    }
    text += "\n";
    text += program.notes;
    if (std::ranges::any_of(program.options, [](const Option& option) {
            return option.longName == UserFolderOption.longName;
        })) {
        text += UserFolderNotes;
    }
    if (std::ranges::any_of(program.options, [](const Option& option) {
            return option.longName == SpeakOption.longName;
        })) {
        text += SpeakNotes;
    }
    text += "Exit status: 0 when all went well, " + std::to_string(ExitToolFailed) +
            " when a tool could not do all it was asked,\n" + std::to_string(ExitUsage) +
            " for options that are not understood or a folder that cannot be used.\n";
    text += "The " + std::string(program.playName) + "'s own exit codes are in the manual page " +
            std::string(program.name) + "(6).\n";
    return text;
}

std::string versionText(const Program& program) {
    return std::string(program.name) + " " + LEARNING_VERSION + "\nMIT licence\n";
}

bool enterDirectories(std::string_view program, std::span<const std::string> directories,
                      const tty::ErrorOutput& err) {
    for (const std::string& directory : directories) {
        if (::chdir(directory.c_str()) != 0) {
            const int reason = errno;
            err << program << ": cannot use folder " << inQuotes(directory) << ": "
                << std::strerror(reason) << '\n';
            return false;
        }
    }
    return true;
}

namespace {

// The user's home folder, or "" when none is known.
std::string homeFolder() {
    if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] == '/') {
        return variable;
    }
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return "";
}

// A base folder of the XDG variable, when it is set to an absolute path, else the fallback.
std::string baseFolder(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    std::string base = value != nullptr && value[0] == '/' ? value : fallback;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

// The value of "kansio=" in the settings text; nullopt when it has no such line. Blank lines
// and lines that start with '#' are comments, and other settings are left to others.
std::optional<std::string> folderSetting(std::string_view settings) {
    std::optional<std::string> folder;
    while (!settings.empty()) {
        const std::size_t end = std::min(settings.find('\n'), settings.size());
        std::string_view line = settings.substr(0, end);
        settings.remove_prefix(std::min(end + 1, settings.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with(FolderSettingKey)) folder = line.substr(FolderSettingKey.size());
    }
    return folder;
}

// A whole file, read with the system's calls: a C++ file stream would set up the C++
// locale, which a start from the menu (--user-folder) need not wait for.
struct FileText {
    bool opened = false;
    int error = 0;  // the errno of the open or the read that failed
    std::string text;
};

FileText readWholeFile(const std::string& path) {
    FileText file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    file.opened = true;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) file.error = errno;
        if (got <= 0) break;
        file.text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return file;
}

// The paths where the settings file is looked for, in order.
std::vector<std::string> settingsFileCandidates() {
    std::vector<std::string> candidates;
    const std::string relative = std::string(UserFolderName) + "/" + std::string(SettingsFileName);
    const std::string home = homeFolder();
    if (const std::string base = baseFolder("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
        !base.empty()) {
        candidates.push_back(base + "/" + relative);
    }
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        std::string base = list.substr(start, colon - start);
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        if (base.starts_with('/')) candidates.push_back(base + "/" + relative);
        start = colon + 1;
    }
    return candidates;
}

struct SharedFolder {
    std::string settingsFile;           // the file found; empty when there is none
    std::optional<std::string> folder;  // its kansio=, as written; nullopt: none given
    std::string problem;                // why the file could not be read; empty when it could
};

SharedFolder sharedFolder() {
    for (const std::string& candidate : settingsFileCandidates()) {
        const FileText settings = readWholeFile(candidate);
        if (!settings.opened) {
            if (settings.error == ENOENT || settings.error == ENOTDIR) continue;
            return {candidate, std::nullopt, std::strerror(settings.error)};
        }
        if (settings.error == EISDIR) return {candidate, std::nullopt, std::strerror(EISDIR)};
        if (settings.error != 0) return {candidate, std::nullopt, std::strerror(EIO)};
        const std::optional<std::string> folder = folderSetting(settings.text);
        // The first settings file found is the one that counts, with its folder or without.
        return {candidate, folder, ""};
    }
    return {};
}

}  // namespace

std::string userDataFolder() {
    const std::string home = homeFolder();
    const std::string base = baseFolder("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
    if (base.empty()) return "";
    return base + "/" + std::string(UserFolderName);
}

bool enterUserFolder(std::string_view program, const tty::ErrorOutput& err) {
    const SharedFolder shared = sharedFolder();
    if (!shared.problem.empty()) {
        err << program << ": cannot read the settings file " << inQuotes(shared.settingsFile)
            << ": " << shared.problem << '\n';
        return false;
    }
    if (shared.folder) {
        const std::string& named = *shared.folder;
        const std::string where = " named in the settings file " + inQuotes(shared.settingsFile);
        if (named.empty() || named.front() != '/') {
            err << program << ": the class folder " << inQuotes(named) << where
                << " is not an absolute path\n";
            return false;
        }
        struct stat status {};
        int reason = ::stat(named.c_str(), &status) != 0 ? errno
                     : !S_ISDIR(status.st_mode)           ? ENOTDIR
                     : ::access(named.c_str(), R_OK | W_OK | X_OK) != 0 ? errno
                                                                        : 0;
        if (reason == 0 && ::chdir(named.c_str()) != 0) reason = errno;
        if (reason != 0) {
            err << program << ": cannot use the class folder " << inQuotes(named) << where << ": "
                << std::strerror(reason) << '\n';
            return false;
        }
        return true;
    }
    const std::string folder = userDataFolder();
    if (folder.empty()) {
        err << program << ": cannot use the user's own folder: no home folder\n";
        return false;
    }
    // Each missing folder on the way is made private, as a data folder's owner expects.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string path = folder.substr(0, slash);
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            const int reason = errno;
            err << program << ": cannot use folder " << inQuotes(path) << ": "
                << std::strerror(reason) << '\n';
            return false;
        }
        if (slash == std::string::npos) break;
    }
    return enterDirectories(program, std::span(&folder, 1), err);
}

int readInput(std::string_view program, const std::string& source, std::ostream& err,
              const std::function<int(std::istream& lines)>& read) {
    if (source == "-") return read(tty::standardInput());
    std::ifstream file(source, std::ios::binary);
    int reason = errno;
    std::error_code ignored;
    if (file && std::filesystem::is_directory(source, ignored)) reason = EISDIR;
    if (!file || reason == EISDIR) {
        err << program << ": cannot read " << inQuotes(source) << ": " << std::strerror(reason)
            << '\n';
        return ExitToolFailed;
    }
    const int exitCode = read(file);
    if (file.bad()) {
        err << program << ": could not read all of " << inQuotes(source) << '\n';
        return ExitToolFailed;
    }
    return exitCode;
}

namespace {

// Descriptors 0, 1 and 2 that the program was started without are opened onto /dev/null,
// so that a file or pipe opened later never takes their place: a closed input then reads
// as the end of input, and nothing meant for the screen reaches a file. They are opened for
// reading only, so that a write to a closed output still fails as it did.
void openMissingStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDONLY);
        // open takes the lowest free number, which is this one.
        if (opened >= 0 && opened != descriptor) ::close(opened);
    }
}

// What write puts on standard output (the help, the version, a tool's output), buffered and
// then sent as flushOutput sends it. Out of line, so that the buffer is on the stack only for
// them: a program that plays would touch those pages once and keep them all its session.
[[gnu::noinline]] int writeOutput(std::string_view program,
                                  const std::function<int(std::ostream& out)>& write) {
    StandardOutput output;
    std::ostream out(&output);
    const int exitCode = write(out);
    return flushOutput(program, out, output, exitCode);
}

int runArguments(const Program& program, int argc, const char* const* argv,
                 const std::function<int(const Invocation&)>& play) {
    std::vector<std::string_view> arguments;
    for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
    const ParseResult parsed = parseArguments(program, arguments);
    if (!parsed.error.empty()) {
        tty::standardError() << program.name << ": " << parsed.error << '\n'
                             << usageLine(program) << '\n';
        return ExitUsage;
    }
    const Invocation& invocation = parsed.invocation;
    switch (invocation.action) {
        case Action::Help:
            return writeOutput(program.name, [&](std::ostream& out) {
                out << helpText(program);
                return 0;
            });
        case Action::Version:
            return writeOutput(program.name, [&](std::ostream& out) {
                out << versionText(program);
                return 0;
            });
        default:
            break;
    }
    // Standard error's stream is made only for a message: a game that meets none sets up no
    // C++ stream at all.
    const tty::ErrorOutput err;
    if ((invocation.has(UserFolderOption) && !enterUserFolder(program.name, err)) ||
        !enterDirectories(program.name, invocation.values(DirectoryOption), err)) {
        // Started from the menu, the window would close with the message in it.
        if (invocation.has(PauseOnErrorOption) && invocation.action == Action::Play) {
            tty::waitForEnter(std::nullopt);
        }
        return ExitUsage;
    }
    if (invocation.action == Action::Tool) {
        return writeOutput(program.name, [&](std::ostream& out) {
            return invocation.tool->tool(invocation, out, tty::standardError());
        });
    }
    return play(invocation);
}

}  // namespace

int run(const Program& program, int argc, const char* const* argv,
        const std::function<int(const Invocation&)>& play) {
    openMissingStandardDescriptors();
    try {
        return runArguments(program, argc, argv, play);
    } catch (const std::bad_alloc&) {
        // The game ends so inside its console; a tool, or the start before it, ends here.
        static constexpr std::string_view OutOfMemory = ": out of memory (runtime error 203)\n";
        const std::string_view name = program.name;
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, name.data(), name.size()) +
                                              ::write(STDERR_FILENO, OutOfMemory.data(), OutOfMemory.size());
        return text::ErrorHeapOverflow;
    }
}

}  // namespace command_line
