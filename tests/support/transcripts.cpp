// Transcripts of the in-memory host as text.
#include "tests/support/transcripts.h"

#include "text/cp437.h"

namespace test_support {

std::string coloredTranscript(const console::MemoryHost& host) {
    std::string text;
    int color = -2;  // no colour yet: the first entry is marked
    for (const console::TranscriptEntry& entry : host.transcript()) {
        if (entry.kind == console::TranscriptEntry::Kind::Clear) {
            text += '\f';
            continue;
        }
        if (entry.kind == console::TranscriptEntry::Kind::Erase) continue;
        if (entry.foreground != color) {
            color = entry.foreground;
            // Appended piece by piece: g++ 12 at -O2 sees a false overlap in "{" + string.
            text += '{';
            text += std::to_string(color);
            text += '}';
        }
        if (entry.kind == console::TranscriptEntry::Kind::LineEnd) {
            text += '\n';
        } else {
            text::cp437::appendUtf8(text, entry.byte);
        }
    }
    return text;
}

std::string writtenIn(const console::MemoryHost& host, int color) {
    std::string text;
    for (const console::TranscriptEntry& entry : host.transcript()) {
        if (entry.kind == console::TranscriptEntry::Kind::Character && entry.foreground == color) {
            text::cp437::appendUtf8(text, entry.byte);
        }
    }
    return text;
}

int countOf(std::string_view text, std::string_view needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

}  // namespace test_support
