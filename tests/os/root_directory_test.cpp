// Device paths resolved inside the root: links and linked folders that lead outside
// reach nothing there, and nothing outside is read, written or removed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/device_fs.h"
#include "platform/root_directory.h"

namespace {

namespace fs = std::filesystem;
using device::RootDirectory;

// Stops at the end of the file and at a read error alike, returning what it has so far. The
// descriptor stays open and remains the caller's.
std::string read_text(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    return text;
}

// Reads through the host's ordinary paths. A missing file gives an empty string, so a deleted host
// file fails the comparison with its known text.
std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A device root beside a "host" folder it must never reach, with links from the
// root into the host folder, absolute and relative, to a file and to a folder.
class RootDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/root-directory-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_base = pattern;
        m_root = m_base / "root";
        m_host = m_base / "host";
        fs::create_directories(m_root / "var/mobile");
        fs::create_directories(m_host / "folder");
        std::ofstream(m_host / "secret.txt") << "host secret";
        std::ofstream(m_host / "folder/inside.txt") << "host folder file";
        std::ofstream(m_root / "var/mobile/own.txt") << "device file";
        fs::create_symlink(m_host / "secret.txt", m_root / "var/mobile/absolute-file");
        // From var/mobile, two steps up reach the root and the third reaches m_base, where host
        // lies.
        fs::create_symlink("../../../host/secret.txt", m_root / "var/mobile/relative-file");
        fs::create_symlink(m_host / "folder", m_root / "var/mobile/absolute-folder");
        fs::create_symlink("../../../host/folder", m_root / "var/mobile/relative-folder");
        // A link the device itself would follow: absolute, to its own file.
        fs::create_symlink("/var/mobile/own.txt", m_root / "var/mobile/device-link");
        // A failed assertion in SetUp keeps gtest from running the test body, so the tests can use
        // m_directory without checking it.
        auto opened = RootDirectory::open(m_root.string());
        ASSERT_TRUE(opened);
        m_directory.emplace(std::move(*opened));
    }
    void TearDown() override { fs::remove_all(m_base); }

    void expect_host_untouched() {
        EXPECT_EQ(file_text(m_host / "secret.txt"), "host secret");
        EXPECT_EQ(file_text(m_host / "folder/inside.txt"), "host folder file");
        std::size_t entries = 0;
        for (auto it = fs::recursive_directory_iterator(m_host); it != fs::recursive_directory_iterator(); ++it) ++entries;
        // The three are secret.txt, folder and folder/inside.txt. The texts above would not show
        // an added entry; the count does.
        EXPECT_EQ(entries, 3u) << "nothing made or removed on the host";
    }

    fs::path m_base, m_root, m_host;
    std::optional<RootDirectory> m_directory;
};

TEST(DevicePaths, NormaliseAsTextAndNeverClimb) {
    // An empty relative path is a valid answer and means the root itself; nullopt means refused.
    // "/var/.." comes back to the root and is accepted, while "/var/../../etc" takes one step more
    // and is refused, not held at the root.
    struct Case {
        const char* path;
        std::optional<std::string> relative;
    };
    const Case cases[] = {
        {"/", ""},
        {"/.", ""},
        {"//./", ""},
        {"/var/mobile/../mobile/./x", "var/mobile/x"},
        {"/var/..", ""},
        {"/..", std::nullopt},
        {"/var/../../etc", std::nullopt},
        {"var/mobile", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(device::relative_device_path(c.path), c.relative) << c.path;
    // The length is given because a C string would end at the NUL and pass as "/a". System calls
    // would cut the path there too.
    EXPECT_EQ(device::relative_device_path(std::string_view("/a\0b", 4)), std::nullopt);
}

TEST_F(RootDirectoryTest, ReadsFollowLinksOnlyInsideTheRoot) {
    device::Descriptor own = m_directory->open_path("/var/mobile/device-link", O_RDONLY);
    ASSERT_TRUE(own);
    EXPECT_EQ(read_text(own.get()), "device file") << "an absolute link starts at the device's /";

    for (const char* path : {"/var/mobile/absolute-file", "/var/mobile/relative-file", "/var/mobile/absolute-folder/inside.txt",
                             "/var/mobile/relative-folder/inside.txt", "/../host/secret.txt"}) {
        // Starts at 0 so that a refusal which forgot to report its reason would show.
        int error = 0;
        EXPECT_FALSE(m_directory->open_path(path, O_RDONLY, &error)) << path;
        EXPECT_NE(error, 0) << path;
    }
    // What an outside link names is looked up inside the root instead.
    fs::create_directories(m_root / m_host.relative_path());
    std::ofstream(m_root / m_host.relative_path() / "secret.txt") << "device copy";
    device::Descriptor inside = m_directory->open_path("/var/mobile/absolute-file", O_RDONLY);
    ASSERT_TRUE(inside);
    EXPECT_EQ(read_text(inside.get()), "device copy");
    std::optional<std::string> host = m_directory->host_path_of(inside);
    ASSERT_TRUE(host);
    // Compares the files themselves, not the spelling of the paths, which may differ when a folder
    // on the way is a link.
    EXPECT_TRUE(fs::equivalent(*host, m_root / m_host.relative_path() / "secret.txt")) << *host;
    expect_host_untouched();
}

TEST_F(RootDirectoryTest, WritesAndMadeFoldersStayInsideTheRoot) {
    // Creating through a link to an outside file makes the file inside the root.
    fs::create_directories(m_root / m_host.relative_path());
    device::Descriptor created =
        m_directory->open_path("/var/mobile/absolute-file", O_WRONLY | O_CREAT | O_TRUNC, nullptr, 0644);
    ASSERT_TRUE(created);
    ASSERT_EQ(::write(created.get(), "x", 1), 1);
    EXPECT_TRUE(fs::exists(m_root / m_host.relative_path() / "secret.txt"));

    // Folders made on the way through a linked folder are made inside the root.
    int error = 0;
    // Folders::make creates missing folders on the way, but relative-folder already exists as a
    // link whose target is absent inside the root, so the call fails instead of replacing it.
    auto entry = m_directory->entry("/var/mobile/relative-folder/new/leaf.txt", RootDirectory::Folders::make, &error);
    EXPECT_FALSE(entry) << "the link leads to no folder inside the root";
    auto made = m_directory->entry("/var/mobile/device-folder/new/leaf.txt", RootDirectory::Folders::make, &error);
    ASSERT_TRUE(made) << std::strerror(error);
    // The last part comes back as a name only; the call succeeds although leaf.txt does not exist.
    EXPECT_EQ(made->name, "leaf.txt");
    EXPECT_TRUE(fs::is_directory(m_root / "var/mobile/device-folder/new"));

    EXPECT_FALSE(m_directory->entry("/var/none/x", RootDirectory::Folders::existing, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fs::exists(m_root / "var/none")) << "nothing made unless asked";
    expect_host_untouched();
}

TEST_F(RootDirectoryTest, RemovingTakesLinksNotWhatTheyName) {
    for (const char* link : {"/var/mobile/absolute-file", "/var/mobile/absolute-folder", "/var/mobile/relative-folder"}) {
        EXPECT_EQ(m_directory->remove(link), 0) << link;
        // symlink_status looks at the link itself. A plain exists would follow it and answer for
        // the target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_root / fs::path(link).relative_path()))) << link;
    }
    // A folder holding links to outside goes with its links only.
    fs::create_directories(m_root / "var/tree/deeper");
    // A recursive removal that walked through this link would empty the host's folder.
    fs::create_symlink(m_host / "folder", m_root / "var/tree/deeper/out");
    fs::create_symlink(m_host / "secret.txt", m_root / "var/tree/secret");
    EXPECT_EQ(m_directory->remove("/var/tree"), 0);
    EXPECT_FALSE(fs::exists(m_root / "var/tree"));
    // The loop above removed this link, so the path now leads through a missing name. Errors come
    // back as errno values, with 0 for success.
    EXPECT_EQ(m_directory->remove("/var/mobile/relative-folder/inside.txt"), ENOENT);
    expect_host_untouched();
}

TEST_F(RootDirectoryTest, TheRootItselfIsNeverRemoved) {
    // Each of these normalises to the root and answers EBUSY, whereas a path that climbs above it
    // is refused with EINVAL.
    for (const char* path : {"/", "/.", "//", "/var/..", "/var/mobile/../../."})
        EXPECT_EQ(m_directory->remove(path), EBUSY) << path;
    EXPECT_EQ(m_directory->remove("/../x"), EINVAL);
    EXPECT_TRUE(fs::exists(m_root / "var/mobile/own.txt"));
}

TEST_F(RootDirectoryTest, TheGlobalRootOpensEveryPathThroughTheSameResolution) {
    // The trailing slash is dropped, so joining a device path gives no double slash.
    device::set_root(m_root.string() + "/");
    EXPECT_EQ(device::root(), m_root.string());
    ASSERT_NE(device::root_directory(), nullptr);
    EXPECT_FALSE(device::root_directory()->open_path("/var/mobile/absolute-file", O_RDONLY));
    EXPECT_EQ(device::host_path("/var/mobile/own.txt"), m_root.string() + "/var/mobile/own.txt");
    // The call accepts a missing folder, but root_directory is then null and host_path gives
    // nothing, so callers have to check both. The global root stays like this after the test.
    device::set_root((m_base / "missing").string());
    EXPECT_EQ(device::root_directory(), nullptr);
    EXPECT_EQ(device::host_path("/var"), std::nullopt);
}

}  // namespace
