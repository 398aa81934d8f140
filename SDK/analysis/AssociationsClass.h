#pragma once
// What the system's type associations say about a file-name extension. The
// freedesktop MIME database answers, by the extension alone (no file is
// read): its type name is the program identifier, its theme icon the icon.

#include "foundation/Records.h"

#include <QImage>
#include <QString>

namespace QuorvaneSDK {

class AssociationsClass {
public:
    // Sets ExtensionDescription and ExtType to the MIME type name of the
    // extension (given with or without its dot) and SmallIcon to the type's
    // theme icon. Outputs are left untouched when nothing is known: an
    // unknown extension sets no texts, but may still get the generic icon.
    void GetInfoExtension(const QString& Extension, QString& ExtensionDescription, QString& ExtType,
                          QImage& SmallIcon) const;

    // The same answers as one record; Extension is the asked extension,
    // lower-cased, with its leading dot.
    QuorvaneSDK::Extension get_Info(const QString& extension) const;

    // Edge length in pixels of the icons handed out.
    static constexpr int IconSize = 32;

    // The theme's icon of the extension's MIME type (its own icon name, else
    // its generic one) drawn at each of `sizes`; empty for an extension of
    // no known type, a theme without that icon, a program without a GUI,
    // or a call from any thread but the program's main one (Qt's icon
    // loader is unsafe off it). GetInfoExtension follows the same rule.
    static QList<QImage> ThemeIconImages(const QString& Extension, const QList<int>& sizes);
};

} // namespace QuorvaneSDK
