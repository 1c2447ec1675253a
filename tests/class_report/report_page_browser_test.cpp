// The report's page in a real browser: Chromium, headless, reads the page that mathdrill
// writes, and its DOM and a screenshot show the children, their figures and a drawn chart.
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/pty_session.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* Chromium = "/usr/bin/chromium";

// Three children in five rows. Anna's come from 4, 5 and 2 right, which the page must show as
// 11/15, so a set counts five problems; with 3 and 5 from the others the total is 19/25. Two names
// are chosen to be hard: one holds an ampersand and doubled CSV quotes, which read back as single
// ones, and the other looks like an HTML element.
const std::string Sets =
    "time,utc_offset,program,name,level,right\r\n"
    "2027-01-04T09:00:30,+02:00,mathdrill,Anna,1,4\r\n"
    "2027-01-05T09:10:30,+02:00,mathdrill,Anna,2,5\r\n"
    "2027-01-06T09:10:30,+02:00,mathdrill,Anna,2,2\r\n"
    "2027-01-05T10:00:30,+02:00,mathdrill-fi,\"Åsa & \"\"Bo\"\"\",,3\r\n"
    "2027-01-06T10:00:30,+02:00,mathdrill-fi,<i>Eero</i>,,5\r\n";

// The page's bars are drawn in this colour.
struct Rgb {
    // Signed, so that a pixel's channel can be subtracted from it either way round and the
    // distance taken with abs.
    int red, green, blue;
};
constexpr Rgb BarColour{0x2f, 0x6d, 0xb5};

class ReportPage : public ::testing::Test {
protected:
    // Runs before each test. Both the skip and a failed assertion here keep the test's body from
    // running, so a body can count on page.html holding the output of a report that ended with 0.
    void SetUp() override {
        if (::access(Chromium, X_OK) != 0) {
            GTEST_SKIP() << "Chromium is not installed (Debian's package chromium)";
        }
        // Must be written before the report runs, since mathdrill is pointed at this folder with
        // -C and takes the sets from there.
        folder.write("tulokset.csv", Sets);
        const auto report = harness::runWithoutTerminal(
            test_support::programPath("mathdrill"), {"-C", folder.path(), "--report", "--html"});
        ASSERT_EQ(report.exitCode, 0) << report.standardError;
        folder.write("page.html", report.standardOutput);
    }

    // Runs the browser on the page with `what` (--dump-dom, --screenshot=...), with every
    // file of its own in the scratch folder and nothing fetched.
    harness::DetachedRun browse(const std::string& what) {
        std::vector<std::string> arguments = {"--headless",
                                              "--disable-gpu",
                                              "--no-first-run",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--disable-dev-shm-usage",
                                              "--user-data-dir=" + folder / "profile",
                                              "--window-size=900,1400",
                                              what};
        // Its sandbox needs user namespaces that root may not have.
        if (::geteuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
        // The division binds tighter than the plus, so the path is joined first and the scheme put
        // before it. The path has to be absolute for the file address to work.
        arguments.push_back("file://" + folder / "page.html");
        harness::DetachedOptions options;
        options.workingDirectory = folder.path();
        options.environment = {"PATH=/usr/bin:/bin", "HOME=" + folder.path(),
                               "TMPDIR=" + folder.path(), "XDG_CONFIG_HOME=" + folder / "config",
                               "XDG_CACHE_HOME=" + folder / "cache"};
        options.timeout = 60s;
        return harness::runWithoutTerminal(Chromium, arguments, options);
    }

    // GoogleTest makes a new fixture object for each test, so the tests share no CSV, page or
    // browser profile.
    test_support::ScratchDirectory folder;
};

TEST_F(ReportPage, TheBrowsersDocumentHasTheNamesTheFiguresAndAChartPerChild) {
    const auto dom = browse("--dump-dom");
    ASSERT_EQ(dom.exitCode, 0) << dom.standardError;
    const std::string& page = dom.standardOutput;
    // The expected strings are the browser's own serialisation of the parsed page, not mathdrill's
    // bytes: in text, the ampersand and angle brackets come back escaped while double quotes stay
    // plain. The child numbers agree with the byte order of the names: < comes before A, and Å
    // after both.
    for (const char* shown :
         {"<th scope=\"row\"><a href=\"#child-2\">Anna</a></th><td>3</td><td>3</td><td>11/15</td>",
          "<h2 id=\"child-3-name\">Åsa &amp; \"Bo\"</h2>",
          "<h2 id=\"child-1-name\">&lt;i&gt;Eero&lt;/i&gt;</h2>",
          "<tfoot>\n<tr><th scope=\"row\">total</th><td>5</td><td>5</td><td>19/25</td>"}) {
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    }
    // An escaped name is dumped with &lt; and so cannot match; a hit would mean that the browser
    // had built a real element from it.
    EXPECT_EQ(page.find("<i>"), std::string::npos) << "a name became markup";
    std::size_t charts = 0;
    // Each search starts one past the last hit, so no chart is counted twice, and a closing tag
    // does not match because of its slash.
    for (std::size_t at = page.find("<svg"); at != std::string::npos;
         at = page.find("<svg", at + 1)) {
        ++charts;
    }
    EXPECT_EQ(charts, 3u);
}

TEST_F(ReportPage, TheScreenshotShowsTheBarsOfTheCharts) {
    const std::string shot = folder / "shot.png";
    const auto run = browse("--screenshot=" + shot);
    ASSERT_EQ(run.exitCode, 0) << run.standardError;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, shot.c_str()), 0) << image.message;
    // The format must be set between the two read calls: PNG_IMAGE_SIZE works out the buffer from
    // it and from the width and height that the first call filled in. With three bytes a pixel,
    // 900 by 1400 pixels would take 3,780,000 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0)
        << image.message;
    std::size_t bar = 0;
    std::size_t white = 0;
    for (std::size_t at = 0; at + 2 < pixels.size(); at += 3) {
        const int red = pixels[at];
        const int green = pixels[at + 1];
        const int blue = pixels[at + 2];
        // Each channel may be off by at most 7, so red 40 to 54, green 102 to 116 and blue 174 to
        // 188 count as bar.
        if (std::abs(red - BarColour.red) < 8 && std::abs(green - BarColour.green) < 8 &&
            std::abs(blue - BarColour.blue) < 8) {
            ++bar;
        }
        if (red > 245 && green > 245 && blue > 245) ++white;
    }
    const std::size_t all = pixels.size() / 3;
    // Anna's three days alone fill more than this; a blank chart has none.
    EXPECT_GT(bar, 5000u) << "of " << all << " pixels";
    EXPECT_GT(white, all / 2) << "the page is not mostly white paper";
}

}  // namespace
