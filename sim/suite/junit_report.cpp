/*
 * Writes the results of a set of runs as JUnit XML, first into memory and then to a file. Counts
 * are gathered in a pass of their own, since they stand in start tags ahead of the cases; a second
 * pass emits the elements through a small wrapper around libxml2's text writer. The wrapper passes
 * values through xml_safe_text and remembers any failed call, so the outcome is checked once at
 * the end. An empty string stands for failure between building and saving.
 */
#include "suite/junit_report.h"

#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

#include "platform/utf8.h"

namespace sim::suite {

namespace fs = std::filesystem;

namespace {

constexpr const char* s_replacement = "\xEF\xBF\xBD";  // U+FFFD

// Totals for one suite or for the whole report, fed case by case. A crashed run counts among the
// failures, and its seconds are summed like any other's.
struct Counts {
    std::size_t tests = 0, failures = 0, skipped = 0;
    double seconds = 0;
    void add(const JunitCase& c) {
        ++tests;
        if (c.outcome == Outcome::failed || c.outcome == Outcome::crashed) ++failures;
        if (c.outcome == Outcome::skipped) ++skipped;
        seconds += c.seconds;
    }
};

std::string seconds_text(double seconds) {
    char text[32];
    // Three decimals, so 1.23456 is written as 1.235.
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string timestamp_now() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // Local time, and the text carries no zone offset.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string host_name() {
    char name[256] = {};
    // The zeroed array and the size less one keep the name terminated even if gethostname cuts it
    // short. A failed call or an empty name falls back to localhost.
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// libxml2's writer escapes what XML requires; what it cannot carry is made safe
// before it sees the text.
class Writer {
public:
    // Members are initialised in the order they are declared, so m_buffer must stay ahead of
    // m_writer. If either cannot be made, m_writer is null and ok() is false.
    Writer() : m_buffer(xmlBufferCreate()), m_writer(m_buffer ? xmlNewTextWriterMemory(m_buffer, 0) : nullptr) {
        if (m_writer) {
            xmlTextWriterSetIndent(m_writer, 1);
            xmlTextWriterSetIndentString(m_writer, x("  "));
        }
    }
    ~Writer() {
        // The writer puts its output into the buffer, so it has to be freed first.
        if (m_writer) xmlFreeTextWriter(m_writer);
        if (m_buffer) xmlBufferFree(m_buffer);
    }
    // Both pointers are owned, so a copy would free them twice.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool ok() const { return m_writer && m_ok; }
    void start_document() { check(xmlTextWriterStartDocument(m_writer, "1.0", "UTF-8", nullptr)); }
    void end_document() { check(xmlTextWriterEndDocument(m_writer)); }
    void start(const char* element) { check(xmlTextWriterStartElement(m_writer, x(element))); }
    void end() { check(xmlTextWriterEndElement(m_writer)); }
    void attribute(const char* name, const std::string& value) {
        // The temporary string lives until the call returns, so its pointer holds that long. A NUL
        // byte has already become U+FFFD, so c_str() does not end the value early.
        check(xmlTextWriterWriteAttribute(m_writer, x(name), x(xml_safe_text(value).c_str())));
    }
    void text(const std::string& value) { check(xmlTextWriterWriteString(m_writer, x(xml_safe_text(value).c_str()))); }
    // An element holding text, left out when the text is empty.
    void text_element(const char* element, const std::string& value) {
        if (value.empty()) return;
        start(element);
        text(value);
        end();
    }
    std::string result() {
        // The writer may still hold output of its own; without the flush the end of the document
        // could be missing from the buffer.
        xmlTextWriterFlush(m_writer);
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(m_buffer)), static_cast<std::size_t>(xmlBufferLength(m_buffer)));
    }

private:
    // One negative answer makes ok() false for good, so callers need not test each call.
    void check(int answer) { m_ok = m_ok && answer >= 0; }

    xmlBufferPtr m_buffer;
    xmlTextWriterPtr m_writer;
    bool m_ok = true;
};

// libxml2 takes attributes only while the start tag is open, so call this after start and before
// any text or child element.
void counts_attributes(Writer& w, const Counts& counts) {
    w.attribute("tests", std::to_string(counts.tests));
    w.attribute("failures", std::to_string(counts.failures));
    w.attribute("errors", "0");
    w.attribute("skipped", std::to_string(counts.skipped));
    w.attribute("time", seconds_text(counts.seconds));
}

void write_case(Writer& w, const JunitCase& c) {
    w.start("testcase");
    w.attribute("name", c.name);
    w.attribute("classname", c.classname);
    if (!c.file.empty()) w.attribute("file", c.file);
    w.attribute("time", seconds_text(c.seconds));
    if (c.outcome == Outcome::failed || c.outcome == Outcome::crashed) {
        w.start("failure");
        w.attribute("message", c.message);
        w.attribute("type", c.outcome == Outcome::crashed ? "crash" : "failure");
        w.text(c.details);
        w.end();
    } else if (c.outcome == Outcome::skipped) {
        w.start("skipped");
        w.attribute("message", c.message);
        w.end();
    }
    w.text_element("system-out", c.output);
    w.text_element("system-err", c.errors);
    w.end();
}

}  // namespace

std::string xml_safe_text(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::size_t n = platform::utf8_sequence_length(p, end);
        bool allowed = n > 0;
        if (n == 1) allowed = *p >= 0x20 || *p == '\t' || *p == '\n' || *p == '\r';
        // U+FFFE and U+FFFF are not XML characters either.
        if (n == 3 && p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) allowed = false;
        if (allowed) safe.append(reinterpret_cast<const char*>(p), n);
        else safe += s_replacement;
        // An ill-formed byte is skipped alone and gets its own U+FFFD, while a well-formed but
        // forbidden sequence is replaced as a whole: the three bytes of U+FFFE become one U+FFFD.
        p += n ? n : 1;
    }
    return safe;
}

std::string junit_xml(const std::vector<JunitSuite>& suites, const std::string& name) {
    Counts all;
    std::vector<Counts> each;
    for (const JunitSuite& suite : suites) {
        Counts counts;
        for (const JunitCase& c : suite.cases) {
            counts.add(c);
            all.add(c);
        }
        // Keeps each[i] in step with suites[i] for the second pass.
        each.push_back(counts);
    }
    const std::string timestamp = timestamp_now();
    const std::string host = host_name();
    Writer w;
    if (!w.ok()) return {};
    w.start_document();
    w.start("testsuites");
    w.attribute("name", name);
    counts_attributes(w, all);
    for (std::size_t i = 0; i < suites.size(); ++i) {
        w.start("testsuite");
        w.attribute("name", suites[i].name);
        counts_attributes(w, each[i]);
        w.attribute("timestamp", timestamp);
        w.attribute("hostname", host);
        for (const JunitCase& c : suites[i].cases) write_case(w, c);
        w.end();
    }
    w.end();
    w.end_document();
    return w.ok() ? w.result() : std::string();
}

std::optional<std::string> write_junit(const std::vector<JunitSuite>& suites, const std::string& name, const fs::path& path) {
    const std::string xml = junit_xml(suites, name);
    // The document is complete before the file is opened, so a writer failure leaves an existing
    // report as it was.
    if (xml.empty()) return "the XML writer failed";
    std::error_code ec;
    // A bare file name has no parent to create. An error here is not reported on its own: if the
    // folder is missing, opening the file fails and the test below catches it.
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << xml;
    // Closing flushes what is still buffered, so a late write error shows in the stream before it
    // is tested.
    file.close();
    if (!file) return "cannot write " + path.string();
    return std::nullopt;
}

}  // namespace sim::suite
