#pragma once

// Narrator: the readable summary of a run, step by step. Before each command it
// takes a snapshot of what a person would notice (the floating windows and their
// frames, the switcher, the quick-action menu, the overlay's turn, the scenes), and
// after it prints one line: the command in words and what changed, e.g.
//   long press on the Notes card → window 0 "Notes" opened at (0, 100, 195, 446)
// Windows are followed across commands by identity (a zeroing weak reference), so
// a window that closes and one that opens are told apart from one that moved.
//
// Thread rule: main thread only.

#include <ostream>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "json/json_value.h"
#include "objc/ref.h"
#include "springboard/device_readout.h"

namespace sim::runner {

class Narrator {
public:
    explicit Narrator(std::ostream& out) : m_out(out) {}

    void begin_step(int number, const std::string& text);
    // Before a command that acts on the device: the command in words (read before
    // it runs, while the windows it names still exist) and the snapshot.
    void before(std::string words);
    // After it: prints the words and what changed since before().
    void after();
    // Replaces the words before after(), for an action whose words are known only
    // once it is over (a live touch, named when the finger lifts).
    void retell(std::string words) { m_words = std::move(words); }
    // A line of its own (a screenshot path, the boot's libraries).
    void note(const std::string& text);
    // The closing summary, from the final state JSON.
    void final_state(const json::Value& state);

private:
    struct WindowSnap {
        WeakRef<UIView> view;
        UIView* raw = nullptr;
        std::string title;
        CGRect frame{};
        bool open = true;
        bool aspect_lock = true;
        // The content view's scale (a, d of its transform); 0, 0 without one.
        CGSize content_scale{};
    };
    struct Snapshot {
        bool overlay = false;
        std::vector<WindowSnap> windows;
        bool switcher = false;
        std::size_t cards = 0;
        bool menu = false;
        std::string menu_app;
        std::size_t menu_rows = 0;
        long rotation = 0;
        bool external_window = false;
        bool keyboard_window = false;
        std::vector<springboard::SceneInfo> scenes;
        std::vector<springboard::AppInfo> apps;
    };
    static Snapshot take();
    static std::vector<std::string> changes(const Snapshot& before, const Snapshot& after);

    std::ostream& m_out;
    Snapshot m_before;
    std::string m_words;
};

}  // namespace sim::runner
