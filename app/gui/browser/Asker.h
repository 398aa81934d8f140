#pragma once
// Questions the browser puts to the user (Yes/No boxes and input boxes),
// behind an interface so that tests give the answers.

#include <QString>
#include <optional>

class QWidget;

namespace QuorvaneGui {

class Asker {
public:
    virtual ~Asker() = default;
    // A Yes/No box; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& prompt, const QString& value) = 0;
    // A file to write, chosen by the user; nullopt when cancelled.
    virtual std::optional<QString> askSaveFile(QWidget* parent, const QString& title,
                                               const QString& suggested, const QString& filter) = 0;
    // A folder on disk, chosen by the user; nullopt when cancelled.
    virtual std::optional<QString> askFolder(QWidget* parent, const QString& title,
                                             const QString& start);
};

// The real boxes.
class DialogAsker : public Asker {
public:
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& prompt,
                                   const QString& value) override;
    std::optional<QString> askSaveFile(QWidget* parent, const QString& title,
                                       const QString& suggested, const QString& filter) override;
};

} // namespace QuorvaneGui
