#include "program/Options.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Velbrook::Cli {

std::string Usage() {
    return "usage: velbrook [options]\n"
           "  --headless          run without a window (logs to stderr); without it the game\n"
           "                      opens a 450 x 800 window\n"
           "  --data-dir DIR      profile data folder (default $XDG_DATA_HOME/velbrook/default/)\n"
           "  --seed N            seed of the random numbers (headless default 0)\n"
           "  --scene NAME        start in this scene instead of the start-up scene\n"
           "  --seconds S         headless: stop after S seconds (default: once the game scene has run 1 s)\n"
           "  --dt S              headless: frame duration in seconds (default 1/60)\n"
           "  --script FILE       headless: play a scenario script (JSON Lines, - for stdin);\n"
           "                      dumps go to stdout, see docs/scenarios.md\n"
           "  --help              show this text\n";
}

std::string DefaultDataDir(const std::string& profile) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/velbrook/" + profile + "/";
}

namespace {
bool ToDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

Engine::Result<Options> ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return Engine::Fail("--data-dir needs a folder");
        } else if (a == "--seed") {
            if (!value(v)) return Engine::Fail("--seed needs a number");
            try {
                size_t used = 0;
                o.seed = std::stoull(v, &used);
                if (used != v.size()) throw std::invalid_argument(v);
            } catch (const std::exception&) {
                return Engine::Fail("--seed needs a whole number, not " + v);
            }
        } else if (a == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return Engine::Fail("--scene needs a scene name");
        } else if (a == "--script") {
            if (!value(o.script) || o.script.empty()) return Engine::Fail("--script needs a file (or -)");
            o.headless = true;
        } else if (a == "--seconds") {
            double s;
            if (!value(v) || !ToDouble(v, s) || s < 0) return Engine::Fail("--seconds needs a number of seconds");
            o.seconds = s;
        } else if (a == "--dt") {
            double s;
            if (!value(v) || !ToDouble(v, s) || s <= 0 || s > 1) return Engine::Fail("--dt needs a frame duration in (0, 1] seconds");
            o.frameSeconds = s;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return Engine::Fail("--screenshot needs a file");
        } else if (a == "--frames") {
            double n;
            if (!value(v) || !ToDouble(v, n) || n < 1 || n != static_cast<long>(n)) return Engine::Fail("--frames needs a whole number above 0");
            o.frames = static_cast<long>(n);
        } else if (a == "--window-size") {
            int w = 0, h = 0;
            char rest = 0;
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1)
                return Engine::Fail("--window-size needs WIDTHxHEIGHT in points, like 450x800");
            o.windowWidth = w;
            o.windowHeight = h;
        } else {
            return Engine::Fail("unknown option " + a);
        }
    }
    return o;
}

}  // namespace Velbrook::Cli
