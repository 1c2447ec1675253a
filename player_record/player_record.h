// The player record file that both drills share: one 23-byte record per child, and its balance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
// Only a name of 1 … 20 characters can have been written by a drill: a record with any other
// length is another program's file, or a damaged one.
bool isSoundRecord(const PlayerRecord& record);

// The balance of count excellent results, count ÷ 10 × 2 markkaa, as the drills write it: two
// decimals, right-aligned in 4 columns, never cut ("0.20", "12.20", "-0.20").
std::string balanceText(std::int16_t count);

// Whether a typed name can name a record file.
enum class NameCheck {
    Usable,          // absent, or a regular file that may hold a record
    Empty,
    NotPlainName,    // "/", ".", "..", a control character: not a file of this directory
    TooLong,         // longer than the file system takes
    NotRegularFile,  // a directory, link, FIFO, device or socket of that name
    NotARecord,      // a file whose stored name length is not 1 … 20
};
// name is the typed text in code page 437. Never fails and leaves no error behind.
NameCheck checkPlayerName(std::string_view name);

// The UTF-8 file name of a typed name: the child's other files are named that way too.
std::string recordFileName(std::string_view name);

// A child's record for one run. The count loaded or created and the results earned in this
// run are kept apart, so that the save can add the earnings to whatever the file holds then.
struct PlayerFile {
    std::string fileName;  // bound by the load or the create, for the save
    PlayerRecord record;
    int earned = 0;

    // The loaded count plus this run's results; 16 bits that stop at 32767.
    std::int16_t excellentCount() const;
    void addExcellentResult() { ++earned; }
};

// The outcome of a file operation on a record. Failed carries the run-time error number that
// ends the program and a line for the parent that says what failed; NotARecord means the file
// is there but is not a player record, and it has been left exactly as it was.
struct FileResult {
    enum class Status { Done, NotARecord, Failed };
    Status status = Status::Done;
    int errorNumber = 0;  // for Failed
    std::string detail;   // for Failed: "cannot create 'Anna' in /home/x: Permission denied"

    bool done() const { return status == Status::Done; }
    bool notARecord() const { return status == Status::NotARecord; }
    bool failed() const { return status == Status::Failed; }
};

// True when the name is not empty and names a regular file that can be opened for reading and
// writing. Never fails and leaves no error behind.
bool playerFileExists(std::string_view name);

// Reads the record of the existing file `name` into file and binds it. NotARecord, with
// nothing bound, when the file turns out not to hold a record (see NameCheck::NotARecord). A
// file shorter than a record fails with error 100; a failed open with its error number.
FileResult readPlayerRecord(PlayerFile& file, std::string_view name);

// A new record with count 0 and the name cut to 20 characters, written to a new or emptied
// file of the whole name. A failed write removes the file again (error 101), so that the name
// is not left with a short file.
FileResult createPlayerRecord(PlayerFile& file, std::string_view name);

// Writes the record back over the file's first 23 bytes, under an exclusive lock, with the
// count the file holds now plus this run's earnings: two drills of one child add up. A failure
// leaves the old contents.
FileResult savePlayerRecord(const PlayerFile& file);

}  // namespace player_record
