// scripts/screenshots, the README's pictures: every moment of the set is drawn (each script plays
// to its end: a click on a window that did not open, or on a present that was not placed, stops
// it), written at the screen's 900 x 1600 and not blank (a scene that drew nothing is one flat
// colour). The pictures are not compared with the committed ones: the game's look moves on, and
// the set is drawn again with one command.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The moments the README shows, by file name.
const char* const kMoments[] = {"title", "field", "bag", "collection", "camp", "present", "night"};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScreenshotSet, EveryMomentIsDrawnAt900x1600AndShowsMoreThanOneColour) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("velbrook-screenshots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out);
    // The sanitizer build: the GL driver's thread-local blocks outlive the leak check.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(VELBROOK_SOURCE_DIR) +
                                "/scripts/screenshots --program " + VELBROOK_BINARY + " " + out.string() + " > " +
                                out.string() + ".log 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << ReadAll(out.string() + ".log");
    for (const char* moment : kMoments) {
        SCOPED_TRACE(moment);
        const std::filesystem::path file = out / (std::string(moment) + ".png");
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str())) << "not written: " << file;
        png.format = PNG_FORMAT_RGB;
        std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << png.message;
        EXPECT_EQ(png.width, 900u);
        EXPECT_EQ(png.height, 1600u);
        // Colours to 4 bits a channel: a drawn moment has many, and none covers nearly all of it.
        std::map<unsigned, size_t> colours;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) ++colours[(rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | rgb[i + 2] >> 4];
        size_t most = 0;
        for (const auto& [colour, count] : colours) most = std::max(most, count);
        EXPECT_GE(colours.size(), 16u);
        EXPECT_LT(static_cast<double>(most) / (rgb.size() / 3), 0.9) << "one colour over nine tenths of the picture";
    }
    std::filesystem::remove_all(out);
    std::filesystem::remove(out.string() + ".log");
}

// The README's section shows the committed set, one relative link a moment, and each file is there.
TEST(ScreenshotSet, TheReadmeShowsEveryMomentOfTheCommittedSet) {
    const std::string readme = ReadAll(std::string(VELBROOK_SOURCE_DIR) + "/README.md");
    ASSERT_NE(readme.find("\n## Screenshots\n"), std::string::npos);
    for (const char* moment : kMoments) {
        SCOPED_TRACE(moment);
        const std::string link = "docs/screenshots/" + std::string(moment) + ".png";
        EXPECT_NE(readme.find("](" + link + ")"), std::string::npos) << "no image link to " << link;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(VELBROOK_SOURCE_DIR) + "/" + link));
    }
}

}  // namespace
