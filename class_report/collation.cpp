// The order of names in the teacher's language, by ICU's collator. ICU is opened when a
// report is made, not when a drill starts: a child's session never pays for loading it.
#include <dlfcn.h>
#include <unicode/uclean.h>
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <algorithm>

#include "class_report/class_report.h"

namespace class_report {
namespace {

// The names ICU's headers give its functions carry the version they were built with
// ("ucol_open_72"), and so does the library that has them.
#define LEARNING_ICU_TEXT(name) #name
#define LEARNING_ICU_SYMBOL(name) LEARNING_ICU_TEXT(name)
constexpr const char* CollationLibrary = "libicui18n.so." U_ICU_VERSION_SHORT;

class Collator {
public:
    explicit Collator(const std::string& locale) {
        library_ = ::dlopen(CollationLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) return;
        const auto open = reinterpret_cast<decltype(&ucol_open)>(
            ::dlsym(library_, LEARNING_ICU_SYMBOL(ucol_open)));
        compare_ = reinterpret_cast<decltype(&ucol_strcollUTF8)>(
            ::dlsym(library_, LEARNING_ICU_SYMBOL(ucol_strcollUTF8)));
        close_ = reinterpret_cast<decltype(&ucol_close)>(
            ::dlsym(library_, LEARNING_ICU_SYMBOL(ucol_close)));
        if (open == nullptr || compare_ == nullptr || close_ == nullptr) return;
        UErrorCode status = U_ZERO_ERROR;
        collator_ = open(locale.c_str(), &status);
        if (U_FAILURE(status) && collator_ != nullptr) {
            close_(collator_);
            collator_ = nullptr;
        }
    }
    ~Collator() {
        if (collator_ != nullptr) close_(collator_);
        if (library_ == nullptr) return;
        // ICU keeps caches of what it loaded until it is told to let them go.
        const auto cleanUp = reinterpret_cast<decltype(&u_cleanup)>(
            ::dlsym(library_, LEARNING_ICU_SYMBOL(u_cleanup)));
        if (cleanUp != nullptr) cleanUp();
        ::dlclose(library_);
    }
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // Whether a comes before b; names the collator finds equal, or cannot compare, in the
    // order of their bytes.
    bool before(const std::string& a, const std::string& b) const {
        if (collator_ != nullptr) {
            UErrorCode status = U_ZERO_ERROR;
            const UCollationResult order =
                compare_(collator_, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                         static_cast<std::int32_t>(b.size()), &status);
            if (U_SUCCESS(status) && order != UCOL_EQUAL) return order == UCOL_LESS;
        }
        return a < b;
    }

private:
    void* library_ = nullptr;
    UCollator* collator_ = nullptr;
    decltype(&ucol_strcollUTF8) compare_ = nullptr;
    decltype(&ucol_close) close_ = nullptr;
};

}  // namespace

void sortByName(std::vector<ChildFigures>& children, const std::string& locale) {
    const Collator collator(locale);
    // The names are distinct, so that the order is whole.
    std::ranges::sort(children, [&collator](const ChildFigures& a, const ChildFigures& b) {
        return collator.before(a.name, b.name);
    });
}

}  // namespace class_report
