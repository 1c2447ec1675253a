// The shared POSIX file steps: descriptor, whole reads and writes, lock and safe saves.
#include "fileio/fileio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

#include "text/cp437.h"

namespace fileio {

namespace {

// How often a temporary name is drawn again when another file already has it.
constexpr int TemporaryNameAttempts = 32;
// The longest part of the target's name kept in a temporary name, so that the
// temporary name stays within the file system's limit of 255 bytes.
constexpr std::size_t TemporaryNameStemLength = 200;

// A file-size limit must give an error that is reported, not a signal that ends the
// program between two writes. A handler someone else installed is left alone.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    if (current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

Error errorOf(Step step, std::string_view fileName, int errnoValue = errno) {
    return Error{step, errnoValue, std::string(fileName)};
}

std::string_view verbOf(Step step) {
    switch (step) {
        case Step::Open:
            return "open";
        case Step::Create:
            return "create";
        case Step::Read:
            return "read";
        case Step::Write:
            return "write";
        case Step::Close:
            return "save";
        case Step::Lock:
            return "lock";
        case Step::Rename:
            return "save";
        case Step::Link:
            return "create";
    }
    return "use";
}

// Control characters would break the one-line message apart; they are shown escaped.
std::string printableName(std::string_view name) {
    std::string shown;
    for (const char character : name) {
        if (text::cp437::isControlByte(character)) {
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X",
                          static_cast<unsigned char>(character));
            shown += escaped.data();
        } else {
            shown += character;
        }
    }
    return shown;
}

std::uint64_t randomNumber() {
    std::uint64_t number = 0;
    if (::getrandom(&number, sizeof number, GRND_NONBLOCK) == sizeof number) return number;
    // Without the kernel's generator: the process, the time and a count still make
    // names that differ between saves; O_EXCL keeps them from ever taking a file.
    static std::uint64_t count = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::uint64_t>(::getpid()) << 40) ^
           static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20) ^ ++count;
}

constexpr std::size_t TemporarySuffixDigits = 16;
constexpr std::string_view TemporaryEnding = ".tmp";

// What every temporary name of `name` starts with: a dot, the name's stem and a dot.
std::string temporaryPrefix(std::string_view name) {
    // Built by appending: g++ 12 at -O3 sees a false overlap in "." + string.
    std::string prefix = ".";
    prefix += name.substr(0, TemporaryNameStemLength);
    prefix += '.';
    return prefix;
}

std::string temporaryName(std::string_view name) {
    std::array<char, TemporarySuffixDigits + 1> suffix{};
    std::snprintf(suffix.data(), suffix.size(), "%016llx",
                  static_cast<unsigned long long>(randomNumber()));
    std::string temporary = temporaryPrefix(name);
    temporary += suffix.data();
    temporary += TemporaryEnding;
    return temporary;
}

// True for a name that temporaryName could have drawn for `prefix`.
bool isTemporaryName(std::string_view candidate, std::string_view prefix) {
    if (candidate.size() != prefix.size() + TemporarySuffixDigits + TemporaryEnding.size() ||
        !candidate.starts_with(prefix) || !candidate.ends_with(TemporaryEnding)) {
        return false;
    }
    const std::string_view digits = candidate.substr(prefix.size(), TemporarySuffixDigits);
    return std::all_of(digits.begin(), digits.end(), [](char digit) {
        return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f');
    });
}

// A file of this save that has no name of its own yet, or a name only this save knows.
struct TemporaryFile {
    FileDescriptor file;
    std::string name;  // empty while the file has no name (O_TMPFILE)
};

// A new file in a folder that a group shares gets the group's read and write bits that the
// umask took.
Status shareWithGroup(int directory, int file, std::string_view name) {
    if (!isGroupShared(directory)) return {};
    struct stat status {};
    if (::fstat(file, &status) != 0) return errorOf(Step::Create, name);
    const mode_t mode = (status.st_mode & 07777) | S_IRGRP | S_IWGRP;
    if (mode != (status.st_mode & 07777) && ::fchmod(file, mode) != 0) {
        return errorOf(Step::Create, name);
    }
    return {};
}

// Creates a fresh file with a name drawn for this save, exclusively: a file that is
// there already is never opened, truncated or removed.
Result<TemporaryFile> createNamedTemporary(int directory, std::string_view name, mode_t mode) {
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::string candidate = temporaryName(name);
        const int descriptor =
            ::openat(directory, candidate.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (descriptor >= 0) return TemporaryFile{FileDescriptor(descriptor), std::move(candidate)};
        if (errno != EEXIST) return errorOf(Step::Create, name);
    }
    return errorOf(Step::Create, name, EEXIST);
}

// Gives an unnamed file a name in `directory`; EEXIST when the name is taken.
int linkUnnamed(const FileDescriptor& file, int directory, const std::string& name) {
    std::array<char, 32> path{};
    std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", file.get());
    return ::linkat(AT_FDCWD, path.data(), directory, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Writes the content to a new file that nobody else can reach yet and syncs it. The file
// has no name when the file system allows that (nothing is left behind by a kill), and a
// name drawn for this save otherwise.
// `createMode` goes through the umask; `exactMode` is set as it stands.
Result<TemporaryFile> writeTemporary(int directory, std::string_view name,
                                     std::span<const char> content, mode_t createMode,
                                     std::optional<mode_t> exactMode) {
    TemporaryFile temporary;
    // An unnamed file can be linked only through /proc.
    const int unnamed = ::access("/proc/self/fd", X_OK) == 0
                            ? ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode)
                            : -1;
    if (unnamed >= 0) {
        temporary.file = FileDescriptor(unnamed);
    } else {
        auto named = createNamedTemporary(directory, name, createMode);
        if (!named) return named.error();
        temporary = std::move(*named);
    }
    auto removeOnFailure = [&](Error error) -> Result<TemporaryFile> {
        if (!temporary.name.empty()) ::unlinkat(directory, temporary.name.c_str(), 0);
        return error;
    };
    // The umask may have taken bits the old file had; the new one gets exactly its mode.
    if (exactMode && ::fchmod(temporary.file.get(), *exactMode) != 0) {
        return removeOnFailure(errorOf(Step::Create, name));
    }
    if (!exactMode) {
        if (Status shared = shareWithGroup(directory, temporary.file.get(), name); !shared) {
            return removeOnFailure(shared.error());
        }
    }
    if (Status written = writeAll(temporary.file.get(), content, 0, name); !written) {
        return removeOnFailure(written.error());
    }
    if (::fsync(temporary.file.get()) != 0) return removeOnFailure(errorOf(Step::Write, name));
    return temporary;
}

// Makes a rename or link in the directory durable. Some file systems cannot sync a
// directory; the file is in place by then either way.
Status syncDirectory(int directory, std::string_view name) {
    if (::fsync(directory) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
        return errorOf(Step::Write, name);
    }
    return {};
}

}  // namespace

std::string currentDirectory() {
    char* path = ::getcwd(nullptr, 0);
    if (!path) return ".";
    std::string directory = path;
    std::free(path);
    return directory;
}

int errorNumberFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return ErrorFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return ErrorTooManyOpenFiles;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return ErrorShortWrite;
        default:
            return ErrorAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, EEXIST, the rest
    }
}

int Error::errorNumber() const {
    switch (step) {
        case Step::Read:
            return ErrorShortRead;
        case Step::Write:
            return ErrorShortWrite;
        default:
            return errorNumberFromErrno(errnoValue);
    }
}

std::string Error::describe() const {
    std::string reason;
    if (errnoValue != 0) {
        reason = std::strerror(errnoValue);
    } else if (step == Step::Read) {
        reason = "the file ends too soon";
    } else {
        reason = "not all of it could be written";
    }
    std::string line = "cannot ";
    line += verbOf(step);
    line += " '";
    line += printableName(fileName);
    line += "' in ";
    line += currentDirectory();
    line += ": ";
    line += reason;
    return line;
}

FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.release();
    }
    return *this;
}

int FileDescriptor::close() {
    const int descriptor = release();
    if (descriptor < 0) return 0;
    // Linux releases the descriptor even when close fails, so it is never closed twice.
    return ::close(descriptor) == 0 ? 0 : errno;
}

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isGroupShared(int directory) {
    struct stat status {};
    const int found = directory == AT_FDCWD ? ::stat(".", &status) : ::fstat(directory, &status);
    return found == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISGID) != 0 &&
           (status.st_mode & S_IWGRP) != 0;
}

Result<FileDescriptor> openDirectory(const char* path) {
    const int descriptor = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errorOf(Step::Open, path);
    return FileDescriptor(descriptor);
}

Result<FileDescriptor> openRegularFile(int directory, std::string_view name, int flags,
                                       struct stat* status) {
    struct stat own {};
    struct stat& found = status != nullptr ? *status : own;
    found = {};
    const std::string path(name);
    FileDescriptor file(
        ::openat(directory, path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) return errorOf(Step::Open, name);
    if (::fstat(file.get(), &found) != 0) {
        const Error error = errorOf(Step::Open, name);
        found = {};
        return error;
    }
    if (S_ISDIR(found.st_mode)) return errorOf(Step::Open, name, EISDIR);
    if (!S_ISREG(found.st_mode)) return errorOf(Step::Open, name, EACCES);
    return file;
}

Result<FileDescriptor> createEmptyFile(int directory, std::string_view name, int flags,
                                       mode_t mode) {
    const std::string path(name);
    FileDescriptor file(
        ::openat(directory, path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
    if (!file.valid()) return errorOf(Step::Create, name);
    if (Status shared = shareWithGroup(directory, file.get(), name); !shared) {
        const Error error = shared.error();
        ::unlinkat(directory, path.c_str(), 0);
        return error;
    }
    return file;
}

Result<std::size_t> readFully(int descriptor, std::span<char> buffer, off_t offset,
                              std::string_view fileName) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::pread(descriptor, buffer.data() + filled, buffer.size() - filled,
                                    offset + static_cast<off_t>(filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errorOf(Step::Read, fileName);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

Status writeAll(int descriptor, std::span<const char> bytes, off_t offset,
                std::string_view fileName) {
    ignoreFileSizeSignal();
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::pwrite(descriptor, bytes.data() + written, bytes.size() - written,
                                     offset + static_cast<off_t>(written));
        if (put < 0) {
            if (errno == EINTR) continue;
            return errorOf(Step::Write, fileName);
        }
        if (put == 0) return errorOf(Step::Write, fileName, 0);
        written += static_cast<std::size_t>(put);
    }
    return {};
}

namespace {

// A wait for a lock blocks in flock, in the kernel's queue of waiters, and a timer of the
// waiting thread interrupts it every LockCheckMs so that the caller can look up: the
// timer's signal has a handler without SA_RESTART, so the flock returns with EINTR.
int lockCheckSignal() { return SIGRTMIN + 5; }
// The value the timer sends, which tells its signals from the same number sent by others.
char lockCheckMark;

std::mutex lockCheckMutex;
int lockCheckUsers = 0;                   // threads waiting with the handler installed
struct sigaction lockCheckPrevious {};    // the action the handler stands in for
volatile std::sig_atomic_t foreignCheckSignal = 0;  // one sent by someone else, to be raised

void onLockCheck(int signo, siginfo_t* info, void* context) {
    if (info != nullptr && info->si_code == SI_TIMER && info->si_value.sival_ptr == &lockCheckMark) {
        return;
    }
    // Someone else's signal of the same number goes where it would have gone.
    if ((lockCheckPrevious.sa_flags & SA_SIGINFO) != 0) {
        if (lockCheckPrevious.sa_sigaction != nullptr) {
            lockCheckPrevious.sa_sigaction(signo, info, context);
        }
    } else if (lockCheckPrevious.sa_handler == SIG_DFL) {
        foreignCheckSignal = 1;
    } else if (lockCheckPrevious.sa_handler != SIG_IGN) {
        lockCheckPrevious.sa_handler(signo);
    }
}

// The timer and its handler for one waiting thread, from the first blocked attempt to the
// end of the wait. Without a timer (none left to the process) the wait falls back to
// attempts that do not block, LockCheckMs apart.
class LockCheckTimer {
public:
    LockCheckTimer() {
        const int signo = lockCheckSignal();
        {
            const std::lock_guard<std::mutex> hold(lockCheckMutex);
            if (lockCheckUsers++ == 0) {
                struct sigaction action {};
                action.sa_sigaction = onLockCheck;
                action.sa_flags = SA_SIGINFO;  // no SA_RESTART: the flock is to be interrupted
                sigemptyset(&action.sa_mask);
                ::sigaction(signo, &action, &lockCheckPrevious);
            }
        }
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, signo);
        ::pthread_sigmask(SIG_UNBLOCK, &unblock, &savedMask_);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signo;
        event.sigev_value.sival_ptr = &lockCheckMark;
        event._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
        constexpr long Period = long{LockCheckMs} * 1'000'000;
        const itimerspec every{{0, Period}, {0, Period}};
        if (::timer_settime(timer_, 0, &every, nullptr) != 0) {
            ::timer_delete(timer_);
            return;
        }
        running_ = true;
    }
    ~LockCheckTimer() {
        // A signal of the timer still pending goes with it.
        if (running_) ::timer_delete(timer_);
        ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
        bool raiseForeign = false;
        {
            const std::lock_guard<std::mutex> hold(lockCheckMutex);
            if (--lockCheckUsers == 0) {
                ::sigaction(lockCheckSignal(), &lockCheckPrevious, nullptr);
                raiseForeign = foreignCheckSignal != 0;
                foreignCheckSignal = 0;
            }
        }
        // Sent by someone else to a process that kept its default action: that action now.
        if (raiseForeign) ::raise(lockCheckSignal());
    }
    LockCheckTimer(const LockCheckTimer&) = delete;
    LockCheckTimer& operator=(const LockCheckTimer&) = delete;

    bool running() const { return running_; }

private:
    timer_t timer_{};
    sigset_t savedMask_{};
    bool running_ = false;
};

}  // namespace

Status lockExclusive(int descriptor, std::string_view fileName,
                     const std::function<void()>& whileWaiting) {
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return {};
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errorOf(Step::Lock, fileName);
        break;
    }
    const LockCheckTimer timer;
    for (;;) {
        if (timer.running()) {
            if (::flock(descriptor, LOCK_EX) == 0) return {};
            if (errno != EINTR) return errorOf(Step::Lock, fileName);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(LockCheckMs));
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return {};
            if (errno != EWOULDBLOCK && errno != EINTR) return errorOf(Step::Lock, fileName);
        }
        if (foreignCheckSignal != 0) return errorOf(Step::Lock, fileName, EINTR);
        if (whileWaiting) whileWaiting();
    }
}

Status truncateTo(int descriptor, off_t size, std::string_view fileName) {
    if (::ftruncate(descriptor, size) != 0) return errorOf(Step::Write, fileName);
    return {};
}

Status writeInPlace(int descriptor, std::span<const char> bytes, off_t offset,
                    std::string_view fileName) {
    ignoreFileSizeSignal();
    const auto end = static_cast<std::uintmax_t>(offset) + bytes.size();
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        end > limit.rlim_cur) {
        return errorOf(Step::Write, fileName, EFBIG);
    }
    // Reserving the blocks first turns a full disk into an error before any byte is
    // written. A file system that cannot reserve is written as it is.
    if (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, offset, static_cast<off_t>(bytes.size())) !=
            0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
        return errorOf(Step::Write, fileName);
    }
    if (Status written = writeAll(descriptor, bytes, offset, fileName); !written) return written;
    if (::fsync(descriptor) != 0) return errorOf(Step::Write, fileName);
    return {};
}

Status replaceByRename(int directory, std::string_view name, std::span<const char> content,
                       std::optional<mode_t> mode) {
    auto temporary = writeTemporary(directory, name, content, mode.value_or(0666), mode);
    if (!temporary) return temporary.error();
    const std::string target(name);

    if (temporary->name.empty()) {
        // An unnamed file gets a name only this save knows, just long enough to rename it.
        bool linked = false;
        for (int attempt = 0; attempt < TemporaryNameAttempts && !linked; ++attempt) {
            std::string candidate = temporaryName(name);
            if (linkUnnamed(temporary->file, directory, candidate) == 0) {
                temporary->name = std::move(candidate);
                linked = true;
            } else if (errno != EEXIST) {
                return errorOf(Step::Create, name);
            }
        }
        if (!linked) return errorOf(Step::Create, name, EEXIST);
    }

    auto removeTemporary = [&] { ::unlinkat(directory, temporary->name.c_str(), 0); };
    if (const int closeError = temporary->file.close(); closeError != 0) {
        removeTemporary();
        return errorOf(Step::Close, name, closeError);
    }
    if (::renameat(directory, temporary->name.c_str(), directory, target.c_str()) != 0) {
        const Error error = errorOf(Step::Rename, name);
        removeTemporary();
        return error;
    }
    return syncDirectory(directory, name);
}

Status createComplete(int directory, std::string_view name, std::span<const char> content,
                      mode_t mode) {
    auto temporary = writeTemporary(directory, name, content, mode, std::nullopt);
    if (!temporary) return temporary.error();
    const std::string target(name);

    int linked = 0;
    if (temporary->name.empty()) {
        linked = linkUnnamed(temporary->file, directory, target);
    } else {
        linked = ::linkat(directory, temporary->name.c_str(), directory, target.c_str(), 0);
    }
    const Error linkError = errorOf(Step::Link, name);
    if (!temporary->name.empty()) ::unlinkat(directory, temporary->name.c_str(), 0);
    if (linked != 0) return linkError;
    if (const int closeError = temporary->file.close(); closeError != 0) {
        return errorOf(Step::Close, name, closeError);
    }
    return syncDirectory(directory, name);
}

int removeLeftoverTemporaries(int directory, std::string_view name) {
    // The listing gets a descriptor of its own, so that the caller's one stays open.
    const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return 0;
    DIR* folder = ::fdopendir(listed);
    if (folder == nullptr) {
        ::close(listed);
        return 0;
    }
    const std::string prefix = temporaryPrefix(name);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(folder)) {
        if (isTemporaryName(entry->d_name, prefix)) leftovers.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    int removed = 0;
    for (const std::string& leftover : leftovers) {
        struct stat status{};
        if (::fstatat(directory, leftover.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        if (::unlinkat(directory, leftover.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace fileio
