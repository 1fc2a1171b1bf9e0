#include "window/scale_mode.h"

#include <pthread.h>

#include <atomic>

#include "Foundation/Foundation.h"
#include "objc/message.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

// The running pass, noted with the thread that runs it. No thread_local: a
// thread-local variable in a library loaded at run time lives in dynamic TLS,
// which costs a lookup per access and which some leak checkers misread. Only the
// owning thread touches the pointer; another thread sees a different owner and
// reads afresh.
std::atomic<pthread_t> g_pass_thread{};
std::atomic<bool> g_pass_running{false};
ScaleModePass* g_current_pass = nullptr;

bool this_thread_runs_the_pass() {
    return g_pass_running.load(std::memory_order_acquire) &&
           pthread_equal(g_pass_thread.load(std::memory_order_relaxed), pthread_self());
}

ScaleModePass* current_pass() { return this_thread_runs_the_pass() ? g_current_pass : nullptr; }

// The path as a string object, made once: a constant, not the file's content.
id scale_mode_path_string() {
    static id path = ns::string(scale_mode_file_path).take();
    return path;
}

}  // namespace

id read_scale_mode_file() {
    return send<id>(objc_getClass("NSDictionary"), "dictionaryWithContentsOfFile:"_sel, scale_mode_path_string());
}

ScaleModePass::ScaleModePass() : m_scale_modes(read_scale_mode_file()), m_enclosing(current_pass()) {
    // A pass begun on another thread while one runs is a misuse of UIKit; it keeps
    // its own read but lends it to no query.
    if (!m_enclosing && g_pass_running.load(std::memory_order_acquire)) {
        m_registered = false;
        return;
    }
    g_current_pass = this;
    g_pass_thread.store(pthread_self(), std::memory_order_relaxed);
    g_pass_running.store(true, std::memory_order_release);
}

ScaleModePass::~ScaleModePass() {
    if (!m_registered) return;
    g_current_pass = m_enclosing;
    if (!m_enclosing) g_pass_running.store(false, std::memory_order_release);
}

id scale_modes_for_query() {
    ScaleModePass* pass = current_pass();
    return pass ? pass->scale_modes() : read_scale_mode_file();
}

bool scale_mode_entry(id dictionary, id bundle_identifier, bool* found) {
    id value = bundle_identifier ? send<id>(dictionary, "objectForKey:"_sel, bundle_identifier) : nil;
    // An entry of a kind with no Boolean reading counts as absent rather than
    // being sent a message it does not answer.
    bool usable = value && send<BOOL>(value, "respondsToSelector:"_sel, "boolValue"_sel);
    if (found) *found = usable;
    return usable && send<BOOL>(value, "boolValue"_sel);
}

}  // namespace window
