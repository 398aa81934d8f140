#pragma once
// The program's pictures: from the desktop's icon theme where one fits,
// otherwise small pictures of our own shipped in the program's resources.
//
// Keys: the media types "16CD", "16CDAUDIO", "16SMART", "16NETWORKDISK",
// "16HARDDISK", "16FLOPPYDISK", "16EXTERNAL", "16UNKWON"; the tasks "16NEW",
// "16PRINT", "16EXCEL", "16OPTIONS", "16TEXT", "16FILES", "16EXIT",
// "16DELETE", "16FIND", "16REFRESH"; the tree and status pictures "open",
// "close", "toomuch", "su", "giu", "lt"; the group pictures "32NOTYETGROUPED",
// "32SOFTWARE", "32PICTURE", "32MUSIC", "32MOVIE", "32GENERIC", "32GAME",
// "32FONT", "32DOCUMENTS", "32BACKUP", "32SECURITY", "32CARTOON",
// "32DRIVER", "32DEVELOP", "32JOKE"; the notice kinds "info",
// "warning", "error". An unknown key gives a question-mark picture.

#include "foundation/Enums.h"

#include <QIcon>

namespace QuorvaneGui {

QIcon quorvaneIcon(const QString& key);
QIcon noticeIcon(QuorvaneSDK::MessageType kind);
// "16CD" for CDRom and so on; "16UNKWON" for any other value.
QString mediaTypeIconKey(QuorvaneSDK::MediaType type);
QIcon mediaTypeIcon(QuorvaneSDK::MediaType type);

} // namespace QuorvaneGui
