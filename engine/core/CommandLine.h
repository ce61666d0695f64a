#pragma once
// GNU-style command lines, shared by the tree's programs. All of it lives in this header so that a
// program linking nothing of the engine (velbrook-server) can use it too.
//
// Accepted:
//   --name  --name=value  --name value       long options, matched exactly (no abbreviations:
//                                             adding an option must never break a script that
//                                             relied on a prefix of another)
//   -x  -xVALUE  -x VALUE  -ab               short options, grouped flags
//   --                                        ends the options: everything after it is an operand
//   -                                         an operand (standard input, by convention)
// Options and operands may be mixed; operands keep their order. A value is taken from the next
// argument whatever it looks like (`--seed -1` gives "-1"), as getopt does.
//
// Errors are one line that names the option; print it after the program's name and follow it
// with TryHelp(). Usage errors exit with status 2 in every program of the tree.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

struct OptionSpec {
    std::string_view name;  // the long name, without the dashes
    char shortName = 0;     // 0: no short form
    bool takesValue = false;
};

struct CommandLine {
    struct Option {
        std::string name;   // the long name, also when the short form was given
        std::string value;  // empty for a flag; may be empty for `--name=`
    };
    std::vector<Option> options;  // in the order given, repeats included (the last one usually wins)
    std::vector<std::string> operands;

    static Result<CommandLine> Parse(const std::vector<std::string>& args, std::span<const OptionSpec> specs);
};

// The line that follows a usage error.
inline std::string TryHelp(std::string_view program) {
    return "Try '" + std::string(program) + " --help' for more information.";
}

inline Result<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::span<const OptionSpec> specs) {
    CommandLine out;
    auto byName = [&](std::string_view name) -> const OptionSpec* {
        for (const OptionSpec& s : specs)
            if (s.name == name) return &s;
        return nullptr;
    };
    auto byLetter = [&](char letter) -> const OptionSpec* {
        for (const OptionSpec& s : specs)
            if (s.shortName != 0 && s.shortName == letter) return &s;
        return nullptr;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            out.operands.insert(out.operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg.size() > 2 && arg.starts_with("--")) {
            const size_t equals = arg.find('=');
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const OptionSpec* spec = byName(name);
            if (!spec) return Fail("unrecognized option '--" + name + "'");
            if (equals != std::string::npos) {
                if (!spec->takesValue) return Fail("option '--" + name + "' doesn't allow an argument");
                out.options.push_back({name, arg.substr(equals + 1)});
            } else if (spec->takesValue) {
                if (i + 1 >= args.size()) return Fail("option '--" + name + "' requires an argument");
                out.options.push_back({name, args[++i]});
            } else {
                out.options.push_back({name, ""});
            }
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            for (size_t k = 1; k < arg.size(); ++k) {
                const OptionSpec* spec = byLetter(arg[k]);
                const std::string shown = std::string("-") + arg[k];
                if (!spec) return Fail("unrecognized option '" + shown + "'");
                if (!spec->takesValue) {
                    out.options.push_back({std::string(spec->name), ""});
                    continue;
                }
                if (k + 1 < arg.size()) {
                    out.options.push_back({std::string(spec->name), arg.substr(k + 1)});
                } else if (i + 1 < args.size()) {
                    out.options.push_back({std::string(spec->name), args[++i]});
                } else {
                    return Fail("option '" + shown + "' requires an argument");
                }
                break;
            }
            continue;
        }
        out.operands.push_back(arg);
    }
    return out;
}

}  // namespace Engine
