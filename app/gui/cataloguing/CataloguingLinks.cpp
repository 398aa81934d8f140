#include "CataloguingLinks.h"

#include "common/MediaListModel.h"
#include "common/Questions.h"

#include <QPointer>

namespace QuorvaneGui {

bool askUser(const CataloguingContext& context, QWidget* parent, const QString& text,
             const QString& title) {
    if (context.ask)
        return context.ask(parent, title.isEmpty() ? QStringLiteral("Quorvane") : title, text);
    return askQuestion(parent, text, title);
}

std::function<QStringList()> catalogueGroups(const CataloguingContext& context) {
    // The groups of the media list the main window read on the worker: the
    // drop-down opens without a statement.
    QPointer<MediaListModel> list = context.mediaList;
    return [list]() -> QStringList { return list ? list->groups() : QStringList(); };
}

} // namespace QuorvaneGui
