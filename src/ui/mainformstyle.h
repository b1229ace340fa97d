// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QGroupBox;
class QListWidget;
class QPushButton;
class QWidget;

// The window's colours: the faces, frames and lists in the exact colours the window has always
// had, over the Fusion style. Where each control sits is the window's own.
namespace MainFormStyle {

void setColours(QWidget *w, const QColor &back, const QColor &text = QColor());
void paintButton(QPushButton *b, const QColor &face);
void paintFrame(QGroupBox *frame, const QColor &back, const QColor &text);
void setListColours(QListWidget *list, const QColor &base, const QColor &text);

} // namespace MainFormStyle
