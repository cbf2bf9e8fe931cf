// The command line: what each form of it asks for, which arguments are files, and how a file
// argument becomes a local path (or is refused, for a web address).
#include "command_line.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Action = CommandLine::Action;
using Strings = std::vector<std::string>;

// One parse and what it must yield; name also becomes the generated test's name.
struct Case {
    const char *name;
    Strings arguments;
    Action action;
    Strings files;
    // Whether a Qt -platform option was given; -display leaves it false.
    bool platformChosen;
    // Expected message, empty when parsing succeeds.
    const char *problem;
};

// Makes googletest print a failing case by its name rather than as the struct's bytes.
void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class ParsedCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(ParsedCommandLine, AsksForWhatItSays) {
    const Case &c = GetParam();
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    // Files and the platform flag are compared only for Run. For example, ShortHelpAmongFiles
    // lists a.ogg but expects no files, since Help ignores them.
    if (c.action == Action::Run) {
        EXPECT_EQ(parsed.files, c.files);
        EXPECT_EQ(parsed.platformChosen, c.platformChosen);
    }
    // The problem is checked for every action, so Help, Version and Run must all leave it empty.
    EXPECT_EQ(parsed.problem, c.problem);
}

// Help wins wherever it appears, even before a typo. A Qt flag given "=value" counts as unknown,
// "--" turns every later argument into a file, and a lone "-" is a file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParsedCommandLine,
    ::testing::Values(
        Case{"Nothing", {}, Action::Run, {}, false, ""},
        Case{"FilesInOrder",
             {"b.xm", "a.ogg", "c.mid"},
             Action::Run,
             {"b.xm", "a.ogg", "c.mid"},
             false,
             ""},
        Case{"Help", {"--help"}, Action::Help, {}, false, ""},
        Case{"ShortHelpAmongFiles", {"a.ogg", "-h"}, Action::Help, {}, false, ""},
        Case{"Version", {"--version"}, Action::Version, {}, false, ""},
        Case{"HelpWinsOverALaterTypo", {"--help", "--bogus"}, Action::Help, {}, false, ""},
        Case{"Typo", {"--verison"}, Action::Invalid, {}, false, "unknown option '--verison'"},
        Case{"UnknownShortOption",
             {"a.ogg", "-x"},
             Action::Invalid,
             {},
             false,
             "unknown option '-x'"},
        Case{"QtPlatformWithItsValue",
             {"-platform", "offscreen", "a.ogg"},
             Action::Run,
             {"a.ogg"},
             true,
             ""},
        Case{"QtOptionsWithTwoDashesAndEquals",
             {"--style=Fusion", "--reverse", "a.ogg"},
             Action::Run,
             {"a.ogg"},
             false,
             ""},
        Case{"QtDisplayIsNotAPlatformChoice",
             {"-display", ":5", "a.ogg"},
             Action::Run,
             {"a.ogg"},
             false,
             ""},
        Case{"QtOptionMissingItsValue",
             {"a.ogg", "-platform"},
             Action::Invalid,
             {},
             false,
             "option '-platform' needs a value"},
        Case{"QtFlagTakesNoValue",
             {"-reverse=yes"},
             Action::Invalid,
             {},
             false,
             "unknown option '-reverse=yes'"},
        Case{"DoubleDashEndsOptions",
             {"--", "--help", "-x.ogg"},
             Action::Run,
             {"--help", "-x.ogg"},
             false,
             ""},
        Case{"LoneDashIsAName", {"-"}, Action::Run, {"-"}, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CommandLineTexts, UsageNamesTheOptionsAndVersionTheRelease) {
    EXPECT_NE(usageText().find("Usage: velmorinth"), std::string::npos);
    EXPECT_NE(usageText().find("--help"), std::string::npos);
    EXPECT_NE(usageText().find("--version"), std::string::npos);
    // The version is pasted in by literal concatenation, so the text must be exactly the name, a
    // space, the version and a newline.
    EXPECT_EQ(versionText(), "velmorinth " VELMORINTH_VERSION "\n");
}

struct FileCase {
    const char *name;
    const char *argument;
    // nullopt means the argument is refused.
    std::optional<QString> path;
};

void PrintTo(const FileCase &c, std::ostream *out) {
    *out << c.name;
}

class FileArgument : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileArgument, BecomesAnAbsoluteLocalPathOrNothing) {
    const FileCase &c = GetParam();
    // Relative arguments resolve against the base directory passed here, "/home/u/music".
    EXPECT_EQ(localFileArgument(QString::fromUtf8(c.argument), QStringLiteral("/home/u/music")),
              c.path);
}

// "../x/./c.mid" joins to "/home/u/music/../x/./c.mid" and normalises to "/home/u/x/c.mid". A
// colon inside a name is not read as a scheme. File URIs are percent-decoded as UTF-8 and accepted
// only with an empty host or localhost. An empty argument yields the base itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileArgument,
    ::testing::Values(
        FileCase{"Relative", "album/b.xm", QStringLiteral("/home/u/music/album/b.xm")},
        FileCase{"DotDot", "../x/./c.mid", QStringLiteral("/home/u/x/c.mid")},
        FileCase{"Absolute", "/tmp/a.ogg", QStringLiteral("/tmp/a.ogg")},
        FileCase{"ColonInAName", "live:01.ogg", QStringLiteral("/home/u/music/live:01.ogg")},
        FileCase{"ColonAfterASlash", "a/b:c.ogg", QStringLiteral("/home/u/music/a/b:c.ogg")},
        FileCase{"FileUri", "file:///tmp/My%20Song%20%E2%93%89.ogg",
                 QString::fromUtf8("/tmp/My Song \u24C9.ogg")},
        FileCase{"FileUriOfLocalhost", "file://localhost/tmp/a.ogg", QStringLiteral("/tmp/a.ogg")},
        FileCase{"FileUriOfAnotherMachine", "file://server/share/a.ogg", std::nullopt},
        FileCase{"WebAddress", "http://example.org/a.mp3", std::nullopt},
        FileCase{"SecureWebAddress", "https://example.org/a.mp3", std::nullopt},
        FileCase{"Empty", "", QStringLiteral("/home/u/music")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
