#include "Asker.h"

#include <QInputDialog>
#include <QMessageBox>

namespace QuorvaneGui {

bool DialogAsker::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> DialogAsker::askText(QWidget* parent, const QString& title,
                                            const QString& prompt, const QString& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace QuorvaneGui
