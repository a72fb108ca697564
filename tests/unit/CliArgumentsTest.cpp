// paivo-cli's own arguments: --help and --version answer on standard output
// with status 0; wrong arguments print the usage on standard error and end
// with status 2, before any book is touched.

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct CliRun {
    int status = -1;
    std::string out; // standard output, then standard error
};

CliRun runCli(const std::string& args)
{
    CliRun run;
    const std::string command = std::string(PAIVO_CLI) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

} // namespace

TEST(CliArguments, HelpAndVersionAnswerAndWrongArgumentsGiveTheUsage)
{
    testutil::TempDir dir;
    const std::string book = testutil::copyBook(dir, "aqzhengzhuan_pg25332.txt");
    const struct {
        std::string args;
        int status;
        std::string starts; // the output starts with this
    } cases[] = {
        {"--help", 0, "usage: paivo-cli "},
        {"-h", 0, "usage: paivo-cli "},
        {"info " + book + " -h", 2, "usage: paivo-cli "},
        {"--version", 0, "paivo-cli " PAIVO_VERSION "\n"},
        {"", 2, "usage: paivo-cli "},
        {"info", 2, "usage: paivo-cli "},
        {"read " + book, 2, "usage: paivo-cli "},
        {"info " + book + " --colour", 2, "usage: paivo-cli "},
        {"info " + book + " --encoding", 2, "usage: paivo-cli "},
        {"info " + book + " --encoding latin1", 2, "usage: paivo-cli "},
        {"page " + book + " --cols 0", 2, "usage: paivo-cli page "},
        {"page " + book + " --typeset on", 2, "usage: paivo-cli page "},
        {"page " + book + " --script", 2, "usage: paivo-cli page "},
        {"page " + book + " --mode three", 2, "usage: paivo-cli page "},
        {"text " + book + " --script jp", 2, "usage: paivo-cli "},
        {"info " + book + " --script tw", 2, "usage: paivo-cli "}, // only text and page are shown
        {"chapters " + book + " --typeset recommended", 2, "usage: paivo-cli "},
        {"page " + book + " --rules-file", 2, "usage: paivo-cli page "},
        {"info " + book + " --rules-file " + book, 2, "usage: paivo-cli "},
        {"text " + book + " --rules-file " + dir.file("missing.json"), 1, "paivo-cli: cannot read the rules file "},
        {"info " + dir.file("missing.txt"), 1, "paivo-cli: cannot open "},
        {"info " + book, 0, "encoding="},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out.compare(0, c.starts.size(), c.starts), 0) << c.args << ": " << run.out;
    }
}
