// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/jsontree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A JsonTree value as QJsonDocument would hold it, to hold the two readers side by side.
inline QJsonValue toQJson(const JsonTree::Value &v)
{
    switch (v.type()) {
    case JsonTree::Type::Null:
        return QJsonValue(QJsonValue::Null);
    case JsonTree::Type::True:
        return true;
    case JsonTree::Type::False:
        return false;
    case JsonTree::Type::Number:
        return v.toDouble();
    case JsonTree::Type::String:
        return v.toString();
    case JsonTree::Type::Array: {
        QJsonArray a;
        for (const JsonTree::Value c : v.children())
            a.append(toQJson(c));
        return a;
    }
    case JsonTree::Type::Object: {
        QJsonObject o;
        for (const JsonTree::Value c : v.children())
            o.insert(QString::fromUtf8(c.key().data(), qsizetype(c.key().size())), toQJson(c));
        return o;
    }
    case JsonTree::Type::Missing:
        break;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Every number as a double: QJsonDocument keeps whole numbers exact past 2^53, the character
// file reads every number as a double anyway.
inline QJsonValue asDoubles(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue &c : v.toArray())
            a.append(asDoubles(c));
        return a;
    }
    if (v.isObject()) {
        QJsonObject o;
        const QJsonObject in = v.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            o.insert(it.key(), asDoubles(it.value()));
        return o;
    }
    return v;
}

// QJsonDocument's reading of bytes, numbers as doubles; Undefined where it refuses them.
inline QJsonValue qtReading(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return asDoubles(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
}
