// The removal an interrupt runs: async-signal-safe calls only, yet a whole device
// root goes, however many entries a folder holds, and no symbolic link is followed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/interrupts.h"

namespace sim::runner {
namespace {

namespace fs = std::filesystem;

TEST(InterruptCleanup, RemovesATreeWithoutFollowingItsLinks) {
    char pattern[] = "/tmp/vantric-remove-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path root = dir / "root";
    fs::create_directories(root / "Library/MobileSubstrate/DynamicLibraries");
    fs::create_directories(root / "var/mobile/Library/Preferences/deep/er/still");
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside/keep.txt") << "mine\n";
    // More entries than one read of the folder returns.
    for (int i = 0; i < 300; ++i)
        std::ofstream(root / "var/mobile" / ("a-file-with-a-long-name-to-fill-the-listing-" + std::to_string(i))) << i;
    fs::create_directory_symlink(dir / "outside", root / "linked-folder");
    fs::create_symlink(dir / "outside/keep.txt", root / "var/linked-file");
    fs::create_symlink(dir / "nowhere", root / "dangling");

    EXPECT_TRUE(interrupts::remove_tree(root.c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_TRUE(fs::exists(dir / "outside/keep.txt"));
    EXPECT_FALSE(interrupts::remove_tree((dir / "missing").c_str()));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sim::runner
