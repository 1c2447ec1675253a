// The vocabulary record, its normalisation and the guarded operations on the file `sanat`.
#include "wordguess/vocabulary.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"

namespace wordguess {

namespace {

constexpr char BlankCharacter = ' ';

// Hidden, fixed and only ever written under the directory lock: a leftover from a copy
// that was killed in the middle of a save is stale and is replaced at the next save.
constexpr const char* TemporaryFileName = ".sanat.tmp";

// Closes the descriptor it owns on every path out of an operation.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // Closes now and reports whether the close succeeded (errno tells why not).
    bool close() {
        const int descriptor = std::exchange(descriptor_, -1);
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

FileResult failed(int errorNumber) {
    return {FileResult::Status::Failed, errorNumber, 0};
}
FileResult failedWithErrno() {
    return failed(console::errorNumberFromErrno(errno));
}
FileResult damaged() {
    return {FileResult::Status::Damaged, 0, 0};
}

// Opens `sanat` for reading and writing. O_NONBLOCK keeps a FIFO of that name from
// blocking the open; anything but a regular file is then closed again and refused as
// access denied (errno EACCES). The file's permission bits go to *mode.
int openRegularReadWrite(int directory, mode_t* mode = nullptr) {
    const int descriptor =
        ::openat(directory, VocabularyFileName, O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return -1;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        errno = EACCES;
        return -1;
    }
    if (mode) *mode = status.st_mode & 07777;
    return descriptor;
}

// Reads up to a record; the count of bytes read, or nullopt (errno set) on a read error.
std::optional<std::size_t> readRecord(int descriptor, std::array<char, VocabularyRecordSize>& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

// A record is sound when its count is 0 … 200 and every word slot in use has a length
// byte of at most 30. Free slots and slot 0 may hold anything.
bool isSound(const Vocabulary& vocabulary) {
    const int count = vocabulary.wordCount();
    if (count < 0 || count > MaxWords) return false;
    for (int k = 1; k <= count; ++k) {
        if (vocabulary.slots[static_cast<std::size_t>(k)].length > MaxWordLength) return false;
    }
    return true;
}

// What `sanat` holds, as the loader and the saver see it.
struct FileContent {
    enum class Kind { Missing, Empty, Sound, Damaged, Failed };
    Kind kind = Kind::Missing;
    Vocabulary vocabulary{};  // for Sound
    int errorNumber = 0;      // for Failed
    mode_t mode = 0;          // permission bits of an existing file
};

FileContent readVocabularyFile(int directory) {
    FileContent content;
    FileDescriptor file(openRegularReadWrite(directory, &content.mode));
    if (!file.valid()) {
        if (errno == ENOENT) return content;
        content.kind = FileContent::Kind::Failed;
        content.errorNumber = console::errorNumberFromErrno(errno);
        return content;
    }

    std::array<char, VocabularyRecordSize> bytes{};
    const auto filled = readRecord(file.get(), bytes);
    if (!filled) {
        content.kind = FileContent::Kind::Failed;
        content.errorNumber = console::ErrorShortRead;
        return content;
    }
    if (!file.close()) {
        content.kind = FileContent::Kind::Failed;
        content.errorNumber = console::errorNumberFromErrno(errno);
        return content;
    }
    if (*filled == 0) {
        content.kind = FileContent::Kind::Empty;
    } else if (*filled < bytes.size()) {
        content.kind = FileContent::Kind::Damaged;
    } else {
        content.vocabulary = fromBytes(bytes);
        content.kind = isSound(content.vocabulary) ? FileContent::Kind::Sound
                                                   : FileContent::Kind::Damaged;
    }
    return content;
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t put = ::write(descriptor, data + written, size - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

// Writes the record to the temporary file and renames it over `sanat`. On failure the
// temporary file is removed again and `sanat` is as it was.
FileResult replaceFile(int directory, const Vocabulary& vocabulary, std::optional<mode_t> mode) {
    // Under the lock any file of this name is a stale leftover.
    ::unlinkat(directory, TemporaryFileName, 0);
    FileDescriptor file(::openat(directory, TemporaryFileName,
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) return failedWithErrno();

    auto fail = [&](int errorNumber) {
        ::unlinkat(directory, TemporaryFileName, 0);
        return failed(errorNumber);
    };
    // The replacement keeps the permissions the players gave the old file.
    if (mode && ::fchmod(file.get(), *mode) != 0) return fail(console::errorNumberFromErrno(errno));
    const auto bytes = toBytes(vocabulary);
    if (!writeAll(file.get(), bytes.data(), bytes.size())) return fail(console::ErrorShortWrite);
    if (::fsync(file.get()) != 0) return fail(console::ErrorShortWrite);
    if (!file.close()) return fail(console::errorNumberFromErrno(errno));
    if (::renameat(directory, TemporaryFileName, directory, VocabularyFileName) != 0) {
        return fail(console::errorNumberFromErrno(errno));
    }
    // Makes the rename itself durable. Some file systems cannot sync a directory; the
    // file is in place by now either way.
    if (::fsync(directory) != 0 && errno != EINVAL && errno != ENOTSUP) return failedWithErrno();
    return {};
}

// Holds an exclusive flock on the directory for as long as it lives; the lock goes with
// the descriptor, so a killed program never leaves it behind.
class DirectoryLock {
public:
    DirectoryLock() : directory_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!directory_.valid()) {
            error_ = errno;
            return;
        }
        while (::flock(directory_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
        locked_ = true;
    }
    bool locked() const { return locked_; }
    int directory() const { return directory_.get(); }
    // The errno of the failed open or lock.
    int error() const { return error_; }

private:
    FileDescriptor directory_;
    bool locked_ = false;
    int error_ = 0;
};

}  // namespace

std::string_view WordSlot::word() const {
    return {characters.data(), std::min<std::size_t>(length, MaxWordLength)};
}

bool WordSlot::holds(std::string_view candidate) const {
    return length == candidate.size() && word() == candidate;
}

void WordSlot::store(std::string_view word) {
    const std::size_t kept = std::min<std::size_t>(word.size(), MaxWordLength);
    length = static_cast<std::uint8_t>(kept);
    std::copy_n(word.data(), kept, characters.data());
}

int Vocabulary::wordCount() const {
    const auto unsignedCount =
        static_cast<std::uint16_t>(wordCountBytes[0] | (wordCountBytes[1] << 8));
    return static_cast<std::int16_t>(unsignedCount);
}

void Vocabulary::setWordCount(int count) {
    const auto unsignedCount = static_cast<std::uint16_t>(count);
    wordCountBytes = {static_cast<std::uint8_t>(unsignedCount & 0xFF),
                      static_cast<std::uint8_t>(unsignedCount >> 8)};
}

std::array<char, VocabularyRecordSize> toBytes(const Vocabulary& vocabulary) {
    return std::bit_cast<std::array<char, VocabularyRecordSize>>(vocabulary);
}

Vocabulary fromBytes(const std::array<char, VocabularyRecordSize>& bytes) {
    return std::bit_cast<Vocabulary>(bytes);
}

void blankSlots(Vocabulary& vocabulary, int first) {
    for (int k = std::max(first, 1); k <= MaxWords; ++k) {
        WordSlot& slot = vocabulary.slots[static_cast<std::size_t>(k)];
        slot.length = MaxWordLength;
        slot.characters.fill(BlankCharacter);
    }
}

Vocabulary emptyVocabulary() {
    Vocabulary vocabulary{};
    blankSlots(vocabulary, 1);
    vocabulary.setWordCount(0);
    return vocabulary;
}

bool containsWord(const Vocabulary& vocabulary, std::string_view word) {
    const int count = std::clamp(vocabulary.wordCount(), 0, MaxWords);
    for (int k = 1; k <= count; ++k) {
        if (vocabulary.slots[static_cast<std::size_t>(k)].holds(word)) return true;
    }
    return false;
}

bool appendWord(Vocabulary& vocabulary, std::string_view word) {
    const int count = vocabulary.wordCount();
    if (count < 0 || count >= MaxWords) return false;
    vocabulary.slots[static_cast<std::size_t>(count + 1)].store(word);
    vocabulary.setWordCount(count + 1);
    return true;
}

char normaliseChar(char character) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
    if (byte == 0x84) return static_cast<char>(0x8E);  // ä → Ä
    if (byte == 0x94) return static_cast<char>(0x99);  // ö → Ö
    return character;
}

void normaliseText(std::string& text) {
    for (char& character : text) character = normaliseChar(character);
}

bool vocabularyExists() {
    FileDescriptor file(openRegularReadWrite(AT_FDCWD));
    return file.valid();
}

FileResult loadVocabulary(Vocabulary& vocabulary) {
    const FileContent content = readVocabularyFile(AT_FDCWD);
    switch (content.kind) {
    case FileContent::Kind::Missing:
        return failed(console::ErrorFileNotFound);
    case FileContent::Kind::Failed:
        return failed(content.errorNumber);
    case FileContent::Kind::Damaged:
        return damaged();
    case FileContent::Kind::Empty:
        vocabulary = emptyVocabulary();
        return {};
    case FileContent::Kind::Sound:
        vocabulary = content.vocabulary;
        return {};
    }
    return {};
}

FileResult createVocabularyFile() {
    FileDescriptor file(::openat(AT_FDCWD, VocabularyFileName,
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.valid()) {
        if (errno != EEXIST) return failedWithErrno();
        // Something of that name is there already. A vocabulary that another copy of the
        // program has just saved is simply used; anything else (a write-only file, a
        // directory, a FIFO) may matter to the players and is refused, not emptied.
        if (vocabularyExists()) return {};
        return failed(console::ErrorAccessDenied);
    }
    if (!file.close()) return failedWithErrno();
    return {};
}

FileResult saveVocabulary(Vocabulary& vocabulary, int addedFrom) {
    DirectoryLock lock;
    if (!lock.locked()) return failed(console::errorNumberFromErrno(lock.error()));

    const FileContent current = readVocabularyFile(lock.directory());
    Vocabulary merged = vocabulary;
    int wordsLeftOut = 0;
    switch (current.kind) {
    case FileContent::Kind::Failed:
        return failed(current.errorNumber);
    case FileContent::Kind::Damaged:
        return damaged();
    case FileContent::Kind::Missing:
    case FileContent::Kind::Empty:
        break;
    case FileContent::Kind::Sound: {
        merged = current.vocabulary;
        const int lastAdded = std::clamp(vocabulary.wordCount(), 0, MaxWords);
        for (int k = std::max(addedFrom, 1); k <= lastAdded; ++k) {
            const std::string_view word = vocabulary.slots[static_cast<std::size_t>(k)].word();
            if (containsWord(merged, word)) continue;
            if (!appendWord(merged, word)) ++wordsLeftOut;
        }
        blankSlots(merged, merged.wordCount() + 1);
        break;
    }
    }

    std::optional<mode_t> mode;
    if (current.kind != FileContent::Kind::Missing) mode = current.mode;
    FileResult result = replaceFile(lock.directory(), merged, mode);
    if (!result.done()) return result;
    vocabulary = merged;
    result.wordsLeftOut = wordsLeftOut;
    return result;
}

}  // namespace wordguess
