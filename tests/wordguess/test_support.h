// Test helpers for wordguess: a fresh working directory per test, `sanat` as bytes, and
// the hand-written records the file tests compare against. They come from tests/support.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/file_fixtures.h"
#include "tests/support/scratch_directory.h"

namespace wordguess::testing {

// Every test runs in a directory of its own, so `sanat` starts out missing. Each test
// case runs in its own process, so changing the working directory is safe.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.emplace(test_support::ScratchDirectory::Current::Enter);
        directory_ = scratch_->path();
    }
    void TearDown() override { scratch_.reset(); }
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::optional<test_support::ScratchDirectory> scratch_;
    std::filesystem::path directory_;
};

inline std::string readFile(const std::filesystem::path& path) {
    return test_support::readFile(path);
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    test_support::writeFile(path, bytes);
}

using test_support::blankSlot;
using test_support::usedSlot;

// A whole `sanat` as the program writes it: slot 0 zero bytes, the words, blank slots up
// to slot 200, then the count little-endian. The words are code page 437.
inline std::string sanatFile(std::initializer_list<std::string_view> words) {
    return test_support::vocabularyFile(words);
}

}  // namespace wordguess::testing
