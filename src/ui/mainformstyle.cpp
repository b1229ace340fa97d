// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainformstyle.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace MainFormStyle {

void setColours(QWidget *w, const QColor &back, const QColor &text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    // A check box fills its background from the button role; for the others it would tint scroll bars.
    if (w->backgroundRole() == QPalette::Button)
        p.setColor(QPalette::Button, back);
    if (text.isValid())
        p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Fusion draws a gradient from the palette; only a style sheet gives a face in the exact colour.
void paintButton(QPushButton *b, const QColor &face)
{
    b->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; border-radius: 2px; }"
                       "QPushButton:hover { background-color: %3; }"
                       "QPushButton:pressed { background-color: %2; }"
                       "QPushButton:focus { border: 2px solid #000000; }")
            .arg(face.name(), face.darker(160).name(), face.lighter(112).name()));
}

// Fusion shades a group box's inside; a style sheet keeps the frame in its exact colour, with the
// caption on the border line as a frame's caption sits.
void paintFrame(QGroupBox *frame, const QColor &back, const QColor &text)
{
    setColours(frame, back, text);
    frame->setStyleSheet(
        QStringLiteral("QGroupBox { background-color: %1; border: 1px solid %2; border-radius: 2px;"
                       " margin-top: 0px; padding-top: 0px; }"
                       "QGroupBox::title { subcontrol-origin: border; subcontrol-position: top left;"
                       " left: 6px; top: -1px; padding: 0px 2px; color: %3; }")
            .arg(back.name(), back.lighter(150).name(), text.name()));
}

void setListColours(QListWidget *list, const QColor &base, const QColor &text)
{
    QPalette p = list->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    list->setPalette(p);
}

} // namespace MainFormStyle
