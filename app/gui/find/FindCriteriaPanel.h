#pragma once
// The criteria of the find window (barSearch): five collapsible bars with
// the name, text and medium, the date, the size, the advanced options and
// the MP3 fields. Controls carry the objectNames the window's tests use.

#include "find/FindCriteria.h"
#include "find/LookInCombo.h"

#include <QScrollArea>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace QuorvaneGui {

class CollapsibleGroup;

class FindCriteriaPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit FindCriteriaPanel(QWidget* parent = nullptr);

    FindForm form() const;
    QPushButton* searchButton() const { return m_search; }
    QLineEdit* fileNameBox() const { return m_fileName; }
    LookInCombo* lookIn() const { return m_lookIn; }
    QList<CollapsibleGroup*> groups() const { return m_groups; }

private:
    QWidget* titlePanel();
    QWidget* datePanel();
    QWidget* sizePanel();
    QWidget* advancedPanel();
    QWidget* mp3Panel();
    void addGroup(QVBoxLayout* layout, const QString& key, const QString& title, QWidget* content,
                  bool expanded);
    void updateEnabling();

    QLineEdit* m_fileName = nullptr;
    QLineEdit* m_contains = nullptr;
    LookInCombo* m_lookIn = nullptr;
    QPushButton* m_search = nullptr;
    QButtonGroup* m_dateOptions = nullptr;
    QComboBox* m_dateType = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QButtonGroup* m_sizeOptions = nullptr;
    QComboBox* m_sizeBound = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_maxRows = nullptr;
    QCheckBox* m_compressed = nullptr;
    QLineEdit* m_mp3Title = nullptr;
    QLineEdit* m_mp3Artist = nullptr;
    QLineEdit* m_mp3Album = nullptr;
    QList<CollapsibleGroup*> m_groups;
};

} // namespace QuorvaneGui
