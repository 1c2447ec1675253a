// Every text that wordguess shows, one table per language.
#pragma once

#include <span>
#include <string_view>

#include "text/language.h"

namespace wordguess {

// The game starts in Finnish and can be switched to English once, never back.
using Language = text::Language;

// Texts are code page 437. A "lines" list is written one line each, "" being an empty
// line; a "before"/"after" pair surrounds a number, the after part ending the line.
struct Texts {
    // Main menu and farewell.
    std::span<const std::string_view> mainMenuLines;
    text::LineIn englishOffer;  // after the main menu; empty once in English
    std::span<const std::string_view> farewellLines;

    // Word entry.
    std::span<const std::string_view> wordEntryPromptLines;
    std::string_view alreadyHere;
    std::string_view vocabularyFull;
    std::string_view fileDamaged;
    std::string_view pressEnter;

    // The game.
    std::string_view lengthBefore;
    std::string_view lengthAfter;
    std::string_view tauntBefore;
    std::string_view tauntAfter;
    std::span<const std::string_view> tauntMoreLines;
    std::string_view guessPrompt;

    // Play menu and the random pick.
    std::span<const std::string_view> playMenuLines;
    std::string_view secretWordPrompt;
    std::string_view wordCountBefore;
    std::string_view wordCountAfter;
    std::string_view noWords;
    std::string_view noFile;
};

const Texts& texts(Language language);

}  // namespace wordguess
