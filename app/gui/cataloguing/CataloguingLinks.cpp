#include "CataloguingLinks.h"

#include "common/Questions.h"

namespace QuorvaneGui {

bool askUser(const CataloguingContext& context, QWidget* parent, const QString& text,
             const QString& title) {
    if (context.ask)
        return context.ask(parent, title.isEmpty() ? QStringLiteral("Quorvane") : title, text);
    return askQuestion(parent, text, title);
}

} // namespace QuorvaneGui
