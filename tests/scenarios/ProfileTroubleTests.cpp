// The real game and velbrook-save on a profile whose prefs.sqlite a disk or a player has spoilt:
// a damaged page, a read-only file, a file that is no database. What the player sees (the
// message dialog, through the UI dump), what the log and stderr say, and that nothing is written
// over the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/engine/StoreDamage.h"

using nlohmann::json;

namespace {

const char* const kUnreadableText = "セーブデータを読み込めませんでした。\n今回のプレイはセーブされません。";
const char* const kRefusedText = "セーブできませんでした。\n空き容量やファイルの権限を\n確かめてください。";

struct Outcome {
    int status = -1;
    std::vector<json> dumps;  // one per printed line
    std::string out, err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProfileTrouble : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("velbrook-trouble-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        profile = dir / "profile";
        file = profile / "prefs.sqlite";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }

    // `command` with its standard output and error caught, run by `as` (a prefix such as
    // setpriv's, or nothing).
    Outcome Shell(const std::string& command, const std::string& as = "") {
        const std::string out = (dir / "out").string(), err = (dir / "err").string();
        const int rc = std::system((as + command + " >" + out + " 2>" + err).c_str());
        Outcome r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        for (size_t start = 0; start < r.out.size();) {
            size_t end = r.out.find('\n', start);
            if (r.out[start] == '{') r.dumps.push_back(json::parse(r.out.substr(start, end - start)));
            start = end == std::string::npos ? r.out.size() : end + 1;
        }
        return r;
    }

    Outcome Play(const std::vector<std::string>& steps, const std::string& as = "") {
        const auto script = dir / "script.jsonl";
        std::ofstream(script) << [&] {
            std::string text;
            for (const auto& s : steps) text += s + "\n";
            return text;
        }();
        return Shell(std::string(VELBROOK_BINARY) + " --headless --seed 1 --scene game_01 --data-dir " + profile.string() +
                         " --script " + script.string(),
                     as);
    }

    // A profile as a player's earlier run leaves it: named, past the slides, saved at a pause.
    void EarlierRun() {
        Outcome r = Play({R"({"op":"pref","key":"PLAYER_NAME_KEY","string":"Mira"})", R"({"op":"pref","key":"TUTORIAL_KEY","int":1})",
                      R"({"op":"frames","n":2})", R"({"op":"pause"})"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(std::filesystem::exists(file));
    }

    // The steps of a short session: the start, a dump of the screen, a pause and a resume (both
    // save), then the log and the record.
    static std::vector<std::string> Session() {
        return {R"({"op":"frames","n":2})", R"({"op":"pause"})", R"({"op":"resume"})", R"({"op":"seconds","s":1})",
                R"({"op":"dump","what":"ui"})", R"({"op":"dump","what":"log"})", R"({"op":"dump","what":"record"})"};
    }

    static const json* Find(const Outcome& r, const char* what) {
        for (const json& d : r.dumps)
            if (d.contains(what)) return &d[what];
        return nullptr;
    }
    // The message dialog's text when it shows; empty when it does not.
    static std::string DialogText(const Outcome& r) {
        if (const json* ui = Find(r, "ui"))
            for (const json& e : *ui)
                if (e["path"] == "CommonDialog/windowObj/panel/messageText") return e["text"];
        return "";
    }
    static bool Logged(const Outcome& r, const std::string& text) {
        if (const json* log = Find(r, "log"))
            for (const json& line : *log)
                if (line.get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir, profile, file;
};

// Guards the fault of a damaged page read as an empty store: the game started a fresh record
// over the save, refused every save and told only the log; velbrook-save's backup of it came out
// empty with status 0.
TEST_F(ProfileTrouble, ADamagedPageIsAReadErrorTheDialogTellsAndNothingIsOverwritten) {
    EarlierRun();
    StoreDamage::DamagePageOf(file, "prefs");
    const std::string before = StoreDamage::Bytes(file);

    Outcome r = Play(Session());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DialogText(r), kUnreadableText);
    EXPECT_TRUE(Logged(r, "error: read error"));
    EXPECT_TRUE(Logged(r, "error: cannot read " + file.string() + ": database disk image is malformed"));
    EXPECT_TRUE(Logged(r, "warning: the save was refused: writes are held back"));
    ASSERT_NE(Find(r, "record"), nullptr);
    EXPECT_EQ((*Find(r, "record"))["gachaCount"], 1) << "a fresh record is played in memory";
    EXPECT_EQ(StoreDamage::Bytes(file), before);

    for (const char* raw : {"", " --raw"}) {
        SCOPED_TRACE(raw);
        Outcome got = Shell(std::string(VELBROOK_SAVE_TOOL) + " get" + raw + " --data-dir " + profile.string());
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, "velbrook-save: cannot read " + file.string() + ": database disk image is malformed\n");
    }
    EXPECT_EQ(StoreDamage::Bytes(file), before);
}

// A read-only prefs.sqlite: the save reads, every save is refused with SQLite's reason in the
// log, the player is told once, and the file is not touched. Root writes a read-only file all
// the same, so as root the game runs as the unprivileged user "nobody".
TEST_F(ProfileTrouble, AReadOnlyFileKeepsItsSaveAndTheDialogTellsOfTheRefusedSaves) {
    EarlierRun();
    std::string as;
    if (::geteuid() == 0) {
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        if (Shell(std::string(VELBROOK_BINARY) + " --version", as).status != 0)
            GTEST_SKIP() << "running as root, where a read-only file is still written, and the game cannot be run as "
                            "the user nobody here (setpriv, or the build folder out of its reach)";
        // The folder stays open to that user, as a player's own folder is to the player.
        for (const auto& p : {profile / "velbrook.lock", profile / "velbrook.log"})
            std::filesystem::permissions(p, static_cast<std::filesystem::perms>(0666));
        std::filesystem::permissions(profile, std::filesystem::perms::all);
    }
    std::filesystem::permissions(file, static_cast<std::filesystem::perms>(0444));
    const std::string before = StoreDamage::Bytes(file);

    Outcome r = Play(Session(), as);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DialogText(r), kRefusedText);
    EXPECT_TRUE(Logged(r, "warning: the save was refused: attempt to write a readonly database"));
    EXPECT_FALSE(Logged(r, "read error"));
    ASSERT_NE(Find(r, "record"), nullptr);
    EXPECT_NE((*Find(r, "record"))["saveTime"], 0) << "the stored record, read";
    EXPECT_EQ(StoreDamage::Bytes(file), before);

    Outcome got = Shell(std::string(VELBROOK_SAVE_TOOL) + " get --raw --data-dir " + profile.string(), as);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_FALSE(got.out.empty()) << "the save itself is whole";
}

// A prefs.sqlite that is no database (its first page spoilt) stops the game before it plays, with
// one line on stderr and the file as it was, headless and with a script alike.
TEST_F(ProfileTrouble, AFileThatIsNoDatabaseStopsTheGameWithOneLine) {
    EarlierRun();
    {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.write("not a database at all", 21);
    }
    const std::string before = StoreDamage::Bytes(file);
    const std::string line = "velbrook: cannot use " + file.string() + ": file is not a database\n";
    Outcome headless = Shell(std::string(VELBROOK_BINARY) + " --headless --scene game_01 --data-dir " + profile.string());
    EXPECT_EQ(headless.status, 1);
    EXPECT_EQ(headless.err, line);
    Outcome scripted = Play(Session());
    EXPECT_EQ(scripted.status, 1);
    EXPECT_EQ(scripted.err, line);
    EXPECT_EQ(scripted.out, "");
    EXPECT_EQ(StoreDamage::Bytes(file), before);
}

}  // namespace
