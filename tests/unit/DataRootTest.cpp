// Where the data root lies when no test sets one: beside the program only in
// a development build, in a writable folder that is not the install prefix's
// bin folder (as root, /usr/bin is writable too); else the per-user folder.

#include "TestUtil.h"

#include "platform/DataRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testutil::TempDir;
using testutil::U;
using testutil::W;

TEST(DataRoot, BesideTheProgramOnlyInADevelopmentBuildOutsideTheInstalledBinFolder)
{
    TempDir user;
    TempDir program;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", user.path().c_str(), 1);
    const std::string userRoot = user.path() + "/paivo";
    const struct {
        std::string programDir;
        std::string root;
    } cases[] = {
        {program.path(), PAIVO_DATA_BESIDE_PROGRAM ? program.path() : userRoot},
        {PAIVO_INSTALL_BINDIR, userRoot},
        {program.path() + "/missing", userRoot},
        {"", userRoot},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(platform::defaultDataRoot(W(c.programDir.c_str()))), c.root) << c.programDir;
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
