// The fault tests' shared helpers.
#include "tests/faults/fault_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>

#include "tests/mathdrill/pty_child.h"

namespace faults {

namespace fs = std::filesystem;

std::string programPath(const std::string& name) { return harness::binaryDirectory() + "/" + name; }

std::ostream& operator<<(std::ostream& out, const Snapshot& snapshot) {
    constexpr const char* Kinds[] = {"file", "directory", "link", "fifo", "other"};
    for (const auto& [name, entry] : snapshot) {
        out << name << ": " << Kinds[static_cast<int>(entry.kind)] << " mode " << std::oct
            << entry.mode << std::dec << ", " << entry.content.size() << " bytes\n";
    }
    return out;
}

Directory::Directory() {
    std::string pattern = (fs::temp_directory_path() / "faults-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Some tests run the program as another user, who must be able to enter.
    ::chmod(path_.c_str(), 0755);
}

Directory::~Directory() {
    std::error_code ignored;
    // A test may have taken the write permission away.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            ::chmod(entry.path().c_str(), 0755);
        }
    }
    fs::remove_all(path_, ignored);
}

void Directory::write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (*this / name));
}

std::string Directory::read(std::string_view name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Directory::has(std::string_view name) const {
    std::error_code ignored;
    return fs::symlink_status(*this / name, ignored).type() != fs::file_type::not_found;
}

Snapshot Directory::snapshot() const {
    Snapshot snapshot;
    for (const auto& item : fs::recursive_directory_iterator(path_)) {
        Entry entry;
        struct stat status {};
        ::lstat(item.path().c_str(), &status);
        entry.mode = status.st_mode & 07777;
        if (S_ISREG(status.st_mode)) {
            entry.kind = Entry::Kind::File;
            std::ifstream in(item.path(), std::ios::binary);
            entry.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else if (S_ISDIR(status.st_mode)) {
            entry.kind = Entry::Kind::Directory;
        } else if (S_ISLNK(status.st_mode)) {
            entry.kind = Entry::Kind::Link;
            entry.content = fs::read_symlink(item.path()).string();
        } else if (S_ISFIFO(status.st_mode)) {
            entry.kind = Entry::Kind::Fifo;
        } else {
            entry.kind = Entry::Kind::Other;
        }
        // lexically: fs::relative would follow a link to what it points at.
        snapshot[item.path().lexically_relative(path_).string()] = entry;
    }
    return snapshot;
}

harness::Options in(const Directory& directory) {
    harness::Options options;
    options.workingDirectory = directory.path();
    return options;
}

std::string playerRecord(std::int16_t count, std::string_view name) {
    std::string record(23, '\0');
    record[0] = static_cast<char>(static_cast<std::uint16_t>(count) & 0xFF);
    record[1] = static_cast<char>(static_cast<std::uint16_t>(count) >> 8);
    record[2] = static_cast<char>(name.size());
    record.replace(3, name.size(), name);
    return record;
}

std::string vocabularyFile(const std::vector<std::string>& words) {
    std::string file(31, '\0');
    for (const std::string& word : words) {
        file += static_cast<char>(word.size());
        file += word;
        file.append(30 - word.size(), ' ');
    }
    for (std::size_t k = words.size() + 1; k <= 200; ++k) file += "\x1e" + std::string(30, ' ');
    file += static_cast<char>(words.size() & 0xFF);
    file += static_cast<char>(words.size() >> 8);
    return file;
}

void waitUntil(harness::PtySession& session, const std::function<bool()>& condition,
               std::string_view what, std::chrono::milliseconds timeout) {
    if (session.waitUntil(condition, timeout)) return;
    throw std::runtime_error("waited in vain for " + std::string(what) + "; the screen:\n" +
                             session.screenText() + "\nstandard error: " + session.standardError());
}

void waitFor(harness::PtySession& session, std::string_view utf8, std::chrono::milliseconds timeout) {
    waitUntil(session, [&] { return session.screenText().find(utf8) != std::string::npos; },
              "\"" + std::string(utf8) + "\"", timeout);
}

int countOnScreen(const harness::PtySession& session, std::string_view utf8) {
    const std::string screen = session.screenText();
    int count = 0;
    for (std::size_t at = screen.find(utf8); at != std::string::npos;
         at = screen.find(utf8, at + utf8.size())) {
        ++count;
    }
    return count;
}

void typeAndCount(harness::PtySession& session, std::string_view line, std::string_view marker,
                  int count) {
    session.type(std::string(line) + "\r");
    waitUntil(session, [&] { return countOnScreen(session, marker) == count; },
              std::to_string(count) + " times \"" + std::string(marker) + "\" after " +
                  std::string(line));
}

void answer(harness::PtySession& session, bool right) {
    if (!drill_test::answerProblem(session, right)) {
        throw std::runtime_error("no problem was taken; the screen:\n" + session.screenText());
    }
}

void waitForMainMenu(harness::PtySession& session) {
    waitUntil(session,
              [&] {
                  const std::string screen = session.screenText();
                  return screen.starts_with("\nHALUATKO:") && screen.ends_with("english ?");
              },
              "the main menu");
}

void expectTerminalHandedBack(harness::PtySession& session) {
    const termios modes = session.terminalModesAfterExit();
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
    EXPECT_TRUE(modes.c_lflag & ISIG);
    EXPECT_TRUE(modes.c_iflag & ICRNL);
    EXPECT_TRUE(session.cursor().visible);
    const auto cursor = session.cursor();
    session.writeToTerminal("$");
    ASSERT_TRUE(session.waitUntil([&] { return session.cell(cursor.x, cursor.y).text == "$"; }));
    EXPECT_EQ(session.cell(cursor.x, cursor.y).foreground, harness::DefaultColour);
    EXPECT_EQ(session.cell(cursor.x, cursor.y).background, harness::DefaultColour);
}

void expectNothingOutside80x25(const harness::PtySession& session) {
    for (int y = 1; y <= session.rows(); ++y) {
        for (int x = 1; x <= session.columns(); ++x) {
            if (x <= 80 && y <= 25) continue;
            const auto cell = session.cell(x, y);
            if (cell.text != " " || cell.background != harness::DefaultColour) {
                ADD_FAILURE() << "drawn at column " << x << ", row " << y << ": \"" << cell.text
                              << "\"\n"
                              << session.screenText();
                return;
            }
        }
    }
}

}  // namespace faults
