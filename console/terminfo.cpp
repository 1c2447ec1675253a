// Reading compiled terminfo descriptions: the file's sections, and where the files are.
#include "console/terminfo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console::terminfo {

namespace {

// Looks up a terminal type's compiled entry in the database directories, reads it whole into
// memory and answers queries by capability name. find chooses the directories and findIn tries the
// paths in each; Description::parse then walks the sections once, in file order, through Reader,
// and keeps just their starts and counts. Queries go back to the stored bytes: names in the
// Standard tables use a fixed index, other names are searched for by extendedIndex, and numberAt
// and stringAt check the index before reading. Sections are offsets rather than pointers, so a
// Description can be moved with its bytes.
constexpr int LegacyMagic = 0432;    // numbers of 16 bits
// Both magics are octal: 0432 is 282, so a legacy file begins with the bytes 1A 01, and 01036 is
// 542, bytes 1E 02.
constexpr int WideNumberMagic = 01036;  // numbers of 32 bits
// ncurses writes no larger entry, and reads none.
constexpr std::size_t LargestEntry = 32768;

// The standard capabilities the console asks for, by their place in their section.
struct Standard {
    std::string_view name;
    // Counted from 0 in the section's fixed order. A wrong value here would not fail, but quietly
    // read another capability.
    int index;
};
constexpr std::array StandardFlags = {Standard{"gn", 6}, Standard{"hc", 7}, Standard{"bce", 28}};
constexpr std::array StandardNumbers = {Standard{"colors", 13}};
constexpr std::array StandardStrings = {Standard{"civis", 13}, Standard{"ech", 37}};

// Little-endian integers of 16 and 32 bits at a place known to hold them.
int shortAt(std::string_view bytes, std::size_t at) {
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    // The cast through int16_t brings the sign back: bytes FF FF make 65535, which becomes -1, the
    // mark of an absent capability.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

int wideAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Goes from the highest byte down, so FE FF FF FF becomes 0xFFFFFFFE and then -2.
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<std::int32_t>(value);
}

// Reads the sections of an entry in order; any read past the end makes it invalid.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Failure sticks: after one bad read the later ones give 0 or an empty section and do not
    // move, so parse can read several fields and check once.
    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }

    int shortInteger() {
        if (!available(2)) return 0;
        position_ += 2;
        return shortAt(bytes_, position_ - 2);
    }

    // The next count bytes as a section; empty and invalid when they are not all there.
    std::string_view section(int count) {
        // A negative count never reaches available, so the reader has to be marked invalid here as
        // well.
        if (count < 0 || !available(static_cast<std::size_t>(count))) {
            ok_ = false;
            return {};
        }
        const std::string_view part = bytes_.substr(position_, static_cast<std::size_t>(count));
        position_ += static_cast<std::size_t>(count);
        return part;
    }

    // Numbers start on an even byte: a section of odd length is followed by a pad byte.
    void alignToEven() {
        // With a 12-byte header, 5 bytes of names and 2 flags the position is 19, so byte 19 is
        // skipped and the numbers start at 20.
        if (position_ % 2 != 0) section(1);
    }

private:
    bool available(std::size_t count) {
        // Subtracts rather than adds: position_ never passes the size, so the difference cannot
        // wrap, while position_ + count could.
        if (ok_ && bytes_.size() - position_ >= count) return true;
        ok_ = false;
        return false;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// The type becomes the last part of a path, so it must not lead to another directory. findIn also
// takes its first character, which an empty name does not have.
bool usableName(std::string_view type) {
    return !type.empty() && type != "." && type != ".." &&
           type.find('/') == std::string_view::npos && type.size() < 256;
}

// The whole file, if it is no larger than an entry can be.
std::optional<std::string> readEntryFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::string> bytes;
    // The size is checked before the buffer is made, which bounds the allocation at 32768 bytes;
    // directories and devices are turned away too.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::size_t>(status.st_size) <= LargestEntry) {
        bytes.emplace(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t length = 0;
        while (length < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + length, bytes->size() - length);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            length += static_cast<std::size_t>(got);
        }
        // A read that failed or came up short leaves fewer bytes than fstat promised. They are
        // returned as they are, and parse decides whether they make an entry.
        bytes->resize(length);
    }
    ::close(fd);
    return bytes;
}

std::optional<Description> findIn(const std::string& directory, std::string_view type) {
    static constexpr char Hex[] = "0123456789abcdef";
    // Unsigned, because a byte above 127 could otherwise give a negative index into Hex. For
    // "xterm" the first byte is 0x78, so x/xterm is tried and then 78/xterm.
    const auto first = static_cast<unsigned char>(type.front());
    const std::string name(type);
    for (const std::string& subdirectory :
         {std::string(1, type.front()), std::string{Hex[first >> 4], Hex[first & 15]}}) {
        if (auto bytes = readEntryFile(directory + "/" + subdirectory + "/" + name)) {
            // A file that does not parse counts as not found, and the search goes on.
            if (auto description = Description::parse(std::move(*bytes))) return description;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Description> Description::parse(std::string bytes) {
    Description description;
    description.bytes_ = std::move(bytes);
    // Views the member, not the parameter, which has just been moved from.
    const std::string_view all = description.bytes_;
    Reader reader(all);
    const int magic = reader.shortInteger();
    if (magic != LegacyMagic && magic != WideNumberMagic) return std::nullopt;
    const bool wide = magic == WideNumberMagic;
    description.wideNumbers_ = wide;
    const int namesSize = reader.shortInteger();
    const int flagCount = reader.shortInteger();
    const int numberCount = reader.shortInteger();
    const int stringCount = reader.shortInteger();
    const int tableSize = reader.shortInteger();
    if (!reader.ok() || numberCount < 0 || stringCount < 0) return std::nullopt;
    const int numberSize = wide ? 4 : 2;
    // Each section in turn: where it starts, and its length in bytes.
    const auto section = [&](Section& part, int count, int itemSize) {
        // The start is noted before the reader steps over the section. A negative count is passed
        // on as -1, which makes the reader invalid whatever the item size.
        part.start = reader.position();
        part.count = count;
        reader.section(count < 0 ? -1 : count * itemSize);
    };
    reader.section(namesSize);
    section(description.flags_, flagCount, 1);
    reader.alignToEven();
    section(description.numbers_, numberCount, numberSize);
    section(description.strings_, stringCount, 2);
    section(description.table_, tableSize, 1);
    if (!reader.ok()) return std::nullopt;

    // ncurses's extended capabilities follow, when the entry goes on: their counts, flags,
    // numbers, the offsets of the strings' values and then of all their names, and one
    // table with the values first and the names after them. A damaged extension is left
    // out, as the standard part stands by itself.
    reader.alignToEven();
    // The extension's header is five 16-bit integers, 10 bytes. An entry that ends here, even
    // without its pad byte, is complete with its standard part.
    if (reader.position() + 10 > all.size()) return description;
    const int extendedFlags = reader.shortInteger();
    const int extendedNumbers = reader.shortInteger();
    const int extendedStrings = reader.shortInteger();
    reader.shortInteger();  // the count of the table's items, which the offsets give too
    const int extendedTableSize = reader.shortInteger();
    section(description.extendedFlags_, extendedFlags, 1);
    reader.alignToEven();
    section(description.extendedNumbers_, extendedNumbers, numberSize);
    section(description.extendedStrings_, extendedStrings, 2);
    // One name for each extended capability, in the order flags, numbers, strings; the lookups by
    // name depend on that order.
    section(description.extendedNames_, extendedFlags + extendedNumbers + extendedStrings, 2);
    section(description.extendedTable_, extendedTableSize, 1);
    if (!reader.ok() || extendedFlags < 0 || extendedNumbers < 0 || extendedStrings < 0) {
        // The sections were filled in as they were read, so all five are cleared. With counts of
        // zero, extendedIndex finds nothing and the standard capabilities still answer.
        description.extendedFlags_ = description.extendedNumbers_ = {};
        description.extendedStrings_ = description.extendedNames_ = description.extendedTable_ = {};
        return description;
    }
    // The names' offsets count from the end of the last value.
    const std::string_view table = all.substr(description.extendedTable_.start,
                                              static_cast<std::size_t>(extendedTableSize));
    // Finds where the last value ends. Values "ab" at offset 0 and "cde" at 3 have their NULs at 2
    // and 6, so the names start at 7. The largest end is kept, so the offsets may come in any
    // order.
    for (int i = 0; i < extendedStrings; ++i) {
        const int offset =
            shortAt(all, description.extendedStrings_.start + 2 * static_cast<std::size_t>(i));
        if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) continue;
        const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
        if (end != std::string_view::npos && end + 1 > description.extendedNamesStart_) {
            description.extendedNamesStart_ = end + 1;
        }
    }
    return description;
}

std::optional<int> Description::numberAt(Section numbers, int index) const {
    // Callers rely on this check: an entry may hold fewer numbers than a standard index asks for,
    // and a name that was not found arrives as a negative index.
    if (index < 0 || index >= numbers.count) return std::nullopt;
    const std::size_t at = numbers.start + static_cast<std::size_t>(index) * (wideNumbers_ ? 4 : 2);
    const int value = wideNumbers_ ? wideAt(bytes_, at) : shortAt(bytes_, at);
    // -1 is absent, -2 cancelled.
    if (value < 0) return std::nullopt;
    return value;
}

std::optional<std::string> Description::stringAt(Section offsets, Section table, int index) const {
    if (index < 0 || index >= offsets.count) return std::nullopt;
    const int offset = shortAt(bytes_, offsets.start + 2 * static_cast<std::size_t>(index));
    if (offset < 0 || offset >= table.count) return std::nullopt;
    // Cut off at the table's end, so the search for the NUL cannot run on into whatever follows
    // the table.
    const std::string_view rest = std::string_view(bytes_).substr(
        table.start + static_cast<std::size_t>(offset), static_cast<std::size_t>(table.count - offset));
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, end));
}

int Description::extendedIndex(std::string_view name) const {
    // Name offsets count from the first name, so stringAt is given the table without its values.
    const Section names{extendedTable_.start + extendedNamesStart_,
                        extendedTable_.count - static_cast<int>(extendedNamesStart_)};
    for (int i = 0; i < extendedNames_.count; ++i) {
        // An unreadable name comes back as nullopt, which equals no name, so it is passed over and
        // the later names keep their indexes.
        if (stringAt(extendedNames_, names, i) == name) return i;
    }
    return -1;
}

namespace {

const Standard* standardNamed(std::span<const Standard> standards, std::string_view name) {
    for (const Standard& standard : standards) {
        if (standard.name == name) return &standard;
    }
    return nullptr;
}

}  // namespace

bool Description::flag(std::string_view name) const {
    std::size_t at = 0;
    int count = 0;
    if (const Standard* standard = standardNamed(StandardFlags, name)) {
        at = flags_.start + static_cast<std::size_t>(standard->index);
        // A section too short to hold the flag means the flag is false; the extended names are not
        // searched for it.
        count = standard->index < flags_.count ? 1 : 0;
    } else if (const int index = extendedIndex(name); index >= 0 && index < extendedFlags_.count) {
        at = extendedFlags_.start + static_cast<std::size_t>(index);
        count = 1;
    }
    // The count is tested first, so no byte is read for an unknown name. Just the value 1 is true;
    // a cancelled flag holds another value and reads as false.
    return count == 1 && bytes_[at] == 1;
}

std::optional<int> Description::number(std::string_view name) const {
    if (const Standard* standard = standardNamed(StandardNumbers, name)) {
        return numberAt(numbers_, standard->index);
    }
    // Takes the flags off the front of the name index. With 2 flags and 1 number, name 2 is number
    // 0; a flag's name or a missing one gives a negative index, and a string's name gives 1 or
    // more, all of which numberAt refuses.
    return numberAt(extendedNumbers_, extendedIndex(name) - extendedFlags_.count);
}

std::optional<std::string> Description::string(std::string_view name) const {
    if (const Standard* standard = standardNamed(StandardStrings, name)) {
        return stringAt(strings_, table_, standard->index);
    }
    const int index = extendedIndex(name);
    // Also catches the -1 of a missing name. With 2 flags and 1 number, name 4 is string 1.
    if (index < extendedFlags_.count + extendedNumbers_.count) return std::nullopt;
    return stringAt(extendedStrings_, extendedTable_,
                    index - extendedFlags_.count - extendedNumbers_.count);
}

std::optional<Description> find(std::string_view type) {
    if (!usableName(type)) return std::nullopt;
    // Once this is set and not empty, a type missing from its directory is not looked for
    // elsewhere.
    if (const char* only = std::getenv("TERMINFO"); only != nullptr && *only != '\0') {
        return findIn(only, type);
    }
    std::vector<std::string> directories;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        directories.push_back(std::string(home) + "/.terminfo");
    }
    if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
        const std::string_view dirs = list;
        // The <= lets a trailing colon count: "/a:" gives "/a" and then an empty element at
        // position 3, which stands for /etc/terminfo.
        for (std::size_t start = 0; start <= dirs.size();) {
            const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
            const std::string_view directory = dirs.substr(start, colon - start);
            directories.emplace_back(directory.empty() ? "/etc/terminfo" : directory);
            start = colon + 1;
        }
    }
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        directories.emplace_back(system);
    }
    // Order decides: the first directory with an entry that parses wins, so a user's own comes
    // before the system's.
    for (const std::string& directory : directories) {
        if (auto description = findIn(directory, type)) return description;
    }
    return std::nullopt;
}

std::optional<std::string> withStringParameter(std::string_view capability,
                                               std::string_view value) {
    std::string result;
    for (std::size_t at = 0; at < capability.size(); ++at) {
        if (capability[at] != '%') {
            result += capability[at];
            continue;
        }
        // A percent sign at the very end leaves this empty, and the capability is refused below.
        const std::string_view code = capability.substr(at + 1);
        if (code.starts_with('%')) {
            result += '%';
            at += 1;
        } else if (code.starts_with("p1%s")) {
            result += value;
            // Skips "p1%s", and the loop's own step passes the first percent sign. "12;%p1%s" with
            // the value "red" becomes "12;red"; percent signs within the value are not
            // interpreted.
            at += 4;
        } else {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace console::terminfo
