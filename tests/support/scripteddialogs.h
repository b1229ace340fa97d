// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs.h"

#include <QStringList>

#include <functional>

// Answers the window's boxes from a script and writes down each box shown, as
// kind "text" "title" (an input box opening with words: input "prompt" "title" "words").
// Runs out of answers as a cancel / No would.
class ScriptedDialogs : public Dialogs
{
public:
    QStringList shown;
    QStringList inputAnswers;        // taken in turn; none left = cancelled
    QList<bool> confirmAnswers;      // taken in turn; none left = No
    QList<SaveChoice> saveAnswers;   // taken in turn; none left = Avbryt
    QStringList fileAnswers;         // taken in turn; none left = cancelled
    std::function<void()> whileOpen; // runs while each box is "open"

    QString inputBox(const QString &prompt, const QString &title, const QString &text) override
    {
        QString box = QStringLiteral("input \"%1\" \"%2\"").arg(prompt, title);
        if (!text.isEmpty())
            box += QStringLiteral(" \"%1\"").arg(text);
        open(box);
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }
    void errorBox(const QString &text, const QString &title) override
    {
        open(QStringLiteral("error \"%1\" \"%2\"").arg(text, title));
    }
    void informationBox(const QString &text, const QString &title) override
    {
        open(QStringLiteral("information \"%1\" \"%2\"").arg(text, title));
    }
    bool confirmBox(const QString &text, const QString &title) override
    {
        open(QStringLiteral("confirm \"%1\" \"%2\"").arg(text, title));
        return !confirmAnswers.isEmpty() && confirmAnswers.takeFirst();
    }
    void noteBox(const QString &text) override { open(QStringLiteral("note \"%1\"").arg(text)); }
    SaveChoice saveChangesBox(const QString &text) override
    {
        open(QStringLiteral("save changes \"%1\"").arg(text));
        return saveAnswers.isEmpty() ? SaveChoice::Cancel : saveAnswers.takeFirst();
    }
    QString openFileName(const QString &title, const QString &, const QString &) override
    {
        open(QStringLiteral("open file \"%1\"").arg(title));
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString saveFileName(const QString &title, const QString &, const QString &, const QString &suggested) override
    {
        open(QStringLiteral("save file \"%1\" \"%2\"").arg(title, suggested));
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

private:
    void open(const QString &box)
    {
        shown << box;
        if (whileOpen)
            whileOpen();
    }
};
