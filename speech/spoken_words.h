// The words the programs speak with, one table per language: numbers, signs, letter names,
// the blank of a hidden letter and the money words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/language.h"

namespace speech {

using text::Language;

// Every word is UTF-8, as the synthesizer takes it.
struct SpokenWords {
    std::array<std::string_view, 20> units;  // 0 … 19
    std::array<std::string_view, 10> tens;   // tens[2] = 20 … tens[9] = 90; 0 and 1 unused
    std::string_view tensJoin;               // between a ten and its unit ("" or "-")
    std::string_view hundred;                // "sata", "hundred"
    std::string_view hundreds;               // after a multiplier: "sataa", "hundred"
    std::string_view hundredJoin;            // after hundreds, before the rest
    std::string_view thousand;
    std::string_view thousands;
    std::string_view thousandJoin;
    bool leadingOne;  // "one hundred" rather than "sata"
    std::string_view multiplierJoin;  // between "kaksi" and "sataa" ("" or " ")
    std::string_view minusNumber;  // a negative number's sign

    std::string_view plus;
    std::string_view minus;
    std::string_view equals;  // ends the spoken problem, before its "?"

    // Numbers as the ends of a range ("1...5"). Finnish puts each part in a case: 0 … 10 in
    // the elative ("yhdestä") and the illative ("viiteen"), then the tens and hundreds;
    // a table without them (English) joins the two with `to`.
    std::array<std::string_view, 11> unitsFrom;
    std::array<std::string_view, 11> unitsTo;
    std::string_view teens;  // after 1 … 9 in either case: "toista"
    std::string_view tensFrom;
    std::string_view tensTo;
    std::string_view hundredFrom;
    std::string_view hundredTo;
    std::string_view to;
    // The dialogue's signs between two words or numbers.
    std::string_view is;      // "=": a key and what it stands for ("1"=1...5)
    std::string_view either;  // "/" between two letters: "K/E"
    std::string_view over;    // "/" between two numbers
    std::string_view then;    // "+" between two keys: "E+Enter"
    std::string_view by;      // " x " between two numbers: "80 x 24"
    // The names of typed signs, one for each of SignCharacters, in its order.
    std::array<std::string_view, 21> signs;

    // A..Z, then Å, Ä, Ö.
    std::array<std::string_view, 29> letters;
    std::string_view space;
    std::string_view hidden;         // a letter not yet found
    std::string_view letterOne;      // "kirjain": the length of a one-letter word
    std::string_view lettersMany;    // "kirjainta"
    std::string_view erased;         // before a character taken back with Backspace
    std::string_view secretKey;      // each key of the secret word: "merkki"
    std::string_view inWord;         // after a guessed letter's name: "on sanassa"
    std::string_view notInWord;
    std::string_view wordFound;      // before the word when the last letter is found

    std::string_view markOne;
    std::string_view marksMany;
    std::string_view penniOne;
    std::string_view penniMany;
    std::string_view moneyJoin;  // between the marks and the pennies
    // Words after an amount on the screen that the spoken amount already says.
    std::array<std::string_view, 2> moneyUnitsWritten;
};

const SpokenWords& spokenWords(Language language);

// The number in words: 0 … 999 999 and their negatives; larger ones as digits.
std::string numberWords(const SpokenWords& words, std::int64_t number);

// The signs whose names SpokenWords::signs holds.
inline constexpr std::string_view SignCharacters = "-+.,?!*/=\"':;()#$%&@_";

// The spoken name of a code page 437 character, in either case: a letter's name, a digit's
// number, "space"; empty for any other.
std::string_view characterName(const SpokenWords& words, char cp437);
// The name of a typed key: characterName, or a sign's name ("miinus", "piste"); empty for
// any other.
std::string_view keyName(const SpokenWords& words, char cp437);

// The range from one number to another: "yhdestä viiteen", "one to five".
std::string rangeWords(const SpokenWords& words, std::int64_t from, std::int64_t to);

// An amount of markkaa and pennies: "yksi markka ja neljäkymmentä penniä".
std::string moneyWords(const SpokenWords& words, std::int64_t marks, int pennies);

}  // namespace speech
