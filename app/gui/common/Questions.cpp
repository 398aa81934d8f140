/*
 * Runs modal Yes/No and text-input dialogs on the stack, named for tests and styled by
 * applyWindowStyle before exec.
 */
#include "common/Questions.h"

#include "common/WindowStyle.h"

#include <QInputDialog>
#include <QMessageBox>

namespace QuorvaneGui {

bool askQuestion(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? QStringLiteral("Quorvane") : title,
                    text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setDefaultButton(QMessageBox::Yes);
    applyWindowStyle(&box);
    // Any answer but Yes gives false.
    return box.exec() == QMessageBox::Yes;
}

QString askText(QWidget* parent, const QString& prompt, const QString& title,
                const QString& value) {
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Quorvane") : title);
    box.setLabelText(prompt);
    box.setTextValue(value);
    box.setInputMode(QInputDialog::TextInput);
    applyWindowStyle(&box);
    if (box.exec() != QDialog::Accepted)
        return QString();
    const QString text = box.textValue();
    // An accepted empty text comes back as a non-null empty string, so callers can tell it from
    // Cancel's null QString.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace QuorvaneGui
