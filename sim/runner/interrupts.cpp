#include "runner/interrupts.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace sim::runner::interrupts {
namespace {

constexpr int s_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// A device root is a few folders deep; anything deeper is left, not recursed into.
constexpr int max_depth = 64;

// Written on the main thread while no handler can run for them half-written (the
// root is stored before `g_root_set`, which the handler reads first).
char g_root[PATH_MAX];
volatile sig_atomic_t g_root_set = 0;
volatile sig_atomic_t g_device_process = 0;
bool g_installed = false;

bool is_dot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

bool is_directory_entry(int dir, const struct dirent64* entry) {
    if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_DIR;
    struct stat st;
    return ::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Empties the open folder. Entries may move under a reading that deletes as it goes,
// so it reads again from the start until a pass finds nothing left to delete.
void empty_folder(int dir, int depth) {
    alignas(struct dirent64) char buffer[4096];
    for (bool deleted = true; deleted;) {
        deleted = false;
        ::lseek(dir, 0, SEEK_SET);
        for (;;) {
            ssize_t n = ::getdents64(dir, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t offset = 0; offset < n;) {
                auto* entry = reinterpret_cast<struct dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                if (is_dot(entry->d_name)) continue;
                if (is_directory_entry(dir, entry)) {
                    int child = ::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (child >= 0 && depth < max_depth) empty_folder(child, depth + 1);
                    if (child >= 0) ::close(child);
                    deleted = ::unlinkat(dir, entry->d_name, AT_REMOVEDIR) == 0 || deleted;
                } else {
                    deleted = ::unlinkat(dir, entry->d_name, 0) == 0 || deleted;
                }
            }
        }
    }
}

void on_signal(int signo) {
    // The disposition is the default again (SA_RESETHAND): a second signal ends the
    // run at once, as a person pressing Ctrl-C twice expects.
    const int saved_errno = errno;
    if (pid_t device = g_device_process; device > 0) {
        ::kill(device, signo == SIGPIPE ? SIGTERM : signo);
        while (::waitpid(device, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (g_root_set) remove_tree(g_root);
    errno = saved_errno;
    ::raise(signo);  // SA_NODEFER: delivered now, with the default action
}

void install() {
    if (g_installed) return;
    g_installed = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    // The other signals wait while one cleans up.
    for (int signo : s_signals) sigaddset(&action.sa_mask, signo);
    for (int signo : s_signals) {
        struct sigaction previous;
        // A signal ignored by whoever started the run (nohup) stays ignored.
        if (::sigaction(signo, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signo, &action, nullptr);
    }
}

}  // namespace

void guard_root(const std::filesystem::path& root) {
    install();
    g_root_set = 0;
    const std::string text = root.string();
    if (text.size() >= sizeof g_root) return;  // too long to keep: left as before
    std::memcpy(g_root, text.c_str(), text.size() + 1);
    g_root_set = 1;
}

void unguard_root() { g_root_set = 0; }

Held::Held() {
    sigset_t held;
    sigemptyset(&held);
    for (int signo : s_signals) sigaddset(&held, signo);
    pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

Held::~Held() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

void set_device_process(pid_t pid) { g_device_process = pid; }

void reset_in_device_process() {
    g_device_process = 0;
    g_root_set = 0;
    if (g_installed)
        for (int signo : s_signals) {
            struct sigaction current;
            if (::sigaction(signo, nullptr, &current) == 0 && current.sa_handler == on_signal) ::signal(signo, SIG_DFL);
        }
    // Forked while the supervisor held them (Held): they reach this process now.
    sigset_t held;
    sigemptyset(&held);
    for (int signo : s_signals) sigaddset(&held, signo);
    pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

bool remove_tree(const char* path) {
    int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return ::unlink(path) == 0;
    empty_folder(dir, 0);
    ::close(dir);
    return ::rmdir(path) == 0;
}

}  // namespace sim::runner::interrupts
