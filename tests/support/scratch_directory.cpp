// Scratch directories and whole files.
#include "tests/support/scratch_directory.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>
#include <sys/stat.h>

namespace test_support {

namespace fs = std::filesystem;

// Scratch directories and whole-file helpers that tests use to prepare files and compare what a
// program left behind. The constructor makes the directory and can enter it; the destructor leaves
// it, restores permissions and deletes the tree. Reads and writes by name go through operator/ to
// the free file functions, while a snapshot turns the tree into a map that can be filtered,
// compared or printed by this operator, one line per entry.
std::ostream& operator<<(std::ostream& out, const Snapshot& snapshot) {
    constexpr const char* Kinds[] = {"file", "directory", "link", "fifo", "other"};
    for (const auto& [name, entry] : snapshot) {
        out << name << ": " << Kinds[static_cast<int>(entry.kind)] << " mode " << std::oct
            << entry.mode << std::dec << ", " << entry.content.size() << " bytes\n";
    }
    return out;
}

ScratchDirectory::ScratchDirectory(Current current) {
    // mkdtemp replaces the six X's in place, so it needs this writable buffer, which then holds
    // the real path.
    std::string pattern = (fs::temp_directory_path() / "learning-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
    if (current == Current::Enter) {
        // Saved before the move; a non-empty value is also what tells the destructor to go back.
        previous_ = fs::current_path().string();
        fs::current_path(path_);
    }
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // Leaves first, so that the process does not stand in a directory about to be deleted.
    if (!previous_.empty()) fs::current_path(previous_, ignored);
    // A test may have taken the write permission away, here or below.
    ::chmod(path_.c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        // A directory is unlocked before the iterator steps on and tries to open it. is_directory
        // follows links and so does chmod, hence the link test: without it a link to an outside
        // directory would change that directory's mode.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            ::chmod(entry.path().c_str(), 0755);
        }
    }
    fs::remove_all(path_, ignored);
}

void ScratchDirectory::write(std::string_view name, std::string_view bytes) const {
    writeFile(*this / name, bytes);
}

std::string ScratchDirectory::read(std::string_view name) const { return readFile(*this / name); }

bool ScratchDirectory::has(std::string_view name) const { return exists(*this / name); }

Snapshot without(Snapshot snapshot, std::string_view name) {
    // Erasing a name that is not there changes nothing.
    snapshot.erase(std::string(name));
    return snapshot;
}

Snapshot withoutLogs(Snapshot snapshot) {
    return without(without(std::move(snapshot), ResultsLogName), ProblemLogName);
}

Snapshot ScratchDirectory::snapshot() const {
    Snapshot snapshot;
    for (const auto& item : fs::recursive_directory_iterator(path_)) {
        Entry entry;
        struct stat status{};
        ::lstat(item.path().c_str(), &status);
        // Drops the file type bits: 0100644 becomes 0644. Setuid, setgid and sticky bits stay.
        entry.mode = status.st_mode & 07777;
        if (S_ISREG(status.st_mode)) {
            entry.kind = Entry::Kind::File;
            entry.content = readFile(item.path().string());
        } else if (S_ISDIR(status.st_mode)) {
            entry.kind = Entry::Kind::Directory;
        } else if (S_ISLNK(status.st_mode)) {
            entry.kind = Entry::Kind::Link;
            entry.content = fs::read_symlink(item.path()).string();
        } else if (S_ISFIFO(status.st_mode)) {
            // Only the kind is noted: opening a fifo to read would block until a writer came.
            entry.kind = Entry::Kind::Fifo;
        } else {
            entry.kind = Entry::Kind::Other;
        }
        // lexically: fs::relative would follow a link to what it points at.
        snapshot[item.path().lexically_relative(path_).string()] = entry;
    }
    return snapshot;
}

std::string readFile(const std::string& path) {
    // A file that fails to open leaves the stream at its end, which yields "".
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open, such as under a missing folder, also shows here, since the write leaves the
    // stream failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

}  // namespace test_support
