// The teacher's report over both drills' logs, as a table, as CSV, for one child and as a page.
#include "class_report/class_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "results_log/results_log.h"
#include "tests/support/scratch_directory.h"

namespace class_report {
namespace {

// Anna plays a set of mathdrill's level 1 (4 right), leaves the next after two problems,
// finishes one (5 right), and leaves the last after three; her results log is in the older
// form. Bertta finishes one set of mathdrill-fi on the next day, and Zoe leaves her only set.
const std::string Sets =
    "time,program,name,level,right\r\n"
    "2027-01-04T09:00:30+02:00,mathdrill,Anna,1,4\r\n"
    "2027-01-04T09:10:30+02:00,mathdrill,Anna,1,5\r\n"
    "2027-01-05T10:00:30+02:00,mathdrill-fi,Bertta,,3\r\n";
// The first five lines are Anna's set that the sets log closes at 09:00:30. The two from 09:05 and
// the three from 09:20 have no line there, so only this log shows that those sets were begun. Her
// right flags add up to 4 + 1 + 5 + 0 = 10 of 15 problems, the figure the table and the page are
// checked against. Changing a flag or adding a line here changes the expected texts of both tests.
const std::string Problems =
    "time,utc_offset,program,name,level,problem,answer,right,seconds\r\n"
    "2027-01-04T09:00:00,+02:00,mathdrill,Anna,1,'+2+3+4,9,1,2.5\r\n"
    "2027-01-04T09:00:05,+02:00,mathdrill,Anna,1,'+8+5-3,9,0,4.0\r\n"
    "2027-01-04T09:00:10,+02:00,mathdrill,Anna,1,'+4+4-2,6,1,1.2\r\n"
    "2027-01-04T09:00:15,+02:00,mathdrill,Anna,1,'+5-2+3,6,1,3.3\r\n"
    "2027-01-04T09:00:20,+02:00,mathdrill,Anna,1,'+3+3+3,9,1,2.0\r\n"
    "2027-01-04T09:05:00,+02:00,mathdrill,Anna,1,'+8+5-3,11,0,6.1\r\n"
    "2027-01-04T09:05:05,+02:00,mathdrill,Anna,1,'+2+2+2,6,1,1.0\r\n"
    "2027-01-04T09:10:00,+02:00,mathdrill,Anna,1,'+2+3+4,9,1,2.0\r\n"
    "2027-01-04T09:10:05,+02:00,mathdrill,Anna,1,'+4+4-2,6,1,1.0\r\n"
    "2027-01-04T09:10:10,+02:00,mathdrill,Anna,1,'+2+2+2,6,1,1.0\r\n"
    "2027-01-04T09:10:15,+02:00,mathdrill,Anna,1,'+3+3+3,9,1,1.0\r\n"
    "2027-01-04T09:10:20,+02:00,mathdrill,Anna,1,'+5-2+3,6,1,1.0\r\n"
    "2027-01-04T09:20:00,+02:00,mathdrill,Anna,1,'+8+5-3,12,0,5.0\r\n"
    "2027-01-04T09:20:05,+02:00,mathdrill,Anna,1,'+7+4+2,12,0,5.0\r\n"
    "2027-01-04T09:20:10,+02:00,mathdrill,Anna,1,'+2+3+4,8,0,5.0\r\n"
    "2027-01-05T10:00:00,+02:00,mathdrill-fi,Bertta,,'+6+5,11,1,3.0\r\n"
    "2027-01-05T10:00:05,+02:00,mathdrill-fi,Bertta,,'+4-2,2,1,3.0\r\n"
    "2027-01-05T10:00:10,+02:00,mathdrill-fi,Bertta,,'+3+6,9,1,3.0\r\n"
    "2027-01-05T10:00:15,+02:00,mathdrill-fi,Bertta,,'+6-4,3,0,3.0\r\n"
    "2027-01-05T10:00:20,+02:00,mathdrill-fi,Bertta,,'+5+6,10,0,3.0\r\n"
    "2027-01-06T08:00:00,+02:00,mathdrill,Zoe,2,'+9+4+2,15,1,3.0\r\n";

// Each test writes its own logs, calls report() and compares whole texts, so column widths, line
// ends and wording are all part of what is checked. A new column or a reworded message has to be
// carried through these expected strings.
class Report : public ::testing::Test {
protected:
    // Both streams are emptied first, so after a call out and err hold that call's text alone and
    // one test can make several reports. A text needed from an earlier call must be checked before
    // the next one. The program name passed here is what the messages on err begin with.
    int report(Options options) {
        out.str("");
        err.str("");
        return printReport(options, "mathdrill", out, err);
    }
    // The folder is made the current directory, since the report looks for its logs under bare
    // names. The FIFO test also relies on this when it creates "tulokset.csv" by a relative path.
    test_support::ScratchDirectory directory{test_support::ScratchDirectory::Current::Enter};
    std::ostringstream out;
    std::ostringstream err;
};

// Anna's 4 sets are the 2 in the sets log plus the 2 known from their problems alone, and all four
// count under level 1. Sets with 4 or 5 right are excellent, which gives her 2, while Bertta's 3
// of 5 is not. Zoe's 1/1 shows that a set left early counts only the problems answered. The total
// adds the columns (10 + 3 + 1 = 14 of 15 + 5 + 1 = 21) and takes the earliest and the latest day.
TEST_F(Report, OneLinePerChildOverBothDrillsWithSetsLeftInTheMiddleAndATotal) {
    directory.write("tulokset.csv", Sets);
    directory.write("tehtavat.csv", Problems);
    EXPECT_EQ(report({}), 0);
    EXPECT_EQ(out.str(),
              "name    sets  finished  right  excellent  level 1  level 2  level 3  level 4  "
              "mathdrill-fi   first day    last day\n"
              "Anna       4         2  10/15          2        4        0        0        0  "
              "           0  2027-01-04  2027-01-04\n"
              "Bertta     1         1    3/5          0        0        0        0        0  "
              "           1  2027-01-05  2027-01-05\n"
              "Zoe        1         0    1/1          0        0        1        0        0  "
              "           0  2027-01-06  2027-01-06\n"
              "total      6         3  14/21          2        4        1        0        0  "
              "           1  2027-01-04  2027-01-06\n");
    EXPECT_EQ(err.str(), "");

    // Both bounds include their own day: with the same date for each, Bertta's set of that day
    // stays, while Anna's of the day before and Zoe's of the day after go. The CSV form splits 3/5
    // into two number columns, ends its lines with CR LF and has no total line, so a spreadsheet
    // can sum the columns itself.
    EXPECT_EQ(report({.since = "2027-01-05", .until = "2027-01-05", .form = Form::Csv}), 0);
    EXPECT_EQ(out.str(),
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "Bertta,1,1,3,5,0,0,0,0,0,1,2027-01-05,2027-01-05\r\n");
}

// Without a problems log, the number asked comes from the finished sets at 5 each, so Anna's two
// sets give 9 of 10. Her two unfinished sets leave no trace, and that the problems log is absent
// is not reported on err.
TEST_F(Report, ALogInTheOlderFormAloneGivesTheFinishedSets) {
    directory.write("tulokset.csv", Sets +
                                        "2027-01-05T10:01:00+02:00,mathdrill,'-2,3,0\r\n"
                                        "2027-01-05T10:02:00+02:00,mathdrill,x,9,0\r\n");
    EXPECT_EQ(report({.form = Form::Csv}), 0);
    EXPECT_EQ(out.str(),
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "'-2,1,1,0,5,0,0,0,1,0,0,2027-01-05,2027-01-05\r\n"
              "Anna,2,2,9,10,2,2,0,0,0,0,2027-01-04,2027-01-04\r\n"
              "Bertta,1,1,3,5,0,0,0,0,0,1,2027-01-05,2027-01-05\r\n");
    EXPECT_EQ(err.str(), "mathdrill: 1 line of 'tulokset.csv' could not be read and was skipped: "
                         "line 6\n");
}

// Two days of two children in both drills, a line a spreadsheet broke, a formula name, and a
// line of the log's form of now among the older ones.
const std::string OlderClassLog =
    "time,program,name,level,right\r\n"
    "2026-12-20T09:00:00+02:00,mathdrill,Bertta,1,5\r\n"
    "2026-12-20T09:01:00+02:00,mathdrill,Bertta,2,3\r\n"
    "2026-12-20T09:02:00+02:00,mathdrill-fi,Bertta,,4\r\n"
    "2026-12-21T10:00:00+02:00,mathdrill,Anna,4,4\r\n"
    "not a line of the log\r\n"
    "2026-12-22T11:00:00+02:00,mathdrill,'=1+1,1,0\r\n"
    "2026-12-24T12:00:00+02:00,mathdrill,Bertta,2,4\r\n"
    "2026-12-24T12:05:00+02:00,mathdrill-fi,Anna,,5\r\n"
    "2026-12-24T12:06:00,+02:00,mathdrill,Bertta,1,2\r\n";

TEST_F(Report, AnOlderLogWithLinesThatCannotBeReadSaysTheirNumbers) {
    directory.write("tulokset.csv", OlderClassLog);
    EXPECT_EQ(report({.since = "2026-12-21", .form = Form::Csv}), 0);
    EXPECT_EQ(out.str(),
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "'=1+1,1,1,0,5,0,1,0,0,0,0,2026-12-22,2026-12-22\r\n"
              "Anna,2,2,9,10,2,0,0,0,1,1,2026-12-21,2026-12-24\r\n"
              "Bertta,1,1,4,5,1,0,1,0,0,0,2026-12-24,2026-12-24\r\n");
    EXPECT_EQ(err.str(),
              "mathdrill: 2 lines of 'tulokset.csv' could not be read and were "
              "skipped: lines 6, 10\n");

    // The same two lines are named without a since date, so the skipped lines do not depend on the
    // days chosen.
    EXPECT_EQ(report({.language = Language::Finnish}), 0);
    EXPECT_EQ(err.str(),
              "mathdrill: 2 riviä tiedostosta 'tulokset.csv' ei voitu lukea, ja ne "
              "ohitettiin: rivit 6, 10\n");
}

// A log of the form of now that a spreadsheet saved again with a byte-order mark, ';' and LF
// alone.
TEST_F(Report, ALogOfTheFormOfNowSavedAgainWithSemicolonsIsRead) {
    directory.write("tulokset.csv",
                    "\xEF\xBB\xBFtime;utc_offset;program;name;level;right\n"
                    "2027-01-04T05:36:12;+00:00;mathdrill-fi;'-2;;5\n"
                    "2027-01-04T05:36:12;+00:00;mathdrill-fi;''-2;;3\n"
                    "2027-01-04T05:36:12;+00:00;mathdrill-fi;\x1b]0;PWNED\a\x1b[2J;;4\n"
                    "2027-01-04T05:36:12;+00:00;mathdrill-fi;\"\x1b]0;PWNED\a\x1b[2J\";;4\n");
    EXPECT_EQ(report({.form = Form::Csv}), 0);
    // The name's control bytes come out as the visible texts \x1b and \x07, so the CSV can be
    // printed to a terminal without acting on it. Both apostrophe names keep the spelling they
    // have in the log.
    EXPECT_EQ(out.str(),
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "'-2,1,1,5,5,1,0,0,0,0,1,2027-01-04,2027-01-04\r\n"
              "''-2,1,1,3,5,0,0,0,0,0,1,2027-01-04,2027-01-04\r\n"
              "\"\\x1b]0;PWNED\\x07\\x1b[2J\",1,1,4,5,1,0,0,0,0,1,2027-01-04,2027-01-04\r\n");
    EXPECT_EQ(err.str(),
              "mathdrill: 1 line of 'tulokset.csv' could not be read and was "
              "skipped: line 4\n");
}

TEST_F(Report, NamesInTheLocalesOrderAndHeadingsInItsLanguage) {
    std::string log = "time,utc_offset,program,name,level,right\r\n";
    // The sets are alike but for the name, so nothing but the collation can decide the order of
    // the rows.
    for (const char* name : {"Öhman", "Zoe", "Ärrä", "anna", "Åke", "Bertta"}) {
        log += std::string("2027-01-04T09:00:00,+02:00,mathdrill-fi,") + name + ",,5\r\n";
    }
    directory.write("tulokset.csv", log);
    // Takes the text before the first space of each line of the latest report, the heading and the
    // total line included. It works only for the table form and for names of one word: "Anna B"
    // would come back as "Anna".
    const auto names = [this] {
        std::vector<std::string> first;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            first.push_back(line.substr(0, line.find(' ')));
        return first;
    };
    // Finnish order puts Å, Ä and Ö after Z as letters of their own. With the empty collation
    // further down they sort beside A and O, so Åke comes before anna and Ärrä before Bertta.
    // Neither order puts the small a of anna after the capitals, as comparing bytes would.
    EXPECT_EQ(report({.language = Language::Finnish, .collation = "fi_FI"}), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"nimi", "anna", "Bertta", "Zoe", "Åke", "Ärrä",
                                                 "Öhman", "yhteensä"}));
    EXPECT_EQ(report({.language = Language::English, .collation = ""}), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"name", "Åke", "anna", "Ärrä", "Bertta", "Öhman",
                                                 "Zoe", "total"}));
}

TEST(TeachersLocale, LanguageAndOrderFromTheEnvironmentAsTheCLibraryReadsIt) {
    struct Case {
        const char* all;
        const char* messages;
        const char* collate;
        const char* lang;
        Language language;
        std::string collation;
    };
    // LC_ALL wins over the category's own variable, which wins over LANG, and an empty value
    // counts as not set. In the second case the two answers part: the language follows
    // LC_MESSAGES, and the order falls through to LANG. In the third, C overrules three Finnish
    // settings and gives an empty collation. In the fourth, the codeset and the modifier are cut
    // off, leaving sv_FI.
    const std::vector<Case> cases = {
        {"", "", "", "fi_FI.UTF-8", Language::Finnish, "fi_FI"},
        {"", "en_GB.UTF-8", "", "fi_FI.UTF-8", Language::English, "fi_FI"},
        {"C", "fi_FI.UTF-8", "fi_FI", "fi_FI.UTF-8", Language::English, ""},
        {"", "", "sv_FI.UTF-8@euro", "", Language::English, "sv_FI"},
        {"", "", "", "", Language::English, ""},
    };
    // All four variables are set anew for each case, so no value carries over from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all) + "/" + c.messages + "/" + c.collate + "/" + c.lang);
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LC_MESSAGES", c.messages, 1);
        ::setenv("LC_COLLATE", c.collate, 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(teacherLanguage(), c.language);
        EXPECT_EQ(collationLocale(), c.collation);
    }
    // The environment belongs to the whole process, so the last case's values are removed before
    // other tests run.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LC_COLLATE", "LANG"}) {
        ::unsetenv(variable);
    }
}

TEST(ProblemKinds, CrossingTenTheResultAndSubtraction) {
    using K = Kind;
    struct Case {
        const char* problem;
        std::vector<Kind> kinds;
    };
    // A ten is crossed only when a step passes it: 8 + 5 goes from 8 to 13, while 8 + 2 stops on
    // ten and 10 - 3 starts from it. Each step counts, not just the result: 9 + 9 - 9 ends at 9
    // but passes ten on the way. Other tens count too, as 45 + 38 shows, and zero does not. The
    // kinds are compared as a list, so their order matters.
    const std::vector<Case> cases = {
        {"+2+3", {}},
        {"+8+5", {K::CrossesTen, K::ResultTenOrMore}},
        {"+8+2", {K::ResultTenOrMore}},  // reaches ten, crosses none
        {"+13-6", {K::CrossesTen, K::Subtraction}},
        {"+12-2", {K::ResultTenOrMore, K::Subtraction}},
        {"+10-3", {K::Subtraction}},
        {"+2-5+4", {K::Subtraction}},  // below zero and back: no ten crossed
        {"+9+9-9", {K::CrossesTen, K::Subtraction}},
        {"+45+38", {K::CrossesTen, K::ResultTenOrMore}},
        {"+40+30", {K::ResultTenOrMore}},
        {"+9+1", {K::ResultTenOrMore}},
        {"+11-2", {K::CrossesTen, K::Subtraction}},
    };
    for (const Case& c : cases) EXPECT_EQ(kindsOf(c.problem), c.kinds) << c.problem;
    // These fall outside the form of the problems above, which have two or more terms, each with
    // its sign: no terms, a sign alone, a single term, no leading sign, another operator, a sign
    // at the end, text after the problem, and a number of four digits.
    for (const char* text : {"", "+", "+3", "3+4", "+3*4", "+3+", "+3+4=? ", "+1234+1"}) {
        EXPECT_FALSE(isProblem(text)) << text;
    }
}

// Oona always misses the sums that cross ten, over two weeks and more.
TEST_F(Report, OneChildsProblemsMissedMostAndTheirKinds) {
    std::string sets = "time,utc_offset,program,name,level,right\r\n";
    std::string problems = std::string(results_log::ProblemsHeader) + "\r\n";
    // Each entry is a problem and its right flag. Three of the five are right, which must agree
    // with the 3 written to the sets log below.
    const char* const setProblems[][2] = {
        {"+8+5+2", "0"}, {"+2+3+4", "1"}, {"+7+6-3", "0"}, {"+4+4-2", "1"}, {"+5-3+2", "1"}};
    // Runs for day 1 and day 20 only, as the next step gives 39. The day is padded to two digits
    // to keep the date in the log's form.
    for (int day = 1; day <= 20; day += 19) {
        const std::string date =
            "2027-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        for (int k = 0; k < 5; ++k) {
            // The answer column holds 1 on every line, whatever the problem, so the wrong counts
            // expected below can come only from the right flag.
            problems += date + "T09:00:0" + std::to_string(k) + ",+02:00,mathdrill,Oona,2,'" +
                        setProblems[k][0] + ",1," + setProblems[k][1] + ",3.0\r\n";
        }
        sets += date + "T09:00:05,+02:00,mathdrill,Oona,2,3\r\n";
    }
    directory.write("tulokset.csv", sets);
    directory.write("tehtavat.csv", problems);
    EXPECT_EQ(report({.child = "Oona"}), 0);
    // A problem counts under each kind it has: +7+6-3 crosses ten, results in 10 and subtracts.
    // Each day has two problems that cross ten, both wrong, which makes 4 of 4. It has three with
    // subtraction, of which only +7+6-3 is wrong, which makes 2 of 6, or 33 %. Problems never
    // missed are left out of the list of wrong ones, and a single child gets no total line.
    EXPECT_EQ(out.str(),
              "name  sets  finished  right  excellent  level 1  level 2  level 3  level 4  "
              "mathdrill-fi   first day    last day\n"
              "Oona     2         2   6/10          0        0        2        0        0  "
              "           0  2027-01-01  2027-01-20\n"
              "\n"
              "Sets by day\n"
              "day         sets  finished  right  share\n"
              "2027-01-01     1         1    3/5   60 %\n"
              "2027-01-20     1         1    3/5   60 %\n"
              "\n"
              "Right answers by level\n"
              "level    sets  right  share\n"
              "level 2     2   6/10   60 %\n"
              "\n"
              "Problems most often wrong\n"
              "problem  asked  wrong\n"
              "+7+6-3       2      2\n"
              "+8+5+2       2      2\n"
              "\n"
              "Kinds of problem that go wrong most\n"
              "kind               asked  wrong  share\n"
              "crosses ten            4      4  100 %\n"
              "result 10 or more      4      4  100 %\n"
              "subtraction            6      2   33 %\n");
}

TEST_F(Report, MissingForeignAndUnknownAreSaidInTheTeachersLanguage) {
    const std::string folder = directory.path();
    EXPECT_EQ(report({}), 1);
    EXPECT_EQ(err.str(), "mathdrill: there is no results log 'tulokset.csv' in " + folder + "\n");
    EXPECT_EQ(report({.language = Language::Finnish}), 1);
    EXPECT_EQ(err.str(), "mathdrill: kansiossa " + folder + " ei ole tuloslokia 'tulokset.csv'\n");

    const std::string notALog =
        "mathdrill: 'tulokset.csv' in " + folder + " is not a results log\n";
    // Another header, an empty file and a byte-order mark alone get the same answer. The file is
    // read back each time because the report must leave a file it does not recognise as it was,
    // byte for byte.
    for (const std::string bytes : {"name,score\r\n", "", "\xEF\xBB\xBF"}) {
        directory.write("tulokset.csv", bytes);
        EXPECT_EQ(report({}), 1);
        EXPECT_EQ(err.str(), notALog);
        EXPECT_EQ(directory.read("tulokset.csv"), bytes);
    }

    directory.write("tulokset.csv", Sets);
    directory.write("tehtavat.csv", "aika\r\n");
    // A problems log that is not one does not end the report at once: it is named first, the sets
    // log is still searched, and then the unknown child is reported. Nothing goes to out, so a
    // teacher who redirects it gets no half-made report.
    EXPECT_EQ(report({.child = "Eero", .language = Language::Finnish}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "mathdrill: 'tehtavat.csv' kansiossa " + folder +
                             " ei ole tehtäväloki\n"
                             "mathdrill: lokeissa ei ole yhtään riviä lapselta 'Eero'\n");
}

// The added child's name is <b>&"x", with its quotes doubled as CSV needs. It sorts before Anna,
// which makes it child-1 and her child-2. The anchors are numbered by place in the order, so no
// character of a name gets into an id. The search for a bare "<b>" covers the whole page, chart
// texts included.
TEST_F(Report, ThePageHasRealTablesAChartPerChildAndEscapedNames) {
    directory.write("tulokset.csv",
                    Sets + "2027-01-05T11:00:00+02:00,mathdrill,\"<b>&\"\"x\"\"\",1,5\r\n");
    directory.write("tehtavat.csv", Problems);
    EXPECT_EQ(report({.form = Form::Html}), 0);
    const std::string page = out.str();
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">")) << page.substr(0, 40);
    EXPECT_NE(page.find("<th scope=\"col\">name</th>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"#child-1\">&lt;b&gt;&amp;&quot;x&quot;</a>"), std::string::npos);
    EXPECT_NE(page.find("<h2 id=\"child-2-name\">Anna</h2>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // A chart for each of the four children, each with its text alternative.
    std::size_t charts = 0;
    for (std::size_t at = page.find("<svg"); at != std::string::npos;
         at = page.find("<svg", at + 1)) {
        ++charts;
    }
    EXPECT_EQ(charts, 4u);
    // Anna played on one day only, so the lowest and highest counts of right answers a day are
    // both 10. The 10/15 includes her unfinished sets, as in the table.
    EXPECT_NE(page.find("<desc id=\"child-2-desc\">1 days, 2027-01-04 – 2027-01-04: right answers "
                        "10 – 10 a day, in all 10/15.</desc>"),
              std::string::npos);
    // Nothing is fetched: no scripts, no links to style sheets, no images from elsewhere.
    for (const char* fetch : {"<script", "<link", "src=", "url(", "@import"}) {
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    }
}

// A stray quote spoils its own line only; a line too long to be ours is skipped unkept.
TEST_F(Report, EachLineIsReadOnItsOwnAndSkippedLinesAreSaidByNumber) {
    std::string sets =
        "time,program,name,level,right\r\n"
        "2027-01-04T05:36:12+00:00,mathdrill,Anna,1,5\r\n"
        "2027-01-04T05:36:12+00:00,mathdrill,Q\"x,1,5\r\n"
        "2027-01-04T05:36:12+00:00,mathdrill,\"Open,1,5\r\n"
        "2027-01-04T05:36:13+00:00,mathdrill,Bertta,1,5\r\n";
    for (int k = 0; k < 10; ++k) sets += "rikki\r\n";
    sets += std::string(100000, 'x') + "\r\n2027-01-04T05:36:14+00:00,mathdrill,Cecilia,1,5";
    directory.write("tulokset.csv", sets);
    EXPECT_EQ(report({.form = Form::Csv}), 0);
    EXPECT_EQ(out.str(),
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "Anna,1,1,5,5,1,1,0,0,0,0,2027-01-04,2027-01-04\r\n"
              "Bertta,1,1,5,5,1,1,0,0,0,0,2027-01-04,2027-01-04\r\n"
              "Cecilia,1,1,5,5,1,1,0,0,0,0,2027-01-04,2027-01-04\r\n");
    EXPECT_EQ(err.str(), "mathdrill: 13 lines of 'tulokset.csv' could not be read and were "
                         "skipped: lines 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, ...\n");
}

// "-2" and "'-2" are two children; a name that would command the terminal is shown escaped.
TEST_F(Report, NamesStayApartAndControlBytesAreShownEscaped) {
    // Reading takes one leading apostrophe off a name, so '-2 becomes -2 and ''-2 becomes '-2. The
    // table shows the names as they then are, whereas the CSV form writes them with the apostrophe
    // again.
    directory.write("tulokset.csv",
                    "\xEF\xBB\xBFtime;program;name;level;right\n"
                    "2027-01-04T05:36:12+00:00;mathdrill-fi;'-2;;5\n"
                    "2027-01-04T05:36:12+00:00;mathdrill-fi;''-2;;3\n"
                    "2027-01-04T05:36:12+00:00;mathdrill-fi;\"Z\x1b]0;PWNED\a\x1b[2J\";;4\n");
    EXPECT_EQ(report({}), 0);
    EXPECT_EQ(out.str(),
              "name                      sets  finished  right  excellent  level 1  level 2  "
              "level 3  level 4  mathdrill-fi   first day    last day\n"
              "-2                           1         1    5/5          1        0        0  "
              "      0        0             1  2027-01-04  2027-01-04\n"
              "'-2                          1         1    3/5          0        0        0  "
              "      0        0             1  2027-01-04  2027-01-04\n"
              "Z\\x1b]0;PWNED\\x07\\x1b[2J     1         1    4/5          1        0        0  "
              "      0        0             1  2027-01-04  2027-01-04\n"
              "total                        3         3  12/15          2        0        0  "
              "      0        0             3  2027-01-04  2027-01-04\n");
    EXPECT_EQ(err.str(), "");
    // The child is matched by the name's real bytes, not by the escaped text the table shows. A
    // name that is not found is escaped in the message as well, since it too goes to the terminal.
    EXPECT_EQ(report({.child = "Z\x1b]0;PWNED\a\x1b[2J"}), 0);
    EXPECT_EQ(report({.child = "Y\x1b[2J"}), 1);
    EXPECT_EQ(err.str(), "mathdrill: the logs have no line of the child 'Y\\x1b[2J'\n");
}

// A FIFO in the log's place is no log, as for the drill, and the report does not wait on it.
TEST_F(Report, AFifoIsNotAResultsLog) {
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // does so here. A report that opened it that way would hang this test, not fail it.
    ASSERT_EQ(::mkfifo("tulokset.csv", 0600), 0);
    EXPECT_EQ(report({}), 1);
    EXPECT_EQ(err.str(), "mathdrill: 'tulokset.csv' in " + directory.path() + " is not a results log\n");
}

// Logs that a spreadsheet opened and saved again: each child's sets are read.
TEST_F(Report, LogsSavedAgainByLibreOfficeAndGnumericGoOnWorking) {
    struct Case {
        std::string file;
        // The child "'-2" as the CSV report gives it: Gnumeric takes a leading apostrophe off
        // when it reads a file, so that the child becomes "-2" there.
        std::string apostropheChild;
    };
    // The child '-2 is logged as ''-2. LibreOffice keeps both apostrophes, but Gnumeric saves '-2,
    // which is read as -2 and written to the CSV as '-2. The child =1+1 has the same line in all
    // three cases.
    for (const Case& saved : {Case{"libreoffice.csv", "''-2"}, Case{"gnumeric.csv", "'-2"},
                              Case{"gnumeric-semicolon.csv", "'-2"}}) {
        SCOPED_TRACE(saved.file);
        const std::string fixture =
            test_support::readFile(std::string(SPREADSHEET_FIXTURES) + "/" + saved.file);
        // Stops here if the fixture could not be read, or an empty log would be written and the
        // failure would look like the report's.
        ASSERT_FALSE(fixture.empty());
        directory.write("tulokset.csv", fixture);
        EXPECT_EQ(report({.form = Form::Csv}), 0);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(out.str(),
                  "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
                  "mathdrill-fi,first day,last day\r\n" +
                      saved.apostropheChild + ",1,1,2,5,0,0,0,0,0,1,2027-01-04,2027-01-04\r\n"
                      "'=1+1,1,1,5,5,1,0,0,1,0,0,2027-01-04,2027-01-04\r\n"
                      "Äiti Öljy,1,1,3,5,0,0,0,0,0,1,2027-01-04,2027-01-04\r\n"
                      "Anna,1,1,5,5,1,1,0,0,0,0,2027-01-04,2027-01-04\r\n"
                      "\"Bertta, B.\",1,1,4,5,1,0,0,0,1,0,2027-01-04,2027-01-04\r\n"
                      "\"Ei \"\"x\"\"\",1,1,0,5,0,0,1,0,0,0,2027-01-04,2027-01-04\r\n");
    }
}

}  // namespace
}  // namespace class_report
