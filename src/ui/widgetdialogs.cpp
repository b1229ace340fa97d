// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgetdialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <limits>

QString WidgetDialogs::inputBox(const QString &prompt, const QString &title, const QString &text)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    // A line edit keeps only 32767 characters by default and drops the rest of a long paste unseen.
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMaxLength(std::numeric_limits<int>::max());
    dialog.setTextValue(text);
    // Typing replaces the words, an arrow key keeps them for a small change.
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // A line edit keeps the line ends of pasted text, and an entry is one line of a file: each
    // end (CRLF as one) becomes a blank, so the words still come apart where the lines did.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r]"));
    return dialog.textValue().replace(lineBreak, QStringLiteral(" "));
}

void WidgetDialogs::errorBox(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

void WidgetDialogs::informationBox(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool WidgetDialogs::confirmBox(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void WidgetDialogs::noteBox(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}

Dialogs::SaveChoice WidgetDialogs::saveChangesBox(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    m_parent);
    QPushButton *save = box.addButton(QStringLiteral("Spara"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("Spara inte"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Avbryt"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    return box.clickedButton() == discard ? SaveChoice::Discard : SaveChoice::Cancel;
}

QString WidgetDialogs::openFileName(const QString &title, const QString &filter, const QString &folder)
{
    QFileDialog dialog(m_parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString WidgetDialogs::saveFileName(const QString &title, const QString &filter, const QString &suffix,
                                    const QString &suggested)
{
    QFileDialog dialog(m_parent, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
