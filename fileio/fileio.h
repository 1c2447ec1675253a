// POSIX file steps shared by the player record and the vocabulary: an owning descriptor,
// whole reads and writes, the exclusive lock, and the saves that never leave a partial file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

#include "text/error_numbers.h"

namespace fileio {

// Run-time error numbers, as the programs report them and exit with.
using text::ErrorAccessDenied;
using text::ErrorFileNotFound;
using text::ErrorPathNotFound;
using text::ErrorShortRead;
using text::ErrorShortWrite;
using text::ErrorTooManyOpenFiles;

// Maps an errno value of a failed open, create, close, lock, rename or link onto the
// run-time error number (a full disk or a file-size limit is 101, a short write).
int errorNumberFromErrno(int errnoValue);

// The absolute path of the current directory, or "." when it cannot be told.
std::string currentDirectory();

// The file step that failed; it gives the verb of the message.
enum class Step { Open, Create, Read, Write, Close, Lock, Rename, Link };

// A failed step, kept as a value up to the one place that reports it.
struct Error {
    Step step = Step::Open;
    int errnoValue = 0;    // 0: the read found fewer bytes, or the write put fewer, than asked
    std::string fileName;  // as it is named in the directory, UTF-8

    // The run-time error number: 100 for any failed read, 101 for any failed write,
    // otherwise the errno mapping.
    int errorNumber() const;
    // The line for a parent, e.g. "cannot create 'Anna' in /home/x/laskut: Permission
    // denied"; the folder is the absolute current directory.
    std::string describe() const;
};

// Success, or the error of the step that failed.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}  // NOLINT: an error converts implicitly
    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// A value, or the error of the step that failed.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}      // NOLINT
    Result(Error error) : error_(std::move(error)) {}  // NOLINT
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const Error& error() const { return error_; }
    Status status() const { return ok() ? Status{} : Status{error_}; }

private:
    std::optional<T> value_;
    Error error_;
};

// The outcome of one file operation of a module. Status is that module's own enum of what
// may come of the operation, Failed among them; a failure carries the error of its step.
template <typename S>
struct Outcome {
    using Status = S;
    Status status = Status{};
    std::optional<Error> error = {};  // with Status::Failed

    static Outcome failure(Error failed) { return {Status::Failed, std::move(failed)}; }
    bool done() const { return status == Status::Done; }
    bool failed() const { return status == Status::Failed; }
    // The run-time error number the program ends with, and the line for a parent, e.g.
    // "cannot write 'sanat' in /home/x: No space left on device"; 0 and "" when nothing failed.
    int errorNumber() const { return error ? error->errorNumber() : 0; }
    std::string detail() const { return error ? error->describe() : std::string(); }
};

// Owns one open descriptor and closes it when it goes; a flock taken on it goes with it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    int release() { return std::exchange(descriptor_, -1); }
    // Closes now: 0, or the errno of the failed close. The descriptor is gone either way.
    int close();

private:
    int descriptor_ = -1;
};

// True for a name that stays inside the directory it is opened in: not empty, not "." or
// "..", and without "/" or NUL.
bool isPlainFileName(std::string_view name);

// True for a folder that a group shares, as a class folder for several logins is set up:
// it has the setgid bit (new files get its group) and its group may write in it. Every file
// the programs make there (by createEmptyFile, createComplete, and replaceByRename without
// a mode, their temporary files too) is made readable and writable by the group, whatever
// the umask; a file that exists keeps its permissions.
bool isGroupShared(int directory);

// Opens `directory` (a path, "." by default) for the *at calls and for its lock.
Result<FileDescriptor> openDirectory(const char* path = ".");

// Opens the existing file `name` in `directory` with `flags` (O_RDONLY, O_RDWR, maybe
// O_NOFOLLOW; O_CLOEXEC, O_NOCTTY and O_NONBLOCK are added, so a FIFO cannot block). A
// directory is refused with EISDIR and any other file that is not regular with EACCES.
// When `status` is given it receives what fstat found of the opened file, also for one
// refused as not regular (its st_mode then tells what it is); it stays zero when the open
// itself failed.
Result<FileDescriptor> openRegularFile(int directory, std::string_view name, int flags,
                                       struct stat* status = nullptr);

// Creates the file `name` in `directory`, new and empty, and opens it with `flags` (O_RDWR
// or O_WRONLY, maybe O_NOFOLLOW; O_CLOEXEC and O_NOCTTY are added). A name that is taken
// gives a Create error with EEXIST, and that file is left alone.
Result<FileDescriptor> createEmptyFile(int directory, std::string_view name, int flags,
                                       mode_t mode = 0666);

// Reads from `offset` until `buffer` is full or the file ends; the count of bytes read.
Result<std::size_t> readFully(int descriptor, std::span<char> buffer, off_t offset,
                              std::string_view fileName);

// Writes all of `bytes` at `offset`; a write that puts fewer bytes is an error.
Status writeAll(int descriptor, std::span<const char> bytes, off_t offset,
                std::string_view fileName);

// Takes an exclusive flock on `descriptor`. While another copy holds it the wait blocks in
// the kernel's queue, so that the waiters get the lock in turn the moment it is free; every
// LockCheckMs of the wait the caller's `whileWaiting` runs, which must return at once and
// may end the wait by throwing (the dialogues end the program there on Ctrl-C, a hang-up or
// SIGTERM). The wait uses a timer of the calling thread and the real-time signal
// SIGRTMIN + 5, whose other senders still reach the handler that was in place.
Status lockExclusive(int descriptor, std::string_view fileName,
                     const std::function<void()>& whileWaiting = {});
// How often a wait for a lock looks up, and so the longest a Ctrl-C waits to be seen.
inline constexpr int LockCheckMs = 20;
// How long a dialogue pauses on its console at each look-up: long enough for the console
// to serve a Ctrl-Z or a resize, short beside LockCheckMs spent in the queue.
inline constexpr int LockPauseMs = 1;

// Cuts the file to its first `size` bytes.
Status truncateTo(int descriptor, off_t size, std::string_view fileName);

// Writes `bytes` at `offset` in place: all of them, or none when the write cannot fit
// under the file-size limit or the disk cannot hold them. SIGXFSZ is ignored from here on,
// so the limit is an error and not the end of the process.
Status writeInPlace(int descriptor, std::span<const char> bytes, off_t offset,
                    std::string_view fileName);

// Replaces `name` in `directory` by a file holding exactly `content`: the content goes to
// a new temporary file in the same directory (created exclusively, unique to this save),
// is synced and renamed over `name`. `mode` sets its permissions (otherwise 0666 less
// the umask). Nothing but that temporary file is ever deleted; on failure `name` is as
// it was. The caller holds whatever lock the file needs.
Status replaceByRename(int directory, std::string_view name, std::span<const char> content,
                       std::optional<mode_t> mode = std::nullopt);

// Creates `name` in `directory` holding exactly `content`, or not at all: the content
// goes to a temporary file first and is linked into place only while the name is free
// (a taken name gives a Link error with EEXIST and leaves that file alone).
Status createComplete(int directory, std::string_view name, std::span<const char> content,
                      mode_t mode = 0666);

// Removes from `directory` the temporary files that saves of `name` left behind when they
// were killed before their rename or link: regular files named as replaceByRename and
// createComplete name theirs. The caller holds the lock under which every save of `name`
// makes its temporary file, so that no save under way loses one. A file that cannot be
// removed stays; the count removed is returned.
int removeLeftoverTemporaries(int directory, std::string_view name);

}  // namespace fileio
