// Word entry on the in-memory host: prompts, the duplicate check, the end word and the file.
#include "wordguess/word_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "fileio/fileio.h"
#include "text/cp437.h"
#include "tests/support/memory_host.h"
#include "tests/wordguess/dialogue_support.h"
#include "tests/wordguess/test_support.h"

using namespace text::cp437::literals;

namespace wordguess {
namespace {

using testing::readFile;
using testing::runDialogue;
using testing::sanatFile;
using testing::typed;
using testing::writeFile;

const std::string FinnishPrompt = "anna lisättäviä sanoja,yksi kerrallaan: \n\"loppu\" lopettaa\n";
const std::string EnglishPrompt = "type words to add\ntype \"loppu\" to exit\n";
const std::string FinnishDuplicate = "sehän ON jo täällä !!!\n\n";

// vocabulary belongs to the fixture, so visits within a test share it along with the directory,
// while each visit gets a new host with its own keys. A test that wants a fresh start must reset
// both the file and this member.
class WordEntry : public testing::InTemporaryDirectory {
protected:
    // One visit in `language` with the typed lines; the vocabulary is kept between visits
    // as the program keeps it for the whole run.
    testing::DialogueRun visit(std::initializer_list<std::string_view> lines,
                               Language language = Language::Finnish) {
        console::MemoryHost host(typed(lines));
        return runDialogue(
            host, [&](console::Console& console) { addWords(console, language, vocabulary); });
    }
    Vocabulary vocabulary = emptyVocabulary();
};

// Words are upper-cased before they are compared and stored, so KISSA repeats kissa and is refused
// with a notice, after which the prompt returns. The end word is stored like the others, behind
// the words typed before it.
TEST_F(WordEntry, FirstVisitStoresNewWordsAndReportsADuplicate) {
    const auto run = visit({"kissa", "KISSA", "loppu"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.transcript, FinnishPrompt + "kissa\n" + FinnishPrompt + "KISSA\n" +
                                  FinnishDuplicate + FinnishPrompt + "loppu\n");
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "LOPPU"}));
}

TEST_F(WordEntry, FirstVisitWritesTheRecordByteForByte) {
    ASSERT_EQ(visit({"kissa", "Koira", "loppu"}).exitCode, 0);

    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "KOIRA", "LOPPU"}));
}

// The vocabulary in memory is still empty here, so the duplicate can be found only by reading the
// file on entry. The end word gets the duplicate notice yet still ends the visit: the second line
// is neither echoed nor stored.
TEST_F(WordEntry, TheEndWordTypedFirstOnALaterVisitIsAlreadyHere) {
    const std::string before = sanatFile({"KISSA", "LOPPU"});
    writeFile("sanat", before);
    const auto run = visit({"LoPpU", "never read"});
    EXPECT_EQ(run.transcript, FinnishPrompt + "LoPpU\n" + FinnishDuplicate);
    EXPECT_EQ(readFile("sanat"), before);
}

// The trailing space is not trimmed. It makes the first line an ordinary word, stored with its
// space, and that word does not count as a duplicate of LOPPU.
TEST_F(WordEntry, OnlyTheWholeLineLoppuEndsTheVisit) {
    const auto run = visit({"Loppu ", "loppu"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile("sanat"), sanatFile({"LOPPU ", "LOPPU"}));
}

// An empty line neither ends the visit nor is skipped: the first is stored as a word of length 0
// and the second is its duplicate.
TEST_F(WordEntry, AnEmptyLineIsAWordLikeAnyOther) {
    ASSERT_EQ(
        visit({"", "", "loppu"}).transcript,
        FinnishPrompt + "\n" + FinnishPrompt + "\n" + FinnishDuplicate + FinnishPrompt + "loppu\n");
    EXPECT_EQ(readFile("sanat"), sanatFile({"", "LOPPU"}));
    // and on a later visit too
    EXPECT_EQ(visit({"", "loppu"}).transcript, FinnishPrompt + "\n" + FinnishDuplicate +
                                                   FinnishPrompt + "loppu\n" + FinnishDuplicate);
}

TEST_F(WordEntry, ALongLineIsStoredAndComparedAsItsFirst30Characters) {
    const std::string line35 = "abcdefghijklmnopqrstuvwxyzäöabcdexy";
    // The length is taken in code page 437, where ä and ö are one byte each. In UTF-8 the same
    // line has 37 bytes, so its own size() would not show that it is 35 characters.
    ASSERT_EQ(text::cp437::fromUtf8(line35).size(), 35u);
    const std::string stored30 = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖAB"_cp);
    const std::string exactly30(30, 'X');

    ASSERT_EQ(visit({line35, exactly30, "loppu"}).exitCode, 0);
    EXPECT_EQ(readFile("sanat"), sanatFile({stored30, exactly30, "LOPPU"}));

    // Typing the same 35 characters again gives a duplicate, so the cut to 30 comes before the
    // comparison. Compared at full length, the line would differ from its stored form and be added
    // a second time. The word of exactly 30 characters passes through whole.
    const auto again = visit({line35, exactly30, "loppu"});
    EXPECT_EQ(again.transcript, FinnishPrompt + line35 + "\n" + FinnishDuplicate + FinnishPrompt +
                                    exactly30 + "\n" + FinnishDuplicate + FinnishPrompt +
                                    "loppu\n" + FinnishDuplicate);
    EXPECT_EQ(readFile("sanat"), sanatFile({stored30, exactly30, "LOPPU"}));
}

TEST_F(WordEntry, EnglishTexts) {
    writeFile("sanat", sanatFile({"KISSA"}));
    const auto run = visit({"kissa", "loppu"}, Language::English);
    EXPECT_EQ(run.transcript,
              EnglishPrompt + "kissa\nit is already here !\n\n" + EnglishPrompt + "loppu\n");
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "LOPPU"}));
}

// The duplicate check comes before the check for room: sana1 is reported as already here, while
// uusi gets the notice that the file is full. The end word finds no room either, so it gets the
// same notice and is not stored, but it still ends the visit and saves.
TEST_F(WordEntry, AFullVocabularyRefusesANewWordButTheEndWordStillSaves) {
    Vocabulary full = emptyVocabulary();
    for (int k = 1; k <= 200; ++k) appendWord(full, "SANA" + std::to_string(k));
    const auto bytes = toBytes(full);
    // The size is passed along because the record contains zero bytes, at which a string built
    // from the pointer alone would stop.
    const std::string before(bytes.data(), bytes.size());
    writeFile("sanat", before + "extra");  // the save must still happen: it drops these

    for (const Language language : {Language::Finnish, Language::English}) {
        SCOPED_TRACE(static_cast<int>(language));
        const std::string fullNotice = language == Language::Finnish
                                           ? "sanavarasto on jo täynnä, uusi sana ei mahdu !!!\n\n"
                                           : "the word file is full, no room for a new word !\n\n";
        const std::string& prompt = language == Language::Finnish ? FinnishPrompt : EnglishPrompt;
        const auto run = visit({"uusi", "sana1", "loppu"}, language);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.transcript,
                  prompt + "uusi\n" + fullNotice + prompt + "sana1\n" +
                      (language == Language::Finnish ? FinnishDuplicate
                                                     : std::string("it is already here !\n\n")) +
                      prompt + "loppu\n" + fullNotice);
        EXPECT_EQ(vocabulary.wordCount(), 200);
        EXPECT_EQ(readFile("sanat"), before);
    }
}

// A damaged file is reported before the first prompt, so no word is asked for. The single empty
// line typed here answers the request to press Enter, and the visit then returns normally with
// exit code 0.
TEST_F(WordEntry, ADamagedFileIsReportedAndLeftAsItIs) {
    std::string damaged = sanatFile({"KISSA", "KOIRA"});
    damaged[6232] = '\x40';
    writeFile("sanat", damaged);

    const auto finnish = visit({""});
    EXPECT_EQ(finnish.exitCode, 0);
    EXPECT_EQ(finnish.transcript,
              "sanatiedosto on rikki...en voi käyttää sitä!\npaina Enteriä\n\n");
    const auto english = visit({""}, Language::English);
    EXPECT_EQ(english.transcript, "the word file is broken... unable to use it!\npress Enter\n\n");
    EXPECT_EQ(readFile("sanat"), damaged);
}

TEST_F(WordEntry, AStopBeforeTheEndWordKeepsEveryAcceptedWord) {
    // Each word is saved as it is accepted; the end word is not needed for that.
    for (const auto stop : {console::StopRequest::Break, console::StopRequest::HangUp,
                            console::StopRequest::Terminate}) {
        SCOPED_TRACE(static_cast<int>(stop));
        std::filesystem::remove("sanat");
        console::MemoryHost host(typed({"kissa", "koira"}));
        host.stopWhenKeysRunOut(stop);
        const auto run = runDialogue(host, [&](console::Console& console) {
            addWords(console, Language::Finnish, vocabulary);
        });
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "KOIRA"}));
        // The fixture's vocabulary outlives the round. Without this reset KISSA and KOIRA would
        // still be in memory when the next round starts with its file removed.
        vocabulary = emptyVocabulary();
    }
    std::filesystem::remove("sanat");
    EXPECT_EQ(visit({"loppu"}).exitCode, 0);
    EXPECT_EQ(readFile("sanat"), sanatFile({"LOPPU"}));

    // A later visit adds to the file what it accepted.
    // A half-typed line is not a word yet.
    console::MemoryHost host(typed({"hevonen"}) + "lehm");
    host.stopWhenKeysRunOut(console::StopRequest::Break);
    const auto run = runDialogue(
        host, [&](console::Console& console) { addWords(console, Language::Finnish, vocabulary); });
    EXPECT_EQ(run.exitCode, console::ExitBreak);
    // HEVONEN goes behind the LOPPU left by the earlier visit: the end word has no fixed place at
    // the end of the file. The unfinished lehm is absent because no Enter followed it.
    EXPECT_EQ(readFile("sanat"), sanatFile({"LOPPU", "HEVONEN"}));
}

// Keys in two batches, with `meanwhile` run between them as another copy of the program
// would run it while this one waits for a word.
class HostWithAnotherCopy : public console::MemoryHost {
public:
    HostWithAnotherCopy(std::string first, std::string later, std::function<void()> meanwhile)
        : MemoryHost(std::move(first)),
          later_(std::move(later)),
          meanwhile_(std::move(meanwhile)) {}
    console::InputEvent readTerminal(std::string& bytes, int timeoutMs) override {
        // The count makes meanwhile_ run just once, at the second read. The later keys must be
        // typed before the base class reads, or the host would find no keys left and the program
        // would end as on a hang-up.
        if (++reads_ == 2) {
            meanwhile_();
            type(later_);
        }
        return MemoryHost::readTerminal(bytes, timeoutMs);
    }

private:
    std::string later_;
    std::function<void()> meanwhile_;
    int reads_ = 0;
};

// Gives a sanat with the words SANA1 up to SANA and count, used to bring a file close to its limit
// of 200 words. The names are all different, as words in the file should be.
std::string fileOfWords(int count) {
    Vocabulary vocabulary = emptyVocabulary();
    for (int k = 1; k <= count; ++k) appendWord(vocabulary, "SANA" + std::to_string(k));
    const auto bytes = toBytes(vocabulary);
    return {bytes.data(), bytes.size()};
}

// Ending the visit joins its words to what the file holds by then. In the first case HEVONEN is
// accepted, the other copy replaces the file with KISSA, KOIRA and LEHMÄ, and the end word puts
// HEVONEN and LOPPU behind those three. In the second case the other copy has already stored
// HEVONEN, so it is not added twice.
TEST_F(WordEntry, WhatAnotherCopySavedDuringTheVisitIsKeptOrReported) {
    std::string damaged = sanatFile({"KISSA", "KOIRA"});
    damaged[6231] = static_cast<char>(202);
    struct Case {
        std::string_view name;
        std::string before;
        std::string meanwhile;
        std::string after;
        std::string notice;
    };
    const Case cases[] = {
        {"words added", sanatFile({"KISSA"}), sanatFile({"KISSA", "KOIRA", "LEHMÄ"_cp}),
         sanatFile({"KISSA", "KOIRA", "LEHMÄ"_cp, "HEVONEN", "LOPPU"}), ""},
        {"the same word added", sanatFile({"KISSA"}), sanatFile({"KISSA", "HEVONEN"}),
         sanatFile({"KISSA", "HEVONEN", "LOPPU"}), ""},
        {"vocabulary filled", fileOfWords(198), fileOfWords(200), fileOfWords(200),
         "sanavarasto on jo täynnä, uusi sana ei mahdu !!!\npaina Enteriä\n\n"},
        {"file damaged", sanatFile({"KISSA"}), damaged, damaged,
         "sanatiedosto on rikki...en voi käyttää sitä!\npaina Enteriä\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("sanat", c.before);
        // The empty line after loppu answers the request to press Enter in the two cases that end
        // with a notice. In the other two it stays unread.
        HostWithAnotherCopy host(typed({"hevonen"}), typed({"loppu", ""}),
                                 [&] { writeFile("sanat", c.meanwhile); });
        const auto run = runDialogue(host, [&](console::Console& console) {
            addWords(console, Language::Finnish, vocabulary);
        });
        EXPECT_EQ(run.transcript,
                  FinnishPrompt + "hevonen\n" + FinnishPrompt + "loppu\n" + c.notice);
        EXPECT_EQ(readFile("sanat"), c.after);
    }
}

TEST_F(WordEntry, ASanatThatCannotBeCreatedEndsTheProgramWithARunTimeError) {
    // A directory named sanat stands in the way of the file, even for a user with full rights. The
    // transcript is empty, so the error comes before the first prompt and no typed word is lost to
    // it.
    std::filesystem::create_directory("sanat");
    const auto run = visit({"kissa", "loppu"});
    EXPECT_EQ(run.exitCode, text::ErrorAccessDenied);
    EXPECT_TRUE(run.report.starts_with("Runtime error 005 at ")) << run.report;
    EXPECT_EQ(run.transcript, "");
    EXPECT_TRUE(std::filesystem::is_directory("sanat"));
}

// Records each wait of the console and asks for a stop after the fifth.
class HostThatStopsWhileWaiting : public console::MemoryHost {
public:
    HostThatStopsWhileWaiting(std::string keys, console::StopRequest stop)
        : MemoryHost(std::move(keys)), stop_(stop) {}
    void sleepMs(int milliseconds) override {
        MemoryHost::sleepMs(milliseconds);
        waits.push_back(milliseconds);
        // The wait is recorded before the comparison, so the stop is requested during the fifth
        // pause. Testing for equality makes the request happen once, even if more pauses were to
        // follow.
        if (waits.size() == 5) requestStop(stop_);
    }
    std::vector<int> waits;

private:
    console::StopRequest stop_;
};

TEST_F(WordEntry, AWaitForTheLockedFolderEndsAtTheStop) {
    // Another program holds the folder's lock, as `flock -x . sleep 600` would.
    writeFile("sanat", sanatFile({"KISSA"}));
    // A flock lock belongs to the open file description, so the program's own opening of the
    // folder is shut out by this one even though both are in the same process. The lock lasts
    // until this descriptor is closed, through all three rounds.
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    const std::pair<console::StopRequest, int> stops[] = {
        {console::StopRequest::Break, console::ExitBreak},
        {console::StopRequest::HangUp, console::ExitHangUp},
        {console::StopRequest::Terminate, console::ExitTerminate},
    };
    for (const auto& [stop, exitCode] : stops) {
        SCOPED_TRACE(exitCode);
        HostThatStopsWhileWaiting host(typed({"hevonen"}), stop);
        const auto run = runDialogue(host, [&](console::Console& console) {
            addWords(console, Language::Finnish, vocabulary);
        });
        EXPECT_EQ(run.exitCode, exitCode);
        EXPECT_EQ(run.report, "");
        // Exactly five pauses mean that the wait was given up at the stop; a loop that ignored the
        // request would have recorded a sixth.
        EXPECT_EQ(host.waits, std::vector<int>(5, fileio::LockPauseMs))
            << "short pauses on the console, then the stop";
        EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA"}));
    }
    ::close(folder);
}

}  // namespace
}  // namespace wordguess
