// The SVG scan. Sections: the root's size · tags and elements · numbers, tokens and
// transforms · the box of a path · the boxes of shapes and groups (Collect) · stroke reach.
#include "frontend/svg_scan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "engine/resources.h"

namespace Frontend {
namespace Svg {

// Reads SVG as plain text, without drawing it, to tell where shapes lie and what they would cost
// to draw. ParseTag reads one tag and ParseElement nests tags into a tree; Numbers, ParseTransform
// and PathBox turn attribute values into coordinates. Collect walks a shape or group with these
// and notes how far across the view it reaches, widened by a reach such as the one StrokeReach
// finds. SvgBeyondBounds uses the same tree and boxes to refuse a picture with too many elements
// or too much drawn area. What the parsers cannot read gives an empty optional or list instead of
// a guess, which callers have to check.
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
            // ptr has to reach the end, so "48px" passes as 48 and "100%" fails.
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
            return ec == std::errc() && ptr == value.data() + value.size() && out > 0 &&
                   std::isfinite(out);
        }
        return false;
    };
    return attribute("width", width) && attribute("height", height);
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// at is the index of the tag's <. Each round of the loop takes one attribute, until the close is
// reached; an unquoted or missing value makes the whole tag unreadable. A closing tag such as </g>
// stops at once with an empty name.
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
        // Counted from the blanks before the name, so that SvgBands::Band can copy an attribute
        // together with its separator.
        attribute.begin = begin;
        attribute.end = i;
        tag.attributes.push_back(attribute);
    }
}

// Calls itself for each child and goes on from the child's end. Nesting deeper than 64 is refused,
// which bounds the recursion on the stack. One unreadable child, or a closing tag of another name,
// makes the whole element unreadable.
std::optional<Element> ParseElement(std::string_view text, std::size_t at, int depth) {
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
            // If the closing mark is missing, i moves to the end of the text, so the next search
            // finds nothing and the element fails.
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

// Blanks and commas may part the numbers, but need not: "10-5" gives 10 and -5. One bad entry
// empties the whole list, so an empty result means either no numbers or bad ones, and callers
// check the count.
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

// Keeps each entry as it is written, where Numbers would convert it; SvgBands copies the top and
// height of the viewBox from these into its bands. The results are views into text.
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

// Takes exactly one number: "12px" gives 12, while "50%", "1 2" and an empty text give nothing.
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

// Multiplies the steps in the order written, so the last one is applied to a point first, as SVG
// asks. Text with no steps gives the unchanged starting transform; an unknown name or a wrong
// count of numbers fails the lot, as no box could be worked out.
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
            // Moves the centre to the origin, turns, and moves back, read from the last step to
            // the first. With rotate(90 5 5) the point (10, 5) becomes (5, 0), then (0, 5), then
            // (5, 10).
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

// Follows the pen through the path and adds end points and control points to the box. A Bézier
// curve stays within the hull of its points, so the box holds the curve, though it can be larger
// than needed. Text without commands gives an empty box, and an unreadable part gives nothing.
std::optional<Box> PathBox(std::string_view d) {
    Box box;
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < d.size() && (Blank(d[i]) || d[i] == ','))
            ++i;
    };
    auto number = [&](double& out) {
        blanks();
        // from_chars does not accept a leading plus, which SVG allows.
        if (i < d.size() && d[i] == '+') ++i;
        const auto [ptr, ec] = std::from_chars(d.data() + i, d.data() + d.size(), out);
        if (ec != std::errc() || !std::isfinite(out)) return false;
        i = static_cast<std::size_t>(ptr - d.data());
        return true;
    };
    auto flag = [&](double& out) {  // arc flags may be written without a blank after
        blanks();
        // Takes a single character: in "0110" two flags read 0 and 1 and leave 10 for the next
        // number.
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
            // Z takes no numbers, so repeating it would never move i and the loop would not end.
            return std::nullopt;
        } else if (command == 'M' || command == 'm') {
            // In "M0 0 10 10" the second pair must not become the start, or a later Z would go
            // back to (10, 10).
            command = command == 'M' ? 'L' : 'l';  // pairs after a move are lines
        }
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const bool relative = command != kind;
        // Taken before x and y move, so all the points of one relative curve count from where that
        // curve starts.
        const double baseX = relative ? x : 0, baseY = relative ? y : 0;
        // A smooth curve's first control point mirrors the one before it, when there is one.
        const bool follows = (kind == 'S' && (previous == 'C' || previous == 'S')) ||
                             (kind == 'T' && (previous == 'Q' || previous == 'T'));
        // With the pen at 10 and the last control point at 7, the mirrored one is at 13.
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
                // S names only its second control point, so the mirrored first one has to be
                // added; Q has a single control point, which it names.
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
                // The mirrored point becomes the control point to mirror next, so a run of T
                // commands carries on from one to the next.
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
        // Stored in upper case, so a relative curve followed by an absolute smooth one, or the
        // reverse, still mirrors.
        previous = kind;
    }
}

// Notes a piece for the element, with its horizontal span in the view, and returns its box in the
// parent's coordinates, where a parent group adds it to its own. No result means that the box is
// not known; the piece then keeps the span it was created with.
std::optional<Box> Collect(const Element& element, const Affine& toView, double reach,
                           std::vector<Piece>& pieces) {
    const Tag& tag = element.tag;
    // Pushed before the children, which gives the order SvgBands::Band relies on. An index is kept
    // because a push from a child may move the vector's storage.
    const std::size_t index = pieces.size();
    pieces.push_back({element.begin, element.end});
    // The effects of a style attribute are not worked out here, so the box counts as unknown, and
    // a group's children are not visited.
    if (tag.Find("style")) return std::nullopt;
    Affine transform;
    if (const Tag::Attribute* t = tag.Find("transform")) {
        const std::optional<Affine> parsed = ParseTransform(t->value);
        if (!parsed) return std::nullopt;
        transform = *parsed;
    }
    auto attribute = [&](std::string_view name, double fallback) -> std::optional<double> {
        const Tag::Attribute* a = tag.Find(name);
        // A missing attribute gives the fallback, an unreadable one gives nothing. The sizes below
        // use -1 as the fallback, so a shape without a size is refused.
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
                // One unknown child makes the group's box unknown for good, but the loop goes on
                // so that the other children still get their own pieces.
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
    // A group's parts are already grown. Growing before the transform lets it scale the stroke
    // too: a reach of 2 under scale(3) becomes 6.
    if (tag.name != "g") *box = box->Grown(reach);
    const Box inView = toView.Then(transform).Of(*box);
    pieces[index].from = inView.x0;
    pieces[index].to = inView.x1;
    return transform.Of(*box);
}

// Gives the furthest a stroke may stand out from its shape, over the whole document: half the
// widest stroke times the largest miter limit, as the tip of a miter can reach that far. A widest
// stroke of 3 and the default limit of 4 give 6. The names are looked up in the raw text, so
// attributes and style rules both count. A value that cannot be read, such as "inherit", gives
// nothing.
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

namespace {

// What drawing an SVG costs the rasteriser, bounded before it starts: the elements it
// holds and the area its shapes cover, in pictures' worth. A shape whose box is not known
// here counts as the whole picture.
struct SvgCost {
    long elements = 0;
    double pictures = 0;
};

// Goes down through groups, links and nested svg elements with the transform so far, and adds each
// drawn shape's share of the view. Overlap is not considered: ten shapes that each fill the
// picture count as ten pictures.
void AddDrawnArea(const Element& element, const Affine& toView, double viewArea, SvgCost& cost) {
    ++cost.elements;
    const Tag& tag = element.tag;
    if (tag.name == "g" || tag.name == "svg" || tag.name == "a") {
        Affine inner = toView;
        if (const Tag::Attribute* t = tag.Find("transform")) {
            const std::optional<Affine> parsed = ParseTransform(t->value);
            inner = parsed ? toView.Then(*parsed) : toView;
        }
        for (const Element& child : element.children)
            AddDrawnArea(child, inner, viewArea, cost);
        return;
    }
    static constexpr std::string_view drawn[] = {
        "path", "rect", "circle", "ellipse", "line", "polygon", "polyline", "text", "use", "image"};
    if (std::find(std::begin(drawn), std::end(drawn), tag.name) == std::end(drawn)) {
        cost.elements += static_cast<long>(element.children.size());  // gradients, stops
        return;
    }
    std::vector<Piece> scratch;
    // Collect is used for its box alone; a reach of 0 leaves strokes out. It knows no box for
    // text, use and image, so these count as a whole picture.
    const std::optional<Box> box = Collect(element, toView, 0, scratch);
    if (!box || viewArea <= 0) {
        cost.pictures += 1;
        return;
    }
    // The box already has the element's own transform in it, so only that of its parents is
    // applied.
    const Box inView = toView.Of(*box);
    const double area = (inView.x1 - inView.x0) * (inView.y1 - inView.y0);
    // A box of 50 by 20 in a view of 100 by 100 adds 0.1, and one larger than the view adds no
    // more than 1.
    cost.pictures += std::min(1.0, area / viewArea);
}

}  // namespace

// Returns the reason for refusing the picture, or nothing when it is within bounds. Tags are
// counted first by a plain scan, so a document with too many is turned away before the tree is
// built.
std::optional<std::string> SvgBeyondBounds(std::string_view text) {
    long tags = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (at + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[at + 1]))) ++tags;
    }
    auto tooMany = [](long count) {
        return std::to_string(count) + " elements, more than the " +
               std::to_string(Engine::Limits::kSvgElements) + " a picture may hold";
    };
    if (tags > Engine::Limits::kSvgElements) return tooMany(tags);
    const std::size_t root = text.find("<svg");
    const std::optional<Tag> tag =
        root == std::string_view::npos ? std::nullopt : ParseTag(text, root);
    float width = 0, height = 0;
    // An unreadable size gives 0, and then each drawn shape counts as a whole picture.
    const double viewArea =
        SvgSize(text, width, height) ? static_cast<double>(width) * height : 0.0;
    const std::optional<Element> whole = tag ? ParseElement(text, root) : std::optional<Element>();
    SvgCost cost;
    if (whole) {
        AddDrawnArea(*whole, Affine{}, viewArea, cost);
    } else {
        cost.pictures = static_cast<double>(tags);  // nothing known: each may fill it all
    }
    if (cost.pictures > Engine::Limits::kSvgPictures) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "its shapes cover the picture %.0f times over, more than the %d a picture "
                      "may draw",
                      cost.pictures, Engine::Limits::kSvgPictures);
        return std::string(line);
    }
    return std::nullopt;
}

}  // namespace Svg
}  // namespace Frontend
