// mathdrill-fi as a child meets it, and the record it shares with mathdrill.
#include <gtest/gtest.h>

#include "harness/pty_session.h"
#include "tests/drill/drill_test_support.h"
#include "tests/mathdrill/pty_child.h"

namespace {

using drill_test::answerProblem;
using drill_test::readFile;
using drill_test::recordBytes;

// Runs the two programs one after the other in one scratch directory, so the second starts from
// the file the first left behind. The count goes from nothing to 1 with mathdrill and from 1 to 2
// with mathdrill-fi, which holds only if both read and write the same record layout.
TEST(MathdrillFiEndToEnd, ExcellentSetsInBothDrillsAddUpInOneRecord) {
    drill_test::ScratchDirectory directory;
    harness::Options options;
    options.workingDirectory = directory.path();
    {
        harness::PtySession drill(drill_test::programPath("mathdrill"), options);
        ASSERT_TRUE(drill.waitForText("anna NIMESI"));
        drill.type("Anna\r");
        ASSERT_TRUE(drill.waitForText("ja paina \"enter\""));
        drill.type("4\r");
        for (int problem = 1; problem <= 5; ++problem) ASSERT_TRUE(answerProblem(drill));
        ASSERT_TRUE(drill.waitForText("yritätkö uudestaan? K/E ?"));
        drill.type("e\r");
        // The exit is awaited before the file is compared, so the record is read after the program
        // has finished with it.
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    }
    EXPECT_EQ(readFile(directory.path() + "/Anna"), recordBytes(1, "Anna"));

    harness::PtySession drill(drill_test::programPath("mathdrill-fi"), options);
    ASSERT_TRUE(drill.waitForText("anna NIMESI"));
    EXPECT_FALSE(drill.cursor().visible);
    EXPECT_EQ(drill.cell(1, 1).background, 0);
    drill.type("Anna\r");
    ASSERT_TRUE(drill.waitForText("Anna, sinulla on jo: 1 hienoa tulosta!"));
    for (int problem = 1; problem <= 5; ++problem) {
        // The third problem is answered wrongly on purpose: four right out of five still count as
        // an excellent set.
        ASSERT_TRUE(answerProblem(drill, problem != 3));
        EXPECT_FALSE(drill.cursor().visible);
    }
    ASSERT_TRUE(drill.waitForText("VIELÄKÖ JATKAT? K/E ?"));
    // Two excellent results at 0.20 each give 0.40, so the first program's result is paid here
    // too.
    EXPECT_EQ(drill_test::balanceBox(drill), "0.40 MARKKAA !");
    drill.type("e\r");
    ASSERT_TRUE(drill.waitForText("HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?"));
    EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    EXPECT_TRUE(drill.cursor().visible) << "the shell gets its cursor back";
    EXPECT_EQ(drill.standardOutput(), "");
    EXPECT_EQ(readFile(directory.path() + "/Anna"), recordBytes(2, "Anna"));
}

}  // namespace
