// The sprite cache. Sections: entries · the background writer · the cache's public face.
#include "frontend/picture_cache.h"

#include <SDL.h>
#include <unistd.h>
#include <zstd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "frontend/picture.h"

namespace Frontend {

namespace fs = std::filesystem;

// --- Entries --------------------------------------------------------------------------------

std::uint64_t Fnv1a(const std::vector<char>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

namespace {

// Fast and still small: the frames are written in the background, and read on every start.
constexpr int CacheCompression = 1;

bool SameKey(const CacheHeader& got, const CacheHeader& want) {
    return std::memcmp(got.magic, want.magic, sizeof got.magic) == 0 &&
           got.askedWidth == want.askedWidth && got.askedHeight == want.askedHeight &&
           got.sourceHash == want.sourceHash && got.sourceSize == want.sourceSize;
}

// Whether a header, read from a file of so many bytes, is one this wrote for a whole
// picture near the size it was asked for.
bool WholeEntry(const CacheHeader& got, std::uintmax_t fileSize) {
    const CacheHeader format;
    return std::memcmp(got.magic, format.magic, sizeof got.magic) == 0 && got.width != 0 &&
           got.height != 0 && got.width <= got.askedWidth + 2 &&
           got.height <= got.askedHeight + 2 && got.compressedSize != 0 &&
           fileSize == sizeof got + got.compressedSize;
}

std::optional<CacheHeader> ReadHeader(std::ifstream& in, const fs::path& file) {
    CacheHeader got;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || !in.read(reinterpret_cast<char*>(&got), sizeof got) || !WholeEntry(got, size))
        return std::nullopt;
    return got;
}

}  // namespace

bool CacheHolds(const fs::path& file, const CacheHeader& want) {
    std::ifstream in(file, std::ios::binary);
    const std::optional<CacheHeader> got = ReadHeader(in, file);
    return got && SameKey(*got, want);
}

SurfacePtr ReadCache(const fs::path& file, const CacheHeader* want) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    const std::optional<CacheHeader> got = ReadHeader(in, file);
    if (!got || (want && !SameKey(*got, *want))) return nullptr;
    std::vector<char> frame(got->compressedSize);
    if (!in.read(frame.data(), static_cast<std::streamsize>(frame.size()))) return nullptr;
    const std::size_t row = std::size_t{got->width} * 4;
    const std::size_t pixels = row * got->height;
    if (ZSTD_getFrameContentSize(frame.data(), frame.size()) != pixels) return nullptr;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(got->width),
                                                      static_cast<int>(got->height), 32,
                                                      SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    const bool packed = static_cast<std::size_t>(surface->pitch) == row;
    std::vector<char> unpacked(packed ? 0 : pixels);
    char* into = packed ? static_cast<char*>(surface->pixels) : unpacked.data();
    const std::size_t made = ZSTD_decompress(into, pixels, frame.data(), frame.size());
    if (ZSTD_isError(made) || made != pixels) return nullptr;
    for (std::size_t y = 0; !packed && y < got->height; ++y)
        std::memcpy(static_cast<char*>(surface->pixels) + y * surface->pitch,
                    unpacked.data() + y * row, row);
    return surface;
}

namespace {

// A picture's rows without padding.
std::vector<char> PackedRows(const SDL_Surface& surface) {
    const std::size_t row = std::size_t{static_cast<unsigned>(surface.w)} * 4;
    std::vector<char> rows(row * static_cast<unsigned>(surface.h));
    for (int y = 0; y < surface.h; ++y)
        std::memcpy(rows.data() + y * row,
                    static_cast<const char*>(surface.pixels) + y * surface.pitch, row);
    return rows;
}

// The rows as one zstd frame; empty when they cannot be compressed.
std::vector<char> Compress(std::span<const char> rows) {
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(),
                                                                       &ZSTD_freeCCtx);
    if (!context) return {};
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, CacheCompression);
    // A checksum of the pixels, so that a damaged file is rasterised anew, not shown.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    // Left uninitialised: only the pages the frame is written to are ever touched (a room's
    // bound is 8 MB, its frame a few hundred KB).
    const std::size_t bound = ZSTD_compressBound(rows.size());
    const std::unique_ptr<char[]> out(new char[bound]);
    const std::size_t size =
        ZSTD_compress2(context.get(), out.get(), bound, rows.data(), rows.size());
    if (ZSTD_isError(size)) return {};
    return std::vector<char>(out.get(), out.get() + size);
}

// The rows of a picture as one zstd frame, compressed from the picture in place.
std::vector<char> CompressPicture(const SDL_Surface& surface) {
    const std::size_t row = std::size_t{static_cast<unsigned>(surface.w)} * 4;
    if (static_cast<std::size_t>(surface.pitch) == row) {
        return Compress(std::span(static_cast<const char*>(surface.pixels),
                                  row * static_cast<unsigned>(surface.h)));
    }
    return Compress(PackedRows(surface));
}

// Writes a compressed frame aside under the given suffix, then renames it, so that a reader
// never sees half a file.
void SaveFrame(const fs::path& file, CacheHeader header, const std::vector<char>& frame,
               std::string_view suffix) {
    if (frame.empty()) return;
    const std::size_t size = frame.size();
    header.compressedSize = size;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += "." + std::to_string(static_cast<long long>(::getpid())) + std::string(suffix);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(frame.data(), static_cast<std::streamsize>(size));
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
}

void SaveCache(const fs::path& file, const CacheHeader& header, std::span<const char> rows,
               std::string_view suffix) {
    SaveFrame(file, header, Compress(rows), suffix);
}

// --- The background writer ------------------------------------------------------------------

// Writes cache files on a thread of its own, so that a level's first frame does not wait
// for the disk: the picture is compressed where it was made (a copy of its pixels would
// cost as much memory as the picture), and only the frame waits here.
class CacheWriter {
public:
    static CacheWriter& Get() {
        static CacheWriter writer;
        return writer;
    }
    void Write(const fs::path& file, const CacheHeader& header, const SDL_Surface& surface) {
        Entry entry{file, header, CompressPicture(surface)};
        if (entry.frame.empty()) return;
        std::lock_guard lock(mutex);
        queue.push_back(std::move(entry));
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        wake.notify_all();
    }
    // Writes on the calling thread; aside under a name of its own, so that it never meets
    // the writer's file of the same picture.
    static void WriteNow(const fs::path& file, const CacheHeader& header,
                         const SDL_Surface& surface) {
        SaveFrame(file, header, CompressPicture(surface), ".fill.tmp");
    }
    void Flush() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return queue.empty() && !writing; });
    }
    ~CacheWriter() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

private:
    struct Entry {
        fs::path file;
        CacheHeader header;
        std::vector<char> frame;
    };
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (queue.empty()) return;  // stopping, and everything written
            Entry entry = std::move(queue.front());
            queue.pop_front();
            writing = true;
            lock.unlock();
            SaveFrame(entry.file, entry.header, entry.frame, ".tmp");
            entry = {};
            lock.lock();
            writing = false;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Entry> queue;
    bool writing = false, stop = false;
    std::thread thread;
};

}  // namespace

void WriteCacheLater(const fs::path& file, const CacheHeader& header, const SDL_Surface& surface) {
    CacheWriter::Get().Write(file, header, surface);
}

void WriteCacheNow(const fs::path& file, const CacheHeader& header, const SDL_Surface& surface) {
    CacheWriter::WriteNow(file, header, surface);
}

// --- The cache's public face ----------------------------------------------------------------

void FlushPictureCache() {
    CacheWriter::Get().Flush();
}

SurfacePtr ReadPictureCacheEntry(const fs::path& file) {
    return ReadCache(file, nullptr);
}

bool EditPictureCacheEntry(const fs::path& file, const std::function<void(SDL_Surface&)>& edit) {
    std::ifstream in(file, std::ios::binary);
    const std::optional<CacheHeader> header = ReadHeader(in, file);
    SurfacePtr picture = header ? ReadCache(file, &*header) : nullptr;
    if (!picture) return false;
    edit(*picture);
    SaveCache(file, *header, PackedRows(*picture), ".edit.tmp");
    return true;
}

int RemoveOutdatedPictureCache(const fs::path& dir) {
    int removed = 0;
    std::error_code ec;
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        const std::string extension = file.extension().string();
        // Files of raw pixels from before the entries were compressed, and files left
        // half written by a game that was stopped (another one's may be under way).
        std::error_code fileEc;
        const bool outdated =
            extension == ".argb" ||
            (extension == ".tmp" && fs::last_write_time(file, fileEc) < hourAgo && !fileEc);
        if (outdated && fs::remove(file, fileEc)) ++removed;
    }
    return removed;
}

fs::path DefaultPictureCache() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        return fs::path(xdg) / "puzzlebox" / "sprites";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".cache" / "puzzlebox" / "sprites";
    }
    return {};
}

}  // namespace Frontend
