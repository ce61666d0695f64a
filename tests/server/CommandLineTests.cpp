// velbrook-server's command line as operators and init systems use it. Guards against --help or
// --version going to stderr or failing, a version that differs from the build's, --opt=value
// being taken for an unknown option, and usage errors that exit 0 or 1 or do not point to --help.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

namespace fs = std::filesystem;

// Opens the file anew on each call and returns what it holds at that moment, so it can be used to
// poll the output of a running program. A file that cannot be opened gives an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program with `args`, in an environment without VELBROOK_* variables, its output in files.
class ServerRun {
public:
    // Takes args by value because argv needs pointers to writable characters that stay valid until
    // the spawn. The program's name is inserted before any pointer is taken, since the insertion
    // can move the strings.
    ServerRun(const fs::path& folder, std::vector<std::string> args) : out(folder / "out"), err(folder / "err") {
        args.insert(args.begin(), VELBROOK_SERVER_EXE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        std::string path = "PATH=/usr/bin:/bin";
        char* env[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties the files of the previous run, since the runs of one test share the
        // folder.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn returns its error and does not promise a usable pid on failure. With -1,
        // Wait and the destructor do nothing to a process.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Ends and reaps a program that is still running, for instance when a failed assertion left
    // the test before its Wait.
    ~ServerRun() {
        if (pid > 0) Wait(SIGKILL);
    }
    // Sends `sig` (0: none) and returns the exit status, or -signal.
    int Wait(int sig = 0) {
        // Outside the range of exit statuses and negated signals, so it cannot pass for a result.
        if (pid <= 0) return -1000;
        if (sig) kill(pid, sig);
        int status = 0;
        // Blocks until the program ends, with no time limit.
        waitpid(pid, &status, 0);
        // Keeps a second Wait or the destructor from signalling a process that has since been
        // given the same number.
        pid = -1;
        // A normal exit with 2 gives 2; an end by SIGKILL gives -9.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    // Holds the complete output only after Wait; before that, whatever the program has written so
    // far.
    std::string Out() const { return Read(out); }
    std::string Err() const { return Read(err); }

    pid_t pid = -1;
    fs::path out;
    fs::path err;
};

// Gives each test an empty folder for the captured output and the database, and removes it
// afterwards. The tests start the real program through ServerRun, wait for it to end, and then
// compare its exit status and both outputs.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep test processes that run at the same time out
        // of each other's folders.
        folder = fs::temp_directory_path() /
                 ("velbrook-cli-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(CommandLine, help_and_version_go_to_stdout_and_exit_0) {
    struct Case {
        std::vector<std::string> args;
        std::string stdoutHas;
    };
    // The row with --quiet first shows that --help also works after another option.
    const Case cases[] = {
        {{"--help"}, "Usage: velbrook-server [OPTION]..."},
        {{"-h"}, "Usage: velbrook-server [OPTION]..."},
        {{"--quiet", "--help"}, "--listen HOST:PORT"},
        {{"--version"}, "velbrook-server (Velbrook) " VELBROOK_PROJECT_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ServerRun run(folder, c.args);
        EXPECT_EQ(run.Wait(), 0);
        EXPECT_NE(run.Out().find(c.stdoutHas), std::string::npos) << run.Out();
        EXPECT_EQ(run.Err(), "");
    }
    ServerRun version(folder, {"--version"});
    EXPECT_EQ(version.Wait(), 0);
    EXPECT_EQ(version.Out(), "velbrook-server (Velbrook) " VELBROOK_PROJECT_VERSION "\n") << "one line, nothing else";
}

TEST_F(CommandLine, usage_errors_say_why_point_to_help_and_exit_2) {
    // Added to rows whose bad value should be the only thing wrong; the last row leaves out
    // --rest-key to get the message about required options.
    const std::string required = "--db=sqlite:" + (folder / "b.sqlite").string();
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    // Where an unknown option carries a value, as in --nonsense=1, the message names the option
    // without it. After "--" a stray word is still refused, since the program takes no plain
    // arguments.
    const Case cases[] = {
        {{"--nonsense"}, "unrecognized option '--nonsense'"},
        {{"--nonsense=1"}, "unrecognized option '--nonsense'"},
        {{"-x"}, "unrecognized option '-x'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--", "stray"}, "unexpected argument 'stray'"},
        {{"--db"}, "option '--db' requires an argument"},
        {{"--quiet=yes"}, "option '--quiet' doesn't allow an argument"},
        {{"--help=me"}, "option '--help' doesn't allow an argument"},
        {{"--listen=nowhere"}, "bad --listen nowhere"},
        {{"--threads=many", required, "--app-id=a", "--rest-key=k"}, "bad --threads many"},
        {{"--auth-burst", "0", required, "--app-id", "a", "--rest-key", "k"}, "bad --auth-burst 0"},
        {{required, "--app-id=a"}, "--db, --app-id and --rest-key are required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ServerRun run(folder, c.args);
        EXPECT_EQ(run.Wait(), 2);
        EXPECT_EQ(run.Out(), "");
        const std::string err = run.Err();
        // Two line ends mean exactly two lines, so a full usage text on stderr would fail.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "the reason and the pointer: " << err;
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        EXPECT_EQ(err.rfind("velbrook-server: " + c.reason, 0), 0u) << err;
        EXPECT_NE(err.find("\nTry 'velbrook-server --help' for more information.\n"), std::string::npos) << err;
    }
}

TEST_F(CommandLine, values_given_with_equals_signs_configure_the_running_server) {
    // Port 0 lets the system pick a free port, so the test has to learn the number from the
    // server's output. The options mix the forms with and without an equals sign.
    ServerRun server(folder, {"--listen=127.0.0.1:0", "--db=sqlite:" + (folder / "backend.sqlite").string(), "--app-id=a",
                        "--rest-key", "k", "--base-path=/api", "--threads=4", "--quiet"});
    int port = 0;
    // Up to 1000 tries of 10 ms, about 10 seconds, for the server to print its address.
    for (int i = 0; i < 1000 && port == 0; ++i) {
        const std::string out = server.Out();
        // 17 is the length of the text searched for, so atoi starts at the first digit of the port
        // and stops at the slash after it.
        if (auto at = out.find("http://127.0.0.1:"); at != std::string::npos) port = std::atoi(out.c_str() + at + 17);
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0) << server.Err();
    EXPECT_NE(server.Out().find(":" + std::to_string(port) + "/api\n"), std::string::npos) << server.Out();
    {
        // Lives in its own block so that the client is gone before the server is told to stop.
        httplib::Client probe("127.0.0.1", port);
        auto health = probe.Get("/api/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        httplib::Headers keys = {{"X-Parse-Application-Id", "a"}, {"X-Parse-REST-API-Key", "k"}};
        auto me = probe.Get("/api/users/me", keys);
        ASSERT_TRUE(me);
        EXPECT_EQ(me->status, 400) << "the keys from --app-id=a and --rest-key k were taken: " << me->body;
    }
    // Exit status 0 means the server handled the signal and ended by itself; killed by it, the
    // result would be -15.
    EXPECT_EQ(server.Wait(SIGTERM), 0);
    // Checked after Wait, when the log can no longer grow.
    EXPECT_EQ(server.Err().find("GET /api/health"), std::string::npos) << "--quiet: no request lines";
}

}  // namespace
}  // namespace VelbrookTest
