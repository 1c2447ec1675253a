// A set of the drills: how many problems it has and how its right answers rate it. The drills
// and the report of their results both count by these.
#pragma once

namespace sets {

inline constexpr int ProblemsPerSet = 5;
// The fewest right answers of an excellent set; each one adds to the child's bank.
inline constexpr int ExcellentFrom = 4;
// The fewest right answers of a set that rates "begin to learn" rather than "practise harder".
inline constexpr int BeginToLearnFrom = 2;

enum class Rating { PracticeHarder, BeginToLearn, Excellent };

// The rating of a set by its right answers: 0 or 1, 2 or 3, 4 or 5.
constexpr Rating rateSet(int rightAnswers) {
    if (rightAnswers >= ExcellentFrom) return Rating::Excellent;
    if (rightAnswers >= BeginToLearnFrom) return Rating::BeginToLearn;
    return Rating::PracticeHarder;
}

}  // namespace sets
