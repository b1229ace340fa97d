// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The modal boxes through which the sequence editor asks and tells the user. The window holds
// this interface only, so logic tests can script the answers; WidgetDialogs shows the real boxes.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A line of text, opening with `text` all selected; the empty text when the user cancels.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &text) = 0;
    // OK, with the error icon.
    virtual void errorBox(const QString &text, const QString &title) = 0;
    // OK, with the information icon.
    virtual void informationBox(const QString &text, const QString &title) = 0;
    // Yes and No, Yes the default, no icon; true for Yes.
    virtual bool confirmBox(const QString &text, const QString &title) = 0;
    // OK, no icon, under the program's own title.
    virtual void noteBox(const QString &text) = 0;

    enum class SaveChoice
    {
        Save,
        Discard,
        Cancel
    };
    // Spara, Spara inte and Avbryt under the program's own title; Escape and the close box cancel.
    virtual SaveChoice saveChangesBox(const QString &text) = 0;
    // The desktop's file dialog, starting in `folder` or at `suggested`; the empty text when the
    // user cancels. `filter` as QFileDialog takes it. Saving adds `suffix` to a name typed without one and asks before replacing a file.
    virtual QString openFileName(const QString &title, const QString &filter, const QString &folder) = 0;
    virtual QString saveFileName(const QString &title, const QString &filter, const QString &suffix,
                                 const QString &suggested) = 0;
};
