// velbrook-save through the real binary, on a real profile folder.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/engine/StoreDamage.h"
#include "tests/serial/SerialTestSupport.h"

using namespace VelbrookTests;

namespace {

// What one run of the tool left behind. The status is its exit code, or -1 when the command did
// not exit normally, a value that matches none the tests expect.
struct ToolRun {
    int status;
    std::string out, err;
};

// Fixture that gives each test a folder of its own, made empty before the test and removed after
// it. Input files, captured output and the profile all live under it, so tests share no state
// through the disk.
class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the test name does
        // so for tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("velbrook-save-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that died before TearDown could have left a folder of
        // this very name. Old files in it would upset tests that expect a missing or empty
        // profile.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Returns the full path, so a call can stand inside the argument string of the command that
    // reads the file. Binary mode keeps the bytes as given, and a second call with the same name
    // replaces the first file.
    std::string Write(const std::string& name, const std::string& text) {
        auto path = (dir / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return path;
    }

    // Runs the tool through the shell, so args may hold a redirection such as "encode - < file",
    // and the shell splits it into words at spaces. Both output streams go to files in the test's
    // folder, which each run overwrites; the returned ToolRun holds copies, so earlier results
    // stay usable.
    ToolRun Tool(const std::string& args, const std::filesystem::path& cwd = {}) {
        std::string out = (dir / "out").string(), err = (dir / "err").string();
        std::string cmd = std::string(VELBROOK_SAVE_TOOL) + " " + args + " >" + out + " 2>" + err;
        // The tool starts in cwd only when one is given, which lets a test pass a bare file name.
        // A relative path to the tool itself would then be looked up from cwd too.
        if (!cwd.empty()) cmd = "cd " + cwd.string() + " && " + cmd;
        int rc = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256. WEXITSTATUS has a meaning only when WIFEXITED holds, hence the order.
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(out), ReadFile(err)};
    }

    // Only names the folder and does not create it; the first put does that.
    std::string Profile() const { return "--data-dir " + (dir / "profile").string(); }

    std::filesystem::path dir;
};

}  // namespace

// Decode takes its input from a named file and encode takes it from standard input through "-", so
// both ways in are covered. Whole outputs are compared, so one extra or missing newline fails the
// test.
TEST_F(SaveTool, DecodesAndEncodesTheReferenceSaves) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v);
        std::string vectors = VELBROOK_VECTORS_DIR;
        ToolRun decoded = Tool("decode " + vectors + "/" + v + ".b64");
        EXPECT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.out, Vector(v, ".expected.json"));
        ToolRun encoded = Tool("encode - < " + vectors + "/" + v + ".json");
        EXPECT_EQ(encoded.status, 0) << encoded.err;
        EXPECT_EQ(encoded.out, Vector(v, ".b64"));
    }
}

TEST_F(SaveTool, PutThenGetAndRawBackupAndRestore) {
    const std::string typical = Vector("typical", ".expected.json");
    ToolRun put = Tool("put " + Profile() + " " + Write("record.json", typical));
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "prefs.sqlite"));
    ToolRun get = Tool("get " + Profile());
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, typical);

    // Backup, overwrite, restore: the stored text comes back exactly.
    ToolRun backup = Tool("get --raw " + Profile());
    ASSERT_EQ(backup.status, 0) << backup.err;
    // Shows that the raw backup is itself a stored value that decode accepts, before the profile
    // is overwritten.
    EXPECT_EQ(Tool("decode " + Write("backup.b64", backup.out)).out, typical);
    ASSERT_EQ(Tool("put " + Profile() + " " + Write("fresh.json", Vector("fresh", ".expected.json"))).status, 0);
    EXPECT_EQ(Tool("get " + Profile()).out, Vector("fresh", ".expected.json"));
    // The backup goes back with a newline added, as a text editor might leave it. The next get
    // --raw must equal backup.out without that newline, so put --raw may not store it.
    ASSERT_EQ(Tool("put --raw " + Profile() + " " + Write("backup.txt", backup.out + "\n")).status, 0);
    EXPECT_EQ(Tool("get --raw " + Profile()).out, backup.out);

    // Another key, and the reference save restored under it as it is.
    ASSERT_EQ(Tool("put --raw --key other " + Profile() + " " + std::string(VELBROOK_VECTORS_DIR) + "/shared_row.b64").status, 0);
    EXPECT_EQ(Tool("get --raw --key other " + Profile()).out, Vector("shared_row", ".b64"));
    EXPECT_EQ(Tool("get --key other " + Profile()).out, Vector("shared_row", ".expected.json"));
    // The row under the default key must have survived the put under the other key.
    EXPECT_EQ(Tool("get " + Profile()).out, typical);
}

TEST_F(SaveTool, BadInputIsOneLineAndExitStatusOne) {
    struct Case {
        std::string what, args;
        std::string says = "";  // part of the message, where it matters
    };
    auto cut = Vector("typical", ".b64");
    // Base64 works in groups of four characters, so taking off five does not fall on a group
    // boundary.
    cut.resize(cut.size() - 5);
    // Saving under another key makes the profile exist while its default key stays unset. The
    // "nothing saved" case thus gets past the check for a profile, which the "no profile" case
    // does not.
    ASSERT_EQ(Tool("put --key other " + Profile() + " " + Write("record.json", Vector("fresh", ".expected.json"))).status, 0);
    // A profile whose rows' page is damaged: a backup of it must fail, not come out empty.
    const std::filesystem::path damaged = dir / "damaged";
    ASSERT_EQ(Tool("put --data-dir " + damaged.string() + " " + Write("typical.json", Vector("typical", ".expected.json"))).status, 0);
    StoreDamage::DamagePageOf(damaged / "prefs.sqlite", "prefs");
    // Taken after the damage and before any read, so the comparison at the end shows whether a
    // failed get altered the database file.
    const std::string damagedBytes = StoreDamage::Bytes(damaged / "prefs.sqlite");
    const std::string unreadable = "cannot read " + (damaged / "prefs.sqlite").string() + ": database disk image is malformed";
    // The whole table is built before the first case runs, so its input files exist together and
    // need different names. The "bad JSON" text is well-formed: what is wrong is the key
    // gachaCont, where the record has gachaCount.
    for (const Case& c : std::vector<Case>{{"not Base64", "decode " + Write("a", "not base64!")},
                                           {"a cut value", "decode " + Write("b", cut)},
                                           {"an empty value", "decode " + Write("c", "")},
                                           {"another password", "decode --password x " + std::string(VELBROOK_VECTORS_DIR) + "/fresh.b64"},
                                           {"bad JSON", "encode " + Write("d", "{\"gachaCont\": 1}")},
                                           {"a missing file", "decode " + (dir / "missing").string()},
                                           {"nothing saved", "get " + Profile()},
                                           {"no profile", "get --data-dir " + (dir / "missing").string()},
                                           {"a non-save record", "put " + Profile() + " " + Write("e", R"({"rootType":"CampData","root":{}})")},
                                           {"a damaged page, raw", "get --raw --data-dir " + damaged.string(), unreadable},
                                           {"a damaged page", "get --data-dir " + damaged.string(), unreadable}}) {
        SCOPED_TRACE(c.what);
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, 1);
        // Output must stay empty on failure, so that a redirected backup never holds something
        // that looks like a save.
        EXPECT_TRUE(r.out.empty());
        // Must come before the newline check: with an empty message, find gives npos and size() -
        // 1 wraps round to the same value, so that check would pass.
        ASSERT_FALSE(r.err.empty());
        // The first newline being the last character means exactly one line, properly ended.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("velbrook-save: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(StoreDamage::Bytes(damaged / "prefs.sqlite"), damagedBytes) << "the damaged profile read as it was";
    // Mistakes in the command line itself exit with 2, which sets them apart from the failing
    // input above.
    EXPECT_EQ(Tool("frobnicate").status, 2);
    EXPECT_EQ(Tool("get --bogus").status, 2);
}

// Guards against a read that makes what it reads: get once created the folder and an empty
// prefs.sqlite wherever it was pointed (even /etc, as root), and a plain read-only open of the
// database leaves -wal and -shm files beside it.
TEST_F(SaveTool, GetCreatesNothingAndSaysWhenThereIsNoProfile) {
    // Two different situations with a message each: a folder that does not exist, and one that
    // exists without a database.
    const std::filesystem::path missing = dir / "missing", empty = dir / "empty";
    std::filesystem::create_directories(empty);
    for (const char* raw : {"", "--raw "}) {
        SCOPED_TRACE(raw);
        ToolRun none = Tool(std::string("get ") + raw + "--data-dir " + missing.string());
        EXPECT_EQ(none.status, 1);
        EXPECT_EQ(none.err, "velbrook-save: no profile at " + missing.string() + "\n");
        EXPECT_FALSE(std::filesystem::exists(missing));
        ToolRun bare = Tool(std::string("get ") + raw + "--data-dir=" + empty.string());
        EXPECT_EQ(bare.status, 1);
        EXPECT_EQ(bare.err, "velbrook-save: no profile at " + empty.string() + ": it holds no prefs.sqlite\n");
        EXPECT_TRUE(std::filesystem::is_empty(empty));
    }

    // A profile the game has closed: reading it leaves the folder as it was.
    ASSERT_EQ(Tool("put " + Profile() + " " + Write("record.json", Vector("typical", ".expected.json"))).status, 0);
    // Sorted because directory_iterator gives entries in no particular order. The tool's captured
    // output lies one level up, so it does not show in the list.
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / "profile")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    EXPECT_EQ(before, (std::vector<std::string>{"prefs.sqlite", "velbrook.lock"}));
    EXPECT_EQ(Tool("get " + Profile()).out, Vector("typical", ".expected.json"));
    EXPECT_EQ(Tool("get --raw " + Profile()).status, 0);
    EXPECT_EQ(listing(), before);
}

// Guards against a command line that takes only "--opt value": "--opt=value" and "--" (which lets
// a file name start with a dash) are the conventions every other tool on the system follows.
TEST_F(SaveTool, OptionsTakeTheirValueAfterAnEqualsSignAndDoubleDashEndsThem) {
    const std::string typical = Vector("typical", ".expected.json");
    const std::string profile = (dir / "profile").string();
    // Write returns a full path, so the leading dash of this file name is not at the start of the
    // argument. The decode below, run inside the folder, tests that.
    ToolRun put = Tool("put --data-dir=" + profile + " --key=other " + Write("-record.json", typical));
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(Tool("get --key other --data-dir " + profile).out, typical);
    EXPECT_EQ(Tool("get --key=savedata --data-dir " + profile).status, 1) << "nothing was saved under savedata";

    Write("-value.b64", Vector("typical", ".b64"));
    ToolRun dashed = Tool("decode -- -value.b64", dir);
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(dashed.out, typical);
    EXPECT_EQ(Tool("decode -value.b64", dir).status, 2) << "without -- it is an option";
}

// Help that was asked for goes to standard output with status 0, unlike a usage mistake, which
// exits with 2.
TEST_F(SaveTool, EveryCommandHasHelp) {
    for (const char* command : {"decode", "encode", "get", "put"}) {
        ToolRun r = Tool(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find(std::string("usage: velbrook-save ") + command), std::string::npos) << r.out;
    }
    EXPECT_NE(Tool("--help").out.find("Commands:"), std::string::npos);
}
