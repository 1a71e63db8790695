/*
 * Reads, writes, deletes and renames whole files through POSIX calls, reporting failure by return
 * value plus a short text that starts with the failed step. Both readers share one loop;
 * ReadDataFile also checks the opened file's type and size first and caps the read itself.
 * WriteAtomic fills a temporary file, flushes it, then renames it into place, and that order keeps
 * the old file whole until the new one is complete. The temporary name depends on the path alone,
 * so writes to one path must not overlap.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Platform {
namespace {

// Returns false so that a bool function can end in "return Fail(...)". Callers pass errno as an
// argument, which captures it before the string work here can change it.
bool Fail(std::string* error, const char* step, int err) {
    if (error) {
        *error = step;
        *error += ": ";
        *error += std::strerror(err);
    }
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

bool File::WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::string* error) {
    // Beside the target, because rename cannot cross file systems.
    const std::string temp = path + ".tmp";
    {
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.Get() < 0) return Fail(error, "cannot create temporary file", errno);
        std::size_t done = 0;
        // write may take fewer bytes than asked, so done advances by what it took. Empty input
        // skips the loop and gives an empty file.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                // Saved first, since unlink can overwrite errno.
                const int err = errno;
                ::unlink(temp.c_str());
                return Fail(error, "cannot write", err);
            }
            done += static_cast<std::size_t>(n);
        }
        // The data must be on disk before the rename, or a power loss could leave the new name on
        // missing content. If fsync fails, Close is skipped and the destructor closes.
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
