/*
 * Lays out a temporary device root for each test, puts probe libraries and filter plists into its
 * library folder, runs the loader and checks what came in. Each probe calls back into this
 * executable from its constructor, so g_loads shows which code really ran, while the LoadReport
 * gives the loader's own account by device path. SetUp points the global root and the log sink at
 * the current fixture, and this must happen before anything is loaded.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "objc/runtime.h"
#include "platform/device_fs.h"
#include "substrate/loader.h"

namespace fs = std::filesystem;

static std::vector<std::string> g_loads;
// The probes leave this symbol undefined and the dynamic linker binds it when they load, so it
// needs an unmangled name and default visibility.
extern "C" __attribute__((visibility("default"))) void record_library_load(const char* name) { g_loads.push_back(name); }

namespace {

const char* const kFilterSpringBoard = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Filter</key><dict><key>Bundles</key><array><string>com.apple.springboard</string></array></dict></dict></plist>)";

// The body goes in as raw XML and must hold whole key and value pairs of the Filter dictionary.
std::string filter(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>Filter</key><dict>)" + body +
           "</dict></dict></plist>";
}

struct DeviceRoot : ::testing::Test {
    fs::path root;
    fs::path folder;
    std::vector<std::string> log;
    substrate::ProcessIdentity springboard{{"com.apple.springboard", "com.apple.UIKit"}, "SpringBoard"};

    void SetUp() override {
        // The process id keeps test runs side by side apart. Tests within one process share the
        // path, so TearDown has to empty it: copy_file throws when its target exists.
        root = fs::temp_directory_path() / ("device-" + std::to_string(::getpid()));
        folder = root / "Library/MobileSubstrate/DynamicLibraries";
        fs::create_directories(folder);
        device::set_root(root.string());
        substrate::set_log_sink([this](const std::string& message) { log.push_back(message); });
        g_loads.clear();
    }
    void TearDown() override { fs::remove_all(root); }

    // The plist belongs to the library with the same stem. A null plist writes no file at all,
    // which lets the library load, unlike a plist that cannot be read. Copying gives each install
    // a file of its own, so one probe can be loaded under several names and announce itself each
    // time.
    void install(const char* built, const std::string& name, const char* plist = nullptr) {
        fs::copy_file(built, folder / (name + ".dylib"));
        if (plist) std::ofstream(folder / (name + ".plist")) << plist;
    }
};

}  // namespace

TEST_F(DeviceRoot, LibrariesLoadInByteOrderOfTheirNames) {
    install(PROBE_ALPHA, "alpha", kFilterSpringBoard);
    install(PROBE_BETA, "Zeta", kFilterSpringBoard);
    install(PROBE_GAMMA, "Beta");  // no filter: loads
    std::ofstream(folder / "notes.txt") << "not a library";

    substrate::LoadReport report = substrate::load_dynamic_libraries(springboard);
    // The file names are Beta, Zeta and alpha, while the probes report their built names. By byte
    // value B is 0x42, Z is 0x5A and a is 0x61.
    EXPECT_EQ(g_loads, (std::vector<std::string>{"gamma", "beta", "alpha"})) << "capitals sort first";
    ASSERT_EQ(report.loaded.size(), 3u);
    EXPECT_EQ(report.loaded[0], "/Library/MobileSubstrate/DynamicLibraries/Beta.dylib");
    EXPECT_TRUE(report.failed.empty());
}

TEST_F(DeviceRoot, FiltersDecideWhichLibrariesEnterTheProcess) {
    struct Case {
        const char* name;
        std::string plist;
        bool loads;
    };
    // A1 to A5 try one kind of condition at a time, A6 and A7 give the same mixed match without
    // and with the Any mode, and A8 has a readable plist with no Filter in it, which restricts
    // nothing.
    std::vector<Case> cases = {
        {"A1", kFilterSpringBoard, true},
        {"A2", filter("<key>Bundles</key><array><string>com.apple.mobilesafari</string></array>"), false},
        {"A3", filter("<key>Executables</key><array><string>SpringBoard</string></array>"), true},
        {"A4", filter("<key>Classes</key><array><string>NSObject</string></array>"), true},
        {"A5", filter("<key>Classes</key><array><string>NoSuchClass</string></array>"), false},
        // Every listed kind must match unless the mode is Any.
        {"A6", filter("<key>Bundles</key><array><string>com.apple.springboard</string></array>"
                      "<key>Executables</key><array><string>backboardd</string></array>"),
         false},
        {"A7", filter("<key>Mode</key><string>Any</string><key>Bundles</key><array><string>com.apple.springboard</string></array>"
                      "<key>Executables</key><array><string>backboardd</string></array>"),
         true},
        {"A8", R"(<?xml version="1.0"?><plist version="1.0"><dict><key>Other</key><true/></dict></plist>)", true},
    };
    for (const Case& c : cases) install(PROBE_ALPHA, c.name, c.plist.c_str());
    substrate::LoadReport report = substrate::load_dynamic_libraries(springboard);
    for (const Case& c : cases) {
        // All cases install the same probe, so g_loads would hold only equal names; the reported
        // path tells them apart.
        std::string path = std::string("/Library/MobileSubstrate/DynamicLibraries/") + c.name + ".dylib";
        bool loaded = std::find(report.loaded.begin(), report.loaded.end(), path) != report.loaded.end();
        EXPECT_EQ(loaded, c.loads) << c.name;
    }
}

TEST_F(DeviceRoot, AnUnreadableFilterSkipsAndAFailedLibraryDoesNotStopTheOthers) {
    // In load order Broken and Corrupt come before Good, so Good loading proves that the loader
    // went on after each problem. Broken ends up in skipped because its filter cannot be read;
    // Corrupt has no filter, is tried, and ends up in failed.
    install(PROBE_ALPHA, "Broken", "<plist><dict><key>Filter");
    std::ofstream(folder / "Corrupt.dylib") << "this is not an ELF object";
    install(PROBE_BETA, "Good", kFilterSpringBoard);

    substrate::LoadReport report = substrate::load_dynamic_libraries(springboard);
    EXPECT_EQ(g_loads, (std::vector<std::string>{"beta"}));
    EXPECT_EQ(report.skipped, (std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries/Broken.dylib"}));
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_NE(report.failed[0].find("Corrupt.dylib"), std::string::npos);
    EXPECT_EQ(log.size(), 2u) << "both problems are logged";
}

TEST_F(DeviceRoot, DeviceDlopenLoadsOnceAndStaysInsideTheRoot) {
    install(PROBE_ALPHA, "Once");
    void* first = device::dlopen("/Library/MobileSubstrate/DynamicLibraries/Once.dylib", RTLD_NOW);
    ASSERT_NE(first, nullptr);
    void* second = device::dlopen("/Library/MobileSubstrate/DynamicLibraries/../DynamicLibraries/Once.dylib", RTLD_NOW);
    EXPECT_EQ(first, second);
    EXPECT_EQ(g_loads, (std::vector<std::string>{"alpha"})) << "initialisers run once";

    EXPECT_EQ(device::dlopen("/Library/MobileSubstrate/DynamicLibraries/Missing.dylib", RTLD_NOW), nullptr);
    EXPECT_NE(device::dlerror(), nullptr);
    EXPECT_EQ(device::dlopen("/../../etc/passwd", RTLD_NOW), nullptr);
    // Plain dlopen answers null with a handle to the main program; the device version gives
    // nothing.
    EXPECT_EQ(device::dlopen(nullptr, RTLD_NOW), nullptr);
}

// A library linked from outside the root, or a library folder that is a link to a
// host folder, loads nothing from the host; a link the device itself holds, to a
// library inside the root, loads.
TEST_F(DeviceRoot, LinksOutOfTheRootLoadNothing) {
    // Lies beside the root, not in it, so TearDown does not remove it and the test does so at its
    // end.
    const fs::path host = root.string() + "-host";
    fs::create_directories(host);
    fs::copy_file(PROBE_ALPHA, host / "Outside.dylib");
    fs::create_symlink(host / "Outside.dylib", folder / "Absolute.dylib");
    // Three steps up from the library folder reach the root, and the fourth leaves it.
    fs::create_symlink("../../../../" + host.filename().string() + "/Outside.dylib", folder / "Relative.dylib");
    fs::create_directories(root / "usr/lib");
    fs::copy_file(PROBE_BETA, root / "usr/lib/Inside.dylib");
    // The target is written as the device sees it, so it is found only when resolution starts from
    // the device root.
    fs::create_symlink("/usr/lib/Inside.dylib", folder / "Inside.dylib");

    substrate::LoadReport report = substrate::load_dynamic_libraries(springboard);
    EXPECT_EQ(g_loads, (std::vector<std::string>{"beta"})) << "only the library inside the root ran";
    EXPECT_EQ(report.loaded, (std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries/Inside.dylib"}));
    EXPECT_EQ(device::dlopen("/Library/MobileSubstrate/DynamicLibraries/Absolute.dylib", RTLD_NOW), nullptr);
    EXPECT_EQ(device::dlopen("/Library/MobileSubstrate/DynamicLibraries/Relative.dylib", RTLD_NOW), nullptr);

    // The whole folder linked to the host's.
    fs::remove_all(root / "Library/MobileSubstrate/DynamicLibraries");
    // From here the library folder itself leads outside. The loader finds no libraries there and
    // reports no failure either.
    fs::create_symlink(host, root / "Library/MobileSubstrate/DynamicLibraries");
    g_loads.clear();
    report = substrate::load_dynamic_libraries(springboard);
    EXPECT_TRUE(report.loaded.empty());
    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(g_loads.empty());
    EXPECT_TRUE(fs::exists(host / "Outside.dylib"));
    fs::remove_all(host);
}
