#include "frontend/picture.h"

#include <SDL_image.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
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
#include <memory>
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

// A cache file: this header, then the rows of ARGB8888 pixels without padding as one zstd
// frame of compressedSize bytes. Drawn art is mostly runs of one colour, so the frame is
// 20 to 60 times smaller than the pixels (a whole game at phone size: about 6 MB, not
// 330), and it decompresses faster than the raw pixels would be read. The size asked for
// is part of the key; the rasteriser may round it to a size of its own.
struct CacheHeader {
    char magic[8] = {'P', 'B', 'S', 'P', 'R', 'I', 'T', '2'};
    std::uint32_t askedWidth = 0, askedHeight = 0;
    std::uint64_t sourceHash = 0;
    std::uint64_t sourceSize = 0;
    std::uint32_t width = 0, height = 0;
    std::uint64_t compressedSize = 0;
};
constexpr std::string_view CacheExtension = ".sprite";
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

// Whether the cache holds the picture, from its header and length alone.
bool CacheHolds(const fs::path& file, const CacheHeader& want) {
    std::ifstream in(file, std::ios::binary);
    const std::optional<CacheHeader> got = ReadHeader(in, file);
    return got && SameKey(*got, want);
}

// The picture of a whole cache file; with want, only when it is that key's.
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

// A picture's rows without padding.
std::vector<char> PackedRows(const SDL_Surface& surface) {
    const std::size_t row = std::size_t{static_cast<unsigned>(surface.w)} * 4;
    std::vector<char> rows(row * static_cast<unsigned>(surface.h));
    for (int y = 0; y < surface.h; ++y)
        std::memcpy(rows.data() + y * row,
                    static_cast<const char*>(surface.pixels) + y * surface.pitch, row);
    return rows;
}

// Compresses the rows and writes the file aside under the given suffix, then renames it,
// so that a reader never sees half a file.
void SaveCache(const fs::path& file, CacheHeader header, std::span<const char> rows,
               std::string_view suffix) {
    std::vector<char> frame(ZSTD_compressBound(rows.size()));
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(),
                                                                       &ZSTD_freeCCtx);
    if (!context) return;
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, CacheCompression);
    // A checksum of the pixels, so that a damaged file is rasterised anew, not shown.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    const std::size_t size =
        ZSTD_compress2(context.get(), frame.data(), frame.size(), rows.data(), rows.size());
    if (ZSTD_isError(size)) return;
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

// Writes cache files on a thread of its own, so that a level's first frame does not wait
// for compressing and the disk: the pixels are copied, and the picture let go.
class CacheWriter {
public:
    static CacheWriter& Get() {
        static CacheWriter writer;
        return writer;
    }
    void Write(const fs::path& file, const CacheHeader& header, const SDL_Surface& surface) {
        Entry entry{file, header, PackedRows(surface)};
        std::lock_guard lock(mutex);
        queue.push_back(std::move(entry));
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        wake.notify_all();
    }
    // Writes on the calling thread; aside under a name of its own, so that it never meets
    // the writer's file of the same picture.
    static void WriteNow(const fs::path& file, const CacheHeader& header,
                         const SDL_Surface& surface) {
        const std::size_t row = std::size_t{static_cast<unsigned>(surface.w)} * 4;
        if (static_cast<std::size_t>(surface.pitch) == row) {
            SaveCache(file, header,
                      std::span(static_cast<const char*>(surface.pixels),
                                row * static_cast<unsigned>(surface.h)),
                      ".fill.tmp");
        } else {
            SaveCache(file, header, PackedRows(surface), ".fill.tmp");
        }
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
        std::vector<char> rows;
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
            SaveCache(entry.file, entry.header, entry.rows, ".tmp");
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

SurfacePtr ToArgb(SDL_Surface* loaded) {
    if (!loaded) return nullptr;
    if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888) return SurfacePtr(loaded);
    SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_FreeSurface(loaded);
    return converted;
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// An element's start tag: its attributes, each with the stretch of text it takes (its
// leading blank included), so that a copy of the document can be given other ones.
struct Tag {
    struct Attribute {
        std::string_view name, value;
        std::size_t begin = 0, end = 0;
    };
    std::string_view name;
    std::size_t nameEnd = 0;  // just after the name
    std::size_t close = 0;    // at the '>' or "/>" that ends the tag
    bool empty = false;       // "/>"
    std::vector<Attribute> attributes;

    const Attribute* Find(std::string_view attribute) const {
        for (const Attribute& a : attributes) {
            if (a.name == attribute) return &a;
        }
        return nullptr;
    }
};

// The tag that starts at text[at] == '<'.
std::optional<Tag> ParseTag(std::string_view text, std::size_t at) {
    Tag tag;
    std::size_t i = at + 1;
    while (i < text.size() && !Blank(text[i]) && text[i] != '>' && text[i] != '/')
        ++i;
    tag.name = text.substr(at + 1, i - at - 1);
    tag.nameEnd = i;
    if (tag.name.empty()) return std::nullopt;
    for (;;) {
        const std::size_t begin = i;
        while (i < text.size() && Blank(text[i]))
            ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '>' || text.substr(i, 2) == "/>") {
            tag.close = i;
            tag.empty = text[i] == '/';
            return tag;
        }
        if (i == begin) return std::nullopt;  // attributes run together
        const std::size_t name = i;
        while (i < text.size() && !Blank(text[i]) && text[i] != '=' && text[i] != '>' &&
               text[i] != '/')
            ++i;
        Tag::Attribute attribute;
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

// An element with its children: text[begin, end) from its start tag to its end tag.
struct Element {
    Tag tag;
    std::size_t begin = 0, end = 0;
    std::vector<Element> children;
};

// The element that starts at text[at] == '<'; comments, processing instructions and text
// between its children are skipped.
std::optional<Element> ParseElement(std::string_view text, std::size_t at, int depth = 0) {
    std::optional<Tag> tag = ParseTag(text, at);
    if (!tag || depth > 64) return std::nullopt;
    Element element;
    element.begin = at;
    element.tag = std::move(*tag);
    if (element.tag.empty) {
        element.end = element.tag.close + 2;
        return element;
    }
    std::size_t i = element.tag.close + 1;
    for (;;) {
        i = text.find('<', i);
        if (i == std::string_view::npos) return std::nullopt;
        auto skip = [&](std::string_view open, std::string_view close) {
            if (text.substr(i, open.size()) != open) return false;
            const std::size_t end = text.find(close, i + open.size());
            i = end == std::string_view::npos ? text.size() : end + close.size();
            return true;
        };
        if (skip("<!--", "-->") || skip("<![CDATA[", "]]>") || skip("<?", "?>")) continue;
        if (text.substr(i, 2) == "</") {
            const std::size_t close = text.find('>', i);
            if (close == std::string_view::npos) return std::nullopt;
            std::string_view name = text.substr(i + 2, close - i - 2);
            while (!name.empty() && Blank(name.back()))
                name.remove_suffix(1);
            if (name != element.tag.name) return std::nullopt;
            element.end = close + 1;
            return element;
        }
        std::optional<Element> child = ParseElement(text, i, depth + 1);
        if (!child) return std::nullopt;
        i = child->end;
        element.children.push_back(std::move(*child));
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

// The words of a list separated by blanks or commas.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (Blank(text[i]) || text[i] == ','))
            ++i;
        if (i >= text.size()) return out;
        const std::size_t begin = i;
        while (i < text.size() && !Blank(text[i]) && text[i] != ',')
            ++i;
        out.push_back(text.substr(begin, i - begin));
    }
}

// A single plain number (pixels may say so); none for other units or anything else.
std::optional<double> Number(std::string_view text) {
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    if (text.ends_with("px")) text.remove_suffix(2);
    const std::vector<double> n = Numbers(text);
    if (n.size() != 1) return std::nullopt;
    return n[0];
}

// Where an element draws, a box in some user units.
struct Box {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
    void Add(double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    void Add(const Box& other) {
        if (other.Empty()) return;
        Add(other.x0, other.y0);
        Add(other.x1, other.y1);
    }
    bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
    Box Grown(double by) const {
        if (Empty()) return *this;
        return {x0 - by, y0 - by, x1 + by, y1 + by};
    }
};

// An affine transform: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Affine Then(const Affine& inner) const {  // this applied after inner
        return {a * inner.a + c * inner.b,     b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,     b * inner.c + d * inner.d,
                a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
    Box Of(const Box& box) const {
        if (box.Empty()) return box;
        Box out;
        for (const double x : {box.x0, box.x1}) {
            for (const double y : {box.y0, box.y1})
                out.Add(a * x + c * y + e, b * x + d * y + f);
        }
        return out;
    }
};

// A transform attribute's list; none when it does not read.
std::optional<Affine> ParseTransform(std::string_view text) {
    Affine total;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (Blank(text[i]) || text[i] == ','))
            ++i;
        if (i >= text.size()) return total;
        const std::size_t open = text.find('(', i), close = text.find(')', i);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return std::nullopt;
        std::string_view name = text.substr(i, open - i);
        while (!name.empty() && Blank(name.back()))
            name.remove_suffix(1);
        const std::vector<double> n = Numbers(text.substr(open + 1, close - open - 1));
        i = close + 1;
        constexpr double Degree = 3.14159265358979323846 / 180;
        Affine step;
        if (name == "matrix" && n.size() == 6) {
            step = {n[0], n[1], n[2], n[3], n[4], n[5]};
        } else if (name == "translate" && (n.size() == 1 || n.size() == 2)) {
            step.e = n[0];
            step.f = n.size() == 2 ? n[1] : 0;
        } else if (name == "scale" && (n.size() == 1 || n.size() == 2)) {
            step.a = n[0];
            step.d = n.size() == 2 ? n[1] : n[0];
        } else if (name == "rotate" && (n.size() == 1 || n.size() == 3)) {
            const double cx = n.size() == 3 ? n[1] : 0, cy = n.size() == 3 ? n[2] : 0;
            const double cos = std::cos(n[0] * Degree), sin = std::sin(n[0] * Degree);
            step = Affine{1, 0, 0, 1, cx, cy}
                       .Then(Affine{cos, sin, -sin, cos, 0, 0})
                       .Then(Affine{1, 0, 0, 1, -cx, -cy});
        } else if (name == "skewX" && n.size() == 1) {
            step.c = std::tan(n[0] * Degree);
        } else if (name == "skewY" && n.size() == 1) {
            step.b = std::tan(n[0] * Degree);
        } else {
            return std::nullopt;
        }
        total = total.Then(step);
    }
}

// The points of a path's outline, with the control points of its curves (a curve stays
// within them) and room for its arcs; none when it does not read.
std::optional<Box> PathBox(std::string_view d) {
    Box box;
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < d.size() && (Blank(d[i]) || d[i] == ','))
            ++i;
    };
    auto number = [&](double& out) {
        blanks();
        if (i < d.size() && d[i] == '+') ++i;
        const auto [ptr, ec] = std::from_chars(d.data() + i, d.data() + d.size(), out);
        if (ec != std::errc() || !std::isfinite(out)) return false;
        i = static_cast<std::size_t>(ptr - d.data());
        return true;
    };
    auto flag = [&](double& out) {  // arc flags may be written without a blank after
        blanks();
        if (i >= d.size() || (d[i] != '0' && d[i] != '1')) return false;
        out = d[i++] - '0';
        return true;
    };
    double x = 0, y = 0, startX = 0, startY = 0;
    double controlX = 0, controlY = 0;  // the last curve's last control point
    char command = 0, previous = 0;
    for (;;) {
        blanks();
        if (i >= d.size()) return box;
        if (std::isalpha(static_cast<unsigned char>(d[i]))) {
            command = d[i++];
        } else if (command == 0 || command == 'Z' || command == 'z') {
            return std::nullopt;
        } else if (command == 'M' || command == 'm') {
            command = command == 'M' ? 'L' : 'l';  // pairs after a move are lines
        }
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const bool relative = command != kind;
        const double baseX = relative ? x : 0, baseY = relative ? y : 0;
        // A smooth curve's first control point mirrors the one before it, when there is one.
        const bool follows = (kind == 'S' && (previous == 'C' || previous == 'S')) ||
                             (kind == 'T' && (previous == 'Q' || previous == 'T'));
        const double mirroredX = follows ? 2 * x - controlX : x;
        const double mirroredY = follows ? 2 * y - controlY : y;
        double v[7];
        auto read = [&](int count) {
            for (int k = 0; k < count; ++k) {
                if (!number(v[k])) return false;
            }
            return true;
        };
        switch (kind) {
            case 'Z':
                x = startX;
                y = startY;
                break;
            case 'M':
            case 'L':
                if (!read(2)) return std::nullopt;
                x = baseX + v[0];
                y = baseY + v[1];
                if (kind == 'M') {
                    startX = x;
                    startY = y;
                }
                box.Add(x, y);
                break;
            case 'H':
                if (!read(1)) return std::nullopt;
                x = baseX + v[0];
                box.Add(x, y);
                break;
            case 'V':
                if (!read(1)) return std::nullopt;
                y = baseY + v[0];
                box.Add(x, y);
                break;
            case 'C':
                if (!read(6)) return std::nullopt;
                box.Add(baseX + v[0], baseY + v[1]);
                controlX = baseX + v[2];
                controlY = baseY + v[3];
                box.Add(controlX, controlY);
                x = baseX + v[4];
                y = baseY + v[5];
                box.Add(x, y);
                break;
            case 'S':
            case 'Q':
                if (!read(4)) return std::nullopt;
                if (kind == 'S') box.Add(mirroredX, mirroredY);
                controlX = baseX + v[0];
                controlY = baseY + v[1];
                box.Add(controlX, controlY);
                x = baseX + v[2];
                y = baseY + v[3];
                box.Add(x, y);
                break;
            case 'T':
                if (!read(2)) return std::nullopt;
                controlX = mirroredX;
                controlY = mirroredY;
                box.Add(controlX, controlY);
                x = baseX + v[0];
                y = baseY + v[1];
                box.Add(x, y);
                break;
            case 'A': {
                if (!read(3) || !flag(v[3]) || !flag(v[4]) || !number(v[5]) || !number(v[6]))
                    return std::nullopt;
                const double toX = baseX + v[5], toY = baseY + v[6];
                // The arc lies on an ellipse through both ends, no wider than its larger
                // radius, or than half the chord when the radii are too small to reach.
                const double reach =
                    std::max({std::abs(v[0]), std::abs(v[1]), std::hypot(toX - x, toY - y) / 2});
                box.Add(std::min(x, toX) - 2 * reach, std::min(y, toY) - 2 * reach);
                box.Add(std::max(x, toX) + 2 * reach, std::max(y, toY) + 2 * reach);
                x = toX;
                y = toY;
                break;
            }
            default:
                return std::nullopt;
        }
        previous = kind;
    }
}

// A stretch of the document, an element, and where along x it may draw, in the units of
// the view; unbounded when that is not known here.
struct Piece {
    std::size_t begin = 0, end = 0;
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
};

// Where an element may draw, its strokes' reach included, in the units of its parent; none
// when that is not known here (a style, a kind of element not looked into). Adds a piece
// for the element and for each of the shapes and groups within it, in document order;
// toView takes the parent's units to the view's.
std::optional<Box> Collect(const Element& element, const Affine& toView, double reach,
                           std::vector<Piece>& pieces) {
    const Tag& tag = element.tag;
    const std::size_t index = pieces.size();
    pieces.push_back({element.begin, element.end});
    if (tag.Find("style")) return std::nullopt;
    Affine transform;
    if (const Tag::Attribute* t = tag.Find("transform")) {
        const std::optional<Affine> parsed = ParseTransform(t->value);
        if (!parsed) return std::nullopt;
        transform = *parsed;
    }
    auto attribute = [&](std::string_view name, double fallback) -> std::optional<double> {
        const Tag::Attribute* a = tag.Find(name);
        return a ? Number(a->value) : fallback;
    };
    std::optional<Box> box = Box{};
    if (tag.name == "g") {
        const Affine inner = toView.Then(transform);
        for (const Element& child : element.children) {
            const std::optional<Box> part = Collect(child, inner, reach, pieces);
            if (box && part) {
                box->Add(*part);
            } else {
                box.reset();
            }
        }
    } else if (!element.children.empty()) {
        return std::nullopt;  // animations and the like
    } else if (tag.name == "rect") {
        const auto x = attribute("x", 0), y = attribute("y", 0);
        const auto w = attribute("width", -1), h = attribute("height", -1);
        if (!x || !y || !w || !h || *w < 0 || *h < 0) return std::nullopt;
        box->Add(*x, *y);
        box->Add(*x + *w, *y + *h);
    } else if (tag.name == "circle" || tag.name == "ellipse") {
        const bool circle = tag.name == "circle";
        const auto cx = attribute("cx", 0), cy = attribute("cy", 0);
        const auto rx = attribute(circle ? "r" : "rx", -1), ry = attribute(circle ? "r" : "ry", -1);
        if (!cx || !cy || !rx || !ry || *rx < 0 || *ry < 0) return std::nullopt;
        box->Add(*cx - *rx, *cy - *ry);
        box->Add(*cx + *rx, *cy + *ry);
    } else if (tag.name == "line") {
        const auto x1 = attribute("x1", 0), y1 = attribute("y1", 0);
        const auto x2 = attribute("x2", 0), y2 = attribute("y2", 0);
        if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
        box->Add(*x1, *y1);
        box->Add(*x2, *y2);
    } else if (tag.name == "polygon" || tag.name == "polyline") {
        const Tag::Attribute* points = tag.Find("points");
        const std::vector<double> n = points ? Numbers(points->value) : std::vector<double>{};
        if (n.empty() || n.size() % 2 != 0) return std::nullopt;
        for (std::size_t k = 0; k < n.size(); k += 2)
            box->Add(n[k], n[k + 1]);
    } else if (tag.name == "path") {
        const Tag::Attribute* d = tag.Find("d");
        box = d ? PathBox(d->value) : std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!box || box->Empty()) return std::nullopt;
    if (tag.name != "g") *box = box->Grown(reach);
    const Box inView = toView.Then(transform).Of(*box);
    pieces[index].from = inView.x0;
    pieces[index].to = inView.x1;
    return transform.Of(*box);
}

// How far a stroke may reach beyond a shape's outline: half the widest stroke, times the
// miter limit for its joins. None when a width does not read.
std::optional<double> StrokeReach(std::string_view text) {
    double widest = 1, miter = 4;  // the defaults
    for (const auto& [name, out] : {std::pair<std::string_view, double*>{"stroke-width", &widest},
                                    {"stroke-miterlimit", &miter}}) {
        for (std::size_t at = text.find(name); at != std::string_view::npos;
             at = text.find(name, at + 1)) {
            std::size_t i = at + name.size();
            while (i < text.size() && Blank(text[i]))
                ++i;
            if (i >= text.size() || (text[i] != '=' && text[i] != ':')) continue;
            ++i;
            while (i < text.size() && (Blank(text[i]) || text[i] == '"' || text[i] == '\''))
                ++i;
            std::size_t end = i;
            while (end < text.size() && text[end] != '"' && text[end] != '\'' && text[end] != ';' &&
                   text[end] != '>')
                ++end;
            const std::optional<double> value = Number(text.substr(i, end - i));
            if (!value || *value < 0) return std::nullopt;
            *out = std::max(*out, *value);
        }
    }
    return widest / 2 * std::max(1.0, miter);
}

// An SVG document cut into vertical bands of its picture at a height of so many pixels.
// Each band is a copy of the document whose root element asks for just that band's columns
// of the view, and that leaves out the shapes and groups drawn wholly beside the band, so
// the rasteriser only fills the pixels of its band and only looks at the shapes there.
// Bands side by side rather than one above the other: the rasteriser steps an edge down
// the rows in fixed point from where it starts, so a band that started an edge anew part
// way down would place it a fraction of a pixel off where the whole picture has it. A
// band keeps the document's height and vertical view as they are written, so every
// y the rasteriser works with is the whole picture's to the bit; only x is moved.
class SvgBands {
public:
    // Empty (false) when the document's root does not say plainly what it shows: a size
    // in plain numbers, and a view of that same size if any.
    SvgBands(std::string_view svg, int pixelsHigh) : text(svg) {
        const std::size_t at = text.find("<svg");
        if (at == std::string_view::npos || pixelsHigh <= 0) return;
        std::optional<Tag> parsed = ParseTag(text, at);
        if (!parsed || parsed->name != "svg") return;
        const Tag::Attribute* w = parsed->Find("width");
        const Tag::Attribute* h = parsed->Find("height");
        if (!w || !h || parsed->Find("preserveAspectRatio")) return;
        const std::optional<double> authoredWidth = Number(w->value);
        const std::optional<double> authoredHeight = Number(h->value);
        if (!authoredWidth || !authoredHeight || !(*authoredWidth > 0) || !(*authoredHeight > 0))
            return;
        heightText = h->value;
        viewTop = "0";
        viewHeight = h->value;
        if (const Tag::Attribute* box = parsed->Find("viewBox")) {
            const std::vector<std::string_view> n = Tokens(box->value);
            if (n.size() != 4) return;
            const std::optional<double> x = Number(n[0]), vw = Number(n[2]), vh = Number(n[3]);
            if (!x || !Number(n[1]) || !vw || !vh) return;
            if (static_cast<float>(*vw) != static_cast<float>(*authoredWidth) ||
                static_cast<float>(*vh) != static_cast<float>(*authoredHeight))
                return;
            viewLeft = *x;
            viewTop = n[1];
            viewHeight = n[3];
        }
        // The scale and size SDL_image's loader picks for that height.
        asked = pixelsHigh;
        scale = static_cast<float>(pixelsHigh) / static_cast<float>(*authoredHeight);
        width = static_cast<int>(std::ceil(static_cast<float>(*authoredWidth) * scale));
        height = static_cast<int>(std::ceil(static_cast<float>(*authoredHeight) * scale));
        if (width <= 0 || height <= 0) return;
        root = std::move(parsed);
        // The shapes that may be left out of a band. A document that does not read as a
        // whole is given to every band as it is.
        const std::optional<double> reach = StrokeReach(text);
        std::optional<Element> whole = ParseElement(text, at);
        if (!reach || !whole || root->empty) return;
        for (const Element& child : whole->children)
            Collect(child, Affine{}, *reach, pieces);
        const double antialiasing = 3 / static_cast<double>(scale);
        for (Piece& piece : pieces) {
            piece.from -= antialiasing;
            piece.to += antialiasing;
        }
    }
    explicit operator bool() const { return root.has_value(); }

    // The columns [left, right) of the picture in RGBA32, with a margin of the columns
    // beside them where there are some: the rasteriser gives see-through pixels the colour
    // of their neighbours, though never of the first column's (hence two on the left).
    // Null when it does not load.
    SurfacePtr Band(int left, int right, int* first) const {
        const int from = std::max(0, left - 2), to = std::min(width, right + 1);
        *first = from;
        // As wide, in the document's units, as SDL_image makes to - from pixels of.
        float across = static_cast<float>(to - from) / scale;
        while (std::ceil(across * scale) > static_cast<float>(to - from))
            across = std::nextafter(across, 0.0f);
        while (std::ceil(across * scale) < static_cast<float>(to - from))
            across = std::nextafter(across, std::numeric_limits<float>::infinity());
        const double bandLeft = viewLeft + from / static_cast<double>(scale);
        const double bandRight = bandLeft + across;
        std::string doc;
        doc.reserve(text.size() + 200);
        doc.append(text.substr(0, root->nameEnd));
        for (const Tag::Attribute& a : root->attributes) {
            if (a.name != "width" && a.name != "height" && a.name != "viewBox") {
                doc.append(text.substr(a.begin, a.end - a.begin));
            }
        }
        char size[128];
        std::snprintf(size, sizeof size, " width=\"%.9g\" viewBox=\"%.10g ", across, bandLeft);
        doc.append(size);
        doc.append(viewTop);
        std::snprintf(size, sizeof size, " %.9g ", across);
        doc.append(size);
        doc.append(viewHeight);
        doc.append("\" height=\"");
        doc.append(heightText);
        doc.append("\" preserveAspectRatio=\"none\"");
        // Pieces come in document order, an element before those within it.
        std::size_t copied = root->close;
        for (const Piece& piece : pieces) {
            if (piece.begin < copied || (piece.to >= bandLeft && piece.from <= bandRight)) {
                continue;
            }
            doc.append(text.substr(copied, piece.begin - copied));
            copied = piece.end;
        }
        doc.append(text.substr(copied));
        SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
        SurfacePtr band(IMG_LoadSizedSVG_RW(rw, 0, pixelsHigh()));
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

    // The columns [left, right) of band i of count, side by side across the picture.
    int BandLeft(int i, int count) const { return width * i / count; }
    // Rasterises band i of count into its place in an ARGB8888 picture of the whole; false
    // when it does not load.
    bool DrawBand(int i, int count, SDL_Surface& into) const {
        const int left = BandLeft(i, count), right = BandLeft(i + 1, count);
        int first = 0;
        const SurfacePtr band = Band(left, right, &first);
        return band && Place(*band, first, left, right, into);
    }

    std::string_view text;
    int width = 0, height = 0;  // of the whole picture

private:
    int pixelsHigh() const { return asked; }

    std::optional<Tag> root;
    std::string_view heightText, viewTop, viewHeight;  // as written
    double viewLeft = 0;
    float scale = 1;
    int asked = 0;
    std::vector<Piece> pieces;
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

// A few threads working through tasks, the costliest first.
class TaskPool {
public:
    using Task = std::function<void()>;
    void Add(double cost, Task task) {
        {
            std::lock_guard lock(mutex);
            tasks.emplace_back(cost, std::move(task));
        }
        wake.notify_one();
    }
    bool Empty() {
        std::lock_guard lock(mutex);
        return tasks.empty();
    }
    // Until every task is done; the calling thread works too. No task adds another, so
    // more threads than tasks would only be started to find nothing to do.
    void Run(unsigned threads) {
        {
            std::lock_guard lock(mutex);
            threads = static_cast<unsigned>(std::min<std::size_t>(threads, tasks.size()));
        }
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
            task();
            lock.lock();
            if (--busy == 0 && tasks.empty()) wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::pair<double, Task>> tasks;
    int busy = 0;
};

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
    // Only filling the cache: a picture found there is not read, and one that is never
    // kept there is not decoded (found and uncached say which).
    bool filling = false;
    bool found = false, uncached = false;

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
            if (filling) {
                uncached = true;
                return;
            }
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
            std::snprintf(name, sizeof name, "%016llx_%ux%u%s",
                          static_cast<unsigned long long>(header.sourceHash), header.askedWidth,
                          header.askedHeight, CacheExtension.data());
            cached = options->cacheDir / name;
            if (filling) {
                found = CacheHolds(cached, header);
                if (found) return;
            } else {
                job->picture = ReadCache(cached, &header);
            }
            if (job->picture) return;
        }
        const int w = static_cast<int>(header.askedWidth), h = static_cast<int>(header.askedHeight);
        if (const int count = BandsFor(w, h); count > 1) {
            bands.emplace(std::string_view(bytes.data(), bytes.size()), h);
            // Bands take their scale from the height; a picture much wider than asked for
            // (a long strip whose height rounds coarsely) would not pass the cache's check.
            if (*bands && std::abs(bands->width - w) <= 2 && std::abs(bands->height - h) <= 2) {
                job->picture.reset(SDL_CreateRGBSurfaceWithFormat(0, bands->width, bands->height,
                                                                  32, SDL_PIXELFORMAT_ARGB8888));
            }
            if (job->picture) {
                bandsLeft = count;
                for (int i = 0; i < count; ++i) {
                    const int columns = bands->BandLeft(i + 1, count) - bands->BandLeft(i, count);
                    pool.Add(static_cast<double>(columns) * bands->height, [this, i, count] {
                        if (!bands->DrawBand(i, count, *job->picture)) bandFailed = true;
                        if (--bandsLeft == 0) Finish();
                    });
                }
                return;
            }
            bands.reset();
            job->picture.reset();
        }
        pool.Add(static_cast<double>(w) * h, [this] { Finish(); });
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
        if (cached.empty()) {
        } else if (filling) {
            CacheWriter::WriteNow(cached, header, *job->picture);
        } else {
            CacheWriter::Get().Write(cached, header, *job->picture);
        }
        bytes = {};
    }
};

}  // namespace

void LoadPictures(std::span<PictureJob> jobs, const PictureOptions& options) {
    std::vector<Decoding> decodings(jobs.size());
    TaskPool opening, rasterising;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].picture.reset();
        jobs[i].error.clear();
        decodings[i].job = &jobs[i];
        decodings[i].options = &options;
        opening.Add(0, [d = &decodings[i], &rasterising] { d->Open(rasterising); });
    }
    // Reading files and the cache is not worth many threads (making them would cost more
    // than they save); rasterising what the cache did not have is.
    opening.Run(std::min(4u, options.threads));
    if (!rasterising.Empty()) rasterising.Run(options.threads);
}

SurfacePtr LoadPicture(const fs::path& file, const PictureOptions& options,
                       Engine::Vec2* naturalSize, std::string* error) {
    PictureJob job{file, nullptr, {}, {}};
    LoadPictures(std::span(&job, 1), options);
    if (!job.picture && error) *error = job.error;
    if (job.picture && naturalSize) *naturalSize = job.naturalSize;
    return std::move(job.picture);
}

CacheFill FillPictureCache(const fs::path& file, const PictureOptions& options) {
    if (options.cacheDir.empty()) return CacheFill::NotCached;
    PictureJob job{file, nullptr, {}, {}};
    Decoding decoding;
    decoding.job = &job;
    decoding.options = &options;
    decoding.filling = true;
    TaskPool rasterising;
    decoding.Open(rasterising);
    if (decoding.found) return CacheFill::AlreadyCached;
    if (decoding.uncached) return CacheFill::NotCached;
    // On this thread alone, bands and all.
    rasterising.Run(1);
    return job.picture ? CacheFill::Written : CacheFill::Failed;
}

SurfacePtr RasteriseSvgInBands(std::string_view svg, int height, int bands, unsigned threads) {
    const SvgBands cut(svg, height);
    if (!cut || bands < 1 || bands > cut.width) return nullptr;
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, cut.width, cut.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!picture) return nullptr;
    std::atomic<bool> failed{false};
    TaskPool pool;
    for (int i = 0; i < bands; ++i) {
        pool.Add(cut.BandLeft(i + 1, bands) - cut.BandLeft(i, bands), [&, i] {
            if (!cut.DrawBand(i, bands, *picture)) failed = true;
        });
    }
    pool.Run(std::max(1u, threads));
    if (failed) return nullptr;
    return picture;
}

unsigned DefaultPictureThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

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
