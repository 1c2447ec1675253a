// The player record file: name checks, load, create, save, the list and the balance.
#include "player_record/player_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "text/cp437.h"
#include "fileio/fileio.h"

namespace player_record {
namespace {

using fileio::FileDescriptor;
using fileio::Step;

// Opened without following a link, without blocking on a FIFO and without taking a terminal
// as the controlling one: a typed name must reach nothing but a plain file here.
constexpr int SafeOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FileResult failed(const fileio::Error& error) {
    return {FileResult::Status::Failed, error.errorNumber(), error.describe()};
}
FileResult failed(Step step, const std::string& fileName, int errnoValue) {
    return failed(fileio::Error{step, errnoValue, fileName});
}
FileResult outcome(FileResult::Status status) { return {status, 0, {}}; }

bool sameFile(const struct stat& status, const PlayerFile& file) {
    return status.st_dev == file.device && status.st_ino == file.inode;
}

// The whole record at offset 0, or nothing: nullopt for a file shorter than a record.
fileio::Result<std::optional<PlayerRecord>> readRecordAt(int fd, const std::string& fileName) {
    std::array<char, RecordSize> bytes{};
    const auto read = fileio::readFully(fd, bytes, 0, fileName);
    if (!read) return read.error();
    return recordFromFileStart(std::span<const char>(bytes).first(*read));
}

std::span<const char> asChars(const std::array<unsigned char, RecordSize>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

long nameLimit() {
    const long limit = ::pathconf(".", _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

std::int16_t saturatedSum(int count, int earned) {
    return static_cast<std::int16_t>(std::clamp(count + earned, int{INT16_MIN}, int{INT16_MAX}));
}

}  // namespace

std::string_view PlayerRecord::playerName() const {
    return {nameBytes.data(), std::min<std::size_t>(nameLength, NameCapacity)};
}

std::array<unsigned char, RecordSize> encodeRecord(const PlayerRecord& record) {
    std::array<unsigned char, RecordSize> bytes{};
    const auto count = static_cast<std::uint16_t>(record.excellentCount);
    bytes[0] = static_cast<unsigned char>(count & 0xFF);
    bytes[1] = static_cast<unsigned char>(count >> 8);
    bytes[2] = record.nameLength;
    std::copy(record.nameBytes.begin(), record.nameBytes.end(), bytes.begin() + 3);
    return bytes;
}

PlayerRecord decodeRecord(std::span<const unsigned char, RecordSize> bytes) {
    PlayerRecord record;
    record.excellentCount = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    record.nameLength = bytes[2];
    std::copy(bytes.begin() + 3, bytes.end(), record.nameBytes.begin());
    return record;
}

bool isSoundRecord(const PlayerRecord& record) {
    if (record.excellentCount < 0) return false;
    if (record.nameLength < 1 || record.nameLength > NameCapacity) return false;
    return std::none_of(record.nameBytes.begin(), record.nameBytes.begin() + record.nameLength,
                        [](char character) {
                            const auto byte = static_cast<unsigned char>(character);
                            return byte < 0x20 || byte == 0x7F;
                        });
}

std::optional<PlayerRecord> recordFromFileStart(std::span<const char> bytes) {
    if (bytes.size() < RecordSize) return std::nullopt;
    std::array<unsigned char, RecordSize> record{};
    std::transform(bytes.begin(), bytes.begin() + RecordSize, record.begin(),
                   [](char byte) { return static_cast<unsigned char>(byte); });
    return decodeRecord(record);
}

std::string balanceText(std::int16_t count) {
    // count × 20 pennies is exact: the floating-point value never lies near a rounding edge,
    // so whole pennies give the same two decimals.
    const int pennies = count * 20;
    const int magnitude = std::abs(pennies);
    std::string text = pennies < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += '.';
    text += static_cast<char>('0' + magnitude % 100 / 10);
    text += static_cast<char>('0' + magnitude % 10);
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

std::string recordFileName(std::string_view name) { return text::cp437::toUtf8(name); }

NameCheck checkPlayerName(std::string_view name) {
    if (name.empty()) return NameCheck::Empty;
    if (name == "." || name == "..") return NameCheck::NotPlainName;
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '/' || byte < 0x20 || byte == 0x7F) return NameCheck::NotPlainName;
    }
    const std::string fileName = recordFileName(name);
    if (static_cast<long>(fileName.size()) > nameLimit()) return NameCheck::TooLong;

    struct stat status{};
    if (::fstatat(AT_FDCWD, fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // Anything else (a directory that may not be searched) is left to the create, whose
        // failure is reported like every failed file operation.
        return errno == ENAMETOOLONG ? NameCheck::TooLong : NameCheck::Usable;
    }
    if (!S_ISREG(status.st_mode)) return NameCheck::NotRegularFile;

    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | SafeOpenFlags));
    if (!fd.valid()) return NameCheck::Usable;
    const auto record = readRecordAt(fd.get(), fileName);
    // A file shorter than a record is left to the load, which reports it.
    if (!record || !*record) return NameCheck::Usable;
    return isSoundRecord(**record) ? NameCheck::Usable : NameCheck::NotARecord;
}

std::int16_t PlayerFile::excellentCount() const {
    return saturatedSum(record.excellentCount, earned);
}

bool playerFileExists(std::string_view name) {
    if (name.empty()) return false;
    const std::string fileName = recordFileName(name);
    FileDescriptor fd(::open(fileName.c_str(), O_RDWR | SafeOpenFlags));
    if (!fd.valid()) return false;
    struct stat status{};
    const bool regular = ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode);
    return fd.close() == 0 && regular;
}

FileResult readPlayerRecord(PlayerFile& file, std::string_view name) {
    const std::string fileName = recordFileName(name);
    FileDescriptor fd(::open(fileName.c_str(), O_RDWR | SafeOpenFlags));
    if (!fd.valid()) return failed(Step::Open, fileName, errno);
    struct stat status{};
    if (::fstat(fd.get(), &status) != 0) return failed(Step::Open, fileName, errno);
    if (!S_ISREG(status.st_mode)) return outcome(FileResult::Status::NotARecord);

    const auto record = readRecordAt(fd.get(), fileName);
    if (!record) return failed(record.error());
    if (!*record) return failed(Step::Read, fileName, 0);
    if (!isSoundRecord(**record)) return outcome(FileResult::Status::NotARecord);
    if (const int error = fd.close(); error != 0) return failed(Step::Close, fileName, error);

    file.fileName = fileName;
    file.record = **record;
    file.earned = 0;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return {};
}

FileResult createPlayerRecord(PlayerFile& file, std::string_view name) {
    PlayerRecord record;
    record.nameLength = static_cast<std::uint8_t>(std::min(name.size(), NameCapacity));
    std::copy_n(name.begin(), record.nameLength, record.nameBytes.begin());

    const std::string fileName = recordFileName(name);
    auto directory = fileio::openDirectory(".");
    if (!directory) return failed(Step::Create, fileName, directory.error().errnoValue);
    const auto bytes = encodeRecord(record);
    if (const fileio::Status created =
            fileio::createComplete(directory->get(), fileName, asChars(bytes));
        !created) {
        const fileio::Error& error = created.error();
        if (error.step == Step::Link && error.errnoValue == EEXIST) {
            return outcome(FileResult::Status::Taken);
        }
        return failed(error);
    }
    struct stat status{};
    if (::fstatat(directory->get(), fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return failed(Step::Open, fileName, errno);
    }

    file.fileName = fileName;
    file.record = record;
    file.earned = 0;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return {};
}

FileResult savePlayerRecord(PlayerFile& file, const std::function<void()>& betweenLockAttempts) {
    FileDescriptor fd(::open(file.fileName.c_str(), O_RDWR | SafeOpenFlags));
    if (!fd.valid()) {
        // A link in the record's place is some other file.
        if (errno == ELOOP) return outcome(FileResult::Status::Replaced);
        return failed(Step::Open, file.fileName, errno);
    }
    struct stat status{};
    if (::fstat(fd.get(), &status) != 0) return failed(Step::Open, file.fileName, errno);
    if (!S_ISREG(status.st_mode) || !sameFile(status, file)) {
        return outcome(FileResult::Status::Replaced);
    }
    // The lock is released by the close. Another drill of the same child saves either wholly
    // before or wholly after this one, so each adds its earnings to what the other left.
    if (const fileio::Status locked =
            fileio::lockExclusive(fd.get(), file.fileName, betweenLockAttempts);
        !locked) {
        return failed(locked.error());
    }

    const auto current = readRecordAt(fd.get(), file.fileName);
    if (!current) return failed(current.error());
    // Only the file's own record is written back, with its own name and the bytes behind it.
    if (!*current || !isSoundRecord(**current)) return outcome(FileResult::Status::Replaced);
    PlayerRecord record = **current;
    record.excellentCount = saturatedSum(record.excellentCount, file.earned);

    const auto bytes = encodeRecord(record);
    if (const fileio::Status written =
            fileio::writeInPlace(fd.get(), asChars(bytes), 0, file.fileName);
        !written) {
        return failed(written.error());
    }
    if (const int error = fd.close(); error != 0) return failed(Step::Close, file.fileName, error);
    file.record = record;
    file.earned = 0;
    return {};
}

}  // namespace player_record
