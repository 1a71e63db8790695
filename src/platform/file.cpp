#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace Platform {
namespace {

// Leaves the cause in errno too, for callers that sort failures by kind.
bool Fail(std::string* error, const char* step, int err) {
    if (error) {
        *error = step;
        *error += ": ";
        *error += std::strerror(err);
    }
    errno = err;
    return false;
}

// "/a/b" gives "/a", "b" gives "." and "/b" gives "/"; the last is a case of its own because the
// text before a slash at 0 is empty.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class Fd {
public:
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Two owners would close the same number twice, and the second close could hit a descriptor
    // opened in between.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }
    // Closes now so that a failing close (a late write error) can be reported.
    int Close() {
        const int result = ::close(fd);
        // Forgotten even when close failed, so the destructor does not close the number again.
        fd = -1;
        return result;
    }

private:
    int fd;
};

}  // namespace

bool File::Exists(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a dangling link counts as absent, as does a path that cannot
    // be examined.
    return ::stat(path.c_str(), &info) == 0;
}

namespace {

// Reads fd to its end; false with error set on a read error or once more than maxBytes came.
bool ReadToEnd(int fd, std::vector<std::uint8_t>& bytes, std::size_t maxBytes, std::string* error) {
    std::uint8_t chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal arrived before any data; nothing is lost, so the read is simply repeated.
            if (errno == EINTR) continue;
            return Fail(error, "cannot read", errno);
        }
        if (n == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Tested after the append, so an overrun leaves bytes longer than maxBytes, which is how
        // ReadDataFile tells it from a read error. With a limit of 10, 10 bytes pass and an 11th
        // fails.
        if (bytes.size() > maxBytes) return Fail(error, "cannot read", EFBIG);
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> File::ReadAll(const std::string& path,
                                                       std::string* error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        Fail(error, "cannot open", errno);
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(fd.Get(), &info) != 0) {
        Fail(error, "cannot stat", errno);
        return std::nullopt;
    }
    // Opening a directory read-only succeeds, so it is caught here, before the first read.
    if (S_ISDIR(info.st_mode)) {
        Fail(error, "cannot read", EISDIR);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The size is a hint that saves reallocations; the loop runs until read returns 0, so a file
    // that reports 0 is still read whole.
    bytes.reserve(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
    if (!ReadToEnd(fd.Get(), bytes, SIZE_MAX, error)) return std::nullopt;
    return bytes;
}

File::DataRead File::ReadDataFile(const std::string& path, std::size_t maxBytes) {
    DataRead result;
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        Fail(&result.error, "cannot open", errno);
        return result;
    }
    struct stat info;
    // Asks the open descriptor and not the path, so type and size belong to the very file read
    // below even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &info) != 0) {
        Fail(&result.error, "cannot stat", errno);
        return result;
    }
    // A directory counts as unreadable and not as refused, which makes Player choose ".unread"
    // over ".damaged" for it.
    if (S_ISDIR(info.st_mode)) {
        Fail(&result.error, "cannot read", EISDIR);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.refused = true;
        result.error = "not a regular file";
        return result;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size > 0 ? info.st_size : 0);
    if (size > maxBytes) {
        result.refused = true;
        result.error = std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                       " a data file may hold";
        return result;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    if (!ReadToEnd(fd.Get(), bytes, maxBytes, &result.error)) {
        result.refused = bytes.size() > maxBytes;  // it grew while being read
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

namespace {

// NAME.tmp.XXXXXX, six letters and digits: what WriteAtomic names its temporary files.
bool IsTemporaryOf(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + 11 || entry.substr(0, name.size()) != name) return false;
    if (entry.substr(name.size(), 5) != ".tmp.") return false;
    for (const char c : entry.substr(name.size() + 5)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file of its own next to path, created exclusively and never through a link, so
// that another writer, or anything left lying there, can neither share nor redirect it.
int CreateTemporary(const std::string& path, std::string& temp) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) << 32;
    seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = seed ^ (++counter * 0x9E3779B97F4A7C15ull);
        bits ^= bits >> 29;
        bits *= 0xBF58476D1CE4E5B9ull;
        bits ^= bits >> 32;
        temp = path + ".tmp.";
        for (int i = 0; i < 6; ++i, bits /= 62)
            temp += kLetters[bits % 62];
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool File::WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::string* error) {
    std::string temp;
    {
        Fd fd(CreateTemporary(path, temp));
        if (fd.Get() < 0) return Fail(error, "cannot create temporary file", errno);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                ::unlink(temp.c_str());
                return Fail(error, "cannot write", err);
            }
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd.Get()) != 0 || fd.Close() != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            return Fail(error, "cannot flush to disk", err);
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot replace the file", err);
    }
    // The rename is durable once the directory is flushed. The new file is in place either
    // way, so a directory that cannot be flushed is not reported as a failed write.
    Fd dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
    return true;
}

int File::RemoveStaleTemporaries(const std::string& path) {
    const std::string dirPath = DirectoryOf(path);
    const std::string name = BaseName(path);
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        // The fixed name older versions wrote through is a dead writer's too.
        const bool old = entryName.size() == name.size() + 4 &&
                         entryName.substr(0, name.size()) == name &&
                         entryName.substr(name.size()) == ".tmp";
        if (!old && !IsTemporaryOf(entryName, name)) continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only plain files: a directory or link of that name is not ours, and is in no
        // writer's way now that every write has a name of its own.
        if (!S_ISREG(info.st_mode)) continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

File::Lock::Lock(Lock&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

File::Lock& File::Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

File::Lock::~Lock() {
    if (fd >= 0) ::close(fd);  // releases the lock
}

File::Lock File::LockDirectory(const std::string& dir, std::string* error, bool* busy) {
    if (busy) *busy = false;
    const std::string path = dir + "/" + std::string(kLockName);
    Lock lock;
    lock.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lock.fd < 0) {
        Fail(error, "cannot open the lock file", errno);
        return lock;
    }
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            if (busy) *busy = true;
            // The holder wrote its process id there; it helps the player find it.
            char text[32] = {};
            const ssize_t n = ::pread(lock.fd, text, sizeof text - 1, 0);
            std::string holder;
            for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
                holder += text[i];
            if (error) {
                *error = holder.empty()
                             ? "in use by another run of the game"
                             : "in use by another run of the game (process " + holder + ")";
            }
        } else {
            Fail(error, "cannot lock", err);
        }
        ::close(lock.fd);
        lock.fd = -1;
        return lock;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(lock.fd, 0) == 0) {
        [[maybe_unused]] const ssize_t ignored = ::pwrite(lock.fd, pid.data(), pid.size(), 0);
    }
    return lock;
}

bool File::Delete(const std::string& path, std::string* error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return Fail(error, "cannot delete", errno);
}

bool File::Move(const std::string& from, const std::string& to, std::string* error) {
    // rename replaces a file already at to, so a caller that wants to keep that one must move it
    // first.
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    return Fail(error, "cannot rename", errno);
}

}  // namespace Platform
