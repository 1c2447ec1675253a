// The narrator: what the screen says, line by line, in the program's language.
#include "speech/narrator.h"

#include <cctype>
#include <optional>

#include "text/cp437.h"

using namespace text::cp437::literals;

namespace speech {

namespace {

constexpr char Hidden = '*';

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A letter is whatever the language's own words have a name for, digits and the space apart, so
// the answer may differ between languages for the same byte.
bool isLetter(const SpokenWords& words, char c) {
    return !isDigit(c) && c != ' ' && !characterName(words, c).empty();
}

// "ÅÄÖ"_cp is three code page 437 bytes, so one char can be sought in it. Those three count as
// capitals only where the language names them; elsewhere they end a hidden word.
bool isCapital(const SpokenWords& words, char c) {
    return (c >= 'A' && c <= 'Z') ||
           ("ÅÄÖ"_cp.find(c) != std::string_view::npos && isLetter(words, c));
}

// The result is a view into text's own bytes, so it lasts no longer than they do. Only spaces are
// cut, and a text of nothing but spaces gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Digits from `at` as a number, at most six of them; nullopt for more.
std::optional<std::int64_t> digitsAt(std::string_view text, std::size_t& at) {
    std::int64_t value = 0;
    std::size_t count = 0;
    while (at < text.size() && isDigit(text[at])) {
        if (++count > 6) return std::nullopt;
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    // With no digit at `at`, nothing is consumed and `at` stays where it was.
    return count == 0 ? std::nullopt : std::optional(value);
}

// "+3+4-2=?" as the sum it is; nullopt for any other text.
std::optional<std::string> spokenProblem(const SpokenWords& words, std::string_view text) {
    if (text.size() < 3 || text.substr(text.size() - 2) != "=?") return std::nullopt;
    text.remove_suffix(2);
    std::string spoken;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        char sign = '+';
        // The first operand may go without a sign, so "3+4=?" reads as "+3+4=?". Each later one
        // needs its sign: "3x4=?" stops here and is no problem.
        if (text[at] == '+' || text[at] == '-') sign = text[at++];
        else if (!first) return std::nullopt;
        const std::optional<std::int64_t> operand = digitsAt(text, at);
        if (!operand) return std::nullopt;
        if (first) {
            // A leading minus belongs to the number and has its own word; a leading plus is not
            // said at all.
            if (sign == '-') spoken += std::string(words.minusNumber) + ' ';
        } else {
            spoken += ' ';
            spoken += sign == '+' ? words.plus : words.minus;
            spoken += ' ';
        }
        spoken += numberWords(words, *operand);
        first = false;
    }
    if (first) return std::nullopt;
    spoken += ' ';
    spoken += words.equals;
    spoken += '?';
    return spoken;
}

// "K*SS*": the word's length and its letters, the hidden ones as blanks.
std::optional<std::string> spokenMask(const SpokenWords& words, std::string_view text) {
    bool anyHidden = false;
    for (const char c : text) {
        if (c == Hidden) {
            anyHidden = true;
        } else if (!isLetter(words, c)) {
            return std::nullopt;
        }
    }
    // A word with no hidden letter is refused, so that ordinary words in capitals are read as
    // words and not spelled out.
    if (!anyHidden) return std::nullopt;
    // One byte is one letter in code page 437, so the size is the count: "K*SS*" gives five,
    // hidden letters included.
    std::string spoken = numberWords(words, static_cast<std::int64_t>(text.size()));
    spoken += ' ';
    spoken += text.size() == 1 ? words.letterOne : words.lettersMany;
    spoken += ':';
    for (std::size_t i = 0; i < text.size(); ++i) {
        spoken += i == 0 ? " " : ", ";
        spoken += text[i] == Hidden ? words.hidden : characterName(words, text[i]);
    }
    return spoken;
}

// Whether the letters at `at` spell one of the money words the screen writes after an
// amount, in either case, as a whole word.
std::size_t writtenUnitLength(const SpokenWords& words, std::string_view text, std::size_t at) {
    // `at` may equal text.size() but not pass it, or the unsigned subtraction below would wrap.
    // Only the screen's letters are lowered, so the units in the table match only if they are in
    // lower case themselves.
    for (const std::string_view unit : words.moneyUnitsWritten) {
        if (unit.empty() || text.size() - at < unit.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < unit.size() && same; ++i) {
            same = std::tolower(static_cast<unsigned char>(text[at + i])) ==
                   static_cast<unsigned char>(unit[i]);
        }
        const std::size_t end = at + unit.size();
        if (same && (end == text.size() || !isLetter(words, text[end]))) return unit.size();
    }
    return 0;
}

// The character nearest to `at`, before it (step -1) or after it (step 1), past quotes:
// '\0' at either end.
char neighbour(std::string_view text, std::size_t at, int step) {
    for (std::size_t i = at;;) {
        // Checked before the step, since i is unsigned and would wrap below zero.
        if (step < 0 && i == 0) return '\0';
        i = step < 0 ? i - 1 : i + 1;
        if (i >= text.size()) return '\0';
        if (text[i] != '"') return text[i];
    }
}

// What a sign between two words or numbers is said as; empty where it stays as written.
std::string_view signBetween(const SpokenWords& words, std::string_view text, std::size_t at) {
    // Quotes are skipped but spaces are not: in "1"=1...5 the sign has a 1 on both sides, while in
    // "a = b" it has spaces and stays as written.
    const char before = neighbour(text, at, -1);
    const char after = neighbour(text, at, 1);
    const bool letters = isLetter(words, before) && isLetter(words, after);
    const bool numbers = isDigit(before) && isDigit(after);
    switch (text[at]) {
        case '=':
            // The equals sign may join a letter and a digit in either order; the slash and the
            // plus below need the same kind on both sides.
            return letters || numbers || (isDigit(before) && isLetter(words, after)) ||
                           (isLetter(words, before) && isDigit(after))
                       ? words.is
                       : std::string_view();
        case '/':
            return letters ? words.either : numbers ? words.over : std::string_view();
        case '+':
            return letters ? words.then : numbers ? words.plus : std::string_view();
        default:
            return {};
    }
}

// Whether a pause belongs after what has been said so far: it ends in a word or a quote.
bool endsInWord(const std::string& spoken) {
    if (spoken.empty()) return false;
    const auto last = static_cast<unsigned char>(spoken.back());
    // What has been said is UTF-8, where a letter such as ä ends in a byte of 0x80 or more, which
    // isalnum may not know. After a comma or a colon the answer is false, so no second pause is
    // added.
    return last == '"' || last >= 0x80 || std::isalnum(last) != 0;
}

// The length of the hidden word that starts line, when it has a letter still hidden; 0 when
// the line starts with none.
std::size_t maskLengthOf(const SpokenWords& words, std::string_view line) {
    std::size_t end = 0;
    bool hidden = false;
    while (end < line.size() && (line[end] == Hidden || isCapital(words, line[end]))) {
        hidden = hidden || line[end] == Hidden;
        ++end;
    }
    // A word shown whole gives 0 here, so endText keeps the length of the mask before it, which
    // guessFeedback needs to recognise the finished word.
    return hidden ? end : 0;
}

}  // namespace

std::string spokenLine(const SpokenWords& words, std::string_view cp437Line) {
    std::string_view text = trimmed(cp437Line);
    // The break key's "^C" says nothing.
    if (text.ends_with("^C")) text = trimmed(text.substr(0, text.size() - 2));
    if (auto problem = spokenProblem(words, text)) return *problem;
    // The hidden word starts its line; a prompt may follow it on the same line.
    std::size_t maskEnd = 0;
    while (maskEnd < text.size() && (text[maskEnd] == Hidden || isCapital(words, text[maskEnd]))) {
        ++maskEnd;
    }
    if (auto mask = spokenMask(words, text.substr(0, maskEnd))) {
        // The rest is read as a line of its own, trimming included. maskEnd is at least 1 here, so
        // each call has a shorter text and the recursion ends.
        const std::string rest = spokenLine(words, text.substr(maskEnd));
        return rest.empty() ? *mask : *mask + ". " + rest;
    }

    std::string spoken;
    // Stays false while no letter or digit has been met, so that a line of mere punctuation ends
    // up as nothing to say.
    bool sayable = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (isDigit(c) && at > 0 && isLetter(words, text[at - 1])) {
            // Digits within a word ("vokko361") stay as they are.
            while (at < text.size() && isDigit(text[at])) spoken += text[at++];
            sayable = true;
            continue;
        }
        if (isDigit(c)) {
            // Digit groups joined by hyphens (a telephone number), or digits after a leading
            // zero, are said one digit at a time.
            std::size_t end = at;
            bool grouped = false;
            // A hyphen is taken only between two digits, so "5-" ends at the 5. The look back at
            // end - 1 is never reached at the first character, which is known to be a digit.
            while (end < text.size() &&
                   (isDigit(text[end]) || (text[end] == '-' && end + 1 < text.size() &&
                                           isDigit(text[end + 1]) && isDigit(text[end - 1])))) {
                grouped = grouped || text[end] == '-';
                ++end;
            }
            // "12-34" is said as units: one two, three four. "007" comes here too, but a lone "0"
            // and the "0" of "0.50" do not, and go on to the number and amount below.
            if (grouped || (c == '0' && end > at + 1 && isDigit(text[at + 1]))) {
                for (std::size_t i = at; i < end; ++i) {
                    if (text[i] == '-') {
                        spoken += ',';
                        continue;
                    }
                    if (i > at) spoken += ' ';
                    spoken += words.units[static_cast<std::size_t>(text[i] - '0')];
                }
                sayable = true;
                at = end;
                continue;
            }
            // The scan above moved end; digitsAt must start from the first digit again.
            end = at;
            if (const std::optional<std::int64_t> whole = digitsAt(text, end)) {
                // A range: "1...5", "1..60".
                if (text.substr(end).starts_with("..")) {
                    // A separate position, so that end still marks the number's own end if no
                    // range follows. In "1...5" next goes from 3 past the third dot to 4, and the
                    // 5 is read there; in "3..." nothing is read, and the 3 is said as a plain
                    // number.
                    std::size_t next = end + 2;
                    if (next < text.size() && text[next] == '.') ++next;
                    if (const std::optional<std::int64_t> last = digitsAt(text, next)) {
                        spoken += rangeWords(words, *whole, *last);
                        sayable = true;
                        at = next;
                        continue;
                    }
                }
                // An amount: "1.40", two decimals.
                if (end + 2 < text.size() && text[end] == '.' && isDigit(text[end + 1]) &&
                    isDigit(text[end + 2]) && (end + 3 == text.size() || !isDigit(text[end + 3]))) {
                    // For "1.40" this is 4 * 10 + 0 = 40. A third decimal, as in "1.405", has
                    // already ruled the amount out.
                    const int pennies = (text[end + 1] - '0') * 10 + (text[end + 2] - '0');
                    spoken += moneyWords(words, *whole, pennies);
                    end += 3;
                    std::size_t unit = end;
                    while (unit < text.size() && text[unit] == ' ') ++unit;
                    // moneyWords has named the money already, so a unit written after the amount
                    // is skipped to keep it from being said twice. Without one, end stays before
                    // the spaces and they are kept.
                    if (const std::size_t length = writtenUnitLength(words, text, unit)) {
                        end = unit + length;
                    }
                } else {
                    spoken += numberWords(words, *whole);
                }
                // "1kappaletta" is a number and a word.
                if (end < text.size() && isLetter(words, text[end])) spoken += ' ';
                sayable = true;
                at = end;
                continue;
            }
        }
        // A size: "80 x 24".
        if (c == 'x' && at >= 2 && at + 2 < text.size() && text[at - 1] == ' ' &&
            text[at + 1] == ' ' && isDigit(text[at - 2]) && isDigit(text[at + 2])) {
            // Only the x is replaced: the spaces on both sides are copied by the loop like other
            // characters.
            spoken.append(words.by);
            ++at;
            continue;
        }
        if (const std::string_view sign = signBetween(words, text, at); !sign.empty()) {
            spoken.append(" ").append(sign).append(" ");
            ++at;
            continue;
        }
        // Items set apart by a wider gap ("1"=1...5  "2"=1...10) are said with a pause.
        if (c == ' ' && at + 1 < text.size() && text[at + 1] == ' ' && endsInWord(spoken)) {
            while (at < text.size() && text[at] == ' ') ++at;
            spoken += ", ";
            continue;
        }
        if (isDigit(c) || isLetter(words, c)) sayable = true;
        // The tests above work on code page 437 bytes; the character becomes UTF-8 only as it is
        // added.
        text::cp437::appendUtf8(spoken, c);
        ++at;
    }
    return sayable ? spoken : std::string();
}

// The program's bytes only gather in text_, to be said whole by endText. An echoed key first ends
// that text, so an open prompt is said before the key's name.
void Narrator::text(char byte, bool echo) {
    if (!echo) {
        text_ += byte;
        return;
    }
    endText();
    // What was said before the child began to type is what the child answers.
    keepAwaited();
    // The break key's echo, "^C", says nothing.
    const bool breakEcho = controlEcho_ && byte == 'C';
    controlEcho_ = byte == '^';
    if (breakEcho || controlEcho_) return;
    // Returns before typed_ is touched, so a secret key is neither named nor later taken for a
    // guess.
    if (secret_) {
        say(spokenWords(language_).secretKey);
        return;
    }
    typed_ += byte;
    say(nameOf(byte));
}

// An echoed line end after a guess usually finds text_ empty, and endText then leaves typed_
// alone, so the guess is still there when the answer comes.
void Narrator::lineEnd(bool) { endText(); }

// The gathered text goes first, while the guess and mask length it may answer to are still known;
// after that they must not be matched with a new screen.
void Narrator::cleared() {
    endText();
    typed_.clear();
    maskLength_ = 0;
}

void Narrator::placedLine(std::string_view text) {
    endText();
    const std::string spoken = spokenLine(spokenWords(language_), text);
    if (spoken.empty()) return;
    // Said with say and not sayLine: hearAgain adds balance_ itself, and would say it twice if it
    // were also among the awaited lines.
    say(spoken);
    balance_ = spoken;
}

void Narrator::erased(char byte) {
    endText();
    const SpokenWords& words = spokenWords(language_);
    if (secret_) {
        say(std::string(words.secretKey) + ' ' + std::string(words.erased));
        return;
    }
    // typed_ may be empty, since endText clears it when the program says something, and pop_back
    // on an empty string is undefined.
    if (!typed_.empty()) typed_.pop_back();
    say(nameOf(byte) + ' ' + std::string(words.erased));
}

void Narrator::waiting() {
    endText();
    keepAwaited();
}

void Narrator::keepAwaited() {
    // With nothing new said, the earlier lines stay: this runs at each echoed key, and the second
    // key must not wipe out the question being answered.
    if (!block_.empty()) awaited_ = std::exchange(block_, {});
}

void Narrator::hearAgain() {
    endText();
    keepAwaited();
    // Comes after endText, which may just have begun a line; that line is now in awaited_ and
    // would otherwise be heard twice.
    synthesizer_.hush();
    for (const Said& line : awaited_) synthesizer_.say(line.language, line.text);
    if (!balance_.empty()) say(balance_);
}

void Narrator::secretTyping(bool secret) { secret_ = secret; }

// Goes straight to the synthesizer in the notice's own language, so it joins neither block_ nor
// the guess, and hearAgain does not repeat it.
void Narrator::notice(const text::LineIn& line) {
    const std::string spoken = spokenLine(spokenWords(line.language), line.text);
    if (!spoken.empty()) synthesizer_.say(line.language, spoken);
}

void Narrator::languageChanged(Language language) {
    // The text gathered so far was written in the old language, so it must be said before the
    // switch.
    endText();
    language_ = language;
}

void Narrator::programEnded(const console::Screen&, int) { endText(); }

void Narrator::endText() {
    if (text_.empty()) return;
    const SpokenWords& words = spokenWords(language_);
    std::string spoken = spokenLine(words, text_);
    // Must run before maskLength_ is updated and typed_ is cleared, for it sets this line against
    // the previous mask and the key typed since. It also reads a view into text_, which is cleared
    // below.
    const std::string feedback = guessFeedback(trimmed(text_));
    if (const std::size_t mask = maskLengthOf(words, trimmed(text_))) maskLength_ = mask;
    text_.clear();
    // A line with nothing to say keeps typed_, so the guess waits for the next line that is said.
    if (spoken.empty()) return;
    typed_.clear();
    sayLine(feedback + spoken);
}

std::string Narrator::guessFeedback(std::string_view line) const {
    const SpokenWords& words = spokenWords(language_);
    // The line must be exactly as long as the last mask. After "*****" and a typed s, "K*SS*"
    // qualifies with 5 characters, but a mask with a prompt behind it does not.
    if (typed_.empty() || maskLength_ == 0 || line.size() != maskLength_) return {};
    const std::string_view guess = characterName(words, typed_.front());
    if (guess.empty() || isDigit(typed_.front())) return {};
    bool found = false;
    bool whole = true;
    for (const char c : line) {
        if (c == Hidden) {
            whole = false;
        } else if (!isCapital(words, c)) {
            return {};
        } else {
            // Names are compared, not bytes, so a small letter matches its capital where both have
            // the same name.
            found = found || characterName(words, c) == guess;
        }
    }
    std::string feedback(guess);
    feedback.append(" ").append(found ? words.inWord : words.notInWord).append(". ");
    // Both are needed: a word shown whole without the guessed letter in it is the answer revealed,
    // not found.
    if (whole && found) feedback.append(words.wordFound).append(" ");
    return feedback;
}

std::string Narrator::nameOf(char byte) const {
    const std::string_view name = keyName(spokenWords(language_), byte);
    // A character without a name is said as itself, turned into UTF-8.
    return name.empty() ? text::cp437::toUtf8(std::string_view(&byte, 1)) : std::string(name);
}

void Narrator::say(std::string_view text) { synthesizer_.say(language_, text); }

void Narrator::sayLine(std::string_view text) {
    say(text);
    // The language is kept with the line, since it may have changed by the time hearAgain repeats
    // it.
    block_.push_back({language_, std::string(text)});
}

}  // namespace speech
