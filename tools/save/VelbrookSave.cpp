// velbrook-save: inspect, edit, back up and restore the saved player record.
//
// Exit status: 0 done, 1 bad input or a failed read/write (one line on stderr), 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "engine/core/CommandLine.h"
#include "engine/services/PreferencesStore.h"
#include "engine/services/ProfileFolder.h"
#include "engine/services/ProfileLock.h"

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
    "Options:\n"
    "  -h, --help        show this text and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Run 'velbrook-save COMMAND --help' for the options of a command.\n"
    "\n"
    "Options take their value as --opt=VALUE or --opt VALUE; -- ends the options.\n"
    "Exit status: 0 done, 1 bad input or a failed read or write, 2 bad usage.\n";

constexpr const char* kKeyOptions =
    "  --password TEXT   the record password, if the installation set another\n"
    "  --salt TEXT       the record salt, if the installation set another\n"
    "  -h, --help        show this text and exit\n";

constexpr const char* kProfileOptions =
    "  --data-dir DIR    the profile's data folder (default $XDG_DATA_HOME/velbrook/default,\n"
    "                    ~/.local/share/velbrook/default when that is unset or relative)\n"
    "  --key K           the preferences key (default savedata)\n"
    "  --raw             the stored Base64 text as it is, for backup and restore\n";

// Callers pass a name that IsCommand accepts. Any other name, the empty one included, gives an
// empty string, which is why main prints kOverview itself when there is no command.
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
             "exactly as it is (no line break added): 'get --raw > backup.txt' is a backup.\n"
             "Reading creates nothing (a missing profile is an error) and works while the game\n"
             "runs: it shows what the game last saved.\n\nOptions:\n"
          << kProfileOptions << kKeyOptions;
    } else if (command == "put") {
        o << "usage: velbrook-save put [OPTIONS] [FILE|-]\n\n"
             "Replaces the save stored in a profile by the record read as JSON from FILE or\n"
             "standard input, or with --raw by the stored text as it is (white space at its end\n"
             "dropped): 'put --raw backup.txt' restores a backup. Creates the profile if it is\n"
             "missing. Refused while a game runs on the profile (it would overwrite the save at\n"
             "its next save): close the game first.\n\nOptions:\n"
          << kProfileOptions << kKeyOptions;
    }
    return o.str();
}

// The defaults are what a bare command runs with. An unset dataDir makes ProfileFolder look up the
// standard folder, and input "-" makes ReadInput take standard input.
struct Options {
    std::string command;
    std::optional<std::string> dataDir;
    std::string key = "savedata";
    bool raw = false;
    bool help = false;
    bool version = false;
    std::string input = "-";
    LocalDataCreater::Settings settings;
};

// Bad usage: exit 2, with the line that points at the right --help.
struct UsageError {
    std::string message;
    std::string helpFor;  // "velbrook-save" or "velbrook-save COMMAND"
};
// Thrown for failures met after the arguments were accepted. main prints the message on one line
// and exits with 1.
struct InputError {
    std::string message;
};

bool IsCommand(const std::string& s) { return s == "decode" || s == "encode" || s == "get" || s == "put"; }

// Works in two stages: the first argument decides which options exist, then the rest is parsed
// against that command's list. Nothing is read or opened here, so a UsageError leaves no trace on
// disk.
Options Parse(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    const std::string program = "velbrook-save";
    // Before the command only --help and --version: every other option belongs to a command.
    if (args.empty() || (args[0].size() > 1 && args[0][0] == '-')) {
        // A lone "-" does not come this way, since the test above wants at least two characters;
        // it falls through and is refused as an unknown command.
        static constexpr Engine::OptionSpec kTop[] = {{.name = "help", .shortName = 'h'}, {.name = "version"}};
        auto parsed = Engine::CommandLine::Parse(args, kTop);
        if (!parsed) throw UsageError{parsed.error(), program};
        // Whatever is not help counts as version, which holds only as long as kTop has just these
        // two entries.
        for (const auto& option : parsed->options) (option.name == "help" ? o.help : o.version) = true;
        // An empty command line ends here with "no command given", while "--version get" passes
        // this test and is refused by the next one because of its operand.
        if (!o.help && !o.version) throw UsageError{"no command given", program};
        if (!parsed->operands.empty()) throw UsageError{"the command comes first, before any option", program};
        return o;
    }
    o.command = args[0];
    // The word "help" is not in IsCommand, so it must be caught before that check. Clearing the
    // command makes main print the general text, and arguments after it are ignored: "help get"
    // shows the same as "help".
    if (o.command == "help") {
        o.help = true;
        o.command.clear();
        return o;
    }
    if (!IsCommand(o.command)) throw UsageError{"unknown command '" + o.command + "'", program};
    const std::string helpFor = program + " " + o.command;
    const bool profile = o.command == "get" || o.command == "put";
    std::vector<Engine::OptionSpec> specs = {{.name = "help", .shortName = 'h'},
                                             {.name = "version"},
                                             {.name = "password", .takesValue = true},
                                             {.name = "salt", .takesValue = true}};
    // These are added only for the commands that open a profile. A new profile option needs an
    // entry here and a branch in the loop below.
    if (profile) {
        specs.push_back({.name = "data-dir", .takesValue = true});
        specs.push_back({.name = "key", .takesValue = true});
        specs.push_back({.name = "raw"});
    }
    auto parsed = Engine::CommandLine::Parse(std::vector<std::string>(args.begin() + 1, args.end()), specs);
    if (!parsed) throw UsageError{parsed.error(), helpFor};
    // The order of the branches matters. Password and salt are taken before the empty-value test
    // and so may be empty, while data-dir and key come after it and may not. A new flag without a
    // value must also go before that test. When an option is repeated, the last value wins.
    for (const auto& [name, value] : parsed->options) {
        if (name == "help") o.help = true;
        else if (name == "version") o.version = true;
        else if (name == "password") o.settings.password = value;
        else if (name == "salt") o.settings.salt = value;
        else if (name == "raw") o.raw = true;
        else if (value.empty()) throw UsageError{"option '--" + name + "' needs a non-empty value", helpFor};
        else if (name == "data-dir") o.dataDir = value;
        else if (name == "key") o.key = value;
    }
    // The limit doubles as the index of the first surplus operand: "decode a b" has a limit of 1
    // and two operands, so operands[1], "b", is named. For get the limit is 0 and operands[0] is
    // named. This runs even when --help was given.
    const size_t files = o.command == "get" ? 0 : 1;
    if (parsed->operands.size() > files) throw UsageError{"unexpected argument '" + parsed->operands[files] + "'", helpFor};
    if (!parsed->operands.empty()) o.input = parsed->operands[0];
    return o;
}

// Reads to the end of the input and returns the bytes as one string. A file really named "-" has
// to be given as "./-".
std::string ReadInput(const std::string& path) {
    if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError{"cannot read " + path};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds no line break, so that raw output matches the stored text. The explicit flush makes a
// failure to push out the buffered rest show up here, as an InputError, instead of after main has
// returned 0.
void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) throw InputError{"cannot write the output"};
}

// A folder given with --data-dir is taken as it is, without a look at whether it exists; get and
// put find that out when they open or create it.
std::string ProfileFolder(const Options& o) {
    if (o.dataDir) return *o.dataDir;
    auto found = Engine::DefaultProfileFolder();
    if (!found) throw InputError{found.error()};
    return *found;
}

// Undoes the two layers of a save in turn: the stored text becomes the serialized record, and that
// becomes a PlayerData. A failure in either step throws, so no partial JSON is returned.
std::string Decode(LocalDataCreater& store, std::string_view stored) {
    auto plain = store.Decode(stored);
    if (!plain) throw InputError{plain.error()};
    auto record = Velbrook::RecordFormat::Deserialize<Velbrook::PlayerData>(*plain);
    if (!record) throw InputError{record.error()};
    return Velbrook::ToCanonicalJson(**record);
}

// The result can hold any of the record types, so a caller that needs a certain one must check it:
// put insists on PlayerData, encode serializes whatever was parsed.
Velbrook::RecordFormat::AnyRecord ParseJson(const std::string& json) {
    auto record = Velbrook::ParseRecordJson(json);
    if (!record) throw InputError{record.error()};
    return std::move(*record);
}

int Run(const Options& o) {
    if (o.command == "decode" || o.command == "encode") {
        // LocalDataCreater wants a preferences store even when only its encoding is used. One in
        // memory keeps decode and encode away from every profile.
        auto prefs = Engine::NewMemoryPreferences();
        LocalDataCreater store(*prefs, o.settings);
        std::string input = ReadInput(o.input);
        if (o.command == "decode") Write(Decode(store, input));
        else Write(store.Encode(Velbrook::RecordFormat::Serialize(ParseJson(input)).whole));
        return 0;
    }
    const std::string folder = ProfileFolder(o);
    if (o.command == "get") {
        // Reading creates nothing, and works beside a running game.
        auto opened = Engine::OpenSqlitePreferencesReadOnly(folder);
        if (!opened) throw InputError{opened.error()};
        // This refers into the store that opened owns, so opened has to stay alive as long as
        // prefs and the LocalDataCreater built on it are in use.
        Engine::PreferencesStore& prefs = **opened;
        LocalDataCreater store(prefs, o.settings);
        // A store that cannot be read is an error, never an empty save: a backup taken from it
        // would hold nothing.
        auto read = prefs.ReadString(o.key);
        // Three outcomes are kept apart: the read itself failed, the read worked but the key has
        // no value, or there is a value, which may still be the empty string.
        if (!read) throw InputError{read.error()};
        if (!*read) throw InputError{"no value under the key \"" + o.key + "\""};
        const std::string& stored = **read;
        // With --raw an empty value is printed as zero bytes and counts as done; as JSON it is
        // refused, since there is no record to show.
        if (o.raw) Write(stored);
        else if (stored.empty()) throw InputError{"the value under \"" + o.key + "\" is empty (nothing saved)"};
        else Write(Decode(store, stored));
        return 0;
    }
    // The input is read and checked before the profile is touched: bad input changes nothing.
    std::string input = ReadInput(o.input);
    // Stays empty with --raw and is filled otherwise; the write at the end relies on this pairing.
    std::optional<Velbrook::RecordFormat::AnyRecord> record;
    if (o.raw) {
        // Drops the line break that an editor or shell may have put after the text: "QUJD\r\n"
        // becomes "QUJD". White space further inside is left alone.
        while (!input.empty() && (input.back() == '\n' || input.back() == '\r' || input.back() == ' ' || input.back() == '\t'))
            input.pop_back();
    } else {
        record = ParseJson(input);
        // get_if gives null when the record is of another type. Refusing it here comes before any
        // folder is made, and it means the std::get further down cannot throw.
        if (!std::get_if<std::shared_ptr<Velbrook::PlayerData>>(&*record)) throw InputError{"a save must be a PlayerData record"};
    }
    // A new profile may be written (a restore onto a fresh machine).
    std::error_code ec;
    // Makes missing parent folders too, and an existing folder is no error. The folder must be
    // there before the lock is taken on it, and it stays behind if a later step fails.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw InputError{"cannot create the profile folder " + folder + ": " + ec.message()};
    // Held until the write is done: a game running on the profile would overwrite the save at its
    // next save, and one started meanwhile would read it half-way.
    auto lock = Engine::ProfileLock::Take(folder);
    if (!lock) throw InputError{lock.error() + ": close the game first, it overwrites the save whenever it saves"};
    // Opened after the lock and declared after it. Locals are destroyed in reverse order, so on
    // every way out, exceptions included, the store goes first and the lock last.
    auto opened = Engine::OpenSqlitePreferences(folder);
    if (!opened) throw InputError{opened.error()};
    Engine::PreferencesStore& prefs = **opened;
    LocalDataCreater store(prefs, o.settings);
    // Raw text goes in unchanged through Store, while Save is given the record. The std::get is
    // evaluated only without --raw, when record is known to hold a PlayerData.
    const bool stored = o.raw ? store.Store(o.key, input)
                              : store.Save(o.key, *std::get<std::shared_ptr<Velbrook::PlayerData>>(*record));
    if (!stored) throw InputError{"the store refused the write: " + prefs.refusal()};
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options o = Parse(argc, argv);
        // Help wins when both --help and --version are given, and either one ends the program
        // before Run touches any input or profile.
        if (o.help) {
            // The string made by Help is a temporary that lives until the end of this whole
            // statement, so its c_str() is still valid inside fputs. Storing that pointer for
            // later use would leave it dangling.
            std::fputs(o.command.empty() ? kOverview : Help(o.command).c_str(), stdout);
            return 0;
        }
        if (o.version) {
            // The literals are joined at compile time, so VELBROOK_VERSION must be a macro that
            // expands to a string literal.
            std::fputs("velbrook-save " VELBROOK_VERSION "\n", stdout);
            return 0;
        }
        return Run(o);
    } catch (const UsageError& e) {
        // Neither UsageError nor InputError derives from std::exception, so each needs its own
        // handler; the last one would not catch them.
        std::fprintf(stderr, "velbrook-save: %s\n%s\n", e.message.c_str(), Engine::TryHelp(e.helpFor).c_str());
        return 2;
    } catch (const InputError& e) {
        std::fprintf(stderr, "velbrook-save: %s\n", e.message.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler must stay above the general
        // one to be reached.
        std::fprintf(stderr, "velbrook-save: out of memory\n");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velbrook-save: %s\n", e.what());
        return 1;
    }
}
