// The built vantric-sim seen from outside, as a person runs it: exit statuses, the
// FILE:LINE messages of scenarios that cannot run, the work kept when a run stops,
// device roots that are kept or reused, the demo's summary and screenshots.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/wait.h>

#include "json/json_reader.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class SimCli : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantric-sim-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs the binary in the test's folder.
    Outcome sim(const std::vector<std::string>& arguments) {
        std::string command = "cd " + quoted(m_dir.string()) + " && " + quoted(VANTRIC_SIM_BINARY);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " >stdout.txt 2>stderr.txt";
        int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = read_file(m_dir / "stdout.txt");
        outcome.err = read_file(m_dir / "stderr.txt");
        return outcome;
    }

    fs::path m_dir;
};

TEST_F(SimCli, ScenariosThatCannotRunNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"os 15.0\nboot\njump 1 2\n", "bad.scenario:3: unknown command \"jump\""},
        {"boot\nwait 0.1O\n", "bad.scenario:2: bad number \"0.1O\" for the wait"},
        {"expect windows.length == 0\nboot\n", "bad.scenario:1: expect before boot"},
        {"file /var/mobile/x.plist missing.plist\nboot\n", "bad.scenario:1: file: no such file "},
        {"remove /var/mobile/none.plist\nboot\n", "bad.scenario:1: remove: no device file /var/mobile/none.plist"},
        {"app com.example.notes Notes running\nboot\nswitcher\nlongpress-card com.example.none\n",
         "bad.scenario:4: longpress-card: the switcher has no card for com.example.none (cards: com.example.notes)"},
        {"boot\nbutton 0 close\n", "bad.scenario:2: button: there is no floating window 0 (none is open)"},
        {"boot\nlongpress-card com.example.notes\n", "bad.scenario:2: longpress-card: the app switcher is not open"},
        {"boot\nexpect windows.length == 3\n", "bad.scenario:2: expect windows.length == 3: got 0"},
        {"boot\nexpect windows.0.frame == [0, 0, 1, 1]\n", "bad.scenario:2: expect windows.0.frame: windows.0: no element 0"},
        {"boot\ntouch down 10 10\ntouch down 20 20\n", "bad.scenario:3: touch: the finger is already down"},
        {"boot\ntouch down 10 10\ntap 20 20\n", "bad.scenario:3: tap: the finger is still down"},
        {"boot\nlayers com.example.none app\n", "bad.scenario:2: layers: no scene for com.example.none (scenes: none)"},
        {"boot\nterminate com.example.none\n", "bad.scenario:2: terminate: com.example.none is not installed or not running"},
        {"remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\napp com.example.notes Notes\n"
         "boot\nwait 0.1\nquickaction com.example.notes\n",
         "bad.scenario:5: quickaction: the quick-action menu has no entry \"Vantric2\" (entries: \"New Item\")"},
        {"without-class SBAppSwitcherPageView\nboot\nswitcher\n", "bad.scenario:3: switcher: the app switcher cannot open"},
    };
    for (const Case& c : cases) {
        write("bad.scenario", c.text);
        Outcome outcome = sim({"run", "bad.scenario"});
        EXPECT_EQ(outcome.status, 1) << c.text;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.text << "\n  stderr: " << outcome.err;
    }
}

TEST_F(SimCli, AMissingScenarioAndABadCommandLine) {
    Outcome missing = sim({"run", "nope.scenario"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "nope.scenario: cannot read: no such file\n");

    Outcome usage = sim({"run"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("the scenario file is missing"), std::string::npos);

    for (const char* command : {"run", "demo", "shot"}) {
        Outcome help = sim({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: vantric-sim ") + command, 0), 0u) << help.out;
    }
}

TEST_F(SimCli, WorkDoneBeforeAFailureStays) {
    write("stop.scenario",
          "app com.example.notes Notes running\n"
          "boot\n"
          "state before/state.json\n"
          "tree before/tree.txt\n"
          "screenshot before/screen.png scale=1\n"
          "expect windows.length == 1\n"
          "state after.json\n");
    Outcome outcome = sim({"run", "stop.scenario", "--out", "out"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("stop.scenario:6: expect windows.length == 1: got 0"), std::string::npos) << outcome.err;
    sim::json::ParseResult state = sim::json::parse(read_file(m_dir / "out/before/state.json"));
    ASSERT_TRUE(state.value) << state.error;
    EXPECT_EQ(state.value->find("apps")->size(), 1u);
    EXPECT_NE(read_file(m_dir / "out/before/tree.txt").find("FWPassthroughWindow"), std::string::npos);
    EXPECT_EQ(read_file(m_dir / "out/before/screen.png").substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(m_dir / "out/after.json"));
}

TEST_F(SimCli, AGivenDeviceRootIsFilledOnceAndKept) {
    write("first.scenario",
          "remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\n"
          "boot\n"
          "expect loadedLibraries.length == 1\n");
    write("second.scenario", "boot\nexpect loadedLibraries == [\"/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib\"]\n");
    Outcome first = sim({"run", "first.scenario", "--device", "device"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(fs::exists(m_dir / "device/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib"));
    EXPECT_FALSE(fs::exists(m_dir / "device/Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib"));
    // The second run uses the root as the first left it.
    Outcome second = sim({"run", "second.scenario", "--device", "device"});
    EXPECT_EQ(second.status, 0) << second.err;
}

TEST_F(SimCli, ChangingADeviceLibraryLeavesTheTemplateAlone) {
    const fs::path library = fs::path(VANTRIC_DEVICE_TEMPLATE) / "Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib";
    const std::string before = read_file(library);
    ASSERT_EQ(before.substr(1, 3), "ELF");
    // A first run fills the root; where the file system allows, its libraries are
    // links to the template's.
    write("plain.scenario", "boot\n");
    ASSERT_EQ(sim({"run", "plain.scenario", "--device", "device"}).status, 0);
    const fs::path device_library = m_dir / "device/Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib";
    if (!fs::equivalent(device_library, library)) std::cerr << "note: the device root holds copies, not links\n";

    write("junk.txt", "not a library\n");
    write("overwrite.scenario",
          "file /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib junk.txt\n"
          "boot\n"
          "expect loadedLibraries.length == 1\n");
    Outcome outcome = sim({"run", "overwrite.scenario", "--device", "device"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("a library failed to load"), std::string::npos) << outcome.err;
    EXPECT_EQ(read_file(device_library), "not a library\n");
    EXPECT_TRUE(read_file(library) == before) << "the template's library changed";
}

TEST_F(SimCli, AFreshRootIsRemovedUnlessKept) {
    write("plain.scenario", "boot\n");
    Outcome kept = sim({"run", "plain.scenario", "--keep"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    const std::string marker = "the device root is kept at ";
    std::size_t at = kept.err.find(marker);
    ASSERT_NE(at, std::string::npos) << kept.err;
    fs::path root = kept.err.substr(at + marker.size(), kept.err.find('\n', at) - at - marker.size());
    EXPECT_TRUE(fs::exists(root / "var/mobile/Library/Preferences/lodrel.vantricthemedefault.plist")) << root;
    fs::remove_all(root);
}

TEST_F(SimCli, ShotWritesOnePictureOfTheEnd) {
    write("pad.scenario", "idiom pad\n");
    Outcome outcome = sim({"shot", "pad.scenario", "--scale", "1"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "./pad.png\n");
    std::string png = read_file(m_dir / "pad.png");
    ASSERT_GT(png.size(), 24u);
    // The IHDR chunk: 820 x 1180 pixels at scale 1.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 820u);
    EXPECT_EQ(be32(20), 1180u);
}

TEST_F(SimCli, TheDemoTellsItsStoryAndWritesAScreenshotPerStep) {
    Outcome demo = sim({"demo", "--out", "shots"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("loaded Vantric2.dylib, Vantric2iOS14Fix.dylib"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("long press on the Notes card → "), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("window 0 \"Notes\" opened at (0, 100, 195, 448)"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("minimised to (0, 100, 100, 24)"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("maximised to (0, 0, 390, 844)"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("window \"Maps\" closed"), std::string::npos) << demo.out;
    std::size_t shots = 0;
    for (std::size_t at = demo.out.find("screenshot: shots/"); at != std::string::npos;
         at = demo.out.find("screenshot: shots/", at + 1)) {
        std::size_t start = at + std::string("screenshot: ").size();
        fs::path path = m_dir / demo.out.substr(start, demo.out.find('\n', start) - start);
        EXPECT_EQ(read_file(path).substr(1, 3), "PNG") << path;
        ++shots;
    }
    EXPECT_EQ(shots, 8u);
    sim::json::ParseResult final_state = sim::json::parse(read_file(m_dir / "shots/final-state.json"));
    ASSERT_TRUE(final_state.value) << final_state.error;
    EXPECT_EQ(final_state.value->find("windows")->size(), 0u);
}

}  // namespace
