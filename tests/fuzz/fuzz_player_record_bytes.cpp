// Arbitrary first bytes of a player record file, for the decision the name check, the load
// and the save make from them, on bytes in memory: many more inputs a second than
// fuzz_player_record, which takes each through the real file.
//
// The input is the file. Fewer than 23 bytes give no record; otherwise the record is the
// first 23 bytes, whatever follows, and it is sound exactly when its count is not negative
// and its name is 1 … 20 bytes without a control character. A sound record earns this run's
// results (0 … 3, from the file's size) and is written back over the first 23 bytes: the
// bytes then hold the same record with the count added up, stopping at 32767.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "player_record/player_record.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/record_model.h"

namespace {

using fuzz::require;
using fuzz::record::countOf;
using player_record::PlayerRecord;
using player_record::RecordSize;

std::span<const char> asChars(std::string_view bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    const std::optional<PlayerRecord> record =
        player_record::recordFromFileStart(asChars(contents));
    if (size < RecordSize) {
        require(!record, "a file shorter than a record holds none");
        return 0;
    }
    require(record.has_value(), "a file of a whole record holds one");
    fuzz::record::checkRecordBytes(contents);
    fuzz::record::checkHoldsFileStart(*record, contents);
    require(record->playerName() ==
                contents.substr(3, std::min<std::size_t>(static_cast<unsigned char>(contents[2]),
                                                         player_record::NameCapacity)),
            "the name is the stored bytes up to its length");
    if (!player_record::isSoundRecord(*record)) return 0;

    player_record::PlayerFile file;
    file.record = *record;
    const int earned = static_cast<int>(size % 4);
    for (int i = 0; i < earned; ++i) file.addExcellentResult();
    const int expectedCount = std::min(countOf(contents) + earned, 32767);
    require(file.excellentCount() == expectedCount,
            "the count with this run's results stops at 32767");

    // The save writes the record it read with the new count over the first 23 bytes.
    PlayerRecord written = *record;
    written.excellentCount = file.excellentCount();
    const std::array<unsigned char, RecordSize> bytes = player_record::encodeRecord(written);
    std::string saved(contents);
    std::copy(bytes.begin(), bytes.end(), saved.begin());
    require(saved.compare(2, std::string::npos, contents, 2, std::string::npos) == 0,
            "the save changes nothing but the count");
    const std::optional<PlayerRecord> again = player_record::recordFromFileStart(asChars(saved));
    require(again && player_record::isSoundRecord(*again) && *again == written &&
                countOf(saved) == expectedCount,
            "a saved record reads back sound, with the new count");
    fuzz::record::checkBalance(again->excellentCount);
    return 0;
}
