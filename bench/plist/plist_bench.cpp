// A whole read of the lists a UI reads on every layout pass (a scale-mode map of
// about 300 bytes in XML and binary, a theme of about 3 KB in XML), beside its two
// parts done bare: open-read-close of the same file, libplist's parse of the same
// bytes. The goal: read_file costs at most a quarter more than the two parts added.
// libplist_read does both parts bare in one loop, as a caller of libplist would:
// the parse right after the system calls runs on colder caches than in a loop of
// its own.

// libplist's header shares its include name with ours.
#include LIBPLIST_HEADER

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "plist/plist.h"

namespace {

std::string seed(const char* name) { return std::string(PLIST_SEEDS_DIR) + "/" + name; }

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.empty()) {
        std::fprintf(stderr, "bench_plist: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return bytes;
}

void open_read_close(benchmark::State& state, const char* name) {
    std::string path = seed(name);
    static char buffer[1 << 16];
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}

void libplist_parse(benchmark::State& state, const char* name) {
    std::string bytes = contents(seed(name));
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}

void libplist_read(benchmark::State& state, const char* name) {
    std::string path = seed(name);
    static char buffer[1 << 16];
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        plist_t root = nullptr;
        plist_from_memory(buffer, std::uint32_t(got > 0 ? got : 0), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}

void parse_bytes(benchmark::State& state, const char* name) {
    std::string bytes = contents(seed(name));
    auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!plist::parse(span)) state.SkipWithError("does not parse");
    for (auto _ : state) {
        auto value = plist::parse(span);
        benchmark::DoNotOptimize(value);
    }
}

void read_file(benchmark::State& state, const char* name) {
    std::string path = seed(name);
    if (!plist::read_dictionary_file(path)) state.SkipWithError("does not read");
    for (auto _ : state) {
        auto value = plist::read_dictionary_file(path);
        benchmark::DoNotOptimize(value);
    }
}

}  // namespace

#define PLIST_FIXTURE(label, file)                                   \
    BENCHMARK_CAPTURE(open_read_close, label, file);                 \
    BENCHMARK_CAPTURE(libplist_parse, label, file);                  \
    BENCHMARK_CAPTURE(libplist_read, label, file);                   \
    BENCHMARK_CAPTURE(parse_bytes, label, file);                     \
    BENCHMARK_CAPTURE(read_file, label, file)

PLIST_FIXTURE(scale_modes_xml, "scale_modes.plist");
PLIST_FIXTURE(scale_modes_binary, "scale_modes.bplist");
PLIST_FIXTURE(theme_xml, "theme.plist");
PLIST_FIXTURE(theme_binary, "theme.bplist");

namespace {

// A large array from a binary list: libplist gives such arrays no index, so a
// conversion that fetched items by position would go quadratic here.
void parse_large_binary_array(benchmark::State& state) {
    plist::Array items;
    for (int i = 0; i < 8000; ++i) items.push_back(plist::Value::integer(i));
    std::string bytes = plist::to_binary(plist::Value::array(std::move(items)));
    auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    plist::Limits limits;
    limits.max_objects = 10000;
    if (!plist::parse(span, limits)) state.SkipWithError("does not parse");
    for (auto _ : state) {
        auto value = plist::parse(span, limits);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(parse_large_binary_array);

}  // namespace
