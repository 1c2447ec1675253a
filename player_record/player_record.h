// The player record file that both drills share: one 23-byte record per child, and its balance.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fileio/fileio.h"

namespace player_record {

inline constexpr std::size_t RecordSize = 23;
inline constexpr std::size_t NameCapacity = 20;

// The record as it lies in the file: excellentCount (16-bit signed, little-endian) at 0, the
// name's length at 2, its 20 code page 437 bytes at 3. The bytes behind the name are kept as
// the file held them, so that a save gives them back unchanged.
struct PlayerRecord {
    std::int16_t excellentCount = 0;
    std::uint8_t nameLength = 0;
    std::array<char, NameCapacity> nameBytes{};

    // The stored name; a length above 20 is read as 20.
    std::string_view playerName() const;
    bool operator==(const PlayerRecord&) const = default;
};

std::array<unsigned char, RecordSize> encodeRecord(const PlayerRecord& record);
PlayerRecord decodeRecord(std::span<const unsigned char, RecordSize> bytes);
// What a drill can write: a count that is not negative and a name of 1 … 20 characters with
// no control character (below 0x20, or 0x7F) among them. Anything else is another program's
// file, or a damaged one. The bytes behind the name's length may hold anything.
bool isSoundRecord(const PlayerRecord& record);
// The record at the start of a file, from the bytes read there: nullopt when they are fewer
// than a record. Only the first 23 bytes are looked at. The name check, the load and the
// save all read a file's record this way.
std::optional<PlayerRecord> recordFromFileStart(std::span<const char> bytes);

// The balance of count excellent results, count ÷ 10 × 2 markkaa, as the drills write it: two
// decimals, right-aligned in 4 columns, never cut ("0.20", "12.20", "-0.20").
std::string balanceText(std::int16_t count);

// Whether a typed name can name a record file.
enum class NameCheck {
    Usable,  // absent, or a regular file that may hold a record
    Empty,
    OnlyBlanks,      // a file that a parent could neither see nor back up
    NotPlainName,    // "/", ".", "..", a control character: not a file of this directory
    TooLong,         // longer than the file system takes
    NotRegularFile,  // a directory, link, FIFO, device or socket of that name
    NotARecord,      // a file that is not a sound record (see isSoundRecord)
    ProgramFile,     // a file the programs keep beside the records: a log, the word list
};
// name is the typed text in code page 437. Never fails and leaves no error behind.
NameCheck checkPlayerName(std::string_view name);

// The UTF-8 file name of a typed name: the child's other files are named that way too.
std::string recordFileName(std::string_view name);

// A child's record for one run. The count loaded or created and the results earned in this
// run are kept apart, so that the save can add the earnings to whatever the file holds then.
struct PlayerFile {
    std::string fileName;  // bound by the load or the create, for the save
    PlayerRecord record;   // as the file held it at the load, the create or the last save
    int earned = 0;        // excellent results of this run that are not in the file yet
    // The file that was loaded or created: the save writes to no other.
    dev_t device = 0;
    ino_t inode = 0;

    // The loaded count plus this run's results; 16 bits that stop at 32767.
    std::int16_t excellentCount() const;
    void addExcellentResult() { ++earned; }
};

// What a file operation on a record came to. Failed carries the error that ends the program
// and the line for the parent that says what failed. The other outcomes leave every file
// exactly as it was:
// - NotARecord: the load found a file that is not a sound player record;
// - Taken: the create found the name taken meanwhile, by another drill of the same child;
// - Replaced: the save found that the name no longer means the file that was loaded, or that
//   the file no longer holds a sound record.
enum class RecordStatus { Done, NotARecord, Taken, Replaced, Failed };
using FileResult = fileio::Outcome<RecordStatus>;

// What opening a child's record came to, in one step from the typed name:
// - Created: the name named no file, and a new record was made for it;
// - Loaded: the child's record was read;
// - Refused: the name cannot name a record file (see checkPlayerName), or names something
//   that is not a regular file;
// - NotARecord: the file of that name does not hold a sound record;
// - Failed: a file step failed (a file shorter than a record is error 100).
// Only Created and Loaded bind file.
enum class OpenStatus { Created, Loaded, Refused, NotARecord, Failed };
using OpenResult = fileio::Outcome<OpenStatus>;

// The one way a drill opens the record of a typed name (code page 437): checks the name,
// then reads the file of that name or, when there is none, creates the record. The create
// calls betweenLockAttempts while another holds the directory's lock.
OpenResult openPlayerRecord(PlayerFile& file, std::string_view name,
                            const std::function<void()>& betweenLockAttempts = {});

// The steps the open is made of. Reads the record of the existing file `name` into file and
// binds it. NotARecord, with nothing bound, when the file turns out not to hold a record
// (see NameCheck::NotARecord). A file shorter than a record fails with error 100; a failed
// open with its error number.
FileResult readPlayerRecord(PlayerFile& file, std::string_view name);

// A new record with count 0 and the name cut to 20 characters, in a new file of the whole
// name. The file appears complete or not at all: a kill at any moment leaves either no file
// or the whole record. Taken when the name was taken meanwhile; that file is left alone.
// The create and the save remove the temporary files that killed creates of the same name
// left, under the directory's lock; betweenLockAttempts runs while another holds it.
FileResult createPlayerRecord(
    PlayerFile& file, std::string_view name,
    const std::function<void()>& betweenLockAttempts = {});

// Adds this run's earnings to the count the bound file holds now and writes the record over
// its first 23 bytes, all of them or none, under an exclusive lock: two drills of one child
// add up. While another holds the lock, betweenLockAttempts is called now and then; it
// returns at once and may end the wait by throwing. On success the file's record is what was
// written and nothing is left earned. Replaced, with nothing written, when the name no
// longer means the bound file or the file no longer holds a sound record.
FileResult savePlayerRecord(PlayerFile& file, const std::function<void()>& betweenLockAttempts);

// Lists the player records of the current directory, one line each, UTF-8, sorted by
// name; needs no terminal. Returns the exit code (0; 1 when the folder cannot be read).
int listPlayerRecords(std::ostream& out, std::ostream& err);

}  // namespace player_record
