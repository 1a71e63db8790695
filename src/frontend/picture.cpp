#include "frontend/picture.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Frontend {
namespace {

namespace fs = std::filesystem;

std::vector<char> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The authored size of an SVG from its root element's width and height, when both are
// plain numbers (or pixels); otherwise none, and the file is rasterised at its own size.
bool SvgSize(std::string_view text, float& width, float& height) {
    const std::size_t root = text.find("<svg");
    if (root == std::string_view::npos) return false;
    const std::size_t end = text.find('>', root);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = text.substr(root, end - root);
    auto attribute = [&](std::string_view name, float& out) {
        for (std::size_t at = tag.find(name); at != std::string_view::npos;
             at = tag.find(name, at + 1)) {
            // A whole attribute name: "width", not "stroke-width".
            const char before = tag[at - 1];
            if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
            std::size_t i = at + name.size();
            while (i < tag.size() && tag[i] == ' ')
                ++i;
            if (i >= tag.size() || tag[i] != '=') continue;
            ++i;
            while (i < tag.size() && tag[i] == ' ')
                ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
            const char quote = tag[i++];
            const std::size_t close = tag.find(quote, i);
            if (close == std::string_view::npos) return false;
            std::string_view value = tag.substr(i, close - i);
            if (value.ends_with("px")) value.remove_suffix(2);
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
            return ec == std::errc() && ptr == value.data() + value.size() && out > 0 &&
                   std::isfinite(out);
        }
        return false;
    };
    return attribute("width", width) && attribute("height", height);
}

std::uint64_t Fnv1a(const std::vector<char>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// A cache file: this header, then the rows of ARGB8888 pixels without padding. The size
// asked for is part of the key; the rasteriser may round it to a size of its own.
struct CacheHeader {
    char magic[8] = {'P', 'B', 'S', 'P', 'R', 'I', 'T', '1'};
    std::uint32_t askedWidth = 0, askedHeight = 0;
    std::uint64_t sourceHash = 0;
    std::uint64_t sourceSize = 0;
    std::uint32_t width = 0, height = 0;
};

SurfacePtr ReadCache(const fs::path& file, const CacheHeader& want) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    CacheHeader got;
    if (!in.read(reinterpret_cast<char*>(&got), sizeof got)) return nullptr;
    if (std::memcmp(got.magic, want.magic, sizeof got.magic) != 0 ||
        got.askedWidth != want.askedWidth || got.askedHeight != want.askedHeight ||
        got.sourceHash != want.sourceHash || got.sourceSize != want.sourceSize || got.width == 0 ||
        got.height == 0 || got.width > want.askedWidth + 2 || got.height > want.askedHeight + 2) {
        return nullptr;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(got.width),
                                                      static_cast<int>(got.height), 32,
                                                      SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    const std::size_t row = std::size_t{got.width} * 4;
    for (int y = 0; y < surface->h; ++y) {
        char* pixels = static_cast<char*>(surface->pixels) + y * surface->pitch;
        if (!in.read(pixels, static_cast<std::streamsize>(row))) return nullptr;
    }
    // A longer file is not one this wrote.
    if (in.peek() != std::char_traits<char>::eof()) return nullptr;
    return surface;
}

// Writes cache files on a thread of its own, so that a level's first frame does not wait
// for the disk: the pixels are copied, and the copy written aside and renamed, so that a
// reader never sees half a file.
class CacheWriter {
public:
    static CacheWriter& Get() {
        static CacheWriter writer;
        return writer;
    }
    void Write(const fs::path& file, const CacheHeader& header, const SDL_Surface& surface) {
        Entry entry{
            file, std::vector<char>(sizeof header + std::size_t{header.width} * 4 * header.height)};
        std::memcpy(entry.bytes.data(), &header, sizeof header);
        const std::size_t row = std::size_t{header.width} * 4;
        for (std::uint32_t y = 0; y < header.height; ++y) {
            std::memcpy(entry.bytes.data() + sizeof header + y * row,
                        static_cast<const char*>(surface.pixels) + y * surface.pitch, row);
        }
        std::lock_guard lock(mutex);
        queue.push_back(std::move(entry));
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        wake.notify_all();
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
        std::vector<char> bytes;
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
            Save(entry);
            entry = {};
            lock.lock();
            writing = false;
            done.notify_all();
        }
    }
    static void Save(const Entry& entry) {
        std::error_code ec;
        fs::create_directories(entry.file.parent_path(), ec);
        fs::path temp = entry.file;
        temp += "." + std::to_string(static_cast<long long>(::getpid())) + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) return;
            out.write(entry.bytes.data(), static_cast<std::streamsize>(entry.bytes.size()));
            if (!out) {
                out.close();
                fs::remove(temp, ec);
                return;
            }
        }
        fs::rename(temp, entry.file, ec);
        if (ec) fs::remove(temp, ec);
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Entry> queue;
    bool writing = false, stop = false;
    std::thread thread;
};

SurfacePtr ToArgb(SDL_Surface* loaded) {
    if (!loaded) return nullptr;
    if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888) return SurfacePtr(loaded);
    SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_FreeSurface(loaded);
    return converted;
}

// The root element's attributes, each with the stretch of text it takes (its leading
// blank included), so that a copy of the document can be given another size and view.
struct RootTag {
    struct Attribute {
        std::string_view name, value;
        std::size_t begin = 0, end = 0;
    };
    std::size_t nameEnd = 0;  // just after "<svg"
    std::size_t close = 0;    // at the '>' or "/>" that ends the tag
    std::vector<Attribute> attributes;

    const Attribute* Find(std::string_view name) const {
        for (const Attribute& a : attributes) {
            if (a.name == name) return &a;
        }
        return nullptr;
    }
};

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<RootTag> ParseRoot(std::string_view text) {
    const std::size_t root = text.find("<svg");
    if (root == std::string_view::npos) return std::nullopt;
    RootTag tag;
    tag.nameEnd = root + 4;
    std::size_t i = tag.nameEnd;
    for (;;) {
        const std::size_t begin = i;
        while (i < text.size() && Blank(text[i]))
            ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '>' || text.substr(i, 2) == "/>") {
            tag.close = i;
            return tag;
        }
        if (i == begin) return std::nullopt;  // "<svgx", or attributes run together
        const std::size_t name = i;
        while (i < text.size() && !Blank(text[i]) && text[i] != '=' && text[i] != '>' &&
               text[i] != '/')
            ++i;
        RootTag::Attribute attribute;
        attribute.name = text.substr(name, i - name);
        while (i < text.size() && Blank(text[i]))
            ++i;
        if (attribute.name.empty() || i >= text.size() || text[i] != '=') return std::nullopt;
        ++i;
        while (i < text.size() && Blank(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
        const std::size_t close = text.find(text[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        attribute.value = text.substr(i + 1, close - i - 1);
        i = close + 1;
        attribute.begin = begin;
        attribute.end = i;
        tag.attributes.push_back(attribute);
    }
}

// Numbers separated by blanks or commas, as a viewBox holds them; all of them or none.
std::vector<double> Numbers(std::string_view text) {
    std::vector<double> out;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (Blank(text[i]) || text[i] == ','))
            ++i;
        if (i >= text.size()) return out;
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (ec != std::errc() || !std::isfinite(value)) return {};
        out.push_back(value);
        i = static_cast<std::size_t>(ptr - text.data());
    }
}

// An SVG document cut into vertical bands of its picture at the size SDL_image gives it for
// width x height pixels. Each band is a copy of the document whose root element asks for
// just that band's columns of the view, at one pixel a unit (preserveAspectRatio none), so
// the rasteriser only fills the pixels of its band, and bands rasterise side by side.
// Bands side by side rather than one above the other: the rasteriser steps an edge down
// the rows in fixed point from where it starts, so a band that started an edge anew part
// way down would place it a fraction of a pixel off where the whole picture has it; across
// the columns nothing is carried, and a band comes out as that part of the whole picture.
class SvgBands {
public:
    // Empty (false) when the document's root does not say plainly what it shows.
    SvgBands(std::string_view svg, int askedWidth, int askedHeight) : text(svg) {
        std::optional<RootTag> parsed = ParseRoot(text);
        if (!parsed || askedWidth <= 0 || askedHeight <= 0) return;
        const RootTag::Attribute* w = parsed->Find("width");
        const RootTag::Attribute* h = parsed->Find("height");
        if (!w || !h || parsed->Find("preserveAspectRatio")) return;
        auto size = [](std::string_view value) {
            if (value.ends_with("px")) value.remove_suffix(2);
            const std::vector<double> n = Numbers(value);
            return n.size() == 1 && n[0] > 0 ? static_cast<float>(n[0]) : 0.0f;
        };
        const float authoredWidth = size(w->value), authoredHeight = size(h->value);
        if (!(authoredWidth > 0) || !(authoredHeight > 0)) return;
        view = {0, 0, authoredWidth, authoredHeight};
        if (const RootTag::Attribute* box = parsed->Find("viewBox")) {
            const std::vector<double> n = Numbers(box->value);
            if (n.size() != 4 || n[2] <= 0 || n[3] <= 0) return;
            // Another shape than the element's would be fitted into it, with bars.
            const double aspect = (n[2] / n[3]) / (authoredWidth / authoredHeight);
            if (std::abs(aspect - 1) > 1e-6) return;
            view = {n[0], n[1], n[2], n[3]};
        }
        // The scale and size SDL_image's loader picks for the asked size.
        const float scale = std::min(static_cast<float>(askedWidth) / authoredWidth,
                                     static_cast<float>(askedHeight) / authoredHeight);
        width = static_cast<int>(std::ceil(authoredWidth * scale));
        height = static_cast<int>(std::ceil(authoredHeight * scale));
        unitsPerPixel = {view[2] / authoredWidth / scale, view[3] / authoredHeight / scale};
        if (width <= 0 || height <= 0) return;
        root = std::move(parsed);
    }
    explicit operator bool() const { return root.has_value(); }

    // The columns [left, right) of the picture in RGBA32, with a margin of the columns
    // beside them where there are some: the rasteriser gives see-through pixels the colour
    // of their neighbours, though never of the first column's (hence two on the left).
    // Null when it does not load.
    SurfacePtr Band(int left, int right, int* first) const {
        const int from = std::max(0, left - 2), to = std::min(width, right + 1);
        *first = from;
        std::string doc;
        doc.reserve(text.size() + 160);
        doc.append(text.substr(0, root->nameEnd));
        for (const RootTag::Attribute& a : root->attributes) {
            if (a.name != "width" && a.name != "height" && a.name != "viewBox") {
                doc.append(text.substr(a.begin, a.end - a.begin));
            }
        }
        char size[200];
        std::snprintf(size, sizeof size,
                      " width=\"%d\" height=\"%d\" viewBox=\"%.10g %.10g %.10g %.10g\""
                      " preserveAspectRatio=\"none\"",
                      to - from, height, view[0] + from * unitsPerPixel[0], view[1],
                      (to - from) * unitsPerPixel[0], height * unitsPerPixel[1]);
        doc.append(size);
        doc.append(text.substr(root->close));
        SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
        SurfacePtr band(IMG_LoadSizedSVG_RW(rw, 0, 0));  // the size the root asks for
        SDL_RWclose(rw);
        if (band && (band->w != to - from || band->h != height)) band.reset();
        return band;
    }
    // Puts the columns [left, right) of a band from Band into an ARGB8888 picture.
    static bool Place(const SDL_Surface& band, int first, int left, int right, SDL_Surface& into) {
        return SDL_ConvertPixels(right - left, band.h, band.format->format,
                                 static_cast<const Uint8*>(band.pixels) + (left - first) * 4,
                                 band.pitch, into.format->format,
                                 static_cast<Uint8*>(into.pixels) + left * 4, into.pitch) == 0;
    }

    std::string_view text;
    int width = 0, height = 0;  // of the whole picture

private:
    std::optional<RootTag> root;
    std::array<double, 4> view{};
    std::array<double, 2> unitsPerPixel{};
};

// How many bands a picture is cut into: about 128K pixels each, up to eight, none narrower
// than 16 pixels. It depends on the size alone, so a picture is the same whatever the
// number of threads.
int BandsFor(int width, int height) {
    constexpr double PixelsPerBand = 1 << 17;
    const double pixels = static_cast<double>(width) * height;
    return std::clamp(static_cast<int>(std::lround(pixels / PixelsPerBand)), 1,
                      std::min(8, std::max(1, width / 16)));
}

// A few threads working through tasks, the costliest first; a task may add more.
class TaskPool {
public:
    using Task = std::function<void(TaskPool&)>;
    void Add(double cost, Task task) {
        {
            std::lock_guard lock(mutex);
            tasks.emplace_back(cost, std::move(task));
        }
        wake.notify_one();
    }
    // Until every task is done; the calling thread works too.
    void Run(unsigned threads) {
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < threads; ++t) {
            helpers.emplace_back([this] {
                Work();
                SDL_TLSCleanup();  // SDL's per-thread state (its error text) is not freed otherwise
            });
        }
        Work();
        for (std::thread& helper : helpers)
            helper.join();
    }

private:
    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (tasks.empty()) {
                if (busy == 0) return;
                wake.wait(lock);
                continue;
            }
            auto best =
                std::max_element(tasks.begin(), tasks.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            Task task = std::move(best->second);
            tasks.erase(best);
            ++busy;
            lock.unlock();
            task(*this);
            lock.lock();
            if (--busy == 0 && tasks.empty()) wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::pair<double, Task>> tasks;
    int busy = 0;
};

constexpr double Opening = std::numeric_limits<double>::max();  // before any rasterising

// A file being decoded: read, looked up in the cache, rasterised whole or in bands.
struct Decoding {
    PictureJob* job = nullptr;
    const PictureOptions* options = nullptr;
    std::vector<char> bytes;
    CacheHeader header;
    fs::path cached;
    std::optional<SvgBands> bands;
    std::atomic<int> bandsLeft{0};
    std::atomic<bool> bandFailed{false};

    void Fail(std::string why) {
        job->picture.reset();
        job->error = std::move(why);
    }

    void Open(TaskPool& pool) {
        std::string extension = job->file.extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        float width = 0, height = 0;
        if (extension == ".svg") {
            bytes = ReadAll(job->file);
            if (bytes.empty()) return Fail("cannot read the file");
        }
        if (bytes.empty() ||
            !SvgSize(std::string_view(bytes.data(), bytes.size()), width, height)) {
            job->picture = ToArgb(IMG_Load(job->file.string().c_str()));
            if (!job->picture) return Fail(IMG_GetError());
            job->naturalSize = {static_cast<float>(job->picture->w),
                                static_cast<float>(job->picture->h)};
            return;
        }
        job->naturalSize = {width, height};
        const float scale = std::clamp(options->scale, 0.01f, 1.0f);
        header.askedWidth = static_cast<std::uint32_t>(std::max(1.0f, std::round(width * scale)));
        header.askedHeight = static_cast<std::uint32_t>(std::max(1.0f, std::round(height * scale)));
        header.sourceHash = Fnv1a(bytes);
        header.sourceSize = bytes.size();
        if (!options->cacheDir.empty()) {
            char name[64];
            std::snprintf(name, sizeof name, "%016llx_%ux%u.argb",
                          static_cast<unsigned long long>(header.sourceHash), header.askedWidth,
                          header.askedHeight);
            cached = options->cacheDir / name;
            job->picture = ReadCache(cached, header);
            if (job->picture) return;
        }
        const int w = static_cast<int>(header.askedWidth), h = static_cast<int>(header.askedHeight);
        if (const int count = BandsFor(w, h); count > 1) {
            bands.emplace(std::string_view(bytes.data(), bytes.size()), w, h);
            if (*bands) {
                job->picture.reset(SDL_CreateRGBSurfaceWithFormat(0, bands->width, bands->height,
                                                                  32, SDL_PIXELFORMAT_ARGB8888));
            }
            if (*bands && job->picture) {
                bandsLeft = count;
                const int across = bands->width;
                for (int i = 0; i < count; ++i) {
                    const int left = across * i / count, right = across * (i + 1) / count;
                    pool.Add(static_cast<double>(right - left) * bands->height, [this, left,
                                                                                 right](TaskPool&) {
                        int first = 0;
                        SurfacePtr band = bands->Band(left, right, &first);
                        if (!band || !SvgBands::Place(*band, first, left, right, *job->picture))
                            bandFailed = true;
                        if (--bandsLeft == 0) Finish();
                    });
                }
                return;
            }
            bands.reset();
            job->picture.reset();
        }
        pool.Add(static_cast<double>(w) * h, [this](TaskPool&) { Finish(); });
    }

    // Rasterised in one go (also when a band did not load), then kept in the cache.
    void Finish() {
        if (!bands || bandFailed) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            job->picture = ToArgb(IMG_LoadSizedSVG_RW(rw, static_cast<int>(header.askedWidth),
                                                      static_cast<int>(header.askedHeight)));
            SDL_RWclose(rw);
            if (!job->picture) return Fail(IMG_GetError());
        }
        header.width = static_cast<std::uint32_t>(job->picture->w);
        header.height = static_cast<std::uint32_t>(job->picture->h);
        if (!cached.empty()) CacheWriter::Get().Write(cached, header, *job->picture);
        bytes = {};
    }
};

}  // namespace

void LoadPictures(std::span<PictureJob> jobs, const PictureOptions& options) {
    std::vector<Decoding> decodings(jobs.size());
    TaskPool pool;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].picture.reset();
        jobs[i].error.clear();
        decodings[i].job = &jobs[i];
        decodings[i].options = &options;
        pool.Add(Opening, [d = &decodings[i]](TaskPool& p) { d->Open(p); });
    }
    pool.Run(std::max(1u, options.threads));
}

SurfacePtr LoadPicture(const fs::path& file, const PictureOptions& options,
                       Engine::Vec2* naturalSize, std::string* error) {
    PictureJob job{file, nullptr, {}, {}};
    LoadPictures(std::span(&job, 1), options);
    if (!job.picture && error) *error = job.error;
    if (job.picture && naturalSize) *naturalSize = job.naturalSize;
    return std::move(job.picture);
}

SurfacePtr RasteriseSvgInBands(std::string_view svg, int width, int height, int bands,
                               unsigned threads) {
    const SvgBands cut(svg, width, height);
    if (!cut || bands < 1 || bands > cut.width) return nullptr;
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, cut.width, cut.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!picture) return nullptr;
    std::atomic<bool> failed{false};
    TaskPool pool;
    for (int i = 0; i < bands; ++i) {
        const int left = cut.width * i / bands, right = cut.width * (i + 1) / bands;
        pool.Add(right - left, [&, left, right](TaskPool&) {
            int first = 0;
            SurfacePtr band = cut.Band(left, right, &first);
            if (!band || !SvgBands::Place(*band, first, left, right, *picture)) failed = true;
        });
    }
    pool.Run(std::max(1u, threads));
    if (failed) return nullptr;
    return picture;
}

void FlushPictureCache() {
    CacheWriter::Get().Flush();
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
