/*
 * Decides whether a file name may be written under an output folder, and where that file really
 * is. resolve_output() first judges the name by its text alone, then resolves the symbolic links
 * of the folder and of the file beneath it, and last checks that the resolved file still lies
 * inside the resolved folder. Nothing is created or written here.
 */
#include "runner/output_paths.h"

#include <deque>

namespace sim::runner {

namespace fs = std::filesystem;

namespace {

// As the kernel counts them before it gives up (ELOOP).
constexpr int max_links = 40;

// Keeps the parts in order ahead of those already waiting: with c pending, a/b gives a, b, c. The
// root is dropped, so the caller has to deal with it.
void push_front_parts(std::deque<fs::path>& pending, const fs::path& path) {
    std::deque<fs::path> parts;
    for (const fs::path& part : path.relative_path()) parts.push_back(part);
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

// `path` (absolute) with every symbolic link resolved, component by component, as
// the kernel would walk it; a link that dangles is followed too, since writing
// through it would create its target. The parts after the first missing one are
// taken as they are (nothing there can be a link yet).
std::optional<fs::path> resolved(const fs::path& path, std::string* error) {
    fs::path done = path.root_path();
    std::deque<fs::path> pending;
    push_front_parts(pending, path);
    int links = 0;
    while (!pending.empty()) {
        fs::path part = pending.front();
        pending.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // The links in `done` are already resolved, so its parent is the real parent folder,
            // not the one the text of the path suggests.
            done = done.parent_path();
            continue;
        }
        fs::path next = done / part;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(next, ec))) {
            done = next;
            continue;
        }
        if (++links > max_links) {
            *error = "too many symbolic links on the way to " + path.string();
            return std::nullopt;
        }
        fs::path target = fs::read_symlink(next, ec);
        if (ec) {
            *error = "cannot read the symbolic link " + next.string() + ": " + ec.message();
            return std::nullopt;
        }
        // A relative target continues from the folder that holds the link; an absolute one starts
        // over from its root.
        if (target.is_absolute()) done = target.root_path();
        push_front_parts(pending, target);
    }
    return done;
}

// Compares whole components, so /out2/a is not inside /out, and the folder itself does not count
// as inside.
bool inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return p != path.end();
}

}  // namespace

std::optional<std::string> output_name_problem(const std::string& name) {
    if (name.empty()) return "the file name is empty";
    fs::path path(name);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory())
        return "the file name " + name + " is absolute; files go under --out, named relative to it";
    fs::path normal = path.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") return "the file name " + name + " leads out of --out";
    if (normal.empty() || normal == ".") return "the file name " + name + " names the --out folder itself";
    return std::nullopt;
}

OutputPath resolve_output(const fs::path& folder, const std::string& name) {
    OutputPath out;
    if (auto problem = output_name_problem(name)) {
        out.error = *problem;
        return out;
    }
    std::error_code ec;
    fs::path absolute_folder = fs::absolute(folder, ec);
    if (ec) {
        out.error = "cannot find the --out folder " + folder.string() + ": " + ec.message();
        return out;
    }
    auto root = resolved(absolute_folder.lexically_normal(), &out.error);
    if (!root) return out;
    // The name is walked as written: link/../f passes the text check as f, but if link points to
    // /data/x it resolves to /data/f, which inside() then refuses.
    auto file = resolved(*root / fs::path(name), &out.error);
    if (!file) return out;
    if (!inside(*file, *root)) {
        out.error = "the file name " + name + " leads out of --out through a symbolic link (to " + file->string() + ")";
        return out;
    }
    out.path = *file;
    out.shown = folder / fs::path(name);
    return out;
}

}  // namespace sim::runner
