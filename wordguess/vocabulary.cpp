// The vocabulary record, its normalisation and the guarded operations on the file `sanat`.
#include "wordguess/vocabulary.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <optional>
#include <span>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/fileio.h"

namespace wordguess {

namespace {

constexpr char BlankCharacter = ' ';

// How often the file is opened again when another copy replaced it while this one
// waited for its lock; each time the other copy has finished a save.
constexpr int ReopenAttempts = 100;

FileResult failed(fileio::Error error) { return FileResult::failure(std::move(error)); }
FileResult damaged() { return {{VocabularyStatus::Damaged}}; }

// Opens `sanat` for reading and writing; only a regular file is accepted.
fileio::Result<fileio::FileDescriptor> openVocabulary(int directory) {
    return fileio::openRegularFile(directory, VocabularyFileName, O_RDWR);
}

// What an open `sanat` holds, as the loader and the saver see it.
struct FileContent {
    enum class Kind { Empty, Sound, Damaged, Failed };
    Kind kind = Kind::Empty;
    Vocabulary vocabulary{};             // for Sound
    std::optional<fileio::Error> error;  // for Failed
};

// The content as a load or a save takes it: the record, emptyVocabulary() for an empty file
// (fromFile false), or the result that ends the operation.
std::optional<FileResult> takeContent(const FileContent& content, Vocabulary& record,
                                      bool& fromFile) {
    switch (content.kind) {
        case FileContent::Kind::Failed:
            return failed(*content.error);
        case FileContent::Kind::Damaged:
            return damaged();
        case FileContent::Kind::Empty:
            record = emptyVocabulary();
            fromFile = false;
            return std::nullopt;
        case FileContent::Kind::Sound:
            record = content.vocabulary;
            fromFile = true;
            return std::nullopt;
    }
    return std::nullopt;
}

FileContent readContent(const fileio::FileDescriptor& file) {
    FileContent content;
    std::array<char, VocabularyRecordSize> bytes{};
    const auto filled = fileio::readFully(file.get(), bytes, 0, VocabularyFileName);
    if (!filled) {
        content.kind = FileContent::Kind::Failed;
        content.error = filled.error();
    } else if (*filled == 0) {
        content.kind = FileContent::Kind::Empty;
    } else if (auto record = soundRecordFromBytes(std::span<const char>(bytes).first(*filled))) {
        content.kind = FileContent::Kind::Sound;
        content.vocabulary = *record;
    } else {
        content.kind = FileContent::Kind::Damaged;
    }
    return content;
}

// `sanat` opened and locked, or nothing when there is none. The lock on the file itself
// keeps out a copy of the program that reaches the same file from another folder,
// through a symbolic or hard link, and so holds another directory's lock. A file that
// was renamed away while this copy waited is not the vocabulary any more: the name is
// opened again.
fileio::Result<std::optional<fileio::FileDescriptor>> openLockedVocabulary(
    int directory, const std::function<void()>& betweenLockAttempts) {
    for (int attempt = 0; attempt < ReopenAttempts; ++attempt) {
        auto file = openVocabulary(directory);
        if (!file) {
            if (file.error().errnoValue == ENOENT) return std::optional<fileio::FileDescriptor>{};
            return file.error();
        }
        if (fileio::Status locked =
                fileio::lockExclusive(file->get(), VocabularyFileName, betweenLockAttempts);
            !locked) {
            return locked.error();
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(file->get(), &opened) == 0 &&
            ::fstatat(directory, VocabularyFileName, &named, 0) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            return std::optional<fileio::FileDescriptor>{std::move(*file)};
        }
    }
    return fileio::Error{fileio::Step::Lock, EAGAIN, VocabularyFileName};
}

// True when a rename would change which file `sanat` is, or cannot be done: the name is
// a symbolic link (a vocabulary shared between folders), the file has other names, it
// belongs to another user or group than a new file would, or the folder may not be
// written. Such a file is written where it lies, so it keeps its inode, owner, group,
// mode and links.
bool mustWriteInPlace(int directory, int file) {
    struct stat name {};
    struct stat target {};
    struct stat folder {};
    if (::fstatat(directory, VocabularyFileName, &name, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(file, &target) != 0 || ::fstat(directory, &folder) != 0) {
        return true;
    }
    const gid_t newFileGroup = (folder.st_mode & S_ISGID) ? folder.st_gid : ::getegid();
    return S_ISLNK(name.st_mode) || target.st_nlink > 1 || target.st_uid != ::geteuid() ||
           target.st_gid != newFileGroup || ::faccessat(directory, ".", W_OK, AT_EACCESS) != 0;
}

}  // namespace

// Every slot that receives a word is blank before, so the word is followed by spaces
// whatever the file held there.
int mergeWords(Vocabulary& into, const Vocabulary& added, int addedFrom) {
    int wordsLeftOut = 0;
    blankSlots(into, into.wordCount() + 1);
    const int lastAdded = std::clamp(added.wordCount(), 0, MaxWords);
    for (int k = std::max(addedFrom, 1); k <= lastAdded; ++k) {
        const std::string_view word = added.slots[static_cast<std::size_t>(k)].word();
        if (containsWord(into, word)) continue;
        if (!appendWord(into, word)) ++wordsLeftOut;
    }
    return wordsLeftOut;
}

bool isSoundRecord(const Vocabulary& vocabulary) {
    const int count = vocabulary.wordCount();
    if (count < 0 || count > MaxWords) return false;
    for (int k = 1; k <= count; ++k) {
        if (vocabulary.slots[static_cast<std::size_t>(k)].length > MaxWordLength) return false;
    }
    return true;
}

std::optional<Vocabulary> soundRecordFromBytes(std::span<const char> bytes) {
    if (bytes.size() < VocabularyRecordSize) return std::nullopt;
    std::array<char, VocabularyRecordSize> record{};
    std::copy_n(bytes.begin(), VocabularyRecordSize, record.begin());
    const Vocabulary vocabulary = fromBytes(record);
    if (!isSoundRecord(vocabulary)) return std::nullopt;
    return vocabulary;
}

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

bool removeWord(Vocabulary& vocabulary, std::string_view word) {
    const int count = std::clamp(vocabulary.wordCount(), 0, MaxWords);
    for (int k = 1; k <= count; ++k) {
        if (!vocabulary.slots[static_cast<std::size_t>(k)].holds(word)) continue;
        for (int next = k + 1; next <= count; ++next) {
            vocabulary.slots[static_cast<std::size_t>(next - 1)] =
                vocabulary.slots[static_cast<std::size_t>(next)];
        }
        vocabulary.setWordCount(count - 1);
        blankSlots(vocabulary, count);
        return true;
    }
    return false;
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

bool vocabularyExists() { return openVocabulary(AT_FDCWD).ok(); }

namespace {

FileResult loadFrom(fileio::Result<fileio::FileDescriptor> file, Vocabulary& vocabulary) {
    if (!file) return failed(file.error());
    Vocabulary record = emptyVocabulary();
    bool fromFile = false;
    if (auto ended = takeContent(readContent(*file), record, fromFile)) return *ended;
    vocabulary = record;
    return {};
}

}  // namespace

FileResult loadVocabulary(Vocabulary& vocabulary) {
    return loadFrom(openVocabulary(AT_FDCWD), vocabulary);
}

FileResult readVocabulary(Vocabulary& vocabulary) {
    return loadFrom(fileio::openRegularFile(AT_FDCWD, VocabularyFileName, O_RDONLY), vocabulary);
}

bool vocabularyPresent() {
    struct stat status{};
    return ::fstatat(AT_FDCWD, VocabularyFileName, &status, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

FileResult createVocabularyFile() {
    fileio::FileDescriptor file(::openat(AT_FDCWD, VocabularyFileName,
                                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.valid()) {
        if (errno != EEXIST) return failed({fileio::Step::Create, errno, VocabularyFileName});
        // Something of that name is there already. A vocabulary that another copy of the
        // program has just saved is simply used; anything else (a write-only file, a
        // directory, a FIFO) may matter to the players and is refused, not emptied.
        auto existing = openVocabulary(AT_FDCWD);
        if (existing) return {};
        return failed(existing.error());
    }
    if (const int closeError = file.close(); closeError != 0) {
        return failed({fileio::Step::Close, closeError, VocabularyFileName});
    }
    return {};
}

FileResult changeVocabulary(const std::function<bool(Vocabulary&, bool)>& change,
                            const std::function<void()>& betweenLockAttempts) {
    auto directory = fileio::openDirectory(".");
    if (!directory) return failed(directory.error());
    if (fileio::Status locked =
            fileio::lockExclusive(directory->get(), VocabularyFileName, betweenLockAttempts);
        !locked) {
        return failed(locked.error());
    }
    auto current = openLockedVocabulary(directory->get(), betweenLockAttempts);
    if (!current) return failed(current.error());

    Vocabulary record = emptyVocabulary();
    bool fromFile = false;
    if (*current) {
        if (auto ended = takeContent(readContent(**current), record, fromFile)) return *ended;
    }
    if (!change(record, fromFile)) return {};

    // Every save of the word list makes its temporary file under the directory's lock, so
    // those of saves that were killed can go now.
    fileio::removeLeftoverTemporaries(directory->get(), VocabularyFileName);
    const auto bytes = toBytes(record);
    fileio::Status saved;
    if (*current && mustWriteInPlace(directory->get(), (*current)->get())) {
        // The record has a fixed size, so this never shortens the file.
        saved = fileio::writeInPlace((*current)->get(), bytes, 0, VocabularyFileName);
    } else {
        // The replacement keeps the permissions the players gave the old file.
        std::optional<mode_t> mode;
        struct stat status {};
        if (*current && ::fstat((*current)->get(), &status) == 0) mode = status.st_mode & 07777;
        saved = fileio::replaceByRename(directory->get(), VocabularyFileName, bytes, mode);
    }
    if (!saved) return failed(saved.error());
    return {};
}

SaveResult saveVocabulary(Vocabulary& vocabulary, int addedFrom,
                          const std::function<void()>& betweenLockAttempts) {
    Vocabulary merged;
    int wordsLeftOut = 0;
    SaveResult result;
    static_cast<FileResult&>(result) = changeVocabulary(
        [&](Vocabulary& record, bool fromFile) {
            if (fromFile) {
                wordsLeftOut = mergeWords(record, vocabulary, addedFrom);
            } else {
                record = vocabulary;
            }
            merged = record;
            return true;
        },
        betweenLockAttempts);
    if (!result.done()) return result;
    vocabulary = merged;
    result.wordsLeftOut = wordsLeftOut;
    return result;
}

}  // namespace wordguess
