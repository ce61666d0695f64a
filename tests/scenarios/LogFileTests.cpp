// The profile's velbrook.log as the real program writes it on the shipped game scene. Guards
// against unstamped lines in the file or on stderr, and a file from earlier runs that keeps
// growing instead of being rotated.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(LogFile, the_game_scene_stamps_its_lines_and_rotates_a_full_log_on_start) {
    const fs::path dir = fs::temp_directory_path() / ("velbrook-logfile-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // An earlier run's log just over 1 MiB.
    const std::string earlier(1024 * 1024 + 1, 'e');
    {
        std::ofstream old(dir / "velbrook.log", std::ios::binary);
        old << earlier;
    }
    const std::string cmd = std::string(VELBROOK_BINARY) + " --headless --seed 1 --scene game_01 --seconds 0.5 --data-dir " +
                            dir.string() + " 2>" + (dir / "stderr").string();
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir / "stderr");

    EXPECT_EQ(Read(dir / "velbrook.log.1"), earlier) << "the full log moved aside whole";
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(debug|info|warning|error)\] .+)");
    for (const char* name : {"velbrook.log", "stderr"}) {
        SCOPED_TRACE(name);
        const std::string text = Read(dir / name);
        EXPECT_NE(text.find("] scene game_01 shown\n"), std::string::npos) << text;
        std::istringstream in(text);
        int lines = 0;
        for (std::string line; std::getline(in, line); ++lines) { EXPECT_TRUE(std::regex_match(line, stamped)) << line; }
        EXPECT_GE(lines, 2);
    }
    fs::remove_all(dir);
}
