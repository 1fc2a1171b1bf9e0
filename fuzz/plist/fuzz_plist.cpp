// Arbitrary bytes into the readers. Every input must answer a value or nothing,
// within a time bound and without a sanitizer report; both readers must agree, and
// so must the direct decoders and libplist on every list the former take; a
// value must come back unchanged through the binary writer and must be writable
// as XML that reads again.
//
// The time bound is CPU time per read (PLIST_FUZZ_SLOW_MS, default 10 ms): an
// input over it stops the campaign like a crash, so libFuzzer keeps it. A read
// over the bound, or slower than any before, is timed twice more and judged by
// its fastest run, so that a page fault or a busy machine does not pass for a slow
// input. The slowest read of the run is printed at exit.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "plist/plist.h"
#include "reading.h"
#include "value_builder.h"

namespace {

double cpu_ms() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double slow_ms() {
    static const double limit = [] {
        const char* text = std::getenv("PLIST_FUZZ_SLOW_MS");
        return text ? std::atof(text) : 10.0;
    }();
    return limit;
}

// The slowest read so far; its input is written at exit to PLIST_FUZZ_SLOWEST if set.
struct Slowest {
    double ms = 0;
    std::vector<std::uint8_t> input;
    ~Slowest() {
        std::fprintf(stderr, "fuzz_plist: slowest read %.3f ms (input of %zu bytes)\n", ms, input.size());
        const char* path = std::getenv("PLIST_FUZZ_SLOWEST");
        if (!path) return;
        if (std::FILE* out = std::fopen(path, "wb")) {
            std::fwrite(input.data(), 1, input.size(), out);
            std::fclose(out);
        }
    }
} slowest;

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_plist: %s\n", what);
    std::abort();
}

template <typename Read>
std::optional<plist::Value> timed(Read read, std::span<const std::uint8_t> bytes) {
    double start = cpu_ms();
    std::optional<plist::Value> value = read();
    double spent = cpu_ms() - start;
    for (int again = 0; again < 2 && (spent > slow_ms() || spent > slowest.ms); ++again) {
        start = cpu_ms();
        value = read();
        spent = std::min(spent, cpu_ms() - start);
    }
    if (spent > slowest.ms) {
        slowest.ms = spent;
        slowest.input.assign(bytes.begin(), bytes.end());
    }
    if (spent > slow_ms()) {
        std::fprintf(stderr, "fuzz_plist: a read took %.3f ms, over %.3f ms\n", spent, slow_ms());
        std::abort();
    }
    return value;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Rereading what the writers made of a value: the size and object limits are the
// writers' business, not the input's (a Uid takes three XML elements, and one XML
// level more).
plist::Limits rereading() {
    plist::Limits limits;
    limits.max_bytes = std::size_t(1) << 30;
    limits.max_depth = plist::depth_ceiling;
    limits.max_objects = std::size_t(1) << 24;
    return limits;
}

std::optional<plist::Value> read_by_libplist(std::span<const std::uint8_t> bytes) {
    plist::detail::ValueBuilder builder;
    bool read = plist::detail::parse_within(bytes, plist::detail::bounds_of({}), builder,
                                            plist::detail::Route::libplist_only);
    return read ? builder.take() : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    auto value = timed([&] { return plist::parse(bytes); }, bytes);
    auto dictionary = timed([&] { return plist::parse_dictionary(bytes); }, bytes);

    bool is_dictionary = value && value->kind() == plist::Kind::Dictionary;
    if (dictionary.has_value() != is_dictionary) fail("parse and parse_dictionary disagree");
    if (dictionary && !(*dictionary == *value)) fail("parse and parse_dictionary read differently");
    auto reference = read_by_libplist(bytes);
    if (reference.has_value() != value.has_value() || (value && !(*reference == *value)))
        fail("the direct decoders and libplist read differently");
    if (!value) return 0;

    std::string binary = plist::to_binary(*value);
    if (binary.empty()) fail("a value read cannot be written as binary");
    auto again = plist::parse(bytes_of(binary), rereading());
    if (!again || !(*again == *value)) fail("binary round trip changed the value");

    std::string xml = plist::to_xml(*value);
    if (xml.empty()) fail("a value read cannot be written as XML");
    if (!plist::parse(bytes_of(xml), rereading())) fail("written XML does not read");
    return 0;
}
