// velbrook-save: inspect, edit, back up and restore the saved player record.
//
// Exit status: 0 done, 1 bad input or a failed read/write (one line on stderr), 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "records/LocalDataCreater.h"
#include "records/RecordFormat.h"
#include "records/RecordJson.h"
#include "engine/services/PreferencesStore.h"

namespace {

using Velbrook::LocalDataCreater;

constexpr const char* kOverview =
    "usage: velbrook-save COMMAND [OPTIONS] [FILE|-]\n"
    "\n"
    "Commands:\n"
    "  decode   a stored save value (Base64 text) -> the record as canonical JSON\n"
    "  encode   the record as JSON -> a stored save value\n"
    "  get      print the save of a profile (JSON, or the stored text with --raw)\n"
    "  put      replace the save of a profile (from JSON, or stored text with --raw)\n"
    "\n"
    "Run 'velbrook-save COMMAND --help' for the options of a command.\n";

constexpr const char* kKeyOptions =
    "  --password TEXT   the record password, if the installation set another\n"
    "  --salt TEXT       the record salt, if the installation set another\n";

constexpr const char* kProfileOptions =
    "  --data-dir DIR    the profile's data folder (default $XDG_DATA_HOME/velbrook/default)\n"
    "  --key K           the preferences key (default savedata)\n"
    "  --raw             the stored Base64 text as it is, for backup and restore\n";

std::string Help(const std::string& command) {
    std::ostringstream o;
    if (command == "decode") {
        o << "usage: velbrook-save decode [OPTIONS] [FILE|-]\n\n"
             "Reads a stored save value (Base64 text) from FILE or standard input and prints the\n"
             "record as canonical JSON: one line, keys sorted, every member shown.\n\nOptions:\n"
          << kKeyOptions;
    } else if (command == "encode") {
        o << "usage: velbrook-save encode [OPTIONS] [FILE|-]\n\n"
             "Reads a record as JSON from FILE or standard input (canonical JSON, or the test-case\n"
             "form with capacities, shared strings and rows) and prints the stored save value,\n"
             "with no line break after it.\n\nOptions:\n"
          << kKeyOptions;
    } else if (command == "get") {
        o << "usage: velbrook-save get [OPTIONS]\n\n"
             "Prints the save stored in a profile as canonical JSON, or with --raw the stored text\n"
             "exactly as it is (no line break added): 'get --raw > backup.txt' is a backup.\n\nOptions:\n"
          << kProfileOptions << kKeyOptions;
    } else if (command == "put") {
        o << "usage: velbrook-save put [OPTIONS] [FILE|-]\n\n"
             "Replaces the save stored in a profile by the record read as JSON from FILE or\n"
             "standard input, or with --raw by the stored text as it is (white space at its end\n"
             "dropped): 'put --raw backup.txt' restores a backup. Close the game first: it\n"
             "overwrites the save whenever it saves.\n\nOptions:\n"
          << kProfileOptions << kKeyOptions;
    }
    return o.str();
}

struct Options {
    std::string command;
    std::optional<std::string> dataDir;
    std::string key = "savedata";
    bool raw = false;
    bool help = false;
    std::string input = "-";
    LocalDataCreater::Settings settings;
};

struct UsageError {
    std::string message;
};
struct InputError {
    std::string message;
};

Options Parse(int argc, char** argv) {
    Options o;
    if (argc < 2) throw UsageError{"no command"};
    o.command = argv[1];
    if (o.command == "--help" || o.command == "-h" || o.command == "help") {
        o.help = true;
        o.command.clear();
        return o;
    }
    if (o.command != "decode" && o.command != "encode" && o.command != "get" && o.command != "put")
        throw UsageError{"unknown command '" + o.command + "'"};
    bool profile = o.command == "get" || o.command == "put";
    bool takesFile = o.command != "get";
    bool haveFile = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError{a + " needs a value"};
            return argv[++i];
        };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--password") o.settings.password = value();
        else if (a == "--salt") o.settings.salt = value();
        else if (profile && a == "--data-dir") o.dataDir = value();
        else if (profile && a == "--key") o.key = value();
        else if (profile && a == "--raw") o.raw = true;
        else if (a.size() > 1 && a[0] == '-') throw UsageError{"unknown option " + a};
        else if (takesFile && !haveFile) {
            o.input = a;
            haveFile = true;
        } else {
            throw UsageError{"unexpected argument " + a};
        }
    }
    return o;
}

std::string ReadInput(const std::string& path) {
    if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError{"cannot read " + path};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) throw InputError{"cannot write the output"};
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/velbrook/default";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/velbrook/default";
    throw UsageError{"no --data-dir and neither XDG_DATA_HOME nor HOME is set"};
}

std::string Decode(LocalDataCreater& store, std::string_view stored) {
    auto plain = store.Decode(stored);
    if (!plain) throw InputError{plain.error()};
    auto record = Velbrook::RecordFormat::Deserialize<Velbrook::PlayerData>(*plain);
    if (!record) throw InputError{record.error()};
    return Velbrook::ToCanonicalJson(**record);
}

Velbrook::RecordFormat::AnyRecord ParseJson(const std::string& json) {
    auto record = Velbrook::ParseRecordJson(json);
    if (!record) throw InputError{record.error()};
    return std::move(*record);
}

int Run(const Options& o) {
    if (o.command == "decode" || o.command == "encode") {
        auto prefs = Engine::NewMemoryPreferences();
        LocalDataCreater store(*prefs, o.settings);
        std::string input = ReadInput(o.input);
        if (o.command == "decode") Write(Decode(store, input));
        else Write(store.Encode(Velbrook::RecordFormat::Serialize(ParseJson(input)).whole));
        return 0;
    }
    auto opened = Engine::OpenSqlitePreferences(o.dataDir ? *o.dataDir : DefaultDataDir());
    if (!opened) throw InputError{opened.error()};
    Engine::PreferencesStore& prefs = **opened;
    LocalDataCreater store(prefs, o.settings);
    if (o.command == "get") {
        if (!prefs.HasKey(o.key)) throw InputError{"no value under the key \"" + o.key + "\""};
        std::string stored = prefs.GetString(o.key, "");
        if (o.raw) Write(stored);
        else if (stored.empty()) throw InputError{"the value under \"" + o.key + "\" is empty (nothing saved)"};
        else Write(Decode(store, stored));
        return 0;
    }
    std::string input = ReadInput(o.input);
    bool stored;
    if (o.raw) {
        while (!input.empty() && (input.back() == '\n' || input.back() == '\r' || input.back() == ' ' || input.back() == '\t'))
            input.pop_back();
        stored = store.Store(o.key, input);
    } else {
        auto record = ParseJson(input);
        auto* player = std::get_if<std::shared_ptr<Velbrook::PlayerData>>(&record);
        if (!player) throw InputError{"a save must be a PlayerData record"};
        stored = store.Save(o.key, **player);
    }
    if (!stored) throw InputError{"the store refused the write: " + prefs.refusal()};
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options o = Parse(argc, argv);
        if (o.help) {
            std::fputs(o.command.empty() ? kOverview : Help(o.command).c_str(), stdout);
            return 0;
        }
        return Run(o);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velbrook-save: %s\n%s", e.message.c_str(), kOverview);
        return 2;
    } catch (const InputError& e) {
        std::fprintf(stderr, "velbrook-save: %s\n", e.message.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "velbrook-save: out of memory\n");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velbrook-save: %s\n", e.what());
        return 1;
    }
}
