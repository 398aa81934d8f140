#include "CataloguingLinks.h"

#include "catalogue/Main.h"
#include "common/Questions.h"

namespace QuorvaneGui {

bool askUser(const CataloguingContext& context, QWidget* parent, const QString& text,
             const QString& title) {
    if (context.ask)
        return context.ask(parent, title.isEmpty() ? QStringLiteral("Quorvane") : title, text);
    return askQuestion(parent, text, title);
}

std::function<QStringList()> catalogueGroups(const CataloguingContext& context) {
    QuorvaneSDK::Main* main = context.main;
    return [main]() -> QStringList {
        try {
            return main ? main->get_MediaGroups() : QStringList();
        } catch (const std::exception&) {
            return {};
        }
    };
}

} // namespace QuorvaneGui
