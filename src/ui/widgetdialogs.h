// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs.h"

#include <QPointer>
#include <QWidget>

// The dialogs as the toolkit's own modal input box and message boxes, each over the window
// that asks. The words in them are the caller's.
class WidgetDialogs : public Dialogs
{
public:
    explicit WidgetDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    // The window the boxes stand over, for when the boxes are made before it.
    void setOwner(QWidget *parent) { m_parent = parent; }

    QString inputBox(const QString &prompt, const QString &title, const QString &text) override;
    void errorBox(const QString &text, const QString &title) override;
    void informationBox(const QString &text, const QString &title) override;
    bool confirmBox(const QString &text, const QString &title) override;
    void noteBox(const QString &text) override;
    SaveChoice saveChangesBox(const QString &text) override;
    QString openFileName(const QString &title, const QString &filter, const QString &folder) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &suffix,
                         const QString &suggested) override;

private:
    QPointer<QWidget> m_parent;
};
