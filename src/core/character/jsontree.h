// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A JSON document (RFC 8259) read into one flat table, for the character file: QJsonDocument spent
// most of the file's parse building and converting its containers, and the parse runs beside the
// start-up of both windows. Read-only; strings stay UTF-8. Like QJsonDocument, a name given twice
// in an object means its last value.
class JsonTree
{
public:
    enum class Type : std::uint8_t
    {
        Missing, // what a lookup that finds nothing gives
        Null,
        False,
        True,
        Number,
        String,
        Array,
        Object
    };

    class Value;
    class Children;

    // Reads the whole of bytes as one JSON value with nothing but white space around it.
    // Returns false with the byte offset of the fault and what it is.
    bool read(QByteArrayView bytes);
    qsizetype errorOffset() const { return m_errorOffset; }
    const QString &errorMessage() const { return m_errorMessage; }
    Value root() const;

    // Deeper than this is refused: the reader recurses, and no file of ours nests past ten.
    static constexpr int kMaxDepth = 512;

private:
    struct Node
    {
        Type type = Type::Null;
        std::uint32_t end = 0;   // one past the last node of this value's subtree
        std::uint32_t keyAt = 0; // its name in m_text, when it is a member of an object
        std::uint32_t keySize = 0;
        double number = 0; // a number's value; a string's place in m_text otherwise
        std::uint32_t textAt = 0;
        std::uint32_t textSize = 0;
    };

    class Reader;
    friend class Reader;

    std::vector<Node> m_nodes;
    std::string m_text; // every name and string, decoded
    qsizetype m_errorOffset = -1;
    QString m_errorMessage;
};

class JsonTree::Value
{
public:
    Value() = default;
    Value(const JsonTree *tree, std::uint32_t index) : m_tree(tree), m_index(index) {}

    Type type() const { return m_tree ? m_tree->m_nodes[m_index].type : Type::Missing; }
    bool isMissing() const { return type() == Type::Missing; }
    bool isObject() const { return type() == Type::Object; }
    bool isArray() const { return type() == Type::Array; }
    bool isString() const { return type() == Type::String; }
    bool isNumber() const { return type() == Type::Number; }

    // As QJsonValue converts: anything of another type gives the default.
    double toDouble(double otherwise = 0) const { return isNumber() ? node().number : otherwise; }
    int toInt(int otherwise = 0) const;
    bool toBool(bool otherwise = false) const;
    QString toString(const QString &otherwise = QString()) const;
    std::string_view text() const; // a string's UTF-8, empty for anything else
    std::string_view key() const;  // the name it has in its object

    // A member of an object by name (the last, if named twice); Missing if there is none.
    Value operator[](std::string_view name) const;
    // An array's elements or an object's members, in the file's order.
    Children children() const;

private:
    const Node &node() const { return m_tree->m_nodes[m_index]; }
    friend class Children;
    const JsonTree *m_tree = nullptr;
    std::uint32_t m_index = 0;
};

class JsonTree::Children
{
public:
    class Iterator
    {
    public:
        Iterator(const JsonTree *tree, std::uint32_t index) : m_tree(tree), m_index(index) {}
        Value operator*() const { return Value(m_tree, m_index); }
        Iterator &operator++()
        {
            m_index = m_tree->m_nodes[m_index].end;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return m_index != other.m_index; }

    private:
        const JsonTree *m_tree;
        std::uint32_t m_index;
    };

    Children(const JsonTree *tree, std::uint32_t first, std::uint32_t end)
        : m_tree(tree), m_first(first), m_end(end)
    {}
    Iterator begin() const { return Iterator(m_tree, m_first); }
    Iterator end() const { return Iterator(m_tree, m_end); }
    bool isEmpty() const { return m_first == m_end; }

private:
    const JsonTree *m_tree;
    std::uint32_t m_first;
    std::uint32_t m_end;
};
