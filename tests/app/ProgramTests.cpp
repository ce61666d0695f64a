// The programs as an operator meets them: the command lines of velbrook and velbrook-save, the
// profile folder they choose, and the lock that keeps two of them off one profile. Most cases run
// the real binaries as child processes, with their own environment and working folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "program/App.h"
#include "program/Options.h"
#include "engine/core/CommandLine.h"
#include "engine/services/ProfileFolder.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace Velbrook;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Finished {
    int status = -1;  // the exit status, or -1 when killed by a signal
    std::string out, err;
};

// Environment changes for a child: a value sets the variable, nullopt removes it.
using Env = std::map<std::string, std::optional<std::string>>;

// One child process of a test, with its output in files. Killed if the test ends first.
class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& outputs, const Env& env = {}, const fs::path& cwd = {})
        : out(outputs.string() + ".out"), err(outputs.string() + ".err") {
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            size_t eq = kv.find('=');
            if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        for (const auto& [name, value] : env) {
            if (value) vars[name] = *value;
            else vars.erase(name);
        }
        std::vector<std::string> envText;
        for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
        std::vector<char*> envp, args;
        for (auto& s : envText) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText = argv;
        for (auto& s : argText) args.push_back(s.data());
        args.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
            if (!std::freopen("/dev/null", "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
                !std::freopen(err.c_str(), "w", stderr))
                ::_exit(126);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
    }

    pid_t id() const { return pid; }

    Finished Wait() {
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        pid = -1;
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    }

    void Kill() {
        ::kill(pid, SIGKILL);
        Wait();
    }

    // Waits until the child's standard error holds `text`; false when it ended or 60 s passed.
    bool AwaitError(const std::string& text) {
        for (int i = 0; i < 3000; ++i) {
            if (ReadText(err).find(text) != std::string::npos) return true;
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                pid = -1;
                return ReadText(err).find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    pid_t pid = -1;
    std::string out, err;
};

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velbrook-program-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Finished Run(const std::vector<std::string>& argv, const Env& env = {}, const fs::path& cwd = {}) {
        return Child(argv, dir / ("run" + std::to_string(++runs)), env, cwd).Wait();
    }
    std::vector<std::string> Game(std::vector<std::string> args) {
        args.insert(args.begin(), VELBROOK_PROGRAM);
        return args;
    }
    std::vector<std::string> Tool(std::vector<std::string> args) {
        args.insert(args.begin(), VELBROOK_SAVE_TOOL);
        return args;
    }
    std::vector<std::string> Entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    int runs = 0;
};

const std::string kTypical = std::string(VELBROOK_VECTORS_DIR) + "/typical.expected.json";

}  // namespace

// Guards against --help forgetting options the parser takes (it once left out the window's), and
// against an option that is shown but refused, or parsed differently as --opt=value.
TEST_F(Program, HelpListsEveryOptionAndEachTakesItsValueInBothForms) {
    struct Case {
        const char* option;
        const char* value;  // nullptr: a flag
    } cases[] = {{"--headless", nullptr}, {"--data-dir", "/tmp/p"},   {"--seed", "42"},       {"--scene", "game_01"},
                 {"--seconds", "3"},      {"--dt", "0.05"},           {"--script", "s.jsonl"}, {"--window-size", "600x900"},
                 {"--frames", "30"},      {"--screenshot", "f.png"},  {"--help", nullptr},     {"--version", nullptr},
                 {"--ads", "none"},       {"--backend", "local"},     {"--offline", nullptr}};
    Finished help = Run(Game({"--help"}));
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.empty()) << help.err;
    auto describe = [](const Cli::Options& o) {
        return std::to_string(o.help) + std::to_string(o.version) + std::to_string(o.headless) + o.dataDir + "|" +
               std::to_string(o.seed.value_or(7)) + o.scene + "|" + std::to_string(o.seconds.value_or(-1)) +
               std::to_string(o.frameSeconds) + o.script + std::to_string(o.windowWidth) + "x" +
               std::to_string(o.windowHeight) + o.screenshot + std::to_string(o.frames) + "|" +
               std::to_string(static_cast<int>(o.ads)) + o.backendUrl + std::to_string(o.offline);
    };
    const std::string defaults = describe(Cli::Options{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_NE(help.out.find(std::string(" ") + c.option + " "), std::string::npos) << help.out;
        if (!c.value) {
            auto flag = Cli::ParseOptions({c.option});
            ASSERT_TRUE(flag) << flag.error();
            EXPECT_NE(describe(*flag), defaults);
            EXPECT_FALSE(Cli::ParseOptions({std::string(c.option) + "=1"}));
            continue;
        }
        auto separate = Cli::ParseOptions({c.option, c.value});
        auto joined = Cli::ParseOptions({std::string(c.option) + "=" + c.value});
        ASSERT_TRUE(separate) << separate.error();
        ASSERT_TRUE(joined) << joined.error();
        EXPECT_NE(describe(*separate), defaults);
        EXPECT_EQ(describe(*separate), describe(*joined));
    }
    // And nothing else: every option line of the text shows one of the table's.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  -")) continue;
        const size_t at = line.find("--");
        ASSERT_NE(at, std::string::npos) << line;
        const std::string name = line.substr(at, line.find_first_of(" ", at) - at);
        bool known = false;
        for (const Case& c : cases) known = known || name == c.option;
        EXPECT_TRUE(known) << name << " is shown but not tested";
    }
}

// Guards against usage errors that exit 1 (like a failed run) or 0, print the whole usage text
// instead of naming the option, or report an oversized window as a missing display.
TEST_F(Program, ABadCommandLineIsNamedOnStandardErrorWithExitStatusTwo) {
    struct Case {
        std::vector<std::string> argv;
        std::string message;  // the first line, after the program's name
        std::string tryLine;
    };
    const std::string game = "Try 'velbrook --help' for more information.\n";
    const std::string tool = "Try 'velbrook-save --help' for more information.\n";
    const std::string toolGet = "Try 'velbrook-save get --help' for more information.\n";
    const Case cases[] = {
        {Game({"--bogus"}), "velbrook: unrecognized option '--bogus'\n", game},
        {Game({"-x"}), "velbrook: unrecognized option '-x'\n", game},
        {Game({"--seed"}), "velbrook: option '--seed' requires an argument\n", game},
        {Game({"--headless=yes"}), "velbrook: option '--headless' doesn't allow an argument\n", game},
        {Game({"--seed=abc"}), "velbrook: --seed needs a whole number, not 'abc'\n", game},
        {Game({"--seed", "-1"}), "velbrook: --seed needs a whole number, not '-1'\n", game},
        {Game({"--dt=0"}), "velbrook: --dt needs a frame duration in (0, 1] seconds, not '0'\n", game},
        {Game({"--window-size", "450"}), "velbrook: --window-size needs WIDTHxHEIGHT in points, like 450x800, not '450'\n", game},
        {Game({"--window-size=20000x800"}), "velbrook: --window-size 20000x800 is too large: a window side can be at most 16384 points\n", game},
        {Game({"--ads", "sometimes"}), "velbrook: --ads needs ready or none, not 'sometimes'\n", game},
        {Game({"--backend", "ftp://x"}), "velbrook: --backend needs local or an http:// or https:// URL, not 'ftp://x'\n", game},
        {Game({"--offline", "--backend", "local"}), "velbrook: --offline and --backend exclude each other\n", game},
        {Game({"--", "--headless"}), "velbrook: unexpected argument '--headless'\n", game},
        {Tool({}), "velbrook-save: no command given\n", tool},
        {Tool({"frobnicate"}), "velbrook-save: unknown command 'frobnicate'\n", tool},
        {Tool({"--data-dir", "x", "get"}), "velbrook-save: unrecognized option '--data-dir'\n", tool},
        {Tool({"get", "--bogus"}), "velbrook-save: unrecognized option '--bogus'\n", toolGet},
        {Tool({"get", "--data-dir"}), "velbrook-save: option '--data-dir' requires an argument\n", toolGet},
        {Tool({"get", "--raw=1"}), "velbrook-save: option '--raw' doesn't allow an argument\n", toolGet},
        {Tool({"get", "file"}), "velbrook-save: unexpected argument 'file'\n", toolGet},
        {Tool({"decode", "--data-dir=x"}), "velbrook-save: unrecognized option '--data-dir'\n",
         "Try 'velbrook-save decode --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (size_t i = 1; i < c.argv.size(); ++i) shown += c.argv[i] + " ";
        SCOPED_TRACE(shown);
        Finished r = Run(c.argv);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message + c.tryLine);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Guards against a profile chosen from a relative XDG_DATA_HOME or, without HOME, from the
// current folder: the save would then live wherever the program happened to be started.
TEST_F(Program, TheDefaultProfileFolderFollowsTheXdgRules) {
    struct Case {
        const char* what;
        std::optional<std::string> xdg, home;
        std::optional<std::string> folder;  // nullopt: an error
    } cases[] = {
        {"XDG_DATA_HOME when absolute", "/data", "/home/a", "/data/velbrook/default"},
        {"its trailing slash dropped", "/data/", "/home/a", "/data/velbrook/default"},
        {"XDG_DATA_HOME is enough without HOME", "/data", std::nullopt, "/data/velbrook/default"},
        {"a relative one ignored", "share", "/home/a", "/home/a/.local/share/velbrook/default"},
        {"a dot ignored too", ".", "/home/a", "/home/a/.local/share/velbrook/default"},
        {"an empty one ignored", "", "/home/a", "/home/a/.local/share/velbrook/default"},
        {"unset", std::nullopt, "/home/a", "/home/a/.local/share/velbrook/default"},
        {"HOME is /", std::nullopt, "/", "/.local/share/velbrook/default"},
        {"no HOME", std::nullopt, std::nullopt, std::nullopt},
        {"an empty HOME", std::nullopt, "", std::nullopt},
        {"a relative HOME", "rel", "home", std::nullopt},
    };
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::optional<std::string> keepXdg = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    const std::optional<std::string> keepHome = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    auto set = [](const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        auto folder = Engine::DefaultProfileFolder();
        if (c.folder) {
            ASSERT_TRUE(folder) << folder.error();
            EXPECT_EQ(*folder, *c.folder);
        } else {
            ASSERT_FALSE(folder) << *folder;
            EXPECT_NE(folder.error().find("--data-dir"), std::string::npos) << folder.error();
        }
    }
    set("XDG_DATA_HOME", keepXdg);
    set("HOME", keepHome);

    // The real programs, started in a work folder: nothing may appear there.
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "work");
    const Env relative = {{"HOME", (dir / "home").string()}, {"XDG_DATA_HOME", "share"}};
    Finished put = Run(Tool({"put", kTypical}), relative, dir / "work");
    EXPECT_EQ(put.status, 0) << put.err;
    Finished game = Run(Game({"--headless", "--seconds", "0"}), relative, dir / "work");
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_TRUE(fs::exists(dir / "home/.local/share/velbrook/default/prefs.sqlite"));
    EXPECT_TRUE(fs::exists(dir / "home/.local/share/velbrook/default/velbrook.log"));
    EXPECT_TRUE(Entries(dir / "work").empty());
    const Env noHome = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
    for (const auto& argv : {Game({"--headless", "--seconds", "0"}), Tool({"get"}), Tool({"put", kTypical})}) {
        SCOPED_TRACE(argv[1]);
        Finished r = Run(argv, noHome, dir / "work");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(": HOME is not set and XDG_DATA_HOME names no absolute folder: give the profile folder with --data-dir\n"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_TRUE(Entries(dir / "work").empty());
}

// Guards against two games on one profile overwriting each other's save, a restore under a running
// game (overwritten at the game's next save), and a lock that outlives a killed game.
TEST_F(Program, OneProfileIsUsedByOneProgramAtATime) {
    const std::string profile = (dir / "profile").string();
    ASSERT_EQ(Run(Tool({"put", "--data-dir", profile, kTypical})).status, 0);

    // The first game plays the shipped game scene for (simulated) days: long enough to be killed.
    Child first(Game({"--headless", "--scene", "game_01", "--seconds", "1000000", "--data-dir", profile}), dir / "first");
    ASSERT_TRUE(first.AwaitError("scene game_01 shown")) << "the first game did not start";
    const std::string inUse = "the profile " + profile + " is in use by another process (pid " + std::to_string(first.id()) + ")";

    Finished second = Run(Game({"--headless", "--scene", "game_01", "--seconds", "0", "--data-dir=" + profile}));
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "velbrook: " + inUse + "; a profile can be used by one game at a time\n");

    Finished put = Run(Tool({"put", "--data-dir", profile, kTypical}));
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(put.err, "velbrook-save: " + inUse + ": close the game first, it overwrites the save whenever it saves\n");
    Finished raw = Run(Tool({"put", "--raw", "--data-dir", profile, kTypical}));
    EXPECT_EQ(raw.status, 1) << "a raw restore is refused too";

    // Reading is fine while the game runs: it shows what the game saved last.
    Finished get = Run(Tool({"get", "--data-dir", profile}));
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out.rfind("{\"", 0), 0u) << get.out;

    // A killed game leaves no lock behind: the kernel drops it with the process.
    first.Kill();
    Finished restore = Run(Tool({"put", "--data-dir", profile, kTypical}));
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(Run(Tool({"get", "--data-dir", profile})).out, ReadText(kTypical));
    Finished again = Run(Game({"--headless", "--scene", "game_01", "--seconds", "1", "--data-dir", profile}));
    EXPECT_EQ(again.status, 0) << again.err;
}

// Guards against the lock being per process (an fcntl lock would not stop a second App in the
// same process) and against an App that keeps the profile after it has gone, which would break
// the scenario runner's restart.
TEST_F(Program, ASecondAppOnTheSameProfileIsRefusedUntilTheFirstHasGone) {
    Cli::Options options;
    options.dataDir = (dir / "profile").string();
    options.scene = "game_01";
    auto first = Cli::App::Create(options, true);
    ASSERT_TRUE(first) << first.error();
    auto second = Cli::App::Create(options, true);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("is in use by another process (pid " + std::to_string(::getpid()) + ")"), std::string::npos)
        << second.error();
    first.value().reset();
    auto third = Cli::App::Create(options, true);
    EXPECT_TRUE(third) << third.error();
}

// Guards against the parser's own forms going wrong where the programs' tables do not reach them
// yet: grouped and attached short options, a value that looks like an option, a lone dash, and
// everything after "--".
TEST(CommandLine, FollowsTheGnuFormsOfOptionsAndOperands) {
    static constexpr Engine::OptionSpec kSpecs[] = {{.name = "all", .shortName = 'a'},
                                                    {.name = "brief", .shortName = 'b'},
                                                    {.name = "size", .shortName = 's', .takesValue = true}};
    struct Case {
        std::vector<std::string> args;
        std::string parsed;  // "name=value ..." then "| operands", or the error
    } cases[] = {
        {{"-ab", "x"}, "all= brief= | x"},
        {{"-as3"}, "all= size=3 | "},
        {{"-s", "3", "-"}, "size=3 | -"},
        {{"--size", "-b"}, "size=-b | "},
        {{"--size=", "--size=a=b"}, "size= size=a=b | "},
        {{"x", "--all", "y"}, "all= | x y"},
        {{"--all", "--", "--brief", "-s"}, "all= | --brief -s"},
        {{"-abx"}, "unrecognized option '-x'"},
        {{"-s"}, "option '-s' requires an argument"},
        {{"--al"}, "unrecognized option '--al'"},
        {{"--size"}, "option '--size' requires an argument"},
        {{"--brief=no"}, "option '--brief' doesn't allow an argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parsed);
        auto r = Engine::CommandLine::Parse(c.args, kSpecs);
        std::string shown;
        if (r) {
            for (const auto& o : r->options) shown += o.name + "=" + o.value + " ";
            shown += "|";
            for (const auto& operand : r->operands) shown += " " + operand;
            if (r->operands.empty()) shown += " ";
        } else {
            shown = r.error();
        }
        EXPECT_EQ(shown, c.parsed);
    }
}
