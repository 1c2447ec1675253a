// The player record file: name checks, load, create, save and the balance.
#include "player_record/player_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>

#include "console/console.h"
#include "console/cp437.h"

namespace player_record {
namespace {

// Opened without following a link, without blocking on a FIFO and without taking a terminal
// as the controlling one: a typed name must reach nothing but a plain file here.
constexpr int SafeOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now; the errno of a failed close is returned, 0 on success.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

bool isRegularFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Reads up to RecordSize bytes at offset 0; the count read, or -1.
ssize_t readRecordBytes(int fd, std::array<unsigned char, RecordSize>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

long nameLimit() {
    const long limit = ::pathconf(".", _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

FileResult failed(int errorNumber) { return {FileResult::Status::Failed, errorNumber, {}}; }
FileResult failedWithErrno(int error) { return failed(console::errorNumberFromErrno(error)); }
FileResult notARecord() { return {FileResult::Status::NotARecord, 0, {}}; }

FileResult closed(FileDescriptor& fd) {
    if (const int error = fd.close(); error != 0) return failedWithErrno(error);
    return {};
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
    return record.nameLength >= 1 && record.nameLength <= NameCapacity;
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

std::string recordFileName(std::string_view name) { return console::cp437::toUtf8(name); }

NameCheck checkPlayerName(std::string_view name) {
    if (name.empty()) return NameCheck::Empty;
    if (name == "." || name == "..") return NameCheck::NotPlainName;
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '/' || byte < 0x20 || byte == 0x7F) return NameCheck::NotPlainName;
    }
    const std::string fileName = recordFileName(name);
    if (static_cast<long>(fileName.size()) > nameLimit()) return NameCheck::TooLong;

    struct stat status {};
    if (::fstatat(AT_FDCWD, fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // Anything else (a directory that may not be searched) is left to the create, whose
        // failure is reported like every failed file operation.
        return errno == ENAMETOOLONG ? NameCheck::TooLong : NameCheck::Usable;
    }
    if (!S_ISREG(status.st_mode)) return NameCheck::NotRegularFile;

    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | SafeOpenFlags));
    if (!fd.isOpen()) return NameCheck::Usable;
    std::array<unsigned char, RecordSize> bytes{};
    // A file shorter than a record is left to the load, which reports it.
    if (readRecordBytes(fd.get(), bytes) != static_cast<ssize_t>(RecordSize)) {
        return NameCheck::Usable;
    }
    return isSoundRecord(decodeRecord(bytes)) ? NameCheck::Usable : NameCheck::NotARecord;
}

std::int16_t PlayerFile::excellentCount() const {
    return saturatedSum(record.excellentCount, earned);
}

bool playerFileExists(std::string_view name) {
    if (name.empty()) return false;
    const std::string fileName = recordFileName(name);
    FileDescriptor fd(::open(fileName.c_str(), O_RDWR | SafeOpenFlags));
    if (!fd.isOpen()) return false;
    const bool regular = isRegularFile(fd.get());
    return fd.close() == 0 && regular;
}

FileResult readPlayerRecord(PlayerFile& file, std::string_view name) {
    const std::string fileName = recordFileName(name);
    FileDescriptor fd(::open(fileName.c_str(), O_RDWR | SafeOpenFlags));
    if (!fd.isOpen()) return failedWithErrno(errno);
    if (!isRegularFile(fd.get())) return notARecord();

    std::array<unsigned char, RecordSize> bytes{};
    if (readRecordBytes(fd.get(), bytes) != static_cast<ssize_t>(RecordSize)) {
        return failed(console::ErrorShortRead);
    }
    const PlayerRecord record = decodeRecord(bytes);
    if (!isSoundRecord(record)) return notARecord();
    if (FileResult result = closed(fd); result.failed()) return result;

    file.fileName = fileName;
    file.record = record;
    file.earned = 0;
    return {};
}

FileResult createPlayerRecord(PlayerFile& file, std::string_view name) {
    PlayerRecord record;
    record.nameLength = static_cast<std::uint8_t>(std::min(name.size(), NameCapacity));
    std::copy_n(name.begin(), record.nameLength, record.nameBytes.begin());

    const std::string fileName = recordFileName(name);
    FileDescriptor fd(::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | SafeOpenFlags, 0666));
    if (!fd.isOpen()) return failedWithErrno(errno);

    const auto bytes = encodeRecord(record);
    const bool written = ::write(fd.get(), bytes.data(), bytes.size()) ==
                             static_cast<ssize_t>(bytes.size()) &&
                         ::fsync(fd.get()) == 0;
    if (!written) {
        // A short file would stop every later run of this name at the load; remove it, but
        // only if the name still means the file made here.
        struct stat made {};
        struct stat named {};
        if (::fstat(fd.get(), &made) == 0 &&
            ::fstatat(AT_FDCWD, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            made.st_dev == named.st_dev && made.st_ino == named.st_ino) {
            ::unlink(fileName.c_str());
        }
        fd.close();
        return failed(console::ErrorShortWrite);
    }
    if (FileResult result = closed(fd); result.failed()) return result;

    file.fileName = fileName;
    file.record = record;
    file.earned = 0;
    return {};
}

FileResult savePlayerRecord(const PlayerFile& file) {
    FileDescriptor fd(::open(file.fileName.c_str(), O_RDWR | SafeOpenFlags));
    if (!fd.isOpen()) return failedWithErrno(errno);
    // The lock is released by the close. Another drill of the same child saves either wholly
    // before or wholly after this one, so each adds its earnings to what the other left.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) break;
    }

    PlayerRecord record = file.record;
    std::array<unsigned char, RecordSize> current{};
    if (readRecordBytes(fd.get(), current) == static_cast<ssize_t>(RecordSize)) {
        const PlayerRecord onDisk = decodeRecord(current);
        if (isSoundRecord(onDisk)) record = onDisk;
    }
    record.excellentCount = saturatedSum(record.excellentCount, file.earned);

    const auto bytes = encodeRecord(record);
    if (::pwrite(fd.get(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd.get()) != 0) {
        return failed(console::ErrorShortWrite);
    }
    return closed(fd);
}

}  // namespace player_record
