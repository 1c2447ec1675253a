// A terminal's compiled terminfo description, read from the terminfo database in the layout
// ncurses writes (term(5)): the legacy format and the one with 32-bit numbers, each with
// ncurses's extended capabilities. The console reads it itself rather than through ncurses:
// loading that library and its set-up cost every start about a tenth of a millisecond,
// for the five capabilities asked of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace console::terminfo {

class Description {
public:
    // The description in the bytes of a compiled entry; nullopt when they are not one.
    static std::optional<Description> parse(std::string bytes);

    // A capability by its short name. Of the standard capabilities these know gn, hc, bce,
    // colors, civis and ech, the ones the console asks for; any other name is looked for among the
    // extended capabilities (Ss, Cs, Cr). An absent or cancelled capability is false for
    // flag and nullopt for the others.
    bool flag(std::string_view name) const;
    std::optional<int> number(std::string_view name) const;
    std::optional<std::string> string(std::string_view name) const;

private:
    // Where a section starts in bytes_, and how many items it has.
    struct Section {
        std::size_t start = 0;
        int count = 0;
    };
    std::optional<int> numberAt(Section numbers, int index) const;
    std::optional<std::string> stringAt(Section offsets, Section table, int index) const;
    // The index of an extended capability's name among all the extended names, or -1.
    int extendedIndex(std::string_view name) const;

    std::string bytes_;
    bool wideNumbers_ = false;
    Section flags_, numbers_, strings_, table_;  // the standard capabilities
    // ncurses's extended ones; their table holds the strings' values, then all the names.
    Section extendedFlags_, extendedNumbers_, extendedStrings_, extendedNames_, extendedTable_;
    std::size_t extendedNamesStart_ = 0;  // where the names start in the extended table
};

// The description of terminal type `type`, from the first of the places ncurses looks in
// that has it: the directory $TERMINFO alone when that is set; else ~/.terminfo, the
// directories of $TERMINFO_DIRS (an empty one meaning /etc/terminfo), /etc/terminfo,
// /lib/terminfo and /usr/share/terminfo. Each holds an entry as c/name, c being the name's
// first character (or, on file systems that ignore case, its two hexadecimal digits).
// nullopt when none is found, or the name cannot be a file's.
std::optional<Description> find(std::string_view type);

// A capability with one string parameter filled in (Cs's colour): %p1%s is the value and
// %% a percent sign; nullopt for a capability that asks for anything else.
std::optional<std::string> withStringParameter(std::string_view capability, std::string_view value);

}  // namespace console::terminfo
