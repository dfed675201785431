#include "framework/fs_scope.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace fw {
namespace {

std::string os_error(int err) { return std::strerror(err); }

// A temporary file beside `target`, made as any program makes a new file: mode 0666 less the
// process umask (or `mode` exactly, for a file that replaces one). Its name is short and hidden, not
// the target's with a suffix: a target's name may take all 255 bytes a name can have.
int create_temporary(const std::filesystem::path& target, std::optional<mode_t> mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random) random ^= reinterpret_cast<std::uintptr_t>(&name) + attempt;
        char own[32];
        std::snprintf(own, sizeof own, ".%016llx.partial", static_cast<unsigned long long>(random));
        name = (target.parent_path() / own).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            if (mode && ::fchmod(fd, *mode) != 0) {
                const int err = errno;
                ::close(fd);
                ::unlink(name.c_str());
                errno = err;
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// One write attempt into an open descriptor, all or nothing.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::filesystem::path FsScope::key(const std::filesystem::path& path) { return path.lexically_normal(); }

void FsScope::allow(const std::filesystem::path& path) {
    if (!path.is_absolute()) return;
    std::lock_guard lock(mutex_);
    allowed_.insert(key(path));
}

bool FsScope::allows(const std::filesystem::path& path) const {
    if (!path.is_absolute()) return false;
    std::lock_guard lock(mutex_);
    return allowed_.count(key(path)) != 0;
}

Result<void> write_file_in_scope(const FsScope& scope, const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes) {
    if (!scope.allows(path)) {
        return make_error("forbidden path: " + path.string() + ", maybe it is not allowed on the scope");
    }
    // The write goes to the path that was checked, never to the one given: in "link/../out.png"
    // the kernel would resolve ".." from wherever the link points.
    std::filesystem::path target = FsScope::key(path);
    // A picked path that is a link means the file it points to.
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec) return make_error("failed to write file " + path.string() + ": " + ec.message());
    }

    // A replaced file keeps its mode.
    std::optional<mode_t> mode;
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return make_error("failed to write file " + path.string() + ": not a regular file");
        mode = st.st_mode & 07777;
    }

    std::string temp;
    const int fd = create_temporary(target, mode, temp);
    if (fd < 0) return make_error("failed to write file " + path.string() + ": " + os_error(errno));
    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int why = written ? errno : err;
        ::unlink(temp.c_str());
        return make_error("failed to write file " + path.string() + ": " + os_error(why));
    }
    return ok();
}

}  // namespace fw
