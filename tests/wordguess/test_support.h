// Test helpers for wordguess: a fresh working directory per test, `sanat` as bytes, and
// the hand-written records the file tests compare against.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

namespace wordguess::testing {

// Every test runs in a directory of its own, so `sanat` starts out missing. Each test
// case runs in its own process, so changing the working directory is safe.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wordguess-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A used slot as the program writes it: the length byte, the word, spaces up to 30.
inline std::string usedSlot(std::string_view word) {
    std::string slot(1, static_cast<char>(word.size()));
    slot += word;
    slot.append(30 - word.size(), ' ');
    return slot;
}

// A free slot: length 30 and 30 spaces.
inline std::string blankSlot() {
    return "\x1e" + std::string(30, ' ');
}

// A whole `sanat` as the program writes it: slot 0 zero bytes, the words, blank slots up
// to slot 200, then the count little-endian. The words are code page 437.
inline std::string sanatFile(std::initializer_list<std::string_view> words) {
    std::string file(31, '\0');
    for (const std::string_view word : words) file += usedSlot(word);
    for (std::size_t k = words.size() + 1; k <= 200; ++k) file += blankSlot();
    file += static_cast<char>(words.size() & 0xFF);
    file += static_cast<char>(words.size() >> 8);
    return file;
}

}  // namespace wordguess::testing
