// The programs' shared option kinds: what each accepts and refuses, and what a refusal tells the caller
// (the web page names the address option from it).

#include "app/command_line/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace CommandLine {
namespace {

// Checks the option kinds in two layers: first the free check functions on raw text, then a whole
// parser run on argument lists. A check returns an empty string when it accepts the text and the
// reason when it refuses. The parser writes accepted values into variables bound to it beforehand,
// and its result steers the caller: no value means go on, 2 means refused and 0 means help was
// shown. A refusal goes to the error stream and is also kept for LastRefusal, while help goes to
// the output stream.
TEST(CommandLineValues, EachKindReadsTheWholeTextAndOnlyItsRange) {
    struct Row {
        const char* text;
        bool whole, seconds, size;  // accepted as a whole number 0..100, seconds above 0 to 10, a size 64..4096
    };
    // Several rows sit just past an edge: "1e-300" is tiny but still above 0, so it passes as a
    // real, while "1e999" is too large for a double and is refused. A leading space or plus sign
    // is refused by all three kinds.
    const Row rows[] = {
        {"0", true, false, false},       {"100", true, true, false},     {"7", true, true, false},
        {"101", false, false, false},    {"-1", false, false, false},    {"2.5", false, true, false},
        {"1xyz", false, false, false},   {"0x10", false, false, false},  {" 3", false, false, false},
        {"+3", false, false, false},     {"", false, false, false},      {"nan", false, false, false},
        {"inf", false, false, false},    {"1e-300", false, true, false}, {"1e999", false, false, false},
        {"540x960", false, false, true}, {"540x960junk", false, false, false},
        {"abcxdef", false, false, false}, {"63x960", false, false, false}, {"540x", false, false, false},
        {"99999999999999999999999", false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(CheckWhole(r.text, 0, 100).empty(), r.whole) << CheckWhole(r.text, 0, 100);
        // 100 and 7 are whole seconds too: seconds above 0 up to 100.
        EXPECT_EQ(CheckReal(r.text, {0, 100, true}).empty(), r.seconds) << CheckReal(r.text, {0, 100, true});
        // The limits hold for each side alone: "63x960" fails on its width, although 960 lies
        // between 64 and 4096.
        EXPECT_EQ(CheckSize(r.text, 64, 4096).empty(), r.size) << CheckSize(r.text, 64, 4096);
    }
    int w = 0, h = 0;
    EXPECT_EQ(CheckSize("540x960", 64, 4096, &w, &h), "");
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(CheckReal("0", {0, 10}), "") << "a range that is not 'above' holds its low end";
    EXPECT_NE(CheckReal("0", {0, 10, true}), "");
}

TEST(CommandLineParser, FillsValuesAndNamesTheOptionItRefuses) {
    struct Case {
        std::vector<std::string> args;
        int exit;            // -1: parsed, go on
        std::string option;  // named in the refusal
        std::string piece;   // in the message
    };
    // A refused line should have one possible cause. "--speed 0" comes with --mute so that only
    // the range can be at fault, and "--speed 2" is in range so that only the missing --mute can
    // be.
    const Case cases[] = {
        {{"--levels", "3", "--mute", "--dir", "saves"}, -1, "", ""},
        {{"--levels=4"}, -1, "", ""},
        {{"--levels", "1xyz"}, 2, "--levels", "'1xyz' is not a whole number from 1 to 10"},
        {{"--dir", "--mute"}, 2, "--dir", "not the option --mute"},
        {{"--levels"}, 2, "--levels", "--levels needs a value"},
        {{"--bogus", "3"}, 2, "--bogus", "unknown option --bogus"},
        {{"--levels=99"}, 2, "--levels", "out of range"},
        {{"--bot", "lazy"}, 2, "--bot", "'lazy' is not one of casual, expert"},
        {{"stray"}, 2, "", "unexpected argument 'stray'"},
        {{"--speed", "0", "--mute"}, 2, "--speed", "'0' is out of range: a speed factor above 0 and at most 10"},
        {{"--speed", "2"}, 2, "--speed", "--speed requires --mute"},
        {{"--help"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        // Declared inside the loop so that each case starts from the defaults; a value parsed by
        // one case would otherwise leak into the next. The help case also expects these defaults
        // in its text, as in "N=1".
        int levels = 1;
        bool mute = false;
        std::string dir, bot = "casual";
        double speed = 1;
        Parser p("prog", "A program.");
        p.Whole("--levels", levels, 1, 10, "levels to play");
        p.Flag("--mute", mute, "no sound");
        p.Text("--dir", dir, "DIR", "a folder");
        p.Choice("--bot", bot, {"casual", "expert"}, "who plays");
        p.Real("--speed", speed, {0, 10, true}, "a speed factor", "X", "this many times as fast")->needs("--mute");
        std::ostringstream out, err;
        const std::optional<int> code = p.Parse(c.args, out, err);
        if (c.exit < 0) {
            EXPECT_FALSE(code) << err.str();
            EXPECT_EQ(err.str(), "");
            // Just two cases get here. "--levels=4" is a single argument, so it gives 4 and leaves
            // mute and dir at their defaults; the other case gives 3 and sets both.
            EXPECT_EQ(levels, c.args[0] == "--levels=4" ? 4 : 3);
            EXPECT_EQ(mute, c.args.size() > 1);
            EXPECT_EQ(dir, c.args.size() > 1 ? "saves" : "");
            continue;
        }
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, c.exit);
        if (c.exit == 0) {
            EXPECT_NE(out.str().find("--levels N=1"), std::string::npos) << out.str();
            EXPECT_NE(out.str().find("levels to play (a whole number from 1 to 10)"), std::string::npos);
            EXPECT_NE(out.str().find("--speed X=1 "), std::string::npos) << "pairings stay out of the name column";
            // Where the help breaks its lines must not matter, so each run of spaces and newlines
            // becomes one space: "above 0", a newline and an indent, then "and" reads "above 0
            // and".
            std::string flat;  // the help's text wrapped back into one line
            for (char ch : out.str()) {
                if (ch == '\n' || ch == ' ') {
                    if (!flat.empty() && flat.back() != ' ') flat += ' ';
                } else {
                    flat += ch;
                }
            }
            EXPECT_NE(flat.find("(a speed factor above 0 and at most 10) (needs --mute)"), std::string::npos) << flat;
            continue;
        }
        EXPECT_EQ(p.LastRefusal().option, c.option);
        EXPECT_NE(p.LastRefusal().message.find(c.piece), std::string::npos) << p.LastRefusal().message;
        EXPECT_EQ(err.str(), "prog: " + p.LastRefusal().message + " (see prog --help)\n");
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace CommandLine
