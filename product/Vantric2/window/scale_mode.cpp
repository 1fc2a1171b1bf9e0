#include "window/scale_mode.h"

#include "Foundation/Foundation.h"
#include "objc/message.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

thread_local ScaleModePass* t_current_pass = nullptr;

// The path as a string object, made once: a constant, not the file's content.
id scale_mode_path_string() {
    static id path = ns::string(scale_mode_file_path).take();
    return path;
}

}  // namespace

id read_scale_mode_file() {
    return send<id>(objc_getClass("NSDictionary"), "dictionaryWithContentsOfFile:"_sel, scale_mode_path_string());
}

ScaleModePass::ScaleModePass() : m_scale_modes(read_scale_mode_file()), m_enclosing(t_current_pass) {
    t_current_pass = this;
}

ScaleModePass::~ScaleModePass() { t_current_pass = m_enclosing; }

id scale_modes_for_query() { return t_current_pass ? t_current_pass->scale_modes() : read_scale_mode_file(); }

bool scale_mode_entry(id dictionary, id bundle_identifier, bool* found) {
    id value = bundle_identifier ? send<id>(dictionary, "objectForKey:"_sel, bundle_identifier) : nil;
    // An entry of a kind with no Boolean reading counts as absent rather than
    // being sent a message it does not answer.
    bool usable = value && send<BOOL>(value, "respondsToSelector:"_sel, "boolValue"_sel);
    if (found) *found = usable;
    return usable && send<BOOL>(value, "boolValue"_sel);
}

}  // namespace window
