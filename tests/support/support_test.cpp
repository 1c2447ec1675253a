// The test support library where a fault would go unnoticed elsewhere: scratch directories
// that must vanish whatever a test did to them, and where the programs are looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchDirectory;

// Permissions bind root not at all, so where the tests run as root the directory is made
// and removed by an unprivileged child. Its exit code: 0 when all went as it should.
int asUnprivilegedChild(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        // From a folder that nobody may come back to as well: the build tree may lie in
        // root's home.
        if (::chdir("/") != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(90);
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(91);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(ScratchDirectory, IsRemovedEvenWithoutPermissionsAndGivesBackTheWorkingDirectory) {
    // 1 is a failed preparation, 2 a wrong reading of the tree, 3 a working directory not given
    // back, 4 a directory left behind.
    const int result = asUnprivilegedChild([] {
        const fs::path before = fs::current_path();
        std::string path;
        {
            // Its destructor must run at the inner brace, before the two checks that follow.
            ScratchDirectory scratch(ScratchDirectory::Current::Enter);
            path = scratch.path();
            if (fs::current_path() != fs::path(path)) return 1;
            scratch.write("Anna", "bytes");
            fs::create_directories(scratch / "locked/deeper");
            scratch.write("locked/deeper/file", "x");
            if (::symlink("nowhere", (scratch / "dangling").c_str()) != 0) return 1;
            const auto snapshot = scratch.snapshot();
            // Five entries: Anna, locked, locked/deeper, the file in it and the link itself.
            if (snapshot.size() != 5 || !scratch.has("dangling") ||
                scratch.read("Anna") != "bytes" || scratch.read("missing") != "" ||
                snapshot.at("dangling").kind != test_support::Entry::Kind::Link ||
                snapshot.at("dangling").content != "nowhere" ||
                snapshot.at("locked/deeper/file").content != "x") {
                return 2;
            }
            ::chmod((scratch / "locked/deeper").c_str(), 0);
            ::chmod((scratch / "locked").c_str(), 0500);
            ::chmod(path.c_str(), 0500);
        }
        if (fs::current_path() != before) return 3;
        return fs::exists(fs::symlink_status(path)) ? 4 : 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(ScratchDirectory, WritingWhereNoFileCanBeIsAnError) {
    ScratchDirectory scratch;
    // writeFile makes no directories on the way, so the open fails.
    EXPECT_THROW(scratch.write("no/such/folder/file", "x"), std::runtime_error);
}

// Puts LEARNING_BIN_DIR back as the run had set it, since the test changes it for the whole
// process.
class ProgramPath : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, as setenv may invalidate the pointer that getenv gave.
        if (const char* value = std::getenv("LEARNING_BIN_DIR")) saved_ = value;
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("LEARNING_BIN_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("LEARNING_BIN_DIR");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(ProgramPath, TakesTheTestRunsDirectoryElseTheBuildTreesOwn) {
    ::setenv("LEARNING_BIN_DIR", "/elsewhere/bin", 1);
    EXPECT_EQ(test_support::programPath("wordguess"), "/elsewhere/bin/wordguess");
    // binaryDirectory treats a variable that is set but empty like an unset one.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "set but empty" : "unset");
        if (empty) {
            ::setenv("LEARNING_BIN_DIR", "", 1);
        } else {
            ::unsetenv("LEARNING_BIN_DIR");
        }
        const std::string path = test_support::programPath("mathdrill");
        EXPECT_TRUE(path.ends_with("/bin/mathdrill")) << path;
        EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path;
    }
}

}  // namespace
