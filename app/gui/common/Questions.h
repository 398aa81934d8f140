#pragma once
// The program's own questions: Yes/No boxes and one-line input boxes,
// owned by the window that asks and styled as every window is. Tests find
// them by objectName ("QuestionBox", "InputBox") among the top-level
// widgets and answer them.

#include <QString>

class QWidget;

namespace QuorvaneGui {

// A question box with Yes and No; true for Yes. Without a title the box
// is titled "Quorvane".
bool askQuestion(QWidget* parent, const QString& text, const QString& title = QString());

// An input box with OK and Cancel, its text box filled with `value` and
// selected. Cancel gives a null QString; OK gives the text as typed
// (possibly empty).
QString askText(QWidget* parent, const QString& prompt, const QString& title, const QString& value);

} // namespace QuorvaneGui
