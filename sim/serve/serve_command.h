#pragma once

// `vantric-sim serve`: the live device in a web page. Three kinds of process:
//
//   supervisor   this process: prepares the device root, starts the web server,
//                then runs one device process after another (the first boot, each
//                restart a page asks for, a new start after a crash) and tells the
//                web server how each ended
//   web server   web_server.h: the pages, their requests and streams; it outlives
//                every device process, so a page stays open across restarts and
//                sees a crash
//   device       live_device.h: boots the device and runs it live
//
// The supervisor forks the web server before any thread exists and each device
// process from itself, single-threaded; a device process keeps none of the server's
// sockets. Ctrl-C (or SIGTERM to the supervisor) stops the web server, whose end
// closes the device's link, so everything ends.
//
// Thread rule: main thread, before any other thread exists.

#include <iosfwd>
#include <string>

#include "runner/session.h"
#include "scenario/scenario.h"
#include "serve/live_video.h"

namespace sim::serve {

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    double frame_scale = 2;
    LiveVideoSettings video;
    runner::RunOptions run;
};

// Serves until stopped; the exit status (0, or 1 when it cannot start).
int serve(const scenario::Scenario& scenario, ServeOptions options, std::ostream& out, std::ostream& err);

}  // namespace sim::serve
