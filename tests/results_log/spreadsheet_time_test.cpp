// The logs as a spreadsheet reads them: LibreOffice, headless, converts both to xlsx, and
// openpyxl reads the cells back. The time is a date and time, the offset a time a formula can
// take off it, names and problems text, the seconds a number.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results_log/results_log.h"
#include "tests/harness/pty_session.h"
#include "tests/support/scratch_directory.h"

namespace results_log {
namespace {

using namespace std::chrono_literals;

constexpr const char* Office = "/usr/bin/soffice";
// Debian's own Python, which python3-openpyxl installs into.
constexpr const char* Python = "/usr/bin/python3";

// Each cell of the first sheet as its type and value, a row a line.
constexpr const char* ReadCells = R"(
import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(min_row=2, values_only=True):
    print(" | ".join(type(v).__name__ + " " + str(v) for v in row))
)";

TEST(Spreadsheet, LibreOfficeTakesTheTimeAsADateAndTheNamesAndProblemsAsText) {
    if (::access(Office, X_OK) != 0)
        GTEST_SKIP() << "LibreOffice is not installed (libreoffice-calc-nogui)";
    if (harness::runWithoutTerminal(Python, {"-c", "import openpyxl"}).exitCode != 0) {
        GTEST_SKIP() << "openpyxl is not installed for " << Python << " (python3-openpyxl)";
    }
    test_support::ScratchDirectory folder(test_support::ScratchDirectory::Current::Enter);
    const auto nobody = [] {};
    ASSERT_TRUE(
        appendEntry({"2026-12-25T21:05:03+02:00", "mathdrill", "Anna", 2, 5}, nobody).done());
    ASSERT_TRUE(
        appendEntry({"2026-12-25T21:09:40-03:30", "mathdrill-fi", "=B", std::nullopt, 3}, nobody)
            .done());
    ProblemEntry problem{
        "2026-12-25T21:05:11+02:00", "mathdrill", "Anna", 2, "+8+5-3", 11, false, 61};
    ASSERT_TRUE(appendProblem(problem, nobody).done());

    harness::DetachedOptions options;
    options.workingDirectory = folder.path();
    options.environment = {"PATH=/usr/bin:/bin", "HOME=" + folder.path(),
                           "TMPDIR=" + folder.path()};
    options.timeout = 120s;
    const auto converted = harness::runWithoutTerminal(
        Office,
        {"--headless", "--norestore", "-env:UserInstallation=file://" + folder / "profile",
         // Comma, double quote, UTF-8, from the first line.
         "--infilter=CSV:44,34,76,1", "--convert-to", "xlsx", "--outdir", folder / "xlsx",
         "tulokset.csv", "tehtavat.csv"},
        options);
    ASSERT_EQ(converted.exitCode, 0) << converted.standardError;

    const auto cells = [&](const std::string& book) {
        const auto read =
            harness::runWithoutTerminal(Python, {"-c", ReadCells, folder / book}, options);
        EXPECT_EQ(read.exitCode, 0) << read.standardError;
        return read.standardOutput;
    };
    EXPECT_EQ(
        cells("xlsx/tulokset.xlsx"),
        "datetime 2026-12-25 21:05:03 | time 02:00:00 | str mathdrill | str Anna | int 2 | int 5\n"
        "datetime 2026-12-25 21:09:40 | timedelta -1 day, 20:30:00 | str mathdrill-fi | str '=B "
        "| NoneType None | int 3\n");
    EXPECT_EQ(cells("xlsx/tehtavat.xlsx"),
              "datetime 2026-12-25 21:05:11 | time 02:00:00 | str mathdrill | str Anna | int 2 | "
              "str '+8+5-3 | int 11 | int 0 | float 6.1\n");
}

}  // namespace
}  // namespace results_log
