// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/jsontree.h"

#include <charconv>
#include <cmath>
#include <limits>

// Parses JSON into a flat list of nodes in document order, with all names and strings decoded into
// one shared text buffer that nodes refer to by offset and size. The Reader descends recursively:
// each method starts at m_at and, on success, leaves it just after what it consumed, while the
// first failure is recorded and passed up as false. JsonTree::read runs it and empties the tree if
// it fails. Values are then light handles of a tree and a node index, so they, and the views they
// return, depend on the tree staying alive and not being read into again.
class JsonTree::Reader
{
public:
    Reader(JsonTree &tree, QByteArrayView bytes)
        : m_tree(tree), m_begin(bytes.data()), m_at(bytes.data()), m_end(bytes.data() + bytes.size())
    {}

    bool document()
    {
        // A byte order mark is no part of the value; editors on some systems write one.
        if (m_end - m_at >= 3 && std::string_view(m_at, 3) == "\xEF\xBB\xBF")
            m_at += 3;
        skipSpace();
        if (!value(0, 0, 0))
            return false;
        skipSpace();
        if (m_at != m_end)
            return fail(QStringLiteral("more after the end of the document"));
        return true;
    }

private:
    // Records the current position as the place of the error, so callers leave m_at on the
    // offending byte. Returning false lets them write "return fail(...)"; those further up add no
    // message of their own.
    bool fail(const QString &message)
    {
        m_tree.m_errorOffset = m_at - m_begin;
        m_tree.m_errorMessage = message;
        return false;
    }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool literal(std::string_view word)
    {
        // The length is cut to what is left, so "tr" at the end of the input compares unequal
        // instead of being read past. In "truex" the word matches, and the x is refused by whoever
        // reads on.
        if (std::string_view(m_at, std::min<std::size_t>(word.size(), m_end - m_at)) != word)
            return fail(QStringLiteral("not a value"));
        m_at += word.size();
        return true;
    }

    // One value at m_at, with the name it has in its object if it is a member.
    bool value(int depth, std::uint32_t keyAt, std::uint32_t keySize)
    {
        if (m_at == m_end)
            return fail(QStringLiteral("a value is missing"));
        // The node is kept by index, not by reference: reading its children adds nodes, which can
        // move the whole list in memory.
        const auto index = std::uint32_t(m_tree.m_nodes.size());
        if (index == std::numeric_limits<std::uint32_t>::max())
            return fail(QStringLiteral("too many values"));
        // Added before the children are read, so a container always stands directly in front of
        // its contents.
        m_tree.m_nodes.emplace_back();
        m_tree.m_nodes[index].keyAt = keyAt;
        m_tree.m_nodes[index].keySize = keySize;
        Type type = Type::Null;
        switch (*m_at) {
        case '{':
            type = Type::Object;
            if (!members(depth + 1, true))
                return false;
            break;
        case '[':
            type = Type::Array;
            if (!members(depth + 1, false))
                return false;
            break;
        case '"': {
            type = Type::String;
            std::uint32_t at = 0;
            std::uint32_t size = 0;
            if (!string(at, size))
                return false;
            m_tree.m_nodes[index].textAt = at;
            m_tree.m_nodes[index].textSize = size;
            break;
        }
        case 't':
            type = Type::True;
            if (!literal("true"))
                return false;
            break;
        case 'f':
            type = Type::False;
            if (!literal("false"))
                return false;
            break;
        case 'n':
            if (!literal("null"))
                return false;
            break;
        default:
            type = Type::Number;
            // Handing out a reference into the list is fine here, since number() adds no nodes.
            if (!number(m_tree.m_nodes[index].number))
                return false;
        }
        Node &node = m_tree.m_nodes[index];
        node.type = type;
        // One past the last node inside this value, which lets a whole subtree be stepped over. In
        // [1,[2,3],4] the outer list is node 0 and ends at 6; the inner one is node 2 and ends at
        // 5.
        node.end = std::uint32_t(m_tree.m_nodes.size());
        return true;
    }

    // An object's members or a list's elements, up to the closing bracket.
    bool members(int depth, bool named)
    {
        // Bounds the recursion, and with it the call stack, before going deeper; the outermost
        // bracket counts as depth 1.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        const char close = named ? '}' : ']';
        ++m_at; // the opening bracket
        skipSpace();
        // An empty container is accepted only here. After a comma the loop demands another entry,
        // so "[1,]" fails at the bracket with "not a value".
        if (m_at != m_end && *m_at == close) {
            ++m_at;
            return true;
        }
        for (;;) {
            std::uint32_t keyAt = 0;
            std::uint32_t keySize = 0;
            if (named && !name(keyAt, keySize))
                return false;
            // The name was decoded first and its place is passed along, because the member's node
            // does not exist until value() creates it.
            if (!value(depth, keyAt, keySize))
                return false;
            skipSpace();
            if (m_at != m_end && *m_at == ',') {
                ++m_at;
                skipSpace();
                continue;
            }
            if (m_at != m_end && *m_at == close) {
                ++m_at;
                return true;
            }
            return fail(named ? QStringLiteral("a comma or the end of the object was expected")
                              : QStringLiteral("a comma or the end of the list was expected"));
        }
    }

    // A member's name and the colon after it.
    bool name(std::uint32_t &at, std::uint32_t &size)
    {
        if (m_at == m_end || *m_at != '"')
            return fail(QStringLiteral("a name in quotes was expected"));
        if (!string(at, size))
            return false;
        skipSpace();
        if (m_at == m_end || *m_at != ':')
            return fail(QStringLiteral("a colon after the name was expected"));
        ++m_at;
        skipSpace();
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Read as QJsonDocument reads numbers, so that a file it took still loads: JSON's grammar with
    // the digits before and after a point optional ("1.", ".5"); nothing past a double's range.
    bool number(double &out)
    {
        const char *p = m_at;
        if (p != m_end && *p == '-')
            ++p;
        // A leading zero ends the whole part: of "01" only the 0 is taken, and the 1 then fails
        // where a comma or an end is expected.
        if (p != m_end && *p == '0')
            ++p;
        else
            while (p != m_end && isDigit(*p))
                ++p;
        if (p != m_end && *p == '.') {
            ++p;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        const auto [end, error] = std::from_chars(m_at, p, out);
        // Both tests are needed: 1e999 is out of range, while for "1e" the conversion stops after
        // the 1 and leaves end short of p. m_at has not moved yet, so the error points at the
        // start of the number.
        if (error != std::errc() || end != p)
            return fail(p == m_at ? QStringLiteral("not a value") : QStringLiteral("not a number"));
        m_at = p;
        return true;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool hex4(char32_t &out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = m_at != m_end ? hexDigit(*m_at) : -1;
            if (d < 0)
                return fail(QStringLiteral("four hex digits were expected after \\u"));
            out = out * 16 + char32_t(d);
            ++m_at;
        }
        return true;
    }

    // Adds one code point to the shared text as UTF-8, in one to four bytes: U+00E9 becomes C3 A9.
    // Surrogates must have been joined by the caller.
    void append(char32_t c)
    {
        std::string &t = m_tree.m_text;
        if (c < 0x80) {
            t += char(c);
        } else if (c < 0x800) {
            t += char(0xC0 | (c >> 6));
            t += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            t += char(0xE0 | (c >> 12));
            t += char(0x80 | ((c >> 6) & 0x3F));
            t += char(0x80 | (c & 0x3F));
        } else {
            t += char(0xF0 | (c >> 18));
            t += char(0x80 | ((c >> 12) & 0x3F));
            t += char(0x80 | ((c >> 6) & 0x3F));
            t += char(0x80 | (c & 0x3F));
        }
    }

    // The length of the well-formed UTF-8 sequence at p, or 0 (overlong forms, surrogates and
    // code points past U+10FFFF are not well formed).
    std::size_t utf8Sequence(const char *p) const
    {
        // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the
        // end of the input is refused without reading beyond it.
        const auto byte = [&](std::size_t i) { return p + i < m_end ? std::uint8_t(p[i]) : 0u; };
        const auto tail = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
        const unsigned b0 = byte(0);
        // C0 and C1 are left out because they could only begin overlong forms.
        if (b0 >= 0xC2 && b0 <= 0xDF)
            return tail(1) ? 2 : 0;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            const unsigned b1 = byte(1);
            // After E0 a second byte below A0 would be overlong; after ED one above 9F would
            // encode a surrogate.
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F))
                return 0;
            return tail(1) && tail(2) ? 3 : 0;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            const unsigned b1 = byte(1);
            // The same for four bytes: F0 needs at least 90 to avoid an overlong form, and F4 at
            // most 8F to stay within U+10FFFF.
            if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F))
                return 0;
            return tail(1) && tail(2) && tail(3) ? 4 : 0;
        }
        return 0;
    }

    // Decodes one quoted text, a name or a value, onto the end of the shared buffer and reports
    // where it lies. On failure a partial text stays behind, which read() clears.
    bool string(std::uint32_t &at, std::uint32_t &size)
    {
        ++m_at; // "
        std::string &t = m_tree.m_text;
        // An offset rather than a pointer, since the buffer may move as it grows.
        const std::size_t start = t.size();
        for (;;) {
            // The plain run up to the next quote, escape or non-ASCII byte. Control characters pass,
            // as QJsonDocument let them.
            const char *run = m_at;
            while (m_at != m_end && *m_at != '"' && *m_at != '\\' && std::uint8_t(*m_at) < 0x80)
                ++m_at;
            t.append(run, m_at - run);
            if (m_at == m_end)
                return fail(QStringLiteral("the text does not end"));
            const auto c = std::uint8_t(*m_at);
            if (c == '"') {
                ++m_at;
                break;
            }
            if (c >= 0x80) {
                const std::size_t n = utf8Sequence(m_at);
                if (n == 0)
                    return fail(QStringLiteral("not UTF-8"));
                t.append(m_at, n);
                m_at += n;
                continue;
            }
            ++m_at; // backslash
            if (m_at == m_end)
                return fail(QStringLiteral("the text does not end"));
            const char e = *m_at++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                t += e;
                break;
            case 'b':
                t += '\b';
                break;
            case 'f':
                t += '\f';
                break;
            case 'n':
                t += '\n';
                break;
            case 'r':
                t += '\r';
                break;
            case 't':
                t += '\t';
                break;
            case 'u': {
                char32_t c1 = 0;
                if (!hex4(c1))
                    return false;
                // Code points past U+FFFF are written as two escapes, and the second must follow
                // at once.
                if (c1 >= 0xD800 && c1 <= 0xDBFF) {
                    char32_t c2 = 0;
                    if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                        return fail(QStringLiteral("half of a surrogate pair"));
                    m_at += 2;
                    if (!hex4(c2))
                        return false;
                    if (c2 < 0xDC00 || c2 > 0xDFFF)
                        return fail(QStringLiteral("half of a surrogate pair"));
                    c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                } else if (c1 >= 0xDC00 && c1 <= 0xDFFF) {
                    return fail(QStringLiteral("half of a surrogate pair"));
                }
                append(c1);
                break;
            }
            default:
                // QJsonDocument takes any other escaped character as itself.
                if (std::uint8_t(e) >= 0x80) {
                    // Steps back onto the byte so that the error offset names it and not the one
                    // after.
                    --m_at;
                    return fail(QStringLiteral("not an escape"));
                }
                t += e;
            }
        }
        // Offsets are stored in 32 bits, so the limit applies to all the text of the document
        // together, not to one string.
        if (t.size() > std::numeric_limits<std::uint32_t>::max())
            return fail(QStringLiteral("too much text"));
        at = std::uint32_t(start);
        size = std::uint32_t(t.size() - start);
        return true;
    }

    JsonTree &m_tree;
    const char *m_begin;
    const char *m_at;
    const char *m_end;
};

// Replaces whatever the tree held. After a failure the tree is empty but the error offset and
// message remain; after success the offset is -1.
bool JsonTree::read(QByteArrayView bytes)
{
    m_nodes.clear();
    m_text.clear();
    m_errorOffset = -1;
    m_errorMessage.clear();
    // About one value in twenty bytes in the files this reads, names and numbers in one in two.
    m_nodes.reserve(std::size_t(bytes.size() / 20 + 1));
    m_text.reserve(std::size_t(bytes.size() / 2));
    if (Reader(*this, bytes).document())
        return true;
    m_nodes.clear();
    m_text.clear();
    return false;
}

JsonTree::Value JsonTree::root() const
{
    return m_nodes.empty() ? Value() : Value(this, 0);
}

int JsonTree::Value::toInt(int otherwise) const
{
    // A whole number within int's range, as QJsonValue::toInt takes it.
    if (!isNumber())
        return otherwise;
    const double v = node().number;
    // The range is tested before the cast, which would be undefined for a double that does not
    // fit. So 3.0 gives 3, while 3.5 and 1e10 give the fallback.
    if (v != std::trunc(v) || v < double(std::numeric_limits<int>::min()) ||
        v > double(std::numeric_limits<int>::max()))
        return otherwise;
    return int(v);
}

bool JsonTree::Value::toBool(bool otherwise) const
{
    switch (type()) {
    case Type::True:
        return true;
    case Type::False:
        return false;
    // No conversion from other types: the number 1 or the text "true" also gives the fallback.
    default:
        return otherwise;
    }
}

std::string_view JsonTree::Value::text() const
{
    // An empty string and a value that is no string look alike in the result, so a caller to whom
    // that matters must ask isString as well.
    if (!isString())
        return {};
    return std::string_view(m_tree->m_text).substr(node().textAt, node().textSize);
}

std::string_view JsonTree::Value::key() const
{
    // A missing value has no tree to look in. For list elements and the root, the stored size is 0
    // and the name comes out empty.
    if (!m_tree)
        return {};
    return std::string_view(m_tree->m_text).substr(node().keyAt, node().keySize);
}

QString JsonTree::Value::toString(const QString &otherwise) const
{
    if (!isString())
        return otherwise;
    const std::string_view t = text();
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// Scans all members instead of stopping at the first match, so of a repeated name the last one
// counts. On anything but an object the result is a missing value, which allows chained lookups
// without checks between.
JsonTree::Value JsonTree::Value::operator[](std::string_view name) const
{
    Value found;
    if (!isObject())
        return found;
    for (const Value member : children()) {
        if (member.key() == name)
            found = member;
    }
    return found;
}

JsonTree::Children JsonTree::Value::children() const
{
    if (!isObject() && !isArray())
        return Children(m_tree, 0, 0);
    // The first child directly follows its container, and the container's end closes the range;
    // for an empty one the two are equal.
    return Children(m_tree, m_index + 1, node().end);
}
