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
};
