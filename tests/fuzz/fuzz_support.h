// What the fuzz targets share: a failed check that libFuzzer reports as a crash, and a
// scratch directory that the file loaders work in.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzz {

// A broken invariant: says which one and aborts, so that libFuzzer keeps the input.
inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

namespace detail {

// libFuzzer flags whose value is a path, as libFuzzer 14 names them.
inline constexpr std::string_view PathFlags[] = {
    "artifact_prefix",       "exact_artifact_path",   "dict",
    "merge_control_file",    "features_dir",          "data_flow_trace",
    "load_coverage_summary", "save_coverage_summary", "stop_file",
};

inline std::string absolute(const std::string& path, const std::string& from) {
    return path.empty() || path.front() == '/' ? path : from + "/" + path;
}

// The argument with its path made absolute, if it has one.
inline std::string absoluteArgument(const std::string& argument, const std::string& from) {
    if (!argument.starts_with('-')) return absolute(argument, from);
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) return argument;
    const std::string_view flag = std::string_view(argument).substr(1, equals - 1);
    for (const std::string_view pathFlag : PathFlags) {
        if (flag == pathFlag) {
            return argument.substr(0, equals + 1) + absolute(argument.substr(equals + 1), from);
        }
    }
    return argument;
}

}  // namespace detail

// For LLVMFuzzerInitialize: makes a fresh directory under $TMPDIR (or /dev/shm, or /tmp) the
// current one for the rest of the process and removes it again at a normal exit. The
// loaders open their files by bare name in the current directory, so this is where every
// run's file lies.
// libFuzzer parses its arguments after the call, so the corpus folders and artifact paths
// given relative to the old directory are made absolute first; without an artifact prefix,
// crash inputs still go to the directory the fuzzer was started in.
inline void enterScratchDirectory(int* argc, char*** argv) {
    static std::filesystem::path directory;
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    if (!directory.empty()) return;

    const std::string startedIn = std::filesystem::current_path().string();
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        const std::string argument = (*argv)[i];
        artifactPrefix = artifactPrefix || argument.starts_with("-artifact_prefix=") ||
                         argument.starts_with("-exact_artifact_path=");
        // libFuzzer refuses to run when argv[0] has changed, so the program's own path stays.
        arguments.push_back(i == 0 ? argument : detail::absoluteArgument(argument, startedIn));
    }
    if (!artifactPrefix) arguments.push_back("-artifact_prefix=" + startedIn + "/");
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();

    // Every input writes and reads a file: on tmpfs (/dev/shm) that costs no disk.
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base) base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/learning-fuzz-XXXXXX";
    require(::mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
    directory = pattern;
    require(::chdir(pattern.c_str()) == 0, "the scratch directory can be entered");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    });
}

// Replaces the file with exactly these bytes.
inline void writeFile(const char* name, std::string_view bytes) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    require(fd >= 0, "the fuzz input can be written to a file");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        require(put > 0, "the fuzz input can be written to a file");
        written += static_cast<std::size_t>(put);
    }
    require(::close(fd) == 0, "the fuzz input file closes");
}

// The file's whole contents.
inline std::string readFile(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    require(fd >= 0, "the file can be read back");
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        require(got >= 0, "the file can be read back");
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

}  // namespace fuzz
