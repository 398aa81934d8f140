#pragma once
// What the settings windows' tests share: fresh settings files for each
// test, the connection of a test catalogue stored as the program's, and a
// recorder of the message boxes a window shows.

#include "SdkTestSupport.h"
#include "settings/SettingsText.h"

#include <QList>
#include <ostream>

// Texts in the failure messages of these tests, as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace QuorvaneTest {

// Removes Database.ini and Quorvane.ini from the test home (each test
// starts from the defaults).
void removeSettingsFiles();

// The whole text of Database.ini ("" when missing).
QString databaseIni();

// Stores the connection of `catalogue` in Database.ini as the program's.
void storeAsProgramCatalogue(EngineDatabase& catalogue);

class BoxRecorder {
public:
    QuorvaneGui::MessageShower shower() {
        return [this](QWidget*, const QuorvaneGui::BoxMessage& m) { boxes.append(m); };
    }
    QStringList texts() const;

    QList<QuorvaneGui::BoxMessage> boxes;
};

} // namespace QuorvaneTest
