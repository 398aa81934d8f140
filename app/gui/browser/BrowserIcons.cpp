/*
 * Supplies the browser's pictures: each request lists theme icon names tried in order, and when
 * the theme has none a rounded square in a fixed colour with a short white mark is painted at 16
 * and 32 pixels. useFallbackThemeIfNone should run before lookups, as it can change the theme that
 * hasThemeIcon consults. Group pictures are cached per index after their first lookup; media, task
 * and named icons are built again on each call. connected and incomplete paint a badge over a base
 * icon's pixmaps, in the lower right and upper left corner.
 */
#include "BrowserIcons.h"

#include <QDir>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace QuorvaneGui::BrowserIcons {

using QuorvaneSDK::MediaType;

namespace {

// A rounded square of the given colour with a short mark, for names the
// theme lacks.
QIcon drawn(const QColor& colour, const QString& mark) {
    QIcon icon;
    // Both sizes go into one QIcon, so views take the nearer size instead of scaling a single
    // pixmap.
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(140));
        painter.setBrush(colour);
        // The half-pixel offset and one-pixel shrink keep the outline inside the pixmap; the
        // corner radius is a fifth of the side, 3.2 at 16 and 6.4 at 32.
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font;
        font.setBold(true);
        // Longer marks get a smaller font: at 32 pixels "HD" is 14 pixels high (32*9/20 in
        // integers), a single letter 21 (32*2/3).
        font.setPixelSize(mark.size() > 1 ? size * 9 / 20 : size * 2 / 3);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, mark);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon themed(const QStringList& names, const QColor& colour, const QString& mark) {
    // The first name the theme has wins, so the list order is the order of preference.
    for (const QString& name : names)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return drawn(colour, mark);
}

} // namespace

void useFallbackThemeIfNone() {
    // An unnamed theme or the bare hicolor theme counts as none; any other theme already set is
    // kept.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    // Themes are tried in this order across every search path, so Adwaita wins over breeze when
    // both are installed.
    for (const char* theme : {"Adwaita", "breeze", "oxygen"})
        for (const QString& path : QIcon::themeSearchPaths())
            if (QDir(path + QLatin1Char('/') + QLatin1String(theme)).exists()) {
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
}

QIcon mediaType(MediaType type) {
    switch (type) {
    case MediaType::CDRom:
        return themed({"media-optical"}, QColor(0x70, 0x70, 0xc0), "CD");
    case MediaType::NETWORK:
        return themed({"network-server", "folder-remote"}, QColor(0x30, 0x90, 0x90), "N");
    case MediaType::Removable:
        return themed({"drive-removable-media"}, QColor(0x90, 0x60, 0x30), "R");
    case MediaType::PCMCIA:
    // Both card kinds share one flash-memory picture.
    case MediaType::SmartCard:
        return themed({"media-flash", "media-flash-symbolic"}, QColor(0x50, 0x80, 0x40), "S");
    case MediaType::AudioCD:
        return themed({"media-optical-audio", "audio-x-generic"}, QColor(0xb0, 0x40, 0x80), "A");
    case MediaType::FloppyDisk:
        return themed({"media-floppy", "media-floppy-symbolic"}, QColor(0x40, 0x40, 0x40), "F");
    case MediaType::FixedHD:
        return themed({"drive-harddisk"}, QColor(0x60, 0x60, 0x60), "HD");
    // Unknow, and any value not listed above, falls through to the generic drive picture below.
    case MediaType::Unknow:
        break;
    }
    return themed({"drive-multidisk", "computer"}, QColor(0x80, 0x80, 0x80), "?");
}

QIcon groupPicture(int index) {
    struct Picture {
        const char* names[2];
        QColor colour;
        const char* mark;
    };
    // Indexed by group position; entries 0, 1 and 7 are all a plain folder, and 7 also serves any
    // index out of range.
    static const Picture pictures[] = {
        {{"folder", nullptr}, QColor(0x80, 0x80, 0x80), "G"},                       // 0
        {{"folder", nullptr}, QColor(0x80, 0x80, 0x80), "G"},                       // 1
        {{"folder-new", "dialog-question"}, QColor(0xc0, 0x80, 0x20), "?"},         // 2
        {{"application-x-executable", nullptr}, QColor(0x30, 0x60, 0xb0), "SW"},    // 3
        {{"folder-pictures", "image-x-generic"}, QColor(0x30, 0x90, 0x50), "P"},    // 4
        {{"folder-music", "audio-x-generic"}, QColor(0xb0, 0x40, 0x80), "M"},       // 5
        {{"folder-videos", "video-x-generic"}, QColor(0x90, 0x30, 0x30), "V"},      // 6
        {{"folder", nullptr}, QColor(0x50, 0x70, 0xa0), "G"},                       // 7
        {{"input-gaming", "applications-games"}, QColor(0x60, 0x40, 0xa0), "GA"},   // 8
        {{"font-x-generic", nullptr}, QColor(0x40, 0x40, 0x40), "F"},               // 9
        {{"folder-documents", "x-office-document"}, QColor(0x30, 0x60, 0x90), "D"}, // 10
        {{"package-x-generic", "drive-multidisk"}, QColor(0x80, 0x60, 0x20), "B"},  // 11
        {{"security-high", "system-lock-screen"}, QColor(0x20, 0x70, 0x20), "S"},   // 12
        {{"applications-graphics", nullptr}, QColor(0xd0, 0x60, 0x20), "C"},        // 13
        {{"computer", nullptr}, QColor(0x50, 0x50, 0x70), "DR"},                    // 14
        {{"text-x-script", "utilities-terminal"}, QColor(0x20, 0x20, 0x20), "</>"}, // 15
        {{"face-smile-big", "face-laugh"}, QColor(0xe0, 0xb0, 0x20), ":)"},         // 16
    };
    // Filled on first use of each index and never cleared, so a later theme change does not reach
    // an index already looked up.
    static QHash<int, QIcon> cache;
    // Out-of-range indexes such as -1 or 17 are mapped to 7 before the cache lookup, so they share
    // index 7's entry.
    if (index < 0 || index > 16)
        index = 7;
    auto it = cache.find(index);
    if (it == cache.end()) {
        const Picture& p = pictures[index];
        QStringList names;
        // Null second names are skipped, so only real names reach themed.
        for (const char* n : p.names)
            if (n)
                names << QLatin1String(n);
        it = cache.insert(index, themed(names, p.colour, QLatin1String(p.mark)));
    }
    return *it;
}

QIcon task(const QString& key) {
    static const struct {
        const char* key;
        const char* names[2];
        QColor colour;
        const char* mark;
    } tasks[] = {
        {"New", {"document-new", "document-new-symbolic"}, QColor(0x30, 0x90, 0x30), "+"},
        {"Update", {"text-x-generic", nullptr}, QColor(0x30, 0x60, 0xb0), "U"},
        {"Info",
         {"dialog-information", "dialog-information-symbolic"},
         QColor(0x30, 0x60, 0xb0),
         "i"},
        {"Print", {"document-print", "document-print-symbolic"}, QColor(0x50, 0x50, 0x50), "P"},
        {"Excel", {"x-office-spreadsheet", nullptr}, QColor(0x20, 0x80, 0x40), "X"},
        {"Statistics", {"utilities-system-monitor", nullptr}, QColor(0x90, 0x50, 0xb0), "S"},
        {"Delete", {"edit-delete", "edit-delete-symbolic"}, QColor(0xb0, 0x30, 0x30), "x"},
        {"Find", {"edit-find", "edit-find-symbolic"}, QColor(0x30, 0x60, 0xb0), "F"},
        {"Refresh", {"view-refresh", "view-refresh-symbolic"}, QColor(0x30, 0x90, 0x90), "R"},
        {"Options",
         {"preferences-system", "emblem-system-symbolic"},
         QColor(0x60, 0x60, 0x60),
         "O"},
        {"Exit", {"application-exit", "application-exit-symbolic"}, QColor(0xb0, 0x30, 0x30), "E"},
    };
    // Exact, case-sensitive match on the key: "new" matches nothing and gets the grey "?" square.
    for (const auto& t : tasks)
        if (key == QLatin1String(t.key)) {
            QStringList names;
            for (const char* n : t.names)
                if (n)
                    names << QLatin1String(n);
            return themed(names, t.colour, QLatin1String(t.mark));
        }
    // An unknown key skips the theme and is drawn directly.
    return drawn(QColor(0x80, 0x80, 0x80), QStringLiteral("?"));
}

QIcon named(const QString& key) {
    if (key == QLatin1String("close"))
        return themed({"folder"}, QColor(0xd0, 0xa0, 0x30), "");
    if (key == QLatin1String("open"))
        return themed({"folder-open"}, QColor(0xe0, 0xb0, 0x40), "");
    if (key == QLatin1String("toomuch"))
        return themed({"dialog-warning", "dialog-warning-symbolic"}, QColor(0xe0, 0x90, 0x10), "!");
    // An unknown key gives a null QIcon, which views draw as no picture.
    return QIcon();
}

QIcon taskBar() {
    return themed({"user-home", "computer"}, QColor(0x20, 0x50, 0xb0), "Q");
}

namespace {

// The base picture at 16 and 32 pixels with a mark painted over each size.
template <typename Paint>
QIcon marked(const QIcon& base, Paint paint) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap = base.pixmap(size, size);
        // A base without a pixmap (a null icon, say) leaves the mark painted on an empty
        // transparent square.
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter gets the size so each mark scales with the pixmap it is drawn on.
        paint(painter, pixmap, size);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon connected(const QIcon& base) {
    return marked(base, [](QPainter& painter, const QPixmap& pixmap, int size) {
        // A white ring keeps the dot apart from any picture under it.
        const qreal d = size * 0.56;
        // Pixmap width is divided by its device pixel ratio, so on a 2x screen the dot still sits
        // in the lower right of the logical area.
        const QRectF dot(pixmap.width() / pixmap.devicePixelRatio() - d,
                         pixmap.height() / pixmap.devicePixelRatio() - d, d, d);
        painter.setPen(QPen(Qt::white, size / 12.0));
        painter.setBrush(QColor(30, 170, 60));
        // Inset by 0.75 on each side so the white ring (pen size/12, 1.33 at 16) is not clipped at
        // the pixmap edge.
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    });
}

QIcon incomplete(const QIcon& base) {
    return marked(base, [](QPainter& painter, const QPixmap&, int size) {
        // Half filled: a scan that went part of the way.
        const qreal d = size * 0.56;
        // Placed in the upper left corner, opposite the connected dot, and inset the same way.
        const QRectF disc = QRectF(0, 0, d, d).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(Qt::white, size / 12.0));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 140, 0));
        // Angles are in sixteenths of a degree: starting at 90 (top) and sweeping 180
        // counter-clockwise fills the left half.
        painter.drawPie(disc, 90 * 16, 180 * 16);
        // The orange outline drawn last joins the white and orange halves into one disc.
        painter.setPen(QPen(QColor(230, 140, 0), size / 16.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
    });
}

} // namespace QuorvaneGui::BrowserIcons
