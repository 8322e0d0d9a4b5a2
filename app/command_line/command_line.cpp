/*
 * Binds command-line options to a program's variables through CLI11 and turns a bad command line
 * into one message and an exit code. The methods that take a value attach a check, which returns
 * an empty string for good text and the reason otherwise. CLI11 runs these checks before it
 * converts the text, so the conversion sees only text that passed. The range wording comes from
 * the same helpers in the help and in the refusals, which keeps the two alike. Options must be
 * added before Parse is called, and the bound variables must outlive it, because they are held by
 * reference.
 */
#include "app/command_line/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <system_error>

namespace CommandLine {
namespace {

// Fifteen significant digits without trailing zeros: 86400 stays "86400" and 0.5 stays "0.5". The
// stream's default of six digits would turn 1234567 into "1.23457e+06".
std::string Number(long double v) {
    std::ostringstream s;
    s.precision(15);
    s << static_cast<double>(v);
    return s.str();
}

std::string WholeNumber(long double v) {
    // Negative values go through the signed type and the others through the unsigned one, so
    // limits beyond the signed 64-bit range still print as digits.
    if (v < 0) return std::to_string(static_cast<long long>(v));
    return std::to_string(static_cast<unsigned long long>(v));
}

std::string WholeRange(long double low, long double high) {
    return "a whole number from " + WholeNumber(low) + " to " + WholeNumber(high);
}

std::string RealRangeText(RealRange r, const std::string& what) {
    if (r.above) return what + " above " + Number(r.low) + " and at most " + Number(r.high);
    return what + " from " + Number(r.low) + " to " + Number(r.high);
}

// Lines of at most `width` characters, broken between words; the help's column holds them.
std::string Wrapped(const std::string& text, size_t width) {
    std::istringstream words(text);
    std::string out, line, w;
    while (words >> w) {
        // The 1 counts the joining space: at width 10, "aaaa" and "bbbbb" share a line (4 + 1 +
        // 5), and one more letter would break it. A single word longer than the width is not split
        // and gets a line to itself.
        if (!line.empty() && line.size() + 1 + w.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    return out + line;
}

// CLI11's help with the pairings of options in words after the text ("(needs --screenshot)") rather than
// in the name column, and the text wrapped.
class HelpFormatter : public CLI::Formatter {
    // " (needs --a, --b and --c)"; nothing for none.
    static std::string Listed(const char* opening, const std::set<CLI::Option*>& options, const char* last) {
        std::vector<std::string> names;
        for (const CLI::Option* o : options) names.push_back(o->get_name());
        if (names.empty()) return {};
        std::sort(names.begin(), names.end());  // the set holds them in no order of their own
        std::string out = opening;
        for (size_t i = 0; i < names.size(); ++i) {
            // The test for the first name comes before the one for the last, so a single name gets
            // no joining word. Two names give "--a and --b" without a comma.
            out += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
        }
        return out + ")";
    }

public:
    // Builds the text beside the option's name without the needs and excludes, which
    // make_option_desc puts into the description instead.
    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string out;
        // A type size of 0 means a flag, which takes no value and so shows no type or default.
        if (opt->get_type_size() == 0) return out;
        if (!opt->get_type_name().empty()) out += " " + opt->get_type_name();
        // The default follows the type name directly, as in " N=5".
        if (!opt->get_default_str().empty()) out += "=" + opt->get_default_str();
        if (opt->get_required()) out += " REQUIRED";
        return out;
    }
    std::string make_option_desc(const CLI::Option* opt) const override {
        std::string text = opt->get_description();
        text += Listed(" (needs ", opt->get_needs(), " and ");
        text += Listed(" (not with ", opt->get_excludes(), " or ");
        // The 68 characters stand beside the 34-column name field set in the constructor, about
        // 102 columns in all.
        return Wrapped(text, 68);
    }
};

// Names what a value refuses with: kept short, since a pasted file name can be long.
std::string Shown(const std::string& text) {
    // Empty text gets words, since a bare pair of quotes is easily overlooked in a message. Text
    // of 61 characters or more is cut to its first 60 and marked with dots.
    if (text.empty()) return "an empty value";
    return "'" + (text.size() > 60 ? text.substr(0, 60) + "..." : text) + "'";
}

// Only a double dash counts as an option here, so "-5" and "-" pass.
std::string CheckNotAnOption(const std::string& text) {
    if (text.empty()) return "needs a value, not an empty one";
    if (text.rfind("--", 0) == 0) return "needs a value, not the option " + text;
    return {};
}

// The option a CLI11 message begins with or names ("--levels: ...", "... not expected: --bogus").
std::string OptionIn(const std::string& message) {
    std::istringstream words(message);
    std::string w;
    while (words >> w) {
        // Takes the first word that starts with a dash and has more after it, so a lone "-" is
        // passed over. Trailing colons and commas go first, then everything from the equals sign:
        // "--bot=x," becomes "--bot".
        if (w.size() > 1 && w[0] == '-') {
            while (!w.empty() && (w.back() == ':' || w.back() == ',')) w.pop_back();
            const auto eq = w.find('=');
            return eq == std::string::npos ? w : w.substr(0, eq);
        }
    }
    return {};
}

}  // namespace

// Returns the reason for a refusal or an empty string. Both limits are included, and the text is
// read as an integer, never through a floating-point parse.
std::string CheckWhole(const std::string& text, long double low, long double high) {
    const std::string wanted = WholeRange(low, high);
    long double v = 0;
    bool read = false;
    const char* end = text.data() + text.size();
    // from_chars accepts no minus sign for an unsigned type, so negative text needs the signed
    // branch. The unsigned branch reaches up to 18446744073709551615.
    if (!text.empty() && text[0] == '-') {
        long long n = 0;
        const auto r = std::from_chars(text.data(), end, n);
        // Reading must stop exactly at the end of the text: "2.5" stops at the dot and "1xyz" at
        // the x, so neither counts as read.
        read = r.ec == std::errc() && r.ptr == end;
        v = static_cast<long double>(n);
    } else {
        unsigned long long n = 0;
        const auto r = std::from_chars(text.data(), end, n);
        if (r.ec == std::errc::result_out_of_range) return Shown(text) + " is too large: " + wanted;
        read = r.ec == std::errc() && r.ptr == end;
        v = static_cast<long double>(n);
    }
    // This must come before the range test, because n is still 0 after a failed read and 0 may lie
    // inside the range.
    if (!read) return Shown(text) + " is not " + wanted;
    if (v < low || v > high) return Shown(text) + " is out of range: " + wanted;
    return {};
}

std::string CheckReal(const std::string& text, RealRange range, const std::string& what) {
    const std::string wanted = RealRangeText(range, what);
    double v = 0;
    const char* end = text.data() + text.size();
    // Plain decimals only: from_chars would also read "nan", "inf" and "1e999" is out of range.
    const auto r = std::from_chars(text.data(), end, v, std::chars_format::general);
    // NaN has to be caught here, since it compares false with both limits and would slip through
    // the range test below. An exponent is accepted, so "1e3" reads as 1000.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return Shown(text) + " is not " + wanted;
    // With the range {0, 64, true}, 0 is refused while 0.001 and 64 pass; without `above`, 0
    // passes too.
    if (v < range.low || v > range.high || (range.above && v <= range.low)) {
        return Shown(text) + " is out of range: " + wanted;
    }
    return {};
}

// Without the pointers this only checks. With them it writes the sides, and only after both have
// passed, so a refusal leaves the caller's values untouched.
std::string CheckSize(const std::string& text, int low, int high, int* width, int* height) {
    const std::string wanted = "WIDTHxHEIGHT in whole numbers from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", as 540x960";
    const auto x = text.find('x');
    if (x == std::string::npos) return Shown(text) + " is not " + wanted;
    // The split is at the first x: "540x960x2" leaves "960x2" as the height, which CheckWhole
    // refuses, and "x960" leaves an empty width, refused as well.
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (!CheckWhole(w, low, high).empty() || !CheckWhole(h, low, high).empty()) {
        return Shown(text) + " is not " + wanted;
    }
    // stoi cannot overflow here, because the side already lies between two int limits.
    if (width) *width = std::stoi(w);
    if (height) *height = std::stoi(h);
    return {};
}

Parser::Parser(std::string program, std::string description) : program_(program), app_(description, program) {
    // Unknown options and stray words are named by Parse, not dropped and not CLI11's generic message.
    app_.allow_extras();
    // Applies to options added afterwards, and copies each bound variable's value when its option
    // is added. Variables must therefore hold their defaults before that, or the help shows
    // something else.
    app_.option_defaults()->always_capture_default();
    app_.formatter(std::make_shared<HelpFormatter>());
    // Must follow the line above, since the width belongs to the formatter object just installed.
    app_.get_formatter()->column_width(34);
}

CLI::Option* Parser::Flag(const std::string& name, bool& value, const std::string& help) {
    return app_.add_flag(name, value, help);
}

CLI::Option* Parser::Text(const std::string& name, std::string& value, const std::string& valueName,
                          const std::string& help) {
    return app_.add_option(name, value, help)
        ->type_name(valueName)
        ->check(CLI::Validator([](std::string& s) { return CheckNotAnOption(s); }, ""));
}

// The same check as Text: the path is not looked up on disk.
CLI::Option* Parser::Path(const std::string& name, std::filesystem::path& value, const std::string& valueName,
                          const std::string& help) {
    return app_.add_option(name, value, help)
        ->type_name(valueName)
        ->check(CLI::Validator([](std::string& s) { return CheckNotAnOption(s); }, ""));
}

CLI::Option* Parser::Folder(const std::string& name, std::filesystem::path& value, const std::string& help) {
    return app_.add_option(name, value, help)
        ->type_name("DIR")
        ->check(CLI::Validator(
            [](std::string& s) {
                if (std::string bad = CheckNotAnOption(s); !bad.empty()) return bad;
                std::error_code ec;
                // The error_code overloads keep a failing lookup from throwing. A path that does
                // not exist passes, and nothing is created here.
                if (std::filesystem::exists(s, ec) && !std::filesystem::is_directory(s, ec)) {
                    return Shown(s) + " is not a folder (a folder that exists or can be made)";
                }
                return std::string();
            },
            ""));
}

CLI::Option* Parser::Whole(const std::string& name, int& value, int low, int high, const std::string& help) {
    return app_.add_option(name, value, help + " (" + WholeRange(low, high) + ")")
        ->type_name("N")
        ->check(CLI::Validator([low, high](std::string& s) { return CheckWhole(s, low, high); }, ""));
}

CLI::Option* Parser::Whole(const std::string& name, std::uint64_t& value, std::uint64_t low, std::uint64_t high,
                           const std::string& help) {
    // Widened to long double so that both Whole overloads share CheckWhole.
    const auto lo = static_cast<long double>(low), hi = static_cast<long double>(high);
    return app_.add_option(name, value, help + " (" + WholeRange(lo, hi) + ")")
        ->type_name("N")
        ->check(CLI::Validator([lo, hi](std::string& s) { return CheckWhole(s, lo, hi); }, ""));
}

CLI::Option* Parser::Seconds(const std::string& name, double& value, RealRange range, const std::string& help) {
    return Real(name, value, range, "a number of seconds", "SECONDS", help);
}

// The check copies `range` and `what`, because it runs during Parse, after these arguments are
// gone.
CLI::Option* Parser::Real(const std::string& name, double& value, RealRange range, const std::string& what,
                          const std::string& valueName, const std::string& help) {
    return app_.add_option(name, value, help + " (" + RealRangeText(range, what) + ")")
        ->type_name(valueName)
        ->check(CLI::Validator([range, what](std::string& s) { return CheckReal(s, range, what); }, ""));
}

CLI::Option* Parser::Size(const std::string& name, int& width, int& height, int low, int high,
                          const std::string& help) {
    // The option is bound to a function rather than a variable, so CLI11 has no value to take a
    // default from and the text is built here.
    const std::string shown = std::to_string(width) + "x" + std::to_string(height);
    return app_
        .add_option_function<std::string>(
            name, [low, high, &width, &height](const std::string& s) { CheckSize(s, low, high, &width, &height); },
            help + " (each side from " + std::to_string(low) + " to " + std::to_string(high) + ")")
        ->type_name("WxH")
        ->default_str(shown)
        ->check(CLI::Validator([low, high](std::string& s) { return CheckSize(s, low, high); }, ""));
}

CLI::Option* Parser::Choice(const std::string& name, std::string& value, std::vector<std::string> words,
                            const std::string& help) {
    std::string list;
    for (const auto& w : words) list += (list.empty() ? "" : ", ") + w;
    return app_.add_option(name, value, help + " (one of " + list + ")")
        ->type_name("WORD")
        ->check(CLI::Validator(
            [words, list](std::string& s) {
                // The comparison is exact, including case: with "expert" in the list, "Expert" is
                // refused.
                if (std::find(words.begin(), words.end(), s) != words.end()) return std::string();
                return Shown(s) + " is not one of " + list;
            },
            ""));
}

std::optional<int> Parser::Parse(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Skips the program's name, so argc must be at least 1.
    return Parse(std::vector<std::string>(argv + 1, argv + argc), out, err);
}

std::optional<int> Parser::Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Keeps the refusal for LastRefusal, prints it and gives the exit code, so callers can return
    // its result directly. A later successful Parse does not clear refusal_.
    auto refuse = [&](std::string option, std::string message) {
        refusal_ = {std::move(option), std::move(message)};
        err << program_ << ": " << refusal_.message << " (see " << program_ << " --help)\n";
        return 2;
    };
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 reads from the back
    try {
        // Help requests and ArgumentMismatch derive from ParseError, so their handlers must stand
        // before the general one.
        app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app_.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app_.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string option = OptionIn(e.what());
        if (!option.empty()) return refuse(option, option + " needs a value");
        return refuse({}, e.what());
    } catch (const CLI::ParseError& e) {
        return refuse(OptionIn(e.what()), e.what());
    }
    const std::vector<std::string> left = app_.remaining(true);
    // The filter accepts everything and so lists the commands that exist, while the call without a
    // filter lists those given on the command line.
    const auto commands = app_.get_subcommands([](const CLI::App*) { return true; });
    if (!commands.empty() && app_.get_subcommands().empty()) {
        std::string names;
        for (const CLI::App* c : commands) names += (names.empty() ? "" : " or ") + c->get_name();
        // With no command given, a leftover starting with a dash is reported as an unknown option,
        // and another word as a mistyped command.
        if (left.empty() || left[0].rfind("-", 0) == 0) {
            return refuse(left.empty() ? "" : left[0], left.empty() ? "a command is needed: " + names
                                                                    : "unknown option " + left[0]);
        }
        return refuse({}, "unknown command '" + left[0] + "': the commands are " + names);
    }
    if (!left.empty()) {
        // For "--bogus=3" the refusal's option is "--bogus", while the message keeps the whole
        // text. A lone "-" counts as an unexpected argument.
        if (left[0].rfind("-", 0) == 0 && left[0].size() > 1) return refuse(OptionIn(left[0]), "unknown option " + left[0]);
        return refuse({}, "unexpected argument '" + left[0] + "'");
    }
    return std::nullopt;
}

}  // namespace CommandLine
