// The spoken words of Finnish and English, and numbers and amounts put into words.
#include "speech/spoken_words.h"

#include "text/cp437.h"

using namespace text::cp437::literals;

namespace speech {

namespace {

// The functions below have one path for both languages, and the values here steer it. An empty
// join writes a number as one word, leadingOne false drops the "yksi" before "sata" and "tuhat",
// and the filled unitsFrom makes rangeWords use case endings instead of `to`. The lists are read
// by position, so order matters: a list one name short still compiles and leaves its last entry
// empty.
constexpr SpokenWords Finnish{
    .units = {"nolla", "yksi", "kaksi", "kolme", "neljä", "viisi", "kuusi", "seitsemän",
              "kahdeksan", "yhdeksän", "kymmenen", "yksitoista", "kaksitoista", "kolmetoista",
              "neljätoista", "viisitoista", "kuusitoista", "seitsemäntoista", "kahdeksantoista",
              "yhdeksäntoista"},
    .tens = {"", "", "kaksikymmentä", "kolmekymmentä", "neljäkymmentä", "viisikymmentä",
             "kuusikymmentä", "seitsemänkymmentä", "kahdeksankymmentä", "yhdeksänkymmentä"},
    .tensJoin = "",
    .hundred = "sata",
    .hundreds = "sataa",
    .hundredJoin = "",
    .thousand = "tuhat",
    .thousands = "tuhatta",
    .thousandJoin = " ",
    .leadingOne = false,
    .multiplierJoin = "",
    .minusNumber = "miinus",
    .plus = "plus",
    .minus = "miinus",
    .equals = "on",
    .unitsFrom = {"nollasta", "yhdestä", "kahdesta", "kolmesta", "neljästä", "viidestä", "kuudesta",
                  "seitsemästä", "kahdeksasta", "yhdeksästä", "kymmenestä"},
    .unitsTo = {"nollaan", "yhteen", "kahteen", "kolmeen", "neljään", "viiteen", "kuuteen",
                "seitsemään", "kahdeksaan", "yhdeksään", "kymmeneen"},
    .teens = "toista",
    .tensFrom = "kymmenestä",
    .tensTo = "kymmeneen",
    .hundredFrom = "sadasta",
    .hundredTo = "sataan",
    .to = "-",
    .is = "on",
    .either = "tai",
    .over = "kautta",
    .then = "ja",
    .by = "kertaa",
    .signs = {"miinus",        "plus",          "piste",
              "pilkku",        "kysymysmerkki", "huutomerkki",
              "tähti",         "kauttaviiva",   "yhtäsuuruusmerkki",
              "lainausmerkki", "heittomerkki",  "kaksoispiste",
              "puolipiste",    "sulku auki",    "sulku kiinni",
              "risuaita",      "dollari",       "prosentti",
              "et-merkki",     "ät-merkki",     "alaviiva"},
    .letters = {"aa", "bee", "see", "dee", "ee", "äf", "gee", "hoo", "ii", "jii", "koo", "äl",
                "äm", "än", "oo", "pee", "kuu", "är", "äs", "tee", "uu", "vee", "kaksoisvee",
                "äks", "yy", "tseta", "ruotsalainen oo", "ää", "öö"},
    .space = "välilyönti",
    .hidden = "tyhjä",
    .letterOne = "kirjain",
    .lettersMany = "kirjainta",
    .erased = "pois",
    .secretKey = "merkki",
    .inWord = "on sanassa",
    .notInWord = "ei ole sanassa",
    .wordFound = "Löysit sanan!",
    .markOne = "markka",
    .marksMany = "markkaa",
    .penniOne = "penni",
    .penniMany = "penniä",
    .moneyJoin = " ja ",
    .moneyUnitsWritten = {"markkaa", "mk"},
};

// English has one form for hundred and thousand, so the singular and plural fields hold the same
// word. The case fields stay empty: rangeWords tests unitsFrom[0] and, finding it empty, joins two
// plain numbers with `to`.
constexpr SpokenWords English{
    .units = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
              "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
              "seventeen", "eighteen", "nineteen"},
    .tens = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
             "ninety"},
    .tensJoin = "-",
    .hundred = "hundred",
    .hundreds = "hundred",
    .hundredJoin = " and ",
    .thousand = "thousand",
    .thousands = "thousand",
    .thousandJoin = " ",
    .leadingOne = true,
    .multiplierJoin = " ",
    .minusNumber = "minus",
    .plus = "plus",
    .minus = "minus",
    .equals = "equals",
    .unitsFrom = {},
    .unitsTo = {},
    .teens = "",
    .tensFrom = "",
    .tensTo = "",
    .hundredFrom = "",
    .hundredTo = "",
    .to = "to",
    .is = "is",
    .either = "or",
    .over = "over",
    .then = "and",
    .by = "by",
    .signs = {"minus",     "plus",          "dot",
              "comma",     "question mark", "exclamation mark",
              "star",      "slash",         "equals",
              "quote",     "apostrophe",    "colon",
              "semicolon", "open bracket",  "close bracket",
              "hash",      "dollar",        "percent",
              "and sign",  "at sign",       "underscore"},
    .letters = {"ay", "bee", "see", "dee", "ee", "ef", "jee", "aitch", "eye", "jay", "kay",
                "el", "em", "en", "oh", "pee", "cue", "ar", "ess", "tee", "you", "vee",
                "double you", "ex", "why", "zed", "a ring", "a umlaut", "o umlaut"},
    .space = "space",
    .hidden = "blank",
    .letterOne = "letter",
    .lettersMany = "letters",
    .erased = "deleted",
    .secretKey = "letter",
    .inWord = "is in the word",
    .notInWord = "is not in the word",
    .wordFound = "You found the word!",
    // The currency's own names, as a Finnish teacher says them in English.
    .markOne = "markka",
    .marksMany = "markkaa",
    .penniOne = "penni",
    .penniMany = "penniä",
    .moneyJoin = " and ",
    .moneyUnitsWritten = {"markkaa", "mk"},
};

// Below a thousand.
std::string smallNumberWords(const SpokenWords& words, int number) {
    std::string text;
    if (number >= 100) {
        const int count = number / 100;
        // A single hundred stands bare in Finnish: 100 is "sata", while 300 takes the other branch
        // and becomes "kolme" + "sataa". English goes through the other branch for 1 as well,
        // giving "one hundred".
        if (count == 1 && !words.leadingOne) {
            text += words.hundred;
        } else {
            text += words.units[static_cast<std::size_t>(count)];
            text += words.multiplierJoin;
            text += count == 1 ? words.hundred : words.hundreds;
        }
        number %= 100;
        // Even hundreds end here. Without this return the remainder 0 would be read from units[0],
        // and 300 would come out as "kolmesataanolla".
        if (number == 0) return text;
        text += words.hundredJoin;
    }
    // A zero gets here only when the whole number is 0, and is then spoken as units[0]. Numbers up
    // to 19 have words of their own; from 20 up, ten and unit are joined, so 45 gives
    // "neljäkymmentäviisi" or "forty-five".
    if (number < 20) {
        text += words.units[static_cast<std::size_t>(number)];
        return text;
    }
    text += words.tens[static_cast<std::size_t>(number / 10)];
    if (number % 10 != 0) {
        text += words.tensJoin;
        text += words.units[static_cast<std::size_t>(number % 10)];
    }
    return text;
}

// Below a thousand, in the elative (fromCase) or the illative: every part takes the case.
std::string inflectedWords(const SpokenWords& words, int number, bool fromCase) {
    // The case is chosen once for the units; each hundred and ten below must pick its ending by
    // the same flag, or the parts of one number would disagree.
    const auto& units = fromCase ? words.unitsFrom : words.unitsTo;
    std::string text;
    if (number >= 100) {
        // The multiplier is inflected too, and left out for a single hundred: in the elative 100
        // is "sadasta" and 200 is "kahdestasadasta".
        if (number / 100 > 1) text += units[static_cast<std::size_t>(number / 100)];
        text += fromCase ? words.hundredFrom : words.hundredTo;
        number %= 100;
        if (number == 0) return text;
    }
    // Ten is looked up whole, as the last of the eleven entries. The teens inflect only their unit
    // and add an unchanging ending: 15 is units[5] + "toista", "viidestätoista".
    if (number <= 10) {
        text += units[static_cast<std::size_t>(number)];
    } else if (number < 20) {
        text += units[static_cast<std::size_t>(number - 10)];
        text += words.teens;
    } else {
        // The digit of the tens is inflected as well as the ten itself: 45 in the illative is
        // "neljään" + "kymmeneen" + "viiteen".
        text += units[static_cast<std::size_t>(number / 10)];
        text += fromCase ? words.tensFrom : words.tensTo;
        if (number % 10 != 0) text += units[static_cast<std::size_t>(number % 10)];
    }
    return text;
}

}  // namespace

// Both tables last as long as the program, so the reference, and the views characterName and
// keyName take from it, can be kept. Any value but English gets Finnish.
const SpokenWords& spokenWords(Language language) {
    return language == Language::English ? English : Finnish;
}

std::string numberWords(const SpokenWords& words, std::int64_t number) {
    constexpr std::int64_t Largest = 999'999;
    // The limit keeps the count of thousands at 999 or less, which is what smallNumberWords can
    // take. It must come before the negation below, since the lowest 64-bit value has no positive
    // counterpart.
    if (number < -Largest || number > Largest) return std::to_string(number);
    // The sign is said first and the positive number goes through the same function, at most one
    // level deep: -5 is "miinus viisi".
    if (number < 0) return std::string(words.minusNumber) + ' ' + numberWords(words, -number);
    const int thousands = static_cast<int>(number / 1000);
    const int rest = static_cast<int>(number % 1000);
    if (thousands == 0) return smallNumberWords(words, rest);
    std::string text;
    // The same rule as for hundreds: 1000 is "tuhat" but "one thousand". Other counts are put into
    // words themselves, so 21 000 is "kaksikymmentäyksi" + "tuhatta".
    if (thousands == 1 && !words.leadingOne) {
        text += words.thousand;
    } else {
        text += smallNumberWords(words, thousands);
        text += words.multiplierJoin;
        text += thousands == 1 ? words.thousand : words.thousands;
    }
    if (rest != 0) {
        text += words.thousandJoin;
        // leadingOne stands for English here. With no hundreds to bring in hundredJoin, the "and"
        // is added by hand: 1005 is "one thousand and five", 1100 is "one thousand one hundred".
        if (rest < 100 && words.leadingOne) text += "and ";
        text += smallNumberWords(words, rest);
    }
    return text;
}

std::string_view characterName(const SpokenWords& words, char cp437) {
    const auto byte = static_cast<unsigned char>(cp437);
    if (byte >= 'a' && byte <= 'z') return words.letters[byte - 'a'];
    if (byte >= 'A' && byte <= 'Z') return words.letters[byte - 'A'];
    if (byte >= '0' && byte <= '9') return words.units[byte - '0'];
    if (cp437 == ' ') return words.space;
    // The three letters after Z, both cases of each.
    constexpr std::array<std::string_view, 3> Extra{"Åå"_cp, "Ää"_cp, "Öö"_cp};
    // The position in Extra carries on the alphabet after the 26 letters: either case of Ä is
    // found at 1 and gives letters[27].
    for (std::size_t i = 0; i < Extra.size(); ++i) {
        if (Extra[i].find(cp437) != std::string_view::npos) return words.letters[26 + i];
    }
    return {};
}

std::string_view keyName(const SpokenWords& words, char cp437) {
    // Letters, digits and space are settled first; an empty name means characterName knows none,
    // and only then is the key looked for among the signs.
    if (const std::string_view name = characterName(words, cp437); !name.empty()) return name;
    // The position in SignCharacters is the index into signs, so '.' at 2 gives "piste". A sign
    // added to one must be added at the same place in the other.
    const std::size_t sign = SignCharacters.find(cp437);
    return sign == std::string_view::npos ? std::string_view() : words.signs[sign];
}

std::string rangeWords(const SpokenWords& words, std::int64_t from, std::int64_t to) {
    // Case endings need a table that has them and a number inflectedWords can handle, 0 to 999.
    // The test also makes the casts to int below lossless.
    const auto inflects = [&](std::int64_t number) {
        return !words.unitsFrom[0].empty() && number >= 0 && number < 1000;
    };
    // Both ends must qualify, so that one range never mixes an inflected number with a plain one.
    // In Finnish 1 to 5 is "yhdestä viiteen", but 1 to 1000 falls through to "yksi - tuhat".
    if (inflects(from) && inflects(to)) {
        return inflectedWords(words, static_cast<int>(from), true) + ' ' +
               inflectedWords(words, static_cast<int>(to), false);
    }
    std::string text = numberWords(words, from);
    text.append(" ").append(words.to).append(" ").append(numberWords(words, to));
    return text;
}

std::string moneyWords(const SpokenWords& words, std::int64_t marks, int pennies) {
    std::string text;
    // Zero marks are passed over when there are pennies to say, but nothing at all is still
    // spoken: 0 and 0 give "nolla markkaa", 0 and 50 just "viisikymmentä penniä".
    if (marks != 0 || pennies == 0) {
        text += numberWords(words, marks);
        text += ' ';
        text += marks == 1 ? words.markOne : words.marksMany;
    }
    if (pennies != 0) {
        // The join is added only after spoken marks, so an amount of pennies alone does not begin
        // with "ja". Pennies are not carried into marks: 150 is said as a hundred and fifty
        // pennies.
        if (!text.empty()) text += words.moneyJoin;
        text += numberWords(words, pennies);
        text += ' ';
        text += pennies == 1 ? words.penniOne : words.penniMany;
    }
    return text;
}

}  // namespace speech
