// The console's own reading of terminfo descriptions, held against ncurses's reading of the
// same files, and the places the descriptions are looked for.
#include "console/terminfo.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <curses.h>
#include <term.h>

#include <gtest/gtest.h>

#include "tests/support/scratch_directory.h"

namespace {

namespace terminfo = console::terminfo;
using test_support::ScratchDirectory;

// The order matters where only one copy is wanted: the later tests take the first of these that
// holds xterm-256color.
const char* const SystemDirectories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// Every terminal type the system's terminfo directories hold.
std::set<std::string> installedTypes() {
    // A set, because one type can be installed in more than one of the directories and needs
    // comparing only once.
    std::set<std::string> types;
    for (const char* directory : SystemDirectories) {
        std::error_code error;
        // With the error code passed, a directory that is missing gives an empty range instead of
        // an exception, so a system with only some of the three still works.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, error)) {
            if (entry.is_regular_file()) types.insert(entry.path().filename().string());
        }
    }
    return types;
}

// Reads from the description that the last setupterm call made current, so it is meaningful only
// between setupterm and del_curterm.
std::optional<std::string> ncursesString(const char* name) {
    const char* value = ::tigetstr(name);
    // tigetstr has two failure values: null for a string the description lacks, and -1 cast to a
    // pointer for a name it does not know as a string. Both count as absent here.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
    // Copied, because the pointer leads into memory that del_curterm frees.
    return std::string(value);
}

// Sets an environment variable for one test, or unsets it, and puts it back afterwards.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        // Copied before the change below, since setenv may invalidate what getenv returned.
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentVariable() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, perhaps over a later change.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    // Empty means the variable was not set, which differs from set to an empty string: the
    // destructor unsets it in the first case only.
    std::optional<std::string> previous_;
};

TEST(Terminfo, ReadsEveryInstalledDescriptionAsNcursesDoes) {
    // With both variables unset, neither reader is sent to a directory of the developer's own
    // choosing.
    const EnvironmentVariable noTerminfo("TERMINFO", nullptr);
    const EnvironmentVariable noTerminfoDirs("TERMINFO_DIRS", nullptr);
    const std::set<std::string> types = installedTypes();
    ASSERT_FALSE(types.empty()) << "no terminfo descriptions installed";
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        const std::optional<terminfo::Description> ours = terminfo::find(type);
        int status = 0;
        // With a status pointer, setupterm returns an error; with a null one it would print a
        // message and exit the test process. Success also makes this type current for the tiget
        // calls below.
        const bool theirs = ::setupterm(type.c_str(), -1, &status) == OK;
        // ncurses refuses a hard-copy or generic description that it has found.
        if (!theirs) {
            EXPECT_TRUE(!ours || ours->flag("hc") || ours->flag("gn"));
            continue;
        }
        ASSERT_TRUE(ours.has_value());
        for (const char* name : {"bce", "gn", "hc"}) {
            // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, so only a
            // positive result counts as set.
            EXPECT_EQ(ours->flag(name), ::tigetflag(name) > 0) << name;
        }
        const int colors = ::tigetnum("colors");
        // Negative results, -1 for absent and -2 for not a number, both correspond to our empty
        // optional.
        EXPECT_EQ(ours->number("colors"), colors >= 0 ? std::optional(colors) : std::nullopt);
        for (const char* name : {"ech", "civis", "Ss", "Cs", "Cr"}) {
            EXPECT_EQ(ours->string(name), ncursesString(name)) << name;
        }
        if (const auto set = ncursesString("Cs")) {
            const char* expanded = ::tiparm(set->c_str(), "#e5e5e5");
            ASSERT_NE(expanded, nullptr);
            EXPECT_EQ(terminfo::withStringParameter(*set, "#e5e5e5"), std::string(expanded));
        }
        ::del_curterm(cur_term);
    }
}

// The places in ncurses's order, each holding a description of its own under one name.
TEST(Terminfo, LooksInTheDirectoriesOfTheEnvironmentFirst) {
    const ScratchDirectory scratch;
    const std::string installed = [] {
        for (const char* directory : SystemDirectories) {
            const std::string path = std::string(directory) + "/x/xterm-256color";
            if (std::filesystem::exists(path)) return path;
        }
        return std::string();
    }();
    ASSERT_FALSE(installed.empty());
    const std::string entry = test_support::readFile(installed);
    // The same description, told apart by its number of colours, a number at a place the
    // header gives.
    const auto withColors = [&](int colors) {
        // The header is six little-endian 16-bit values, 12 bytes; then come the names, one byte
        // per flag, and the numbers.
        std::string changed = entry;
        const auto at = [&](int index) {
            // Without the cast, a byte of 0x80 or more could turn negative and spoil the sums
            // below.
            return static_cast<unsigned char>(changed[static_cast<std::size_t>(index)]);
        };
        // Octal 0432 marks the format with 16-bit numbers; the other format stores them in 32
        // bits.
        const int numberSize = (at(0) | at(1) << 8) == 0432 ? 2 : 4;
        const int namesSize = at(2) | at(3) << 8;
        const int flagCount = at(4) | at(5) << 8;
        int numbers = 12 + namesSize + flagCount;
        // Numbers start at an even offset: with 37 bytes of names and 38 flags, 12 + 37 + 38 = 87
        // becomes 88.
        numbers += numbers % 2;
        // The colour count is number 13, counting from 0. In the example above that is byte 88 +
        // 26 = 114 with 16-bit numbers, or 88 + 52 = 140 with 32-bit ones.
        const auto colorsAt = static_cast<std::size_t>(numbers + numberSize * 13);
        changed[colorsAt] = static_cast<char>(colors);
        // The 256 of the original has its 1 in this byte; left there, 11 would read as 267.
        changed[colorsAt + 1] = '\0';
        return changed;
    };
    // The subdirectory is named after the type's first character, either as itself or as its
    // hexadecimal code.
    for (const char* directory : {"only/m", "home/.terminfo/m", "listed/6d"}) {
        std::filesystem::create_directories(scratch / directory);
    }
    scratch.write("only/m/mine", withColors(11));
    scratch.write("home/.terminfo/m/mine", withColors(12));
    scratch.write("listed/6d/mine", withColors(13));  // 'm' in hexadecimal
    const struct {
        const char* terminfo;
        std::string dirs;
        int colors;  // 0: not found
    } cases[] = {
        {"only", "", 11},
        {"only", "listed", 11},
        {"elsewhere", "listed", 0},  // $TERMINFO is the only place looked in
        {nullptr, "listed", 12},
        {nullptr, "", 12},
    };
    const EnvironmentVariable home("HOME", (scratch / "home").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.terminfo ? c.terminfo : "-") + " " + c.dirs);
        const std::string terminfoPath = c.terminfo ? scratch / c.terminfo : "";
        // The leading colon puts an empty name before the listed directory, so the search has to
        // go on past it.
        const std::string dirs = c.dirs.empty() ? "" : ":" + (scratch / c.dirs);
        const EnvironmentVariable terminfoVariable("TERMINFO",
                                                   c.terminfo ? terminfoPath.c_str() : nullptr);
        const EnvironmentVariable dirsVariable("TERMINFO_DIRS",
                                               dirs.empty() ? nullptr : dirs.c_str());
        const std::optional<terminfo::Description> found = terminfo::find("mine");
        ASSERT_EQ(found.has_value(), c.colors != 0);
        if (found) {
            EXPECT_EQ(found->number("colors"), c.colors);
        }
    }
    {
        // Without the home folder's, a listed directory has it; then nothing does, and an
        // empty name in the list is /etc/terminfo.
        std::filesystem::remove_all(scratch / "home");
        // HOME still names the removed folder, so the search must also get past a directory that
        // does not exist.
        const std::string dirs = ":" + (scratch / "listed");
        const EnvironmentVariable noTerminfo("TERMINFO", nullptr);
        const EnvironmentVariable dirsVariable("TERMINFO_DIRS", dirs.c_str());
        EXPECT_EQ(terminfo::find("mine")->number("colors"), 13);
        std::filesystem::remove_all(scratch / "listed");
        EXPECT_FALSE(terminfo::find("mine").has_value());
        EXPECT_FALSE(terminfo::find("../listed/mine").has_value());
    }
    // A name becomes part of a path, so an empty one, a dot name or one with a slash must find
    // nothing, even where such a path exists.
    for (const char* name : {"", ".", "..", "x/xterm", "no-such-terminal"}) {
        EXPECT_FALSE(terminfo::find(name).has_value()) << name;
    }
}

// A damaged file is no description, or the part of one that stands, and never read outside
// its bytes (the sanitizer build sees to that).
TEST(Terminfo, ADamagedEntryIsReadNoFurtherThanItsBytes) {
    std::string entry;
    for (const char* directory : SystemDirectories) {
        entry = test_support::readFile(std::string(directory) + "/x/xterm-256color");
        if (!entry.empty()) break;
    }
    ASSERT_FALSE(entry.empty());
    const std::optional<terminfo::Description> whole = terminfo::Description::parse(entry);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->string("Cs").has_value());
    // Each prefix may be refused or accepted, but an accepted one must already give the right
    // colour count. substr makes a separate string, so a read beyond the cut leaves its buffer
    // instead of landing in the rest of the entry.
    for (std::size_t length = 0; length < entry.size(); ++length) {
        const auto part = terminfo::Description::parse(entry.substr(0, length));
        if (part) {
            EXPECT_EQ(part->number("colors"), 256) << length;
        }
    }
    for (std::size_t at = 0; at < entry.size(); ++at) {
        // In the high byte of a 16-bit count or offset, 0x7f makes a large positive value and 0xff
        // a negative one; zero can empty a count or end a string early.
        for (const char value : {'\x00', '\x7f', '\xff'}) {
            std::string changed = entry;
            changed[at] = value;
            const auto description = terminfo::Description::parse(changed);
            if (description) {
                // No result is expected of a changed entry; the lookups are made only so that they
                // run over the damaged bytes too.
                for (const char* name : {"ech", "civis", "Ss", "Cs", "Cr"}) {
                    (void)description->string(name);
                }
            }
        }
    }
    // Stricter than the zero-length prefix above, which would pass with either outcome.
    EXPECT_FALSE(terminfo::Description::parse("").has_value());
}

// "%p1%s" becomes the parameter and "%%" a single percent sign. A numeric format or a lone percent
// at the end gives no string at all, not a partly filled one that could reach the terminal.
TEST(Terminfo, StringParameterFillsInOnlyWhatItKnows) {
    EXPECT_EQ(terminfo::withStringParameter("\x1b]12;%p1%s\x07", "#e5e5e5"), "\x1b]12;#e5e5e5\x07");
    EXPECT_EQ(terminfo::withStringParameter("100%%", "x"), "100%");
    EXPECT_EQ(terminfo::withStringParameter("plain", "x"), "plain");
    EXPECT_EQ(terminfo::withStringParameter("\x1b[%p1%d q", "x"), std::nullopt);
    EXPECT_EQ(terminfo::withStringParameter("end%", "x"), std::nullopt);
}

}  // namespace
