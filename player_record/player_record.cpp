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

#include "fileio/fileio.h"
#include "results_log/results_log.h"
#include "text/cp437.h"
#include "text/fixed_decimals.h"

namespace player_record {
namespace {

using fileio::FileDescriptor;
using fileio::Step;

// Opened without following a link: a typed name must reach nothing but a plain file here.
// openRegularFile adds the flags that keep a FIFO from blocking and a terminal from
// becoming the controlling one.
constexpr int NoLink = O_NOFOLLOW;

FileResult failed(fileio::Error error) { return FileResult::failure(std::move(error)); }
FileResult failed(Step step, const std::string& fileName, int errnoValue) {
    return failed(fileio::Error{step, errnoValue, fileName});
}
FileResult outcome(RecordStatus status) { return {status}; }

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

// The files that the programs keep in a folder beside the records: the drills' logs and the
// word game's word list. No record may take their names, in any letter case.
bool isProgramFileName(std::string_view fileName) {
    constexpr std::string_view WordList = "sanat";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const bool wordList =
        fileName.size() == WordList.size() &&
        std::equal(fileName.begin(), fileName.end(), WordList.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); });
    return wordList || results_log::isLogFileName(fileName);
}

// The one check of a typed name and of what the directory holds under its file name,
// without opening that: Usable for a regular file or for none (then *absent is set).
NameCheck checkName(std::string_view name, const std::string& fileName, bool& absent) {
    absent = false;
    if (name.empty()) return NameCheck::Empty;
    if (name.find_first_not_of(' ') == std::string_view::npos) return NameCheck::OnlyBlanks;
    if (name == "." || name == "..") return NameCheck::NotPlainName;
    if (std::ranges::any_of(name, [](char c) { return c == '/' || text::cp437::isControlByte(c); }))
        return NameCheck::NotPlainName;
    if (static_cast<long>(fileName.size()) > nameLimit()) return NameCheck::TooLong;
    if (isProgramFileName(fileName)) return NameCheck::ProgramFile;
    struct stat status {};
    if (::fstatat(AT_FDCWD, fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // Anything else (a directory that may not be searched) is left to the create, whose
        // failure is reported like every failed file operation.
        if (errno == ENAMETOOLONG) return NameCheck::TooLong;
        absent = true;
        return NameCheck::Usable;
    }
    return S_ISREG(status.st_mode) ? NameCheck::Usable : NameCheck::NotRegularFile;
}

FileResult readRecordFile(PlayerFile& file, const std::string& fileName) {
    struct stat status {};
    auto fd = fileio::openRegularFile(AT_FDCWD, fileName, O_RDWR | NoLink, &status);
    if (!fd) {
        // A FIFO, a device or a socket of that name is no record.
        if (status.st_mode != 0) return outcome(RecordStatus::NotARecord);
        return failed(fd.error());
    }

    const auto record = readRecordAt(fd->get(), fileName);
    if (!record) return failed(record.error());
    if (!*record) return failed(Step::Read, fileName, 0);
    if (!isSoundRecord(**record)) return outcome(RecordStatus::NotARecord);
    if (const int error = fd->close(); error != 0) return failed(Step::Close, fileName, error);

    file.fileName = fileName;
    file.record = **record;
    file.earned = 0;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return {};
}

// The directory's exclusive lock, under which a record is created and the temporary files
// of creates that were killed are removed; the word game's saves take the same lock. An
// invalid descriptor when the folder cannot be opened or locked: the create then goes on
// unlocked, as nothing but the leftovers' removal needs the lock.
FileDescriptor lockDirectory(const std::function<void()>& betweenLockAttempts) {
    auto directory = fileio::openDirectory(".");
    if (!directory) return {};
    if (!fileio::lockExclusive(directory->get(), ".", betweenLockAttempts)) return {};
    return std::move(*directory);
}

FileResult createRecordFile(PlayerFile& file, std::string_view name, const std::string& fileName,
                            const std::function<void()>& betweenLockAttempts) {
    PlayerRecord record;
    record.nameLength = static_cast<std::uint8_t>(std::min(name.size(), NameCapacity));
    std::copy_n(name.begin(), record.nameLength, record.nameBytes.begin());

    auto directory = fileio::openDirectory(".");
    if (!directory) return failed(Step::Create, fileName, directory.error().errnoValue);
    const FileDescriptor locked = lockDirectory(betweenLockAttempts);
    if (locked.valid()) fileio::removeLeftoverTemporaries(directory->get(), fileName);
    const auto bytes = encodeRecord(record);
    if (const fileio::Status created =
            fileio::createComplete(directory->get(), fileName, asChars(bytes));
        !created) {
        const fileio::Error& error = created.error();
        if (error.step == Step::Link && error.errnoValue == EEXIST) {
            return outcome(RecordStatus::Taken);
        }
        return failed(error);
    }
    struct stat status {};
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

OpenResult opened(OpenStatus status) { return {status}; }
OpenResult openFailed(const FileResult& result) { return OpenResult::failure(*result.error); }
OpenResult loaded(const FileResult& read) {
    if (read.failed()) return openFailed(read);
    return opened(read.done() ? OpenStatus::Loaded : OpenStatus::NotARecord);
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
                        text::cp437::isControlByte);
}

std::optional<PlayerRecord> recordFromFileStart(std::span<const char> bytes) {
    if (bytes.size() < RecordSize) return std::nullopt;
    std::array<unsigned char, RecordSize> record{};
    std::transform(bytes.begin(), bytes.begin() + RecordSize, record.begin(),
                   [](char byte) { return static_cast<unsigned char>(byte); });
    return decodeRecord(record);
}

std::string balanceText(std::int16_t count) {
    // The drills' own sum, count ÷ 10 × 2, in the console's form of a real.
    return text::fixedTwoDecimals(count / 10.0 * 2);
}

std::string recordFileName(std::string_view name) { return text::cp437::toUtf8(name); }

NameCheck checkPlayerName(std::string_view name) {
    const std::string fileName = recordFileName(name);
    bool absent = false;
    if (const NameCheck check = checkName(name, fileName, absent);
        check != NameCheck::Usable || absent) {
        return check;
    }
    auto fd = fileio::openRegularFile(AT_FDCWD, fileName, O_RDONLY | NoLink);
    if (!fd) return NameCheck::Usable;
    const auto record = readRecordAt(fd->get(), fileName);
    // A file shorter than a record is left to the load, which reports it.
    if (!record || !*record) return NameCheck::Usable;
    return isSoundRecord(**record) ? NameCheck::Usable : NameCheck::NotARecord;
}

std::int16_t PlayerFile::excellentCount() const {
    return saturatedSum(record.excellentCount, earned);
}

OpenResult openPlayerRecord(PlayerFile& file, std::string_view name,
                            const std::function<void()>& betweenLockAttempts) {
    const std::string fileName = recordFileName(name);
    bool absent = false;
    if (checkName(name, fileName, absent) != NameCheck::Usable) return opened(OpenStatus::Refused);
    if (!absent) {
        const FileResult read = readRecordFile(file, fileName);
        // A file that does not open for reading and writing is left to the create, which
        // tells what stands in the way: a folder that may not be written, or else (the name
        // is taken) the file itself when it is read again.
        if (!read.failed() || read.error->step != Step::Open) return loaded(read);
    }
    const FileResult created = createRecordFile(file, name, fileName, betweenLockAttempts);
    if (created.done()) return opened(OpenStatus::Created);
    if (created.failed()) return openFailed(created);
    // Taken: another drill of this child made the record a moment ago; that one is read.
    return loaded(readRecordFile(file, fileName));
}

FileResult readPlayerRecord(PlayerFile& file, std::string_view name) {
    return readRecordFile(file, recordFileName(name));
}

FileResult createPlayerRecord(PlayerFile& file, std::string_view name,
                              const std::function<void()>& betweenLockAttempts) {
    return createRecordFile(file, name, recordFileName(name), betweenLockAttempts);
}

FileResult savePlayerRecord(PlayerFile& file, const std::function<void()>& betweenLockAttempts) {
    if (const FileDescriptor locked = lockDirectory(betweenLockAttempts); locked.valid()) {
        fileio::removeLeftoverTemporaries(locked.get(), file.fileName);
    }
    struct stat status {};
    auto opened = fileio::openRegularFile(AT_FDCWD, file.fileName, O_RDWR | NoLink, &status);
    if (!opened) {
        // A link, or a file that is not regular, in the record's place is some other file.
        if (opened.error().errnoValue == ELOOP || status.st_mode != 0) {
            return outcome(RecordStatus::Replaced);
        }
        return failed(opened.error());
    }
    FileDescriptor fd = std::move(*opened);
    if (!sameFile(status, file)) return outcome(RecordStatus::Replaced);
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
    if (!*current || !isSoundRecord(**current)) return outcome(RecordStatus::Replaced);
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
