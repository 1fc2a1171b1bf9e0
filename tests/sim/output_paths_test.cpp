// Files a run writes stay under --out: names that are absolute or climb out are
// refused by their text, and names that lead out through a symbolic link (a folder,
// the file itself, a dangling link, a link that comes back in) by what the links
// resolve to.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/output_paths.h"

namespace sim::runner {
namespace {

namespace fs = std::filesystem;

// Each name is judged by counting folders down and up. "a/b/../c.png" goes down two and up one, so
// it stays inside, while "a/../../x.png" goes down one and up two, so it leaves. Only a whole ".."
// component climbs, which is why "..x/y" is accepted.
TEST(OutputNames, AbsoluteClimbingAndEmptyNamesAreRefusedByTheirText) {
    struct Case {
        const char* name;
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        {"state.json", ""},
        {"a/b/../c.png", ""},
        {"./x.txt", ""},
        {"..x/y", ""},
        {"", "is empty"},
        {"/nonexistent/dir/x.png", "is absolute"},
        {"../x.png", "leads out of --out"},
        {"a/../../x.png", "leads out of --out"},
        {"a/..", "names the --out folder itself"},
        {".", "names the --out folder itself"},
    };
    for (const Case& c : cases) {
        auto problem = output_name_problem(c.name);
        // The dereferenced problem in the message is read only when the expectation fails, and
        // then it holds a value.
        if (!*c.reason) {
            EXPECT_FALSE(problem) << c.name << ": " << *problem;
        } else {
            // A fatal check, because the next line dereferences the problem.
            ASSERT_TRUE(problem) << c.name;
            EXPECT_NE(problem->find(c.reason), std::string::npos) << c.name << ": " << *problem;
        }
    }
}

// Gives each test a fresh temporary folder holding "out" with a real subfolder, and a sibling
// "elsewhere" that stands for everything outside the output folder.
class OutputLinks : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vantric-out-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir / "out/inner");
        fs::create_directories(m_dir / "elsewhere");
    }
    // remove_all deletes symbolic links without following them, so the loops and dangling links
    // the tests leave behind do no harm here.
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(OutputLinks, ALinkThatLeadsOutIsRefusedAndOneThatStaysInIsFollowed) {
    const fs::path out = m_dir / "out";
    fs::create_directory_symlink(m_dir / "elsewhere", out / "away");
    // The target does not exist, so an existence check alone would miss it, yet opening this name
    // for writing would create the file in "elsewhere".
    fs::create_symlink(m_dir / "elsewhere/new.json", out / "dangling.json");
    // A relative target is read from the folder that holds the link, so this one means
    // m_dir/elsewhere.
    fs::create_symlink("../elsewhere", out / "relative-away");
    fs::create_directory_symlink(out / "inner", out / "here");
    // Each link names the other, so following them never ends unless the resolver counts its
    // steps.
    fs::create_symlink("loop-b", out / "loop-a");
    fs::create_symlink("loop-a", out / "loop-b");
    // Out and back in: the kernel would resolve it to out/inner.
    fs::create_directory_symlink(m_dir / "elsewhere/../out/inner", out / "round-trip");
    struct Case {
        const char* name;
        const char* resolved;  // under m_dir; empty: refused
        const char* reason = "";
    };
    const Case cases[] = {
        {"away/x.png", "", "through a symbolic link"},
        {"dangling.json", "", "through a symbolic link"},
        {"relative-away/deeper/x.txt", "", "through a symbolic link"},
        {"here/x.png", "out/inner/x.png"},
        {"round-trip/x.png", "out/inner/x.png"},
        {"here/../here/x.png", "out/inner/x.png"},
        {"new/folder/x.png", "out/new/folder/x.png"},
        {"loop-a/x", "", "too many symbolic links"},
        {"inner/../away/x", "", "through a symbolic link"},
    };
    for (const Case& c : cases) {
        OutputPath path = resolve_output(out, c.name);
        // The path must come back with its links resolved, while "shown" keeps the name as
        // written: "here/x.png" resolves to out/inner/x.png but is shown as out/here/x.png.
        if (*c.resolved) {
            ASSERT_TRUE(path.path) << c.name << ": " << path.error;
            EXPECT_EQ(*path.path, m_dir / c.resolved) << c.name;
            EXPECT_EQ(path.shown, out / c.name);
        } else {
            EXPECT_FALSE(path.path) << c.name << " -> " << path.path->string();
            EXPECT_NE(path.error.find(c.reason), std::string::npos) << c.name << ": " << path.error;
        }
    }
    // Resolving a name must create nothing on the far side of a link, even for the refused names.
    EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
}

// Links are held against where the output folder really is, so a link as the folder itself is
// followed and not refused.
TEST_F(OutputLinks, TheOutputFolderMayItselfBeALinkOrNotExistYet) {
    fs::create_directory_symlink(m_dir / "elsewhere", m_dir / "linked-out");
    OutputPath linked = resolve_output(m_dir / "linked-out", "x.png");
    ASSERT_TRUE(linked.path) << linked.error;
    EXPECT_EQ(*linked.path, m_dir / "elsewhere/x.png");

    // Neither the output folder nor "shots" exists, and the missing components are simply appended
    // to the resolved path.
    OutputPath missing = resolve_output(m_dir / "not-yet/made", "shots/x.png");
    ASSERT_TRUE(missing.path) << missing.error;
    EXPECT_EQ(*missing.path, m_dir / "not-yet/made/shots/x.png");
}

}  // namespace
}  // namespace sim::runner
