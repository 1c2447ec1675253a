// Arbitrary contents of a player record file, for the name check, the load and the save.
//
// The input is the whole file, named Anna in a scratch directory. A file of at least 23 bytes
// whose count is not negative and whose name is 1 … 20 bytes without a control character must
// load as exactly those bytes; any other file must be refused with the file untouched; a
// shorter file fails the load with run-time error 100. A loaded record is saved with this run's results (0 … 2, by the file's size): only the count
// may change, only the first 23 bytes may be written, and the file keeps its size.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "player_record/player_record.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/record_model.h"
#include "text/cp437.h"

namespace {

using fuzz::require;
using fuzz::record::countOf;
using player_record::RecordSize;

constexpr const char* Name = "Anna";

// Nothing else holds the lock here.
const std::function<void()> noWait = [] {};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterScratchDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string contents(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(Name, contents);

    const bool longEnough = size >= RecordSize;
    const bool soundName = longEnough && fuzz::record::isSound(contents);
    if (longEnough) fuzz::record::checkRecordBytes(contents);

    const player_record::NameCheck check = player_record::checkPlayerName(Name);
    require(check == (longEnough && !soundName ? player_record::NameCheck::NotARecord
                                               : player_record::NameCheck::Usable),
            "the name check refuses exactly the files that are not sound records");

    const int earned = static_cast<int>(size % 3);
    bool loaded = false;
    player_record::PlayerFile file;
    const player_record::OpenResult read = player_record::openPlayerRecord(file, Name);
    loaded = read.status == player_record::OpenStatus::Loaded;
    const player_record::PlayerRecord loadedRecord = file.record;
    player_record::FileResult saved;
    if (loaded) {
        for (int i = 0; i < earned; ++i) file.addExcellentResult();
        saved = player_record::savePlayerRecord(file, noWait);
    }
    const std::string after = fuzz::readFile(Name);

    if (!longEnough) {
        require(read.failed() && read.errorNumber() == text::ErrorShortRead,
                "a file shorter than a record fails the load with error 100");
        require(after == contents, "a file that could not be loaded is left as it was");
        return 0;
    }
    require(!read.failed(), "a file of a whole record loads or is refused");
    require(loaded == soundName, "a record loads exactly when it is sound");
    if (!loaded) {
        require(after == contents, "a refused file is left as it was");
        return 0;
    }

    fuzz::record::checkHoldsFileStart(loadedRecord, contents);
    require(saved.done(), "a loaded record is saved");

    require(after.size() == contents.size(), "the save keeps the file's size");
    require(after.compare(2, std::string::npos, contents, 2, std::string::npos) == 0,
            "the save changes nothing but the count");
    const int expectedCount = std::min(countOf(contents) + earned, 32767);
    require(countOf(after) == expectedCount, "the save adds this run's results to the count");
    return 0;
}
