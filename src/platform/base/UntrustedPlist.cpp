#include "platform/base/UntrustedPlist.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace brimlark {

namespace {

std::uint64_t bigEndian(const unsigned char *p, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The parser reads an integer's text as C does (octal after a leading zero,
// hexadecimal, a sign, junk after the digits, the largest value on
// overflow): only plain decimal digits that fit 64 bits are taken.
bool decimalFits64Bits(std::string_view digits)
{
    while (!digits.empty() && isXmlSpace(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && isXmlSpace(digits.back())) {
        digits.remove_suffix(1);
    }
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) {
        return false;
    }
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : ~std::uint64_t(0);
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        const unsigned digit = unsigned(c - '0');
        if (value > (limit - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

bool isXmlLeaf(std::string_view tag)
{
    for (const std::string_view leaf :
        { "key", "string", "integer", "real", "true", "false", "data", "date" }) {
        if (tag == leaf) {
            return true;
        }
    }
    return false;
}

// The XML form cut into element tags the way the parser reads it, without
// building anything: a double-quoted text in a tag, a processing instruction
// or a document type may hold '>', a single quote is an ordinary character,
// and the text of a leaf runs to its closing tag with comments and CDATA
// sections skipped.
class XmlTokens
{
public:
    struct Tag
    {
        std::string_view name; // "/array" for a closing tag
        bool empty = false; // "<array/>"
    };

    explicit XmlTokens(std::string_view text)
        : m_text(text)
        , m_end(text.size())
    {
    }

    // The next element tag, past white space, processing instructions,
    // comments and the document type; none where the parser stops reading.
    std::optional<Tag> next()
    {
        while (true) {
            skipSpace();
            if (m_at >= m_end || m_text[m_at] != '<' || ++m_at >= m_end) {
                return std::nullopt;
            }
            if (m_text[m_at] != '?' && m_text[m_at] != '!') {
                return readTag();
            }
            if (!skipMarkup()) {
                return std::nullopt;
            }
        }
    }

    // Past the text of the leaf just opened and its closing tag; false where
    // the parser gives up.
    bool skipLeafText()
    {
        while (true) {
            const std::size_t open = m_text.find('<', m_at);
            if (open == std::string_view::npos || open + 1 >= m_end) {
                return false;
            }
            m_at = open + 1;
            if (m_text[m_at] == '/') {
                return skipPast(">", false);
            }
            if (m_text.compare(m_at, 3, "!--") == 0) {
                m_at += 3;
                if (!skipPast("-->", false)) {
                    return false;
                }
            } else if (m_text.compare(m_at, 8, "![CDATA[") == 0) {
                m_at += 8;
                if (!skipPast("]]>", false)) {
                    return false;
                }
            } else {
                return false;
            }
        }
    }

    // Whether the text of the integer just opened runs straight to a closing
    // tag and fits 64 bits.
    bool integerFits() const
    {
        const std::size_t close = m_text.find('<', m_at);
        if (close == std::string_view::npos || close + 1 >= m_end || m_text[close + 1] != '/') {
            return false;
        }
        return decimalFits64Bits(m_text.substr(m_at, close - m_at));
    }

private:
    // Moves to the first of `stops`, stepping over double-quoted texts when
    // asked; false at the end of the text.
    bool findNext(std::string_view stops, bool quotes)
    {
        for (; m_at < m_end; ++m_at) {
            if (quotes && m_text[m_at] == '"') {
                const std::size_t close = m_text.find('"', m_at + 1);
                if (close == std::string_view::npos) {
                    m_at = m_end;
                    return false;
                }
                m_at = close;
            }
            if (stops.find(m_text[m_at]) != std::string_view::npos) {
                return true;
            }
        }
        return false;
    }

    // Moves past the next `what`, stepping over double-quoted texts when
    // asked; false when there is none.
    bool skipPast(std::string_view what, bool quotes)
    {
        for (; m_at + what.size() <= m_end; ++m_at) {
            if (m_text.compare(m_at, what.size(), what) == 0) {
                m_at += what.size();
                return true;
            }
            if (quotes && m_text[m_at] == '"') {
                const std::size_t close = m_text.find('"', m_at + 1);
                if (close == std::string_view::npos) {
                    return false;
                }
                m_at = close;
            }
        }
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_end && isXmlSpace(m_text[m_at])) {
            ++m_at;
        }
    }

    // Past a processing instruction, a comment or the document type that
    // starts here (after its '<'); false where the parser stops reading.
    bool skipMarkup()
    {
        if (m_text[m_at] == '?') {
            return skipPast("?>", true);
        }
        if (m_text.compare(m_at, 3, "!--") == 0) {
            m_at += 3;
            return skipPast("-->", false);
        }
        if (m_text.compare(m_at, 8, "!DOCTYPE") != 0) {
            return false;
        }
        m_at += 8;
        while (findNext(" \t\r\n[>", true)) {
            if (m_text[m_at] == '[') {
                return skipPast("]>", true); // the internal subset
            }
            if (m_text[m_at] == '>') {
                ++m_at;
                return true;
            }
            skipSpace();
        }
        return false;
    }

    // The element tag that starts here (after its '<').
    std::optional<Tag> readTag()
    {
        const std::size_t name = m_at;
        if (!findNext(" \r\n\t<>", false)) {
            return std::nullopt;
        }
        Tag tag { m_text.substr(name, m_at - name) };
        if (m_text[m_at] != '>' && !findNext("<>", true)) {
            return std::nullopt;
        }
        if (m_text[m_at] != '>') {
            return std::nullopt;
        }
        tag.empty = m_text[m_at - 1] == '/';
        if (tag.empty && tag.name.ends_with('/')) {
            tag.name.remove_suffix(1);
        }
        ++m_at;
        return tag;
    }

    std::string_view m_text;
    std::size_t m_end = 0;
    std::size_t m_at = 0;
};

// The XML form's container nesting, and the integers it holds. Wherever the
// parser would give up, the count stops too: nothing after that point is
// ever built.
bool xmlSafeToParse(std::string_view text, int maxNesting)
{
    // The parser copies a tag's name and a leaf's text as C strings: a NUL
    // ends the name it compares (`<array\0>` nests where this count saw an
    // unknown tag) and a string whose length disagrees with its text aborts
    // the program. No real document holds one.
    if (text.find('\0') != std::string_view::npos) {
        return false;
    }
    XmlTokens tokens(text);
    int depth = 0;
    while (const auto tag = tokens.next()) {
        if (tag->name.starts_with('/')) {
            depth = tag->name == "/plist" ? depth : std::max(0, depth - 1);
        } else if (tag->name == "array" || tag->name == "dict") {
            if (!tag->empty && ++depth > maxNesting) {
                return false;
            }
        } else if (tag->name == "plist" || tag->empty) {
            continue;
        } else if (tag->name == "integer" && !tokens.integerFits()) {
            return false;
        } else if (!isXmlLeaf(tag->name) || !tokens.skipLeafText()) {
            return true; // the parser gives up here
        }
    }
    return true;
}

constexpr std::size_t BinaryHeaderSize = 8;
constexpr std::size_t BinaryTrailerSize = 32;

// What the binary form's trailer says, once it is known that the offset
// table lies between the header and the trailer and holds every object.
struct BinaryTrailer
{
    std::size_t offsetSize = 0;
    std::size_t refSize = 0;
    std::uint64_t count = 0;
    std::uint64_t top = 0;
    std::uint64_t tableOffset = 0;
};

std::optional<BinaryTrailer> readTrailer(const unsigned char *bytes, std::size_t size)
{
    const unsigned char *end = bytes + size - BinaryTrailerSize;
    const BinaryTrailer trailer { end[6], end[7], bigEndian(end + 8, 8), bigEndian(end + 16, 8),
        bigEndian(end + 24, 8) };
    const std::size_t objectsEnd = size - BinaryTrailerSize;
    if (trailer.offsetSize < 1 || trailer.offsetSize > 8 || trailer.refSize < 1 || trailer.refSize > 8
        || trailer.count == 0 || trailer.top >= trailer.count || trailer.tableOffset < BinaryHeaderSize
        || trailer.tableOffset > objectsEnd
        || trailer.count > (objectsEnd - trailer.tableOffset) / trailer.offsetSize) {
        return std::nullopt;
    }
    return trailer;
}

// One object of the binary form as the parser would copy it.
struct BinaryObject
{
    int container = 0; // 1 for a container: its share of the height
    std::uint64_t refs = 0; // where a container's references start
    std::uint64_t refCount = 0;
    std::uint64_t bytes = 0; // a leaf's bytes, as the parser holds them
};

// The objects of a binary document whose trailer has been read.
class BinaryObjects
{
public:
    BinaryObjects(const unsigned char *bytes, const BinaryTrailer &trailer)
        : m_bytes(bytes)
        , m_trailer(trailer)
    {
    }

    // The object of one entry of the offset table; none when it lies outside
    // the document or is a leaf the parser would take wrongly.
    std::optional<BinaryObject> at(std::uint64_t index) const
    {
        const std::uint64_t offset
            = bigEndian(m_bytes + m_trailer.tableOffset + index * m_trailer.offsetSize, m_trailer.offsetSize);
        if (offset < BinaryHeaderSize || offset >= m_trailer.tableOffset) {
            return std::nullopt;
        }
        const unsigned marker = m_bytes[offset];
        const unsigned type = marker >> 4;
        if (type == 0x1) {
            return integerFits(offset, marker) ? std::optional(BinaryObject {}) : std::nullopt;
        }
        // Data, strings, and the containers' references have a length.
        if (type != 0x4 && type != 0x5 && type != 0x6 && (type < 0xA || type > 0xD)) {
            return BinaryObject {};
        }
        std::uint64_t length = marker & 0xF;
        std::uint64_t position = offset + 1;
        if (length == 0xF && !readLength(position, length)) {
            return std::nullopt;
        }
        return type <= 0x6 ? leaf(type, position, length) : container(type, position, length);
    }

    // The object a container's reference names (it may name none).
    std::uint64_t reference(const BinaryObject &container, std::uint64_t index) const
    {
        return bigEndian(m_bytes + container.refs + index * m_trailer.refSize, m_trailer.refSize);
    }

private:
    // The high half of a sixteen-byte integer must be empty: the form keeps
    // unsigned 64-bit numbers so, nothing wider.
    bool integerFits(std::uint64_t offset, unsigned marker) const
    {
        const std::size_t width = std::size_t(1) << (marker & 0xF);
        if (width > 16 || offset + 1 + width > m_trailer.tableOffset) {
            return false;
        }
        return width < 16 || bigEndian(m_bytes + offset + 1, 8) == 0;
    }

    // A length too long for the marker, written as an integer object after
    // it; moves `position` past it.
    bool readLength(std::uint64_t &position, std::uint64_t &length) const
    {
        if (position >= m_trailer.tableOffset || (m_bytes[position] >> 4) != 0x1) {
            return false;
        }
        const std::size_t width = std::size_t(1) << (m_bytes[position] & 0xF);
        if (width > 8 || position + 1 + width > m_trailer.tableOffset) {
            return false;
        }
        length = bigEndian(m_bytes + position + 1, width);
        position += 1 + width;
        return true;
    }

    // Data, an ASCII or a UTF-16 string: within the objects, and a string
    // holds no NUL (its copies disagree on the length, and one of them
    // asserts).
    std::optional<BinaryObject> leaf(unsigned type, std::uint64_t position, std::uint64_t length) const
    {
        const std::uint64_t room = m_trailer.tableOffset - position;
        BinaryObject object;
        if (type == 0x4 || type == 0x5) {
            if (length > room || (type == 0x5 && std::memchr(m_bytes + position, 0, length) != nullptr)) {
                return std::nullopt;
            }
            object.bytes = length;
            return object;
        }
        if (length > room / 2) {
            return std::nullopt;
        }
        for (std::uint64_t unit = 0; unit < length; ++unit) {
            if (m_bytes[position + 2 * unit] == 0 && m_bytes[position + 2 * unit + 1] == 0) {
                return std::nullopt;
            }
        }
        object.bytes = length * 3; // as UTF-8
        return object;
    }

    // An array or a set (one reference per element) or a dictionary (one per
    // key and one per value), its references within the objects.
    std::optional<BinaryObject> container(unsigned type, std::uint64_t position, std::uint64_t length) const
    {
        const std::uint64_t room = m_trailer.tableOffset - position;
        const std::uint64_t refs = type == 0xD ? length * 2 : length;
        if (length > m_trailer.tableOffset || refs > room / m_trailer.refSize) {
            return std::nullopt;
        }
        return BinaryObject { 1, position, refs, 0 };
    }

    const unsigned char *m_bytes;
    BinaryTrailer m_trailer;
};

// The binary form's container nesting: the height of the object graph from
// the top object, walked without recursion. Shared objects are measured once,
// but the parser copies an object for every reference to it, so the size of
// the tree it would build is counted too, in nodes and in the bytes of its
// leaves (with a memo per object: a chain of arrays that each refer twice to
// the next doubles at every level, and sixty thousand references to one long
// string cost sixty thousand copies of it).
class BinaryWalk
{
public:
    BinaryWalk(const BinaryObjects &objects, std::uint64_t count, std::size_t size, int maxNesting)
        : m_objects(objects)
        , m_maxNesting(maxNesting)
        , m_maxNodes(std::max<std::uint64_t>(size, UntrustedPlist::MinNodeAllowance))
        , m_maxBytes(std::max<std::uint64_t>(
              std::uint64_t(size) * UntrustedPlist::ByteExpansion, UntrustedPlist::MinByteAllowance))
        , m_state(count, Unvisited)
        , m_height(count, 0)
        , m_nodes(count, 0)
        , m_bytes(count, 0)
    {
    }

    bool withinLimits(std::uint64_t top)
    {
        if (!enter(top)) {
            return false;
        }
        while (!m_path.empty()) {
            Frame &frame = m_path.back();
            if (frame.next >= frame.object.refCount) {
                if (!leave()) {
                    return false;
                }
                continue;
            }
            const std::uint64_t child = m_objects.reference(frame.object, frame.next++);
            if (child >= m_state.size() || m_state[child] == Open) {
                return false; // outside the document, or a cycle
            }
            if (m_state[child] == Done ? !addMeasured(frame, child) : !enter(child)) {
                return false;
            }
        }
        return m_height[top] <= m_maxNesting;
    }

private:
    enum : std::uint8_t { Unvisited, Open, Done };

    struct Frame
    {
        BinaryObject object;
        std::uint64_t index = 0;
        std::uint64_t next = 0; // the next reference to follow
        int tallest = 0; // of the objects it refers to
        std::uint64_t nodes = 1; // this object and everything it expands to
        std::uint64_t bytes = 0; // the leaves' bytes in all of that
    };

    // Opens an object not measured yet, one level deeper.
    bool enter(std::uint64_t index)
    {
        const auto object = m_objects.at(index);
        if (!object || object->bytes > m_maxBytes) {
            return false;
        }
        if (object->container && int(m_path.size()) >= m_maxNesting) {
            return false;
        }
        m_state[index] = Open;
        m_path.push_back(Frame { *object, index, 0, 0, 1, object->bytes });
        return true;
    }

    // Keeps the measure of the innermost object once all it refers to is
    // measured, and adds it to the object that refers to it.
    bool leave()
    {
        const Frame frame = m_path.back();
        m_path.pop_back();
        m_state[frame.index] = Done;
        m_height[frame.index] = frame.object.container + frame.tallest;
        m_nodes[frame.index] = frame.nodes;
        m_bytes[frame.index] = frame.bytes;
        return m_path.empty() || addMeasured(m_path.back(), frame.index);
    }

    bool addMeasured(Frame &frame, std::uint64_t child)
    {
        frame.tallest = std::max(frame.tallest, m_height[child]);
        frame.nodes += m_nodes[child];
        frame.bytes += m_bytes[child];
        return frame.nodes <= m_maxNodes && frame.bytes <= m_maxBytes;
    }

    BinaryObjects m_objects;
    int m_maxNesting;
    std::uint64_t m_maxNodes;
    std::uint64_t m_maxBytes;
    std::vector<std::uint8_t> m_state;
    std::vector<int> m_height;
    std::vector<std::uint64_t> m_nodes;
    std::vector<std::uint64_t> m_bytes;
    std::vector<Frame> m_path;
};

bool binarySafeToParse(const unsigned char *bytes, std::size_t size, int maxNesting)
{
    if (size < BinaryHeaderSize + BinaryTrailerSize) {
        return true; // too short to be parsed at all
    }
    const auto trailer = readTrailer(bytes, size);
    if (!trailer) {
        return false;
    }
    return BinaryWalk(BinaryObjects(bytes, *trailer), trailer->count, size, maxNesting)
        .withinLimits(trailer->top);
}

} // namespace

bool UntrustedPlist::safeToParse(const char *bytes, std::size_t size, int maxNesting)
{
    if (!bytes) {
        return true;
    }
    if (size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0) {
        return binarySafeToParse(reinterpret_cast<const unsigned char *>(bytes), size, maxNesting);
    }
    return xmlSafeToParse(std::string_view(bytes, size), maxNesting);
}

} // namespace brimlark
