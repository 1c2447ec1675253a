// The shell tools on the vocabulary file.
#include "wordguess/word_tools.h"

#include <istream>
#include <ostream>

namespace wordguess {

int listWords(std::ostream&, std::ostream& err) {
    err << "wordguess: --list is not ready yet\n";
    return 1;
}

int addWordList(std::istream&, std::ostream& err) {
    err << "wordguess: --add is not ready yet\n";
    return 1;
}

int removeWords(std::span<const std::string>, std::ostream&, std::ostream& err) {
    err << "wordguess: --remove is not ready yet\n";
    return 1;
}

}  // namespace wordguess
