// The report's texts in the teacher's two languages.
#include "class_report/class_report.h"

namespace class_report {
namespace {

// The initializers must follow the order in which Words declares its members, or the file does not
// compile. A member left out would still compile and be left with its default, so a new text has
// to be added to both languages. The order of kindNames matters too: kindRows picks a name by the
// kind's index in Kinds.
constexpr Words English{
    .name = "name",
    .sets = "sets",
    .finished = "finished",
    .right = "right",
    .excellent = "excellent",
    .level = "level",
    .finnishDrill = "mathdrill-fi",
    .firstDay = "first day",
    .lastDay = "last day",
    .total = "total",
    .day = "day",
    .week = "week",
    .share = "share",
    .problem = "problem",
    .asked = "asked",
    .wrong = "wrong",
    .kind = "kind",
    .setsByDay = "Sets by day",
    .setsByWeek = "Sets by week",
    .rightByLevel = "Right answers by level",
    .problemsWrong = "Problems most often wrong",
    .kindsWrong = "Kinds of problem that go wrong most",
    .classTitle = "Results of the class",
    .chartTitle = "Right answers per day",
    .noProblems = "No answered problems are logged.",
    .kindNames = {"crosses ten", "result 10 or more", "subtraction"},
};

// The texts hold letters that take two bytes in UTF-8, and columnsOf allows for that: "ensimmäinen
// päivä" is 20 bytes but 17 columns.
constexpr Words Finnish{
    .name = "nimi",
    .sets = "sarjoja",
    .finished = "loppuun",
    .right = "oikein",
    .excellent = "erinomaisia",
    .level = "taso",
    .finnishDrill = "mathdrill-fi",
    .firstDay = "ensimmäinen päivä",
    .lastDay = "viimeinen päivä",
    .total = "yhteensä",
    .day = "päivä",
    .week = "viikko",
    .share = "osuus",
    .problem = "tehtävä",
    .asked = "kysytty",
    .wrong = "väärin",
    .kind = "laji",
    .setsByDay = "Sarjat päivittäin",
    .setsByWeek = "Sarjat viikoittain",
    .rightByLevel = "Oikeat vastaukset tasoittain",
    .problemsWrong = "Useimmin väärin menneet tehtävät",
    .kindsWrong = "Tehtävien lajit, jotka menevät useimmin väärin",
    .classTitle = "Luokan tulokset",
    .chartTitle = "Oikeat vastaukset päivittäin",
    .noProblems = "Vastattuja tehtäviä ei ole kirjattu.",
    .kindNames = {"kymmenen ylitys", "tulos 10 tai yli", "vähennyslasku"},
};

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const Words& wordsFor(Language language) {
    // Any value other than Finnish gets the English texts.
    return language == Language::Finnish ? Finnish : English;
}

}  // namespace class_report
