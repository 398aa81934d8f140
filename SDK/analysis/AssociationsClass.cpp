#include "analysis/AssociationsClass.h"

#include "analysis/ExtensionMimeType.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QThread>

namespace QuorvaneSDK {

namespace {

// Sessions without a desktop (the offscreen platform, a scan started from a
// terminal) name no icon theme; then the installed freedesktop themes serve.
void ensureIconTheme() {
    if (!QIcon::themeName().isEmpty())
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths.append(dir);
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        for (const QString& base : paths) {
            if (QFileInfo::exists(base + u'/' + theme + QStringLiteral("/index.theme"))) {
                QIcon::setThemeSearchPaths(paths);
                QIcon::setThemeName(theme);
                return;
            }
        }
    }
}

// Icons need a GUI application (a command-line client has none), and only
// its own thread may ask: Qt's icon loader keeps shared caches and the theme
// without locks, and the windows use it all the time (drawing any theme
// icon). Records read on a worker thread (a search, a listing) carry no
// icon; the windows draw the type's icon themselves.
QList<QImage> themeIcon(const QMimeType& type, const QList<int>& sizes) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<const QGuiApplication*>(app) || QThread::currentThread() != app->thread())
        return {};
    ensureIconTheme();
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    QList<QImage> out;
    if (icon.isNull())
        return out;
    for (int size : sizes)
        out.append(icon.pixmap(size).toImage());
    return out;
}

} // namespace

void AssociationsClass::GetInfoExtension(const QString& Extension, QString& ExtensionDescription,
                                         QString& ExtType, QImage& SmallIcon) const {
    const QMimeType type = ExtensionMime::typeFor(Extension);
    if (type.isValid()) {
        ExtensionDescription = type.name();
        ExtType = type.name();
    }
    // An unknown extension still gets the icon of unknown files.
    const QList<QImage> icon =
        themeIcon(type.isValid()
                      ? type
                      : QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")),
                  {AssociationsClass::IconSize});
    if (!icon.isEmpty() && !icon.first().isNull())
        SmallIcon = icon.first();
}

QList<QImage> AssociationsClass::ThemeIconImages(const QString& Extension,
                                                 const QList<int>& sizes) {
    const QMimeType type = ExtensionMime::typeFor(Extension);
    if (!type.isValid())
        return {};
    QList<QImage> images = themeIcon(type, sizes);
    images.removeIf([](const QImage& image) { return image.isNull(); });
    return images;
}

QuorvaneSDK::Extension AssociationsClass::get_Info(const QString& extension) const {
    QuorvaneSDK::Extension info;
    info.Extension = ExtensionMime::withDot(extension.toLower());
    GetInfoExtension(info.Extension, info.ExtensionDescription, info.ExtType, info.SmallIcon);
    return info;
}

} // namespace QuorvaneSDK
