#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plist/builder.h"
#include "plist/plist.h"
#include "plist_test_support.h"

using namespace plist;
using namespace plist_test;

namespace {

// Writes down every call as a word, and refuses the call numbered `refuse_at`.
class Recorder final : public Builder {
public:
    explicit Recorder(int refuse_at = -1) : m_refuse_at(refuse_at) {}
    std::vector<std::string> calls;

    bool boolean(bool value) override { return note(value ? "true" : "false"); }
    bool integer(std::int64_t value) override { return note("int " + std::to_string(value)); }
    bool unsigned_integer(std::uint64_t value) override { return note("uint " + std::to_string(value)); }
    bool real(double value) override { return note("real " + std::to_string(value)); }
    bool string(std::string_view utf8) override { return note("string " + std::string(utf8)); }
    bool date(double seconds) override { return note("date " + std::to_string(seconds)); }
    bool data(std::span<const std::uint8_t> bytes) override { return note("data " + std::to_string(bytes.size())); }
    bool uid(std::uint64_t value) override { return note("uid " + std::to_string(value)); }
    bool begin_array(std::size_t count) override { return note("[" + std::to_string(count)); }
    bool begin_dictionary(std::size_t count) override { return note("{" + std::to_string(count)); }
    bool key(std::string_view utf8) override { return note("key " + std::string(utf8)); }
    bool end_container() override { return note("end"); }

private:
    bool note(std::string call) {
        calls.push_back(std::move(call));
        return int(calls.size()) - 1 != m_refuse_at;
    }
    int m_refuse_at;
};

const std::vector<std::string> nested_calls = {"{2",      "key apps", "[2",    "string a", "true", "end",
                                               "key uid", "uid 7",    "end"};

std::string nested_xml() {
    return to_xml(Value::dictionary(
        {{"apps", Value::array({Value::string("a"), Value::boolean(true)})}, {"uid", Value::uid(7)}}));
}

}  // namespace

// XML and binary hand over the same elements in document order, a dictionary's as
// key then value, and a read's result is the same elements as a Value.
TEST(PlistBuilder, ElementsArriveInDocumentOrder) {
    std::string xml = nested_xml();
    std::string binary = to_binary(*parse(bytes_of(xml)));
    for (const std::string& text : {xml, binary}) {
        Recorder recorder;
        ASSERT_TRUE(parse(bytes_of(text), recorder));
        EXPECT_EQ(recorder.calls, nested_calls);
    }
    Recorder scalar;
    ASSERT_TRUE(parse(bytes_of(to_xml(Value::integer(-3))), scalar));
    EXPECT_EQ(scalar.calls, std::vector<std::string>{"int -3"});
    Recorder replayed;
    ASSERT_TRUE(replay(*parse(bytes_of(xml)), replayed));
    EXPECT_EQ(replayed.calls, nested_calls);
}

// A builder that refuses any one call stops the read there, and the read fails;
// so does a list the readers refuse, whatever the builder took of it.
TEST(PlistBuilder, ARefusalOrABadListFailsTheRead) {
    std::string xml = nested_xml();
    for (int at = 0; at < int(nested_calls.size()); ++at) {
        Recorder refusing(at);
        EXPECT_FALSE(parse(bytes_of(xml), refusing)) << at;
        EXPECT_EQ(refusing.calls.size(), std::size_t(at + 1)) << "nothing after the refusal";
        Recorder replay_refusing(at);
        EXPECT_FALSE(replay(*parse(bytes_of(xml)), replay_refusing)) << at;
    }
    Recorder bad_text;
    BinaryBuilder builder;
    std::uint64_t good = builder.ascii("fine");
    std::uint64_t bad = builder.add({0x51, 0xFF});  // one byte, not UTF-8
    EXPECT_FALSE(parse(builder.build(builder.array({good, bad})), bad_text));
    EXPECT_EQ(bad_text.calls, (std::vector<std::string>{"[2", "string fine"}));
    Recorder missing;
    EXPECT_FALSE(read_file("/nonexistent/list.plist", missing));
    EXPECT_TRUE(missing.calls.empty());
}
