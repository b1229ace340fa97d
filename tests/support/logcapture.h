// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Collects the character service's log lines ("category: message") for the life of the object.
class LogCapture
{
public:
    LogCapture()
    {
        // Replaces the filter rules set by an earlier call, and the destructor clears them rather
        // than bringing those back.
        QLoggingCategory::setFilterRules(QStringLiteral("lampa.character.*=true"));
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    // Lines of one category, without the category.
    QStringList lines(const char *category) const
    {
        // The separator is part of the prefix, so asking for "a.b" doesn't pick up lines of
        // "a.b.c".
        QStringList out;
        const QString prefix = QLatin1String(category) + QStringLiteral(": ");
        for (const QString &l : s_lines) {
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        }
        return out;
    }
    void clear() { s_lines.clear(); }

private:
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Messages of every category that gets through the filter are kept, and none is passed on
        // to the previous handler.
        s_lines << QLatin1String(context.category ? context.category : "default") + QStringLiteral(": ") +
                       message;
    }
    // Static because Qt takes a plain function as handler, with no object to reach. All captures
    // therefore share one list, and making a new one empties it.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
