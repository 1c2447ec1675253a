// The list of the children's records in the current directory, for a parent.
#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "player_record/player_record.h"
#include "text/cp437.h"

namespace player_record {
namespace {

struct ListedRecord {
    std::string name;  // the file's name, UTF-8: the name the child types
    std::string count;
    std::string balance;
};

// Characters on the screen of a UTF-8 text: every byte but the continuation ones.
std::size_t columnsOf(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

std::string padded(std::string_view text, std::size_t width, bool right) {
    const std::size_t columns = columnsOf(text);
    const std::string blanks(columns < width ? width - columns : 0, ' ');
    return right ? blanks + std::string(text) : std::string(text) + blanks;
}

// A name that a child could have typed: no control character, and not one of the saves'
// hidden temporary files.
bool isListableName(std::string_view name) {
    if (!fileio::isPlainFileName(name)) return false;
    if (name.starts_with('.') && name.ends_with(".tmp")) return false;
    return std::none_of(name.begin(), name.end(), text::cp437::isControlByte);
}

// The record of the regular file `name` in directory, or nullopt for anything else.
std::optional<PlayerRecord> recordOf(int directory, const char* name) {
    auto fd = fileio::openRegularFile(directory, name, O_RDONLY | O_NOFOLLOW);
    if (!fd) return std::nullopt;
    std::array<char, RecordSize> bytes{};
    const auto read = fileio::readFully(fd->get(), bytes, 0, name);
    if (!read) return std::nullopt;
    const auto record = recordFromFileStart(std::span<const char>(bytes).first(*read));
    if (!record || !isSoundRecord(*record)) return std::nullopt;
    return record;
}

}  // namespace

int listPlayerRecords(std::ostream& out, std::ostream& err) {
    DIR* folder = ::opendir(".");
    if (folder == nullptr) {
        err << program_invocation_short_name << ": "
            << fileio::Error{fileio::Step::Read, errno, "."}.describe() << '\n';
        return 1;
    }
    std::vector<ListedRecord> records;
    const int directory = ::dirfd(folder);
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (isListableName(entry->d_name)) {
            if (const auto record = recordOf(directory, entry->d_name)) {
                records.push_back({entry->d_name, std::to_string(record->excellentCount),
                                   balanceText(record->excellentCount) + " mk"});
            }
        }
        errno = 0;
    }
    const int readError = errno;
    ::closedir(folder);
    if (readError != 0) {
        err << program_invocation_short_name << ": "
            << fileio::Error{fileio::Step::Read, readError, "."}.describe() << '\n';
        return 1;
    }

    std::sort(records.begin(), records.end(),
              [](const ListedRecord& a, const ListedRecord& b) { return a.name < b.name; });
    std::size_t nameWidth = 0;
    std::size_t countWidth = 0;
    std::size_t balanceWidth = 0;
    for (const ListedRecord& record : records) {
        nameWidth = std::max(nameWidth, columnsOf(record.name));
        countWidth = std::max(countWidth, record.count.size());
        balanceWidth = std::max(balanceWidth, record.balance.size());
    }
    for (const ListedRecord& record : records) {
        out << padded(record.name, nameWidth, false) << "  "
            << padded(record.count, countWidth, true) << "  "
            << padded(record.balance, balanceWidth, true) << '\n';
    }
    return 0;
}

}  // namespace player_record
