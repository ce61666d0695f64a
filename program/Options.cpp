/*
 * Turns the command line into an Options value and writes the help and version texts. One table,
 * kOptions, feeds both the parser and Usage, so the two cannot list different options.
 * ParseOptions lets the engine's parser split the arguments, hands each option to Apply, which
 * checks and stores its value, and last tests the combinations that exclude each other. The first
 * failure ends the parsing with its message, and no partly filled Options gets out.
 */
#include "program/Options.h"

#include <cstdio>
#include <stdexcept>

#include "engine/core/CommandLine.h"

#ifndef VELBROOK_VERSION
#error "the build defines VELBROOK_VERSION (the project's version)"
#endif

namespace Velbrook::Cli {
namespace {

// A new option needs a row in the table and a branch in Apply: a name without a branch would be
// accepted and then have no effect.
struct OptionHelp {
    Engine::OptionSpec spec;
    const char* valueName;  // empty for a flag
    const char* text;       // lines after the first are indented by Usage()
};

// The one list of the options: the parser accepts these and --help shows these.
const OptionHelp kOptions[] = {
    {{.name = "headless"}, "", "run without a window (logs to stderr); without it the game\nopens a 450 x 800 window"},
    {{.name = "data-dir", .takesValue = true}, "DIR",
     "profile data folder (default $XDG_DATA_HOME/velbrook/default,\n~/.local/share/velbrook/default when that is unset or relative)"},
    {{.name = "seed", .takesValue = true}, "N", "seed of the random numbers (headless runs and scripts default\nto 0)"},
    {{.name = "scene", .takesValue = true}, "NAME", "start in this scene instead of the start-up scene"},
    {{.name = "seconds", .takesValue = true}, "S", "headless: stop after S seconds (default: once the game scene\nhas run 1 s)"},
    {{.name = "dt", .takesValue = true}, "S", "headless: frame duration in seconds (default 1/60)"},
    {{.name = "script", .takesValue = true}, "FILE",
     "play a scenario script (JSON Lines, - for stdin), in the window\n(a step per frame) or with --headless; dumps go to stdout,\nsee docs/scenarios.md"},
    {{.name = "ads", .takesValue = true}, "ready|none",
     "rewarded videos: ready for every placement (default), or none"},
    {{.name = "backend", .takesValue = true}, "URL|local",
     "the backend: a shared server, or local (a server inside the game\nover $XDG_DATA_HOME/velbrook/backend.sqlite); default\n$VELBROOK_BACKEND_URL, else local in the window, none headless\nor with --script"},
    {{.name = "offline"}, "", "no backend: the online features fail as with no network"},
    {{.name = "window-size", .takesValue = true}, "WxH", "window: its size in points (default 450x800, at most 16384)"},
    {{.name = "frames", .takesValue = true}, "N", "window: end the run after N frames"},
    {{.name = "screenshot", .takesValue = true}, "FILE", "window: write the last frame as a PNG when the run ends"},
    {{.name = "help", .shortName = 'h'}, "", "show this text and exit"},
    {{.name = "version"}, "", "show the version and exit"},
};

// True only when the whole string is a number: "1.5s" stops after three of four characters and
// fails. Empty and out-of-range input makes stod throw, which also gives false. The caller checks
// the range, and must not use `out` after a false.
bool ToDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

Engine::Result<void> Apply(Options& o, const std::string& name, const std::string& v) {
    // Builds the one-line usage error, such as: --dt needs a frame duration in (0, 1] seconds, not
    // '2'.
    auto bad = [&](const std::string& need) { return Engine::Fail("--" + name + " needs " + need + ", not '" + v + "'"); };
    if (name == "help") {
        o.help = true;
    } else if (name == "version") {
        o.version = true;
    } else if (name == "headless") {
        o.headless = true;
    } else if (name == "data-dir") {
        // Empty is refused because an empty dataDir stands for the default folder; the mistake
        // would otherwise pass unseen. The same goes for the scene, script and screenshot below.
        if (v.empty()) return bad("a folder");
        o.dataDir = v;
    } else if (name == "seed") {
        try {
            size_t used = 0;
            // stoull accepts a leading minus and wraps it round, so "-1" would become the largest
            // 64-bit seed; it is refused up front. The throws share the handler with stoull's own
            // errors.
            if (v.empty() || v[0] == '-') throw std::invalid_argument(v);
            o.seed = std::stoull(v, &used);
            // Characters left over, as in "12abc", where only two are read, make the seed invalid.
            if (used != v.size()) throw std::invalid_argument(v);
        } catch (const std::exception&) {
            return bad("a whole number");
        }
    } else if (name == "scene") {
        if (v.empty()) return bad("a scene name");
        o.scene = v;
    } else if (name == "script") {
        if (v.empty()) return bad("a file (or -)");
        o.script = v;
    } else if (name == "seconds") {
        double s;
        // Written as a negation so that "nan", which stod accepts, is refused too: each comparison
        // with it is false. 0 is allowed.
        if (!ToDouble(v, s) || !(s >= 0)) return bad("a number of seconds");
        o.seconds = s;
    } else if (name == "dt") {
        double s;
        // 0 is refused, since time would stand still and RunHeadless divides by this value.
        if (!ToDouble(v, s) || !(s > 0) || s > 1) return bad("a frame duration in (0, 1] seconds");
        o.frameSeconds = s;
    } else if (name == "ads") {
        if (v == "ready") o.ads = Engine::AdReadiness::Ready;
        else if (v == "none") o.ads = Engine::AdReadiness::None;
        else return bad("ready or none");
    } else if (name == "backend") {
        // rfind from position 0 matches only at the start, so this is a prefix test: a bare host
        // name without a scheme is refused.
        if (v != "local" && v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
            return bad("local or an http:// or https:// URL");
        o.backendUrl = v;
    } else if (name == "offline") {
        o.offline = true;
    } else if (name == "screenshot") {
        if (v.empty()) return bad("a file");
        o.screenshot = v;
    } else if (name == "frames") {
        double n;
        // Read as a double, so "1e3" means 1000 frames, while 2.5 differs from its cast, 2, and is
        // refused. Whole numbers up to the bound are exact in a double.
        if (!ToDouble(v, n) || n < 1 || n > 1e15 || n != static_cast<long>(n)) return bad("a whole number above 0");
        o.frames = static_cast<long>(n);
    } else if (name == "window-size") {
        int w = 0, h = 0;
        char rest = 0;
        // The extra %c catches trailing text: "450x800" fills two fields and passes, "450x800pt"
        // fills three and "450" only one, and both are refused.
        if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1)
            return bad("WIDTHxHEIGHT in points, like 450x800");
        // Has its own message, because the form of the value is right and only its size is not.
        if (w > kMaxWindowSide || h > kMaxWindowSide)
            return Engine::Fail("--window-size " + v + " is too large: a window side can be at most " +
                                std::to_string(kMaxWindowSide) + " points");
        o.windowWidth = w;
        o.windowHeight = h;
    }
    return {};
}

}  // namespace

// Lays the table out in two columns: the option with its value name on the left, the text from
// column 22 on.
std::string Usage() {
    std::string text = "usage: velbrook [OPTION]...\nThe game, in a window or headless.\n\n";
    constexpr size_t kColumn = 22;
    for (const OptionHelp& o : kOptions) {
        std::string left = "  --" + std::string(o.spec.name);
        if (o.spec.shortName) left = "  -" + std::string(1, o.spec.shortName) + ", --" + std::string(o.spec.name);
        if (*o.valueName) left += std::string(" ") + o.valueName;
        // The 1 keeps at least one space before the text. "  --backend URL|local" is 21 characters
        // and just fits; a label of 22 or more would stand on a line of its own, with the text
        // starting below it.
        if (left.size() + 1 > kColumn) left += "\n" + std::string(kColumn, ' ');
        else left.resize(kColumn, ' ');
        std::string body = o.text;
        // Indents the continuation lines. Each search starts after the newline just handled, so no
        // newline is found twice.
        for (size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', at + 1))
            body.insert(at + 1, std::string(kColumn, ' '));
        text += left + body + "\n";
    }
    text += "\nOptions take their value as --opt=VALUE or --opt VALUE; -- ends the options.\n"
            "Exit status: 0 done, 1 the game could not run, 2 bad usage.\n";
    return text;
}

// The literals are joined at compile time, so VELBROOK_VERSION has to be defined as a quoted
// string.
std::string VersionText() { return "velbrook " VELBROOK_VERSION "\n"; }

// Errors come before --help and --version are acted on: those only set flags for the caller, so a
// bad option beside them still fails.
Engine::Result<Options> ParseOptions(const std::vector<std::string>& args) {
    std::vector<Engine::OptionSpec> specs;
    for (const OptionHelp& o : kOptions) specs.push_back(o.spec);
    auto parsed = Engine::CommandLine::Parse(args, specs);
    if (!parsed) return Engine::Fail(parsed.error());
    if (!parsed->operands.empty()) return Engine::Fail("unexpected argument '" + parsed->operands.front() + "'");
    Options o;
    for (const auto& option : parsed->options)
        if (auto applied = Apply(o, option.name, option.value); !applied) return Engine::Fail(applied.error());
    // Tested after the loop, so the order of the two on the command line does not matter. Only a
    // backend given as an option clashes; one set in the environment is overruled by --offline
    // without an error.
    if (o.offline && !o.backendUrl.empty()) return Engine::Fail("--offline and --backend exclude each other");
    // A script decides when its run ends and what it draws.
    if (!o.script.empty() && (o.frames > 0 || !o.screenshot.empty()))
        return Engine::Fail("--script does not go with --frames or --screenshot: the script's own steps run the frames and take the pictures");
    return o;
}

}  // namespace Velbrook::Cli
