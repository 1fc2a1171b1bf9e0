#pragma once

// The scale-mode file: a dictionary from bundle identifier to Boolean that marks
// the apps laid out at the window's size. It is read anew for every layout pass and
// at every query outside one, so a change applies to the next pass or query. The
// window's layout reads it, and so does the split-screen override in integration/,
// which stands above the window.
//
// A layout pass asks the app's split-screen capability, whose override would read
// the file a second time; while a pass runs, the override answers from the pass's
// read instead. Nothing outlives the pass. Main thread only (the pass is noted with
// its thread, so a query from elsewhere never sees it).

#include "objc/objc.h"
#include "objc/ref.h"

namespace window {

inline constexpr const char* scale_mode_file_path = "/var/mobile/Library/Preferences/lodrel.vantric2.scalemode.plist";

// The file as a dictionary (autoreleased), or nil when it cannot be read as one.
id read_scale_mode_file();

// One layout pass's read of the file. Passes may nest (a pass may cause another
// window's); each answers for its own extent.
class ScaleModePass {
public:
    ScaleModePass();
    ~ScaleModePass();
    ScaleModePass(const ScaleModePass&) = delete;
    ScaleModePass& operator=(const ScaleModePass&) = delete;

    // The dictionary read when the pass began, or nil when it could not be read.
    id scale_modes() const { return m_scale_modes; }

private:
    Ref<> m_scale_modes;
    ScaleModePass* m_enclosing;
    bool m_registered = true;
};

// The file for a capability query: the running pass's read, or a fresh read
// (autoreleased) outside a pass.
id scale_modes_for_query();

// The Boolean reading of the entry for `bundle_identifier` in `dictionary`; false
// and *found = false when there is no dictionary or no such entry.
bool scale_mode_entry(id dictionary, id bundle_identifier, bool* found = nullptr);

}  // namespace window
