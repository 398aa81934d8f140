#pragma once
// The global exclude rules, kept in Quorvane.ini:
//
//     [Exclude]
//     Count=2
//     Rule1=lost+found/
//     Rule2=*.tmp
//
// A file without the section gives the defaults (the places the system
// and other programs keep for themselves); an empty list is kept as
// Count=0.

#include <QStringList>

#include <optional>

namespace QuorvaneApp {

QStringList globalExcludeRules();
// False when Quorvane.ini could not be written.
bool setGlobalExcludeRules(const QStringList& rules);

// The lines of a rules file (--exclude-from): its rules, blank lines and
// comments as they stand; nullopt with *error set when it cannot be read.
std::optional<QStringList> readExcludeFile(const QString& path, QString* error);

} // namespace QuorvaneApp
