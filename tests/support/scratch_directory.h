// A fresh directory for one test, removed with all it holds, and whole files as bytes.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace test_support {

// One entry of a directory as a test expects to find it: its kind and, for a regular file,
// its bytes and permission bits; for a link, where it points.
struct Entry {
    enum class Kind { File, Directory, Link, Fifo, Other };
    Kind kind = Kind::File;
    std::string content;
    unsigned mode = 0;
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;  // by path relative to the directory
std::ostream& operator<<(std::ostream& out, const Snapshot& snapshot);

// A new directory under the temporary one, open to every user (some tests run the program
// as another), removed at the end even where a test took permissions away. With
// Current::Enter it is the working directory while it lives.
class ScratchDirectory {
public:
    enum class Current { Keep, Enter };
    explicit ScratchDirectory(Current current = Current::Keep);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
    // Names are taken below the directory.
    void write(std::string_view name, std::string_view bytes) const;
    // The file's bytes; "" for a file that is missing.
    std::string read(std::string_view name) const;
    // Whether anything stands under name, a dangling link too.
    bool has(std::string_view name) const;
    // Every entry below the directory, recursively.
    Snapshot snapshot() const;

private:
    std::string path_;
    std::string previous_;  // the working directory before Current::Enter; "" otherwise
};

// The snapshot without the entry `name`: for tests of the records that a drill's results
// log, written beside them, does not concern.
Snapshot without(Snapshot snapshot, std::string_view name);
// The drills' results log beside the records.
inline constexpr std::string_view ResultsLogName = "tulokset.csv";
// Their log of the answered problems.
inline constexpr std::string_view ProblemLogName = "tehtavat.csv";
// The snapshot without the two logs: for tests of the records alone.
Snapshot withoutLogs(Snapshot snapshot);

// The whole file; "" for one that is missing or cannot be read.
std::string readFile(const std::string& path);
// Throws std::runtime_error when the file cannot be written.
void writeFile(const std::string& path, std::string_view bytes);
// Whether anything stands under path, a dangling link too.
bool exists(const std::string& path);

}  // namespace test_support
