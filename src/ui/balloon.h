// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drawing/balloonlayout.h"

#include <QWidget>

#include <optional>

// The speech balloon: a top-level bubble beside the genie's head showing the words spoken so far,
// the current one highlighted, a page at a time. It is told the text and the progress; timing is
// the performer's.
class Balloon : public QWidget
{
    Q_OBJECT

public:
    explicit Balloon(bool translucent);

    // revealed: how much of the text has been spoken; the word [wordStart, wordStart + wordLength)
    // is highlighted.
    void setSpeech(const QString &text, int revealed, int wordStart, int wordLength);
    // Places the balloon beside a genie whose window covers stage, keeping it on that screen.
    void placeBeside(const QRect &stage);

    QString text() const { return m_text; }
    QString shownText() const;

    static constexpr int kTextWidth = 220;
    static constexpr int kLinesPerPage = 3;

    int revealed() const { return m_revealed; }

Q_SIGNALS:
    // The balloon has been drawn on the screen as it now stands.
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPainterPath outline() const;
    void relayout();

    QString m_text;
    // Laid out once per line: a long line must not be wrapped again for every word.
    std::optional<BalloonLayout> m_layout;
    int m_revealed = 0;
    int m_wordStart = 0;
    int m_wordLength = 0;
    int m_page = 0;
    int m_pageStart = 0;
    int m_pageEnd = 0;
    bool m_translucent;
    bool m_tailLeft = true;
    QRect m_stage;
};
