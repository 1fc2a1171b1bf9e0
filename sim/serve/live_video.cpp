/*
 * Records the live device as an animated WebP held in an unlinked temporary file. `start` makes
 * the file, gives its descriptor's path to a VideoCapture, draws the first picture and then
 * installs the object as the runner's frame sink. After that `next_frame_time` names the coming
 * instant, and `take_frame` draws it or passes it by, going by counted turns, touches and
 * animations. `finish` uninstalls the sink, ends the capture and reads the bytes back through the
 * descriptor, which stays open until destruction.
 */
#include "serve/live_video.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "UIKit/uikit_control.h"
#include "runner/words.h"
#include "serve/link.h"

namespace sim::serve {

namespace fs = std::filesystem;

namespace {

// A file for the encoder to write that no other process may take and that no
// crash leaves behind: made, unlinked at once and kept open, reached by its
// descriptor's name.
int anonymous_file(std::string* error) {
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    std::string pattern = (folder / "vantric-video-XXXXXX.webp").string();
    // The 5 is the length of ".webp", which mkostemps leaves alone while it fills in the six X's.
    // It writes the chosen name into the string itself, so the unlink below removes the right
    // file.
    const int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot make a temporary file in " + folder.string();
        return -1;
    }
    ::unlink(pattern.c_str());
    return fd;
}

// The name works only in this process and while the descriptor is open, so it must not outlive
// either.
fs::path name_of(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Room for the message's header line on the link.
constexpr std::size_t largest_file = max_message_bytes - (64u << 10);

std::optional<std::string> read_whole(int fd, std::string& bytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return "the video file cannot be read back";
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > largest_file)
        return "the video is " + std::to_string(size >> 20) + " MiB, more than the page takes (" +
               std::to_string(largest_file >> 20) + " MiB)";
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        // A read may return fewer bytes than asked for, hence the loop. Zero means the file is
        // shorter than fstat said and counts as a failure, since retrying would never end.
        const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return "the video file cannot be read back";
        done += static_cast<std::size_t>(got);
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<LiveVideo> LiveVideo::start(const LiveVideoSettings& settings, dispatch_time_t now,
                                            std::string* error) {
    std::string reason;
    const int fd = anonymous_file(&reason);
    if (fd < 0) {
        if (error) *error = reason;
        return nullptr;
    }
    runner::VideoOptions options;
    options.file = name_of(fd);
    options.fps = settings.fps;
    options.scale = settings.scale;
    options.real_time = settings.real_time;
    std::unique_ptr<runner::VideoCapture> capture = runner::VideoCapture::start(options, now, &reason);
    if (!capture) {
        ::close(fd);
        if (error) *error = reason;
        return nullptr;
    }
    // From here the object owns the descriptor and its destructor closes it; the failure path
    // above has to close it by hand.
    std::unique_ptr<LiveVideo> video(new LiveVideo(settings, std::move(capture), fd, now));
    video->take_frame(now);
    runner::set_frame_sink(video.get());
    return video;
}

LiveVideo::LiveVideo(const LiveVideoSettings& settings, std::unique_ptr<runner::VideoCapture> capture, int fd,
                     dispatch_time_t origin)
    : m_settings(settings), m_capture(std::move(capture)), m_fd(fd), m_origin(origin) {
    const CGRect screen = uikit_control::screen_bounds();
    const double pixels = std::ceil(screen.size.width * settings.scale) * std::ceil(screen.size.height * settings.scale);
    // At scale 1 a 390x844 screen has 329,160 pixels, so 400,000,000 allows 1215 pictures; at
    // scale 3 it allows 135. The inner max avoids dividing by zero for an empty screen, and the
    // outer one leaves room for the first picture.
    m_max_pictures = std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(live_video_pixels) / std::max(pixels, 1.0)));
    m_observer = dispatch_control::add_turn_observer(nullptr, [this] { ++m_turns; });
    // The first frame is drawn whatever happened before.
    m_turns_drawn = ~std::uint64_t(0);
}

LiveVideo::~LiveVideo() {
    // Another sink may have been installed since, and that one must stay.
    if (runner::frame_sink() == this) runner::set_frame_sink(nullptr);
    // The observer's closure holds `this`, so it has to go before the object does.
    dispatch_control::remove_turn_observer(m_observer);
    ::close(m_fd);
}

// An instant exactly at the limit is still given out, while `full` already reports the end there.
std::optional<dispatch_time_t> LiveVideo::next_frame_time() const {
    auto next = m_capture->next_frame_time();
    // Nothing past a limit: the host ends the video there.
    if (next && (*next > limit_time() || pictures() >= m_max_pictures)) return std::nullopt;
    return next;
}

bool LiveVideo::may_change() const {
    // m_animating covers the frame after an animation stops: the last picture showed it midway, so
    // its end state still needs drawing.
    return m_touched || m_turns != m_turns_drawn || m_animating || uikit_control::running_animation_count() > 0;
}

void LiveVideo::take_frame(dispatch_time_t now) {
    if (!may_change()) {
        m_capture->pass_frame(now);
        return;
    }
    // The state is noted before the drawing, so a turn counted while the capture draws makes the
    // next frame draw again.
    m_turns_drawn = m_turns;
    m_touched = false;
    m_animating = uikit_control::running_animation_count() > 0;
    m_capture->take_frame(now);
}

std::optional<std::string> LiveVideo::full(dispatch_time_t now) const {
    if (now >= limit_time())
        return "the video reached its limit of " + runner::number_words(static_cast<double>(m_settings.limit_ns) / 1e9) +
               " s of device time";
    if (pictures() >= m_max_pictures)
        return "the video reached its limit of " + std::to_string(m_max_pictures) + " pictures at this size";
    return std::nullopt;
}

std::optional<std::string> LiveVideo::finish(dispatch_time_t now, FinishedVideo& video) {
    // The sink goes first, so that the clock has no way to send a frame to a capture that has
    // ended.
    if (runner::frame_sink() == this) runner::set_frame_sink(nullptr);
    if (auto problem = m_capture->finish(now, &video.summary)) return problem;
    return read_whole(m_fd, video.bytes);
}

}  // namespace sim::serve
