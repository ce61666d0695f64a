// The secret store on the desktop's secret service: a private session bus with a keyring daemon
// unlocked by a throw-away password (dbus-daemon and gnome-keyring-daemon, from scripts/setup
// --tests), and the ways of finding no service, which must be quick.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gio/gio.h>

#include "engine/services/SecretService.h"
#include "engine/services/SecretStore.h"
#include "tests/engine/SecretTestProfile.h"

using namespace Engine;
using EngineTests::SecretTestProfile;
namespace fs = std::filesystem;

// The process's own environment, a null-terminated array of NAME=value strings.
// TestSessionBus::Environment copies it for the daemons, less the entries that would tie them to
// the real desktop.
extern char** environ;

namespace {

const std::string kKey = "ACCOUNT_PASSWORD_KEY";
// Long and distinctive, so that a search for it through raw file bytes cannot match by chance.
const std::string kSecret = "correct-horse-battery-staple-7f3a";

// Returns the first executable `name` along PATH as a full path, or an empty string when there is
// none. Spawn needs the full path because execve does not search PATH.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // For "/a:/b" (size 5) start goes 0, 3, 6 and the loop ends. The last entry sets end to the
    // size, so start always passes it; `<=` rather than `<` also visits an empty entry after a
    // trailing colon, which by PATH convention means the current directory.
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

// Starts `argv` with the given environment, standard input from `input` and standard output to
// `output` (either -1: /dev/null). The child gets SIGTERM when this process ends, so a crashed
// test leaves no daemon behind.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int input, int output) {
    // The arrays only borrow the strings of `argv` and `env`, which outlive the fork. They are
    // built before it so that the child allocates nothing: in a process with threads another
    // thread may hold the allocator's lock at the fork.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Close-on-exec applies to this descriptor but not to the copies dup2 makes, so the program
    // starts with 0, 1 and 2 open and without this extra one.
    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t pid = ::fork();
    // A failed execve ends in _exit, not exit, so the child neither flushes the parent's buffered
    // output a second time nor runs its exit handlers.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(input >= 0 ? input : devnull, 0);
        ::dup2(output >= 0 ? output : devnull, 1);
        ::dup2(devnull, 2);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(devnull);
    return pid;
}

// Ends the child and waits for it, so no zombie is left and its files are no longer in use on
// return. The pid becomes -1, which makes a second call do nothing.
void Stop(pid_t& pid) {
    // The guard matters: kill with 0 signals the caller's whole process group, and with -1 every
    // process it may signal.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// A session bus of the test's own (no service files, so nothing is started on demand) and, when
// asked, a keyring daemon on it with its files in a throw-away home.
class TestSessionBus {
public:
    TestSessionBus() = default;
    TestSessionBus(const TestSessionBus&) = delete;
    TestSessionBus& operator=(const TestSessionBus&) = delete;
    // The keyring daemon goes first because it is a client of the bus, and the folder last, when
    // neither daemon can write to it any more. `dir` is still empty if Start returned before
    // choosing it.
    ~TestSessionBus() {
        Stop(keyring);
        Stop(bus);
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Empty when running; else why not.
    std::string Start(bool withKeyring) {
        // Both programs are looked up before anything is created, so a machine without them gets a
        // reason to skip and no half-made folder.
        const std::string busProgram = FindProgram("dbus-daemon");
        const std::string keyringProgram = FindProgram("gnome-keyring-daemon");
        if (busProgram.empty()) return "no dbus-daemon (scripts/setup --tests installs it)";
        if (withKeyring && keyringProgram.empty()) return "no gnome-keyring-daemon (scripts/setup --tests installs it)";

        // The pid keeps test processes running side by side apart, and removing the folder first
        // clears what an earlier process with the same pid left. Within one process the name is
        // fixed, so two started buses must not exist at once: the second would delete the first
        // one's files.
        dir = (fs::temp_directory_path() / ("velbrook-bus-" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        for (const char* sub : {"home", "data", "run"}) fs::create_directories(fs::path(dir) / sub);
        // The runtime directory has to be accessible to its owner alone, as the XDG base directory
        // rules demand.
        fs::permissions(fs::path(dir) / "run", fs::perms::owner_all);
        const std::string config = dir + "/bus.conf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the daemon reads it. `unix:dir=` lets the daemon pick the socket's
        // name inside the folder, which is why the address must be read back from its output. The
        // policy lets a client own any name, without which the keyring daemon could not claim its
        // own.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir="
                              << dir << "</listen><auth>EXTERNAL</auth>"
                              << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return "no pipe";
        // --nofork keeps the daemon under the pid returned here, which Stop needs. The parent then
        // closes its copy of the write end, so a daemon that dies early shows as end of file in
        // ReadLine instead of a wait for the time-out.
        bus = Spawn({busProgram, "--config-file=" + config, "--nofork", "--print-address=1"}, Environment(""), -1, out[1]);
        ::close(out[1]);
        address = ReadLine(out[0]);
        ::close(out[0]);
        if (address.empty()) return "dbus-daemon printed no address";
        if (!withKeyring) return "";

        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return "no pipe";
        // The daemon reads its password from standard input until end of file. The write end is
        // close-on-exec so that the daemon does not inherit it: holding it open itself, it would
        // never see that end.
        keyring = Spawn({keyringProgram, "--foreground", "--unlock", "--components=secrets"}, Environment(address), in[0], -1);
        ::close(in[0]);
        const std::string password = "throw-away";
        // Ten bytes fit in the pipe's buffer, so the write does not wait for the daemon to read.
        // Closing the descriptor afterwards is what completes the password.
        bool written = ::write(in[1], password.data(), password.size()) == static_cast<ssize_t>(password.size());
        ::close(in[1]);
        if (!written) return "the keyring daemon took no password";
        // Handing over the password does not mean the service is ready; tests may start only once
        // its name is on the bus.
        return WaitForName("org.freedesktop.secrets");
    }

    // Where clients connect, as printed by the daemon; empty until Start has read it.
    std::string address;

private:
    // Builds a child's environment: the process's own, with the home, data and runtime folders
    // moved under `dir`. An empty `busAddress` leaves the bus variable out, as for the bus daemon
    // itself.
    std::vector<std::string> Environment(const std::string& busAddress) const {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            // The `=` is part of each prefix, so "HOME=" drops HOME but not a longer name that
            // begins with it. A match empties the entry, and empty entries are not copied. Without
            // the two display variables the daemons cannot put a window on the real desktop.
            for (const char* drop : {"DBUS_SESSION_BUS_ADDRESS=", "HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "DISPLAY=",
                                     "WAYLAND_DISPLAY="}) {
                if (entry.starts_with(drop)) entry.clear();
            }
            if (!entry.empty()) env.push_back(entry);
        }
        env.push_back("HOME=" + dir + "/home");
        env.push_back("XDG_DATA_HOME=" + dir + "/data");
        env.push_back("XDG_RUNTIME_DIR=" + dir + "/run");
        if (!busAddress.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
        return env;
    }

    // Reads up to a newline, end of file, an error or 5 s without a byte, and returns what came
    // until then; Start takes an empty line as failure. The 5 s count anew for each byte.
    static std::string ReadLine(int fd) {
        std::string line;
        char c = 0;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 5000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // On a connection of its own, so that the process's shared session bus connection is first
    // made by the code under test.
    std::string WaitForName(const char* name) const {
        GError* error = nullptr;
        // The message bus flag makes GLib send the Hello call, which a bus demands before it
        // accepts other calls from a client.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection == nullptr) {
            std::string why = error->message;
            g_error_free(error);
            return "cannot reach the test bus: " + why;
        }
        bool owned = false;
        // 200 tries with 50 ms between them make up the 10 s of the message when the bus answers
        // promptly.
        for (int attempt = 0; attempt < 200 && !owned; ++attempt) {
            // NameHasOwner is answered by the bus daemon itself and does not try to start the
            // service. A failed call gives a null reply, which counts as "not yet" and is tried
            // again.
            GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                          G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
            if (reply != nullptr) {
                // Must be a gboolean, which is an int: g_variant_get writes that many bytes
                // through the pointer, more than a C++ bool holds.
                gboolean has = FALSE;
                g_variant_get(reply, "(b)", &has);
                g_variant_unref(reply);
                owned = has;
            }
            if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        return owned ? "" : std::string("the keyring daemon did not take ") + name + " within 10 s";
    }

    std::string dir;
    // -1 means not running, the state Stop leaves behind.
    pid_t bus = -1;
    pid_t keyring = -1;
};

// Binary mode and a std::string keep zero bytes, so databases can be searched as well as text.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets the session bus variables for one test and puts the old ones back.
class BusEnvironment {
public:
    // A null argument unsets the variable for the object's lifetime. The environment belongs to
    // the whole process, so the objects must end in the reverse order of their making.
    BusEnvironment(const char* address, const char* runtimeDir) {
        Save("DBUS_SESSION_BUS_ADDRESS", address);
        Save("XDG_RUNTIME_DIR", runtimeDir);
    }
    ~BusEnvironment() {
        for (const auto& [name, value] : saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    void Save(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, since the pointer from getenv may not survive
        // setenv. nullopt records "was unset", which the destructor must tell from "was empty".
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

}  // namespace

// Without any session bus the choice is made without D-Bus: auto keeps secrets in the profile
// and says why, service refuses to open.
TEST(SecretServiceAbsent, NoSessionBusMeansTheProfileOrARefusal) {
    SecretTestProfile profile;
    // Unsetting the address alone would not do: GLib then looks for a socket named `bus` in
    // XDG_RUNTIME_DIR. Pointing that at the profile folder keeps the developer's real session bus
    // out of the test.
    BusEnvironment env(nullptr, profile.dir.c_str());
    auto automatic = OpenSecretStore(*profile.prefs, profile.dir, SecretBackend::Auto);
    ASSERT_TRUE(automatic) << automatic.error();
    EXPECT_EQ((*automatic)->where(), "encrypted in the profile (no session bus (DBUS_SESSION_BUS_ADDRESS is not set))");
    auto service = OpenSecretStore(*profile.prefs, profile.dir, SecretBackend::Service);
    ASSERT_FALSE(service);
    EXPECT_NE(service.error().find("no session bus"), std::string::npos) << service.error();
}

// A bus whose socket takes the connection and never answers: the connect time-out, not D-Bus's
// 25 s, decides when the store gives up on the service.
TEST(SecretServiceAbsent, ABusThatNeverAnswersIsGivenUpAfterTheTimeOut) {
    SecretTestProfile profile;
    const std::string socketPath = profile.dir + "/silent-bus";
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, so that the terminating zero strcpy writes still fits.
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing ever calls accept. The kernel completes connections into the backlog by itself, so
    // the client connects, sends its greeting and waits for a reply that does not come.
    ASSERT_EQ(::listen(listener, 4), 0);
    const std::string address = "unix:path=" + socketPath;
    BusEnvironment env(address.c_str(), nullptr);

    SecretServiceTimeouts timeouts;
    timeouts.connect = std::chrono::milliseconds(300);
    auto started = std::chrono::steady_clock::now();
    auto store = OpenSecretStore(*profile.prefs, profile.dir, SecretBackend::Auto, timeouts);
    auto took = std::chrono::steady_clock::now() - started;
    ::close(listener);
    ASSERT_TRUE(store) << store.error();
    EXPECT_NE((*store)->where().find("did not answer within 300 ms"), std::string::npos) << (*store)->where();
    // A loose bound on purpose: far above the 300 ms so that a slow machine passes, and well below
    // the 25 s it has to rule out.
    EXPECT_LT(took, std::chrono::seconds(10)) << "a hang of D-Bus's own time-out";
    EXPECT_TRUE((*store)->Save(kKey, kSecret)) << "the profile keeps it instead";
}

TEST(SecretServiceAbsent, ABusWithoutASecretServiceMeansTheProfileOrARefusal) {
    TestSessionBus bus;
    if (std::string why = bus.Start(false); !why.empty()) GTEST_SKIP() << why;
    SecretTestProfile profile;
    // Declared after `bus`, so it is destroyed first and the variables are back before the daemon
    // stops.
    BusEnvironment env(bus.address.c_str(), nullptr);
    auto service = OpenSecretStore(*profile.prefs, profile.dir, SecretBackend::Service);
    ASSERT_FALSE(service);
    EXPECT_NE(service.error().find("org.freedesktop.secrets"), std::string::npos) << service.error();
    auto automatic = OpenSecretStore(*profile.prefs, profile.dir, SecretBackend::Auto);
    ASSERT_TRUE(automatic) << automatic.error();
    EXPECT_TRUE((*automatic)->where().starts_with("encrypted in the profile (")) << (*automatic)->where();
}

// One bus, one keyring daemon and one environment serve all tests of the suite, so items stay in
// the service from test to test. The tests use the same key name and rely on each profile having
// its own folder.
class SecretServiceStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus = new TestSessionBus;
        // A failure to start is only remembered here; SetUp turns it into a skip of each test.
        // `env` then stays null, and deleting null in TearDownTestSuite is harmless.
        skipReason = bus->Start(true);
        if (skipReason.empty()) env = new BusEnvironment(bus->address.c_str(), nullptr);
    }
    static void TearDownTestSuite() {
        delete env;
        delete bus;
        env = nullptr;
        bus = nullptr;
    }
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << "no secret service to test with: " << skipReason;
    }

    // Uses EXPECT because ASSERT needs a function returning void. A failure is recorded and null
    // comes back, so callers assert the pointer before using it.
    static std::unique_ptr<SecretStore> Open(SecretTestProfile& profile, SecretBackend backend = SecretBackend::Service) {
        auto store = OpenSecretStore(*profile.prefs, profile.dir, backend);
        EXPECT_TRUE(store) << store.error();
        return store ? std::move(*store) : nullptr;
    }

    // Folds two levels into one: an error is recorded as a test failure, while "nothing stored"
    // returns nullopt without one. EXPECT_FALSE(LoadOk(...)) therefore passes only when the load
    // worked and found nothing.
    static std::optional<LoadedSecret> LoadOk(SecretStore& store) {
        auto loaded = store.Load(kKey);
        EXPECT_TRUE(loaded) << loaded.error();
        return loaded ? *loaded : std::nullopt;
    }

    static inline TestSessionBus* bus = nullptr;
    static inline BusEnvironment* env = nullptr;
    static inline std::string skipReason;
};

TEST_F(SecretServiceStore, ValuesLiveInTheServiceAndThePreferencesHoldOnlyAMarker) {
    SecretTestProfile profile;
    {
        auto store = Open(profile, SecretBackend::Auto);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->where(), "the desktop's secret service");
        ASSERT_TRUE(store->Save(kKey, kSecret, "account password"));
    }
    EXPECT_EQ(profile.prefs->GetString(kKey), SecretStore::kServiceMarker);
    // No key file means nothing was sealed in the profile on the way, even with the backend left
    // to Auto.
    EXPECT_FALSE(fs::exists(fs::path(profile.dir) / SecretStore::kKeyFileName));
    for (const auto& entry : fs::directory_iterator(profile.dir)) {
        EXPECT_EQ(FileBytes(entry.path()).find(kSecret), std::string::npos) << entry.path();
    }

    profile.Reopen();
    auto store = Open(profile);
    ASSERT_TRUE(store);
    auto loaded = LoadOk(*store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value, kSecret);
    EXPECT_FALSE(loaded->needsSave());

    ASSERT_TRUE(store->Save(kKey, "second"));
    loaded = LoadOk(*store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value, "second");

    ASSERT_TRUE(store->Delete(kKey));
    // The second argument is what GetString returns for an absent key, so "gone" shows that the
    // marker itself was removed, not just emptied.
    EXPECT_EQ(profile.prefs->GetString(kKey, "gone"), "gone");
    EXPECT_FALSE(LoadOk(*store));
    // Looks into the service directly, past the store. The folder must be given in its canonical
    // form, the one the store files its items under; with another spelling Find would come back
    // empty whether or not Delete had worked.
    auto keyring = SecretServiceKeyring::Open(fs::canonical(profile.dir).string(), {});
    ASSERT_TRUE(keyring) << keyring.error();
    auto left = (*keyring)->Find(kKey);
    ASSERT_TRUE(left) << left.error();
    EXPECT_FALSE(left->has_value()) << "Delete leaves the item in the service";
}

// The profile folder is one of the item's attributes: two profiles' values under one key name
// stay apart, and deleting one leaves the other.
TEST_F(SecretServiceStore, TwoProfilesDoNotShareASecret) {
    SecretTestProfile a, b;
    auto storeA = Open(a);
    auto storeB = Open(b);
    ASSERT_TRUE(storeA && storeB);
    ASSERT_TRUE(storeA->Save(kKey, "secret of a"));
    ASSERT_TRUE(storeB->Save(kKey, "secret of b"));
    // Both loads come after both saves, so a second save that overwrote the first would show up as
    // "secret of b" in profile a.
    auto loadedA = LoadOk(*storeA);
    auto loadedB = LoadOk(*storeB);
    ASSERT_TRUE(loadedA && loadedB);
    EXPECT_EQ(loadedA->value, "secret of a");
    EXPECT_EQ(loadedB->value, "secret of b");
    ASSERT_TRUE(storeA->Delete(kKey));
    loadedB = LoadOk(*storeB);
    ASSERT_TRUE(loadedB);
    EXPECT_EQ(loadedB->value, "secret of b");
}

// A value an earlier version left in the clear, and one a run without the service sealed in the
// profile, are read and flagged; Save moves them into the service and leaves only the marker.
TEST_F(SecretServiceStore, EarlierCopiesAreReadFlaggedAndMovedIntoTheService) {
    struct Case {
        const char* name;
        LoadedSecret::From from;
    };
    for (const Case& c : {Case{"clear", LoadedSecret::From::Clear}, Case{"sealed in the profile", LoadedSecret::From::Profile}}) {
        SCOPED_TRACE(c.name);
        SecretTestProfile profile;
        if (c.from == LoadedSecret::From::Clear) {
            ASSERT_EQ(profile.prefs->SetString(kKey, kSecret), WriteStatus::Ok);
        } else {
            // A store of the File backend writes the sealed form, and the service store opened
            // below on the same preferences has to read it.
            auto file = Open(profile, SecretBackend::File);
            ASSERT_TRUE(file && file->Save(kKey, kSecret));
        }
        auto store = Open(profile);
        ASSERT_TRUE(store);
        auto loaded = LoadOk(*store);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->value, kSecret);
        EXPECT_EQ(loaded->from, c.from);
        EXPECT_TRUE(loaded->needsSave());

        // Saving the value just loaded is the whole move: the same preferences key changes from
        // the old copy to the marker, and the next load no longer asks for a save.
        ASSERT_TRUE(store->Save(kKey, loaded->value));
        EXPECT_EQ(profile.prefs->GetString(kKey), SecretStore::kServiceMarker);
        loaded = LoadOk(*store);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->value, kSecret);
        EXPECT_FALSE(loaded->needsSave());
    }
}

// The marker says the service has the value: when it no longer does (removed by the player in
// the keyring's manager), that is an error, not "nothing stored". So is a run that keeps secrets
// in the profile meeting the marker.
TEST_F(SecretServiceStore, AValueTheServiceLostOrDoesNotServeIsAnError) {
    SecretTestProfile profile;
    auto store = Open(profile);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Save(kKey, kSecret));

    // A second store on the same preferences, but without the service: it meets the marker and has
    // no value of its own to return.
    auto file = Open(profile, SecretBackend::File);
    ASSERT_TRUE(file);
    auto elsewhere = file->Load(kKey);
    ASSERT_FALSE(elsewhere);
    EXPECT_NE(elsewhere.error().find("secret service"), std::string::npos) << elsewhere.error();

    auto keyring = SecretServiceKeyring::Open(fs::canonical(profile.dir).string(), {});
    ASSERT_TRUE(keyring) << keyring.error();
    // Removing the item through the keyring rather than through store->Delete leaves the marker in
    // the preferences, which is the mismatch the next load must report.
    ASSERT_TRUE((*keyring)->Remove(kKey));
    auto lost = store->Load(kKey);
    ASSERT_FALSE(lost);
    EXPECT_NE(lost.error().find("no longer holds"), std::string::npos) << lost.error();
}
