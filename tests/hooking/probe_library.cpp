// A library for the loader's tests: it reports its own loading to the test
// executable, once per run of its initialisers.

extern "C" void record_library_load(const char* name);

namespace {
__attribute__((constructor)) void announce() { record_library_load(PROBE_NAME); }
}  // namespace
