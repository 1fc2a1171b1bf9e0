/*
 * Checks that read_file and read_dictionary_file return a list for a regular file within the
 * limits, and nothing for other paths. Before each test the fixture makes a fresh temporary
 * directory, write() puts files into it and returns their paths, and the directory is removed
 * afterwards. Tests build on m_dir directly for what write() cannot make, such as a FIFO, a folder
 * or a link.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plist/plist.h"
#include "plist_test_support.h"

using namespace plist;

namespace {

class PlistReadFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/plist_file_test.XXXXXX";
        // mkdtemp overwrites the X's in place, so pattern has to be a writable array, copied to
        // m_dir only once it holds the final name.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& contents) {
        std::string path = m_dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned. Reusing a name replaces the old contents, as
        // edge.plist does for each size.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    std::string m_dir;
};

const char* dictionary_xml = "<plist><dict><key>com.example.app</key><true/></dict></plist>";

}  // namespace

TEST_F(PlistReadFile, ReadsListsInEitherForm) {
    auto xml = read_file(write("scale.plist", dictionary_xml));
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->find("com.example.app")->as_bool(), true);
    auto binary = read_file(write("scale.bplist", to_binary(*xml)));
    ASSERT_TRUE(binary);
    EXPECT_TRUE(*binary == *xml);
    EXPECT_TRUE(read_dictionary_file(m_dir + "/scale.bplist"));

    // Around the inline buffer's size (4096 bytes): one short read, a full buffer
    // read on, and more.
    for (std::size_t size : {4095u, 4096u, 4097u}) {
        std::string text = "<plist><string></string></plist>";
        // The document without text is 32 bytes and offset 15 lies just after <string>, so size -
        // 32 letters make the file exactly size bytes: 4096 takes 4064.
        text.insert(15, std::string(size - text.size(), 'y'));
        auto read = read_file(write("edge.plist", text));
        ASSERT_TRUE(read) << size;
        EXPECT_EQ(read->as_string()->size(), size - 32) << size;
    }

    // Larger than the inline buffer.
    std::string big = "<plist><string>";
    big += std::string(20000, 'x');
    big += "</string></plist>";
    auto large = read_file(write("large.plist", big));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->as_string()->size(), 20000u);
}

TEST_F(PlistReadFile, AnythingButAFittingRegularFileAnswersNothing) {
    std::string list = write("list.plist", dictionary_xml);
    ASSERT_EQ(mkfifo((m_dir + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(m_dir + "/folder");
    std::string empty = write("empty.plist", "");
    std::string array_root = write("array.plist", "<plist><array/></plist>");

    EXPECT_FALSE(read_file(m_dir + "/missing.plist"));
    EXPECT_FALSE(read_file(""));
    EXPECT_FALSE(read_file(m_dir + "/folder"));
    EXPECT_FALSE(read_file(m_dir + "/fifo")) << "refused without waiting for a writer";
    {
        // A FIFO with a writer and a whole list waiting in it is no file either.
        int writer_end = ::open((m_dir + "/fifo").c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer_end, 0);
        // The bytes wait in the pipe while writer_end stays open, so a reader that ignored the
        // file's type would find a complete list here.
        ASSERT_EQ(::write(writer_end, dictionary_xml, std::strlen(dictionary_xml)), ssize_t(std::strlen(dictionary_xml)));
        EXPECT_FALSE(read_file(m_dir + "/fifo"));
        ::close(writer_end);
    }
    EXPECT_FALSE(read_file("/dev/zero")) << "a device never ends";
    EXPECT_FALSE(read_file(empty));
    EXPECT_FALSE(read_file(list + "/child"));
    EXPECT_TRUE(read_file(array_root));
    EXPECT_FALSE(read_dictionary_file(array_root));
    EXPECT_FALSE(read_dictionary_file(m_dir + "/missing.plist"));

    Limits limits;
    // The limit is inclusive: the list is 61 bytes, so 61 reads and 60 does not.
    limits.max_bytes = std::string(dictionary_xml).size();
    EXPECT_TRUE(read_file(list, limits));
    limits.max_bytes -= 1;
    EXPECT_FALSE(read_file(list, limits)) << "too large";
}

TEST_F(PlistReadFile, UnreadableFileAnswersNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    std::string list = write("locked.plist", dictionary_xml);
    // Deleting a file needs rights on its directory, not on the file, so TearDown still works with
    // mode 0.
    ASSERT_EQ(chmod(list.c_str(), 0), 0);
    EXPECT_FALSE(read_file(list));
}

TEST_F(PlistReadFile, SymbolicLinkReadsItsTarget) {
    std::string list = write("list.plist", dictionary_xml);
    std::filesystem::create_symlink(list, m_dir + "/link.plist");
    EXPECT_TRUE(read_dictionary_file(m_dir + "/link.plist"));
}
