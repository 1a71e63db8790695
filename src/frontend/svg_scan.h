// A small scan of SVG text, enough to cut a document into bands: an element's start tag
// and its attributes, elements with their children, numbers and transforms, and the box a
// shape or a path may draw in. Not a full SVG reader: anything it does not know is "none",
// and the caller then leaves that part of the document as it is.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frontend {
namespace Svg {

// The authored size of an SVG from its root element's width and height, when both are
// plain numbers (or pixels); otherwise none, and the file is rasterised at its own size.
bool SvgSize(std::string_view text, float& width, float& height);

// Whitespace between SVG tokens.
bool Blank(char c);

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
std::optional<Tag> ParseTag(std::string_view text, std::size_t at);

// An element with its children: text[begin, end) from its start tag to its end tag.
struct Element {
    Tag tag;
    std::size_t begin = 0, end = 0;
    std::vector<Element> children;
};

// The element that starts at text[at] == '<'; comments, processing instructions and text
// between its children are skipped.
std::optional<Element> ParseElement(std::string_view text, std::size_t at, int depth = 0);

// Numbers separated by blanks or commas, as a viewBox holds them; all of them or none.
std::vector<double> Numbers(std::string_view text);

// The words of a list separated by blanks or commas.
std::vector<std::string_view> Tokens(std::string_view text);

// A single plain number (pixels may say so); none for other units or anything else.
std::optional<double> Number(std::string_view text);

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
std::optional<Affine> ParseTransform(std::string_view text);

// The points of a path's outline, with the control points of its curves (a curve stays
// within them) and room for its arcs; none when it does not read.
std::optional<Box> PathBox(std::string_view d);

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
                           std::vector<Piece>& pieces);

// How far a stroke may reach beyond a shape's outline: half the widest stroke, times the
// miter limit for its joins. None when a width does not read.
std::optional<double> StrokeReach(std::string_view text);

// What drawing the document would cost, bounded before the rasteriser starts: none when
// its elements and the area its shapes cover (in pictures' worth; a shape whose box is not
// known counts whole) are within Engine::Limits, else why not, for the sprite's message.
std::optional<std::string> SvgBeyondBounds(std::string_view text);

}  // namespace Svg
}  // namespace Frontend
