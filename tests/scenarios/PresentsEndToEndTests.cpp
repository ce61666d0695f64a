// Two players on one machine exchange a present through the real program, once with the server
// inside the game over the user's shared database (the default of the window, asked for here
// with --backend local) and once through a real velbrook-server process: A sends a standing
// decoration with an empty message, B's next fetch places it at the first marker with A's name,
// B's first opening pays 1000 and counts a read, the second counts another and pays nothing, and
// A's sent-presents page shows the two reads and pays 200 for them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;

namespace {

// What one run of the program left behind. `status` stays -1 unless the process exited by itself,
// so a failed start or a death by signal can't pass for exit code 0. `dumps` follows the order of
// the script's dump steps, which is why callers index it by position; `raw` is standard output
// followed by standard error, for failure messages.
struct Output {
    int status = -1;
    std::vector<json> dumps;
    std::string raw;
};

// One run of the program on `profile`, with the script's lines; `env` goes before the command.
Output Play(const std::string& env, const std::string& profile, const std::string& backend,
            const std::vector<std::string>& lines) {
    // The script and the .err file lie beside the profile folder, not in it, so the parent folder
    // must exist already. For B that holds because PutPoints(a) runs first and creates
    // root/velbrook on the way to A's profile.
    const std::string script = profile + ".jsonl";
    {
        // The inner scope closes the stream, so the whole script is on disk before the program
        // starts.
        std::ofstream out(script);
        for (const auto& l : lines) out << l << "\n";
    }
    // popen catches standard output alone, so standard error goes to a file and can't mix with the
    // JSON lines. Nothing is quoted for the shell: the paths must hold no spaces or shell
    // characters.
    const std::string cmd = env + " " + VELBROOK_BINARY + " --headless --scene game_01 --data-dir " + profile + " " + backend +
                            " --script " + script + " 2>" + profile + ".err";
    Output r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 65536> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.raw.append(buf.data(), n);
    // The loop above reads to end of file first; a child with much output would otherwise block on
    // a full pipe while pclose waits for it.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Each line of standard output must be one JSON value, as json::parse throws on anything else,
    // an empty line included. A last line without a newline is still taken: `end` is npos, substr
    // clamps the huge length to the end of the text, and `start` moves to the size, which ends the
    // loop.
    for (size_t start = 0; start < r.raw.size();) {
        const size_t end = r.raw.find('\n', start);
        r.dumps.push_back(json::parse(r.raw.substr(start, end - start)));
        start = end == std::string::npos ? r.raw.size() : end + 1;
    }
    // Standard error joins `raw` only after the split above, or its lines would be parsed as
    // dumps.
    std::ifstream err(profile + ".err");
    r.raw += std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return r;
}

// The UI element whose path ends with `tail` in a {"ui":[...]} dump.
std::optional<json> Ui(const json& dump, const std::string& tail) {
    // The first match in the dump's order wins. The tail is compared by characters, not by whole
    // path segments, so "read_num" would also match an element named "xread_num"; give enough of
    // the path to be unique. The element is returned as a copy and doesn't depend on the dump's
    // lifetime.
    for (const json& e : dump["ui"]) {
        const std::string path = e["path"];
        if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return e;
    }
    return std::nullopt;
}

// A save with points enough to buy a bench (1000).
void PutPoints(const std::string& profile) {
    std::filesystem::create_directories(profile);
    // The 2000 under materialMasterID 1 are the points. The nested braces there make an array
    // holding one object, not a bare object.
    json record = {{"bagData", json::array()}, {"decoData", json::array()}, {"gachaCount", 0}, {"gachaTime", 0},
                   {"getData", json::array()}, {"itemData", json::array()},
                   {"materialData", {{{"materialMasterID", 1}, {"num", 2000}}}}, {"openCount", 0}, {"saveTime", 0},
                   {"campData", json::array()}};
    for (int id : {1, 2, 3})
        record["campData"].push_back({{"editRotate", 0}, {"editX", 0}, {"editY", 0}, {"level", 1}, {"uniqueID", id}});
    // The temporary stream is destroyed at the end of this statement, so the file is complete when
    // the save tool reads it.
    std::ofstream(profile + ".json") << record.dump();
    ASSERT_EQ(std::system((std::string(VELBROOK_SAVE_TOOL) + " put --data-dir " + profile + " " + profile + ".json").c_str()), 0);
}

const char* const kNamed = R"({"op":"pref","key":"TUTORIAL_KEY","int":1})";

// Plays the exchange as four separate runs: A sends, B reads twice, A looks at the page, A
// collects. Nothing is kept in memory between them; what carries over lies in the two profiles and
// the backend, so the order matters and `root` must start out empty. It returns void because the
// ASSERT macros need that.
void Exchange(const std::string& env, const std::string& root, const std::string& backend) {
    const std::string a = root + "/velbrook/aki", b = root + "/velbrook/bo";
    PutPoints(a);
    // A buys the ランタン (id 2) and sends it with an empty message.
    Output sent = Play(env, a, backend,
                       {kNamed, R"({"op":"pref","key":"PLAYER_NAME_KEY","string":"Aki"})", R"({"op":"frames","n":2})",
                        R"({"op":"drain","s":10})", R"({"op":"click","path":"drawer/menuButton"})", R"({"op":"frames","n":30})",
                        R"({"op":"click","path":"menuContent/campButton"})", R"({"op":"frames","n":30})",
                        R"({"op":"click","path":"tabs/decoButtorn"})", R"({"op":"frames","n":30})",
                        R"({"op":"click","path":"Deco2/button/level"})", R"({"op":"frames","n":30})",
                        R"({"op":"click","path":"campEditMenu/editPresent"})", R"({"op":"frames","n":2})",
                        R"({"op":"drain","s":10})", R"({"op":"frames","n":40})", R"({"op":"dump","what":"ui"})",
                        R"({"op":"click","path":"panel/sendButton"})", R"({"op":"frames","n":2})",
                        R"({"op":"drain","s":10})", R"({"op":"dump","what":"deco"})"});
    ASSERT_EQ(sent.status, 0) << sent.raw;
    // The count is checked before any indexing: here dump 0 is the screen before sending and dump
    // 1 the decorations after it.
    ASSERT_EQ(sent.dumps.size(), 2u) << sent.raw;
    auto input = Ui(sent.dumps[0], "SendMenu/windowObj/panel/inputField/text");
    auto placeholder = Ui(sent.dumps[0], "SendMenu/windowObj/panel/inputField/defaultText");
    ASSERT_TRUE(input && placeholder) << sent.raw;
    EXPECT_EQ((*input)["text"], "");
    // An empty message is sent as the placeholder's text.
    const std::string message = (*placeholder)["text"];
    // Without this, the comparison with B's copy further down would also hold for two empty texts.
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(sent.dumps[1]["deco"]["standing"].size(), 1u) << "sending keeps the decoration standing";

    // B fetches it, opens it twice (more than a second apart in real time) and gains 1000 once.
    Output read = Play(env, b, backend,
                       {kNamed, R"({"op":"pref","key":"PLAYER_NAME_KEY","string":"Bo"})", R"({"op":"frames","n":2})",
                        R"({"op":"drain","s":10})", R"({"op":"seconds","s":1.1})", R"({"op":"drain","s":10})",
                        R"({"op":"dump","what":"presents"})", R"({"op":"dump","what":"points"})",
                        R"({"op":"click","path":"PresentLabels/label0"})", R"({"op":"frames","n":2})", R"({"op":"drain","s":10})",
                        R"({"op":"dump","what":"points"})", R"({"op":"click","path":"MessageMenu/windowObj/card/backButton"})",
                        R"({"op":"frames","n":40})", R"({"op":"sleep","s":1.2})",
                        R"({"op":"click","path":"PresentLabels/label0"})", R"({"op":"frames","n":2})", R"({"op":"drain","s":10})",
                        R"({"op":"dump","what":"points"})", R"({"op":"dump","what":"presents"})"});
    ASSERT_EQ(read.status, 0) << read.raw;
    ASSERT_EQ(read.dumps.size(), 5u) << read.raw;
    const json& placed = read.dumps[0]["presents"];
    ASSERT_EQ(placed.size(), 1u) << "only A's present: B's own are never fetched " << read.raw;
    EXPECT_EQ(placed[0]["PlayerName"], "Aki");
    EXPECT_EQ(placed[0]["DecoId"], 2);
    EXPECT_EQ(placed[0]["Message"], message);
    EXPECT_EQ(placed[0]["label"], true) << "the first marker lies inside the first reach";
    // B's profile gets no PutPoints, so the test relies on differences and not on a known total.
    // With a start of 0, the dumps after the first and second openings must both say 1000.
    const int before = read.dumps[1]["points"];
    EXPECT_EQ(read.dumps[2]["points"].get<int>(), before + 1000) << "the first opening pays";
    EXPECT_EQ(read.dumps[3]["points"].get<int>(), before + 1000) << "the second pays nothing";
    // B's own copy says 1 after two openings, unlike the count on A's page, which reaches 2.
    EXPECT_EQ(read.dumps[4]["presents"][0]["Read"], 1);

    // A's page shows the two reads; collecting pays 100 a read.
    Output paid = Play(env, a, backend,
                       {R"({"op":"frames","n":2})", R"({"op":"drain","s":10})", R"({"op":"click","path":"drawer/menuButton"})",
                        R"({"op":"frames","n":30})", R"({"op":"click","path":"menuContent/campButton"})",
                        R"({"op":"frames","n":30})", R"({"op":"click","path":"tabs/sendButton"})", R"({"op":"frames","n":2})",
                        R"({"op":"drain","s":10})", R"({"op":"frames","n":30})", R"({"op":"dump","what":"ui"})",
                        R"({"op":"dump","what":"points"})"});
    ASSERT_EQ(paid.status, 0) << paid.raw;
    ASSERT_EQ(paid.dumps.size(), 2u) << paid.raw;
    auto reads = Ui(paid.dumps[0], "read_num");
    ASSERT_TRUE(reads) << paid.raw;
    EXPECT_EQ((*reads)["text"], "2");
    auto collect = Ui(paid.dumps[0], "read_button");
    ASSERT_TRUE(collect) << "two unpaid reads: the collect button shows";
    // The full path from the dump, not just its tail, goes into the next run's click, so that the
    // click names this very row.
    const std::string rowPath = (*collect)["path"];
    // Taken with the page open and nothing collected yet: the baseline for the 2 x 100 = 200
    // points checked after the next run.
    const int points = paid.dumps[1]["points"];
    // A new process starts at the game scene, so the way to the page is walked again. The click
    // step is built through json so that the path is escaped properly. The dumps come in the other
    // order this time: points first, then the screen.
    Output collected = Play(env, a, backend,
                            {R"({"op":"frames","n":2})", R"({"op":"drain","s":10})", R"({"op":"click","path":"drawer/menuButton"})",
                             R"({"op":"frames","n":30})", R"({"op":"click","path":"menuContent/campButton"})",
                             R"({"op":"frames","n":30})", R"({"op":"click","path":"tabs/sendButton"})",
                             R"({"op":"frames","n":2})", R"({"op":"drain","s":10})", R"({"op":"frames","n":30})",
                             json({{"op", "click"}, {"path", rowPath}}).dump(), R"({"op":"frames","n":2})",
                             R"({"op":"drain","s":10})", R"({"op":"frames","n":2})", R"({"op":"drain","s":10})",
                             R"({"op":"frames","n":30})", R"({"op":"dump","what":"points"})", R"({"op":"dump","what":"ui"})"});
    ASSERT_EQ(collected.status, 0) << collected.raw;
    ASSERT_EQ(collected.dumps.size(), 2u) << collected.raw;
    EXPECT_EQ(collected.dumps[0]["points"].get<int>(), points + 200);
    EXPECT_TRUE(Ui(collected.dumps[1], "no_read_icon")) << "all reads paid: PointCount is 2 now";
}

// The process id keeps test processes running at once apart, and `what` separates the tests within
// one. Removing the folder first clears leftovers from an earlier process that had the same id.
std::string TempRoot(const char* what) {
    auto root = std::filesystem::temp_directory_path() / ("velbrook-e2e-" + std::string(what) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root.string();
}

}  // namespace

TEST(PresentsEndToEnd, TwoProfilesOfOneUserExchangeAPresentThroughTheServerInsideTheGame) {
    const std::string root = TempRoot("local");
    // With XDG_DATA_HOME at `root`, the game's shared data folder is root/velbrook, the one that
    // holds both profiles; the database is looked for there below.
    Exchange("XDG_DATA_HOME=" + root + " VELBROOK_SECRET_STORE=file", root, "--backend local");
    EXPECT_TRUE(std::filesystem::exists(root + "/velbrook/backend.sqlite")) << "one database shared by the profiles";
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(PresentsEndToEnd, TwoPlayersExchangeAPresentThroughAVelbrookServer) {
    const std::string root = TempRoot("server");
    const std::string log = root + "/server.out";
    // Port 0 lets the system pick a free port, so the address has to be read from the log. `echo
    // $!` prints the background server's process id, the only text on the pipe: the server's own
    // output goes to the log, so it doesn't hold the pipe open either.
    const std::string cmd = std::string(VELBROOK_SERVER) + " --listen 127.0.0.1:0 --db sqlite:" + root +
                            "/shared.sqlite --app-id e2e-app --rest-key e2e-key --quiet >" + log + " 2>&1 & echo $!";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int pid = 0;
    ASSERT_EQ(fscanf(p, "%d", &pid), 1);
    pclose(p);
    std::string url;
    // Waits up to about 5 seconds (500 x 10 ms), opening the log afresh each time. The address
    // counts only once its newline is there, or a half-written line could give a cut-off port. The
    // 13 is the length of "listening on ".
    for (int i = 0; i < 500 && url.empty(); ++i) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("listening on ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            url = text.substr(at + 13, text.find('\n', at) - at - 13);
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(url.empty()) << "velbrook-server did not start";
    // The application id and key must equal those given to the server above.
    Exchange("XDG_DATA_HOME=" + root + " VELBROOK_SECRET_STORE=file VELBROOK_APP_ID=e2e-app VELBROOK_REST_KEY=e2e-key", root,
             "--backend " + url);
    // The server is the shell's child, not ours: wait for it to be gone before its files go.
    kill(pid, SIGTERM);
    // Signal 0 delivers nothing and only asks whether the process still exists; waitpid would work
    // for our own children alone. The wait gives up after about 10 seconds.
    for (int i = 0; i < 1000 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(root + "/velbrook/backend.sqlite")) << "the shared server, not the game's own";
    // The error_code overload keeps a failed cleanup from throwing and failing the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
